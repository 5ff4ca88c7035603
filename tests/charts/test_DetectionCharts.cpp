// Chart detection end to end on synthetic chart photographs of the supported layouts, each at
// several scales and turned by up to 10 degrees either way: the corners found must lie within a
// quarter of a patch spacing of the true corners of the patch field.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "DetectCorners.h"

namespace {

using namespace detection_test;

// Largest distance, in pixels, between a found corner and the true one.
double cornerError(const ChartImage& img, const FoundCorners& o)
{
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double dx = o.x[i] * img.width - img.cornerX[i];
        const double dy = o.y[i] * img.height - img.cornerY[i];
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy));
    }
    return worst;
}

enum class Palette
{
    Checker,            // the 24 colours of the colour checker
    Mixed,              // varied colours, one patch in twelve as dark as the frame
    MixedWithReference, // the same with the two blue reference patches of the 24 x 16 chart
    GreyStripLastLost,  // a grey strip whose last step is as dark as the frame
    GreyStrip,          // a grey strip whose 21 steps are all visible
    ColourStrip         // a colour strip, all 21 patches visible
};

struct LayoutCase
{
    const char* name;
    int columns;
    int rows;
    Palette palette;
    std::vector<double> pitches;
    double aspect;       // patch height / patch width
    double fill;         // patch width / spacing (1: patches abut, no frame between them)
    int expectFound;     // images (of pitches x angles) whose corners are found within a quarter pitch
};

ChartLayout layoutFor(const LayoutCase& c, double pitch, double angle, unsigned seed)
{
    ChartLayout L;
    L.columns = c.columns;
    L.rows = c.rows;
    L.pitchX = pitch;
    L.pitchY = pitch * c.aspect;
    L.angleDeg = angle;
    L.seed = seed;
    L.patchFraction = c.fill;
    switch (c.palette) {
    case Palette::Checker:
        L.colours = checkerColours();
        break;
    case Palette::Mixed:
    case Palette::MixedWithReference:
        L.colours = mixedColours(c.columns, c.rows, 7 + seed);
        if (c.palette == Palette::MixedWithReference) {
            // The two reference patches: cyan-blue and blue, seven patches apart on row 12.
            L.colours[size_t(12 * 24 + 13)] = {0, 128, 255};
            L.colours[size_t(12 * 24 + 19)] = {0, 0, 255};
        }
        break;
    case Palette::GreyStripLastLost:
        L.colours = greyStrip(true);
        break;
    case Palette::GreyStrip:
        L.colours = greyStrip(false);
        break;
    case Palette::ColourStrip:
        L.colours = colourStrip();
        break;
    }
    return L;
}

const std::vector<LayoutCase>& layouts()
{
    static const std::vector<LayoutCase> cases = {
        {"6x4", 6, 4, Palette::Checker, {30, 50, 70}, 1.0, 0.8, 15},
        // The 24 x 16 chart is found from its two reference patches; its patches abut.
        {"24x16", 24, 16, Palette::MixedWithReference, {18, 24, 30}, 1.0, 1.0, 15},
        {"21x1 grey, last step lost", 21, 1, Palette::GreyStripLastLost, {16, 22, 28}, 1.8, 0.8, 15},
        {"21x1 grey", 21, 1, Palette::GreyStrip, {16, 22, 28}, 1.8, 0.8, 15},
        {"21x1 colour", 21, 1, Palette::ColourStrip, {16, 22, 28}, 1.8, 0.8, 15},
        {"20x12", 20, 12, Palette::Mixed, {14, 20, 26}, 1.0, 0.8, 15},
    };
    return cases;
}

const LayoutCase& layoutNamed(const char* name)
{
    for (const LayoutCase& c : layouts())
        if (std::string(c.name) == name)
            return c;
    return layouts().front();
}

const double kAngles[] = {-10.0, -3.0, 0.0, 3.0, 10.0};

