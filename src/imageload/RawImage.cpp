/*
 * Holds interleaved samples in one reference-counted array and fills, copies, measures and scales
 * them. An image becomes usable through setup, which makes the type nonzero only once the array
 * exists; the other operations use that type to choose how the bytes are read. Copies share the
 * array, so code that changes samples must first obtain its pointer from a writable accessor,
 * which separates a shared array through detach. Exposure changes all go through adjustExposure,
 * which keeps the white levels and the as-shot neutral in step with the samples.
 */
#include "RawImage.h"

#include "LargeBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Copies at most 63 characters and always ends the text; a null source leaves it empty.
void copyText(char (&field)[64], const char* text)
{
    field[0] = '\0';
    if (!text)
        return;
    size_t n = 0;
    // Counting stops at 63, which leaves the last byte for the terminator: a text of 70 characters
    // gives n = 63 and is not read further.
    while (n < sizeof field - 1 && text[n] != '\0')
        ++n;
    std::memcpy(field, text, n);
    field[n] = '\0';
}

} // namespace

RawImageIF* RawImageIF::create()
{
    return new RawImage;
}

RawImageIF* RawImageIF::create(uint32_t width, uint32_t height, uint16_t channels, uint16_t bits,
                               const char* make, const char* model, const char* uniqueCameraModel,
                               uint32_t orgWidth, uint32_t orgHeight)
{
    auto* image = new RawImage;
    image->setup(width, height, channels, bits, make, model, uniqueCameraModel, orgWidth, orgHeight);
    // setup returns nothing, so type 0 is the sign that it refused the request: an unknown depth,
    // a zero dimension, an overlong row or a failed allocation.
    if (image->type() == 0) {
        delete image;
        return nullptr;
    }
    return image;
}

