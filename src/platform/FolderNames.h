// The names of a folder as the system stores them: bytes, which the program's text of a path
// decodes by the system's encoding of file names. A name whose bytes that encoding does not hold
// (a Latin-1 "é" on a UTF-8 system, copied from an old disk or an archive) decodes to text that
// names another file, or none: no path the program makes reaches that file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx_platform {

// The names in folder that are not hidden, end in suffix (in any letter case where caseSensitive
// is false), and whose bytes do not come back from their text: each in a readable form
// (readableFileName), in the order of their bytes. Empty where the folder cannot be read.
QStringList namesNotInTheFileNameEncoding(const QString& folder, const QByteArray& suffix, bool caseSensitive);

// A file name's bytes as text: what is UTF-8 as its characters, each other byte as "\xE9" (its
// value in two hex digits).
QString readableFileName(const QByteArray& bytes);

} // namespace vx_platform
