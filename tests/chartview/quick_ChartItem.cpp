// The chart item in a Qt Quick window, with either render loop (QSG_RENDER_LOOP): bound to a job,
// a real load of the sample shot, hover, press, release, grabs, unbinding and a job deleted in
// the middle of a load. Run with QT_FATAL_WARNINGS=1: no timer, child or signal may come from the
// render thread, and no other warning may be logged.
#include "ChartItemTestSupport.h"
#include "CppZoomedArea.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

class PaintCountingItem : public CppImageWidget
{
public:
    explicit PaintCountingItem(QQuickItem* parent) : CppImageWidget(parent) {}
    void paint(QPainter* painter) override
    {
        paintThread = QThread::currentThread();
        CppImageWidget::paint(painter);
        ++paints;
    }
    std::atomic<int> paints{0};
    std::atomic<QThread*> paintThread{nullptr};
};

} // namespace

TEST(ChartItemWindow, BindLoadEditAndUnbind)
{
    FakeHost host;
    FakeJobList list;
    host.list = &list;
    std::unique_ptr<TempJob> job = sampleChartJob<TempJob>("Sample");
    ASSERT_TRUE(job);
    list.jobs << job.get();
    const QString shot = vx_Application::shippedTemplatesDirPath() + "/Samples/Sample 4x6 shot.tif";

    QQuickWindow window;
    window.resize(480, 360);
    auto* item = new PaintCountingItem(window.contentItem());
    item->setSize(QSizeF(480, 360));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kVxWaitMs));

    item->setJobByName("Sample");
    ASSERT_TRUE(loadShot(*item, shot));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->paints > 0; }, kVxWaitMs));
    const QByteArray loop = qgetenv("QSG_RENDER_LOOP");
    if (loop == "threaded") {
        EXPECT_NE(item->paintThread.load(), QThread::currentThread());
    } else if (loop == "basic") {
        EXPECT_EQ(item->paintThread.load(), QThread::currentThread());
    }

    // The shot is shown: the middle of the window is no longer the empty background.
    QImage grab = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(grab.isNull());
    EXPECT_NE(grab.pixelColor(240, 180), vx_ImageWidget::contentBgrColor);

    QSignalSpy released(item, &CppImageWidget::signalMouseReleased);
    QTest::mouseMove(&window, QPoint(200, 150));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(&window, QPoint(210, 160));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(210, 160));
    EXPECT_EQ(released.count(), 1);
    const int before = item->paints;
    item->setAction("zoomIn");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->paints > before; }, kVxWaitMs));
    EXPECT_FALSE(window.grabWindow().isNull());

    item->setJobByName("");
    EXPECT_EQ(item->boundJob(), nullptr);
    EXPECT_FALSE(window.grabWindow().isNull());

    // A job list deleted while its job loads: the item forgets the job before it goes.
    item->setJobByName("Sample");
    item->addShot(shot);
    list.jobs.clear();
    job.reset();
    EXPECT_EQ(item->boundJob(), nullptr);
    // Whatever the load had posted before the job went is delivered now, with no job to reach.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseMove(&window, QPoint(100, 100));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_FALSE(window.grabWindow().isNull());
    window.close();
}

// The loupe in a window: every source pixel of the piece shows as one solid 8 x 8 block.
TEST(LoupeWindow, ShowsTheMagnifiedBlocks)
{
    QQuickWindow window;
    window.resize(300, 300);
    auto* loupe = new CppZoomedArea(window.contentItem());
    loupe->setSize(QSizeF(loupe->sampleWidth(), loupe->sampleHeight()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kVxWaitMs));

    QImage piece(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            piece.setPixel(x, y, qRgb(x * 8, y * 8, (x + y) % 2 ? 255 : 0));
    loupe->setPixels(piece, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5});
    const QImage grab = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(grab.isNull());
    const qreal dpr = window.effectiveDevicePixelRatio();
    for (int y : {0, 15, 16, 31})
        for (int x : {0, 15, 16, 31})
            for (int corner : {1, 6}) {
                const QPoint at(qRound((x * 8 + corner) * dpr), qRound((y * 8 + corner) * dpr));
                EXPECT_EQ(grab.pixelColor(at), QColor(piece.pixel(x, y))) << x << "," << y << " +" << corner;
            }
    window.close();
}
