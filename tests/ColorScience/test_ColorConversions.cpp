// CIE conversions of the single-precision colour library against hand derivations and LittleCMS.

#include "ColorConversions.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

LABCol toLab(float X, float Y, float Z)
{
    XYZCol xyz{X, Y, Z};
    LABCol lab;
    XYZ2Lab(&xyz, &lab);
    return lab;
}

}  // namespace

TEST(ColorConversions, LabOfWhiteBlackAndClamps)
{
    LABCol w = toLab(kD50_X, kD50_Y, kD50_Z);
    EXPECT_NEAR(w.L, 100.0f, 1e-4);
    EXPECT_NEAR(w.a, 0.0f, 1e-4);
    EXPECT_NEAR(w.b, 0.0f, 1e-4);
    LABCol k = toLab(0, 0, 0);
    EXPECT_NEAR(k.L, 0.0f, 1e-5);
    EXPECT_NEAR(k.a, 0.0f, 1e-5);
    EXPECT_NEAR(k.b, 0.0f, 1e-5);

    // An X that gives a* = 150 at L* = 50: fx = fy + 0.3 (hand derivation of the forward formula).
    const double fy = 66.0 / 116.0;
    const double fx = fy + 150.0 / 500.0;
    XYZCol sat{float(kD50_X * fx * fx * fx), float(100.0 * fy * fy * fy), float(kD50_Z * fy * fy * fy)};
    LABCol clamped, unlimited;
    XYZ2Lab(&sat, &clamped);
    XYZ2LabNoLimit(&sat, &unlimited);
    EXPECT_FLOAT_EQ(clamped.a, 127.996f);
    EXPECT_NEAR(unlimited.a, 150.0f, 1e-3);
    EXPECT_NEAR(unlimited.L, 50.0f, 1e-3);

    // Brighter than the white: the white form limits L* only, the D50 form not at all.
    XYZCol bright{150.0f, 150.0f, 2.0f};
    XYZCol white = kD50White;
    LABCol withWhite, noWhite;
    XYZ2LabNoLimit(&bright, &withWhite, &white);
    XYZ2LabNoLimit(&bright, &noWhite);
    EXPECT_FLOAT_EQ(withWhite.L, 100.0f);
    EXPECT_GT(noWhite.L, 100.0f);
    EXPECT_FLOAT_EQ(withWhite.b, noWhite.b);
    EXPECT_GT(withWhite.b, 127.996f);

    // Lab -> XYZ: X at most 200; NaN goes to the upper limit.
    LABCol hot{100.0f, 300.0f, 0.0f};
    XYZCol x;
    Lab2XYZ(&hot, &x);
    EXPECT_FLOAT_EQ(x.X, 200.0f);
    EXPECT_FLOAT_EQ(ClampValue(NAN, 0.0f, 200.0f), 200.0f);
}

TEST(ColorConversions, CubeRootAndTheFitsLab)
{
    // CubeRoot against std::cbrt over many decades; what is not positive, normal and finite
    // goes to std::cbrt itself.
    double worst = 0.0;
    for (double t = 1e-300; t < 1e300; t *= 1.37)
        worst = std::max(worst, std::fabs(CubeRoot(t) - std::cbrt(t)) / std::cbrt(t));
    EXPECT_LT(worst, 1e-14);
    EXPECT_DOUBLE_EQ(CubeRoot(8.0), 2.0);
    EXPECT_EQ(CubeRoot(0.0), 0.0);
    EXPECT_DOUBLE_EQ(CubeRoot(-27.0), -3.0);
    volatile double subnormal = 4e-320;  // the library's cbrt, not the compiler's
    EXPECT_EQ(CubeRoot(subnormal), std::cbrt(subnormal));
    EXPECT_EQ(CubeRoot(HUGE_VAL), HUGE_VAL);
    EXPECT_TRUE(std::isnan(CubeRoot(std::nan(""))));

    // The fits' Lab (the true cube root) within a float step or so of the stored rule's (the
    // single-precision exponent); both leave L* unlimited.
    float worstL = 0.0f, worstAB = 0.0f;
    for (float Y = 0.0f; Y <= 150.0f; Y += 0.37f)
        for (const float x : {0.2f, 0.96f, 1.3f})
            for (const float z : {0.1f, 0.82f, 1.2f}) {
                const XYZCol xyz{Y * x, Y, Y * z};
                LABCol stored, fit;
                XYZ2LabNoLimit(&xyz, &stored);
                XYZ2LabNoLimitFit(&xyz, &fit);
                worstL = std::max(worstL, std::fabs(stored.L - fit.L));
                worstAB = std::max({worstAB, std::fabs(stored.a - fit.a), std::fabs(stored.b - fit.b)});
            }
    EXPECT_LT(worstL, 2e-5f);
    EXPECT_LT(worstAB, 1e-4f);
    const XYZCol white{kD50_X * 1.2f, kD50_Y * 1.2f, kD50_Z * 1.2f};
    LABCol lab;
    XYZ2LabNoLimitFit(&white, &lab);
    EXPECT_GT(lab.L, 100.0f);
}

