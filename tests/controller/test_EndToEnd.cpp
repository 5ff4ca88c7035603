// The whole program on a chart the test writes, driven through its window (EndToEnd.h): a shot of
// argyll-ref's ColorChecker through a known camera matrix and gamma 2.2 gives an ICC profile that
// LittleCMS reads back onto the reference, started with the introduction and without it; the same
// chart as a text chart for DNG camera profiles gives a DCP that exiftool validates; the quality
// view opens at the median after every run. The sample run of ./run.sh --sample, started as a user
// starts it, leaves the user's home folder as it was and tells the quality view's mean.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QFileInfo>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <lcms2.h>
#include <tiffio.h>

#include "CameraChartSupport.h"
#include "ChartText.h"
#include "ControllerTestSupport.h"
#include "CppImageWidget.h"
#include "EndToEnd.h"
#include "ExiftoolSupport.h"
#include "IccTestSupport.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "SampleChart.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Report.h"
#include "vx_SampleJob.h"
#include "vx_Settings.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace {

constexpr double kGamma[3] = {2.2, 2.2, 2.2};
const QString kTemplate = QStringLiteral("ColorChecker E2E");

// An application object for the program's folders, gone before the program runs.
struct ProgramPaths
{
    char name[6] = "vexa5";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    vx_Application app{argc, argv};
};

