// Colour differences against published test data, hand derivations and LittleCMS.

#include "DeltaE.h"
#include "ColorConversions.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "ColorScience/G_COLOR.h"
#include "ColorScience/DeltaE_Report.h"

namespace {

struct De2000Pair
{
    LABCol ref, sample;
    double dE;
};

// G. Sharma, W. Wu, E. N. Dalal, "The CIEDE2000 color-difference formula: implementation notes,
// supplementary test data, and mathematical observations", Color Res. Appl. 30 (2005), Table 1.
// Pairs 9 to 15 straddle the hue wrap and test the mean-hue rule; 7 and 8 a neutral colour.
const De2000Pair kSharmaPairs[34] = {
    {{50.0000f, 2.6772f, -79.7751f}, {50.0000f, 0.0000f, -82.7485f}, 2.0425},
    {{50.0000f, 3.1571f, -77.2803f}, {50.0000f, 0.0000f, -82.7485f}, 2.8615},
    {{50.0000f, 2.8361f, -74.0200f}, {50.0000f, 0.0000f, -82.7485f}, 3.4412},
    {{50.0000f, -1.3802f, -84.2814f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
    {{50.0000f, -1.1848f, -84.8006f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
    {{50.0000f, -0.9009f, -85.5211f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
    {{50.0000f, 0.0000f, 0.0000f}, {50.0000f, -1.0000f, 2.0000f}, 2.3669},
    {{50.0000f, -1.0000f, 2.0000f}, {50.0000f, 0.0000f, 0.0000f}, 2.3669},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0009f}, 7.1792},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0010f}, 7.1792},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0011f}, 7.2195},
    {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0012f}, 7.2195},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0009f, -2.4900f}, 4.8045},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0010f, -2.4900f}, 4.8045},
    {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0011f, -2.4900f}, 4.7461},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 0.0000f, -2.5000f}, 4.3065},
    {{50.0000f, 2.5000f, 0.0000f}, {73.0000f, 25.0000f, -18.0000f}, 27.1492},
    {{50.0000f, 2.5000f, 0.0000f}, {61.0000f, -5.0000f, 29.0000f}, 22.8977},
    {{50.0000f, 2.5000f, 0.0000f}, {56.0000f, -27.0000f, -3.0000f}, 31.9030},
    {{50.0000f, 2.5000f, 0.0000f}, {58.0000f, 24.0000f, 15.0000f}, 19.4535},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.1736f, 0.5854f}, 1.0000},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2972f, 0.0000f}, 1.0000},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 1.8634f, 0.5757f}, 1.0000},
    {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2592f, 0.3350f}, 1.0000},
    {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644},
    {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630},
    {{61.2901f, 3.7196f, -5.3901f}, {61.4292f, 2.2480f, -4.9620f}, 1.8731},
    {{35.0831f, -44.1164f, 3.7933f}, {35.0232f, -40.0716f, 1.5901f}, 1.8645},
    {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373},
    {{36.4612f, 47.8580f, 18.3852f}, {36.2715f, 50.5065f, 21.2231f}, 1.4146},
    {{90.8027f, -2.0831f, 1.4410f}, {91.1528f, -1.6435f, 0.0447f}, 1.4441},
    {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}, 1.5381},
    {{6.7747f, -0.2908f, -2.4247f}, {5.8714f, -0.0985f, -2.2286f}, 0.6377},
    {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082},
};

LABCol polar(float L, float C, float hDeg)
{
    const double r = hDeg * 3.14159265358979323846 / 180.0;
    return {L, float(C * std::cos(r)), float(C * std::sin(r))};
}

}  // namespace

TEST(DeltaE, Ciede2000MatchesSharmaWuDalal)
{
    for (size_t i = 0; i < std::size(kSharmaPairs); ++i) {
        const De2000Pair& p = kSharmaPairs[i];
        EXPECT_NEAR(DeltaE2000(p.ref, p.sample, nullptr), p.dE, 0.5e-4) << "pair " << i + 1;
        // The formula is symmetric.
        EXPECT_NEAR(DeltaE2000(p.sample, p.ref, nullptr), p.dE, 0.5e-4) << "pair " << i + 1;
    }
}

TEST(DeltaE, Ciede2000NeutralsLightnessWeightingAndParts)
{
    // Two neutrals at L* 50 and 60: Lbar = 55, SL = 1 + 0.015 * 25 / sqrt(45) = 1.0559,
    // dE = 10 / SL = 9.4706; without the lightness weighting exactly 10.
    const LABCol a{50, 0, 0}, b{60, 0, 0};
    EXPECT_NEAR(DeltaE2000(a, b, nullptr), 9.4706, 1e-4);
    EXPECT_NEAR(DeltaE2000L(a, b, nullptr), 10.0, 1e-6);
    EXPECT_NEAR(DeltaE2000(a, b, nullptr, true), 10.0, 1e-6);

    // A sample lighter, more chromatic and of larger hue than the reference: every part
    // (first minus second) is negative.
    LCHCol parts;
    DeltaE2000(polar(50, 20, 40), polar(55, 25, 50), &parts);
    EXPECT_LT(parts.L, 0.0f);
    EXPECT_LT(parts.C, 0.0f);
    EXPECT_LT(parts.H, 0.0f);
    EXPECT_EQ(DeltaE2000(polar(50, 20, 40), polar(50, 20, 40), nullptr), 0.0f);
}

