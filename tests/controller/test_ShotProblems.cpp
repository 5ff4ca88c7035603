// What the user sees through the window when a shot cannot be used: a shot with no chart in it
// (the warning, the grid shown as not placed, START PROFILING refused until a corner is moved)
// and a file that does not load (an alert on the job overview naming the file and the reason, no
// shot counted). Screenshots of each state are kept beside the test program's working folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CppImageWidget.h"
#include "PatchGrid.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

namespace {

QQuickItem* shown(const char* name)
{
    QQuickWindow* w = mainWindow();
    return w ? shownItem(w->contentItem(), QLatin1String(name)) : nullptr;
}

void click(QQuickItem* item)
{
    ASSERT_NE(item, nullptr);
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, at);
}

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }

// The text of the shown alert of that kind ("Warning", "Critical"): its title and message.
QString alertText(const char* kind)
{
    QQuickItem* alert = shown(QByteArray("alert").append(kind).constData());
    if (!alert) return QString();
    return findItem(alert, "title")->property("text").toString() + "|" +
           findItem(alert, "message")->property("text").toString();
}

// A grab of the window, kept for a look; an empty or blank grab fails.
void screenshot(const QString& name)
{
    QQuickWindow* w = mainWindow();
    ASSERT_NE(w, nullptr);
    const QImage shot = w->grabWindow();
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    // the folder the test was started in: the program works in its private folder, which goes
    const QString dir = vexaSingleton.startFolder() + "/shot-problem-screens";
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/" + name + ".png"));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 5)
        for (int x = 0; x < shot.width(); x += 5) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 12) << name.toStdString();
}

// The program started with the arguments after its name on a first start (the sample job is
// installed); script runs once the event loop runs and the program quits when it returns.
int runFirstStart(std::vector<std::string> arguments, const std::function<void()>& script)
{
    prepareFirstStart("shot-problems");
    return runQuickProgram(std::move(arguments), script);
}

// The user drags the top left corner of the chart item's grid by offset.
void dragFirstCorner(const QPoint& offset)
{
    auto* chart = qobject_cast<CppImageWidget*>(shown("chartItem"));
    ASSERT_NE(chart, nullptr);
    PatchGrid* grid = chart->boundJob()->patchGrid();
    const QPoint corner = chart->mapToScene(chart->overlay()->visiblePos(grid->pos(0))).toPoint();
    QWindow* window = chart->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(window, corner + offset);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, corner + offset);
}

// A folder whose "xdg-open" fails as it does when no program takes the file; PATH leads with it.
void failingOpenerFirstOnPath()
{
    const QString bin = QString::fromStdString(vxTestSandbox()) + "/failing opener";
    QDir().mkpath(bin);
    QFile script(bin + "/xdg-open");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
}