TEST(ColorConversions, LinearBranchNearBlack)
{
    // L* = 5: fy = 21/116 = 0.1810 < 6/29, so Y = 100 * (fy - 16/116) * 3 (6/29)^2 = 0.55352.
    float X, Y, Z;
    Lab2XYZ(5.0f, 0.0f, 0.0f, &X, &Y, &Z);
    EXPECT_NEAR(Y, 0.553523, 2e-5);
    EXPECT_NEAR(X / kD50_X, Y / 100.0f, 1e-6);
    // t exactly at the threshold takes the linear branch: 7.787 * 0.008856 + 16/116.
    EXPECT_FLOAT_EQ(LabF(0.008856), float(7.787 * 0.008856 + 0.13793103));
    // u exactly 6/29 takes the cube.
    EXPECT_FLOAT_EQ(LabFInverse(0.20689656), float(0.20689656 * 0.20689656 * 0.20689656));
}

TEST(ColorConversions, AgreeWithLittleCmsOverAGrid)
{
    const cmsCIEXYZ white{kD50_X / 100.0, kD50_Y / 100.0, kD50_Z / 100.0};
    for (float X = 0; X <= 120; X += 7.5f)
        for (float Y = 0; Y <= 120; Y += 7.5f)
            for (float Z = 0; Z <= 120; Z += 7.5f) {
                const cmsCIEXYZ xyz{X / 100.0, Y / 100.0, Z / 100.0};
                cmsCIELab ref;
                cmsXYZ2Lab(&white, &ref, &xyz);
                float L, a, b;
                XYZ2Lab(X, Y, Z, &L, &a, &b);
                ASSERT_NEAR(L, ref.L, 1e-3) << X << " " << Y << " " << Z;
                ASSERT_NEAR(a, ref.a, 1e-3) << X << " " << Y << " " << Z;
                ASSERT_NEAR(b, ref.b, 1e-3) << X << " " << Y << " " << Z;
            }
    for (float L = 0; L <= 100; L += 5)
        for (float a = -120; a <= 120; a += 15)
            for (float b = -120; b <= 120; b += 15) {
                const cmsCIELab lab{L, a, b};
                cmsCIEXYZ ref;
                cmsLab2XYZ(&white, &ref, &lab);
                float X, Y, Z;
                Lab2XYZ(L, a, b, &X, &Y, &Z);
                ASSERT_NEAR(X, ref.X * 100.0, 1e-3) << L << " " << a << " " << b;
                ASSERT_NEAR(Y, ref.Y * 100.0, 1e-3) << L << " " << a << " " << b;
                ASSERT_NEAR(Z, ref.Z * 100.0, 1e-3) << L << " " << a << " " << b;
            }
}

TEST(ColorConversions, ChromaAndHue)
{
    struct Case { float a, b, C, h360; };
    const Case cases[] = {
        {0, 10, 10, 90}, {0, -10, 10, 270}, {0, 0, 0, 0}, {-1, -1, std::sqrt(2.0f), 225},
        {3, 4, 5, 53.130102f}, {-3, 4, 5, 126.869898f}, {3, -4, 5, 306.869898f},
    };
    for (const Case& c : cases) {
        float C, h, C100, h100;
        ab2ch_360(c.a, c.b, &C, &h);
        ab2ch(c.a, c.b, &C100, &h100);
        EXPECT_NEAR(C, c.C, 1e-5);
        EXPECT_NEAR(h, c.h360, 1e-3) << c.a << " " << c.b;
        EXPECT_NEAR(h100, c.h360 * 100.0f / 360.0f, 1e-3);
        // ch2ab takes degrees: the 0-100 hue goes back through * 3.6.
        float a, b;
        const float rb = ch2ab(C100, h100 * 3.6f, &a, &b);
        EXPECT_NEAR(a, c.a, 1e-4);
        EXPECT_NEAR(b, c.b, 1e-4);
        EXPECT_EQ(rb, b);
    }
    float C, h;
    ab2ch(0, 10, &C, &h);
    EXPECT_NEAR(h, 25.0f, 2e-6);
}