TEST(DeltaE, Ciede2000AgreesWithLittleCms)
{
    std::mt19937 rng(20050101);
    std::uniform_real_distribution<float> Ld(0.0f, 100.0f), ab(-110.0f, 110.0f);
    for (int i = 0; i < 5000; ++i) {
        const LABCol p{Ld(rng), ab(rng), ab(rng)};
        // Half the pairs close together, where profile fits live.
        const bool near = i % 2 == 0;
        const LABCol q = near ? LABCol{p.L + ab(rng) / 20, p.a + ab(rng) / 20, p.b + ab(rng) / 20}
                              : LABCol{Ld(rng), ab(rng), ab(rng)};
        const cmsCIELab lp{p.L, p.a, p.b}, lq{q.L, q.a, q.b};
        ASSERT_NEAR(DeltaE2000(p, q, nullptr), cmsCIE2000DeltaE(&lp, &lq, 1, 1, 1), 1e-4)
            << p.L << " " << p.a << " " << p.b << " / " << q.L << " " << q.a << " " << q.b;
        // The form with the reference's chroma given is the same computation.
        LCHCol parts, partsGiven;
        const float dE = DeltaE2000(p, q, &parts);
        ASSERT_EQ(DeltaE2000(p, std::sqrt(double(p.a) * p.a + double(p.b) * p.b), q, &partsGiven), dE);
        ASSERT_EQ(parts.L, partsGiven.L);
        ASSERT_EQ(parts.C, partsGiven.C);
        ASSERT_EQ(parts.H, partsGiven.H);
    }
    // Hue differences on both sides of 90 degrees, where the computation of the mean hue and the
    // hue difference changes its form, and near 180 degrees (at 180 itself the mean hue jumps and
    // the rounding of the angles decides the side); chromas of 1 to 60.
    for (const float C : {1.0f, 20.0f, 60.0f})
        for (const float h : {10.0f, 100.0f, 200.0f, 275.0f, 350.0f})
            for (const float dh : {-179.99f, -90.01f, -90.0f, -89.99f, 0.01f, 89.99f, 90.0f, 90.01f, 179.99f}) {
                const LABCol p = polar(50, C, h), q = polar(52, C * 1.1f, h + dh);
                const cmsCIELab lp{p.L, p.a, p.b}, lq{q.L, q.a, q.b};
                EXPECT_NEAR(DeltaE2000(p, q, nullptr), cmsCIE2000DeltaE(&lp, &lq, 1, 1, 1), 1e-4)
                    << "C " << C << " h " << h << " dh " << dh;
            }
}

TEST(DeltaE, Cie76AndCie94Forms)
{
    // CIE94 form with the geometric-mean chroma: C1 = C2 = 10, dC = 0, dH = sqrt(200),
    // SH = 1 + 0.015 * 10 = 1.15, dE = sqrt(200) / 1.15 = 12.2975.
    LCHCol parts;
    EXPECT_NEAR(DeltaE96({50, 10, 0}, {50, 0, 10}, &parts), 12.2975, 1e-4);
    EXPECT_EQ(parts.L, 0.0f);
    EXPECT_NEAR(parts.C, 0.0f, 1e-6);
    EXPECT_NEAR(parts.H, std::sqrt(200.0) / 1.15, 1e-4);
    // The chroma part carries the sign of C1 - C2.
    DeltaE96({50, 10, 0}, {50, 20, 0}, &parts);
    EXPECT_LT(parts.C, 0.0f);

    // CIE 1976 with the hue part: 3-4-5 in a*b* with equal chroma is all hue.
    float hue;
    EXPECT_FLOAT_EQ(DeltaE({50, 3, 4}, {50, 4, 3}, &hue), std::sqrt(2.0f));
    EXPECT_NEAR(hue, std::sqrt(2.0f), 1e-3);
    EXPECT_FLOAT_EQ(DeltaE({50, 0, 0}, {53, 4, 0}, (LCHCol*)nullptr), 5.0f);

    // Hue parts are plain differences of angles, not wrapped.
    const LCHCol d = DeltaLCH(polar(50, 20, 350), polar(50, 20, 10));
    EXPECT_NEAR(d.H, 340.0f, 1e-2);
    EXPECT_NEAR(d.C, 0.0f, 1e-4);
}

