#pragma once
// The one implementation of RawImageIF: a zeroed sample array owned by the buffer, allocated once
// per setup.

#include "RawImageIF.h"

#include <cstdlib>
#include <memory>

class RawImage : public RawImageIF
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

    unsigned char at8(uint32_t i) const override { return _samples.get()[i]; }
    unsigned short at(uint32_t i) const override { return words()[i]; }
    float atFP(uint32_t i) const override { return floats()[i]; }
    const unsigned char* scanLine8(uint32_t row) const override { return _samples.get() + rowIndex(row) * bytes(); }
    unsigned char* scanLine8(uint32_t row) override { return _samples.get() + rowIndex(row) * bytes(); }
    const unsigned short* scanLine(uint32_t row) const override { return words() + rowIndex(row); }
    unsigned short* scanLine(uint32_t row) override { return words() + rowIndex(row); }
    const float* scanLineFP(uint32_t row) const override { return floats() + rowIndex(row); }
    float* scanLineFP(uint32_t row) override { return floats() + rowIndex(row); }
    unsigned char at8(uint32_t x, uint32_t y, uint32_t c) const override { return _samples.get()[index(x, y) + c]; }
    unsigned short at(uint32_t x, uint32_t y, uint32_t c) const override { return words()[index(x, y) + c]; }
    float atFP(uint32_t x, uint32_t y, uint32_t c) const override { return floats()[index(x, y) + c]; }
    unsigned char atto8(uint32_t x, uint32_t y, uint32_t c) const override
    {
        return static_cast<unsigned char>(words()[index(x, y) + c] >> 8);
    }
    const unsigned char* at8(uint32_t x, uint32_t y) const override { return _samples.get() + index(x, y); }
    unsigned char* at8(uint32_t x, uint32_t y) override { return _samples.get() + index(x, y); }
    const unsigned short* at(uint32_t x, uint32_t y) const override { return words() + index(x, y); }
    unsigned short* at(uint32_t x, uint32_t y) override { return words() + index(x, y); }
    const float* atFP(uint32_t x, uint32_t y) const override { return floats() + index(x, y); }
    float* atFP(uint32_t x, uint32_t y) override { return floats() + index(x, y); }
    void set(uint32_t x, uint32_t y, uint32_t c, unsigned char v) override { _samples.get()[index(x, y) + c] = v; }
    void set(uint32_t x, uint32_t y, uint32_t c, unsigned short v) override { words()[index(x, y) + c] = v; }
    void set(uint32_t x, uint32_t y, uint32_t c, float v) override { floats()[index(x, y) + c] = v; }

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

    bool autoExposure(bool perChannel) override;
    bool adjustExposure(const double* factors, int count) override;
    bool extremeValues(int* minima, int* maxima, int count) const override;

private:
    struct FreeSamples
    {
        void operator()(unsigned char* p) const { std::free(p); }
    };

    size_t rowIndex(uint32_t row) const { return size_t(row) * _width * _channels; }
    size_t index(uint32_t x, uint32_t y) const { return (size_t(x) + size_t(y) * _width) * _channels; }
    // The array comes from calloc, aligned for every sample type.
    unsigned short* words() const { return reinterpret_cast<unsigned short*>(_samples.get()); }
    float* floats() const { return reinterpret_cast<float*>(_samples.get()); }
    size_t sampleCount() const { return size_t(_width) * _height * _channels; }
    void insertBytes(const void* samples);

    std::unique_ptr<unsigned char[], FreeSamples> _samples;
    int _type = 0;
    uint32_t _orgWidth = 0;
    uint32_t _orgHeight = 0;
    uint32_t _width = 0;
    uint32_t _height = 0;
    uint16_t _channels = 0;
    char _make[64] = {};
    char _model[64] = {};
    char _uniqueCameraModel[64] = {};
};