// A copy of the shot with an sRGB profile embedded, as cameras and scanners write them.
bool embedSrgb(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<char> bytes(size);
    const bool saved = cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    TIFF* tif = TIFFOpen(QFile::encodeName(to).constData(), "r+");
    if (!tif) return false;
    const bool ok = saved && TIFFSetField(tif, TIFFTAG_ICCPROFILE, size, bytes.data()) && TIFFRewriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

// What a user does in the window after a run's result.
struct AfterTheResult
{
    QQuickWindow* window;

    // the shown one: several pages have their own of some
    QQuickItem* shown(const char* name) const { return shownItem(window->contentItem(), QLatin1String(name)); }
    void click(QQuickItem* item) const
    {
        if (!item) {
            ADD_FAILURE() << "no item to click";
            return;
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The result's OK, and the quality view's slider (its share, -1 without the view).
    double sliderOfTheQualityView() const
    {
        QQuickItem* dialog = shown("alertInformation");
        if (!dialog) return -1;
        click(findItem(dialog, QStringLiteral("button_ok")));
        QQuickItem* slider = nullptr;
        if (!QTest::qWaitFor([&] { return (slider = shown("qaSlider")) != nullptr; }, kVxWaitMs)) return -1;
        return slider->property("percentage").toDouble();
    }
    // BACK from the quality view, then the buttons the road offers up to the next result (the
    // profile of the first run overwritten); false when no result came.
    bool profileAgain() const
    {
        click(shown("qaBackButton"));
        QElapsedTimer clock;
        clock.start();
        qint64 pressed = -1000;
        while (clock.elapsed() < kVxChildMs) {
            QTest::qWait(50);
            if (shown("alertInformation")) return true;
            if (QQuickItem* dialog = shown("alertProfileExists")) {
                click(findItem(dialog, QStringLiteral("button_ok")));
                continue;
            }
            QQuickItem* start = shown("startProfilingButton");
            if (start && !start->property("disabled").toBool() && clock.elapsed() - pressed > 500) {
                click(start);
                pressed = clock.elapsed();
            }
        }
        return false;
    }
};

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
        // The reference with a neutral white: the profile maps the white patch onto the white point.
        ASSERT_TRUE(renderColorChecker(&mChart, kCameraMatrix, kGamma, true));
        mFolder = QString::fromStdString(vxTestSandbox()) + "/started here";
        QDir().mkpath(mFolder);
    }

    // The template, its job (a test's own) and the chart files in the start folder, written before the
    // program starts: the shot "chart.tif" (the chart on its card, turned by 2 degrees) and the
    // text chart "chart-dcp.txt" for DNG camera profiles.
    void writeJobAndCharts(const QString& job = "J")
    {
        // The data folders are named after the program's version, which its application object holds.
        ProgramPaths paths;
        vx_SampleChart chart;
        chart.name = kTemplate;
        chart.vendor = QStringLiteral("vexa tests");
        chart.referenceOrigin = QStringLiteral("argyll-ref ColorChecker.cie, white made neutral");
        for (int j = 0; j < mChart.count; ++j)
            chart.patches[size_t(j)] = {"", {mChart.colors[j].lab.L, mChart.colors[j].lab.a, mChart.colors[j].lab.b}};
        double toCamera[9];
        invert3(kCameraMatrix, toCamera);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) chart.camera[size_t(r)][size_t(c)] = toCamera[r * 3 + c];
        chart.gamma = kGamma[0];
        chart.turnDegrees = 2.0;
        chart.make = QStringLiteral("Vexa");
        chart.model = QStringLiteral("E2E Camera");
        const QString templates = vx_Application::templatesDirPath();
        ASSERT_TRUE(vx_writeSampleChart(templates, chart));
        QFile::remove(mFolder + "/chart.tif");
        ASSERT_TRUE(QFile::copy(templates + "/Samples/" + kTemplate + " shot.tif", mFolder + "/chart.tif"));
        QDir().mkpath(vx_Application::jobsDirPath());
        ASSERT_TRUE(vx_installTemplateJob(templates, kTemplate, job, vx_Application::jobsDirPath(),
                                          vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()));

        // The text chart holds camera values as raw data give them: linear.
        CollectData linear;
        const double one[3] = {1.0, 1.0, 1.0};
        ASSERT_TRUE(renderColorChecker(&linear, kCameraMatrix, one, true));
        std::vector<ChartPatch> patches;
        for (int j = 0; j < linear.count; ++j)
            patches.push_back({"A" + std::to_string(j + 1), linear.colors[j].device[0], linear.colors[j].device[1],
                               linear.colors[j].device[2]});
        const std::string text = chartText(patches, "DESCRIPTOR \"vexa DCP Profile chart\"\n",
                                           "CameraMake=Vexa\nCameraModel=E2E Camera\nUniqueCameraModel='Vexa E2E Camera'");
        ASSERT_FALSE(vxWriteFile(mFolder + "/chart-dcp.txt", QByteArray::fromStdString(text)).isEmpty());
    }

    vx_EndToEnd run(const QStringList& arguments, std::function<void(QQuickWindow*)> afterResult)
    {
        vx_EndToEnd r;
        r.afterResult = std::move(afterResult);
        return run(arguments, r);
    }

    vx_EndToEnd run(const QStringList& arguments, vx_EndToEnd r = {})
    {
        r.arguments = arguments;
        EXPECT_TRUE(QDir::setCurrent(mFolder));
        vx_runEndToEnd(r);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.ok()) << r.failure.toStdString() << "\nsteps: " << r.steps.join(", ").toStdString();
        EXPECT_EQ(r.resultTitle, "Successfully completed");
        // the message names the profile's file and its folder
        const QFileInfo profile(r.profilePath);
        EXPECT_EQ(r.resultMessage, QString("The profile '%1' was written to the folder '%2'.")
                                       .arg(profile.fileName(), profile.absolutePath()));
        std::printf("%s\n", qPrintable(r.steps.join("\n")));
        return r;
    }

    CollectData mChart;
    QString mFolder;
};

