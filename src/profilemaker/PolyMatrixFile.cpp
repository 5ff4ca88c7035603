// "PolyMatrix" text files of the polynomial model and the CGATS export of a spectral matrix.
//
// PolyMatrix file: "PolyMatrix", an empty line, "ROWS\t<n>", "COLS\t<n>", an empty line,
// "BEGIN_DATA", one line per row with every element as "%lf" followed by a tab, "END_DATA"; lines
// end in a line feed. Numbers are written and read in the C locale whatever the process locale is.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PolyData.h"
#include "patchdata/CollectData.h"
#include "platform/PrivateTempFolder.h"

namespace {

constexpr long kMaxMatrixFileBytes = 256000;
constexpr int kMaxMatrixCount = 32767;

// A relative path names a file in the private working folder; empty when there is none.
std::string resolvePath(const char* path)
{
    if (!path || !*path) return {};
    if (path[0] == '/') return path;
    const QString folder = vx_platform::privateTempFolder();
    if (folder.isEmpty()) return {};
    return (folder + QLatin1Char('/')).toLocal8Bit().toStdString() + path;
}

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// A number at s (white space before it skipped, as "%f" does), within [s, end); false for no
// number or one that is not finite.
bool parseNumber(const char*& s, const char* end, double* out)
{
    while (s < end && std::strchr(" \t\r\n\v\f", *s)) ++s;
    if (s < end && *s == '+') ++s;
    const auto r = std::from_chars(s, end, *out, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(*out)) return false;
    s = r.ptr;
    return true;
}

// The matrix of a data block that starts at s: rows x cols numbers in row order; after each
// number everything up to and including the next tab or line end is skipped, after each row one
// more line-end character if one follows.
short readData(const char* s, const char* end, int rows, int cols, MATRIX** result)
{
    // Every number needs at least one character: a count the rest of the file cannot hold is
    // refused before anything is allocated.
    if (long(rows) * cols > end - s) return kPolyFileErr;
    short status = kPolyNoErr;
    MATRIX* m = MatrixAllocate(short(rows), short(cols), &status);
    if (status) {
        MatrixDispose(m);
        return status;
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (!parseNumber(s, end, &m->data[i][j])) {
                MatrixDispose(m);
                return kPolyFileErr;
            }
            while (s < end && *s != '\t' && !isLineEnd(*s)) ++s;
            if (s < end) ++s;
        }
        if (s < end && isLineEnd(*s)) ++s;
    }
    *result = m;
    return kPolyNoErr;
}

// A header line "<word><separators><value>": the value as a count when the word names one.
void readCount(const char* line, const char* end, int* rows, int* cols)
{
    const char* s = line;
    while (s < end && *s != ',' && *s != '\t' && *s != ' ') ++s;
    const std::string word(line, s);
    while (s < end && (*s == ',' || *s == '\t' || *s == ' ')) ++s;
    double value = 0.0;
    if (!parseNumber(s, end, &value)) return;
    // Truncated; anything beyond the range of a count becomes a refused count.
    const int count = value > kMaxMatrixCount ? kMaxMatrixCount + 1 : (value < 0.0 ? -1 : int(value));
    if (word.find("ROWS") != std::string::npos) *rows = count;
    else if (word.find("COLS") != std::string::npos) *cols = count;
}

bool startsWith(const char* s, const char* end, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(end - s) >= n && std::memcmp(s, prefix, n) == 0;
}

} // namespace

short PolyData::mWriteMatrix(MATRIX* m, const char* path)
{
    const std::string file = resolvePath(path);
    if (file.empty()) return kPolyFileErr;
    File f(std::fopen(file.c_str(), "w"));
    if (!f) return kPolyFileErr;
    std::string text = "PolyMatrix\n\nROWS\t" + std::to_string(m->rows) + "\nCOLS\t" + std::to_string(m->cols)
                     + "\n\nBEGIN_DATA\n";
    char number[400];
    for (int i = 0; i < m->rows; ++i) {
        for (int j = 0; j < m->cols; ++j) {
            const auto r = std::to_chars(number, number + sizeof number, m->data[i][j], std::chars_format::fixed, 6);
            if (r.ec == std::errc()) text.append(number, r.ptr);
            else text += std::isnan(m->data[i][j]) ? "nan" : (m->data[i][j] < 0 ? "-inf" : "inf");
            text += '\t';
        }
        text += '\n';
    }
    text += "END_DATA\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
    return std::fclose(f.release()) == 0 && written ? kPolyNoErr : kPolyFileErr;
}

short PolyData::mReadMatrix(MATRIX** m, const char* path)
{
    const std::string file = resolvePath(path);
    if (file.empty()) return kPolyFileErr;
    File f(std::fopen(file.c_str(), "r"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return kPolyFileErr;
    const long size = std::ftell(f.get());
    if (size < 0 || size >= kMaxMatrixFileBytes || std::fseek(f.get(), 0, SEEK_SET) != 0) return kPolyFileErr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size) + 1]);
    if (!buffer) return kPolyMemFullErr;
    if (std::fread(buffer.get(), 1, size_t(size), f.get()) != size_t(size)) return kPolyFileErr;
    buffer[size] = '\0';
    // A NUL inside the file ends its text.
    const char* s = buffer.get();
    const char* end = s + std::strlen(s);

    int rows = 0, cols = 0;
    bool inData = false;
    while (s < end) {
        const char* lineEnd = s;
        while (lineEnd < end && !isLineEnd(*lineEnd)) ++lineEnd;
        if (!inData) {
            if (startsWith(s, lineEnd, "BEGIN_DATA")) inData = true;
            else if (startsWith(s, lineEnd, "END_DATA")) break;
            else readCount(s, lineEnd, &rows, &cols);
        } else if (startsWith(s, lineEnd, "END_DATA")) {
            break;
        } else if (s < lineEnd && *s != '#') {
            if (rows < 1 || rows > kMaxMatrixCount || cols < 1 || cols > kMaxMatrixCount) return kPolyFileErr;
            MATRIX* read = nullptr;
            const short status = readData(s, end, rows, cols, &read);
            if (status) return status;
            MatrixDispose(*m);
            *m = read;
            return kPolyNoErr;
        }
        s = lineEnd < end ? lineEnd + 1 : end;
    }
    return kPolyFileErr;
}

short PolyData::mWriteMatrix(SPECTRUM* first, MATRIX* m, const char* path)
{
    const int n = m->rows;
    if (n > SPECTRUM::cMaxSamples) return kPolyFileErr;
    const std::string file = resolvePath(path);
    if (file.empty()) return kPolyFileErr;
    CollectData set;
    short status = set.mAllocate(m->cols);
    if (status) return status;
    set.hasSpectra = true;
    for (int i = 0; i < m->cols; ++i) {
        SPECTRUM& s = set.colors[i].spectrum;
        s.start = first->start;
        s.increment = 5;
        s.end = first->start + 5 * (n - 1);
        for (int k = 0; k < n; ++k) s.samples[k] = m->data[k][i];
    }
    return set.mSave(file.c_str(), CollectData::cSaveSampleLoc | CollectData::cSaveSpectra, -1, nullptr);
}
