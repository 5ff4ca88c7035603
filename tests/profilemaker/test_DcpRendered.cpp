// DNG camera profiles judged where they are used: a simulated camera (sensitivities that are no
// mix of the CIE observer) shoots a spectral 24-patch chart under D65 and under illuminant A, the
// camera run makes dual- and single-light profiles from the measured camera values, and this test
// renders the shots through the written profiles with its own implementation of a raw converter's
// rendering (SimulatedCamera.h).

#include "SimulatedCameraRun.h"
#include "ColorScience/SpectralTables.h"
#include "ColorScience/Spectra.h"
#include "DcpProfileWriter.h"
#include "patchdata/PatchDataCodes.h"
#include "patchdata/ProfileTypes.h"
#include "qmrk_Color/DcpProfile.h"
#include "qmrk_Color/DcpRendering.h"
#include "qmrk_Color/qmrk_ColorProfileDCP.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include "ComputationLock.h"
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace simcam;

namespace {

// The mean difference the quality view's own road shows: a written profile rendering a shot at the
// exposure set on it, the profile's baseline exposure offset applied, against the shot's aims.
double viewedMean(qmrk_ColorProfileDCP& shown, const Shot& shot)
{
    qmrk_DcpRendering::PixelSetup view;
    std::unique_ptr<double[]> table;
    EXPECT_TRUE(shown.renderSetup(view, table));
    double viewed = 0.0;
    for (size_t j = 0; j < shot.camera.size(); ++j) {
        qmrk_ColorimetryIF::xyzColor xyz;
        EXPECT_TRUE(qmrk_DcpRendering::renderPixel(view, shot.camera[j].data(), 3, xyz));
        const cmsCIELab out = labOf({xyz.X, xyz.Y, xyz.Z}, kD50);
        viewed += cmsCIE2000DeltaE(&shot.aim[j], &out, 1.0, 1.0, 1.0) / double(shot.camera.size());
    }
    return viewed;
}

} // namespace

