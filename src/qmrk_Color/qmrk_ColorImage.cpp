// Strided colour image buffers: factories, sample operations, row copies and the PSD writer.

#include "qmrk_ColorImage.h"

#include "qmrk_ColorMatchIF.h"
#include "qmrk_ColorWorldIF.h"

#include "ColorScience/qmrk_BezierLut.h"
#include "ColorScience/qmrk_Spline1.h"
#include "platform/FileBeside.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// floor(v + 0.5): halves upwards, as everywhere a real value becomes a sample.
inline double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// Gives the largest sample of a depth: 255 for 8 bits, 4095 for 12, 65535 for 16. A depth outside
// 1..16 gives 0, which callers must rule out before dividing by it.
inline quint32 fullScale(int bits)
{
    return bits >= 1 && bits <= 16 ? (quint32(1) << bits) - 1 : 0;
}

inline quint32 loadByte(const uchar* p) { return *p; }
// Copied with memcpy because the steps are arbitrary byte counts, so a word may start at an odd
// address. The value is in the machine's own byte order.
inline quint32 loadWord(const uchar* p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}
// Both stores keep just the low bits of v, so the caller cuts the value to the sample range first.
inline void storeByte(uchar* p, quint32 v) { *p = uchar(v); }
inline void storeWord(uchar* p, quint32 v)
{
    const quint16 w = quint16(v);
    std::memcpy(p, &w, 2);
}

// Sample access by depth; byte (1..8 bits) and word (9..16 bits) entries only.
struct SampleIO
{
    bool word = false;
    quint32 full = 0;
    bool valid = false;
    // At an unsupported depth valid is false and load() would fall back to bytes, so callers test
    // valid before they touch a pixel.
    explicit SampleIO(const qmrk_ColorImageIF& image)
        : word(image.isWordEntry()), full(fullScale(image.bitsPerChannel())),
          valid(image.isByteEntry() || image.isWordEntry())
    {
    }
    quint32 load(const uchar* p) const { return word ? loadWord(p) : loadByte(p); }
    void store(uchar* p, quint32 v) const { word ? storeWord(p, v) : storeByte(p, v); }
};

// Multiplies and nothing more: the sums are formed in cornerOffsets. False means the product
// overflowed and *out is not usable.
bool multiplyAdd(qint64 count, qint64 step, qint64* out)
{
    return !__builtin_mul_overflow(count, step, out);
}

// The corner offsets of a pixel box; false when they do not fit in 64 bits.
bool cornerOffsets(int width, int height, int channels, qint64 rowOffset, qint64 columnOffset,
                   qint64 channelOffset, qint64* lo, qint64* hi)
{
    *lo = *hi = 0;
    // An empty box has no corners, which is a success with both offsets 0.
    if (width < 1 || height < 1)
        return true;
    // The distances from the origin to the last channel, the last pixel of a row and the last row.
    // Any of them may be negative, as for a reversed channel order.
    qint64 a = 0, b = 0, c = 0;
    if (!multiplyAdd(std::max(channels - 1, 0), channelOffset, &a)
        || !multiplyAdd(width - 1, columnOffset, &b) || !multiplyAdd(height - 1, rowOffset, &c))
        return false;
    // Each corner takes either 0 or the full distance on each axis, eight sums in all. With 2 x 2
    // pixels, 3 channels and steps of 6, 3 and -1 the distances are -2, 3 and 6, so lo is -2 and
    // hi is 9.
    const qint64 as[2] = {0, a}, bs[2] = {0, b}, cs[2] = {0, c};
    for (qint64 x : as)
        for (qint64 y : bs)
            for (qint64 z : cs) {
                qint64 s = 0;
                if (__builtin_add_overflow(x, y, &s) || __builtin_add_overflow(s, z, &s))
                    return false;
                *lo = std::min(*lo, s);
                *hi = std::max(*hi, s);
            }
    return true;
}

// PSD numbers are big-endian, so the high byte goes first whatever the machine's order.
void putU16(QByteArray& out, quint32 v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, v >> 16);
    putU16(out, v & 0xFFFF);
}

} // namespace

// --- construction ---

