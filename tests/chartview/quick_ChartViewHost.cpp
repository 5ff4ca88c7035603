// The chart view inside a Qt Quick window, hosted as the chart item hosts it: the host sizes the
// view and prepares it from its polish, and paints it from its own paint. Run with either render
// loop (QSG_RENDER_LOOP): the window shows the centred image, and no warning is logged.
#include "QATestSupport.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMutex>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

QMutex gMessagesMutex;
QStringList gMessages;

void collectMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&gMessagesMutex);
    gMessages << text;
}

class TestHost : public QQuickPaintedItem
{
public:
    explicit TestHost(QQuickItem* parent) : QQuickPaintedItem(parent)
    {
        m_view.setHostItem(this);
    }
    vx_ImagePatchGridWidget& view() { return m_view; }
    std::atomic<int> paints{0};
    std::atomic<QThread*> paintThread{nullptr};

    void paint(QPainter* painter) override
    {
        paintThread = QThread::currentThread();
        m_view.paint(painter);
        ++paints;
    }

protected:
    void updatePolish() override
    {
        m_view.setSize(size());
        m_view.preparePaint();
    }
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override
    {
        QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
        polish();
    }

private:
    vx_ImagePatchGridWidget m_view;
};

} // namespace

TEST(ChartViewHost, WindowShowsTheCentredImageWithoutWarnings)
{
    qInstallMessageHandler(collectMessages);
    QQuickWindow window;
    window.resize(400, 300);
    TestHost* host = new TestHost(window.contentItem());
    host->setSize(QSizeF(400, 300));
    const QColor fill(200, 40, 60);
    QPixmap pixmap(200, 100);
    pixmap.fill(fill);
    host->view().setPixmap(&pixmap);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kVxWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->paints > 0; }, kVxWaitMs));

    QImage shot = window.grabWindow();
    ASSERT_FALSE(shot.isNull());
    shot = shot.convertToFormat(QImage::Format_RGB32);
    // 200 x 100 fits 400 x 300 at 1.25^3: 391 x 195 at (4, 52).
    EXPECT_EQ(shot.pixelColor(200, 150), fill);
    EXPECT_EQ(shot.pixelColor(10, 60), fill);
    EXPECT_EQ(shot.pixelColor(200, 20), vx_ImageWidget::contentBgrColor);
    EXPECT_EQ(shot.pixelColor(1, 150), vx_ImageWidget::contentBgrColor);
    EXPECT_DOUBLE_EQ(host->view().scaleFactor(), 1.953125);
    // The loop asked for is the one that painted: the render thread under "threaded".
    const QByteArray loop = qgetenv("QSG_RENDER_LOOP");
    if (loop == "threaded") {
        EXPECT_NE(host->paintThread.load(), QThread::currentThread());
    } else if (loop == "basic") {
        EXPECT_EQ(host->paintThread.load(), QThread::currentThread());
    }

    // A zoom step reaches the window through the host's polish and repaint.
    const int before = host->paints;
    host->view().setDecZoom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->paints > before; }, kVxWaitMs));
    shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixelColor(200, 150), fill);
    EXPECT_EQ(shot.pixelColor(10, 60), vx_ImageWidget::contentBgrColor);

    window.close();
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&gMessagesMutex);
    EXPECT_TRUE(gMessages.isEmpty()) << gMessages.join("\n").toStdString();
}

TEST(ChartViewHost, MeasuringOverlayPaintsWithoutWarnings)
{
    qInstallMessageHandler(collectMessages);
    {
        QMutexLocker lock(&gMessagesMutex);
        gMessages.clear();
    }
    qa::QAJob job;
    ASSERT_TRUE(job.setTargets(qa::TargetSpec()));
    const RawPtr raw = makeRaw(qa::kColumns * qa::kCell, qa::kRows * qa::kCell, 3, 16, [](int x, int y, int c) {
        return qa::colorCheckerShot(x / qa::kCell, y / qa::kCell)[size_t(c)];
    });
    const QPixmap preview = previewOf(*raw);
    QQuickWindow window;
    window.resize(400, 300);
    TestHost* host = new TestHost(window.contentItem());
    host->setSize(QSizeF(400, 300));
    vx_ImagePatchGridWidget& view = host->view();
    view.setJob(&job);
    view.setPixmap(&preview, raw.get());
    job.patchGrid()->setTargetSize(qa::kRows, qa::kColumns);
    view.setGridMovable(true);
    view.setLightnessControlVisible(true);
    view.setDeltaColorsEnabled(true);
    view.setMeasurementEnabled(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kVxWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->paints > 0; }, kVxWaitMs));
    // The first preparation measured and adopted a quick profile; a profile for the QA follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.savedGrids.size() == 1; }, kVxWaitMs));
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    const int before = host->paints;
    view.setImageProfile(*srgb);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->paints > before; }, kVxWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.reportRecord().patches.isEmpty(); }, kVxWaitMs));
    const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // The top-left control point sits on the grid's corner.
    const QPointF corner = view.visiblePos(job.patchGrid()->pos(0));
    EXPECT_EQ(shot.pixelColor(int(corner.x()) + 3, int(corner.y()) + 3), QColor(53, 219, 144));
    window.close();
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&gMessagesMutex);
    EXPECT_TRUE(gMessages.isEmpty()) << gMessages.join("\n").toStdString();
}