// Two lights, dual and single-light profiles of both DNG profile types: each colour matrix maps its
// light's neutral to that light; the profiles render each shot at least as well as the camera's own
// matrices; the colour difference the run reports is the one a converter renders.
TEST(DcpRendered, ProfilesRenderTheShotsAsReported)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const Shot d65 = chart.shoot(kIlluminantD65, 0.8), a = chart.shoot(kIlluminantA, 0.8);

    // The camera's own matrices, rendered at the exposure that suits them best.
    const Converter own(cameraMatrix(a), cameraMatrix(d65));
    const double ownExposure = bestExposure(own, {&d65, &a});
    const Rendered ownD65 = render(own, d65, ownExposure), ownA = render(own, a, ownExposure);
    std::printf("camera matrices: D65 %.2f/%.2f, A %.2f/%.2f\n", ownD65.mean, ownD65.max, ownA.mean, ownA.max);

    // Repro+ is made for the chart with its lightness lifted: ReproPlusIsMadeForTheLiftedChart.
    for (const int method : {kProfileTypeArtRepro, kProfileTypePhotography}) {
        SCOPED_TRACE(method == kProfileTypeArtRepro ? "Art Repro" : "Photography");
        const std::string type = method == kProfileTypeArtRepro ? "repro" : "photo";
        // The dual-light profile.
        const Made dual = makeDcp(chart, {&d65, &a}, method, kIlluminantD65, "dual " + type);
        ASSERT_EQ(dual.status, 0);
        EXPECT_EQ(dual.dcp.lightSource1, 17);
        EXPECT_EQ(dual.dcp.lightSource2, 21);
        EXPECT_EQ(dual.dcp.toneCurve.isEmpty(), method != kProfileTypeArtRepro)
            << "only the reproduction type has a curve of its own";
        const Converter c(dual.dcp);
        const double kelvinA = kelvinOf(mul(inverse(c.cm1), a.neutral));
        const double kelvinD65 = kelvinOf(mul(inverse(c.cm2), d65.neutral));
        EXPECT_NEAR(kelvinA, 2856.0, 150.0) << "the matrix of A maps the neutral under A to A";
        EXPECT_NEAR(kelvinD65, 6504.0, 150.0) << "the matrix of D65 maps the neutral under D65 to D65";
        double found = 0.0;
        c.white(a.neutral, &found);
        EXPECT_NEAR(found, 2856.0, 150.0) << "the converter finds A for the A shot";
        c.white(d65.neutral, &found);
        EXPECT_NEAR(found, 6504.0, 150.0) << "the converter finds D65 for the D65 shot";

        // A reproduction profile brings the shots as exposed to the chart by itself; a profile
        // that leaves the tone to the converter is judged at the exposure its user would set.
        const double exposure = method == kProfileTypeArtRepro ? 1.0 : bestExposure(c, {&d65, &a});
        const Rendered onD65 = render(c, d65, exposure), onA = render(c, a, exposure);
        std::printf("%s dual: A matrix %.0f K, D65 matrix %.0f K; D65 shot %.2f/%.2f, A shot %.2f/%.2f, reported %.2f\n",
                    type.c_str(), kelvinA, kelvinD65, onD65.mean, onD65.max, onA.mean, onA.max, dual.report.mean);
        EXPECT_NEAR(dual.report.mean, (onD65.mean + onA.mean) / 2.0, 0.2) << "the reported figure is the rendered one";
        EXPECT_LE(onD65.mean, ownD65.mean);
        EXPECT_LE(onA.mean, ownA.mean);
        EXPECT_LE(onD65.max, ownD65.max);
        EXPECT_LE(onA.max, ownA.max);

        // Single-light profiles, one of each shot and one of a shot exposed a stop lower, tagged
        // with their light; a reproduction profile's tone curve follows the exposure.
        const Shot dark = chart.shoot(kIlluminantD65, 0.4);
        const struct
        {
            const char* what;
            const Shot& shot;
            IlluminantIndex light;
            const Rendered& own;
        } singles[] = {{"D65", d65, kIlluminantD65, ownD65}, {"A", a, kIlluminantA, ownA},
                       {"D65 dark", dark, kIlluminantD65, ownD65}};
        for (const auto& one : singles) {
            const Made single = makeDcp(chart, {&one.shot}, method, one.light, std::string(one.what) + " " + type);
            ASSERT_EQ(single.status, 0);
            EXPECT_EQ(single.dcp.lightSource1, one.light == kIlluminantA ? 17 : 21);
            const Converter s(single.dcp);
            double kelvin = 0.0;
            s.white(one.shot.neutral, &kelvin);
            EXPECT_NEAR(kelvin, one.light == kIlluminantA ? 2856.0 : 6504.0, 150.0);
            const Rendered r = render(s, one.shot, method == kProfileTypeArtRepro ? 1.0 : bestExposure(s, {&one.shot}));
            std::printf("%s single %s: %.0f K, %.2f/%.2f, reported %.2f at %+.2f EV\n", type.c_str(), one.what, kelvin, r.mean,
                        r.max, single.report.mean, single.report.exposure_ev);
            EXPECT_NEAR(single.report.mean, r.mean, 0.2);
            EXPECT_LE(r.mean, one.own.mean);
            // The quality view's own road: the written profile at the exposure the run reports.
            qmrk_ColorProfileDCP shown(QString::fromStdString(vxTestSandbox() + "/" + one.what + " " + type + ".dcp"));
            shown.setExposure(single.report.exposure_ev);
            EXPECT_NEAR(viewedMean(shown, one.shot), r.mean, 0.2)
                << "the quality view's road renders what the converter renders";
            // On a chart the view balances the shot on its lightest patch, under the shot's light.
            size_t lightest = 0;
            for (size_t j = 0; j < one.shot.aim.size(); ++j)
                if (one.shot.aim[j].L > one.shot.aim[lightest].L) lightest = j;
            qmrk_ColorProfileIF::ShotWhite white;
            const Vec light = whiteOf(illuminant(one.light));
            const Vec adapted = mul(bradford(light, kD50), one.shot.xyz[lightest]);
            for (int k = 0; k < 3; ++k) {
                white.camera[k] = one.shot.camera[lightest][size_t(k)];
                white.reference[k] = adapted[size_t(k)];
                white.light[k] = light[size_t(k)];
            }
            white.hasLight = true;
            shown.setShotWhite(&white);
            EXPECT_NEAR(viewedMean(shown, one.shot), r.mean, 0.2) << "balanced on the chart's white patch as well";
        }
    }
}

