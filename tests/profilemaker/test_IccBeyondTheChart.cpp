// ICC profiles beyond the chart's data: the simulated camera's shots (SimulatedCamera.h; a TIFF of
// gamma 2.2, white balanced, the perfect white at 0.8 of the scale, or brought up to the top by
// Auto Exposure) made into profiles of every ICC road (Photography and Art Repro: the matrix/power
// run's XYZ table; Scanner: its Lab table for the 24-patch chart, the polynomial run for the
// 144-patch one) and judged through LittleCMS (ICC-absolute, to Lab D50) against what the camera
// saw, worked out here from the spectra:
// - the device ramp from 0 to the chart's darkest patch: a grey of reflectance
//   (v / 255)^2.2 / 0.8 (Auto Exposure's factor taken out), at every step within 2 L* of it, never
//   stepping down, at least 60 distinct L* in 0.1 steps (a profile whose curves end below the
//   darkest patch in a flat run, or at L* 0, is up to 15 L* from it, with as few as 60); and its
//   whole codes no more than 7 in a row (3 % of 256) at one L* in 0.1 steps;
// - the grey ramp from the lightest patch's level to 255: never stepping down, rising where the
//   table's connection space reaches past the white (XYZ), and neutral (within 3 CIEDE2000 in a* b*);
// - a hue ring past the chart's most saturated colours (their spectra pushed away from their mean,
//   then darkened by squaring): hue within 10 degrees of the colour's under the light, and chroma
//   that grows as the colour does (no fold-back);
// - for the polynomial run, a 33 x 33 x 33 lattice of device values: L* rises with each channel
//   where the camera's does (below).

#include "SpectralShotSupport.h"
#include "ColorScience/IccSignature.h"
#include "MakeProfile.h"
#include "ScanProfile.h"
#include "patchdata/ProfileTypes.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kWhiteLevel = 0.8;  // the perfect white's share of the scale in the shot
constexpr double kEncoding = 2.2;    // the TIFF's gamma
// A step down along a ramp no larger than this is the tables' 16-bit encoding at the very black (a
// curve's last bit, through a matrix with negative entries, at L* below 0.1), not the profile's.
constexpr double kStepDown = 0.05;

// What the camera saw of a grey at device value v (all three channels): its L* under D50.
double greyL(double v, double autoExposure)
{
    const double rho = std::pow(std::max(v, 0.0) / autoExposure / 255.0, kEncoding) / kWhiteLevel;
    return simcam::labOf({rho * simcam::kD50[0], rho, rho * simcam::kD50[2]}, simcam::kD50).L;
}

double hueDegrees(const cmsCIELab& c)
{
    const double h = std::atan2(c.b, c.a) * 180.0 / M_PI;
    return h < 0.0 ? h + 360.0 : h;
}

double hueApart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// The chart's spectra pushed away from their mean by k (held to 0 .. 1), squared with dark.
std::array<double, simcam::kBands> pushed(const std::array<double, simcam::kBands>& r, double k, bool dark)
{
    double mean = 0.0;
    for (double v : r) mean += v / simcam::kBands;
    std::array<double, simcam::kBands> out{};
    for (size_t b = 0; b < out.size(); ++b) {
        const double v = std::clamp(mean + k * (r[b] - mean), 0.0, 1.0);
        out[b] = dark ? v * v : v;
    }
    return out;
}

// One profile of the table: the run the program asks for, through its entry.
struct Case
{
    int method;
    int patches;
    IlluminantIndex light;
    bool autoExposure;
    int shots;

    std::string name() const
    {
        const char* type = method == kProfileTypeArtRepro  ? "artrepro"
                           : method == kProfileTypeScanner ? "scanner"
                                                           : "photo";
        const char* lightName = light == kIlluminantD50 ? "D50" : light == kIlluminantD65 ? "D65" : "A";
        return std::string(type) + "-" + std::to_string(patches) + "-" + lightName + (autoExposure ? "-ae" : "")
               + "-" + std::to_string(shots) + "shot";
    }
};

