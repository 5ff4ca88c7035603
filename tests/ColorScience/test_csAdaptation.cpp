// Chromatic adaptation, the Planck radiator, Mori's coefficients and Robertson's correlated
// colour temperature, against published rows, LittleCMS and hand derivations.

#include "csAdaptation.h"
#include "csSpectrum.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace {

// Chromaticity x, y of a CIE 1960 u, v point: x = 3u / (2u - 8v + 4), y = 2v / (2u - 8v + 4).
void uv2XYZ(double u, double v, double XYZ[3])
{
    const double d = 2 * u - 8 * v + 4;
    const double x = 3 * u / d, y = 2 * v / d;
    XYZ[0] = x / y;
    XYZ[1] = 1.0;
    XYZ[2] = (1 - x - y) / y;
}

} // namespace

TEST(csAdaptation, MatricesInvertAndRefuseSingular)
{
    const float I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float v[3] = {0.3f, -2.0f, 7.5f};
    float out[3];
    matvec(I, v, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], v[i]);

    for (const auto* M : {&MBFD, &MvKries, &MCAT02}) {
        float inv[3][3], prod[3][3];
        ASSERT_TRUE(matinv(*M, inv));
        matmul(*M, inv, prod);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(prod[i][j], i == j ? 1.0f : 0.0f, 2e-6);
    }
    const float singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 0}};
    float keep[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    EXPECT_FALSE(matinv(singular, keep));
    for (auto& row : keep)
        for (float x : row)
            EXPECT_EQ(x, 9.0f);
    float copy[3][3];
    matcpy(MBFD, copy);
    EXPECT_EQ(copy[1][2], MBFD[1][2]);
}

TEST(csAdaptation, AdaptationTransforms)
{
    const float d65[3] = {95.047f, 100.0f, 108.883f};
    const float d50[3] = {96.422f, 100.0f, 82.521f};
    const float colour[3] = {41.24f, 21.26f, 1.93f};
    float out[3];

    // No adaptation, or equal whites, return the colour (up to the six-decimal inverses).
    cat02(colour, d65, d50, out, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], colour[i], 2e-4 * 50);
    for (float D : {0.0f, 0.4f, 1.0f}) {
        cat02(colour, d65, d65, out, D);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], colour[i], 1e-2);
    }
    catBradford(colour, d50, d50, out, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], colour[i], 1e-2);

    // Full adaptation maps the source white to the destination white.
    catVonKriesHPE(d65, d65, d50, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], d50[i], 2e-2);
    cat02(d65, d65, d50, out, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], d50[i], 2e-2);

    // Linear Bradford against LittleCMS's Bradford adaptation on a few colours.
    const cmsCIEXYZ src{0.95047, 1.0, 1.08883}, dst{0.96422, 1.0, 0.82521};
    const float samples[][3] = {{41.24f, 21.26f, 1.93f}, {35.76f, 71.52f, 11.92f},
                                {18.05f, 7.22f, 95.05f}, {20.0f, 20.0f, 20.0f}};
    for (const auto& c : samples) {
        catLinearBradford(c, d65, d50, out, 1.0f);
        const cmsCIEXYZ in{c[0] / 100.0, c[1] / 100.0, c[2] / 100.0};
        cmsCIEXYZ ref;
        ASSERT_TRUE(cmsAdaptToIlluminant(&ref, &src, &dst, &in));
        EXPECT_NEAR(out[0], ref.X * 100, 5e-3);
        EXPECT_NEAR(out[1], ref.Y * 100, 5e-3);
        EXPECT_NEAR(out[2], ref.Z * 100, 5e-3);
    }

    float cone[3], back[3];
    xyz2coneLinearBradford(colour, cone);
    cone2xyzLinearBradford(cone, back);
    xyz2coneVonKries(back, cone);
    cone2xyzVonKries(cone, back);
    xyz2coneCAT02(back, cone);
    cone2xyzCAT02(cone, back);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], colour[i], 1e-3);
}

