// Lightness corrections (against SciPy's natural cubic splines and LittleCMS's Lab to XYZ) and
// linearization curves collected from ramps, made monotonic and thinned.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ColorScience/Curves.h"
#include "GridTestSets.h"
#include "LightnessCorrection.h"
#include "Linearization.h"

namespace {

// Builds a CMY set with one patch per lightness. The grid supplies the colour space; mAllocate(0)
// empties it, so record i belongs to Ls[i]. The fixed a* 12 and b* -30 are not zero, so a
// correction that altered them, or an XYZ computed without them, would show.
std::unique_ptr<CollectData> lightnessSet(const std::vector<float>& Ls)
{
    auto s = makeGrid(kPDSigCMY, {0});
    s->mAllocate(0);
    for (float L : Ls)
        addPatch(s.get(), {0, 0, 0}, {L, 12.0f, -30.0f});
    return s;
}

void expectXYZFollowsLab(const CollectData* s)
{
    // D50 white with Y = 1, so LittleCMS returns XYZ on a 0 to 1 scale. The sets hold 0 to 100,
    // hence the factor 100 below.
    const cmsCIEXYZ d50 = {0.96422, 1.0, 0.82521};
    for (int32_t i = 0; i < s->count; ++i) {
        const cmsCIELab lab = {s->colors[i].lab.L, s->colors[i].lab.a, s->colors[i].lab.b};
        cmsCIEXYZ xyz;
        cmsLab2XYZ(&d50, &xyz, &lab);
        EXPECT_NEAR(s->colors[i].xyz.X, xyz.X * 100, 1e-3) << i;
        EXPECT_NEAR(s->colors[i].xyz.Y, xyz.Y * 100, 1e-3) << i;
        EXPECT_NEAR(s->colors[i].xyz.Z, xyz.Z * 100, 1e-3) << i;
    }
}

struct Curve
{
    // Must stay declared before c: members are initialised in declaration order, and the other way
    // round this 0 would overwrite what the Curves constructor reported through the pointer.
    short status = 0;
    Curves c{256, &status};
};

}  // namespace

TEST(LightnessCorrection, SplineCurvesEqualSciPy)
{
    std::ifstream in(VX_TEST_DATA_DIR "/lightness_splines_scipy.txt");
    ASSERT_TRUE(in);
    std::vector<float> acrIn, acrOut, c1In, c1Out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        float x, y;
        // A line without a name and two numbers, such as a blank one, is skipped. A name other
        // than "acr" goes to the C1 lists.
        if (!(s >> name >> x >> y))
            continue;
        (name == "acr" ? acrIn : c1In).push_back(x);
        (name == "acr" ? acrOut : c1Out).push_back(y);
    }
    // Keeps a truncated data file from passing, since the loops below check only the points that
    // were read.
    ASSERT_GT(acrIn.size(), 40u);
    auto acr = lightnessSet(acrIn);
    ASSERT_EQ(ACRCorrectLightnes(acr.get()), 0);
    for (size_t i = 0; i < acrIn.size(); ++i)
        EXPECT_NEAR(acr->colors[i].lab.L, acrOut[i], 1e-3) << acrIn[i];
    expectXYZFollowsLab(acr.get());
    auto c1 = lightnessSet(c1In);
    ASSERT_EQ(C1CorrectLightness(c1.get()), 0);
    for (size_t i = 0; i < c1In.size(); ++i)
        EXPECT_NEAR(c1->colors[i].lab.L, c1Out[i], 1e-3) << c1In[i];
    expectXYZFollowsLab(c1.get());
    // If 50 is absent, find returns end() and at50 equals the size, so the next assertion stops
    // the test before the index is used.
    const size_t at50 = size_t(std::find(c1In.begin(), c1In.end(), 50.0f) - c1In.begin());
    ASSERT_LT(at50, c1In.size());
    EXPECT_NEAR(c1->colors[at50].lab.L, 69.3f, 1e-4);  // L* 50 passes through its point
    EXPECT_EQ(c1->colors[0].lab.a, 12.0f);           // a* and b* untouched
}

