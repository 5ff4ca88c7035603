// The colorimetry class library against hand derivations, published data and LittleCMS.

#include "qmrk_ColorimetryIF.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

using C = qmrk_ColorimetryIF;

TEST(Colorimetry, LabLinearBranchAndAgreementWithLittleCms)
{
    // L* = 5 lies below the 8.0 knee: Y = 5 / 903.2963 x 100 = 0.55353.
    const C::XYZColor white{96.422, 100.0, 82.521};
    const C::XYZColor y = C::LabColor{5, 0, 0}.toXYZ(white);
    EXPECT_NEAR(y.Y, 0.55353, 1e-4);
    // The neutral axis is followed from black through the knee at 8 up to white; X and Z must not
    // dip below zero on the way.
    for (double L = 0; L <= 100; L += 0.5) {
        const C::XYZColor g = C::LabColor{L, 0, 0}.toXYZ(white);
        EXPECT_GE(g.X, 0.0);
        EXPECT_GE(g.Z, 0.0);
    }
    // A grid of colours against cmsXYZ2Lab with the same white.
    const cmsCIEXYZ w{0.96422, 1.0, 0.82521};
    // XYZColor holds percent, xyzColor holds fractions of 1. This white has to match w, or the two
    // Lab results would differ for that reason alone.
    const C::xyzColor ww{0.96422, 1.0, 0.82521};
    for (double X = 0.0; X <= 1.0; X += 0.1)
        for (double Y = 0.0; Y <= 1.0; Y += 0.1)
            for (double Z = 0.0; Z <= 1.0; Z += 0.1) {
                // The zeros in the grid fall on the linear branch and the values from 0.1 up on
                // the cube root, so the comparison and the way back cover both.
                const cmsCIEXYZ xyz{X, Y, Z};
                cmsCIELab ref;
                cmsXYZ2Lab(&w, &ref, &xyz);
                const C::LabColor lab = C::xyzColor{X, Y, Z}.toLab(ww);
                ASSERT_NEAR(lab.L, ref.L, 1e-6);
                ASSERT_NEAR(lab.a, ref.a, 1e-6);
                ASSERT_NEAR(lab.b, ref.b, 1e-6);
                const C::xyzColor back = lab.toxyz(ww);
                ASSERT_NEAR(back.X, X, 1e-9);
                ASSERT_NEAR(back.Y, Y, 1e-9);
                ASSERT_NEAR(back.Z, Z, 1e-9);
            }
}

TEST(Colorimetry, ChromaticityEdges)
{
    // With y = 0 the division by y is impossible, and the answer is black even though Y is 50.
    const C::XYZColor z = C::xyYColor{0.3, 0.0, 50}.toXYZ();
    EXPECT_EQ(z.X, 0.0);
    EXPECT_EQ(z.Y, 0.0);
    EXPECT_EQ(z.Z, 0.0);
    // Black has no chromaticity of its own, so x and y come from the white passed in, while Y
    // stays that of the colour: 0, not 100.
    const C::xyYColor black = C::XYZColor{0, 0, 0}.toxyY({0.3457, 0.3585, 100});
    EXPECT_DOUBLE_EQ(black.x, 0.3457);
    EXPECT_DOUBLE_EQ(black.y, 0.3585);
    EXPECT_EQ(black.Y, 0.0);
    // D65 chromaticity to XYZ: 0.3127 / 0.3290 x 100 = 95.046.
    const C::XYZColor d65 = C::xyYColor{0.3127, 0.3290, 100}.toXYZ();
    EXPECT_NEAR(d65.X, 95.0456, 1e-3);
    EXPECT_NEAR(d65.Z, 108.906, 1e-3);
    // The lower-case type counts in fractions of 1 but its xyY result in percent, so 0.25 becomes
    // 25. The colour is not black, so the empty white passed along plays no part.
    EXPECT_NEAR((C::xyzColor{0.5, 0.25, 0.25}.toxyY(C::xyYColor{})).Y, 25.0, 1e-12);
}

