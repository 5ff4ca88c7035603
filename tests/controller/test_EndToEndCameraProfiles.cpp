// The whole program (EndToEnd.h) making single-light DNG camera profiles of the simulated camera
// (SimulatedCamera.h: sensitivities that are no mix of the CIE observer) from its shots of a chart
// with a spectral reference under illuminant A and under D65 (as a text chart of camera values and
// as raw DNG files), the light chosen for the reference:
// the quality view's record, which the report prints and the result message and the "unusable"
// decision take their mean from, judges the profile as a raw converter shows it. The test renders
// the shot through the written profile with its own converter against the spectra under the light
// adapted to D50 by Bradford.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "CameraProfileRuns.h"
#include "ChartText.h"
#include "CppImageWidget.h"
#include "DngTestWriter.h"
#include "EndToEnd.h"
#include "ExiftoolSupport.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "SampleChart.h"
#include "SimulatedCamera.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_LocaleNumbers.h"
#include "vx_Report.h"
#include "vx_SampleJob.h"
#include "vx_jobExpertSettings.h"
#include "vx_test_env.h"
#include "vx_wait.h"

using namespace camruns;

namespace {

// The lights of the shots, each with its choice on the expert page for the reference's light.
const struct
{
    IlluminantIndex light;
    const char* name;
} kLights[] = {{kIlluminantA, "CIE_A"}, {kIlluminantD65, "CIE_D65"}};

// The template "Spectral Sim" (the chart's reference as spectra), the job of the given name and
// the text chart of the shot's camera values, in folder.
bool writeJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const QString& job, const QString& folder)
{
    CameraProfilePaths paths;
    vx_SampleChart sample = simulatedChart(QStringLiteral("Spectral Sim"));
    for (int j = 0; j < 24; ++j)
        sample.patches[size_t(j)] = {"", {chart.lab.colors[j].lab.L, chart.lab.colors[j].lab.a, chart.lab.colors[j].lab.b}};
    if (!installSpectralJob(chart, sample, job)) return false;
    // Camera values as raw data give them: linear, 255 the raw full scale.
    std::vector<ChartPatch> patches;
    for (size_t j = 0; j < shot.camera.size(); ++j)
        patches.push_back({"A" + std::to_string(j + 1), 255.0 * shot.camera[j][0], 255.0 * shot.camera[j][1],
                           255.0 * shot.camera[j][2]});
    const std::string chartText_ = chartText(patches, "DESCRIPTOR \"vexa DCP Profile chart\"\n",
                                             "CameraMake=Quellmarke\nCameraModel=Sim\nUniqueCameraModel='Quellmarke Sim'");
    return !vxWriteFile(folder + "/" + job + ".txt", QByteArray::fromStdString(chartText_)).isEmpty();
}

} // namespace

// Art Repro profiles from the shot under A and the shot under D65 with the chart's spectra seen
// under that light: the quality view's mean is the converter's within 0.3, and the run is called
// a success. (A text chart's run takes its profile type from the ICC types, which have no Repro+:
// Repro+ is made from raw shots below.)
TEST(EndToEndCameraProfiles, TheQualityViewJudgesAProfileAsAConverterShowsIt)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/camera profiles";
    QDir().mkpath(folder);
    for (const auto& light : kLights) {
        const simcam::Shot shot = chart.shoot(light.light, 0.8);
        for (const char* type : {"Art Repro / Archival"}) {
            SCOPED_TRACE(std::string(type) + " under " + light.name);
            const QString job = QStringLiteral("Sim Art Repro %1").arg(light.name);
            ASSERT_TRUE(writeJobAndShot(chart, shot, job, folder));
            vx_EndToEnd run;
            vx_ReportRecord record;
            qmrk_DcpData dcp;
            ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".txt", folder, [&] {
                vexaSingleton.expertParamChanged("profileTypeCamera", type, true);
                vexaSingleton.expertParamChanged("profileTypeICC", type, true);
                vexaSingleton.expertParamChanged("ICCIlluminant", light.name, true);
            }, record, dcp));
            const simcam::Converter converter(dcp);
            // A figure that holds at another exposure names it; the converter is set to it.
            const simcam::Rendered rendered = simcam::render(converter, shot, std::exp2(record.exposureEV));
            std::printf("%s under %s: quality view %.3f/%.3f, converter %.3f/%.3f, computation %.3f; \"%s\"\n", type,
                        light.name, record.deltaEAll.average, record.deltaEAll.peak, rendered.mean, rendered.max,
                        run.reportedMean, qPrintable(run.resultTitle));
            EXPECT_FALSE(dcp.toneCurve.isEmpty()) << "a reproduction profile brings its own tone curve";
            EXPECT_EQ(dcp.lightSource1, light.light == kIlluminantA ? 17 : 21);
            EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
            EXPECT_EQ(run.resultTitle, "Successfully completed");
        }
    }
}

// A Grayscale camera profile renders no colour: the view judges each patch on its lightness
// alone, and the figure's name says so beside it, in the figures line and in the report, not a
// plain "ΔE 2000" that would claim the colour as well.
TEST(EndToEndCameraProfiles, AGreyProfilesFigureIsNamedForLightness)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/grey camera profile";
    QDir().mkpath(folder);
    const QString job = QStringLiteral("Raw Grayscale");
    ASSERT_TRUE(writeRawJobAndShot(chart, chart.shoot(kIlluminantD65, 0.8), job, folder));
    vx_EndToEnd run;
    vx_ReportRecord record;
    qmrk_DcpData dcp;
    QString label, line;
    auto inView = [&](CppImageWidget* item) {
        label = item->property("deltaLabel").toString();
        line = item->property("deltaEStatistics").toString();
    };
    ASSERT_NO_FATAL_FAILURE(runToQualityView(
        run, job, job + ".dng", folder, [] { vexaSingleton.expertParamChanged("profileTypeCamera", "Grayscale", true); },
        record, dcp, nullptr, QString(), inView));
    vx_Report report;
    report.setRecord(record);
    const QString header = report.lookupSymbol(QStringLiteral("DELTAE_DELTAE_HEADER_LABEL"), 0, nullptr);
    std::printf("grey profile: label \"%s\", line \"%s\", report \"%s\"; \"%s\": %s\n", qPrintable(label),
                qPrintable(line), qPrintable(header), qPrintable(run.resultTitle), qPrintable(run.resultMessage));
    EXPECT_TRUE(record.lightnessOnly);
    EXPECT_EQ(label, QString::fromUtf8("Lightness ΔE 2000:"));
    EXPECT_TRUE(line.endsWith(QString::fromUtf8("\n(lightness ΔE 2000)"))) << line.toStdString();
    EXPECT_EQ(header, "DeltaE of lightness");
}

