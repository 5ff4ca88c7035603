#include "MoveAside.h"
#include "FileBesideParts.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace vx_platform {

QString moveAside(const QString& path, const QString& mark, int* error)
{
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QLatin1Char('.') + mark + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    int failure = ENOENT;
    // (a bound on the names tried: a folder full of them is no reason to loop for long)
    for (int n = 1; n <= 100; ++n) {
        const QString aside = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        const QByteArray to = QFile::encodeName(aside);
        if (beside::renameWithFlags(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        failure = errno;
        if (failure == EEXIST)
            continue;
        if (!beside::isRenameFlagUnsupported(failure))
            break;
        // A file system that cannot refuse in a rename: the name is looked at first. (A folder
        // renamed over an empty one would replace it.)
        struct stat there;
        if (lstat(to.constData(), &there) == 0) {
            failure = EEXIST;
            continue;
        }
        if (std::rename(from.constData(), to.constData()) == 0)
            return aside;
        failure = errno;
        break;
    }
    if (error)
        *error = failure;
    return QString();
}

} // namespace vx_platform