// The scale Auto Exposure gives the shot's device values (the chart's largest at 255), or 1.
double autoExposureOf(const std::vector<std::array<double, 3>>& device)
{
    double top = 0.0;
    for (const auto& d : device) top = std::max({top, d[0], d[1], d[2]});
    return 255.0 / top;
}

std::string makeProfile(const Case& c, const simcam::Chart& chart, const std::vector<std::array<double, 3>>& device,
                        const transferFunction* transfer = nullptr)
{
    return makeSpectralProfile(vxTestSandbox() + "/beyond " + c.name(), c.method, c.light, c.shots, chart, device,
                               transfer);
}

// A grey ramp of device values from..to (count steps).
std::vector<std::array<double, 3>> greyRamp(double from, double to, int count)
{
    std::vector<std::array<double, 3>> ramp;
    for (int k = 0; k < count; ++k) {
        const double v = from + (to - from) * k / (count - 1);
        ramp.push_back({v, v, v});
    }
    return ramp;
}

struct Verdict
{
    double darkWorst = 0.0;   // L* from the truth along the dark ramp
    double darkFall = 0.0;    // the largest step down along it
    int distinct = 0;         // its distinct L* in 0.1 steps
    int flatRun = 0;          // the most device codes in a row from 0 up to it at one L* in 0.1 steps
    double lightFall = 0.0;   // the largest step down along the light ramp
    double lightRise = 0.0;   // L* at 255 over L* at the lightest patch's level
    double castWorst = 0.0;   // CIEDE2000 of a* b* from neutral along it
    double hueWorst = 0.0;    // hue from the truth around the ring
    double chromaFall = 0.0;  // the largest loss of chroma as a ring colour grows
};

Verdict judge(const std::string& path, const simcam::Shot& shot,
              const std::vector<std::array<double, 3>>& device, double autoExposure, const simcam::Chart& ring,
              IlluminantIndex light, const std::vector<int>& ringFamilies, int familySize)
{
    Verdict v;
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    if (!in) return v;
    // The darkest and the lightest patch by what the chart holds.
    size_t darkest = 0, lightest = 0;
    for (size_t j = 0; j < shot.aim.size(); ++j) {
        if (shot.aim[j].L < shot.aim[darkest].L) darkest = j;
        if (shot.aim[j].L > shot.aim[lightest].L) lightest = j;
    }
    const double black = std::max({device[darkest][0], device[darkest][1], device[darkest][2]});
    const auto dark = greyRamp(0.0, black, 256);
    const auto darkLab = rendered(in, dark, false, INTENT_ABSOLUTE_COLORIMETRIC);
    std::set<long> levels;
    for (size_t k = 0; k < dark.size(); ++k) {
        v.darkWorst = std::max(v.darkWorst, std::fabs(darkLab[k].L - greyL(dark[k][0], autoExposure)));
        if (k > 0) v.darkFall = std::max(v.darkFall, darkLab[k - 1].L - darkLab[k].L);
        levels.insert(std::lround(darkLab[k].L * 10.0));
    }
    v.distinct = int(levels.size());
    // The codes a file holds, 0 up to the darkest patch's: a photograph's shadows are these, and a
    // run of them at one lightness is detail lost (the camera's own black holds 4 codes at most in
    // one 0.1 of L*).
    const auto codes = greyRamp(0.0, std::ceil(black), int(std::ceil(black)) + 1);
    const auto codesLab = rendered(in, codes, false, INTENT_ABSOLUTE_COLORIMETRIC);
    for (size_t k = 0, run = 1; k < codesLab.size(); ++k) {
        run = k > 0 && std::lround(codesLab[k].L * 10.0) == std::lround(codesLab[k - 1].L * 10.0) ? run + 1 : 1;
        v.flatRun = std::max(v.flatRun, int(run));
    }

    const double white = std::min(255.0, std::max({device[lightest][0], device[lightest][1], device[lightest][2]}));
    const auto highlights = greyRamp(white, 255.0, 64);
    const auto lightLab = rendered(in, highlights, false, INTENT_ABSOLUTE_COLORIMETRIC);
    for (size_t k = 0; k < highlights.size(); ++k) {
        const cmsCIELab neutral{lightLab[k].L, 0.0, 0.0};
        v.castWorst = std::max(v.castWorst, cmsCIE2000DeltaE(&lightLab[k], &neutral, 1, 1, 1));
        if (k > 0) v.lightFall = std::max(v.lightFall, lightLab[k - 1].L - lightLab[k].L);
    }
    v.lightRise = lightLab.back().L - lightLab.front().L;

    const simcam::Shot ringShot = ring.shoot(light, kWhiteLevel);
    std::vector<std::array<double, 3>> ringDevice = deviceOf(ringShot, false, kWhiteLevel);
    for (auto& d : ringDevice)
        for (double& x : d) x = std::min(255.0, x * autoExposure);
    const auto ringLab = rendered(in, ringDevice, false, INTENT_ABSOLUTE_COLORIMETRIC);
    for (size_t f = 0; f < ringFamilies.size(); ++f)
        for (int m = 0; m < familySize; ++m) {
            const size_t k = f * size_t(familySize) + size_t(m);
            v.hueWorst = std::max(v.hueWorst, hueApart(hueDegrees(ringLab[k]), hueDegrees(ringShot.aim[k])));
            // Where the colour grows in chroma the profile's does too.
            auto chroma = [](const cmsCIELab& c) { return std::hypot(c.a, c.b); };
            if (m > 0 && m != familySize / 2 && chroma(ringShot.aim[k]) > chroma(ringShot.aim[k - 1]))
                v.chromaFall = std::max(v.chromaFall, chroma(ringLab[k - 1]) - chroma(ringLab[k]));
        }
    cmsCloseProfile(in);
    return v;
}

} // namespace