// The switches are acted on whichever page comes first: the introduction, or with "Show
// Introduction" unticked the job overview. Each time the shot is measured and its profile maps
// the chart onto its reference in LittleCMS. Without the introduction the window is looked at only
// once the program has left the overview for the chart, as on a loaded machine whose display shows
// the window late: the run goes on all the same.
TEST_F(EndToEnd, ShotGivesAnIccProfileWithTheIntroductionOnAndOff)
{
    writeJobAndCharts();
    if (HasFatalFailure()) return;

    struct Case { bool intro; const char* name; const char* firstStep; bool lateLook; };
    const Case cases[] = {
        {true, "T", "introduction left by its link", false},
        {false, "T without intro", "job overview shown", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ProgramPaths paths;
            vx_Settings::instance()->setShowIntro(c.intro);
        }
        vx_EndToEnd held;
        if (c.lateLook)
            held.firstLookWhen = [] {
                QQuickWindow* window = mainWindow();
                QQuickItem* start = window ? findItem(window->contentItem(), "startProfilingButton") : nullptr;
                return start && start->isVisible();
            };
        const vx_EndToEnd icc = run({"-jobName", "J", "-chartImage", "chart.tif", "-outputName", c.name}, held);
        ASSERT_FALSE(icc.steps.isEmpty());
        EXPECT_TRUE(icc.steps.first().startsWith(c.firstStep)) << icc.steps.join(", ").toStdString();
        EXPECT_TRUE(icc.profilePath.endsWith(QString("/%1.icc").arg(c.name))) << icc.profilePath.toStdString();
        const std::vector<uint8_t> bytes = readBytes(icc.profilePath.toStdString());
        ASSERT_FALSE(bytes.empty()) << icc.profilePath.toStdString();
        expectLittleCMSReads(bytes, {"desc", "wtpt"});
        const G_COLOR& white = mChart.colors[kColorCheckerWhite];
        const double whiteRgb[3] = {white.device[0] / 255.0, white.device[1] / 255.0, white.device[2] / 255.0};
        EXPECT_NEAR(littleCmsLab(bytes, whiteRgb).L, 100.0, 0.01);
        CollectData scaled;
        whiteScaledChart(mChart, scaled);
        const double mean = littleCmsMeanDE2000(bytes, scaled);
        EXPECT_LT(mean, 0.5);
        EXPECT_NEAR(mean, icc.reportedMean, 0.05);
    }
}

TEST_F(EndToEnd, TextChartGivesACameraProfile)
{
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    writeJobAndCharts("J DCP");
    if (HasFatalFailure()) return;
    const vx_EndToEnd dcp = run({"-jobName", "J DCP", "-chartImage", "chart-dcp.txt", "-outputName", "T2"});
    EXPECT_TRUE(dcp.profilePath.endsWith("/T2.dcp")) << dcp.profilePath.toStdString();
    ASSERT_TRUE(QFile::exists(dcp.profilePath)) << dcp.profilePath.toStdString();
    expectExiftoolValidates(dcp.profilePath.toStdString());
}

// A shot with its own profile has the slider mark every patch while the grid is placed; the
// quality view opens at the median all the same, after the first run and after a second one
// made from its BACK.
TEST_F(EndToEnd, TheQualityViewOpensAtTheMedianAfterEveryRun)
{
    writeJobAndCharts("J sRGB");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(embedSrgb(mFolder + "/chart.tif", mFolder + "/chart-srgb.tif"));
    double first = -1, second = -1;
    run({"-jobName", "J sRGB", "-chartImage", "chart-srgb.tif", "-outputName", "T3"}, [&](QQuickWindow* window) {
        const AfterTheResult user{window};
        first = user.sliderOfTheQualityView();
        if (user.profileAgain()) second = user.sliderOfTheQualityView();
    });
    EXPECT_DOUBLE_EQ(first, 0.5);
    EXPECT_DOUBLE_EQ(second, 0.5);
}

