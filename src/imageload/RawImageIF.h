#pragma once
// The pixel buffer of one chart image as every user sees it: interleaved samples of 8 bits,
// 16 bits (machine byte order) or 32-bit float in contiguous rows, the size before the loaders'
// whole-factor reduction, and the camera's make, model and unique camera model (at most 63
// characters each).
//
// Sample (x, y, c) lies at flat index (x + y * width) * channels + c. The accessors do not check
// the type, channel or coordinates (the patch sampling and preview rendering call them once per
// sample): the caller picks the accessor that matches type() and stays inside the buffer. Index
// arithmetic is done in size_t, so buffers of more than 4 G samples address correctly.
//
// Buffers come from the static factories and are deleted through this interface. A buffer has
// no lock: one thread uses it at a time.

#include <cstdint>
#include <string>

class RawImageIF
{
public:
    virtual ~RawImageIF() = default;

    // Releases the old samples, then allocates width x height x channels zeroed samples of
    // bits / 8 bytes (8, 16 or 32 bits; any other depth, or a failed allocation, leaves the buffer
    // empty). An orgWidth or orgHeight of 0 means "not reduced". Null texts leave the field empty;
    // longer texts are cut to 63 characters.
    virtual void setup(uint32_t width, uint32_t height, uint16_t channels, uint16_t bits,
                       const char* make, const char* model, const char* uniqueCameraModel,
                       uint32_t orgWidth, uint32_t orgHeight) = 0;
    // Releases the samples; sizes, channels and type become 0, the texts stay. False when the
    // buffer was already empty.
    virtual bool destroy() = 0;
    // Copies height() * scanLineSize() bytes from the array, which must be that long.
    virtual void insert(const unsigned char* samples) = 0;
    virtual void insert(const unsigned short* samples) = 0;
    virtual void insert(const float* samples) = 0;

    virtual unsigned char at8(uint32_t i) const = 0;
    virtual unsigned short at(uint32_t i) const = 0;
    virtual float atFP(uint32_t i) const = 0;
    virtual const unsigned char* scanLine8(uint32_t row) const = 0;
    virtual unsigned char* scanLine8(uint32_t row) = 0;
    virtual const unsigned short* scanLine(uint32_t row) const = 0;
    virtual unsigned short* scanLine(uint32_t row) = 0;
    virtual const float* scanLineFP(uint32_t row) const = 0;
    virtual float* scanLineFP(uint32_t row) = 0;
    virtual unsigned char at8(uint32_t x, uint32_t y, uint32_t c) const = 0;
    virtual unsigned short at(uint32_t x, uint32_t y, uint32_t c) const = 0;
    virtual float atFP(uint32_t x, uint32_t y, uint32_t c) const = 0;
    // The upper 8 bits of a 16-bit sample.
    virtual unsigned char atto8(uint32_t x, uint32_t y, uint32_t c) const = 0;
    virtual const unsigned char* at8(uint32_t x, uint32_t y) const = 0;
    virtual unsigned char* at8(uint32_t x, uint32_t y) = 0;
    virtual const unsigned short* at(uint32_t x, uint32_t y) const = 0;
    virtual unsigned short* at(uint32_t x, uint32_t y) = 0;
    virtual const float* atFP(uint32_t x, uint32_t y) const = 0;
    virtual float* atFP(uint32_t x, uint32_t y) = 0;
    virtual void set(uint32_t x, uint32_t y, uint32_t c, unsigned char v) = 0;
    virtual void set(uint32_t x, uint32_t y, uint32_t c, unsigned short v) = 0;
    virtual void set(uint32_t x, uint32_t y, uint32_t c, float v) = 0;

    // "image width=W, height=H, channels=C, bits=B\n" (a string of its own per call).
    virtual std::string getInfo() const = 0;
    // 0 no samples, 1 unsigned 8-bit, 2 unsigned 16-bit, 3 32-bit float.
    virtual int type() const = 0;
    virtual uint32_t orgWidth() const = 0;
    virtual uint32_t orgHeight() const = 0;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual uint16_t channels() const = 0;
    // 32 for float, 16 for 16-bit, 8 otherwise (also when empty); bytes() likewise 4, 2, 1.
    virtual uint16_t bits() const = 0;
    virtual uint16_t bytes() const = 0;
    // Byte length of one row: channels * width * bytes.
    virtual uint32_t scanLineSize() const = 0;
    virtual const char* make() const = 0;
    virtual const char* model() const = 0;
    virtual const char* uniqueCameraModel() const = 0;

    // The value at which channel c's samples stand at the sensor's white level: a pixel there is
    // clipped in c. A raw decode sets it per channel, as its processing put the shot's white level
    // (which need not be the top of the scale); a buffer just set up, and every image that is no raw
    // shot, has the top of its scale (255, 65535; 1 for float). A channel beyond the buffer's has the
    // top of the scale too. Copies keep it, and exposure factors scale it with the samples.
    virtual double whiteLevel(uint32_t c) const = 0;
    // Sets the first count channels' white levels (on the buffer's scale). False, and nothing
    // changed, for an empty buffer or a count above the channel count.
    virtual bool setWhiteLevels(const double* levels, int count) = 0;
    // The camera's response to the shot's light as its raw file records it (the as-shot neutral a
    // raw converter balances the shot on), in the buffer's channel values, largest component 1:
    // false where the file records none (and for every image that is no raw shot). Copies keep
    // it, and exposure factors scale it with the samples.
    virtual bool asShotNeutral(double neutral[3]) const = 0;
    // Sets it from three positive values; false, and nothing changed, for a buffer of other than
    // three channels or a value that is not positive.
    virtual bool setAsShotNeutral(const double neutral[3]) = 0;

    // Scales the samples so that the brightest reaches full scale (255, 65535): one common factor,
    // or one per channel. False, and nothing changed, for an empty or float buffer or when every
    // channel's maximum is 0; per channel, a channel whose maximum is 0 keeps the factor 1.
    virtual bool autoExposure(bool perChannel) = 0;
    // The common factor the last autoExposure without perChannel scaled the samples by: 1 for a
    // buffer it did not scale (a new one, one set up again, one scaled per channel). Copies keep it.
    virtual double autoExposureFactor() const = 0;
    // Sample v of channel c < count becomes floor(v * factors[c] + 0.5) (float: v * factors[c]),
    // unclamped; so does the channel's white level. False for an empty buffer or a count above the
    // channel count.
    virtual bool adjustExposure(const double* factors, int count) = 0;
    // Minimum and maximum of each of the first count channels (either array may be null); float
    // and empty buffers report 65535 and 0. False for a count above the channel count.
    virtual bool extremeValues(int* minima, int* maxima, int count) const = 0;

    // --- factories; the caller owns the result ---
    // An empty buffer.
    static RawImageIF* create();
    // A set-up buffer; null when the depth is refused or memory runs out.
    static RawImageIF* create(uint32_t width, uint32_t height, uint16_t channels, uint16_t bits,
                              const char* make, const char* model, const char* uniqueCameraModel,
                              uint32_t orgWidth, uint32_t orgHeight);
    // A copy, which shares the source's samples until either of them is written (then the one
    // written gets its own); null when the source is not a RawImage.
    static RawImageIF* create(const RawImageIF& source);
};
