#include "ColorSyncMatchWorld.h"

#include "ColorSyncProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vx_platform {

namespace {

// How a bitmap's samples reach LittleCMS.
enum class Conversion {
    Native,   // LittleCMS's encoding is ours
    LabAB,    // 16-bit Lab: L* as it is, a*, b* rescaled between 256 and 257 codes per unit
    XYZDouble // 16-bit XYZ: 1.15 fixed point to and from doubles
};

struct BitmapFormat
{
    quint32 code;
    quint32 iccSpace;
    int channels;
    int bytesPerSample;  // as stored in the bitmap
    cmsUInt32Number lcmsType;
    Conversion conversion;
};

constexpr cmsUInt32Number mchType(int n)
{
    return COLORSPACE_SH(PT_MCH1 + n - 1) | CHANNELS_SH(n) | BYTES_SH(1);
}

const BitmapFormat kFormats[] = {
    {csRGB24Space, cmsSigRgbData, 3, 1, TYPE_RGB_8, Conversion::Native},
    {csRGB48LSpace, cmsSigRgbData, 3, 2, TYPE_RGB_16, Conversion::Native},
    {csLab24Space, cmsSigLabData, 3, 1, TYPE_Lab_8, Conversion::Native},
    {csLab48LSpace, cmsSigLabData, 3, 2, TYPE_Lab_16, Conversion::LabAB},
    {csXYZ48LSpace, cmsSigXYZData, 3, 2, TYPE_XYZ_DBL, Conversion::XYZDouble},
    {csCMYK32Space, cmsSigCmykData, 4, 1, TYPE_CMYK_8, Conversion::Native},
    {csCMYK64LSpace, cmsSigCmykData, 4, 2, TYPE_CMYK_16, Conversion::Native},
    {csGray8Space, cmsSigGrayData, 1, 1, TYPE_GRAY_8, Conversion::Native},
    {csGray16LSpace, cmsSigGrayData, 1, 2, TYPE_GRAY_16, Conversion::Native},
    {csMCFive8Space, cmsSigMCH5Data, 5, 1, mchType(5), Conversion::Native},
    {csMCSix8Space, cmsSigMCH6Data, 6, 1, mchType(6), Conversion::Native},
    {csMCSeven8Space, cmsSigMCH7Data, 7, 1, mchType(7), Conversion::Native},
    {csMCEight8Space, cmsSigMCH8Data, 8, 1, mchType(8), Conversion::Native},
};
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));
static_assert(kFormatCount + 1 <= ColorSyncMatchWorld::kFormatKinds, "cache too small");

// Kind 0 is the double-precision form of the colour lists; bitmap formats follow.
int bitmapKind(quint32 code)
{
    for (int i = 0; i < kFormatCount; ++i)
        if (kFormats[i].code == code)
            return i + 1;
    return -1;
}

// The n-colour spaces under both of their ICC names.
quint32 canonicalSpace(quint32 s)
{
    switch (s) {
    case cmsSig5colorData: return cmsSigMCH5Data;
    case cmsSig6colorData: return cmsSigMCH6Data;
    case cmsSig7colorData: return cmsSigMCH7Data;
    case cmsSig8colorData: return cmsSigMCH8Data;
    default: return s;
    }
}

// The double-precision pixel type of a colour space (ink spaces are 0..100 in LittleCMS).
cmsUInt32Number doubleType(quint32 space)
{
    const int pt = _cmsLCMScolorSpace(cmsColorSpaceSignature(space));
    const cmsUInt32Number n = cmsChannelsOf(cmsColorSpaceSignature(space));
    if (pt <= 0 || n == 0 || n > 15)
        return 0;
    return FLOAT_SH(1) | COLORSPACE_SH(cmsUInt32Number(pt)) | CHANNELS_SH(n) | BYTES_SH(0);
}

// Components of a colour record per space.
int recordComponents(quint32 space)
{
    switch (space) {
    case cmsSigRgbData: case cmsSigLabData: case cmsSigXYZData: case cmsSigCmyData: return 3;
    case cmsSigCmykData: return 4;
    case cmsSigGrayData: return 1;
    default: return 0;
    }
}

inline quint16 encode16(double v)
{
    // floor(v + 0.5), held in the component's range (NaN counts as 0).
    const double r = std::floor(v + 0.5);
    return r > 0.0 ? quint16(std::min(r, 65535.0)) : 0;
}