// Art Repro, Repro+ and Photography profiles from raw shots of the simulated camera under A and
// under D65, the chart's spectra seen under the shot's light: each is tagged with the light and its
// colour matrix finds the light in the shot's neutral; the quality view's mean is the converter's
// within 0.3, and each patch the view shows is the converter's, which balances the shot on the
// neutral its raw file records, within 0.1 ΔE 2000 (Repro+'s light greys too, whose reference is
// lifted). Repro+ is made for, and judged against, the chart under the light adapted to D50 with
// its lightness lifted (SimulatedCamera.h works the lift out on its own): it is no Photography
// profile, and renders that lifted chart better than Photography does.
TEST(EndToEndCameraProfiles, RawShotsProfilesAreJudgedAsAConverterShowsThem)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/raw camera profiles";
    QDir().mkpath(folder);
    for (const auto& light : kLights) {
        const simcam::Shot shot = chart.shoot(light.light, 0.8);
        const simcam::Shot lifted = simcam::reproPlusShot(shot);
        const double kelvin = light.light == kIlluminantA ? 2856.0 : 6504.0;
        std::map<std::string, qmrk_DcpData> made;
        for (const auto& [type, name] : {std::pair{"Art Repro / Archival", "Art Repro"}, std::pair{"Repro+", "Repro Plus"},
                                         std::pair{"Photography", "Photography"}}) {
            SCOPED_TRACE(std::string(type) + " under " + light.name);
            const bool reproPlus = type == std::string("Repro+");
            const QString job = QStringLiteral("Raw %1 %2").arg(name, light.name);
            ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
            vx_EndToEnd run;
            vx_ReportRecord record;
            qmrk_DcpData& dcp = made[type];
            ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
                vexaSingleton.expertParamChanged("profileTypeCamera", type, true);
                vexaSingleton.expertParamChanged("ICCIlluminant", light.name, true);
            }, record, dcp));
            if (haveExiftool())
                expectExiftoolValidates(run.profilePath.toStdString());
            const simcam::Converter converter(dcp);
            const double neutral = simcam::kelvinOf(simcam::mul(simcam::inverse(converter.cm1), shot.neutral));
            // A figure that holds at another exposure names it; the converter is set to it.
            const simcam::Rendered rendered =
                simcam::render(converter, reproPlus ? lifted : shot, std::exp2(record.exposureEV));
            // Each patch as the converter renders it on the file's as-shot neutral (the shot's).
            const simcam::Mat toXYZ = converter.cameraToXYZ(shot.neutral);
            double patchApart = 0.0;
            QString worst;
            for (int j = 0; j < 24; ++j) {
                const vx_ReportPatch& p = record.patches[j];
                const cmsCIELab seen = {p.measuredLab[0], p.measuredLab[1], p.measuredLab[2]};
                const cmsCIELab expected = converter.render(
                    toXYZ, simcam::balancedAndClipped(shot.camera[size_t(j)], shot.neutral), std::exp2(record.exposureEV));
                const double dE = cmsCIE2000DeltaE(&seen, &expected, 1.0, 1.0, 1.0);
                if (dE > patchApart)
                    worst = QStringLiteral("patch %1: view %2 / %3 / %4, converter %5 / %6 / %7")
                                .arg(j + 1)
                                .arg(seen.L, 0, 'f', 2).arg(seen.a, 0, 'f', 2).arg(seen.b, 0, 'f', 2)
                                .arg(expected.L, 0, 'f', 2).arg(expected.a, 0, 'f', 2).arg(expected.b, 0, 'f', 2);
                patchApart = std::max(patchApart, dE);
            }
            std::printf("raw %s under %s: tagged %d, %.0f K, tone curve %s; quality view %.3f/%.3f, converter %.3f/%.3f, "
                        "computation %.3f at %+.2f EV; largest patch apart from the converter %.3f (%s); \"%s\"\n",
                        type, light.name, dcp.lightSource1, neutral, dcp.toneCurve.isEmpty() ? "none" : "own",
                        record.deltaEAll.average, record.deltaEAll.peak, rendered.mean, rendered.max, run.reportedMean,
                        record.exposureEV, patchApart, qPrintable(worst), qPrintable(run.resultTitle));
            EXPECT_LT(patchApart, 0.1) << "each patch as a converter renders it on the file's neutral: "
                                       << worst.toStdString();
            EXPECT_EQ(dcp.toneCurve.isEmpty(), type[0] != 'A');
            EXPECT_EQ(dcp.lightSource1, light.light == kIlluminantA ? 17 : 21);
            EXPECT_NEAR(neutral, kelvin, 150.0) << "the colour matrix finds the light in the shot's neutral";
            EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
        }
        SCOPED_TRACE(light.name);
        const simcam::Converter reproPlus(made["Repro+"]), photography(made["Photography"]);
        double apart = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                apart = std::max(apart, std::fabs(reproPlus.cm1[i][j] - photography.cm1[i][j]));
        EXPECT_GT(apart, 0.01) << "Repro+ and Photography have colour matrices of their own";
        const double ownBest = simcam::render(reproPlus, lifted, simcam::bestExposure(reproPlus, {&lifted})).mean;
        const double photoBest = simcam::render(photography, lifted, simcam::bestExposure(photography, {&lifted})).mean;
        std::printf("lifted chart under %s, each at its best exposure: Repro+ %.3f, Photography %.3f\n", light.name,
                    ownBest, photoBest);
        EXPECT_LT(ownBest, photoBest - 0.1) << "Repro+ is made for the lifted chart";
    }
}

