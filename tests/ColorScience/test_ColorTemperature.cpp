// Colour temperature and viewing conditions, checked against LittleCMS (daylight locus and
// Robertson's method), Planck's law over colord's CIE 1931 table and colorspacious's CIECAM02
// viewing conditions (reference table and generator in data/).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ColorScience/ColorTemperature.h"

namespace {

// One "planck" line of the reference file: a temperature and the chromaticity of the black body at
// it.
struct PlanckPoint
{
    double K, x, y;
};
struct ViewingRef
{
    double Yw, Yb, n, Nbb, k, FL;
};

// Sorts the lines by their first word and appends them to the two lists; lines of another kind are
// passed over. The size checks at the end matter because the callers loop over the lists, and a
// loop over nothing would pass without testing anything.
void readReference(std::vector<PlanckPoint>& planck, std::vector<ViewingRef>& viewing)
{
    std::ifstream in(VX_TEST_DATA_DIR "/colour_temperature_ref.txt");
    ASSERT_TRUE(in) << "colour_temperature_ref.txt missing";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "planck") {
            PlanckPoint p;
            s >> p.K >> p.x >> p.y;
            planck.push_back(p);
        } else if (kind == "viewing") {
            ViewingRef v;
            s >> v.Yw >> v.Yb >> v.n >> v.Nbb >> v.k >> v.FL;
            viewing.push_back(v);
        }
    }
    ASSERT_GT(planck.size(), 10u);
    ASSERT_GT(viewing.size(), 3u);
}

// Scales a chromaticity to Y = 100; y must not be 0. For x = y = 0.20 this gives X = 100 and Z =
// 0.6 / 0.2 x 100 = 300.
XYZCol xyToXYZ(double x, double y)
{
    return {float(x / y * 100.0), 100.0f, float((1.0 - x - y) / y * 100.0)};
}

}  // namespace

TEST(ColorTemperature, WhitePointTable)
{
    // 6250 K lies midway between two rows, so the plain mean of their x and y is expected. The
    // last two temperatures lie outside the table and are held at its ends: 1500 K gets the
    // chromaticity of a 2000 K black body.
    struct { float K, x, y; } k2xy[] = {
        {6500.0f, 0.3128f, 0.3292f},
        {6250.0f, (0.3217f + 0.3128f) / 2, (0.3378f + 0.3292f) / 2},
        {1500.0f, 0.5267f, 0.4133f},
        {20000.0f, 0.2697f, 0.2808f},
    };
    for (const auto& c : k2xy) {
        float x = 0, y = 0;
        K2xy(c.K, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-6) << c.K;
        EXPECT_NEAR(y, c.y, 1e-6) << c.K;
    }
    // 0.3170 lies 0.0042 of the 0.0089 from the 6500 K row to the 6000 K row, so K = 6500 - 500 x
    // 0.472 = 6264. At the warm end the result stops at 2000 K.
    struct { float x, K, tol; } xy2k[] = {
        {0.3128f, 6500.0f, 1e-3f}, {0.3170f, 6264.0f, 1.0f}, {0.6f, 2000.0f, 0.0f},
        // Below the table the 11000-12000 K segment goes on.
        {0.2657f, 13000.0f, 1.0f},
    };
    for (const auto& c : xy2k) {
        float K = 0;
        // The y passed is 0 throughout, as the table lookup goes by x alone.
        xy2K(c.x, 0.0f, &K);
        EXPECT_NEAR(K, c.K, c.tol) << c.x;
    }
}

