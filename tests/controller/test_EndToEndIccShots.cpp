// ICC profiles from 16-bit TIFF shots of the simulated camera (SimulatedCamera.h, its camera values
// encoded with gamma 2.2 as a raw converter exports them), made through the whole program
// (EndToEnd.h) and judged through LittleCMS as a colour management system applies them (absolute
// colorimetric, as the quality view measures): the quality view's figure is what the profile does
// to the file's own values, at the exposure the view tells where the figure holds at one. A profile
// made with "Auto Exposure" is made for the shot brought up to the top of its scale: the view tells
// that exposure, and the shot's black stays neutral at every exposure. Patches clipped at the top
// of the image's scale stay out of the fit.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "CameraProfileRuns.h"
#include "CppImageWidget.h"
#include "EndToEnd.h"
#include "IccTestSupport.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "SettingsOrder.h"
#include "SimulatedCamera.h"
#include "SimulatedLens.h"
#include "vexaQt.h"
#include "vx_Job.h"
#include "vx_Report.h"
#include "vx_jobExpertSettings.h"
#include "vx_test_env.h"

using namespace camruns;
using namespace settingsorder;

namespace {

constexpr double kGamma = 2.2;
// The ColorChecker's black (D6).
constexpr size_t kBlack = 23;

// The camera value of a patch as the TIFF holds it: encoded with the gamma on the 16-bit scale.
double encoded(double linear)
{
    return std::round(std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / kGamma) * 65535.0) / 65535.0;
}

// The template "Sim TIFF" of the shot, its picture a 16-bit TIFF encoded with the gamma, and the
// job of the given name with the chart's reference (Lab D50 under D50, or the chart's spectra
// without lab) and the expert settings given; the shot copied to <shotName>.tif in folder.
bool writeTiffJob(const simcam::Chart& chart, const simcam::Shot& shot, const std::vector<cmsCIELab>* lab,
                  const QString& job, const QString& folder, const QString& shotName,
                  const std::vector<FileSetting>& settings)
{
    CameraProfilePaths paths;
    vx_SampleChart sample = rawSample(shot);
    sample.name = QStringLiteral("Sim TIFF");
    sample.gamma = kGamma;
    if (!installSpectralJob(chart, sample, job, lab)) return false;
    if (!setInJobFile(vx_Application::jobsDirPath() + "/" + job + ".xml", settings)) return false;
    const QString to = folder + "/" + shotName + ".tif";
    QFile::remove(to);
    return QFile::copy(vx_Application::templatesDirPath() + "/Samples/" + sample.name + " shot.tif", to);
}

// The same with the reference's Lab colours, of the ICC profile type given, its WHITE POINT/EXP.COMP
// "Auto Exposure" or "None".
bool writeTiffJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const simcam::Shot& reference,
                         const QString& job, const QString& folder, const QString& shotName, const QString& type,
                         bool autoExposure)
{
    const QString whitePoint = QString::fromLatin1(autoExposure ? "Auto Exposure" : "None");
    return writeTiffJob(chart, shot, &reference.aim, job, folder, shotName,
                        {{QStringLiteral("ExpertProfileTypeICC"), type}, {QStringLiteral("ExpertWhitePoint"), whitePoint}});
}

// What a run to the quality view leaves: the view's record, the note beside its figure and the
// profile written.
struct IccRun
{
    vx_EndToEnd run;
    vx_ReportRecord record;
    QString note;
    std::vector<uint8_t> profile;
    QString mark;      // the picture of the result's mark
    QString viewMark;  // the quality view's mark (viewMarkOf)
};

// The 16-bit TIFF shot written for the job (writeTiffJobAndShot) as an 8-bit RGB PNG at path,
// each sample rounded to 8 bits.
bool writePngOfShot(const QString& tiffPath, const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(tiffPath).constData(), "r");
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint16_t> row(size_t(width) * 3);
    QImage png(int(width), int(height), QImage::Format_RGB888);
    bool read = true;
    for (uint32_t y = 0; y < height && read; ++y) {
        read = TIFFReadScanline(tif, row.data(), y, 0) == 1;
        uchar* out = png.scanLine(int(y));
        for (size_t i = 0; i < row.size(); ++i) out[i] = uchar(std::lround(row[i] / 257.0));
    }
    TIFFClose(tif);
    return read && png.save(path, "PNG");
}

void runToTheView(IccRun& r, const QString& job, const QString& shotName, const QString& folder,
                  const std::function<void(const QString& page)>& atPage = {}, const QString& suffix = ".tif")
{
    // Pictures in the language VX_SCREEN_LANGUAGE names, where pictures are asked for.
    if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS") && qEnvironmentVariableIsSet("VX_SCREEN_LANGUAGE")) {
        CameraProfilePaths paths;
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5"))
            .setValue(QStringLiteral("language"), qEnvironmentVariable("VX_SCREEN_LANGUAGE"));
    }
    r.run.arguments = QStringList{"-jobName", job, "-chartImage", shotName + suffix, "-outputName", job};
    r.run.afterResult = [&r, job](QQuickWindow* window) {
        r.mark = resultMarkOf(window);
        vx_toQualityView(r.run, window);
        CppImageWidget* item = vexaSingleton.chartItem();
        if (!r.run.ok() || !item) return;
        r.record = item->reportRecord();
        r.viewMark = viewMarkOf(item);
        QQuickItem* shown = shownItem(window->contentItem(), "deltaEExposure");
        r.note = shown ? shown->property("text").toString() : QString();
        if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) {
            QTest::qWait(1000);
            window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job + ".png");
        }
    };
    r.run.onPage = [job, atPage](const QString& page, QQuickWindow* window) {
        if (atPage) atPage(page);
        if (page != "result" || !qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
        QTest::qWait(1000);
        window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job + " result.png");
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(r.run);
    ASSERT_TRUE(r.run.ok()) << r.run.failure.toStdString() << "\nsteps: " << r.run.steps.join(", ").toStdString();
    ASSERT_TRUE(r.run.profilePath.endsWith(".icc")) << r.run.profilePath.toStdString();
    ASSERT_EQ(r.record.patches.size(), 24);
    if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS"))
        QFile::copy(r.run.profilePath, qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job + ".icc");
    r.profile = readBytes(r.run.profilePath.toStdString());
    ASSERT_FALSE(r.profile.empty());
}

