// Device RGB, HSV, HLS, ATD, transfer curves and the DICOM JND scale.

#include "DeviceRGB.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DeviceRGB, Camera16BitToXYZ)
{
    float X, Y, Z;
    RGB162XYZGamma(65535, 65535, 65535, &X, &Y, &Z, 1.0f, true);
    EXPECT_NEAR(X, 96.422f, 1e-3);
    EXPECT_NEAR(Y, 100.0f, 1e-3);
    EXPECT_NEAR(Z, 82.521f, 1e-3);
    RGB162XYZGamma(65535, 65535, 65535, &X, &Y, &Z, 1.0f, false);
    EXPECT_NEAR(X, 0.96419f * 96.422f, 1e-3);  // 92.97

    // A negative red keeps its sign through the power: -1^2.2 = -1. X and Y go negative and are
    // limited to 0; Z = +0.05023 * 82.521 = 4.1450 shows the sign was kept (a NaN would be 150).
    RGB162XYZGamma(-65535, 0, 0, &X, &Y, &Z, 2.2f, false);
    EXPECT_EQ(X, 0.0f);
    EXPECT_EQ(Y, 0.0f);
    EXPECT_NEAR(Z, 0.05023 * 82.521, 1e-4);

    // RGB2XYZ is the inverse of XYZ2RGB; its white is 96.42, 100, 82.49.
    RGB2XYZ(100, 100, 100, &X, &Y, &Z);
    EXPECT_NEAR(X, 96.42, 0.01);
    EXPECT_NEAR(Y, 100.0, 0.01);
    EXPECT_NEAR(Z, 82.49, 0.01);
    float R, G, B;
    XYZ2RGB(X, Y, Z, &R, &G, &B);
    EXPECT_NEAR(R, 100, 0.05);
    EXPECT_NEAR(G, 100, 0.05);
    EXPECT_NEAR(B, 100, 0.05);

    // The 16-bit pair: full RGB normalised is X = Y = Z = 100 and back again.
    RGB162XYZ(65535, 65535, 65535, &X, &Y, &Z, true);
    EXPECT_NEAR(X, 100, 1e-3);
    EXPECT_NEAR(Y, 100, 1e-3);
    EXPECT_NEAR(Z, 100, 1e-3);
    unsigned short r16, g16, b16;
    XYZ2RGB16(50, 50, 50, &r16, &g16, &b16, true);
    EXPECT_NEAR(r16, 32767, 200);
    EXPECT_NEAR(g16, 32767, 200);
    EXPECT_NEAR(b16, 32767, 200);
    XYZ2RGB16(-10, 500, -3, &r16, &g16, &b16, false);  // limited, never wrapped
    EXPECT_EQ(r16, 0);
    EXPECT_EQ(g16, 65535);

    // Row sums of the 8-bit matrix times its scale: 0.372549 * 258.68896, 0.392153 * 255 and
    // 0.42667 * 193.26117.
    RGB82XYZ(255, 255, 255, &X, &Y, &Z);
    EXPECT_NEAR(X, 96.375, 0.01);
    EXPECT_NEAR(Y, 100.0, 0.01);
    EXPECT_NEAR(Z, 82.459, 0.01);
}

TEST(DeviceRGB, XYZTo16BitGammaForms)
{
    float R, G, B;
    // The D50 white normalised is full scale in every form.
    XYZ2RGB16Gamma(96.422f, 100, 82.521f, &R, &G, &B, 2.2f, true);
    EXPECT_NEAR(R, 65535, 2);
    EXPECT_NEAR(G, 65535, 2);
    EXPECT_NEAR(B, 65535, 2);
    XYZ2RGB16GammaD65(95.047f, 100, 108.883f, &R, &G, &B, 1.0f, true);
    EXPECT_NEAR(R, 65535, 2);
    EXPECT_NEAR(B, 65535, 2);
    XYZ2RGB16MonGamma(96.422f, 100, 82.521f, &R, &G, &B, 1.8f, true);
    EXPECT_NEAR(R, 65535, 3);
    EXPECT_NEAR(G, 65535, 3);
    EXPECT_NEAR(B, 65535, 3);
    // A saturated green drives red below 0: the value is passed on, negative.
    XYZ2RGB16Gamma(10, 60, 5, &R, &G, &B, 2.2f, false);
    EXPECT_LT(R, 0.0f);
}