// The 144-patch Scanner road's table on a 33 x 33 x 33 lattice of device values, judged in
// LittleCMS against what the camera saw (its own least-squares matrix, the shot's light adapted to
// D50): a step of one channel up by one lattice step where the camera's L* rises does not take the
// profile's L* down. The polynomial of that road swings between and past the chart's patches, and
// its hand-over to the first-order model followed the swings: hundreds of such steps down per
// profile, by up to 11 L*, saturated colours beyond the chart and colours between its patches
// alike. Besides the simulated camera, cameras of other sensitivities.
namespace {

using Sensitivity = simcam::Vec (*)(double nm);

double lobe(double nm, double centre, double width)
{
    return std::exp(-0.5 * std::pow((nm - centre) / width, 2.0));
}

simcam::Vec narrowCamera(double nm)
{
    return {lobe(nm, 615.0, 22.0) + 0.12 * lobe(nm, 430.0, 15.0), lobe(nm, 540.0, 28.0), lobe(nm, 455.0, 20.0)};
}

// Lobes that overlap more, the red one's second lobe larger and nearer the blue.
simcam::Vec overlappingCamera(double nm)
{
    return {lobe(nm, 580.0, 40.0) + 0.15 * lobe(nm, 460.0, 25.0), lobe(nm, 545.0, 45.0), lobe(nm, 490.0, 35.0)};
}

// The chart's shot under a light through a camera of the given sensitivities (as Chart::shoot).
simcam::Shot shotThrough(const simcam::Chart& chart, IlluminantIndex light, Sensitivity s)
{
    const auto e = simcam::illuminant(light);
    auto camera = [&](const std::array<double, simcam::kBands>& r) {
        simcam::Vec v{};
        for (int k = 0; k < simcam::kBands; ++k) {
            const simcam::Vec q = s(simcam::kStart + simcam::kStep * k);
            for (size_t c = 0; c < 3; ++c) v[c] += r[size_t(k)] * e[size_t(k)] * q[c];
        }
        return v;
    };
    std::array<double, simcam::kBands> one;
    one.fill(1.0);
    const simcam::Vec n = camera(one);
    const double scale = kWhiteLevel / std::max({n[0], n[1], n[2]});
    simcam::Shot shot;
    shot.neutral = {n[0] * scale, n[1] * scale, n[2] * scale};
    const simcam::Mat adapt = simcam::bradford(simcam::whiteOf(e), simcam::kD50);
    for (const auto& r : chart.spectra) {
        const simcam::Vec c = camera(r);
        shot.camera.push_back({c[0] * scale, c[1] * scale, c[2] * scale});
        shot.xyz.push_back(simcam::xyzOf(r, e));
        shot.aim.push_back(simcam::labOf(simcam::mul(adapt, shot.xyz.back()), simcam::kD50));
    }
    return shot;
}

struct Folds
{
    int steps = 0;         // steps down by more than kFold where the camera's L* rises
    double worst = 0.0;    // the largest such step down
    double chartMean = 0.0, chartMax = 0.0;  // CIEDE2000 over the chart's patches
};

constexpr double kFold = 0.5;

Folds latticeFolds(const std::string& path, const simcam::Shot& shot, IlluminantIndex light, double autoExposure,
                   const std::vector<std::array<double, 3>>& device)
{
    Folds f;
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    if (!in) return f;
    constexpr int g = 33;
    std::vector<std::array<double, 3>> lattice;
    for (int r = 0; r < g; ++r)
        for (int gg = 0; gg < g; ++gg)
            for (int b = 0; b < g; ++b) lattice.push_back({r * 255.0 / (g - 1), gg * 255.0 / (g - 1), b * 255.0 / (g - 1)});
    const auto lab = rendered(in, lattice, false, INTENT_ABSOLUTE_COLORIMETRIC);
    const auto chartLab = rendered(in, device, false, INTENT_ABSOLUTE_COLORIMETRIC);
    cmsCloseProfile(in);
    for (size_t j = 0; j < device.size(); ++j) {
        const double d = cmsCIE2000DeltaE(&chartLab[j], &shot.aim[j], 1, 1, 1);
        f.chartMean += d / double(device.size());
        f.chartMax = std::max(f.chartMax, d);
    }
    // The camera's L*: its raw values (the file's gamma and Auto Exposure taken out) through its
    // own matrix to XYZ under the light, adapted to D50.
    const simcam::Mat toXYZ = simcam::mul(simcam::bradford(simcam::whiteOf(simcam::illuminant(light)), simcam::kD50),
                                          simcam::inverse(simcam::cameraMatrix(shot)));
    std::vector<double> camera;
    for (const auto& d : lattice) {
        simcam::Vec raw{};
        for (size_t q = 0; q < 3; ++q)
            raw[q] = std::pow(d[q] / autoExposure / 255.0, kEncoding) / kWhiteLevel * shot.neutral[q];
        camera.push_back(simcam::labOf(simcam::mul(toXYZ, raw), simcam::kD50).L);
    }
    const int stride[3] = {g * g, g, 1};
    for (int i = 0; i < g * g * g; ++i)
        for (int c = 0; c < 3; ++c) {
            if ((i / stride[c]) % g == g - 1) continue;
            const size_t from = size_t(i), to = size_t(i + stride[c]);
            if (camera[to] <= camera[from]) continue;
            const double fall = lab[from].L - lab[to].L;
            f.worst = std::max(f.worst, fall);
            if (fall > kFold) ++f.steps;
        }
    return f;
}

} // namespace