TEST(csAdaptation, UcsAndPlanck)
{
    double U, V, W, X, Y, Z, u, v;
    XYZ2UVW(96.422, 100.0, 82.521, &U, &V, &W);
    UVW2XYZ(U, V, W, &X, &Y, &Z);
    EXPECT_NEAR(X, 96.422, 1e-12);
    EXPECT_NEAR(Y, 100.0, 1e-12);
    EXPECT_NEAR(Z, 82.521, 1e-12);
    UVW2uv(0, 0, 0, &u, &v);
    EXPECT_DOUBLE_EQ(u, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(v, 1.0 / 3.0);

    EXPECT_NEAR(maxExitanceWavelength(5000.0), 579.6, 0.05);
    // The exitance peaks where Wien's law puts it.
    const double peak = maxExitanceWavelength(5000.0);
    EXPECT_GT(spectralRadiantExitancePlanck(5000.0, peak),
              spectralRadiantExitancePlanck(5000.0, peak - 5));
    EXPECT_GT(spectralRadiantExitancePlanck(5000.0, peak),
              spectralRadiantExitancePlanck(5000.0, peak + 5));
    csSpectrum* s = newPlanckSpectrum(3000.0, 36, 380, 10);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->samples()[12], float(spectralRadiantExitancePlanck(3000.0, 500.0)));
    delete s;
    EXPECT_EQ(newPlanckSpectrum(3000.0, 0, 380, 10), nullptr);
}

TEST(csAdaptation, MoriCoefficientsMatchPublishedRows)
{
    struct Row
    {
        double T, u, v, t;
    } rows[] = {
        {5000.0, 0.2114244041, 0.3231158123, -1.018212212},
        {1015.0, 0.444525896, 0.3549254508, 11.67435225},
        {500.0, 0.5888819806, 0.3411004922, 10.04957846},
        {1630.0, 0.0, 0.0, -1172.788184},
        {1620.0, 0.0, 0.0, 846.193513},
    };
    for (const Row& r : rows) {
        double t, u, v;
        coeffMori(r.T, &t, &u, &v);
        if (r.u != 0.0) {
            EXPECT_NEAR(u, r.u, 2e-6) << r.T;
            EXPECT_NEAR(v, r.v, 2e-6) << r.T;
        }
        EXPECT_NEAR(t, r.t, std::fabs(r.t) * (std::fabs(r.t) > 100 ? 0.05 : 1e-3)) << r.T;
    }

    const csRobertsonRow* table = robertsonTable();
    // Row 0, the infinite temperature.
    EXPECT_EQ(table[0].mired, 0.0);
    EXPECT_NEAR(table[0].u, 0.18006, 1e-4);
    EXPECT_NEAR(table[0].v, 0.26352, 1e-4);
    EXPECT_NEAR(table[0].t, -0.24341, 1e-3);
    EXPECT_EQ(robertsonTemperatures()[67], 5000.0);
    EXPECT_NEAR(table[67].mired, 200.0, 1e-9);
    EXPECT_EQ(robertsonTemperatures()[kRobertsonRows - 1], 500.0);
    for (int i = 1; i < kRobertsonRows; ++i)
        EXPECT_GT(table[i].mired, table[i - 1].mired) << i;
}

TEST(csAdaptation, CorrelatedColourTemperatureRoundTrips)
{
    // Points on the Planckian locus give their temperature back.
    for (double T : {1000.0, 2000.0, 2856.0, 4000.0, 5000.0, 6504.0, 10000.0, 20000.0}) {
        double t, u, v, XYZ[3];
        coeffMori(T, &t, &u, &v);
        uv2XYZ(u, v, XYZ);
        EXPECT_NEAR(correlatedColorTempFromXYZ(XYZ[0], XYZ[1], XYZ[2]), T, T * 2e-4) << T;
    }
    // Off the locus along the isotemperature line of 5000 K.
    {
        double t, u, v, XYZ[3];
        coeffMori(5000.0, &t, &u, &v);
        const double s = 0.005 / std::sqrt(1 + t * t);
        uv2XYZ(u + s, v + s * t, XYZ);
        EXPECT_NEAR(correlatedColorTempFromXYZ(XYZ[0], XYZ[1], XYZ[2]), 5000.0, 5.0);
    }
    // A colour exactly on an isotemperature line (here each row's own locus point, where the
    // distance to that row is exactly 0) finds its segment instead of running off the table.
    const csRobertsonRow* table = robertsonTable();
    for (int i = 1; i < kRobertsonRows; ++i)
        EXPECT_NEAR(correlatedColorTempFromUV(table[i].u, table[i].v), 1e6 / table[i].mired,
                    1e-6 * 1e6 / table[i].mired)
            << i;
    // Beyond 500 K the last two rows extrapolate; black still has a temperature.
    double t, u, v, XYZ[3];
    coeffMori(450.0, &t, &u, &v);
    uv2XYZ(u, v, XYZ);
    const double cct = correlatedColorTempFromXYZ(XYZ[0], XYZ[1], XYZ[2]);
    EXPECT_LT(cct, 500.0);
    EXPECT_GT(cct, 400.0);
    EXPECT_TRUE(std::isfinite(correlatedColorTempFromXYZ(0, 0, 0)));
}
