// The controller as host of the chart item: the page's chart item registers itself, making a job
// current binds it, the overlay's read-outs and the item's commands reach the controller's maps,
// a loaded shot ends the drop cycle through the controller, and the item unregisters when the
// scene goes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include "ChartItemPage.h"
#include "CppImageWidget.h"
#include "CppZoomedArea.h"
#include "QuickRunArguments.h"
#include "WaitUntil.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_Settings.h"
#include "vx_test_env.h"

namespace {

// The loupe's texts of three picked values, as it writes them.
QStringList percentTexts(const QVector<double>& v)
{
    QStringList out;
    for (int i = 0; i < 3; ++i) out << QStringLiteral("%1%").arg(v.value(i) * 100.0, 5, 'f', 1, QLatin1Char(' '));
    return out;
}

QStringList loupeTexts(const CppZoomedArea* loupe)
{
    return {loupe->property("pixelRed").toString(), loupe->property("pixelGreen").toString(),
            loupe->property("pixelBlue").toString()};
}

// With the picker shown the loupe gets the raw or the display averages as the preferences say,
// and the patch read-out stays hidden with its values kept; hidden, the picker only moves.
void checkPickerAndLoupe(CppImageWidget* item)
{
    CppZoomedArea* loupe = vexaSingleton.loupeItem();
    ASSERT_NE(loupe, nullptr);
    vx_Settings* settings = vx_Settings::instance();
    const int keptValues = settings->pickerValues();
    const QPoint point(item->width() / 2, item->height() / 2);
    // The preparation the item's next polish would run: the shot scaled to the item.
    item->overlay()->setSize(item->size());
    item->overlay()->preparePaint();

    vexaSingleton.hideColorPicker();
    emit item->overlay()->pickerInfo(point.x(), point.y());
    EXPECT_EQ(vexaSingleton.m_qaColorPicker.value("x").toInt(), point.x());
    EXPECT_EQ(loupe->property("pixelColor").toString(), "");

    vexaSingleton.toggleColorPicker(true);
    settings->setPickerValues(1);
    emit item->overlay()->pickerInfo(point.x(), point.y());
    const QVector<double> raw = item->relativeRaw(point, settings->pickerRadius());
    ASSERT_GE(raw.size(), 3);
    EXPECT_EQ(loupeTexts(loupe), percentTexts(raw));
    EXPECT_TRUE(loupe->property("pixelColor").toString().startsWith("#ff"));

    settings->setPickerValues(0);
    emit item->overlay()->pickerInfo(point.x(), point.y());
    const QVector<double> rgb = item->relativeRGB(point, settings->pickerRadius());
    ASSERT_GE(rgb.size(), 3);
    EXPECT_EQ(loupeTexts(loupe), percentTexts(rgb));
    settings->setPickerValues(keptValues);

    const QString refL = vexaSingleton.m_qaPatchInfo.value("refL").toString();
    emit item->overlay()->patchInfo(true, 7, 8, false, QColor(1, 1, 1), QColor(2, 2, 2), 99.0);
    EXPECT_FALSE(vexaSingleton.m_qaPatchInfo.value("visible").toBool());
    EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("x").toInt(), 7);
    EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("refL").toString(), refL);
    vexaSingleton.toggleColorPicker(false);
}

// A threshold typed in the preferences dialog reaches "qaPatchInfo" while the dialog is open.
void checkThresholdTypedInPreferences()
{
    vx_Settings* settings = vx_Settings::instance();
    const double kept = settings->colorDeltaEThresholdLower();
    double seen = -1.0;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("ledColorDeltaEThreshLower") : nullptr;
        if (edit) {
            edit->setText("7.5");
            emit edit->textEdited(edit->text());
            seen = vexaSingleton.m_qaPatchInfo.value("limE1").toDouble();
        }
        if (dialog) dialog->close();
    });
    static_cast<vx_Application*>(qApp)->catchActionPreferences();
    EXPECT_DOUBLE_EQ(seen, 7.5);
    settings->setColorDeltaEThresholdLower(kept);
    vexaSingleton.catchDeltaEThresholdsChanged();
    EXPECT_DOUBLE_EQ(vexaSingleton.m_qaPatchInfo.value("limE1").toDouble(), kept);
}

TEST(ChartItemHost, TheControllerDrivesThePagesChartItem)
{
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/chart.qml", kChartItemPage);
    ASSERT_FALSE(page.isEmpty());
    Arguments args;
    bool loopRan = false, lastShot = false;
    const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] {
        loopRan = true;
        QuitAfter quitAfter;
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
        QSignalSpy last(item, &CppImageWidget::signalIsLastShotChanged);
        item->addShot(QUrl::fromLocalFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile).toString());
        ASSERT_TRUE(waitUntil([&] { return !last.isEmpty(); })) << "the shot was not taken";
        lastShot = item->property("isLastShot").toBool();
        checkPickerAndLoupe(item);
        checkThresholdTypedInPreferences();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(lastShot);
    EXPECT_EQ(vexaSingleton.m_currentJob.value("profileNameTag").toString(), "ICC");
    EXPECT_TRUE(vexaSingleton.m_currentJob.contains("profileNamePrefix"));
    // The scene went with the run, and with it the item.
    EXPECT_EQ(vexaSingleton.chartItem(), nullptr);
    EXPECT_EQ(vexaSingleton.loupeItem(), nullptr);
    EXPECT_EQ(vexaSingleton.jobList(), nullptr);
}

} // namespace
