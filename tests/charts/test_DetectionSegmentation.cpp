// Chart detection, first half: white balance, row runs, region growth, the square test, grouping
// by size, and the lattice helpers (chain count, gap, corner rules) on hand-made inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CalculateMask.h"
#include "TargetDef.h"
#include "TargetRec.h"

namespace {

unsigned int px(int r, int g, int b) { return 0xff000000u | unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b); }

LineColor run(int startX, int endX, float hue = 0.0f, float saturation = 0.0f)
{
    LineColor c;
    c.startX = startX;
    c.endX = endX;
    c.hue = hue;
    c.saturation = saturation;
    c.lightness = 50.0f;
    return c;
}

// A region of rows [first, last] whose runs all span [x0, x1].
LineRegion block(int x0, int x1, int first, int last, float hue = 0.0f, float saturation = 0.0f)
{
    LineRegion r;
    for (int y = first; y <= last; ++y) {
        r.rows.push_back(y);
        r.segments.push_back(run(x0, x1, hue, saturation));
    }
    return r;
}

LineRegion withCentre(float x, float y)
{
    LineRegion r = block(int(x) - 2, int(x) + 2, int(y) - 2, int(y) + 2);
    r.centreX = x;
    r.centreY = y;
    return r;
}

TEST(DetectionWhiteBalance, ScalesToTheBrightestPixel)
{
    // Brightest (200, 100, 50): factors 255/200, 255/100, 255/50. (100, 50, 25) gives
    // 127.5, 127.5, 127.5, truncated to 127; the alpha byte is cleared.
    std::vector<unsigned int> pixels = {px(100, 50, 25), px(200, 100, 50), px(10, 10, 10), px(0, 0, 0)};
    TargetRec rec(4, 1, pixels.data());
    EXPECT_EQ(pixels[0], 0x7f7f7fu);
    EXPECT_EQ(pixels[1], 0xffffffu);
    EXPECT_EQ(pixels[2], (12u << 16) | (25u << 8) | 51u);
    EXPECT_EQ(pixels[3], 0u);
}

TEST(DetectionWhiteBalance, ZeroWhiteChannelAndBlackImage)
{
    // A white without blue clears blue everywhere instead of multiplying by infinity.
    std::vector<unsigned int> pixels = {px(200, 200, 0), px(10, 20, 90)};
    TargetRec rec(2, 1, pixels.data());
    EXPECT_EQ(pixels[0], 0xffff00u);
    EXPECT_EQ(pixels[1], (12u << 16) | (25u << 8));

    std::vector<unsigned int> black(6, px(0, 0, 0));
    TargetRec dark(3, 2, black.data());
    for (unsigned int p : black)
        EXPECT_EQ(p, 0u);
}

TEST(DetectionRows, RunsOfUniformAndSplitRows)
{
    const int w = 40;
    std::vector<unsigned int> pixels;
    for (int x = 0; x < w; ++x)                      // row 0: uniform
        pixels.push_back(px(255, 255, 255));
    for (int x = 0; x < w; ++x)                      // row 1: light left half, dark right half
        pixels.push_back(x < w / 2 ? px(230, 230, 230) : px(40, 40, 40));
    for (int x = 0; x < w; ++x)                      // row 2: one pixel, then a different colour
        pixels.push_back(x == 0 ? px(200, 200, 200) : px(30, 30, 30));
    TargetRec rec(w, 3, pixels.data());
    for (int y = 0; y < 3; ++y)
        rec.mAnalyzeRow(y);

    // Uniform row: one run, the last pixel never part of it.
    auto r0 = rec.mGetSegments(0);
    ASSERT_EQ(r0.size(), 1u);
    EXPECT_EQ(r0[0].startX, 0);
    EXPECT_EQ(r0[0].endX, w - 2);
    // The run statistics divide by n (n + 1) with the factor n + 1: a flat run of n = 39 pixels
    // of 255 has the spread 255 / sqrt(40).
    EXPECT_NEAR(r0[0].sdR, 255.0f / std::sqrt(40.0f), 1e-3);
    EXPECT_FLOAT_EQ(r0[0].lightness, 100.0f);

    // Two halves: the left half closes at the first dark pixel; the open right half is dropped.
    auto r1 = rec.mGetSegments(1);
    ASSERT_EQ(r1.size(), 1u);
    EXPECT_EQ(r1[0].startX, 0);
    EXPECT_EQ(r1[0].endX, w / 2 - 1);
    EXPECT_FLOAT_EQ(r1[0].meanR, 230.0f);

    // A one-pixel run: the spread formula with n = 1 gives R / sqrt(2).
    auto r2 = rec.mGetSegments(2);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_EQ(r2[0].endX, 0);
    EXPECT_NEAR(r2[0].sdR, r2[0].meanR / std::sqrt(2.0f), 1e-3);

    EXPECT_TRUE(rec.mGetVertSegments(3).empty());
}

