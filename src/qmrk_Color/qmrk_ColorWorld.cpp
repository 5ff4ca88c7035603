// Match worlds over the platform's world layer.

#include "qmrk_ColorWorld.h"

#include "qmrk_ColorImage.h"
#include "qmrk_ColorProfile_OSX.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

using vx_platform::ColorSyncBitmap;
using vx_platform::ColorSyncColor;
using vx_platform::ColorSyncMatchWorld;
using namespace vx_platform; // the bitmap space codes

// Builds a platform match world from two open profiles and runs colour lists and images through it
// as 16-bit or 8-bit component data. A world is made by the factory, which hands it out only if
// the platform object exists. Colour lists are encoded into a temporary buffer, matched in one
// call and decoded into the output, with XYZ going through colour records and the other pairs
// through a one-row bitmap. Images run the same bitmap call row by row. Worlds share one static
// mutex, held just around creating, matching and disposing, so no helper that takes it may call
// another one while holding it.
QMutex qmrk_ColorWorld::sMutex;

namespace {

// Atomic because lockCount() reads it without taking the mutex. Relaxed order is enough, as no
// other data is published through it.
std::atomic<quint64> gLockCount{0};

// Rounds half up and clamps before the cast, since converting an out-of-range double to quint16 is
// undefined. For example 32767.5 gives 32768, 70000 gives 65535 and -3 gives 0.
quint16 clampRound(double v)
{
    const double r = std::floor(v + 0.5);
    return r > 0.0 ? quint16(std::min(r, 65535.0)) : 0; // NaN counts as 0
}

// Colours per call are bounded by what a one-row bitmap of 64-bit pixels can describe.
constexpr int kMaxColors = INT_MAX / 8;

} // namespace

// --- interface statics ---

qmrk_ColorWorldIF* qmrk_ColorWorldIF::createMatchWorld(const qmrk_ColorProfileIF* source,
                                                       const qmrk_ColorProfileIF* destination,
                                                       eRenderingIntent intent)
{
    return qmrk_ColorWorld::createMatchWorld(source, destination, intent);
}

// sMutex is a plain, non-recursive QMutex, so a thread that holds it and then creates, uses or
// deletes a valid world blocks itself forever.
QMutex* qmrk_ColorWorldIF::mutex()
{
    return qmrk_ColorWorld::mutex();
}

// --- qmrk_ColorWorld ---

qmrk_ColorWorld::Lock::Lock()
{
    sMutex.lock();
    // Counted after the lock is taken, so a thread still waiting is not included yet.
    gLockCount.fetch_add(1, std::memory_order_relaxed);
}

qmrk_ColorWorld::Lock::~Lock()
{
    sMutex.unlock();
}

quint64 qmrk_ColorWorld::lockCount()
{
    return gLockCount.load(std::memory_order_relaxed);
}

qmrk_ColorWorldIF* qmrk_ColorWorld::createMatchWorld(const qmrk_ColorProfileIF* source,
                                                     const qmrk_ColorProfileIF* destination,
                                                     eRenderingIntent intent)
{
    // Intent 4 has to be turned away here, because convertRenderingIntent() further down would map
    // it to Perceptual and a world of the wrong kind would come back.
    if (intent == eRenderingIntent_RelativeColorimetricBPC)
        return nullptr;
    // Only ICC profiles over the platform layer make worlds; a DNG camera profile counts as none.
    const auto* src = dynamic_cast<const qmrk_ColorProfile_OSX*>(source);
    const auto* dst = dynamic_cast<const qmrk_ColorProfile_OSX*>(destination);
    // A null source or destination, whether passed in or left by a failed cast, is accepted by the
    // constructor and simply yields a world without a platform object, which the validity test
    // below turns into a null result.
    auto* world = new qmrk_ColorWorld_OSX(src, dst, intent);
    if (!world->isValid()) {
        delete world;
        return nullptr;
    }
    return world;
}

