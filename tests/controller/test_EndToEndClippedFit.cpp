// The whole program (EndToEnd.h) making DNG camera profiles from raw shots of the simulated camera
// (SimulatedCamera.h) in which chart patches are clipped in the raw data: evenly overexposed, or lit
// unevenly so that colour patches clip where the white does not. A clipped value never enters the
// fit; a shot with fewer than two thirds of its patches unclipped, whichever they are, cannot be
// measured: the run says so in words, names the shot and writes no profile where the raw converter
// looks. Clipped patches of a shot that can be measured are told on screen and in the result, the
// white or any other, and the quality view renders them as the converter does.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CameraProfileRuns.h"
#include "CppImageWidget.h"
#include "EndToEnd.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "SimulatedCamera.h"
#include "qmrk_Color/qmrk_ColorProfileDCPIF.h"
#include "vexaQt.h"
#include "vx_test_env.h"
#include "vx_wait.h"

using namespace camruns;

namespace {

// The ColorChecker's colour patches by their place in the chart (A1 .. D6 row by row): C4 (yellow,
// its red and green far above its blue) first.
constexpr size_t kC4 = 15;

// The shot under the light with the chart's lightest patch at 0.8 of the raw full scale, the
// patches named lit brighter (uneven light): each to 1.3 times the raw white level in its largest
// channel, C4 so that its red and green both pass the level and its blue stays below. As the
// raw file holds it (values held at the white level).
simcam::Shot unevenShot(const simcam::Chart& chart, IlluminantIndex light, const std::set<size_t>& brighter)
{
    simcam::Shot shot = chart.shoot(light, 0.8);
    for (size_t j : brighter) {
        simcam::Vec& v = shot.camera[j];
        const double factor = j == kC4 ? 1.1 / std::min(v[0], v[1]) : 1.3 / std::max({v[0], v[1], v[2]});
        for (double& x : v) x *= factor;
    }
    for (simcam::Vec& v : shot.camera)
        for (double& x : v) x = std::min(x, 1.0);
    return shot;
}

// The shot under the light at the level that clips exactly `clipped` of its patches (evenly
// overexposed), as the raw file holds it.
simcam::Shot overexposedShot(const simcam::Chart& chart, IlluminantIndex light, int clipped)
{
    const simcam::Shot one = chart.shoot(light, 1.0);
    std::vector<double> tops;
    for (const simcam::Vec& v : one.camera) tops.push_back(std::max({v[0], v[1], v[2]}));
    std::sort(tops.begin(), tops.end(), std::greater<double>());
    return heldAtWhite(chart.shoot(light, std::sqrt(1.0 / tops[size_t(clipped - 1)] / tops[size_t(clipped)])));
}

// The raw converter's camera-profile folder, where the run writes a DNG camera profile.
QString converterFolder()
{
    CameraProfilePaths paths;
    return qmrk_ColorProfileDCPIF::dcpProfileBasePath();
}

// A picture of the window, as the user sees it, when VX_QUALITY_VIEW_SHOTS names a folder.
void picture(QQuickWindow* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
    QTest::qWait(1000);
    window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + name + ".png");
}

// The refusal as the user sees it, once it shows (a picture only when pictures are asked for).
void refusalPicture(QQuickWindow* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
    if (QTest::qWaitFor([] { return !vexaSingleton.m_currentJob.value("alertCriticalTitle").toString().isEmpty(); },
                        kVxWaitMs))
        picture(window, name);
}

void photography()
{
    vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
    vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
}

void artRepro()
{
    vexaSingleton.expertParamChanged("profileTypeCamera", "Art Repro / Archival", true);
    vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
}

// The grid placed on the shot <shotName>.dng in folder, as a user places it where the chart is not
// found (clipped patches keep the recognition from finding it): a well exposed shot under the
// light, of that file, is run first, and the program keeps the grid it found beside the shot.
void placeGrid(const simcam::Chart& chart, IlluminantIndex light, const QString& shotName, const QString& folder)
{
    const QString job = shotName + QStringLiteral(", the grid placed");
    ASSERT_TRUE(writeRawJobAndShot(chart, chart.shoot(light, 0.8), job, folder, nullptr, shotName));
    vx_EndToEnd placing;
    vx_ReportRecord record;
    qmrk_DcpData dcp;
    ASSERT_NO_FATAL_FAILURE(runToQualityView(placing, job, shotName + ".dng", folder, photography, record, dcp));
}

