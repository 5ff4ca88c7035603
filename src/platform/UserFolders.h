// The user's folders: the XDG data folder and the system's data folders, the home folder, the
// desktop, the pictures and documents folders, and the raw converter's camera-profile folder.
//
// Jobs and templates live in the per-user XDG data folder, never in a folder all users share: a
// folder writable by every user would turn job and template files into untrusted input.
#pragma once

#include <QString>
#include <QStringList>

namespace vx_platform {

// $XDG_DATA_HOME, default ~/.local/share. Not created. A relative value is ignored, as the XDG
// rule says (Qt 5 takes it as given, and it would name another folder whenever the working
// folder changes).
QString userDataFolder();

// The system's data folders by the XDG rule: the absolute entries of $XDG_DATA_DIRS, most
// important first, without trailing slashes or repeats; "/usr/local/share" and "/usr/share" when
// it is unset or empty. Relative entries are ignored (so a value of relative entries only names
// no folder). Not created.
QStringList systemDataFolders();

// Clears those of $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_CACHE_HOME that are not absolute
// paths, so that Qt's own lookups (the settings store among them) and child processes take the
// defaults under the home folder, as the XDG rule asks. Called once at start, before the first
// folder is looked up; logs a line for each value it drops.
void ignoreRelativeXdgFolders();

// Makes folder and the folders above it that are missing. False with why the first folder could
// not be made in *why (when given), translated, as the end of a sentence: "a file of that name is
// in the way", "the folder is not writable", ...
bool makeFolder(const QString& folder, QString* why = nullptr);

// The user's desktop folder (QStandardPaths::DesktopLocation), or empty.
QString desktopFolder();

// The user's home folder, or empty.
QString homeFolder();

// The user's pictures and documents folders (QStandardPaths::PicturesLocation and
// DocumentsLocation, after the desktop's user-dirs.dirs), or empty. Not created: they may not
// exist.
QString picturesFolder();
QString documentsFolder();

// The raw converter's camera-profile folder: userDataFolder() + "/Adobe/CameraRaw/CameraProfiles",
// without a trailing slash, created when missing. Empty when there is no data folder or it cannot be made.
QString cameraProfileFolder();

} // namespace vx_platform
