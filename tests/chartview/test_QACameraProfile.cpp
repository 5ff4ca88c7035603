// The quality view of a chart with a spectral reference seen under a chosen light. A DNG camera
// profile is judged as a raw converter shows it: the shot rendered through the profile by the
// DNG rules, against the spectra under the light adapted to D50 by Bradford (the reference its fit
// takes). The view's mean is checked against the simulated camera's shot rendered by the test's
// own converter (SimulatedCamera.h). An ICC profile is judged against the same colours, as its D50
// connection space holds them, on a fixed shot.

#include "DcpTestWriter.h"
#include "QATestSupport.h"
#include "SimulatedCameraRun.h"

#include "csContext.h"
#include "csSpectrum.h"
#include "patchdata/ProfileTypes.h"
#include "vx_Report.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace qa;

namespace {

// The simulated camera's chart as the QA target: patch (column, row) holds the chart's patch
// row x 6 + column, its reflectance on 380 .. 730 nm in percent.
TargetSpec spectralSpec(const simcam::Chart& chart)
{
    TargetSpec spec;
    spec.spectrum = [&chart](int column, int row) {
        std::vector<double> s;
        for (double v : chart.spectra[size_t(row * kColumns + column)])
            s.push_back(100.0 * v);
        return s;
    };
    spec.spectrumStart = simcam::kStart;
    spec.spectrumStep = simcam::kStep;
    return spec;
}

// The job's chosen light for a spectral reference.
void chooseLight(QAJob& job, csContext::Illuminant light)
{
    const csContext context(light, csContext::CIE1931_2);
    job.setIlluminantSpectrum(context.illuminantSpectrum(), csContext::CIE1931_2);
}

// A custom light of the job, on the chart's wavelengths.
void chooseLight(QAJob& job, const std::array<double, simcam::kBands>& light)
{
    std::vector<float> samples(light.begin(), light.end());
    const csSpectrum spectrum(samples.data(), uint32_t(samples.size()), uint32_t(simcam::kStart), uint32_t(simcam::kStep));
    job.setIlluminantSpectrum(&spectrum, csContext::CIE1931_2);
}

// The view's record after sampling and evaluating through the profile.
const vx_ReportRecord& judge(Rig& rig, const qmrk_ColorProfileIF& profile)
{
    rig.view.m_measurementPending = false; // sampling only
    rig.view.measurePatchGrid(false);
    rig.view.setImageProfile(profile);
    return rig.view.reportRecord();
}

// The same with the view set to a temperature, as the chart item sets it to the shot's light.
const vx_ReportRecord& judgeAt(Rig& rig, const qmrk_ColorProfileIF& profile, double kelvin)
{
    judge(rig, profile);
    rig.view.setTemperature(kelvin);
    rig.view.updateStatistics();
    return rig.view.reportRecord();
}

// The chart patch of a QA patch name ("A1" .. "D6").
size_t chartIndex(const QString& name)
{
    return size_t((name.at(0).unicode() - 'A') * kColumns + name.mid(1).toInt() - 1);
}

IlluminantIndex spectralIndex(csContext::Illuminant light)
{
    switch (light) {
    case csContext::A: return kIlluminantA;
    case csContext::B: return kIlluminantB;
    case csContext::C: return kIlluminantC;
    case csContext::E: return kIlluminantE;
    case csContext::F2: return kIlluminantF2;
    case csContext::D75: return kIlluminantD75;
    default: return kIlluminantD65;
    }
}

// The shot as the view samples it: 16-bit linear camera values.
simcam::Shot sampledByTheView(const simcam::Shot& shot)
{
    simcam::Shot sampled = shot;
    for (simcam::Vec& v : sampled.camera)
        for (double& c : v) c = std::round(c * 65535.0) / 65535.0;
    return sampled;
}

// The 16-bit pixels of a sampled shot's patches, for the rig.
PatchValues pixelsOf(const simcam::Shot& sampled)
{
    return [&sampled](int column, int row) {
        const simcam::Vec& v = sampled.camera[size_t(row * kColumns + column)];
        return Rgb16{int(std::lround(v[0] * 65535.0)), int(std::lround(v[1] * 65535.0)),
                     int(std::lround(v[2] * 65535.0))};
    };
}

// The view's record of a raw shot (as the view samples it) of the chart through a camera profile
// of the method, the job's light chosen; no patches where the view cannot be set up.
vx_ReportRecord judgedRaw(const simcam::Chart& chart, const simcam::Shot& sampled, int method,
                          csContext::Illuminant light, const qmrk_ColorProfileIF& profile)
{
    Rig rig(spectralSpec(chart), pixelsOf(sampled));
    if (!rig.ok) return vx_ReportRecord();
    rig.job.rawShots = true;
    if (method == kProfileTypeReproPlus)
        rig.job.expertSettings()->valueChanged("profileTypeCamera", "Repro+", false);
    chooseLight(rig.job, light);
    return judge(rig, profile);
}

} // namespace