TEST(DetectionRows, OnePixelWideImageHasNoSpreadAndNoNaN)
{
    std::vector<unsigned int> pixels = {px(90, 120, 200), px(10, 10, 10)};
    TargetRec rec(1, 2, pixels.data());
    rec.mAnalyzeRow(0);
    auto runs = rec.mGetSegments(0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sdR, 0.0f);
    EXPECT_EQ(runs[0].sdG, 0.0f);
    EXPECT_EQ(runs[0].sdB, 0.0f);
    EXPECT_FALSE(std::isnan(runs[0].hue));
}

TEST(DetectionRegions, SquarePatchCentreAndMarking)
{
    // A light patch over x 100..120 on rows 10..30 of a dark image. Its runs end at 120 (closed
    // by the first dark pixel), so w = 20, h = 20, area 21 x 20 = 420 > 0.5 x 400: square, and
    // the middle run (index 10, row 20) puts the centre at (20 / 2 + 100, 20) = (110, 20).
    const int w = 160, h = 50;
    std::vector<unsigned int> pixels(size_t(w) * h, px(40, 40, 40));
    for (int y = 10; y <= 30; ++y)
        for (int x = 100; x <= 120; ++x)
            pixels[size_t(y) * w + x] = px(200, 200, 200);
    TargetRec rec(w, h, pixels.data());
    for (int y = 0; y < h; ++y)
        rec.mAnalyzeRow(y);

    LineRegion region;
    ASSERT_TRUE(rec.mAnalyzeRegion(10, 100, &region, 20));
    EXPECT_TRUE(region.isSquare);
    EXPECT_EQ(region.segments.size(), 21u);
    EXPECT_EQ(region.extent, 400);
    EXPECT_EQ(rec.mNumPixels(&region), 420);
    EXPECT_FLOAT_EQ(region.centreX, 110.0f);
    EXPECT_FLOAT_EQ(region.centreY, 20.0f);
    EXPECT_EQ(region.rightIndex, -1);
    EXPECT_EQ(region.downIndex, -1);

    // A run starting at x 0 never starts a region.
    LineRegion left;
    EXPECT_FALSE(rec.mAnalyzeRegion(15, 50, &left, 20));

    // Used runs cannot be grown again.
    rec.mSetSegments(region);
    LineRegion again;
    EXPECT_FALSE(rec.mAnalyzeRegion(10, 100, &again, 20));
}

TEST(DetectionRegions, SquareTestRatioLimit)
{
    TargetRec rec;
    // 20 wide, 40 high: ratio 2.0.
    LineRegion tall = block(100, 120, 0, 40);
    EXPECT_FALSE(rec.mIsSquare(&tall));
    rec.mSetRatio(2.5f);
    EXPECT_TRUE(rec.mIsSquare(&tall));
    // One row, or zero width, is never square.
    LineRegion flat = block(100, 120, 5, 5);
    EXPECT_FALSE(rec.mIsSquare(&flat));
    LineRegion thin = block(100, 100, 0, 10);
    EXPECT_FALSE(rec.mIsSquare(&thin));
    // A hollow outline fills at most half of its box.
    LineRegion ring = block(100, 101, 0, 20);
    ring.segments.front() = run(100, 120);
    EXPECT_FALSE(rec.mIsSquare(&ring));
}