TEST(LightnessCorrection, BiasAndGamma)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below must not capture; each fixes the strength
        // of its correction.
        short (*apply)(CollectData*);
        std::vector<float> in, out;
    };
    // Bias 0.5 and gamma 1 leave lightness alone. Bias 0.25 moves the midpoint 50 to 25 and keeps
    // both ends; gamma 2 gives 100 * (50 / 100)^2 = 25.
    const Case cases[] = {
        {"bias 0.5", [](CollectData* s) { return BiasCorrectLightness(s, 0.5f); }, {0, 20, 50, 100}, {0, 20, 50, 100}},
        {"bias 0.25", [](CollectData* s) { return BiasCorrectLightness(s, 0.25f); }, {0, 50, 100}, {0, 25, 100}},
        {"gamma 1", [](CollectData* s) { return GammaCorrectLightness(s, 1.0); }, {0, 33, 100}, {0, 33, 100}},
        {"gamma 2", [](CollectData* s) { return GammaCorrectLightness(s, 2.0); }, {50, 100}, {25, 100}},
    };
    for (const Case& c : cases) {
        auto s = lightnessSet(c.in);
        ASSERT_EQ(c.apply(s.get()), 0) << c.what;
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_NEAR(s->colors[i].lab.L, c.out[i], 1e-4) << c.what;
        expectXYZFollowsLab(s.get());
    }
    // A set without records counts as success, not as an error.
    CollectData empty;
    EXPECT_EQ(GammaCorrectLightness(&empty, 2.0), 0);
}

TEST(Linearization, RampsGiveOneCurvePerColorant)
{
    auto s = makeGrid(kPDSigCMY, {0});
    s->mAllocate(0);
    // Paper comes first and the cyan ramp follows in rising order, so control point k of the cyan
    // curve must match record k below.
    addPatch(s.get(), {0, 0, 0}, {95, 0, 2});
    for (float c : {25.0f, 50.0f, 100.0f})
        addPatch(s.get(), {c, 0, 0}, {95 - 0.4f * c, -0.3f * c, -0.2f * c});
    // A single magenta patch is enough for a curve: with paper it gives the points 0 and 60.
    addPatch(s.get(), {0, 60, 0}, {60, 50, 0});
    // A mixture belongs to no ramp, so it must not add a point at 30 to any curve.
    addPatch(s.get(), {30, 30, 30}, {60, 0, 0});
    Curve c0, c1, c2;
    Curves* curves[3] = {&c0.c, &c1.c, &c2.c};
    ASSERT_EQ(CollectLins(curves, s.get()), 0);
    ASSERT_EQ(c0.c.controlCount, 4);
    const float xs[] = {0, 25, 50, 100};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c0.c.controlX[k], xs[k]);
        // Exact equality, because the curve takes the measured value over unchanged: X for cyan, Y
        // for magenta.
        EXPECT_EQ(c0.c.controlY[k], s->colors[k].xyz.X);
    }
    ASSERT_EQ(c1.c.controlCount, 2);
    EXPECT_EQ(c1.c.controlY[0], s->colors[0].xyz.Y);
    EXPECT_EQ(c1.c.controlX[1], 60.0f);
    EXPECT_EQ(c2.c.controlCount, 0);  // no yellow ramp: no paper point either

    // Over 100 points for a curve: refused, curves unchanged.
    auto big = makeGrid(kPDSigCMY, {0});
    big->mAllocate(0);
    // The half steps give 101 different cyan levels, 0.5 to 50.5, one more than a curve accepts.
    for (int i = 1; i <= 101; ++i)
        addPatch(big.get(), {float(i) * 0.5f, 0, 0}, {50, 0, 0});
    EXPECT_EQ(CollectLins(curves, big.get()), kPDIndexRangeErr);
    EXPECT_EQ(c0.c.controlCount, 4);
}

