// The chart view's geometry and painting: scale limits, zoom steps, rotation, the fit factor,
// startup fit and centring, and what a paint draws.
#include "ChartViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

// setScaleFactor() keeps the factor within 0.05 to 4.0 and returns whether the stored value
// changed, not whether the request was met.
TEST(ImageWidgetGeometry, ScaleFactorIsClampedAndReportsChanges)
{
    TestView view;
    struct Case { double asked, stored; bool changed; };
    // The cases run in order on one view, so each `changed` is relative to the row before: 0.05
    // after 0.0 reports false because 0.0 was already stored as 0.05, and -3.0 clamps to that same
    // value.
    const Case cases[] = {{10.0, 4.0, true}, {0.0, 0.05, true}, {0.05, 0.05, false},
                          {-3.0, 0.05, false}, {1.5, 1.5, true}, {1.5, 1.5, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(view.setScaleFactor(c.asked, false), c.changed) << c.asked;
        EXPECT_DOUBLE_EQ(view.scaleFactor(), c.stored) << c.asked;
    }
}

// Zooming has to shift m_offset together with the factor, or the picture would slide away from the
// middle of the view. The second half checks that a step at a limit does no needless work.
TEST(ImageWidgetGeometry, ZoomKeepsTheCentrePointAndStopsAtTheLimits)
{
    TestView view;
    view.setSize(QSizeF(400, 300));
    const QPixmap pixmap = solidPixmap(200, 100, Qt::red);
    view.setPixmap(&pixmap);
    view.setScaleFactor(1.0, false);
    // Set by hand instead of by a paint, so that the point under the centre is a known round
    // number: (200 - 100) / 1 = 100 across and (150 - 100) / 1 = 50 down.
    view.m_offset = QPoint(100, 100);
    // Image point under the centre (200, 150) at factor 1: (100, 50).
    view.setIncZoom();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 1.25);
    // m_offset holds whole pixels while the ideal offset here is (75, 87.5), so the centre point
    // can only be kept to within rounding; hence the tolerance of one image pixel.
    EXPECT_NEAR((200 - view.m_offset.x()) / view.scaleFactor(), 100.0, 1.0);
    EXPECT_NEAR((150 - view.m_offset.y()) / view.scaleFactor(), 50.0, 1.0);
    EXPECT_EQ(view.m_scaledImage.size(), QSize(250, 125));

    // Zoom in at the limit with a shown image: no rescale.
    view.setScaleFactor(4.0);
    ASSERT_FALSE(view.m_scaledImage.isNull());
    // The cache key identifies the image's contents. A rescale would build a new image with
    // another key even if its pixels were equal, so an unchanged key shows that none took place.
    const qint64 key = view.m_scaledImage.cacheKey();
    view.setIncZoom();
    EXPECT_EQ(view.m_scaledImage.cacheKey(), key);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 4.0);

    // At the limit without a scaled image yet it still rescales.
    view.setPixmap(&pixmap);
    // A new pixmap drops the old scaled image but leaves the factor at 4.0. The limit check must
    // therefore look at both, or the view would have nothing scaled to show; 200 x 100 at 4.0
    // gives 800 x 400.
    ASSERT_TRUE(view.m_scaledImage.isNull());
    view.setIncZoom();
    EXPECT_EQ(view.m_scaledImage.size(), QSize(800, 400));

    // One step down is a division by 1.25: 0.06 / 1.25 = 0.048, below the lower limit, so 0.05 is
    // stored.
    view.setScaleFactor(0.06);
    view.setDecZoom();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.05);
}