namespace {

// A raw shot under A whose file records the neutral of the light given (a camera set for another
// light, as a daylight preset under tungsten), or the shot's own: what the view, the result, the
// mark and the report said of it, and what the suite's converter makes of the written profile.
struct WhiteBalanceRun
{
    vx_ReportRecord record;
    QString title, message, beside, mark, reportAverage;
    double asFiled = 0.0;   // the converter on the file's neutral, at the exposure told
    double balanced = 0.0;  // the converter on the shot's own neutral, at the exposure told
};

void runWithNeutralOf(const simcam::Chart& chart, const char* type, IlluminantIndex filed, const QString& job,
                      WhiteBalanceRun& out)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/white balance";
    QDir().mkpath(folder);
    const simcam::Shot shot = chart.shoot(kIlluminantA, 0.8);
    simcam::Shot asFiled = shot;
    asFiled.neutral = chart.shoot(filed, 0.8).neutral;
    RawLevels levels;
    levels.neutral = asFiled.neutral;
    ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder, nullptr, QString(), levels));
    vx_EndToEnd run;
    qmrk_DcpData dcp;
    ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
        vexaSingleton.expertParamChanged("profileTypeCamera", type, true);
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_A", true);
    }, out.record, dcp, &out.beside, QString(), {}, &out.mark));
    out.title = run.resultTitle;
    out.message = run.resultMessage;
    vx_Report report;
    report.setRecord(out.record);
    out.reportAverage = report.lookupSymbol(QStringLiteral("AVERAGE_DELTAE_ALL"), 0, nullptr);
    const simcam::Converter converter(dcp);
    const bool reproPlus = type == std::string("Repro+");
    const double exposure = std::exp2(out.record.exposureEV);
    simcam::Shot aimed = reproPlus ? simcam::reproPlusShot(shot) : shot;
    out.balanced = simcam::render(converter, aimed, exposure).mean;
    aimed.neutral = asFiled.neutral;
    out.asFiled = simcam::render(converter, aimed, exposure).mean;
}

} // namespace

// Raw shots under A whose files record another light's neutral (a camera set for D50 or D65, as a
// daylight preset under tungsten) and the rightly balanced shot: the quality view shows the chart
// as a converter does on the file's neutral, within 0.3 of the suite's converter, and, where that
// neutral lies far from the chart's greys, also the figure balanced on the chart's grey (the
// converter's on the shot's own neutral within 0.3). The result names the white balance with both
// figures, under a warning mark: the profile is of use, the shot's white balance is not. The
// rightly balanced shot stays a plain success.
TEST(EndToEndCameraProfiles, AShotWhiteBalancedForAnotherLightIsToldSo)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const struct
    {
        const char* type;
        IlluminantIndex filed;
        const char* name;
    } cases[] = {{"Photography", kIlluminantD50, "Photography D50 neutral under A"},
                 {"Repro+", kIlluminantD50, "Repro Plus D50 neutral under A"},
                 {"Art Repro / Archival", kIlluminantD65, "Art Repro D65 neutral under A"},
                 {"Photography", kIlluminantA, "Photography balanced under A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool other = c.filed != kIlluminantA;
        WhiteBalanceRun r;
        ASSERT_NO_FATAL_FAILURE(runWithNeutralOf(chart, c.type, c.filed, QString::fromLatin1(c.name), r));
        std::printf("%s: quality view %.3f at %+.2f EV, balanced on the chart's grey %.3f, greys apart %.2f; converter "
                    "on the file's neutral %.3f, on the shot's %.3f; \"%s\" (%s): %s; beside \"%s\"; report \"%s\"\n",
                    c.name, r.record.deltaEAll.average, r.record.exposureEV, r.record.deltaEGreyBalanced.average,
                    r.record.greysApartByWhiteBalance, r.asFiled, r.balanced, qPrintable(r.title),
                    qPrintable(r.mark.section('/', -1)), qPrintable(r.message), qPrintable(r.beside),
                    qPrintable(r.reportAverage));
        EXPECT_NEAR(r.record.deltaEAll.average, r.asFiled, 0.3) << "the view shows what a converter shows";
        EXPECT_EQ(r.record.whiteBalanceOfAnotherLight(), other);
        const QString note = vx_Report::exposureNote(r.record.exposureEV);
        const QString figure = vx_numberText(r.record.deltaEAll.average, 1) + (note.isEmpty() ? "" : " " + note);
        if (!other) {
            EXPECT_EQ(r.title, "Successfully completed");
            EXPECT_TRUE(r.mark.contains("selected2x")) << r.mark.toStdString();
            EXPECT_FALSE(r.message.contains("white balance")) << r.message.toStdString();
            EXPECT_FALSE(r.beside.contains("white balance")) << r.beside.toStdString();
            EXPECT_LT(r.record.greysApartByWhiteBalance, 1.0) << "balanced right, the two balances agree";
            continue;
        }
        EXPECT_NEAR(r.record.deltaEGreyBalanced.average, r.balanced, 0.3)
            << "balanced on the chart's grey, the view shows what a converter shows on the light's neutral";
        EXPECT_LT(r.balanced, 2.5) << "the profile is of use";
        const QString grey = vx_numberText(r.record.deltaEGreyBalanced.average, 1);
        EXPECT_EQ(r.title, "White balance of another light");
        EXPECT_TRUE(r.mark.contains("warning2x")) << r.mark.toStdString();
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("A mean ΔE 2000 of ") + figure
                                         + " with the white balance the raw file records, which lies far from the "
                                           "chart's greys: the camera was set for another light than the shot's. "
                                           "Balanced on the chart's grey, as the profile is made, the mean is "
                                         + grey + ". Set the white balance in the raw converter"))
            << r.message.toStdString();
        EXPECT_FALSE(r.message.contains("grid")) << "the grid is not what spoils the figure";
        EXPECT_TRUE(r.beside.contains("; " + grey + " balanced on the chart's grey")) << r.beside.toStdString();
        EXPECT_TRUE(r.reportAverage.contains("; " + vx_numberText(r.record.deltaEGreyBalanced.average, 2)
                                             + " balanced on the chart's grey"))
            << r.reportAverage.toStdString();
    }
}

