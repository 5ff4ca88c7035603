// The end-to-end runs of camera profiles from shots of the simulated camera (SimulatedCamera.h):
// its chart installed as a template and a job, its shots as raw DNGs of the levels of a camera, and
// the program driven through its window (EndToEnd.h) to the quality view, whose record and the
// profile the run wrote are kept.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CppImageWidget.h"
#include "DngTestWriter.h"
#include "EndToEnd.h"
#include "QuickItems.h"
#include "SampleChart.h"
#include "SimulatedCamera.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Report.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace camruns {

// An application object for the program's folders, gone before the program runs.
struct CameraProfilePaths
{
    char name[6] = "vexa5";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    vx_Application app{argc, argv};
};

// The interface of the program a child run starts chosen German, in the run's own settings (the
// program takes its language once per process).
inline void chooseGermanInterface()
{
    CameraProfilePaths paths;
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
}

// A template of the simulated camera's chart: its shot's camera is the identity.
inline vx_SampleChart simulatedChart(const QString& name)
{
    vx_SampleChart sample;
    sample.name = name;
    sample.vendor = QStringLiteral("vexa tests");
    sample.referenceOrigin = QStringLiteral("spectra of argyll-ref's ColorChecker");
    for (int r = 0; r < 3; ++r) sample.camera[size_t(r)][size_t(r)] = 1.0;
    sample.make = QStringLiteral("Quellmarke");
    sample.model = QStringLiteral("Sim");
    return sample;
}

