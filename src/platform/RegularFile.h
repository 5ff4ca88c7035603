// Stands in for opening a dropped or stored file by its name, which the macOS program did
// directly. On Linux the name may stand for a FIFO, whose opening for reading blocks until some
// other process opens it for writing (for ever, when none does), for a device or a socket: the
// readers of outside files ask first and take only regular files.
#pragma once

#include <QString>

namespace vx_platform {

// The message of a refusal.
extern const char* const cNotARegularFile;  // "not a regular file"

// False, with cNotARegularFile in *message (when given), when path names something that exists
// but is not a regular file: a FIFO, a device, a socket or a folder. A link counts as what it
// points to. A path that names nothing passes: opening it then says why it cannot be read.
// Neither opens nor reads anything, so it never blocks.
bool checkRegularFile(const QString& path, QString* message = nullptr);

} // namespace vx_platform