// One road and chart a case, each under every light, with Auto Exposure and without, of one shot
// and of two shots of one light.
class IccBeyondTheChart : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(IccBeyondTheChart, BlackAtBlackHighlightsWithoutACastSaturatedColoursKeepTheirHue)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const auto [patches, method] = GetParam();
    // The ring: the ColorChecker's colours of a chroma of 30 and more under D50, each pushed by
    // 1, 1.15, 1.3 from its mean and then the same squared (dark).
    simcam::Chart ring;
    ASSERT_TRUE(ring.ok);
    const simcam::Shot d50 = ring.shoot(kIlluminantD50, kWhiteLevel);
    std::vector<int> families;
    for (int j = 0; j < 18; ++j)
        if (std::hypot(d50.aim[size_t(j)].a, d50.aim[size_t(j)].b) >= 30.0) families.push_back(j);
    const std::vector<std::array<double, simcam::kBands>> own = ring.spectra;
    ring.spectra.clear();
    const double pushes[] = {1.0, 1.15, 1.3};
    for (const int j : families)
        for (const bool dark : {false, true})
            for (const double k : pushes) ring.spectra.push_back(pushed(own[size_t(j)], k, dark));
    const int familySize = 6;

    simcam::Chart chart;
    if (patches != 24) simcam::remake(chart, patches, false);
    for (const IlluminantIndex light : {kIlluminantD50, kIlluminantD65, kIlluminantA})
        for (const bool autoExposure : {false, true})
            for (const int shots : {1, 2}) {
                const Case c{method, patches, light, autoExposure, shots};
                SCOPED_TRACE(c.name());
                const simcam::Shot shot = chart.shoot(light, kWhiteLevel);
                std::vector<std::array<double, 3>> device = deviceOf(shot, false, kWhiteLevel);
                const double ae = autoExposure ? autoExposureOf(device) : 1.0;
                for (auto& d : device)
                    for (double& x : d) x *= ae;
                const std::string path = makeProfile(c, chart, device);
                const Verdict v = judge(path, shot, device, ae, ring, light, families, familySize);
                std::printf("%-28s dark ramp: worst %.2f L*, %d distinct, flat %d codes, fall %.3f; light ramp: rise %+.2f, "
                            "fall %.3f, cast %.2f; ring: hue %.1f deg, chroma fall %.2f\n",
                            c.name().c_str(), v.darkWorst, v.distinct, v.flatRun, v.darkFall, v.lightRise, v.lightFall,
                            v.castWorst, v.hueWorst, v.chromaFall);
                EXPECT_LE(v.darkWorst, 2.0);
                EXPECT_GE(v.distinct, 60);
                EXPECT_LE(v.flatRun, 7) << "no run over 3 % of the 256 codes at one lightness";
                EXPECT_LE(v.darkFall, kStepDown);
                EXPECT_LE(v.lightFall, kStepDown);
                if (method != kProfileTypeScanner && !autoExposure) {
                    EXPECT_GT(v.lightRise, 5.0) << "the XYZ table's highlights rise past the white";
                }
                EXPECT_LE(v.castWorst, 3.0);
                EXPECT_LE(v.hueWorst, 10.0);
                EXPECT_LE(v.chromaFall, 0.5);
                if (patches == 144 && method == kProfileTypeScanner && shots == 1) {
                    const Folds f = latticeFolds(path, shot, light, ae, device);
                    std::printf("%-28s lattice: %d steps down over %.1f L*, worst %.2f; chart %.3f / %.3f\n",
                                c.name().c_str(), f.steps, kFold, f.worst, f.chartMean, f.chartMax);
                    EXPECT_EQ(f.steps, 0);
                    EXPECT_LE(f.worst, kFold);
                    EXPECT_LE(f.chartMax, 0.8) << "the table renders the chart as the fit does";
                }
            }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, IccBeyondTheChart,
                         ::testing::Combine(::testing::Values(24, 144),
                                            ::testing::Values(kProfileTypePhotography, kProfileTypeArtRepro,
                                                              kProfileTypeScanner)));

