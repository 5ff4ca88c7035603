// Stands in for the macOS folder lookups (FSFindFolder, the home folder's "../Shared" and
// "~/Library/Application Support", the desktop).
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

} // namespace vx_platform
