// The whole program (EndToEnd.h) on a dual-light job (D65 + Std. Illuminant A) of Photography
// profiles from raw shots of the simulated camera (CameraProfileRuns.h), one shot clipped past
// measuring (its white 3.2 times the raw white level, more than a third of the patches clipped),
// the other measurable though 0.85 EV over: each shot as the quality view shows it when the view
// opens and after each choice of its tile, against the test's own converter at the exposure the
// view tells for that shot, and the result's words.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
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
#include "vx_Report.h"
#include "vx_test_env.h"
#include "vx_wait.h"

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

// The pair of shots: the one of index past 3.2 times over, the other 0.85 EV over.
DualShots pastMeasuring(const simcam::Chart& chart, int past)
{
    DualShots d{{}, past};
    for (int i = 0; i < 2; ++i) d.shots[i] = heldDualShot(chart, i, i == past ? 3.2 : std::exp2(0.85));
    return d;
}

// What the quality view shows of one shot: its record (which the report prints), what the top bar
// says as the figure and beside it, whether it calls the figure good, and the report's mean.
struct Seen
{
    vx_ReportRecord record;
    QString value, beside, reportMean;
    bool good = true;
};

Seen seen(QQuickItem* root, CppImageWidget* item)
{
    Seen s;
    s.record = item->reportRecord();
    QQuickItem* shown = shownItem(root, "deltaEValue");
    s.value = shown ? shown->property("text").toString() : QString();
    shown = shownItem(root, "deltaEExposure");
    s.beside = shown ? shown->property("text").toString() : QString();
    s.good = item->property("deltaEIsGood").toBool();
    vx_Report report;
    report.setRecord(s.record);
    s.reportMean = report.lookupSymbol("AVERAGE_DELTAE_ALL", 0, nullptr);
    return s;
}

// Whether the view has settled on the shot of target index: measured, with its figures or, past
// measuring, its note.
bool settledOn(CppImageWidget* item, int index)
{
    const vx_ReportRecord r = item->reportRecord();
    return r.shownTarget == index && (r.overexposed ? !item->property("clippedWhiteNote").toString().isEmpty()
                                                    : !r.patches.isEmpty());
}

// The target of that index chosen by a real click on its tile in the quality view's top bar (a
// picture of the window when VX_QUALITY_VIEW_SHOTS names a folder).
Seen choose(QQuickWindow* window, int index, const QString& picture)
{
    QQuickItem* root = window->contentItem();
    QQuickItem* selector = shownItem(root, "qaTargetSelector");
    QQuickItem* tile = selector ? findItem(selector, QStringLiteral("targetItem%1").arg(index)) : nullptr;
    CppImageWidget* item = vexaSingleton.chartItem();
    EXPECT_TRUE(tile && item) << "target " << index;
    if (!tile || !item) return {};
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return settledOn(item, index); }, kVxWaitMs)) << "target " << index;
    if (qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) {
        QTest::qWait(1000);
        window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + picture + ".png");
    }
    return seen(root, item);
}

// The order the view shows the targets in: as it opens (the first), then each chosen in turn.
constexpr int kChoiceOrder[4] = {0, 1, 0, 1};

// Runs the dual-light Photography job whose shot of index past cannot be measured through to the
// quality view: each shot as the view shows it in kChoiceOrder, the written profile and the result.
void runJob(const simcam::Chart& chart, int past, const QString& job, Seen (&shown)[4], qmrk_DcpData& dcp,
            vx_EndToEnd& run)
{
    const QString folder = QString::fromStdString(vxTestSandbox()) + "/dual past measuring";
    QDir().mkpath(folder);
    const DualShots d = pastMeasuring(chart, past);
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
        CameraProfilePaths paths;
        ASSERT_TRUE(QFile::remove(vx_Application::jobsDirPath() + "/" + job + ".xml"));
    }
    ASSERT_TRUE(writeDualJob(chart, d, job, folder));
    arrange(run, job);
    run.afterResult = [&](QQuickWindow* window) {
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return settledOn(item, 0); }, kVxWaitMs));
        shown[0] = seen(window->contentItem(), item);
        for (int k = 1; k < 4; ++k)
            shown[k] = choose(window, kChoiceOrder[k], QStringLiteral("%1 choice %2 shot %3").arg(job).arg(k).arg(kChoiceOrder[k] + 1));
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(run);
    ASSERT_TRUE(run.ok()) << run.failure.toStdString() << "\nsteps: " << run.steps.join(", ").toStdString();
    ASSERT_TRUE(run.profilePath.endsWith(".dcp")) << run.profilePath.toStdString();
    ASSERT_EQ(qmrk_DcpReader::read(vxReadFile(run.profilePath), dcp).result, qmrk_DcpReader::eRead);
    ASSERT_NE(dcp.lightSource2, 0) << "a dual-light profile";
}