// Lab of device values (0 .. 1) through the profile in LittleCMS, absolute colorimetric.
std::vector<cmsCIELab> littleCmsAbsolute(const std::vector<uint8_t>& bytes, const std::vector<simcam::Vec>& rgb)
{
    std::vector<cmsCIELab> out(rgb.size(), cmsCIELab{-1, 0, 0});
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = in ? cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC,
                                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)
                         : nullptr;
    EXPECT_NE(t, nullptr);
    for (size_t j = 0; t && j < rgb.size(); ++j) cmsDoTransform(t, rgb[j].data(), &out[j], 1);
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    if (in) cmsCloseProfile(in);
    return out;
}

// The shot's patches as the TIFF holds them, at an exposure of ev stops in light (the encoded
// values times 2^(ev / gamma)), held at the top of the scale.
std::vector<simcam::Vec> fileValues(const simcam::Shot& shot, double ev)
{
    const double k = std::exp2(ev / kGamma);
    std::vector<simcam::Vec> rgb;
    for (const simcam::Vec& v : shot.camera)
        rgb.push_back({std::min(1.0, encoded(v[0]) * k), std::min(1.0, encoded(v[1]) * k), std::min(1.0, encoded(v[2]) * k)});
    return rgb;
}

// Mean CIEDE2000 (LittleCMS) of rendered against the reference over the patches kept.
double meanDE2000(const std::vector<cmsCIELab>& rendered, const std::vector<cmsCIELab>& reference,
                  const std::vector<bool>& kept)
{
    double sum = 0.0;
    int n = 0;
    for (size_t j = 0; j < rendered.size(); ++j) {
        if (!kept[j]) continue;
        sum += cmsCIE2000DeltaE(&reference[j], &rendered[j], 1.0, 1.0, 1.0);
        ++n;
    }
    return n > 0 ? sum / n : -1.0;
}

double chroma(const cmsCIELab& c) { return std::hypot(c.a, c.b); }

// The shots of a job after its first (writeTiffJob's) as 16-bit TIFFs encoded with the gamma:
// <name> second.tif and <name> third.tif in folder.
const char* const kFurtherShots[] = {"second", "third"};
QString furtherShotPath(const QString& folder, const QString& name, size_t k)
{
    return folder + "/" + name + " " + kFurtherShots[k] + ".tif";
}
bool writeFurtherTiffShots(const std::vector<simcam::Shot>& further, const QString& name, const QString& folder)
{
    if (further.size() > std::size(kFurtherShots)) return false;
    const QString own = folder + "/" + name + " templates";
    for (size_t k = 0; k < further.size(); ++k) {
        vx_SampleChart sample = rawSample(further[k]);
        sample.name = QStringLiteral("Sim TIFF");
        sample.gamma = kGamma;
        if (!vx_writeSampleChart(own, sample)) return false;
        QFile::remove(furtherShotPath(folder, name, k));
        if (!QFile::copy(own + "/Samples/" + sample.name + " shot.tif", furtherShotPath(folder, name, k))) return false;
    }
    return true;
}

// An ICC job of two targets of one light (the chart picked twice) of the type given, its shots two
// 16-bit TIFFs encoded with the gamma: <job>.tif and <job> second.tif in folder.
bool writeTwoTiffShots(const simcam::Chart& chart, const simcam::Shot& first, const simcam::Shot& second,
                       const simcam::Shot& reference, const QString& job, const QString& folder, const QString& type,
                       bool autoExposure)
{
    return writeTiffJobAndShot(chart, first, reference, job, folder, job, type, autoExposure) && pickChartFor(job, 2)
           && writeFurtherTiffShots({second}, job, folder);
}

// A picture of the window when VX_QUALITY_VIEW_SHOTS names a folder.
void pictureOf(QQuickWindow* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
    QTest::qWait(1000);
    window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + name + ".png");
}

// What a run of a job of two TIFF shots leaves: the view of each shot (the second's target chosen
// after the first's), the profile written where one is.
struct TwoTiffs
{
    vx_EndToEnd run;
    ShotShown shown[2];
    std::vector<uint8_t> profile;
    // The picture of the result's mark, and the quality view's mark of each shot (viewMarkOf).
    QString mark;
    QString shotMark[2];
};

