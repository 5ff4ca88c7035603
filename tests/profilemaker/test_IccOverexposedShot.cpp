// ICC profiles of overexposed shots: the simulated camera's chart (SimulatedCamera.h; a TIFF of
// gamma 2.2, white balanced) given 1.6 and 2.2 times the light of a shot whose perfect white lies
// at 0.8 of the scale, so that the chart's white and its lightest patches reach the top and are
// marked clipped, made into a profile of every ICC road (Art Repro: the matrix/power run's XYZ
// table; Photography and Scanner of 24 patches: its Lab table; Scanner of 144 patches: the
// polynomial run's Lab table, and its matrix and tone curves; a grey shot: the grey run's tone
// curve). Each is judged through LittleCMS beside the profile of the chart's unclipped shot under
// the same light:
// - at relative colorimetric, as most readers take an input profile's colours, it renders the
//   unclipped patches as that profile does (within 1.5 CIEDE2000 on the mean): the chart's white is
//   known from its reference whether the shot clipped it or not, and both are written relative to
//   it. A profile written relative to the lightest grey the shot left renders every colour washed
//   out, 9 to 15 away;
// - its media white is that profile's, the chart's white;
// - the top of the device scale (255 in every channel, the camera's neutral) renders as that
//   profile renders the same light, neutral: no curve of the camera model holds it (it lies past
//   every patch the shot left), and each channel's curve run on its own course tints it by 2 to 3
//   in a* b*; a table clipped at a white it set on a grey, by 3 to 5;
// - at ICC-absolute colorimetric it renders the unclipped patches as near the chart's colours as
//   that profile does.

#include "SpectralShotSupport.h"
#include "MakeProfile.h"
#include "ScanProfile.h"
#include "patchdata/ProfileTypes.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kWhiteLevel = 0.8;  // the perfect white's share of the scale in a shot not over

// One road of the table.
struct Road
{
    const char* name;
    int method;
    int patches;
    bool xyz;     // the connection space XYZ (a version 4 table), else Lab (version 2)
    bool grey;    // a grey shot: the grey run
    bool matrix;  // the polynomial run's matrix and tone curves
};

// What a profile renders of a shot, and what it holds.
struct Rendering
{
    std::vector<cmsCIELab> relative, absolute;
    cmsCIELab top{};  // device 255, 255, 255 (or the same light of another exposure), relative
    cmsCIELab topAbsolute{};
    cmsCIEXYZ white{};
};

// The profile of the road made of the shot through the program's entry, as the job asks for it.
std::string makeProfile(const Road& road, const simcam::Chart& chart, const std::vector<std::array<double, 3>>& device,
                        const std::vector<bool>& clipped, IlluminantIndex light, const std::string& name)
{
    const std::string base = vxTestSandbox() + "/over " + name, path = base + ".icc";
    writeSpectralChart(base, chart, device, &clipped);
    std::remove(path.c_str());
    const std::string pix = base + ".pix", cie = base + ".cie";
    ScanProfileRequest r;
    EXPERT_SETTINGS expert{};
    expert.method = road.method;
    MAKE_PROFILE_PREFS prefs{};
    prefs.use = true;
    prefs.quality_mode = 0;  // the matrix and tone curves
    prefs.iterate_on_gamma_basic = true;
    buildScanProfileRequest(r, cie.c_str(), pix.c_str(), path.c_str(), false, false, false, false, road.xyz, false,
                            false, -1, "Quellmarke Q1", nullptr, road.matrix ? &prefs : nullptr, nullptr, nullptr,
                            nullptr, nullptr, &expert, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Illu2Spectral(Illuminants[light], &r.creation.illuminant_spectrum), 0);
    EXPECT_EQ(CreateScanProfile(&r.request), 0) << name;
    return path;
}

Rendering renderingOf(const std::string& path, const std::vector<std::array<double, 3>>& device, bool grey,
                      double top)
{
    Rendering out;
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    EXPECT_NE(in, nullptr) << path;
    if (!in) return out;
    std::vector<std::array<double, 3>> all = device;
    all.push_back({top, top, top});
    out.relative = rendered(in, all, grey, INTENT_RELATIVE_COLORIMETRIC);
    out.absolute = rendered(in, all, grey, INTENT_ABSOLUTE_COLORIMETRIC);
    out.top = out.relative.back(), out.topAbsolute = out.absolute.back();
    out.relative.pop_back(), out.absolute.pop_back();
    if (const auto* w = static_cast<const cmsCIEXYZ*>(cmsReadTag(in, cmsSigMediaWhitePointTag))) out.white = *w;
    cmsCloseProfile(in);
    return out;
}

double apart(const cmsCIELab& a, const cmsCIELab& b, bool lightnessOnly)
{
    if (!lightnessOnly) return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
    const cmsCIELab x{a.L, 0.0, 0.0}, y{b.L, 0.0, 0.0};
    return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
}

} // namespace

