// How the QA overlay judges one measured patch: its device pixel (shading correction, neutralize
// factors, film curve, exposure), the measured Lab through the image profile, the reference Lab
// (for a spectral chart: under the light the run chose, or the light of a dual camera profile's
// shot; adapted to D50 by Bradford for a camera profile, as its fit and raw converters take it),
// the colour difference with its parts, the tolerance class colour and the Metamorfoze limits. The
// statistics, the painting, the hover read-out and the diagnostic table all evaluate through this
// one piece, and so do the report and the result of a run.
#pragma once

#include "patchdata/WhitePatch.h"
#include "qmrk_ColorProfileIF.h"
#include "qmrk_ColorimetryIF.h"

#include <QColor>
#include <QString>

#include <cmath>
#include <utility>
#include <vector>

class PatchIF;
class qmrk_BezierLut;
class qmrk_ColorImageIF;
class qmrk_ColorMatchIF;
class qmrk_Spline1;
class Target;
class vx_JobIF;

// The profile-type value of the job's current shots (10 is "Grayscale") and its delta E formula
// (2, CIEDE2000, without a job).
int vx_profileTypeValue(vx_JobIF* job);
qmrk_ColorimetryIF::dE_type vx_deltaEFormula(vx_JobIF* job);
// The expert setting of the QA checks asks for the Metamorfoze checks ("Default" and "FADGI"
// do not).
bool vx_isMetamorfozeMode(vx_JobIF* job);
// The chart image is a reference chart made from data (an ICC file or a chart text), not a shot.
bool vx_isSyntheticChart(const vx_JobIF& job);
// The target's neutralize factors apply to the device values: they exist for channels channels
// and the shots are Capture One TIFFs, or raw shots for a Capture One profile of a shot chart.
bool vx_appliesNeutralizeFactors(vx_JobIF& job, unsigned channels);
// The white (XYZ, Y = 1) a camera profile at temperature kelvin balances its shot on in the
// quality view: that of the job's chosen light when the shot is seen under it (kelvin names no
// light of a dual-light profile's shots) and the target's reference has spectra, as the fit made
// the profile for that light and a converter balances on the camera's response to it. False
// otherwise: the profile then takes the light of its temperature.
bool vx_cameraShotWhite(vx_JobIF* job, double kelvin, double white[3]);

// The shading ratio of a patch: its white-image value of the shading channel (0..255 scale) over
// the brightest one (level); 1 unless both are above 0.
double vx_shadingRatio(const PatchIF& patch, double level, int channel);
// Whether a sampled patch is clipped in a channel of a raw shot: its pixels reach the raw white
// level there (isRawClippedShare).
bool vx_isRawClipped(const PatchIF& patch);
// The sampled value of channel c (16-bit scale) corrected by the shading reference.
double vx_shadingCorrected(const PatchIF& patch, int c, double level, int channel);

// Rounds half up (the floor of x + 0.5, for negative x too).
inline long long vx_roundHalfUp(double x)
{
    return (long long)(std::floor(x + 0.5));
}
// x rounded half up to one decimal.
double vx_roundToTenth(double x);

// A Lab colour through a Lab-to-RGB match, quantised as a 16-bit Lab pixel first (L* / 100,
// a* / 128 + 1 and b* / 128 + 1 on 0..65535). False when the match fails.
bool vx_labToRGB(const qmrk_ColorMatchIF& match, const qmrk_ColorimetryIF::LabColor& lab,
                 qmrk_ColorimetryIF::rgbColor& rgb);

// The QA tolerance thresholds of the user's settings.
struct vx_QAThresholds
{
    double lower = 5.0;           // colour patches: upper end of the greens
    double upper = 10.0;          // colour patches: upper end of the yellows and orange
    double neutralDeltaE = 2.828; // grey-balance patches
    double neutralLight = 2.0;
    double neutralChroma = 2.0;

    static vx_QAThresholds fromSettings();
};

// The class colour of a patch (always opaque). The values are rounded half up to one decimal,
// as they are shown, and every limit is met with "at most" (a tolerance of 1e-9 keeps computed
// bounds such as 0.6 x 12 = 7.199... at 7.2): a grey-balance patch is (0, 240, 0) within all
// three neutral limits, else red; any other patch is (30, 255, 30) up to 0.6 x lower, (0, 240, 0)
// up to lower, (255, 255, 0) up to 0.6 x (0.4 x lower + upper), (255, 200, 0) up to upper, else
// red (255, 0, 0).
QColor vx_toleranceColor(bool greyBalance, double deltaE, double deltaL, double deltaC, const vx_QAThresholds& t);
// Whether a rounded value is at most a limit (the comparison of the class rule).
bool vx_withinLimit(double value, double limit);

// The Metamorfoze limits of one chart, walked patch by patch in evaluation order. A grey-balance
// patch fails when |dL| or |dC| is above 2, any other when dE is above 10; a patch without a
// difference (dE below 0) passes. The gain modulation 100 x (L*(E5) - L*(J6)) / (L*ref(E5) -
// L*ref(J6)) is computed when the second of "E5" and "J6" is evaluated (both measured L* above
// 0); that patch also fails when the gain is below 80 or above 108. Equal reference lightness
// gives no gain and no gain check.
class vx_MetamorfozeLimits
{
public:
    struct Failures
    {
        bool lightness = false;
        bool chroma = false;
        bool deltaE = false;
        bool gain = false;
        bool any() const { return lightness || chroma || deltaE || gain; }
    };
    Failures check(const QString& name, bool greyBalance, double deltaE, double deltaL, double deltaC,
                   double measuredL, double referenceL);
    // 0 until computed.
    double gain() const { return m_gain; }