TEST(DeltaE, CmcWeightsAndTBranch)
{
    // Reference at h1 = 100 degrees lies outside 164..345: T = 0.36 + |0.4 cos 135| = 0.6428.
    // A sample of the same L* and chroma differs only in hue, so dE = dH / SH.
    const float C1 = 30.0f;
    const LABCol ref = polar(50, C1, 100), sample = polar(50, C1, 104);
    const double SC = 0.0638 * C1 / (1 + 0.0131 * C1) + 0.638;
    const double F = std::sqrt(std::pow(C1, 4) / (std::pow(C1, 4) + 1900));
    const double T = 0.36 + std::fabs(0.4 * std::cos(135.0 * 3.14159265358979 / 180));
    EXPECT_NEAR(T, 0.6428, 1e-4);
    const double SH = SC * (F * T + 1 - F);
    const double chord = 2 * C1 * std::sin(2.0 * 3.14159265358979 / 180);
    float dL, dC, dH, rawH;
    EXPECT_NEAR(DeltaE_CMC(ref, sample, &dL, &dC, &dH, &rawH), chord / SH, 1e-3);
    EXPECT_NEAR(rawH, chord, 1e-3);
    EXPECT_NEAR(DeltaE_CMC(ref, sample), chord / SH, 1e-3);

    // At h1 = 200 the other branch: T = 0.56 + |0.2 cos 368|.
    const double T2 = 0.56 + std::fabs(0.2 * std::cos(368.0 * 3.14159265358979 / 180));
    const double SH2 = SC * (F * T2 + 1 - F);
    EXPECT_NEAR(DeltaE_CMC(polar(50, C1, 200), polar(50, C1, 204)), chord / SH2, 1e-3);

    // Below L* 16 SL is 0.511; lightness parts are sample minus reference.
    EXPECT_NEAR(DeltaE_CMC_lc({10, 0, 0}, {12, 0, 0}, &dL, &dC, &dH, &rawH, 1, 1), 2 / 0.511, 1e-4);
    EXPECT_NEAR(dL, 2 / 0.511, 1e-4);
    EXPECT_NEAR(DeltaE_CMC({10, 0, 0}, {12, 0, 0}), 2 / 1.022, 1e-4);
}

TEST(DeltaE, HunterFmc2AndSpectral)
{
    const XYZCol white = kD50White, a{30, 40, 20}, b{32, 41, 19};
    XYZCol wc = white;
    LABCol ha, hb;
    XYZ2HunterLab(&a, &ha, &wc);
    XYZ2HunterLab(&b, &hb, &wc);
    EXPECT_NEAR(DeltaE_Hunter(a, b, white),
                std::sqrt(std::pow(ha.L - hb.L, 2) + std::pow(ha.a - hb.a, 2) + std::pow(ha.b - hb.b, 2)),
                1e-4);
    float rg, yb, L, C;
    const float e = DeltaE_FMC2(a, b, &rg, &yb, &L, &C);
    EXPECT_GT(e, 0.0f);
    EXPECT_NEAR(e * e, rg * rg + yb * yb + L * L, 1e-4);
    EXPECT_NEAR(C * C, rg * rg + yb * yb, 1e-4);
    EXPECT_EQ(DeltaE_FMC2(a, a), 0.0f);

    SPECTRUM s1{}, s2{};
    s1 = {400, 700, 10, {}};
    s2 = s1;
    for (int i = 0; i < 31; ++i) {
        s1.samples[i] = 50;
        s2.samples[i] = i % 2 ? 52 : 50;
    }
    EXPECT_NEAR(DeltaSp(&s1, &s2), 2.0 * 15 / 31, 1e-6);
    // A grid read from a file is not trusted: a zero increment compares nothing.
    s1.increment = 0;
    EXPECT_EQ(DeltaSp(&s1, &s2), 0.0f);
}

TEST(DeltaE, SetStatistics)
{
    auto makeSet = [](int n) {
        std::vector<G_COLOR> set(n);
        for (int i = 0; i < n; ++i)
            set[i].lab = {float(i), 0, 0};
        return set;
    };
    // Three patches at L* 0, 1, 2: pairs 1, 2, 1 -> mean 4/3, max 2.
    std::vector<G_COLOR> three = makeSet(3);
    DeltaE_Report r = DeltaE(three.data(), 3);
    EXPECT_NEAR(r.mean, 4.0 / 3.0, 1e-6);
    EXPECT_EQ(r.max, 2.0f);
    EXPECT_EQ(r.std_dev, 0.0f);
    EXPECT_EQ(r.lc_mean, 0.0f);
    EXPECT_NEAR(DeltaE96(three.data(), 3).mean, 4.0 / 3.0, 1e-6);
    EXPECT_GT(DeltaE_CMC(three.data(), 3).mean, 0.0f);

    // More pairs than a 16-bit count holds (300 patches: 44850 pairs); the mean of |i - j| over
    // all pairs of 0..n-1 is (n + 1) / 3.
    std::vector<G_COLOR> many = makeSet(300);
    r = DeltaE(many.data(), 300);
    EXPECT_NEAR(r.mean, 301.0 / 3.0, 1e-3);
    EXPECT_EQ(r.max, 299.0f);

    // One patch or none: no pair, zeros rather than NaN.
    for (short n : {short(0), short(1)}) {
        for (DeltaE_Report z : {DeltaE(three.data(), n), DeltaE96(three.data(), n),
                                DeltaE_CMC(three.data(), n)}) {
            EXPECT_EQ(z.mean, 0.0f);
            EXPECT_EQ(z.max, 0.0f);
        }
    }
}
