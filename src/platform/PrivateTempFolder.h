// Stands in for the system temporary folder of the design ("/tmp", "/tmp/tmpvexa", the fixed
// diagnostic files).
//
// A shared temporary folder lets another user pre-create or link the program's fixed file names.
// Every temporary and diagnostic file of the program goes into a private per-user folder instead:
// QStandardPaths::TempLocation + "/vexa5-" + uid, created with mode 0700. When that name exists
// but is not a directory owned by this user with no access for others (or is a link), it is
// refused and a folder with an unpredictable name is made for this process instead.
#pragma once

#include <QString>

namespace vx_platform {

// The private temporary folder of this user; created on the first call. Empty only when no
// folder at all can be made (the temporary location is not writable).
QString privateTempFolder();

// Whether path is a directory (not a link) owned by the current user with no group or other
// access: the check applied to the private folder.
bool isPrivateFolder(const QString& path);

} // namespace vx_platform