// The 16-bit RGB TIFF at from with every sample times factor, held at the top of the scale, as a
// shot that much brighter holds it, written to to (replacing it).
bool brighterShot(const QString& from, const QString& to, double factor)
{
    TIFF* in = TIFFOpen(QFile::encodeName(from).constData(), "r");
    if (!in) return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
    std::vector<std::vector<uint16_t>> rows(height, std::vector<uint16_t>(size_t(width) * samples));
    bool ok = bits == 16 && samples == 3;
    for (uint32_t y = 0; ok && y < height; ++y) ok = TIFFReadScanline(in, rows[y].data(), y) >= 0;
    TIFFClose(in);
    if (!ok) return false;
    QFile::remove(to);
    TIFF* out = TIFFOpen(QFile::encodeName(to).constData(), "w");
    if (!out) return false;
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    for (uint32_t y = 0; ok && y < height; ++y) {
        for (uint16_t& v : rows[y]) v = uint16_t(std::min(65535.0, std::round(v * factor)));
        ok = TIFFWriteScanline(out, rows[y].data(), y) >= 0;
    }
    TIFFClose(out);
    return ok;
}

// An ICC job from a TIFF shot too bright, the grid kept where it was placed on the shot well
// exposed: at the top of the image's scale a patch is clipped as a raw shot's patch is at its
// white level. Three times too bright, too few patches stay below the top: no profile is written,
// and the result says the shot is overexposed, not that the grid or the reference is wrong. A
// little too bright (the four lightest patches at the top), the profile is written and judged on
// the patches that are not clipped; the quality view and the result say how many are, and the
// result names the shot, not the grid or the reference.
TEST_F(EndToEnd, AnOverexposedShotForAnIccProfileIsToldAsSuch)
{
    writeJobAndCharts("J bright");
    if (HasFatalFailure()) return;
    const QString profiles =
        QFileInfo(run({"-jobName", "J bright", "-chartImage", "chart.tif", "-outputName", "T bright placed"}).profilePath)
            .absolutePath();
    const QString shot = mFolder + "/chart.tif", kept = mFolder + "/well exposed.tif";
    ASSERT_TRUE(QFile::copy(shot, kept));
    // The factor that brings exactly four patches' largest sample to the top of the scale.
    std::vector<double> tops;
    for (int j = 0; j < mChart.count; ++j)
        tops.push_back(std::max({mChart.colors[j].device[0], mChart.colors[j].device[1], mChart.colors[j].device[2]}));
    std::sort(tops.begin(), tops.end(), std::greater<double>());
    const double fourAtTop = std::sqrt(255.0 / tops[3] * 255.0 / tops[4]);
    const struct
    {
        double factor;
        const char* name;
        bool refused;
    } cases[] = {{3.0, "T three times", true}, {fourAtTop, "T four at the top", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(brighterShot(kept, shot, c.factor));
        vx_EndToEnd r;
        r.arguments = QStringList{"-jobName", "J bright", "-chartImage", "chart.tif", "-outputName", c.name};
        QString note;
        r.afterResult = [&](QQuickWindow* window) {
            vx_toQualityView(r, window);
            if (CppImageWidget* item = vexaSingleton.chartItem()) note = item->property("clippedNote").toString();
        };
        EXPECT_TRUE(QDir::setCurrent(mFolder));
        vx_runEndToEnd(r);
        std::printf("%s: \"%s\" | \"%s\" | \"%s\"; beside the figures \"%s\"\n", c.name, qPrintable(r.failure),
                    qPrintable(r.resultTitle), qPrintable(r.resultMessage), qPrintable(note));
        const QString icc = profiles + "/" + c.name + ".icc";
        for (const QString& words : {r.failure, r.resultMessage}) {
            EXPECT_FALSE(words.contains("grid may not lie")) << words.toStdString();
            EXPECT_FALSE(words.contains("reference data")) << words.toStdString();
        }
        if (c.refused) {
            EXPECT_TRUE(r.failure.contains("No profile written: The chart cannot be measured: the shot is "
                                           "overexposed. Too few of the chart's patches, or none of its greys, stay "
                                           "below the top of the image's scale. No profile was written."))
                << r.failure.toStdString();
            EXPECT_TRUE(r.profilePath.isEmpty()) << r.profilePath.toStdString();
            EXPECT_FALSE(QFileInfo::exists(icc)) << "no profile written";
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.failure.toStdString();
        EXPECT_EQ(r.profilePath, icc);
        EXPECT_NE(r.resultTitle, "Profile unusable");
        EXPECT_TRUE(r.resultMessage.contains("4 of the chart's patches are clipped in the shot: they reach the top of "
                                             "the image's scale"))
            << r.resultMessage.toStdString();
        EXPECT_TRUE(r.resultMessage.contains("A shot exposed a little less gives the profile every patch."))
            << r.resultMessage.toStdString();
        EXPECT_EQ(note, "4 of the chart's patches are clipped");
        EXPECT_TRUE(QFileInfo::exists(r.profilePath)) << r.profilePath.toStdString();
    }
}

// The same shot three times too bright in German: the refusal names the overexposed shot and the
// top of the image's scale in German words, and no profile is written. The program takes its
// language once per process: it runs in a child.
TEST_F(EndToEnd, AnOverexposedShotForAnIccProfileIsToldInGerman)
{
    runOwnCase("EndToEnd.DISABLED_OverexposedIccShotInGerman");
}

TEST_F(EndToEnd, DISABLED_OverexposedIccShotInGerman)
{
    {
        ProgramPaths paths;
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    }
    writeJobAndCharts("J hell");
    if (HasFatalFailure()) return;
    vx_EndToEnd placing;
    placing.arguments = QStringList{"-jobName", "J hell", "-chartImage", "chart.tif", "-outputName", "T hell gesetzt"};
    EXPECT_TRUE(QDir::setCurrent(mFolder));
    vx_runEndToEnd(placing);
    ASSERT_TRUE(placing.ok()) << placing.failure.toStdString();
    const QString shot = mFolder + "/chart.tif", kept = mFolder + "/gut belichtet.tif";
    ASSERT_TRUE(QFile::copy(shot, kept));
    ASSERT_TRUE(brighterShot(kept, shot, 3.0));
    vx_EndToEnd r;
    r.arguments = QStringList{"-jobName", "J hell", "-chartImage", "chart.tif", "-outputName", "T dreifach"};
    r.onPage = [](const QString& page, QQuickWindow*) {
        if (page == "progress" && qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) QTest::qWait(3000);
    };
    EXPECT_TRUE(QDir::setCurrent(mFolder));
    vx_runEndToEnd(r);
    std::printf("three times too bright, in German: \"%s\"\n", qPrintable(r.failure));
    EXPECT_TRUE(r.failure.contains(QString::fromUtf8(
        "Kein Profil geschrieben: Das Target kann nicht gemessen werden: Die Aufnahme ist überbelichtet. Zu wenige "
        "Felder des Targets, oder keines seiner grauen Felder, bleiben unter dem oberen Ende der Skala des Bildes.")))
        << r.failure.toStdString();
    EXPECT_FALSE(r.failure.contains("Raster")) << r.failure.toStdString();
    EXPECT_TRUE(r.profilePath.isEmpty()) << r.profilePath.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(placing.profilePath).absolutePath() + "/T dreifach.icc"));
}