// Angles are stored in the range 0 to 359, and the job's target is loaded again only when the
// normalised angle differs from the stored one.
TEST(ImageWidgetGeometry, RotationIsNormalisedAndTheSameAngleLeavesTheJobAlone)
{
    CountingJob job;
    TestView view;
    view.setJob(&job);
    struct Case { int asked, stored, loads; };
    // `loads` is the running total of load calls, not the number per row: 450 becomes 90 and
    // raises it to 2, then 90 itself leaves it at 2.
    const Case cases[] = {{-90, 270, 1}, {450, 90, 2}, {90, 90, 2}, {-360, 0, 3}, {720, 0, 3}};
    for (const Case& c : cases) {
        view.setRotationAngle(c.asked);
        EXPECT_EQ(view.rotationAngle(), c.stored) << c.asked;
        EXPECT_EQ(job.loadTargetCalls, c.loads) << c.asked;
    }
    // The table ends at 0, so a clockwise step gives 90 and two steps back pass through 0 and wrap
    // to 270 instead of -90.
    view.setRotateCW();
    EXPECT_EQ(view.rotationAngle(), 90);
    view.setRotateCCW();
    view.setRotateCCW();
    EXPECT_EQ(view.rotationAngle(), 270);
    EXPECT_TRUE(view.m_measurementPending);
    EXPECT_DOUBLE_EQ(view.m_quickDeltaE, vx_ImageWidget::c_quickDeltaELimit);
}

// Without a job transformRaw(true) is the identity whatever the angle, while transformRaw(false)
// needs only a pixmap and turns with it.
TEST(ImageWidgetGeometry, NoJobMeansNoCallsAndIdentityTransforms)
{
    TestView view;
    const QPixmap pixmap = solidPixmap(40, 20, Qt::blue);
    view.setPixmap(&pixmap);
    view.setRotationAngle(90); // must not reach for a job
    EXPECT_EQ(view.rotationAngle(), 90);
    EXPECT_TRUE(view.transformRaw(true).isIdentity());
    EXPECT_FALSE(view.transformRaw(false).isIdentity());
    // With the pixmap gone there is no size to turn, and transformRaw(false) has to give the
    // identity as well.
    view.setPixmap(nullptr);
    EXPECT_TRUE(view.transformRaw(false).isIdentity());
}

// autoScaleFactor() picks the largest power of 1.25 at which the whole pixmap still fits, so that
// a fitted view sits on a zoom step.
TEST(ImageWidgetGeometry, FitFactorIsThePowerOf125ThatFits)
{
    struct Case { QSize pixmap, item; double factor; };
    // 1000 x 500 at 1.25^-3 = 0.512 is 512 wide, and the next step, 0.64, would be 640 in a view
    // of 600. An exact fit counts as fitting (64 x 48 stays at 1.0), and a view with a side of 0
    // falls back to 1.0.
    const Case cases[] = {{{1000, 500}, {600, 600}, 0.512}, {{100, 100}, {300, 300}, 2.44140625},
                          {{64, 48}, {64, 48}, 1.0}, {{100, 100}, {0, 300}, 1.0}};
    for (const Case& c : cases) {
        TestView view;
        view.setSize(c.item);
        const QPixmap pixmap = solidPixmap(c.pixmap.width(), c.pixmap.height(), Qt::gray);
        view.setPixmap(&pixmap);
        EXPECT_DOUBLE_EQ(view.autoScaleFactor(), c.factor) << c.pixmap.width() << " in " << c.item.width();
    }
    // Without a pixmap the factor is 1.0 and the size is QSize's invalid (-1, -1), not (0, 0).
    TestView empty;
    empty.setSize(QSizeF(100, 100));
    EXPECT_DOUBLE_EQ(empty.autoScaleFactor(), 1.0);
    EXPECT_EQ(empty.pixmapSize(), QSize(-1, -1));
}

