// The whole program (EndToEnd.h) on raw shots of cameras whose black and white levels the decoder
// does not map to the top of its 16-bit scale (CameraProfileRuns.h writes the simulated camera's
// shots as DNGs of the levels given): a shot's clipped white is clipped whatever the levels, and
// the quality view, the fit and the exposure told judge it as a raw converter that clips each
// channel at the white level after its white balance (SimulatedCamera.h) shows it. So on the files
// of every maker: where LibRaw knows the end of a sensor's linear response below the white level
// (Nikon's files, a DNG's LinearResponseLimit), a converter still clips at the white level.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "CameraProfileRuns.h"
#include "vx_Report.h"

using namespace camruns;

// Photography from a raw shot under D65 0.38 EV over, its white clipped in the raw data (green,
// the greys below it not), from cameras of 12 bits (black 0, white 4095: decoded to 65534) and of
// 14 bits with black 600 (decoded to 65534), beside the test camera's levels (black 512, white
// 16383: decoded to 65535). On each: the quality view's mean is the converter's within 0.05, the
// profile renders the shot as well as the test camera's does, the exposure told renders the
// unclipped greys at their reference lightness, and the run tells that the chart's white is
// clipped, and what the fit and the figures are balanced on: the view takes the neutral the file
// records, as a converter does, and the lightest unclipped grey only where the file records none
// (the test camera's levels once more, without its AsShotNeutral).
TEST(EndToEndCameraLevels, AClippedWhiteIsClippedWhateverTheCamerasLevels)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/camera levels";
    QDir().mkpath(folder);
    // The test camera's levels first: the others are held to it.
    const std::pair<const char*, RawLevels> cameras[] = {{"black 512 white 16383", {512, 16383}},
                                                         {"black 0 white 4095", {0, 4095}},
                                                         {"black 600 white 16383", {600, 16383}},
                                                         {"black 512 white 16383 without a neutral as shot",
                                                          {512, 16383, "Quellmarke", 0.0, {0, 0, 0}, false}}};
    const simcam::Shot shot = shotWithWhiteAt(chart, kIlluminantD65, std::exp2(0.38));
    ASSERT_GT(shot.camera[kChartWhite][1], 1.0) << "the white's green is clipped";
    for (size_t j = kChartWhite + 1; j < 24; ++j)
        EXPECT_LT(std::max({shot.camera[j][0], shot.camera[j][1], shot.camera[j][2]}), 0.95) << "grey " << j;
    const simcam::Shot clipped = heldAtWhite(shot);
    double testCamera = 0.0;  // the converter's mean through the test camera's profile
    for (const auto& [name, levels] : cameras) {
        SCOPED_TRACE(name);
        const QString job = QStringLiteral("Clipped white %1").arg(name);
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder, nullptr, QString(), levels));
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        QString beside;  // what the top bar shows beside the figure
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
            vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
        }, record, dcp, &beside));
        const simcam::Converter converter(dcp);
        const simcam::Rendered rendered = simcam::render(converter, clipped, std::exp2(record.exposureEV));
        const double right = std::log2(simcam::greysRightAt(converter, clipped));
        std::printf("clipped white, %s: quality view %.3f/%.3f at %+.3f EV (greys right at %+.3f), computation %.3f, "
                    "converter %.3f/%.3f; \"%s\": %s\n",
                    name, record.deltaEAll.average, record.deltaEAll.peak, record.exposureEV, right,
                    run.reportedMean, rendered.mean, rendered.max, qPrintable(run.resultTitle),
                    qPrintable(run.resultMessage));
        if (testCamera == 0.0) testCamera = rendered.mean;
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.05);
        EXPECT_NEAR(run.reportedMean, record.deltaEAll.average, 0.05) << "the computation's mean is the view's";
        EXPECT_LT(rendered.mean, testCamera + 0.1) << "the fit is not bent by the clipped white";
        EXPECT_NEAR(record.exposureEV, right, 0.01) << "the exposure told renders the greys right";
        EXPECT_TRUE(record.whiteClipped);
        const QString withNeutral = "Where the chart's white is clipped, the profile's fit takes its white balance "
                                    "from the lightest grey patch that is not; the figures take the white balance "
                                    "the raw file records, as a raw converter does.";
        const QString withoutNeutral = "Where the chart's white is clipped, the profile's fit and its figures take "
                                       "their white balance from the lightest grey patch that is not.";
        EXPECT_TRUE(run.resultMessage.contains(levels.asShotNeutral ? withNeutral : withoutNeutral))
            << run.resultMessage.toStdString();
        EXPECT_FALSE(run.resultMessage.contains(levels.asShotNeutral ? withoutNeutral : withNeutral));
        EXPECT_TRUE(beside.contains(QRegularExpression("\\d+ of the chart's patches (is|are) clipped$")))
            << beside.toStdString();
    }
}