// A profile that leaves the tone to the converter is judged at the exposure that suits the chart
// best, and the run says which, from the shot's own as a converter shows it: none for a shot whose
// light reaches the raw full scale, one stop up for a shot a stop under, less what the profile's
// own baseline exposure offset gives; a reproduction profile's curve renders the shot as exposed,
// lifted by the offset the converter applies, and the run names no exposure. Every figure is the one
// this test's converter renders with the offset and the exposure the run names. Repro+, judged
// against the lifted chart, has its offset case in ReproPlusIsMadeForTheLiftedChart.
TEST(DcpRendered, TheReportedFigureNamesTheExposureItHoldsAt)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const Shot exposed = chart.shoot(kIlluminantD65, 1.0), under = chart.shoot(kIlluminantD65, 0.5);
    const struct
    {
        const char* what;
        const Shot& shot;
        int method;
        float offset;
        double ev, tolerance;
    } cases[] = {
        {"Photography, exposed", exposed, kProfileTypePhotography, 0.0f, 0.0, 0.05},
        {"Photography, a stop under", under, kProfileTypePhotography, 0.0f, 1.0, 0.1},
        {"Photography, a stop under, offset 0.5", under, kProfileTypePhotography, 0.5f, 0.5, 0.1},
        {"Art Repro, a stop under", under, kProfileTypeArtRepro, 0.0f, 0.0, 0.0},
        {"Art Repro, a stop under, offset 1", under, kProfileTypeArtRepro, 1.0f, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Made m = makeDcp(chart, {&c.shot}, c.method, kIlluminantD65, std::string("exposure ") + c.what, c.offset);
        ASSERT_EQ(m.status, 0);
        EXPECT_NEAR(m.report.exposure_ev, c.ev, c.tolerance);
        if (c.method != kProfileTypeArtRepro) {
            // The exposure this test's own converter renders the shot best at, the offset the
            // profile holds applied by the converter.
            const Converter s(m.dcp);
            EXPECT_NEAR(m.report.exposure_ev, std::log2(bestExposure(s, {&c.shot})) - c.offset, 0.05);
        }
        EXPECT_DOUBLE_EQ(m.dcp.baselineExposureOffset, double(c.offset));
        const Converter s(m.dcp);
        const Rendered r = render(s, c.shot, std::exp2(double(c.offset) + m.report.exposure_ev));
        std::printf("%s: reported %.2f at %+.2f EV, converter %.2f\n", c.what, m.report.mean, m.report.exposure_ev,
                    r.mean);
        EXPECT_NEAR(m.report.mean, r.mean, 0.2);
        // Only a profile whose tone curve the offset lifts a second time tells its figure without it.
        if (c.method == kProfileTypeArtRepro && c.offset > 0.0f) {
            EXPECT_NEAR(m.report.mean_without_offset, render(s, c.shot, 1.0).mean, 0.2);
            EXPECT_GT(m.report.mean, m.report.mean_without_offset + 5.0) << "the offset lifts the chart too bright";
        } else {
            EXPECT_EQ(m.report.mean_without_offset, -1.0f);
        }
    }
}

// A dual-light Photography profile from a shot under D65 and one under A exposed otherwise (a stop
// apart, either way, with and without a baseline exposure offset): the user sets each shot's
// exposure on its own in the converter, and the run names each, the one that suits that shot
// (exposure_ev the D65 shot's, second_exposure_ev the A shot's), with the mean of both shots
// rendered so. Figures by this test's own converter.
TEST(DcpRendered, EachShotOfADualLightProfileHasAnExposureOfItsOwn)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const struct
    {
        const char* what;
        double d65, a;  // the level of each shot's white
        float offset;
    } cases[] = {
        {"A a stop under", 1.0, 0.5, 0.0f},
        {"D65 a stop under", 0.5, 1.0, 0.0f},
        {"D65 a stop under, offset 0.5", 0.5, 1.0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Shot d65 = chart.shoot(kIlluminantD65, c.d65), a = chart.shoot(kIlluminantA, c.a);
        const Made m = makeDcp(chart, {&d65, &a}, kProfileTypePhotography, kIlluminantD65,
                               std::string("dual exposures ") + c.what, c.offset);
        ASSERT_EQ(m.status, 0);
        ASSERT_NE(m.dcp.lightSource2, 0u);
        const Converter s(m.dcp);
        const double told[2] = {m.report.exposure_ev, m.report.second_exposure_ev};
        const Shot* shots[2] = {&d65, &a};
        double mean = 0.0;
        for (int i = 0; i < 2; ++i) {
            const double best = std::log2(bestExposure(s, {shots[i]})) - c.offset;
            const Rendered r = render(s, *shots[i], std::exp2(double(c.offset) + told[i]));
            std::printf("%s, shot %s: told %+.2f EV, converter's best %+.2f EV, %.3f there\n", c.what,
                        i == 0 ? "D65" : "A", told[i], best, r.mean);
            EXPECT_NEAR(told[i], best, 0.05) << "shot " << i;
            mean += r.mean / 2.0;
        }
        EXPECT_NEAR(told[1] - told[0], std::log2(c.d65 / c.a), 0.1) << "a stop apart";
        EXPECT_NEAR(m.report.mean, mean, 0.2);
    }
}

