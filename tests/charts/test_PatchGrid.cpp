// The patch grid: control points and their stages, the lattice nodes and sampling
// quadrilaterals, the sampling itself, and the restore file (its comparisons with a chart
// pixmap are in gui/, a program with a GUI application). Sampling is checked on TIFF files
// written here with libtiff and read through the program's image loader, so a wrong row, column
// or channel shows as a wrong mean or a deviation above 0.
#include <gtest/gtest.h>

#include "PatchGrid.h"
#include "TargetTestSupport.h"
#include "vx_test_env.h"
#include "vx_test_tiff.h"

#include "Patch.h"
#include "imageload/Image.h"
#include "imageload/RawImage.h"

#include <QFile>
#include <QSize>
#include <QTransform>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString sandboxPath(const char* name) { return QString::fromStdString(vxTestSandbox()) + QLatin1Char('/') + name; }

// A grid of rows x columns on the rectangle (x0, y0) .. (x1, y1), reset as the job resets it.
PatchGrid rectangleGrid(int rows, int columns, int x0, int y0, int x1, int y1)
{
    PatchGrid g;
    g.setImageSize(QSize(x1 + 10, y1 + 10));
    g.setTargetSize(rows, columns);
    g.setCorners(QPoint(x0, y0), QPoint(x1, y0), QPoint(x0, y1), QPoint(x1, y1));
    return g;
}

TEST(PatchGrid, NewGrid)
{
    PatchGrid g;
    EXPECT_EQ(g.width(), -1);
    EXPECT_EQ(g.height(), -1);
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.columns(), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g.pos(i), QPoint(0, 0));
    EXPECT_TRUE(g.noneSelected());
    EXPECT_TRUE(g.stateOne());
    EXPECT_FALSE(g.stateTwo());
    // Without rows and columns every node is corner 0.
    g.setPos(0, QPoint(7, 9));
    EXPECT_EQ(g.point(3u, 2u), QPoint(7, 9));
    g.setTargetSize(4, 0);
    EXPECT_EQ(g.point(1u, 1u), QPoint(7, 9));
    // Indices outside 0..8 change nothing.
    g.setPos(9, QPoint(1, 1));
    g.setSelected(-1);
    EXPECT_TRUE(g.noneSelected());
    EXPECT_EQ(g.pos(9), QPoint(0, 0));
}

TEST(PatchGrid, InitialPositionsMidpointsAndCentre)
{
    PatchGrid g;
    g.setImageSize(QSize(1000, 800));
    g.setNoneSelected();
    g.setInitialPositions();
    g.setOtherPositions(-1);
    g.setCenterPoint();
    const QPoint expected[9] = {{0, 0},      {500, 0},   {1000, 0}, {1000, 400}, {1000, 800},
                                {500, 800},  {0, 800},   {0, 400},  {500, 400}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g.pos(i), expected[i]) << i;

    // Halves round upward: the midpoint of (0, 0) and (3, 5) is (2, 3).
    g.setPos(0, QPoint(0, 0));
    g.setPos(2, QPoint(3, 5));
    g.setOtherPositions(-1);
    EXPECT_EQ(g.pos(1), QPoint(2, 3));
    g.setPos(0, QPoint(-3, -5));
    g.setPos(2, QPoint(0, 0));
    g.setOtherPositions(-1);
    EXPECT_EQ(g.pos(1), QPoint(-1, -2));
}

TEST(PatchGrid, StageOneCornerDrags)
{
    struct Case
    {
        int corner;
        int pinned; // -1: none
        QPoint moveTo;
        QPoint corners[4]; // 0, 2, 4, 6 afterwards
    };
    const Case cases[] = {
        {0, -1, {10, 20}, {{10, 20}, {100, 20}, {100, 80}, {10, 80}}},
        {0, 2, {10, 20}, {{10, 20}, {100, 0}, {100, 80}, {10, 80}}},
        {2, -1, {90, 5}, {{0, 5}, {90, 5}, {90, 80}, {0, 80}}},
        {4, -1, {95, 70}, {{0, 0}, {95, 0}, {95, 70}, {0, 70}}},
        {4, 6, {95, 70}, {{0, 0}, {95, 0}, {95, 70}, {0, 80}}},
        {6, -1, {3, 75}, {{3, 0}, {100, 0}, {100, 75}, {3, 75}}},
        {8, -1, {50, 50}, {{0, 0}, {100, 0}, {100, 80}, {0, 80}}},
    };
    for (const Case& c : cases) {
        PatchGrid g;
        g.setImageSize(QSize(100, 80));
        g.setInitialPositions();
        g.setOtherPositions(-1);
        if (c.pinned >= 0) g.setSelected(c.pinned);
        g.setPos(c.corner, c.moveTo);
        g.setSelected(c.corner);
        g.setOtherPositions(c.corner);
        const int corners[4] = {0, 2, 4, 6};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(g.pos(corners[k]), c.corners[k]) << c.corner << " corner " << corners[k];
        if (c.corner != 8) {
            EXPECT_EQ(g.pos(1), QPoint((c.corners[0].x() + c.corners[1].x() + 1) / 2, (c.corners[0].y() + c.corners[1].y() + 1) / 2));
        }
    }
}