// An ICC profile on a chart of reference spectra under illuminant A: the quality view's and the
// report's reference is the chart under the light as the eye adapted to D50 sees it (Bradford), as
// the profile's D50 connection space holds it, not the spectra on the light's own white. The shot is
// the QA camera's (ProPhoto, gamma 2.2, from the chart's D50 colours), the profile LittleCMS's
// ProPhoto with gamma 2.2: what it measures stays as it was.
TEST(QACameraProfile, IccFiguresStandOnTheReferenceAdaptedToD50)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    Rig rig(spectralSpec(chart), [&chart](int column, int row) {
        const LABCol& lab = chart.lab.colors[row * kColumns + column].lab;
        const double v[3] = {lab.L, lab.a, lab.b};
        return cameraValues(v);
    });
    ASSERT_TRUE(rig.ok);
    chooseLight(rig.job, csContext::A);

    const cmsCIExyY d50 = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE proPhoto = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE icc = cmsCreateRGBProfile(&d50, &proPhoto, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(icc, nullptr, &size));
    QByteArray bytes(int(size), '\0');
    ASSERT_TRUE(cmsSaveProfileToMem(icc, bytes.data(), &size));
    cmsCloseProfile(icc);
    const std::unique_ptr<qmrk_ColorProfileIF> profile(qmrk_ColorProfileIF::createProfile(bytes));
    ASSERT_TRUE(profile);

    const vx_ReportRecord& record = judge(rig, *profile);
    ASSERT_EQ(record.patches.size(), 24);
    std::printf("ICC under A: mean %.6f, peak %.6f, std dev %.6f\n", record.deltaEAll.average, record.deltaEAll.peak,
                record.deltaEAll.stdDev);
    // The shot measures as it always did.
    const struct
    {
        int patch;
        double measured[3];
    } rows[] = {
        {0, {37.993439, 13.550781, 14.074219}},
        {6, {62.664225, 36.070312, 57.113281}},
        {18, {96.540780, -0.425781, 1.191406}},
    };
    for (const auto& r : rows) {
        const vx_ReportPatch& p = record.patches[r.patch];
        std::printf("patch %d %s: reference %.6f %.6f %.6f measured %.6f %.6f %.6f dE %.6f\n", r.patch,
                    qPrintable(p.colorName), p.referenceLab[0], p.referenceLab[1], p.referenceLab[2], p.measuredLab[0],
                    p.measuredLab[1], p.measuredLab[2], p.deltaE);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.measuredLab[k], r.measured[k], 0.0005) << r.patch;
    }
    // Every patch's reference is the chart under A adapted to D50 (the test's own, on the chart's
    // 10 nm; the program's grid lies within 0.2 of it), and the figures are those against it.
    const simcam::Shot underA = chart.shoot(kIlluminantA, 1.0);
    vx_ReportDeltaE figures;
    for (int j = 0; j < 24; ++j) {
        const vx_ReportPatch& p = record.patches[j];
        const cmsCIELab reference = {p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
        const cmsCIELab measured = {p.measuredLab[0], p.measuredLab[1], p.measuredLab[2]};
        EXPECT_LT(cmsCIE2000DeltaE(&reference, &underA.aim[size_t(j)], 1, 1, 1), 0.2) << j;
        figures.accumulate(cmsCIE2000DeltaE(&measured, &reference, 1, 1, 1));
    }
    figures.finalize();
    EXPECT_NEAR(record.deltaEAll.average, figures.average, 0.01);
    EXPECT_NEAR(record.deltaEAll.peak, figures.peak, 0.01);
    // The chart's white reads neutral under the light, as the eye adapted to it sees it, not in
    // the light's colour (on the light's own white it was 96.55 / -0.24 / 1.12 of a lighter Y).
    EXPECT_NEAR(record.patches[18].referenceLab[1], underA.aim[18].a, 0.1);
    EXPECT_NEAR(record.patches[18].referenceLab[2], underA.aim[18].b, 0.1);
    vx_Report report;
    report.setRecord(record);
    std::printf("report: %s / %s\n", qPrintable(report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr)),
                qPrintable(report.lookupSymbol("PEAK_DELTAE_ALL", 0, nullptr)));
    EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr), QString::number(record.deltaEAll.average, 'f', 2));
    EXPECT_EQ(report.lookupSymbol("PEAK_DELTAE_ALL", 0, nullptr), QString::number(record.deltaEAll.peak, 'f', 2));
}