// Repro+ is made for the chart under the light adapted to D50 with its lightness lifted (worked out
// by SimulatedCamera.h on its own): its dual- and single-light profiles keep each light's neutral,
// render that lifted chart as the run reports, at the exposure it states, and better than the
// Photography profile of the same shot. It leaves exposure to the converter: a shot a stop under
// gives the exposed shot's profile and figure, a stop higher, less the baseline exposure offset the
// profile holds, which the converter and the quality view apply.
TEST(DcpRendered, ReproPlusIsMadeForTheLiftedChart)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const Shot d65 = chart.shoot(kIlluminantD65, 0.8), a = chart.shoot(kIlluminantA, 0.8);
    const Shot liftedD65 = reproPlusShot(d65), liftedA = reproPlusShot(a);

    const Made dual = makeDcp(chart, {&d65, &a}, kProfileTypeReproPlus, kIlluminantD65, "lifted dual repro+");
    ASSERT_EQ(dual.status, 0);
    EXPECT_EQ(dual.dcp.lightSource1, 17);
    EXPECT_EQ(dual.dcp.lightSource2, 21);
    const Converter c(dual.dcp);
    EXPECT_NEAR(kelvinOf(mul(inverse(c.cm1), a.neutral)), 2856.0, 150.0);
    EXPECT_NEAR(kelvinOf(mul(inverse(c.cm2), d65.neutral)), 6504.0, 150.0);
    const double exposure = bestExposure(c, {&liftedD65, &liftedA});
    const Rendered onD65 = render(c, liftedD65, exposure), onA = render(c, liftedA, exposure);
    std::printf("Repro+ dual on the lifted chart: D65 shot %.2f/%.2f, A shot %.2f/%.2f, reported %.2f\n", onD65.mean,
                onD65.max, onA.mean, onA.max, dual.report.mean);
    EXPECT_NEAR(dual.report.mean, (onD65.mean + onA.mean) / 2.0, 0.2);

    const Shot dark = chart.shoot(kIlluminantD65, 0.4), full = chart.shoot(kIlluminantD65, 1.0);
    const struct
    {
        const char* what;
        const Shot& shot;
        IlluminantIndex light;
        float offset;
        bool compared;  // with the first row's shot,
        double stops;   // which is this many stops brighter
    } singles[] = {{"D65", d65, kIlluminantD65, 0.0f, false, 0.0},
                   {"A", a, kIlluminantA, 0.0f, false, 0.0},
                   {"D65 dark", dark, kIlluminantD65, 0.0f, true, 1.0},
                   {"D65 dark offset 1", dark, kIlluminantD65, 1.0f, true, 1.0},
                   {"D65 full scale", full, kIlluminantD65, 0.0f, true, std::log2(0.8)}};
    DeltaE_Report exposed{};
    Mat exposedMatrix{};
    // A colour matrix at a scale of its own: converters scale it themselves.
    auto direction = [](const double m[3][3]) {
        double norm = 0.0;
        for (int i = 0; i < 9; ++i) norm += m[i / 3][i % 3] * m[i / 3][i % 3];
        Mat d;
        for (int i = 0; i < 9; ++i) d[size_t(i / 3)][size_t(i % 3)] = m[i / 3][i % 3] / std::sqrt(norm);
        return d;
    };
    for (const auto& one : singles) {
        SCOPED_TRACE(one.what);
        const Shot lifted = reproPlusShot(one.shot);
        const std::string name = std::string("lifted repro+ ") + one.what;
        const Made single = makeDcp(chart, {&one.shot}, kProfileTypeReproPlus, one.light, name, one.offset);
        const Made photo =
            makeDcp(chart, {&one.shot}, kProfileTypePhotography, one.light, std::string("lifted photo ") + one.what);
        ASSERT_EQ(single.status, 0);
        ASSERT_EQ(photo.status, 0);
        EXPECT_EQ(single.dcp.lightSource1, one.light == kIlluminantA ? 17 : 21);
        EXPECT_DOUBLE_EQ(single.dcp.baselineExposureOffset, double(one.offset));
        const Converter s(single.dcp), p(photo.dcp);
        double kelvin = 0.0;
        s.white(one.shot.neutral, &kelvin);
        EXPECT_NEAR(kelvin, one.light == kIlluminantA ? 2856.0 : 6504.0, 150.0);
        // The converter applies the offset; the run states the exposure on top of it.
        const double best = bestExposure(s, {&lifted});
        const double stated = std::exp2(double(one.offset) + single.report.exposure_ev);
        const Rendered r = render(s, lifted, stated), byPhoto = render(p, lifted, bestExposure(p, {&lifted}));
        std::printf("Repro+ single %s on the lifted chart: %.0f K, %.2f/%.2f, reported %.2f at %+.2f EV; Photography %.2f\n",
                    one.what, kelvin, r.mean, r.max, single.report.mean, single.report.exposure_ev, byPhoto.mean);
        EXPECT_NEAR(single.report.mean, r.mean, 0.1) << "the reported figure is the one rendered at the stated exposure";
        EXPECT_NEAR(single.report.exposure_ev, std::log2(best) - double(one.offset), 0.05);
        EXPECT_LT(r.mean, byPhoto.mean - 0.1);
        // The quality view's road at the stated exposure, against the lifted chart.
        qmrk_ColorProfileDCP shown(QString::fromStdString(vxTestSandbox() + "/" + name + ".dcp"));
        shown.setExposure(single.report.exposure_ev);
        EXPECT_NEAR(viewedMean(shown, lifted), r.mean, 0.1) << "the quality view shows what the converter renders";
        if (&one == &singles[0]) exposed = single.report, exposedMatrix = direction(single.dcp.colorMatrix1);
        if (one.compared && one.stops == 1.0) {
            // The same chart a stop darker is the same fit.
            const Mat m = direction(single.dcp.colorMatrix1);
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(m[size_t(i / 3)][size_t(i % 3)], exposedMatrix[size_t(i / 3)][size_t(i % 3)], 1e-5)
                    << "the profile of the shot a stop under is the exposed shot's";
        }
        if (one.compared) {
            EXPECT_NEAR(single.report.mean, exposed.mean, 0.05) << "the figure holds for a shot exposed lower";
            EXPECT_NEAR(single.report.exposure_ev, exposed.exposure_ev + one.stops - double(one.offset), 0.05)
                << "the stated exposure makes up the stops the shot lacks, less the offset";
        }
    }
}

