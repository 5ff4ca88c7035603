#pragma once
// The match world over the platform's world layer (src/platform/ColorSyncMatchWorld, LittleCMS on
// Linux), and the process-wide mutex that serialises every platform world call: creation,
// disposal, colour-list and bitmap matching, each under the lock for that one call only. Value
// encoding, decoding and the row copies of image matching run outside it; image matching takes
// it once per row, so other threads' calls interleave between rows.

#include "qmrk_ColorWorldIF.h"

#include "platform/ColorSyncMatchWorld.h"

#include <QMutex>
#include <QtGlobal>

#include <memory>

class qmrk_ColorProfile_OSX;

class qmrk_ColorWorld : public qmrk_ColorWorldIF
{
public:
    static QMutex sMutex;

    static qmrk_ColorWorldIF* createMatchWorld(const qmrk_ColorProfileIF* source,
                                               const qmrk_ColorProfileIF* destination,
                                               eRenderingIntent intent);
    static QMutex* mutex() { return &sMutex; }

    // How often the world mutex has been taken since start (a diagnostic: it is taken once per
    // world call and once per image row).
    static quint64 lockCount();

    // The 16-bit encodings of the platform worlds, with round(v) = floor(v + 0.5). Values outside
    // a component's range are clamped to it (a* 128 becomes 65535, not 0; rgb 1.001 stays 65535).
    static quint16 encodeUnit(double v);   // rgb, cmyk: 0..1
    static double decodeUnit(quint16 u);
    static quint16 encodeXYZ(double v);    // 0..100, 32768 = 100
    static double decodeXYZ(quint16 u);
    static quint16 encodeL(double L);      // 0..100
    static double decodeL(quint16 u);
    static quint16 encodeAB(double ab);    // -128..128, 32768 = 0
    static double decodeAB(quint16 u);

protected:
    // Holds sMutex for one platform call and counts it.
    class Lock
    {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };
};

class qmrk_ColorWorld_OSX : public qmrk_ColorWorld
{
public:
    qmrk_ColorWorld_OSX(const qmrk_ColorProfile_OSX* source, const qmrk_ColorProfile_OSX* destination,
                        eRenderingIntent intent);
    ~qmrk_ColorWorld_OSX() override;

    bool isValid() const override;
    bool matchColors(rgbColor* colors, int count) const override;
    bool matchColors(const rgbColor* in, rgbColor* out, int count) const override;
    bool matchColors(const rgbColor* in, XYZColor* out, int count) const override;
    bool matchColors(const cmykColor* in, XYZColor* out, int count) const override;
    bool matchColors(const XYZColor* in, rgbColor* out, int count) const override;
    bool matchColors(const XYZColor* in, cmykColor* out, int count) const override;
    bool matchColors(const rgbColor* in, LabColor* out, int count) const override;
    bool matchColors(const cmykColor* in, LabColor* out, int count) const override;
    bool matchColors(const LabColor* in, rgbColor* out, int count) const override;
    bool matchColors(const LabColor* in, cmykColor* out, int count) const override;
    bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination) const override;

    // The platform's bitmap colour-space code of an image space at 1 or 2 bytes per channel
    // (0: none, which the platform refuses).
    static quint32 convertColorSpace(quint32 colorSpace, int bytesPerChannel);
    static vx_platform::ColorSyncMatchWorld::Intent convertRenderingIntent(int intent);

private:
    using WorldRef = std::unique_ptr<vx_platform::ColorSyncMatchWorld>;
    static bool createWorldRef(WorldRef* world, const vx_platform::ColorSyncProfile* source,
                               const vx_platform::ColorSyncProfile* destination, int intent);
    static void disposeWorldRef(WorldRef* world);
    // Colour lists through the platform's colour records (three or four components each).
    bool matchRecords(vx_platform::ColorSyncColor* records, int count) const;
    // A one-row bitmap of count 16-bit pixels; dst null converts src in place.
    bool matchRow(void* src, quint32 srcSpace, void* dst, quint32 dstSpace, int count) const;

    WorldRef m_world;
};