// The template sample with the chart's reference as spectra on 380 .. 730 nm (in the layout of
// the template's own reference file), or as the Lab colours given, and the job of the given name
// made from it.
inline bool installSpectralJob(const simcam::Chart& chart, const vx_SampleChart& sample, const QString& job,
                        const std::vector<cmsCIELab>* lab = nullptr)
{
    const QString templates = vx_Application::templatesDirPath();
    if (!vx_writeSampleChart(templates, sample)) return false;
    QString text = QStringLiteral("CGATS.17\nORIGINATOR \"vexa tests\"\nNUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID SAMPLE_LOC")
                       .arg(lab ? 5 : 2 + simcam::kBands);
    if (lab)
        text += QStringLiteral(" LAB_L LAB_A LAB_B");
    else
        for (int k = 0; k < simcam::kBands; ++k)
            text += QStringLiteral(" SPECTRAL_%1").arg(simcam::kStart + simcam::kStep * k);
    const int n = sample.rows * sample.columns;
    text += QStringLiteral("\nEND_DATA_FORMAT\nNUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(n);
    for (int j = 0; j < n; ++j) {
        text += QStringLiteral("%1 %2%3").arg(j + 1).arg(QChar('A' + j / sample.columns)).arg(j % sample.columns + 1);
        if (lab) {
            const cmsCIELab& c = (*lab)[size_t(j)];
            text += QStringLiteral(" %1 %2 %3").arg(c.L, 0, 'f', 4).arg(c.a, 0, 'f', 4).arg(c.b, 0, 'f', 4);
        } else {
            for (double v : chart.spectra[size_t(j)]) text += QStringLiteral(" %1").arg(100.0 * v, 0, 'f', 4);
        }
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("END_DATA\n");
    if (vxWriteFile(templates + "/Targets/" + sample.name + " D50.txt", text.toUtf8()).isEmpty()) return false;
    QDir().mkpath(vx_Application::jobsDirPath());
    return vx_installTemplateJob(templates, sample.name, job, vx_Application::jobsDirPath(),
                                 vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
}

// The template "Spectral Sim Raw" of a shot of the simulated camera: the layout of the program's
// sample shots, turned by 2 degrees, each patch carrying the camera's raw values of the chart's
// patch (its picture holds them linear).
inline vx_SampleChart rawSample(const simcam::Shot& shot)
{
    vx_SampleChart sample = simulatedChart(QStringLiteral("Spectral Sim Raw"));
    // The shot's camera is the identity at gamma 1, so its pixels are the "XYZ" of the patches'
    // colours: the colours are those whose XYZ (on the sample's D50 white) are the raw values.
    const double white[3] = {0.9642, 1.0, 0.8249};
    for (int j = 0; j < 24; ++j) {
        auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
        const simcam::Vec& v = shot.camera[size_t(j)];
        const double fx = f(v[0] / white[0]), fy = f(v[1] / white[1]), fz = f(v[2] / white[2]);
        sample.patches[size_t(j)] = {"", {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)}};
    }
    sample.gamma = 1.0;
    sample.turnDegrees = 2.0;
    sample.lzw = false;
    return sample;
}

// The ColorChecker's white; the greys follow it.
constexpr size_t kChartWhite = 18;

// The chart's shot under a light with its white's largest raw value at white (the raw white level 1).
inline simcam::Shot shotWithWhiteAt(const simcam::Chart& chart, IlluminantIndex light, double white)
{
    const simcam::Vec w = chart.shoot(light, 1.0).camera[kChartWhite];
    return chart.shoot(light, white / std::max({w[0], w[1], w[2]}));
}

// A shot as its raw file holds it: every raw value held at the white level.
inline simcam::Shot heldAtWhite(simcam::Shot shot)
{
    for (simcam::Vec& v : shot.camera)
        for (double& x : v) x = std::min(x, 1.0);
    return shot;
}

// How many of a shot's patches reach the raw white level in a channel.
inline int clippedIn(const simcam::Shot& shot)
{
    int n = 0;
    for (const simcam::Vec& v : shot.camera) n += std::max({v[0], v[1], v[2]}) >= 1.0;
    return n;
}

// The chart of a job file picked shots times: a target for each of its shots of one light.
inline bool pickChartFor(const QString& job, int shots)
{
    CameraProfilePaths paths;
    const QString file = vx_Application::jobsDirPath() + "/" + job + ".xml";
    QByteArray xml = vxReadFile(file);
    if (!xml.contains("<targetdescription>\n")) return false;
    xml.replace("<targetdescription>\n", "<targetdescription>\n\t\t\t<targetMultiplicity>" + QByteArray::number(shots)
                                         + "</targetMultiplicity>\n");
    return !vxWriteFile(file, xml).isEmpty();
}

// The black and white level of a raw shot: those of the test camera unless given; and the maker the
// file names and the LinearResponseLimit it gives (0: none), where LibRaw knows the end of the
// sensor's linear response below the white level. With sampleWhite the shot is a linear raw of
// three samples per pixel (no mosaic), each sample of that white level. Without asShotNeutral the
// file records no neutral as shot; with neutral (its green above 0) it records that one in place of
// the shot's, as a camera set for another light does.
struct RawLevels
{
    uint32_t black = 512;
    uint32_t white = 16383;
    std::string make = "Quellmarke";
    double linearResponseLimit = 0.0;
    std::array<uint32_t, 3> sampleWhite = {0, 0, 0};
    bool asShotNeutral = true;
    simcam::Vec neutral = {0.0, 0.0, 0.0};
};

// The shot of a sample written into the templates folder given, read back, as the mosaic (or the
// linear raw) of a raw DNG at path of the levels given that records the simulated shot's neutral
// as shot (unless the levels say not).
inline bool writeRawShot(const QString& templates, const vx_SampleChart& sample, const simcam::Shot& shot,
                         const QString& path, const RawLevels& levels = RawLevels())
{
    TIFF* tif = TIFFOpen(QFile::encodeName(templates + "/Samples/" + sample.name + " shot.tif").constData(), "r");
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint16_t> pixels(size_t(width) * height * 3);
    bool read = true;
    for (uint32_t y = 0; y < height && read; ++y)
        read = TIFFReadScanline(tif, pixels.data() + size_t(y) * width * 3, y, 0) == 1;
    TIFFClose(tif);
    if (!read) return false;
    DngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.make = levels.make;
    spec.model = "Sim";
    spec.uniqueCameraModel = "Quellmarke Sim";
    spec.black = levels.black;
    spec.white = levels.white;
    spec.linearResponseLimit = levels.linearResponseLimit;
    // The camera's response to the light, for a converter's white balance ("as shot").
    const simcam::Vec& neutral = levels.neutral[1] > 0.0 ? levels.neutral : shot.neutral;
    const double top = std::max({neutral[0], neutral[1], neutral[2]});
    for (int c = 0; c < 3 && levels.asShotNeutral; ++c) spec.asShotNeutral[c] = neutral[size_t(c)] / top;
    spec.sample = [&](uint32_t x, uint32_t y) {
        const int c = (x % 2) + (y % 2);  // R G / G B
        const double v = pixels[(size_t(y) * width + x) * 3 + size_t(c)] / 65535.0;
        return uint16_t(std::lround(spec.black + v * (spec.white - spec.black)));
    };
    spec.linearRgb = levels.sampleWhite[0] > 0;
    for (int c = 0; c < 3; ++c) spec.sampleWhite[c] = levels.sampleWhite[size_t(c)];
    spec.rgbSample = [&](uint32_t x, uint32_t y, int c) {
        const double v = pixels[(size_t(y) * width + x) * 3 + size_t(c)] / 65535.0;
        return uint16_t(std::lround(spec.black + v * (spec.sampleWhite[c] - spec.black)));
    };
    return !vxWriteFile(path, makeDng(spec)).isEmpty();
}

// The template "Spectral Sim Raw" and the job of the given name, with the shot of the simulated
// camera as a raw DNG (an RGGB mosaic, rawSample, of the levels given) in folder. The reference holds
// the Lab colours given, when given. The shot is <shotName>.dng, <job>.dng without a name.
inline bool writeRawJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const QString& job,
                               const QString& folder, const std::vector<cmsCIELab>* lab = nullptr,
                               const QString& shotName = QString(), const RawLevels& levels = RawLevels())
{
    CameraProfilePaths paths;
    const vx_SampleChart sample = rawSample(shot);
    if (!installSpectralJob(chart, sample, job, lab)) return false;
    return writeRawShot(vx_Application::templatesDirPath(), sample, shot,
                        folder + "/" + (shotName.isEmpty() ? job : shotName) + ".dng", levels);
}

// The picture of the mark of the result shown (success, warning or failure); empty without one.
inline QString resultMarkOf(QQuickWindow* window)
{
    QQuickItem* mark = findItem(shownItem(window->contentItem(), "alertInformation"), "mark");
    return mark ? mark->property("source").toString() : QString();
}

// The quality view's mark of the shot shown, the dot beside its figure: "green" for a figure
// within the view's limit, "orange" where only another shot the result named spoils it, "red".
inline QString viewMarkOf(const CppImageWidget* item)
{
    return QString::fromLatin1(item->deltaEIsGood()                 ? "green"
                               : item->deltaESpoiledByAnotherShot() ? "orange"
                                                                    : "red");
}

// Answers the result with OK, as its user does, and waits for the quality view (with its figures
// unless the shot has none).
inline void okIntoQualityView(QQuickWindow* window, CppImageWidget*& item, bool withFigures = true)
{
    QQuickItem* root = window->contentItem();
    QQuickItem* result = shownItem(root, "alertInformation");
    ASSERT_NE(result, nullptr);
    QQuickItem* ok = findItem(result, "button_ok");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    item = vexaSingleton.chartItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownItem(root, "qaBottomBar") && (!withFigures || !item->reportRecord().patches.isEmpty()); },
        kVxWaitMs));
}