// Runs the job written by writeTwoTiffShots to the quality view, or to the refusal that ends it.
void runTwoTiffs(const QString& job, const QString& folder, TwoTiffs& out)
{
    if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS") && qEnvironmentVariableIsSet("VX_SCREEN_LANGUAGE")) {
        CameraProfilePaths paths;
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5"))
            .setValue(QStringLiteral("language"), qEnvironmentVariable("VX_SCREEN_LANGUAGE"));
    }
    vx_EndToEnd& run = out.run;
    run.arguments = QStringList{"-jobName", job, "-chartImage", job + ".tif", "-outputName", job};
    run.moreShots = QStringList{furtherShotPath(folder, job, 0)};
    run.onPage = [job](const QString& page, QQuickWindow* window) {
        if (page == "result") pictureOf(window, job + " result");
        if (page == "progress" && qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")
            && QTest::qWaitFor(
                [] { return !vexaSingleton.m_currentJob.value("alertCriticalTitle").toString().isEmpty(); },
                kVxWaitMs))
            pictureOf(window, job + " refused");
        if (page == "alert") pictureOf(window, job + " alert");
    };
    run.afterResult = [&out, job](QQuickWindow* window) {
        out.mark = resultMarkOf(window);
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        out.shown[0].record = item->reportRecord();
        QQuickItem* beside = shownItem(window->contentItem(), "deltaEExposure");
        out.shown[0].beside = beside ? beside->property("text").toString() : QString();
        out.shotMark[0] = viewMarkOf(item);
        pictureOf(window, job + " view");
        out.shown[1] = showTarget(window, 1, job + " view of the second shot");
        out.shotMark[1] = viewMarkOf(item);
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    if (!run.profilePath.isEmpty()) out.profile = readBytes(run.profilePath.toStdString());
}

// The figure and the exposure the result tells of a shot ("0.6 at +0.51 EV in '<shot>'", "bei
// +0,51 LW in „<shot>“" in German; no exposure at 0 EV); false where it tells none.
bool toldOf(const QString& message, const QString& shot, double* figure, double* ev, bool german = false)
{
    const QString pattern = german ? QStringLiteral("(\\d+,\\d)(?: bei ([+-]\\d+,\\d\\d) LW)? in „%1“")
                                   : QStringLiteral("(\\d+\\.\\d)(?: at ([+-]\\d+\\.\\d\\d) EV)? in '%1'");
    const QRegularExpressionMatch m =
        QRegularExpression(pattern.arg(QRegularExpression::escape(shot))).match(message);
    if (!m.hasMatch()) return false;
    *figure = m.captured(1).replace(',', '.').toDouble();
    *ev = m.captured(2).isEmpty() ? 0.0 : m.captured(2).replace(',', '.').toDouble();
    return true;
}

// The exposure that brings a shot's brightest sample to the top of the scale, in EV.
double toTheTop(const simcam::Shot& shot)
{
    double top = 0.0;
    for (const simcam::Vec& v : shot.camera) top = std::max({top, v[0], v[1], v[2]});
    return -std::log2(top);
}

} // namespace

// A profile made with "Auto Exposure" from a clean shot and from one a stop darker, of each ICC
// type: it is made for the shot brought up to the top of its scale, whatever the shot's exposure.
// The quality view judges it there, tells that exposure beside its figure and in the result, and
// LittleCMS renders the shot's own values at that exposure within 0.3 of the view's figure. The
// chart's black stays neutral at the file's own values too, as it does without the option.
TEST(EndToEndIccShots, AnAutoExposureProfileIsJudgedAtTheExposureItTells)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/auto exposure";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8), darker = chart.shoot(kIlluminantD50, 0.4);
    const struct
    {
        const char* type;
        const simcam::Shot* shot;
        const char* name;
    } cases[] = {{"Art Repro / Archival", &clean, "Auto Art Repro"},
                 {"Art Repro / Archival", &darker, "Auto Art Repro darker"},
                 {"Scanner", &darker, "Auto Scanner darker"},
                 {"Photography", &darker, "Auto Photography darker"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QString::fromLatin1(c.name);
        ASSERT_TRUE(writeTiffJobAndShot(chart, *c.shot, clean, job, folder, job, QString::fromLatin1(c.type), true));
        IccRun r;
        ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, job, folder));

        // The exposure that brings the shot's brightest sample, the white's, to the top of the scale.
        double top = 0.0;
        for (const simcam::Vec& v : c.shot->camera) top = std::max({top, v[0], v[1], v[2]});
        const double expected = -std::log2(top);
        const double told = r.record.exposureEV;
        const std::vector<bool> all(24, true);
        const std::vector<cmsCIELab> atTold = littleCmsAbsolute(r.profile, fileValues(*c.shot, told));
        const std::vector<cmsCIELab> asFiled = littleCmsAbsolute(r.profile, fileValues(*c.shot, 0.0));
        const double lcms = meanDE2000(atTold, clean.aim, all), lcmsAsFiled = meanDE2000(asFiled, clean.aim, all);
        std::printf("%s: view %.3f at %+.3f EV (\"%s\"), LittleCMS %.3f there, %.3f at the file's own values; "
                    "black %.2f %.2f %.2f there, %.2f %.2f %.2f as filed, reference %.2f %.2f %.2f; \"%s\" \"%s\"\n",
                    c.name, r.record.deltaEAll.average, told, qPrintable(r.note), lcms, lcmsAsFiled, atTold[kBlack].L,
                    atTold[kBlack].a, atTold[kBlack].b, asFiled[kBlack].L, asFiled[kBlack].a, asFiled[kBlack].b,
                    clean.aim[kBlack].L, clean.aim[kBlack].a, clean.aim[kBlack].b, qPrintable(r.run.resultTitle),
                    qPrintable(r.run.resultMessage));
        EXPECT_NEAR(told, expected, 0.1);
        EXPECT_NEAR(lcms, r.record.deltaEAll.average, 0.3);
        EXPECT_LT(r.record.deltaEAll.average, 2.0);
        const QString note = vx_Report::exposureNote(told);
        ASSERT_FALSE(note.isEmpty());
        EXPECT_TRUE(r.note.contains(note)) << r.note.toStdString();
        EXPECT_TRUE(r.run.resultMessage.contains(note)) << r.run.resultMessage.toStdString();
        EXPECT_LT(chroma(atTold[kBlack]), 1.5);
        EXPECT_LT(chroma(asFiled[kBlack]), 1.5);
    }
}