qmrk_ColorImage::qmrk_ColorImage(int width, int height, eColorSpace space, int bits, int channels,
                                 qint64 rowOffset, qint64 columnOffset, qint64 channelOffset)
    : m_width(width), m_height(height), m_colorSpace(space), m_bits(bits), m_channels(channels),
      m_rowOffset(rowOffset), m_columnOffset(columnOffset), m_channelOffset(channelOffset)
{
    // lo and hi are the offsets of the first bytes of the outermost samples, so the size needs one
    // more sample. For the 2 x 2 box with lo -2 and hi 9 at 8 bits that is 9 + 2 + 1 = 12 bytes.
    // An empty box at 8 bits still gets one byte.
    qint64 lo = 0, hi = 0;
    if (!cornerOffsets(width, height, channels, rowOffset, columnOffset, channelOffset, &lo, &hi)) {
        m_allocSize = -1; // cannot be described: isAllocated() is false
        return;
    }
    const qint64 size = hi - lo + bytesForBits(std::max(bits, 0));
    // Nothing to allocate: m_allocSize stays 0, which isAllocated() accepts although the origin is
    // null.
    if (size <= 0)
        return;
    // Set before the allocation is tried, so that a failed calloc leaves a size with a null
    // origin, which isAllocated() reports as false.
    m_allocSize = size;
    // Zeroed: a buffer that is only partly written must not carry old heap contents into a
    // profile computation or a saved file.
    m_buffer = static_cast<uchar*>(std::calloc(size_t(size), 1));
    // lo is zero or negative, so the origin moves up into the buffer until the lowest corner falls
    // on its first byte. With lo -2, channel 0 of the first pixel is at byte 2.
    if (m_buffer)
        m_origin = m_buffer - lo;
}

// m_buffer stays null and m_allocSize 0: the destructor frees nothing and isAllocated() is true.
// The caller keeps the pixels alive for as long as the view is used.
qmrk_ColorImage::qmrk_ColorImage(uchar* origin, int width, int height, eColorSpace space, int bits,
                                 int channels, qint64 rowOffset, qint64 columnOffset,
                                 qint64 channelOffset)
    : m_origin(origin), m_width(width), m_height(height), m_colorSpace(space), m_bits(bits),
      m_channels(channels), m_rowOffset(rowOffset), m_columnOffset(columnOffset),
      m_channelOffset(channelOffset)
{
}

qmrk_ColorImage::~qmrk_ColorImage()
{
    // Frees the buffer, not the origin, which may point into its middle. For borrowed pixels the
    // buffer is null and free does nothing.
    std::free(m_buffer);
}

qint64 qmrk_ColorImage::maxOffset(int width, int height, int channels, qint64 rowOffset,
                                  qint64 columnOffset, qint64 channelOffset)
{
    qint64 lo = 0, hi = 0;
    cornerOffsets(width, height, channels, rowOffset, columnOffset, channelOffset, &lo, &hi);
    return hi;
}

qint64 qmrk_ColorImage::minOffset(int width, int height, int channels, qint64 rowOffset,
                                  qint64 columnOffset, qint64 channelOffset)
{
    qint64 lo = 0, hi = 0;
    cornerOffsets(width, height, channels, rowOffset, columnOffset, channelOffset, &lo, &hi);
    return lo;
}

// --- factories ---

