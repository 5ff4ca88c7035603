// Opens a dropped or stored file by its name only when it is a regular file. A name may stand for
// a FIFO, whose opening for reading blocks until some other process opens it for writing (for
// ever, when none does), for a device or a socket: the readers of outside files take only regular
// files.
#pragma once

#include <QString>

class QFile;

namespace vx_platform {

// The message of a refusal.
extern const char* const cNotARegularFile;  // "not a regular file"

// Opens path for reading when it names a regular file (a link counts as what it points to). The
// name is opened first, without waiting for a writer, and the opened file is then looked at, so
// that a name swapped for a FIFO or a device between a look and the open is refused as well. True
// with file open read-only on that descriptor (file takes it over); else false with file closed
// and in *message (when given) cNotARegularFile or the system's words for why it cannot be opened,
// and in *error (when given) the system's number of that failure (0 for cNotARegularFile), so that
// a caller can word the usual ones itself (EACCES: permission denied) in the user's language.
bool openRegularFile(const QString& path, QFile& file, QString* message = nullptr, int* error = nullptr);

// False, with cNotARegularFile in *message (when given), when path names something that exists
// but is not a regular file: a FIFO, a device, a socket or a folder. A link counts as what it
// points to. A path that names nothing passes: opening it then says why it cannot be read.
// Neither opens nor reads anything, so it never blocks: for names handed on to a library that
// opens them itself. A reader that opens the file takes openRegularFile instead.
bool checkRegularFile(const QString& path, QString* message = nullptr);

// What a name stands for, as a reader that follows links sees it: for telling the user what bears
// the name of a file that is not read. A link to nothing is told apart from no name at all.
enum class NameKind { Nothing, RegularFile, Folder, Pipe, Device, Socket, LinkToNothing };

// Looks at what path names without opening or reading it, so it never blocks.
NameKind nameKind(const QString& path);

} // namespace vx_platform