namespace {

// One and the same shot in the files of several makers, of the test camera's levels: LibRaw knows a
// linearity limit below the white level of some of them (its guess for Nikon's files that give
// none, a DNG's LinearResponseLimit), of the others none; a raw converter clips all of them at the
// white level.
struct Maker
{
    const char* name;
    RawLevels levels;
};
const Maker kMakers[] = {
    {"Quellmarke", {512, 16383, "Quellmarke", 0.0}},
    {"NIKON CORPORATION without a limit of its own", {512, 16383, "NIKON CORPORATION", 0.0}},
    {"NIKON CORPORATION with LinearResponseLimit 0.9", {512, 16383, "NIKON CORPORATION", 0.9}},
    {"Canon", {512, 16383, "Canon", 0.0}},
    {"OLYMPUS CORPORATION", {512, 16383, "OLYMPUS CORPORATION", 0.0}},
    {"SONY", {512, 16383, "SONY", 0.0}},
    {"Quellmarke with LinearResponseLimit 0.9", {512, 16383, "Quellmarke", 0.9}},
};

// What the program and the converter made of a maker's file of the shot.
struct MakerRun
{
    vx_ReportRecord record;
    double reportedMean = 0.0;
    QString beside, message;
    simcam::Rendered rendered;  // the converter through the run's profile, the shot as the file holds it
};

// Photography under D65 from the shot in the maker's file, through to the quality view.
void runMakersFile(const simcam::Chart& chart, const simcam::Shot& shot, const Maker& maker, const QString& what,
                   MakerRun& out)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/makers";
    QDir().mkpath(folder);
    const QString job = QStringLiteral("%1 %2").arg(what, QString::fromLatin1(maker.name));
    ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder, nullptr, QString(), maker.levels));
    vx_EndToEnd run;
    qmrk_DcpData dcp;
    ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
        vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
    }, out.record, dcp, &out.beside));
    out.reportedMean = run.reportedMean;
    out.message = run.resultMessage;
    out.rendered = simcam::render(simcam::Converter(dcp), heldAtWhite(shot), std::exp2(out.record.exposureEV));
    std::printf("%s, %s: quality view %.3f/%.3f at %+.3f EV, %d clipped, converter %.3f/%.3f; \"%s\"; \"%s\"\n",
                qPrintable(what), maker.name, out.record.deltaEAll.average, out.record.deltaEAll.peak,
                out.record.exposureEV, out.record.clippedPatches, out.rendered.mean, out.rendered.max,
                qPrintable(out.beside), qPrintable(out.message));
}

// Photography under D65 from the shot in every maker's file: on each, the quality view is the
// converter's (within 0.05) and the same as on the file of a maker without a limit (the first);
// check judges the rest of each run.
void onEveryMakersFile(const simcam::Chart& chart, const simcam::Shot& shot, const QString& what,
                       const std::function<void(const MakerRun&)>& check)
{
    double first = -1.0;
    for (const Maker& maker : kMakers) {
        SCOPED_TRACE(maker.name);
        MakerRun r;
        ASSERT_NO_FATAL_FAILURE(runMakersFile(chart, shot, maker, what, r));
        if (first < 0.0) first = r.record.deltaEAll.average;
        EXPECT_NEAR(r.record.deltaEAll.average, r.rendered.mean, 0.05);
        EXPECT_NEAR(r.record.deltaEAll.average, first, 0.002);
        check(r);
    }
}

} // namespace

