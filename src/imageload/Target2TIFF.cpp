#include "Target2TIFF.h"
#include "vx_ImageloadLog.h"

#include "CgatsDataReader.h"
#include "CgatsKeywordReaders.h"
#include "CollectData.h"
#include "ColorScience/Curves.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kBorder = 20;
// Larger sides than this come only from nonsense counts; they would ask for any memory.
constexpr long long kMaxSide = 1 << 20;
constexpr uint32_t kSignatureRGB = 0x52474220;   // 'RGB '
constexpr uint32_t kSignatureCMYK = 0x434D594B;  // 'CMYK'
constexpr uint32_t kSignatureCMY = 0x434D5920;   // 'CMY '
constexpr uint32_t kSignatureLab = 0x4C616220;   // 'Lab '
constexpr int kStatusNotRGB = -32765;
constexpr int kStatusNot8Bit = -32763;

struct TiffCloser
{
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The value behind key, at most 63 characters; empty when the key is absent.
std::string keyValue(const char* path, const char* key)
{
    char value[64] = {};
    if (CollectTheString(path, key, value, sizeof value - 1) != 0)
        return std::string();
    return std::string(value);
}

// The whole number at the start of the comment's first line (blanks skipped), or 0.
int commentColumns(const char* path)
{
    char line[256] = {};
    if (CollectTheComment(path, line, sizeof line) != 0)
        return 0;
    const char* p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    const long v = std::strtol(p, nullptr, 10);
    return v > 0 && v < (1L << 30) ? int(v) : 0;
}

// The patch set of the text; null, with the reader's status (-1 for a null path), when it
// cannot be read.
std::unique_ptr<CollectData> readSet(const char* textPath, const char* tiffPath, short* status)
{
    if (!textPath || !tiffPath) {
        *status = -1;
        return nullptr;
    }
    CollectData* p = new CollectData;
    *status = CollectTheData(textPath, &p);
    std::unique_ptr<CollectData> set(p);
    return *status == 0 ? std::move(set) : nullptr;
}

} // namespace

TIFF* TIFF_Init_Write(const char* path)
{
    return path ? TIFFOpen(path, "w") : nullptr;
}

TIFF* TIFF_Init_Read(const char* path)
{
    return path ? TIFFOpen(path, "r") : nullptr;
}

void TIFF_DeInit(TIFF* tif)
{
    if (tif)
        TIFFClose(tif);
}

int TIFF_Check(TIFF* tif, unsigned int* signature)
{
    uint16_t photometric = 0;
    if (tif)
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool rgb = photometric == PHOTOMETRIC_RGB, cmyk = photometric == PHOTOMETRIC_SEPARATED;
    if (signature)
        *signature = rgb ? kSignatureRGB : cmyk ? kSignatureCMYK : 0x3F3F3F3F;  // '????'
    return rgb || cmyk ? 0 : kStatusNotRGB;
}