namespace {

// Takes over a freshly built image and turns a failed allocation into null, so that the factories
// never hand out an image without its memory.
qmrk_ColorImageIF* owned(qmrk_ColorImage* image)
{
    if (!image->isAllocated()) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

qmrk_ColorImageIF* qmrk_ColorImageIF::createColorImage(int width, int height, eColorSpace space,
                                                       int bits, int channels, int extraChannels,
                                                       bool reversed)
{
    // Extra channels only widen the pixel step. 100 pixels of 8 bits with 3 channels and 1 extra
    // give a pixel step of 4 and a row step of 400. The allocation ends with the last colour
    // sample, so the extra bytes after the last pixel are not part of it.
    const qint64 b = qmrk_ColorImage::bytesForBits(bits);
    const qint64 column = b * (channels + extraChannels);
    qint64 row = 0;
    if (__builtin_mul_overflow(qint64(width), column, &row))
        return nullptr;
    // Reversed gives a negative channel step; the constructor then places the origin on channel 0,
    // the highest of a pixel's colour samples.
    return owned(new qmrk_ColorImage(width, height, space, bits, channels, row, column,
                                     reversed ? -b : b));
}

qmrk_ColorImageIF* qmrk_ColorImageIF::createColorImage(void* pixels, int width, int height,
                                                       eColorSpace space, int bits, int channels,
                                                       int extraChannels, bool reversed)
{
    // Rows are taken to follow each other without padding. With reversed the channels run
    // downwards from pixels, so the caller passes the address of channel 0 and not the lowest byte
    // of the pixel.
    const qint64 b = qmrk_ColorImage::bytesForBits(bits);
    const qint64 column = b * (channels + extraChannels);
    return new qmrk_ColorImage(static_cast<uchar*>(pixels), width, height, space, bits, channels,
                               qint64(width) * column, column, reversed ? -b : b);
}

// The steps are used as given, negative ones included. Null comes back when their extent does not
// fit in 64 bits or the memory is not available.
qmrk_ColorImageIF* qmrk_ColorImageIF::createColorImage(int width, int height, eColorSpace space,
                                                       int bits, int channels, qint64 rowOffset,
                                                       qint64 columnOffset, qint64 channelOffset)
{
    return owned(new qmrk_ColorImage(width, height, space, bits, channels, rowOffset, columnOffset,
                                     channelOffset));
}

qmrk_ColorImageIF* qmrk_ColorImageIF::createColorImage(void* pixels, int width, int height,
                                                       eColorSpace space, int bits, int channels,
                                                       qint64 rowOffset, qint64 columnOffset,
                                                       qint64 channelOffset)
{
    return new qmrk_ColorImage(static_cast<uchar*>(pixels), width, height, space, bits, channels,
                               rowOffset, columnOffset, channelOffset);
}

qmrk_ColorImageIF* qmrk_ColorImageIF::createColorImage(QImage& image, eColorSpace space)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return nullptr; // other layouts would be read as garbage and written out of bounds
    }
    if (image.isNull())
        return nullptr;
    // bits() detaches: the view writes into pixels no other QImage shares.
    uchar* pixels = image.bits();
    // A pixel is the 32-bit word 0xAARRGGBB: in memory B, G, R, A on little-endian machines and
    // A, R, G, B on big-endian ones. Red is channel 0, blue channel 2.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    uchar* red = pixels + 2;
    // From red at byte 2 the step leads to green at byte 1 and blue at byte 0.
    const qint64 channelStep = -1;
#else
    uchar* red = pixels + 1;
    const qint64 channelStep = 1;
#endif
    // Three channels in a pixel step of 4 leave the alpha byte out of sample operations, and
    // bytesPerLine() takes in any padding at the row end. The view borrows the pixels, so the
    // QImage must outlive it.
    return new qmrk_ColorImage(red, image.width(), image.height(), space, 8, 3,
                               image.bytesPerLine(), 4, channelStep);
}

void qmrk_ColorImage::setColorProfile(const qmrk_ColorProfileIF* profile)
{
    // The image keeps a profile of its own, made from the given one, and the caller keeps his. The
    // new profile is made before reset() deletes the old one, so passing the image's present
    // profile works. Null removes the profile.
    m_profile.reset(profile ? qmrk_ColorProfileIF::createProfile(*profile) : nullptr);
}

// --- sample operations ---