// Repro+'s lifted mid-tones are no matrix of the camera's values, and a fit left free pays for them
// with a tint of the neutral (here 0.4 to 1.1 mired, 7 to 18 K). Each of its matrices is turned to
// keep its chart's neutral the light's: a converter finds in the shot's neutral the white of the
// light the profile names within 0.3 mired (McCamy's approximation on both sides; what is left is
// the fit's own error on the chart's white patch, from which the neutral is told), single and dual.
TEST(DcpRendered, ReproPlusKeepsTheLightsNeutral)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const Shot d65 = chart.shoot(kIlluminantD65, 0.8), a = chart.shoot(kIlluminantA, 0.8);
    const double kelvinD65 = kelvinOf(whiteOf(illuminant(kIlluminantD65)));
    const double kelvinA = kelvinOf(whiteOf(illuminant(kIlluminantA)));
    constexpr double kMired = 0.3;
    const auto mired = [](double kelvin) { return 1e6 / kelvin; };

    const Made dual = makeDcp(chart, {&d65, &a}, kProfileTypeReproPlus, kIlluminantD65, "neutral dual repro+");
    ASSERT_EQ(dual.status, 0);
    const Converter c(dual.dcp);
    const double dualA = kelvinOf(mul(inverse(c.cm1), a.neutral)), dualD65 = kelvinOf(mul(inverse(c.cm2), d65.neutral));
    std::printf("Repro+ dual: A %.1f K (light %.1f K), D65 %.1f K (light %.1f K)\n", dualA, kelvinA, dualD65, kelvinD65);
    EXPECT_NEAR(mired(dualA), mired(kelvinA), kMired) << "the matrix of A keeps the neutral under A";
    EXPECT_NEAR(mired(dualD65), mired(kelvinD65), kMired) << "the matrix of D65 keeps the neutral under D65";

    for (const auto& [shot, light, kelvin] : {std::make_tuple(&d65, kIlluminantD65, kelvinD65),
                                              std::make_tuple(&a, kIlluminantA, kelvinA)}) {
        SCOPED_TRACE(kelvin);
        const Made single = makeDcp(chart, {shot}, kProfileTypeReproPlus, light, "neutral single repro+");
        ASSERT_EQ(single.status, 0);
        double found = 0.0;
        Converter(single.dcp).white(shot->neutral, &found);
        std::printf("Repro+ single: %.1f K (light %.1f K)\n", found, kelvin);
        EXPECT_NEAR(mired(found), mired(kelvin), kMired) << "the converter finds the light in the shot's neutral";
    }
}