// Single-light camera profiles of the reproduction types, fitted to the simulated camera's shot
// under illuminant A and under D65 with the chart's spectra seen under that light: the quality
// view's mean is the mean of the shot rendered by the test's own converter against the spectra
// under the light adapted to D50 by Bradford (for Repro+ of a job of that type, with the
// lightness lifted), within 0.3; so is each patch's reference.
TEST(QACameraProfile, ACameraProfileIsJudgedAsAConverterShowsIt)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    for (const csContext::Illuminant light : {csContext::A, csContext::D65}) {
        const simcam::Shot shot = chart.shoot(spectralIndex(light), 0.8);
        const simcam::Shot sampled = sampledByTheView(shot);
        for (const int method : {kProfileTypeArtRepro, kProfileTypeReproPlus}) {
            const char* type = method == kProfileTypeArtRepro ? "Art Repro" : "Repro+";
            SCOPED_TRACE(std::string(type) + (light == csContext::A ? " under A" : " under D65"));
            const std::string name = "qa " + std::to_string(method) + " " + std::to_string(int(light));
            const simcam::Made made = simcam::makeDcp(chart, {&shot}, method, spectralIndex(light), name);
            ASSERT_EQ(made.status, 0);
            const std::unique_ptr<qmrk_ColorProfileIF> dcp(
                qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/" + name + ".dcp")));
            ASSERT_TRUE(dcp && dcp->isDCP());
            // At the exposure the run states, as the view sets it for a profile that leaves the tone
            // to the converter.
            const double exposure = method == kProfileTypeReproPlus ? double(made.report.exposure_ev) : 0.0;
            dcp->setExposure(exposure);

            const vx_ReportRecord record = judgedRaw(chart, sampled, method, light, *dcp);
            ASSERT_EQ(record.patches.size(), 24);

            // Repro+ is made for, and judged against, the chart with its lightness lifted.
            const simcam::Shot judged = method == kProfileTypeReproPlus ? simcam::reproPlusShot(sampled) : sampled;
            const simcam::Converter converter(made.dcp);
            const simcam::Rendered rendered = simcam::render(converter, judged, std::exp2(exposure));
            double referenceOff = 0.0;
            for (int j = 0; j < 24; ++j) {
                const vx_ReportPatch& p = record.patches[j];
                const cmsCIELab ref = {p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
                const size_t k = chartIndex(p.colorName);
                ASSERT_LT(k, judged.aim.size()) << p.colorName.toStdString();
                referenceOff = std::max(referenceOff, cmsCIE2000DeltaE(&ref, &judged.aim[k], 1.0, 1.0, 1.0));
            }
            std::printf("%s %s: view %.3f/%.3f, converter %.3f/%.3f, reported %.3f; reference within %.3f\n", type,
                        light == csContext::A ? "A" : "D65", record.deltaEAll.average, record.deltaEAll.peak,
                        rendered.mean, rendered.max, made.report.mean, referenceOff);
            EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
            EXPECT_LT(referenceOff, 0.3) << "each patch is judged against the spectra adapted by Bradford";
        }
    }
}

// A dual-light profile (Art Repro from the shots under D65 and A, the reference under each light
// adapted by Bradford) on each of its shots, the view set to the shot's light as the chart item
// sets it: the mean of the converter's rendering within 0.3. Standard light A is at 2850 K, where
// the profile's A matrix alone renders the A shot.
TEST(QACameraProfile, ADualLightProfileIsJudgedOnEachShotAsAConverterShowsIt)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Shot d65 = chart.shoot(kIlluminantD65, 0.8), a = chart.shoot(kIlluminantA, 0.8);
    const simcam::Made made = simcam::makeDcp(chart, {&d65, &a}, kProfileTypeArtRepro, kIlluminantD65, "qa dual");
    ASSERT_EQ(made.status, 0);
    const std::unique_ptr<qmrk_ColorProfileIF> dcp(
        qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/qa dual.dcp")));
    ASSERT_TRUE(dcp && dcp->isDCP());
    const simcam::Converter converter(made.dcp);
    // The temperatures raw converters give standard light A and D65.
    const struct
    {
        const simcam::Shot& shot;
        double kelvin;
        const char* name;
    } shots[] = {{a, 2850.0, "A"}, {d65, 6500.0, "D65"}};
    for (const auto& one : shots) {
        SCOPED_TRACE(one.name);
        const simcam::Shot sampled = sampledByTheView(one.shot);
        Rig rig(spectralSpec(chart), pixelsOf(sampled));
        ASSERT_TRUE(rig.ok);
        rig.job.rawShots = true;
        const vx_ReportRecord& record = judgeAt(rig, *dcp, one.kelvin);
        ASSERT_EQ(record.patches.size(), 24);
        const simcam::Rendered rendered = simcam::render(converter, sampled, 1.0);
        std::printf("dual on the %s shot at %.0f K: view %.3f/%.3f, converter %.3f/%.3f\n", one.name, one.kelvin,
                    record.deltaEAll.average, record.deltaEAll.peak, rendered.mean, rendered.max);
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
    }
}

// Lights with no EXIF light source of their own: the fit makes the matrix for the chosen light and
// tags the nearest standard light (C as D65, B and F2 as D50, E as D55, D75 as itself), and a converter
// balances the shot on its own neutral, the camera's response to the chosen light. The quality
// view, set to the temperature the chart item gives a single-light job's shot, renders the same:
// its mean within 0.3 of the test's own converter's.
TEST(QACameraProfile, ALightWithoutACodeOfItsOwnIsJudgedOnItsOwnNeutral)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const double singleLight = qmrk_ColorimetryIF::lightSourceTemperature(
        qmrk_ColorimetryIF::lightSourceOf(qmrk_ColorimetryIF::eIlluminant_D50));
    const struct
    {
        csContext::Illuminant light;
        const char* name;
        int tag;
    } lights[] = {{csContext::C, "C", 21}, {csContext::F2, "F2", 23}, {csContext::B, "B", 23},
                  {csContext::E, "E", 20}, {csContext::D75, "D75", 22}};
    for (const auto& one : lights) {
        SCOPED_TRACE(one.name);
        const simcam::Shot shot = chart.shoot(spectralIndex(one.light), 0.8);
        const simcam::Shot sampled = sampledByTheView(shot);
        const std::string name = std::string("qa light ") + one.name;
        const simcam::Made made = simcam::makeDcp(chart, {&shot}, kProfileTypeArtRepro, spectralIndex(one.light), name);
        ASSERT_EQ(made.status, 0);
        EXPECT_EQ(made.dcp.lightSource1, one.tag);
        const std::unique_ptr<qmrk_ColorProfileIF> dcp(
            qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/" + name + ".dcp")));
        ASSERT_TRUE(dcp && dcp->isDCP());
        const simcam::Converter converter(made.dcp);
        const simcam::Rendered rendered = simcam::render(converter, sampled, 1.0);
        for (const double kelvin : {0.0, singleLight}) {
            Rig rig(spectralSpec(chart), pixelsOf(sampled));
            ASSERT_TRUE(rig.ok);
            rig.job.rawShots = true;
            chooseLight(rig.job, one.light);
            const vx_ReportRecord& record = judgeAt(rig, *dcp, kelvin);
            ASSERT_EQ(record.patches.size(), 24);
            std::printf("Art Repro under %s (tag %d) at %.0f K: view %.3f/%.3f, converter %.3f/%.3f, reported %.3f\n",
                        one.name, made.dcp.lightSource1, kelvin, record.deltaEAll.average, record.deltaEAll.peak,
                        rendered.mean, rendered.max, made.report.mean);
            EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3) << kelvin;
        }
    }
}

