// Chart detection on colour edges: the regions the edges cut out, the evenly exposed copy they
// are read in, the projective lattice fitted to their centres, and the search that places the
// field on that lattice. Fields are drawn by the shot generator of the tests (ChartShot.h) with
// everything but what a case is about turned off; homographies are built here from a pinhole
// camera of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChartShot.h"
#include "EdgeRegions.h"
#include "FieldLattice.h"
#include "FieldSearch.h"

namespace {

using namespace detection_test;

// A shot without tilt, clutter, shading or JPEG: only what a case sets.
ShotConditions plainConditions()
{
    ShotConditions c;
    c.width = 750;
    c.height = 500;
    c.turnDeg = 2.0;
    c.tiltDeg = 0.0;
    c.fill = 0.75;
    c.clutter = 0;
    c.vignetting = 0.0;
    c.gradient = 0.0;
    c.exposure = 1.0;
    c.blur = 1.0;
    c.noise = 2.0;
    c.jpegQuality = 0;
    c.table = {72, 62, 54};
    c.seed = 7;
    return c;
}

ShotChart plainChart(int columns, int rows, double gap, Rgb board, std::vector<Rgb> colours)
{
    ShotChart c;
    c.columns = columns;
    c.rows = rows;
    c.gap = gap;
    c.board = board;
    c.frame = 0.5;
    c.colours = std::move(colours);
    return c;
}

// The centre of cell (i, j) of a shot's field (no tilt: the field is a parallelogram).
LatticeVec cellCentre(const ChartImage& img, int columns, int rows, int i, int j)
{
    const double s = (i + 0.5) / columns, t = (j + 0.5) / rows;
    const double x = img.cornerX[0] + s * (img.cornerX[1] - img.cornerX[0]) + t * (img.cornerX[2] - img.cornerX[0]);
    const double y = img.cornerY[0] + s * (img.cornerY[1] - img.cornerY[0]) + t * (img.cornerY[2] - img.cornerY[0]);
    return {x, y};
}

double pitchOf(const ChartImage& img, int columns)
{
    return std::hypot(img.cornerX[1] - img.cornerX[0], img.cornerY[1] - img.cornerY[0]) / columns;
}

// Neighbours that differ by no more than 12 in one channel: a colour step that touching
// patches of a chart of the IT8 kind often show, and no gap between them.
std::vector<Rgb> closeColours(int columns, int rows)
{
    std::vector<Rgb> out;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int k = (i + 2 * j) % 4;
            out.push_back({150 + (k == 1 ? 12 : 0), 150 + (k == 2 ? 12 : 0), 150 + (k == 3 ? 12 : 0)});
        }
    return out;
}

TEST(DetectionEdgeRegions, TouchingPatchesAreCutApartByTheirEdges)
{
    const int columns = 6, rows = 4;
    const ShotChart chart = plainChart(columns, rows, 0.0, {228, 228, 224}, closeColours(columns, rows));
    const ChartShotImage shot = makeChartShot(&chart, plainConditions());
    const std::vector<unsigned int> pixels = exposedCopy(shot.image.pixels.data(), shot.image.width, shot.image.height);
    const std::vector<LineRegion> regions = findEdgeRegions(pixels.data(), shot.image.width, shot.image.height, 1.4f);

    // One region on each patch, centred on it; the light frame around the field and the table
    // around the chart are no regions.
    const double pitch = pitchOf(shot.image, columns);
    std::vector<int> perCell(size_t(columns * rows), 0);
    for (const LineRegion& r : regions) {
        bool onCell = false;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const LatticeVec c = cellCentre(shot.image, columns, rows, i, j);
                if (std::hypot(r.centreX - c.x, r.centreY - c.y) < 0.1 * pitch) {
                    ++perCell[size_t(j * columns + i)];
                    onCell = true;
                }
            }
        EXPECT_TRUE(onCell) << "a region off the patches at " << r.centreX << ", " << r.centreY;
    }
    for (int k = 0; k < columns * rows; ++k)
        EXPECT_EQ(perCell[size_t(k)], 1) << "cell " << k;
}

