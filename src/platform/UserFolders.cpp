#include "UserFolders.h"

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

} // namespace vx_platform