// A custom light (a warm-white LED: a blue peak and a broad phosphor band), which the fit tags
// with the nearest standard light: the quality view balances the shot on the camera's response
// to it, as a converter does, and its mean is the converter's within 0.3.
TEST(QACameraProfile, ACustomLightIsJudgedOnItsOwnNeutral)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    std::array<double, simcam::kBands> led{};
    for (int k = 0; k < simcam::kBands; ++k) {
        const double nm = simcam::kStart + simcam::kStep * k;
        led[size_t(k)] = std::exp(-0.5 * std::pow((nm - 450.0) / 12.0, 2.0))
                         + 1.6 * std::exp(-0.5 * std::pow((nm - 600.0) / 60.0, 2.0)) + 0.01;
    }
    const simcam::Shot shot = chart.shoot(led, 0.8);
    const simcam::Shot sampled = sampledByTheView(shot);
    const simcam::Made made =
        simcam::makeDcp(chart, {&shot}, kProfileTypeArtRepro, kIlluminantD50, "qa light LED", 0.0f, &led);
    ASSERT_EQ(made.status, 0);
    const std::unique_ptr<qmrk_ColorProfileIF> dcp(
        qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/qa light LED.dcp")));
    ASSERT_TRUE(dcp && dcp->isDCP());
    const simcam::Converter converter(made.dcp);
    const simcam::Rendered rendered = simcam::render(converter, sampled, 1.0);
    Rig rig(spectralSpec(chart), pixelsOf(sampled));
    ASSERT_TRUE(rig.ok);
    rig.job.rawShots = true;
    chooseLight(rig.job, led);
    const vx_ReportRecord& record = judgeAt(rig, *dcp, 5000.0);
    ASSERT_EQ(record.patches.size(), 24);
    std::printf("Art Repro under a warm-white LED (tag %d): view %.3f/%.3f, converter %.3f/%.3f, reported %.3f\n",
                made.dcp.lightSource1, record.deltaEAll.average, record.deltaEAll.peak, rendered.mean, rendered.max,
                made.report.mean);
    EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
}

