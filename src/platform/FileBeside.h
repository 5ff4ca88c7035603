// Stands in for the safe save of the macOS program (a file written under a temporary name and
// exchanged with the old one): the new file is made beside the old one, written whole, flushed to
// the disk and renamed over it; on any failure it is removed and the old file stays as it was.
//
// The file is made as any new file of the user is, mode 0666 less the umask (the system applies
// it): a profile or report that replaces an older one stays readable by whoever could read a new
// one (colour services, other accounts), where mkstemp and QTemporaryFile would make it 0600.
// Only the private temporary folder's files stay private (PrivateTempFolder.h).
//
// The temporary's name is short and of one fixed form, ".vx-" + 8 hex digits + ".tmp", whatever
// the target's name: a target name of the longest length the system allows still leaves room
// for it, and the form tells a temporary of ours (left by a killed program) from any other file.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vx_platform {

// Creates a new, empty file of an unused name of the form above in the folder of path, with
// O_CREAT | O_EXCL, so that it never follows a link and never opens a file someone else made.
// Returns the descriptor, open for writing and locked (flock) while it is open, and its path in
// *besidePath; -1 with errno set when none can be made.
int createFileBeside(const QString& path, QString* besidePath);

// Whether fileName (a name without folder) has the form of the temporaries made above.
bool isFileBesideName(const QString& fileName);

// Removes the temporaries of the form above that are left in folder (not below it) by a save
// that never ended: regular files of this user whose maker no longer holds them open. Any other
// file is never touched. Returns how many were removed.
int removeStaleFilesBeside(const QString& folder);

// Why a save failed: 0 when it did not, an errno value, or one of these.
enum SaveFailure : int {
    kSaveFileReadOnly = -1,   // the file to be replaced is read-only
    kSaveFileIncomplete = -2, // what was written fails the check of a whole file
    kSaveNoFileName = -3,
};

// The reason of a failure in words, as the end of a sentence ("the disk is full"), translated.
QString saveFailureText(int failure);

// The failure of the last save of this thread through the functions below, 0 when it succeeded.
// Callers that turn a failure into a status code read the reason here.
int lastSaveFailure();
void clearLastSaveFailure();

// Writes bytes as the file at path, whole or not at all. Returns 0 or the failure.
int saveFileBeside(const QString& path, const QByteArray& bytes);

// The same, with a producer writing the new file: it gets the temporary's descriptor and path
// (a writer that opens files by name, such as a printer, may write to the path; it must not
// close the descriptor) and returns 0 or a failure. isWhole, when given, checks the written file
// before it replaces the old one; a failed check is reported by the error a write would meet now
// (the disk is full) or as an incomplete file.
using FileProducer = std::function<int(int fd, const QString& besidePath)>;
int saveFileBeside(const QString& path, const FileProducer& produce,
                   const std::function<bool(const QString& besidePath)>& isWhole = {});

// Writes size bytes to fd, through short writes and interruptions. Returns 0 or errno.
int writeAllTo(int fd, const char* data, qint64 size);

} // namespace vx_platform
