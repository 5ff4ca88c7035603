// One patch's QA evaluation, its class colour and the Metamorfoze limits.

#include "vx_PatchEvaluation.h"

#include "CIEColor.h"
#include "ColorRecords.h"
#include "PatchIF.h"
#include "RawImageIF.h"
#include "Target.h"
#include "csContext.h"
#include "patchdata/LightnessCorrection.h"
#include "patchdata/ProfileTypes.h"
#include "patchdata/WhitePatch.h"
#include "qmrk_BezierLut.h"
#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorMatchIF.h"
#include "qmrk_Spline1.h"
#include "vx_JobIF.h"
#include "vx_RunRecords.h"
#include "vx_Settings.h"
#include "vx_jobExpertSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using ColorImage = std::unique_ptr<qmrk_ColorImageIF>;
using Space = qmrk_ColorProfileIF::eColorSpace;

// Rounded values lie a tenth apart, so this margin absorbs floating-point error in a computed
// limit without letting the next tenth through.
constexpr double kLimitTolerance = 1e-9;

// A camera profile's temperature that names the light of a dual-light profile's shot: standard
// illuminant A below, D65 above (the chart item gives a single-light job's shots 5000 K).
bool namesDualLight(double kelvin)
{
    // Zero or a negative temperature counts as naming no light. The bounds themselves belong to
    // the single-light range: 4500 and 5500 give false, 2856 and 6504 give true.
    return kelvin > 0.0 && (kelvin < 4500.0 || kelvin > 5500.0);
}

// The light and observer the job's run saw the chart's spectra under, on the light's own white;
// null for none.
std::unique_ptr<csContext> jobLight(vx_JobIF* job)
{
    const csSpectrum* light = job ? job->illuminantSpectrum() : nullptr;
    if (!light)
        return nullptr;
    // The observer and the light's spectrum together determine the context's white, which callers
    // read back through whiteX, whiteY and whiteZ.
    auto context = std::make_unique<csContext>();
    context->setObserver(job->illuminantObserver());
    context->setIlluminantSpectrum(*light);
    return context;
}

// The n-colour spaces '2CLR' .. 'FCLR' by their channel count.
Space multiColorSpace(int channels)
{
    // The channel count indexes the digit string, so it must lie in 0..15; the constructor passes
    // 5..15. Six channels give the bytes '6', 'C', 'L', 'R', which is 0x36434C52.
    return Space(quint32("0123456789ABCDEF"[channels]) << 24 | quint32('C') << 16 | quint32('L') << 8 | quint32('R'));
}

} // namespace

int vx_profileTypeValue(vx_JobIF* job)
{
    if (!job || !job->expertSettings())
        return 0;
    const vx_jobExpertSettings& e = *job->expertSettings();
    // Raw shots are tested first because their choice between the Capture One and the camera
    // setting hangs on isC1InsteadOfDCP, which the other image kinds do not consult.
    if (job->isRawImages())
        return job->isC1InsteadOfDCP() ? e.profileTypeC1Val() : e.profileTypeCameraVal();
    return job->isC1Images() ? e.profileTypeC1Val() : e.profileTypeICCVal();
}

qmrk_ColorimetryIF::dE_type vx_deltaEFormula(vx_JobIF* job)
{
    if (!job || !job->expertSettings())
        return qmrk_ColorimetryIF::dE_CIE2000;
    // The stored setting is cast straight to the enumeration, so its numbers and those of dE_type
    // have to stay in step.
    return qmrk_ColorimetryIF::dE_type(job->expertSettings()->profileOptimizationVal());
}

bool vx_isMetamorfozeMode(vx_JobIF* job)
{
    return job && job->expertSettings() && job->expertSettings()->qualityControl() == QLatin1String("Metamorfoze");
}

bool vx_isSyntheticChart(const vx_JobIF& job)
{
    return job.isChartImageFileICC() || job.isChartImageFileTxt();
}