TEST(Colorimetry, TransferFunctionsAndHsv)
{
    // IEC 61966-2-1: 0.5 encodes to 0.735357; the two branches meet at the threshold.
    EXPECT_NEAR(C::sRGB_Gamma_forward(0.5), 0.735357, 1e-6);
    EXPECT_NEAR(C::sRGB_Gamma_inverse(C::sRGB_Gamma_forward(0.2)), 0.2, 1e-12);
    // The rounded constants of the standard do not meet exactly: 12.92 x 0.0031308 = 0.0404499,
    // hence the wider tolerance.
    EXPECT_NEAR(C::sRGB_Gamma_forward(0.0031308), 0.04045, 1e-5);
    // ITU-R BT.709: 0.018 -> 0.081 on both branches.
    EXPECT_NEAR(C::Rec709_Gamma_forward(0.018), 0.081, 1e-3);
    EXPECT_NEAR(C::Rec709_Gamma_inverse(C::Rec709_Gamma_forward(0.6)), 0.6, 1e-12);

    C::rgbColor a, b;
    // Hue counts sextants and has a period of 6, so -1 must give the same colour as 5.
    a.setFromHsv(-1.0, 0.5, 0.8);
    b.setFromHsv(5.0, 0.5, 0.8);
    EXPECT_DOUBLE_EQ(a.r, b.r);
    EXPECT_DOUBLE_EQ(a.g, b.g);
    EXPECT_DOUBLE_EQ(a.b, b.b);
    double h = -1, s = -1, v = -1;
    // A grey has no hue; it is reported as 0 together with zero saturation. The -1 values above
    // show that all three outputs are written.
    C::rgbColor{0.4, 0.4, 0.4}.setToHsv(&h, &s, &v);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(v, 0.4);
    // Round trip through all six sextants.
    for (double hh = 0.25; hh < 6.0; hh += 0.5) {
        C::rgbColor c;
        c.setFromHsv(hh, 0.6, 0.9);
        // An output that is not wanted may be null. The hues run from 0.25 to 5.75, two in each
        // sextant, clear of the borders where the formula changes.
        c.setToHsv(&h, &s, nullptr);
        EXPECT_NEAR(h, hh, 1e-12);
        EXPECT_NEAR(s, 0.6, 1e-12);
    }
    float chroma = 0, hue = 0;
    // Hue is in percent of the full circle: the positive b axis is 90 degrees, so 25. Below, the
    // angle of (-1, -1) must come out as 225 degrees and not as -135.
    C::ab2ch(0.0f, 1.0f, &chroma, &hue);
    EXPECT_FLOAT_EQ(chroma, 1.0f);
    EXPECT_NEAR(hue, 25.0f, 1e-4);
    C::ab2ch(-1.0f, -1.0f, nullptr, &hue);
    EXPECT_NEAR(hue * 3.6f, 225.0f, 1e-3);
}