// Runs the program on job with its shot chartFile in folder, the run's expert settings made by
// settings on the pages that show them, through to the quality view: keeps the view's record (a
// picture of each quality view when VX_QUALITY_VIEW_SHOTS names a folder), the exposure its top bar
// shows beside the figure (when exposure is given) and the camera profile the run wrote, read back.
// The settings are made on the grid page and the run's settings page, or on the page onlyOn names.
// inView, where given, looks at the quality view's item once it shows.
// resultMark, where given, keeps the source of the result's mark (success, warning or failure).
inline void runToQualityView(vx_EndToEnd& run, const QString& job, const QString& chartFile, const QString& folder,
                      const std::function<void()>& settings, vx_ReportRecord& record, qmrk_DcpData& dcp,
                      QString* exposure = nullptr, const QString& onlyOn = QString(),
                      const std::function<void(CppImageWidget*)>& inView = {}, QString* resultMark = nullptr)
{
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), chartFile,
                                QStringLiteral("-outputName"), job};
    run.onPage = [&](const QString& page, QQuickWindow*) {
        if (onlyOn.isEmpty() ? page != "runSettings" && page != "grid" : page != onlyOn) return;
        settings();
    };
    run.afterResult = [&](QQuickWindow* window) {
        QQuickItem* root = window->contentItem();
        if (resultMark) *resultMark = resultMarkOf(window);
        if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) {
            QTest::qWait(500);
            window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job + " result.png");
        }
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        record = item->reportRecord();
        if (inView) inView(item);
        if (exposure) {
            QQuickItem* shown = shownItem(root, "deltaEExposure");
            *exposure = shown ? shown->property("text").toString() : QString();
        }
        // The second picture has every patch marked (the slider at 100 %).
        if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) {
            const QString shots = qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job;
            QTest::qWait(1000);
            window->grabWindow().save(shots + ".png");
            item->qaSliderChanged(1.0);
            QTest::qWait(1000);
            window->grabWindow().save(shots + " all marks.png");
        }
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    ASSERT_TRUE(run.profilePath.endsWith(".dcp")) << run.profilePath.toStdString();
    ASSERT_EQ(record.patches.size(), 24);
    ASSERT_EQ(qmrk_DcpReader::read(vxReadFile(run.profilePath), dcp).result, qmrk_DcpReader::eRead);
}