// Shots whose white patch is clipped in the raw data (0.4 EV over: its camera values held at the
// raw white level), the greys below it not: a single-light Photography profile under D65 and one
// under A, and a dual-light Art Repro profile from both shots; and a shot whose white comes near the
// white level (its largest raw value 0.98 of it) without a pixel reaching it. A converter balances
// each shot on the camera's response to its light, which the clipped white no longer shows, and
// clips each channel at the white level after its white balance, so the clipped white renders
// near neutral: the view's mean is the converter's within 0.05, as is the fit's own mean, and
// the record says the white is clipped where it is and only there. A profile that leaves the
// exposure to the converter tells the one at which the converter renders the chart's unclipped
// greys at their reference lightness. The fit leaves the clipped white out: the converter's mean
// of Photography stays below 2.
TEST(QACameraProfile, AClippedWhiteIsNotTheShotsNeutral)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    constexpr size_t kWhite = 18;
    // The shot with the white's largest raw value at level times the raw white level, held there.
    auto shotAt = [&chart](IlluminantIndex light, double level) {
        const simcam::Vec w = chart.shoot(light, 1.0).camera[kWhite];
        simcam::Shot shot = chart.shoot(light, level / std::max({w[0], w[1], w[2]}));
        for (simcam::Vec& v : shot.camera)
            for (double& c : v) c = std::min(c, 1.0);
        return shot;
    };
    const simcam::Shot d65 = shotAt(kIlluminantD65, std::exp2(0.4)), a = shotAt(kIlluminantA, std::exp2(0.4));
    const simcam::Shot near = shotAt(kIlluminantD65, 0.98);
    ASSERT_EQ(d65.camera[kWhite][1], 1.0);
    ASSERT_EQ(a.camera[kWhite][1], 1.0);
    ASSERT_NEAR(std::max({near.camera[kWhite][0], near.camera[kWhite][1], near.camera[kWhite][2]}), 0.98, 1e-9);
    const struct
    {
        const char* name;
        int method;
        std::vector<const simcam::Shot*> fitted;
        IlluminantIndex light;
        csContext::Illuminant chosen;
        const simcam::Shot* judged;
        double kelvin;  // 0: the single-light job's own
        bool clipped;
    } cases[] = {
        {"Photography D65", kProfileTypePhotography, {&d65}, kIlluminantD65, csContext::D65, &d65, 0.0, true},
        {"Photography A", kProfileTypePhotography, {&a}, kIlluminantA, csContext::A, &a, 0.0, true},
        {"dual Art Repro on the D65 shot", kProfileTypeArtRepro, {&d65, &a}, kIlluminantD65, csContext::D65, &d65,
         6500.0, true},
        {"dual Art Repro on the A shot", kProfileTypeArtRepro, {&d65, &a}, kIlluminantD65, csContext::A, &a, 2850.0,
         true},
        {"Photography D65, the white near the white level", kProfileTypePhotography, {&near}, kIlluminantD65,
         csContext::D65, &near, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("qa clipped ") + c.name;
        const simcam::Made made = simcam::makeDcp(chart, c.fitted, c.method, c.light, name);
        ASSERT_EQ(made.status, 0);
        const std::unique_ptr<qmrk_ColorProfileIF> dcp(
            qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/" + name + ".dcp")));
        ASSERT_TRUE(dcp && dcp->isDCP());
        const double exposure = c.method == kProfileTypePhotography ? double(made.report.exposure_ev) : 0.0;
        dcp->setExposure(exposure);
        const simcam::Shot sampled = sampledByTheView(*c.judged);
        Rig rig(spectralSpec(chart), pixelsOf(sampled));
        ASSERT_TRUE(rig.ok);
        rig.job.rawShots = true;
        if (c.kelvin == 0.0)
            chooseLight(rig.job, c.chosen);
        const vx_ReportRecord& record = c.kelvin > 0.0 ? judgeAt(rig, *dcp, c.kelvin) : judge(rig, *dcp);
        ASSERT_EQ(record.patches.size(), 24);
        const simcam::Converter converter(made.dcp);
        const simcam::Rendered rendered = simcam::render(converter, sampled, std::exp2(exposure));
        const double right = std::log2(simcam::greysRightAt(converter, sampled));
        const vx_ReportPatch& white = record.patches[int(kWhite)];
        std::printf("%s: view %.3f/%.3f, converter %.3f/%.3f, fit %.3f; exposure told %+.3f, greys right at %+.3f; "
                    "white a* %.2f b* %.2f\n",
                    c.name, record.deltaEAll.average, record.deltaEAll.peak, rendered.mean, rendered.max,
                    made.report.mean, made.report.exposure_ev, right, white.measuredLab[1], white.measuredLab[2]);
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.05);
        EXPECT_EQ(record.whiteClipped, c.clipped);
        if (c.fitted.size() == 1) {
            EXPECT_NEAR(made.report.mean, record.deltaEAll.average, 0.05) << "the fit's own mean is the view's";
        }
        if (c.method == kProfileTypePhotography) {
            EXPECT_LT(rendered.mean, 2.0) << "the fit is not bent by the clipped white";
            EXPECT_NEAR(made.report.exposure_ev, right, 0.01) << "the exposure told renders the greys right";
        }
        if (c.clipped) {
            EXPECT_LT(std::hypot(white.measuredLab[1], white.measuredLab[2]), 3.0)
                << "a clipped white renders near neutral, as the channels clip after the white balance";
        }
    }
}