// A shot found turned by a quarter is shown with its width and height swapped: it is fitted by
// that turned size and lies wholly inside the view, with room around it.
TEST(ImageWidgetGeometry, TurnedShotIsFittedByItsTurnedSize)
{
    struct Case { int angle; double factor; QSize shown; };
    // 300 x 200 turned is 200 x 300: 1.25 would make it 375 high in a view 300 high.
    const Case cases[] = {{0, 1.25, {375, 250}}, {90, 1.0, {200, 300}}, {180, 1.25, {375, 250}}, {270, 1.0, {200, 300}}};
    const QPixmap pixmap = solidPixmap(300, 200, Qt::gray);
    for (const Case& c : cases) {
        TestView view;
        view.setPixmap(&pixmap);
        view.setRotationAngle(c.angle);
        view.setSize(QSizeF(400, 300));
        EXPECT_DOUBLE_EQ(view.autoScaleFactor(), c.factor) << c.angle;
        view.paintedAt(400, 300);
        EXPECT_EQ(view.m_scaledImage.size(), c.shown) << c.angle;
        // At a quarter turn the image is exactly as high as the view, 300, so a vertical offset of
        // even one pixel would fail here.
        EXPECT_TRUE(QRect(0, 0, 400, 300).contains(QRect(view.m_offset, view.m_scaledImage.size()))) << c.angle;
    }
}

TEST(ImageWidgetGeometry, NewPixmapAfterZoomingFitsAndCentres)
{
    TestView view;
    const QPixmap pixmap = solidPixmap(200, 100, QColor(10, 200, 30));
    view.setPixmap(&pixmap);
    const QImage first = view.paintedAt(400, 300);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 1.953125);
    view.setIncZoom();
    view.setIncZoom();
    // Stands in for a drag, so that both the factor and the position differ from the fitted state
    // before the new pixmap arrives.
    view.m_offset += QPoint(33, -7);
    view.setPixmap(&pixmap);
    // setPixmap() only raises the startup flag. Fitting and centring wait for the next paint,
    // which knows the view's size and clears the flag.
    EXPECT_TRUE(view.m_startupMode);
    const QImage second = view.paintedAt(400, 300);
    EXPECT_FALSE(view.m_startupMode);
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 1.953125);
    // 200 x 100 at 1.953125 is 390.6 x 195.3, rounded to 391 x 195. The offset is half the
    // remaining room in whole numbers: (400 - 391) / 2 = 4 and (300 - 195) / 2 = 52.
    EXPECT_EQ(view.m_scaledImage.size(), QSize(391, 195));
    EXPECT_EQ(view.m_offset, QPoint(4, 52));
    EXPECT_EQ(first, second);
}

TEST(ImageWidgetGeometry, PaintDrawsTheCentredImageOnTheBackground)
{
    TestView view;
    const QColor fill(10, 200, 30);
    const QPixmap pixmap = solidPixmap(100, 50, fill);
    view.setPixmap(&pixmap);
    const QImage out = view.paintedAt(300, 300);
    // 100 x 50 fits 300 x 300 at 1.25^4 = 2.44: 244 x 122 at (28, 89).
    EXPECT_EQ(view.m_offset, QPoint(28, 89));
    const QRect shown(view.m_offset, view.m_scaledImage.size());
    const QColor background = vx_ImageWidget::contentBgrColor;
    EXPECT_EQ(background, QColor(100, 100, 100));
    // Besides two corners of the view these are the pixels directly outside each edge of the
    // image. QRect::right() and bottom() name the last pixel inside, hence the + 1.
    for (const QPoint& p : {QPoint(0, 0), QPoint(299, 299), QPoint(27, 150), QPoint(150, 88),
                            QPoint(shown.right() + 1, 150), QPoint(150, shown.bottom() + 1)})
        EXPECT_EQ(out.pixelColor(p), background) << p.x() << "," << p.y();
    for (const QPoint& p : {shown.topLeft(), shown.bottomRight(), shown.center()})
        EXPECT_EQ(out.pixelColor(p), fill) << p.x() << "," << p.y();
}

TEST(ImageWidgetGeometry, EmptyViewPaintsTheBackgroundOnly)
{
    TestView view;
    const QImage out = view.paintedAt(50, 40);
    for (int y = 0; y < out.height(); y += 13)
        for (int x = 0; x < out.width(); x += 7)
            EXPECT_EQ(out.pixelColor(x, y), vx_ImageWidget::contentBgrColor);
}

