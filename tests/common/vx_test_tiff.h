#pragma once
// The one TIFF writer of the tests (through libtiff): any layout the readers take (depth, channel
// count, planes, float samples, compression, extra tags), with samples from a function of
// (column, row, channel); shorthands for the 8- and 16-bit RGB shots most tests drop.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

struct TiffSpec
{
    uint32_t width = 8;
    uint32_t height = 8;
    uint16_t spp = 3;
    uint16_t bps = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 16;
    uint16_t extraSamples = 0;  // alpha channels among spp
    bool bigEndian = false;     // Motorola byte order ("MM") instead of the machine's
    std::function<void(TIFF*)> extraTags;
};

using TiffSamples = std::function<uint32_t(uint32_t x, uint32_t y, uint32_t c)>;

// A test pattern that differs in every pixel and channel (values fit the depth).
inline uint32_t patternSample(uint32_t x, uint32_t y, uint32_t c, int bps)
{
    const uint32_t v = x * 131u + y * 977u + c * 4099u + (x * y) % 61u;
    return bps == 8 ? v & 0xffu : v & 0xffffu;
}

// Writes a TIFF of the layout s with sample(x, y, c) (the pattern above when none is given);
// float samples are sample / 65535; for depths other than 8, 16 and 32 the samples are packed as
// given (sample rows are written as bytes from sample(x, y, c) & 0xff). False when libtiff fails.
inline bool vx_writeTiff(const QString& path, const TiffSpec& s, TiffSamples sample = nullptr)
{
    if (!sample)
        sample = [&s](uint32_t x, uint32_t y, uint32_t c) { return patternSample(x, y, c, s.bps); };
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), s.bigEndian ? "wb" : "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.sampleFormat);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    if (s.extraSamples) {
        std::vector<uint16_t> kinds(s.extraSamples, EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, s.extraSamples, kinds.data());
    }
    if (s.extraTags)
        s.extraTags(tif);
    const bool planes = s.planar == PLANARCONFIG_SEPARATE;
    const uint32_t perRow = planes ? 1 : s.spp;
    const tmsize_t rowBytes = (tmsize_t(s.width) * perRow * s.bps + 7) / 8;
    std::vector<uint8_t> row(size_t(rowBytes) + 8);
    const int planeCount = planes ? s.spp : 1;
    for (int plane = 0; plane < planeCount; ++plane) {
        for (uint32_t y = 0; y < s.height; ++y) {
            for (uint32_t x = 0; x < s.width; ++x) {
                for (uint32_t k = 0; k < perRow; ++k) {
                    const uint32_t c = planes ? uint32_t(plane) : k;
                    const size_t i = size_t(x) * perRow + k;
                    const uint32_t v = sample(x, y, c);
                    if (s.sampleFormat == SAMPLEFORMAT_IEEEFP) {
                        float f = float(v) / 65535.0f;
                        std::memcpy(&row[i * 4], &f, 4);
                    } else if (s.bps == 16) {
                        const uint16_t w = uint16_t(v);
                        std::memcpy(&row[i * 2], &w, 2);
                    } else if (s.bps == 8) {
                        row[i] = uint8_t(v);
                    } else {
                        row[i % size_t(rowBytes)] = uint8_t(v);
                    }
                }
            }
            if (TIFFWriteScanline(tif, row.data(), y, uint16_t(plane)) != 1) {
                TIFFClose(tif);
                return false;
            }
        }
    }
    TIFFClose(tif);
    return true;
}

// An RGB TIFF of 8 or 16 bits in one strip of rowsPerStrip rows (all rows when 0), with the
// profile embedded when there is one.
inline bool vx_writeRgbTiff(const QString& path, uint32_t width, uint32_t height, uint16_t bits,
                            const TiffSamples& sample, const QByteArray& profile = QByteArray(),
                            uint32_t rowsPerStrip = 0)
{
    TiffSpec s;
    s.width = width;
    s.height = height;
    s.bps = bits;
    s.rowsPerStrip = rowsPerStrip ? rowsPerStrip : height;
    if (!profile.isEmpty())
        s.extraTags = [&profile](TIFF* tif) {
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
        };
    return vx_writeTiff(path, s, sample);
}

// A 16-bit RGB TIFF whose samples the function gives (column, row, channel), with the profile
// embedded when there is one; the empty text when it cannot be written.
inline QString vx_writeRgb16Tiff(const QString& path, uint32_t width, uint32_t height,
                                 const std::function<uint16_t(uint32_t, uint32_t, int)>& sample,
                                 const QByteArray& profile = QByteArray())
{
    const bool ok = vx_writeRgbTiff(
        path, width, height, 16, [&sample](uint32_t x, uint32_t y, uint32_t c) { return sample(x, y, int(c)); },
        profile);
    return ok ? path : QString();
}

// A grey ramp from left to right.
inline QString write16BitTiff(const QString& path, uint32_t width, uint32_t height)
{
    return vx_writeRgb16Tiff(path, width, height,
                             [width](uint32_t x, uint32_t, int) { return uint16_t((x * 65535u) / width); });
}