TEST(ShotProblems, AShotWithoutAChartAndFilesThatDoNotLoad)
{
    const QString folder = QString::fromStdString(vxTestSandbox());
    // a smooth surface and nothing on it
    const QString blank = vx_writeRgb16Tiff(folder + "/no chart here.tif", 900, 600, [](uint32_t x, uint32_t y, int c) {
        return uint16_t(18000 + 20 * x + 15 * y + 6000 * c);
    });
    ASSERT_FALSE(blank.isEmpty());
    QFile whole(blank);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = vxWriteFile(folder + "/cut short.tif", whole.readAll().left(2000));
    QByteArray noise(3000, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 253);
    const QString random = vxWriteFile(folder + "/random.tif", noise);

    QString notFoundAlert, refusedAlert, cutAlert, randomAlert;
    bool hintBefore = false, hintAfterDrag = true, progressShown = false;
    int shotsAfterFailures = -1;
    const int rc = runFirstStart({"-jobName", cSampleJobName, "-chartImage", blank.toStdString()}, [&] {
        ASSERT_TRUE(waitFor([] { return shown("intro") || shown("frontPage"); }));
        if (shown("intro")) click(shown("skipIntro"));
        // the shot loads, the grid page comes with the warning
        ASSERT_TRUE(waitFor([] { return shown("startProfilingButton") && shown("alertWarning"); }));
        notFoundAlert = alertText("Warning");
        hintBefore = shown("gridNotPlacedHint") != nullptr;
        screenshot("chart-not-found-alert");
        click(findItem(shown("alertWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([] { return !shown("alertWarning"); }));
        screenshot("grid-not-placed");

        // START PROFILING is refused with its reason, on the grid page
        for (int press = 0; press < 2 && !shown("alertWarning"); ++press) {
            click(shown("startProfilingButton"));
            waitFor([] { return shown("alertWarning") || shown("profilingExpertView"); });
        }
        refusedAlert = alertText("Warning");
        progressShown = shown("profilingProgress") != nullptr;
        screenshot("start-refused");
        click(findItem(shown("alertWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([] { return !shown("alertWarning"); }));
        if (shown("profilingExpertView")) click(shown("gridBackButton"));
        ASSERT_TRUE(waitFor([] { return shown("chartItem") != nullptr; }));

        // the user drags the top left corner of the grid
        dragFirstCorner(QPoint(20, 15));
        if (::testing::Test::HasFatalFailure()) return;
        waitFor([] { return !shown("gridNotPlacedHint"); });
        hintAfterDrag = shown("gridNotPlacedHint") != nullptr;
        screenshot("grid-placed-by-the-user");

        // back on the overview, a cut-short TIFF and random bytes are dropped on the job
        click(shown("gridBackButton"));
        ASSERT_TRUE(waitFor([] { return shown("frontPage") != nullptr; }));
        vexaSingleton.dropShot(QUrl::fromLocalFile(cut).toString());
        ASSERT_TRUE(waitFor([] { return shown("alertCritical") != nullptr; }));
        cutAlert = alertText("Critical");
        screenshot("shot-not-loaded");
        click(findItem(shown("alertCritical"), "button_ok"));
        ASSERT_TRUE(waitFor([] { return !shown("alertCritical"); }));
        vexaSingleton.dropShot(QUrl::fromLocalFile(random).toString());
        ASSERT_TRUE(waitFor([] { return shown("alertCritical") != nullptr; }));
        randomAlert = alertText("Critical");
        vx_Job* job = vexaSingleton.jobInUse();
        shotsAfterFailures = job->mTargets.mTargetInfos.first()->mShots.size();
        click(findItem(shown("alertCritical"), "button_ok"));
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(notFoundAlert, "Chart not found|The chart was not found automatically. Drag the grid's corners onto the "
                             "chart's corner patches.");
    EXPECT_TRUE(hintBefore);
    EXPECT_EQ(refusedAlert, "Grid not placed|The grid has not been placed on the chart. Drag the grid's corners onto "
                            "the chart's corner patches, then start profiling again.");
    EXPECT_FALSE(progressShown);
    EXPECT_FALSE(hintAfterDrag);
    EXPECT_EQ(cutAlert, "Shot not loaded|The shot 'cut short.tif' could not be loaded: truncated.");
    EXPECT_EQ(randomAlert, "Shot not loaded|The shot 'random.tif' could not be loaded: not a TIFF.");
    EXPECT_EQ(shotsAfterFailures, 0);
}

// A grid the user placed on a shot without a chart makes a profile far from the chart's reference:
// it is written, and the result says that it is of no use and why, without the success mark.
TEST(ShotProblems, AProfileOfAGridBesideTheChartIsNoSuccess)
{
    const QString folder = QString::fromStdString(vxTestSandbox());
    // a sky: smooth blues and whites, nothing of a chart
    const QString sky = vx_writeRgb16Tiff(folder + "/clouds.tif", 900, 600, [](uint32_t x, uint32_t y, int c) {
        const double cloud = 0.5 + 0.5 * std::sin(x / 37.0) * std::cos(y / 23.0);
        const double blue[3] = {0.35, 0.55, 0.9};
        return uint16_t(65535 * (cloud * 0.9 + (1 - cloud) * blue[c]) * 0.8);
    });
    ASSERT_FALSE(sky.isEmpty());
    QString title, message, folderAlert, qualityView;
    double reportAverage = -1;
    bool successMark = true;
    const int rc = runFirstStart({"-jobName", cSampleJobName, "-chartImage", sky.toStdString()}, [&] {
        ASSERT_TRUE(waitFor([] { return shown("intro") || shown("frontPage"); }));
        if (shown("intro")) click(shown("skipIntro"));
        ASSERT_TRUE(waitFor([] { return shown("startProfilingButton") && shown("alertWarning"); }));
        click(findItem(shown("alertWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([] { return !shown("alertWarning"); }));

        // the user drags one corner of the grid a little: it counts as placed
        dragFirstCorner(QPoint(30, 0));
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([] { return !shown("gridNotPlacedHint"); }));

        // START PROFILING (after the run's settings) until the result comes
        for (int press = 0; press < 3 && !shown("profilingProgress"); ++press) {
            click(shown("startProfilingButton"));
            waitFor([] { return shown("profilingProgress") || shown("profilingExpertView") || shown("alertJobExists"); });
            if (shown("alertJobExists")) click(findItem(shown("alertJobExists"), "button_ok"));
        }
        ASSERT_TRUE(waitFor([] { return shown("alertInformation") != nullptr; }));
        QQuickItem* result = shown("alertInformation");
        title = findItem(result, "title")->property("text").toString();
        message = findItem(result, "message")->property("text").toString();
        successMark = findItem(result, "mark")->property("source").toString().contains("selected2x");
        screenshot("unusable-profile");
        click(findItem(result, "button_ok"));
        ASSERT_TRUE(waitFor([] { return shown("qaStartButton") != nullptr; }));
        screenshot("unusable-profile-quality-view");
        // the figures the quality view and the report show of the profile
        if (auto* chart = qobject_cast<CppImageWidget*>(shown("chartItem"))) {
            qualityView = chart->property("deltaEStatistics").toString();
            reportAverage = chart->overlay()->reportRecord().deltaEAll.average;
        }

        // the folder button beside the profile's name, on a desktop that cannot show the folder
        const QByteArray path = qgetenv("PATH");
        failingOpenerFirstOnPath();
        click(shown("showInFinderButton"));
        const bool told = waitFor([] { return shown("alertWarning") != nullptr; });
        qputenv("PATH", path);
        ASSERT_TRUE(told);
        folderAlert = alertText("Warning");
        screenshot("folder-not-shown");
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(title, "Profile unusable");
    EXPECT_TRUE(message.startsWith("A mean \u0394E 2000 of ")) << message.toStdString();
    EXPECT_TRUE(message.contains(" from the chart's reference, where a usable profile stays below 10: the grid may not "
                                 "lie on the chart, or the reference data may not belong to it. The profile 'Sample"))
        << message.toStdString();
    EXPECT_FALSE(successMark);
    const QString written = message.section("was written to the folder '", 1).chopped(2);
    EXPECT_EQ(folderAlert, "Folder not shown|The desktop could not show the folder that holds '" + written +
                               "/Sample.icc': no file manager answered.");
    // the figure said is far beyond the limit
    const QString figure = message.section(" of ", 1, 1).section(' ', 0, 0);
    EXPECT_GT(figure.toDouble(), 10.0) << message.toStdString();
    // and it is the mean the quality view shows ("10%/mean/90% ΔE: a / mean / b") and the report's
    // average, to its one decimal
    EXPECT_EQ(qualityView.section(" / ", 1, 1), figure) << qualityView.toStdString();
    EXPECT_EQ(QString::number(reportAverage, 'f', 1), figure);
}

} // namespace
