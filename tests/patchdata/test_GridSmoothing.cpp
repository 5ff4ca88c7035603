// Grid smoothing, wedges, doublettes, blending and comparison: kernels that keep constant and
// trilinear data, the flags between wedge smoothing and blending, and refusals that leave the set
// as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "ColorScience/Spectra.h"
#include "GridSmoothing.h"
#include "GridTestSets.h"

namespace {

// All fields zero. Every smoothing, averaging and blending call below gets this same value, so the
// expected numbers don't vary with the illuminant argument.
const SPECTRUM kNoIlluminant = {};

// Any average whose weights add up to 1 returns this colour, so a drift here means the weights are
// not normalised. It says nothing about their distribution, which is what the trilinear data
// check.
LABCol constantLab(float, float, float, float)
{
    return {50.0f, 10.0f, -20.0f};
}

void expectSameLab(const CollectData* a, const CollectData* b, float tol)
{
    // The ASSERT keeps the loop from reading past the shorter set. A fatal failure leaves only
    // this helper, which must return void for that; the calling test carries on with its next
    // statement.
    ASSERT_EQ(a->count, b->count);
    for (int32_t i = 0; i < a->count; ++i) {
        EXPECT_NEAR(a->colors[i].lab.L, b->colors[i].lab.L, tol) << i;
        EXPECT_NEAR(a->colors[i].lab.a, b->colors[i].lab.a, tol) << i;
        EXPECT_NEAR(a->colors[i].lab.b, b->colors[i].lab.b, tol) << i;
    }
}

}  // namespace

TEST(GridSmoothing, NumberOfChannels)
{
    // "2CLR" expects 3, just as "Lab " does: its leading digit does not become the channel count.
    struct { const char* space; int n; } cases[] = {
        {"RGB ", 3}, {"CMY ", 3}, {"CMYK", 4}, {"5CLR", 5}, {"6CLR", 6}, {"7CLR", 7}, {"8CLR", 8},
        {"Lab ", 3}, {"2CLR", 3}};
    for (const auto& c : cases) {
        char s[5];
        // Five bytes are the four signature characters, trailing blank included, and the
        // terminator. The cast below then hands PDSignature an array of exactly that size.
        std::memcpy(s, c.space, 5);
        EXPECT_EQ(NumberOfChannels(int(PDSignature(*reinterpret_cast<const char(*)[5]>(s)))), c.n) << c.space;
    }
}

TEST(GridSmoothing, ConstantAndTrilinearDataSurvive)
{
    // Uneven levels: the weights follow the channel values, so trilinear data stay as they are.
    const std::vector<float> uneven = {0, 10, 35, 60, 100};
    for (const LabOf& lab : {LabOf(constantLab), LabOf(trilinearLab)}) {
        auto s = makeGrid(kPDSigCMYK, uneven, {0, 30}, lab);
        auto before = copyOf(s.get());
        CollectData d;
        CollectData* sp = s.get();
        CollectData* dp = &d;
        ASSERT_EQ(Smooth3DGrids(&sp, &dp, kNoIlluminant), 0);
        expectSameLab(&d, before.get(), 2e-4f);
        for (int axis = 0; axis < 3; ++axis) {
            // SmoothDim_Grid works in place, so each axis starts from a fresh copy. Otherwise an
            // error on one axis would carry over into the check of the next.
            auto t = copyOf(s.get());
            CollectData* tp = t.get();
            ASSERT_EQ(SmoothDim_Grid(&tp, axis, kNoIlluminant), 0);
            expectSameLab(t.get(), before.get(), 2e-4f);
        }
    }
    auto flat = makeGrid(kPDSigCMY, {0, 25, 50, 75, 100}, {0}, constantLab);
    auto before = copyOf(flat.get());
    CollectData* fp = flat.get();
    ASSERT_EQ(Smooth1DWedges(&fp, 1.0f, kNoIlluminant), 0);
    expectSameLab(flat.get(), before.get(), 1e-5f);
}

