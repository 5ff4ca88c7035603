// Moving single-channel, black, neutral and repeated patches behind the grid, and chroma-plus
// patches beyond full colorant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ColorScience/Curves.h"
#include "GridTestSets.h"
#include "SingleColors.h"

namespace {

// Names each patch after its position in devices, so a test can still tell which patch is which
// once they have been reordered. All share one Lab value, which leaves the device values as the
// only difference.
std::unique_ptr<CollectData> setOf(uint32_t space, const std::vector<std::vector<float>>& devices)
{
    auto s = makeGrid(space, {0});
    s->mAllocate(0);
    int i = 0;
    for (const auto& d : devices)
        addPatch(s.get(), d, {50, 0, 0}, std::to_string(i++).c_str());
    return s;
}

}  // namespace

TEST(SingleColors, MovesPatchesThatOnlyRepeatInformation)
{
    struct Case
    {
        const char* what;
        uint32_t space;
        std::vector<std::vector<float>> devices;
        int moved;
        const char* firstMoved;  // name of the patch now at the end of the front part
    };
    // A ramp or neutral patch may move only if no mixed patch uses its level. Red 100 stays
    // because (100, 50, 50) needs it, but moves when the other patch has red 10. For black ramps
    // the mixed patch must carry the same K: 40 keeps the patch, 0 does not. Of two equal mixed
    // patches the second moves.
    const Case cases[] = {
        {"ramp level used in a mixed patch", kPDSigRGB, {{100, 255, 255}, {100, 50, 50}}, 0, ""},
        {"ramp level alone", kPDSigRGB, {{100, 255, 255}, {10, 50, 50}}, 1, "0"},
        {"repeated mixed patch", kPDSigCMY, {{20, 40, 60}, {20, 40, 60}}, 1, "1"},
        {"black ramp without colour", kPDSigCMYK, {{0, 0, 0, 40}, {10, 20, 30, 0}}, 1, "0"},
        {"black ramp with colour", kPDSigCMYK, {{0, 0, 0, 40}, {10, 20, 30, 40}}, 0, ""},
        {"neutral level alone", kPDSigCMY, {{30, 30, 30}, {10, 20, 50}}, 1, "0"},
        {"neutral level in a colour", kPDSigCMY, {{30, 30, 30}, {30, 20, 50}}, 0, ""},
    };
    for (const Case& c : cases) {
        auto s = setOf(c.space, c.devices);
        CollectData* p = s.get();
        // Starts at -1 so that an expected 0 proves the call wrote the result.
        int moved = -1;
        ASSERT_EQ(MoveSingleColors(&p, &moved), 0) << c.what;
        EXPECT_EQ(moved, c.moved) << c.what;
        // Patches are moved, not deleted, so the count stays the same.
        EXPECT_EQ(s->count, int32_t(c.devices.size())) << c.what;
        if (c.moved > 0) {
            // The moved patches fill the end of the set, so the first of them sits at count -
            // moved.
            EXPECT_STREQ(s->colors[s->count - c.moved].name, c.firstMoved) << c.what;
        }
    }
    auto lab = setOf(kPDSigLab, {{1, 2, 3}});
    auto before = copyOf(lab.get());
    CollectData* lp = lab.get();
    int moved = 0;
    // Lab has no colorant channels to sort by, so the set is refused and must stay identical byte
    // for byte.
    EXPECT_EQ(MoveSingleColors(&lp, &moved), kPDUnsupportedErr);
    EXPECT_TRUE(sameBytes(lab.get(), before.get()));

    auto dev = setOf(kPDSigCMY, {{1, 1, 1}});
    CollectData* dp = dev.get();
    // The overload with a second set needs equally many records in both; 1 against 2 is refused.
    auto ref = setOf(kPDSigLab, {{0, 0, 0}, {0, 0, 0}});
    CollectData* rp = ref.get();
    long movedLong = 0;
    EXPECT_EQ(MoveSingleColors(&dp, &rp, &movedLong), kPDCountsDifferErr);
}

namespace {

}  // namespace

