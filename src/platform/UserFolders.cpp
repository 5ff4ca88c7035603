/*
 * Resolves the user's and the system's standard folders from the XDG variables and Qt's standard
 * locations, and makes folders on demand. A location that cannot be determined comes back as an
 * empty string, which callers test before appending to it. The environment is read anew at each
 * call, so the variables that ignoreRelativeXdgFolders removes are gone for later lookups.
 */
#include "UserFolders.h"

#include "FileBeside.h"
#include "vx_PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace vx_platform {

namespace {
QString firstLocation(QStandardPaths::StandardLocation loc)
{
    const QStringList l = QStandardPaths::standardLocations(loc);
    return l.isEmpty() ? QString() : l.first();
}
} // namespace

QString userDataFolder()
{
    // What Qt's GenericDataLocation begins with, less a relative $XDG_DATA_HOME.
    const QString value = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    // An unset or empty variable is not an absolute path either, so it too falls through to the
    // home folder.
    if (QDir::isAbsolutePath(value))
        return value;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
}

QStringList systemDataFolders()
{
    const QString value = QFile::decodeName(qgetenv("XDG_DATA_DIRS"));
    // The defaults stand in only for an unset or empty variable; one with nothing but relative
    // entries yields an empty list.
    if (value.isEmpty())
        return {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QStringList folders;
    for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(entry))
            continue;
        // Cleaned before the comparison, so "/usr/share/:/usr/share" gives one entry; the first
        // occurrence keeps its place in the search order.
        const QString folder = QDir::cleanPath(entry);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void ignoreRelativeXdgFolders()
{
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty() || QDir::isAbsolutePath(QFile::decodeName(value)))
            continue;
        qCWarning(vxPlatform, "%s=\"%s\" is not an absolute path; it is ignored", name, value.constData());
        // Changes the whole process's environment, so it has to run before other threads read it.
        qunsetenv(name);
    }
}

bool makeFolder(const QString& folder, QString* why)
{
    // QDir::mkpath does the same without saying why it failed.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QString made;
    for (const QString& part : clean.split(QLatin1Char('/'))) {
        // "/a/b" splits into "", "a" and "b": the leading empty part adds nothing, then made grows
        // to "/a" and "/a/b".
        made += part.isEmpty() && made.isEmpty() ? QString() : QLatin1Char('/') + part;
        if (made.isEmpty())
            continue;
        const QByteArray name = QFile::encodeName(made);
        if (mkdir(name.constData(), 0777) == 0)
            continue;
        // Kept at once, since the stat below may overwrite errno.
        const int error = errno;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder.
        const bool there = error == EEXIST && stat(name.constData(), &st) == 0;
        if (there && S_ISDIR(st.st_mode))
            continue;
        // In the user's words and language: the system's own ("Not a directory") are English
        // whatever language the window speaks.
        if (why && there && made == clean)
            *why = QCoreApplication::translate("UserFolders", "a file of that name is in the way");
        else if (why && there)
            *why = QCoreApplication::translate("UserFolders", "the file \"%1\" is in the way").arg(made);
        else if (why)
            *why = saveFailureText(error);
        // Parents made before the failure stay.
        return false;
    }
    return true;
}

QString desktopFolder() { return firstLocation(QStandardPaths::DesktopLocation); }

QString homeFolder() { return firstLocation(QStandardPaths::HomeLocation); }

QString picturesFolder() { return firstLocation(QStandardPaths::PicturesLocation); }

QString documentsFolder() { return firstLocation(QStandardPaths::DocumentsLocation); }

QString cameraProfileFolder()
{
    const QString data = userDataFolder();
    if (data.isEmpty()) return QString();
    const QString folder = data + QStringLiteral("/Adobe/CameraRaw/CameraProfiles");
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace vx_platform