int TIFF_CopyWithCurves(TIFF* source, TIFF* destination, Curves** curves)
{
    unsigned int signature = 0;
    if (!source || !destination || !curves || TIFF_Check(source, &signature) != 0)
        return kStatusNotRGB;
    uint16_t bps = 0, spp = 1, planar = PLANARCONFIG_CONTIG, unit = RESUNIT_INCH, orientation = ORIENTATION_TOPLEFT;
    uint32_t width = 0, height = 0;
    float xres = 72, yres = 72;
    TIFFGetFieldDefaulted(source, TIFFTAG_BITSPERSAMPLE, &bps);
    if (bps != 8)
        return kStatusNot8Bit;
    TIFFGetField(source, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(source, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(source, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(source, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(source, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(source, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(source, TIFFTAG_ORIENTATION, &orientation);
    uint16_t photometric = 0;
    TIFFGetField(source, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFSetField(destination, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(destination, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(destination, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(destination, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(destination, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(destination, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(destination, TIFFTAG_XRESOLUTION, xres);
    TIFFSetField(destination, TIFFTAG_YRESOLUTION, yres);
    TIFFSetField(destination, TIFFTAG_RESOLUTIONUNIT, unit);
    TIFFSetField(destination, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(destination, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(destination, TIFFTAG_ROWSPERSTRIP, 1);

    const tmsize_t lineBytes = TIFFScanlineSize(source);
    std::unique_ptr<uint8_t, void (*)(void*)> line(static_cast<uint8_t*>(_TIFFmalloc(lineBytes > 0 ? lineBytes : 1)), _TIFFfree);
    if (!line || lineBytes <= 0)
        return -108;
    const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? spp : 1;
    const uint16_t perPixel = planar == PLANARCONFIG_SEPARATE ? 1 : spp;
    for (uint16_t plane = 0; plane < planes; ++plane) {
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(source, line.get(), y, plane) < 0)
                return -1;
            for (tmsize_t i = 0; i < lineBytes; ++i) {
                const int channel = planes > 1 ? plane : int(i % perPixel);
                const Curves* curve = channel < 4 ? curves[channel] : nullptr;
                if (curve && curve->table16 && curve->length > 0) {
                    const long k = std::min<long>(line.get()[i], curve->length - 1);
                    line.get()[i] = uint8_t(curve->table16[k] & 0xff);
                }
            }
            if (TIFFWriteScanline(destination, line.get(), y, plane) < 0)
                return -1;
        }
    }
    return 0;
}

int Target2TIFF(const char* textPath, const char* tiffPath, int columns, int rows, int patchSize)
{
    short status = 0;
    const std::unique_ptr<CollectData> set = readSet(textPath, tiffPath, &status);
    if (!set)
        return status;
    const int count = set->count;

    double maximum = 255;
    const std::string range = keyValue(textPath, "DataRange=");
    if (!range.empty())
        maximum = std::atof(range.c_str());
    const std::string maxValue = keyValue(textPath, "MaxValue=");
    if (!maxValue.empty())
        maximum = std::max(255.0, std::atof(maxValue.c_str()));
    const std::string make = keyValue(textPath, "CameraMake=");
    const std::string model = keyValue(textPath, "CameraModel=");
    const std::string unique = keyValue(textPath, "UniqueCameraModel=");
    if (columns < 1 || rows < 1 || patchSize < 1 || !(maximum > 0) || count < 1)
        return -1;

    // Patches listed column by column from the top left go into row order; a column is `rows`
    // patches long.
    if (StringExists(textPath, "TOP_LEFT") && StringExists(textPath, "BY_COLUMNS")) {
        std::vector<G_COLOR> reordered(static_cast<size_t>(count));
        long long b = 0;
        for (int i = 0; i < count; ++i) {
            reordered[size_t(i)] = set->colors[b];
            b += rows;
            if (b >= count)
                b = (b + 1 - count) % count;  // next column's first patch; stays inside the set
        }
        std::copy(reordered.begin(), reordered.end(), set->colors);
    }
    if (set->colorSpace != kSignatureRGB)
        return kStatusNotRGB;

    if (static_cast<long long>(columns) * rows != count)
        rows = count / columns;
    if (const int fromComment = commentColumns(textPath)) {
        columns = std::min(fromComment, count);
        rows = (count + columns - 1) / columns;
    }
    const long long width = static_cast<long long>(columns) * patchSize + 2 * kBorder;
    const long long height = static_cast<long long>(rows) * patchSize + 2 * kBorder;
    if (width > kMaxSide || height > kMaxSide)
        return -1;

    std::unique_ptr<TIFF, TiffCloser> tif(TIFF_Init_Write(tiffPath));
    if (!tif) {
        qCWarning(vxImageload, "Error, cannot create %s", tiffPath);
        return -99;
    }
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 1);
    if (!unique.empty())
        TIFFSetField(tif.get(), TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
    TIFFSetField(tif.get(), TIFFTAG_MAKE, make.c_str());
    TIFFSetField(tif.get(), TIFFTAG_MODEL, model.c_str());

    auto fail = [&](int result) {
        tif.reset();
        std::remove(tiffPath);
        return result;
    };
    const size_t samples = size_t(width) * 3;
    std::unique_ptr<uint16_t, void (*)(void*)> line(static_cast<uint16_t*>(_TIFFmalloc(tmsize_t(samples * 2))), _TIFFfree);
    if (!line)
        return fail(-108);
    uint16_t* l = line.get();
    std::memset(l, 0, samples * 2);
    uint32_t y = 0;
    auto writeLine = [&] { return TIFFWriteScanline(tif.get(), l, y++, 0) >= 0; };
    for (int i = 0; i < kBorder; ++i)
        if (!writeLine())
            return fail(-1);
    const double scale = 65535.0 / maximum;
    auto toSample = [scale](float v) {
        const double s = std::trunc(double(v) * scale);
        return uint16_t(s <= 0 ? 0 : s >= 65535 ? 65535 : s);
    };
    for (int r = 0; r < rows; ++r) {
        uint16_t* p = l + kBorder * 3;
        for (int c = 0; c < columns; ++c) {
            const long long index = static_cast<long long>(r) * columns + c;
            uint16_t rgb[3] = {65535, 65535, 65535};  // a cell past the last patch is white
            if (index < count)
                for (int k = 0; k < 3; ++k)
                    rgb[k] = toSample(set->colors[index].device[k]);
            for (int x = 0; x < patchSize; ++x, p += 3)
                std::memcpy(p, rgb, sizeof rgb);
        }
        for (int i = 0; i < patchSize; ++i)
            if (!writeLine())
                return fail(-1);
    }
    std::memset(l, 0, samples * 2);
    for (int i = 0; i < kBorder; ++i)
        if (!writeLine())
            return fail(-1);
    return 0;
}

int Target2TIFF(const char* textPath, const char* tiffPath)
{
    short status = 0;
    const std::unique_ptr<CollectData> set = readSet(textPath, tiffPath, &status);
    if (!set)
        return status;
    const int count = set->count;
    uint16_t photometric, channels;
    switch (set->colorSpace) {
    case kSignatureRGB:
        photometric = PHOTOMETRIC_RGB, channels = 3;
        break;
    case kSignatureCMY:
        photometric = PHOTOMETRIC_SEPARATED, channels = 3;
        break;
    case kSignatureCMYK:
        photometric = PHOTOMETRIC_SEPARATED, channels = 4;
        break;
    case kSignatureLab:
        photometric = PHOTOMETRIC_CIELAB, channels = 3;
        break;
    default:
        return kStatusNotRGB;
    }
    if (count < 1)
        return -1;
    int perRow = 39;
    if (const int fromComment = commentColumns(textPath))
        perRow = std::min(fromComment, count);
    const int rowsOut = (count + perRow - 1) / perRow;

    std::unique_ptr<TIFF, TiffCloser> tif(TIFF_Init_Write(tiffPath));
    if (!tif)
        return -99;
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(perRow));
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(rowsOut));
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<uint8_t> line(size_t(perRow) * channels);
    for (int r = 0; r < rowsOut; ++r) {
        std::fill(line.begin(), line.end(), uint8_t(photometric == PHOTOMETRIC_RGB ? 255 : 0));
        for (int c = 0; c < perRow; ++c) {
            const long long index = static_cast<long long>(r) * perRow + c;
            if (index >= count)
                break;
            const float* d = set->colors[index].device;
            const LABCol& lab = set->colors[index].lab;
            for (int k = 0; k < channels; ++k) {
                double v;
                if (photometric == PHOTOMETRIC_CIELAB)  // L* 0..100 to 0..255, a* and b* signed
                    v = k == 0 ? lab.L * 2.55 : (k == 1 ? lab.a : lab.b);
                else if (photometric == PHOTOMETRIC_RGB)
                    v = d[k];
                else  // CMY(K) in per cent
                    v = d[k] * 2.55;
                const long q = std::lround(std::min(k > 0 && photometric == PHOTOMETRIC_CIELAB ? 127.0 : 255.0,
                                                    std::max(k > 0 && photometric == PHOTOMETRIC_CIELAB ? -128.0 : 0.0, v)));
                line[size_t(c) * channels + size_t(k)] = uint8_t(q & 0xff);
            }
        }
        if (TIFFWriteScanline(tif.get(), line.data(), uint32_t(r), 0) < 0)
            return -1;
    }
    return 0;
}
