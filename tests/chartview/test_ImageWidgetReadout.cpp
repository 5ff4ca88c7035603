// The colour picker's read-outs and the loupe image.
#include "ChartViewTestSupport.h"

#include "vx_Settings.h"

#include <gtest/gtest.h>

TEST(ImageWidgetReadout, SquareMeanRepeatsTheBorderAtACorner)
{
    // Channel value x + 10 y: at (0, 0) with radius 2 the rows and columns visited are
    // 0, 0, 0, 1, 2 each, so the mean is 0.6 + 6.0 over 25 positions.
    const RawPtr raw = makeRaw(6, 6, 1, 8, [](int x, int y, int) { return x + 10 * y; });
    const QVector<double> v = vx_ImageWidget::relativeRaw(*raw, QPoint(0, 0), 2);
    ASSERT_EQ(v.size(), 1);
    EXPECT_NEAR(v[0], 6.6 / 255.0, 1e-12);
    // Inside: the plain mean of 25 positions.
    const QVector<double> inside = vx_ImageWidget::relativeRaw(*raw, QPoint(2, 2), 2);
    EXPECT_NEAR(inside[0], 22.0 / 255.0, 1e-12);
    // Radius 0 is the pixel; a negative radius visits nothing.
    EXPECT_NEAR(vx_ImageWidget::relativeRaw(*raw, QPoint(3, 1), 0)[0], 13.0 / 255.0, 1e-12);
    EXPECT_EQ(vx_ImageWidget::relativeRaw(*raw, QPoint(3, 1), -1), QVector<double>({0.0}));
}

TEST(ImageWidgetReadout, FullScaleAndHalfScaleSamples)
{
    struct Case { int bits, value; double expected; };
    const Case cases[] = {{16, 65535, 1.0}, {8, 128, 128.0 / 255.0}, {16, 0, 0.0}, {8, 255, 1.0}};
    for (const Case& c : cases) {
        const RawPtr raw = makeRaw(5, 5, 3, c.bits, [&](int, int, int) { return c.value; });
        const QVector<double> v = vx_ImageWidget::relativeRaw(*raw, QPoint(2, 2), 1);
        ASSERT_EQ(v.size(), 3);
        for (double x : v)
            EXPECT_NEAR(x, c.expected, 1e-12) << c.bits << " " << c.value;
    }
    EXPECT_NEAR(128.0 / 255.0, 0.50196, 1e-5);
}

// A raw shot whose decode put the white level below the top of the scale, in each channel a level
// of its own: a sample at the level reads as 100 %, in the shot and in the view's scaled copy of
// it, which is what the picker reads.
TEST(ImageWidgetReadout, TheShotsOwnWhiteLevelIsFullScale)
{
    const double levels[3] = {65534.0, 62000.0, 65535.0};
    const RawPtr raw = makeRaw(5, 5, 3, 16, [&](int, int, int c) { return int(levels[c]); });
    ASSERT_TRUE(raw->setWhiteLevels(levels, 3));
    const std::unique_ptr<RawImageIF> scaled(vx_ImageWidget::createRawImageScaled(*raw, QTransform(), 10, 10, 2.0));
    ASSERT_TRUE(scaled);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(scaled->whiteLevel(uint32_t(c)), levels[c]) << c;
    const RawImageIF* shot = raw.get();
    for (const RawImageIF* image : {shot, static_cast<const RawImageIF*>(scaled.get())}) {
        const QVector<double> v = vx_ImageWidget::relativeRaw(*image, QPoint(2, 2), 1);
        ASSERT_EQ(v.size(), 3);
        for (double x : v) EXPECT_NEAR(x, 1.0, 1e-12);
    }
}

TEST(ImageWidgetReadout, LastColumnHasNoRawValueButADisplayedColour)
{
    TestView view;
    const RawPtr raw = makeRaw(20, 10, 3, 8, [](int, int, int) { return 200; });
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    view.paintedAt(20, 10);
    ASSERT_EQ(view.m_offset, QPoint(0, 0));
    ASSERT_DOUBLE_EQ(view.scaleFactor(), 1.0);
    EXPECT_TRUE(view.relativeRaw(QPoint(19, 5), 1).isEmpty());
    EXPECT_TRUE(view.relativeRaw(QPoint(5, 9), 1).isEmpty());
    EXPECT_TRUE(view.relativeRaw(QPoint(25, 5), 1).isEmpty());
    const QVector<double> rgb = view.relativeRGB(QPoint(19, 5), 1);
    ASSERT_EQ(rgb.size(), 3);
    for (double v : rgb)
        EXPECT_NEAR(v, 200.0 / 255.0, 1e-12);
    EXPECT_TRUE(view.relativeRGB(QPoint(20, 5), 1).isEmpty());
    EXPECT_EQ(view.relativeRaw(QPoint(18, 8), 2).size(), 3);
}