// Runs the Photography job whose shot is given (the dual-light job whose shot under A is past
// measuring, beside a clean one under D65, where none is), each shot's grid placed first, up to
// the run's end: the refusal the test expects ends it.
void runPastMeasuring(const simcam::Chart& chart, const simcam::Shot* shot, const QString& job, const QString& folder,
                      vx_EndToEnd& run)
{
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job, folder));
    if (shot) {
        ASSERT_TRUE(writeRawJobAndShot(chart, *shot, job, folder));
    } else {
        ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantA, job + " A", folder));
        const DualShots d{{chart.shoot(kIlluminantD65, 0.8), overexposedShot(chart, kIlluminantA, 10)}, 1};
        ASSERT_TRUE(writeDualJob(chart, d, job, folder));
        run.moreShots = QStringList{folder + "/" + job + " A.dng"};
    }
    run.onPage = [job](const QString& page, QQuickWindow* window) {
        if (page == "runSettings" || page == "grid") photography();
        if (page == "progress") refusalPicture(window, job);
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
}

} // namespace

// Shots that cannot be measured: evenly overexposed with 12 of 24 patches clipped; lit unevenly
// with 9 colour patches clipped and the white not (two thirds, 16, must stay unclipped); and a
// dual-light job whose shot under A is past measuring beside a clean one under D65. The run refuses
// in words, naming the shot, and no profile is written where the raw converter would offer it.
TEST(EndToEndClippedFit, AShotPastMeasuringGivesNoProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/past measuring";
    QDir().mkpath(folder);
    const simcam::Shot evenly = overexposedShot(chart, kIlluminantD65, 12);
    const simcam::Shot uneven = unevenShot(chart, kIlluminantD65, {0, 1, 2, 3, 4, 5, 6, 7, kC4});
    ASSERT_EQ(clippedIn(evenly), 12);
    ASSERT_EQ(clippedIn(uneven), 9);
    ASSERT_LT(std::max({uneven.camera[18][0], uneven.camera[18][1], uneven.camera[18][2]}), 1.0) << "the white";
    const struct
    {
        const char* job;
        const simcam::Shot* shot;  // null: the dual-light job
        const char* words;
    } cases[] = {
        {"Past evenly", &evenly, "The chart cannot be measured: the shot is overexposed."},
        {"Past unevenly", &uneven, "The chart cannot be measured: the shot is overexposed."},
        {"Past dual", nullptr, "The chart cannot be measured in the shot under Std. Illuminant A: it is overexposed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const QString job = QString::fromLatin1(c.job);
        vx_EndToEnd run;
        ASSERT_NO_FATAL_FAILURE(runPastMeasuring(chart, c.shot, job, folder, run));
        std::printf("%s: %s\n", c.job, qPrintable(run.failure));
        // The driver stops at the first alert, which may come before it saw the progress page.
        EXPECT_TRUE(run.failure.contains(QStringLiteral(": No profile written: ") + c.words))
            << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
        EXPECT_TRUE(run.failure.contains("No profile was written.")) << run.failure.toStdString();
        EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
        const QString profiles = converterFolder();
        ASSERT_FALSE(profiles.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(profiles + job + ".dcp")) << "no profile where the converter looks";
    }
}

// The dual-light job whose shot under A is past measuring, in German: the result names that shot
// in German words. The program takes its language once per process: it runs in a child of its own.
TEST(EndToEndClippedFit, ADualJobPastMeasuringIsToldInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    QProcess child;
    startOwnCase(child, "EndToEndClippedFitChild.DISABLED_DualJobPastMeasuringInGerman");
    ASSERT_TRUE(child.waitForFinished(kVxChildMs)) << child.readAll().toStdString();
    const QByteArray output = child.readAllStandardOutput();
    std::printf("%s", output.constData());
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the child ran its case";
}

TEST(EndToEndClippedFitChild, DISABLED_DualJobPastMeasuringInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/past measuring in German";
    QDir().mkpath(folder);
    const QString job = QString::fromUtf8("Dual überbelichtet");
    vx_EndToEnd run;
    ASSERT_NO_FATAL_FAILURE(runPastMeasuring(chart, nullptr, job, folder, run));
    std::printf("dual past measuring in German: %s\n", qPrintable(run.failure));
    EXPECT_TRUE(run.failure.contains(QString::fromUtf8(
        ": Kein Profil geschrieben: Das Target kann in der Aufnahme unter Std. Illuminant A nicht gemessen werden: Sie "
        "ist überbelichtet.")))
        << run.failure.toStdString();
    EXPECT_TRUE(run.failure.contains("Es wurde kein Profil geschrieben.")) << run.failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(converterFolder() + job + ".dcp")) << "no profile where the converter looks";
}