// The same in German: a daylight preset under tungsten, Photography. The program takes its
// language once per process: it runs in a child of its own.
TEST(EndToEndCameraProfiles, AShotWhiteBalancedForAnotherLightIsToldSoInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndCameraProfilesChild.DISABLED_WhiteBalanceInGerman");
}

TEST(EndToEndCameraProfilesChild, DISABLED_WhiteBalanceInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    WhiteBalanceRun r;
    ASSERT_NO_FATAL_FAILURE(
        runWithNeutralOf(chart, "Photography", kIlluminantD50, QStringLiteral("Fotografie D50 unter A"), r));
    std::printf("German: \"%s\" (%s): %s; beside \"%s\"; report \"%s\"\n", qPrintable(r.title),
                qPrintable(r.mark.section('/', -1)), qPrintable(r.message), qPrintable(r.beside),
                qPrintable(r.reportAverage));
    const QString grey = vx_numberText(r.record.deltaEGreyBalanced.average, 1);
    EXPECT_EQ(r.title, QString::fromUtf8("Weißabgleich eines anderen Lichts"));
    EXPECT_TRUE(r.mark.contains("warning2x")) << r.mark.toStdString();
    EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("Ein mittleres ΔE 2000 von ")
                                     + vx_numberText(r.record.deltaEAll.average, 1)))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("beträgt das Mittel ") + grey + ".")) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains("Raster")) << r.message.toStdString();
    EXPECT_TRUE(r.beside.contains(QString::fromUtf8("; ") + grey + QString::fromUtf8(" auf das Grau des Targets abgeglichen")))
        << r.beside.toStdString();
}

// Photography and Art Repro from a raw shot one stop under, with EXPOSURE OFFSET 1, which the
// profile holds as its baseline exposure offset: a converter adds the offset to the exposure its
// user sets. The quality view's mean is the converter's within 0.3 at the exposure the view states
// with the offset added. Photography leaves the exposure to the converter, whose offset gives the
// stop the shot lacks; Art Repro's own tone curve already brings the shot to the chart, states no
// exposure, and its result blames the offset, not the grid or the reference.
TEST(EndToEndCameraProfiles, AnExposureOffsetIsJudgedAsAConverterAppliesIt)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/exposure offset";
    QDir().mkpath(folder);
    const simcam::Shot shot = chart.shoot(kIlluminantD65, 0.4);
    constexpr double kOffset = 1.0;
    for (const char* type : {"Photography", "Art Repro / Archival"}) {
        SCOPED_TRACE(type);
        const bool repro = type[0] == 'A';
        const QString job = QStringLiteral("Offset %1").arg(repro ? "Art Repro" : "Photography");
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        QString note;
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            vexaSingleton.expertParamChanged("profileTypeCamera", type, true);
            vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
            vexaSingleton.expertParamChanged("exposureOffset", "1", true);
        }, record, dcp, &note));
        EXPECT_DOUBLE_EQ(dcp.baselineExposureOffset, kOffset) << "the profile holds the offset";
        const simcam::Converter converter(dcp);
        const simcam::Rendered rendered = simcam::render(converter, shot, std::exp2(kOffset + record.exposureEV));
        const simcam::Rendered without = simcam::render(converter, shot, std::exp2(record.exposureEV));
        std::printf("%s, offset 1, a stop under: quality view %.3f/%.3f at %+.2f EV (\"%s\"), converter %.3f/%.3f "
                    "(without the offset %.3f), computation %.3f; \"%s\": %s\n",
                    type, record.deltaEAll.average, record.deltaEAll.peak, record.exposureEV, qPrintable(note),
                    rendered.mean, rendered.max, without.mean, run.reportedMean, qPrintable(run.resultTitle),
                    qPrintable(run.resultMessage));
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
        EXPECT_FALSE(run.resultMessage.contains("grid")) << "the grid is not what spoils a figure here";
        if (repro) {
            EXPECT_EQ(record.exposureEV, 0.0) << "a profile with its own tone curve states no exposure";
            EXPECT_TRUE(note.isEmpty());
            EXPECT_FALSE(run.resultMessage.contains(" EV"));
            EXPECT_LT(without.mean, 2.0) << "without the offset the curve renders the shot well";
            EXPECT_EQ(run.resultTitle.toStdString(), "Exposure offset spoils the profile");
            EXPECT_TRUE(run.resultMessage.contains("exposure offset"));
        } else {
            // The shot's white lies a stop under 0.8 of the raw full scale: the offset gives the
            // stop, the converter's user the rest, which the top bar shows beside the figure.
            EXPECT_NEAR(record.exposureEV, std::log2(1.0 / 0.4) - kOffset, 0.1);
            EXPECT_EQ(note.toStdString(), QStringLiteral("at +%1 EV").arg(record.exposureEV, 0, 'f', 2).toStdString());
            EXPECT_LT(record.deltaEAll.average, 2.0);
            EXPECT_EQ(run.resultTitle.toStdString(), "Successfully completed");
        }
    }
}