TEST(ColorConversions, ChromaticityLuvLmsHunter)
{
    float x, y, Yo;
    XYZ2xyY(kD50_X, kD50_Y, kD50_Z, &x, &y, &Yo);
    EXPECT_NEAR(x, 0.34567, 1e-5);
    EXPECT_NEAR(y, 0.35850, 1e-5);
    // Black takes the white's chromaticity instead of 0/0.
    float bx, by, bY;
    XYZ2xyY(0, 0, 0, &bx, &by, &bY);
    EXPECT_FLOAT_EQ(bx, x);
    EXPECT_FLOAT_EQ(by, y);
    EXPECT_EQ(bY, 0.0f);
    float X, Y, Z;
    xyY2XYZ(x, y, 50.0f, &X, &Y, &Z);
    EXPECT_NEAR(X, kD50_X / 2, 1e-3);
    EXPECT_NEAR(Z, kD50_Z / 2, 1e-3);

    // CIELUV of the white sits on the white point; L* = 0 gives Y = (16/116)^3 * 100.
    float L, u, v, C, h;
    XYZ2LuvCh(kD50_X, kD50_Y, kD50_Z, &L, &u, &v, &C, &h);
    EXPECT_NEAR(L, 100.0f, 1e-3);
    EXPECT_NEAR(C, 0.0f, 1e-3);
    Luv2XYZ(0, 0, 0, &X, &Y, &Z);
    EXPECT_NEAR(Y, 0.2624, 1e-4);
    EXPECT_EQ(X, 0.0f);
    EXPECT_EQ(Z, 0.0f);
    XYZ2LuvCh(20, 30, 10, &L, &u, &v, &C, &h);
    Luv2XYZ(L, u, v, &X, &Y, &Z);  // L* > 8: no linear branch is missed
    EXPECT_NEAR(X, 20, 1e-3);
    EXPECT_NEAR(Y, 30, 1e-3);
    EXPECT_NEAR(Z, 10, 1e-3);
    float u1, v1;
    XYZ2u1v1(kD50_X, kD50_Y, kD50_Z, &u1, &v1);
    EXPECT_NEAR(u1, kD50_un, 1e-6);
    EXPECT_NEAR(v1, kD50_vn, 1e-6);
    XYZ2u1v1(0, 0, -5, &u1, &v1);
    EXPECT_EQ(u1, 0.0f);
    EXPECT_EQ(v1, 0.0f);

    float Lm, M, S;
    XYZ2LMS(100, 100, 100, &Lm, &M, &S, true);
    EXPECT_NEAR(Lm, 100, 1e-3);
    EXPECT_NEAR(M, 100, 1e-3);
    EXPECT_NEAR(S, 100, 1e-3);
    XYZ2LMS(30, 40, 50, &Lm, &M, &S, false);
    LMS2XYZ(Lm, M, S, &X, &Y, &Z, false);  // the matrices are each other's inverse to 3 digits
    EXPECT_NEAR(X, 30, 0.1);
    EXPECT_NEAR(Y, 40, 0.1);
    EXPECT_NEAR(Z, 50, 0.1);

    XYZCol white = kD50White, in{30, 40, 20}, back;
    LABCol hunter;
    XYZ2HunterLab(&in, &hunter, &white);
    EXPECT_NEAR(hunter.L, 100 * std::sqrt(0.4), 1e-4);
    HunterLab2XYZ(&hunter, &back, &white);
    EXPECT_NEAR(back.X, 30, 1e-3);
    EXPECT_NEAR(back.Y, 40, 1e-3);
    EXPECT_NEAR(back.Z, 20, 1e-3);
}

TEST(ColorConversions, OneDimensionalLookups)
{
    FLOAT_LUT lut{};
    lut.count = 3;
    lut.points[0] = {0, 0};
    lut.points[1] = {50, 10};
    lut.points[2] = {100, 20};
    struct Case { float x, y; };
    for (const Case& c : {Case{-5, 0}, Case{25, 5}, Case{100, 20}, Case{120, 20}, Case{75, 15}})
        EXPECT_FLOAT_EQ(Interpolate_1D_Float(c.x, &lut), c.y) << c.x;
    // A count beyond the record never reads past it.
    lut.count = 30000;
    EXPECT_FLOAT_EQ(Interpolate_1D_Float(1000, &lut), 0.0f);

    const short table[4] = {0, 10, 20, 30};
    for (const Case& c : {Case{2.5f, 25}, Case{0, 0}, Case{3, 30}, Case{10, 30}, Case{-4, 0}})
        EXPECT_FLOAT_EQ(Interpolate_1D_LUT(c.x, table, 4), c.y) << c.x;
}