// A shot lit unevenly, three colour patches clipped in the raw data (C4 in its red and green) and
// the white not: the profile is made without them and renders the clean chart well; the quality
// view renders each clipped patch as the converter does (each channel held at the white level after
// the white balance), its mean the converter's, and says beside the figure how many patches are
// clipped; the result says it in words, without a word of the white.
TEST(EndToEndClippedFit, ClippedColourPatchesWithAnUnclippedWhiteAreTold)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/uneven light";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD65, 0.8);
    const simcam::Shot shot = unevenShot(chart, kIlluminantD65, {3, 11, kC4});
    ASSERT_EQ(clippedIn(shot), 3);
    ASSERT_EQ(shot.camera[kC4][0], 1.0);
    ASSERT_EQ(shot.camera[kC4][1], 1.0);
    ASSERT_LT(shot.camera[kC4][2], 0.95) << "C4 is clipped in two channels";
    const QString job = QStringLiteral("Uneven light");
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job, folder));
    ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
    vx_EndToEnd run;
    vx_ReportRecord record;
    qmrk_DcpData dcp;
    QString beside;
    ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, photography, record, dcp, &beside));
    const simcam::Converter converter(dcp);
    const double exposure = std::exp2(record.exposureEV);
    const simcam::Rendered rendered = simcam::render(converter, shot, exposure);
    const double onClean = simcam::render(converter, clean, simcam::bestExposure(converter, {&clean})).mean;
    const simcam::Mat m = converter.cameraToXYZ(shot.neutral);
    const cmsCIELab c4 = converter.render(m, simcam::balancedAndClipped(shot.camera[kC4], shot.neutral), exposure);
    const vx_ReportPatch& seen = record.patches[int(kC4)];
    std::printf("uneven light: view %.3f, converter %.3f at %+.2f EV, the clean chart %.3f; C4 view L* %.2f a* %.2f "
                "b* %.2f, converter L* %.2f a* %.2f b* %.2f; beside \"%s\"; \"%s\": %s\n",
                record.deltaEAll.average, rendered.mean, record.exposureEV, onClean, seen.measuredLab[0],
                seen.measuredLab[1], seen.measuredLab[2], c4.L, c4.a, c4.b, qPrintable(beside),
                qPrintable(run.resultTitle), qPrintable(run.resultMessage));
    EXPECT_FALSE(record.whiteClipped);
    EXPECT_EQ(record.clippedPatches, 3);
    EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.05) << "the view shows what the converter renders";
    EXPECT_NEAR(seen.measuredLab[0], c4.L, 0.1);
    EXPECT_NEAR(seen.measuredLab[1], c4.a, 0.1);
    EXPECT_NEAR(seen.measuredLab[2], c4.b, 0.1);
    EXPECT_LT(onClean, 1.0) << "the fit took no clipped value";
    EXPECT_TRUE(beside.endsWith("3 of the chart's patches are clipped")) << beside.toStdString();
    EXPECT_TRUE(run.resultMessage.contains("3 of the chart's patches are clipped in the shot: the profile is made from "
                                           "the patches that are not, and the figures judge each clipped patch as a "
                                           "raw converter renders it."))
        << run.resultMessage.toStdString();
    EXPECT_FALSE(run.resultMessage.contains("white")) << run.resultMessage.toStdString();
}

// A Photography shot lit unevenly, 8 colour patches clipped and the white not (two thirds, 16,
// left): the profile made from the 16 renders the clean chart well, so the run calls it of use,
// though the mean over all patches, the clipped ones as the converter renders them, is far above
// the line of a usable profile; the result says the clipped patches raise that figure and that the
// shot, not the grid or the reference, is what to mend.
namespace {

// Runs the Photography job of that name from a shot under D65 lit unevenly, 8 colour patches
// clipped and the white not, to the quality view; the profile it wrote renders the clean chart at
// *onClean (by this test's converter at its best exposure). The view's figures line and whether
// its mark is green, where asked for.
void runEightClipped(const simcam::Chart& chart, const QString& job, vx_EndToEnd& run, vx_ReportRecord& record,
                     double* onClean, QString* line = nullptr, bool* dotGood = nullptr)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/eight clipped";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD65, 0.8);
    const simcam::Shot shot = unevenShot(chart, kIlluminantD65, {0, 1, 2, 3, 4, 5, 6, kC4});
    ASSERT_EQ(clippedIn(shot), 8);
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job, folder));
    ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
    qmrk_DcpData dcp;
    auto settings = [] {
        photography();
        if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) QTest::qWait(1000);
    };
    auto inView = [&](CppImageWidget* item) {
        if (line) *line = item->property("deltaEStatistics").toString();
        if (dotGood) *dotGood = item->deltaEIsGood();
    };
    ASSERT_NO_FATAL_FAILURE(
        runToQualityView(run, job, job + ".dng", folder, settings, record, dcp, nullptr, QString(), inView));
    const simcam::Converter converter(dcp);
    *onClean = simcam::render(converter, clean, simcam::bestExposure(converter, {&clean})).mean;
    std::printf("%s: view %.3f over all, %.3f over the %d unclipped; the clean chart %.3f; \"%s\": %s\n",
                qPrintable(job), record.deltaEAll.average, record.deltaEUnclipped.average,
                record.deltaEUnclipped.count, *onClean, qPrintable(run.resultTitle), qPrintable(run.resultMessage));
}