// A chart shot 4 stops over, every patch but the black clipped in the raw data: the shot cannot
// be measured. The view holds no figures and says the shot is overexposed; the fit says so too, and
// writes no profile.
TEST(QACameraProfile, AChartClippedButForItsBlackCannotBeMeasured)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Shot fit = chart.shoot(kIlluminantD65, 0.8);
    simcam::Shot over = chart.shoot(kIlluminantD65, 0.8 * 16.0);
    int clipped = 0;
    for (simcam::Vec& v : over.camera) {
        clipped += std::max({v[0], v[1], v[2]}) >= 1.0;
        for (double& c : v) c = std::min(c, 1.0);
    }
    ASSERT_EQ(clipped, 23) << "every patch but the black";
    const simcam::Made made =
        simcam::makeDcp(chart, {&over}, kProfileTypePhotography, kIlluminantD65, "qa four stops over");
    EXPECT_EQ(made.status, kScanPowOverexposed) << "no profile of a shot that cannot be measured";
    EXPECT_TRUE(made.report.overexposed);
    // Judged through a profile of a well exposed shot, the view gives no figures all the same.
    const simcam::Made good =
        simcam::makeDcp(chart, {&fit}, kProfileTypePhotography, kIlluminantD65, "qa well exposed");
    ASSERT_EQ(good.status, 0);
    const std::unique_ptr<qmrk_ColorProfileIF> dcp(
        qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/qa well exposed.dcp")));
    ASSERT_TRUE(dcp && dcp->isDCP());
    Rig rig(spectralSpec(chart), pixelsOf(sampledByTheView(over)));
    ASSERT_TRUE(rig.ok);
    rig.job.rawShots = true;
    chooseLight(rig.job, csContext::D65);
    const vx_ReportRecord& record = judge(rig, *dcp);
    std::printf("view of the shot 4 stops over: %d patches, mean %g\n", int(record.patches.size()),
                record.deltaEAll.average);
    EXPECT_TRUE(record.patches.isEmpty()) << "no figures of a shot that cannot be measured";
    EXPECT_TRUE(record.overexposed);
    vx_Report report;
    report.setRecord(record);
    EXPECT_EQ(report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr), vx_Report::overexposedNote());
}