TEST(ColorTemperature, McCamy)
{
    float K = 0;
    xy2Kbb(0.3127f, 0.3290f, &K);
    EXPECT_NEAR(K, 6505.0f, 1.0f);
    double KD = 0;
    xy2KD(0.3127, 0.3290, &KD);
    EXPECT_NEAR(KD, K, 0.01);  // the same cubic with the sign of n turned

    std::vector<PlanckPoint> planck;
    std::vector<ViewingRef> viewing;
    readReference(planck, viewing);
    for (const auto& p : planck) {
        // The cubic is an approximation, so it is held to 12 K within this span and not compared
        // outside it.
        if (p.K < 2856.0 || p.K > 6500.0)
            continue;
        xy2Kbb(float(p.x), float(p.y), &K);
        EXPECT_NEAR(K, p.K, 12.0) << p.K;
    }
}

TEST(ColorTemperature, DaylightLocusEqualsLittleCMS)
{
    // Steps of 250 are exact in a double, so 25000 K itself is reached. The run passes 7000 K,
    // where the daylight locus changes from one polynomial to the other.
    for (double K = 4000.0; K <= 25000.0; K += 250.0) {
        double x = 0, y = 0;
        ASSERT_EQ(DK2xy(K, &x, &y), 1);
        cmsCIExyY ref;
        ASSERT_TRUE(cmsWhitePointFromTemp(&ref, K));
        EXPECT_NEAR(x, ref.x, 1e-5) << K;
        EXPECT_NEAR(y, ref.y, 1e-5) << K;
    }
    double x = 0, y = 0;
    DK2xy(6500.0, &x, &y);
    EXPECT_NEAR(x, 0.31278, 1e-5);
    EXPECT_NEAR(y, 0.32918, 1e-5);
    // No chromaticity is -7, so the values show whether a refused temperature leaves the outputs
    // alone. Callers must look at the return value, since x and y then keep what they held.
    x = y = -7.0;
    EXPECT_EQ(DK2xy(2500.0, &x, &y), 0);
    EXPECT_EQ(x, -7.0);
    EXPECT_EQ(y, -7.0);
}

TEST(ColorTemperature, RobertsonAgainstLittleCMSAndPlanck)
{
    std::vector<PlanckPoint> planck;
    std::vector<ViewingRef> viewing;
    readReference(planck, viewing);
    for (const auto& p : planck) {
        const XYZCol c = xyToXYZ(p.x, p.y);
        double K = 0, tint = 0;
        PlanckStrahlungsTemperaturRobertson(K, tint, &c);
        const double mired = 1e6 / p.K;
        // The 325 row is an end of both the 300-325 and the 325-350 segments, so both are kept
        // from the LittleCMS comparison. In kelvin this is about 2857 to 3333.
        if (mired > 300.0 && mired < 350.0) {
            // LittleCMS keeps the misprinted u of the 325 row; the Planck point decides here.
            EXPECT_NEAR(K, p.K, 2.0) << p.K;
            continue;
        }
        cmsCIExyY wp = {p.x, p.y, 1.0};
        double ref = 0;
        ASSERT_TRUE(cmsTempFromWhitePoint(&ref, &wp));
        EXPECT_NEAR(K, ref, 1.0) << p.K;
        EXPECT_NEAR(tint, 0.0, 1.0) << p.K;  // on the locus
    }
}

TEST(ColorTemperature, RobertsonRoundTrip)
{
    // The tints put the colours on both sides of the locus as well as on it. The inverse takes
    // XYZ, so the chromaticity passes through xyToXYZ first. The temperature tolerance is
    // relative: 0.4 K at 2000 K, 4 K at 20000 K.
    for (double K : {2000.0, 3000.0, 5003.0, 6504.0, 9300.0, 20000.0}) {
        for (double tint : {-20.0, 0.0, 15.0}) {
            xyYCol c;
            PlanckStrahlungsXYZTripelRobertson(K, tint, &c);
            EXPECT_EQ(c.Y, 100.0f);
            const XYZCol xyz = xyToXYZ(c.x, c.y);
            double K2 = 0, t2 = 0;
            PlanckStrahlungsTemperaturRobertson(K2, t2, &xyz);
            EXPECT_NEAR(K2, K, K * 2e-4) << K << " " << tint;
            EXPECT_NEAR(t2, tint, 0.05) << K << " " << tint;
        }
    }
    // Outside the table: the end lines.
    double K = 0, tint = 0;
    // The lines are spaced in mired, 1e6 / K. The blue end gives 100000 K, which is 10 mired,
    // because a line at 0 mired would have no finite temperature; the red end is 600 mired, or
    // 1666.67 K.
    const XYZCol blue = xyToXYZ(0.20, 0.20), red = xyToXYZ(0.65, 0.33);
    PlanckStrahlungsTemperaturRobertson(K, tint, &blue);
    EXPECT_NEAR(K, 100000.0, 1e-6);
    PlanckStrahlungsTemperaturRobertson(K, tint, &red);
    EXPECT_NEAR(K, 1e6 / 600.0, 1e-6);
}

