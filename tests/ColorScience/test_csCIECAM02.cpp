// CIECAM02 against LittleCMS's implementation of the same model, the white's lightness and the
// surround table.

#include "csCIECAM02.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace {

constexpr double kD65[3] = {95.047, 100.0, 108.883};

csCIECAM02 d65Model()
{
    csCIECAM02 m;
    m.setWhite(kD65[0], kD65[1], kD65[2]);
    return m;
}

} // namespace

TEST(csCIECAM02, WhiteHasLightness100AndRoundTrips)
{
    for (const double* w : {kD65, static_cast<const double*>(nullptr)}) {
        csCIECAM02 m;
        const double white[3] = {96.422, 100.0, 82.521};
        if (!w)
            w = white;
        m.setWhite(w[0], w[1], w[2]);
        float J, C, h, X, Y, Z;
        m.xyz2jch(float(w[0]), float(w[1]), float(w[2]), J, C, h);
        EXPECT_NEAR(J, 100.0f, 1e-3);
        m.jch2xyz(J, C, h, X, Y, Z);
        EXPECT_NEAR(X, w[0], 1e-3);
        EXPECT_NEAR(Y, w[1], 1e-3);
        EXPECT_NEAR(Z, w[2], 1e-3);
    }
}

TEST(csCIECAM02, AgreesWithLittleCms)
{
    cmsViewingConditions vc;
    vc.whitePoint = {kD65[0], kD65[1], kD65[2]};
    vc.Yb = 20.0;
    vc.La = 100.0;
    vc.surround = AVG_SURROUND;
    vc.D_value = D_CALCULATE;
    cmsHANDLE ref = cmsCIECAM02Init(nullptr, &vc);
    ASSERT_NE(ref, nullptr);
    const csCIECAM02 m = d65Model();

    // A grid of surface colours: CIELAB under D65 turned into XYZ. The two implementations
    // differ by design only where an adapted cone response is negative (LittleCMS mirrors the
    // compression, the model here clips to 0.1), so such colours are left out.
    int compared = 0;
    for (double L = 10.0; L <= 95.0; L += 12.5)
        for (double a = -60.0; a <= 60.0; a += 20.0)
            for (double b = -60.0; b <= 60.0; b += 20.0) {
                const cmsCIELab lab{L, a, b};
                const cmsCIEXYZ white{kD65[0] / 100.0, kD65[1] / 100.0, kD65[2] / 100.0};
                cmsCIEXYZ xyz;
                cmsLab2XYZ(&white, &xyz, &lab);
                const double X = xyz.X * 100.0, Y = xyz.Y * 100.0, Z = xyz.Z * 100.0;
                float Ra, Ga, Ba;
                m.XYZ2RGBaprime(float(X), float(Y), float(Z), Ra, Ga, Ba);
                if (Ra <= 0.1001f || Ga <= 0.1001f || Ba <= 0.1001f)
                    continue;
                ++compared;
                const cmsCIEXYZ in{X, Y, Z};
                cmsJCh r;
                cmsCIECAM02Forward(ref, &in, &r);
                float J, C, h;
                m.xyz2jch(float(X), float(Y), float(Z), J, C, h);
                EXPECT_NEAR(J, r.J, 0.01) << L << " " << a << " " << b;
                EXPECT_NEAR(C, r.C, 0.01) << L << " " << a << " " << b;
                if (r.C > 0.5) {
                    double dh = std::fabs(h - r.h);
                    dh = std::min(dh, 360.0 - dh);
                    EXPECT_LT(dh, 0.01) << L << " " << a << " " << b;
                }
                // The inverse against LittleCMS's inverse of the same J, C, h, and back to the
                // colour itself.
                cmsCIEXYZ back;
                cmsCIECAM02Reverse(ref, &r, &back);
                float Xo, Yo, Zo;
                m.jch2xyz(float(r.J), float(r.C), float(r.h), Xo, Yo, Zo);
                EXPECT_NEAR(Xo, back.X, 0.01);
                EXPECT_NEAR(Yo, back.Y, 0.01);
                EXPECT_NEAR(Zo, back.Z, 0.01);
                m.jch2xyz(J, C, h, Xo, Yo, Zo);
                EXPECT_NEAR(Xo, X, 0.01);
                EXPECT_NEAR(Yo, Y, 0.01);
                EXPECT_NEAR(Zo, Z, 0.01);
            }
    EXPECT_GT(compared, 100);
    cmsCIECAM02Done(ref);
}

TEST(csCIECAM02, SurroundsSettersAndEdgeCases)
{
    csCIECAM02 m = d65Model();
    m.setRelativeLuminanceSurround(csCIECAM02::Dim);
    EXPECT_DOUBLE_EQ(m.c(), 0.59);
    EXPECT_DOUBLE_EQ(m.Nc(), 0.9);
    EXPECT_DOUBLE_EQ(m.F(), 0.9);
    m.setRelativeLuminanceSurround(csCIECAM02::Dark);
    EXPECT_DOUBLE_EQ(m.c(), 0.525);
    EXPECT_DOUBLE_EQ(m.F(), 0.8);
    m.setRelativeLuminanceSurround(1.5);
    EXPECT_NEAR(m.c(), 0.64, 1e-12);
    EXPECT_NEAR(m.Nc(), 0.95, 1e-12);
    EXPECT_NEAR(m.F(), 0.95, 1e-12);
    EXPECT_DOUBLE_EQ(m.surround(), 1.5);
    m.setRelativeLuminanceSurround(3.0); // stored limited, c and Nc from the argument
    EXPECT_DOUBLE_EQ(m.surround(), 2.0);

    csCIECAM02 n;
    n.setWhite(-5.0, 100.0, 90.0);
    EXPECT_EQ(n.whiteX(), 0.0);
    n.setAdaptingLuminance(-1.0);
    EXPECT_EQ(n.adaptingLuminance(), 0.0);
    n.setRelativeLuminanceBackground(-3.0);
    EXPECT_EQ(n.backgroundLuminance(), 0.0);

    // A negative adapted cone response compresses to exactly 0.1.
    const csCIECAM02 d = d65Model();
    float Ra, Ga, Ba;
    d.XYZ2RGBaprime(0.0f, 0.0f, 50.0f, Ra, Ga, Ba);
    EXPECT_FLOAT_EQ(Ra, 0.1f);

    // J = 0 gives A = 0 and no chroma: the inverse lands on the black point of the responses.
    float X, Y, Z;
    d.jch2xyz(0.0f, 10.0f, 120.0f, X, Y, Z);
    EXPECT_TRUE(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z));
    EXPECT_NEAR(Y, 0.0f, 0.05f);
}

TEST(csCIECAM02, DiscountingTheIlluminantKeepsTheWhiteAtJ100)
{
    for (double D : {0.0, 0.5, 1.0}) {
        csCIECAM02 m = d65Model();
        m.setDiscountingIlluminant(D);
        EXPECT_DOUBLE_EQ(m.D(), D);
        float J, C, h;
        m.xyz2jch(float(kD65[0]), float(kD65[1]), float(kD65[2]), J, C, h);
        EXPECT_NEAR(J, 100.0f, 1e-3) << D;
    }
    csCIECAM02 m = d65Model();
    m.setDiscountingIlluminant(7.0);
    EXPECT_DOUBLE_EQ(m.D(), 1.0);
    // A later setter derives D from the viewing conditions again.
    m.setAdaptingLuminance(100.0);
    EXPECT_NEAR(m.D(), 1.0 - std::exp(-142.0 / 92.0) / 3.6, 1e-12);
}
