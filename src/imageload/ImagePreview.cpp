// The 8-bit previews of a loaded image: the plain one (16-bit samples cut to their upper byte,
// separated data mixed to RGB) and, for raw-decoded data, the stretched one (each channel from
// its minimum to its maximum, encoded with the exponent 1/2.2). Rendered into QImages on the
// loading thread; the GUI thread makes pixmaps of them.

#include "Image.h"
#include "LargeBuffer.h"
#include "vx_ImageloadLog.h"
#include "nColor2RGB.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// An RGB32 image of w x h whose pixels lie in a large buffer of the platform (few page faults,
// see LargeBuffer.h), given back when the last copy of the image goes; null when there is no
// memory or the size is too large for an image.
QImage previewImage(uint32_t w, uint32_t h)
{
    struct Block
    {
        void* pixels;
        size_t size;
    };
    if (w == 0 || h == 0 || w > uint32_t(INT_MAX / 4) || h > uint32_t(INT_MAX))
        return QImage();
    const size_t bytesPerLine = size_t(w) * 4;
    auto* block = new Block{vx_platform::allocateLargeBuffer(bytesPerLine * h), bytesPerLine * h};
    auto release = [](void* info) {
        auto* b = static_cast<Block*>(info);
        vx_platform::freeLargeBuffer(b->pixels, b->size);
        delete b;
    };
    QImage image;
    if (block->pixels)
        image = QImage(static_cast<uchar*>(block->pixels), int(w), int(h), int(bytesPerLine), QImage::Format_RGB32,
                       release, block);
    if (image.isNull())
        release(block);
    return image;
}

constexpr double kPrettyExponent = 1.0 / 2.2;

// A sample on the scale 0..1, whatever the buffer's type (float samples clamped).
double unitSample(const RawImage& raw, uint32_t x, uint32_t y, uint32_t c)
{
    switch (raw.type()) {
    case 1:
        return raw.at8(x, y, c) / 255.0;
    case 2:
        return raw.at(x, y, c) / 65535.0;
    default:
        return std::min(1.0, std::max(0.0, double(raw.atFP(x, y, c))));
    }
}

// The plain preview's 8-bit value of a sample: the upper byte of 16-bit samples.
int plainSample(const RawImage& raw, uint32_t x, uint32_t y, uint32_t c)
{
    switch (raw.type()) {
    case 1:
        return raw.at8(x, y, c);
    case 2:
        return raw.atto8(x, y, c);
    default:
        return int(std::floor(unitSample(raw, x, y, c) * 255.0 + 0.5));
    }
}

// The plain preview's 8-bit value of an 8- or 16-bit sample (as plainSample).
inline int plainByte(unsigned char v) { return v; }
inline int plainByte(unsigned short v) { return v >> 8; }

// A row of 8- or 16-bit grey or RGB samples (n a pixel) as the plain preview shows it: grey from
// the first channel; red, green, blue from the first three, the last channel standing in for
// missing ones.
template <typename T>
void plainRow(const T* s, uint32_t w, uint16_t n, bool grey, QRgb* line)
{
    const uint16_t g = std::min<uint16_t>(1, n - 1), b = std::min<uint16_t>(2, n - 1);
    for (uint32_t x = 0; x < w; ++x, s += n) {
        if (grey) {
            const int v = plainByte(s[0]);
            line[x] = qRgb(v, v, v);
        } else {
            line[x] = qRgb(plainByte(s[0]), plainByte(s[g]), plainByte(s[b]));
        }
    }
}

} // namespace

