// The controller as host of the chart item: the page's chart item registers itself, making a job
// current binds it, the overlay's read-outs and the item's commands reach the controller's maps,
// a loaded shot ends the drop cycle through the controller, and the item unregisters when the
// scene goes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include "CppImageWidget.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"

namespace {

const char* const kPage = "import QtQuick 2.5\nimport QtQuick.Window 2.2\nimport CppImage 1.0\n"
                          "Window { width: 400; height: 300; visible: true\n"
                          "    CppImageWidget { anchors.fill: parent } }\n";

TEST(ChartItemHost, TheControllerDrivesThePagesChartItem)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/chart.qml", kPage);
    ASSERT_FALSE(page.isEmpty());
    Arguments args;
    bool loopRan = false, lastShot = false;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
        CppImageWidget* item = vexaSingleton.chartItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->boundJob(), nullptr);

        EXPECT_TRUE(vexaSingleton.setCurrentJob("Sample", "tileView", false));
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* job = vexaSingleton.jobInUse();
        EXPECT_EQ(item->boundJob(), job);
        ASSERT_NE(item->overlay(), nullptr);

        emit item->overlay()->patchInfo(true, 3, 4, true, QColor(10, 200, 255), QColor(1, 2, 3), 50.04);
        EXPECT_TRUE(vexaSingleton.m_qaPatchInfo.value("visible").toBool());
        EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("x").toInt(), 3);
        EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("refColor").toString(), "#0ac8ff");
        EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("refL").toString(), "50.0");
        item->setAction("togglePicker");
        EXPECT_TRUE(vexaSingleton.m_qaColorPicker.value("visible").toBool());
        item->setAction("togglePicker");
        EXPECT_FALSE(vexaSingleton.m_qaColorPicker.value("visible").toBool());

        // The sample job has one target: its shot is the last one.
        QObject::connect(item, &CppImageWidget::signalIsLastShotChanged, [&, item] {
            lastShot = item->property("isLastShot").toBool();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
        item->addShot(QUrl::fromLocalFile(vx_Application::samplesDirPath() + "/" + cSampleShotFile).toString());
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(lastShot);
    EXPECT_EQ(vexaSingleton.m_currentJob.value("profileNameTag").toString(), "ICC");
    EXPECT_TRUE(vexaSingleton.m_currentJob.contains("profileNamePrefix"));
    // The scene went with the run, and with it the item.
    EXPECT_EQ(vexaSingleton.chartItem(), nullptr);
    EXPECT_EQ(vexaSingleton.jobList(), nullptr);
}

} // namespace