// What the quality view shows of a target's shot: its record, the words beside its figure, and
// whether the top bar shows every target's tile whole.
struct ShotShown
{
    vx_ReportRecord record;
    QString beside;
    bool tilesWhole = false;  // the top bar shows every target's tile whole beside the figure
};

// Whether the quality view's target selector shows each of the job's target tiles whole.
inline bool tilesWhole(QQuickItem* root)
{
    QQuickItem* selector = shownItem(root, "qaTargetSelector");
    if (!selector) return false;
    for (int i = 0; i < 2; ++i) {
        QQuickItem* tile = findItem(selector, QStringLiteral("targetItem%1").arg(i));
        if (!tile || tile->mapToItem(selector, QPointF(tile->width(), 0)).x() > selector->width() + 0.5) return false;
    }
    return true;
}

// The quality view's target of that index chosen by a click on its tile in the top bar, and what
// it then shows (a picture of the window when VX_QUALITY_VIEW_SHOTS names a folder).
inline ShotShown showTarget(QQuickWindow* window, int index, const QString& picture)
{
    ShotShown shown;
    QQuickItem* root = window->contentItem();
    QQuickItem* selector = shownItem(root, "qaTargetSelector");
    QQuickItem* tile = selector ? findItem(selector, QStringLiteral("targetItem%1").arg(index)) : nullptr;
    CppImageWidget* item = vexaSingleton.chartItem();
    EXPECT_TRUE(tile && item) << "target " << index;
    if (!tile || !item) return shown;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return item->reportRecord().shownTarget == index && !item->reportRecord().patches.isEmpty(); },
        kVxWaitMs))
        << "target " << index;
    shown.record = item->reportRecord();
    QQuickItem* beside = shownItem(root, "deltaEExposure");
    shown.beside = beside ? beside->property("text").toString() : QString();
    shown.tilesWhole = tilesWhole(root);
    if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) {
        QTest::qWait(1000);
        window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + picture + ".png");
    }
    return shown;
}

// The two shots of a dual-light job (D65 + Std. Illuminant A): [0] under D65 (the first target's),
// [1] under A (the second's), each as the raw file holds it; clipped names a shot of interest.
struct DualShots
{
    simcam::Shot shots[2];
    int clipped;
};

// Writes the dual-light job of that name with its two raw shots in folder ("<job>.dng" under D65,
// "<job> A.dng" under A).
bool writeDualJob(const simcam::Chart& chart, const DualShots& d, const QString& job, const QString& folder);

} // namespace camruns