TEST(DetectionEdgeRegions, StrongAndFaintEdgesShrinkPatchesAlike)
{
    // A white and a dark grey patch on a black board: the white one's edge is many times
    // stronger, yet both regions keep about the same share of their patch, so that a strip of
    // oblong patches from white to dark passes one elongation test.
    const ShotChart chart = plainChart(2, 1, 0.2, {16, 16, 16}, {{240, 240, 240}, {60, 60, 60}});
    ShotConditions c = plainConditions();
    c.fill = 0.4;
    const ChartShotImage shot = makeChartShot(&chart, c);
    const std::vector<unsigned int> pixels = exposedCopy(shot.image.pixels.data(), shot.image.width, shot.image.height);
    const std::vector<LineRegion> regions = findEdgeRegions(pixels.data(), shot.image.width, shot.image.height, 1.4f);
    ASSERT_EQ(regions.size(), 2u);
    auto area = [](const LineRegion& r) {
        long long n = 0;
        for (const LineColor& s : r.segments)
            n += s.endX - s.startX + 1;
        return double(n);
    };
    const double a = area(regions[0]), b = area(regions[1]);
    EXPECT_LT(std::max(a, b) / std::min(a, b), 1.1) << a << " " << b;
}

TEST(DetectionEdgeRegions, ShapeAndBorder)
{
    // Oblong patches (2:1) are regions only when the caller allows that elongation.
    ShotChart strip = plainChart(5, 1, 0.2, {16, 16, 16}, {{200, 80, 80}, {80, 200, 80}, {80, 80, 200}, {200, 200, 80}, {200, 80, 200}});
    strip.aspect = 2.0;
    const ChartShotImage shot = makeChartShot(&strip, plainConditions());
    const std::vector<unsigned int> pixels = exposedCopy(shot.image.pixels.data(), shot.image.width, shot.image.height);
    EXPECT_EQ(findEdgeRegions(pixels.data(), shot.image.width, shot.image.height, 2.8f).size(), 5u);
    EXPECT_EQ(findEdgeRegions(pixels.data(), shot.image.width, shot.image.height, 1.4f).size(), 0u);

    // A square cut by the image border is no region; one clear of it is.
    const int w = 120, h = 80;
    std::vector<unsigned int> img(size_t(w) * h, 0x303030u);
    for (int y = 20; y < 50; ++y) {
        for (int x = 0; x < 25; ++x)
            img[size_t(y) * w + x] = 0xc08040u;
        for (int x = 60; x < 90; ++x)
            img[size_t(y) * w + x] = 0x4080c0u;
    }
    const std::vector<LineRegion> regions = findEdgeRegions(img.data(), w, h, 1.4f);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(regions[0].centreX, 75.0, 0.5);
    EXPECT_NEAR(regions[0].centreY, 35.0, 0.5);

    // Nothing to cut: too small an image, or no pixels.
    EXPECT_TRUE(findEdgeRegions(img.data(), 8, 8, 1.4f).empty());
    EXPECT_TRUE(findEdgeRegions(nullptr, w, h, 1.4f).empty());
}

TEST(DetectionExposedCopy, OneGainForAllChannels)
{
    // 994 pixels of (40, 60, 80) and six of (80, 90, 100): the light end (half a per cent of
    // the pixels) has 100 as its largest channel, so the gain is 250 / 100 = 2.5 on every
    // channel, the alpha byte is dropped, and nothing clips.
    std::vector<unsigned int> img(1000, 0xff283c50u);
    for (int k = 0; k < 6; ++k)
        img[size_t(k * 150)] = 0xff505a64u;
    const std::vector<unsigned int> out = exposedCopy(img.data(), 100, 10);
    ASSERT_EQ(out.size(), img.size());
    EXPECT_EQ(out[1], (100u << 16) | (150u << 8) | 200u);
    EXPECT_EQ(out[0], (200u << 16) | (225u << 8) | 250u);

    // A dark image is brightened at most four times; a bright one not at all.
    std::vector<unsigned int> dark(100, 0x00101010u);
    EXPECT_EQ(exposedCopy(dark.data(), 10, 10)[0], 0x00404040u);
    std::vector<unsigned int> bright(100, 0x00fffefdu);
    EXPECT_EQ(exposedCopy(bright.data(), 10, 10)[0], 0x00fffefdu);
    EXPECT_TRUE(exposedCopy(nullptr, 10, 10).empty());
}

