// Drops through the controller with the page's chart item: refused schemes, the dropped shot of
// the sample job loading into the chart item, second drops and files that do not load (no shot,
// an alert naming the file and the reason).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ChartItemPage.h"
#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "WaitUntil.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"

namespace {

TEST(DropCycle, DroppedShotsReachTheChartItemAndBadFilesAreNoShots)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/drop.qml", kChartItemPage);
    ASSERT_FALSE(page.isEmpty());
    const QString empty = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/empty.tif", "");
    const QString broken = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/broken.tif", "II*\0garbage");
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    const QString random = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/random bytes.tif", noise);
    Arguments args;
    bool loopRan = false, lastShot = false;
    int ticks = 0;
    QStringList shots, shotsAfterFailure;
    QString alertTitle, alertMessage, targetsAfterFailure;
    QStringList randomAlert;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
        QuitAfter quitAfter;
        CppImageWidget* item = vexaSingleton.chartItem();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(vexaSingleton.setCurrentJob("Sample", "tileView", false));
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* job = vexaSingleton.jobInUse();
        vx_targetInfo* target = job->mTargets.mTargetInfos.first();

        // other schemes than local files are refused before anything changes
        vexaSingleton.dropShot("http://example.org/shot.tif");
        vexaSingleton.dropShot("relative/shot.tif");
        EXPECT_TRUE(target->mShots.isEmpty());

        // an empty and a broken file, the second dropped while the first loads: the event loop
        // keeps running (the timer below ticks)
        vexaSingleton.dropShot(QUrl::fromLocalFile(empty).toString());
        vexaSingleton.dropShot(broken);
        EXPECT_EQ(target->mShots, QStringList({empty, broken}));
        // the last drop is the one the chart item shows
        EXPECT_EQ(item->getCurrentShotIndex(), 1);
        auto* ticker = new QTimer(qApp);
        QObject::connect(ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker->start(20);

        // neither loaded: neither is a shot, and the user is told why the last one did not load
        auto alerted = [] {
            return !vexaSingleton.m_currentJob.value("alertCriticalTitle").toString().isEmpty();
        };
        ASSERT_TRUE(waitUntil([&] { return alerted() && ticks > 10; })) << "no alert for the broken shot";
        shotsAfterFailure = target->mShots + item->shots();
        alertTitle = vexaSingleton.m_currentJob.value("alertCriticalTitle").toString();
        alertMessage = vexaSingleton.m_currentJob.value("alertCriticalMessage").toString();
        // random bytes under a TIFF's name, once the user has closed the alert
        vexaSingleton.m_currentJob.insert("alertCriticalTitle", QString());
        vexaSingleton.alertClosed("Critical");
        vexaSingleton.dropShot(random);
        ASSERT_TRUE(waitUntil(alerted)) << "no alert for the random bytes";
        randomAlert << vexaSingleton.m_currentJob.value("alertCriticalTitle").toString()
                    << vexaSingleton.m_currentJob.value("alertCriticalMessage").toString();
        shotsAfterFailure += target->mShots + item->shots();
        // the target's badge counts no shot
        targetsAfterFailure = vexaSingleton.m_currentJob.value("targets").toString();
        // the sample shot, dropped as a file URL: the one target's shot is the last one
        QSignalSpy last(item, &CppImageWidget::signalIsLastShotChanged);
        vexaSingleton.dropShot(
            QUrl::fromLocalFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile).toString());
        shots = target->mShots;
        ASSERT_TRUE(waitUntil([&] { return !last.isEmpty(); })) << "the sample shot was not taken";
        lastShot = item->property("isLastShot").toBool();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(lastShot);
    EXPECT_EQ(shotsAfterFailure, QStringList());
    EXPECT_EQ(alertTitle, "Shot not loaded");
    EXPECT_EQ(alertMessage, "The shot 'broken.tif' could not be loaded: truncated.");
    EXPECT_EQ(randomAlert,
              QStringList({"Shot not loaded", "The shot 'random bytes.tif' could not be loaded: not a TIFF."}));
    EXPECT_TRUE(targetsAfterFailure.contains("<shotsCount>0</shotsCount>")) << targetsAfterFailure.toStdString();
    ASSERT_EQ(shots.size(), 1);
    EXPECT_TRUE(shots[0].endsWith(cSampleShotFile));
}

} // namespace
