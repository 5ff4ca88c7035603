// Stands in for the ColorSync profile folders (FSFindFolder with the folder type 'prof' in the
// user, local and system domains) and CMIterateColorSyncFolder.
//
// The folders are those of the freedesktop ICC profile convention: the user's $XDG_DATA_HOME/icc
// (and the older ~/.color/icc, read only), /usr/local/share/color/icc and /usr/share/color/icc.
// They are read, never created.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vx_platform {

enum class ColorSyncDomain { User = 0, Local = 1, System = 2 };

// The domain's profile folder without a trailing slash; empty when it cannot be named (no home).
QString colorSyncFolder(ColorSyncDomain domain);

// The maker's profile folders below the user's profile folder: the one name table of every
// writer and list of our profiles.
enum class QmrkProfileFolder { Base, Monitor, MonitorEmulation, Camera, Scanner, Printer, ColorSpace };
// The sub-folder's path relative to the user's profile folder, with a trailing "/".
QString qmrkProfileSubFolder(QmrkProfileFolder kind);

// Every folder the iteration walks, in order: the user folders, the local folder, the system folder.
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
