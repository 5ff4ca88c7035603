// The DNG rendering of a camera value through colour matrices and a tone curve.
#include "DcpRenderModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/qmrk_ColorimetryIF.h"
#include "qmrk_Color/DcpProfile.h"
#include "qmrk_Color/DcpRendering.h"

namespace {

using C = qmrk_ColorimetryIF;

// The EXIF standard light sources a fitted profile is tagged with: standard light A, ISO studio
// tungsten, D50, D55, D65 and D75.
constexpr uint32_t kStandardLights[] = {17, 24, 23, 20, 21, 22};

// Linear interpolation in the curve's samples, flat beyond its ends.
double toneAt(const std::vector<float>& t, double x)
{
    // Fewer than two samples leave nothing to interpolate, so the value passes unchanged.
    if (t.size() < 2) return x;
    const double s = std::clamp(x, 0.0, 1.0) * double(t.size() - 1);
    // Holding k one below the last sample keeps k + 1 valid at x = 1. With five samples, x = 0.3
    // gives s = 1.2, so 0.8 of t[1] plus 0.2 of t[2]; x = 1 gives k = 3 and f = 1, exactly t[4].
    const size_t k = std::min(size_t(s), t.size() - 2);
    const double f = s - double(k);
    return t[k] * (1.0 - f) + t[k + 1] * f;
}

// The reference goes first throughout, which matters because CIE94 is not symmetric. An unknown
// formula number falls back to the plain difference.
float differenceOf(int formula, const LABCol& reference, const LABCol& sample)
{
    switch (formula) {
    case 1: return DeltaE96(reference, sample, nullptr);
    case 2: return DeltaE2000(reference, sample, nullptr, false);
    case 3: return DeltaE2000L(reference, sample, nullptr);
    default: return DeltaE(reference, sample, static_cast<LCHCol*>(nullptr));
    }
}

// Minimum of f on [a, b] by golden-section search.
template <typename F>
double goldenMinimum(F f, double a, double b, int steps)
{
    // This ratio, about 0.618, lets one of the two inner points be reused after each cut, so a
    // step costs one call of f. Thirty steps shrink the interval to about 5e-7 of its width. It
    // finds the true minimum only if f has a single dip on [a, b].
    const double r = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - r * (b - a), d = a + r * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < steps; ++i) {
        // The order of the assignments matters: the surviving point and its value move over before
        // the new point overwrites them.
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - r * (b - a), fc = f(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + r * (b - a), fd = f(d);
        }
    }
    return fc < fd ? c : d;
}

// Gives at least two samples even for a smaller n, so the division is valid. With gain 2 and black
// 0.05, x = 0.3 gives 0.5 and everything from x = 0.55 up is 1.
std::vector<float> straightLine(double gain, double black, int n)
{
    std::vector<float> t(size_t(std::max(n, 2)));
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = float(std::clamp((double(i) / double(t.size() - 1) - black) * gain, 0.0, 1.0));
    return t;
}

} // namespace

double DcpRenderModel::temperatureOf(uint32_t lightSource)
{
    // Codes above 255 are answered with 0 before the cast to the light-source enum.
    return lightSource <= 255 ? C::lightSourceTemperature(C::eExifLightSource(lightSource)) : 0.0;
}

// Distances are taken in 1 / T, where equal steps look more alike than in kelvin. Between lights
// at 5500 K and 6500 K, a white of 5990 K is nearer to the first in kelvin but goes to the second
// here.
uint32_t DcpRenderModel::lightSourceOf(const XYZCol& white)
{
    const double xyz[3] = {white.X, white.Y, white.Z};
    const double kelvin = qmrk_DcpRendering::temperatureOfWhite(xyz);
    // D50 is the answer when the white has no positive temperature, since no candidate is then
    // accepted.
    uint32_t best = 23;
    double nearest = std::numeric_limits<double>::max();
    for (const uint32_t code : kStandardLights) {
        const double d = std::fabs(1.0 / temperatureOf(code) - 1.0 / kelvin);
        // The strict comparison keeps the earlier light in the list on a tie.
        if (kelvin > 0.0 && d < nearest) nearest = d, best = code;
    }
    return best;
}

void DcpRenderModel::colorMatrixAt(double kelvin, double m[3][3]) const
{
    const double t1 = temperatureOf(illuminant1), t2 = illuminant2 ? temperatureOf(illuminant2) : 0.0;
    // Blending needs two known, different temperatures and a positive target; otherwise the first
    // matrix is used alone. The negated tests also send NaN this way.
    if (!(t1 > 0.0 && t2 > 0.0 && t1 != t2) || !(kelvin > 0.0)) {
        C::copy(colorMatrix1, m);
        return;
    }
    // g is the share of the first matrix: 0.25 takes a quarter of it and three quarters of the
    // second.
    const double g = qmrk_DcpData::weightBetween(t1, t2, kelvin);
    C::addWeighted(g, colorMatrix1, 1.0 - g, colorMatrix2, m);
}

