#include "CgatsDataReader.h"
#include "WhitePatch.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "CgatsTokenizer.h"
#include "CollectData.h"
#include "ColorScience/ColorConversions.h"
#include "ColorScience/Spectra.h"

namespace {

// Header keywords, compared with the start of a line over their whole length.
constexpr char kBeginDataFormat[] = "BEGIN_DATA_FORMAT";
constexpr char kEndDataFormat[] = "END_DATA_FORMAT";
constexpr char kBeginSpectrum[] = "BEGIN_SPECTRUM";
constexpr char kStartNM[] = "SPECTRUM_START";
constexpr char kEndNM[] = "SPECTRUM_END";
constexpr char kIncNM[] = "SPECTRUM_INC";
constexpr char kSampleId[] = "SAMPLE_ID";
constexpr char kKeyword[] = "KEYWORD";
constexpr char kEndData[] = "END_DATA";
constexpr char kBeginData[] = "BEGIN_DATA";

// What the records and the field tables hold.
constexpr int kMaxFields = 120;
constexpr int kNameSize = 64;      // field and keyword names, up to 63 characters
constexpr int kMaxKeywords = 119;  // "SAMPLE_NAME" included
constexpr int kMaxToken = 100;     // one value in a data line
constexpr int kValueSize = 256;    // header values
constexpr int kMaxChannels = G_COLOR::cMaxChannels;
constexpr int kMaxSamples = SPECTRUM::cMaxSamples;

// The three components of the colorimetric records in column order (X, Y, Z and the like), so
// that a column's index picks a member rather than reading past the first one.
constexpr float XYZCol::*kXYZMembers[] = {&XYZCol::X, &XYZCol::Y, &XYZCol::Z};
constexpr float LABCol::*kLabMembers[] = {&LABCol::L, &LABCol::a, &LABCol::b};
constexpr float LCHCol::*kLChMembers[] = {&LCHCol::L, &LCHCol::C, &LCHCol::H};
// Far above any chart (the largest printer targets have a few thousand patches); it keeps a
// hostile file from asking for gigabytes of records.
constexpr int32_t kMaxRecords = 50000;
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool startsKey(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

// A column name agrees with a keyword when the two are equal over the length of the shorter of
// them (names count up to 255 characters): "RGB" agrees with "RGB_R". An empty name agrees with
// nothing.
bool agrees(const char* name, const char* key)
{
    const size_t n = std::min(strnlen(name, 255), std::strlen(key));
    return n > 0 && std::strncmp(name, key, n) == 0;
}

// "%d" behind a prefix: an optional sign and decimal digits. False when there are no digits or
// the number does not fit.
bool readInt(const char* s, long* out)
{
    while (isBlank(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) {
        v = v * 10 + (*s - '0');
        if (v > 1000000000L) return false;
    }
    *out = negative ? -v : v;
    return true;
}

// "%f" in the C locale whatever the process locale is: the longest number at the start of the
// text. Infinities, NaN and numbers beyond float are not numbers here.
bool readNumber(const char* s, const char* end, float* out)
{
    if (s < end && *s == '+') {
        ++s;
        if (s < end && *s == '-') return false;
    }
    double d = 0.0;
    const auto r = std::from_chars(s, end, d, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    *out = float(d);
    return true;
}

// A header number: "%f" followed by any commas, tabs and blanks.
bool readHeaderNumber(const char* s, double* out)
{
    float v;
    if (!readNumber(s, s + std::strlen(s), &v)) return false;
    *out = v;
    return true;
}

enum class Kind : uint8_t {
    None,
    SampleNumber,  // SAMPLE_ID followed by SAMPLE_LOC
    Name,
    Spectral,      // named spectral column; index is the sample
    Device,        // index is the device slot
    XYZ,           // index is the component
    xyY,
    Lab,
    LCh,
    DE2000,
    RawClipped,    // the share of the patch's pixels at the raw white level (WhitePatch.h)
    BlockSample,   // column of a file with a BEGIN_SPECTRUM block; index is the sample
};

struct Field
{
    char name[kNameSize];
    bool toName;     // a declared keyword that names the patch
    bool toControl;  // the declared CONTROL keyword
    Kind kind;
    int index;
    int wavelength;
};

struct Format
{
    Field fields[kMaxFields];
    int fieldCount = 0;
    char keywords[kMaxKeywords][kNameSize];
    int keywordCount = 0;
    int16_t channelNameCount = 0;

    bool spectrumBlock = false;
    double blockStart = -1.0, blockEnd = -1.0, blockIncrement = -1.0;
    int32_t dataLines = 0;

    // Derived from the fields.
    int deviceCount = 0;
    int blockSamples = 0;
    uint32_t deviceSpace = kPDSigNone;
    uint32_t colorimetricSpace = kPDSigNone;
    int lastClr = 0;
    char channelNames[kMaxChannels][kNameSize] = {};
    int32_t gridStart = -1, gridEnd = -1, gridIncrement = -1;
};

class Reader
{
public:
    Reader(const char* text, long length, std::string* message) : text_(text), length_(length), message_(message) {}

    short read(CollectData* set, bool emptyIsError);

private:
    short fail(short status, const std::string& why)
    {
        if (message_) *message_ = why;
        return status;
    }
    short walk(bool second);
    short readFormatBlock(const char** p, long* n, bool collect);
    short readFieldLine(const char** p, long* n, bool collect);
    void readSpectrumBlock(const char** p, long* n, bool collect);
    short readKeyword(const char* line);
    short addField(const char* word, size_t length);
    short classify();
    short classifyField(int i);
    short device(Field& f, int slot, const char* channelName);
    short readDataLine(const char* line, long remaining, int32_t record);
    short storeText(char* dst, int size, const char* token, const char* what, int32_t record);
    void finish();

    const char* text_;
    long length_;
    std::string* message_;
    std::unique_ptr<Format> format_;
    CollectData* set_ = nullptr;

    // State of the data pass.
    float value_ = 0.0f;         // the last number read: a field that is no number keeps it
    bool zeroSampleSeen_ = false;
    double spectralScale_ = 100.0;  // becomes 1 once a spectral value above 2 is read
    int32_t recordsRead_ = 0;
};

short Reader::addField(const char* word, size_t length)
{
    Format& f = *format_;
    if (f.fieldCount >= kMaxFields)
        return fail(kPDFileErr, "the data format names more than " + std::to_string(kMaxFields) + " fields");
    if (length >= size_t(kNameSize))
        return fail(kPDFileErr, "a field name of the data format is longer than " + std::to_string(kNameSize - 1) +
                                    " characters");
    Field& field = f.fields[f.fieldCount++];
    std::memset(&field, 0, sizeof field);
    std::memcpy(field.name, word, length);
    field.name[length] = 0;
    return kPDNoErr;
}

short Reader::readFormatBlock(const char** p, long* n, bool collect)
{
    GetNextToken(p, n);
    for (;;) {
        while (*n > 0 && isSpace(**p)) {
            ++*p;
            --*n;
        }
        if (*n <= 0) return fail(kPDFileErr, "the text ends inside the data format (no END_DATA_FORMAT)");
        const char* word = *p;
        while (*n > 0 && !isSpace(**p)) {
            ++*p;
            --*n;
        }
        const size_t length = size_t(*p - word);
        if (length == sizeof kEndDataFormat - 1 && std::memcmp(word, kEndDataFormat, length) == 0) return kPDNoErr;
        if (collect) {
            const short s = addField(word, length);
            if (s != kPDNoErr) return s;
        }
    }
}

short Reader::readFieldLine(const char** p, long* n, bool collect)
{
    for (;;) {
        while (*n > 0 && isBlank(**p)) {
            ++*p;
            --*n;
        }
        if (*n <= 0) return fail(kPDFileErr, "the text ends inside the SAMPLE_ID field list");
        if (**p == '\r' || **p == '\n') return kPDNoErr;
        const char* word = *p;
        while (*n > 0 && !isSpace(**p)) {
            ++*p;
            --*n;
        }
        if (collect) {
            const short s = addField(word, size_t(*p - word));
            if (s != kPDNoErr) return s;
        }
    }
}

void Reader::readSpectrumBlock(const char** p, long* n, bool collect)
{
    const char* keys[3] = {kStartNM, kEndNM, kIncNM};
    double* values[3] = {&format_->blockStart, &format_->blockEnd, &format_->blockIncrement};
    char value[kValueSize];
    for (int k = 0; k < 3; ++k) {
        if (GetNextLine(p, n)) return;
        if (collect && GetThisString(*p, keys[k], value, sizeof value)) readHeaderNumber(value, values[k]);
    }
    // The block counts only when a line follows it.
    const char* q = *p;
    long m = *n;
    if (collect && !GetNextLine(&q, &m)) format_->spectrumBlock = true;
}

short Reader::readKeyword(const char* line)
{
    Format& f = *format_;
    char value[kValueSize];
    if (!GetThisString(line, kKeyword, value, sizeof value) || !*value) return kPDNoErr;
    if (std::strlen(value) >= size_t(kNameSize))
        return fail(kPDFileErr, "a KEYWORD name is longer than " + std::to_string(kNameSize - 1) + " characters");
    if (f.keywordCount < kMaxKeywords) std::strcpy(f.keywords[f.keywordCount++], value);
    if (!agrees(value, "SAMPLE_LOC") && !agrees(value, "CONTROL") && f.channelNameCount < CollectData::cMaxChannelNames)
        ++f.channelNameCount;
    return kPDNoErr;
}

// Both passes walk the text the same way, so that the second meets exactly the data lines the
// first counted: the first reads the header and counts, the second reads the data lines.
short Reader::walk(bool second)
{
    const char* p = text_;
    long n = length_;
    bool inData = false;
    bool done = n <= 0;
    while (!done) {
        const char* line = p;
        const long lineRemaining = n;
        if (!inData) {
            short s = kPDNoErr;
            if (startsKey(line, kBeginDataFormat))
                s = readFormatBlock(&p, &n, !second);
            else if (startsKey(line, kBeginSpectrum))
                readSpectrumBlock(&p, &n, !second);
            else if (startsKey(line, kSampleId))
                s = readFieldLine(&p, &n, !second);
            else if (!second && startsKey(line, kKeyword))
                s = readKeyword(line);
            if (s != kPDNoErr) return s;
        }
        if (startsKey(line, kEndData) && !startsKey(line, kEndDataFormat)) {
            inData = false;
        } else if (startsKey(line, kBeginData) && !startsKey(line, kBeginDataFormat)) {
            inData = true;
        } else if (inData) {
            if (*line == '#') {
                if (GetNextLine(&p, &n)) {
                    if (second) return kPDNoErr;
                    return fail(kPDFileErr, "the text ends directly after a comment line inside the data");
                }
                continue;
            }
            // A line holding nothing (blank lines inside the data) is no patch.
            if (*line != '\r' && *line != '\n') {
                if (second) {
                    const short s = readDataLine(line, lineRemaining, recordsRead_);
                    if (s != kPDNoErr) return s;
                    ++recordsRead_;
                } else if (++format_->dataLines > kMaxRecords) {
                    return fail(kPDFileErr, "more than " + std::to_string(kMaxRecords) + " data lines");
                }
            }
        }
        done = GetNextLine(&p, &n);
    }
    return kPDNoErr;
}

// Wavelength named by a spectral column, 0 when none can be read; false for other columns.
bool spectralColumn(const char* name, int* wavelength)
{
    const char* digits = nullptr;
    if (agrees(name, "R_"))
        digits = startsKey(name, "R_") ? name + 2 : "";
    else if (startsKey(name, "NM_"))
        digits = name + 3;
    else if (startsKey(name, "SPECTRAL_NM_"))
        digits = name + 12;
    else if (startsKey(name, "SPECTRAL_"))
        digits = name + 9;
    else if (agrees(name, "nm"))
        digits = startsKey(name, "nm") ? name + 2 : "";
    else
        return false;
    long w = 0;
    *wavelength = readInt(digits, &w) && w > 0 && w < 100000 ? int(w) : 0;
    return true;
}

short Reader::device(Field& f, int slot, const char* channelName)
{
    Format& fm = *format_;
    if (fm.deviceCount >= kMaxChannels)
        return fail(kPDFileErr, "the data format names more than " + std::to_string(kMaxChannels) +
                                    " device channels (column " + f.name + ")");
    ++fm.deviceCount;
    f.kind = Kind::Device;
    f.index = slot;
    PDCopyText(fm.channelNames[slot], channelName);
    return kPDNoErr;
}

// The meaning of field i, from its name (and its neighbours' for SAMPLE_ID and SAMPLE_LOC).
short Reader::classifyField(int i)
{
    Format& fm = *format_;
    Field& f = fm.fields[i];
    const char* name = f.name;

    for (int k = 0; k < fm.keywordCount; ++k) {
        if (!agrees(name, fm.keywords[k])) continue;
        if (agrees(fm.keywords[k], "SAMPLE") || agrees(fm.keywords[k], "Sample")) f.toName = true;
        if (agrees(fm.keywords[k], "CONTROL")) f.toControl = true;
    }
    if (agrees(name, "SAMPLE_ID") && i + 1 < fm.fieldCount && agrees(fm.fields[i + 1].name, "SAMPLE_LOC")) {
        f.kind = Kind::SampleNumber;
        return kPDNoErr;
    }
    if (i > 0 && agrees(fm.fields[i - 1].name, "SAMPLE_ID") && agrees(name, "SAMPLE_LOC")) {
        f.kind = Kind::Name;
        return kPDNoErr;
    }
    if (f.toName || f.toControl) return kPDNoErr;
    if (agrees(name, "SAMPLE_ID")) {
        f.kind = Kind::Name;
        return kPDNoErr;
    }
    if (spectralColumn(name, &f.wavelength)) {
        f.kind = Kind::Spectral;
        return kPDNoErr;
    }
    // The measurement's own column, by its whole name: no other column's prefix.
    if (std::strcmp(name, "RAW_CLIPPED") == 0) {
        f.kind = Kind::RawClipped;
        return kPDNoErr;
    }

    // The single letters C, M, Y and K are tested before the prefix rules, which a name of one
    // letter would otherwise agree with ("C" with "CMYK_C").
    static const char* const kCMYNames[3] = {"CMY_C", "CMY_M", "CMY_Y"};
    for (int k = 0; k < 3; ++k) {
        if (std::strcmp(name, kCMYNames[k] + 4) == 0) {
            fm.deviceSpace = kPDSigCMY;
            return device(f, k, kCMYNames[k]);
        }
    }
    if (std::strcmp(name, "K") == 0) {
        static const char* const kCMYKNames[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
        for (int k = 0; k < 3; ++k) PDCopyText(fm.channelNames[k], kCMYKNames[k]);
        fm.deviceSpace = kPDSigCMYK;
        return device(f, 3, kCMYKNames[3]);
    }

    static const char* const kRGB[3] = {"RGB_R", "RGB_G", "RGB_B"};
    for (int k = 0; k < 3; ++k) {
        if (agrees(name, kRGB[k])) {
            if (k == 0) fm.deviceSpace = kPDSigRGB;
            return device(f, k, kRGB[k]);
        }
    }
    static const char* const kCMYK[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    for (int k = 0; k < 4; ++k) {
        if (agrees(name, kCMYK[k])) {
            if (k == 0) fm.deviceSpace = kPDSigCMYK;
            return device(f, k, kCMYK[k]);
        }
    }
    for (int k = 1; k <= 8; ++k) {
        // "MCLR_4" and any other name with one leading letter agree with "CLR_4".
        // room for any int, which GCC's range checks cannot always tell is a digit here
        char clr[16], mch[16], channel[16];
        std::snprintf(clr, sizeof clr, "CLR_%d", k);
        std::snprintf(mch, sizeof mch, "MCH%d", k);
        std::snprintf(channel, sizeof channel, "CLR%d", k);
        if (agrees(name + 1, clr) || (k >= 4 && agrees(name, mch))) {
            fm.lastClr = k;
            if (k >= 2) fm.deviceSpace = PDColorSignature(k);
            return device(f, k - 1, channel);
        }
    }
    static const char* const kCMY[3] = {"CMY_C", "CMY_M", "CMY_Y"};
    for (int k = 0; k < 3; ++k) {
        if (agrees(name, kCMY[k])) {
            fm.deviceSpace = kPDSigCMY;
            return device(f, k, kCMY[k]);
        }
    }
    struct Colorimetric
    {
        const char* names[3];
        Kind kind;
        uint32_t space;
    };
    static const Colorimetric kColorimetric[] = {
        {{"XYZ_X", "XYZ_Y", "XYZ_Z"}, Kind::XYZ, kPDSigXYZ},
        {{"xyY_x", "xyY_y", "xyY_Y"}, Kind::xyY, kPDSigXYZ},
        {{"LAB_L", "LAB_A", "LAB_B"}, Kind::Lab, kPDSigLab},
        {{"LCH_L", "LCH_C", "LCH_H"}, Kind::LCh, kPDSigLch},
    };
    for (const Colorimetric& c : kColorimetric) {
        for (int k = 0; k < 3; ++k) {
            if (agrees(name, c.names[k])) {
                if (k == 0) fm.colorimetricSpace = c.space;
                f.kind = c.kind;
                f.index = k;
                return kPDNoErr;
            }
        }
    }
    if (agrees(name, "DE2000")) {
        f.kind = Kind::DE2000;
        return kPDNoErr;
    }
    if (fm.spectrumBlock) {
        if (fm.blockSamples >= kMaxSamples)
            return fail(kPDUnsupportedErr, "more than " + std::to_string(kMaxSamples) + " spectral columns");
        f.kind = Kind::BlockSample;
        f.index = fm.blockSamples++;
        return kPDNoErr;
    }
    // Any other column is one more device channel under its own name.
    return device(f, fm.deviceCount, name);
}

short Reader::classify()
{
    Format& fm = *format_;
    for (int i = 0; i < fm.fieldCount; ++i) {
        const short s = classifyField(i);
        if (s != kPDNoErr) return s;
    }

    // Named spectral columns must make one regular grid; the sample of a column is then
    // (wavelength - start) / increment.
    int n = 0, smallest = 10000, largest = 0;
    for (int i = 0; i < fm.fieldCount; ++i) {
        const Field& f = fm.fields[i];
        if (f.kind != Kind::Spectral) continue;
        if (f.wavelength <= 0)
            return fail(kPDUnsupportedErr, std::string("the spectral column ") + f.name + " names no wavelength");
        ++n;
        smallest = std::min(smallest, f.wavelength);
        largest = std::max(largest, f.wavelength);
    }
    if (n == 1) return fail(kPDUnsupportedErr, "a single spectral column makes no spectral grid");
    if (n > kMaxSamples) return fail(kPDUnsupportedErr, "more than " + std::to_string(kMaxSamples) + " spectral columns");
    if (n > 1) {
        const int increment = (largest - smallest) / (n - 1);
        if (increment <= 0 || increment * (n - 1) != largest - smallest)
            return fail(kPDUnsupportedErr, "the spectral columns are not evenly spaced");
        bool used[kMaxSamples] = {};
        for (int i = 0; i < fm.fieldCount; ++i) {
            Field& f = fm.fields[i];
            if (f.kind != Kind::Spectral) continue;
            const int offset = f.wavelength - smallest;
            if (offset % increment != 0 || used[offset / increment])
                return fail(kPDUnsupportedErr, std::string("the spectral column ") + f.name + " lies off the grid");
            f.index = offset / increment;
            used[f.index] = true;
        }
        fm.gridStart = smallest;
        fm.gridEnd = largest;
        fm.gridIncrement = increment;
    }

    if (fm.blockSamples > 0) {
        // Columns counted against the SPECTRUM_START, _END and _INC of the header.
        const double s = fm.blockStart, e = fm.blockEnd, inc = fm.blockIncrement;
        if (!(s >= 0.0 && s < 100000.0 && e >= 0.0 && e < 100000.0 && inc >= 1.0 && inc < 100000.0))
            return fail(kPDUnsupportedErr, "the SPECTRUM_START, SPECTRUM_END and SPECTRUM_INC lines make no grid");
        const int start = int(s), end = int(e), increment = int(inc);
        if (end < start || (end - start) / increment + 1 > kMaxSamples)
            return fail(kPDUnsupportedErr, "the spectrum header names no usable grid");
        if (fm.blockSamples > (end - start) / increment + 1)
            return fail(kPDUnsupportedErr, "more spectral columns than SPECTRUM_START to SPECTRUM_END holds");
        if (n > 1 && (start != fm.gridStart || end != fm.gridEnd || increment != fm.gridIncrement))
            return fail(kPDUnsupportedErr, "the spectral columns and the spectrum header name different grids");
        fm.gridStart = start;
        fm.gridEnd = end;
        fm.gridIncrement = increment;
    }
    return kPDNoErr;
}

short Reader::storeText(char* dst, int size, const char* token, const char* what, int32_t record)
{
    if (std::strlen(token) >= size_t(size))
        return fail(kPDFileErr, "data line " + std::to_string(record + 1) + ": the " + what + " \"" + token +
                                    "\" is longer than " + std::to_string(size - 1) + " characters");
    std::strcpy(dst, token);
    return kPDNoErr;
}

short Reader::readDataLine(const char* line, long remaining, int32_t record)
{
    const Format& fm = *format_;
    if (record >= set_->count) return fail(kPDFileErr, "more data lines than counted");
    // Built only for a message: nothing is allocated per data line.
    auto where = [record] { return "data line " + std::to_string(record + 1); };

    const char* end = line;
    while (remaining > 0 && *end != '\r' && *end != '\n') {
        ++end;
        --remaining;
    }

    G_COLOR& c = set_->colors[record];
    c.sampleId = -1;
    for (int k = 0; k < 8; ++k) {
        c.gridInfo[k] = -1;
        c.device[k] = -1.0f;
    }
    c.xyz = {-1.0f, -1.0f, -1.0f};
    c.lab = {-1.0f, -999.0f, -999.0f};
    c.lch = {-1.0f, -999.0f, -999.0f};
    c.name[0] = 0;
    c.control[0] = 0;

    SPECTRUM spectrum;
    std::memset(&spectrum, 0, sizeof spectrum);
    spectrum.start = fm.gridStart;
    spectrum.end = fm.gridEnd;
    spectrum.increment = fm.gridIncrement;
    float chromaX = 0.0f, chromaY = 0.0f;

    const char* p = line;
    char token[kMaxToken + 1];
    for (int i = 0; i < fm.fieldCount; ++i) {
        const Field& f = fm.fields[i];
        while (p < end && isBlank(*p)) ++p;
        if (p >= end)
            return fail(kPDFileErr, where() + " holds " + std::to_string(i) + " values for " +
                                        std::to_string(fm.fieldCount) + " fields");
        const char* t = p;
        const char* tEnd;
        if (*p == '"') {
            // A quoted text (a CGATS string) is one value, blanks included; the quotes are not.
            t = p + 1;
            tEnd = static_cast<const char*>(std::memchr(t, '"', size_t(end - t)));
            if (!tEnd) return fail(kPDFileErr, where() + ": a quoted value is not closed");
            p = tEnd + 1;
        } else {
            tEnd = p;
            while (tEnd < end && !isBlank(*tEnd)) ++tEnd;
            p = tEnd;
        }
        const size_t length = size_t(tEnd - t);
        if (length > size_t(kMaxToken))
            return fail(kPDFileErr, where() + ": a value is longer than " + std::to_string(kMaxToken) + " characters");
        std::memcpy(token, t, length);
        token[length] = 0;
        float number;
        const bool isNumber = readNumber(t, tEnd, &number);
        if (isNumber) value_ = number;

        short s = kPDNoErr;
        if (f.toName) s = storeText(c.name, G_COLOR::cNameSize, token, "patch name", record);
        if (s == kPDNoErr && f.toControl) s = storeText(c.control, G_COLOR::cControlSize, token, "class code", record);
        if (s != kPDNoErr) return s;
        switch (f.kind) {
        case Kind::None:
            break;
        case Kind::SampleNumber:
            // A sample number that is no number (or no int) leaves the record unnumbered: it
            // then gets its line's index, instead of the value of the field before it.
            if (isNumber && std::fabs(value_) < 2.0e9f) {
                c.sampleId = int32_t(value_);
                if (value_ == 0.0f) zeroSampleSeen_ = true;
            }
            break;
        case Kind::Name:
            s = storeText(c.name, G_COLOR::cNameSize, token, "patch name", record);
            break;
        case Kind::Spectral:
        case Kind::BlockSample:
            spectrum.samples[f.index] = value_;
            if (value_ > 2.0f) spectralScale_ = 1.0;
            break;
        case Kind::Device:
            c.device[f.index] = value_;
            break;
        case Kind::XYZ:
            c.xyz.*kXYZMembers[f.index] = value_;
            break;
        case Kind::xyY:
            if (f.index == 0) {
                chromaX = value_;
            } else if (f.index == 1) {
                chromaY = value_;
            } else if (value_ == 0.0f) {
                c.xyz = {0.0f, 0.0f, 0.0f};
            } else if (chromaY <= 0.0f) {
                return fail(kPDFileErr, where() + ": xyY_y is not above 0");
            } else {
                xyY2XYZ(chromaX, chromaY, value_, &c.xyz.X, &c.xyz.Y, &c.xyz.Z);
            }
            break;
        case Kind::Lab:
            c.lab.*kLabMembers[f.index] = value_;
            break;
        case Kind::LCh:
            c.lch.*kLChMembers[f.index] = value_;
            break;
        case Kind::DE2000:
            c.de2000 = value_;
            break;
        case Kind::RawClipped:
            // The file holds the share to four decimals, on the side of the line the share itself
            // lies on (rawClippedShareToFourDecimals): read as a float, 0.01 would fall short of
            // itself.
            if (isNumber && isRawClippedShare(std::round(double(value_) * 1e4) / 1e4))
                c.flags |= G_COLOR::cFlagRawClipped;
            break;
        }
        if (s != kPDNoErr) return s;
    }

    if (spectrum.start >= 0) {
        c.spectrum = spectrum;
        set_->hasSpectra = true;
        const short s = Spectral2XYZ(&c.spectrum, &c.xyz, Illuminants, kIlluminantD50, Observers, kObserver2Degree);
        if (s != kSpectralOK)
            return fail(kPDUnsupportedErr, "spectra at " + std::to_string(spectrum.increment) +
                                               " nm steps cannot be converted to XYZ");
    }
    if (c.sampleId == -1) {
        c.sampleId = record;
        zeroSampleSeen_ = true;
    }
    return kPDNoErr;
}

void Reader::finish()
{
    const Format& fm = *format_;
    CollectData& set = *set_;
    if (recordsRead_ > 0) {
        uint32_t colorimetric = fm.colorimetricSpace;
        if (set.hasSpectra) colorimetric = kPDSigLab;
        if (fm.deviceSpace != kPDSigNone) {
            set.colorSpace = fm.deviceSpace;
            set.colorSpace2 = colorimetric;
        } else {
            set.colorSpace = colorimetric;
        }
        set.channels = int16_t(fm.deviceCount);
        set.channels2 = set.colorSpace2 != kPDSigNone ? 3 : 0;
        for (int k = 0; k < kMaxChannels; ++k) PDCopyText(set.channelNames[k], fm.channelNames[k]);
    }
    set.channelNameCount = fm.channelNameCount;

    if (set.hasSpectra) {
        for (int32_t i = 0; i < set.count; ++i) {
            G_COLOR& c = set.colors[i];
            if (spectralScale_ != 1.0) {
                // The file gave reflectance factors 0 to 1: everything is kept in percent.
                c.xyz.X *= 100.0f;
                c.xyz.Y *= 100.0f;
                c.xyz.Z *= 100.0f;
                const int n = spectrumSampleCount(c.spectrum);
                for (int k = 0; k < n; ++k) c.spectrum.samples[k] *= 100.0;
            }
            XYZ2Lab(&c.xyz, &c.lab);
            if (c.spectrum.increment == 20 && Spectral20toSpectral10(&c.spectrum) == kSpectralOK &&
                Spectral2XYZ(&c.spectrum, &c.xyz) == kSpectralOK)
                XYZ2Lab(&c.xyz, &c.lab);
        }
    } else if (set.colorSpace == kPDSigXYZ && set.count > 0) {
        int32_t brightest = 0;
        for (int32_t i = 1; i < set.count; ++i)
            if (set.colors[i].xyz.Y > set.colors[brightest].xyz.Y) brightest = i;
        // Absolute measurements (Y above 100) are made relative to their brightest patch.
        XYZCol white = set.colors[brightest].xyz;
        if (!(white.Y > 100.0f && white.X > 0.0f && white.Z > 0.0f)) white = kD50White;
        for (int32_t i = 0; i < set.count; ++i) XYZ2Lab(&set.colors[i].xyz, &set.colors[i].lab, &white);
    } else if (set.colorSpace == kPDSigLab) {
        for (int32_t i = 0; i < set.count; ++i) Lab2XYZ(&set.colors[i].lab, &set.colors[i].xyz);
    }

    // Sample numbers 1..n become 0..n-1; numbers that already start at 0 stay.
    if (!zeroSampleSeen_)
        for (int32_t i = 0; i < set.count; ++i) --set.colors[i].sampleId;
    if (fm.lastClr >= 2) set.colorSpace = PDColorSignature(fm.lastClr);
}

short Reader::read(CollectData* set, bool emptyIsError)
{
    set_ = set;
    format_.reset(new (std::nothrow) Format);
    if (!format_) return fail(kPDMemFullErr, "out of memory");
    Format& fm = *format_;
    std::strcpy(fm.keywords[0], "SAMPLE_NAME");
    fm.keywordCount = 1;

    short s = walk(false);
    if (s != kPDNoErr) return s;
    if (fm.dataLines == 0 && emptyIsError) return fail(kPDFileErr, "the text holds no data lines");
    s = classify();
    if (s != kPDNoErr) return s;
    s = set->mAllocate(fm.dataLines);
    if (s != kPDNoErr) return fail(s, "out of memory for " + std::to_string(fm.dataLines) + " records");
    s = walk(true);
    if (s != kPDNoErr) return s;
    if (recordsRead_ != set->count) return fail(kPDFileErr, "fewer data lines than counted");
    finish();
    return kPDNoErr;
}

bool isScrambledName(const char* path)
{
    const size_t n = std::strlen(path);
    if (n < 6) return false;
    const char* ext = path + n - 5;
    const char* want = ".CIEX";
    for (int k = 0; k < 5; ++k)
        if (std::toupper(static_cast<unsigned char>(ext[k])) != want[k]) return false;
    return true;
}

} // namespace

short CollectTheDataBuffer(const char* text, long length, CollectData** set, std::string* message)
{
    if (!set || !*set) return kPDIndexRangeErr;
    (*set)->mInit();
    if (!text || length <= 0) {
        if (message) *message = "the text holds no data lines";
        return kPDFileErr;
    }
    // The reader works on its own terminated copy: the caller's text may be read-only and need
    // not end in a zero byte.
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size_t(length) + 1]);
    if (!copy) return kPDMemFullErr;
    std::memcpy(copy.get(), text, size_t(length));
    copy[size_t(length)] = 0;
    return Reader(copy.get(), length, message).read(*set, true);
}

short CollectTheData(const char* path, CollectData** set, std::string* message)
{
    if (!set || !*set || !path) return kPDIndexRangeErr;
    (*set)->mInit();
    auto fail = [message](short status, const std::string& why) {
        if (message) *message = why;
        return status;
    };
    if (isScrambledName(path))
        return fail(kPDUnsupportedErr, "scrambled \".CIEX\" reference files cannot be read; use the plain text file");
    FILE* file = std::fopen(path, "rb");
    if (!file) return fail(kPDFileErr, std::string("cannot open ") + path);
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, &std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0) return fail(kPDFileErr, std::string("cannot read ") + path);
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return fail(kPDFileErr, std::string("cannot read ") + path);
    if (size > kMaxFileBytes) return fail(kPDFileErr, std::string(path) + " is too large for a patch data file");
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(size) + 1]);
    if (!text) return fail(kPDMemFullErr, "out of memory");
    if (size > 0 && std::fread(text.get(), 1, size_t(size), file) != size_t(size))
        return fail(kPDFileErr, std::string("cannot read ") + path);
    text[size_t(size)] = 0;
    closer.reset();
    return Reader(text.get(), size, message).read(*set, false);
}