bool qmrk_ColorImage::applyNeutralizeAndGamma(const double* factors, const qmrk_BezierLut* curve,
                                              const qmrk_Spline1* spline, double gamma, double gain)
{
    // An empty image succeeds at any depth, as there is nothing to change.
    if (m_height <= 0 || m_width <= 0)
        return true;
    const SampleIO io(*this);
    if (!io.valid || m_channels <= 0)
        return false;
    // The gamma is applied as the exponent 1 / gamma; zero or a negative value means no gamma. For
    // gamma 2, the 8-bit sample 64 becomes 0.251, then 0.501, then 128.
    const double e = gamma > 0.0 ? 1.0 / gamma : 1.0;
    // A gain of 0 stands for no gain, not for black.
    const bool useGain = gain != 0.0 && gain != 1.0;
    const quint32 full = io.full;

    // Maps one sample in the order factor, curve, gain. Only one curve applies: the Bezier table
    // before the spline, the spline before the gamma. factors needs an entry for each channel of
    // the image, while autoWhiteBalance fills just the first three. Samples above full scale,
    // possible when 12 bits sit in a word, count as full scale.
    auto tone = [&](int k, quint32 s) {
        double v = double(std::min(s, full)) / full;
        if (factors)
            v = std::min(v * factors[k], 1.0);
        if (curve)
            v = curve->apply(v);
        else if (spline)
            v = spline->apply(v, 1.0);
        else if (e != 1.0)
            v = std::pow(v, e);
        if (useGain)
            v = std::min(v * gain, 1.0);
        // A curve or spline may overshoot: cut to the sample range (NaN counts as 0).
        v = v > 0.0 ? std::min(v, 1.0) : 0.0;
        return quint32(roundHalfUp(v * full));
    };

    // The result depends only on the sample and its channel: for images with more pixels than a
    // channel has sample values, one table per channel; small images (patch samples) directly.
    const bool useTable = qint64(m_width) * m_height > qint64(full) + 1;
    // 16-bit entries are enough, since full scale is at most 65535.
    std::vector<quint16> lut;
    if (useTable) {
        // One run of full + 1 entries per channel: at 8 bits, sample 10 of channel 2 is at 2 * 256
        // + 10 = 522.
        lut.resize(size_t(full + 1) * size_t(m_channels));
        for (int k = 0; k < m_channels; ++k)
            for (quint32 v = 0; v <= full; ++v)
                lut[size_t(k) * (full + 1) + v] = quint16(tone(k, v));
    }
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c) {
            uchar* px = data(r, c, 0);
            for (int k = 0; k < m_channels; ++k) {
                uchar* p = px + k * m_channelOffset;
                const quint32 v = io.load(p);
                // The sample is cut to full scale before it becomes an index. A stray 5000 in a
                // 12-bit image would otherwise land in the next channel's run, or past the table
                // for the last channel.
                io.store(p, useTable ? lut[size_t(k) * (full + 1) + std::min(v, full)] : tone(k, v));
            }
        }
    return true;
}

// Divides each pixel by the brightness of one channel of a white image at the same place, relative
// to whiteLevel. Size and channel count must agree; the depths may differ, since each image is
// scaled by its own full scale. The negated comparison also refuses a NaN level.
bool qmrk_ColorImage::applyShadingCorrection(const qmrk_ColorImageIF& white, double whiteLevel,
                                             int whiteChannel)
{
    if (!(whiteLevel > 0.0) || whiteChannel < 0 || whiteChannel >= white.channels()
        || white.width() != m_width || white.height() != m_height || white.channels() != m_channels)
        return false;
    const SampleIO own(*this), w(white);
    if (m_width <= 0 || m_height <= 0)
        return true;
    // Both depths are checked before the first pixel changes.
    if (!own.valid || !w.valid)
        return false;
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c) {
            // An 8-bit white sample of 102 is 0.4; with whiteLevel 0.8 the factor is 0.5 and an
            // image sample of 60 becomes 120.
            const double f = double(w.load(white.data(r, c, whiteChannel))) / w.full / whiteLevel;
            // A white sample of 0 gives no usable divisor, so that pixel keeps its values.
            if (!(f > 0.0))
                continue;
            uchar* px = data(r, c, 0);
            for (int k = 0; k < m_channels; ++k) {
                uchar* p = px + k * m_channelOffset;
                // Cut to full scale before storing: 200 / 0.5 would be 400, which does not fit in
                // a byte.
                const double v = std::min(own.load(p) / f, double(own.full));
                own.store(p, quint32(roundHalfUp(v)));
            }
        }
    return true;
}

bool qmrk_ColorImage::autoWhiteBalance(double* factors) const
{
    // The arguments must be doubles: integers would choose the overload that takes pixel
    // positions, and 0 to 1 would be a single pixel.
    return autoWhiteBalance(factors, 0.0, 1.0, 0.0, 1.0);
}