// Photography and Art Repro from raw shots 0.4 EV over, under D65 and under A, whose white patch
// is clipped in the raw data (green, and red under A) while the greys below it are not, and
// Photography from a shot whose white comes near the raw white level (its largest raw value 0.98
// of it) with no pixel at it. A converter balances the shot on the camera's response to the light
// (the as-shot neutral), which the clipped white no longer shows, and clips each channel at the
// white level after the white balance, so the clipped white renders near neutral. The quality
// view's mean is the converter's within 0.05 and the computation's own within 0.05, its greys stay
// grey, the exposure told renders the chart's unclipped greys at their reference lightness, and the
// run tells how many of the chart's patches are clipped, and that the figures are balanced on a grey,
// where the white is clipped and only there.
TEST(EndToEndCameraProfiles, AClippedWhiteDoesNotSpoilTheNeutral)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/clipped white";
    QDir().mkpath(folder);
    constexpr size_t kWhite = kChartWhite;
    const struct
    {
        const char* type;
        IlluminantIndex light;
        const char* lightName;
        double white;  // the white's largest raw value, the raw white level 1
    } cases[] = {{"Photography", kIlluminantD65, "CIE_D65", std::exp2(0.4)},
                 {"Photography", kIlluminantA, "CIE_A", std::exp2(0.4)},
                 {"Art Repro / Archival", kIlluminantD65, "CIE_D65", std::exp2(0.4)},
                 {"Photography", kIlluminantD65, "CIE_D65", 0.98}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " under " + c.lightName + ", white at " + std::to_string(c.white));
        const bool clips = c.white > 1.0;
        const simcam::Shot shot = shotWithWhiteAt(chart, c.light, c.white);
        if (clips) {
            ASSERT_GT(shot.camera[kWhite][1], 1.0) << "the white's green is clipped";
        }
        for (size_t j = kWhite + 1; j < 24; ++j)
            ASSERT_LT(std::max({shot.camera[j][0], shot.camera[j][1], shot.camera[j][2]}), 0.95) << "grey " << j;
        const simcam::Shot clipped = heldAtWhite(shot);
        const bool repro = c.type[0] == 'A';
        const QString job = QStringLiteral("Clipped %1 %2 %3")
                                .arg(repro ? "Art Repro" : "Photography", c.lightName, clips ? "over" : "near");
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        QString beside;  // what the top bar shows beside the figure
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            vexaSingleton.expertParamChanged("profileTypeCamera", c.type, true);
            vexaSingleton.expertParamChanged("ICCIlluminant", c.lightName, true);
        }, record, dcp, &beside));
        const simcam::Converter converter(dcp);
        const simcam::Mat m = converter.cameraToXYZ(clipped.neutral);
        const double exposure = std::exp2(record.exposureEV);
        const simcam::Rendered rendered = simcam::render(converter, clipped, exposure);
        const double right = std::log2(simcam::greysRightAt(converter, clipped));
        double worstGrey = 0.0;
        for (size_t j = kWhite + 1; j < 24; ++j) {
            const vx_ReportPatch& p = record.patches[int(j)];
            const cmsCIELab seen = converter.render(m, clipped.camera[j], exposure);
            std::printf("  grey %zu: view a* %.2f b* %.2f, converter a* %.2f b* %.2f, reference a* %.2f b* %.2f\n", j + 1,
                        p.measuredLab[1], p.measuredLab[2], seen.a, seen.b, p.referenceLab[1], p.referenceLab[2]);
            worstGrey = std::max({worstGrey, std::fabs(p.measuredLab[1] - seen.a), std::fabs(p.measuredLab[2] - seen.b)});
        }
        const vx_ReportPatch& white = record.patches[int(kWhite)];
        std::printf("white at %.3f, %s under %s: quality view %.3f/%.3f at %+.3f EV (greys right at %+.3f), "
                    "computation %.3f, converter %.3f/%.3f, greys apart %.2f, white a* %.2f b* %.2f; \"%s\": %s\n",
                    c.white, c.type, c.lightName, record.deltaEAll.average, record.deltaEAll.peak, record.exposureEV,
                    right, run.reportedMean, rendered.mean, rendered.max, worstGrey, white.measuredLab[1],
                    white.measuredLab[2], qPrintable(run.resultTitle), qPrintable(run.resultMessage));
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.05);
        EXPECT_LT(worstGrey, 1.0) << "the view's greys are the converter's";
        if (!repro) {
            EXPECT_LT(rendered.mean, 2.0) << "the fit is not bent by the clipped white";
            EXPECT_NEAR(run.reportedMean, record.deltaEAll.average, 0.05) << "the computation's mean is the view's";
            EXPECT_NEAR(record.exposureEV, right, 0.01) << "the exposure told renders the greys right";
        }
        if (clips) {
            EXPECT_TRUE(run.resultMessage.contains(QRegularExpression(
                "\\d+ of the chart's patches (is|are) clipped in the shot: the profile is made from the patches that "
                "are not")))
                << run.resultMessage.toStdString();
            EXPECT_TRUE(run.resultMessage.contains("Where the chart's white is clipped, the profile's fit takes its white "
                                                   "balance from the lightest grey patch that is not; the figures take "
                                                   "the white balance the raw file records, as a raw converter does."))
                << run.resultMessage.toStdString();
            EXPECT_TRUE(beside.contains(QRegularExpression("\\d+ of the chart's patches (is|are) clipped$")))
                << beside.toStdString();
            EXPECT_LT(std::hypot(white.measuredLab[1], white.measuredLab[2]), 3.0)
                << "the clipped white renders near neutral, as the channels clip after the white balance";
        } else {
            EXPECT_FALSE(run.resultMessage.contains("clipped")) << run.resultMessage.toStdString();
            EXPECT_FALSE(beside.contains("clipped")) << beside.toStdString();
        }
    }
}