namespace {

// The shot under the light at the level that clips exactly `clipped` of its patches in the raw
// data (a patch clips where its largest raw value reaches the white level 1), as the raw file holds
// it; the level in *level.
Shot clippingShot(const Chart& chart, IlluminantIndex light, int clipped, double* level)
{
    const Shot one = chart.shoot(light, 1.0);
    std::vector<double> tops;
    for (const Vec& v : one.camera) tops.push_back(std::max({v[0], v[1], v[2]}));
    std::sort(tops.begin(), tops.end(), std::greater<double>());
    // Between the level that clips the patch of that rank and the one that clips the next.
    *level = clipped == 0 ? 0.8 / tops[0] : std::sqrt(1.0 / tops[size_t(clipped - 1)] * (1.0 / tops[size_t(clipped)]));
    Shot s = chart.shoot(light, *level);
    int n = 0;
    for (Vec& v : s.camera) {
        n += std::max({v[0], v[1], v[2]}) >= 1.0;
        for (double& x : v) x = std::min(x, 1.0);
    }
    EXPECT_EQ(n, clipped);
    return s;
}

} // namespace

// Photography profiles from shots under D65 and under A overexposed evenly, so that 0, 2 and 8 of
// the chart's 24 patches clip in the raw data: the fit takes no clipped value, so each renders the
// clean chart about as well as the unclipped shot's profile does (within 0.2, judged by this test's
// converter at its best exposure), and the exposure told is the clean shot's less the stops of overexposure, within a
// hundredth of a stop, however many patches clip. From 9 clipped patches on, two thirds of the
// chart no longer stay unclipped: the run refuses, names the shot and writes no profile, also in a
// dual-light job whose other shot is clean.
TEST(DcpRendered, ClippedPatchesNeverEnterTheFit)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    for (const IlluminantIndex light : {kIlluminantD65, kIlluminantA}) {
        const char* name = light == kIlluminantA ? "A" : "D65";
        SCOPED_TRACE(name);
        double cleanLevel = 0.0;
        const Shot clean = clippingShot(chart, light, 0, &cleanLevel);
        const Made base = makeDcp(chart, {&clean}, kProfileTypePhotography, light, std::string("clean ") + name);
        ASSERT_EQ(base.status, 0);
        const Converter baseConverter(base.dcp);
        const double baseMean = render(baseConverter, clean, bestExposure(baseConverter, {&clean})).mean;
        for (const int clipped : {2, 8, 9, 12}) {
            SCOPED_TRACE(std::to_string(clipped) + " clipped");
            double level = 0.0;
            const Shot shot = clippingShot(chart, light, clipped, &level);
            const std::string file = std::string("clipped ") + std::to_string(clipped) + " " + name;
            std::remove((vxTestSandbox() + "/" + file + ".dcp").c_str());
            const Made m = makeDcp(chart, {&shot}, kProfileTypePhotography, light, file);
            if (clipped >= 9) {
                EXPECT_EQ(m.status, kScanPowOverexposed);
                EXPECT_TRUE(m.report.overexposed);
                EXPECT_FALSE(m.report.second_overexposed);
                EXPECT_FALSE(std::ifstream(vxTestSandbox() + "/" + file + ".dcp").good()) << "no profile written";
                continue;
            }
            ASSERT_EQ(m.status, 0);
            const Converter c(m.dcp);
            const double onClean = render(c, clean, bestExposure(c, {&clean})).mean;
            const double right = base.report.exposure_ev - std::log2(level / cleanLevel);
            std::printf("%s, %d clipped: the clean chart %.3f (unclipped shot's profile %.3f), told %+.3f EV for "
                        "%+.3f\n",
                        name, clipped, onClean, baseMean, m.report.exposure_ev, right);
            // Fitted to fewer patches, it may render the clean chart a little worse; a clipped value
            // taken in would cost several units.
            EXPECT_NEAR(onClean, baseMean, 0.2) << "the profile renders the clean chart as the clean shot's does";
            EXPECT_NEAR(m.report.exposure_ev, right, 0.01) << "the exposure told does not drift as patches clip";
        }
    }
    // A dual-light job, its shot under A past measuring, the one under D65 clean.
    double level = 0.0;
    const Shot d65 = clippingShot(chart, kIlluminantD65, 0, &level), a = clippingShot(chart, kIlluminantA, 10, &level);
    std::remove((vxTestSandbox() + "/dual past measuring.dcp").c_str());
    const Made dual =
        makeDcp(chart, {&d65, &a}, kProfileTypePhotography, kIlluminantD65, "dual past measuring");
    EXPECT_EQ(dual.status, kScanPowOverexposed);
    EXPECT_FALSE(dual.report.overexposed);
    EXPECT_TRUE(dual.report.second_overexposed) << "the shot under A is named";
    EXPECT_FALSE(std::ifstream(vxTestSandbox() + "/dual past measuring.dcp").good()) << "no profile written";
}

