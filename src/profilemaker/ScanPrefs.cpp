// Default data-preparation options and the "ScanPrefs" reader.
#include "ScanPrefs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/PrivateTempFolder.h"

// This one record holds the shared defaults: the Create functions fill it, CMB_ReadLin_Prefs lays
// the file's values over it, and GetScanDefaults copies it out. CreateScanDefaults must run before
// the file is read, since it would overwrite most of what the file set.
DATA_FLAGS fLin_Prefs = {};
bool fLinPrefs_Created = false;

namespace {

constexpr size_t kKeywordMax = 63;
constexpr size_t kValueMax = 255;

// The length is compared first because a line is a slice of a larger text with no terminator of
// its own. Text after the prefix does not matter.
bool startsWith(const char* s, size_t n, const char* prefix)
{
    const size_t p = std::strlen(prefix);
    return n >= p && std::memcmp(s, prefix, p) == 0;
}

bool isSeparator(char c)
{
    return c == ',' || c == '\t' || c == ' ';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The flag fields by keyword, in the order they are matched ("iterate_on_gamma_basic" before
// "iterate_on_gamma", which it contains).
struct FlagKeyword
{
    const char* keyword;
    // A pointer to member lets one loop in readLine set whichever flag matched.
    unsigned char DATA_FLAGS::*field;
};

const FlagKeyword kFlags[] = {
    {"map_relative", &DATA_FLAGS::map_relative},
    {"map_absolute", &DATA_FLAGS::map_absolute},
    {"map_white_maintain_hue", &DATA_FLAGS::map_white_maintain_hue},
    {"map_black_to_zero", &DATA_FLAGS::map_black_to_zero},
    {"map_black_maintain_hue", &DATA_FLAGS::map_black_maintain_hue},
    {"map_in_XYZ", &DATA_FLAGS::map_in_XYZ},
    {"map_in_LAB", &DATA_FLAGS::map_in_LAB},
    {"iterate_on_gamma_basic", &DATA_FLAGS::iterate_on_gamma_basic},
    {"iterate_on_gamma", &DATA_FLAGS::iterate_on_gamma},
    {"add_points_out_of_gamut", &DATA_FLAGS::add_points_out_of_gamut},
    {"merge_transform_with_alt", &DATA_FLAGS::merge_transform_with_alt},
};

// One data line: keyword, separator, value.
void readLine(const char* s, size_t n, DATA_FLAGS* prefs)
{
    size_t i = 0;
    while (i < n && !isSeparator(s[i])) ++i;
    // A line that starts with a separator has no keyword and is dropped, as is one whose keyword
    // exceeds the limit.
    if (i == 0 || i > kKeywordMax) return;
    const std::string keyword(s, i);
    const size_t separatorStart = i;
    while (i < n && isSeparator(s[i])) ++i;
    if (i == separatorStart) return;
    // The value ends at white space; it is cut, not refused, when too long.
    size_t end = i;
    while (end < n && !isBlank(s[end])) ++end;
    if (end == i) return;
    const std::string value(s + i, std::min(end - i, kValueMax));

    double number = 0.0;
    // std::from_chars takes no leading plus sign, so it is stepped over.
    const char* first = value.data() + (value[0] == '+' ? 1 : 0);
    const auto parsed = std::from_chars(first, value.data() + value.size(), number);
    // Only the start of the value has to be a number: "5,7" reads as 5, because a comma ends a
    // keyword but not a value. Infinities and NaN are refused.
    const bool haveNumber = parsed.ec == std::errc() && std::isfinite(number);

    auto has = [&](const char* k) { return keyword.find(k) != std::string::npos; };
    for (const FlagKeyword& f : kFlags) {
        // Keywords match by substring, so the first table entry contained in the keyword wins. A
        // value that is no number still ends the search and leaves the field as it was.
        if (!has(f.keyword)) continue;
        if (haveNumber) prefs->*f.field = number != 0.0 ? 1 : 0;
        return;
    }
    if (has("poly_quality")) {
        // Adding 0.5 before truncating rounds positive values: 4.5 gives 5, 4.4 gives 4. The range
        // is checked before the cast, which is undefined for a double that int cannot hold.
        const double q = std::trunc(number + 0.5);
        if (haveNumber && q >= double(std::numeric_limits<int>::min()) && q <= double(std::numeric_limits<int>::max()))
            prefs->poly_quality = int(q);
        return;
    }
    if (has("maintain_original_gray")) {
        if (haveNumber) prefs->maintain_original_gray = number != 0.0 ? 1 : 0;
        return;
    }
    if (has("added_point_file")) {
        // One byte stays free for the terminator, so a longer name is cut.
        const size_t len = std::min(value.size(), sizeof prefs->added_point_file - 1);
        std::memcpy(prefs->added_point_file, value.data(), len);
        prefs->added_point_file[len] = '\0';
    }
}

} // namespace

short CreateScanDefaults(short)
{
    DATA_FLAGS& p = fLin_Prefs;
    p.map_white_maintain_hue = 1;
    p.map_black_maintain_hue = 0;
    p.map_in_XYZ = 1;
    p.map_in_LAB = 0;
    p.iterate_on_gamma = 1;
    p.iterate_on_gamma_basic = 1;
    p.add_points_out_of_gamut = 0;
    p.merge_transform_with_alt = 1;
    p.poly_quality = 5;
    p.maintain_original_gray = 0;
    p.added_point_file[0] = '\0';
    p.white_L = 98.0f;
    for (float& v : p.white_device) v = 255.0f;
    p.map_rgb = 0;
    return 0;
}

// Sets only the four mapping fields; the rest of the shared record keeps what it held.
short CreateGrayDefaults(short)
{
    DATA_FLAGS& p = fLin_Prefs;
    p.map_white_maintain_hue = 0;
    p.map_black_maintain_hue = 0;
    p.map_in_XYZ = 1;
    p.map_in_LAB = 0;
    fLinPrefs_Created = true;
    return 0;
}

void GetScanDefaults(DATA_FLAGS* prefs)
{
    if (prefs) *prefs = fLin_Prefs;
}

// Fields the text does not name keep their values, so prefs must hold its defaults on entry. When
// a keyword repeats, the later line wins.
void ReadScanPrefsText(const char* text, long length, DATA_FLAGS* prefs)
{
    if (!text || length <= 0 || length > kScanPrefsMaxBytes || !prefs) return;
    const size_t n = size_t(length);
    bool inData = false;
    size_t pos = 0;
    while (pos < n) {
        // A line ends at a CR; the CRs after it and at most one LF belong to the line end.
        const void* cr = std::memchr(text + pos, '\r', n - pos);
        const size_t lineEnd = cr ? size_t(static_cast<const char*>(cr) - text) : n;
        const char* line = text + pos;
        const size_t len = lineEnd - pos;
        pos = lineEnd;
        while (pos < n && text[pos] == '\r') ++pos;
        // A lone LF does not end a line; it is skipped only after a CR, so "\r\n" counts as one
        // line end.
        if (pos < n && text[pos] == '\n') ++pos;

        if (!inData) {
            inData = startsWith(line, len, "BEGIN_DATA");
            continue;
        }
        // Reading stops here, but a later BEGIN_DATA opens another block.
        if (startsWith(line, len, "END_DATA")) {
            inData = false;
            continue;
        }
        if (len == 0 || line[0] == '#') continue;
        readLine(line, len, prefs);
    }
}

void CMB_ReadLin_Prefs()
{
    // The private working folder, never the process's working directory: a file another user can
    // place there must not steer a computation.
    const QString folder = vx_platform::privateTempFolder();
    if (folder.isEmpty()) return;
    const std::string path = (folder + QStringLiteral("/ScanPrefs")).toLocal8Bit().toStdString();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return;
    const long size = std::ftell(f.get());
    // The size is bounded before it decides the allocation.
    if (size < 0 || size > kScanPrefsMaxBytes || std::fseek(f.get(), 0, SEEK_SET) != 0) return;
    // The extra byte keeps the buffer non-empty for an empty file.
    std::vector<char> text(size_t(size) + 1);
    // A short read discards everything, so the defaults never take values from half a file.
    if (size > 0 && std::fread(text.data(), 1, size_t(size), f.get()) != size_t(size)) return;
    ReadScanPrefsText(text.data(), size, &fLin_Prefs);
}