TEST(DetectionRegions, SearchOfAllRegionsMatchesGrowingEachRun)
{
    // The search over a whole image remembers growth steps between regions; it must find
    // exactly the regions that growing a region from every run, one after the other, finds.
    // Threshold 1 grows the dark frame and the gaps too, the case the memo is there for.
    const int w = 220, h = 150;
    std::vector<unsigned int> pixels(size_t(w) * h, px(20, 20, 22));
    unsigned state = 7;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            const int v = 90 + 25 * ((r * 6 + c) % 6);
            for (int y = 12 + 34 * r; y < 38 + 34 * r; ++y)
                for (int x = 14 + 34 * c; x < 40 + 34 * c; ++x) {
                    state = state * 1103515245u + 12345u;
                    const int n = int((state >> 16) % 5) - 2;   // mild noise
                    pixels[size_t(y) * w + x] = px(v + n, v - 20 + n, 60 + 3 * c + n);
                }
        }
    for (int t : {1, 20}) {
        std::vector<unsigned int> a = pixels, b = pixels;
        TargetRec plain(w, h, a.data());
        TargetRec all(w, h, b.data());
        for (int y = 0; y < h; ++y) {
            plain.mAnalyzeRow(y);
            all.mAnalyzeRow(y);
        }
        for (int y = 0; y < h; ++y) {
            const std::vector<LineColor> runs = plain.rowSegments[size_t(y)].runs;
            for (const LineColor& s : runs) {
                LineRegion r;
                if (plain.mAnalyzeRegion(y, s.startX, &r, t) && r.isSquare) {
                    plain.regions.push_back(r);
                    plain.mSetSegments(r);
                }
            }
        }
        all.mFindSquareRegions(t);
        EXPECT_EQ(plain.regions.size(), 24u) << t;
        ASSERT_EQ(all.regions.size(), plain.regions.size()) << t;
        for (size_t i = 0; i < plain.regions.size(); ++i) {
            const LineRegion& p = plain.regions[i];
            const LineRegion& q = all.regions[i];
            EXPECT_EQ(p.rows, q.rows) << t << " " << i;
            EXPECT_EQ(p.extent, q.extent) << t << " " << i;
            EXPECT_EQ(p.centreX, q.centreX) << t << " " << i;
            EXPECT_EQ(p.centreY, q.centreY) << t << " " << i;
            ASSERT_EQ(p.segments.size(), q.segments.size());
            for (size_t k = 0; k < p.segments.size(); ++k) {
                EXPECT_EQ(p.segments[k].startX, q.segments[k].startX);
                EXPECT_EQ(p.segments[k].endX, q.segments[k].endX);
            }
        }
    }
}

TEST(DetectionGrouping, ExtentsAndCounts)
{
    std::vector<LineRegion> regions(3);
    regions[0].extent = 100;
    regions[1].extent = 130;   // 1.3 against 100: joins
    regions[2].extent = 150;   // 1.5 against 100: a group of its own
    auto groups = groupRegionsBySize(regions);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].count, 1);
    EXPECT_EQ(groups[0].refExtent, 100);
    EXPECT_EQ(groups[1].count, 0);
    EXPECT_EQ(groups[1].refExtent, 150);

    auto makeGroup = [](int count, int extent, int tag) {
        PatchSequence s;
        s.count = count;
        for (int i = 0; i <= count; ++i) {
            LineRegion r;
            r.extent = extent;
            r.centreX = float(tag);
            s.regions.push_back(r);
        }
        return s;
    };
    struct Case
    {
        std::vector<int> counts;
        std::vector<int> kept;
    };
    const Case cases[] = {{{30, 5, 20}, {0, 2}}, {{3, 1}, {0}}};
    for (const Case& c : cases) {
        std::vector<PatchSequence> seqs;
        for (size_t i = 0; i < c.counts.size(); ++i)
            seqs.push_back(makeGroup(c.counts[i], 400, int(i)));
        PatchSequence merged = mergePatchSequences(seqs);
        size_t expected = 0;
        for (int k : c.kept)
            expected += size_t(c.counts[size_t(k)] + 1);
        ASSERT_EQ(merged.regions.size(), expected);
        EXPECT_EQ(merged.regions.front().centreX, float(c.kept.front()));
        EXPECT_EQ(merged.regions.back().centreX, float(c.kept.back()));
    }

    // Groups of much smaller mean extent than the largest are dropped.
    std::vector<PatchSequence> sized = {makeGroup(14, 400, 0), makeGroup(13, 200, 1), makeGroup(12, 300, 2)};
    PatchSequence merged = mergePatchSequences(sized);
    EXPECT_EQ(merged.regions.size(), 15u + 13u);
}

