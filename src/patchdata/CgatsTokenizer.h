// The small tokenizer of the CGATS data-file and keyword readers. The text is a whole file held in
// memory and terminated by a zero byte; a cursor and the count of bytes left walk through it, and
// every step stops when that count runs out, so a text without a final line end, or with zero
// bytes inside, never makes a step read past its end.
#pragma once

#include <cstddef>

// Moves past the next CR or LF and then over one LF, one CR and one LF ("\r\n", "\n\n" and
// "\r\n\r\n" are one line end), then over blanks and tabs. True when no text is left.
bool GetNextLine(const char** cursor, long* remaining);
// Moves past the characters up to the next tab, LF, CR or blank, then past blanks and tabs.
// True when no text is left.
bool GetNextToken(const char** cursor, long* remaining);
// Moves past blanks and tabs. True when no text is left.
bool SkipWhiteSpace(const char** cursor, long* remaining);

// When line begins with key: the value behind it (the character right behind the key is
// skipped, then blanks and tabs; a value in double quotes runs to the closing quote, any other
// value to the next LF, CR or blank; trailing blanks and tabs are dropped) is copied into out,
// at most outSize - 1 characters, and true is returned. False for an empty key or another line.
// The line must lie in a zero-terminated text; the scan never passes its zero byte.
bool GetThisString(const char* line, const char* key, char* out, size_t outSize);