// A shot whose file holds its values through a transfer function (the fit takes the file's value v
// as T(v) = v^1.25 on the 0 .. 1 scale, a Capture One curve's way): the profile's tables take the
// file's values through T, and the chart's black, known to the fit after T, ends the fitted curves
// there; below it each curve goes on to black at 0.
TEST(IccBeyondTheChart, ThroughATransferFunctionTheBlackIsTheCamerasToo)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    constexpr double kTransfer = 1.25;
    std::vector<uint16_t> table(256);
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint16_t(std::lround(65535.0 * std::pow(k / 255.0, kTransfer)));
    uint16_t* tables[1] = {table.data()};
    const transferFunction transfer{1, 256, tables};
    simcam::Chart chart;
    const simcam::Shot shot = chart.shoot(kIlluminantA, kWhiteLevel);
    std::vector<std::array<double, 3>> file = deviceOf(shot, false, kWhiteLevel);
    for (auto& d : file)
        for (double& x : d) x = 255.0 * std::pow(x / 255.0, 1.0 / kTransfer);
    const Case c{kProfileTypePhotography, 24, kIlluminantA, false, 1};
    cmsHPROFILE in = cmsOpenProfileFromFile(makeProfile(c, chart, file, &transfer).c_str(), "r");
    ASSERT_NE(in, nullptr);
    size_t darkest = 0;
    for (size_t j = 0; j < shot.aim.size(); ++j)
        if (shot.aim[j].L < shot.aim[darkest].L) darkest = j;
    const auto ramp = greyRamp(0.0, std::max({file[darkest][0], file[darkest][1], file[darkest][2]}), 256);
    const auto got = rendered(in, ramp, false, INTENT_ABSOLUTE_COLORIMETRIC);
    cmsCloseProfile(in);
    double worst = 0.0, fall = 0.0;
    for (size_t k = 0; k < ramp.size(); ++k) {
        const double encoded = 255.0 * std::pow(ramp[k][0] / 255.0, kTransfer);
        worst = std::max(worst, std::fabs(got[k].L - greyL(encoded, 1.0)));
        if (k > 0) fall = std::max(fall, got[k - 1].L - got[k].L);
    }
    std::printf("through the transfer function: dark ramp worst %.2f L*, fall %.3f\n", worst, fall);
    EXPECT_LE(worst, 2.0);
    EXPECT_LE(fall, kStepDown);
}