TEST(Colorimetry, IlluminantTables)
{
    struct Row { int key; const char* name; double temp; };
    const Row rows[] = {
        {1, "CIE D50", 5000}, {2, "CIE A", 3000}, {3, "CIE D65", 6500}, {4, "CIE F1", 0},
        {15, "CIE F12", 0}, {16, "CIE E", 0}, {17, "CIE D55", 5500}, {18, "CIE D75", 7500},
        {19, "CIE B", 0}, {20, "CIE C", 0}, {0, "", 0}, {21, "", 0},
    };
    // Keys 0 and 21 lie just outside the table and give an empty name and 0. A temperature of 0
    // also stands for illuminants that are in the table but have none listed.
    for (const Row& r : rows) {
        EXPECT_EQ(C::illuminantName(C::eIlluminant(r.key)), QString::fromLatin1(r.name)) << r.key;
        EXPECT_EQ(C::illuminantTemperature(C::eIlluminant(r.key)), r.temp) << r.key;
    }
    // The light sources as raw converters take them (the DNG reference code's table): the
    // fluorescent lamps at the middle of their EXIF 2.3 ranges, daylight D 5700-7100 K, day white
    // N 4600-5500 K, cool white W 3800-4500 K (and plain fluorescent), white WW 3250-3800 K, warm
    // white L 2600-3250 K.
    const int ls[][2] = {{17, 2850}, {3, 2850}, {24, 3200}, {23, 5000}, {20, 5500}, {1, 5500},  {9, 5500},
                         {4, 5500},  {18, 5500}, {21, 6500}, {19, 6500}, {10, 6500}, {22, 7500}, {11, 7500},
                         {12, 6400}, {13, 5050}, {14, 4150}, {2, 4150},  {15, 3525}, {16, 2925}, {0, 0},
                         {255, 0},   {25, 0}};
    // As an example of the middles, code 13 expects (4600 + 5500) / 2 = 5050. Code 0 and codes
    // without an entry give 0.
    for (const auto& r : ls)
        EXPECT_EQ(C::lightSourceTemperature(C::eExifLightSource(r[0])), r[1]) << r[0];
    const int of[][2] = {{1, 23}, {2, 17}, {3, 21}, {17, 20}, {18, 22}, {19, 18}, {20, 19}, {16, 0}, {4, 0}};
    // Illuminants without a matching light source, such as 16 and 4, give 0. The two temperature
    // tables are separate: CIE A has 3000 in the first, while its light source 17 has 2850.
    for (const auto& r : of) EXPECT_EQ(C::lightSourceOf(C::eIlluminant(r[0])), r[1]) << r[0];
}

TEST(Colorimetry, DeltaEDispatcher)
{
    // Sharma, Wu, Dalal (2005), pair 1.
    const C::LabColor p{50, 2.6772, -79.7751}, q{50, 0, -82.7485};
    EXPECT_NEAR(C::deltaE(p, q, C::dE_CIE2000), 2.0425, 1e-4);
    // A type value without a formula of its own is treated as CIEDE2000.
    EXPECT_EQ(C::deltaE(p, q, C::dE_type(7)), C::deltaE(p, q, C::dE_CIE2000));

    // Two neutrals: SL = 1 + 0.015 x 25 / sqrt(45) = 1.0559 -> 9.4706; with SL = 1 exactly 10.
    const C::LabColor n1{50, 0, 0}, n2{60, 0, 0};
    // The chroma and hue differences start at 1 so that the zeros expected below prove they were
    // written. The lightness part is first minus second, already divided by SL, hence its negative
    // sign.
    double dL = 0, dC = 1, dH = 1;
    EXPECT_NEAR(C::deltaE(n1, n2, C::dE_CIE2000, &dL, &dC, &dH), 9.4706, 1e-4);
    EXPECT_NEAR(dL, -9.4706, 1e-4);
    EXPECT_EQ(dC, 0.0);
    EXPECT_EQ(dH, 0.0);
    EXPECT_NEAR(C::deltaE(n1, n2, C::dE_CIE2000L), 10.0, 1e-5);
    // Chroma-only pairs: the lightness weighting plays no part.
    EXPECT_NEAR(C::deltaE(C::LabColor{70, 20, 5}, C::LabColor{70, 25, 8}, C::dE_CIE2000L),
                C::deltaE(C::LabColor{70, 20, 5}, C::LabColor{70, 25, 8}, C::dE_CIE2000), 1e-6);

    // CIE94 form: C1 = C2 = 10, dH = sqrt(200), SH = 1.15 -> 12.2975.
    EXPECT_NEAR(C::deltaE(C::LabColor{50, 10, 0}, C::LabColor{50, 0, 10}, C::dE_CIE94), 12.2975, 1e-4);

    // CIE 1976: hue 350 degrees against 10 degrees reports 340, not -20.
    const double r350 = 350 * M_PI / 180, r10 = 10 * M_PI / 180;
    const C::LabColor h350{50, 20 * std::cos(r350), 20 * std::sin(r350)};
    const C::LabColor h10{50, 20 * std::cos(r10), 20 * std::sin(r10)};
    // Both colours have chroma 20 and lie 20 degrees apart across the zero of the circle, so their
    // distance is the chord 2 x 20 x sin(10) = 6.946.
    EXPECT_NEAR(C::deltaE(h350, h10, C::dE_CIE76, nullptr, nullptr, &dH), 2 * 20 * std::sin(r10), 1e-4);
    EXPECT_NEAR(dH, 340.0, 1e-2);

    // CIEDE2000 against LittleCMS on a spread of pairs.
    for (int i = 0; i < 200; ++i) {
        // The factors scatter the pairs in a repeatable way, with L from 0 to 99 and a and b from
        // -100 to 99. All are whole numbers, so the casts to float below lose nothing.
        const C::LabColor a{double(i % 100), (i * 37 % 200) - 100.0, (i * 53 % 200) - 100.0};
        const C::LabColor b{double((i * 7) % 100), (i * 11 % 200) - 100.0, (i * 29 % 200) - 100.0};
        const cmsCIELab la{float(a.L), float(a.a), float(a.b)}, lb{float(b.L), float(b.a), float(b.b)};
        ASSERT_NEAR(C::deltaE(a, b, C::dE_CIE2000), cmsCIE2000DeltaE(&la, &lb, 1, 1, 1), 1e-3) << i;
    }
}