TEST(ImageWidgetGeometry, RotatedRawImagesFollowTheShownImage)
{
    TestView view;
    // Every pixel says where it is: channel 0 its x, channel 1 its y.
    const RawPtr raw = makeRaw(400, 300, 3, 16, [](int x, int y, int c) { return c == 0 ? x : c == 1 ? y : 7; });
    // The samples are 16 bits wide because x runs up to 399, which 8 bits could not hold.
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get(), nullptr, raw.get());
    view.setRotationAngle(90);
    // Passing false leaves the scaling to the explicit scalePixmap() below, which resamples the
    // raw images along with the shown one.
    view.setScaleFactor(0.5, false);
    view.scalePixmap();
    ASSERT_EQ(view.m_scaledImage.size(), QSize(150, 200));
    ASSERT_TRUE(view.m_rawChartImageScaled);
    ASSERT_TRUE(view.m_rawWhiteImageScaled);
    EXPECT_EQ(view.m_rawChartImageScaled->width(), 150u);
    EXPECT_EQ(view.m_rawChartImageScaled->height(), 200u);
    EXPECT_EQ(view.m_rawWhiteImageScaled->width(), 150u);
    EXPECT_EQ(view.m_rawWhiteImageScaled->height(), 200u);
    // The inverse of "rotate by 90 degrees, moved to start at 0": (x, y) of the rotated image is
    // (y, 300 - x) of the source, here at twice the scale, clamped into the source.
    for (int y = 0; y < 200; y += 9)
        for (int x = 0; x < 150; x += 7) {
            // At x = 0 the formula gives row 300, one past the last, so it is clamped to 299; x =
            // 7 reads row 286.
            const int sx = std::clamp(2 * y, 0, 399), sy = std::clamp(300 - 2 * x, 0, 299);
            ASSERT_EQ(view.m_rawChartImageScaled->at(uint32_t(x), uint32_t(y), 0), sx) << x << "," << y;
            ASSERT_EQ(view.m_rawChartImageScaled->at(uint32_t(x), uint32_t(y), 1), sy) << x << "," << y;
        }
}

// The shown image is the preview drawn turned onto the background and scaled smoothly, for every
// turn and for opaque previews and previews with alpha alike (an unturned opaque one is scaled
// without being drawn first: the same pixels).
TEST(ImageWidgetGeometry, ShownImageIsThePreviewDrawnTurnedOnTheBackgroundAndScaled)
{
    // The sides differ so that a missing swap of width and height shows up at the quarter turns.
    QImage opaque(120, 70, QImage::Format_RGB32);
    QImage translucent(120, 70, QImage::Format_ARGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 120; ++x) {
            opaque.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
            // Every third diagonal is fully transparent and the rest partly so, which lets the
            // background colour show through and makes the order of filling and drawing matter.
            translucent.setPixel(x, y, qRgba(x * 2, y * 3, 40, (x + y) % 3 == 0 ? 0 : 200));
        }
    for (const QImage& image : {opaque, translucent}) {
        const QPixmap pixmap = QPixmap::fromImage(image);
        for (int angle : {0, 90, 180, 270}) {
            for (double scale : {0.512, 1.0, 1.5625}) {
                SCOPED_TRACE(QStringLiteral("%1 alpha, %2 degrees, scale %3")
                                 .arg(image.hasAlphaChannel() ? "with" : "without").arg(angle).arg(scale)
                                 .toStdString());
                TestView view;
                view.setPixmap(&pixmap);
                view.setRotationAngle(angle);
                view.setScaleFactor(scale, false);
                view.scalePixmap();
                const QTransform t = view.transformRaw(false);
                const QRect r = t.mapRect(pixmap.rect());
                // The transform already moves the turned image to start at 0, so only the width
                // and height of the mapped rectangle are needed.
                QPixmap turned(r.width(), r.height());
                turned.fill(vx_ImageWidget::contentBgrColor);
                {
                    // The inner block ends the painter before the pixmap is read for scaling.
                    QPainter painter(&turned);
                    painter.setWorldTransform(t);
                    painter.drawPixmap(0, 0, pixmap);
                }
                // Halves round up: 120 x 1.5625 = 187.5 becomes 188, while 70 x 1.5625 = 109.4
                // becomes 109.
                const QSize shown(int(std::floor(r.width() * scale + 0.5)), int(std::floor(r.height() * scale + 0.5)));
                const QImage want = turned.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
                ASSERT_EQ(view.m_scaledImage.size(), want.size());
                // QImage's comparison also takes the format into account, so both sides are
                // brought to one format first.
                EXPECT_EQ(view.m_scaledImage.convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32));
            }
        }
    }
}