// Patches the user ignores are no part of the chart when its clipping is counted: a shot with 8
// colour patches clipped (lit brighter) keeps two thirds of its 24 patches, 16, unclipped and can
// be measured; with 4 of its unclipped patches ignored it keeps 12 of 20, and cannot. So the view
// and the computation's check of a job's shots (ShotPastMeasuring) both say.
TEST(QACameraProfile, IgnoredPatchesAreNoPartOfTheChartWhereClippingIsCounted)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Shot fit = chart.shoot(kIlluminantD65, 0.8);
    simcam::Shot shot = fit;
    for (size_t j = 0; j < 8; ++j) {
        const double top = std::max({shot.camera[j][0], shot.camera[j][1], shot.camera[j][2]});
        for (double& c : shot.camera[j]) c = std::min(c * 1.3 / top, 1.0);
    }
    const std::vector<int> ignored = {8, 9, 10, 11};  // unclipped colour patches B3 .. B6
    const simcam::Made good =
        simcam::makeDcp(chart, {&fit}, kProfileTypePhotography, kIlluminantD65, "qa ignored patches");
    ASSERT_EQ(good.status, 0);
    const std::unique_ptr<qmrk_ColorProfileIF> dcp(
        qmrk_ColorProfileIF::createProfile(QString::fromStdString(vxTestSandbox() + "/qa ignored patches.dcp")));
    ASSERT_TRUE(dcp && dcp->isDCP());
    for (const bool ignoring : {false, true}) {
        SCOPED_TRACE(ignoring ? "4 unclipped patches ignored" : "none ignored");
        Rig rig(spectralSpec(chart), pixelsOf(sampledByTheView(shot)));
        ASSERT_TRUE(rig.ok);
        rig.job.rawShots = true;
        chooseLight(rig.job, csContext::D65);
        judge(rig, *dcp);
        // Ignored once measured, as a user ignores a patch the view showed: its samples stay.
        if (ignoring)
            for (int j : ignored) rig.patch(j % kColumns, j / kColumns).setType(PatchIF::PatchIgnored);
        rig.view.updateStatistics();
        const vx_ReportRecord& record = rig.view.reportRecord();
        EXPECT_EQ(record.overexposed, ignoring) << "the view";
        CollectData device, reference;
        chart.sets({&shot}, &device, &reference);
        if (ignoring)
            for (int j : ignored) device.colors[j].control[0] = 'I', device.colors[j].control[1] = '\0';
        EXPECT_EQ(ShotPastMeasuring(device, reference, 0, device.count), ignoring) << "the computation";
    }
}

