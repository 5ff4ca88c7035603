// Test files for the image loaders: TIFFs written through libtiff from a sample function, and
// the independent tools (tiffcp, pal2rgb, exiftool) run on them.
#pragma once

#include "vx_test_env.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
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

// A test pattern that differs in every pixel and channel (values fit the depth).
inline uint32_t patternSample(uint32_t x, uint32_t y, uint32_t c, int bps)
{
    const uint32_t v = x * 131u + y * 977u + c * 4099u + (x * y) % 61u;
    return bps == 8 ? v & 0xffu : v & 0xffffu;
}

// Writes a contiguous TIFF with sample(x, y, c); for 12 bits the samples are packed as given
// (sample rows are written as bytes from sample(x, y, c) & 0xff). Returns the path.
inline QString writeTiff(const std::string& name, const TiffSpec& s,
                         std::function<uint32_t(uint32_t, uint32_t, uint32_t)> sample = nullptr)
{
    if (!sample)
        sample = [&s](uint32_t x, uint32_t y, uint32_t c) { return patternSample(x, y, c, s.bps); };
    const std::string path = vxTestSandbox() + "/" + name;
    TIFF* tif = TIFFOpen(path.c_str(), s.bigEndian ? "wb" : "w");
    if (!tif)
        return QString();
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
            if (TIFFWriteScanline(tif, row.data(), y, uint16_t(plane)) < 0) {
                TIFFClose(tif);
                return QString();
            }
        }
    }
    TIFFClose(tif);
    return QString::fromStdString(path);
}

// Runs a program; true when it exits with 0. Output is returned in *out when given.
inline bool runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline QString sandboxPath(const std::string& name)
{
    return QString::fromStdString(vxTestSandbox() + "/" + name);
}