bool vx_cameraShotWhite(vx_JobIF* job, double kelvin, double white[3])
{
    // A temperature that names a dual-light profile's light leaves target null, so it ends in the
    // same early return as a missing job or target.
    Target* target = job && !namesDualLight(kelvin) ? job->target() : nullptr;
    if (!target)
        return false;
    // One patch with a non-empty spectrum is enough. Both loops test the flag, so the scan stops
    // at the first hit instead of walking the rest of the chart.
    bool spectral = false;
    for (unsigned row = 0; !spectral && row < unsigned(target->rows()); ++row)
        for (unsigned column = 0; !spectral && column < unsigned(target->columns()); ++column) {
            const PatchIF* patch = target->patch(column, row);
            spectral = patch && patch->hasSpectrum() && patch->spectrum() && !patch->spectrum()->isEmpty();
        }
    const std::unique_ptr<csContext> light = spectral ? jobLight(job) : nullptr;
    // The test on whiteY also guards the divisions below, which bring the light's white to Y = 1
    // whatever the scale of its spectrum. white is left untouched when false is returned.
    if (!light || !(light->whiteY() > 0.0))
        return false;
    white[0] = light->whiteX() / light->whiteY();
    white[1] = 1.0;
    white[2] = light->whiteZ() / light->whiteY();
    return true;
}

bool vx_appliesNeutralizeFactors(vx_JobIF& job, unsigned channels)
{
    const Target* target = job.target();
    if (!target || !target->hasNeutralizeFactors(channels))
        return false;
    // The exclusion of synthetic charts belongs to the raw branch; for Capture One images the
    // first condition alone decides.
    return job.isC1Images() || (job.isRawImages() && job.isC1InsteadOfDCP() && !vx_isSyntheticChart(job));
}

bool vx_isRawClipped(const PatchIF& patch)
{
    for (int c = 0; c < int(patch.numInputChannels()); ++c)
        if (isRawClippedShare(patch.sampledClipped(c)))
            return true;
    return false;
}

double vx_shadingRatio(const PatchIF& patch, double level, int channel)
{
    // 257 is 65535 / 255, so the division takes a 16-bit value to the 0..255 scale of level. A
    // sampled 51400 becomes 200, which against a level of 250 gives a ratio of 0.8.
    const double white = patch.sampledShading(channel) / 257.0;
    return level > 0.0 && white > 0.0 ? white / level : 1.0;
}

double vx_shadingCorrected(const PatchIF& patch, int c, double level, int channel)
{
    // The divisor cannot be 0: the ratio is either 1 or the quotient of two positive numbers. At a
    // ratio of 0.8 the sample is raised by a quarter. The same shading channel serves whichever
    // colour channel c is asked for, so the correction changes brightness and not the balance
    // between channels.
    return patch.sampledColor(c) / vx_shadingRatio(patch, level, channel);
}

bool vx_labToRGB(const qmrk_ColorMatchIF& match, const qmrk_ColorimetryIF::LabColor& lab,
                 qmrk_ColorimetryIF::rgbColor& rgb)
{
    // Rounds to a whole 16-bit code and clamps it, so a Lab value outside the encoding is matched
    // as the nearest one that can be encoded.
    auto code = [](double v) { return double(std::clamp<long long>(vx_roundHalfUp(v), 0, 65535)); };
    qmrk_ColorimetryIF::LabColor encoded;
    encoded.L = code(lab.L / 100.0 * 65535.0) / 65535.0 * 100.0;
    // An a* of 0 lands exactly on code 32768 and stays 0. At the top, 128 would need code 65536,
    // is clamped to 65535 and comes back as about 127.996. evaluate decodes its measured Lab with
    // the same scaling, so both directions have to change together.
    encoded.a = (code((lab.a / 128.0 + 1.0) * 32768.0) / 32768.0 - 1.0) * 128.0;
    encoded.b = (code((lab.b / 128.0 + 1.0) * 32768.0) / 32768.0 - 1.0) * 128.0;
    return match.matchColors(&encoded, &rgb, 1);
}

double vx_roundToTenth(double x)
{
    return double(vx_roundHalfUp(x * 10.0)) / 10.0;
}

