// Analysis and adjustment of whole patch sets.

#include <gtest/gtest.h>

#include <cstring>

#include "ColorScience/Curves.h"
#include "PreparationTestSets.h"

namespace {


float cell(const CollectData* s, int row, int column)
{
    return s->gamut[row * CollectData::cGamutColumns + column];
}

}  // namespace

// 8-bit HLS of the samples: black and white have L 0 and 255 (rows 0 and 20), saturation 0;
// red (255, 0, 0): L = 127 -> 127 * 257 / 65535 = 49.8 % -> row round(9.96) = 10, hue 0 -> column
// 0, S = 255 -> 100 %. Green (64, 191, 64): L 127 -> row 10, H = 85 -> 33.3 % -> column
// round(16.67) = 17, S = 127 * 255 / 255 = 127 -> 49.8 % -> 50. Blue (0, 0, 255): H = 170 ->
// 66.7 % -> column 33, S 100. Between the filled cells of row 10 the table is linear: column 8
// holds 100 + (50 - 100) * 8 / 17.
TEST(PatchSetAnalysis, GamutTable)
{
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab,
                       {{"", {0, 0, 0}, kGrey}, {"", {255, 255, 255}, kGrey}, {"", {255, 0, 0}, kGrey},
                        {"", {64, 191, 64}, kGrey}, {"", {0, 0, 255}, kGrey}});
    ASSERT_EQ(set->mComputeGamut(), 0);
    ASSERT_NE(set->gamut, nullptr);
    EXPECT_EQ(cell(set.get(), 0, 0), 0.0f);
    EXPECT_EQ(cell(set.get(), 20, 0), 0.0f);
    EXPECT_EQ(cell(set.get(), 10, 0), 100.0f);
    EXPECT_EQ(cell(set.get(), 10, 17), 50.0f);
    EXPECT_EQ(cell(set.get(), 10, 33), 100.0f);
    EXPECT_FLOAT_EQ(cell(set.get(), 10, 8), 100.0f - 50.0f * 8.0f / 17.0f);
    EXPECT_EQ(cell(set.get(), 10, 34), -1.0f);  // after the last filled cell
    for (int row : {1, 5, 9, 11, 19})
        for (int c = 0; c < CollectData::cGamutColumns; ++c)
            ASSERT_EQ(cell(set.get(), row, c), -1.0f);

    // Inside: a paler red (200, 55, 55) in the red cell, S = 145 -> 56.9 % below 100.
    float out = 99.0f;
    const RGBCol paleRed = {200, 55, 55};
    EXPECT_EQ(set->mOutOfGamut(&paleRed, &out), 0);
    EXPECT_EQ(out, 0.0f);
    // Outside: pure yellow (255, 255, 0), H = 42 -> 16.5 % -> column 8 of row 10, S 100 %:
    // (100 - 76.47) / 100.
    const RGBCol yellow = {255, 255, 0};
    set->mOutOfGamut(&yellow, &out);
    EXPECT_NEAR(out, (100.0f - (100.0f - 50.0f * 8.0f / 17.0f)) / 100.0f, 1e-5f);
    // A cell no colour reached counts as -1: magenta (255, 0, 255), H = 213 -> 83.5 % -> column
    // 42 of row 10, beyond blue's column 33 and so never filled: (100 + 1) / 100.
    const RGBCol magenta = {255, 0, 255};
    set->mOutOfGamut(&magenta, &out);
    EXPECT_FLOAT_EQ(out, 1.01f);

    CollectData other;
    EXPECT_EQ(other.mOutOfGamut(&magenta, &out), -1);
    EXPECT_EQ(out, -1.0f);
    ASSERT_EQ(other.mAddGamut(set.get()), 0);
    EXPECT_EQ(std::memcmp(other.gamut, set->gamut, sizeof(float) * 21 * 51), 0);
    CollectData none;
    EXPECT_EQ(none.mAddGamut(&other), 0);
    CollectData empty;
    EXPECT_EQ(other.mAddGamut(&empty), kPDEmptySetErr);

    auto lab = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, kGrey}});
    EXPECT_EQ(lab->mComputeGamut(), kPDUnsupportedErr);
}