TEST(GridSmoothing, NoiseIsSmoothedAndXYZFollows)
{
    auto s = makeGrid(kPDSigCMY, {0, 50, 100});
    // C varies slowest and Y fastest, so with three levels the index is 9c + 3m + y: 9 + 3 + 1 =
    // 13.
    const int centre = 13;  // (50, 50, 50)
    s->colors[centre].lab.L += 8.0f;
    CollectData d;
    CollectData* sp = s.get();
    CollectData* dp = &d;
    ASSERT_EQ(Smooth3DGrids(&sp, &dp, kNoIlluminant), 0);
    // The centre counts half along each axis, so 1/2 * 1/2 * 1/2 = 1/8 of the bump of 8 remains,
    // which is 1. The other points are still trilinear and add up to the undisturbed value.
    EXPECT_NEAR(d.colors[centre].lab.L, trilinearLab(50, 50, 50, 0).L + 8.0f / 8, 1e-3);
    // XYZ has to be recomputed from the smoothed Lab; a value copied from the source record would
    // still belong to the colour before smoothing.
    XYZCol xyz;
    Lab2XYZ(&d.colors[centre].lab, &xyz);
    EXPECT_FLOAT_EQ(d.colors[centre].xyz.Y, xyz.Y);
    EXPECT_EQ(d.colors[0].lab.L, s->colors[0].lab.L);  // corners keep their values
}

TEST(GridSmoothing, RefusalsLeaveTheSetAsItWas)
{
    // Not a complete cube: one record short.
    auto s = makeGrid(kPDSigCMY, {0, 50, 100});
    s->mDeleteEntry(s->count - 1);
    auto before = copyOf(s.get());
    CollectData* sp = s.get();
    EXPECT_EQ(SmoothDim_Grid(&sp, 0, kNoIlluminant), kPDSpectralGridErr);
    EXPECT_TRUE(sameBytes(s.get(), before.get()));
    EXPECT_EQ(SmoothDim_Grid(&sp, 3, kNoIlluminant), kPDSpectralGridErr);
    EXPECT_TRUE(sameBytes(s.get(), before.get()));
    // The first set is complete here, so the refusal comes from the second one, which is still one
    // record short.
    auto ref = makeGrid(kPDSigCMY, {0, 50, 100});
    CollectData* rp = ref.get();
    EXPECT_EQ(Blend3DGrids(&rp, &sp, 1.0f, 100.0f, kNoIlluminant), kPDSpectralGridErr);
    EXPECT_TRUE(sameBytes(s.get(), before.get()));

    // Levels that do not increase along an axis.
    auto down = makeGrid(kPDSigCMY, {0, 60, 50, 100});
    auto downBefore = copyOf(down.get());
    CollectData* dp = down.get();
    EXPECT_EQ(SmoothDim_Grid(&dp, 1, kNoIlluminant), kPDSpectralGridErr);
    EXPECT_EQ(0, std::memcmp(down->colors, downBefore->colors, sizeof(G_COLOR) * size_t(down->count)));

    // A source smaller than the grid of the other set.
    auto small = makeGrid(kPDSigCMY, {0, 100});
    auto big = makeGrid(kPDSigCMY, {0, 50, 100});
    CollectData* smallp = small.get();
    CollectData* bigp = big.get();
    EXPECT_EQ(Blend3DGrids(&smallp, &bigp, 1.0f, 100.0f, kNoIlluminant), kPDIndexRangeErr);
}