TEST(DeviceRGB, TransferCurvesAgainstTheirStandards)
{
    // IEC 61966-2-1: 12.92 x below 0.0031308, 1.055 x^(1/2.4) - 0.055 above; the two meet at
    // 0.04045. 0.5 encodes to 0.735357 (1.055 * 0.5^(1/2.4) - 0.055 by hand).
    struct Case { double linear, encoded; };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0.5, 0.735357}, Case{0.0031308, 0.0404500},
                          Case{0.001, 0.01292}, Case{0.18, 0.461356}}) {
        EXPECT_NEAR(sRGB_Gamma_forward(c.linear), c.encoded, 2e-6) << c.linear;
        EXPECT_NEAR(sRGB_Gamma_inverse(c.encoded), c.linear, 2e-6) << c.encoded;
    }
    // ITU-R BT.709: 4.5 L below 0.018, 1.099 L^0.45 - 0.099 above; 0.5 gives 0.705515.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0.5, 0.705515}, Case{0.018, 0.081},
                          Case{0.01, 0.045}, Case{0.18, 0.409008}}) {
        EXPECT_NEAR(Rec709_Gamma_forward(c.linear), c.encoded, 2e-5) << c.linear;
        EXPECT_NEAR(Rec709_Gamma_inverse(c.encoded), c.linear, 2e-5) << c.encoded;
    }
    for (double x = 0; x <= 1.0; x += 0.01) {
        EXPECT_NEAR(sRGB_Gamma_inverse(sRGB_Gamma_forward(x)), x, 1e-6);
        EXPECT_NEAR(Rec709_Gamma_inverse(Rec709_Gamma_forward(x)), x, 2e-4);
    }
}

TEST(DeviceRGB, HsvEdgesAndRoundTrip)
{
    XYZCol black{0, 0, 0};
    HSVCol hsv;
    XYZtoHSV(&black, &hsv, true);
    EXPECT_EQ(hsv.H, -1.0f);
    EXPECT_EQ(hsv.S, 0.0f);
    EXPECT_EQ(hsv.V, 0.0f);

    // 360 degrees is red, as 0 is.
    RGBCol at0, at360;
    HSVCol h0{0, 1, 1}, h360{360, 1, 1};
    HSVtoRGB(&h0, &at0);
    HSVtoRGB(&h360, &at360);
    EXPECT_FLOAT_EQ(at360.R, 1.0f);
    EXPECT_FLOAT_EQ(at360.G, at0.G);
    EXPECT_FLOAT_EQ(at360.B, 0.0f);

    for (float r = 0; r <= 1.0f; r += 0.25f)
        for (float g = 0; g <= 1.0f; g += 0.25f)
            for (float b = 0; b <= 1.0f; b += 0.25f) {
                RGBCol in{r, g, b}, out;
                RGBtoHSV(&in, &hsv);
                HSVtoRGB(&hsv, &out);
                EXPECT_NEAR(out.R, r, 1e-6);
                EXPECT_NEAR(out.G, g, 1e-6);
                EXPECT_NEAR(out.B, b, 1e-6);
                EXPECT_FALSE(std::isnan(hsv.H));
            }

    // XYZ -> HSV -> XYZ through the wide-gamut RGB.
    XYZCol c{30, 25, 10}, back;
    XYZtoHSV(&c, &hsv, false);
    HSVtoXYZ(&hsv, &back, false);
    EXPECT_NEAR(back.X, 30, 0.05);
    EXPECT_NEAR(back.Y, 25, 0.05);
    EXPECT_NEAR(back.Z, 10, 0.05);
}

