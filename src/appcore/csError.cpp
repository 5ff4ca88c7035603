/*
 * Keeps a bounded in-memory log of recent messages, oldest first, and can print them to a stream
 * or echo them through Qt logging. The front functions at the end and log() pack their arguments
 * and hand them to logap, which formats the text, drops old entries to make room and appends the
 * new one. The readers address entries by position, so an index shifts down when older entries are
 * dropped. One mutex guards the entries and their byte total.
 */
#include "csError.h"
#include "vx_AppcoreLog.h"

#include <deque>
#include <mutex>
#include <string>

const char csError::levelChar[] = "DIWEF";
const char csError::badEntry[] = "internal error: bad entry requested!";
// Threshold for printing only: entries below it are still stored and counted.
int csError::dumpLevel = 0;
bool csError::directOutput = false;

namespace {

// One stored message. Its size counts both texts plus one byte each for a terminating zero, so
// "io" with "x" costs 5.
struct Entry
{
    csError::errorLevel level;
    std::string shortText;
    std::string longText;
    size_t bytes() const { return shortText.size() + 1 + longText.size() + 1; }
};

// Function-level statics: built on first use, so logging from another file's static
// initialiser is safe.
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// The byte total must equal the sum over the entries, so each change to the deque adjusts it too.
struct Log
{
    std::deque<Entry> entries;
    size_t bytes = 0;
};

Log& theLog()
{
    static Log* log = new Log(); // never destroyed: may be used during static destruction
    return *log;
}

char letter(csError::errorLevel l)
{
    return (l >= csError::debug && l <= csError::fatal) ? csError::levelChar[l] : '?';
}

// The caller must already hold the log mutex, which is not recursive, so this must not take it
// again.
void printLocked(FILE* stream, const Entry& e)
{
    if (e.level >= csError::dumpLevel)
        fprintf(stream, "%c '%s' %s\n", letter(e.level), e.shortText.c_str(), e.longText.c_str());
}

} // namespace

void csError::logap(errorLevel level, const char* shortText, const char* format, va_list ap)
{
    Entry e;
    e.level = level;
    e.shortText = shortText ? shortText : "";
    if (format) {
        va_list copy;
        // Measuring consumes an argument list, so it runs on a copy and leaves the original for
        // the real formatting.
        va_copy(copy, ap);
        const int n = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            // One extra byte takes the terminating zero and is cut off afterwards: "ab%d" with 7
            // gives n = 3, a buffer of 4 and a text of 3.
            std::string s(static_cast<size_t>(n) + 1, '\0');
            vsnprintf(s.data(), s.size(), format, ap);
            s.resize(static_cast<size_t>(n));
            e.longText = std::move(s);
        }
    }
    // Texts longer than the whole buffer are cut to what fits.
    if (e.shortText.size() + 1 > cBufferSize) e.shortText.resize(cBufferSize - 2);
    if (e.bytes() > cBufferSize) e.longText.resize(cBufferSize - e.shortText.size() - 2);

    std::lock_guard<std::mutex> lock(logMutex());
    if (directOutput) {
        // The echo goes through the library's logging category at the entry's level.
        if (level >= warning)
            qCWarning(vxAppcore, "%c: '%s'\n%s", letter(level), e.shortText.c_str(), e.longText.c_str());
        else
            qCDebug(vxAppcore, "%c: '%s'\n%s", letter(level), e.shortText.c_str(), e.longText.c_str());
    }
    Log& log = theLog();
    // Drops the oldest entries until both the count and the byte total leave room for the new one.
    while (!log.entries.empty() && (log.entries.size() >= cMaxEntries || log.bytes + e.bytes() > cBufferSize)) {
        log.bytes -= log.entries.front().bytes();
        log.entries.pop_front();
    }
    // Must come before the move, which leaves the entry's texts unspecified.
    log.bytes += e.bytes();
    log.entries.push_back(std::move(e));
}

void csError::log(errorLevel level, const char* shortText, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    logap(level, shortText, format, ap);
    va_end(ap);
}

void csError::reset()
{
    std::lock_guard<std::mutex> lock(logMutex());
    theLog().entries.clear();
    theLog().bytes = 0;
}

void csError::emergencyDump() { reset(); }

unsigned int csError::entryCount()
{
    std::lock_guard<std::mutex> lock(logMutex());
    return static_cast<unsigned>(theLog().entries.size());
}

// Returns 0 both for an empty log and for a single entry; entryCount tells them apart.
unsigned int csError::lastEntry()
{
    std::lock_guard<std::mutex> lock(logMutex());
    const size_t n = theLog().entries.size();
    return n ? static_cast<unsigned>(n - 1) : 0;
}

// An index past the end yields debug, the same as a real debug entry.
csError::errorLevel csError::level(unsigned int index)
{
    std::lock_guard<std::mutex> lock(logMutex());
    const Log& log = theLog();
    return index < log.entries.size() ? log.entries[index].level : debug;
}

// The returned pointer belongs to the stored entry and ends with it, so copy text that must
// outlive later logging or a reset.
const char* csError::shortText(unsigned int index)
{
    std::lock_guard<std::mutex> lock(logMutex());
    const Log& log = theLog();
    return index < log.entries.size() ? log.entries[index].shortText.c_str() : badEntry;
}

const char* csError::longText(unsigned int index)
{
    std::lock_guard<std::mutex> lock(logMutex());
    const Log& log = theLog();
    return index < log.entries.size() ? log.entries[index].longText.c_str() : badEntry;
}

void csError::printEntry(FILE* stream, unsigned int index)
{
    std::lock_guard<std::mutex> lock(logMutex());
    const Log& log = theLog();
    if (index < log.entries.size()) printLocked(stream, log.entries[index]);
}

void csError::printLastEntry(FILE* stream)
{
    std::lock_guard<std::mutex> lock(logMutex());
    const Log& log = theLog();
    if (!log.entries.empty()) printLocked(stream, log.entries.back());
}

void csError::dump(FILE* stream)
{
    std::lock_guard<std::mutex> lock(logMutex());
    for (const Entry& e : theLog().entries) printLocked(stream, e);
}

// Each front needs its own variadic body because va_start works only there. The fatal one just
// records its level and returns.
#define VX_LOG_FRONT(name, lvl)                                  \
    void name(const char* shortText, const char* format, ...)    \
    {                                                            \
        va_list ap;                                              \
        va_start(ap, format);                                    \
        csError::logap(lvl, shortText, format, ap);              \
        va_end(ap);                                              \
    }

VX_LOG_FRONT(logDebug, csError::debug)
VX_LOG_FRONT(logInfo, csError::info)
VX_LOG_FRONT(logWarn, csError::warning)
VX_LOG_FRONT(logError, csError::error)
VX_LOG_FRONT(logFatal, csError::fatal)