// The covering subset: each road under one light, without Auto Exposure and with it, at 1.6 and
// 2.2 times the light. VX_FULL_TABLES=1: every road under D50, D65 and A, with and without Auto
// Exposure, at 1.6, 2.2 and 2.7 times (2.7 printed, not judged).
TEST(IccOverexposedShot, EveryRoadRendersTheUnclippedPatchesAsTheUnclippedShotsProfile)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const bool full = qgetenv("VX_FULL_TABLES") == "1";
    const Road roads[] = {{"artrepro", kProfileTypeArtRepro, 24, true, false, false},
                          {"photo", kProfileTypePhotography, 24, false, false, false},
                          {"scanner", kProfileTypeScanner, 24, false, false, false},
                          {"scanner144", kProfileTypeScanner, 144, false, false, false},
                          {"matrix144", kProfileTypeScanner, 144, false, false, true},
                          {"grey", kProfileTypeScanner, 24, false, true, false}};
    const IlluminantIndex lights[] = {kIlluminantD50, kIlluminantD65, kIlluminantA};
    const char* lightNames[] = {"D50", "D65", "A"};
    int turn = 0;
    for (const Road& road : roads) {
        simcam::Chart chart;
        if (road.patches != 24 || road.grey) simcam::remake(chart, road.patches, road.grey);
        for (int l = 0; l < 3; ++l)
            for (const bool autoExposure : {false, true}) {
                // The subset: the roads take the lights in turn, each with and without Auto Exposure.
                if (!full && l != turn % 3) continue;
                const IlluminantIndex light = lights[l];
                const simcam::Shot shot = chart.shoot(light, kWhiteLevel);
                // The chart's mid grey: its grey nearest L* 50.
                size_t mid = 0;
                for (size_t j = 0; j < shot.aim.size(); ++j)
                    if (std::hypot(shot.aim[j].a, shot.aim[j].b) < 5.0
                        && std::fabs(shot.aim[j].L - 50.0) < std::fabs(shot.aim[mid].L - 50.0))
                        mid = j;
                Rendering unclipped;
                for (const double over : {1.0, 1.6, 2.2, 2.7}) {
                    if (over > 2.5 && !full) continue;
                    const std::string name = std::string(road.name) + "-" + lightNames[l] + (autoExposure ? "-ae-" : "-")
                                             + std::to_string(int(over * 10));
                    SCOPED_TRACE(name);
                    std::vector<bool> clipped;
                    std::vector<std::array<double, 3>> device = deviceOf(shot, road.grey, kWhiteLevel * over, &clipped);
                    double top = 0.0;
                    for (const auto& d : device) top = std::max({top, d[0], d[1], d[2]});
                    const double ae = autoExposure ? 255.0 / top : 1.0;
                    for (auto& d : device)
                        for (double& x : d) x *= ae;
                    const std::string path = makeProfile(road, chart, device, clipped, light, name);
                    // Device 255; for the unclipped shot the same light as 255 is in the shot given
                    // 1.6 times as much (a shot's device values are those of the light to the
                    // 1 / 2.2, Auto Exposure's factor on them).
                    const double at = over == 1.0 ? 255.0 * ae * std::pow(1.6, -1.0 / 2.2) : 255.0;
                    const Rendering got = renderingOf(path, device, road.grey, std::min(at, 255.0));
                    if (got.relative.size() != device.size()) continue;
                    if (over == 1.0) {
                        unclipped = got;
                        continue;
                    }
                    double relative = 0.0, relativeMax = 0.0, absolute = 0.0, before = 0.0;
                    int count = 0;
                    for (size_t j = 0; j < device.size(); ++j) {
                        if (clipped[j]) continue;
                        const double d = apart(got.relative[j], unclipped.relative[j], road.grey);
                        relative += d, relativeMax = std::max(relativeMax, d);
                        absolute += apart(got.absolute[j], shot.aim[j], road.grey);
                        before += apart(unclipped.absolute[j], shot.aim[j], road.grey);
                        ++count;
                    }
                    ASSERT_GT(count, 0);
                    int clippedCount = 0;
                    for (const bool c : clipped) clippedCount += c;
                    cmsCIELab white, unclippedWhite;
                    cmsXYZ2Lab(nullptr, &white, &got.white);
                    cmsXYZ2Lab(nullptr, &unclippedWhite, &unclipped.white);
                    std::printf("%-20s %2d clipped: relative %.2f / %.2f beside the unclipped shot's profile; absolute "
                                "%.2f (that profile %.2f); mid grey L* %.2f (that profile %.2f); media white L* %.2f "
                                "(%.2f); 255: %.2f %+.2f %+.2f (that profile at the same light %.2f %+.2f %+.2f; "
                                "absolutely %+.2f %+.2f)\n",
                                name.c_str(), clippedCount, relative / count, relativeMax, absolute / count,
                                before / count, got.relative[mid].L, unclipped.relative[mid].L, white.L,
                                unclippedWhite.L, got.top.L, got.top.a, got.top.b, unclipped.top.L, unclipped.top.a,
                                unclipped.top.b, got.topAbsolute.a, got.topAbsolute.b);
                    EXPECT_TRUE(clipped[road.grey ? 0 : 18]) << "the white is clipped";
                    if (over > 2.5) continue;
                    EXPECT_LT(relative / count, 1.5);
                    EXPECT_NEAR(got.relative[mid].L, unclipped.relative[mid].L, 1.5);
                    EXPECT_NEAR(white.L, unclippedWhite.L, 0.2) << "the chart's white";
                    EXPECT_LT(absolute / count, before / count + 0.5);
                    // The same light in the shot given 1.6 times less, which that profile renders
                    // between its white and its lightest grey, the camera being no colorimeter about
                    // a unit from neutral.
                    if (over == 1.6) {
                        EXPECT_LT(apart(got.top, unclipped.top, road.grey), 2.5) << "255 as that profile renders it";
                    }
                    if (!road.grey) {
                        EXPECT_LT(std::hypot(got.topAbsolute.a, got.topAbsolute.b), 2.0) << "255 is neutral";
                    }
                }
            }
        ++turn;
    }
}
