// Target-grid extraction: level counting, occurrence counting and grids of CMY, RGB and CMYK
// sets, with extra patches, pruned ramp levels and missing combinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "GridTestSets.h"
#include "TargetGrid.h"

namespace {

std::vector<float> levelsOf(FLOAT_ARRAY a)
{
    std::vector<float> v(a.values, a.values + a.count);
    std::free(a.values);
    return v;
}

void shuffle(CollectData* s, unsigned seed)
{
    std::mt19937 rng(seed);
    std::shuffle(s->colors, s->colors + s->count, rng);
}

}  // namespace

TEST(TargetGrid, CountingLevelsAndOccurrences)
{
    auto s = makeGrid(kPDSigCMY, {0});
    s->mAllocate(0);
    for (float v : {5.0f, 1.0f, 5.0f, 3.0f})
        addPatch(s.get(), {v, 0, 0}, {50, 0, 0});
    CollectData* p = s.get();
    FLOAT_ARRAY a;
    ASSERT_EQ(CountColors(&p, &a, 0), 0);
    EXPECT_EQ(levelsOf(a), (std::vector<float>{1, 3, 5}));
    // Values far above 100 are levels like any other.
    addPatch(s.get(), {2500, 0, 0}, {50, 0, 0});
    ASSERT_EQ(CountColors(&p, &a, 0), 0);
    EXPECT_EQ(levelsOf(a), (std::vector<float>{1, 3, 5, 2500}));
    EXPECT_EQ(CountColors(&p, &a, 3), kPDIndexRangeErr);
    EXPECT_EQ(CountColors(&p, &a, 0, 0.0f), kPDUnsupportedErr);  // the black form is for CMYK
    EXPECT_EQ(CountBlacks(&p, &a), kPDUnsupportedErr);
    EXPECT_EQ(CountColors_nD(&p, &a, 0, 0.0f), kPDUnsupportedErr);

    auto rgb = makeGrid(kPDSigRGB, {0});
    rgb->mAllocate(0);
    addPatch(rgb.get(), {0, 0, 255}, {20, 0, 0});
    addPatch(rgb.get(), {0, 255, 255}, {30, 0, 0});
    CollectData* r = rgb.get();
    int n = 0;
    ASSERT_EQ(CountOccurrence(&r, 0.0f, &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(CountOccurrence(&r, 0.0f, &n, 0.0f), kPDUnsupportedErr);

    auto cmyk = makeGrid(kPDSigCMYK, {0, 100}, {0, 40, 40});
    CollectData* k = cmyk.get();
    ASSERT_EQ(CountBlacks(&k, &a), 0);
    EXPECT_EQ(levelsOf(a), (std::vector<float>{0, 40}));
    ASSERT_EQ(CountOccurrence(&k, 100.0f, &n, 40.0f), 0);
    EXPECT_EQ(n, 2 * 12);  // two copies of the 8-patch cube, 12 channel values of 100 each
}

TEST(TargetGrid, CmyGridAmongOtherPatches)
{
    const std::vector<float> L = {0, 25, 50, 75, 100};
    auto s = makeGrid(kPDSigCMY, L);
    addPatch(s.get(), {10, 0, 0}, {90, 0, 0});     // a ramp level: pruned
    addPatch(s.get(), {33, 66, 12}, {60, 5, 5});   // a stray mixed patch
    addPatch(s.get(), {50, 50, 50}, trilinearLab(50, 50, 50, 0));  // a repeat
    shuffle(s.get(), 7);
    CollectData* p = s.get();
    ASSERT_EQ(ExtractTargetGrid(&p), 0);
    ASSERT_EQ(s->count, 125);
    int i = 0;
    for (float c : L)
        for (float m : L)
            for (float y : L) {
                EXPECT_EQ(s->colors[i].device[0], c);
                EXPECT_EQ(s->colors[i].device[1], m);
                EXPECT_EQ(s->colors[i].device[2], y);
                const LABCol want = trilinearLab(c, m, y, 0);
                EXPECT_EQ(s->colors[i].lab.L, want.L);
                ++i;
            }
}

TEST(TargetGrid, MissingCombinationDropsTheRarestLevel)
{
    auto s = makeGrid(kPDSigCMY, {0, 40, 70, 100});
    // Without (40, 70, 100) the levels 40, 70 and 100 occur 47 times each; a repeat of
    // (100, 100, 40) leaves 70 the rarest, so 70 goes.
    auto it = std::find_if(s->colors, s->colors + s->count, [](const G_COLOR& g) {
        return g.device[0] == 40 && g.device[1] == 70 && g.device[2] == 100;
    });
    s->mDeleteEntry(int32_t(it - s->colors));
    addPatch(s.get(), {100, 100, 40}, {50, 0, 0});
    CollectData* p = s.get();
    ASSERT_EQ(ExtractTargetGrid(&p), 0);
    ASSERT_EQ(s->count, 27);
    FLOAT_ARRAY a;
    ASSERT_EQ(CountColors(&p, &a, 1), 0);
    EXPECT_EQ(levelsOf(a), (std::vector<float>{0, 40, 100}));
}

TEST(TargetGrid, RgbGridEndsAt255)
{
    auto s = makeGrid(kPDSigRGB, {0, 128, 255});
    addPatch(s.get(), {17, 255, 255}, {80, 0, 0});
    CollectData* p = s.get();
    ASSERT_EQ(ExtractTargetGrid(&p), 0);
    EXPECT_EQ(s->count, 27);
    EXPECT_EQ(s->colors[26].device[0], 255.0f);

    // A grid that stops short of the full level is reduced but reported.
    auto shortGrid = makeGrid(kPDSigCMY, {0, 50, 80});
    p = shortGrid.get();
    EXPECT_EQ(ExtractTargetGrid(&p), kPDGridEndErr);
    EXPECT_EQ(shortGrid->count, 27);

    auto lab = makeGrid(kPDSigCMY, {0, 100});
    lab->colorSpace = kPDSigLab;
    auto before = copyOf(lab.get());
    p = lab.get();
    EXPECT_EQ(ExtractTargetGrid(&p), kPDUnsupportedErr);
    EXPECT_TRUE(sameBytes(lab.get(), before.get()));
}

TEST(TargetGrid, CmykLargerGridReplacesSmallerBeforeIt)
{
    auto s = makeGrid(kPDSigCMYK, {0, 100}, {0});
    auto big = makeGrid(kPDSigCMYK, {0, 50, 100}, {50});
    s->mAppend(big.get());
    CollectData* p = s.get();
    ASSERT_EQ(ExtractTargetGrid(&p), kPDGridEndErr);  // the last black is 50, not 100
    ASSERT_EQ(s->count, 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(s->colors[i].device[3], 50.0f);

    // With a full black level after it the set ends at 100 in all four channels.
    auto t = makeGrid(kPDSigCMYK, {0, 100}, {0});
    t->mAppend(big.get());
    auto full = makeGrid(kPDSigCMYK, {0, 50, 100}, {100});
    t->mAppend(full.get());
    p = t.get();
    ASSERT_EQ(ExtractTargetGrid(&p), 0);
    ASSERT_EQ(t->count, 54);
    EXPECT_EQ(t->colors[0].device[3], 50.0f);
    EXPECT_EQ(t->colors[27].device[3], 100.0f);
}

TEST(TargetGrid, CopyGridAddsOnlyWhatItFills)
{
    auto s = makeGrid(kPDSigCMY, {0, 50, 100});
    CollectData d;
    d.colorSpace = kPDSigCMY;
    CollectData* sp = s.get();
    CollectData* dp = &d;
    FLOAT_ARRAY a;
    ASSERT_EQ(CountColors(&sp, &a, 0), 0);
    int w = 0;
    ASSERT_EQ(CopyGrid(&sp, &dp, &a, 0.0f, &w), 0);
    EXPECT_EQ(w, 27);
    EXPECT_EQ(d.count, 27);
    w = 10;  // writing again from record 10 ends the destination after the new grid
    ASSERT_EQ(CopyGrid(&sp, &dp, &a, 0.0f, &w), 0);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(d.count, 37);
    std::free(a.values);

    // A single level gives no grid and adds nothing.
    FLOAT_ARRAY one = {1, static_cast<float*>(std::malloc(sizeof(float)))};
    one.values[0] = 50;
    w = int(d.count);
    ASSERT_EQ(CopyGrid(&sp, &dp, &one, 0.0f, &w), 0);
    EXPECT_EQ(d.count, 37);
    std::free(one.values);

    CollectData dev;
    dev.colorSpace = kPDSigCMY;
    dev.mAllocate(3);
    CollectData* devp = &dev;
    EXPECT_EQ(ExtractTargetGrid(&devp, &sp), kPDCountsDifferErr);
}