bool qmrk_ColorImage::autoWhiteBalance(double* factors, double left, double right, double top,
                                       double bottom) const
{
    // Turns an edge into a pixel position, halves upwards: 0.5 of a width of 101 is 50.5 and gives
    // 51. It must return int, because that is what selects the pixel overload below instead of
    // this function again.
    auto pos = [](double v) {
        const double r = roundHalfUp(v);
        // Converting a double outside the range of int is undefined, so far positions become large
        // ints first; the pixel overload then clips them to the image.
        return r < -2e9 ? INT_MIN / 2 : (r > 2e9 ? INT_MAX / 2 : int(r));
    };
    return autoWhiteBalance(factors, pos(m_width * left), pos(m_width * right), pos(m_height * top),
                            pos(m_height * bottom));
}

// Finds the factors that bring the averages of red, green and blue in an area to one common value.
// The end column and end row are exclusive. factors is written only on success.
bool qmrk_ColorImage::autoWhiteBalance(double* factors, int firstColumn, int columnEnd, int firstRow,
                                       int rowEnd) const
{
    if (!factors || m_colorSpace != qmrk_ColorProfileIF::eColorSpace_RGB || m_channels < 3)
        return false;
    if (!isByteEntry() && !isWordEntry())
        return false;
    // The area is clipped to the image; if nothing remains there is no average to take, and the
    // call fails.
    const int c0 = std::max(firstColumn, 0), c1 = std::min(columnEnd, m_width);
    const int r0 = std::max(firstRow, 0), r1 = std::min(rowEnd, m_height);
    if (c0 >= c1 || r0 >= r1)
        return false;
    // Normalised by the container, not the bit depth: the factors are ratios.
    const bool word = isWordEntry();
    const double scale = word ? 65535.0 : 255.0;
    double sum[3] = {0, 0, 0};
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            for (int k = 0; k < 3; ++k) {
                const uchar* p = data(r, c, k);
                sum[k] += (word ? loadWord(p) : loadByte(p)) / scale;
            }
    // A channel that sums to 0 would mean a division by zero below, and no factor could lift it to
    // the others.
    if (!(sum[0] > 0.0 && sum[1] > 0.0 && sum[2] > 0.0))
        return false;
    // Sums of 2, 4 and 6 have the mean 4 and give the factors 2, 1 and 0.667. The pixel count
    // cancels out, so the sums need not become averages.
    const double m = (sum[0] + sum[1] + sum[2]) / 3.0;
    for (int k = 0; k < 3; ++k)
        factors[k] = m / sum[k];
    return true;
}

// Converts the first three channels in place as L, a and b; further channels are left alone.
// Calling it twice in the same direction does not leave the pixels as they were after the first
// call.
bool qmrk_ColorImage::convertLab(bool toIcc)
{
    if (m_channels < 3)
        return false;
    if (m_width <= 0 || m_height <= 0)
        return true;
    if (m_bits != 8 && m_bits != 16)
        return false;
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c) {
            uchar* L = data(r, c, 0);
            uchar* a = L + m_channelOffset;
            uchar* b = a + m_channelOffset;
            // At 8 bits L is the same in both encodings. For a and b, flipping the top bit moves
            // between a signed value and one offset by 128: 0 becomes 128 and 128 becomes 0, so
            // one step serves both directions.
            if (m_bits == 8) {
                *a ^= 0x80;
                *b ^= 0x80;
                continue;
            }
            // Towards ICC 65535 becomes 65280, and 65280 comes back as 65535. ICC words above
            // 65280 would pass the word range on the way back, 65535 giving 65791, hence the cut.
            const double l = loadWord(L);
            // 65280 / 65535 and 65535 / 65280: L* 100 is 65535 in TIFF, 65280 in ICC.
            storeWord(L, toIcc ? quint32(std::trunc(l * 0.9961089494163424 + 0.5))
                               : std::min(quint32(std::trunc(l * 1.00390625 + 0.5)), quint32(65535)));
            // The same flip for words: a signed 0 becomes 32768 and the other way round.
            storeWord(a, loadWord(a) ^ 0x8000);
            storeWord(b, loadWord(b) ^ 0x8000);
        }
    return true;
}

