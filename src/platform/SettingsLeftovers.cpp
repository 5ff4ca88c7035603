/*
 * Takes the lock beside the settings file without waiting, then unlinks the entries of its folder
 * that pass two checks, first the name and then what lstat tells. The lock is held until the
 * function returns, so no writer that honours it can start a temporary during the scan.
 */
#include "SettingsLeftovers.h"

#include "vx_PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

int removeSettingsLeftovers(const QString& path)
{
    const QFileInfo file(path);
    QLockFile lock(path + QStringLiteral(".lock"));
    // A writer holds the lock for the few milliseconds of its write; a lock whose owner is dead
    // is taken over (QLockFile's own rule).
    if (!lock.tryLock(0)) {
        qCDebug(vxPlatform, "the settings file <%s> is being written: its leftovers stay", qPrintable(path));
        return 0;
    }
    // Escaped, the dots of the file's name match only dots. For "vexa5.conf", "vexa5.conf.AbCdEf"
    // matches, while the lock held here, "vexa5.conf.lock", has four letters and does not.
    const QRegularExpression temporary(QLatin1Char('^') + QRegularExpression::escape(file.fileName())
                                       + QStringLiteral("\\.[A-Za-z]{6}$"));
    int removed = 0;
    const QDir folder = file.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!temporary.match(name).hasMatch())
            continue;
        const QByteArray encoded = QFile::encodeName(folder.filePath(name));
        struct stat st;
        // Looks again, since the entry may have changed after the listing; lstat does not follow a
        // link.
        if (lstat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (unlink(encoded.constData()) == 0) {
            ++removed;
            qCInfo(vxPlatform, "removed <%s>, left by a write of the settings that was stopped", encoded.constData());
        } else {
            qCWarning(vxPlatform, "cannot remove <%s>, left by a write of the settings: %s", encoded.constData(),
                      std::strerror(errno));
        }
    }
    return removed;
}

} // namespace vx_platform