// The result of a profile of use from a shot with clipped patches: no word of an unusable profile,
// the grid or the reference; the clipped patches named (clipped: the words that count them) as what
// raises the figure, and the shot as what to mend.
void expectTheShotToMend(const vx_EndToEnd& run, const char* clipped)
{
    EXPECT_NE(run.resultTitle, "Profile unusable") << run.resultMessage.toStdString();
    EXPECT_FALSE(run.resultMessage.contains("grid may not lie")) << run.resultMessage.toStdString();
    EXPECT_TRUE(run.resultMessage.contains("the clipped patches raise the figure, not the profile, the grid or the "
                                           "reference. It is the shot that is to be mended."))
        << run.resultMessage.toStdString();
    EXPECT_TRUE(run.resultMessage.contains(clipped)) << run.resultMessage.toStdString();
}

} // namespace

// A Photography shot lit unevenly, 8 colour patches clipped and the white not (two thirds, 16,
// left): the profile made from the 16 renders the clean chart well, so the run calls it of use,
// though the mean over all patches, the clipped ones as the converter renders them, is far above
// the line of a usable profile; the result says the clipped patches raise that figure and that the
// shot, not the grid or the reference, is what to mend.
TEST(EndToEndClippedFit, AGoodProfileFromAShotWithClippedColourPatchesIsOfUse)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    vx_EndToEnd run;
    vx_ReportRecord record;
    double onClean = 0.0;
    QString line;
    bool dotGood = false;
    ASSERT_NO_FATAL_FAILURE(
        runEightClipped(chart, QStringLiteral("Eight clipped"), run, record, &onClean, &line, &dotGood));
    EXPECT_LT(onClean, 1.0) << "the profile is good";
    EXPECT_GT(record.deltaEAll.average, 10.0) << "the clipped patches raise the mean over all patches";
    EXPECT_EQ(record.clippedPatches, 8);
    expectTheShotToMend(run, "8 of the chart's patches are clipped in the shot");
    // The figures line and its mark judge what the result judges: the 16 patches not clipped.
    std::printf("the view's figures: \"%s\", mark %s\n", qPrintable(line), dotGood ? "green" : "red");
    EXPECT_TRUE(line.startsWith("10%/mean/90% \u0394E of the patches not clipped: ")) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" / %1 / ").arg(record.deltaEUnclipped.average, 0, 'f', 1)))
        << line.toStdString();
    EXPECT_TRUE(dotGood) << "a usable profile's mark";
}

// The same in German. The program takes its language once per process: it runs in a child.
TEST(EndToEndClippedFit, AGoodProfileFromClippedColourPatchesIsToldInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndClippedFitChild.DISABLED_EightClippedInGerman");
}

TEST(EndToEndClippedFitChild, DISABLED_EightClippedInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    vx_EndToEnd run;
    vx_ReportRecord record;
    double onClean = 0.0;
    ASSERT_NO_FATAL_FAILURE(runEightClipped(chart, QString::fromUtf8("Acht beschnitten"), run, record, &onClean));
    EXPECT_NE(run.resultTitle, QString::fromUtf8("Profil unbrauchbar")) << run.resultMessage.toStdString();
    EXPECT_TRUE(run.resultMessage.contains(QString::fromUtf8(
        "über die nicht beschnittenen Felder und von 12,0 bei +0,32 LW über alle Felder: Die beschnittenen Felder "
        "heben den Wert, nicht das Profil, das Raster oder die Referenz. Zu verbessern ist die Aufnahme.")))
        << run.resultMessage.toStdString();
    EXPECT_TRUE(run.resultMessage.contains(QString::fromUtf8("8 der Felder des Targets sind beschnitten in der Aufnahme")))
        << run.resultMessage.toStdString();
}