// The plane projective map of a pinhole camera (focal length f, principal point (cx, cy)) seeing
// a chart plane tilted by ax about its horizontal and ay about its vertical axis (radians), at
// distance d, one cell (of 1 unit) in cell coordinates: pixels of cell point (s, t).
struct Camera
{
    double f = 900.0, cx = 375.0, cy = 250.0;
    double ax = 0.0, ay = 0.0, d = 40.0;
    double s0 = 12.0, t0 = 8.0;   // the cell point on the camera's axis

    LatticeVec map(double s, double t) const
    {
        // Rotate (s - s0, t - t0, 0) about x by ax, then about y by ay; move by d along z.
        const double X0 = s - s0, Y0 = t - t0;
        const double Y1 = Y0 * std::cos(ax), Z1 = Y0 * std::sin(ax);
        const double X2 = X0 * std::cos(ay) + Z1 * std::sin(ay), Z2 = -X0 * std::sin(ay) + Z1 * std::cos(ay);
        const double Z = Z2 + d;
        return {cx + f * X2 / Z, cy + f * Y1 / Z};
    }
};

TEST(DetectionFieldLattice, ProjectiveFitFollowsAKeystone)
{
    // A 24 x 16 field tilted by 5 degrees about both axes, filling most of a 750 x 500 frame.
    Camera cam;
    cam.ax = 5.0 * M_PI / 180.0;
    cam.ay = -5.0 * M_PI / 180.0;
    const int columns = 24, rows = 16;
    std::vector<LatticeMatch> matches;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            matches.push_back({cam.map(i + 0.5, j + 0.5), i, j});
    const LatticeVec truth[4] = {cam.map(0, 0), cam.map(columns, 0), cam.map(0, rows), cam.map(columns, rows)};
    const double pitch = std::hypot(truth[1].x - truth[0].x, truth[1].y - truth[0].y) / columns;

    // The keystone matters: the parallelogram through three corners misses the fourth by more
    // than a quarter pitch.
    const LatticeVec fourth = truth[1] + (truth[2] - truth[0]);
    EXPECT_GT(std::hypot(fourth.x - truth[3].x, fourth.y - truth[3].y), 0.25 * pitch);

    FieldLattice L;
    ASSERT_TRUE(L.fit(matches));
    const LatticeVec fitted[4] = {L.map(0, 0), L.map(columns, 0), L.map(0, rows), L.map(columns, rows)};
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(std::hypot(fitted[k].x - truth[k].x, fitted[k].y - truth[k].y), 0.01) << k;

    // Cells back from pixels.
    double s = 0, t = 0;
    ASSERT_TRUE(L.cellCoordinates(cam.map(7.25, 3.5), &s, &t));
    EXPECT_NEAR(s, 7.25, 1e-6);
    EXPECT_NEAR(t, 3.5, 1e-6);

    // The map through the four corners alone is the same map.
    FieldLattice C;
    ASSERT_TRUE(FieldLattice::throughCorners(truth, columns, rows, &C));
    const LatticeVec inner = C.map(10.5, 5.5), expected = cam.map(10.5, 5.5);
    EXPECT_LT(std::hypot(inner.x - expected.x, inner.y - expected.y), 1e-6);

    // Renumbered cells: cell (3, 2) becomes the origin.
    L.moveOrigin(3, 2);
    const LatticeVec moved = L.map(0, 0), before = cam.map(3, 2);
    EXPECT_LT(std::hypot(moved.x - before.x, moved.y - before.y), 0.01);
}