// A clean shot's grid placed, then the same shot with six colour patches six times as bright in
// linear light (held at the top of the scale): the clipped patches stay out of the ICC fit, which
// renders the others as it renders them from the clean shot, in the view and in LittleCMS.
TEST(EndToEndIccShots, ClippedPatchesStayOutOfTheIccFit)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/clipped colours";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    simcam::Shot brighter = clean;
    std::vector<bool> unclipped(24, true);
    int brightened = 0;
    for (size_t j = 0; j < 18 && brightened < 6; ++j) {
        simcam::Vec& v = brighter.camera[j];
        if (std::max({v[0], v[1], v[2]}) * 6.0 < 1.05) continue;
        for (double& x : v) x = std::min(1.0, x * 6.0);
        unclipped[j] = false;
        ++brightened;
    }
    ASSERT_EQ(brightened, 6);
    const QString shot = QStringLiteral("six bright");
    IccRun placed, r;
    ASSERT_TRUE(writeTiffJobAndShot(chart, clean, clean, "Clean, the grid placed", folder, shot, "Art Repro / Archival",
                                    false));
    ASSERT_NO_FATAL_FAILURE(runToTheView(placed, "Clean, the grid placed", shot, folder));
    ASSERT_TRUE(writeTiffJobAndShot(chart, brighter, clean, "Six bright", folder, shot, "Art Repro / Archival", false));
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, "Six bright", shot, folder));
    const double lcms = meanDE2000(littleCmsAbsolute(r.profile, fileValues(brighter, 0.0)), clean.aim, unclipped);
    std::printf("clean %.3f; six bright: view %.3f over the %d unclipped (%.3f over all), LittleCMS %.3f; \"%s\" "
                "\"%s\"\n",
                placed.record.deltaEAll.average, r.record.deltaEUnclipped.average, r.record.deltaEUnclipped.count,
                r.record.deltaEAll.average, lcms, qPrintable(r.run.resultTitle), qPrintable(r.run.resultMessage));
    EXPECT_EQ(r.record.clippedPatches, 6);
    EXPECT_EQ(r.record.deltaEUnclipped.count, 18);
    EXPECT_NEAR(r.record.deltaEUnclipped.average, placed.record.deltaEAll.average, 0.3);
    EXPECT_NEAR(lcms, r.record.deltaEUnclipped.average, 0.3);
    // No word clears a profile whose own figure is beyond the view's limit.
    if (r.run.resultMessage.contains("raise the figure, not the profile")) {
        EXPECT_LE(r.record.deltaEUnclipped.average, 3.0) << r.run.resultMessage.toStdString();
    }
}

