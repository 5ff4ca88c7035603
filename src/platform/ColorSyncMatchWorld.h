// Match worlds: colour lists and bitmaps converted from one profile's space into another's, over
// LittleCMS 2 transforms (cmsCreateTransform).
//
// A world is a two-profile transform for one rendering intent at best quality: the source
// profile's device-to-PCS tables followed by the destination's PCS-to-device tables. It speaks
// the colour layer's own encodings, which our code converts to and from what LittleCMS expects
// instead of assuming that the two agree:
//   rgb, cmyk, gray   0..65535 for 0..1 (16-bit), 0..255 (8-bit)
//   XYZ               1.15 fixed point, 32768 = 1.0
//   Lab               L* 0..65535 for 0..100; a*, b* = (u - 32768) / 256 (16-bit);
//                     L* 0..255 for 0..100, a*, b* = u - 128 (8-bit)
// Colour lists are converted through double-precision transforms; bitmaps through 8- and 16-bit
// transforms (16-bit Lab through LittleCMS's version-4 encoding, whose L* is ours and whose a*, b*
// we rescale; 16-bit XYZ through doubles). The 16-bit bitmap spaces are little-endian, which is
// the byte order of our image buffers on the machines we build for.
//
// A world keeps its own handles to both profiles and makes the transform of a pair of encodings on
// first use. It is immutable otherwise, and its calls may come from several threads; the colour
// library serialises them all through qmrk_ColorWorld's mutex, so this layer takes no lock of its
// own.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

namespace vx_platform {

class ColorSyncProfile;

// The 8-byte colour record of matchColors: up to four 16-bit components in the space's encoding.
struct ColorSyncColor
{
    quint16 c[4] = {0, 0, 0, 0};
};

// A bitmap as matchBitmap reads and writes it. pixelSize is in bits; the pixels are interleaved.
struct ColorSyncBitmap
{
    void* image = nullptr;
    qint32 width = 0;
    qint32 height = 0;
    qint32 rowBytes = 0;
    qint32 pixelSize = 0;
    quint32 space = 0;
    quint32 user1 = 0;
    quint32 user2 = 0;
};

// The bitmap colour-space codes: the ICC space and the sample layout of a bitmap's pixels.
enum ColorSyncBitmapSpace : quint32 {
    csNoSpace = 0,
    csRGB24Space = 0x2101,
    csRGB48LSpace = 0x6901,
    csLab24Space = 0x2108,
    csLab48LSpace = 0x6908,
    csXYZ24Space = 0x2106,
    csXYZ48LSpace = 0x6906,
    csCMYK32Space = 0x0802,
    csCMYK64LSpace = 0x6A02,
    csGray8Space = 0x280A,
    csGray16LSpace = 0x400A,
    csMCFive8Space = 0x2211,
    csMCSix8Space = 0x2312,
    csMCSeven8Space = 0x2413,
    csMCEight8Space = 0x2514,
};

// Status values of the world calls: 0 success, a negative code for each kind of failure.
enum ColorSyncWorldStatus : int {
    csWorldNoErr = 0,
    csWorldParamErr = -50,          // a null or meaningless argument
    csWorldMemFullErr = -108,       // an allocation failed
    csWorldInvalidSpace = -4210,    // a bitmap space without a code, or one the world's profile
                                    // does not have
    csWorldEngineError = -4211,     // LittleCMS refused the profiles or the formats
};

class ColorSyncMatchWorld
{
public:
    enum Intent : quint32 { Perceptual = 0, RelativeColorimetric = 1, Saturation = 2,
                            AbsoluteColorimetric = 3 };

    // A world from source to destination. Null with *status set when LittleCMS cannot make a
    // transform from the pair.
    static std::unique_ptr<ColorSyncMatchWorld> concatColorWorld(const ColorSyncProfile& source,
                                                                 const ColorSyncProfile& destination,
                                                                 quint32 intent, int* status = nullptr);
    // A world over a concatenation set of two to four profiles: each profile's tables are those
    // of the rendering intent in its own header, and a device profile between two others is
    // passed through (into its device space and back to the connection space) where the next
    // profile takes no device values. Null with *status set for fewer than two or more than four
    // profiles, or when LittleCMS cannot chain them.
    static std::unique_ptr<ColorSyncMatchWorld> concatColorWorld(const ColorSyncProfile* const* profiles,
                                                                 int count, int* status = nullptr);
    // Frees the world's transforms and its own profile handles.
    ~ColorSyncMatchWorld();
    ColorSyncMatchWorld(const ColorSyncMatchWorld&) = delete;
    ColorSyncMatchWorld& operator=(const ColorSyncMatchWorld&) = delete;

    // Converts count records, in the source's encoding, in place into the destination's. On
    // failure the records are untouched.
    int matchColors(ColorSyncColor* colors, quint32 count) const;
    // Converts the source bitmap into the destination bitmap, or in place when destination is
    // null. On failure nothing is written.
    int matchBitmap(const ColorSyncBitmap& source, const ColorSyncBitmap* destination) const;

    // The ICC data colour spaces of the two ends.
    quint32 sourceSpace() const { return m_sourceSpace; }
    quint32 destinationSpace() const { return m_destinationSpace; }
    quint32 intent() const { return m_intent; }

    // Facts about a bitmap space code: bits per pixel and the ICC colour space; 0 when unknown.
    static int bitmapPixelSize(quint32 space);
    static quint32 bitmapColorSpace(quint32 space);

    // How many encodings a world may pair (the double-precision colour-list form and the bitmap
    // spaces); for the transform cache.
    static constexpr int kFormatKinds = 16;

private:
    ColorSyncMatchWorld() = default;
    void* transform(int inKind, int outKind) const;

    void* m_source = nullptr;       // cmsHPROFILE
    void* m_destination = nullptr;  // cmsHPROFILE
    // A chain's LittleCMS profile list (source and destination included, a passed-through
    // profile twice) with each entry's intent; empty for a two-profile world of one intent.
    static constexpr int kMaxChain = 8;
    void* m_chain[kMaxChain] = {};  // cmsHPROFILE, owned
    quint32 m_chainIntents[kMaxChain] = {};
    int m_chainLength = 0;
    quint32 m_sourceSpace = 0;
    quint32 m_destinationSpace = 0;
    quint32 m_intent = 0;
    mutable std::atomic<void*> m_transforms[kFormatKinds][kFormatKinds] = {};
    // Making a transform reads the profile handles, which LittleCMS does not share between threads.
    mutable std::mutex m_buildMutex;
};

} // namespace vx_platform
