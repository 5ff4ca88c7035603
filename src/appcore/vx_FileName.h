// File-name components made from typed or outside text: job names, profile names, camera names,
// the names of measurement and curve files. Such a text must name a file inside the folder it is
// joined to, and the file it names must be the one the text says.
#pragma once

#include <QString>

// The longest file-name component the file systems take, in bytes of the file-name encoding.
constexpr int cMaxFileNameBytes = 255;

// Whether fileName (with its extension) may stand as one component of a path: not empty, not "."
// or "..", no leading dot (a hidden file), no "/", "\\", NUL or other control character, no half
// of a surrogate pair (it would be written as another character), at most cMaxFileNameBytes bytes.
// A name it refuses is an error for the caller, never a reason to use another name silently.
bool vx_isSafeFileName(const QString& fileName);

// Whether fileName is longer than cMaxFileNameBytes bytes: the one refusal of vx_isSafeFileName
// whose message must say so, as nothing in the name looks wrong.
bool vx_isFileNameTooLong(const QString& fileName);

// For names the program builds itself: base with every character vx_isSafeFileName refuses
// replaced by "_", a leading dot too, cut so that base + suffix fits cMaxFileNameBytes bytes.
// Returns the safe base (without the suffix); "_" for an empty base.
QString vx_safeFileName(const QString& base, const QString& suffix = QString());