vx_QAThresholds vx_QAThresholds::fromSettings()
{
    vx_Settings* s = vx_Settings::instance();
    vx_QAThresholds t;
    // The settings are copied into plain numbers, so a pass over the patches keeps one set of
    // limits even if the user changes them meanwhile.
    t.lower = s->colorDeltaEThresholdLower();
    t.upper = s->colorDeltaEThresholdUpper();
    t.neutralDeltaE = s->neutralDeltaEThreshold();
    t.neutralLight = s->neutralLightThreshold();
    t.neutralChroma = s->neutralChromaThreshold();
    return t;
}

bool vx_withinLimit(double value, double limit)
{
    return value <= limit + kLimitTolerance;
}

QColor vx_toleranceColor(bool greyBalance, double deltaE, double deltaL, double deltaC, const vx_QAThresholds& t)
{
    // The sign is dropped here, so the -1 of an unmeasured patch would be classed as a difference
    // of 1.0; callers have to rule such a patch out beforehand.
    const double e = vx_roundToTenth(std::fabs(deltaE));
    if (greyBalance) {
        // Rounding comes before the comparison, so the default dE limit of 2.828 in effect admits
        // 2.8: a difference of 2.84 still passes and 2.86, shown as 2.9, does not.
        const bool green = vx_withinLimit(vx_roundToTenth(std::fabs(deltaL)), t.neutralLight)
            && vx_withinLimit(vx_roundToTenth(std::fabs(deltaC)), t.neutralChroma)
            && vx_withinLimit(e, t.neutralDeltaE);
        return green ? QColor(0, 240, 0) : QColor(255, 0, 0);
    }
    // The tests run from the tightest limit outwards and the first that holds decides. With the
    // default thresholds 5 and 10 the bounds are 3, 5, 7.2 and 10, so 5.04 rounds to 5.0 and is
    // still green while 5.06 rounds to 5.1 and is yellow.
    if (vx_withinLimit(e, 0.6 * t.lower))
        return QColor(30, 255, 30);
    if (vx_withinLimit(e, t.lower))
        return QColor(0, 240, 0);
    if (vx_withinLimit(e, 0.6 * (0.4 * t.lower + t.upper)))
        return QColor(255, 255, 0);
    if (vx_withinLimit(e, t.upper))
        return QColor(255, 200, 0);
    return QColor(255, 0, 0);
}

// --- Metamorfoze ---

vx_MetamorfozeLimits::Failures vx_MetamorfozeLimits::check(const QString& name, bool greyBalance, double deltaE,
                                                            double deltaL, double deltaC, double measuredL,
                                                            double referenceL)
{
    Failures f;
    // Leaving here also keeps an unmeasured E5 or J6 out of the stored lightness pair, so its
    // placeholder values cannot enter the gain.
    if (deltaE < 0.0)
        return f;
    if (greyBalance) {
        // The limits are applied to the unrounded differences, unlike in vx_toleranceColor: a dL
        // of 2.04 fails here although it rounds to 2.0.
        f.lightness = std::fabs(deltaL) > maxNeutralDelta;
        f.chroma = std::fabs(deltaC) > maxNeutralDelta;
    } else {
        f.deltaE = deltaE > maxDeltaE;
    }
    const bool e5 = name == QLatin1String("E5"), j6 = name == QLatin1String("J6");
    if (!e5 && !j6)
        return f;
    // The pair outlives the call, because E5 and J6 arrive in separate calls and in either order.
    // Use a fresh object for each chart, or the lightness of the previous one would be combined
    // with the new one's.
    double* stored = e5 ? m_e5 : m_j6;
    stored[0] = measuredL;
    stored[1] = referenceL;
    (e5 ? m_haveE5 : m_haveJ6) = true;
    // Equal reference lightness has no gain to speak of: no check rather than a division by 0.
    if (m_haveE5 && m_haveJ6 && m_e5[0] > 0.0 && m_j6[0] > 0.0 && m_e5[1] != m_j6[1])
        m_gain = 100.0 * (m_e5[0] - m_j6[0]) / (m_e5[1] - m_j6[1]);
    // On the first of the two patches the gain is normally still 0 and nothing is judged. Example:
    // measured 92 and 20 against reference 95 and 15 give 100 x 72 / 80 = 90, which lies within
    // the limits.
    if (m_gain > 0.0)
        f.gain = m_gain < minGain || m_gain > maxGain;
    return f;
}