// The line of two thirds is drawn over the patches the user did not ignore: 8 of 24 clipped leaves
// exactly two thirds (measured), but with 3 unclipped patches ignored 13 of 21 are left (refused);
// 9 clipped is refused, but with 3 of the clipped ones ignored 15 of 21 are left (measured).
TEST(DcpRendered, PatchesTheUserIgnoresCountNeitherWayAtTheLineOfTwoThirds)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    double level = 0.0;
    const Shot eight = clippingShot(chart, kIlluminantD65, 8, &level), nine = clippingShot(chart, kIlluminantD65, 9, &level);
    auto clippedOnes = [](const Shot& s, bool clipped) {
        std::vector<int> out;
        for (size_t j = 0; j < s.camera.size(); ++j)
            if ((std::max({s.camera[j][0], s.camera[j][1], s.camera[j][2]}) >= 1.0) == clipped) out.push_back(int(j));
        return out;
    };
    std::vector<int> unclipped = clippedOnes(eight, false), clipped = clippedOnes(nine, true);
    unclipped.resize(3), clipped.resize(3);
    const struct
    {
        const Shot* shot;
        std::vector<int> ignored;
        bool refused;
        const char* name;
    } cases[] = {
        {&eight, {}, false, "8 clipped"},
        {&eight, unclipped, true, "8 clipped, 3 unclipped ignored"},
        {&nine, {}, true, "9 clipped"},
        {&nine, clipped, false, "9 clipped, 3 of them ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Made m = makeDcp(chart, {c.shot}, kProfileTypePhotography, kIlluminantD65, c.name, 0.0f, nullptr,
                               c.ignored);
        EXPECT_EQ(m.status, c.refused ? kScanPowOverexposed : 0);
        EXPECT_EQ(m.report.overexposed, c.refused);
    }
}

// A run's statuses that its caller tells apart are each a number of its own: a quick profile that
// answered "overexposed" must not be retried as "busy".
TEST(DcpRendered, TheRefusalOfAShotPastMeasuringIsNoBusyComputation)
{
    EXPECT_NE(kScanPowOverexposed, kComputationBusy);
    EXPECT_NE(kScanPowOverexposed, kScanPowNoCameraName);
}