// An ICC job of Art Repro profiles of two TIFF shots of one light, the first clean, the second given
// as much light, 0.7 or 0.5 of it, without Auto Exposure: an ICC profile renders a file's values as
// they are, so shots at other exposures are refused before anything is written, each named with how
// far it lies from the first in EV, never a success over a fit between the two, nor the grid
// blamed. Shots of one exposure give a profile that renders each within 0.5 of the clean shot's own
// profile, in the view and in LittleCMS; where the second is veiled by 2 % flare, which lifts its
// dark greys as no exposure does, they are profiled too, each within 1.0 (one profile of the
// flared and the clean shot follows neither's dark patches all the way).
TEST(EndToEndIccShots, ShotsOfOneLightAtOtherExposuresAreRefusedAndTold)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/two tiffs";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    const QString type = QStringLiteral("Art Repro / Archival");
    ASSERT_TRUE(writeTiffJobAndShot(chart, clean, clean, "Tiff alone", folder, "Tiff alone", type, false));
    IccRun alone;
    ASSERT_NO_FATAL_FAILURE(runToTheView(alone, "Tiff alone", "Tiff alone", folder));
    const std::vector<bool> all(24, true);
    const struct
    {
        const char* job;
        double light;       // the second shot's light against the first's
        const char* apart;  // the words that tell it, where it is refused
        double flare = 0.0;  // the second shot's veiling flare, a share of the white
        double near = 0.5;   // how near each shot's figure lies to the clean shot's own profile's
    } cases[] = {
        {"Two tiffs x1", 1.0, nullptr},
        {"Two tiffs x1 flare", 1.0, nullptr, 0.02, 1.0},
        {"Two tiffs x0.7", 0.7, "is 0.51 EV darker than"},
        {"Two tiffs x0.5", 0.5, "is 1.00 EV darker than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const QString job = QString::fromLatin1(c.job);
        const simcam::Shot second = simcam::veiled(chart.shoot(kIlluminantD50, 0.8 * c.light), c.flare, 0.0);
        ASSERT_TRUE(writeTwoTiffShots(chart, clean, second, clean, job, folder, type, false));
        TwoTiffs two;
        ASSERT_NO_FATAL_FAILURE(runTwoTiffs(job, folder, two));
        const vx_EndToEnd& run = two.run;
        std::printf("%s: \"%s\": %s%s; alone %.3f\n", c.job, qPrintable(run.resultTitle), qPrintable(run.resultMessage),
                    qPrintable(run.failure), alone.record.deltaEAll.average);
        for (const ShotShown& shown : two.shown)
            if (!shown.record.patches.isEmpty())
                std::printf("  the view of target %d: %.3f\n", shown.record.shownTarget + 1,
                            shown.record.deltaEAll.average);
        if (c.apart) {
            EXPECT_TRUE(run.failure.contains(QStringLiteral(": No profile written: The shots of the chart were exposed "
                                                            "differently: '%1 second.tif' %2 '%1.tif'.")
                                                 .arg(job, QString::fromLatin1(c.apart))))
                << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
            EXPECT_TRUE(run.failure.contains("choose Auto Exposure")) << run.failure.toStdString();
            EXPECT_FALSE(run.failure.contains("grid")) << run.failure.toStdString();
            EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
            EXPECT_FALSE(QFileInfo::exists(folder + "/" + job + ".icc"));
            continue;
        }
        ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
        EXPECT_EQ(run.resultTitle, "Successfully completed") << run.resultMessage.toStdString();
        ASSERT_FALSE(two.profile.empty());
        const simcam::Shot* shots[2] = {&clean, &second};
        for (int k = 0; k < 2; ++k) {
            const vx_ReportRecord& r = two.shown[k].record;
            const double lcms = meanDE2000(littleCmsAbsolute(two.profile, fileValues(*shots[k], 0.0)), clean.aim, all);
            std::printf("  shot %d: the view %.3f, LittleCMS %.3f\n", k + 1, r.deltaEAll.average, lcms);
            EXPECT_EQ(r.shownTarget, k);
            EXPECT_NEAR(r.deltaEAll.average, alone.record.deltaEAll.average, c.near) << "shot " << k + 1;
            EXPECT_NEAR(lcms, r.deltaEAll.average, 0.3) << "shot " << k + 1;
        }
    }
}

// One TIFF shot with a glare spot of 40 % of the white over five patches (where the chart is not
// found: its grid placed on the clean shot in the same file first): the profile fitted through it
// renders the chart beyond the view's limit. The result is no success: it names the glare in the
// shot, not the grid or the reference, and the quality view's mark is red.
TEST(EndToEndIccShots, AGlareSpotIsNamedBesideAFigureBeyondTheLimit)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/glare";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    const QString job = QStringLiteral("Glare spot"), shot = QStringLiteral("glare");
    IccRun placed, r;
    ASSERT_TRUE(writeTiffJobAndShot(chart, clean, clean, "Glare, the grid placed", folder, shot, "Art Repro / Archival",
                                    false));
    ASSERT_NO_FATAL_FAILURE(runToTheView(placed, "Glare, the grid placed", shot, folder));
    const simcam::Shot glare = simcam::throughLens(clean, 4, 6, simcam::Lens{}, simcam::Glare{0.4, 1, 4});
    ASSERT_TRUE(writeTiffJobAndShot(chart, glare, clean, job, folder, shot, "Art Repro / Archival", false));
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, shot, folder));
    std::printf("glare spot: view %.3f; \"%s\" (%s): %s\n", r.record.deltaEAll.average, qPrintable(r.run.resultTitle),
                qPrintable(r.mark), qPrintable(r.run.resultMessage));
    ASSERT_GT(r.record.deltaEAll.average, 3.0) << "the glare spoils the profile past the view's limit";
    EXPECT_NE(r.run.resultTitle, "Successfully completed");
    EXPECT_FALSE(r.mark.endsWith("icon-selected2x.png")) << r.mark.toStdString();
    EXPECT_TRUE(r.run.resultMessage.contains("Glare lies over a few of the chart's patches in the shot, up to "))
        << r.run.resultMessage.toStdString();
    // Nor flare and fall-off, which the glare bends the read of where there are none.
    for (const char* none : {"grid", "Flare of", "falls off"})
        EXPECT_FALSE(r.run.resultMessage.contains(none)) << none << "\n" << r.run.resultMessage.toStdString();
    EXPECT_EQ(r.viewMark, "red");
}