TEST(DeviceRGB, HlsFloatAndEightBit)
{
    float H, L, S;
    RGBCol red{255, 0, 0};
    RGB2HLS(&red, &H, &L, &S);
    EXPECT_FLOAT_EQ(H, 1.0f / 510.0f);  // the deliberate + 1 of the integer formula
    EXPECT_FLOAT_EQ(L, 50.0f);
    EXPECT_FLOAT_EQ(S, 100.0f);
    RGBCol grey{128, 128, 128};
    RGB2HLS(&grey, &H, &L, &S);
    EXPECT_EQ(H, 0.0f);
    EXPECT_EQ(S, 0.0f);

    // Float HLS round trip, 0-255 in and 0-100 out.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) {
                RGBCol in{float(r), float(g), float(b)}, out;
                RGB2HLS(&in, &H, &L, &S);
                HLS2RGB(H, L, S, &out);
                EXPECT_NEAR(out.R * 2.55f, r, 0.5f) << r << " " << g << " " << b;
                EXPECT_NEAR(out.G * 2.55f, g, 0.5f) << r << " " << g << " " << b;
                EXPECT_NEAR(out.B * 2.55f, b, 0.5f) << r << " " << g << " " << b;
            }

    unsigned char h8, l8, s8;
    rgb_to_hls(0, 0, 255, &h8, &l8, &s8);
    EXPECT_EQ(h8, 170);
    EXPECT_EQ(l8, 127);
    EXPECT_EQ(s8, 255);
    // Values above 127 survive: the 8-bit results are unsigned.
    rgb_to_hls(255, 255, 250, &h8, &l8, &s8);
    EXPECT_EQ(l8, 252);
    EXPECT_EQ(s8, 255);

    // 8-bit round trip within the integer formulas' rounding (a hue step is 1.4 degrees).
    for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 17) {
                unsigned char R8, G8, B8;
                rgb_to_hls(r, g, b, &h8, &l8, &s8);
                hls_to_rgb(h8, l8, s8, &R8, &G8, &B8);
                EXPECT_NEAR(R8, r, 8) << r << " " << g << " " << b;
                EXPECT_NEAR(G8, g, 8) << r << " " << g << " " << b;
                EXPECT_NEAR(B8, b, 8) << r << " " << g << " " << b;
            }

    const unsigned short white[3] = {65535, 65535, 65535};
    unsigned short hsl[3];
    RGB2HSLa(white, hsl);
    EXPECT_EQ(hsl[0], 0);
    EXPECT_EQ(hsl[1], 0);
    EXPECT_EQ(hsl[2], 65535);
}

TEST(DeviceRGB, AtdSevenColourantsAndJnd)
{
    float A, T, D, ratio, C, h;
    RGB162ATD(40000, 30000, 10000, &A, &T, &D, &ratio, &C, &h);
    float R, G, B, X, Y, Z;
    ATD2RGB16(A, C, h, ratio, &R, &G, &B);
    EXPECT_NEAR(R, 40000, 2);
    EXPECT_NEAR(G, 30000, 2);
    EXPECT_NEAR(B, 10000, 2);
    ATD2XYZ(A, C, h, ratio, &X, &Y, &Z);
    EXPECT_GT(Y, 0.0f);
    RGB162ATD(0, 0, 20000, &A, &T, &D, &ratio, &C, &h);  // no red or green: no inf
    EXPECT_TRUE(std::isfinite(ratio));

    RGBCol red{255, 0, 0};
    RYGCBMKCol k7;
    RGB2RYGCBMK(&red, &k7);
    EXPECT_EQ(k7.R, 255);
    for (float v : {k7.Y, k7.G, k7.C, k7.B, k7.M, k7.K})
        EXPECT_EQ(v, 0.0f);
    RGBCol darkGrey{55, 55, 55};
    MCCol mc;
    RGB2RYGCBMK(&darkGrey, &mc);
    EXPECT_EQ(mc.K, 200);
    EXPECT_EQ(mc.R + mc.Y + mc.G + mc.C + mc.B + mc.M, 0);

    EXPECT_NEAR(Luminance2JND(1.0f), 71.498068f, 1e-5);
    EXPECT_EQ(Luminance2JND(0.01f), 0.0f);
    EXPECT_NEAR(JND2Luminance(1), 0.05f, 1e-4);
    // The top of the DICOM scale is 1023 JND at 4000 cd/m2; beyond it the search stops.
    EXPECT_NEAR(Luminance2JND(4000.0f), 1023.0f, 1.0f);
    EXPECT_LE(JND2Luminance(5000), 4000.01f);
    EXPECT_NEAR(Device2LumJND(0, 200, 0.5f), JND2Luminance(int(Luminance2JND(0.5f))), 1e-4);
    EXPECT_NEAR(Device2LumJND(1, 200, 0.5f), 200.0f, 0.5f);
}
