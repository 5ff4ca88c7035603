// The rule of the patch that names a shot's white (whitePatchOf), which the camera-profile fit and
// the quality view both follow: over a table of charts with their white, greys and colours clipped
// or not, the patch chosen, whether the white is clipped, the count of clipped patches and whether
// the shot can be measured at all, at both sides of the share of unclipped patches it needs.
#include <gtest/gtest.h>

#include "patchdata/WhitePatch.h"

#include <set>
#include <string>
#include <vector>

namespace {

// A chart of 24 patches like a ColorChecker's, in its order: 18 colours (chroma 20 and more, the
// lightest of them, 1, lighter than every grey but the white), then the white (18) and five greys
// (19 .. 23) going darker. The patches named are clipped.
std::vector<WhiteCandidate> chart(const std::set<int>& clipped)
{
    std::vector<WhiteCandidate> patches;
    for (int j = 0; j < 18; ++j)
        patches.push_back({j == 1 ? 90.0 : 30.0 + 2.0 * j, 20.0 + j, -10.0, clipped.count(j) > 0});
    const double greys[6] = {96.0, 81.0, 66.0, 51.0, 36.0, 20.0};
    for (int j = 0; j < 6; ++j) patches.push_back({greys[j], 0.5, -0.5, clipped.count(18 + j) > 0});
    return patches;
}

std::set<int> range(int first, int last)
{
    std::set<int> s;
    for (int j = first; j <= last; ++j) s.insert(j);
    return s;
}

std::set<int> with(std::set<int> s, int j)
{
    s.insert(j);
    return s;
}

} // namespace

TEST(WhitePatch, TheRuleOverATableOfCharts)
{
    const struct
    {
        const char* what;
        std::vector<WhiteCandidate> patches;
        int index;
        bool lightestClipped, overexposed;
        int clipped;
    } cases[] = {
        {"no patch", {}, -1, false, false, 0},
        {"nothing clipped: the white", chart({}), 18, false, false, 0},
        {"the white clipped: the lightest unclipped grey, not the lighter colour", chart({18}), 19, true, false, 1},
        {"the white and the first grey clipped: the next grey", chart({18, 19}), 20, true, false, 2},
        {"every grey clipped: no patch to balance on", chart(range(18, 23)), -1, true, true, 6},
        {"colours clipped, the white not: the white", chart(range(2, 4)), 18, false, false, 3},
        // 16 of 24 unclipped is two thirds exactly; 15 is fewer, whichever patches are clipped.
        {"8 colours clipped: two thirds left", chart(range(2, 9)), 18, false, false, 8},
        {"9 colours clipped, the white not: too few left", chart(range(2, 10)), -1, false, true, 9},
        {"the white and 7 colours clipped: two thirds left", chart(with(range(2, 8), 18)), 19, true, false, 8},
        {"the white and 8 colours clipped: too few left", chart(with(range(2, 9), 18)), -1, true, true, 9},
        {"one patch, clipped", {{90.0, 0.0, 0.0, true}}, -1, true, true, 1},
        {"one patch, unclipped", {{90.0, 0.0, 0.0, false}}, 0, false, false, 0},
        // Equally light: the first is the white.
        {"two equal whites, neither clipped", {{90.0, 0.0, 0.0, false}, {90.0, 0.0, 0.0, false}, {50.0, 0.0, 0.0, false}},
         0, false, false, 0},
        {"two equal whites, the first clipped", {{90.0, 0.0, 0.0, true}, {90.0, 0.0, 0.0, false}, {50.0, 0.0, 0.0, false}},
         1, true, false, 1},
        // A grey is a patch of chroma up to 5.
        {"the white clipped, a patch of chroma 5 below it",
         {{95.0, 0.0, 0.0, true}, {80.0, 3.0, 4.0, false}, {70.0, 0.0, 0.0, false}, {40.0, 0.0, 0.0, false}}, 1, true,
         false, 1},
        {"the white clipped, a patch of chroma 5.1 below it",
         {{95.0, 0.0, 0.0, true}, {80.0, 5.1, 0.0, false}, {70.0, 0.0, 0.0, false}, {40.0, 0.0, 0.0, false}}, 2, true,
         false, 1},
        {"the white clipped, only colours left",
         {{95.0, 0.0, 0.0, true}, {80.0, 30.0, 0.0, false}, {70.0, 0.0, 40.0, false}, {40.0, -20.0, 0.0, false}}, -1,
         true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WhiteChoice choice = whitePatchOf(c.patches);
        EXPECT_EQ(choice.index, c.index);
        EXPECT_EQ(choice.lightestClipped, c.lightestClipped);
        EXPECT_EQ(choice.overexposed, c.overexposed);
        EXPECT_EQ(choice.clipped, c.clipped);
    }
}

// The share as the measurement file holds it lies on the side of the one-in-a-hundred line that
// the share itself lies on, whatever four decimals it rounds to.
TEST(WhitePatch, TheWrittenShareKeepsItsSideOfTheLine)
{
    for (int pixels = 50; pixels <= 5000; ++pixels)
        for (int at = 0; at <= pixels / 20; ++at) {
            const double share = double(at) / double(pixels);
            const double written = rawClippedShareToFourDecimals(share);
            ASSERT_EQ(isRawClippedShare(written), isRawClippedShare(share)) << at << " of " << pixels;
            ASSERT_LE(written, share + 1e-12) << at << " of " << pixels;
            ASSERT_GT(written, share - 1.5e-4) << at << " of " << pixels;
        }
    EXPECT_EQ(rawClippedShareToFourDecimals(2.0 / 201.0), 0.0099);
    EXPECT_EQ(rawClippedShareToFourDecimals(0.0), 0.0);
}