TEST(PatchSetAnalysis, MediaWhiteBlackAndNormalisation)
{
    // CMYK: white is the last record without ink, black the darkest.
    auto cmyk = makeSet(kPDSigCMYK, 4, kPDSigLab,
                        {{"", {0, 0, 0, 0}, {95, 0, 0}}, {"", {100, 100, 100, 100}, {5, 1, 1}},
                         {"", {0, 0, 0, 0}, {94, 0, 2}}, {"", {80, 80, 80, 100}, {8, 0, 0}}});
    XYZCol w, k;
    LABCol wl, kl;
    CMYKCol kd;
    ASSERT_EQ(cmyk->mGetMediaWhiteBlack(&w, &k, &wl, &kl, &kd), 0);
    EXPECT_EQ(wl.L, 94.0f);
    EXPECT_EQ(kl.L, 5.0f);
    EXPECT_EQ(kd.K, 100.0f);
    EXPECT_EQ(cmyk->mediaBlack.Y, k.Y);

    // White (90, 95, 78): fY = 100 / 95, fX = 96.422 / 90; averaged, fX = (96.422 / 90 + 100 / 95) / 2.
    for (bool average : {false, true}) {
        auto set = makeXYZSet({{90, 95, 78}, {40, 42, 35}});
        set->colorSpace = kPDSigRGB;
        set->channels = 3;
        set->colorSpace2 = kPDSigXYZ;
        set->colors[0].device[0] = set->colors[0].device[1] = set->colors[0].device[2] = 250.0f;
        ASSERT_EQ(set->mNormalizeToWhite(average), 0);
        const float fX = average ? (96.422f / 90.0f + 100.0f / 95.0f) / 2.0f : 96.422f / 90.0f;
        EXPECT_NEAR(set->colors[1].xyz.Y, 42.0f * 100.0f / 95.0f, 2e-3f);
        EXPECT_NEAR(set->colors[1].xyz.X, 40.0f * fX, 2e-3f);
        EXPECT_NEAR(set->colors[0].xyz.Y, 100.0f, 2e-3f);
    }

    // Black offset: the black's Y relative to the white's, at D50 chromaticity: 1.9 * 100 / 95 = 2.
    auto bw = makeXYZSet({{90, 95, 78}, {1.8f, 1.9f, 1.6f}});
    bw->colorSpace = kPDSigRGB;
    bw->colorSpace2 = kPDSigXYZ;
    XYZCol off;
    ASSERT_EQ(bw->mGetBlackOffset(&off), 0);
    EXPECT_NEAR(off.Y, 2.0f, 1e-3f);
    EXPECT_NEAR(off.X, 96.422f * 2.0f / 100.0f, 1e-3f);
    EXPECT_NEAR(off.Z, 82.521f * 2.0f / 100.0f, 1e-3f);
}