// The lattice of the 144-patch Scanner road (the simulated camera's is judged above) through
// cameras of other sensitivities.
TEST(IccBeyondTheChart, PolynomialTableRisesWithOtherCamerasLightness)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    simcam::Chart chart;
    simcam::remake(chart, 144, false);
    const bool full = std::getenv("VX_FULL_TABLES") != nullptr;
    struct Camera
    {
        const char* name;
        Sensitivity sensitivity;
    };
    for (const Camera camera : {Camera{"narrow", narrowCamera}, Camera{"overlapping", overlappingCamera}})
        for (const IlluminantIndex light : {kIlluminantD50, kIlluminantD65, kIlluminantA})
            for (const bool autoExposure : {false, true}) {
                // By default the narrow camera under D65; every camera and light with VX_FULL_TABLES.
                if (!full && (camera.sensitivity != narrowCamera || light != kIlluminantD65 || autoExposure)) continue;
                const Case c{kProfileTypeScanner, 144, light, autoExposure, 1};
                SCOPED_TRACE(std::string(camera.name) + " " + c.name());
                const simcam::Shot shot = shotThrough(chart, light, camera.sensitivity);
                std::vector<std::array<double, 3>> device = deviceOf(shot, false, kWhiteLevel);
                const double ae = autoExposure ? autoExposureOf(device) : 1.0;
                for (auto& d : device)
                    for (double& x : d) x *= ae;
                const Folds f = latticeFolds(makeProfile(c, chart, device), shot, light, ae, device);
                std::printf("%-11s %-24s lattice: %3d steps down over %.1f L*, worst %.2f; chart %.3f / %.3f\n",
                            camera.name, c.name().c_str(), f.steps, kFold, f.worst, f.chartMean, f.chartMax);
                // Of the narrow camera under Auto Exposure a step stays here and there, close to
                // the patches: the polynomial's own course between them (by up to 0.65 L*).
                EXPECT_LE(f.steps, 2);
                EXPECT_LE(f.worst, 0.75);
            }
}
