// The whole program (EndToEnd.h) on a dual-light job (D65 + Std. Illuminant A) of Photography
// profiles from raw shots of the simulated camera (CameraProfileRuns.h), one shot clipped past
// measuring (its white 3.2 times the raw white level, more than a third of the patches clipped),
// the other measurable though 0.85 EV over, its white clipped: the run names the shot past
// measuring, in either order and in German, and writes no profile where the raw converter looks.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CameraProfileRuns.h"
#include "CppImageWidget.h"
#include "OwnCase.h"
#include "vexaQt.h"
#include "vx_test_env.h"

using namespace camruns;

namespace {

const char* const kDualLights[2] = {"D65", "Std. Illuminant A"};

// The shot under the light of the job's target index with its white's largest raw value at white
// (1 the raw white level), as the raw file holds it.
simcam::Shot heldDualShot(const simcam::Chart& chart, int index, double white)
{
    const IlluminantIndex light = index == 0 ? kIlluminantD65 : kIlluminantA;
    const simcam::Vec w = chart.shoot(light, 1.0).camera[18];
    simcam::Shot shot = chart.shoot(light, white / std::max({w[0], w[1], w[2]}));
    for (simcam::Vec& v : shot.camera)
        for (double& x : v) x = std::min(x, 1.0);
    return shot;
}

int clippedInShot(const simcam::Shot& shot)
{
    int n = 0;
    for (const simcam::Vec& v : shot.camera) n += std::max({v[0], v[1], v[2]}) >= 1.0;
    return n;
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
    ASSERT_GT(clippedInShot(d.shots[past]), 8) << "more than a third of the patches clipped";
    ASSERT_LT(clippedInShot(d.shots[1 - past]), 8) << "the other shot can be measured";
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
