#pragma once
// Two-profile colour matching: colours and images from a source profile to a destination
// profile. A match owns copies of both profiles and of the built-in XYZ profile, builds its match
// worlds lazily, renders camera images (and camera colours) through a DNG camera profile as
// source, and realises the intent "relative colorimetric with black-point compensation" (4) by a
// linear compensation in XYZ between two relative colorimetric worlds.
//
// Matches come from the static factories (never null) and are deleted through this interface.
// Every match operation is const and true on success; outputs are written only by steps that
// succeed. A match has no lock and is used by one thread at a time.

#include "qmrk_ColorProfileIF.h"
#include "qmrk_ColorWorldIF.h"

#include <QString>

class QImage;
class qmrk_ColorImageIF;

class qmrk_ColorMatchIF
{
public:
    using rgbColor = qmrk_ColorimetryIF::rgbColor;
    using cmykColor = qmrk_ColorimetryIF::cmykColor;
    using XYZColor = qmrk_ColorimetryIF::XYZColor;
    using LabColor = qmrk_ColorimetryIF::LabColor;
    using xyzColor = qmrk_ColorimetryIF::xyzColor;
    using eRenderingIntent = qmrk_ColorWorldIF::eRenderingIntent;
    using eTagID = qmrk_ColorProfileIF::eTagID;

    // Black points are the Y of a profile's black in percent (0 ideal black, 100 white).
    static constexpr double c_blackPointComp_auto = -2.0;    // estimate it
    static constexpr double c_blackPointComp_invalid = -1.0; // none

    virtual ~qmrk_ColorMatchIF() = default;

    virtual bool matchColors(rgbColor* colors, int count) const = 0;
    virtual bool matchColors(const rgbColor* in, rgbColor* out, int count) const = 0;
    // chromaticAdaptation removes the source's 'chad', luminance scales by its 'lumi' Y.
    virtual bool matchColors(const rgbColor* in, XYZColor* out, int count, bool chromaticAdaptation,
                             bool luminance) const = 0;
    // chromaticAdaptation applies the destination's 'chad', luminance divides by its 'lumi' Y.
    virtual bool matchColors(const XYZColor* in, rgbColor* out, int count, bool chromaticAdaptation,
                             bool luminance) const = 0;
    virtual bool matchColors(const rgbColor* in, LabColor* out, int count) const = 0;
    virtual bool matchColors(const cmykColor* in, LabColor* out, int count) const = 0;
    virtual bool matchColors(const LabColor* in, rgbColor* out, int count) const = 0;
    virtual bool matchColors(const LabColor* in, cmykColor* out, int count) const = 0;
    // Both QImages are matched as 8-bit RGB (32-bit formats only); the output is detached before
    // it is written. in and out may be the same QImage.
    virtual bool matchImage(const QImage& in, QImage& out) const = 0;
    // factors go to a camera profile's rendering only.
    virtual bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination,
                            const double* factors) const = 0;
    // Each setter makes the new profile first; when that fails nothing changes (false).
    virtual bool setInputProfile(const QString& path) = 0;
    virtual bool setInputProfile(const qmrk_ColorProfileIF* profile) = 0;
    virtual bool setOutputProfile(const QString& path) = 0;
    virtual bool setOutputProfile(const qmrk_ColorProfileIF* profile) = 0;
    virtual void setRenderingIntent(eRenderingIntent intent) = 0;
    // The source profile's colour temperature (a camera profile's interpolation); 0 and no
    // effect without a source profile.
    virtual double temperature() const = 0;
    virtual void setTemperature(double kelvin) = 0;
    // The source profile's shot white (qmrk_ColorProfileIF::setShotWhite); null clears it.
    virtual void setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white) = 0;
    // XYZ tags of the match's own profile copies.
    virtual bool getInputXYZTag(eTagID tag, xyzColor& value) const = 0;
    virtual bool setInputXYZTag(eTagID tag, const xyzColor& value) = 0;
    virtual bool getOutputXYZTag(eTagID tag, xyzColor& value) const = 0;
    virtual bool setOutputXYZTag(eTagID tag, const xyzColor& value) = 0;

    // --- factories (never null; the caller deletes the match) ---
    static qmrk_ColorMatchIF* createColorMatch();
    static qmrk_ColorMatchIF* createColorMatch(const QString& source, const QString& destination,
                                               eRenderingIntent intent,
                                               double sourceBlackPoint = c_blackPointComp_invalid,
                                               double destinationBlackPoint = c_blackPointComp_invalid);
    static qmrk_ColorMatchIF* createColorMatch(const QString& source, const qmrk_ColorProfileIF* destination,
                                               eRenderingIntent intent,
                                               double sourceBlackPoint = c_blackPointComp_invalid,
                                               double destinationBlackPoint = c_blackPointComp_invalid);
    static qmrk_ColorMatchIF* createColorMatch(const qmrk_ColorProfileIF* source, const QString& destination,
                                               eRenderingIntent intent,
                                               double sourceBlackPoint = c_blackPointComp_invalid,
                                               double destinationBlackPoint = c_blackPointComp_invalid);
    static qmrk_ColorMatchIF* createColorMatch(const qmrk_ColorProfileIF* source,
                                               const qmrk_ColorProfileIF* destination,
                                               eRenderingIntent intent,
                                               double sourceBlackPoint = c_blackPointComp_invalid,
                                               double destinationBlackPoint = c_blackPointComp_invalid);

    // Developers' self tests: known colours through matches, printed beside the values computed
    // from the colour spaces' matrices and gammas (Qt debug log).
    static void test();
    static void testBlackPointCompensation();
    static void testCMYK();
};
