/*
 * Steps through text in memory by lines, tokens and keyword values. The three movers advance
 * cursor and count in step, so their sum stays at the end of the text, and store both back when
 * done. GetThisString moves nothing and has no count: the terminating zero bounds it.
 */
#include "CgatsTokenizer.h"

#include <cstring>

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline void step(const char** p, long* n)
{
    ++*p;
    --*n;
}

} // namespace

bool GetNextLine(const char** cursor, long* remaining)
{
    const char* p = *cursor;
    long n = *remaining;
    while (n > 0 && *p != '\r' && *p != '\n') step(&p, &n);
    if (n > 0) step(&p, &n);
    // Of four LF in a row three are taken, and the fourth stands as an empty line.
    if (n > 0 && *p == '\n') step(&p, &n);
    if (n > 0 && *p == '\r') step(&p, &n);
    if (n > 0 && *p == '\n') step(&p, &n);
    while (n > 0 && isBlank(*p)) step(&p, &n);
    *cursor = p;
    *remaining = n;
    return n <= 0;
}

// Never crosses a line end: on a CR or LF the cursor stays put, and GetNextLine must take it
// further.
bool GetNextToken(const char** cursor, long* remaining)
{
    const char* p = *cursor;
    long n = *remaining;
    while (n > 0 && *p != '\t' && *p != '\n' && *p != '\r' && *p != ' ') step(&p, &n);
    while (n > 0 && isBlank(*p)) step(&p, &n);
    *cursor = p;
    *remaining = n;
    return n <= 0;
}

bool SkipWhiteSpace(const char** cursor, long* remaining)
{
    const char* p = *cursor;
    long n = *remaining;
    while (n > 0 && isBlank(*p)) step(&p, &n);
    *cursor = p;
    *remaining = n;
    return n <= 0;
}

bool GetThisString(const char* line, const char* key, char* out, size_t outSize)
{
    if (!key || !*key || !line || outSize == 0) return false;
    const size_t keyLength = std::strlen(key);
    if (std::strncmp(line, key, keyLength) != 0) return false;
    const char* p = line + keyLength;
    // The separator behind the key is skipped unseen, but never a line end or the end of text:
    // a key alone on the last line has an empty value.
    if (*p && *p != '\n' && *p != '\r') ++p;
    while (isBlank(*p)) ++p;
    const char* end;
    // A quoted value may span lines; without a closing quote it runs to the zero byte.
    if (*p == '"') {
        ++p;
        end = p;
        while (*end && *end != '"') ++end;
    } else {
        end = p;
        while (*end && *end != '\n' && *end != '\r' && *end != ' ') ++end;
    }
    while (end > p && isBlank(end[-1])) --end;
    size_t n = size_t(end - p);
    if (n > outSize - 1) n = outSize - 1;
    std::memcpy(out, p, n);
    out[n] = 0;
    return true;
}