// Every layout at every scale and angle: the share of images found is pinned (the images are
// fixed by their seeds), and no image may come back as found with corners off the field: a grid
// the user trusts but that lies on the wrong patches is worse than none. One test per layout,
// so that they can run side by side.
class DetectionLayouts : public ::testing::TestWithParam<size_t>
{
};

TEST_P(DetectionLayouts, FindsTheFieldAndNeverWrongCorners)
{
    const LayoutCase& c = layouts()[GetParam()];
    int found = 0;
    int rejected = 0;
    int wrongButFound = 0;
    std::string misses;
    unsigned seed = 1;
    for (double pitch : c.pitches) {
        for (double angle : kAngles) {
            const ChartImage img = makeChartImage(layoutFor(c, pitch, angle, seed++));
            const FoundCorners o = detect(img, c.columns, c.rows);
            const double tolerance = 0.25 * std::min(pitch, pitch * c.aspect);
            const double err = o.status == 0 ? cornerError(img, o) : -1.0;
            if (o.status == 0 && err < tolerance) {
                ++found;
                continue;
            }
            if (o.status == 0)
                ++wrongButFound;
            else
                ++rejected;
            char buf[96];
            std::snprintf(buf, sizeof buf, " [pitch %g, %g deg: status %d, error %.1f px]", pitch, angle, o.status,
                          err);
            misses += buf;
        }
    }
    const int total = int(c.pitches.size() * std::size(kAngles));
    std::printf("chart detection %-26s: %d of %d images (%.0f%%) within a quarter pitch, %d not found%s\n", c.name,
                found, total, 100.0 * found / total, rejected, misses.c_str());
    EXPECT_EQ(found, c.expectFound) << misses;
    EXPECT_GE(found * 100, total * 95);
    EXPECT_EQ(wrongButFound, 0) << "images reported found with corners off by more than a quarter pitch";
}

INSTANTIATE_TEST_SUITE_P(EachLayout, DetectionLayouts, ::testing::Range(size_t(0), layouts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // "21x1 grey, last step lost" becomes "21x1GreyLastStepLost".
                             std::string id;
                             bool upper = false;
                             for (const char* p = layouts()[info.param].name; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) {
                                     id += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
                                     upper = false;
                                 } else {
                                     upper = true;
                                 }
                             }
                             return id;
                         });

TEST(DetectionCharts, SameCornersOnRepeatAndAfterAnotherImage)
{
    const LayoutCase& grid = layoutNamed("20x12");
    const LayoutCase& strip = layoutNamed("21x1 grey, last step lost");
    const ChartImage a = makeChartImage(layoutFor(grid, 17, 3.0, 11));
    const ChartImage b = makeChartImage(layoutFor(strip, 20, -10.0, 12));
    const FoundCorners first = detect(a, grid.columns, grid.rows);
    const FoundCorners again = detect(a, grid.columns, grid.rows);
    detect(b, strip.columns, strip.rows);   // an image with a different lattice in between
    const FoundCorners after = detect(a, grid.columns, grid.rows);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.x[i], again.x[i]);
        EXPECT_EQ(first.y[i], again.y[i]);
        EXPECT_EQ(first.x[i], after.x[i]);
        EXPECT_EQ(first.y[i], after.y[i]);
    }
}

