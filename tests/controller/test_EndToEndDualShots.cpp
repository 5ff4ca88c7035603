// The whole program (EndToEnd.h) on a dual-light job (D65 + Std. Illuminant A) of Photography
// profiles from raw shots of the simulated camera (CameraProfileRuns.h), one shot clipped past
// measuring (its white 3.2 times the raw white level, more than a third of the patches clipped),
// the other measurable though 0.85 EV over, its white clipped: the run names the shot past
// measuring, in either order and in German, and writes no profile where the raw converter looks.
// And a dual-light job of Art Repro profiles, whose tone curve holds one exposure for both lights,
// its shot under A a stop darker: the result names that shot and how far apart the two lie.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CameraProfileRuns.h"
#include "CppImageWidget.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "vexaQt.h"
#include "vx_test_env.h"

using namespace camruns;

namespace {

const char* const kDualLights[2] = {"D65", "Std. Illuminant A"};

// The shot under the light of the job's target index with its white's largest raw value at white
// (1 the raw white level), as the raw file holds it.
simcam::Shot heldDualShot(const simcam::Chart& chart, int index, double white)
{
    return heldAtWhite(shotWithWhiteAt(chart, index == 0 ? kIlluminantD65 : kIlluminantA, white));
}

// Runs the dual-light Photography job whose shot of index past cannot be measured, the other
// measurable, until the program stops at its result; profiles: the folder where the run writes
// camera profiles, where the raw converter finds them.
void runJob(const simcam::Chart& chart, int past, const QString& job, vx_EndToEnd& run, QString& profiles)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/dual past measuring";
    QDir().mkpath(folder);
    DualShots d{{}, past};
    for (int i = 0; i < 2; ++i) d.shots[i] = heldDualShot(chart, i, i == past ? 3.2 : std::exp2(0.85));
    ASSERT_GT(clippedIn(d.shots[past]), 8) << "more than a third of the patches clipped";
    ASSERT_LT(clippedIn(d.shots[1 - past]), 8) << "the other shot can be measured";
    auto arrange = [&](vx_EndToEnd& r, const QString& output) {
        r.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                  QStringLiteral("-outputName"), output};
        r.moreShots = QStringList{folder + "/" + job + " A.dng"};
        r.onPage = [](const QString& page, QQuickWindow*) {
            if (page != "runSettings" && page != "grid") return;
            vexaSingleton.expertParamChanged("profileTypeCamera", "Photography", true);
        };
    };
    {
        // The grids placed on well exposed shots in the same files: where the chart is found, the
        // program keeps its grid beside the shot, and places it so on the shot past measuring,
        // where the chart is not found.
        const DualShots placing{{heldDualShot(chart, 0, 0.8), heldDualShot(chart, 1, 0.8)}, past};
        ASSERT_TRUE(writeDualJob(chart, placing, job, folder));
        vx_EndToEnd first;
        arrange(first, job + " placed");
        first.afterResult = [](QQuickWindow* window) {
            CppImageWidget* item = nullptr;
            ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        };
        EXPECT_TRUE(QDir::setCurrent(folder));
        vx_runEndToEnd(first);
        ASSERT_TRUE(first.ok()) << first.failure.toStdString() << "\nsteps: " << first.steps.join(", ").toStdString();
        profiles = QFileInfo(first.profilePath).absolutePath();
        CameraProfilePaths paths;
        ASSERT_TRUE(QFile::remove(vx_Application::jobsDirPath() + "/" + job + ".xml"));
    }
    ASSERT_TRUE(writeDualJob(chart, d, job, folder));
    arrange(run, job);
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    std::printf("dual, past measuring under %s: %s\n", kDualLights[past], qPrintable(run.failure));
}

} // namespace