// Blend3DGrids changes its first set towards the second. The second set differs by 3 in L* alone,
// so the colour distance is 3 wherever the first set was not edited.
TEST(GridSmoothing, BlendMovesColoursNotNeutralsAndHonoursWedgeFlags)
{
    auto a = makeGrid(kPDSigCMY, {0, 50, 100});
    auto b = makeGrid(kPDSigCMY, {0, 50, 100}, {0}, [](float c, float m, float y, float k) {
        LABCol l = trilinearLab(c, m, y, k);
        l.L -= 3.0f;
        return l;
    });
    a->colors[5].lab.a = a->colors[5].lab.b = 0.0f;  // neutral: weight 0
    const LABCol neutral = a->colors[5].lab;
    // The flag is set by hand, in place of a run of Smooth1DWedges. A blend leaves such a point's
    // colour alone but clears its flag, so the protection lasts for one pass.
    a->colors[7].flags |= G_COLOR::cFlagSmoothed;
    const LABCol flagged = a->colors[7].lab;
    CollectData* ap = a.get();
    CollectData* bp = b.get();
    ASSERT_EQ(Blend3DGrids(&ap, &bp, 1.0f, 1000.0f, kNoIlluminant), 0);
    EXPECT_FLOAT_EQ(a->colors[0].lab.L, b->colors[0].lab.L);
    EXPECT_EQ(a->colors[5].lab.L, neutral.L);
    EXPECT_EQ(a->colors[7].lab.L, flagged.L);
    EXPECT_EQ(a->colors[7].flags & G_COLOR::cFlagSmoothed, 0u);
    // The second pass reaches the point whose flag was cleared.
    ASSERT_EQ(Blend3DGrids(&ap, &bp, 1.0f, 1000.0f, kNoIlluminant), 0);
    EXPECT_FLOAT_EQ(a->colors[7].lab.L, b->colors[7].lab.L);
    // Beyond the limit the move is limited to strength * limit / distance.
    auto c = makeGrid(kPDSigCMY, {0, 50, 100});
    CollectData* cp = c.get();
    ASSERT_EQ(Blend3DGrids(&cp, &bp, 1.0f, 1.5f, kNoIlluminant), 0);
    EXPECT_NEAR(c->colors[0].lab.L, trilinearLab(0, 0, 0, 0).L - 1.5f, 1e-4);
}

TEST(GridSmoothing, WedgesFlagTheirPatchesAndRepeats)
{
    auto s = makeGrid(kPDSigCMY, {0});
    // Emptying the set makes the patches added below start at index 0, which the checks by index
    // rely on.
    s->mAllocate(0);
    const float L[] = {95, 70, 60, 20};  // C = 0, 30, 60, 100: the 30 patch is off the line
    const float C[] = {0, 30, 60, 100};
    for (int i = 0; i < 4; ++i)
        addPatch(s.get(), {C[i], 0, 0}, {L[i], 0, 0});
    addPatch(s.get(), {30, 0, 0}, {71, 0, 0});  // a repeat
    CollectData* sp = s.get();
    ASSERT_EQ(Smooth1DWedges(&sp, 1.0f, kNoIlluminant), 0);
    // D = (60 - 30) / (60 - 0) = 0.5: ((60 * 0.5 + 95 * 0.5 + 70) / 2).
    EXPECT_NEAR(s->colors[1].lab.L, (60 * 0.5f + 95 * 0.5f + 70) / 2, 1e-4);
    EXPECT_EQ(s->colors[4].lab.L, s->colors[1].lab.L);
    EXPECT_TRUE(s->colors[1].flags & G_COLOR::cFlagSmoothed);
    EXPECT_TRUE(s->colors[4].flags & G_COLOR::cFlagSmoothed);
    EXPECT_FALSE(s->colors[0].flags & G_COLOR::cFlagSmoothed);
}