namespace {

// Two TIFF shots of one light at one exposure, the second veiled by 5 % flare: the fit between them
// renders the clean shot beyond the view's limit. The result is no success; it names the flare in
// the second shot and no fault of the first, and the quality view's red mark is on the second
// shot, the first's saying another shot spoils it. German with german.
void expectTheFlaredShotNamed(const simcam::Chart& chart, const QString& job, bool german)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/flared second";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    ASSERT_TRUE(writeTwoTiffShots(chart, clean, simcam::veiled(clean, 0.05, 0.0), clean, job, folder,
                                  QStringLiteral("Art Repro / Archival"), false));
    TwoTiffs two;
    ASSERT_NO_FATAL_FAILURE(runTwoTiffs(job, folder, two));
    const QString& words = two.run.resultMessage;
    std::printf("%s: views %.3f / %.3f; \"%s\" (%s): %s%s; the view's marks: %s, %s\n", qPrintable(job),
                two.shown[0].record.deltaEAll.average, two.shown[1].record.deltaEAll.average,
                qPrintable(two.run.resultTitle), qPrintable(two.mark), qPrintable(words), qPrintable(two.run.failure),
                qPrintable(two.shotMark[0]), qPrintable(two.shotMark[1]));
    ASSERT_TRUE(two.run.ok()) << two.run.failure.toStdString();
    ASSERT_GT(std::max(two.shown[0].record.deltaEAll.average, two.shown[1].record.deltaEAll.average), 3.0)
        << "the flare spoils the profile past the view's limit";
    EXPECT_FALSE(two.mark.endsWith("icon-selected2x.png")) << two.mark.toStdString();
    const QString in = german ? QString::fromUtf8("in der Aufnahme „%1“") : QStringLiteral("in the shot '%1'");
    const QString flare = german ? QString::fromUtf8("% des Weiß des Targets überzieht das Target ")
                                 : QStringLiteral("% of the chart's white veils the chart ");
    EXPECT_TRUE(words.contains(flare + in.arg(job + " second.tif") + ": ")) << words.toStdString();
    EXPECT_FALSE(words.contains(in.arg(job + ".tif"))) << words.toStdString();
    EXPECT_FALSE(words.contains(german ? "Raster" : "grid")) << words.toStdString();
    EXPECT_EQ(two.shotMark[1], "red") << "the red mark on the flared shot";
    EXPECT_NE(two.shotMark[0], "red") << "no red mark on the clean shot";
}

} // namespace

TEST(EndToEndIccShots, TheFlaredShotOfTwoIsNamedAndMarked)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectTheFlaredShotNamed(chart, QStringLiteral("Flared"), false);
}

// The same in German; the program takes its language once per process, so it runs in a child.
TEST(EndToEndIccShots, TheFlaredShotOfTwoIsNamedInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndIccShotsChild.DISABLED_FlaredShotInGerman");
}

TEST(EndToEndIccShotsChild, DISABLED_FlaredShotInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    chooseGermanInterface();
    expectTheFlaredShotNamed(chart, QString::fromUtf8("Streulicht"), true);
}

namespace {

// The Auto Exposure job of two TIFF shots, the second a stop darker than the first: each shot is
// brought up to the top of its own scale, so each is told at its own exposure, in the result, beside
// its figure in the view and in its report; LittleCMS renders each shot's file values at the
// exposure told for it as the view's figure says. German with german.
void expectEachAutoExposureTold(const simcam::Chart& chart, const QString& job, bool german)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/two auto exposures";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8), darker = chart.shoot(kIlluminantD50, 0.4);
    ASSERT_TRUE(writeTwoTiffShots(chart, clean, darker, clean, job, folder, QStringLiteral("Art Repro / Archival"), true));
    TwoTiffs two;
    ASSERT_NO_FATAL_FAILURE(runTwoTiffs(job, folder, two));
    const vx_EndToEnd& run = two.run;
    std::printf("%s: \"%s\": %s%s\n", qPrintable(job), qPrintable(run.resultTitle), qPrintable(run.resultMessage),
                qPrintable(run.failure));
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    ASSERT_FALSE(two.profile.empty());
    const simcam::Shot* shots[2] = {&clean, &darker};
    const QString files[2] = {job + ".tif", job + " second.tif"};
    const std::vector<bool> all(24, true);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(files[k].toStdString());
        double figure = 0.0, ev = 0.0;
        EXPECT_TRUE(toldOf(run.resultMessage, files[k], &figure, &ev, german)) << run.resultMessage.toStdString();
        const ShotShown& shown = two.shown[k];
        const double lcms =
            meanDE2000(littleCmsAbsolute(two.profile, fileValues(*shots[k], shown.record.exposureEV)), clean.aim, all);
        std::printf("  shot %d: told %.1f at %+.2f EV, the view %.3f at %+.2f EV (\"%s\"), LittleCMS %.3f there\n",
                    k + 1, figure, ev, shown.record.deltaEAll.average, shown.record.exposureEV,
                    qPrintable(shown.beside), lcms);
        EXPECT_EQ(shown.record.shownTarget, k);
        EXPECT_NEAR(ev, toTheTop(*shots[k]), 0.1) << "the result tells the shot's own exposure";
        EXPECT_NEAR(shown.record.exposureEV, toTheTop(*shots[k]), 0.1) << "the view's and the report's";
        const QString english = vx_Report::exposureNote(shown.record.exposureEV);
        const QString note = german ? QString(english).replace("at ", "bei ").replace('.', ',').replace(" EV", " LW")
                                    : english;
        EXPECT_FALSE(note.isEmpty());
        EXPECT_TRUE(shown.beside.contains(note)) << shown.beside.toStdString();
        EXPECT_NEAR(lcms, shown.record.deltaEAll.average, 0.3);
    }
}

} // namespace

// Auto Exposure on two shots of one light, the second a stop darker: each shot's own exposure told.
TEST(EndToEndIccShots, ATwoShotAutoExposureJobTellsEachShotsExposure)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectEachAutoExposureTold(chart, QStringLiteral("Two auto exposures"), false);
}

// The same in German, and the refusal of shots at other exposures: the program takes its language
// once per process, so it runs in a child.
TEST(EndToEndIccShots, EachShotsExposureIsToldInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndIccShotsChild.DISABLED_EachShotsExposureInGerman");
}