bool qmrk_ColorImage::convertLab_CIE2ICC()
{
    return convertLab(true);
}

bool qmrk_ColorImage::convertLab_ICC2CIE()
{
    return convertLab(false);
}

// --- row copies ---

namespace {

// Copies one row sample by sample between any two layouts. The word flags are template parameters,
// so the choice of access width is fixed for each variant and not made anew for each sample. t is
// the ratio of the full scales.
template <bool SrcWord, bool DstWord>
void copyRowSamples(const uchar* src, qint64 srcCol, qint64 srcCh, int srcChannels, uchar* dst,
                    qint64 dstCol, qint64 dstCh, int dstChannels, int width, bool fill, double t)
{
    // Channels the source has beyond those of the destination are dropped.
    const int n = std::min(srcChannels, dstChannels);
    const bool scale = t != 1.0;
    for (int c = 0; c < width; ++c, src += srcCol, dst += dstCol) {
        // Starts anew for each pixel, so a source without channels fills with 0 and not with a
        // neighbour's value.
        quint32 last = 0;
        for (int k = 0; k < dstChannels; ++k) {
            quint32 v;
            if (k < n) {
                const uchar* p = src + k * srcCh;
                v = SrcWord ? loadWord(p) : loadByte(p);
                last = v;
            } else {
                // A grey 90 copied into RGB gives 90, 90, 90 with fill and 90, 0, 0 without. last
                // holds the unscaled source value, so filled channels go through the same scaling
                // as copied ones.
                v = fill ? last : 0;
            }
            // floor(v t + 0.5) of a non-negative value is its truncation.
            if (scale)
                v = quint32(v * t + 0.5);
            uchar* q = dst + k * dstCh;
            if (DstWord)
                storeWord(q, v);
            else
                storeByte(q, v);
        }
    }
}

} // namespace

bool qmrk_ColorImage::copyRowFrom(const qmrk_ColorImageIF& source, int sourceRow, int destinationRow,
                                  bool fillChannels)
{
    // Both rows must exist and the widths must be equal, as there is no resampling.
    if (sourceRow < 0 || destinationRow < 0 || sourceRow >= source.height()
        || destinationRow >= m_height || source.width() != m_width)
        return false;
    const SampleIO src(source), dst(*this);
    // Depths are checked before anything is written.
    if (m_width > 0 && m_channels > 0 && (!dst.valid || (!src.valid && source.channels() > 0)))
        return false;
    // From 8 to 16 bits the ratio is 257, so 200 becomes 51400; the way back gives 200 again. A
    // full scale of 0 gets past the check above only when no sample of that image is used, and 1.0
    // avoids the division by zero.
    const double t = src.full == 0 || dst.full == 0 ? 1.0 : double(dst.full) / double(src.full);
    const uchar* s = source.data(sourceRow, 0, 0);
    uchar* d = data(destinationRow, 0, 0);
    // The common case of image matching: the same packed layout and depth on both sides.
    const qint64 b = bytesPerChannel();
    // Equal depth, equal channel count and no gaps on either side mean the bytes can be moved as
    // they are. Reversed channels or extra bytes fail these tests and take the strided path.
    if (source.bitsPerChannel() == m_bits && source.channels() == m_channels && dst.valid
        && m_channelOffset == b && m_columnOffset == b * m_channels
        && source.channelOffset() == b && source.columnOffset() == b * m_channels) {
        // memmove, because source and destination may be overlapping memory, for instance when an
        // image copies from itself.
        std::memmove(d, s, size_t(m_width) * size_t(b * m_channels));
        return true;
    }
    const qint64 sc = source.columnOffset(), sk = source.channelOffset();
    const int sn = source.channels();
    // Word flags come from the depth, so each side is read or written at its own width.
    if (src.word && dst.word)
        copyRowSamples<true, true>(s, sc, sk, sn, d, m_columnOffset, m_channelOffset, m_channels, m_width, fillChannels, t);
    else if (src.word)
        copyRowSamples<true, false>(s, sc, sk, sn, d, m_columnOffset, m_channelOffset, m_channels, m_width, fillChannels, t);
    else if (dst.word)
        copyRowSamples<false, true>(s, sc, sk, sn, d, m_columnOffset, m_channelOffset, m_channels, m_width, fillChannels, t);
    else
        copyRowSamples<false, false>(s, sc, sk, sn, d, m_columnOffset, m_channelOffset, m_channels, m_width, fillChannels, t);
    return true;
}

