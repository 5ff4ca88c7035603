// One colour field of a chart as the job, the chart view, the patch grid and the measurement
// files see it: what the chart definition says about it (name, control code, role, device
// colour), its reference colour, and the means and deviations measured in the chart image, the
// Capture One TIFF and the white image.
//
// Sampled values and deviations are on the 16-bit scale 0..65535 (8-bit samples times 257).
// Patches are created only by Target's definition loader and reached through Target::patch.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class csContext;
class csSpectrum;

class PatchIF
{
public:
    // Role of a patch, from the CONTROL code of the chart definition.
    enum PatchType : int32_t {
        PatchNormal = 0,
        PatchIgnored = 1,
        PatchGreyBalance = 2,
        PatchLightnessControl = 3,
        PatchBlack = 4
    };
    // The primary colour a patch stands for; PrimaryWhite is the grey-balance white ("GBW").
    enum PrimaryType : int32_t {
        PrimaryNone = 0,
        PrimaryCyan = 1,
        PrimaryMagenta = 2,
        PrimaryYellow = 3,
        PrimaryBlack = 4,
        PrimaryRed = 5,
        PrimaryGreen = 6,
        PrimaryBlue = 7,
        PrimaryWhite = 8
    };

    virtual ~PatchIF();

    virtual void setName(const QString& name) = 0;
    virtual void setControl(const QString& control) = 0;
    virtual void setType(PatchType type) = 0;
    virtual void setPrimary(PrimaryType primary) = 0;
    // Each replaces the reference colour as a whole. Lab and XYZ colours use the standard
    // context (CIE 1931 2 degree, D50).
    virtual void setLab(double L, double a, double b) = 0;
    virtual void setXYZ(double X, double Y, double Z) = 0;
    // A spectral colour computed under context. The patch keeps a share of the context, so the
    // context lives as long as any colour of any patch refers to it; null selects the standard
    // context.
    virtual void setSpect(const double* values, int count, int startNM, int incNM,
                          std::shared_ptr<const csContext> context) = 0;
    // Hands a context to the reference colour (null: the standard context); a spectral colour
    // recomputes XYZ and Lab under it. The caller keeps context alive until it hands another.
    virtual void setContext(const csContext* context) = 0;
    // Multiplies the reference spectrum by factor (XYZ and Lab are recomputed); nothing without
    // a spectrum.
    virtual void scaleSpect(double factor) = 0;
    // Sets the number of input channels, growing the three sample arrays (existing values below
    // the old count are kept, new ones are 0); a smaller count keeps the arrays.
    virtual void setNumInputChannels(unsigned count) = 0;
    // The sample setters ignore a channel outside 0..numInputChannels() - 1.
    virtual void setSampledColor(int channel, double value) = 0;
    virtual void setStddev(double value) = 0;
    virtual void setSampledC1Tif(int channel, double value) = 0;
    virtual void setStddevC1Tif(double value) = 0;
    virtual void setSampledShading(int channel, double value) = 0;
    virtual void setStddevShading(double value) = 0;
    // The share (0 .. 1) of the patch's sampled pixels of the chart that reach the raw white level
    // in a channel (patchdata/WhitePatch.h); set with the sampled colour.
    virtual void setSampledClipped(int channel, double share) = 0;
    // Creates count device-colour bytes, all 0 (a second call replaces the first array).
    virtual void setNumDevChannels(int count) = 0;
    virtual void setDevColor(int channel, unsigned char value) = 0;

    virtual const QString& name() const = 0;
    virtual const QString& control() const = 0;
    virtual PatchType type() const = 0;
    virtual PrimaryType primary() const = 0;
    // Component 0, 1, 2 of the reference colour; 0 for another component or without colour.
    virtual double lab(int component) const = 0;
    virtual double xyz(int component) const = 0;
    // The reference spectrum; null without colour or spectrum.
    virtual const csSpectrum* spectrum() const = 0;
    virtual unsigned numInputChannels() const = 0;
    // The getters read 0 for a channel the patch does not have.
    virtual unsigned char devColor(int channel) const = 0;
    virtual double sampledColor(int channel) const = 0;
    virtual double stddev() const = 0;
    virtual double sampledC1Tif(int channel) const = 0;
    virtual double stddevC1Tif() const = 0;
    virtual double sampledShading(int channel) const = 0;
    virtual double stddevShading() const = 0;
    virtual double sampledClipped(int channel) const = 0;
    virtual bool hasSpectrum() const = 0;
    // First, last and step wavelength of the reference spectrum in nm: 0 without colour, -1
    // for a colour without spectrum.
    virtual int spMin() const = 0;
    virtual int spMax() const = 0;
    virtual int spInc() const = 0;
    // "patch _name=..., _type=..., _primary=..." to the debug log.
    virtual void debug() const = 0;
};