TEST(EndToEndIccShotsChild, DISABLED_EachShotsExposureInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    chooseGermanInterface();
    expectEachAutoExposureTold(chart, QString::fromUtf8("Zwei Belichtungen automatisch"), true);
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/two tiffs in German";
    QDir().mkpath(folder);
    const QString job = QString::fromUtf8("Zwei Aufnahmen dunkler");
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    ASSERT_TRUE(writeTwoTiffShots(chart, clean, chart.shoot(kIlluminantD50, 0.8 * 0.7), clean, job, folder,
                                  QStringLiteral("Art Repro / Archival"), false));
    TwoTiffs two;
    ASSERT_NO_FATAL_FAILURE(runTwoTiffs(job, folder, two));
    std::printf("two tiffs in German: %s\n", qPrintable(two.run.failure));
    EXPECT_TRUE(two.run.failure.contains(
        QString::fromUtf8(": Kein Profil geschrieben: Die Aufnahmen des Targets sind unterschiedlich belichtet: „%1 "
                          "second.tif“ ist 0,51 LW dunkler als „%1.tif“.")
            .arg(job)))
        << two.run.failure.toStdString();
    EXPECT_TRUE(two.profile.empty());
}

// The shot's patches as an 8-bit PNG of it holds them (fileValues rounded to 8 bits), brought up
// to the top of the scale as Auto Exposure brings the file.
std::vector<simcam::Vec> pngValuesAtTheTop(const simcam::Shot& shot)
{
    std::vector<simcam::Vec> rgb = fileValues(shot, 0.0);
    double top = 0.0;
    for (simcam::Vec& v : rgb)
        for (double& x : v) {
            x = std::round(x * 255.0) / 255.0;
            top = std::max(top, x);
        }
    for (simcam::Vec& v : rgb)
        for (double& x : v) x = std::min(1.0, std::round(x / top * 255.0) / 255.0);
    return rgb;
}

// "Auto Exposure" acts on the shots the job holds whenever it is chosen: chosen on the chart page
// after the shot was dropped (its grid placed, before START), it brings that shot up to the top
// of its scale as a shot dropped afterwards, and the result and the view tell the exposure. It
// acts on a PNG shot as on a TIFF: the PNG a stop darker makes the profile of the clean PNG.
TEST(EndToEndIccShots, AutoExposureActsOnTheShotsHeldAndOnAPng)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/auto exposure chosen late";
    QDir().mkpath(folder);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8), darker = chart.shoot(kIlluminantD50, 0.4);
    double top = 0.0;
    for (const simcam::Vec& v : darker.camera) top = std::max({top, v[0], v[1], v[2]});
    const std::vector<bool> all(24, true);
    const struct
    {
        const char* name;
        bool chosenLate;
        bool png;
    } cases[] = {{"Auto Exposure chosen after the drop", true, false}, {"Auto Exposure on a PNG", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QString::fromLatin1(c.name);
        ASSERT_TRUE(writeTiffJobAndShot(chart, darker, clean, job, folder, job, "Art Repro / Archival", !c.chosenLate));
        if (c.png) {
            ASSERT_TRUE(writePngOfShot(folder + "/" + job + ".tif", folder + "/" + job + ".png"));
            QFile::remove(folder + "/" + job + ".tif");
        }
        bool chosen = false;
        IccRun r;
        auto atPage = [&](const QString& page) {
            // As the chart page's expert bar does it, for the runs of this session.
            if (page != "grid" || !c.chosenLate || chosen) return;
            vexaSingleton.expertParamChanged("whitePoint", "Auto Exposure", true);
            chosen = true;
        };
        ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, job, folder, atPage, c.png ? ".png" : ".tif"));
        EXPECT_EQ(chosen, c.chosenLate);
        const double told = r.record.exposureEV;
        const double lcms = meanDE2000(littleCmsAbsolute(r.profile, c.png ? pngValuesAtTheTop(darker)
                                                                           : fileValues(darker, told)),
                                       clean.aim, all);
        // The clean shot brought to the top of its scale, as Auto Exposure brings it.
        const double cleanAtTop = meanDE2000(littleCmsAbsolute(r.profile, pngValuesAtTheTop(clean)), clean.aim, all);
        std::printf("%s: view %.3f at %+.3f EV (\"%s\"), LittleCMS %.3f there; the clean shot at the top %.3f; "
                    "\"%s\" \"%s\"\n",
                    c.name, r.record.deltaEAll.average, told, qPrintable(r.note), lcms, cleanAtTop,
                    qPrintable(r.run.resultTitle), qPrintable(r.run.resultMessage));
        EXPECT_NEAR(told, -std::log2(top), c.png ? 0.2 : 0.1);
        const QString note = vx_Report::exposureNote(told);
        EXPECT_FALSE(note.isEmpty());
        EXPECT_TRUE(r.note.contains(note)) << r.note.toStdString();
        EXPECT_TRUE(r.run.resultMessage.contains(note)) << r.run.resultMessage.toStdString();
        EXPECT_NEAR(lcms, r.record.deltaEAll.average, 0.5);
        EXPECT_LT(r.record.deltaEAll.average, 2.0);
        EXPECT_LT(cleanAtTop, 2.0);
    }
}