// Either shot past measuring, the other measurable: the run refuses, names the shot past measuring
// and only that one, says that no profile was written, and none reaches the raw converter's folder.
TEST(EndToEndDualShots, AShotPastMeasuringIsNamedAndGivesNoProfile)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    for (const int past : {1, 0}) {
        SCOPED_TRACE(std::string("past measuring under ") + kDualLights[past]);
        const QString job = QStringLiteral("Dual past measuring %1").arg(past == 0 ? "D65" : "A");
        vx_EndToEnd run;
        QString profiles;
        ASSERT_NO_FATAL_FAILURE(runJob(chart, past, job, run, profiles));
        // The driver stops at the first alert, which may come before it saw the progress page.
        EXPECT_TRUE(run.failure.contains(
            QStringLiteral(": No profile written: The chart cannot be measured in the shot under %1: it is overexposed.")
                .arg(kDualLights[past])))
            << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
        EXPECT_FALSE(run.failure.contains(QStringLiteral("under %1").arg(kDualLights[1 - past])))
            << run.failure.toStdString();
        EXPECT_TRUE(run.failure.contains("No profile was written.")) << run.failure.toStdString();
        EXPECT_TRUE(run.profilePath.isEmpty()) << run.profilePath.toStdString();
        ASSERT_FALSE(profiles.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(profiles + "/" + job + ".dcp")) << "no profile where the converter looks";
    }
}

// The same in German, the shot under D65 past measuring: the refusal names it in German words. The
// program takes its language once per process: it runs in a child of its own.
TEST(EndToEndDualShots, AShotPastMeasuringIsNamedInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndDualShotsChild.DISABLED_PastMeasuringInGerman");
}

TEST(EndToEndDualShotsChild, DISABLED_PastMeasuringInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    vx_EndToEnd run;
    QString profiles;
    const QString job = QStringLiteral("Dual nicht messbar D65");
    ASSERT_NO_FATAL_FAILURE(runJob(chart, 0, job, run, profiles));
    EXPECT_TRUE(run.failure.contains(QString::fromUtf8(
        ": Kein Profil geschrieben: Das Target kann in der Aufnahme unter D65 nicht gemessen werden: Sie ist "
        "überbelichtet.")))
        << run.failure.toStdString();
    EXPECT_FALSE(run.failure.contains("Std. Illuminant A")) << run.failure.toStdString();
    EXPECT_TRUE(run.failure.contains("Es wurde kein Profil geschrieben.")) << run.failure.toStdString();
    EXPECT_FALSE(QFileInfo::exists(profiles + "/" + job + ".dcp")) << "no profile where the converter looks";
}

namespace {

// What a dual-light Art Repro run leaves: its result (title, words, the mark's picture) and the
// quality view's mark of each shot (viewMarkOf).
struct DualResult
{
    vx_EndToEnd run;
    QString mark;
    QString shotMark[2];
};

// Runs the dual-light Art Repro job of camera profiles whose shot under A has its white at aWhite of
// the raw white level, the one under D65 at 0.8, to the quality view; each shot chosen there in
// turn (pictures of the result and of each shot's view where VX_QUALITY_VIEW_SHOTS names a folder).
void runArtReproPair(const simcam::Chart& chart, double aWhite, const QString& job, DualResult& out)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/dual art repro";
    QDir().mkpath(folder);
    const DualShots d{{heldDualShot(chart, 0, 0.8), heldDualShot(chart, 1, aWhite)}, -1};
    ASSERT_TRUE(writeDualJob(chart, d, job, folder));
    const auto picture = [job](QQuickWindow* window, const QString& name) {
        if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
        QTest::qWait(1000);
        window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + job + " " + name + ".png");
    };
    vx_EndToEnd& run = out.run;
    run.arguments = QStringList{QStringLiteral("-jobName"), job, QStringLiteral("-chartImage"), job + ".dng",
                                QStringLiteral("-outputName"), job};
    run.moreShots = QStringList{folder + "/" + job + " A.dng"};
    run.onPage = [](const QString& page, QQuickWindow*) {
        if (page != "runSettings" && page != "grid") return;
        vexaSingleton.expertParamChanged("profileTypeCamera", "Art Repro / Archival", true);
    };
    run.afterResult = [&out, picture, job](QQuickWindow* window) {
        out.mark = resultMarkOf(window);
        picture(window, "result");
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        for (const int target : {1, 0}) {
            showTarget(window, target, QStringLiteral("%1 view of the shot under %2").arg(job, kDualLights[target]));
            out.shotMark[target] = viewMarkOf(item);
        }
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    std::printf("%s: \"%s\" (%s): %s%s; the view's marks: D65 %s, A %s\n", qPrintable(job),
                qPrintable(run.resultTitle), qPrintable(out.mark), qPrintable(run.resultMessage),
                qPrintable(run.failure), qPrintable(out.shotMark[0]), qPrintable(out.shotMark[1]));
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
}

} // namespace