// A raw shot of the chart 4 stops over, every patch but the black clipped in the raw data, where
// the chart is not found: the grid lies where the user placed it (on the well exposed shot the
// same file held before, which the program keeps beside the shot). The chart cannot be measured:
// the run refuses in words (no mean of the largest float) and writes no profile into the raw
// converter's folder, where the well exposed shot's profile lies.
TEST(EndToEndCameraProfiles, AChartFourStopsOverCannotBeMeasured)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/four stops over";
    QDir().mkpath(folder);
    const QString job = QStringLiteral("Four stops over");
    QString profiles;  // the raw converter's folder, where the run writes camera profiles
    {
        // The grid placed on the shot: where the chart is found, the program keeps it there.
        const QString placingJob = QStringLiteral("Four stops over, the grid placed");
        ASSERT_TRUE(writeRawJobAndShot(chart, chart.shoot(kIlluminantD65, 0.8), placingJob, folder, nullptr, job));
        vx_EndToEnd placing;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        ASSERT_NO_FATAL_FAILURE(runToQualityView(placing, placingJob, job + ".dng", folder, [] {
            vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
            vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
        }, record, dcp));
        profiles = QFileInfo(placing.profilePath).absolutePath();
    }
    const simcam::Shot shot = chart.shoot(kIlluminantD65, 0.8 * 16.0);
    int clipped = 0;
    for (const simcam::Vec& v : shot.camera) clipped += std::max({v[0], v[1], v[2]}) >= 1.0;
    ASSERT_EQ(clipped, 23) << "every patch but the black";
    ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
    vx_EndToEnd run;
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    run.onPage = [&](const QString& page, QQuickWindow*) {
        if (page != "runSettings" && page != "grid") return;
        vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    std::printf("4 stops over: %s\n", qPrintable(run.failure));
    // The driver stops at the first alert, which may come before it saw the progress page.
    EXPECT_TRUE(run.failure.contains(": No profile written: The chart cannot be measured: the shot is overexposed."))
        << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    EXPECT_TRUE(run.failure.contains("No profile was written.")) << run.failure.toStdString();
    EXPECT_FALSE(run.failure.contains("34028")) << "no mean of the largest float";
    EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
    ASSERT_FALSE(profiles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(profiles + "/" + job + ".dcp")) << "no profile where the converter looks";
}

// Lights with no EXIF light source of their own (illuminant C, tagged D65; F2, tagged D50): an Art
// Repro profile from a raw shot under the light, the chart's spectra seen under it. A converter
// balances the shot on the camera's response to its light, not on the tagged light's: the quality
// view's mean is the converter's within 0.3.
TEST(EndToEndCameraProfiles, ALightWithoutACodeOfItsOwnIsJudgedAsAConverterShowsIt)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/untagged lights";
    QDir().mkpath(folder);
    const struct
    {
        IlluminantIndex light;
        const char* name;
        int tag;
    } lights[] = {{kIlluminantC, "CIE_C", 21}, {kIlluminantF2, "CIE_F2", 23}};
    for (const auto& light : lights) {
        SCOPED_TRACE(light.name);
        const simcam::Shot shot = chart.shoot(light.light, 0.8);
        const QString job = QStringLiteral("Raw Art Repro %1").arg(light.name);
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder));
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData dcp;
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            vexaSingleton.expertParamChanged("profileTypeCamera", "Art Repro / Archival", true);
            vexaSingleton.expertParamChanged("ICCIlluminant", light.name, true);
        }, record, dcp));
        const simcam::Converter converter(dcp);
        const simcam::Rendered rendered = simcam::render(converter, shot, 1.0);
        std::printf("raw Art Repro under %s: tagged %d; quality view %.3f/%.3f, converter %.3f/%.3f, computation "
                    "%.3f; \"%s\"\n",
                    light.name, dcp.lightSource1, record.deltaEAll.average, record.deltaEAll.peak, rendered.mean,
                    rendered.max, run.reportedMean, qPrintable(run.resultTitle));
        EXPECT_EQ(dcp.lightSource1, light.tag);
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3);
        EXPECT_EQ(run.resultTitle, "Successfully completed");
    }
}

// The profile type chosen on the run's settings page, after the chart loaded with the job's own
// type, decides the reference the profile is made for and judged against, both ways: a Repro+ job
// run as Photography writes Photography's profile of the chart as it is; a Photography job run as
// Repro+ writes Repro+'s profile of the chart lifted in its mid-tones. The reference is the common
// one of colours (Lab: the chart under D65 adapted to D50), the shot a raw one under D65; the quality
// view's mean is the converter's within 0.3.
TEST(EndToEndCameraProfiles, TheRunsProfileTypeDecidesItsReference)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/type of the run";
    QDir().mkpath(folder);
    const simcam::Shot shot = chart.shoot(kIlluminantD65, 0.8);
    const simcam::Shot lifted = simcam::reproPlusShot(shot);
    std::map<std::string, qmrk_DcpData> made;
    const struct
    {
        const char* job;   // the job's own type, with which the chart loads
        const char* run;   // the type chosen on the run's settings page
        const char* name;
    } cases[] = {{"Repro+", "Photography", "Lab Repro Plus job run as Photography"},
                 {"Photography", "Repro+", "Lab Photography job run as Repro Plus"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.job) + " job run as " + c.run);
        const bool reproPlus = c.run == std::string("Repro+");
        const QString job = QString::fromLatin1(c.name);
        ASSERT_TRUE(writeRawJobAndShot(chart, shot, job, folder, &shot.aim));
        {
            CameraProfilePaths paths;
            const QString file = vx_Application::jobsDirPath() + "/" + job + ".xml";
            QString xml = QString::fromUtf8(vxReadFile(file));
            const QRegularExpression type(QStringLiteral("(<ExpertProfileTypeCamera[^>]*>)[^<]*(</ExpertProfileTypeCamera>)"));
            ASSERT_TRUE(xml.contains(type)) << xml.toStdString();
            xml.replace(type, QStringLiteral("\\1%1\\2").arg(QString::fromLatin1(c.job).toHtmlEscaped()));
            ASSERT_FALSE(vxWriteFile(file, xml.toUtf8()).isEmpty());
        }
        vx_EndToEnd run;
        vx_ReportRecord record;
        qmrk_DcpData& dcp = made[c.run];
        QStringList typesSeen;
        ASSERT_NO_FATAL_FAILURE(runToQualityView(run, job, job + ".dng", folder, [&] {
            // The chart has loaded with the job's type; the run's settings page chooses another.
            vx_Job* current = vexaSingleton.jobInUse();
            typesSeen << (current ? current->expertSettings()->profileTypeCamera() : QString());
            vexaSingleton.expertParamChanged("profileTypeCamera", c.run, true);
        }, record, dcp, nullptr, QStringLiteral("runSettings")));
        ASSERT_FALSE(typesSeen.isEmpty()) << "the run's settings page was shown";
        EXPECT_EQ(typesSeen.first().toStdString(), c.job) << "the chart loaded with the job's own type";
        const simcam::Converter converter(dcp);
        const simcam::Shot& aims = reproPlus ? lifted : shot;
        const simcam::Rendered rendered = simcam::render(converter, aims, std::exp2(record.exposureEV));
        std::printf("%s job run as %s: quality view %.3f/%.3f at %+.2f EV, converter %.3f/%.3f against the %s chart, "
                    "computation %.3f; \"%s\"\n",
                    c.job, c.run, record.deltaEAll.average, record.deltaEAll.peak, record.exposureEV, rendered.mean,
                    rendered.max, reproPlus ? "lifted" : "unlifted", run.reportedMean, qPrintable(run.resultTitle));
        EXPECT_NEAR(record.deltaEAll.average, rendered.mean, 0.3) << "the quality view shows what the converter renders";
        if (!reproPlus) {
            EXPECT_LT(rendered.mean, 1.5) << "Photography is made for the chart as it is";
        }
    }
    const simcam::Converter reproPlus(made["Repro+"]), photography(made["Photography"]);
    const double ownBest = simcam::render(reproPlus, lifted, simcam::bestExposure(reproPlus, {&lifted})).mean;
    const double photoBest = simcam::render(photography, lifted, simcam::bestExposure(photography, {&lifted})).mean;
    std::printf("lifted chart, each at its best exposure: Repro+ run %.3f, Photography run %.3f\n", ownBest, photoBest);
    EXPECT_LT(ownBest, photoBest - 0.1) << "the Repro+ run is made for the lifted chart";
}