TEST(GridSmoothing, DoublettesAndComparison)
{
    auto s = makeGrid(kPDSigCMY, {0});
    s->mAllocate(0);
    for (float Y : {10.0f, 20.0f, 30.0f}) {
        addPatch(s.get(), {20, 40, 60}, {0, 0, 0});
        // The XYZ values are set after adding because the averaging is done on them. Lab is then
        // derived from the mean XYZ, since L* is not linear in Y and a mean of L* values would
        // differ. The zero Lab given above must be replaced.
        s->colors[s->count - 1].xyz = {Y, Y, Y};
    }
    addPatch(s.get(), {1, 2, 3}, {50, 0, 0});
    CollectData* sp = s.get();
    ASSERT_EQ(AverageDoublettes(&sp, kNoIlluminant), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(s->colors[i].xyz.Y, 20.0f);
    LABCol lab;
    const XYZCol twenty = {20, 20, 20};
    XYZ2Lab(&twenty, &lab);
    EXPECT_FLOAT_EQ(s->colors[0].lab.L, lab.L);

    auto ref = makeGrid(kPDSigCMY, {0});
    ref->mAllocate(0);
    addPatch(ref.get(), {9, 9, 9}, {50, 0, 0});
    // Starting at -1 shows that all four results are written even when no device values match, as
    // with (9, 9, 9) here.
    float mean = -1, maximum = -1;
    int count = -1, at = -1;
    CollectData* rp = ref.get();
    ASSERT_EQ(CompareToRef(&sp, &rp, &mean, &count, &maximum, &at), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(maximum, 0.0f);
    EXPECT_EQ(at, 0);
    addPatch(ref.get(), {1, 2, 3}, {53, 4, 0});
    addPatch(ref.get(), {20, 40, 60}, lab);
    ASSERT_EQ(CompareToRef(&sp, &rp, &mean, &count, &maximum, &at), 0);
    // Each of the three repeats matches the one (20, 40, 60) reference and (1, 2, 3) matches its
    // own, so 3 + 1 = 4 pairs. The largest difference is sqrt(3 * 3 + 4 * 4) = 5, and its index 1
    // counts in the reference set; in the measured set that patch is number 3.
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(maximum, 5.0f, 1e-4);
    EXPECT_EQ(at, 1);
}

TEST(GridSmoothing, FindKLevelsAppendsCompleteGrids)
{
    auto s = makeGrid(kPDSigCMYK, {0, 50, 100}, {0, 60});
    addPatch(s.get(), {20, 0, 0, 0}, {80, 0, 0});  // a ramp patch
    auto noFull = makeGrid(kPDSigCMYK, {0, 20, 80}, {30});  // no level at 100: not taken
    s->mAppend(noFull.get());
    CollectData d;
    CollectData* sp = s.get();
    CollectData* dp = &d;
    int w = 0;
    ASSERT_EQ(FindKLevels(&sp, &dp, &w), 0);
    // Two black levels of 3 * 3 * 3 records give 54. The ramp patch and the 27 records at black 30
    // are left out. Record 26 closes the first cube with C = 100 and record 27 opens the one at
    // black 60.
    EXPECT_EQ(w, 54);
    EXPECT_EQ(d.count, 54);
    EXPECT_EQ(d.colorSpace, kPDSigCMYK);
    EXPECT_EQ(d.colors[26].device[0], 100.0f);
    EXPECT_EQ(d.colors[27].device[3], 60.0f);

    auto many = makeGrid(kPDSigCMYK, {0});
    many->mAllocate(0);
    // 100 different black values, one patch each, are more levels than the function accepts.
    for (int k = 0; k < 100; ++k)
        addPatch(many.get(), {0, 0, 0, float(k)}, {50, 0, 0});
    CollectData* mp = many.get();
    w = 0;
    EXPECT_EQ(FindKLevels(&mp, &dp, &w), kPDTooManyKLevelsErr);
}

TEST(GridSmoothing, SpectralSetsAreRefreshed)
{
    auto s = makeGrid(kPDSigCMY, {0, 50, 100});
    s->hasSpectra = true;
    s->colorSpace2 = kPDSigNone;
    for (int32_t i = 0; i < s->count; ++i) {
        SPECTRUM& sp = s->colors[i].spectrum;
        sp.start = 400;
        sp.end = 700;
        sp.increment = 10;
        // 400 to 700 in steps of 10 makes 31 samples. Each is linear in one channel, so smoothing
        // keeps it, apart from the bump of 8 at the centre record.
        for (int k = 0; k < 31; ++k)
            sp.samples[k] = 90.0 - 0.5 * s->colors[i].device[k % 3] + (i == 13 ? 8.0 : 0.0);
    }
    CollectData d;
    CollectData* sp = s.get();
    CollectData* dp = &d;
    ASSERT_EQ(Smooth3DGrids(&sp, &dp, kNoIlluminant), 0);
    // Sample 0 follows C: 90 - 0.5 * 50 = 65, plus 8 / 8 = 1 left of the bump. Lab is then
    // expected to equal exactly what the smoothed spectrum converts to, not an average of the old
    // Lab values.
    EXPECT_NEAR(d.colors[13].spectrum.samples[0], 90.0 - 25.0 + 1.0, 1e-9);
    XYZCol xyz;
    LABCol lab;
    ASSERT_EQ(Spectral2XYZLAB(&d.colors[13].spectrum, &xyz, &lab), 0);
    EXPECT_EQ(d.colors[13].lab.L, lab.L);
    EXPECT_EQ(d.colorSpace, kPDSigXYZ);

    // A spectrum the D50 refresh cannot convert stops it with -32765.
    s->colors[20].spectrum.increment = 20;
    s->colors[20].spectrum.end = 700;
    EXPECT_EQ(SmoothDim_Grid(&sp, 0, kNoIlluminant), kPDUnsupportedErr);
}