TEST(PatchGrid, StageTwoFollowsOnlyNeighbours)
{
    PatchGrid g;
    g.setImageSize(QSize(100, 80));
    g.setInitialPositions();
    g.setOtherPositions(-1);
    g.setStateTwo();
    g.setPos(0, QPoint(10, 20));
    g.setSelected(0);
    g.setOtherPositions(0);
    EXPECT_EQ(g.pos(2), QPoint(100, 0));
    EXPECT_EQ(g.pos(4), QPoint(100, 80));
    EXPECT_EQ(g.pos(6), QPoint(0, 80));
    EXPECT_EQ(g.pos(1), QPoint(55, 10));
    EXPECT_EQ(g.pos(7), QPoint(5, 50));
    EXPECT_EQ(g.pos(3), QPoint(100, 40));
    EXPECT_EQ(g.pos(5), QPoint(50, 80));
    EXPECT_EQ(g.pos(8), QPoint(53, 45)); // (55 + 100 + 50 + 5) / 4, (10 + 40 + 80 + 50) / 4

    // Pinned midpoint and centre stay.
    g.setSelected(1);
    g.setSelected(8);
    g.setPos(0, QPoint(20, 30));
    g.setOtherPositions(0);
    EXPECT_EQ(g.pos(1), QPoint(55, 10));
    EXPECT_EQ(g.pos(7), QPoint(10, 55));
    EXPECT_EQ(g.pos(8), QPoint(53, 45));

    // Stage one unpins midpoints and centre, not the corners.
    g.setStateOne();
    EXPECT_TRUE(g.stateOne());
    EXPECT_FALSE(g.selected(1));
    EXPECT_FALSE(g.selected(8));
    EXPECT_TRUE(g.selected(0));
}

TEST(PatchGrid, SetCornersPinsExactlyTheCorners)
{
    PatchGrid g;
    g.setImageSize(QSize(200, 100));
    g.setStateTwo();
    g.setSelected(3);
    g.setCorners(QPoint(10, 10), QPoint(190, 12), QPoint(8, 90), QPoint(192, 88));
    EXPECT_TRUE(g.stateOne());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g.selected(i), i % 2 == 0 && i != 8) << i;
    EXPECT_EQ(g.pos(4), QPoint(192, 88));
    EXPECT_EQ(g.pos(6), QPoint(8, 90));
    EXPECT_EQ(g.pos(3), QPoint(191, 50));
    EXPECT_EQ(g.pos(8), QPoint(100, 50));
}

TEST(PatchGrid, LatticeNodes)
{
    PatchGrid g = rectangleGrid(4, 6, 0, 0, 600, 400);
    EXPECT_EQ(g.point(0u, 0u), g.pos(0));
    EXPECT_EQ(g.point(6u, 4u), g.pos(4));
    EXPECT_EQ(g.point(3u, 2u), g.pos(8));
    for (unsigned r = 0; r <= 4; ++r)
        for (unsigned c = 0; c <= 6; ++c) EXPECT_EQ(g.point(c, r), QPoint(100 * c, 100 * r)) << c << "," << r;

    // Odd counts: the middle lies inside a cell, the quadrant boundaries at the half.
    PatchGrid odd = rectangleGrid(3, 5, 10, 20, 510, 320);
    for (unsigned r = 0; r <= 3; ++r)
        for (unsigned c = 0; c <= 5; ++c) EXPECT_EQ(odd.point(c, r), QPoint(10 + 100 * c, 20 + 100 * r)) << c << "," << r;

    // A bent grid passes through its nine control points.
    g.setStateTwo();
    g.setPos(8, QPoint(320, 190));
    g.setPos(1, QPoint(290, 5));
    EXPECT_EQ(g.point(3u, 2u), QPoint(320, 190));
    EXPECT_EQ(g.point(3u, 0u), QPoint(290, 5));
    EXPECT_EQ(g.point(6u, 2u), g.pos(3));
    EXPECT_EQ(g.point(0u, 2u), g.pos(7));
    // Node (1, 1) of the top-left quadrant P (0, 0), Q (290, 5), R (0, 200), S (320, 190), with
    // u = v = 1 and half sizes 3 and 2: along the top 290 / 3 = 96.67 -> 97, along the bottom
    // 320 / 3 = 106.67 -> 107, X = (97 + 107) / 2 = 102; on the left 100, on the right
    // 5 + 185 / 2 = 97.5 -> 98, Y = (100 * 2 + 98) / 3 = 99.33 -> 99.
    EXPECT_EQ(g.point(1u, 1u), QPoint(102, 99));
}