// The text of a DCP's private block that follows its name ("wofl": the job) up to its zero byte.
QByteArray dcpPrivateText(const QByteArray& dcp, const char* name)
{
    const QByteArray key = QByteArray(name) + '\0';
    const int at = dcp.indexOf(QByteArray("Quellmarke") + '\0');
    const int from = at < 0 ? -1 : dcp.indexOf(key, at);
    if (from < 0) return QByteArray();
    const int end = dcp.indexOf('\0', from + key.size());
    return dcp.mid(from + key.size(), end < 0 ? -1 : end - from - key.size());
}

// A camera profile of two shots (the job's one chart twice), with the run's own profile type and
// formula: the profile records the settings the run took, and the report names the profile file
// as written (not the name field, typed into while hidden), its kind, both shots and the target
// whose values it shows. VX_REPORT_PDF names a file that keeps the report.
TEST_F(EndToEnd, TwoShotCameraProfileRecordsItsRunAndItsReportTheProfile)
{
    writeJobAndCharts("J2");
    if (HasFatalFailure()) return;
    {
        ProgramPaths paths;
        const QString jobs = vx_Application::jobsDirPath();
        QByteArray job = vxReadFile(jobs + "/J2.xml");
        ASSERT_TRUE(job.contains("<targetdescription>\n")) << job.left(2000).toStdString();
        job.replace("<targetdescription>\n", "<targetdescription>\n\t\t\t<targetMultiplicity>2</targetMultiplicity>\n");
        ASSERT_FALSE(vxWriteFile(jobs + "/J2.xml", job).isEmpty());
    }
    vx_EndToEnd two;
    two.moreShots = QStringList{mFolder + "/chart-dcp.txt"};
    // the run's own settings, as its expert page hands them over (for this run only)
    two.onPage = [](const QString& page, QQuickWindow*) {
        if (page != "runSettings" && page != "grid") return;
        vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
        vexaSingleton.expertParamChanged("profileOptimization", QString::fromUtf8("\u0394E 94"), true);
    };
    vx_ReportRecord record;
    QString fieldBefore, fieldAfter, reportText;
    two.afterResult = [&](QQuickWindow* window) {
        QQuickItem* root = window->contentItem();
        QQuickItem* result = shownItem(root, "alertInformation");
        ASSERT_NE(result, nullptr);
        if (qEnvironmentVariableIsSet("VX_RESULT_SHOT")) window->grabWindow().save(qEnvironmentVariable("VX_RESULT_SHOT"));
        QQuickItem* ok = findItem(result, "button_ok");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        CppImageWidget* item = vexaSingleton.chartItem();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownItem(root, "qaBottomBar") && !item->reportRecord().patches.isEmpty(); },
                                    kVxWaitMs));
        QQuickItem* field = findItem(root, "profileNameField");
        ASSERT_NE(field, nullptr);
        fieldBefore = field->property("text").toString();
        // typed on the quality view
        for (char c : {'X', 'Y', 'Z'}) QTest::keyClick(window, c);
        QTest::qWait(kVxQuietMs);
        fieldAfter = field->property("text").toString();
        record = item->reportRecord();
        vx_Report report;
        report.setRecord(record);
        const QString pdf = qEnvironmentVariableIsSet("VX_REPORT_PDF") ? qEnvironmentVariable("VX_REPORT_PDF")
                                                                       : mFolder + "/report.pdf";
        QString error;
        ASSERT_TRUE(report.save(pdf, &error)) << error.toStdString();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        if (text.waitForFinished(kVxWaitMs)) reportText = QString::fromUtf8(text.readAllStandardOutput());
    };
    const vx_EndToEnd dcp = run({"-jobName", "J2", "-chartImage", "chart-dcp.txt", "-outputName", "T3"}, two);
    ASSERT_TRUE(dcp.profilePath.endsWith("/T3.dcp")) << dcp.profilePath.toStdString();
    EXPECT_TRUE(dcp.steps.join(",").contains("shot of target 2 dropped")) << dcp.steps.join(", ").toStdString();

    const QByteArray job = dcpPrivateText(vxReadFile(dcp.profilePath), "wofl");
    EXPECT_TRUE(job.contains("<ExpertProfileTypeCamera>Photography</ExpertProfileTypeCamera>")) << job.toStdString();
    EXPECT_TRUE(job.contains(QString::fromUtf8("<ExpertProfileOptimization>\u0394E 94</ExpertProfileOptimization>").toUtf8()));

    EXPECT_EQ(fieldAfter, fieldBefore);
    EXPECT_EQ(record.profileName, "T3.dcp");
    EXPECT_EQ(record.profileType, "DNG");
    EXPECT_EQ(record.targetFileNames, (QStringList{"chart-dcp.txt", "chart-dcp.txt"}));
    EXPECT_EQ(record.targetCount, 2);
    if (reportText.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(reportText.contains("T3.dcp")) << reportText.toStdString();
    EXPECT_TRUE(reportText.contains("DNG camera profile (DCP)"));
    EXPECT_TRUE(reportText.contains(QString("Values of target %1 of 2").arg(record.shownTarget + 1)));
}

