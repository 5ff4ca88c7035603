/*
 * Keeps one patch's definition, its reference colour and what was measured on it. The setters for
 * Lab, XYZ and spectra each build a fresh CIEColor in place of the old one, and the colour queries
 * read from that object or answer zero or null without it. The measured channel values live in
 * four vectors under one shared channel count, which must be set before the values. A spectral
 * colour refers to a context the patch holds a share of, so the order in which the two are
 * replaced matters.
 */
#include "Patch.h"
#include "vx_ChartsLog.h"

#include "ColorScience/CIEColor.h"
#include "ColorScience/csSpectrum.h"

#include <QtGlobal>

PatchIF::~PatchIF() = default;

Patch::Patch() = default;
Patch::~Patch() = default;

void Patch::setName(const QString& name) { name_ = name; }
void Patch::setControl(const QString& control) { control_ = control; }
void Patch::setType(PatchType type) { type_ = type; }
void Patch::setPrimary(PrimaryType primary) { primary_ = primary; }

void Patch::setLab(double L, double a, double b)
{
    // The reset deletes the old colour while spectralContext_ still keeps its context alive; only
    // then is that share given up. The new colour uses the static standard context and needs no
    // share.
    referenceColor.reset(new CIEColor(CIEColor::Lab, float(L), float(a), float(b), CIEColor::stdContext_));
    spectralContext_.reset();
}

void Patch::setXYZ(double X, double Y, double Z)
{
    // Same order as in setLab: the old colour goes before the context it may refer to.
    referenceColor.reset(new CIEColor(CIEColor::XYZ, float(X), float(Y), float(Z), CIEColor::stdContext_));
    spectralContext_.reset();
}

void Patch::setSpect(const double* values, int count, int startNM, int incNM,
                     std::shared_ptr<const csContext> context)
{
    // The new colour refers to the new context, so that share is taken before the old colour
    // (and with it the last use of the old context) goes.
    std::unique_ptr<CIEColor> color(new CIEColor(values, count, startNM, incNM, context.get()));
    // The old colour is deleted here, with its context still held by spectralContext_. The next
    // line then releases that context and takes over the share of the new one.
    referenceColor = std::move(color);
    spectralContext_ = std::move(context);
}

Patch::Reference Patch::reference() const
{
    // The colour goes out as a separate object, so scaleSpect, which replaces the patch's own
    // colour, leaves the kept one alone. A patch without a colour gives a null colour, and
    // setReference turns that back into no colour.
    return {referenceColor ? std::make_shared<const CIEColor>(*referenceColor) : nullptr, spectralContext_};
}

void Patch::setReference(const Reference& reference)
{
    // The kept colour refers to the kept context, which is taken first.
    spectralContext_ = reference.context;
    referenceColor.reset(reference.color ? new CIEColor(*reference.color) : nullptr);
}

void Patch::setContext(const csContext* context)
{
    // The raw pointer brings no share of ownership, and spectralContext_ stays as it was. Without
    // a reference colour the call has no effect, and a colour set later does not learn of this
    // context.
    if (referenceColor) referenceColor->setContext(context);
}

void Patch::scaleSpect(double factor)
{
    // Builds a new colour from the scaled samples, where normSpect changes the spectrum in place.
    // With a factor of 0.5 a sample of 0.8 becomes 0.4; a patch without a spectrum is left as it
    // is.
    if (!referenceColor || !referenceColor->spectrum) return;
    const int count = referenceColor->spectralNumValues();
    std::vector<double> scaled(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) scaled[size_t(i)] = referenceColor->spectralValueAtIndex(i) * factor;
    // The new colour is complete before reset deletes the old one, so start, step and context can
    // still be read from the old one here.
    referenceColor.reset(new CIEColor(scaled.data(), count, referenceColor->spectralStartNM(),
                                      referenceColor->spectralDeltaLambda(), referenceColor->context));
}

void Patch::normSpect(int count, int startNM, int incNM)
{
    // Tested before the casts to unsigned, where a negative start would wrap to a huge wavelength.
    if (!referenceColor || !referenceColor->spectrum || count <= 0 || startNM < 0 || incNM <= 0) return;
    referenceColor->spectrum->resampleSelfAdv(uint32_t(count), uint32_t(startNM), uint32_t(incNM), 0, 0);
    // The colour's own spectrum: copySpectrum leaves XYZ and Lab as they were.
    referenceColor->copySpectrum(*referenceColor->spectrum);
}

void Patch::setNumInputChannels(unsigned count)
{
    // A smaller count keeps the vectors at their length and only hides the upper values. Going
    // from 4 channels to 3 and back to 4 therefore brings channel 3 back as 0, not with its old
    // value.
    if (count > numInputChannels_) {
        // Only the values below the current count survive a growth.
        for (std::vector<double>* values : {&sampledColor_, &sampledC1Tif_, &sampledShading_, &sampledClipped_}) {
            std::vector<double> grown(count, 0.0);
            for (unsigned i = 0; i < numInputChannels_ && i < values->size(); ++i) grown[i] = (*values)[i];
            values->swap(grown);
        }
    }
    numInputChannels_ = count;
}