TEST(PatchGrid, SamplingQuadrilaterals)
{
    PatchGrid g = rectangleGrid(2, 2, 0, 0, 200, 200);
    g.calcColorPoints(0u, 0u, 0.5);
    EXPECT_EQ(g.colorPoint(0), QPoint(25, 25));
    EXPECT_EQ(g.colorPoint(1), QPoint(75, 25));
    EXPECT_EQ(g.colorPoint(2), QPoint(75, 75));
    EXPECT_EQ(g.colorPoint(3), QPoint(25, 75));
    g.calcColorPoints(1u, 1u, 1.0);
    EXPECT_EQ(g.colorPoint(0), QPoint(100, 100));
    EXPECT_EQ(g.colorPoint(1), QPoint(200, 100));
    EXPECT_EQ(g.colorPoint(2), QPoint(200, 200));
    EXPECT_EQ(g.colorPoint(3), QPoint(100, 200));
    EXPECT_EQ(g.colorPoint(4), QPoint());
}

// An image buffer of the given depth whose sample (x, y, c) is value(x, y, c).
std::unique_ptr<RawImageIF> makeImage(uint32_t w, uint32_t h, uint16_t channels, uint16_t bits,
                                      const std::function<double(uint32_t, uint32_t, uint32_t)>& value)
{
    std::unique_ptr<RawImageIF> image(RawImageIF::create(w, h, channels, bits, nullptr, nullptr, nullptr, 0, 0));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < channels; ++c) {
                const double v = value(x, y, c);
                if (bits == 8)
                    image->set(x, y, c, static_cast<unsigned char>(v));
                else if (bits == 16)
                    image->set(x, y, c, static_cast<unsigned short>(v));
                else
                    image->set(x, y, c, float(v));
            }
    return image;
}

std::unique_ptr<Target> oneCellTarget(int rows = 1, int columns = 1)
{
    auto t = std::make_unique<Target>();
    EXPECT_EQ(loadTarget(*t, labReferenceText(rows * columns), definitionText(rows * columns), rows, columns), 0);
    return t;
}

TEST(PatchGrid, SampleScaleAndDepths)
{
    struct Case
    {
        const char* what;
        uint16_t bits;
        double sample;
        double expected;
    };
    const Case cases[] = {
        {"8 bits", 8, 255, 65535.0},
        {"8 bits mid", 8, 128, 32896.0},
        {"16 bits", 16, 12345, 12345.0},
        {"float", 32, 0.5, 32767.5},
    };
    for (const Case& c : cases) {
        auto image = makeImage(40, 40, 3, c.bits, [&](uint32_t, uint32_t, uint32_t ch) { return ch == 1 ? c.sample : 0.0; });
        auto t = oneCellTarget();
        PatchGrid g = rectangleGrid(1, 1, 5, 5, 35, 35);
        g.calcColorPoints(0u, 0u, 0.5);
        EXPECT_TRUE(g.calcColor(0u, 0u, t.get(), image.get(), false)) << c.what;
        const PatchIF* p = t->patch(0u);
        EXPECT_EQ(p->numInputChannels(), 3u);
        EXPECT_DOUBLE_EQ(p->sampledColor(1), c.expected) << c.what;
        EXPECT_EQ(p->sampledColor(0), 0.0) << c.what;
        EXPECT_EQ(p->stddev(), 0.0) << c.what;
        // The same into the Capture One values, leaving the chart values alone.
        g.calcColor(0u, 0u, t.get(), image.get(), true);
        EXPECT_DOUBLE_EQ(p->sampledC1Tif(1), c.expected) << c.what;
    }
}