    static constexpr double maxNeutralDelta = 2.0;
    static constexpr double maxDeltaE = 10.0;
    static constexpr double minGain = 80.0;
    static constexpr double maxGain = 108.0;
    static constexpr double maxMeanDeltaE = 4.0;

private:
    bool m_haveE5 = false, m_haveJ6 = false;
    double m_e5[2] = {0, 0}, m_j6[2] = {0, 0}; // measured, reference L*
    double m_gain = 0.0;
};

// The inputs of one patch evaluation, gathered once for a pass over all patches.
class vx_PatchEvaluator
{
public:
    struct Result
    {
        bool measured = false; // the image-to-Lab match gave a Lab value
        int channels = 0;
        double device[15] = {};  // the device pixel (8- or 16-bit scale by the device image)
        qmrk_ColorimetryIF::LabColor measuredLab;
        qmrk_ColorimetryIF::LabColor referenceLab;
        double deltaE = -1.0, deltaL = 0.0, deltaC = 0.0, deltaH = 0.0, deltaA = 0.0, deltaB = 0.0;
    };

    // toLab may be null (nothing is then measured); imageRGBFactors null or three factors.
    vx_PatchEvaluator(vx_JobIF* job, const qmrk_ColorProfileIF* imageProfile, const qmrk_ColorMatchIF* toLab,
                      const double* imageRGBFactors, double shadingLevel, int shadingChannel);
    ~vx_PatchEvaluator();
    vx_PatchEvaluator(const vx_PatchEvaluator&) = delete;
    vx_PatchEvaluator& operator=(const vx_PatchEvaluator&) = delete;

    qmrk_ColorProfileIF::eColorSpace deviceSpace() const { return m_space; }
    int deviceBits() const { return m_bits; }
    int deviceChannels() const { return m_channels; }
    bool greyMode() const { return m_grey; }
    qmrk_ColorimetryIF::dE_type formula() const { return m_formula; }
    // The factor device channel c is multiplied by (a neutralize factor or 1).
    double factor(int c) const { return c >= 0 && c < 15 ? m_factors[c] : 1.0; }
    double shadingRatio(const PatchIF& patch) const { return vx_shadingRatio(patch, m_shadingLevel, m_shadingChannel); }
    // Fills the device pixel of a patch into result.device (and its channel count).
    void devicePixel(const PatchIF& patch, Result& result) const;
    // The one-pixel device image holding result.device.
    qmrk_ColorImageIF* deviceImage(const Result& result) const;
    // The reference Lab of a patch (see the class comment).
    qmrk_ColorimetryIF::LabColor referenceLab(const PatchIF& patch) const;
    // The shot white a camera profile balances the shot on: the sampled patch of target that
    // whitePatchOf names (a patch is clipped where its pixels reach the raw white level in a
    // channel), its device values on full scale 1 and its reference (XYZ, D50), and the light the
    // job's fit made the profile for (vx_cameraShotWhite), and the as-shot neutral the raw file
    // records, in the same device values, where it records one. *choice (when given) tells whether the
    // chart's white is clipped and whether the shot is too overexposed to be measured. False
    // without a camera profile, a sampled patch of three channels, or a patch to balance on.
    bool shotWhite(Target& target, qmrk_ColorProfileIF::ShotWhite& white, WhiteChoice* choice = nullptr) const;
    // What whitePatchOf finds among the sampled patches of target the user did not ignore, of any
    // shot and any number of channels: how many are clipped (a raw shot's pixels at its white
    // level, any other's at the top of its scale) and whether the shot is past measuring.
    WhiteChoice clippingOf(Target& target) const;
    // The whole evaluation; without a match or when it fails, measured is false and dE -1.
    Result evaluate(const PatchIF& patch) const;
    // dE and its parts of a measured against a reference Lab, grey mode included.
    void differences(Result& r) const;

private:
    // The sampled patches of target the user did not ignore, with channels channels (0: any), as
    // candidates of whitePatchOf, and their patches and reference Lab in the same order.
    void whiteCandidates(Target& target, int channels, std::vector<WhiteCandidate>& candidates,
                         std::vector<std::pair<const PatchIF*, qmrk_ColorimetryIF::LabColor>>* patches) const;

    vx_JobIF* m_job;
    const qmrk_ColorProfileIF* m_imageProfile;
    const qmrk_ColorMatchIF* m_toLab;
    const double* m_imageRGBFactors;
    double m_shadingLevel;
    int m_shadingChannel;
    qmrk_ColorProfileIF::eColorSpace m_space;
    int m_bits;
    int m_channels;
    double m_factors[15];
    const qmrk_BezierLut* m_lut;
    const qmrk_Spline1* m_curve;
    double m_scale;
    int m_profileType;
    qmrk_ColorimetryIF::dE_type m_formula;
    bool m_grey;
};