TEST(ImageWidgetReadout, OnePixelWideImageReadsItsOnlyColumn)
{
    TestView view;
    const QPixmap pixmap = solidPixmap(1, 8, QColor(40, 80, 120));
    view.setPixmap(&pixmap);
    view.setScaleFactor(1.0, false);
    view.scalePixmap();
    const QVector<double> rgb = view.relativeRGB(QPoint(0, 3), 2);
    ASSERT_EQ(rgb.size(), 3);
    EXPECT_NEAR(rgb[2], 120.0 / 255.0, 1e-12);
}

TEST(ImageWidgetReadout, LoupePutsThePointAtItsCentre)
{
    TestView view;
    QImage image(60, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, 9));
    const QPixmap pixmap = QPixmap::fromImage(image);
    view.setPixmap(&pixmap);
    view.setScaleFactor(1.0, false);
    view.scalePixmap();
    view.m_offset = QPoint(7, 3);
    const QImage loupe = view.zoomedImage(QPoint(7 + 30, 3 + 20), QSize(101, 101));
    ASSERT_EQ(loupe.size(), QSize(101, 101));
    EXPECT_EQ(loupe.pixel(50, 50), qRgb(120, 80, 9));
    EXPECT_EQ(loupe.pixel(51, 52), qRgb(124, 88, 9));

    TestView empty;
    const QImage background = empty.zoomedImage(QPoint(0, 0), QSize(11, 7));
    EXPECT_EQ(background.pixelColor(5, 3), vx_ImageWidget::contentBgrColor);
}

TEST(ImageWidgetReadout, PlainRawLoupeIgnoresTheQuickProfile)
{
    TestView view;
    const QPixmap plain = solidPixmap(30, 30, QColor(10, 20, 30));
    const QPixmap pretty = solidPixmap(30, 30, QColor(200, 100, 50));
    view.setPixmap(&plain, nullptr, &pretty);
    view.setScaleFactor(1.0, false);
    view.scalePixmap();
    // A quick profile in use (a match from sRGB to Adobe RGB stands for one).
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    view.m_quickColorMatchToMonitor = qmrk_ColorMatchIF::createColorMatch(
        srgb.get(), adobe.get(), qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);

    vx_Settings::instance()->setPickerValues(1);
    EXPECT_EQ(view.zoomedImage(QPoint(15, 15), QSize(5, 5)).pixel(2, 2), qRgb(10, 20, 30));
    vx_Settings::instance()->setPickerValues(0);
    const QRgb quick = view.zoomedImage(QPoint(15, 15), QSize(5, 5)).pixel(2, 2);
    EXPECT_FALSE(view.m_quickMonitorImage.isNull());
    EXPECT_NE(quick, qRgb(200, 100, 50));
    EXPECT_NE(quick, qRgb(10, 20, 30));
    // No quick profile: the pretty preview at 0, the plain one at 1.
    view.setJob(nullptr);
    EXPECT_EQ(view.zoomedImage(QPoint(15, 15), QSize(5, 5)).pixel(2, 2), qRgb(200, 100, 50));
    vx_Settings::instance()->setPickerValues(1);
    EXPECT_EQ(view.zoomedImage(QPoint(15, 15), QSize(5, 5)).pixel(2, 2), qRgb(10, 20, 30));
    vx_Settings::instance()->setPickerValues(0);
}

TEST(ImageWidgetReadout, DisplayedColourReadsTheDefaultProfileImage)
{
    // Image in Adobe RGB, default profile sRGB: the read-out is the image converted to sRGB.
    const QString adobePath = QString::fromStdString(vxTestSandbox()) + "/readout-srgb.icc";
    {
        const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
        ASSERT_TRUE(srgb->save(adobePath));
    }
    const RawPtr raw = makeRaw(10, 10, 3, 8, [](int, int, int c) { return c == 0 ? 200 : 40; });
    TestView view;
    view.setDefaultRGBProfilePath(adobePath);
    const QPixmap pixmap = previewOf(*raw);
    view.setPixmap(&pixmap, raw.get());
    view.setScaleFactor(1.0, false);
    view.scalePixmap();
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    view.setImageProfile(*adobe);
    ASSERT_TRUE(view.colorMatchToDefault());
    const QVector<double> rgb = view.relativeRGB(QPoint(4, 4), 1);
    ASSERT_EQ(rgb.size(), 3);
    ASSERT_FALSE(view.m_defaultImage.isNull());
    // Adobe RGB's red is outside sRGB: more red, less of the others, after conversion.
    EXPECT_GT(rgb[0], 200.0 / 255.0);
    EXPECT_LT(rgb[1], 40.0 / 255.0);
}