// --- evaluator ---

vx_PatchEvaluator::vx_PatchEvaluator(vx_JobIF* job, const qmrk_ColorProfileIF* imageProfile,
                                     const qmrk_ColorMatchIF* toLab, const double* imageRGBFactors,
                                     double shadingLevel, int shadingChannel)
    : m_job(job), m_imageProfile(imageProfile), m_toLab(toLab), m_imageRGBFactors(imageRGBFactors),
      m_shadingLevel(shadingLevel), m_shadingChannel(shadingChannel),
      m_space(imageProfile ? imageProfile->dataColorSpace() : qmrk_ColorProfileIF::eColorSpace_RGB), m_bits(16),
      m_channels(3), m_factors{}, m_lut(nullptr), m_curve(nullptr), m_scale(1.0),
      m_profileType(kProfileTypeArtRepro), m_formula(vx_deltaEFormula(job)), m_grey(false)
{
    // A factor of 1 leaves a channel unchanged, so devicePixel can multiply without asking whether
    // neutralize factors apply.
    std::fill(std::begin(m_factors), std::end(m_factors), 1.0);
    // The chart is judged against the reference the profile type of the run is made for, also
    // when the type was chosen after the chart loaded.
    if (job)
        job->matchReferenceToProfileType(vx_profileTypeValue(job));
    Target* target = job ? job->target() : nullptr;
    // The first patch stands for the whole chart, and its channel count overrides the space taken
    // from the image profile. With three channels, or a count not handled here, the profile's
    // space stays, or RGB without a profile.
    if (const PatchIF* first = target ? target->patch(0u, 0u) : nullptr) {
        const int n = int(first->numInputChannels());
        if (n == 1)
            m_space = qmrk_ColorProfileIF::eColorSpace_Gray;
        else if (n == 4)
            m_space = qmrk_ColorProfileIF::eColorSpace_CMYK;
        else if (n >= 5 && n <= 15)
            m_space = multiColorSpace(n);
    }
    // From here the order matters: the bit depth and channel count derive from the final m_space,
    // and the neutralize factors below are requested for that channel count.
    m_bits = qmrk_ColorProfileIF::isMultiChannelSpace(m_space) ? 8 : 16;
    // The upper bound matches the 15 entries of m_factors and Result::device, which are indexed by
    // channel without a further check.
    m_channels = std::clamp(qmrk_ColorProfileIF::colorChannelsFromSpace(m_space), 1, 15);
    if (job) {
        if (target && vx_appliesNeutralizeFactors(*job, unsigned(m_channels)))
            for (int c = 0; c < m_channels; ++c)
                m_factors[c] = target->neutralizeFactor(unsigned(c));
        m_lut = job->gammaLut();
        m_curve = job->gammaCurve();
        // A chart image made from data had no exposure to make up for, so the target's scale is
        // left out there.
        m_scale = vx_isSyntheticChart(*job) || !target ? 1.0 : target->scaleRGBFactor();
        m_profileType = vx_profileTypeValue(job);
    }
    // Either condition is enough: a greyscale profile type puts even a three-channel shot into
    // grey mode, where differences reduces the result to lightness.
    m_grey = m_profileType == kProfileTypeGrayscale || m_space == qmrk_ColorProfileIF::eColorSpace_Gray;
}

vx_PatchEvaluator::~vx_PatchEvaluator() = default;


