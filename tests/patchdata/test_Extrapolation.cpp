// Extrapolation of CMYK grid sets by one layer below 0 and/or above 100, with the device values
// and curves rescaled, and the refusals that leave everything as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "ColorScience/Curves.h"
#include "Extrapolation.h"
#include "GridTestSets.h"

namespace {

const SPECTRUM kNone = {};

// A linear, non-neutral colour that stays below L* 100 when the paper is extrapolated to -10.
LABCol linearLab(float c, float m, float y, float k)
{
    return {90.0f - 0.3f * c - 0.3f * m - 0.1f * y - 0.5f * k, 5.0f - 0.2f * c + 0.4f * m,
            8.0f - 0.1f * c + 0.5f * y};
}

}  // namespace

TEST(Extrapolation, NothingToExtendGivesACopy)
{
    auto s = makeGrid(kPDSigCMYK, {0, 50, 100}, {0, 50});
    CollectData d;
    CollectData* dp = &d;
    ThreeCurves curves;
    float low = 0.0f;
    ASSERT_EQ(PerformExtrapolation(s.get(), dp, curves.all, kNone, low, 100.0f), 0);
    ASSERT_EQ(d.count, s->count);
    EXPECT_EQ(0, std::memcmp(d.colors, s->colors, sizeof(G_COLOR) * size_t(d.count)));
    EXPECT_EQ(d.kLevelCount, 2);
    EXPECT_EQ(d.kLevelStep[1], 3);
}

TEST(Extrapolation, HighSideAt110)
{
    auto s = makeGrid(kPDSigCMYK, {0, 50, 100}, {0, 50}, linearLab);
    CollectData d;
    CollectData* dp = &d;
    ThreeCurves curves;
    const float y1 = curves.a.controlY[1];
    float low = 0.0f;
    ASSERT_EQ(PerformExtrapolation(s.get(), dp, curves.all, kNone, low, 110.0f), 0);
    ASSERT_EQ(d.count, 2 * 64);
    EXPECT_EQ(d.kLevelStep[0], 4);
    EXPECT_EQ(d.kLevelStart[1], 64);
    // Face record C = 110 at M = 50, Y = 0 of black 0: the line from C = 50 through C = 100
    // continued by 10 / 50.
    const G_COLOR& face = d.colors[3 * 16 + 1 * 4 + 0];
    const LABCol at100 = linearLab(100, 50, 0, 0), at50 = linearLab(50, 50, 0, 0);
    EXPECT_NEAR(face.lab.L, at100.L + (at100.L - at50.L) * 0.2f, 1e-4);
    EXPECT_NEAR(face.device[0], 100.0f, 1e-4);           // 110 rescaled
    EXPECT_NEAR(face.device[1], 50.0f * 100 / 110, 1e-4);
    EXPECT_NEAR(d.colors[2 * 16].device[0], 90.909f, 1e-3);  // C = 100 rescaled
    // The new corner of black 50 continues the diagonal.
    const G_COLOR& corner = d.colors[64 + 63];
    const LABCol c100 = linearLab(100, 100, 100, 50), c50 = linearLab(50, 50, 50, 50);
    EXPECT_NEAR(corner.lab.L, c100.L + (c100.L - c50.L) * 0.2f, 1e-3);
    XYZCol xyz;
    Lab2XYZ(&corner.lab, &xyz);
    EXPECT_FLOAT_EQ(corner.xyz.Y, xyz.Y);
    EXPECT_NEAR(curves.a.controlY[1], 0.0f + 110.0f * y1 / 100.0f, 1e-4);
}

TEST(Extrapolation, LowSideSearchedAndBothEnds)
{
    auto s = makeGrid(kPDSigCMYK, {0, 50, 100}, {0}, linearLab);
    CollectData d;
    CollectData* dp = &d;
    ThreeCurves curves;
    float low = -10.0f;
    ASSERT_EQ(PerformExtrapolation(s.get(), dp, curves.all, kNone, low, 110.0f), 0);
    EXPECT_EQ(low, -10.0f);  // the paper at -10 stays at L* 93 < 100
    ASSERT_EQ(d.count, 125);
    // The paper moved to (1, 1, 1); the new white corner lies at -10 in all three channels.
    EXPECT_NEAR(d.colors[0].device[0], 0.0f, 1e-5);
    EXPECT_NEAR(d.colors[25 + 5 + 1].device[0], 10.0f * 100 / 120, 1e-4);
    EXPECT_NEAR(d.colors[0].lab.L, 90.0f + (90.0f - linearLab(50, 50, 50, 0).L) * 0.2f, 1e-3);

    // A paper that would pass L* 100 pulls the low bound towards 0.
    auto bright = makeGrid(kPDSigCMYK, {0, 50, 100}, {0}, [](float c, float m, float y, float k) {
        return LABCol{98.0f - 0.4f * (c + m + y) / 3 - k, 0, 0};
    });
    low = -40.0f;
    ASSERT_EQ(PerformExtrapolation(bright.get(), dp, curves.all, kNone, low, 100.0f), 0);
    // The paper extrapolated to x has L* 98 + 20 |x| / 50, which reaches 100 at x = -5; the
    // bisection stops within 0.5 on the side that stays at or below 100.
    EXPECT_GE(low, -5.0f);
    EXPECT_LT(low, -4.5f);
}