quint16 qmrk_ColorWorld::encodeUnit(double v) { return clampRound(v * 65535.0); }
double qmrk_ColorWorld::decodeUnit(quint16 u) { return u / 65535.0; }
// The scale leaves headroom above 100: 50 encodes to 16384 and 100 to 32768, while the top code
// 65535 decodes to about 199.997. Brighter values are clamped there.
quint16 qmrk_ColorWorld::encodeXYZ(double v) { return clampRound(v / 100.0 * 32768.0); }
double qmrk_ColorWorld::decodeXYZ(quint16 u) { return u * 100.0 / 32768.0; }
// Unlike XYZ, L uses the full range, so 100 is 65535. An L of 50 gives 32767.5, which rounds to
// 32768 and decodes to about 50.0008.
quint16 qmrk_ColorWorld::encodeL(double L) { return clampRound(L / 100.0 * 65535.0); }
double qmrk_ColorWorld::decodeL(quint16 u) { return u * 100.0 / 65535.0; }
// Offset encoding with zero in the middle: -128 gives 0, 0 gives 32768, and 128 would give 65536
// and is clamped to 65535, which decodes to about 127.996.
quint16 qmrk_ColorWorld::encodeAB(double ab) { return clampRound((ab / 128.0 + 1.0) * 32768.0); }
double qmrk_ColorWorld::decodeAB(quint16 u) { return (u - 32768.0) * 128.0 / 32768.0; }

// --- qmrk_ColorWorld_OSX ---

qmrk_ColorWorld_OSX::qmrk_ColorWorld_OSX(const qmrk_ColorProfile_OSX* source,
                                         const qmrk_ColorProfile_OSX* destination,
                                         eRenderingIntent intent)
{
    // Both profiles must hold an open reference, since createWorldRef() dereferences them.
    // Otherwise m_world stays null and isValid() reports false.
    if (source && destination && source->profileRef() && destination->profileRef())
        createWorldRef(&m_world, source->profileRef(), destination->profileRef(),
                       convertRenderingIntent(intent));
}

qmrk_ColorWorld_OSX::~qmrk_ColorWorld_OSX()
{
    // Disposed explicitly so that the platform world is destroyed under the mutex; left to the
    // unique_ptr member, it would be destroyed without it.
    disposeWorldRef(&m_world);
}

bool qmrk_ColorWorld_OSX::createWorldRef(WorldRef* world, const vx_platform::ColorSyncProfile* source,
                                         const vx_platform::ColorSyncProfile* destination, int intent)
{
    int status = 0;
    // Taken before the assignment, so it covers both the creation and the release of a world that
    // the pointer may have held before.
    Lock lock;
    *world = ColorSyncMatchWorld::concatColorWorld(*source, *destination, quint32(intent), &status);
    return status == 0 && *world;
}

void qmrk_ColorWorld_OSX::disposeWorldRef(WorldRef* world)
{
    // An empty world returns before the lock, so deleting one neither waits for other threads nor
    // adds to the lock count.
    if (!*world)
        return;
    Lock lock;
    world->reset();
}

bool qmrk_ColorWorld_OSX::isValid() const
{
    return bool(m_world);
}

ColorSyncMatchWorld::Intent qmrk_ColorWorld_OSX::convertRenderingIntent(int intent)
{
    // The cast is made only for 0 to 3; a negative or larger number becomes Perceptual instead of
    // an enumerator that does not exist.
    return intent >= 0 && intent <= 3 ? ColorSyncMatchWorld::Intent(intent)
                                      : ColorSyncMatchWorld::Perceptual;
}

quint32 qmrk_ColorWorld_OSX::convertColorSpace(quint32 colorSpace, int bytesPerChannel)
{
    using namespace vx_platform;
    // Depths other than one or two bytes leave both flags false, so each space then yields 0. The
    // five- to eight-channel spaces have a code for one byte only, and matchImage() refuses an
    // image whose code is 0.
    const bool one = bytesPerChannel == 1, two = bytesPerChannel == 2;
    switch (colorSpace) {
    case qmrk_ColorProfileIF::eColorSpace_RGB: return one ? quint32(csRGB24Space) : two ? quint32(csRGB48LSpace) : 0;
    case qmrk_ColorProfileIF::eColorSpace_Lab: return one ? quint32(csLab24Space) : two ? quint32(csLab48LSpace) : 0;
    case qmrk_ColorProfileIF::eColorSpace_XYZ: return one ? quint32(csXYZ24Space) : two ? quint32(csXYZ48LSpace) : 0;
    case qmrk_ColorProfileIF::eColorSpace_CMYK: return one ? quint32(csCMYK32Space) : two ? quint32(csCMYK64LSpace) : 0;
    case qmrk_ColorProfileIF::eColorSpace_Gray: return one ? quint32(csGray8Space) : two ? quint32(csGray16LSpace) : 0;
    case qmrk_ColorProfileIF::eColorSpace_5CLR:
    case qmrk_ColorProfileIF::eColorSpace_MCH5: return one ? quint32(csMCFive8Space) : 0;
    case qmrk_ColorProfileIF::eColorSpace_6CLR:
    case qmrk_ColorProfileIF::eColorSpace_MCH6: return one ? quint32(csMCSix8Space) : 0;
    case qmrk_ColorProfileIF::eColorSpace_7CLR:
    case qmrk_ColorProfileIF::eColorSpace_MCH7: return one ? quint32(csMCSeven8Space) : 0;
    case qmrk_ColorProfileIF::eColorSpace_8CLR:
    case qmrk_ColorProfileIF::eColorSpace_MCH8: return one ? quint32(csMCEight8Space) : 0;
    default: return 0;
    }
}

