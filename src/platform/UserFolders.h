// Stands in for the macOS folder lookups (FSFindFolder, the home folder's "../Shared" and
// "~/Library/Application Support", the desktop, the pictures and documents folders).
//
// The data folder that macOS shares between all users ("/Users/Shared") is the per-user XDG data
// folder here: a folder writable by every user would turn job and template files into untrusted
// input.
#pragma once

#include <QString>

namespace vx_platform {

// $XDG_DATA_HOME, default ~/.local/share. Not created.
QString userDataFolder();

// The user's desktop folder (QStandardPaths::DesktopLocation), or empty.
QString desktopFolder();

// The user's home folder, or empty.
QString homeFolder();

// The user's pictures and documents folders (QStandardPaths::PicturesLocation and
// DocumentsLocation, after the desktop's user-dirs.dirs), or empty. Not created: they may not
// exist.
QString picturesFolder();
QString documentsFolder();

// The raw converter's camera-profile folder (the macOS "~/Library/Application Support/Adobe/
// CameraRaw/CameraProfiles"): userDataFolder() + "/Adobe/CameraRaw/CameraProfiles", without a
// trailing slash, created when missing. Empty when there is no data folder or it cannot be made.
QString cameraProfileFolder();

} // namespace vx_platform
