// The program's temporary folder, its working folder "tmpvexa" and the fixed diagnostic files
// written there ("logGray.txt" and the like).
//
// A shared temporary folder lets another user pre-create or link the program's fixed file names.
// Every temporary and diagnostic file of the program therefore goes into a private per-user folder:
// QStandardPaths::TempLocation + "/vexa5-" + uid, created with mode 0700. When that name exists
// but is not a directory owned by this user with no access for others (or is a link), it is
// refused and a folder with an unpredictable name is made for this process instead.
//
// A temporary-folder cleaner may remove the folder while the program runs, and someone else may
// then create the name again. The folder is therefore checked again on every use, and files are
// written only through openPrivateFile, which never follows a link and never truncates a file it
// did not create.
#pragma once

#include <QString>

#include <cstdio>

namespace vx_platform {

// The private temporary folder of this user; created on the first call and checked again on each
// call. Empty only when no folder at all can be made (the temporary location is not writable).
QString privateTempFolder();

// Whether path is a directory (not a link) owned by the current user with no group or other
// access: the check applied to the private folder.
bool isPrivateFolder(const QString& path);

// The working folder of diagnostic and temporary files: privateTempFolder() + "/tmpvexa",
// created with mode 0700 when missing. When it is not a private folder of this user (a link, or
// open to others), a fresh private folder is made as at start-up and its working folder taken.
// Empty when none can be had.
QString privateWorkFolder();

// Where openPrivateFile writes: the private folder itself (the working directory of the profile
// computation, whose relative file names lie there) or its working folder "tmpvexa".
enum class PrivateFolder
{
    Temporary,
    Working,
};

// What openPrivateFile does with a file of the same name.
enum class PrivateFile
{
    Replace,    // a fixed name written again on each run: what has the name is removed first (a
                // link is removed, never followed), then a new file is made
    CreateNew,  // a name that must be new: fails with EEXIST when anything has it
};

// Opens fileName (a plain name, no "/") for writing in privateTempFolder() or privateWorkFolder(),
// as a new file of mode 0600 (O_CREAT | O_EXCL | O_NOFOLLOW), after checking the folders again
// (owner, mode, no link) on the open descriptors; a folder that fails is given up for a fresh
// private folder as above. Returns the descriptor, or -1 with errno set. The path of the file
// written goes to *path when given.
int openPrivateFile(PrivateFolder where, const QString& fileName, PrivateFile mode, QString* path = nullptr);

// The same as a C stream for writing ("w"); null on failure.
std::FILE* openPrivateStream(PrivateFolder where, const QString& fileName, PrivateFile mode,
                             QString* path = nullptr);

} // namespace vx_platform