void decodeRecord(quint32 space, const ColorSyncColor& c, double* v)
{
    switch (space) {
    case cmsSigRgbData:
    case cmsSigGrayData:
        for (int k = 0; k < 3; ++k)
            v[k] = c.c[k] / 65535.0;
        break;
    case cmsSigCmykData:
    case cmsSigCmyData:
        for (int k = 0; k < 4; ++k)
            v[k] = c.c[k] / 65535.0 * 100.0;
        break;
    case cmsSigXYZData:
        for (int k = 0; k < 3; ++k)
            v[k] = c.c[k] / 32768.0;
        break;
    case cmsSigLabData:
        v[0] = c.c[0] * 100.0 / 65535.0;
        v[1] = (c.c[1] - 32768.0) / 256.0;
        v[2] = (c.c[2] - 32768.0) / 256.0;
        break;
    default:
        break;
    }
}

void encodeRecord(quint32 space, const double* v, ColorSyncColor& c)
{
    c = ColorSyncColor();
    switch (space) {
    case cmsSigRgbData:
        for (int k = 0; k < 3; ++k)
            c.c[k] = encode16(v[k] * 65535.0);
        break;
    case cmsSigGrayData:
        c.c[0] = encode16(v[0] * 65535.0);
        break;
    case cmsSigCmykData:
        for (int k = 0; k < 4; ++k)
            c.c[k] = encode16(v[k] / 100.0 * 65535.0);
        break;
    case cmsSigCmyData:
        for (int k = 0; k < 3; ++k)
            c.c[k] = encode16(v[k] / 100.0 * 65535.0);
        break;
    case cmsSigXYZData:
        for (int k = 0; k < 3; ++k)
            c.c[k] = encode16(v[k] * 32768.0);
        break;
    case cmsSigLabData:
        c.c[0] = encode16(v[0] / 100.0 * 65535.0);
        c.c[1] = encode16(v[1] * 256.0 + 32768.0);
        c.c[2] = encode16(v[2] * 256.0 + 32768.0);
        break;
    default:
        break;
    }
}

inline quint16 load16(const uchar* p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void store16(uchar* p, quint16 v)
{
    std::memcpy(p, &v, 2);
}

// a*, b* between our 16-bit form (256 v + 32768) and LittleCMS's version-4 form
// (257 (v + 128)); L* is 100 = 65535 in both. Rounded as floor(v + 0.5) in integers:
// floor(a / b + 1/2) = floor((2a + b) / 2b). LittleCMS's own reader of version-2 16-bit Lab is
// not used: it widens a sample x as (x << 8 | x) >> 8, which loses x's low byte, so L* would be
// off by up to 100 / 255 (70 read as 69.80) and a*, b* by up to half a unit.
inline quint16 abToV4(quint32 v)
{
    return quint16(std::min<quint64>((2ull * v * 257u + 256u) / (2ull * 256u), 65535u));
}

inline quint16 abFromV4(quint32 v)
{
    return quint16((2ull * v * 256u + 257u) / (2ull * 257u));
}

// One pixel of 16-bit Lab, L* copied, a* and b* through the given rescaling.
inline void convertLab(const uchar* in, uchar* out, quint16 (*ab)(quint32))
{
    std::memmove(out, in, 2);
    store16(out + 2, ab(load16(in + 2)));
    store16(out + 4, ab(load16(in + 4)));
}

// LittleCMS's bytes per pixel of a format's transform type.
int lcmsPixelBytes(const BitmapFormat& f)
{
    return f.conversion == Conversion::XYZDouble ? f.channels * 8 : f.channels * f.bytesPerSample;
}

// One row of ColorSync samples into LittleCMS's form.
void toLcms(const BitmapFormat& f, const uchar* in, uchar* out, int width)
{
    if (f.conversion == Conversion::LabAB) {
        for (int i = 0; i < width; ++i, in += 6, out += 6)
            convertLab(in, out, abToV4);
    } else if (f.conversion == Conversion::XYZDouble) {
        auto* d = reinterpret_cast<double*>(out);
        for (int i = 0; i < width * 3; ++i, in += 2)
            d[i] = load16(in) / 32768.0;
    }
}

// One row of LittleCMS's output into ColorSync samples.
void fromLcms(const BitmapFormat& f, const uchar* in, uchar* out, int width)
{
    if (f.conversion == Conversion::LabAB) {
        for (int i = 0; i < width; ++i, in += 6, out += 6)
            convertLab(in, out, abFromV4);
    } else if (f.conversion == Conversion::XYZDouble) {
        const auto* d = reinterpret_cast<const double*>(in);
        for (int i = 0; i < width * 3; ++i, out += 2)
            store16(out, encode16(d[i] * 32768.0));
    } else {
        std::memcpy(out, in, size_t(width) * size_t(lcmsPixelBytes(f)));
    }
}

} // namespace