// Stops at the first row that cannot be copied; rows copied before it stay changed. A rowCount of
// 0 or less copies nothing and succeeds.
bool qmrk_ColorImage::copyRows(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                               int firstDestinationRow, bool fillChannels)
{
    bool ok = true;
    for (int i = 0; i < rowCount; ++i) {
        ok = copyRowFrom(source, firstSourceRow + i, firstDestinationRow + i, fillChannels);
        if (!ok)
            break;
    }
    return ok;
}

bool qmrk_ColorImage::copyFrom(const qmrk_ColorImageIF& source)
{
    // Only the heights are compared here: copyRowFrom checks the widths with each row.
    if (source.height() != m_height)
        return false;
    return copyRows(source, m_height, 0, 0, false);
}

// The heights may differ here. A range that runs past either image fails at the first row outside,
// after the rows before it have been copied.
bool qmrk_ColorImage::copyFrom(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                               int firstDestinationRow)
{
    return copyRows(source, rowCount, firstSourceRow, firstDestinationRow, false);
}

bool qmrk_ColorImage::copyFrom_fillChannels(const qmrk_ColorImageIF& source)
{
    if (source.height() != m_height)
        return false;
    return copyRows(source, m_height, 0, 0, true);
}

bool qmrk_ColorImage::copyFrom_fillChannels(const qmrk_ColorImageIF& source, int rowCount,
                                            int firstSourceRow, int firstDestinationRow)
{
    return copyRows(source, rowCount, firstSourceRow, firstDestinationRow, true);
}

bool qmrk_ColorImage::invert(int firstChannel, int lastChannel)
{
    // A negative lastChannel means the last channel of the image, so (0, -1) inverts them all.
    if (lastChannel < 0)
        lastChannel = m_channels - 1;
    if (firstChannel < 0 || lastChannel < firstChannel || lastChannel >= m_channels)
        return false;
    // A depth of 32 is taken as float samples with 1.0 as full scale; fullScale() gives 0 for it,
    // which that path does not use.
    const bool isFloat = m_bits == 32;
    if (!isByteEntry() && !isWordEntry() && !isFloat)
        return false;
    const quint32 full = fullScale(m_bits);
    // Every channel through the channel step, so reversed views and explicit layouts invert
    // the channels they name.
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c)
            for (int k = firstChannel; k <= lastChannel; ++k) {
                uchar* p = data(r, c, k);
                if (isFloat) {
                    float v;
                    std::memcpy(&v, p, 4);
                    // Not cut to 0..1: a sample of 1.2 becomes -0.2, and inverting again brings it
                    // back up to rounding.
                    v = 1.0f - v;
                    std::memcpy(p, &v, 4);
                } else if (m_bits > 8) {
                    // At 12 bits 1000 becomes 3095. The sample is cut to full scale first, because
                    // the unsigned subtraction would wrap for a larger one.
                    storeWord(p, full - std::min(loadWord(p), full));
                } else {
                    storeByte(p, full - std::min(loadByte(p), full));
                }
            }
    return true;
}

// --- PSD ---

