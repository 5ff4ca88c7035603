// Saving the current job under a new name while its shot is loaded: the job read from the new
// file is current with the shot's image, and the page's chart item shows it, so that profiling
// started right after the save profiles the renamed job.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <tiffio.h>

#include <vector>

#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Job.h"
#include "vx_test_env.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

namespace {

const char* const kPage = "import QtQuick 2.5\nimport QtQuick.Window 2.2\nimport CppImage 1.0\n"
                          "Window { width: 400; height: 300; visible: true\n"
                          "    CppImageWidget { anchors.fill: parent } }\n";


TEST(JobSaveChartItem, ARenamedJobIsCurrentWithItsImageAndShown)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/save-chart.qml", kPage);
    ASSERT_FALSE(page.isEmpty());
    const QString shot = write16BitTiff(QString::fromStdString(vxTestSandbox()) + "/save-chart.tif", 48, 32);
    ASSERT_FALSE(shot.isEmpty());
    Arguments args;
    bool loopRan = false;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
        QuitAfter quitAfter;
        CppImageWidget* item = vexaSingleton.chartItem();
        ASSERT_NE(item, nullptr);
        vexaSingleton.setCurrentJob("Sample", "tileView", true);
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* sample = vexaSingleton.jobInUse();
        QSignalSpy loaded(sample, &vx_JobIF::chartImageLoaded);
        sample->setChartImageFilePath(shot);
        ASSERT_TRUE(loaded.wait(kVxWaitMs));
        ASSERT_EQ(sample->imageSize(), QSize(48, 32));

        vexaSingleton.m_currentJob.insert("name", "Sample Renamed");
        ASSERT_TRUE(vexaSingleton.saveCurrentJob(false));
        auto* renamed = qobject_cast<vx_Job*>(vexaSingleton.currentJobObject());
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(renamed->humanReadableJobName(), "Sample Renamed");
        EXPECT_EQ(renamed->chartImageFilePath(-1), shot);
        EXPECT_EQ(renamed->imageSize(), QSize(48, 32));
        EXPECT_EQ(item->boundJob(), renamed);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
}

} // namespace