// A dual-light Photography job whose shot under A has 8 colour patches clipped and an unclipped
// white, its shot under D65 clean: each shot is judged on its own patches that are not clipped,
// so the profile is of use, and the result names the shot under A as the one to mend, not the grid
// or the reference.
TEST(EndToEndClippedFit, ADualJobWithClippedColourPatchesIsOfUse)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/dual eight clipped";
    QDir().mkpath(folder);
    const QString job = QStringLiteral("Dual eight clipped");
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job, folder));
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantA, job + " A", folder));
    const DualShots d{{chart.shoot(kIlluminantD65, 0.8), unevenShot(chart, kIlluminantA, {0, 1, 2, 3, 4, 5, 6, kC4})},
                      1};
    ASSERT_EQ(clippedIn(d.shots[1]), 8);
    ASSERT_TRUE(writeDualJob(chart, d, job, folder));
    vx_EndToEnd run;
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    run.moreShots = QStringList{folder + "/" + job + " A.dng"};
    run.onPage = [](const QString& page, QQuickWindow* window) {
        if (page == "runSettings" || page == "grid") photography();
        if (page == "result") picture(window, QStringLiteral("dual eight clipped result"));
    };
    run.afterResult = [](QQuickWindow* window) {
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    std::printf("dual, 8 clipped under A: \"%s\": %s\n", qPrintable(run.resultTitle), qPrintable(run.resultMessage));
    ASSERT_TRUE(run.ok()) << run.failure.toStdString();
    expectTheShotToMend(run, "8 of the chart's patches are clipped in the shot under Std. Illuminant A");
}

namespace {

// A single-light Photography job of two targets (the chart picked twice), its first shot clean,
// its second of that name in folder: a shot of its own, exposed as it came; each shot's grid is
// placed first. The run goes to the quality view (where the result is a profile) or to the
// refusal, which ends it.
struct TwoShots
{
    vx_EndToEnd run;
    vx_ReportRecord record;     // the view's record of the first shot
    QString line;               // the figures line beside it
    bool dotGood = false;       // the mark beside the figures
    ShotShown second;           // the view of the second shot, its target chosen after
    qmrk_DcpData dcp;           // the profile written, where one is
};

void runTwoShots(const simcam::Chart& chart, const simcam::Shot& second, const QString& job, const QString& folder,
                 TwoShots& out, const std::function<void()>& settings = photography)
{
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job, folder));
    ASSERT_NO_FATAL_FAILURE(placeGrid(chart, kIlluminantD65, job + " second", folder));
    ASSERT_TRUE(writeRawJobAndShot(chart, chart.shoot(kIlluminantD65, 0.8), job, folder));
    {
        CameraProfilePaths paths;
        // Two targets of one light, as the job file holds a chart picked twice.
        const QString file = vx_Application::jobsDirPath() + "/" + job + ".xml";
        QByteArray xml = vxReadFile(file);
        ASSERT_TRUE(xml.contains("<targetdescription>\n")) << xml.left(2000).toStdString();
        xml.replace("<targetdescription>\n", "<targetdescription>\n\t\t\t<targetMultiplicity>2</targetMultiplicity>\n");
        ASSERT_FALSE(vxWriteFile(file, xml).isEmpty());
        const QString own = folder + "/" + job + " templates";
        const vx_SampleChart sample = rawSample(second);
        ASSERT_TRUE(vx_writeSampleChart(own, sample));
        ASSERT_TRUE(writeRawShot(own, sample, second, folder + "/" + job + " second.dng"));
    }
    vx_EndToEnd& run = out.run;
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    run.moreShots = QStringList{folder + "/" + job + " second.dng"};
    run.onPage = [job, settings](const QString& page, QQuickWindow* window) {
        if (page == "runSettings" || page == "grid") settings();
        if (page == "result") picture(window, job + " result");
        if (page == "progress") refusalPicture(window, job);
        if (page == "alert") picture(window, job + " refused");
    };
    run.afterResult = [&out, job](QQuickWindow* window) {
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        out.record = item->reportRecord();
        out.line = item->property("deltaEStatistics").toString();
        out.dotGood = item->deltaEIsGood();
        picture(window, job + " view");
        out.second = showTarget(window, 1, job + " view of the second shot");
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    if (!run.profilePath.isEmpty()) {
        ASSERT_EQ(qmrk_DcpReader::read(vxReadFile(run.profilePath), out.dcp).result, qmrk_DcpReader::eRead);
    }
}

// The figure and the exposure the result tells first of a shot ("0.6 at +0.51 EV in '<shot>'", no
// exposure at 0 EV); false where it tells none.
bool toldOf(const QString& message, const QString& shot, double* figure, double* ev)
{
    const QRegularExpression told(QStringLiteral("(\\d+\\.\\d)(?: at ([+-]\\d+\\.\\d\\d) EV)? in '%1'")
                                      .arg(QRegularExpression::escape(shot)));
    const QRegularExpressionMatch m = told.match(message);
    if (!m.hasMatch()) return false;
    *figure = m.captured(1).toDouble();
    *ev = m.captured(2).isEmpty() ? 0.0 : m.captured(2).toDouble();
    return true;
}