// Colour patches clipped in the raw data in one or two channels (lit brighter than the rest), the
// white not, through single-light profiles of each camera type under A and D65 that carry a
// hue/saturation map and a tone curve far from the identity: the view renders every patch, clipped
// or not, as the DNG reference renderer does (each channel held at the white level after the white
// balance, the matrix, the map, the exposure and the tone curve keeping the hue), each within
// 0.1 ΔE 2000 of the test's own converter.
TEST(QACameraProfile, ClippedColourPatchesAreRenderedThroughTheWholeProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    // Hue shifts of up to 12 degrees, saturation and value scales of 0.8 .. 1.2 over 6 hues and
    // 3 saturations, greys left as they are (a grey's hue is noise); a smooth tone curve lifting the mid-tones, sampled densely so that any
    // interpolation between its points agrees.
    std::vector<float> map;
    for (int h = 0; h < 6; ++h)
        for (int s = 0; s < 3; ++s)
            map.insert(map.end(), {float(12.0 * std::sin(h + 0.5 * s)), float(1.0 + 0.1 * s * std::cos(h)),
                                   float(1.0 + 0.1 * s * std::sin(2 * h))});
    std::vector<float> tone;
    for (int i = 0; i <= 256; ++i) {
        const double x = i / 256.0;
        tone.insert(tone.end(), {float(x), float((1.0 - std::exp(-3.0 * x)) / (1.0 - std::exp(-3.0)))});
    }
    // The colour patches lit brighter: C4 (yellow) to 1.1 of the white level in its red and green,
    // the others to 1.25 in their largest channel.
    constexpr size_t kC4 = 15;
    const std::vector<size_t> brighter = {3, 6, 11, 13, 14, kC4};
    for (const int method : {kProfileTypePhotography, kProfileTypeReproPlus, kProfileTypeArtRepro})
        for (const csContext::Illuminant light : {csContext::A, csContext::D65}) {
            const char* type = method == kProfileTypePhotography ? "Photography"
                               : method == kProfileTypeReproPlus ? "Repro+"
                                                                 : "Art Repro";
            const std::string caseName = std::string(type) + (light == csContext::A ? " A" : " D65");
            SCOPED_TRACE(caseName);
            const simcam::Shot clean = chart.shoot(spectralIndex(light), 0.8);
            const simcam::Made made = simcam::makeDcp(chart, {&clean}, method, spectralIndex(light), "qa maps " + caseName);
            ASSERT_EQ(made.status, 0);
            // The fitted matrices with the map and the curve above.
            DcpTestWriter w;
            w.addMatrix(qmrk_DcpReader::eTag_ColorMatrix1, made.dcp.colorMatrix1);
            w.addShort(qmrk_DcpReader::eTag_CalibrationIlluminant1, quint16(made.dcp.lightSource1));
            const simcam::Converter fitted(made.dcp);
            if (fitted.forward) w.addMatrix(qmrk_DcpReader::eTag_ForwardMatrix1, made.dcp.forwardMatrix1);
            w.addLongs(qmrk_DcpReader::eTag_ProfileHueSatMapDims, {6, 3, 1});
            w.addFloats(qmrk_DcpReader::eTag_ProfileHueSatMapData1, map);
            w.addFloats(qmrk_DcpReader::eTag_ProfileToneCurve, tone);
            qmrk_DcpData data;
            ASSERT_EQ(qmrk_DcpReader::read(w.bytes(), data).result, qmrk_DcpReader::eRead);
            const std::unique_ptr<qmrk_ColorProfileIF> dcp(qmrk_ColorProfileIF::createProfile(w.bytes()));
            ASSERT_TRUE(dcp && dcp->isDCP());
            const double exposure = method == kProfileTypeArtRepro ? 0.0 : double(made.report.exposure_ev);
            dcp->setExposure(exposure);

            simcam::Shot shot = clean;
            for (const size_t j : brighter) {
                simcam::Vec& v = shot.camera[j];
                const double factor = j == kC4 ? 1.1 / std::min(v[0], v[1]) : 1.25 / std::max({v[0], v[1], v[2]});
                for (double& x : v) x = std::min(x * factor, 1.0);
            }
            const simcam::Shot sampled = sampledByTheView(shot);
            int clipped = 0;
            for (const simcam::Vec& v : sampled.camera) clipped += std::max({v[0], v[1], v[2]}) >= 1.0;
            ASSERT_EQ(clipped, int(brighter.size())) << "the white is not clipped";
            ASSERT_LT(std::min({sampled.camera[kC4][0], sampled.camera[kC4][1], sampled.camera[kC4][2]}), 1.0);

            const vx_ReportRecord record = judgedRaw(chart, sampled, method, light, *dcp);
            ASSERT_EQ(record.patches.size(), 24);

            const simcam::Converter converter(data);
            simcam::Converter bare = converter;  // the same without the map and the curve
            bare.hueSatMap.dims.clear();
            bare.curve.clear();
            ASSERT_FALSE(converter.hueSatMap.dims.empty());
            const simcam::Mat m = converter.cameraToXYZ(sampled.neutral);
            double worst[2] = {0.0, 0.0}, mapsMove = 0.0;  // [0] unclipped, [1] clipped
            for (const vx_ReportPatch& p : record.patches) {
                const size_t k = chartIndex(p.colorName);
                ASSERT_LT(k, sampled.camera.size()) << p.colorName.toStdString();
                const simcam::Vec& raw = sampled.camera[k];
                const bool isClipped = std::max({raw[0], raw[1], raw[2]}) >= 1.0;
                const simcam::Vec balanced = simcam::balancedAndClipped(raw, sampled.neutral);
                const cmsCIELab expected = converter.render(m, balanced, std::exp2(exposure));
                const cmsCIELab seen = {p.measuredLab[0], p.measuredLab[1], p.measuredLab[2]};
                const double dE = cmsCIE2000DeltaE(&seen, &expected, 1.0, 1.0, 1.0);
                EXPECT_LT(dE, 0.1) << p.colorName.toStdString() << (isClipped ? " (clipped)" : "") << ": view L* "
                                   << seen.L << " a* " << seen.a << " b* " << seen.b << ", converter L* "
                                   << expected.L << " a* " << expected.a << " b* " << expected.b;
                worst[isClipped] = std::max(worst[isClipped], dE);
                if (isClipped) {
                    const cmsCIELab without = bare.render(bare.cameraToXYZ(sampled.neutral), balanced, std::exp2(exposure));
                    mapsMove = std::max(mapsMove, cmsCIE2000DeltaE(&without, &expected, 1.0, 1.0, 1.0));
                }
            }
            std::printf("%s at %+.2f EV: largest ΔE 2000 to the converter %.3f unclipped, %.3f clipped; the map and "
                        "curve move a clipped patch up to %.2f\n",
                        caseName.c_str(), exposure, worst[0], worst[1], mapsMove);
            EXPECT_GT(mapsMove, 2.0) << "the map and the curve change how the clipped patches render";
        }
}