bool qmrk_ColorWorld_OSX::matchRecords(ColorSyncColor* records, int count) const
{
    Lock lock;
    // The records are converted in place. m_world is dereferenced unchecked, so the caller must
    // have tested isValid(), as matchByRecords() does.
    return m_world->matchColors(records, quint32(count)) == 0;
}

bool qmrk_ColorWorld_OSX::matchRow(void* src, quint32 srcSpace, void* dst, quint32 dstSpace,
                                   int count) const
{
    ColorSyncBitmap s;
    s.image = src;
    s.width = count;
    s.height = 1;
    s.pixelSize = ColorSyncMatchWorld::bitmapPixelSize(srcSpace);
    // Pixel size is in bits, hence the division. At 64 bits a pixel takes 8 bytes, and the
    // kMaxColors limit tested by matchByBitmap() keeps this product within int.
    s.rowBytes = count * (s.pixelSize / 8);
    s.space = srcSpace;
    // The destination starts as a copy so that it shares width and height; only the image, pixel
    // size, row bytes and space are replaced. With a null dst it goes unused and dstSpace is
    // ignored.
    ColorSyncBitmap d = s;
    if (dst) {
        d.image = dst;
        d.pixelSize = ColorSyncMatchWorld::bitmapPixelSize(dstSpace);
        d.rowBytes = count * (d.pixelSize / 8);
        d.space = dstSpace;
    }
    Lock lock;
    return m_world->matchBitmap(s, dst ? &d : nullptr) == 0;
}

namespace {

// Packing of the value types into 16-bit components and back.
using W = qmrk_ColorWorld;
using C = qmrk_ColorimetryIF;

// The pack and unpack overloads are chosen by colour type inside the matching templates. The array
// must have room for componentsOf() values: three here, four for cmyk.
void pack(const C::rgbColor& c, quint16* u)
{
    u[0] = W::encodeUnit(c.r);
    u[1] = W::encodeUnit(c.g);
    u[2] = W::encodeUnit(c.b);
}
void unpack(const quint16* u, C::rgbColor& c)
{
    c.r = W::decodeUnit(u[0]);
    c.g = W::decodeUnit(u[1]);
    c.b = W::decodeUnit(u[2]);
}
void pack(const C::cmykColor& c, quint16* u)
{
    u[0] = W::encodeUnit(c.c);
    u[1] = W::encodeUnit(c.m);
    u[2] = W::encodeUnit(c.y);
    u[3] = W::encodeUnit(c.k);
}
void unpack(const quint16* u, C::cmykColor& c)
{
    c.c = W::decodeUnit(u[0]);
    c.m = W::decodeUnit(u[1]);
    c.y = W::decodeUnit(u[2]);
    c.k = W::decodeUnit(u[3]);
}
void pack(const C::XYZColor& c, quint16* u)
{
    u[0] = W::encodeXYZ(c.X);
    u[1] = W::encodeXYZ(c.Y);
    u[2] = W::encodeXYZ(c.Z);
}
void unpack(const quint16* u, C::XYZColor& c)
{
    c.X = W::decodeXYZ(u[0]);
    c.Y = W::decodeXYZ(u[1]);
    c.Z = W::decodeXYZ(u[2]);
}
void pack(const C::LabColor& c, quint16* u)
{
    u[0] = W::encodeL(c.L);
    u[1] = W::encodeAB(c.a);
    u[2] = W::encodeAB(c.b);
}
void unpack(const quint16* u, C::LabColor& c)
{
    c.L = W::decodeL(u[0]);
    c.a = W::decodeAB(u[1]);
    c.b = W::decodeAB(u[2]);
}

// Gives the stride between packed colours in a bitmap row. A new value type with another component
// count needs its own specialisation, or neighbouring colours would overlap.
template <typename T> constexpr int componentsOf() { return 3; }
template <> constexpr int componentsOf<C::cmykColor>() { return 4; }

} // namespace

