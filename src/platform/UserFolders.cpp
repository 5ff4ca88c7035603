#include "UserFolders.h"

#include <QDir>
#include <QStandardPaths>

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
    // GenericDataLocation is $XDG_DATA_HOME (or ~/.local/share) followed by the system folders;
    // the first entry is the user's own.
    return firstLocation(QStandardPaths::GenericDataLocation);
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