namespace {

// The shots of a dual-light job (D65 + Std. Illuminant A): under D65 (the first target's) and under
// A (the second's), the one named clipped 0.38 EV over with its white clipped in the raw data (the
// greys below it not), the other at 0.8 of the raw full scale; each as the raw file holds it.
DualShots dualShots(const simcam::Chart& chart, int clipped)
{
    constexpr size_t kWhite = 18;
    DualShots d{{}, clipped};
    const IlluminantIndex lights[2] = {kIlluminantD65, kIlluminantA};
    for (int i = 0; i < 2; ++i) {
        const simcam::Vec w = chart.shoot(lights[i], 1.0).camera[kWhite];
        d.shots[i] = chart.shoot(lights[i], i == clipped ? std::exp2(0.38) / std::max({w[0], w[1], w[2]}) : 0.8);
        for (simcam::Vec& v : d.shots[i].camera)
            for (double& x : v) x = std::min(x, 1.0);
    }
    return d;
}

} // namespace

bool camruns::writeDualJob(const simcam::Chart& chart, const DualShots& d, const QString& job, const QString& folder)
{
    if (!writeRawJobAndShot(chart, d.shots[0], job, folder)) return false;
    CameraProfilePaths paths;
    const QString file = vx_Application::jobsDirPath() + "/" + job + ".xml";
    QString xml = QString::fromUtf8(vxReadFile(file));
    const int before = xml.size();
    xml.replace(QStringLiteral(">As Shot</ExpertIlluminantCamera>"),
                QStringLiteral(">D65 + Std. Illuminant A</ExpertIlluminantCamera>"));
    if (xml.size() == before || vxWriteFile(file, xml.toUtf8()).isEmpty()) return false;
    // The second shot's picture, made beside the templates the program reads.
    const QString own = folder + "/" + job + " templates";
    const vx_SampleChart second = rawSample(d.shots[1]);
    return vx_writeSampleChart(own, second) && writeRawShot(own, second, d.shots[1], folder + "/" + job + " A.dng");
}

namespace {

// Runs the dual-light Photography job on its two shots through to the quality view: each shot as
// the view shows it when the user chooses its target (the first, the second, the first again), the
// written profile and the result's words.
void runDualJob(const simcam::Chart& chart, int clipped, const QString& job, ShotShown (&shown)[3], qmrk_DcpData& dcp,
                vx_EndToEnd& run)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/dual";
    QDir().mkpath(folder);
    const DualShots d = dualShots(chart, clipped);
    ASSERT_TRUE(writeDualJob(chart, d, job, folder));
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    run.moreShots = QStringList{folder + "/" + job + " A.dng"};
    run.onPage = [](const QString& page, QQuickWindow*) {
        if (page != "runSettings" && page != "grid") return;
        vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
    };
    run.afterResult = [&](QQuickWindow* window) {
        QQuickItem* root = window->contentItem();
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        // As the quality view opens, and after each choice of the user.
        shown[0].record = item->reportRecord();
        QQuickItem* beside = shownItem(root, "deltaEExposure");
        shown[0].beside = beside ? beside->property("text").toString() : QString();
        shown[0].tilesWhole = tilesWhole(root);
        shown[1] = showTarget(window, 1, job + " shot 2");
        shown[2] = showTarget(window, 0, job + " shot 1");
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    ASSERT_TRUE(run.profilePath.endsWith(".dcp")) << run.profilePath.toStdString();
    ASSERT_EQ(qmrk_DcpReader::read(vxReadFile(run.profilePath), dcp).result, qmrk_DcpReader::eRead);
    ASSERT_NE(dcp.lightSource2, 0) << "a dual-light profile";
}

} // namespace