// The mean colour difference of a shot's patches that are not clipped, as the converter renders
// them at the exposure factor given.
double unclippedMean(const simcam::Converter& converter, const simcam::Shot& shot, double exposure)
{
    const simcam::Mat m = converter.cameraToXYZ(shot.neutral);
    double sum = 0.0;
    int n = 0;
    for (size_t j = 0; j < shot.camera.size(); ++j) {
        if (std::max({shot.camera[j][0], shot.camera[j][1], shot.camera[j][2]}) >= 1.0) continue;
        const cmsCIELab out = converter.render(m, simcam::balancedAndClipped(shot.camera[j], shot.neutral), exposure);
        sum += cmsCIE2000DeltaE(&shot.aim[j], &out, 1.0, 1.0, 1.0);
        ++n;
    }
    return n ? sum / n : 0.0;
}

} // namespace

// A single-light Photography job of two shots of the chart, the first clean, the second exposed
// otherwise: x0.7 (nothing clipped), brighter with 6 patches clipped, and past measuring (10 of
// its 24 patches clipped). Each shot is judged at its own exposure, as a raw converter's user sets
// each: the result tells each shot's figure at its own exposure, each that of the profile as the
// converter renders that shot, and the clean shot's figures line and mark are its own, not the
// two shots' pooled. A shot past measuring is refused before any fit, named, and nothing written.
TEST(EndToEndClippedFit, EachShotOfAJobOfTwoIsJudgedAtItsOwnExposure)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/two shots";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD65, 0.8);
    const simcam::Shot darker = chart.shoot(kIlluminantD65, 0.8 * 0.7);
    const simcam::Shot brighter = overexposedShot(chart, kIlluminantD65, 6);
    const simcam::Shot past = overexposedShot(chart, kIlluminantD65, 10);
    ASSERT_EQ(clippedIn(darker), 0);
    ASSERT_EQ(clippedIn(brighter), 6);
    ASSERT_EQ(clippedIn(past), 10);
    const struct
    {
        const char* job;
        const simcam::Shot* second;
        double evApart;  // how much brighter the second shot is shown than the first, in EV
    } cases[] = {
        {"Two shots darker", &darker, std::log2(1.0 / 0.7)},
        {"Two shots brighter", &brighter, 0.0},
        {"Two shots past", &past, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const QString job = QString::fromLatin1(c.job);
        const QString first = job + ".dng", second = job + " second.dng";
        TwoShots two;
        ASSERT_NO_FATAL_FAILURE(runTwoShots(chart, *c.second, job, folder, two));
        const vx_EndToEnd& run = two.run;
        std::printf("%s: \"%s\": %s%s; the first shot's line \"%s\", mark %s\n", c.job, qPrintable(run.resultTitle),
                    qPrintable(run.resultMessage), qPrintable(run.failure), qPrintable(two.line),
                    two.dotGood ? "green" : "red");
        if (c.second == &past) {
            EXPECT_TRUE(run.failure.contains(": No profile written: The chart cannot be measured in the shot '" + second
                                             + "': it is overexposed."))
                << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
            EXPECT_TRUE(run.failure.contains("No profile was written.")) << run.failure.toStdString();
            EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
            EXPECT_FALSE(QFileInfo::exists(converterFolder() + job + ".dcp")) << "no profile where the converter looks";
            continue;
        }
        ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
        EXPECT_EQ(run.resultTitle, "Successfully completed") << run.resultMessage.toStdString();
        double figure[2] = {0, 0}, ev[2] = {0, 0};
        ASSERT_TRUE(toldOf(run.resultMessage, first, &figure[0], &ev[0])) << run.resultMessage.toStdString();
        ASSERT_TRUE(toldOf(run.resultMessage, second, &figure[1], &ev[1])) << run.resultMessage.toStdString();
        // Each shot as the converter renders it through the profile at the exposure told for it.
        const simcam::Converter converter(two.dcp);
        const simcam::Shot* shots[2] = {&clean, c.second};
        // Where clipped patches raise the mean, the result tells first the figures without them.
        const bool unclippedFirst = run.resultMessage.contains("over the patches that are not clipped");
        for (int k = 0; k < 2; ++k) {
            const double rendered = unclippedFirst ? unclippedMean(converter, *shots[k], std::exp2(ev[k]))
                                                   : simcam::render(converter, *shots[k], std::exp2(ev[k])).mean;
            const double best = simcam::render(converter, *shots[k], simcam::bestExposure(converter, {shots[k]})).mean;
            std::printf("  shot %d: told %.1f at %+.2f EV, the converter %.3f there, %.3f at its best exposure\n",
                        k + 1, figure[k], ev[k], rendered, best);
            // A shot with clipped patches (its white among them here): the view's rendering of a
            // clipped patch agrees with the converter's within 0.3.
            EXPECT_NEAR(figure[k], rendered, clippedIn(*shots[k]) ? 0.3 : 0.1)
                << "shot " << k + 1 << ": the figure is the converter's";
            if (clippedIn(*shots[k]) == 0) {
                EXPECT_LT(rendered, best + 0.1) << "shot " << k + 1 << " is judged at its own exposure";
            }
        }
        if (c.evApart > 0.0) {
            EXPECT_NEAR(ev[1] - ev[0], c.evApart, 0.05) << "each shot's own exposure";
            EXPECT_LT(figure[1], 1.0);
        }
        EXPECT_LT(simcam::render(converter, clean, simcam::bestExposure(converter, {&clean})).mean, 1.0)
            << "the profile renders the clean chart well";
        // The view shows the first shot: its own figures, its mark by them.
        EXPECT_EQ(two.record.shownTarget, 0);
        EXPECT_TRUE(two.line.contains(QStringLiteral(" / %1 / ").arg(figure[0], 0, 'f', 1))) << two.line.toStdString();
        EXPECT_TRUE(two.dotGood) << two.line.toStdString();
        if (c.second == &brighter) {
            EXPECT_TRUE(run.resultMessage.contains("6 of the chart's patches are clipped in the shot '" + second + "'"))
                << run.resultMessage.toStdString();
        }
    }
}