TEST(Linearization, LightnessCurves)
{
    auto s = makeGrid(kPDSigCMYK, {0});
    s->mAllocate(0);
    addPatch(s.get(), {0, 0, 0, 0}, {95, 0, 0});
    addPatch(s.get(), {50, 50, 50, 0}, {50, 0, 0});
    addPatch(s.get(), {100, 100, 100, 0}, {20, 0, 0});
    Curve cmy;
    ASSERT_EQ(CollectCMYLins(&cmy.c, s.get()), 0);
    ASSERT_EQ(cmy.c.controlCount, 3);
    // The curve runs from solid to paper, with x = 100 - ink and y = (L - Lfirst) * 100 / (100 -
    // Lfirst), where Lfirst is the solid's 20. Ink 50 gives (50 - 20) * 100 / 80 = 37.5 and paper
    // gives (95 - 20) * 100 / 80 = 93.75.
    const float x[] = {0, 50, 100}, y[] = {0, 37.5f, 93.75f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cmy.c.controlX[k], x[k]);
        EXPECT_NEAR(cmy.c.controlY[k], y[k], 1e-4);
    }
    // Black values: 0 and 40 have neutral companions; 100 has none nearer than 100.
    addPatch(s.get(), {0, 0, 0, 40}, {60, 0, 0});
    // The companion of a black value is the neutral whose CMY lies nearest to it. For K 40, CMY 35
    // is 5 away and CMY 0 is 40 away, so L* 40 is used, not 60. For K 100 the only candidate, CMY
    // 0, is 100 away and drops out.
    addPatch(s.get(), {35, 35, 35, 40}, {40, 0, 0});
    addPatch(s.get(), {0, 0, 0, 100}, {10, 0, 0});
    Curve cmyk, k;
    ASSERT_EQ(CollectCMYKLins(&cmyk.c, s.get()), 0);
    ASSERT_EQ(cmyk.c.controlCount, 2);
    // K 40 lands at x = 100 - 40 = 60 and, as the first point, at y = 0.
    EXPECT_EQ(cmyk.c.controlX[0], 60.0f);
    EXPECT_EQ(cmyk.c.controlY[0], 0.0f);
    EXPECT_NEAR(cmyk.c.controlY[1], (95.0f - 40.0f) * 100.0f / 60.0f, 1e-4);
    ASSERT_EQ(CollectKLin(&k.c, s.get()), 0);
    // Only patches of pure black count here: K 100, 40 and 0. The patch with CMY 35 is left out.
    ASSERT_EQ(k.c.controlCount, 3);
    EXPECT_EQ(k.c.controlX[0], 0.0f);

    // A first lightness of 100 is not normalised (nothing to divide by).
    auto white = makeGrid(kPDSigCMYK, {0});
    white->mAllocate(0);
    addPatch(white.get(), {0, 0, 0, 100}, {100, 0, 0});
    addPatch(white.get(), {0, 0, 0, 0}, {90, 0, 0});
    Curve w;
    ASSERT_EQ(CollectKLin(&w.c, white.get()), 0);
    EXPECT_EQ(w.c.controlY[0], 100.0f);
    EXPECT_EQ(w.c.controlY[1], 90.0f);
}

TEST(Linearization, MonotonicThinnedAndLevels)
{
    Curve c;
    // The result must fall throughout: the rise from 90 to 95 goes by raising the first value, the
    // rise from 80 to 85 by lowering the last.
    const float y[] = {90, 95, 80, 85};
    for (int k = 0; k < 4; ++k) {
        c.c.controlX[k] = 25.0f * k;
        c.c.controlY[k] = y[k];
    }
    c.c.controlCount = 4;
    Curves* one[1] = {&c.c};
    CheckLins(one, 1);
    const float want[] = {95, 95, 80, 80};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.c.controlY[k], want[k]);

    // Ten points thinned to 5 use the step 10 / 5 = 2, and the last point kept is 9 rather than 8,
    // so the curve keeps its end. For 9 points the whole-number step is 1 and nothing is dropped;
    // targets of 1 and 0 also leave the curve alone.
    struct { int m; short n; std::vector<int> kept; } cases[] = {
        {10, 5, {0, 2, 4, 6, 9}}, {9, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& t : cases) {
        Curve r;
        // Each x holds its own index, so the surviving x values tell which points were kept.
        for (int k = 0; k < t.m; ++k)
            r.c.controlX[k] = float(k);
        r.c.controlCount = int16_t(t.m);
        ReduceLin(&r.c, t.n);
        ASSERT_EQ(r.c.controlCount, int16_t(t.kept.size())) << t.m << " " << t.n;
        for (size_t k = 0; k < t.kept.size(); ++k)
            EXPECT_EQ(r.c.controlX[k], float(t.kept[k]));
    }

    auto s = makeGrid(kPDSigCMYK, {0, 50, 100}, {0, 50});
    // Has to run first: it finds the black levels and fills kLevelStart and gridInfo, which the
    // level setup relies on.
    ASSERT_EQ(s->mGetKLevels(), 0);
    float* levels = nullptr;
    int count = 0;
    ASSERT_EQ(SetupCMYLevels(s.get(), 1, levels, count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[2], 100.0f);
    float* kept = levels;
    // The set has black levels 0 and 1 only. A refused call must leave the caller's array and
    // count as they were.
    EXPECT_EQ(SetupCMYLevels(s.get(), 2, levels, count), -1);
    EXPECT_EQ(levels, kept);
    // Level 1 starts at record 27 of 54, so a step of 40 would lead to record 67.
    s->colors[s->kLevelStart[1]].gridInfo[1] = 40;  // past the end of the set
    EXPECT_EQ(SetupCMYLevels(s.get(), 1, levels, count), -1);
    EXPECT_EQ(count, 3);
    // The caller owns the array. The refused calls left the pointer alone, so it is released once
    // here.
    delete[] levels;
}