TEST(SingleColors, ChromaPlusPatches)
{
    const std::vector<float> L = {0, 25, 50, 75, 100};
    auto s = makeGrid(kPDSigCMY, L);
    // Cyan varies slowest, so a record's index is 25 * c + 5 * m + y in level numbers, and "P100"
    // is (100, 0, 0).
    for (int32_t i = 0; i < s->count; ++i)
        PDCopyText(s->colors[i].name, ("P" + std::to_string(i)).c_str());
    ThreeCurves curves;
    // Read before the call, which scales the curve's control values by 1.1 in place.
    const float y1 = curves.a.controlY[1];
    CollectData* p = s.get();
    const SPECTRUM none = {};
    ASSERT_EQ(CreateChromaPlusColors(&p, curves.all, none), 0);
    EXPECT_EQ(s->count, 216);  // 6 x 6 x 6
    EXPECT_FLOAT_EQ(curves.a.controlY[1], y1 * 1.1f);

    // The patch (100, 0, 0) with neighbour (75, 0, 0) gives (110, 0, 0), rescaled to (100, 0, 0);
    // its Lab continues the line by 10 / 25 of the step.
    const int32_t first = 125;
    // The new patches follow the 125 originals, so this is the first one added.
    const G_COLOR& added = s->colors[first];
    EXPECT_NEAR(added.device[0], 100.0f, 1e-4);
    EXPECT_EQ(added.device[1], 0.0f);
    const LABCol at100 = trilinearLab(100, 0, 0, 0), at75 = trilinearLab(75, 0, 0, 0);
    EXPECT_NEAR(added.lab.L, at100.L + (at100.L - at75.L) * 0.4f, 1e-4);
    EXPECT_EQ(std::string(added.name), "P100+");
    XYZCol xyz;
    Lab2XYZ(&added.lab, &xyz);
    EXPECT_FLOAT_EQ(added.xyz.Y, xyz.Y);
    // All device values are scaled by 100 / 110 to bring the new level 110 back to 100; the former
    // solid 100 becomes 90.909.
    EXPECT_NEAR(s->colors[100].device[0], 100.0f * 100.0f / 110.0f, 1e-4);  // was 100
    EXPECT_NEAR(s->colors[124].device[2], 90.909f, 1e-3);
    // Every combination of the extended levels is there once.
    int corner = 0;
    // The old solids now lie at 90.909, so only the patch extended in all three inks passes 99.99.
    // A count of 0 would mean it is missing, 2 that it was added twice.
    for (int32_t i = 0; i < s->count; ++i)
        corner += s->colors[i].device[0] > 99.99f && s->colors[i].device[1] > 99.99f
                  && s->colors[i].device[2] > 99.99f;
    EXPECT_EQ(corner, 1);
}

TEST(SingleColors, ChromaPlusRefusalsChangeNothing)
{
    ThreeCurves curves;
    const SPECTRUM none = {};
    // A complete grid, so the colour space alone is the reason for the refusal.
    auto rgb = makeGrid(kPDSigRGB, {0, 128, 255});
    auto before = copyOf(rgb.get());
    CollectData* p = rgb.get();
    EXPECT_EQ(CreateChromaPlusColors(&p, curves.all, none), kPDUnsupportedErr);
    EXPECT_TRUE(sameBytes(rgb.get(), before.get()));

    auto broken = makeGrid(kPDSigCMY, {0, 50, 100});
    // Leaves 26 records, which no longer form a 3 x 3 x 3 grid.
    broken->mDeleteEntry(broken->count - 1);
    before = copyOf(broken.get());
    const float y1 = curves.a.controlY[1];
    p = broken.get();
    EXPECT_EQ(CreateChromaPlusColors(&p, curves.all, none), kPDSpectralGridErr);
    EXPECT_TRUE(sameBytes(broken.get(), before.get()));
    // The curves are shared with the caller too, so a refusal must come before they are scaled.
    EXPECT_EQ(curves.a.controlY[1], y1);

    // A grid that starts at the solid: the neighbour of its first record lies before the set.
    auto solidFirst = makeGrid(kPDSigCMY, {100, 0});
    before = copyOf(solidFirst.get());
    p = solidFirst.get();
    // The 8 records do form a full 2 x 2 x 2 grid, so the result differs from the incomplete
    // grid's above.
    EXPECT_EQ(CreateChromaPlusColors(&p, curves.all, none), -1);
    EXPECT_TRUE(sameBytes(solidFirst.get(), before.get()));
    EXPECT_EQ(curves.a.controlY[1], y1);
}