// An Art Repro job of two shots of one light, the first clean, the second given as much light, 0.7
// or 0.5 of it: its tone curve holds the exposure of a fixed repro set-up, so shots at other
// exposures are refused before anything is written, each named with how far it lies from the first
// in EV, never a success over a fit between the two, nor the grid blamed. Shots of one exposure give
// a profile that renders each within 0.5 of the clean shot's own Art Repro profile, in the view and
// in the test's own converter.
TEST(EndToEndClippedFit, AnArtReproJobOfShotsAtOtherExposuresIsRefusedAndTellsThem)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/art repro two shots";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD65, 0.8);
    // The clean shot alone: the figure the pair is held against.
    vx_EndToEnd aloneRun;
    vx_ReportRecord alone;
    qmrk_DcpData aloneDcp;
    ASSERT_TRUE(writeRawJobAndShot(chart, clean, "Art Repro alone", folder));
    ASSERT_NO_FATAL_FAILURE(runToQualityView(aloneRun, "Art Repro alone", "Art Repro alone.dng", folder, artRepro,
                                             alone, aloneDcp));
    const struct
    {
        const char* job;
        double light;       // the second shot's light against the first's
        const char* apart;  // the words that tell it, where it is refused
    } cases[] = {
        {"Art Repro two shots x1", 1.0, nullptr},
        // 0.7 is 0.515 EV: the read, the light at the chart's middle fitted beside the light across
        // it, lies within a few thousandths of a stop, on either side of the rounding.
        {"Art Repro two shots x0.7", 0.7, "is 0\\.5[12] EV darker than"},
        {"Art Repro two shots x0.5", 0.5, "is 1\\.00 EV darker than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const QString job = QString::fromLatin1(c.job);
        const QString first = job + ".dng", second = job + " second.dng";
        TwoShots two;
        ASSERT_NO_FATAL_FAILURE(
            runTwoShots(chart, chart.shoot(kIlluminantD65, 0.8 * c.light), job, folder, two, artRepro));
        const vx_EndToEnd& run = two.run;
        std::printf("%s: \"%s\": %s%s; alone %.3f\n", c.job, qPrintable(run.resultTitle), qPrintable(run.resultMessage),
                    qPrintable(run.failure), alone.deltaEAll.average);
        for (const vx_ReportRecord* shown : {&two.record, &two.second.record})
            if (!shown->patches.isEmpty())
                std::printf("  the view of target %d: %.3f\n", shown->shownTarget + 1, shown->deltaEAll.average);
        if (c.apart) {
            EXPECT_TRUE(run.failure.contains(QRegularExpression(
                QRegularExpression::escape(QStringLiteral(": No profile written: The shots of the chart were exposed "
                                                          "differently: '%1' ").arg(second))
                + QString::fromLatin1(c.apart) + QRegularExpression::escape(QStringLiteral(" '%1'.").arg(first)))))
                << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
            EXPECT_TRUE(run.failure.contains("No profile was written.")) << run.failure.toStdString();
            EXPECT_FALSE(run.failure.contains("grid")) << run.failure.toStdString();
            EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
            EXPECT_FALSE(QFileInfo::exists(converterFolder() + job + ".dcp")) << "no profile where the converter looks";
            continue;
        }
        ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
        EXPECT_EQ(run.resultTitle, "Successfully completed") << run.resultMessage.toStdString();
        // Both shots are the clean one's light: the view and the converter render each as exposed.
        const simcam::Converter converter(two.dcp);
        const vx_ReportRecord* shown[2] = {&two.record, &two.second.record};
        for (int k = 0; k < 2; ++k) {
            const double rendered = simcam::render(converter, clean, std::exp2(shown[k]->exposureEV)).mean;
            std::printf("  shot %d: the view %.3f at %+.2f EV, the converter %.3f there\n", k + 1,
                        shown[k]->deltaEAll.average, shown[k]->exposureEV, rendered);
            EXPECT_EQ(shown[k]->shownTarget, k);
            EXPECT_NEAR(shown[k]->deltaEAll.average, alone.deltaEAll.average, 0.5) << "shot " << k + 1;
            EXPECT_NEAR(rendered, alone.deltaEAll.average, 0.5) << "shot " << k + 1;
        }
    }
}