TEST(ColorTemperature, CombinedConversions)
{
    float K = 6500, x, y, u, v, X, Y, Z, tint;
    // K goes in and the other arguments are filled by reference, so they need no values before the
    // call.
    K2xyuvXYZt(K, x, y, u, v, X, Y, Z, tint);
    EXPECT_NEAR(x, 0.3128f, 1e-6);
    EXPECT_EQ(Y, 100.0f);
    // With Y fixed at 100, X = x / y x 100 = 95.02 and the sum of all three is 100 / y = 303.77.
    // The u and v expected below are the CIE 1976 u' and v'.
    EXPECT_NEAR(X, 0.3128 / 0.3292 * 100, 1e-3);
    EXPECT_NEAR(X + Y + Z, 100 / 0.3292, 1e-2);
    EXPECT_NEAR(u, 4 * X / (X + 15 * Y + 3 * Z), 1e-6);
    EXPECT_NEAR(v, 9 * Y / (X + 15 * Y + 3 * Z), 1e-6);

    // From u', v' back to the same chromaticity and temperature.
    float K2, x2, y2, X2, Y2, Z2, t2;
    uv2KxyXYZt(u, v, K2, x2, y2, X2, Y2, Z2, t2);
    EXPECT_NEAR(x2, x, 1e-5);
    EXPECT_NEAR(y2, y, 1e-5);
    EXPECT_NEAR(K2, 6500.0f, 1.0f);
    EXPECT_NEAR(t2, tint, 0.05f);

    float xs = 0.3128f, ys = 0.3292f, K3, u3, v3, X3, Y3, Z3, t3;
    xy2KuvXYZt(xs, ys, K3, u3, v3, X3, Y3, Z3, t3);
    EXPECT_NEAR(K3, 6500.0f, 1e-2);
    EXPECT_NEAR(u3, u, 1e-6);
    EXPECT_NEAR(t3, tint, 1e-4);

    float K4 = 5000, tint4 = 10, x4, y4, u4, v4, X4, Y4, Z4;
    Kt2xyuvXYZ(K4, tint4, x4, y4, u4, v4, X4, Y4, Z4);
    xyYCol c;
    PlanckStrahlungsXYZTripelRobertson(5000, 10, &c);
    // Exact equality: the combined call has to give the very floats of the direct one, with no
    // second rounding on the way.
    EXPECT_EQ(x4, c.x);
    EXPECT_EQ(y4, c.y);
    EXPECT_NEAR(X4 / (X4 + Y4 + Z4), c.x, 1e-6);

    // No light: u and v are 0, not 0/0.
    float u0 = 1, v0 = 1, K0, x0, y0, X0, Y0, Z0, t0;
    // An assignment yields the variable itself, so both arguments are 0 here despite the 1 they
    // started with. The check asks for finite results, not for particular ones.
    uv2KxyXYZt(u0 = 0, v0 = 0, K0, x0, y0, X0, Y0, Z0, t0);
    EXPECT_TRUE(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(K0));
}