TEST(DetectionLattice, ChainCountCountsMissingPatchesAndCuts)
{
    PatchSequence s;
    const float xs[] = {0, 10, 30, 60, 100};   // steps 1, 2, 3, 4 units of 10
    for (float x : xs)
        s.regions.push_back(withCentre(x + 50, 50));
    for (int i = 0; i + 1 < 5; ++i)
        s.regions[size_t(i)].rightIndex = i + 1;
    int last = -1;
    EXPECT_EQ(countLatticeChain(s, 0, true, 10.0, &last), 7);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(s.regions[3].rightIndex, -1);   // cut before the fourth link

    // Exactly 1.5 units adds 1; exactly 3.5 adds 3.
    PatchSequence t;
    t.regions = {withCentre(50, 50), withCentre(65, 50), withCentre(100, 50)};
    t.regions[0].rightIndex = 1;
    t.regions[1].rightIndex = 2;
    EXPECT_EQ(countLatticeChain(t, 0, true, 10.0, &last), 1 + 1 + 3);

    // A chain that returns to a region already on it ends there.
    PatchSequence cyc;
    cyc.regions = {withCentre(50, 50), withCentre(60, 50), withCentre(70, 50)};
    cyc.regions[0].rightIndex = 1;
    cyc.regions[1].rightIndex = 2;
    cyc.regions[2].rightIndex = 0;
    EXPECT_EQ(countLatticeChain(cyc, 0, true, 10.0, &last), 3);
    EXPECT_EQ(last, 2);
}

TEST(DetectionLattice, LinkingIsIterativeAndEnds)
{
    // 3000 regions in one row: a recursive walk would go 3000 calls deep.
    PatchSequence row;
    for (int i = 0; i < 3000; ++i)
        row.regions.push_back(withCentre(20.0f + 12.0f * i, 40.0f));
    TargetDef def(3000, 1);
    findRightAndDownRegions(&row, 0, int(row.regions.size()), true, &def);
    EXPECT_FLOAT_EQ(def.rightVec[0], 12.0f);
    EXPECT_FLOAT_EQ(def.rightAngle, 0.0f);
    for (int i = 0; i + 1 < 3000; ++i)
        ASSERT_EQ(row.regions[size_t(i)].rightIndex, i + 1) << i;
    EXPECT_EQ(row.regions.back().rightIndex, -1);
    EXPECT_EQ(row.regions.front().downIndex, -1);

    // Pre-set links forming a cycle: the walk visits each region once and returns.
    PatchSequence cyc;
    cyc.regions = {withCentre(10, 10), withCentre(30, 10), withCentre(30, 30)};
    cyc.regions[0].rightIndex = 1;
    cyc.regions[1].downIndex = 2;
    cyc.regions[2].rightIndex = 0;
    TargetDef d2(2, 2);
    findRightAndDownRegions(&cyc, 0, 3, false, &d2);
    EXPECT_EQ(cyc.regions[0].rightIndex, 1);

    // A 3 x 2 lattice turned by 5 degrees links right and down.
    PatchSequence grid;
    const float a = 5.0f * 3.14159265f / 180.0f;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid.regions.push_back(withCentre(100 + 30 * c * std::cos(a) - 30 * r * std::sin(a),
                                              100 + 30 * c * std::sin(a) + 30 * r * std::cos(a)));
    TargetDef d3(3, 2);
    findRightAndDownRegions(&grid, 0, 6, true, &d3);
    EXPECT_NEAR(d3.rightAngle, 5.0f, 0.1f);
    EXPECT_NEAR(d3.downAngle, 95.0f, 0.1f);
    EXPECT_EQ(grid.regions[0].rightIndex, 1);
    EXPECT_EQ(grid.regions[0].downIndex, 3);
    EXPECT_EQ(grid.regions[1].rightIndex, 2);
}

