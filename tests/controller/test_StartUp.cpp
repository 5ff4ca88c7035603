// The whole start-up and tear-down: a root page that does not load ends the run with an error,
// and quitting while a job still loads leaves nothing behind.

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <QUrl>

#include "QuickRunArguments.h"
#include "StderrCapture.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"

namespace {

TEST(StartUp, RootPageWithoutAWindowEndsTheRunWithItsErrors)
{
    struct Case { const char* file; const char* text; const char* error; } cases[] = {
        {"broken.qml", "import QtQuick 2.5\nItem {\n    width: \n", "broken.qml:"},
        {"item.qml", "import QtQuick 2.5\nItem {}\n", "its root is no window"},
    };
    for (const Case& k : cases) {
        const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/" + k.file, k.text);
        ASSERT_FALSE(page.isEmpty());
        Arguments args;
        StderrCapture capture;
        bool loopRan = false;
        const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] { loopRan = true; });
        const QString err = capture.stop();
        EXPECT_NE(rc, 0) << k.file;
        EXPECT_FALSE(loopRan) << k.file;
        EXPECT_TRUE(err.contains("did not load")) << err.toStdString();
        EXPECT_TRUE(err.contains(k.error)) << err.toStdString();
        // The jobs were released with the run.
        EXPECT_EQ(vexaSingleton.jobList(), nullptr) << k.file;
        EXPECT_EQ(vexaSingleton.jobInUse(), nullptr) << k.file;
    }
}

TEST(StartUp, QuittingWhileTheShotLoadsIsClean)
{
    Arguments args;
    bool loopRan = false, loading = false;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        loopRan = true;
        EXPECT_TRUE(vexaSingleton.setCurrentJob("Sample", "tileView", false));
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* job = vexaSingleton.jobInUse();
        QObject::connect(job, &vx_JobIF::chartImageLoading, [&](bool on) { loading = loading || on; });
        job->setChartImageFilePath(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(loading);
    EXPECT_EQ(vexaSingleton.jobList(), nullptr);
    EXPECT_EQ(vexaSingleton.currentJobObject(), nullptr);
}

} // namespace