// One shot under D65, its white's largest raw value at 96 % of the range, none clipped, in the files
// of makers with and without a linearity limit LibRaw knows below the white level: on each, no
// word of clipping, the whole chart in the figures, and the quality view the converter's (within
// 0.05) and the same as on the file of a maker without a limit.
TEST(EndToEndCameraLevels, AShotBelowTheWhiteLevelIsUnclippedOnEveryMakersFile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Shot shot = shotWithWhiteAt(chart, kIlluminantD65, 0.96);
    ASSERT_EQ(clippedIn(shot), 0);
    onEveryMakersFile(chart, shot, QStringLiteral("At 96 %"), [](const MakerRun& r) {
        EXPECT_EQ(r.record.clippedPatches, 0);
        EXPECT_FALSE(r.record.whiteClipped);
        EXPECT_FALSE(r.beside.contains(QStringLiteral("clipped"))) << r.beside.toStdString();
        EXPECT_FALSE(r.message.contains(QStringLiteral("clipped"))) << r.message.toStdString();
        EXPECT_NEAR(r.reportedMean, r.record.deltaEAll.average, 0.05) << "the computation's mean is the view's";
    });
}

// The same shot 1.3 times as bright, its white clipped in the raw data: on every maker's file the
// patches clipped are those the raw file holds at the white level, no more, and the run tells how
// many; the quality view is the converter's (within 0.05) and the same as on the file of a maker
// without a limit.
TEST(EndToEndCameraLevels, AClippedShotCountsTheSamePatchesOnEveryMakersFile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Shot shot = shotWithWhiteAt(chart, kIlluminantD65, 0.96 * 1.3);
    const int clipped = clippedIn(shot);
    ASSERT_GT(clipped, 0);
    onEveryMakersFile(chart, shot, QStringLiteral("At x1.3"), [clipped](const MakerRun& r) {
        EXPECT_EQ(r.record.clippedPatches, clipped);
        EXPECT_TRUE(r.record.whiteClipped);
        EXPECT_TRUE(r.beside.endsWith(vx_Report::clippedPatchesText(clipped))) << r.beside.toStdString();
    });
}

// One shot under D65, its white's largest raw value at 96 % of the range, none clipped, in linear
// DNGs (three samples per pixel, no mosaic) that give a white level per sample: 16383 for each, and
// 14000 for green's. A DNG converter reads each sample on its own white level, so on both files the
// profile, the exposure told and the quality view are those of the shot: the exposure told renders
// the unclipped greys at their reference lightness, and the view is the converter's (within 0.05)
// at that exposure.
TEST(EndToEndCameraLevels, ALinearDngsSamplesAreReadOnTheirOwnWhiteLevels)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/linear raw";
    QDir().mkpath(folder);
    const simcam::Shot shot = shotWithWhiteAt(chart, kIlluminantD65, 0.96);
    ASSERT_EQ(clippedIn(shot), 0);
    const std::pair<const char*, RawLevels> files[] = {
        {"16383 per sample", {512, 16383, "Quellmarke", 0.0, {16383, 16383, 16383}}},
        {"16383, 14000, 16383", {512, 16383, "Quellmarke", 0.0, {16383, 14000, 16383}}}};
    for (const auto& [name, levels] : files) {
        SCOPED_TRACE(name);
        const QString job = QStringLiteral("Linear raw %1").arg(name).replace(QLatin1Char(','), QString());
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder, nullptr, QString(), levels));
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
            vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
        }, record, dcp));
        const simcam::Converter converter(dcp);
        const simcam::Rendered rendered = simcam::render(converter, shot, std::exp2(record.exposureEV));
        const double right = std::log2(simcam::greysRightAt(converter, shot));
        std::printf("linear raw, white levels %s: quality view %.3f/%.3f at %+.3f EV (greys right at %+.3f), "
                    "computation %.3f, converter %.3f/%.3f, %d clipped; \"%s\"\n",
                    name, record.deltaEAll.average, record.deltaEAll.peak, record.exposureEV, right, run.reportedMean,
                    rendered.mean, rendered.max, record.clippedPatches, qPrintable(run.resultTitle));
        EXPECT_NEAR(record.exposureEV, right, 0.01) << "the exposure told renders the greys right";
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.05);
        EXPECT_EQ(record.clippedPatches, 0);
    }
}