// The checks of every view of both languages: the measurable shot's figure is what the converter
// renders at the exposure the view tells (and renders) for it, that exposure the converter's best;
// the shot past measuring shows no figure anywhere (top bar, record, report), only its note.
void checkViews(const simcam::Chart& chart, int past, const Seen (&shown)[4], const qmrk_DcpData& dcp,
                const QString& pastNote, bool german = false)
{
    // The note of an exposure in the view's language.
    auto exposureNote = [german](double ev) {
        const QString note = vx_Report::exposureNote(ev);
        return german ? note.mid(3, note.size() - 6).replace('.', ',').prepend("bei ").append(" LW") : note;
    };
    const DualShots d = pastMeasuring(chart, past);
    const simcam::Converter converter(dcp);
    for (int k = 0; k < 4; ++k) {
        const int target = kChoiceOrder[k];
        SCOPED_TRACE(std::string(k == 0 ? "as the view opens" : "chosen") + ", the shot under " + kDualLights[target]);
        const Seen& s = shown[k];
        ASSERT_EQ(s.record.shownTarget, target);
        if (target == past) {
            std::printf("  shot under %s: value \"%s\", beside \"%s\", report \"%s\", %d patches\n", kDualLights[target],
                        qPrintable(s.value), qPrintable(s.beside), qPrintable(s.reportMean),
                        int(s.record.patches.size()));
            EXPECT_TRUE(s.record.overexposed);
            EXPECT_TRUE(s.record.patches.isEmpty()) << "no figures of a shot that cannot be measured";
            EXPECT_TRUE(s.value.isEmpty()) << s.value.toStdString();
            EXPECT_EQ(s.beside, pastNote) << s.beside.toStdString();
            EXPECT_EQ(s.reportMean, pastNote) << s.reportMean.toStdString();
            EXPECT_FALSE(s.good) << "never a good verdict on no patches";
            continue;
        }
        ASSERT_EQ(s.record.patches.size(), 24);
        const simcam::Shot& shot = d.shots[target];
        const double best = simcam::bestExposure(converter, {&shot});
        const simcam::Rendered told = simcam::render(converter, shot, std::exp2(s.record.exposureEV));
        std::printf("  shot under %s: quality view %.3f at %+.2f EV (\"%s\", report \"%s\"), converter %.3f at that "
                    "exposure, its best %+.2f EV\n",
                    kDualLights[target], s.record.deltaEAll.average, s.record.exposureEV, qPrintable(s.beside),
                    qPrintable(s.reportMean), told.mean, std::log2(best));
        EXPECT_FALSE(s.record.overexposed);
        EXPECT_NEAR(s.record.deltaEAll.average, told.mean, 0.3) << "rendered at the exposure it is labelled with";
        EXPECT_NEAR(s.record.exposureEV, std::log2(best), 0.1) << "the exposure told is the shot's own";
        EXPECT_FALSE(s.value.isEmpty());
        EXPECT_TRUE(s.beside.startsWith(exposureNote(s.record.exposureEV))) << s.beside.toStdString();
        EXPECT_TRUE(s.reportMean.contains(exposureNote(s.record.exposureEV))) << s.reportMean.toStdString();
        EXPECT_NE(s.beside, pastNote);
    }
}

} // namespace

// Either shot past measuring, the other measurable: the view judges each as its own whatever the
// other's state, in every order of choosing; the result names the shot past measuring, calls the
// profile unusable and tells the other shot's figure at its own exposure.
TEST(EndToEndDualShots, AShotPastMeasuringLeavesTheOtherJudgedAsItsOwn)
{
    const simcam::Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    for (const int past : {1, 0}) {
        SCOPED_TRACE(std::string("past measuring under ") + kDualLights[past]);
        const QString job = QStringLiteral("Dual past measuring %1").arg(past == 0 ? "D65" : "A");
        Seen shown[4];
        qmrk_DcpData dcp;
        vx_EndToEnd run;
        ASSERT_NO_FATAL_FAILURE(runJob(chart, past, job, shown, dcp, run));
        std::printf("dual, past measuring under %s: \"%s\": %s\n", kDualLights[past], qPrintable(run.resultTitle),
                    qPrintable(run.resultMessage));
        checkViews(chart, past, shown, dcp, vx_Report::overexposedNote());
        const int ok = 1 - past;
        const Seen& other = shown[ok == 0 ? 0 : 1];
        EXPECT_EQ(run.resultTitle, "Profile unusable");
        EXPECT_TRUE(run.resultMessage.startsWith(
            QStringLiteral("The chart cannot be measured in the shot under %1: it is overexposed.").arg(kDualLights[past])))
            << run.resultMessage.toStdString();
        EXPECT_TRUE(run.resultMessage.contains(QStringLiteral("The shot under %1 gives a mean \u0394E 2000 of %2 %3.")
                                                   .arg(kDualLights[ok], QString::number(other.record.deltaEAll.average, 'f', 1),
                                                        vx_Report::exposureNote(other.record.exposureEV))))
            << run.resultMessage.toStdString();
    }
}

// The same in German, the shot under A past measuring: the result names it, the view's note of
// that shot is the German one and the other shot's figure holds at its own exposure. The program
// takes its language once per process: it runs in a child of its own.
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
    Seen shown[4];
    qmrk_DcpData dcp;
    vx_EndToEnd run;
    ASSERT_NO_FATAL_FAILURE(runJob(chart, 1, QStringLiteral("Dual nicht messbar A"), shown, dcp, run));
    std::printf("dual in German, past measuring under A: \"%s\": %s\n", qPrintable(run.resultTitle),
                qPrintable(run.resultMessage));
    const QString note = QString::fromUtf8("das Target kann nicht gemessen werden: die Aufnahme ist überbelichtet");
    checkViews(chart, 1, shown, dcp, note, true);
    EXPECT_EQ(run.resultTitle, QString::fromUtf8("Profil unbrauchbar"));
    EXPECT_TRUE(run.resultMessage.startsWith(QString::fromUtf8(
        "Das Target kann in der Aufnahme unter Std. Illuminant A nicht gemessen werden: Sie ist überbelichtet.")))
        << run.resultMessage.toStdString();
    EXPECT_TRUE(run.resultMessage.contains(QString::fromUtf8("Die Aufnahme unter D65 ergibt ein mittleres ")
                                           + QChar(0x0394) + QStringLiteral("E 2000 von ")
                                           + QString::number(shown[0].record.deltaEAll.average, 'f', 1).replace('.', ',')
                                           + QStringLiteral(" bei ")))
        << run.resultMessage.toStdString();
}
