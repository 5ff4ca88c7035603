#pragma once
// Match worlds: compiled colour transforms from one ICC profile to another for one rendering
// intent (the source's device-to-PCS tables, then the destination's PCS-to-device tables). They
// convert the colour value types and the image buffers of the system to and from the platform's
// 16-bit encodings; every platform world call of the process is serialised by one mutex.
//
// Which colours a world accepts and delivers is fixed by its profiles' data colour spaces; the
// caller picks the overload that fits. Every match operation is const and true on success; on
// failure colour outputs are untouched.

#include "ColorScience/qmrk_ColorimetryIF.h"

class QMutex;
class qmrk_ColorImageIF;
class qmrk_ColorProfileIF;

class qmrk_ColorWorldIF
{
public:
    using rgbColor = qmrk_ColorimetryIF::rgbColor;
    using cmykColor = qmrk_ColorimetryIF::cmykColor;
    using XYZColor = qmrk_ColorimetryIF::XYZColor;
    using LabColor = qmrk_ColorimetryIF::LabColor;

    enum eRenderingIntent {
        eRenderingIntent_Perceptual = 0,
        eRenderingIntent_RelativeColorimetric = 1,
        eRenderingIntent_Saturation = 2,
        eRenderingIntent_AbsoluteColorimetric = 3,
        // Relative colorimetric with black-point compensation: realised by the colour match with
        // two relative worlds; no world is built for it.
        eRenderingIntent_RelativeColorimetricBPC = 4,
    };

    virtual ~qmrk_ColorWorldIF() = default;

    virtual bool isValid() const = 0;
    virtual bool matchColors(rgbColor* colors, int count) const = 0;
    virtual bool matchColors(const rgbColor* in, rgbColor* out, int count) const = 0;
    virtual bool matchColors(const rgbColor* in, XYZColor* out, int count) const = 0;
    virtual bool matchColors(const cmykColor* in, XYZColor* out, int count) const = 0;
    virtual bool matchColors(const XYZColor* in, rgbColor* out, int count) const = 0;
    virtual bool matchColors(const XYZColor* in, cmykColor* out, int count) const = 0;
    virtual bool matchColors(const rgbColor* in, LabColor* out, int count) const = 0;
    virtual bool matchColors(const cmykColor* in, LabColor* out, int count) const = 0;
    virtual bool matchColors(const LabColor* in, rgbColor* out, int count) const = 0;
    virtual bool matchColors(const LabColor* in, cmykColor* out, int count) const = 0;
    // Row by row through one-row buffers (any layout and depth in, any out); images of equal size.
    // Source and destination may be the same image.
    virtual bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination) const = 0;

    // A new world (the caller deletes it), or null: for intent 4, for a profile that is missing
    // or not an ICC profile, and when the platform refuses the pair.
    static qmrk_ColorWorldIF* createMatchWorld(const qmrk_ColorProfileIF* source,
                                               const qmrk_ColorProfileIF* destination,
                                               eRenderingIntent intent);
    // The process-wide world mutex; only the worlds lock it.
    static QMutex* mutex();
};
