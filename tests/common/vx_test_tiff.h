#pragma once
// Small 16-bit RGB TIFF shots the tests write and load.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <vector>

// A 16-bit RGB TIFF whose samples the function gives (column, row, channel), with the profile
// embedded when there is one; the empty text when it cannot be written.
inline QString vx_writeRgb16Tiff(const QString& path, uint32_t width, uint32_t height,
                                 const std::function<uint16_t(uint32_t, uint32_t, int)>& sample,
                                 const QByteArray& profile = QByteArray())
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return QString();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    if (!profile.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    std::vector<uint16_t> row(size_t(width) * 3);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = sample(x, y, c);
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok ? path : QString();
}

// A grey ramp from left to right.
inline QString write16BitTiff(const QString& path, uint32_t width, uint32_t height)
{
    return vx_writeRgb16Tiff(path, width, height,
                             [width](uint32_t x, uint32_t, int) { return uint16_t((x * 65535u) / width); });
}