TEST(ColorTemperature, ViewingConditionsEqualColorspacious)
{
    std::vector<PlanckPoint> planck;
    std::vector<ViewingRef> viewing;
    readReference(planck, viewing);
    for (const auto& r : viewing) {
        // The third member of each colour is its luminance. The results land in the global fCC,
        // which the next call overwrites, so they are read before the loop goes on.
        CC_SetWhite({0.3457f, 0.3585f, float(r.Yw)}, {0.3457f, 0.3585f, float(r.Yb)}, 1);
        EXPECT_NEAR(fCC.n, r.n, 1e-6) << r.Yw;
        EXPECT_NEAR(fCC.Nbb, r.Nbb, 2e-6) << r.Yw;
        EXPECT_EQ(fCC.Ncb, fCC.Nbb);
        EXPECT_NEAR(fCC.k, r.k, 1e-7) << r.Yw;
        EXPECT_NEAR(fCC.FL, r.FL, 2e-6) << r.Yw;
        // The adapting luminance is a fifth of the white's: a white of 90 gives 18, as in the
        // fixed set further down.
        EXPECT_NEAR(fCC.LA, r.Yw / 5, 1e-4);
    }
    // Codes 1 to 4 choose a surround. Other codes, here 0 and 9, get the F, c and Nc of code 1 but
    // an FLL of 0.
    struct { short s; float F, c, FLL, Nc; } surrounds[] = {
        {1, 1.0f, 0.69f, 1.0f, 1.0f}, {2, 0.9f, 0.59f, 1.0f, 1.0f}, {3, 0.6f, 0.525f, 1.0f, 0.8f},
        {4, 0.6f, 0.41f, 1.0f, 0.8f}, {0, 1.0f, 0.69f, 0.0f, 1.0f}, {9, 1.0f, 0.69f, 0.0f, 1.0f},
    };
    for (const auto& s : surrounds) {
        CC_SetWhite({0.3457f, 0.3585f, 100}, {0.3457f, 0.3585f, 20}, s.s);
        EXPECT_EQ(fCC.F, s.F);
        EXPECT_EQ(fCC.c, s.c);
        EXPECT_EQ(fCC.FLL, s.FLL);
        EXPECT_EQ(fCC.Nc, s.Nc);
        EXPECT_EQ(fCC.c100, 100.0f);
    }
    CC_Test();
    EXPECT_EQ(fCC.whiteLum, 90.0f);
    EXPECT_EQ(fCC.backLum, 18.0f);
    EXPECT_EQ(fCC.LA, 18.0f);
    // The fixed test set is what CC_SetWhite computes for it.
    const ViewingConditions test = fCC;
    CC_SetWhite({0.4476f, 0.4074f, 90}, {0.4476f, 0.4074f, 18}, 1);
    EXPECT_NEAR(fCC.Nbb, test.Nbb, 1e-6);
    EXPECT_NEAR(fCC.k, test.k, 1e-9);
    EXPECT_NEAR(fCC.FL, test.FL, 1e-7);
}

TEST(ColorTemperature, XYZ2RGBMatrix)
{
    // Each element is one row of the matrix, applied to (X/Y, 1, Z/Y). For (50, 100, 80) the third
    // row gives 0.5 x 0.5 + 2 x 0.8 = 1.85; the uneven third row would show up swapped rows and
    // columns.
    const RGBCol m[3] = {{1, 0, 0}, {0, 1, 0}, {0.5f, 0, 2}};
    float out[3];
    CC_XYZ2RGB({50, 100, 80}, m, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.25f + 1.6f);
    CC_XYZ2RGB({-5, 100, 80}, m, out);  // negative ratio taken as 0
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    CC_XYZ2RGB({5, 0, 8}, m, out);  // no Y: both ratios 0
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    LABCol lab = {1, 2, 3};
    CC_XYZ2Lab({1, 1, 1}, &lab);
    EXPECT_EQ(lab.L, 1.0f);
}
