// The ICC profile folders of the freedesktop convention and the walk over the profiles in them.
//
// The user's folder is $XDG_DATA_HOME/icc (and the older ~/.color/icc, read only); the system's
// are color/icc below each of the system data folders ($XDG_DATA_DIRS, by default
// /usr/local/share and /usr/share). They are read, never created.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vx_platform {

enum class ColorSyncDomain { User = 0, Local = 1, System = 2 };

// The domain's profile folder without a trailing slash: the user's, or color/icc below the first
// (Local) or the last (System) of the system data folders; with the default data folders
// /usr/local/share/color/icc and /usr/share/color/icc. Empty when it cannot be named (no home, no
// system data folder).
QString colorSyncFolder(ColorSyncDomain domain);

// The maker's profile folders below the user's profile folder: the one name table of every
// writer and list of our profiles.
enum class QmrkProfileFolder { Base, Monitor, MonitorEmulation, Camera, Scanner, Printer, ColorSpace };
// The sub-folder's path relative to the user's profile folder, with a trailing "/".
QString qmrkProfileSubFolder(QmrkProfileFolder kind);

// Every folder the iteration walks, in order: the user folders, then color/icc below each system
// data folder.
QStringList colorSyncSearchFolders();

// One installed profile as the iteration reports it: file path and two header fields.
struct InstalledProfileInfo
{
    QString path;
    quint32 profileClass = 0;
    quint32 dataColorSpace = 0;
};

// Every readable file below the search folders (sub-folders included, folder links not followed)
// whose first 128 bytes are an ICC header ('acsp' magic, a plausible size). Folder by folder, the
// files of one folder in name order.
QVector<InstalledProfileInfo> iterateColorSyncFolders();

} // namespace vx_platform