TEST(DetectionFieldLattice, FewOrWildMatchesGiveTheAffineLattice)
{
    // Two rows cannot pin a keystone down: the affine lattice through them.
    std::vector<LatticeMatch> two;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 6; ++i)
            two.push_back({{100.0 + 30.0 * (i + 0.5) + 3.0 * (j + 0.5), 80.0 + 30.0 * (j + 0.5) - 3.0 * (i + 0.5)}, i, j});
    FieldLattice L;
    ASSERT_TRUE(L.fit(two));
    EXPECT_EQ(L.h[6], 0.0);
    EXPECT_EQ(L.h[7], 0.0);
    EXPECT_NEAR(L.map(0, 0).x, 100.0, 1e-9);
    EXPECT_NEAR(L.map(0, 0).y, 80.0, 1e-9);

    // Centres whose spacing halves across the field are no view of a flat chart through a
    // camera: the fit keeps to the affine lattice.
    std::vector<LatticeMatch> wild;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const double w = 1.0 + 0.2 * (i + 0.5);
            wild.push_back({{100.0 + 30.0 * (i + 0.5) / w, 80.0 + 30.0 * (j + 0.5) / w}, i, j});
        }
    FieldLattice W;
    ASSERT_TRUE(W.fit(wild));
    EXPECT_EQ(W.h[6], 0.0);
    EXPECT_EQ(W.h[7], 0.0);

    // Fewer than three matches, or corners on a line, give no lattice.
    FieldLattice N;
    EXPECT_FALSE(N.fit({two[0], two[1]}));
    const LatticeVec line[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    EXPECT_FALSE(FieldLattice::throughCorners(line, 6, 4, &N));
}

TEST(DetectionFieldLattice, StripSpacingAndHeight)
{
    // A 21-patch strip seen with its right end further away: the spacing shrinks along it. The
    // fitted row follows the spacing, and its height at the centres' middle is the one given.
    Camera cam;
    cam.ay = 6.0 * M_PI / 180.0;
    cam.s0 = 10.5;
    cam.t0 = 0.5;
    cam.d = 30.0;
    std::vector<LatticeMatch> matches;
    for (int i = 0; i < 21; ++i)
        matches.push_back({cam.map(i + 0.5, 0.5), i, 0});
    FieldLattice L;
    ASSERT_TRUE(L.fitRow(matches, 40.0));
    for (int i : {0, 10, 20}) {
        const LatticeVec p = L.map(i + 0.5, 0.5), q = cam.map(i + 0.5, 0.5);
        EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y), 0.01) << i;
    }
    const LatticeVec top = L.map(10.5, 0.0), bottom = L.map(10.5, 1.0);
    EXPECT_NEAR(std::hypot(bottom.x - top.x, bottom.y - top.y), 40.0, 0.5);
}

// The regions of a plain shot of chart and the image they were read in.
struct Seen
{
    ChartShotImage shot;
    std::vector<unsigned int> pixels;
    std::vector<LineRegion> regions;
};

Seen see(const ShotChart& chart, const ShotConditions& c)
{
    Seen s;
    s.shot = makeChartShot(&chart, c);
    s.pixels = exposedCopy(s.shot.image.pixels.data(), s.shot.image.width, s.shot.image.height);
    s.regions = findEdgeRegions(s.pixels.data(), s.shot.image.width, s.shot.image.height, chart.rows == 1 ? 2.8f : 1.4f);
    return s;
}

double worstCorner(const ChartImage& img, const double* x, const double* y)
{
    double worst = 0.0;
    for (int k = 0; k < 4; ++k)
        worst = std::max(worst, std::hypot(x[k] - img.cornerX[k], y[k] - img.cornerY[k]));
    return worst;
}