void vx_PatchEvaluator::devicePixel(const PatchIF& patch, Result& result) const
{
    result.channels = m_channels;
    for (int c = 0; c < m_channels; ++c) {
        // Shading and neutralize factors act on the sampled values, ahead of the film curve. As
        // the curve need not be linear, moving them behind it would change the result.
        double v = vx_shadingCorrected(patch, c, m_shadingLevel, m_shadingChannel) * m_factors[c];
        // Multi-channel spaces take this short path: the 16-bit value is scaled and brought to
        // 0..255, and neither the LUT nor the curve is applied.
        if (m_bits == 8) {
            result.device[c] = double(std::clamp<long long>(vx_roundHalfUp(v * m_scale / 257.0), 0, 255));
            continue;
        }
        // The LUT takes precedence over the curve, and both work on 0..1. The exposure scale
        // multiplies what comes out of them. Without either, 40000 at a scale of 1.5 gives 60000,
        // while a scale of 2 gives 80000, which the clamp below cuts to 65535.
        if (m_lut)
            v = m_lut->apply(v / 65535.0) * 65535.0 * m_scale;
        else if (m_curve)
            v = m_curve->apply(v / 65535.0, 1.0) * 65535.0 * m_scale;
        else
            v *= m_scale;
        result.device[c] = double(std::clamp<long long>(vx_roundHalfUp(v), 0, 65535));
    }
}

qmrk_ColorImageIF* vx_PatchEvaluator::deviceImage(const Result& result) const
{
    // The caller owns the returned image; evaluate puts it into a unique_ptr at once. It expects a
    // result already filled by devicePixel, whose clamping makes the narrowing casts below
    // lossless.
    qmrk_ColorImageIF* image = qmrk_ColorImageIF::createColorImage(1, 1, m_space, m_bits, m_channels, 0, false);
    if (!image)
        return nullptr;
    for (int c = 0; c < m_channels; ++c) {
        if (m_bits == 8)
            *image->data(0, 0, c) = uchar(result.device[c]);
        else
            *reinterpret_cast<quint16*>(image->data(0, 0, c)) = quint16(result.device[c]);
    }
    return image;
}

qmrk_ColorimetryIF::LabColor vx_PatchEvaluator::referenceLab(const PatchIF& patch) const
{
    // The Lab stored with the patch is the fallback, returned unchanged when there is no usable
    // spectrum or no light to compute under.
    qmrk_ColorimetryIF::LabColor lab{patch.lab(0), patch.lab(1), patch.lab(2)};
    const csSpectrum* spectrum = patch.spectrum();
    if (!spectrum || !patch.hasSpectrum() || spectrum->isEmpty())
        return lab;
    std::unique_ptr<csContext> context;
    const bool camera = m_imageProfile && m_imageProfile->isDCP();
    const double t = camera ? m_imageProfile->temperature() : 0.0;
    // Splitting at 5000 K is unambiguous, since namesDualLight has already excluded 4500 to 5500
    // K: 2856 K gives A and 6504 K gives D65. Other temperatures, and profiles that are not camera
    // profiles, use the job's own light.
    if (namesDualLight(t)) {
        context.reset(new csContext(t < 5000.0 ? csContext::A : csContext::D65,
                                    m_job ? m_job->illuminantObserver() : csContext::CIE1931_2));
    } else {
        context = jobLight(m_job);
    }
    if (!context)
        return lab;
    // The patch itself is left alone: its Lab is recomputed from its spectrum under the light.
    std::vector<double> values(spectrum->numEntries());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = spectrum->samples()[i];
    const CIEColor lit(values.data(), int(values.size()), int(spectrum->startWavelength()),
                       int(spectrum->increment()), context.get());
    // Every profile is fitted to the colours under the light as the eye adapted to D50 sees them
    // (Bradford), and judged against them as well: a camera profile as a raw converter renders a
    // shot under the light, an ICC profile in its D50 connection space.
    const double white[3] = {context->whiteX(), context->whiteY(), context->whiteZ()};
    // D50 is scaled to the luminance of the light's white, so the adaptation moves chromaticity
    // and leaves the white's luminance alone. The same scaled D50 is the white for the Lab
    // conversion below; a patch that reflects the light unchanged therefore comes out as L* 100,
    // a* 0, b* 0.
    const double d50[3] = {double(kD50White.X) / kD50White.Y * white[1], white[1],
                           double(kD50White.Z) / kD50White.Y * white[1]};
    double adapt[3][3], xyz[3];
    const double under[3] = {lit.X, lit.Y, lit.Z};
    qmrk_ColorimetryIF::getBradfordMapWhite(white, d50, adapt);
    qmrk_ColorimetryIF::mult(adapt, under, xyz);
    qmrk_ColorimetryIF::xyz2lab({xyz[0], xyz[1], xyz[2]}, lab, {d50[0], d50[1], d50[2]});
    // Repro+ is fitted to this reference lifted in its mid-tones (a reference of colours is lifted
    // as the chart's), and judged against it.
    if (referenceLiftForRun(*m_job, m_profileType, true) == ReferenceLift::UnderLight)
        lab.L = double(ACRLightness(float(lab.L)));
    return lab;
}