// Colour lists through the platform's colour records.
template <typename In, typename Out>
static bool matchByRecords(const qmrk_ColorWorld_OSX& world,
                           bool (qmrk_ColorWorld_OSX::*records)(ColorSyncColor*, int) const,
                           const In* in, Out* out, int count)
{
    // An empty list counts as failure here, not as a trivial success. The upper bound applies
    // before anything is allocated.
    if (!world.isValid() || count <= 0 || count > kMaxColors || !in || !out)
        return false;
    std::vector<ColorSyncColor> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pack(in[i], list[size_t(i)].c);
    // The output is written only after the platform reports success, so a failed match leaves it
    // untouched.
    if (!(world.*records)(list.data(), count))
        return false;
    for (int i = 0; i < count; ++i)
        unpack(list[size_t(i)].c, out[i]);
    return true;
}

// Colour lists as a one-row bitmap of 16-bit pixels.
template <typename In, typename Out>
static bool matchByBitmap(const qmrk_ColorWorld_OSX& world,
                          bool (qmrk_ColorWorld_OSX::*row)(void*, quint32, void*, quint32, int) const,
                          const In* in, quint32 inSpace, Out* out, quint32 outSpace, bool inPlace,
                          int count)
{
    if (!world.isValid() || count <= 0 || count > kMaxColors || !in || !out)
        return false;
    constexpr int ni = componentsOf<In>(), no = componentsOf<Out>();
    // The two sides can have different strides: two Lab colours going to cmyk need 6 source and 8
    // destination values, and the second result starts at index 4. In place, dst stays empty.
    std::vector<quint16> src(size_t(count) * ni), dst(inPlace ? 0 : size_t(count) * no);
    for (int i = 0; i < count; ++i)
        pack(in[i], src.data() + size_t(i) * ni);
    if (!(world.*row)(src.data(), inSpace, inPlace ? nullptr : dst.data(), outSpace, count))
        return false;
    // In place, the results lie in the source buffer and are read with the output stride, so this
    // mode needs equal component counts on both sides. Only the rgb to rgb overload uses it.
    const quint16* result = inPlace ? src.data() : dst.data();
    for (int i = 0; i < count; ++i)
        unpack(result + size_t(i) * no, out[i]);
    return true;
}

