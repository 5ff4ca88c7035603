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
#include "QuickItems.h"
#include "SimulatedCamera.h"
#include "vexaQt.h"
#include "vx_Report.h"
#include "vx_test_env.h"

using namespace camruns;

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
// job of the given name with the chart's reference (Lab D50 under D50) of the ICC profile type
// given, its WHITE POINT/EXP.COMP "Auto Exposure" or "None"; the shot copied to <shotName>.tif in
// folder.
bool writeTiffJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const simcam::Shot& reference,
                         const QString& job, const QString& folder, const QString& shotName, const QString& type,
                         bool autoExposure)
{
    CameraProfilePaths paths;
    vx_SampleChart sample = rawSample(shot);
    sample.name = QStringLiteral("Sim TIFF");
    sample.gamma = kGamma;
    if (!installSpectralJob(chart, sample, job, &reference.aim)) return false;
    const QString file = vx_Application::jobsDirPath() + "/" + job + ".xml";
    QString xml = QString::fromUtf8(vxReadFile(file));
    for (const auto& [key, value] : {std::make_pair(QStringLiteral("ExpertProfileTypeICC"), type),
                                     std::make_pair(QStringLiteral("ExpertWhitePoint"),
                                                    QString::fromLatin1(autoExposure ? "Auto Exposure" : "None"))}) {
        const QRegularExpression item(QStringLiteral("(<%1[^>]*>)[^<]*(</%1>)").arg(key));
        if (!xml.contains(item)) return false;
        xml.replace(item, QStringLiteral("\\1%1\\2").arg(value.toHtmlEscaped()));
    }
    if (vxWriteFile(file, xml.toUtf8()).isEmpty()) return false;
    const QString to = folder + "/" + shotName + ".tif";
    QFile::remove(to);
    return QFile::copy(vx_Application::templatesDirPath() + "/Samples/" + sample.name + " shot.tif", to);
}

// What a run to the quality view leaves: the view's record, the note beside its figure and the
// profile written.
struct IccRun
{
    vx_EndToEnd run;
    vx_ReportRecord record;
    QString note;
    std::vector<uint8_t> profile;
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
        vx_toQualityView(r.run, window);
        CppImageWidget* item = vexaSingleton.chartItem();
        if (!r.run.ok() || !item) return;
        r.record = item->reportRecord();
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
