// The patch reference colour: construction from XYZ, Lab and spectra, recomputation, text and
// display forms, and the colour differences against published data and LittleCMS.

#include "CIEColor.h"
#include "DeltaE.h"
#include "csContext.h"
#include "csSpectrum.h"
#include "qmrk_ColorimetryIF.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <vector>

namespace {

// Built during static initialisation of this file, whose order relative to the library's
// files is unspecified: the default context must be complete whichever runs first.
const CIEColor gStaticGrey(CIEColor::Lab, 50.0f, 0.0f, 0.0f, nullptr);

CIEColor lab(float L, float a, float b)
{
    return CIEColor(CIEColor::Lab, L, a, b, CIEColor::stdContext_);
}

} // namespace

TEST(CIEColor, DefaultContextAndLabGrey)
{
    ASSERT_NE(CIEColor::stdContext_, nullptr);
    EXPECT_EQ(CIEColor::stdContext_, CIEColor::stdContext());
    EXPECT_EQ(gStaticGrey.context, CIEColor::stdContext_);
    // L* = 50: Y = ((50 + 16) / 116)^3 x 100 = 18.419.
    for (const CIEColor* c : {&gStaticGrey}) {
        EXPECT_NEAR(c->Y, 18.42f, 5e-3);
        EXPECT_NEAR(c->X / c->Y, 0.96422f, 1e-5);
        EXPECT_NEAR(c->Z / c->Y, 0.82521f, 1e-5);
    }
    const CIEColor d;
    EXPECT_EQ(d.colorSpace(), CIEColor::Lab);
    EXPECT_EQ(d.context, CIEColor::stdContext_);
    EXPECT_EQ(d.spectrum, nullptr);
    EXPECT_EQ(d.colorSpaceName(), QString("Lab"));
    EXPECT_EQ(d.spectralStartNM(), -1);
    EXPECT_EQ(d.spectralEndNM(), -1);
    EXPECT_EQ(d.spectralNumValues(), -1);
    EXPECT_EQ(d.spectralDeltaLambda(), -1);
    EXPECT_EQ(d.spectralValue(500), 0.0f);
    EXPECT_EQ(d.spectralValueAtIndex(0), 0.0f);
}

TEST(CIEColor, TextAndDisplayForms)
{
    const CIEColor white(CIEColor::XYZ, 96.422f, 100.0f, 82.521f, nullptr);
    EXPECT_EQ(white.asString(), QString("96.422/100/82.521"));
    EXPECT_EQ(white.colorSpaceName(), QString("XYZ"));
    EXPECT_NEAR(white.L, 100.0f, 1e-4);
    EXPECT_EQ(lab(50.0f, -12.5f, 3.25f).asString(), QString("50/-12.5/3.25"));

    const QColor black = CIEColor(CIEColor::XYZ, 0, 0, 0, nullptr).asQColor();
    EXPECT_EQ(black, QColor(0, 0, 0, 255));
    const QColor w = white.asQColor();
    EXPECT_GE(w.red(), 250);
    EXPECT_GE(w.green(), 250);
    EXPECT_GE(w.blue(), 250);
    EXPECT_EQ(w.alpha(), 255);
    // A saturated red stays red.
    const QColor red = lab(50.0f, 70.0f, 50.0f).asQColor();
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 80);
}