// The same in German: each shot named by its file in the result, the shot past measuring in the
// refusal, and an Art Repro job's shots at other exposures in theirs. The program takes its language once per process: it runs in a child.
TEST(EndToEndClippedFit, EachShotOfAJobOfTwoIsToldInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndClippedFitChild.DISABLED_TwoShotsInGerman");
}

TEST(EndToEndClippedFitChild, DISABLED_TwoShotsInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/two shots in German";
    QDir().mkpath(folder);
    {
        const QString job = QString::fromUtf8("Zwei Aufnahmen dunkler");
        TwoShots two;
        ASSERT_NO_FATAL_FAILURE(runTwoShots(chart, chart.shoot(kIlluminantD65, 0.8 * 0.7), job, folder, two));
        std::printf("two shots in German: \"%s\": %s\n", qPrintable(two.run.resultTitle),
                    qPrintable(two.run.resultMessage));
        ASSERT_TRUE(two.run.ok()) << two.run.failure.toStdString();
        EXPECT_EQ(two.run.resultTitle, QString::fromUtf8("Erfolgreich abgeschlossen"));
        for (const QString& shot : {job + ".dng", job + " second.dng"})
            EXPECT_TRUE(two.run.resultMessage.contains(QString::fromUtf8(" LW in „%1“").arg(shot)))
                << two.run.resultMessage.toStdString();
    }
    {
        const QString job = QString::fromUtf8("Zwei Aufnahmen überbelichtet");
        TwoShots two;
        ASSERT_NO_FATAL_FAILURE(runTwoShots(chart, overexposedShot(chart, kIlluminantD65, 10), job, folder, two));
        std::printf("two shots, one past measuring, in German: %s\n", qPrintable(two.run.failure));
        EXPECT_TRUE(two.run.failure.contains(
            QString::fromUtf8(": Kein Profil geschrieben: Das Target kann in der Aufnahme „%1 second.dng“ nicht gemessen "
                              "werden: Sie ist überbelichtet.")
                .arg(job)))
            << two.run.failure.toStdString();
    }
    {
        const QString job = QString::fromUtf8("Zwei Aufnahmen Art Repro dunkler");
        TwoShots two;
        ASSERT_NO_FATAL_FAILURE(
            runTwoShots(chart, chart.shoot(kIlluminantD65, 0.8 * 0.7), job, folder, two, artRepro));
        std::printf("an Art Repro job of two shots at other exposures, in German: %s\n", qPrintable(two.run.failure));
        // 0.7 is 0.515 EV, told on either side of the rounding.
        EXPECT_TRUE(two.run.failure.contains(QRegularExpression(
            QRegularExpression::escape(
                QString::fromUtf8(": Kein Profil geschrieben: Die Aufnahmen des Targets sind unterschiedlich belichtet: "
                                  "„%1 second.dng“ ist ")
                    .arg(job))
            + QStringLiteral("0,5[12]")
            + QRegularExpression::escape(QString::fromUtf8(" LW dunkler als „%1.dng“.").arg(job)))))
            << two.run.failure.toStdString();
        EXPECT_TRUE(two.run.failure.contains(QString::fromUtf8("die die Belichtung dem Raw-Konverter überlassen")))
            << two.run.failure.toStdString();
    }
}
