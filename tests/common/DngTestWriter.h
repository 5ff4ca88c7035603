// A minimal DNG written byte by byte: one uncompressed 16-bit raw image (an RGGB Bayer mosaic, a
// monochrome linear raw or a linear raw of three samples per pixel), black level (one, or one per
// site of the mosaic), white level (one, or one per sample of the linear RGB raw) and optionally the
// LinearResponseLimit, optional names and orientation, and an EXIF directory with exposure time,
// F-number, ISO speed and focal length.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vx_test_env.h"

struct DngSpec
{
    uint32_t width = 64;
    uint32_t height = 48;
    bool monochrome = false;
    // A linear raw of three samples per pixel (no mosaic); its samples are rgbSample's, or sample's.
    bool linearRgb = false;
    uint16_t orientation = 1;  // 6: turned 90 degrees clockwise
    uint32_t black = 512;
    uint32_t white = 16383;
    // Black levels of the mosaic's own sites (R, G, G, B of the RGGB square), written in place of
    // the one black level when any is above 0.
    uint32_t siteBlack[4] = {0, 0, 0, 0};
    // White levels of the linear RGB raw's own samples, written in place of the one white level
    // when any is above 0.
    uint32_t sampleWhite[3] = {0, 0, 0};
    // LinearResponseLimit: the share of the range up to which the sensor responds linearly; 0: none
    // written.
    double linearResponseLimit = 0.0;
    std::string make = "Quellmarke";
    std::string model = "Q1 Test";
    std::string uniqueCameraModel = "Quellmarke Q1 Test";
    bool exif = true;
    // The camera's response to the shot's light (AsShotNeutral), which raw converters balance the
    // shot on; all 0: none written.
    double asShotNeutral[3] = {0.0, 0.0, 0.0};
    std::function<uint16_t(uint32_t, uint32_t)> sample;  // raw value at (x, y)
    std::function<uint16_t(uint32_t, uint32_t, int)> rgbSample;  // the linear RGB raw's sample c at (x, y)
};

// A raw value that differs from pixel to pixel and stays between black and white.
inline uint16_t dngPattern(const DngSpec& s, uint32_t x, uint32_t y)
{
    return uint16_t(s.black + (x * 37 + y * 91 + (x * y) % 13) % (s.white - s.black));
}