int ColorSyncMatchWorld::bitmapPixelSize(quint32 space)
{
    const int kind = bitmapKind(space);
    return kind > 0 ? kFormats[kind - 1].channels * kFormats[kind - 1].bytesPerSample * 8 : 0;
}

quint32 ColorSyncMatchWorld::bitmapColorSpace(quint32 space)
{
    const int kind = bitmapKind(space);
    return kind > 0 ? kFormats[kind - 1].iccSpace : 0;
}

std::unique_ptr<ColorSyncMatchWorld> ColorSyncMatchWorld::concatColorWorld(
    const ColorSyncProfile& source, const ColorSyncProfile& destination, quint32 intent, int* status)
{
    auto fail = [status](int s) {
        if (status)
            *status = s;
        return std::unique_ptr<ColorSyncMatchWorld>();
    };
    std::unique_ptr<ColorSyncMatchWorld> world(new ColorSyncMatchWorld());
    world->m_intent = intent <= AbsoluteColorimetric ? intent : Perceptual;
    // Own handles: the world may outlive the profile objects it was made from, and makes
    // further transforms on first use.
    const QByteArray& s = source.bytes();
    const QByteArray& d = destination.bytes();
    if (s.isEmpty() || d.isEmpty())
        return fail(csWorldParamErr);
    world->m_source = cmsOpenProfileFromMem(s.constData(), cmsUInt32Number(s.size()));
    world->m_destination = cmsOpenProfileFromMem(d.constData(), cmsUInt32Number(d.size()));
    if (!world->m_source || !world->m_destination)
        return fail(csWorldEngineError);
    world->m_sourceSpace = canonicalSpace(cmsGetColorSpace(world->m_source));
    world->m_destinationSpace = canonicalSpace(cmsGetColorSpace(world->m_destination));
    // The pair must make a transform, as ColorSync refuses a pair it cannot concatenate.
    if (!world->transform(0, 0))
        return fail(csWorldEngineError);
    if (status)
        *status = csWorldNoErr;
    return world;
}