bool DcpRenderModel::whiteOf(const double neutral[3], double white[3], double* kelvin) const
{
    // White and matrix depend on each other, so the search gets the matrix as a function of
    // temperature and can ask for it again at each new guess. The callback reports success every
    // time because colorMatrixAt has a matrix for any input.
    return qmrk_DcpRendering::whiteOfNeutral(
        [this](double t, double m[3][3]) {
            colorMatrixAt(t, m);
            return true;
        },
        neutral, white, kelvin);
}

// Works in two steps: the neutral fixes white and temperature, then the matrix blended at that
// temperature is turned into camera to XYZ. When no white is found, m is left untouched.
bool DcpRenderModel::cameraToXYZ(const double neutral[3], double m[3][3]) const
{
    double white[3], kelvin = 0.0;
    if (!whiteOf(neutral, white, &kelvin)) return false;
    double cm[3][3];
    colorMatrixAt(kelvin, cm);
    return qmrk_DcpRendering::cameraToPcsByColorMatrix(cm, white, m);
}

LABCol DcpRenderModel::render(const double m[3][3], const double camera[3], double exposure) const
{
    double xyz[3], rgb[3];
    C::mult(m, camera, xyz);
    qmrk_DcpRendering::xyzToProPhoto(xyz, rgb);
    // Exposure comes before the clip and the clip before the tone curve, so highlights pushed past
    // 1 are lost as in a converter: 0.6 at exposure 2 becomes 1. Negative values from colours
    // outside ProPhoto become 0.
    for (double& v : rgb) v = std::clamp(v * exposure, 0.0, 1.0);
    if (!tone.empty()) qmrk_DcpRendering::applyToneKeepingHue([this](double v) { return toneAt(tone, v); }, rgb);
    qmrk_DcpRendering::proPhotoToXyz(rgb, xyz);
    // The Lab conversion gets XYZ on the scale where white has Y = 100, while the rendering works
    // with Y = 1.
    XYZCol c = {float(xyz[0] * 100.0), float(xyz[1] * 100.0), float(xyz[2] * 100.0)};
    LABCol lab;
    XYZ2LabNoLimit(&c, &lab);
    return lab;
}

namespace {

// A plain array cannot be a vector element, so the struct wraps it.
struct ShotMatrix
{
    double m[3][3];
};

// Each shot's camera to XYZ matrix: it hangs on the colour matrices and the shot's neutral alone,
// not on the tone curve or the exposure the fits try, so a fit finds it once. False when a shot
// cannot be rendered.
bool shotMatrices(const DcpRenderModel& model, const std::vector<DcpShot>& shots, std::vector<ShotMatrix>& out)
{
    // On failure the matrices from the failing shot on are not valid, so callers must test the
    // result before using any.
    out.resize(shots.size());
    for (size_t i = 0; i < shots.size(); ++i)
        if (!model.cameraToXYZ(shots[i].neutral, out[i].m)) return false;
    return true;
}

// Shot i at exposures[i] (the last one for shots beyond; 1 for none).
DeltaE_Report reportOf(const DcpRenderModel& model, const std::vector<DcpShot>& shots,
                       const std::vector<ShotMatrix>& matrices, const std::vector<double>& exposures, int formula)
{
    DeltaE_Report r{};
    std::vector<double> all, gb, lc, bk;
    for (size_t i = 0; i < shots.size(); ++i) {
        const DcpShot& s = shots[i];
        const double exposure = exposures.empty() ? 1.0 : exposures[std::min(i, exposures.size() - 1)];
        // A converter clips each channel at the raw white level after its white balance.
        double levels[3];
        const bool clips = qmrk_DcpRendering::whiteLevelsOf(s.neutral, levels);
        // Stops at the shorter of the two lists, so a patch without a reference is not counted. A
        // missing class code only keeps the patch out of the class groups; it still enters the
        // overall figures.
        for (size_t j = 0; j < s.camera.size() && j < s.reference.size(); ++j) {
            double camera[3] = {s.camera[j][0], s.camera[j][1], s.camera[j][2]};
            if (clips)
                for (int k = 0; k < 3; ++k) camera[k] = std::min(camera[k], levels[k]);
            const double dE = differenceOf(formula, s.reference[j], model.render(matrices[i].m, camera, exposure));
            all.push_back(dE);
            const std::array<char, 2> k = j < s.classes.size() ? s.classes[j] : std::array<char, 2>{{0, 0}};
            if (k[0] == 'G' && k[1] == 'B') gb.push_back(dE);
            if (k[0] == 'L' && k[1] == 'C') lc.push_back(dE);
            if (k[0] == 'B' && k[1] == 'K') bk.push_back(dE);
        }
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double d : v) sum += d;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    // Must be set before the loop below, which measures the spread around it. With no patches at
    // all the mean is 0.
    r.mean = float(mean(all));
    double var = 0.0;
    for (double d : all) {
        r.max = std::max(r.max, float(d));
        var += (d - r.mean) * (d - r.mean);
    }
    // The sample deviation, divided by n - 1; a single patch has no spread and gives 0.
    r.std_dev = all.size() > 1 ? float(std::sqrt(var / double(all.size() - 1))) : 0.0f;
    r.gb_mean = float(mean(gb));
    for (double d : gb) r.gb_max = std::max(r.gb_max, float(d));
    // -1 marks a chart without such patches, to be told apart from a perfect 0. The GB figures
    // have no such mark and stay 0.
    r.lc_mean = lc.empty() ? -1.0f : float(mean(lc));
    r.bk_mean = bk.empty() ? -1.0f : float(mean(bk));
    return r;
}

// The largest float can never beat a best value in the strict comparisons of the fits, so an
// unrenderable set keeps their starting values.
DeltaE_Report unrenderable()
{
    DeltaE_Report r{};
    r.mean = r.max = std::numeric_limits<float>::max();
    return r;
}

} // namespace