TEST(Colorimetry, BradfordAndMatrices)
{
    double m[3][3];
    const double d50[3] = {0.96422, 1.0, 0.82521}, d65[3] = {0.95047, 1.0, 1.08883};
    // Equal source and target whites must give the unit matrix. The source comes first in the call
    // and the target second.
    C::getBradfordMapWhite(d50, d50, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, 1e-12);

    // D65 -> D50 as published by Lindbloom (Bradford).
    const double ref[3][3] = {{1.0478112, 0.0228866, -0.0501270},
                              {0.0295424, 0.9904844, -0.0170491},
                              {-0.0092345, 0.0150436, 0.7521316}};
    C::getBradfordMapWhite(d65, d50, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], ref[i][j], 2e-6);

    // A source white without short-wavelength response: that cone's ratio is 10.
    const double brad[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    double bradInv[3][3];
    ASSERT_TRUE(C::invert(brad, bradInv));
    // The white is chosen by its cone responses and taken back to XYZ through the inverse, so the
    // third response is zero up to rounding and a plain ratio could not be formed.
    const double cones[3] = {1.0, 1.0, 0.0};
    double src[3];
    C::mult(bradInv, cones, src);
    C::getBradfordMapWhite(src, d50, m);
    double tmp[3][3], diag[3][3];
    // Multiplying by brad on the left and its inverse on the right takes the map back into cone
    // space, where the ratios stand on the diagonal.
    C::mult(brad, m, tmp);
    C::mult(tmp, bradInv, diag);
    EXPECT_NEAR(diag[2][2], 10.0, 1e-9);

    // Singular matrix: false, output untouched.
    const double sing[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    double out[3][3];
    // The 7 on the diagonal and the zeros beside it are the pattern that a refused inversion must
    // leave in place. The second row of sing is twice the first, and with whole numbers the
    // determinant is exactly 0.
    C::setDiag(7.0, out);
    EXPECT_FALSE(C::invert(sing, out));
    EXPECT_EQ(out[0][0], 7.0);
    EXPECT_EQ(out[0][1], 0.0);
    EXPECT_EQ(C::det(sing), 0.0);

    double unity[3][3], prod[3][3];
    C::invert(ref, out);
    C::mult(ref, out, prod);
    C::setUnity(unity);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(prod[i][j], unity[i][j], 1e-12);
    double sum[3][3];
    // Twice the unit matrix minus twice itself leaves exact zeros, which is what isNull is asked
    // to recognise.
    C::addWeighted(2.0, unity, -2.0, unity, sum);
    EXPECT_TRUE(C::isNull(sum));
    const double v[3] = {3, -4, 0};
    EXPECT_EQ(C::normV(v), 5.0);
    // The maximum goes by signed value, so it is 3 and not the larger magnitude 4. The norm comes
    // from the 3-4-5 triangle, and its square is the scalar product 25.
    EXPECT_EQ(C::maxV(v), 3.0);
    EXPECT_EQ(C::minV(v), -4.0);
    EXPECT_EQ(C::smult(v, v), 25.0);
}