// The view holds the job's raw images without copying their samples; a later write to the job's
// image leaves what the view shows as it was.
TEST(ImageWidgetGeometry, RawImagesAreSharedWithTheJobNotCopied)
{
    TestView view;
    const RawPtr chart = makeRaw(40, 30, 3, 16, [](int x, int y, int c) { return x * 100 + y * 10 + c; });
    const RawPtr white = makeRaw(40, 30, 3, 16, [](int, int, int) { return 60000; });
    const QPixmap pixmap = previewOf(*chart);
    view.setPixmap(&pixmap, chart.get(), nullptr, white.get());
    ASSERT_TRUE(view.m_rawChartImage);
    ASSERT_TRUE(view.m_rawWhiteImage);
    // The const reference selects const access, so that looking up the sample pointer does not
    // itself count as a write.
    const RawImageIF& job = *chart;
    EXPECT_EQ(view.m_rawChartImage->scanLine8(0), job.scanLine8(0));
    EXPECT_EQ(view.m_rawWhiteImage->scanLine8(0), static_cast<const RawImageIF&>(*white).scanLine8(0));
    chart->set(5, 5, 1, static_cast<unsigned short>(1));
    // The view keeps the old sample, 5 * 100 + 5 * 10 + 1 = 551. The write gave the job's image a
    // buffer of its own, which the differing pointers below confirm.
    EXPECT_EQ(view.m_rawChartImage->at(5, 5, 1), 551);
    EXPECT_EQ(chart->at(5, 5, 1), 1);
    EXPECT_NE(view.m_rawChartImage->scanLine8(0), job.scanLine8(0));
}

// createRawImageScaled() answers null for input it cannot resample, so callers must check the
// result; otherwise the caller owns the new image.
TEST(ImageWidgetGeometry, ResamplingRefusesFloatAndEmptyImagesAndHandlesOnePixel)
{
    const RawPtr floats(RawImageIF::create(4, 4, 3, 32, nullptr, nullptr, nullptr, 0, 0));
    ASSERT_EQ(floats->type(), 3);
    EXPECT_EQ(vx_ImageWidget::createRawImageScaled(*floats, QTransform(), 4, 4, 1.0), nullptr);
    const RawPtr empty(RawImageIF::create());
    EXPECT_EQ(vx_ImageWidget::createRawImageScaled(*empty, QTransform(), 4, 4, 1.0), nullptr);
    // One pixel wide and high: every display pixel reads that pixel.
    for (const QSize& s : {QSize(1, 1), QSize(1, 5), QSize(5, 1)}) {
        // Each sample is 100 plus its position, so the value read tells which pixel was used: 100
        // for the 1 x 1 image at (7, 5), and 102 for the 1 x 5 and 5 x 1 ones.
        const RawPtr tiny = makeRaw(s.width(), s.height(), 1, 8, [](int x, int y, int) { return 100 + x + y; });
        const RawPtr scaled(vx_ImageWidget::createRawImageScaled(*tiny, QTransform(), 8, 6, 3.0));
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->at8(0, 0, 0), 100);
        // (7, 5) reads (7 / 3, 5 / 3) rounded, (2, 2), clamped into the source.
        EXPECT_EQ(scaled->at8(7, 5, 0), 100 + std::min(2, s.width() - 1) + std::min(2, s.height() - 1));
    }
}