TEST(CIEColor, SpectralColours)
{
    const csContext* ctx = CIEColor::stdContext_;
    const std::vector<double> ones(36, 1.0);
    CIEColor c(ones.data(), 36, 380, 10, ctx);
    EXPECT_EQ(c.colorSpace(), CIEColor::Spectrum);
    EXPECT_EQ(c.colorSpaceName(), QString("Spectrum"));
    EXPECT_NEAR(c.X, ctx->whiteX(), 1e-3);
    EXPECT_NEAR(c.Y, 100.0f, 1e-3);
    EXPECT_NEAR(c.Z, ctx->whiteZ(), 1e-3);
    EXPECT_NEAR(c.L, 100.0f, 1e-3);
    EXPECT_NEAR(c.a, 0.0f, 1e-3);
    EXPECT_NEAR(c.b, 0.0f, 1e-3);
    EXPECT_EQ(c.spectralStartNM(), 380);
    EXPECT_EQ(c.spectralEndNM(), 730);
    EXPECT_EQ(c.spectralNumValues(), 36);
    EXPECT_EQ(c.spectralDeltaLambda(), 10);
    EXPECT_EQ(c.spectralValueAtIndex(35), 1.0f);
    EXPECT_EQ(c.spectralValueAtIndex(36), 0.0f);
    EXPECT_EQ(c.spectralValueAtIndex(-1), 0.0f);

    // The emitter's own white gives scales 1.
    c.setEmissiveWhiteXYZ(ctx->whiteX(), ctx->whiteY(), ctx->whiteZ());
    EXPECT_TRUE(c.emissive());
    EXPECT_FLOAT_EQ(c.scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(c.scaleZ(), 1.0f);
    float X, Y, Z;
    ctx->spectrum2xyz(*c.spectrum, &X, &Y, &Z);
    EXPECT_FLOAT_EQ(c.Y, Y); // emissive: the plain observer sums
    c.setEmissive(false);
    EXPECT_NEAR(c.Y, 100.0f, 1e-3);
    c.setEmissiveWhiteXYZ(0.0, 100.0, 80.0); // a broken measurement changes nothing
    EXPECT_FALSE(c.emissive());
    EXPECT_TRUE(std::isfinite(c.L));
    c.setEmissiveWhiteXYZ(2 * ctx->whiteX(), 2 * ctx->whiteY(), 2 * ctx->whiteZ());
    EXPECT_TRUE(c.emissive());
    EXPECT_FLOAT_EQ(c.scaleY(), 0.5f);
    c.setEmissive(false);

    // A half remission, copies and a new context.
    const QVector<double> half(36, 0.5);
    CIEColor h(half, 380, 10, nullptr);
    EXPECT_NEAR(h.Y, 50.0f, 1e-3);
    CIEColor copy(h);
    ASSERT_NE(copy.spectrum, h.spectrum);
    copy = copy;
    copy.copySpectrum(*c.spectrum);
    EXPECT_NEAR(copy.Y, 100.0f, 1e-3);
    EXPECT_NEAR(h.Y, 50.0f, 1e-3);
    const csContext a(csContext::A, csContext::CIE1931_2);
    copy.setContext(&a);
    EXPECT_NEAR(copy.X, 109.85f, 1e-2);
    copy.setContext(nullptr);
    EXPECT_EQ(copy.context, CIEColor::stdContext_);
    EXPECT_NEAR(copy.X, 96.422f, 1e-2);

    // An XYZ colour keeps its values under a new context.
    CIEColor fixed(CIEColor::XYZ, 20.0f, 30.0f, 40.0f, nullptr);
    const float L0 = fixed.L;
    fixed.setContext(&a);
    EXPECT_EQ(fixed.Y, 30.0f);
    EXPECT_EQ(fixed.L, L0);

    // Spectra from outside data that have no samples or grid are refused.
    const double v[2] = {1, 1};
    for (const CIEColor& bad : {CIEColor(nullptr, 5, 380, 10, nullptr), CIEColor(v, 0, 380, 10, nullptr),
                                CIEColor(v, 2, 380, 0, nullptr), CIEColor(v, 2, -5, 10, nullptr),
                                CIEColor(QVector<double>(), 380, 10, nullptr)}) {
        EXPECT_EQ(bad.spectrum, nullptr);
        EXPECT_EQ(bad.colorSpace(), CIEColor::Lab);
        EXPECT_EQ(bad.spectralNumValues(), -1);
        EXPECT_EQ(bad.context, CIEColor::stdContext_);
    }
}

TEST(CIEColor, ColourDifferences)
{
    // CIEDE2000 test pairs published by Sharma, Wu and Dalal (2005).
    struct Pair
    {
        float L1, a1, b1, L2, a2, b2;
        double de00;
    } pairs[] = {
        {50.0f, 2.6772f, -79.7751f, 50.0f, 0.0f, -82.7485f, 2.0425},
        {50.0f, 0.0f, 0.0f, 50.0f, -1.0f, 2.0f, 2.3669},
        {50.0f, 2.5f, 0.0f, 73.0f, 25.0f, -18.0f, 27.1492},
        {50.0f, 2.5f, 0.0f, 50.0f, 3.1736f, 0.5854f, 1.0},
        {60.2574f, -34.0099f, 36.2677f, 60.4626f, -34.1751f, 39.4387f, 1.2644},
        {22.7233f, 20.0904f, -46.694f, 23.0331f, 14.973f, -42.5619f, 2.0373},
    };
    for (const Pair& p : pairs) {
        const CIEColor a = lab(p.L1, p.a1, p.b1), b = lab(p.L2, p.a2, p.b2);
        EXPECT_NEAR(a.deltaE2000(b), p.de00, 1e-4);
        // The colour library's own CIEDE2000 on the same float records.
        EXPECT_DOUBLE_EQ(a.deltaE2000(b),
                         qmrk_ColorimetryIF::DeltaE2000({p.L1, p.a1, p.b1}, {p.L2, p.a2, p.b2}));
    }

    // The colour core's CIEDE2000 (single precision) on a grid of pairs.
    const float grid[][3] = {{20, -30, 40}, {50, 0, 0}, {50, 60, -10}, {75, -5, -45},
                             {95, 1, 2}, {35, 25, 25}, {62, -70, 5}};
    for (const auto& s1 : grid)
        for (const auto& s2 : grid) {
            LCHCol parts;
            const float core = DeltaE2000(LABCol{s1[0], s1[1], s1[2]}, LABCol{s2[0], s2[1], s2[2]}, &parts);
            EXPECT_NEAR(lab(s1[0], s1[1], s1[2]).deltaE2000(lab(s2[0], s2[1], s2[2])), core,
                        1e-4 * std::max(1.0f, core));
        }

    // CMC (2:1) against LittleCMS, including hues above 180 degrees (b < 0) and L below 16.
    const float samples[][3] = {{50, 20, -30}, {10, -5, -40}, {70, -60, 10}, {35, 40, 45},
                                {90, 2, -3}, {60, -20, -50}};
    for (const auto& s1 : samples)
        for (const auto& s2 : samples) {
            const CIEColor a = lab(s1[0], s1[1], s1[2]), b = lab(s2[0], s2[1], s2[2]);
            const cmsCIELab l1{s1[0], s1[1], s1[2]}, l2{s2[0], s2[1], s2[2]};
            EXPECT_NEAR(a.deltaECMC(b), cmsCMCdeltaE(&l1, &l2, 2.0, 1.0), 1e-6);
            EXPECT_NEAR(a.deltaE(b), cmsDeltaE(&l1, &l2), 1e-6);
        }

    // CIE94: a pure lightness difference is divided by kL SL; the textile form halves it.
    const CIEColor g1 = lab(50, 10, 10), g2 = lab(54, 10, 10);
    EXPECT_NEAR(g1.deltaE94(g2), 4.0, 1e-6);
    EXPECT_NEAR(g1.deltaE94Tex(g2), 2.0, 1e-6);
    // A pure chroma difference: C1 = 10, C2 = 20, Cg = sqrt(200), SC = 1 + 0.045 Cg.
    const CIEColor c1 = lab(50, 10, 0), c2 = lab(50, 20, 0);
    EXPECT_NEAR(c1.deltaE94(c2), 10.0 / (1.0 + 0.045 * std::sqrt(200.0)), 1e-5);

    // DIN99: a colour to itself is 0; the grey axis maps to the grey axis.
    for (const auto& s : samples) {
        const CIEColor c = lab(s[0], s[1], s[2]);
        EXPECT_EQ(c.deltaEDin99(c), 0.0);
    }
    const CIEColor grey = lab(50, 0, 0);
    EXPECT_NEAR(grey.Lab_L99(), 105.51 * std::log(1 + 0.0158 * 50), 1e-4);
    EXPECT_EQ(grey.Lab_C99(), 0.0);
    // DIN99 of a pure lightness pair is the L99 difference.
    EXPECT_NEAR(grey.deltaEDin99(lab(60, 0, 0)), lab(60, 0, 0).Lab_L99() - grey.Lab_L99(), 1e-4);
    // Hue h99 of a colour on the rotated e axis (b = a tan 16 deg gives f = 0) is 360.
    double C99, h99;
    lab(50, 10.0f, float(10.0 * std::tan(16.0 / 180.0 * 3.141592653589793))).Lab_Par99(&C99, &h99);
    EXPECT_NEAR(h99, 360.0, 1e-3);
    EXPECT_NEAR(cosGrad(60.0), 0.5, 1e-12);
    EXPECT_NEAR(sinGrad(30.0), 0.5, 1e-12);
    EXPECT_NEAR(toGrad(toRad(123.0)), 123.0, 1e-12);
    EXPECT_EQ(myMin(2.0, -1.0), -1.0);
}