bool vx_PatchEvaluator::shotWhite(Target& target, qmrk_ColorProfileIF::ShotWhite& white, WhiteChoice* choice) const
{
    // Reset before the first early return, so a caller that gets false does not read the choice of
    // an earlier call.
    if (choice)
        *choice = WhiteChoice();
    if (!m_imageProfile || !m_imageProfile->isDCP() || m_channels != 3)
        return false;
    // The patch that names the white (whitePatchOf); a patch is clipped where its pixels reach
    // the raw white level in a channel. neutralOfShot corrects its camera values for its own colour.
    std::vector<WhiteCandidate> candidates;
    // Filled in step with candidates, so the index whitePatchOf returns is valid for both lists; a
    // negative index means it found no patch to balance on.
    std::vector<std::pair<const PatchIF*, qmrk_ColorimetryIF::LabColor>> patches;
    whiteCandidates(target, 3, candidates, &patches);
    const WhiteChoice chosen = whitePatchOf(candidates);
    if (choice)
        *choice = chosen;
    if (chosen.index < 0)
        return false;
    const PatchIF* lightest = patches[size_t(chosen.index)].first;
    const qmrk_ColorimetryIF::LabColor lab = patches[size_t(chosen.index)].second;
    Result device;
    // The white goes through the same shading, factors, curve and exposure as the patches being
    // judged, so the two are comparable.
    devicePixel(*lightest, device);
    const double full = m_bits == 8 ? 255.0 : 65535.0;
    for (int c = 0; c < 3; ++c)
        white.camera[c] = device.device[c] / full;
    // Where the shot's raw white level lies in the same camera values: a converter clips each
    // channel there, not at the top of the scale.
    const RawImageIF* shot = m_job ? m_job->rawChartImage() : nullptr;
    // The raw white level is carried over by plain multiplication, which matches devicePixel only
    // where no LUT or curve bends the values. With one present, rawWhite and the recorded neutral
    // are not filled in here.
    if (shot && shot->type() != 0 && shot->channels() == 3 && !m_lut && !m_curve) {
        const double toSixteen = toSixteenBitScale(shot->type());
        for (int c = 0; c < 3; ++c)
            white.rawWhite[c] =
                std::min(shot->whiteLevel(uint32_t(c)) * toSixteen * m_factors[c] * m_scale, full) / full;
        // A converter balances the shot on the neutral its raw file records, not on one estimated
        // from a patch (which a reference lifted in its mid-tones, as Repro+'s, would tint).
        white.hasNeutral = shot->asShotNeutral(white.neutral);
        // The factors differ between channels and so shift the neutral. m_scale is left out: it is
        // common to all three and would not change their ratios.
        for (int c = 0; white.hasNeutral && c < 3; ++c)
            white.neutral[c] *= m_factors[c];
    }
    qmrk_ColorimetryIF::xyzColor xyz;
    // The white is given with Y = 1, so the reference XYZ comes out on that scale too, as does the
    // light filled in below.
    qmrk_ColorimetryIF::lab2xyz(lab, xyz, {double(kD50White.X) / kD50White.Y, 1.0, double(kD50White.Z) / kD50White.Y});
    white.reference[0] = xyz.X, white.reference[1] = xyz.Y, white.reference[2] = xyz.Z;
    // A missing light does not make the call fail; hasLight tells whether white.light was filled.
    white.hasLight = vx_cameraShotWhite(m_job, m_imageProfile->temperature(), white.light);
    return true;
}