TEST(PatchGrid, RowZeroAndColumnZeroAreNeverSampled)
{
    // Row 0 and column 0 hold 255, everything else 10.
    auto image = makeImage(30, 30, 1, 8, [](uint32_t x, uint32_t y, uint32_t) { return x == 0 || y == 0 ? 255.0 : 10.0; });
    auto t = oneCellTarget();
    PatchGrid g = rectangleGrid(1, 1, 0, 0, 20, 20);
    g.calcColorPoints(0u, 0u, 1.0);
    ASSERT_TRUE(g.calcColor(0u, 0u, t.get(), image.get(), false));
    EXPECT_EQ(t->patch(0u)->sampledColor(0), 10 * 257.0);
    EXPECT_EQ(t->patch(0u)->stddev(), 0.0);
}

TEST(PatchGrid, CheckerPatchMeanAndPopulationDeviation)
{
    // Rows alternate 100 and 200. The quadrilateral (10, 10) .. (20, 20) scans rows 10 .. 19 (the
    // bottom row 20 is not scanned) and columns 10, 13, 16, 19: 20 pixels of each value, so the
    // mean is 150 and the population deviation 50, times 257.
    auto image = makeImage(40, 40, 3, 8, [](uint32_t, uint32_t y, uint32_t) { return y % 2 ? 200.0 : 100.0; });
    auto t = oneCellTarget();
    PatchGrid g = rectangleGrid(1, 1, 10, 10, 20, 20);
    g.calcColorPoints(0u, 0u, 1.0);
    ASSERT_TRUE(g.calcColor(0u, 0u, t.get(), image.get(), false));
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(t->patch(0u)->sampledColor(c), 150 * 257.0);
    EXPECT_DOUBLE_EQ(t->patch(0u)->stddev(), 50 * 257.0);

    // Columns alternating instead: every third column from 10 is 10, 13, 16, 19 -> even, odd,
    // even, odd: the same mean and deviation.
    auto columns = makeImage(40, 40, 1, 16, [](uint32_t x, uint32_t, uint32_t) { return x % 2 ? 2000.0 : 1000.0; });
    ASSERT_TRUE(g.calcColor(0u, 0u, t.get(), columns.get(), false));
    EXPECT_DOUBLE_EQ(t->patch(0u)->sampledColor(0), 1500.0);
    EXPECT_DOUBLE_EQ(t->patch(0u)->stddev(), 500.0);
    EXPECT_EQ(t->patch(0u)->numInputChannels(), 1u);
}

TEST(PatchGrid, NoUsablePixelWritesZeros)
{
    auto image = makeImage(20, 20, 3, 8, [](uint32_t, uint32_t, uint32_t) { return 77.0; });
    auto t = oneCellTarget();
    // A quadrilateral entirely outside the image, and one on row 0 only.
    for (const PatchGrid& outside : {rectangleGrid(1, 1, 100, 100, 140, 140), rectangleGrid(1, 1, 2, 0, 18, 1)}) {
        PatchGrid g = outside;
        g.calcColorPoints(0u, 0u, 1.0);
        EXPECT_FALSE(g.calcColor(0u, 0u, t.get(), image.get(), false));
        EXPECT_EQ(t->patch(0u)->sampledColor(0), 0.0);
        EXPECT_FALSE(std::isnan(t->patch(0u)->stddev()));
        EXPECT_FALSE(g.calcShading(0u, 0u, t.get(), image.get()));
        EXPECT_EQ(t->patch(0u)->sampledShading(2), 0.0);
    }
    // A cell without patch: computed, nothing written.
    PatchGrid g = rectangleGrid(1, 1, 2, 2, 18, 18);
    g.calcColorPoints(0u, 0u, 1.0);
    EXPECT_TRUE(g.calcColor(0u, 0u, nullptr, image.get(), false));
    EXPECT_FALSE(g.calcColor(0u, 0u, t.get(), nullptr, false));
}