// ./run.sh --sample (the program vexa5-sample-run) for a user who has made a profile "Sample"
// before: the run is a first start in a private home folder of its own and writes its profile
// there; the user's home folder stays as it was, down to the caches.
TEST(SampleRun, RunsInAPrivateHomeAndLeavesTheUsersFilesAlone)
{
    const QString sandbox = QString::fromStdString(vxTestSandbox());
    const QString home = sandbox + "/user home";
    const QString userProfile = home + "/.local/share/icc/Quellmarke Profiles/Camera Profiles/Sample.icc";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userProfile).absolutePath()));
    ASSERT_FALSE(vxWriteFile(userProfile, "the user's own profile").isEmpty());
    ASSERT_TRUE(QDir().mkpath(home + "/.config"));
    const QStringList before = checksums(home);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env.remove(name);
    env.insert("TMPDIR", sandbox + "/tmp");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral(VX_SAMPLE_RUN), QStringList());
    ASSERT_TRUE(run.waitForFinished(kVxChildMs)) << "vexa5-sample-run did not end";
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    std::printf("%s", qPrintable(out));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    EXPECT_EQ(checksums(home).join("\n").toStdString(), before.join("\n").toStdString());
    // the last line names the profile and the private home folder it lies in
    const QRegularExpressionMatch named =
        QRegularExpression("the profile is (/.+/Sample\\.icc) \\(in the run's private home folder (/[^;]+);").match(out);
    ASSERT_TRUE(named.hasMatch()) << out.toStdString();
    const QString profile = named.captured(1), privateHome = named.captured(2);
    EXPECT_TRUE(privateHome.startsWith(sandbox + "/tmp/vexa5-sample-")) << privateHome.toStdString();
    EXPECT_TRUE(profile.startsWith(privateHome + "/")) << profile.toStdString();
    expectLittleCMSReads(readBytes(profile.toStdString()), {"desc", "wtpt"});

    // The mean it tells is the figure the user is shown: the quality view's of the same run, here
    // driven in this process on a first start of its own, not the fit's own figure.
    const QRegularExpressionMatch told = QRegularExpression("mean delta E ([0-9]+\\.[0-9]{2}),").match(out);
    ASSERT_TRUE(told.hasMatch()) << out.toStdString();
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox + "/sample in this process"));
    vx_EndToEnd same;
    QString shown;
    {
        ProgramPaths paths;
        same.arguments = vx_sampleRunArguments();
        for (const char* key : {"disabledJobsList", "autoJobsList", "fixedJobsList", "sortingJobsAuto", "sampleJobPending"})
            vx_Settings::instance()->remove(QLatin1String(key));
    }
    // the view's record: what its table shows and its report prints
    same.afterResult = [&](QQuickWindow* window) {
        vx_toQualityView(same, window);
        if (CppImageWidget* item = vexaSingleton.chartItem()) shown = QString::number(item->reportRecord().deltaEAll.average, 'f', 2);
    };
    vx_runEndToEnd(same);
    qputenv("XDG_DATA_HOME", dataHome);
    ASSERT_TRUE(same.ok()) << same.failure.toStdString() << "\nsteps: " << same.steps.join(", ").toStdString();
    EXPECT_EQ(told.captured(1), shown);
    std::printf("sample run told %s; quality view %s, computation %.2f\n", qPrintable(told.captured(1)),
                qPrintable(shown), same.reportedMean);
}

} // namespace
