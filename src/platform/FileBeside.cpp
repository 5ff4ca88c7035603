#include "FileBeside.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>

namespace vx_platform {

int createFileBeside(const QString& path, QString* besidePath)
{
    if (path.isEmpty()) {
        errno = EINVAL;
        return -1;
    }
    // A name taken by someone else is tried again with another; a hundred taken names in a row
    // mean something else is wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (besidePath)
                *besidePath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace vx_platform