std::unique_ptr<ColorSyncMatchWorld> ColorSyncMatchWorld::concatColorWorld(
    const ColorSyncProfile* const* profiles, int count, int* status)
{
    auto fail = [status](int s) {
        if (status)
            *status = s;
        return std::unique_ptr<ColorSyncMatchWorld>();
    };
    if (!profiles || count < 2 || count > 4)
        return fail(csWorldParamErr);
    for (int i = 0; i < count; ++i)
        if (!profiles[i] || profiles[i]->bytes().isEmpty())
            return fail(csWorldParamErr);
    std::unique_ptr<ColorSyncMatchWorld> world(new ColorSyncMatchWorld());
    auto isPcs = [](quint32 s) { return s == cmsSigLabData || s == cmsSigXYZData; };
    auto append = [&world](const ColorSyncProfile* p) {
        const QByteArray& b = p->bytes();
        void* h = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
        if (!h || world->m_chainLength >= kMaxChain) {
            if (h)
                cmsCloseProfile(h);
            return false;
        }
        const quint32 intent = p->header().renderingIntent;
        world->m_chainIntents[world->m_chainLength] = intent <= AbsoluteColorimetric ? intent : Perceptual;
        world->m_chain[world->m_chainLength++] = h;
        return true;
    };
    // Follows the colour space along the set the way LittleCMS will: a profile meets either its
    // device space (it is used as an input) or the connection space (used as an output).
    quint32 current = 0;
    for (int i = 0; i < count; ++i) {
        const ColorSyncHeader h = profiles[i]->header();
        const bool abstract = h.profileClass == cmsSigAbstractClass;
        if (i > 0 && !isPcs(current) && canonicalSpace(h.dataColorSpace) != current) {
            // The previous profile left device values this one does not take: back through it.
            const ColorSyncHeader prev = profiles[i - 1]->header();
            if (prev.profileClass == cmsSigAbstractClass || prev.profileClass == cmsSigLinkClass
                || !append(profiles[i - 1]))
                return fail(csWorldEngineError);
            current = prev.pcs;
        }
        if (!append(profiles[i]))
            return fail(csWorldEngineError);
        if (h.profileClass == cmsSigLinkClass)
            current = canonicalSpace(h.pcs);
        else if (i == 0 || abstract || !isPcs(current))
            current = h.pcs;
        else
            current = canonicalSpace(h.dataColorSpace);
    }
    world->m_source = cmsOpenProfileFromMem(profiles[0]->bytes().constData(),
                                            cmsUInt32Number(profiles[0]->bytes().size()));
    world->m_destination = cmsOpenProfileFromMem(profiles[count - 1]->bytes().constData(),
                                                 cmsUInt32Number(profiles[count - 1]->bytes().size()));
    if (!world->m_source || !world->m_destination)
        return fail(csWorldEngineError);
    world->m_intent = world->m_chainIntents[0];
    world->m_sourceSpace = canonicalSpace(cmsGetColorSpace(world->m_source));
    // The world ends where the chain does: in the last profile's device space, or in the
    // connection space when it is used as an input or is abstract.
    world->m_destinationSpace = current;
    if (!world->transform(0, 0))
        return fail(csWorldEngineError);
    if (status)
        *status = csWorldNoErr;
    return world;
}

ColorSyncMatchWorld::~ColorSyncMatchWorld()
{
    for (int i = 0; i < m_chainLength; ++i)
        cmsCloseProfile(m_chain[i]);
    for (auto& row : m_transforms)
        for (auto& slot : row)
            if (void* t = slot.load())
                cmsDeleteTransform(t);
    if (m_source)
        cmsCloseProfile(m_source);
    if (m_destination)
        cmsCloseProfile(m_destination);
}

void* ColorSyncMatchWorld::transform(int inKind, int outKind) const
{
    std::atomic<void*>& slot = m_transforms[inKind][outKind];
    if (void* t = slot.load(std::memory_order_acquire))
        return t;
    std::lock_guard<std::mutex> lock(m_buildMutex);
    if (void* t = slot.load(std::memory_order_relaxed))
        return t;
    const cmsUInt32Number inType =
        inKind == 0 ? doubleType(m_sourceSpace) : kFormats[inKind - 1].lcmsType;
    const cmsUInt32Number outType =
        outKind == 0 ? doubleType(m_destinationSpace) : kFormats[outKind - 1].lcmsType;
    if (!inType || !outType)
        return nullptr;
    // Best quality: the finest precalculated grid LittleCMS offers. From Lab or XYZ no grid at
    // all: white (a* = b* = 0) falls between the grid nodes of the Lab encoding, and interpolating
    // there across the clipped edge of the device gamut costs up to half a delta E at white.
    const bool pcsInput = m_sourceSpace == cmsSigLabData || m_sourceSpace == cmsSigXYZData;
    const cmsUInt32Number flags = pcsInput ? cmsFLAGS_NOOPTIMIZE : cmsFLAGS_HIGHRESPRECALC;
    cmsHTRANSFORM t = nullptr;
    if (m_chainLength > 0) {
        cmsHPROFILE chain[kMaxChain];
        cmsUInt32Number intents[kMaxChain];
        std::copy(m_chain, m_chain + kMaxChain, chain);
        std::copy(m_chainIntents, m_chainIntents + kMaxChain, intents);
        cmsBool bpc[kMaxChain] = {};
        cmsFloat64Number adaptation[kMaxChain];
        std::fill(adaptation, adaptation + kMaxChain, 1.0);
        t = cmsCreateExtendedTransform(nullptr, cmsUInt32Number(m_chainLength), chain, bpc, intents,
                                       adaptation, nullptr, 0, inType, outType, flags);
    } else {
        t = cmsCreateTransform(m_source, inType, m_destination, outType, m_intent, flags);
    }
    slot.store(t, std::memory_order_release);
    return t;
}