bool qmrk_ColorWorld_OSX::matchColors(rgbColor* colors, int count) const
{
    // Passing the same array as input and output works because matchByBitmap() packs the whole
    // list before it writes a result.
    return matchColors(colors, colors, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const rgbColor* in, rgbColor* out, int count) const
{
    return matchByBitmap(*this, &qmrk_ColorWorld_OSX::matchRow, in, csRGB48LSpace, out,
                         csRGB48LSpace, true, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const rgbColor* in, XYZColor* out, int count) const
{
    // The private matchRecords() is passed as a member pointer because the free template could not
    // name it itself. No space codes go along, so the world alone decides how the components are
    // read.
    return matchByRecords(*this, &qmrk_ColorWorld_OSX::matchRecords, in, out, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const cmykColor* in, XYZColor* out, int count) const
{
    return matchByRecords(*this, &qmrk_ColorWorld_OSX::matchRecords, in, out, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const XYZColor* in, rgbColor* out, int count) const
{
    return matchByRecords(*this, &qmrk_ColorWorld_OSX::matchRecords, in, out, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const XYZColor* in, cmykColor* out, int count) const
{
    return matchByRecords(*this, &qmrk_ColorWorld_OSX::matchRecords, in, out, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const rgbColor* in, LabColor* out, int count) const
{
    return matchByBitmap(*this, &qmrk_ColorWorld_OSX::matchRow, in, csRGB48LSpace, out,
                         csLab48LSpace, false, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const cmykColor* in, LabColor* out, int count) const
{
    return matchByBitmap(*this, &qmrk_ColorWorld_OSX::matchRow, in, csCMYK64LSpace, out,
                         csLab48LSpace, false, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const LabColor* in, rgbColor* out, int count) const
{
    return matchByBitmap(*this, &qmrk_ColorWorld_OSX::matchRow, in, csLab48LSpace, out,
                         csRGB48LSpace, false, count);
}

bool qmrk_ColorWorld_OSX::matchColors(const LabColor* in, cmykColor* out, int count) const
{
    return matchByBitmap(*this, &qmrk_ColorWorld_OSX::matchRow, in, csLab48LSpace, out,
                         csCMYK64LSpace, false, count);
}

bool qmrk_ColorWorld_OSX::matchImage(const qmrk_ColorImageIF& source,
                                     qmrk_ColorImageIF& destination) const
{
    if (!isValid() || source.width() != destination.width() || source.height() != destination.height())
        return false;
    const int width = source.width();
    // Images without pixels succeed with no platform call, but only after the validity and size
    // tests above have passed.
    if (source.height() <= 0 || width <= 0)
        return true;
    const int sb = source.bytesPerChannel(), db = destination.bytesPerChannel();
    const quint32 srcSpace = convertColorSpace(source.colorSpace(), sb);
    // Besides a non-zero code, the platform's pixel size must equal the packed size: three
    // channels of two bytes make 8 * 2 * 3 = 48 bits. An extra channel beyond those of the space
    // therefore makes the match fail.
    const quint32 dstSpace = convertColorSpace(destination.colorSpace(), db);
    // Checked before the first row, so a layout the platform cannot take writes nothing.
    if (!srcSpace || !dstSpace
        || ColorSyncMatchWorld::bitmapPixelSize(srcSpace) != 8 * sb * source.channels()
        || ColorSyncMatchWorld::bitmapPixelSize(dstSpace) != 8 * db * destination.channels())
        return false;

    // One packed row per side: the row copies repack any layout and rescale any depth (12-bit
    // data reach the platform in the 16-bit range and come back in the destination's).
    std::vector<uchar> srcBuf(size_t(width) * source.channels() * sb);
    std::vector<uchar> dstBuf(size_t(width) * destination.channels() * db);
    // The row image and the bitmap below refer to the same buffer, which is how copied pixels
    // reach the platform, so the vectors must not be resized while the loop runs.
    std::unique_ptr<qmrk_ColorImageIF> srcRow(qmrk_ColorImageIF::createColorImage(
        srcBuf.data(), width, 1, source.colorSpace(), 8 * sb, source.channels(), 0, false));
    std::unique_ptr<qmrk_ColorImageIF> dstRow(qmrk_ColorImageIF::createColorImage(
        dstBuf.data(), width, 1, destination.colorSpace(), 8 * db, destination.channels(), 0, false));

    ColorSyncBitmap s;
    s.image = srcBuf.data();
    s.width = width;
    s.height = 1;
    // Strides come from the row image, so the bitmap describes the layout that copyRowFrom()
    // fills. The column offset is in bytes, hence the factor 8. Both descriptors are reused
    // unchanged for each row.
    s.rowBytes = int(srcRow->rowOffset());
    s.pixelSize = int(8 * srcRow->columnOffset());
    s.space = srcSpace;
    ColorSyncBitmap d = s;
    d.image = dstBuf.data();
    d.rowBytes = int(dstRow->rowOffset());
    d.pixelSize = int(8 * dstRow->columnOffset());
    d.space = dstSpace;

    // Each source row is copied out before the same row of the destination is written, which lets
    // both be one image. If row i fails, rows 0 to i - 1 have already been converted in the
    // destination.
    for (int i = 0; i < source.height(); ++i) {
        if (!srcRow->copyRowFrom(source, i, 0, false))
            return false;
        int status;
        {
            // The inner block ends the lock before the result is copied back, so other threads can
            // use their worlds meanwhile.
            Lock lock;
            status = m_world->matchBitmap(s, &d);
        }
        if (status != 0 || !destination.copyRowFrom(*dstRow, 0, i, false))
            return false;
    }
    return true;
}