TEST(DetectionLattice, GapToTheNextPatch)
{
    // The region's middle run spans 100..120 on row 7.
    struct Case
    {
        std::vector<LineColor> row;
        float gap;
    };
    const Case cases[] = {
        {{run(100, 120), run(121, 129), run(130, 152)}, 5.0f},   // length 22, ratio 1.1: (130 - 120) / 2
        {{run(100, 120), run(130, 134), run(135, 139)}, 0.0f},   // ratio 5: passed over
        {{run(100, 120), run(160, 180)}, 0.0f},                  // 20 is not below the length 20
    };
    for (const Case& c : cases) {
        TargetRec rec;
        rec.rowSegments.resize(10);
        rec.rowSegments[7].runs = c.row;
        PatchSequence s;
        s.regions.push_back(block(100, 120, 5, 9));
        EXPECT_FLOAT_EQ(rec.mComputeGap(&s, 0), c.gap);
    }
}

TEST(DetectionLattice, HueBoundaryFromTheTwoBluePatches)
{
    // F = (100, 300) and O = (170, 300): t = (10, 0), q = (0, -10).
    TargetRec rec;
    std::vector<PatchSequence> seqs(1);
    seqs[0].regions.push_back(block(90, 120, 280, 300, 45.0f, 90.0f));
    seqs[0].regions.push_back(block(100, 130, 280, 300, 212.0f, 80.0f));
    seqs[0].regions.push_back(block(140, 170, 280, 300, 238.0f, 85.0f));
    double x[4] = {0, 1, 0, 1};
    double y[4] = {0, 0, 1, 1};
    ASSERT_TRUE(rec.mFindHuesBoundary(seqs, x, y));
    const double ex[4] = {-30, 210, -30, 210};
    const double ey[4] = {170, 170, 330, 330};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(x[i], ex[i], 1e-4);
        EXPECT_NEAR(y[i], ey[i], 1e-4);
    }

    // Without a run near 210 degrees the corners stay.
    seqs[0].regions.erase(seqs[0].regions.begin() + 1);
    double x2[4] = {0, 1, 0, 1};
    EXPECT_FALSE(rec.mFindHuesBoundary(seqs, x2, y));
    EXPECT_EQ(x2[1], 1.0);
}

TEST(DetectionLattice, OneRowRuleWidensOnlyByThePatchesNotFound)
{
    // A chain of n patches 16 wide (x 100 + 20 k .. 115 + 20 k) on rows 10..40, no gap known.
    // The found strip spans f = 20 (n - 1) + 15 pixels; with n < 21 the designed widening adds
    // one patch (f / n) on the right and the rest (f (20 - n) / n) on the left; with all 21
    // found the corners are the strip's own.
    struct Case
    {
        int found;
        double left;
        double right;
    };
    const Case cases[] = {
        {21, 100.0, 515.0},
        {20, 100.0, 495.0 + 395.0 / 20.0},
        {18, 100.0 - 355.0 * 2.0 / 18.0, 455.0 + 355.0 / 18.0},
    };
    for (const Case& c : cases) {
        TargetRec rec;
        rec.mSetRatio(2.5f);
        PatchSequence s;
        for (int k = 0; k < c.found; ++k) {
            s.regions.push_back(block(100 + 20 * k, 115 + 20 * k, 10, 40));
            s.regions.back().centreX = float(107 + 20 * k);
            s.regions.back().centreY = 25.0f;
            s.regions.back().rightIndex = k + 1 < c.found ? k + 1 : -1;
        }
        double x[4] = {0, 1, 0, 1};
        double y[4] = {0, 0, 1, 1};
        int cols = 0, rws = 0;
        rec.mFindBoundary(&s, 0, &cols, &rws, x, y);
        EXPECT_EQ(cols, c.found);
        EXPECT_EQ(rws, 1);
        EXPECT_NEAR(x[0], c.left, 1e-3) << c.found;
        EXPECT_NEAR(x[2], c.left, 1e-3) << c.found;
        EXPECT_NEAR(x[1], c.right, 1e-3) << c.found;
        EXPECT_NEAR(x[3], c.right, 1e-3) << c.found;
        EXPECT_NEAR(y[0], 10.0, 1e-3);
        EXPECT_NEAR(y[3], 40.0, 1e-3);
    }
}