TEST(PatchGrid, ShadingWithoutWhiteImage)
{
    auto image = makeImage(20, 20, 3, 16, [](uint32_t, uint32_t, uint32_t c) { return 1000.0 * (c + 1); });
    auto t = oneCellTarget();
    PatchGrid g = rectangleGrid(1, 1, 2, 2, 18, 18);
    g.calcColorPoints(0u, 0u, 1.0);
    ASSERT_TRUE(g.calcColor(0u, 0u, t.get(), image.get(), false));
    ASSERT_TRUE(g.calcShading(0u, 0u, t.get(), image.get()));
    EXPECT_EQ(t->patch(0u)->sampledShading(2), 3000.0);
    EXPECT_FALSE(g.calcShading(0u, 0u, t.get(), nullptr));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(t->patch(0u)->sampledShading(c), 0.0);
    EXPECT_EQ(t->patch(0u)->stddevShading(), 0.0);
    std::unique_ptr<RawImageIF> empty(RawImageIF::create());
    ASSERT_TRUE(g.calcShading(0u, 0u, t.get(), image.get()));
    EXPECT_FALSE(g.calcShading(0u, 0u, t.get(), empty.get()));
    EXPECT_EQ(t->patch(0u)->sampledShading(1), 0.0);
}

TEST(PatchGrid, ManyChannels)
{
    auto image = makeImage(20, 20, 12, 16, [](uint32_t, uint32_t, uint32_t c) { return 100.0 * (c + 1); });
    auto t = oneCellTarget();
    PatchGrid g = rectangleGrid(1, 1, 2, 2, 18, 18);
    g.calcColorPoints(0u, 0u, 1.0);
    ASSERT_TRUE(g.calcColor(0u, 0u, t.get(), image.get(), false));
    EXPECT_EQ(t->patch(0u)->numInputChannels(), 12u);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(t->patch(0u)->sampledColor(c), 100.0 * (c + 1));
}

// A chart of rows x columns flat patches of size cell written with libtiff: patch (c, r) has
// channel values base(c, r, k); the 2-pixel gaps between the patches are black.
QString writeChartTiff(const char* name, int rows, int columns, int cell, int bits,
                       const std::function<int(int, int, int)>& base)
{
    const QString path = sandboxPath(name);
    const bool ok = vx_writeRgbTiff(
        path, uint32_t(columns * cell), uint32_t(rows * cell), uint16_t(bits),
        [&](uint32_t x, uint32_t y, uint32_t k) {
            const bool gap = int(x) % cell < 2 || int(y) % cell < 2;
            return uint32_t(gap ? 0 : base(int(x) / cell, int(y) / cell, int(k)));
        },
        QByteArray(), 1);
    return ok ? path : QString();
}

TEST(PatchGrid, FlatPatchesOfLibtiffImagesReadBack)
{
    const int rows = 4, columns = 6, cell = 20;
    for (int bits : {8, 16}) {
        const int scale = bits == 8 ? 1 : 257;
        const auto base = [&](int c, int r, int k) { return (10 * c + 40 * r + 3 * k + 5) * scale; };
        const QString path = writeChartTiff(bits == 8 ? "chart8.tif" : "chart16.tif", rows, columns, cell, bits, base);
        ASSERT_FALSE(path.isEmpty());
        Image image;
        ASSERT_EQ(image.loadImage(path, false), 2) << bits;
        const RawImageIF& buffer = image.rawChartImage();
        ASSERT_EQ(buffer.width(), uint32_t(columns * cell));

        // Unrotated: grid coordinates are buffer coordinates.
        auto t = oneCellTarget(rows, columns);
        PatchGrid g;
        g.setImageSize(QSize(columns * cell, rows * cell));
        g.setTargetSize(rows, columns);
        g.setCorners(QPoint(0, 0), QPoint(columns * cell, 0), QPoint(0, rows * cell), QPoint(columns * cell, rows * cell));
        for (unsigned r = 0; r < unsigned(rows); ++r)
            for (unsigned c = 0; c < unsigned(columns); ++c) {
                g.calcColorPoints(c, r, 0.5);
                g.calcRawColorPoints(QTransform());
                ASSERT_TRUE(g.calcColor(c, r, t.get(), &buffer, false));
                const PatchIF* p = t->patch(c, r);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(p->sampledColor(k), double(base(int(c), int(r), k) * (bits == 8 ? 257 : 1)))
                        << bits << " bits, patch " << c << "," << r << " channel " << k;
                EXPECT_EQ(p->stddev(), 0.0) << c << "," << r;
            }

        // Shown rotated by 90 degrees clockwise: the view is rows * cell wide, and the chart's
        // top-left patch lies at the view's top-right. The chart view passes the inverse of its
        // buffer-to-view transform.
        QTransform bufferToView;
        bufferToView.translate(rows * cell, 0);
        bufferToView.rotate(90);
        const QTransform toBuffer = bufferToView.inverted();
        auto u = oneCellTarget(columns, rows); // the view sees columns rows of rows patches
        PatchGrid v;
        v.setImageSize(QSize(rows * cell, columns * cell));
        v.setTargetSize(columns, rows);
        v.setCorners(QPoint(0, 0), QPoint(rows * cell, 0), QPoint(0, columns * cell), QPoint(rows * cell, columns * cell));
        for (unsigned vr = 0; vr < unsigned(columns); ++vr)
            for (unsigned vc = 0; vc < unsigned(rows); ++vc) {
                v.calcColorPoints(vc, vr, 0.5);
                v.calcRawColorPoints(toBuffer);
                ASSERT_TRUE(v.calcColor(vc, vr, u.get(), &buffer, false));
                // View cell (vc, vr) shows chart patch (vr, rows - 1 - vc).
                const int c = int(vr), r = rows - 1 - int(vc);
                const PatchIF* p = u->patch(vc, vr);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(p->sampledColor(k), double(base(c, r, k) * (bits == 8 ? 257 : 1)))
                        << bits << " bits rotated, view cell " << vc << "," << vr;
                EXPECT_EQ(p->stddev(), 0.0);
            }
    }
}