// A dual-light job of Art Repro camera profiles, whose own tone curve holds one exposure for both
// lights as a fixed repro set-up does, its shot under A a stop darker than the one under D65: the
// result names that shot and how far apart the two lie, and what mends it, never the grid or the
// reference, and the quality view's red mark is on the shot under A, the one under D65 marked as
// spoiled by another. The same pair at one exposure is named nothing of it.
TEST(EndToEndDualShots, AnArtReproPairAtOtherExposuresNamesTheShot)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    DualResult apart;
    ASSERT_NO_FATAL_FAILURE(runArtReproPair(chart, 0.4, QStringLiteral("Dual art repro A darker"), apart));
    const QString& words = apart.run.resultMessage;
    EXPECT_NE(apart.run.resultTitle, "Successfully completed");
    EXPECT_FALSE(apart.mark.endsWith("icon-selected2x.png")) << apart.mark.toStdString();
    const QRegularExpression named(
        "The shot under Std\\. Illuminant A is (\\d\\.\\d\\d) EV darker than the one under D65: this profile's own "
        "tone curve holds one exposure for both lights");
    const QRegularExpressionMatch m = named.match(words);
    ASSERT_TRUE(m.hasMatch()) << words.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 1.0, 0.1);
    EXPECT_TRUE(words.contains("Shoot both lights at one exposure, or choose Photography or Repro+"))
        << words.toStdString();
    EXPECT_FALSE(words.contains("grid")) << words.toStdString();
    EXPECT_EQ(apart.shotMark[1], "red") << "the red mark on the shot under A";
    EXPECT_NE(apart.shotMark[0], "red") << "no red mark on the shot under D65";

    DualResult together;
    ASSERT_NO_FATAL_FAILURE(runArtReproPair(chart, 0.8, QStringLiteral("Dual art repro one exposure"), together));
    EXPECT_FALSE(together.run.resultMessage.contains(" EV ")) << together.run.resultMessage.toStdString();
    EXPECT_EQ(together.shotMark[0], "green");
    EXPECT_EQ(together.shotMark[1], "green");
}

// The same pair a stop apart in German. The program takes its language once per process: it runs in
// a child of its own.
TEST(EndToEndDualShots, AnArtReproPairAtOtherExposuresIsNamedInGerman)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    runOwnCase("EndToEndDualShotsChild.DISABLED_ArtReproPairInGerman");
}

TEST(EndToEndDualShotsChild, DISABLED_ArtReproPairInGerman)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    chooseGermanInterface();
    DualResult apart;
    ASSERT_NO_FATAL_FAILURE(runArtReproPair(chart, 0.4, QStringLiteral("Dual Art Repro A dunkler"), apart));
    EXPECT_TRUE(apart.run.resultMessage.contains(QRegularExpression(QString::fromUtf8(
        "Die Aufnahme unter Std\\. Illuminant A ist \\d,\\d\\d LW dunkler als die unter D65: Die eigene Tonwertkurve "
        "dieses Profils hält eine Belichtung für beide Lichter fest"))))
        << apart.run.resultMessage.toStdString();
    EXPECT_FALSE(apart.run.resultMessage.contains("Raster")) << apart.run.resultMessage.toStdString();
}
