/*
 * Fetches single header values, linearisation curves and yes/no answers from CGATS-style text by
 * loading the file afresh for each call and scanning the copy. readWholeFile delivers a
 * zero-terminated buffer, on which the prefix tests rely to stop at the end of the text. The
 * line-based readers test the line at the cursor first and then let GetNextLine move the cursor
 * and the count of bytes left together, so the first line is examined too and an empty file never
 * enters the loop. No state is kept between calls, so they can come in any order.
 */
#include "CgatsKeywordReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "CgatsTokenizer.h"
#include "ColorScience/Curves.h"
#include "PatchDataCodes.h"

namespace {

// 64 MiB, or 67108864 bytes: small enough that size + 1 cannot overflow even a 32-bit long.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

// A whole file in memory, terminated by a zero byte.
struct FileText
{
    // Holds size + 1 bytes; size leaves out the terminating zero, so data[size] may be read and
    // written.
    std::unique_ptr<char[]> data;
    long size = 0;
};

// 0, -1 (cannot open, measure or read, or too large) or -108.
short readWholeFile(const char* path, FileText* text)
{
    if (!path) return kPDFileErr;
    FILE* file = std::fopen(path, "rb");
    if (!file) return kPDFileErr;
    // Closes the file on every return below, the failing ones included.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, &std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0) return kPDFileErr;
    const long size = std::ftell(file);
    if (size < 0 || size > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return kPDFileErr;
    text->data.reset(new (std::nothrow) char[size_t(size) + 1]);
    if (!text->data) return kPDMemFullErr;
    // An empty file skips the read and succeeds as a text of just the terminator; a short read
    // counts as a failure.
    if (size > 0 && std::fread(text->data.get(), 1, size_t(size), file) != size_t(size)) return kPDFileErr;
    text->data[size_t(size)] = 0;
    text->size = size;
    return kPDNoErr;
}

// Searches by byte count, so zero bytes inside the text do not end the search. An empty what is
// found at the start of text; null means no match.
const char* findBytes(const char* text, long size, const char* what)
{
    const size_t n = std::strlen(what);
    if (n == 0) return text;
    const char* end = text + size;
    const char* hit = std::search(text, end, what, what + n);
    return hit == end ? nullptr : hit;
}

// A prefix test only: a line "CREATED_BY" also begins with the key "CREATED", so callers must rule
// out longer keywords where that matters.
bool startsKey(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

// Always terminates out unless outSize is 0. With outSize 32 and a length of 40, 31 characters are
// copied and out[31] becomes the zero.
void copyBounded(char* out, size_t outSize, const char* from, size_t length)
{
    if (outSize == 0) return;
    length = std::min(length, outSize - 1);
    std::memcpy(out, from, length);
    out[length] = 0;
}

// Blanks and tabs, then an integer ("%d"); false when there is none.
bool readInt(const char* s, int* out)
{
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    long v = 0;
    // Further digits are read but dropped once v reaches 100000000, which keeps v below 1000000000
    // and inside an int: "12345678901" gives 123456789.
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v < 100000000L) v = v * 10 + (*s - '0');
    *out = int(negative ? -v : v);
    return true;
}

// The second test is needed because BEGIN_DATA is itself a prefix of BEGIN_DATA_FORMAT.
bool isDataStart(const char* line) { return startsKey(line, "BEGIN_DATA") && !startsKey(line, "BEGIN_DATA_FORMAT"); }

// The numbers of one line ("%f%*[,\t ]" until the line end); false for a line holding more
// numbers than a curve takes, or something else than numbers.
bool readControlLine(const char* p, long n, float* values, int* count)
{
    *count = 0;
    // n counts the bytes left in the whole text, not in the line, so the loop has to recognise the
    // line end itself.
    for (;;) {
        while (n > 0 && (*p == ',' || *p == '\t' || *p == ' ')) {
            ++p;
            --n;
        }
        // An empty line also returns true, with a count of 0; the caller decides whether that is
        // acceptable.
        if (n <= 0 || *p == '\r' || *p == '\n') return true;
        const char* end = p;
        while (end < p + n && *end != ',' && *end != '\t' && *end != ' ' && *end != '\r' && *end != '\n') ++end;
        // Tested before the store, because values has room for exactly cMaxControls numbers.
        if (*count >= Curves::cMaxControls) return false;
        double v = 0.0;
        // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
        const char* s = p + (*p == '+' ? 1 : 0);
        const auto r = std::from_chars(s, end, v, std::chars_format::general);
        // The number must fill the whole token, so "12x" fails. from_chars accepts "inf" and
        // "nan", hence the finite test, and the 1e30 limit keeps the conversion to float in range.
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
        values[(*count)++] = float(v);
        n -= long(end - p);
        p = end;
    }
}

} // namespace

// Matches bytes anywhere, also inside longer words; an empty text is found in any file that can be
// read.
bool StringExists(const char* path, const char* text)
{
    FileText file;
    if (!text || readWholeFile(path, &file) != kPDNoErr) return false;
    return findBytes(file.data.get(), file.size, text) != nullptr;
}

short CollectTheString(const char* path, const char* key, char* out, size_t outSize)
{
    if (!key || !*key || !out || outSize == 0) return kPDFileErr;
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    const char* end = file.data.get() + file.size;
    const char* hit = findBytes(file.data.get(), file.size, key);
    if (!hit) return kPDFileErr;
    // Nothing is skipped behind the key: for the key "NAME" the line "NAME x" gives " x", and a
    // quote counts only when it follows the key directly. A caller that wants neither must put the
    // separator into the key.
    const char* value = hit + std::strlen(key);
    const bool quoted = value < end && *value == '\'';
    if (quoted) ++value;
    // A CR ends the value as well: the same value read from a file with CR LF lines.
    const char* stop = value;
    while (stop < end && *stop != '\t' && *stop != '\n' && *stop != '\r' && !(quoted && *stop == '\'')) ++stop;
    if (stop >= end) return kPDFileErr;
    copyBounded(out, outSize, value, size_t(stop - value));
    return kPDNoErr;
}

short CollectTheComment(const char* path, char* out, size_t outSize)
{
    if (!out || outSize == 0) return kPDFileErr;
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    const char* p = file.data.get();
    long n = file.size;
    bool done = n <= 0;
    while (!done) {
        if (startsKey(p, "BEGIN_COMMENT")) {
            if (GetNextLine(&p, &n)) return kPDFileErr;
            const char* value = p;
            // After this step p stands at the following line, so p - value is the length to copy.
            // GetNextLine also reports true when the comment line is the last of the text, and
            // then nothing is copied.
            if (GetNextLine(&p, &n)) return kPDFileErr;
            copyBounded(out, outSize, value, size_t(p - value));
            return kPDNoErr;
        }
        done = GetNextLine(&p, &n);
    }
    return kPDFileErr;
}

short CollectTheChannel(const char* path, int index, char* out)
{
    // The upper limit keeps index + 1 from overflowing and the keyword within key: at most 14
    // letters and signs plus 7 digits.
    if (!out || index < 0 || index > 1000000) return kPDFileErr;
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    // Channel lines sit in the header: only the first 5000 bytes (or all of a shorter file).
    const long window = std::min(file.size, 5000L);
    // GetThisString knows no byte count, so a zero is planted at the window's end to stop it
    // there. The buffer has size + 1 bytes, which makes this write valid for a short file too.
    file.data[size_t(window)] = 0;
    char key[32];
    std::snprintf(key, sizeof key, "COLOR_CHANNEL_%d", index + 1);
    const char* p = file.data.get();
    long n = window;
    bool done = n <= 0;
    char value[256];
    while (!done) {
        if (GetThisString(p, key, value, sizeof value)) {
            // A quoted value can still hold blanks and an unquoted one tabs, so the first word is
            // cut out here: "Spot Orange" in quotes gives Spot.
            const size_t word = std::strcspn(value, " \t");
            copyBounded(out, kCD_ChannelNameSize, value, word);
            return kPDNoErr;
        }
        done = GetNextLine(&p, &n);
    }
    return kPDFileErr;
}

short CollectTargetDims(const char* path, int* rows, int* columns)
{
    if (!rows || !columns) return kPDFileErr;
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    const char* p = file.data.get();
    long n = file.size;
    bool done = n <= 0;
    bool haveRows = false;
    while (!done) {
        if (!haveRows && startsKey(p, "NUMBER_ROWS")) {
            // 11 is the length of "NUMBER_ROWS", as 14 below is that of "NUMBER_COLUMNS". Only the
            // first row line is read, and column lines ahead of it are passed over.
            if (!readInt(p + 11, rows)) return kPDFileErr;
            haveRows = true;
        }
        if (haveRows && startsKey(p, "NUMBER_COLUMNS")) return readInt(p + 14, columns) ? kPDNoErr : kPDFileErr;
        done = GetNextLine(&p, &n);
    }
    return kPDFileErr;
}

short CollectTheHeader(const char* path, CD_refHdr* header)
{
    if (!header) return kPDFileErr;
    // Clearing comes before the file is read, so a failed call leaves empty texts rather than old
    // ones.
    std::memset(header, 0, sizeof *header);
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    copyBounded(header->identifier, sizeof header->identifier, file.data.get(), size_t(std::min(file.size, 7L)));
    struct Key
    {
        const char* key;
        char* out;
    };
    const Key keys[] = {{"ORIGINATOR", header->originator}, {"DESCRIPTOR", header->descriptor},
                        {"CREATED", header->created},       {"MANUFACTURER", header->manufacturer},
                        {"PROD_DATE", header->prodDate},    {"SERIAL", header->serial},
                        {"MATERIAL", header->material}};
    const char* p = file.data.get();
    long n = file.size;
    bool done = n <= 0;
    char value[256];
    while (!done) {
        // Stops at the data block so that patch lines cannot be taken for header keywords.
        if (startsKey(p, "BEGIN_DATA") && !startsKey(p, "BEGIN_DATA_FORMAT")) break;
        // Every line is tried against all keys, so when a keyword occurs twice the later value
        // replaces the earlier one.
        for (const Key& k : keys)
            if (GetThisString(p, k.key, value, sizeof value)) copyBounded(k.out, CD_refHdr::cTextSize, value, std::strlen(value));
        done = GetNextLine(&p, &n);
    }
    return kPDNoErr;
}

bool hasSpectrum(const char* path)
{
    FileText file;
    if (readWholeFile(path, &file) != kPDNoErr) return false;
    const char* p = file.data.get();
    long n = file.size;
    bool done = n <= 0;
    while (!done) {
        if (startsKey(p, "BEGIN_DATA_FORMAT")) {
            // The blank or tab in front ties "R_" and "nm" to the start of a column name, so a
            // column such as XR_400 does not count.
            for (const char* what : {"SPECTRAL_", " R_", " nm", "\tR_", "\tnm"})
                if (findBytes(p, n, what)) return true;
            return false;
        }
        // Has to follow the BEGIN_DATA_FORMAT test, since this prefix fits that line as well.
        if (startsKey(p, "BEGIN_DATA")) return false;
        done = GetNextLine(&p, &n);
    }
    return false;
}

short CollectTheLin(const char* path, Curves* cyan, Curves* magenta, Curves* yellow, Curves* black, bool blackWanted)
{
    FileText file;
    const short s = readWholeFile(path, &file);
    if (s != kPDNoErr) return s;
    // curves, kSections and have share one index: 0 cyan, 1 magenta, 2 yellow, 3 black.
    Curves* curves[4] = {cyan, magenta, yellow, black};
    static const char* const kSections[4] = {"CYAN", "MAGENTA", "YELLOW", "BLACK"};

    const char* p = file.data.get();
    long n = file.size;
    bool done = n <= 0;
    bool completed = false, yellowRead = false;
    while (!done) {
        if (isDataStart(p)) break;
        if (!startsKey(p, "LINEARIZATION")) {
            done = GetNextLine(&p, &n);
            continue;
        }
        // One block: sections until it is complete or a line names none of them.
        bool have[4] = {false, false, false, false};
        bool complete = false;
        done = GetNextLine(&p, &n);
        while (!done && !complete) {
            // GetNextLine swallows only a short run of line ends, so further empty lines between
            // sections still turn up here.
            if (*p == '\r' || *p == '\n') {
                done = GetNextLine(&p, &n);
                continue;
            }
            int which = -1;
            for (int k = 0; k < 4; ++k)
                if (startsKey(p, kSections[k])) which = k;
            if (which < 0) break;
            float x[Curves::cMaxControls], y[Curves::cMaxControls];
            int nx = 0, ny = 0;
            if (GetNextLine(&p, &n) || !readControlLine(p, n, x, &nx)) return kPDFileErr;
            done = GetNextLine(&p, &n);
            // Surplus outputs are accepted and ignored: with 3 inputs and 5 outputs the first 3
            // pairs form the curve.
            if (done || !readControlLine(p, n, y, &ny) || nx == 0 || ny < nx) return kPDFileErr;
            // Equal neighbours pass, so 10, 10, 20 is accepted while 20, 10 is refused.
            for (int k = 1; k < nx; ++k)
                if (x[k] < x[k - 1]) return kPDFileErr;
            // The curve is set at once, so a later malformed section returns an error with the
            // earlier curves already replaced.
            if (curves[which]) curves[which]->mControls(x, y, short(nx));
            have[which] = true;
            if (which == 2) yellowRead = true;
            complete = have[0] && have[1] && have[2] && (have[3] || !blackWanted);
            if (!complete) done = GetNextLine(&p, &n);
        }
        // An unfinished block ends the whole search. With blackWanted, a block of C, M and Y
        // without K still gives 0 because yellow was read; a first block holding just C gives -1.
        if (!complete) return yellowRead || completed ? kPDNoErr : kPDFileErr;
        completed = true;
        // The cursor still stands on the last output line of the finished block and has to leave
        // it before the search for another one.
        if (!done) done = GetNextLine(&p, &n);
    }
    return kPDNoErr;
}