inline QByteArray makeDng(const DngSpec& s)
{
    struct Entry { uint16_t tag, type; uint32_t count; QByteArray data; };
    auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto ascii = [](const std::string& t) { return QByteArray(t.c_str(), int(t.size()) + 1); };
    auto rational = [&](int32_t n, int32_t d) { return u32(uint32_t(n)) + u32(uint32_t(d)); };

    const uint16_t samples = s.linearRgb ? 3 : 1;
    QByteArray pixels;
    pixels.reserve(int(s.width * s.height * 2 * samples));
    for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x)
            for (int c = 0; c < samples; ++c)
                pixels += u16(s.linearRgb && s.rgbSample ? s.rgbSample(x, y, c)
                              : s.sample                 ? s.sample(x, y)
                                                         : dngPattern(s, x, y));

    std::vector<Entry> ifd = {
        {254, 4, 1, u32(0)},
        {256, 4, 1, u32(s.width)},
        {257, 4, 1, u32(s.height)},
        {258, 3, samples, samples == 3 ? u16(16) + u16(16) + u16(16) : u16(16)},
        {259, 3, 1, u16(1)},
        {262, 3, 1, u16(s.monochrome || s.linearRgb ? 34892 : 32803)},
    };
    if (!s.make.empty())
        ifd.push_back({271, 2, uint32_t(s.make.size() + 1), ascii(s.make)});
    if (!s.model.empty())
        ifd.push_back({272, 2, uint32_t(s.model.size() + 1), ascii(s.model)});
    ifd.push_back({273, 4, 1, u32(0)});  // strip offset, set below
    ifd.push_back({274, 3, 1, u16(s.orientation)});
    ifd.push_back({277, 3, 1, u16(samples)});
    ifd.push_back({278, 4, 1, u32(s.height)});
    ifd.push_back({279, 4, 1, u32(uint32_t(pixels.size()))});
    ifd.push_back({284, 3, 1, u16(1)});
    if (!s.monochrome && !s.linearRgb) {
        ifd.push_back({33421, 3, 2, u16(2) + u16(2)});
        ifd.push_back({33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)});
    }
    if (s.exif)
        ifd.push_back({34665, 4, 1, u32(0)});  // set below
    ifd.push_back({50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)});
    if (!s.uniqueCameraModel.empty())
        ifd.push_back({50708, 2, uint32_t(s.uniqueCameraModel.size() + 1), ascii(s.uniqueCameraModel)});
    if (!s.monochrome && !s.linearRgb && (s.siteBlack[0] || s.siteBlack[1] || s.siteBlack[2] || s.siteBlack[3])) {
        ifd.push_back({50713, 3, 2, u16(2) + u16(2)});  // BlackLevelRepeatDim: the RGGB square
        QByteArray blacks;
        for (uint32_t b : s.siteBlack)
            blacks += u32(b);
        ifd.push_back({50714, 4, 4, blacks});
    } else {
        ifd.push_back({50714, 4, 1, u32(s.black)});
    }
    if (s.linearRgb && (s.sampleWhite[0] || s.sampleWhite[1] || s.sampleWhite[2]))
        ifd.push_back({50717, 4, 3, u32(s.sampleWhite[0]) + u32(s.sampleWhite[1]) + u32(s.sampleWhite[2])});
    else
        ifd.push_back({50717, 4, 1, u32(s.white)});
    if (!s.monochrome) {
        QByteArray m;
        const int32_t matrix[9] = {10000, 0, 0, 0, 10000, 0, 0, 0, 10000};
        for (int32_t v : matrix)
            m += rational(v, 10000);
        ifd.push_back({50721, 10, 9, m});
        if (s.asShotNeutral[0] > 0.0 && s.asShotNeutral[1] > 0.0 && s.asShotNeutral[2] > 0.0) {
            QByteArray n;
            for (double v : s.asShotNeutral)
                n += rational(int32_t(std::lround(v * 1000000.0)), 1000000);
            ifd.push_back({50728, 5, 3, n});
        }
    }
    if (s.linearResponseLimit > 0.0)
        ifd.push_back({50734, 5, 1, rational(int32_t(std::lround(s.linearResponseLimit * 10000.0)), 10000)});
    if (!s.monochrome)
        ifd.push_back({50778, 3, 1, u16(21)});
    const std::vector<Entry> exifIfd = {
        {33434, 5, 1, rational(1, 125)},
        {33437, 5, 1, rational(56, 10)},
        {34855, 3, 1, u16(200)},
        {37386, 5, 1, rational(35, 1)},
    };

    // Layout: header, IFD0, its out-of-line values, EXIF IFD, its values, pixels.
    auto ifdBytes = [&](const std::vector<Entry>& entries, uint32_t at) {
        QByteArray head = u16(uint16_t(entries.size()));
        QByteArray values;
        const uint32_t valuesAt = at + 2 + 12 * uint32_t(entries.size()) + 4;
        for (const Entry& e : entries) {
            head += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.data.size() <= 4) {
                head += e.data + QByteArray(4 - e.data.size(), '\0');
            } else {
                head += u32(valuesAt + uint32_t(values.size()));
                values += e.data;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        return head + u32(0) + values;
    };
    QByteArray file;
    for (int pass = 0; pass < 2; ++pass) {
        file = QByteArray("II*\0", 4) + u32(8);
        const QByteArray first = ifdBytes(ifd, 8);
        const uint32_t exifAt = 8 + uint32_t(first.size());
        const QByteArray second = s.exif ? ifdBytes(exifIfd, exifAt) : QByteArray();
        const uint32_t pixelsAt = exifAt + uint32_t(second.size());
        for (Entry& e : ifd) {
            if (e.tag == 273)
                e.data = u32(pixelsAt);
            if (e.tag == 34665)
                e.data = u32(exifAt);
        }
        if (pass == 1)
            file += first + second + pixels;
    }
    return file;
}

// Writes the DNG to a file of the test's private folder; its path, empty on failure.
inline QString writeDng(const std::string& name, const DngSpec& s)
{
    const QByteArray bytes = makeDng(s);
    return QString::fromStdString(vxWriteSandboxFile(name, bytes.toStdString()));
}
