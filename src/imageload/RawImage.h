#pragma once
// The one implementation of RawImageIF: a zeroed sample array allocated once per setup (as a
// large buffer of the platform, vx_platform::allocateLargeBuffer). Copies
// share the array until one of them is written through a non-const accessor, which first gives
// that buffer an array of its own (copy on write): handing an image to another holder, such as
// the chart view, costs no copy of its pixels. As with any buffer, one thread uses a buffer at a
// time; buffers that share an array may be used by different threads.

#include "RawImageIF.h"

#include <cstddef>
#include <memory>
#include <vector>

class RawImage final : public RawImageIF
{
public:
    RawImage();
    RawImage(const RawImage& other);
    RawImage& operator=(RawImage other);
    ~RawImage() override = default;
    void swap(RawImage& other) noexcept;

    void setup(uint32_t width, uint32_t height, uint16_t channels, uint16_t bits, const char* make,
               const char* model, const char* uniqueCameraModel, uint32_t orgWidth,
               uint32_t orgHeight) override;
    bool destroy() override;
    void insert(const unsigned char* samples) override;
    void insert(const unsigned short* samples) override;
    void insert(const float* samples) override;

    unsigned char at8(uint32_t i) const override { return bytesAt()[i]; }
    unsigned short at(uint32_t i) const override { return words()[i]; }
    float atFP(uint32_t i) const override { return floats()[i]; }
    const unsigned char* scanLine8(uint32_t row) const override { return bytesAt() + rowIndex(row) * bytes(); }
    unsigned char* scanLine8(uint32_t row) override { return writableBytes() + rowIndex(row) * bytes(); }
    const unsigned short* scanLine(uint32_t row) const override { return words() + rowIndex(row); }
    unsigned short* scanLine(uint32_t row) override { return writableWords() + rowIndex(row); }
    const float* scanLineFP(uint32_t row) const override { return floats() + rowIndex(row); }
    float* scanLineFP(uint32_t row) override { return writableFloats() + rowIndex(row); }
    unsigned char at8(uint32_t x, uint32_t y, uint32_t c) const override { return bytesAt()[index(x, y) + c]; }
    unsigned short at(uint32_t x, uint32_t y, uint32_t c) const override { return words()[index(x, y) + c]; }
    float atFP(uint32_t x, uint32_t y, uint32_t c) const override { return floats()[index(x, y) + c]; }
    unsigned char atto8(uint32_t x, uint32_t y, uint32_t c) const override
    {
        return static_cast<unsigned char>(words()[index(x, y) + c] >> 8);
    }
    const unsigned char* at8(uint32_t x, uint32_t y) const override { return bytesAt() + index(x, y); }
    unsigned char* at8(uint32_t x, uint32_t y) override { return writableBytes() + index(x, y); }
    const unsigned short* at(uint32_t x, uint32_t y) const override { return words() + index(x, y); }
    unsigned short* at(uint32_t x, uint32_t y) override { return writableWords() + index(x, y); }
    const float* atFP(uint32_t x, uint32_t y) const override { return floats() + index(x, y); }
    float* atFP(uint32_t x, uint32_t y) override { return writableFloats() + index(x, y); }
    void set(uint32_t x, uint32_t y, uint32_t c, unsigned char v) override { writableBytes()[index(x, y) + c] = v; }
    void set(uint32_t x, uint32_t y, uint32_t c, unsigned short v) override { writableWords()[index(x, y) + c] = v; }
    void set(uint32_t x, uint32_t y, uint32_t c, float v) override { writableFloats()[index(x, y) + c] = v; }

    std::string getInfo() const override;
    int type() const override { return _type; }
    uint32_t orgWidth() const override { return _orgWidth; }
    uint32_t orgHeight() const override { return _orgHeight; }
    uint32_t width() const override { return _width; }
    uint32_t height() const override { return _height; }
    uint16_t channels() const override { return _channels; }
    uint16_t bits() const override { return _type == 3 ? 32 : _type == 2 ? 16 : 8; }
    uint16_t bytes() const override { return _type == 3 ? 4 : _type == 2 ? 2 : 1; }
    uint32_t scanLineSize() const override { return uint32_t(size_t(_channels) * _width * bytes()); }
    const char* make() const override { return _make; }
    const char* model() const override { return _model; }
    const char* uniqueCameraModel() const override { return _uniqueCameraModel; }

    double whiteLevel(uint32_t c) const override
    {
        return c < _whiteLevels.size() ? _whiteLevels[c] : scaleTop();
    }
    bool setWhiteLevels(const double* levels, int count) override;
    bool asShotNeutral(double neutral[3]) const override;
    bool setAsShotNeutral(const double neutral[3]) override;

    bool autoExposure(bool perChannel) override;
    double autoExposureFactor() const override { return _autoExposureFactor; }
    // Scales the samples back by the last autoExposure's common factor: the samples as they were,
    // each exactly (the factor is at least 1, so no rounding moves one to a neighbour).
    bool undoAutoExposure();
    bool adjustExposure(const double* factors, int count) override;
    bool extremeValues(int* minima, int* maxima, int count) const override;

private:
    // Gives an array of the given size back to the platform.
    struct FreeSamples
    {
        size_t size;
        void operator()(unsigned char* p) const;
    };

    size_t rowIndex(uint32_t row) const { return size_t(row) * _width * _channels; }
    size_t index(uint32_t x, uint32_t y) const { return (size_t(x) + size_t(y) * _width) * _channels; }
    size_t byteCount() const { return size_t(_height) * scanLineSize(); }
    // The array is aligned for every sample type.
    const unsigned char* bytesAt() const { return _samples.get(); }
    const unsigned short* words() const { return reinterpret_cast<const unsigned short*>(_samples.get()); }
    const float* floats() const { return reinterpret_cast<const float*>(_samples.get()); }
    // The array for writing: a shared one is first copied for this buffer alone.
    unsigned char* writableBytes()
    {
        if (_samples && _samples.use_count() > 1)
            detach();
        return _samples.get();
    }
    unsigned short* writableWords() { return reinterpret_cast<unsigned short*>(writableBytes()); }
    float* writableFloats() { return reinterpret_cast<float*>(writableBytes()); }
    void detach();
    size_t sampleCount() const { return size_t(_width) * _height * _channels; }
    double scaleTop() const { return _type == 3 ? 1.0 : _type == 2 ? 65535.0 : 255.0; }
    void insertBytes(const void* samples);

    std::shared_ptr<unsigned char> _samples;
    int _type = 0;
    uint32_t _orgWidth = 0;
    uint32_t _orgHeight = 0;
    uint32_t _width = 0;
    uint32_t _height = 0;
    uint16_t _channels = 0;
    // Per channel; the top of the scale for every channel not listed.
    std::vector<double> _whiteLevels;
    // Empty where none was set.
    std::vector<double> _asShotNeutral;
    double _autoExposureFactor = 1.0;
    char _make[64] = {};
    char _model[64] = {};
    char _uniqueCameraModel[64] = {};
};