int ColorSyncMatchWorld::matchColors(ColorSyncColor* colors, quint32 count) const
{
    if (!colors || count == 0)
        return csWorldParamErr;
    const int inN = recordComponents(m_sourceSpace);
    const int outN = recordComponents(m_destinationSpace);
    if (!inN || !outN)
        return csWorldInvalidSpace;
    void* xf = transform(0, 0);
    if (!xf)
        return csWorldEngineError;
    const int inC = int(cmsChannelsOf(cmsColorSpaceSignature(m_sourceSpace)));
    const int outC = int(cmsChannelsOf(cmsColorSpaceSignature(m_destinationSpace)));
    std::vector<double> in, out;
    try {
        in.resize(size_t(count) * size_t(inC));
        out.resize(size_t(count) * size_t(outC));
    } catch (...) {
        return csWorldMemFullErr;
    }
    double v[4];
    for (quint32 i = 0; i < count; ++i) {
        decodeRecord(m_sourceSpace, colors[i], v);
        std::copy(v, v + inC, in.begin() + i * inC);
    }
    cmsDoTransform(xf, in.data(), out.data(), count);
    for (quint32 i = 0; i < count; ++i)
        encodeRecord(m_destinationSpace, out.data() + size_t(i) * outC, colors[i]);
    return csWorldNoErr;
}

int ColorSyncMatchWorld::matchBitmap(const ColorSyncBitmap& source,
                                     const ColorSyncBitmap* destination) const
{
    const ColorSyncBitmap& dst = destination ? *destination : source;
    const int inKind = bitmapKind(source.space);
    const int outKind = bitmapKind(dst.space);
    if (inKind < 0 || outKind < 0)
        return csWorldInvalidSpace;
    const BitmapFormat& fi = kFormats[inKind - 1];
    const BitmapFormat& fo = kFormats[outKind - 1];
    auto validBitmap = [](const ColorSyncBitmap& b, const BitmapFormat& f) {
        const qint64 pixelBytes = qint64(f.channels) * f.bytesPerSample;
        return b.image && b.width > 0 && b.height > 0 && b.pixelSize == pixelBytes * 8
            && b.rowBytes > 0 && qint64(b.rowBytes) >= qint64(b.width) * pixelBytes;
    };
    if (!validBitmap(source, fi) || !validBitmap(dst, fo) || dst.width != source.width
        || dst.height != source.height)
        return csWorldParamErr;
    if (fi.iccSpace != m_sourceSpace || fo.iccSpace != m_destinationSpace)
        return csWorldInvalidSpace;
    void* xf = transform(inKind, outKind);
    if (!xf)
        return csWorldEngineError;

    const int width = source.width;
    const bool inPlace = dst.image == source.image;
    const bool convertIn = fi.conversion != Conversion::Native;
    // Straight into the destination row, unless the transform's output needs room of another
    // size (doubles) or would overwrite its own input; 16-bit Lab gets its a*, b* rescaled there.
    const bool directOut = fo.conversion != Conversion::XYZDouble && !inPlace;
    std::vector<uchar> inRow, outRow;
    try {
        if (convertIn)
            inRow.resize(size_t(width) * size_t(lcmsPixelBytes(fi)));
        if (!directOut)
            outRow.resize(size_t(width) * size_t(lcmsPixelBytes(fo)));
    } catch (...) {
        return csWorldMemFullErr;
    }
    for (qint32 r = 0; r < source.height; ++r) {
        const uchar* s = static_cast<const uchar*>(source.image) + qint64(r) * source.rowBytes;
        uchar* d = static_cast<uchar*>(dst.image) + qint64(r) * dst.rowBytes;
        const uchar* in = s;
        if (convertIn) {
            toLcms(fi, s, inRow.data(), width);
            in = inRow.data();
        }
        if (directOut) {
            cmsDoTransform(xf, in, d, cmsUInt32Number(width));
            if (fo.conversion == Conversion::LabAB)
                for (int i = 0; i < width; ++i)
                    convertLab(d + 6 * i, d + 6 * i, abFromV4);
        } else {
            cmsDoTransform(xf, in, outRow.data(), cmsUInt32Number(width));
            fromLcms(fo, outRow.data(), d, width);
        }
    }
    return csWorldNoErr;
}

} // namespace vx_platform
