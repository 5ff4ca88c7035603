// A process-wide diagnostic log kept in memory: each entry has a level, a short text and a long
// printf-style text. Entries can be echoed as they come (through the "vx.appcore" logging
// category: debug and info entries as its debug lines, warnings and worse as warnings) and
// printed later, filtered by level. When full (4999 entries, or 100000 characters of text) the oldest entries
// are dropped to make room, so the newest entry is never lost. Safe to call from several threads.
#pragma once

#include <cstdarg>
#include <cstdio>

class csError
{
public:
    enum errorLevel { debug = 0, info = 1, warning = 2, error = 3, fatal = 4 };

    static const char levelChar[];
    static const char badEntry[];

    static constexpr unsigned cMaxEntries = 4999;
    static constexpr unsigned cBufferSize = 100000;

    static void log(errorLevel level, const char* shortText, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void logap(errorLevel level, const char* shortText, const char* format, va_list ap);

    static void reset();
    static void emergencyDump();

    // Index 0 is the oldest entry held. The texts returned stay valid until that entry is
    // dropped or the log is reset.
    static unsigned int lastEntry();
    static errorLevel level(unsigned int index);
    static const char* shortText(unsigned int index);
    static const char* longText(unsigned int index);
    static unsigned int entryCount();

    static void printEntry(FILE* stream, unsigned int index);
    static void printLastEntry(FILE* stream);
    static void dump(FILE* stream);

    // Plain settings a caller sets directly.
    static int dumpLevel;
    static bool directOutput;
};

void logDebug(const char* shortText, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logInfo(const char* shortText, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarn(const char* shortText, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* shortText, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logFatal(const char* shortText, const char* format, ...) __attribute__((format(printf, 2, 3)));