TEST(PatchGrid, RestoreFileOfTheBareGridAndBadLines)
{
    PatchGrid g;
    const QString path = sandboxPath("bare.rst");
    ASSERT_TRUE(g.saveToFile(path, QString(), -1, false));
    QByteArray expected;
    for (int i = 0; i < 9; ++i) expected += "POSITION\t" + QByteArray::number(i) + "\t0\t0\t0\n";
    expected += "SELECTIONSTATUS\tSTAGEONE\n";
    EXPECT_EQ(vxReadFile(path), expected);
    ASSERT_TRUE(g.saveToFile(path, QString(), -1, true));
    EXPECT_EQ(vxReadFile(path), expected + expected);

    const QString bad = sandboxPath("bad.rst");
    ASSERT_FALSE(vxWriteFile(bad, "POSITION\t9\t1\t2\t1\nPOSITION\t3\t5\nPOSITION\t2\tx\t1\t0\n"
                                  "POSITION\t-1\t1\t1\t1\nPOSITION\t4\t99999999999\t1\t1\n"
                                  "POSITION\t4\t70\t80\t1\nUNKNOWN\t1\nSELECTIONSTATUS\tSTAGETWO\n")
                      .isEmpty());
    PatchGrid r;
    EXPECT_TRUE(r.loadFromFile(bad, QString(), -1, nullptr));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.pos(i), i == 4 ? QPoint(70, 80) : QPoint(0, 0)) << i;
    EXPECT_TRUE(r.selected(4));
    EXPECT_TRUE(r.stateTwo());

    // Unwritable path.
    EXPECT_FALSE(g.saveToFile(QStringLiteral("/nonexistent-folder/x.rst"), QString(), -1, false));
}

TEST(PatchGrid, CloneCopiesOnlyFromPatchGrids)
{
    PatchGrid source;
    source.setImageSize(QSize(300, 200));
    source.setTargetSize(2, 3);
    source.setCorners(QPoint(1, 2), QPoint(299, 3), QPoint(4, 198), QPoint(297, 199));
    source.setStateTwo();
    PatchGrid g;
    g.clone(&source);
    EXPECT_EQ(g.width(), 300);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.columns(), 3);
    EXPECT_EQ(g.pos(4), QPoint(297, 199));
    EXPECT_TRUE(g.selected(0));
    EXPECT_TRUE(g.stateTwo());

    PatchGrid untouched;
    untouched.clone(nullptr);
    EXPECT_EQ(untouched.width(), -1);
    EXPECT_TRUE(untouched.noneSelected());
}

TEST(PatchGrid, SetPosInsideClamps)
{
    PatchGrid g;
    g.setImageSize(QSize(100, 50));
    g.setPosInside(3, QPoint(-5, 70));
    EXPECT_EQ(g.pos(3), QPoint(0, 50));
    g.setPosInside(3, QPoint(150, -1));
    EXPECT_EQ(g.pos(3), QPoint(100, 0));
}

} // namespace