// A view whose size changes (the window maximised or resized) follows it: an image as fitted is
// fitted and centred anew; one zoomed or moved keeps the image point at the centre, at its scale.
TEST(ImageWidgetGeometry, TheViewFollowsItsSize)
{
    const QPixmap pixmap = solidPixmap(200, 100, QColor(10, 200, 30));
    const auto centred = [](const TestView& view, QSize size) {
        return QPoint((size.width() - view.m_scaledImage.width()) / 2,
                      (size.height() - view.m_scaledImage.height()) / 2);
    };
    TestView fitted;
    fitted.setPixmap(&pixmap);
    fitted.paintedAt(400, 300);
    for (const QSize size : {QSize(800, 600), QSize(1700, 500), QSize(300, 400)}) {
        SCOPED_TRACE(size.width());
        fitted.paintedAt(size.width(), size.height());
        // autoScaleFactor() itself is not held to the zoom limits. For 1700 x 500 it gives 1.25^7
        // = 4.77, which the view stores as 4.0; 800 x 600 gives 3.81 and 300 x 400 gives 1.25.
        EXPECT_DOUBLE_EQ(fitted.scaleFactor(), std::clamp(fitted.autoScaleFactor(), 0.05, 4.0));
        EXPECT_EQ(fitted.m_scaledImage.width(), qRound(200 * fitted.scaleFactor()));
        EXPECT_EQ(fitted.m_offset, centred(fitted, size));
    }

    // Either a zoom or a drag alone must be enough to end the fitted state.
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged);
        TestView view;
        view.setPixmap(&pixmap);
        view.paintedAt(400, 300);
        view.setImageMovable(true);
        if (dragged) {
            sendMouse(view, QEvent::MouseButtonPress, {10, 10});
            sendMouse(view, QEvent::MouseMove, {40, 30});
            sendMouse(view, QEvent::MouseButtonRelease, {40, 30});
        } else {
            view.setIncZoom();
        }
        const double scale = view.scaleFactor();
        const QPointF atCentre = (QPointF(200, 150) - view.m_offset) / scale;
        view.paintedAt(1000, 700);
        // A new fit at 1000 x 700 would have ended at the limit of 4.0, so the kept scale shows
        // that the user's view was not replaced.
        EXPECT_DOUBLE_EQ(view.scaleFactor(), scale);
        const QPointF now = (QPointF(500, 350) - view.m_offset) / scale;
        EXPECT_NEAR(now.x(), atCentre.x(), 1.0);
        EXPECT_NEAR(now.y(), atCentre.y(), 1.0);
    }
}

TEST(ImageWidgetGeometry, DragMovesAMovableImageOnly)
{
    TestView view;
    const QPixmap pixmap = solidPixmap(20, 20, Qt::red);
    view.setPixmap(&pixmap);
    view.m_offset = QPoint(5, 5);
    auto press = [&](QEvent::Type type, QPointF pos) { sendMouse(view, type, pos); };
    press(QEvent::MouseButtonPress, {10, 10});
    press(QEvent::MouseMove, {30, 40});
    press(QEvent::MouseButtonRelease, {30, 40});
    EXPECT_EQ(view.m_offset, QPoint(5, 5));

    view.setImageMovable(true);
    // The press position is rounded, not cut off: (10.4, 10.5) becomes (10, 11), so the move to
    // (30, 40) shifts the offset by (20, 29), from (5, 5) to (25, 34).
    press(QEvent::MouseButtonPress, {10.4, 10.5});
    press(QEvent::MouseMove, {30, 40});
    press(QEvent::MouseButtonRelease, {30, 40});
    EXPECT_EQ(view.m_offset, QPoint(25, 34));
    // The release ended the drag, so a later move without a press changes nothing.
    press(QEvent::MouseMove, {50, 50});
    EXPECT_EQ(view.m_offset, QPoint(25, 34));
}

