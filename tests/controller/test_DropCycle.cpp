// Drops through the controller with the page's chart item: refused schemes, the dropped shot of
// the sample job loading into the chart item, second drops and files that do not load.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include "ChartItemPage.h"
#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"

namespace {

TEST(DropCycle, DroppedShotsReachTheChartItemAndBadFilesKeepTheWindowResponsive)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/drop.qml", kChartItemPage);
    ASSERT_FALSE(page.isEmpty());
    const QString empty = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/empty.tif", "");
    const QString broken = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/broken.tif", "II*\0garbage");
    Arguments args;
    bool loopRan = false, lastShot = false;
    int ticks = 0;
    QStringList shots;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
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

        // an empty and a broken file: the event loop keeps running (the timer below ticks)
        vexaSingleton.dropShot(QUrl::fromLocalFile(empty).toString());
        vexaSingleton.dropShot(broken);
        EXPECT_EQ(target->mShots, QStringList({empty, broken}));
        // the last drop is the one the chart item shows
        EXPECT_EQ(item->getCurrentShotIndex(), 1);
        auto* ticker = new QTimer(qApp);
        QObject::connect(ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker->start(20);

        QTimer::singleShot(600, qApp, [&, item, target] {
            // the sample shot, dropped as a file URL: the one target's shot is the last one
            QObject::connect(item, &CppImageWidget::signalIsLastShotChanged, [&, item] {
                lastShot = item->property("isLastShot").toBool();
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
            vexaSingleton.dropShot(
                QUrl::fromLocalFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile).toString());
            shots = target->mShots;
        });
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(lastShot);
    ASSERT_EQ(shots.size(), 3);
    EXPECT_TRUE(shots[2].endsWith(cSampleShotFile));
}

} // namespace
