// Chart detection on shots as people take them (ChartShot.h): each chart of the table seen
// through a pinhole camera turned by up to 7 degrees and tilted by up to 5, among coloured things
// on a table, with vignetting, a lighting gradient, one shot in four underexposed to 40 %,
// defocus, noise and JPEG at quality 70, at a working size of 750 x 500 or 1125 x 750.
//
// Each chart must be found with every corner within a quarter pitch in at least 95 % of its
// shots (the counts, fixed by the seeds, are pinned), and no shot may answer 0 with a corner
// further off: a grid the user trusts but that lies on the wrong patches is worse than none.
// A shot turned by a quarter turn holds no field of the layout (its rows run down the
// image) and answers -1, as does a shot without any chart at every quarter turn: the chart view
// says "chart not found" when no turn finds one.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ChartShot.h"
#include "DetectCorners.h"

namespace {

using namespace detection_test;

// Shots (of 20) of each chart of the table whose corners are found within a quarter pitch.
const int kExpectFound[] = {20, 20, 20, 20, 20, 20, 20};

// Under the sanitizers (a Debug build, many times slower) the tables run on their first shots
// only: that run looks for memory faults, and the rates are pinned in the optimised build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShots = 2;
constexpr int kNoChartShots = 2;
#else
constexpr int kShots = 20;
constexpr int kNoChartShots = 6;
#endif

const std::vector<NamedShotChart>& charts()
{
    static const std::vector<NamedShotChart> table = shotCharts();
    return table;
}

// The largest distance of a corner from the true one, in pitches at that corner.
double cornerErrorInPitches(const ChartShotImage& shot, const FoundCorners& a)
{
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double dx = a.x[k] * shot.image.width - shot.image.cornerX[k];
        const double dy = a.y[k] * shot.image.height - shot.image.cornerY[k];
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy) / shot.cornerPitch[k]);
    }
    return worst;
}

std::string testName(const char* name)
{
    // "22x12 on a light board" becomes "22x12OnALightBoard".
    std::string id;
    bool upper = false;
    for (const char* p = name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            id += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return id;
}

class DetectionShots : public ::testing::TestWithParam<size_t>
{
};

TEST_P(DetectionShots, FoundWithinAQuarterPitchAndNeverWrong)
{
    ASSERT_LT(GetParam(), std::size(kExpectFound));
    const NamedShotChart& c = charts()[GetParam()];
    int found = 0, wrongButFound = 0, turnedFound = 0;
    double worstFound = 0.0;
    std::string misses;
    for (int s = 0; s < kShots; ++s) {
        const ShotConditions conditions = shotConditions(unsigned(1000 + s));
        const ChartShotImage shot = makeChartShot(&c.chart, conditions);
        const FoundCorners a = detect(shot.image, c.chart.columns, c.chart.rows);
        const double err = a.status == 0 ? cornerErrorInPitches(shot, a) : -1.0;
        if (a.status == 0 && err < 0.25) {
            ++found;
            worstFound = std::max(worstFound, err);
        } else {
            wrongButFound += a.status == 0 ? 1 : 0;
            char buf[160];
            std::snprintf(buf, sizeof buf, " [shot %d: status %d, error %.2f pitch; turn %.1f, tilt %.1f, blur %.1f, exposure %.1f]",
                          s, a.status, err, conditions.turnDeg, conditions.tiltDeg, conditions.blur, conditions.exposure);
            misses += buf;
        }
        // Every other shot also turned by a quarter turn (the chart view tries all four).
        if (s % 2 == 0)
            turnedFound += detect(turnedImage(shot.image, 1), c.chart.columns, c.chart.rows).status == -1 ? 0 : 1;
    }
    std::printf("chart detection %-42s: %d of %d shots within a quarter pitch (worst corner %.2f pitch)%s\n", c.name,
                found, kShots, worstFound, misses.c_str());
    if (kShots == 20) {
        EXPECT_EQ(found, kExpectFound[GetParam()]) << misses;
    }
    EXPECT_GE(found * 100, kShots * 95);
    EXPECT_EQ(wrongButFound, 0) << "shots reported found with a corner off by more than a quarter pitch";
    EXPECT_EQ(turnedFound, 0) << "shots turned by a quarter turn reported as a field of the layout";
}

INSTANTIATE_TEST_SUITE_P(EachChart, DetectionShots, ::testing::Range(size_t(0), charts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testName(charts()[info.param].name);
                         });

// Shots without a chart: things of every colour on a table, or coloured squares of about one
// size (the size of a patch, scattered as patches never are). Every layout, at every quarter turn
// the chart view tries, answers -1 with the corners as the caller preset them.
struct Layout
{
    int columns;
    int rows;
};

const Layout kLayouts[] = {{6, 4}, {14, 10}, {20, 12}, {22, 12}, {24, 16}, {21, 1}};

class DetectionNoChart : public ::testing::TestWithParam<size_t>
{
};

TEST_P(DetectionNoChart, AnswersNotFoundAtEveryQuarterTurn)
{
    const Layout layout = kLayouts[GetParam()];
    int answered = 0;
    std::string which;
    for (int s = 0; s < kNoChartShots; ++s) {
        ShotConditions conditions = shotConditions(unsigned(5000 + s));
        conditions.squaresOnly = s % 2 == 1;
        conditions.clutter = conditions.squaresOnly ? 30 : 15;
        const ChartShotImage shot = makeChartShot(nullptr, conditions);
        for (int q = 0; q < 4; ++q) {
            const FoundCorners a = detect(turnedImage(shot.image, q), layout.columns, layout.rows);
            const FoundCorners preset;
            bool unchanged = true;
            for (int k = 0; k < 4; ++k)
                unchanged = unchanged && a.x[k] == preset.x[k] && a.y[k] == preset.y[k];
            if (a.status != -1 || !unchanged) {
                ++answered;
                which += " [shot " + std::to_string(s) + ", " + std::to_string(90 * q) + " degrees]";
            }
        }
    }
    EXPECT_EQ(answered, 0) << which;
}

INSTANTIATE_TEST_SUITE_P(EachLayout, DetectionNoChart, ::testing::Range(size_t(0), std::size(kLayouts)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const Layout l = kLayouts[info.param];
                             return "Layout" + std::to_string(l.columns) + "x" + std::to_string(l.rows);
                         });

} // namespace