RawImageIF* RawImageIF::create(const RawImageIF& source)
{
    const auto* raw = dynamic_cast<const RawImage*>(&source);
    if (!raw)
        return nullptr;
    auto* copy = new RawImage(*raw);
    if (copy->type() != raw->type()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

RawImage::RawImage() = default;

// Copying _samples only raises the reference count. The text arrays cannot be copied in the
// initializer list, so the body does it. A new field must be added here, in swap and, if it
// describes the samples, in destroy.
RawImage::RawImage(const RawImage& other)
    : _samples(other._samples), _type(other._type), _orgWidth(other._orgWidth), _orgHeight(other._orgHeight),
      _width(other._width), _height(other._height), _channels(other._channels), _whiteLevels(other._whiteLevels),
      _asShotNeutral(other._asShotNeutral),
      _autoExposureFactor(other._autoExposureFactor)
{
    copyText(_make, other._make);
    copyText(_model, other._model);
    copyText(_uniqueCameraModel, other._uniqueCameraModel);
}

// The parameter is already a copy, so an exception while making it leaves this image unchanged,
// and self-assignment works. The former contents leave with the parameter.
RawImage& RawImage::operator=(RawImage other)
{
    swap(other);
    return *this;
}

void RawImage::swap(RawImage& other) noexcept
{
    std::swap(_samples, other._samples);
    std::swap(_type, other._type);
    std::swap(_orgWidth, other._orgWidth);
    std::swap(_orgHeight, other._orgHeight);
    std::swap(_width, other._width);
    std::swap(_height, other._height);
    std::swap(_channels, other._channels);
    std::swap(_whiteLevels, other._whiteLevels);
    std::swap(_asShotNeutral, other._asShotNeutral);
    std::swap(_autoExposureFactor, other._autoExposureFactor);
    std::swap(_make, other._make);
    std::swap(_model, other._model);
    std::swap(_uniqueCameraModel, other._uniqueCameraModel);
}

void RawImage::setup(uint32_t width, uint32_t height, uint16_t channels, uint16_t bits,
                     const char* make, const char* model, const char* uniqueCameraModel,
                     uint32_t orgWidth, uint32_t orgHeight)
{
    // Clearing first means that each early return below leaves an empty buffer, though one that
    // already carries the new texts.
    destroy();
    copyText(_make, make);
    copyText(_model, model);
    copyText(_uniqueCameraModel, uniqueCameraModel);
    const int type = bits == 8 ? 1 : bits == 16 ? 2 : bits == 32 ? 3 : 0;
    if (type == 0 || width == 0 || height == 0 || channels == 0)
        return;
    // The row length is reported in 32 bits; a row that does not fit is refused.
    const size_t rowBytes = size_t(width) * channels * (bits / 8);
    if (rowBytes > UINT32_MAX)
        return;
    // Both factors are at most UINT32_MAX, so the product fits a 64-bit size_t.
    const size_t size = size_t(height) * rowBytes;
    unsigned char* samples = static_cast<unsigned char*>(vx_platform::allocateLargeBuffer(size));
    if (!samples)
        return;
    _samples.reset(samples, FreeSamples{size});
    _type = type;
    _width = width;
    _height = height;
    _channels = channels;
    _orgWidth = orgWidth ? orgWidth : width;
    _orgHeight = orgHeight ? orgHeight : height;
}

// Drops only this image's hold on the array; copies that share it keep their samples.
bool RawImage::destroy()
{
    const bool had = _samples != nullptr;
    _samples.reset();
    _type = 0;
    _orgWidth = _orgHeight = _width = _height = 0;
    _channels = 0;
    _whiteLevels.clear();
    _asShotNeutral.clear();
    _autoExposureFactor = 1.0;
    return had;
}

// Runs when the last holder lets go, which may be another image than the one that allocated. The
// size therefore travels with the array instead of being computed from an image's dimensions.
void RawImage::FreeSamples::operator()(unsigned char* p) const
{
    vx_platform::freeLargeBuffer(p, size);
}

void RawImage::detach()
{
    // Like any allocation of a copy, one that finds no memory throws.
    const size_t size = byteCount();
    unsigned char* own = static_cast<unsigned char*>(vx_platform::allocateLargeBuffer(size));
    if (!own)
        throw std::bad_alloc();
    std::memcpy(own, _samples.get(), size);
    // The shared array is released only after the copy is complete, so a failed allocation leaves
    // this image still sharing it, with its samples intact.
    _samples.reset(own, FreeSamples{size});
}

// Copies raw bytes without converting them. The length follows the buffer's type, not the overload
// called, so the source must hold samples of the buffer's own depth.
void RawImage::insertBytes(const void* samples)
{
    if (_samples && samples)
        std::memcpy(writableBytes(), samples, byteCount());
}

void RawImage::insert(const unsigned char* samples)
{
    insertBytes(samples);
}

void RawImage::insert(const unsigned short* samples)
{
    insertBytes(samples);
}

void RawImage::insert(const float* samples)
{
    insertBytes(samples);
}

std::string RawImage::getInfo() const
{
    char text[112];
    std::snprintf(text, sizeof text, "image width=%u, height=%u, channels=%u, bits=%u\n",
                  unsigned(_width), unsigned(_height), unsigned(_channels), unsigned(bits()));
    return text;
}

bool RawImage::extremeValues(int* minima, int* maxima, int count) const
{
    if (count > int(_channels))
        return false;
    // The start values are the opposite extremes, so the first sample of a channel replaces both.
    // They are also what remains when the loop is skipped.
    std::vector<int> lo(_channels, 65535), hi(_channels, 0);
    const size_t n = sampleCount();
    if (_type == 1 || _type == 2) {
        for (size_t i = 0; i < n; i += _channels) {
            for (uint16_t c = 0; c < _channels; ++c) {
                const int v = _type == 1 ? bytesAt()[i + c] : words()[i + c];
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        }
    }
    for (int c = 0; c < count; ++c) {
        if (minima)
            minima[c] = lo[size_t(c)];
        if (maxima)
            maxima[c] = hi[size_t(c)];
    }
    return true;
}

bool RawImage::setWhiteLevels(const double* levels, int count)
{
    if (count > int(_channels) || _type == 0 || !levels || count < 0)
        return false;
    // Only the first call fills in missing channels; afterwards the size already matches and
    // channels from count on keep their level. On a fresh 16-bit RGB buffer, one level of 60000
    // gives 60000, 65535, 65535.
    _whiteLevels.resize(_channels, scaleTop());
    std::copy(levels, levels + count, _whiteLevels.begin());
    return true;
}

bool RawImage::asShotNeutral(double neutral[3]) const
{
    if (_asShotNeutral.size() != 3)
        return false;
    std::copy(_asShotNeutral.begin(), _asShotNeutral.end(), neutral);
    return true;
}

bool RawImage::setAsShotNeutral(const double neutral[3])
{
    if (_channels != 3 || !neutral)
        return false;
    for (int c = 0; c < 3; ++c)
        if (!(neutral[c] > 0.0) || !std::isfinite(neutral[c]))
            return false;
    // Only the ratios matter: 0.4, 0.8, 0.5 is stored as 0.5, 1, 0.625.
    const double top = std::max({neutral[0], neutral[1], neutral[2]});
    _asShotNeutral = {neutral[0] / top, neutral[1] / top, neutral[2] / top};
    return true;
}

bool RawImage::adjustExposure(const double* factors, int count)
{
    if (count > int(_channels) || _type == 0 || !factors)
        return false;
    // A factor full / maximum is rounded in double, so v * factor can land just below a half
    // that v * full / maximum reaches exactly (100 * 255 / 200 = 127.5). Such products differ
    // from a true half by at least 1 / 65535, far more than this allowance.
    constexpr double kHalf = 0.5 + 1e-7;
    const size_t n = sampleCount();
    // This call may move the samples to a new array, so it comes before the loop; the two pointers
    // below then address that same array.
    unsigned char* const b = writableBytes();
    unsigned short* const w = writableWords();
    float* const f = writableFloats();
    for (size_t i = 0; i < n; i += _channels) {
        for (int c = 0; c < count; ++c) {
            const size_t k = i + size_t(c);
            switch (_type) {
            case 1:
                b[k] = static_cast<unsigned char>(unsigned(b[k] * factors[c] + kHalf));
                break;
            case 2:
                w[k] = static_cast<unsigned short>(unsigned(w[k] * factors[c] + kHalf));
                break;
            default:
                f[k] = float(double(f[k]) * factors[c]);
                break;
            }
        }
    }
    // A sample at the white level stays at it.
    _whiteLevels.resize(_channels, scaleTop());
    for (int c = 0; c < count; ++c) {
        double& level = _whiteLevels[size_t(c)];
        // Uses the samples' own rounding, so a level and a sample equal to it cannot drift apart:
        // 200 * 1.275 takes both to 255.
        level = _type == 3 ? double(float(level * factors[c])) : std::floor(level * factors[c] + kHalf);
    }
    // So does a neutral sample.
    if (_asShotNeutral.size() == 3) {
        double neutral[3] = {_asShotNeutral[0], _asShotNeutral[1], _asShotNeutral[2]};
        for (int c = 0; c < count; ++c)
            neutral[c] *= factors[c];
        // Normalizes again: 0.5, 1, 0.8 with factors 2, 1, 1 becomes 1, 1, 0.8. A factor that
        // leaves a component zero, negative or not finite drops the neutral, since the old one no
        // longer fits the samples.
        if (!setAsShotNeutral(neutral))
            _asShotNeutral.clear();
    }
    return true;
}

bool RawImage::autoExposure(bool perChannel)
{
    // Float samples have no full scale to reach (their maxima are not gathered).
    if (_type != 1 && _type != 2)
        return false;
    std::vector<int> maxima(_channels);
    extremeValues(nullptr, maxima.data(), _channels);
    const int common = *std::max_element(maxima.begin(), maxima.end());
    if (common == 0)
        return false;
    const double full = _type == 1 ? 255.0 : 65535.0;
    std::vector<double> factors(_channels);
    for (uint16_t c = 0; c < _channels; ++c) {
        const int m = perChannel ? maxima[c] : common;
        // A black channel would divide by zero here.
        factors[c] = m > 0 ? full / m : 1.0;
    }
    if (!adjustExposure(factors.data(), _channels))
        return false;
    // adjustExposure does not touch this factor, so it is recorded once the scaling has succeeded.
    // Per-channel scaling has no single factor and stores 1, which undoAutoExposure takes as
    // nothing to undo.
    _autoExposureFactor = perChannel ? 1.0 : full / common;
    return true;
}

bool RawImage::undoAutoExposure()
{
    if (_autoExposureFactor == 1.0)
        return true;
    // Going through adjustExposure brings the white levels back too. With factor 1.275, a sample
    // of 100 had become 128, and 128 / 1.275 = 100.39 rounds to 100.
    const std::vector<double> factors(_channels, 1.0 / _autoExposureFactor);
    if (!adjustExposure(factors.data(), _channels))
        return false;
    _autoExposureFactor = 1.0;
    return true;
}
