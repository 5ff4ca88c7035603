// What a write of the settings file leaves behind when the program is killed during it.
//
// Qt's settings store writes its file through QSaveFile while it holds the QLockFile of the file's
// name with ".lock" added: the new text goes into a temporary beside the file, named as the file
// with a dot and six letters ("vexa5.conf.AbCdEf", QTemporaryFile's pattern), which the commit
// renames over the file. Where the disk makes files without a name (ext4, tmpfs), the temporary
// gets its name only at the commit; on one that does not (FAT, exFAT through FUSE) it is named
// from the start, and a kill before the rename leaves it for good.
#pragma once

#include <QString>

namespace vx_platform {

// Removes the temporaries of such writes of the settings file at path: regular files of the
// user's own, named as above, in the file's folder. Only while it holds the file's lock, which no
// live writer of the file (another instance of the program, another thread) then holds: a
// temporary there is one whose writer is gone. Where the lock is held, it removes nothing (a later
// start will). Logs each file removed; returns how many.
int removeSettingsLeftovers(const QString& path);

} // namespace vx_platform