bool qmrk_ColorImage::saveAsPSD(const QString& path) const
{
    if (!isByteEntry() && !isWordEntry())
        return false;
    // The format's limits: 1..56 channels, 30000 pixels a side.
    if (m_channels < 1 || m_channels > 56 || m_width < 1 || m_height < 1 || m_width > 30000
        || m_height > 30000)
        return false;
    const bool deep = m_bits > 8;
    // The fields go out in the fixed order of the PSD header, with the height before the width.
    QByteArray header;
    header.append("8BPS", 4);
    putU16(header, 1);
    header.append(6, '\0');
    putU16(header, quint32(m_channels));
    putU32(header, quint32(m_height));
    putU32(header, quint32(m_width));
    putU16(header, deep ? 16 : 8);
    // Greyscale, RGB and CMYK by channel count; everything else as multichannel (mode 7), which
    // every reader accepts at 8 and 16 bits.
    const quint32 mode = m_channels == 4 ? 4 : m_channels == 3 ? 3 : m_channels == 1 ? 1 : 7;
    putU16(header, mode);
    putU32(header, 0); // colour-mode data
    putU32(header, 0); // image resources
    putU32(header, 0); // layer and mask information
    putU16(header, 0); // raw
    // Words of fewer than 16 bits are moved to the top of the word, as the file declares 16 bits:
    // at 12 bits the shift is 4 and 4095 becomes 65520.
    const int shift = deep ? 16 - m_bits : 0;
    QByteArray row(m_width * (deep ? 2 : 1), '\0');
    // Row by row into the file beside, every write checked.
    const auto write = [&](int fd) {
        // The function returns 0 on success; any other value stops it at once and is passed on to
        // saveFileBeside as the failure.
        if (const int failure = vx_platform::writeAllTo(fd, header.constData(), header.size()))
            return failure;
        // PSD stores planes: all rows of channel 0, then all rows of channel 1 and so on, whatever
        // the layout in memory.
        for (int k = 0; k < m_channels; ++k)
            for (int r = 0; r < m_height; ++r) {
                char* out = row.data();
                for (int c = 0; c < m_width; ++c) {
                    const uchar* p = data(r, c, k);
                    if (deep) {
                        // The mask drops bits that the shift pushes above the word, when a sample
                        // is larger than its depth allows.
                        const quint32 v = (loadWord(p) << shift) & 0xFFFF;
                        *out++ = char(v >> 8);
                        *out++ = char(v);
                    } else {
                        *out++ = char(*p);
                    }
                }
                if (const int failure = vx_platform::writeAllTo(fd, row.constData(), row.size()))
                    return failure;
            }
        return 0;
    };
    return vx_platform::isSaved(vx_platform::saveFileBeside(path, write));
}

// --- matching ---

qmrk_ColorImageIF* qmrk_ColorImage::createMatched(const qmrk_ColorProfileIF* destination, int intent,
                                                  const qmrk_ColorimetryIF::xyzColor* mediaWhite) const
{
    // The image's own profile is the source of the match, so setColorProfile must have been called
    // with a usable profile.
    if (!m_profile || !destination)
        return nullptr;
    // Through a colour match, so that a camera profile renders its image and intent 4 compensates
    // the black points (both estimated).
    std::unique_ptr<qmrk_ColorMatchIF> match(qmrk_ColorMatchIF::createColorMatch(
        m_profile.get(), destination, qmrk_ColorWorldIF::eRenderingIntent(intent),
        qmrk_ColorMatchIF::c_blackPointComp_auto, qmrk_ColorMatchIF::c_blackPointComp_auto));
    // The media white edits only the match's own copy of the destination.
    if (mediaWhite && !match->setOutputXYZTag(qmrk_ColorProfileIF::eTag_mediaWhitePoint, *mediaWhite))
        return nullptr;
    // The result takes its colour space and channel count from the destination, so an RGB image
    // can become a four-channel CMYK one.
    const eColorSpace space = destination->dataColorSpace();
    const int channels = qmrk_ColorProfileIF::colorChannelsFromSpace(space);
    // Multichannel results are made with 8 bits per channel; otherwise the depth of this image is
    // kept.
    const int bits = qmrk_ColorProfileIF::isMultiChannelSpace(space) ? 8 : m_bits;
    std::unique_ptr<qmrk_ColorImageIF> out(
        createColorImage(m_width, m_height, space, bits, channels, 0, false));
    // On failure the smart pointers release the partly filled image and the match.
    if (!out || !match->matchImage(*this, *out, nullptr))
        return nullptr;
    // The result carries the destination as the caller gave it, without the mediaWhite edit. The
    // caller owns the returned image.
    out->setColorProfile(destination);
    return out.release();
}
