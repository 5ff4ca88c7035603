// Puts what bears a name out of the way, kept: a file or folder a program cannot use at the name
// it is to write is renamed to a free name beside it, never over another file, so that the user
// still has it and the program can make its own at the name.
#pragma once

#include <QString>

namespace vx_platform {

// Renames what path names (a file, a folder, a pipe, a link: the name itself) to
// "<path>.<mark>-<yyyyMMdd-hhmmss>", with "-2", "-3", ... after it where that name is taken, in
// the same folder. Never replaces anything. The new path, or empty with the system's number of the
// failure in *error (when given).
QString moveAside(const QString& path, const QString& mark, int* error = nullptr);

} // namespace vx_platform
