// Stands in for the safe save of the macOS program (a file written under a temporary name and
// exchanged with the old one): the new file is made beside the old one and renamed over it.
//
// The file is made as any new file of the user is, mode 0666 less the umask (the system applies
// it): a profile or report that replaces an older one stays readable by whoever could read a new
// one (colour services, other accounts), where mkstemp and QTemporaryFile would make it 0600.
// Only the private temporary folder's files stay private (PrivateTempFolder.h).
#pragma once

#include <QString>

namespace vx_platform {

// Creates a new, empty file of an unused name beside path (path + "." + 8 hex digits) with
// O_CREAT | O_EXCL, so that it never follows a link and never opens a file someone else made.
// Returns the descriptor, open for writing, and its path in *besidePath; -1 with errno set when
// none can be made.
int createFileBeside(const QString& path, QString* besidePath);

} // namespace vx_platform