DeltaE_Report DcpRenderedReport(const DcpRenderModel& model, const std::vector<DcpShot>& shots, double exposure,
                                int formula)
{
    // One exposure is enough for all shots, because reportOf repeats the last entry.
    return DcpRenderedReport(model, shots, std::vector<double>{exposure}, formula);
}

DeltaE_Report DcpRenderedReport(const DcpRenderModel& model, const std::vector<DcpShot>& shots,
                                const std::vector<double>& exposures, int formula)
{
    std::vector<ShotMatrix> matrices;
    if (!shotMatrices(model, shots, matrices)) return unrenderable();
    return reportOf(model, shots, matrices, exposures, formula);
}

// The model is taken by value because each trial overwrites its tone curve; the caller's stays as
// it was. The matrices do not depend on the tone and are found once, ahead of the 671 grid trials.
std::vector<float> DcpFitToneCurve(DcpRenderModel model, const std::vector<DcpShot>& shots, int formula, int n)
{
    std::vector<ShotMatrix> matrices;
    const bool renderable = shotMatrices(model, shots, matrices);
    auto meanOf = [&](double gain, double black) {
        model.tone = straightLine(gain, black, n);
        return double(renderable ? reportOf(model, shots, matrices, {1.0}, formula).mean : unrenderable().mean);
    };
    // A coarse search over gain (the exposure the shots lack, up to 3 stops) and black level (the
    // flare of the shots), then the gain refined at the best black level.
    double bestGain = 1.0, bestBlack = 0.0, best = meanOf(1.0, 0.0);
    for (int b = 0; b <= 10; ++b)
        for (int g = 0; g <= 60; ++g) {
            // The gain runs from 1 to 8 in twentieths of a stop, so g = 20 is a gain of 2; black
            // runs from 0 to 0.05.
            const double gain = std::pow(2.0, g * 3.0 / 60.0), black = b * 0.005;
            const double v = meanOf(gain, black);
            // Being strict, this keeps the identity, the starting point, unless a trial really is
            // better.
            if (v < best) best = v, bestGain = gain, bestBlack = black;
        }
    // One grid step, a factor of about 1.035. The refinement searches only between the neighbours
    // of the best gain, and never below 1, so the curve does not darken.
    const double step = std::pow(2.0, 3.0 / 60.0);
    const double refined = goldenMinimum([&](double g) { return meanOf(g, bestBlack); }, std::max(1.0, bestGain / step),
                                         bestGain * step, 30);
    // The search returns an inner point that may be no better than the grid's, so it is taken only
    // when it lowers the mean.
    if (meanOf(refined, bestBlack) < best) bestGain = refined;
    return straightLine(bestGain, bestBlack, n);
}

double DcpBestExposure(const DcpRenderModel& model, const std::vector<DcpShot>& shots, int formula)
{
    // Works on a copy without the tone curve, leaving the caller's model intact.
    DcpRenderModel plain = model;
    plain.tone.clear();
    std::vector<ShotMatrix> matrices;
    const bool renderable = shotMatrices(plain, shots, matrices);
    auto meanAt = [&](double e) {
        return double(renderable ? reportOf(plain, shots, matrices, {e}, formula).mean : unrenderable().mean);
    };
    // Three stops down to three up, then refined.
    double bestExposure = 1.0, best = meanAt(1.0);
    // Covers factors from 1/8 to 8; unlike the gain of the tone curve, an exposure may also
    // darken.
    for (int g = -60; g <= 60; ++g) {
        const double e = std::pow(2.0, g * 3.0 / 60.0);
        const double v = meanAt(e);
        if (v < best) best = v, bestExposure = e;
    }
    const double step = std::pow(2.0, 3.0 / 60.0);
    const double refined = goldenMinimum(meanAt, bestExposure / step, bestExposure * step, 30);
    // Falls back to the grid's best factor when refining gained nothing.
    return meanAt(refined) < best ? refined : bestExposure;
}
