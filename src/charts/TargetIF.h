// One colour chart of a job as the job and the chart view see it: rows by columns of patches
// created from the chart definition text, their reference colours from the reference text, the
// correction factors the chart view computes, and the measurement files of a profiling run.
//
// Result codes of the loaders: 0 done, 5 the text does not parse (parseError() holds the
// parser's messages), 6 empty reference text, 7 empty definition text, 9 the definition's patch
// count differs from the reference's set count, 10 a pass other than 1 and 2, reference data
// without usable colour columns, or spectral columns whose wavelength range cannot be settled.
#pragma once

#include "ColorScience/csContext.h"

#include <QString>

class PatchIF;
class qmrk_BezierLut;
class qmrk_Spline1;

class TargetIF
{
public:
    virtual ~TargetIF();

    // Writes this target's share of the two measurement files of a profiling run: the
    // reference file (L*a*b* and spectra) and the device file (corrected device values). The
    // job calls it for its targets in order, first for target 0 and last for the last one,
    // keeping the running set number and the two placeholder positions between the calls. True
    // when both files were written and their set counts rewritten; dataError tells whether the
    // measured values are unusable (nothing sampled, all 0, not a number).
    virtual bool saveForProfile(const QString& referencePath, const QString& devicePath, bool first, bool last,
                                unsigned long& setNumber, unsigned long& referenceCountPos,
                                unsigned long& deviceCountPos, csContext::Observer observer,
                                csContext::Illuminant illuminant, const QString& illuminantPath,
                                bool& dataError, bool neutralize, const qmrk_BezierLut* toneTable,
                                const qmrk_Spline1* toneSpline, double gamma, double scaleTarget,
                                bool noSpectra) = 0;
    // True when the text contains "BEGIN_DATA" (case-sensitive).
    virtual bool refIsISO12642(const QString& text) = 0;
    // Pass 1 counts the reference sets; pass 2 gives the patches their reference colours.
    virtual int loadReferenceFromISO12642(const QString& text, unsigned pass) = 0;
    // Creates the patches from the definition text.
    virtual int loadDefFromISO12642(const QString& text) = 0;
    // Raises the lightness of the reference colours for camera-raw profiles.
    virtual void ACRCorrectLightness() = 0;
    virtual int rows() const = 0;
    virtual void rows(int rows) = 0;
    virtual int columns() const = 0;
    virtual void columns(int columns) = 0;
    virtual int referenceLines() const = 0;
    virtual int definitionLines() const = 0;
    // Null beyond the patch list.
    virtual PatchIF* patch(unsigned index) const = 0;
    // The patch at column + row * columns(); null beyond the list.
    virtual PatchIF* patch(unsigned column, unsigned row) = 0;
    virtual QString parseError() = 0;
    // Neutralize factors: one gain per input channel that makes a neutral patch neutral.
    virtual void setNumInputChannels(unsigned count) = 0;
    virtual void setNeutralizeFactor(unsigned channel, double factor) = 0;
    virtual void resetNeutralizeFactors() = 0;
    virtual unsigned numInputChannels() const = 0;
    // True when the first count factors exist and are all above 0.
    virtual bool hasNeutralizeFactors(unsigned count) const = 0;
    virtual double neutralizeFactor(unsigned channel) const = 0;
    virtual void setScaleRGBFactor(double factor) = 0;
    virtual void resetScaleRGBFactor() = 0;
    virtual double scaleRGBFactor() const = 0;
};