bool Image::createPixmapFromRawImage()
{
    const RawImage& raw = _rawImage;
    const uint32_t w = raw.width(), h = raw.height();
    const uint16_t channels = raw.channels();
    // Every row is written once below, so the images are not filled first.
    QImage plain = previewImage(w, h);
    if (plain.isNull() && w > 0 && h > 0) {
        qCDebug(vxImageload, "Image::createPixmapFromRawImage(): no memory for a preview of %u x %u", unsigned(w), unsigned(h));
        return false;
    }
    QImage pretty;

    int minima[3] = {0, 0, 0}, maxima[3] = {0, 0, 0};
    const int mapped = std::min<int>(3, channels);
    if (_isRaw && raw.type() == 2 && mapped > 0 && raw.extremeValues(minima, maxima, mapped)) {
        for (int c = 0; c < mapped; ++c) {
            _prettyBlack[c] = minima[c];
            _prettyWhite[c] = maxima[c];
            // A flat channel has nothing to stretch: it maps to 0.
            _prettyScale[c] = maxima[c] > minima[c] ? 1.0 / (maxima[c] - minima[c]) : 0.0;
        }
        _prettyExponent = kPrettyExponent;
        _prettyMappingValid = true;
        pretty = previewImage(w, h);
        if (pretty.isNull())
            return false;
    }
    // The stretched preview's value of each 16-bit sample value of each mapped channel, worked
    // out once rather than once a sample.
    std::vector<int> stretch[3];
    if (!pretty.isNull()) {
        for (int c = 0; c < mapped; ++c) {
            stretch[c].resize(65536);
            for (int v = 0; v < 65536; ++v) {
                const double t = std::max(0.0, (v - _prettyBlack[c]) * _prettyScale[c]);
                stretch[c][size_t(v)] = int(std::floor(255.0 * std::pow(t, _prettyExponent) + 0.5));
            }
        }
    }
    auto stretched = [&raw, &stretch](uint32_t x, uint32_t y, int c) { return stretch[c][raw.at(x, y, uint32_t(c))]; };
    // 8- and 16-bit grey and RGB rows of the plain preview are made from the row's samples.
    const bool plainRows = raw.type() == 1 || raw.type() == 2;

    nColor2RGB cmyk(4);
    cmyk.setPrimary(0, 0, 255, 255);
    cmyk.setPrimary(1, 255, 0, 255);
    cmyk.setPrimary(2, 255, 255, 0);
    cmyk.setPrimary(3, 40, 40, 40);
    // Data whose channels do not fit their colour model read their last channel instead.
    auto ch = [channels](int c) { return uint32_t(std::min(c, channels - 1)); };
    bool wrongTypeLogged = false;

    for (uint32_t y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(plain.scanLine(int(y)));
        auto* prettyLine = pretty.isNull() ? nullptr : reinterpret_cast<QRgb*>(pretty.scanLine(int(y)));
        switch (_rawImageType) {
        case eModelGrey:
            if (plainRows && !prettyLine) {
                if (raw.type() == 1)
                    plainRow(raw.scanLine8(y), w, channels, true, line);
                else
                    plainRow(raw.scanLine(y), w, channels, true, line);
                break;
            }
            for (uint32_t x = 0; x < w; ++x) {
                const int v = plainSample(raw, x, y, 0);
                line[x] = qRgb(v, v, v);
                if (prettyLine) {
                    const int p = stretched(x, y, 0);
                    prettyLine[x] = qRgb(p, p, p);
                }
            }
            break;
        case eModelCMYK:
            for (uint32_t x = 0; x < w; ++x) {
                double v[4] = {0, 0, 0, 0};
                for (int c = 0; c < std::min<int>(4, channels); ++c)
                    v[c] = unitSample(raw, x, y, uint32_t(c));
                int r, g, b;
                cmyk.convert(v, r, g, b);
                line[x] = qRgb(r, g, b);
            }
            break;
        case eModelRGB:
            if (plainRows && !prettyLine) {
                if (raw.type() == 1)
                    plainRow(raw.scanLine8(y), w, channels, false, line);
                else
                    plainRow(raw.scanLine(y), w, channels, false, line);
                break;
            }
            for (uint32_t x = 0; x < w; ++x) {
                line[x] = qRgb(plainSample(raw, x, y, ch(0)), plainSample(raw, x, y, ch(1)),
                               plainSample(raw, x, y, ch(2)));
                if (prettyLine)
                    prettyLine[x] = qRgb(stretched(x, y, 0), stretched(x, y, std::min(1, mapped - 1)),
                                         stretched(x, y, std::min(2, mapped - 1)));
            }
            break;
        default:
            // Lab, float and other data have no preview: their pixels are black.
            std::fill(line, line + w, qRgb(0, 0, 0));
            if (!wrongTypeLogged && w > 0) {
                qCDebug(vxImageload, "wrong _rawImageType!");
                wrongTypeLogged = true;
            }
            break;
        }
        if (reportAndCheckCancel(_loadProgressEnd + (y + 1.0) / h * (_previewProgressEnd - _loadProgressEnd)))
            return false;
    }
    _preview = plain;
    _prettyPreview = pretty;
    return true;
}

bool Image::convertToPrettyColor(double* values, int count) const
{
    if (count > 3 || !values || !_prettyMappingValid || count > int(_rawImage.channels()))
        return false;
    for (int c = 0; c < count; ++c) {
        const double t = std::max(0.0, (values[c] * 65535.0 - _prettyBlack[c]) * _prettyScale[c]);
        values[c] = std::pow(t, _prettyExponent);
    }
    return true;
}