double Patch::sample(const std::vector<double>& values, unsigned count, int channel)
{
    // Both limits are needed: after the count has shrunk, the vector is still longer than the
    // channels in use.
    if (channel < 0 || unsigned(channel) >= count || size_t(channel) >= values.size()) return 0.0;
    return values[size_t(channel)];
}

void Patch::setSample(std::vector<double>& values, unsigned count, int channel, double value)
{
    // A write outside the range is dropped without notice. On a new patch the count is 0, so
    // nothing is stored until setNumInputChannels has run.
    if (channel < 0 || unsigned(channel) >= count || size_t(channel) >= values.size()) return;
    values[size_t(channel)] = value;
}

void Patch::setSampledColor(int channel, double value) { setSample(sampledColor_, numInputChannels_, channel, value); }
void Patch::setStddev(double value) { stddev_ = value; }
void Patch::setSampledC1Tif(int channel, double value) { setSample(sampledC1Tif_, numInputChannels_, channel, value); }
void Patch::setStddevC1Tif(double value) { stddevC1Tif_ = value; }
void Patch::setSampledShading(int channel, double value)
{
    setSample(sampledShading_, numInputChannels_, channel, value);
}
void Patch::setStddevShading(double value) { stddevShading_ = value; }
void Patch::setSampledClipped(int channel, double share)
{
    setSample(sampledClipped_, numInputChannels_, channel, share);
}

// Sets all device values to 0 even if the count stays the same, unlike setNumInputChannels, which
// keeps the values below the old count. A negative count gives no channels.
void Patch::setNumDevChannels(int count) { devColor_.assign(size_t(count > 0 ? count : 0), 0); }

void Patch::setDevColor(int channel, unsigned char value)
{
    if (channel >= 0 && size_t(channel) < devColor_.size()) devColor_[size_t(channel)] = value;
}

const QString& Patch::name() const { return name_; }
const QString& Patch::control() const { return control_; }
PatchIF::PatchType Patch::type() const { return type_; }
PatchIF::PrimaryType Patch::primary() const { return primary_; }

double Patch::lab(int component) const
{
    // A patch without a colour answers 0.0 like a black one, so the result alone does not tell the
    // two apart.
    if (!referenceColor) return 0.0;
    switch (component) {
    case 0: return referenceColor->L;
    case 1: return referenceColor->a;
    case 2: return referenceColor->b;
    default: return 0.0;
    }
}

double Patch::xyz(int component) const
{
    if (!referenceColor) return 0.0;
    switch (component) {
    case 0: return referenceColor->X;
    case 1: return referenceColor->Y;
    case 2: return referenceColor->Z;
    default: return 0.0;
    }
}

// The pointer comes from the reference colour, which the colour setters, scaleSpect and
// setReference replace; fetch it again after any of them.
const csSpectrum* Patch::spectrum() const { return referenceColor ? referenceColor->spectrum : nullptr; }
unsigned Patch::numInputChannels() const { return numInputChannels_; }

unsigned char Patch::devColor(int channel) const
{
    return channel >= 0 && size_t(channel) < devColor_.size() ? devColor_[size_t(channel)] : 0;
}

double Patch::sampledColor(int channel) const { return sample(sampledColor_, numInputChannels_, channel); }
double Patch::stddev() const { return stddev_; }
double Patch::sampledC1Tif(int channel) const { return sample(sampledC1Tif_, numInputChannels_, channel); }
double Patch::stddevC1Tif() const { return stddevC1Tif_; }
double Patch::sampledShading(int channel) const { return sample(sampledShading_, numInputChannels_, channel); }
double Patch::stddevShading() const { return stddevShading_; }
double Patch::sampledClipped(int channel) const { return sample(sampledClipped_, numInputChannels_, channel); }

bool Patch::hasSpectrum() const { return referenceColor && referenceColor->spectrum; }
// These three ask the colour even if it was set as Lab or XYZ; hasSpectrum tells whether there are
// samples behind the numbers.
int Patch::spMin() const { return referenceColor ? referenceColor->spectralStartNM() : 0; }
int Patch::spMax() const { return referenceColor ? referenceColor->spectralEndNM() : 0; }
int Patch::spInc() const { return referenceColor ? referenceColor->spectralDeltaLambda() : 0; }

void Patch::debug() const
{
    qCDebug(vxCharts, "patch _name=%s, _type=%d, _primary=%d", name_.toLatin1().constData(), int(type_), int(primary_));
}