// A white or black that would divide by zero is refused and nothing changes.
TEST(PatchSetAnalysis, ZeroWhiteOrBlackRefused)
{
    // No record without ink: the media white keeps L* -1.
    auto inked = makeSet(kPDSigCMYK, 4, kPDSigLab, {{"", {5, 0, 0, 0}, {90, 0, 0}}, {"", {90, 90, 90, 90}, {10, 0, 0}}});
    const G_COLOR before = inked->colors[0];
    EXPECT_EQ(inked->mNormalizeToWhite(false), kPDEmptySetErr);
    EXPECT_EQ(std::memcmp(&before, &inked->colors[0], sizeof(G_COLOR)), 0);
    // A white without luminance.
    auto dark = makeSet(kPDSigCMYK, 4, kPDSigLab, {{"", {0, 0, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(dark->mNormalizeToWhite(true), kPDEmptySetErr);
    XYZCol off;
    EXPECT_EQ(dark->mGetBlackOffset(&off), kPDEmptySetErr);

    // Black expansion: X' = (X - Xk) * 96.422 / (96.422 - Xk): black (1, 1, 1) maps to 0 and D50 onto itself.
    auto set = makeXYZSet({{1, 1, 1}, {96.422f, 100, 82.521f}, {50, 50, 50}});
    const XYZCol black = {1, 1, 1};
    ASSERT_EQ(set->mExpandBlack(&black), 0);
    EXPECT_NEAR(set->colors[0].xyz.Y, 0.0f, 1e-5f);
    EXPECT_NEAR(set->colors[1].xyz.Z, 82.521f, 1e-3f);
    EXPECT_NEAR(set->colors[2].xyz.X, 49.0f * 96.422f / 95.422f, 1e-3f);
    const XYZCol atWhite = {96.422f, 0, 0};
    const G_COLOR kept = set->colors[2];
    EXPECT_EQ(set->mExpandBlack(&atWhite), kPDEmptySetErr);
    EXPECT_EQ(std::memcmp(&kept, &set->colors[2], sizeof(G_COLOR)), 0);
    auto rgb = makeSet(kPDSigRGB, 3, kPDSigNone, {{"", {1, 1, 1}, kGrey}});
    EXPECT_EQ(rgb->mExpandBlack(&black), kPDNoColorimetryErr);
}

// A 3 x 3 x 3 CMY grid (0, 50, 100; C slowest, Y fastest) at K 0 and K 50: two levels at records
// 0 and 27. From record 0, C stays 0 for 9 records, M for 3, Y for 1: gridInfo 9, 3, 1 and the
// level's size 27 (0 for the last level); the step is the smallest run of at least 2, 3.
TEST(PatchSetAnalysis, KLevelsOfACmykGrid)
{
    std::vector<TestPatch> patches;
    for (float k : {0.0f, 50.0f})
        for (float c : {0.0f, 50.0f, 100.0f})
            for (float m : {0.0f, 50.0f, 100.0f})
                for (float y : {0.0f, 50.0f, 100.0f})
                    patches.push_back({"", {c, m, y, k}, kGrey});
    auto set = makeSet(kPDSigCMYK, 4, kPDSigLab, patches);
    ASSERT_EQ(set->mGetKLevels(), 0);
    EXPECT_EQ(set->kLevelCount, 2);
    EXPECT_EQ(set->kLevelStart[0], 0);
    EXPECT_EQ(set->kLevelStart[1], 27);
    EXPECT_EQ(set->kLevelStart[2], 54);
    EXPECT_EQ(set->kLevelValue[1], 50.0f);
    EXPECT_EQ(set->kLevelStep[0], 3);
    EXPECT_EQ(set->kLevelStep[1], 3);
    const int32_t first[4] = {9, 3, 1, 27}, second[4] = {9, 3, 1, 0};
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(set->colors[0].gridInfo[g], first[g]);
        EXPECT_EQ(set->colors[27].gridInfo[g], second[g]);
    }

    // Neither paper nor solid first; more levels than the tables hold.
    auto bad = makeSet(kPDSigCMYK, 4, kPDSigLab, {{"", {50, 0, 0, 0}, kGrey}});
    EXPECT_EQ(bad->mGetKLevels(), kPDNotPaperOrSolidErr);
    std::vector<TestPatch> ramp;
    for (int k = 0; k < 100; ++k)
        ramp.push_back({"", {0, 0, 0, float(k)}, kGrey});
    auto many = makeSet(kPDSigCMYK, 4, kPDSigLab, ramp);
    EXPECT_EQ(many->mGetKLevels(), kPDTooManyKLevelsErr);
}

TEST(PatchSetAnalysis, GridsDuplicatesAndRecordTests)
{
    // A complete 5 x 5 x 5 RGB grid at steps of 63.75, blue fastest, record 0 black.
    std::vector<TestPatch> grid;
    for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < 5; ++b)
                grid.push_back({"", {r * 63.75f, g * 63.75f, b * 63.75f}, kGrey});
    grid.push_back(grid[7]);  // a duplicate, removed first
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab, grid);
    int32_t points = 0;
    ASSERT_EQ(set->mFind3DGrid(&points), 0);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(set->count, 125);
    // Without record 60, (127.5, 127.5, 0), the grids of step 63.75 (record 1) and 127.5
    // (record 2) are incomplete; the step 191.25 of record 3 needs only 0 and 191.25 on each axis,
    // all present, and 255 / 191.25 rounds to 1: 2 points.
    set->mDeleteEntry(60);
    ASSERT_EQ(set->mFind3DGrid(&points), 0);
    EXPECT_EQ(points, 2);
    auto lone = makeSet(kPDSigRGB, 3, kPDSigLab, {{"", {0, 0, 0}, kGrey}, {"", {0, 0, 255}, kGrey}});
    ASSERT_EQ(lone->mFind3DGrid(&points), 0);
    EXPECT_EQ(points, -1);

    auto dup = makeSet(kPDSigRGB, 3, kPDSigLab,
                       {{"", {1, 2, 3}, kGrey, "a"}, {"", {4, 5, 6}, kGrey, "b"}, {"", {1, 2, 3}, kGrey, "c"}});
    ASSERT_EQ(dup->mRemoveDuplicates(), 0);
    ASSERT_EQ(dup->count, 2);
    EXPECT_STREQ(dup->colors[1].name, "b");
    int32_t at = -1;
    EXPECT_TRUE(dup->mExists(&dup->colors[1], &at));
    EXPECT_EQ(at, 1);
    const RGBCol near = {4.009f, 5, 6}, far = {4.02f, 5, 6};
    EXPECT_TRUE(dup->mRGBexists(&near));
    EXPECT_FALSE(dup->mRGBexists(&far));

    // Record tests on CMYK values.
    struct Case
    {
        std::vector<float> device;
        bool white, single;
        int16_t which;
        bool withK;
        int16_t whichNotK;
    } cases[] = {
        {{0, 0, 0, 0}, true, true, -1, false, -1},
        {{0, 40, 0, 0}, false, true, 1, false, 1},
        {{0, 40, 0, 30}, false, false, 3, true, 1},
        {{10, 40, 0, 30}, false, false, 3, false, 1},
        {{0, 0, 0, 30}, false, true, 3, true, -1},
    };
    for (const Case& c : cases) {
        auto one = makeSet(kPDSigCMYK, 4, kPDSigLab, {{"", c.device, kGrey}});
        bool white = false, single = false, withK = false;
        int16_t which = 0;
        ASSERT_EQ(one->mIsWhite(0, &white), 0);
        EXPECT_EQ(white, c.white);
        one->mIsSingleColor(0, &single, &which);
        EXPECT_EQ(single, c.single);
        EXPECT_EQ(which, c.which);
        one->mIsSingleKColor(0, &withK, &which);
        EXPECT_EQ(withK, c.withK);
        EXPECT_EQ(which, c.whichNotK);
        EXPECT_EQ(one->mIsWhite(1, &white), kPDIndexRangeErr);
    }

    // A cyan ramp needs paper, solid cyan and a record with only cyan.
    auto ramp = makeSet(kPDSigCMYK, 4, kPDSigLab,
                        {{"", {0, 0, 0, 0}, kGrey}, {"", {50, 0, 0, 0}, kGrey}, {"", {100, 0, 0, 0}, kGrey},
                         {"", {0, 0, 0, 40}, kGrey}, {"", {100, 0, 0, 40}, kGrey}});
    bool has = false;
    ASSERT_EQ(ramp->mHaveRamp(0, &has), 0);
    EXPECT_TRUE(has);
    ramp->mHaveRamp(1, &has);
    EXPECT_FALSE(has);
    ramp->mHaveKRamp(0, 40.0f, &has);
    EXPECT_TRUE(has);
    ramp->mHaveKRamp(0, 20.0f, &has);
    EXPECT_FALSE(has);
    EXPECT_EQ(ramp->mHaveRamp(4, &has), kPDIndexRangeErr);
}

// White control records at every tenth position from 0 on: 100 records and n = 10 give 11 whites
// (at 0, 10, ..., 100) and 111 records; every original record appears once, in order.
TEST(PatchSetAnalysis, ControlPatchesWithoutDuplicates)
{
    for (bool withBlack : {false, true}) {
        std::vector<TestPatch> patches;
        for (int i = 0; i < 100; ++i)
            patches.push_back({"N", {float(i), 1, 2, 3}, kGrey});
        auto set = makeSet(kPDSigCMYK, 4, kPDSigLab, patches);
        ASSERT_EQ(set->mAddBW_ControlPatches(10, withBlack), 0);
        // With black each block of 10 holds white, black and 8 records: 100 / 8 = 12 blocks.
        EXPECT_EQ(set->count, withBlack ? 124 : 111);
        int next = 0;
        for (int32_t i = 0; i < set->count; ++i) {
            const G_COLOR& c = set->colors[i];
            if (i % 10 == 0 && i <= (withBlack ? 110 : 100)) {
                EXPECT_STREQ(c.control, "W") << i;
                EXPECT_EQ(c.lab.L, 100.0f);
                EXPECT_EQ(c.device[3], 0.0f);
            } else if (withBlack && i % 10 == 1 && i <= 111) {
                EXPECT_STREQ(c.control, "K") << i;
                EXPECT_EQ(c.device[0], 100.0f);
                EXPECT_EQ(c.lab.L, 0.0f);
            } else {
                ASSERT_STREQ(c.control, "N") << i;
                EXPECT_EQ(c.device[0], float(next)) << i;
                ++next;
            }
        }
        EXPECT_EQ(next, 100);
    }
    auto small = makeSet(kPDSigCMYK, 4, kPDSigLab, {{"N", {1, 1, 1, 1}, kGrey}});
    EXPECT_EQ(small->mAddBW_ControlPatches(0, false), 0);
    EXPECT_EQ(small->mAddBW_ControlPatches(1, false), kPDIndexRangeErr);
    EXPECT_EQ(small->mAddBW_ControlPatches(2, true), kPDIndexRangeErr);
    EXPECT_EQ(small->count, 1);
}

// A tone curve that halves lightness (controls (0, 0) and (100, 50), 101 entries up to 100):
// through its inverse, L* 20 becomes 40; above L* 50 the inverse stays at its end, 100.
TEST(PatchSetAnalysis, LightnessThroughTheInverseCurve)
{
    short status = 0;
    Curves half(0, 1.0f, 101, 100, &status);
    ASSERT_EQ(status, 0);
    half.controlCount = 2;
    half.controlX[0] = 0;
    half.controlY[0] = 0;
    half.controlX[1] = 100;
    half.controlY[1] = 50;
    half.mCompute();
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab, {{"", {1, 1, 1}, {20, 3, 4}}, {"", {2, 2, 2}, {80, 0, 0}}});
    ASSERT_EQ(set->mTranslateL(&half), 0);
    EXPECT_NEAR(set->colors[0].lab.L, 40.0f, 0.2f);
    EXPECT_EQ(set->colors[0].lab.a, 3.0f);
    EXPECT_NEAR(set->colors[1].lab.L, 100.0f, 0.2f);
    // The XYZ follows the new Lab.
    XYZCol xyz;
    Lab2XYZ(&set->colors[0].lab, &xyz);
    EXPECT_FLOAT_EQ(set->colors[0].xyz.Y, xyz.Y);
}