namespace {

// The settings of an ICC job that the drop of its shots or its run reads, each with a value other
// than the job's own: Auto Exposure acts on the shots, the quality control on the measurement of
// their patches, the others on the reference and the fit (the light and the observer of the chart's
// spectra).
const RunSettings kRunSettings = {
    {"whitePoint", "ExpertWhitePoint", "Auto Exposure"},
    {"profileTypeICC", "ExpertProfileTypeICC", "Scanner"},
    {"profileOptimization", "ExpertProfileOptimization", "\u0394E 94"},
    {"ICCIlluminant", "ExpertIlluminantICC", "CIE_D65"},
    {"observer", "ExpertObserver", "10-Degree"},
    {"qualityControl", "ExpertQualityControl", "Metamorfoze"},
};

// Runs the ICC job of that name of the shots given (one target each: the first as written with the
// job, the further ones at their paths), its settings chosen in that order, to the result; keeps the
// run and the profile it wrote.
void runInOrder(const simcam::Chart& chart, const simcam::Shot& first, const QStringList& further, const Order& order,
                const QString& job, const QString& folder, vx_EndToEnd& run, std::vector<uint8_t>& profile)
{
    ASSERT_TRUE(writeTiffJob(chart, first, nullptr, job, folder, job, order.inTheJob(kRunSettings)));
    ASSERT_TRUE(further.isEmpty() || pickChartFor(job, int(further.size()) + 1));
    run.arguments = QStringList{"-jobName", job, "-chartImage", job + ".tif", "-outputName", job};
    run.moreShots = further;
    run.onPage = order.chooser(kRunSettings, int(further.size()) + 1);
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    EXPECT_EQ(run.resultTitle, "Successfully completed") << run.resultMessage.toStdString();
    profile = readBytes(run.profilePath.toStdString());
    ASSERT_FALSE(profile.empty()) << run.profilePath.toStdString();
}

// The largest CIEDE2000 between the Lab LittleCMS renders a lattice of device values to through two
// profiles (absolute colorimetric).
double largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<simcam::Vec> lattice;
    for (int r = 0; r <= 4; ++r)
        for (int g = 0; g <= 4; ++g)
            for (int bl = 0; bl <= 4; ++bl) lattice.push_back({r / 4.0, g / 4.0, bl / 4.0});
    const std::vector<cmsCIELab> x = littleCmsAbsolute(a, lattice), y = littleCmsAbsolute(b, lattice);
    double largest = 0.0;
    for (size_t j = 0; j < lattice.size(); ++j) largest = std::max(largest, cmsCIE2000DeltaE(&x[j], &y[j], 1, 1, 1));
    return largest;
}

// A job of one, two or three shots of one light at other exposures makes the same profile whatever
// the order of the user's steps: every setting chosen in the job before the first drop, or on the
// page before a further shot's drop, while its load is under way, before START, or on the run's
// settings page that START opens. The orders share their runs: in each, every setting is chosen at
// another step, so that over the runs each setting is chosen at each step. With straight, a run
// more whose settings reach the job's settings alone before START: START brings the shots to them.
void expectOneProfileWhateverTheOrder(const simcam::Chart& chart, int shots, bool straight)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/order of %1").arg(shots);
    QDir().mkpath(folder);
    // Auto Exposure brings each to the top of its scale: without it they would be refused.
    const double light[] = {0.8, 0.4, 0.6};
    const simcam::Shot firstShot = chart.shoot(kIlluminantD50, light[0]);
    std::vector<simcam::Shot> taken;
    QStringList further;
    for (int k = 1; k < shots; ++k) {
        taken.push_back(chart.shoot(kIlluminantD50, light[k]));
        further << furtherShotPath(folder, "Order", size_t(k - 1));
    }
    ASSERT_TRUE(writeFurtherTiffShots(taken, "Order", folder));
    const std::vector<Order> orders = ordersFor(kRunSettings, shots, straight);
    std::vector<uint8_t> inTheJob;
    for (size_t n = 0; n < orders.size(); ++n) {
        const QString text = orders[n].text(kRunSettings, shots);
        SCOPED_TRACE(text.toStdString());
        vx_EndToEnd run;
        std::vector<uint8_t> profile;
        const QString job = QStringLiteral("Order %1 %2").arg(shots).arg(n);
        ASSERT_NO_FATAL_FAILURE(runInOrder(chart, firstShot, further, orders[n], job, folder, run, profile));
        // Each shot told at its own exposure, the figure in the formula chosen.
        EXPECT_EQ(run.resultMessage.count(QRegularExpression(" at \\+\\d\\.\\d\\d EV")), shots)
            << run.resultMessage.toStdString();
        EXPECT_TRUE(run.resultMessage.startsWith(QString::fromUtf8("A mean \u0394E 94 of ")))
            << run.resultMessage.toStdString();
        if (n == 0) {
            inTheJob = profile;
            continue;
        }
        const double apart = largestDifference(inTheJob, profile);
        std::printf("%d shots, %s: %.4f from the settings in the job\n", shots, qPrintable(text), apart);
        EXPECT_LT(apart, 0.01);
    }
}

} // namespace

// Every setting of a job chosen before or after the drop of its one shot: one profile.
TEST(EndToEndIccShots, EachSettingBeforeOrAfterTheDropOfOneShotGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneProfileWhateverTheOrder(chart, 1, false);
}

// The same with two shots, and settings that reach the job's settings alone before START.
TEST(EndToEndIccShots, EachSettingBeforeOrAfterEachDropOfTwoShotsGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneProfileWhateverTheOrder(chart, 2, true);
}

// The same with three shots.
TEST(EndToEndIccShots, EachSettingBeforeOrAfterEachDropOfThreeShotsGivesOneProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    expectOneProfileWhateverTheOrder(chart, 3, false);
}