TEST(ImageWidgetGeometry, FactorSettersAndVisiblePositions)
{
    TestView view;
    // Channels run from 0 to 2, and index 3 must be harmless. Neutralize factors are kept apart
    // from the image's RGB factors, so the pointer stays null after both calls.
    view.setNeutralizeFactor(3, 2.0);
    view.setNeutralizeFactor(1, 2.0);
    EXPECT_EQ(view.imageRGBFactorPtr(), nullptr);
    view.setImageRGBFactor({1.0, 2.0, 3.0});
    ASSERT_NE(view.imageRGBFactorPtr(), nullptr);
    EXPECT_DOUBLE_EQ(view.imageRGBFactorPtr()[2], 3.0);
    // The RGB factors apply only as a full set of three; a shorter list also discards the set
    // given before.
    view.setImageRGBFactor({1.0, 2.0});
    EXPECT_EQ(view.imageRGBFactorPtr(), nullptr);
    view.setScaleFactor(2.0, false);
    view.m_offset = QPoint(3, -4);
    // An image position becomes a view position by scaling first and then adding the offset: 10 *
    // 2 + 3 = 23 and 20 * 2 - 4 = 36.
    EXPECT_EQ(view.visiblePos(QPoint(10, 20)), QPointF(23, 36));
    EXPECT_DOUBLE_EQ(view.visibleX(1), 5.0);
    EXPECT_DOUBLE_EQ(view.visibleY(1), -2.0);
}

TEST(ImageWidgetGeometry, CaptureOneTiffMapsOntoTheRotatedChart)
{
    CountingJob job;
    TestView view;
    view.setJob(&job);
    const QPixmap pixmap = solidPixmap(400, 300, Qt::gray);
    view.setPixmap(&pixmap);
    EXPECT_TRUE(view.transformRaw(true).isIdentity()); // the job has no shots yet
    // The second size is half the first, so point p of the smaller image must land where point 2p
    // of the chart lands, at every angle.
    job.setShotSizes(QSize(400, 300), QSize(200, 150));
    for (int angle : {0, 90, 180, 270}) {
        view.setRotationAngle(angle);
        const QTransform c1 = view.transformRaw(true), chart = view.transformRaw(false);
        for (const QPoint& p : {QPoint(0, 0), QPoint(10, 20), QPoint(199, 149)})
            EXPECT_EQ(c1.map(QPointF(p)), chart.map(QPointF(2 * p))) << angle << " " << p.x() << "," << p.y();
    }
}

TEST(ImageWidgetGeometry, DroppedLocalFilesAreReported)
{
    TestView view;
    QSignalSpy dropped(&view, &vx_ImageWidget::signalFileDropped);
    auto drop = [&](const QString& text) {
        QMimeData mime;
        mime.setText(text);
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&event);
        return event.isAccepted();
    };
    // The dropped text is read as a URL: the trailing line break is removed and %20 becomes a
    // space before the path is reported.
    EXPECT_TRUE(drop("file:///shots/chart%20one.tif\r\n"));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), "/shots/chart one.tif");
    // Neither a remote address nor plain text may raise the signal, so the count stays at 1.
    drop("https://example.org/chart.tif");
    drop("no url at all");
    EXPECT_EQ(dropped.count(), 1);

    QMimeData mime;
    mime.setText("file:///a.tif");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event can only be the handler's doing.
    enter.setAccepted(false);
    view.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    // A bare path without the file scheme is not taken for a local file, even though it looks like
    // one.
    mime.setText("/a.tif");
    QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    view.dragMoveEvent(&move);
    EXPECT_FALSE(move.isAccepted());
}