TEST(DetectionLattice, CornerPointsOfARegion)
{
    LineRegion r;
    r.rows = {10, 11, 12};
    r.segments = {run(20, 30), run(18, 33), run(19, 31)};
    // Box corners (18, 10), (33, 10), (18, 12), (33, 12); the run ends nearest to them, the
    // first run winning a tie.
    EXPECT_EQ(regionTopLeft(r).x, 18);
    EXPECT_EQ(regionTopLeft(r).y, 11);
    EXPECT_EQ(regionTopRight(r).x, 33);
    EXPECT_EQ(regionTopRight(r).y, 11);
    EXPECT_EQ(regionBottomLeft(r).x, 18);
    EXPECT_EQ(regionBottomLeft(r).y, 11);
    EXPECT_EQ(regionBottomRight(r).x, 33);
    EXPECT_EQ(regionBottomRight(r).y, 11);
    LineRegion empty;
    EXPECT_EQ(regionTopLeft(empty).x, -1);
    EXPECT_EQ(regionTopLeft(empty).y, -1);
}

TEST(DetectionLattice, ParallelRowAndColumnKeepTheCorners)
{
    // A 3 x 1 target: its only row is also its "column"; the two lines have the same slope and
    // no crossing, so the caller's corners must stay (not become NaN).
    TargetRec rec;
    PatchSequence s;
    s.regions = {withCentre(10, 10), withCentre(20, 10), withCentre(30, 10)};
    s.regions[0].rightIndex = 1;
    s.regions[1].rightIndex = 2;
    double x[4] = {0, 1, 0, 1};
    double y[4] = {0, 0, 1, 1};
    int cols = 0, cs = 0, rws = 0, rs = 0;
    EXPECT_FALSE(rec.mFindMaxRegions(&s, 3, &cols, &cs, &rws, &rs, 3, 1, x, y));
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rws, 1);
    EXPECT_EQ(x[1], 1.0);
    EXPECT_EQ(y[3], 1.0);
}

TEST(DetectionLattice, DirectionsOfLatticeVectors)
{
    EXPECT_FLOAT_EQ(latticeDirection(10, 0), 0.0f);
    EXPECT_FLOAT_EQ(latticeDirection(0, 10), 90.0f);
    EXPECT_FLOAT_EQ(latticeDirection(0, -10), -90.0f);
    EXPECT_FLOAT_EQ(latticeDirection(-1, -1), -135.0f);
    EXPECT_FLOAT_EQ(latticeDirection(0, 0), 0.0f);
}

TEST(DetectionTargetDef, CellsAndBounds)
{
    TargetDef def(3, 2);
    ASSERT_EQ(def.cells.size(), 6u);
    EXPECT_EQ(def.cells[4].column, -1);
    EXPECT_TRUE(def.cells[4].flag);
    LineRegion r;
    def.mSetPatch(1, 1, &r, 7);
    EXPECT_EQ(def.cells[4].column, 1);
    EXPECT_EQ(def.cells[4].row, 1);
    EXPECT_EQ(def.cells[4].value, 7);
    EXPECT_EQ(def.cells[4].region, &r);
    def.mSetPatch(1, 1, nullptr, -1);
    EXPECT_EQ(def.cells[4].value, 7);
    def.mSetPatch(3, 0, &r, 1);   // outside: ignored
    def.mSetPatch(-1, 0, &r, 1);
    TargetDef huge(100000, 100000);   // ten billion cells: refused, not allocated
    EXPECT_TRUE(huge.cells.empty());
    TargetDef none;
    EXPECT_EQ(none.columns, -1);
    EXPECT_TRUE(none.cells.empty());
}

} // namespace