TEST(Extrapolation, RefusalsLeaveEverythingAsItWas)
{
    ThreeCurves curves;
    const float y1 = curves.a.controlY[1];
    struct Case
    {
        const char* what;
        std::unique_ptr<CollectData> set;
        float low, high;
        short status;
    };
    Case cases[] = {
        {"positive low", makeGrid(kPDSigCMYK, {0, 50, 100}), 5.0f, 110.0f, kPDIndexRangeErr},
        {"high below 100", makeGrid(kPDSigCMYK, {0, 50, 100}), 0.0f, 90.0f, kPDIndexRangeErr},
        {"outer level not 100", makeGrid(kPDSigCMYK, {0, 50, 90}), 0.0f, 110.0f, kPDSpectralGridErr},
        {"solid first", makeGrid(kPDSigCMYK, {100, 50, 0}), 0.0f, 110.0f, kPDSpectralGridErr},
        {"not a cube", makeGrid(kPDSigCMYK, {0, 50, 100}), 0.0f, 110.0f, kPDSpectralGridErr},
    };
    cases[4].set->mDeleteEntry(26);
    for (Case& c : cases) {
        auto before = copyOf(c.set.get());
        auto d = makeGrid(kPDSigCMY, {0, 100});
        auto dBefore = copyOf(d.get());
        CollectData* dp = d.get();
        float low = c.low;
        EXPECT_EQ(PerformExtrapolation(c.set.get(), dp, curves.all, kNone, low, c.high), c.status) << c.what;
        EXPECT_TRUE(sameBytes(c.set.get(), before.get())) << c.what;
        EXPECT_TRUE(sameBytes(d.get(), dBefore.get())) << c.what;
        EXPECT_EQ(low, c.low) << c.what;
        EXPECT_EQ(curves.a.controlY[1], y1) << c.what;
    }
}

TEST(Extrapolation, OneRecord)
{
    auto s = makeGrid(kPDSigCMY, {0, 100});
    auto d = makeGrid(kPDSigCMY, {0, 100});
    const G_COLOR kept = d->colors[3];
    const float P[4] = {100, 0, 0, 0}, Q[4] = {0, 0, 0, 0}, same[4] = {100, 0, 0, 0};
    extrap_one(s.get(), d.get(), 4, 0, 3, P, Q, same);  // T equals P: nothing written
    EXPECT_EQ(0, std::memcmp(&d->colors[3], &kept, sizeof kept));
    extrap_one(s.get(), d.get(), 4, 0, 99, P, Q, P);      // outside the destination: nothing
    const float T[4] = {150, 0, 0, 0};
    extrap_one(s.get(), d.get(), 4, 0, 3, P, Q, T);
    EXPECT_EQ(d->colors[3].device[0], 150.0f);
    EXPECT_NEAR(d->colors[3].lab.L, s->colors[4].lab.L + (s->colors[4].lab.L - s->colors[0].lab.L) * 0.5f, 1e-4);

    // Spectra are held at 0 and above.
    s->hasSpectra = true;
    for (int i : {0, 4}) {
        s->colors[i].spectrum = {};
        s->colors[i].spectrum.start = 400;
        s->colors[i].spectrum.end = 700;
        s->colors[i].spectrum.increment = 10;
        for (int k = 0; k < 31; ++k)
            s->colors[i].spectrum.samples[k] = i == 0 ? 90.0 : 10.0;
    }
    extrap_one(s.get(), d.get(), 4, 0, 3, P, Q, T);
    EXPECT_EQ(d->colors[3].spectrum.samples[0], 0.0);
    EXPECT_EQ(extrap(s.get(), d.get(), 0.0f, 110.0f, false, false), 0);  // no black levels
    s->kLevelCount = d->kLevelCount = 1;
    s->kLevelStart[0] = -1;
    EXPECT_EQ(extrap(s.get(), d.get(), 0.0f, 110.0f, false, false), -1);
    s->kLevelStart[0] = 0;
    s->colors[0].gridInfo[1] = 0;
    EXPECT_EQ(extrap(s.get(), d.get(), 0.0f, 110.0f, false, false), -1);
}