TEST(DetectionFieldSearch, CellsPlaceTheColumnsThatGaveNoRegions)
{
    const ShotChart chart = plainChart(10, 6, 0.1, {16, 16, 16}, mixedColours(10, 6, 3));
    const Seen s = see(chart, plainConditions());
    const double pitch = pitchOf(s.shot.image, 10);
    double x[4], y[4];
    ASSERT_TRUE(findFieldOnLattice(s.regions, s.pixels.data(), s.shot.image.width, s.shot.image.height, 10, 6, x, y));
    EXPECT_LT(worstCorner(s.shot.image, x, y), 0.1 * pitch);

    // Without the regions of the first two columns the regions span eight: the cells there are
    // patches, those beyond the last column are board, so the field still lies where it does.
    std::vector<LineRegion> fewer;
    for (const LineRegion& r : s.regions) {
        const LatticeVec second = cellCentre(s.shot.image, 10, 6, 1, 3);
        if (r.centreX > second.x + 0.5 * pitch)
            fewer.push_back(r);
    }
    ASSERT_LT(fewer.size(), s.regions.size());
    double fx[4], fy[4];
    ASSERT_TRUE(findFieldOnLattice(fewer, s.pixels.data(), s.shot.image.width, s.shot.image.height, 10, 6, fx, fy));
    EXPECT_LT(worstCorner(s.shot.image, fx, fy), 0.1 * pitch);
}

TEST(DetectionFieldSearch, NoFieldOfAnotherLayout)
{
    const ShotChart chart = plainChart(8, 6, 0.15, {16, 16, 16}, mixedColours(8, 6, 5));
    const Seen s = see(chart, plainConditions());
    const int w = s.shot.image.width, h = s.shot.image.height;
    double x[4], y[4];
    ASSERT_TRUE(findFieldOnLattice(s.regions, s.pixels.data(), w, h, 8, 6, x, y));
    // Smaller or larger than the chart, or its rows taken as columns: no field.
    for (const auto& layout : {std::pair<int, int>{6, 4}, {8, 5}, {7, 6}, {10, 6}, {8, 8}, {6, 8}})
        EXPECT_FALSE(findFieldOnLattice(s.regions, s.pixels.data(), w, h, layout.first, layout.second, x, y))
            << layout.first << " x " << layout.second;
}

TEST(DetectionFieldSearch, CellsConfirmOnlyTheFieldWhereItLies)
{
    const ShotChart chart = plainChart(8, 6, 0.15, {16, 16, 16}, mixedColours(8, 6, 9));
    const Seen s = see(chart, plainConditions());
    const ChartImage& img = s.shot.image;
    const int w = img.width, h = img.height;
    EXPECT_TRUE(cellsConfirmField(s.regions, s.pixels.data(), w, h, 8, 6, img.cornerX, img.cornerY));

    // Moved by one column (a rule guessing the missing patches at the wrong end), by half a
    // cell, or read turned by a quarter turn: refused.
    const double ux = (img.cornerX[1] - img.cornerX[0]) / 8, uy = (img.cornerY[1] - img.cornerY[0]) / 8;
    for (double shift : {1.0, -1.0, 0.5}) {
        double x[4], y[4];
        for (int k = 0; k < 4; ++k) {
            x[k] = img.cornerX[k] + shift * ux;
            y[k] = img.cornerY[k] + shift * uy;
        }
        EXPECT_FALSE(cellsConfirmField(s.regions, s.pixels.data(), w, h, 8, 6, x, y)) << shift;
    }
    const double tx[4] = {img.cornerX[2], img.cornerX[0], img.cornerX[3], img.cornerX[1]};
    const double ty[4] = {img.cornerY[2], img.cornerY[0], img.cornerY[3], img.cornerY[1]};
    EXPECT_FALSE(cellsConfirmField(s.regions, s.pixels.data(), w, h, 6, 8, tx, ty));

    // The same corners over an image without the chart: the table is no field of patches.
    const ChartShotImage empty = makeChartShot(nullptr, plainConditions());
    const std::vector<unsigned int> table = exposedCopy(empty.image.pixels.data(), w, h);
    EXPECT_FALSE(cellsConfirmField({}, table.data(), w, h, 8, 6, img.cornerX, img.cornerY));
}

} // namespace