// A dual-light job of Photography profiles (D65 + Std. Illuminant A) from raw shots under D65 and
// under A, one of them 0.38 EV over with its white clipped, each order. The quality view judges
// each shot as its own: balanced on its own white (the lightest unclipped grey where its white is
// clipped), at the exposure that suits that shot, which the user sets for it in the converter.
// Each shot's figure is the converter's at the exposure told for that shot within 0.3, and that
// exposure is the converter's best for the shot; the top bar says beside the figure of the
// clipped shot, and of no other, how many of its patches are clipped; the result names the shot.
TEST(EndToEndCameraProfiles, EachShotOfADualJobIsJudgedAsItsOwn)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const char* const lights[2] = {"D65", "Std. Illuminant A"};
    for (const int clipped : {0, 1}) {
        SCOPED_TRACE(std::string("clipped under ") + lights[clipped]);
        const QString job = QStringLiteral("Dual clipped %1").arg(clipped == 0 ? "D65" : "A");
        ShotShown shown[3];
        qmrk_DcpData dcp;
        vx_EndToEnd run;
        ASSERT_NO_FATAL_FAILURE(runDualJob(chart, clipped, job, shown, dcp, run));
        const DualShots d = dualShots(chart, clipped);
        const simcam::Converter converter(dcp);
        std::printf("dual, clipped under %s: \"%s\": %s\n", lights[clipped], qPrintable(run.resultTitle),
                    qPrintable(run.resultMessage));
        for (int k = 0; k < 3; ++k) {
            const int target = k == 1 ? 1 : 0;
            SCOPED_TRACE(std::string(k == 0 ? "as the view opens, " : "chosen, ") + "the shot under " + lights[target]);
            const vx_ReportRecord& r = shown[k].record;
            ASSERT_EQ(r.shownTarget, target);
            ASSERT_EQ(r.patches.size(), 24);
            const simcam::Shot& shot = d.shots[target];
            const double best = simcam::bestExposure(converter, {&shot});
            const simcam::Rendered told = simcam::render(converter, shot, std::exp2(r.exposureEV));
            const simcam::Rendered own = simcam::render(converter, shot, best);
            std::printf("  shot under %s: quality view %.3f/%.3f at %+.2f EV (\"%s\"), converter %.3f at that "
                        "exposure, %.3f at its best %+.2f EV\n",
                        lights[target], r.deltaEAll.average, r.deltaEAll.peak, r.exposureEV,
                        qPrintable(shown[k].beside), told.mean, own.mean, std::log2(best));
            EXPECT_NEAR(r.deltaEAll.average, told.mean, 0.3) << "the view shows what the converter renders";
            EXPECT_NEAR(r.exposureEV, std::log2(best), 0.1) << "the exposure told is the shot's own";
            EXPECT_NEAR(r.deltaEAll.average, own.mean, 0.3) << "the converter's figure at the shot's own exposure";
            EXPECT_EQ(r.whiteClipped, target == clipped);
            EXPECT_EQ(shown[k].beside.contains("of the chart's patches"), target == clipped)
                << shown[k].beside.toStdString();
            EXPECT_TRUE(shown[k].beside.startsWith(vx_Report::exposureNote(r.exposureEV))) << shown[k].beside.toStdString();
            EXPECT_TRUE(shown[k].tilesWhole) << "the note leaves both shots' tiles whole";
        }
        EXPECT_NE(shown[0].record.exposureEV, shown[1].record.exposureEV) << "each shot has an exposure of its own";
        EXPECT_TRUE(run.resultMessage.contains(QStringLiteral("clipped in the shot under %1:").arg(lights[clipped])))
            << run.resultMessage.toStdString();
        EXPECT_FALSE(run.resultMessage.contains(QStringLiteral("clipped in the shot under %1").arg(lights[1 - clipped])))
            << run.resultMessage.toStdString();
        EXPECT_TRUE(run.resultMessage.contains("set each shot's exposure in the raw converter"))
            << run.resultMessage.toStdString();
    }
}

// The same job in German, the second shot (under A) clipped: the result names that shot and tells
// each shot's figure at its own exposure, and the top bar says beside the figure of that shot, and
// of no other, how many of its patches are clipped, leaving both shots' tiles whole beside the longer
// note. The program takes its language once per process:
// it runs in a child of its own.
TEST(EndToEndCameraProfiles, ADualJobTellsItsClippedSecondShotInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndCameraProfilesChild.DISABLED_DualJobInGerman");
}

TEST(EndToEndCameraProfilesChild, DISABLED_DualJobInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    ShotShown shown[3];
    qmrk_DcpData dcp;
    vx_EndToEnd run;
    ASSERT_NO_FATAL_FAILURE(runDualJob(chart, 1, QStringLiteral("Dual beschnitten A"), shown, dcp, run));
    std::printf("dual in German, clipped under A: \"%s\": %s\n", qPrintable(run.resultTitle),
                qPrintable(run.resultMessage));
    for (int k = 0; k < 3; ++k)
        std::printf("  shot %d: %.3f, \"%s\"\n", shown[k].record.shownTarget + 1, shown[k].record.deltaEAll.average,
                    qPrintable(shown[k].beside));
    EXPECT_EQ(run.resultTitle, QString::fromUtf8("Erfolgreich abgeschlossen"));
    for (const char* words : {"beschnitten in der Aufnahme unter Std. Illuminant A: ",
                              " unter D65 und ", " unter Std. Illuminant A: Stellen Sie die Belichtung jeder Aufnahme "
                              "im Raw-Konverter ein"})
        EXPECT_TRUE(run.resultMessage.contains(QString::fromUtf8(words))) << words << "\n"
                                                                           << run.resultMessage.toStdString();
    EXPECT_FALSE(run.resultMessage.contains("in der Aufnahme unter D65:")) << run.resultMessage.toStdString();
    const QRegularExpression clipped(QStringLiteral("\\d+ der Felder des Targets (ist|sind) beschnitten$"));
    for (int k = 0; k < 3; ++k) {
        const int target = k == 1 ? 1 : 0;
        EXPECT_EQ(shown[k].record.shownTarget, target);
        EXPECT_EQ(shown[k].beside.contains(clipped), target == 1) << shown[k].beside.toStdString();
        EXPECT_TRUE(shown[k].beside.startsWith("bei ") && shown[k].beside.contains(" LW"))
            << shown[k].beside.toStdString();
        EXPECT_TRUE(shown[k].tilesWhole) << "the longer German note leaves both shots' tiles whole";
    }
}