void vx_PatchEvaluator::whiteCandidates(
    Target& target, int channels, std::vector<WhiteCandidate>& candidates,
    std::vector<std::pair<const PatchIF*, qmrk_ColorimetryIF::LabColor>>* patches) const
{
    for (unsigned row = 0; row < unsigned(target.rows()); ++row)
        for (unsigned column = 0; column < unsigned(target.columns()); ++column) {
            const PatchIF* patch = target.patch(column, row);
            // A channels value of 0 switches the last test off, which is how clippingOf admits
            // patches of different channel counts.
            if (!patch || patch->type() == PatchIF::PatchIgnored || patch->numInputChannels() < 1
                || (channels > 0 && int(patch->numInputChannels()) != channels))
                continue;
            // A patch whose channels are all exactly 0 is taken as not sampled; one non-zero
            // channel is enough to count. Otherwise unsampled patches would enter the choice with
            // a reference Lab but no measurement behind it.
            bool sampled = false;
            for (int c = 0; c < int(patch->numInputChannels()) && !sampled; ++c)
                sampled = patch->sampledColor(c) != 0.0;
            if (!sampled)
                continue;
            const qmrk_ColorimetryIF::LabColor reference = referenceLab(*patch);
            // Entries are appended and the lists are not cleared, so callers pass empty ones. The
            // patch is added to the second list in the same step, which keeps the indices aligned.
            candidates.push_back({reference.L, reference.a, reference.b, vx_isRawClipped(*patch)});
            if (patches)
                patches->emplace_back(patch, reference);
        }
}

WhiteChoice vx_PatchEvaluator::clippingOf(Target& target) const
{
    std::vector<WhiteCandidate> candidates;
    // No camera profile is needed for this, unlike in shotWhite, and the patch list is not wanted
    // because the choice itself is the answer.
    whiteCandidates(target, 0, candidates, nullptr);
    return whitePatchOf(candidates);
}

void vx_PatchEvaluator::differences(Result& r) const
{
    // Measured first: the parts are measured minus reference (dE 94 weighs by the first colour).
    r.deltaE = qmrk_ColorimetryIF::deltaE(r.measuredLab, r.referenceLab, m_formula, &r.deltaL, &r.deltaC, &r.deltaH);
    r.deltaA = r.measuredLab.a - r.referenceLab.a;
    r.deltaB = r.measuredLab.b - r.referenceLab.b;
    // In grey mode the formula's result is replaced by the lightness difference alone: a dL of
    // -1.5 gives a dE of 1.5, while dL keeps its sign. The colour parts are zeroed so that they do
    // not contradict that dE.
    if (m_grey) {
        r.deltaE = std::fabs(r.deltaL);
        r.deltaC = r.deltaH = r.deltaA = r.deltaB = 0.0;
    }
}

vx_PatchEvaluator::Result vx_PatchEvaluator::evaluate(const PatchIF& patch) const
{
    Result r;
    // The device pixel and the reference are filled before the first early return, so they can be
    // used even when the patch stays unmeasured.
    devicePixel(patch, r);
    r.referenceLab = referenceLab(patch);
    if (!m_toLab)
        return r;
    const ColorImage device(deviceImage(r));
    const ColorImage lab(qmrk_ColorImageIF::createColorImage(1, 1, qmrk_ColorProfileIF::eColorSpace_Lab, 16, 3, 0,
                                                             false));
    // Both images are released on every path by their unique_ptr. On failure the result keeps
    // measured false and a dE of -1, which vx_MetamorfozeLimits::check takes as no difference.
    if (!device || !lab || !m_toLab->matchImage(*device, *lab, m_imageRGBFactors))
        return r;
    auto channel = [&](int c) { return double(*reinterpret_cast<const quint16*>(lab->data(0, 0, c))); };
    // Decodes the 16-bit Lab pixel: 65535 is L* 100, and for a* and b* code 32768 is 0 and code 0
    // is -128.
    r.measuredLab.L = channel(0) / 65535.0 * 100.0;
    r.measuredLab.a = (channel(1) / 32768.0 - 1.0) * 128.0;
    r.measuredLab.b = (channel(2) / 32768.0 - 1.0) * 128.0;
    r.measured = true;
    differences(r);
    return r;
}