TEST(DetectionCharts, LayoutRulesThatFindNoGeometry)
{
    // A 24 x 16 chart without its cyan-blue reference patch: the rule has nothing to go by, but
    // the lattice of its patches places the field.
    const LayoutCase& big = layoutNamed("24x16");
    ChartLayout noRef = layoutFor(big, 20, 0.0, 21);
    noRef.colours[size_t(12 * 24 + 13)] = {150, 150, 150};
    const ChartImage noRefImage = makeChartImage(noRef);
    const FoundCorners o = detect(noRefImage, big.columns, big.rows);
    EXPECT_EQ(o.status, 0);
    EXPECT_LT(cornerError(noRefImage, o), 0.25 * 20);

    // A 6 x 4 checker analysed as a 24 x 16 chart: no field of that layout, whatever the rule
    // makes of the checker's blues. The answer is -1 with the corners as the caller preset
    // them, never a grid over the frame.
    const LayoutCase& checker = layoutNamed("6x4");
    const FoundCorners wrongLayout = detect(makeChartImage(layoutFor(checker, 40, 3.0, 24)), big.columns, big.rows);
    EXPECT_EQ(wrongLayout.status, -1);
    const FoundCorners preset;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wrongLayout.x[i], preset.x[i]);
        EXPECT_EQ(wrongLayout.y[i], preset.y[i]);
    }

    // A 20 x 12 chart whose left column is as dark as its frame has no complete row, and a
    // fallback takes the outline of the 19 columns found for the whole field. The regions fit a
    // lattice, but nothing in the image tells whether the missing column is on the left or on
    // the right: the field counts as not found, and the corners stay for the user to place.
    const LayoutCase& grid = layoutNamed("20x12");
    for (double angle : {0.0, 10.0}) {
        ChartLayout dark = layoutFor(grid, 20, angle, 22);
        for (int r = 0; r < grid.rows; ++r)
            dark.colours[size_t(r * grid.columns)] = {16, 16, 16};
        const FoundCorners f = detect(makeChartImage(dark), grid.columns, grid.rows);
        EXPECT_EQ(f.status, -1) << angle;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.x[i], preset.x[i]) << angle;
            EXPECT_EQ(f.y[i], preset.y[i]) << angle;
        }
    }

    // The same chart with a dark column inside the field: the rows still count all 20 columns
    // (a double step counts the patch between), and the field is found.
    for (double angle : {0.0, 10.0}) {
        ChartLayout inner = layoutFor(grid, 20, angle, 23);
        for (int r = 0; r < grid.rows; ++r)
            inner.colours[size_t(r * grid.columns + 7)] = {16, 16, 16};
        const ChartImage img = makeChartImage(inner);
        const FoundCorners f = detect(img, grid.columns, grid.rows);
        EXPECT_EQ(f.status, 0) << angle;
        EXPECT_LT(cornerError(img, f), 0.25 * 20) << angle;
    }
}

TEST(DetectionCharts, NoChartOrOneBlobLeavesTheCorners)
{
    auto check = [](std::vector<unsigned int> pixels, int w, int h, const char* what) {
        double x[4] = {0.1, 0.9, 0.1, 0.9};
        double y[4] = {0.2, 0.2, 0.8, 0.8};
        EXPECT_EQ(CalculateMask(pixels.data(), w, h, x, y, 4, 4, 6), -1) << what;
        EXPECT_EQ(x[0], 0.1) << what;
        EXPECT_EQ(x[3], 0.9) << what;
        EXPECT_EQ(y[1], 0.2) << what;
        EXPECT_EQ(y[2], 0.8) << what;
    };
    const int w = 240, h = 160;

    // One light square on a dark background.
    std::vector<unsigned int> blob(size_t(w) * h, 0xff202020u);
    for (int y = 50; y < 90; ++y)
        for (int x = 100; x < 140; ++x)
            blob[size_t(y) * w + x] = 0xffd0c0a0u;
    check(blob, w, h, "one blob");

    // A smooth, noisy gradient: no chart at all.
    std::vector<unsigned int> plain(size_t(w) * h);
    Lcg rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned v = unsigned(std::clamp(60.0 + 0.5 * x + 0.3 * y + 2.0 * rng.gauss(), 0.0, 255.0));
            plain[size_t(y) * w + x] = 0xff000000u | v << 16 | v << 8 | v;
        }
    check(plain, w, h, "gradient");

    // Degenerate input.
    double x[4] = {0, 1, 0, 1}, y[4] = {0, 0, 1, 1};
    EXPECT_EQ(CalculateMask(nullptr, w, h, x, y, 4, 4, 6), -1);
    std::vector<unsigned int> one(1, 0xffffffffu);
    EXPECT_EQ(CalculateMask(one.data(), 1, 1, x, y, 4, 4, 6), -1);
    EXPECT_EQ(CalculateMask(plain.data(), w, h, x, y, 4, 0, 6), -1);
}

} // namespace
