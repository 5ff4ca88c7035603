// Sampled spectra: grids, point evaluation, resampling and arithmetic, checked against hand
// derivations and an independent double-precision triangular filter.

#include "csSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

csSpectrum ramp(uint32_t count, uint32_t start, uint32_t inc, float base = 1.0f, float step = 1.0f)
{
    std::vector<float> v(count);
    for (uint32_t i = 0; i < count; ++i)
        v[i] = base + step * float(i);
    return csSpectrum(v.data(), count, start, inc);
}

void expectGrid(const csSpectrum& s, uint32_t count, uint32_t start, uint32_t inc)
{
    EXPECT_EQ(s.numEntries(), count);
    EXPECT_EQ(s.startWavelength(), start);
    EXPECT_EQ(s.increment(), inc);
}

} // namespace

TEST(csSpectrum, ConstructionRefusesDegenerateGrids)
{
    const float v[3] = {1, 2, 3};
    struct Case
    {
        uint32_t num, start, inc;
        bool valid;
    } cases[] = {
        {3, 380, 10, true},
        {0, 380, 10, false},             // no samples
        {3, 380, 0, false},              // zero increment
        {3, 4294967290u, 10, false},     // last wavelength beyond 32 bits
        {1, 4294967295u, 1, true},       // a single sample at the very end is fine
    };
    for (const Case& c : cases) {
        const csSpectrum s(c.num == 0 ? nullptr : v, c.num, c.start, c.inc);
        EXPECT_EQ(!s.isEmpty(), c.valid) << c.num << " " << c.start << " " << c.inc;
        if (!s.isEmpty())
            continue;
        // An empty spectrum answers every query without reading samples.
        EXPECT_EQ(s.value(500), 0.0f);
        EXPECT_EQ(s.valueNull(500), 0.0f);
        EXPECT_EQ(s.findMinValue(), 0.0f);
        EXPECT_EQ(s.findMaxValue(), 0.0f);
    }
    const csSpectrum zeros(nullptr, 4, 400, 10);
    EXPECT_EQ(zeros.findMaxValue(), 0.0f);
    EXPECT_EQ(zeros.findMinValue(), 0.0f);

    csSpectrum s = ramp(3, 400, 10);
    EXPECT_FALSE(s.resampleSelfAdv(0, 400, 5, 0, 1));
    EXPECT_FALSE(s.resampleSelfAdv(10, 400, 0, 0, 1));
    EXPECT_FALSE(s.resampleDown(0, 400, 20, 0, 1));
    expectGrid(s, 3, 400, 10);
}

TEST(csSpectrum, ValueRampsInterpolatesAndExtends)
{
    // Samples 10, 20, 40, 80 at 400, 410, 420, 430 nm.
    const float v[4] = {10, 20, 40, 80};
    const csSpectrum s(v, 4, 400, 10);
    EXPECT_EQ(s.value(300), 0.0f);
    EXPECT_EQ(s.value(200), 0.0f);
    EXPECT_FLOAT_EQ(s.value(350), 5.0f);  // half-way up the ramp from 300 nm
    EXPECT_FLOAT_EQ(s.value(400), 10.0f);
    EXPECT_FLOAT_EQ(s.value(412), 24.0f); // linear: 0.2 * 40 + 0.8 * 20
    EXPECT_FLOAT_EQ(s.value(430), 80.0f);
    EXPECT_FLOAT_EQ(s.value(900), 80.0f); // constant above the range
    EXPECT_EQ(s.valueNull(350), 0.0f);
    EXPECT_EQ(s.valueNull(431), 0.0f);
    EXPECT_FLOAT_EQ(s.valueNull(412), 24.0f);

    // Midpoints: mean + (-p[t-1] + p[t] + p[t+1] - p[t+2]) / 16, end neighbours replaced by
    // the end sample.
    EXPECT_FLOAT_EQ(s.value(415), 30.0f + (-10 + 20 + 40 - 80) / 16.0f);
    EXPECT_FLOAT_EQ(s.value(405), 15.0f + (20 - 40) / 16.0f);  // t = 0
    EXPECT_FLOAT_EQ(s.value(425), 60.0f + (40 - 20) / 16.0f);  // t = n - 2
    const float two[2] = {10, 20};
    EXPECT_FLOAT_EQ(csSpectrum(two, 2, 400, 10).value(405), 15.0f);
}

TEST(csSpectrum, ResamplingToFinerAndSameGrids)
{
    csSpectrum s = ramp(36, 380, 10, 5.0f, 0.5f);
    const csSpectrum original = s;
    EXPECT_TRUE(s.resampleSelfAdv(36, 380, 10, 0, 1));
    for (uint32_t i = 0; i < 36; ++i)
        EXPECT_EQ(s.samples()[i], original.samples()[i]);

    // 10 nm to 5 nm keeps every old sample exactly at the old wavelengths; a straight line
    // stays straight under the cubic.
    ASSERT_TRUE(s.resampleSelf(71, 380, 5));
    expectGrid(s, 71, 380, 5);
    for (uint32_t i = 0; i < 71; ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(s.samples()[i], original.samples()[i / 2]);
        } else if (i > 1 && i < 69) {
            EXPECT_NEAR(s.samples()[i], 5.0f + 0.25f * float(i), 1e-5);
        }
    }
    // In the last interval the missing right neighbour is replaced by the end sample:
    // mean 22.25 plus (p[t] - p[t-1]) / 16 = 0.5 / 16.
    EXPECT_FLOAT_EQ(s.samples()[69], 22.25f + 0.5f / 16.0f);

    // 400 .. 700 nm onto 380 .. 730 nm: ends repeated with (0, 1), zeros with (0, 0).
    const csSpectrum narrow = ramp(31, 400, 10, 1.0f, 1.0f);
    csSpectrum repeat = narrow, zero = narrow;
    repeat.resampleSelfAdv(36, 380, 10, 0, 1);
    zero.resampleSelfAdv(36, 380, 10, 0, 0);
    for (uint32_t i : {0u, 1u})
        EXPECT_EQ(repeat.samples()[i], 1.0f);
    for (uint32_t i : {33u, 34u, 35u})
        EXPECT_EQ(repeat.samples()[i], 31.0f);
    for (uint32_t i : {0u, 1u, 33u, 34u, 35u})
        EXPECT_EQ(zero.samples()[i], 0.0f);
    EXPECT_EQ(zero.samples()[2], 1.0f);
}

TEST(csSpectrum, TriangularDownsamplingOf1nmData)
{
    // A smooth 1 nm function 360 .. 830 nm against an independent weighted mean of the
    // nineteen samples around each 10 nm wavelength with weights (10 - |d|) / 10.
    std::vector<float> v(471);
    for (int i = 0; i < 471; ++i)
        v[i] = float(std::exp(-0.5 * std::pow((360 + i - 555) / 40.0, 2)) + 0.001 * i);
    csSpectrum s(v.data(), 471, 360, 1);
    ASSERT_TRUE(s.resampleSelf(36, 380, 10));
    expectGrid(s, 36, 380, 10);
    for (int k = 0; k < 36; ++k) {
        const int lambda = 380 + 10 * k;
        double sum = 0, wsum = 0;
        for (int d = -9; d <= 9; ++d) {
            const double w = (10.0 - std::abs(d)) / 10.0;
            sum += w * v[lambda + d - 360];
            wsum += w;
        }
        EXPECT_NEAR(s.samples()[k], sum / wsum, 2e-6) << lambda;
    }
}

TEST(csSpectrum, DownsamplingNearZeroUsesSignedWavelengths)
{
    // New grid wavelengths below the new increment: lambda - inc is negative. With the end
    // values repeated the result is the constant; unsigned arithmetic would wrap and select the
    // upper end or no samples at all.
    csSpectrum s = ramp(20, 5, 1, 7.0f, 0.0f); // 5 .. 24 nm
    s.setEntry(14, 9.0f);                        // 19 nm
    ASSERT_TRUE(s.resampleDown(3, 0, 10, 0, 1));
    expectGrid(s, 3, 0, 10);
    EXPECT_FLOAT_EQ(s.samples()[0], 7.0f);
    // At 10 nm the window 1 .. 19 nm holds samples 5 .. 19 (values 7, and 9 at 19 nm with
    // weight 0.1) plus four copies of the low end at 1 .. 4 nm.
    double sum = 0, wsum = 0;
    for (int l = 1; l <= 19; ++l) {
        const double w = (10.0 - std::abs(l - 10)) / 10.0;
        sum += w * (l == 19 ? 9.0 : 7.0);
        wsum += w;
    }
    EXPECT_NEAR(s.samples()[1], sum / wsum, 1e-5);
}

TEST(csSpectrum, UnionGridArithmeticAndInnerProducts)
{
    const csSpectrum a = ramp(36, 380, 10, 1.0f, 0.0f);  // 380 .. 730 / 10, all 1
    const csSpectrum b = ramp(61, 400, 5, 2.0f, 0.0f);   // 400 .. 700 / 5, all 2
    uint32_t count, start, inc;
    a.combine(b, count, start, inc);
    EXPECT_EQ(start, 380u);
    EXPECT_EQ(inc, 5u);
    EXPECT_EQ(count, 71u);
    csSpectrum sum = a;
    sum += b;
    expectGrid(sum, 71, 380, 5);
    EXPECT_FLOAT_EQ(sum.samples()[0], 3.0f); // b repeats its first sample below 400 nm
    EXPECT_FLOAT_EQ(sum.samples()[70], 3.0f);

    // An end not on the union grid is cut off: 400 .. 707 / 7 and 400 .. 700 / 5.
    const csSpectrum c = ramp(45, 400, 7);
    c.combine(b, count, start, inc);
    EXPECT_EQ(start, 400u);
    EXPECT_EQ(inc, 5u);
    EXPECT_EQ(count, (708u - 400u) / 5u + 1u);

    // Inner product on the 5 nm union grid: 71 wavelengths, a = 1 everywhere (constant above
    // 730 nm), b = 2 everywhere by extension and ramp... b ramps only below 400 nm: value()
    // ramps from 300 nm, so 380 nm gives 2 * 80 / 100 and 385 .. 395 nm likewise.
    double expected = 0.0;
    for (uint32_t l = 380; l <= 730; l += 5)
        expected += 1.0 * (l < 400 ? 2.0 * (l - 300) / 100.0 : 2.0);
    EXPECT_NEAR(innerProduct(a, b), expected, 1e-4);
    EXPECT_NEAR(b.innerProduct(a), expected, 1e-4);
    // Same grid: plain sum of products.
    EXPECT_FLOAT_EQ(a.innerProduct(a), 36.0f);

    // An empty operand leaves the other unchanged.
    csSpectrum d = a;
    d += csSpectrum();
    expectGrid(d, 36, 380, 10);
    csSpectrum e;
    e *= a;
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(innerProduct(csSpectrum(), a), 0.0f);
}

TEST(csSpectrum, ScalarOperatorsInBothOrders)
{
    const float v[3] = {1, 2, 4};
    const csSpectrum s(v, 3, 400, 10);
    const csSpectrum half = s / 2.0f;
    const csSpectrum twice = 2.0f * s;
    const csSpectrum twice2 = s * 2.0f;
    // A number divided by a spectrum divides the number by each sample.
    const csSpectrum reciprocal = 2.0f / s;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(half.samples()[i], v[i] / 2.0f);
        EXPECT_FLOAT_EQ(twice.samples()[i], v[i] * 2.0f);
        EXPECT_FLOAT_EQ(twice2.samples()[i], v[i] * 2.0f);
        EXPECT_FLOAT_EQ(reciprocal.samples()[i], 2.0f / v[i]);
        EXPECT_EQ(s.samples()[i], v[i]); // operand unchanged
    }
    const csSpectrum quotient = s / s;
    EXPECT_FLOAT_EQ(quotient.samples()[2], 1.0f);
    csSpectrum dens = s;
    dens.toDensity();
    EXPECT_NEAR(dens.samples()[2], std::log10(4.0f), 1e-6);
    dens.fromDensity();
    EXPECT_NEAR(dens.samples()[2], 4.0f, 1e-5);
    dens.clipMaxValue(3.0f);
    dens.clipMinValue(1.5f);
    EXPECT_FLOAT_EQ(dens.findMaxValue(), 3.0f);
    EXPECT_FLOAT_EQ(dens.findMinValue(), 1.5f);
    dens.setEntry(3, 100.0f); // out of range: ignored
    EXPECT_FLOAT_EQ(dens.findMaxValue(), 3.0f);
}

TEST(csSpectrum, NewResampleAndSmoothEvaluatePointwise)
{
    const float v[4] = {10, 20, 40, 80};
    const csSpectrum s(v, 4, 400, 10);
    csSpectrum* n = s.newResample(5, 390, 10);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->samples()[0], s.value(390));
    EXPECT_FLOAT_EQ(n->samples()[4], 80.0f);
    delete n;
    EXPECT_EQ(s.newResample(0, 390, 10), nullptr);
    csSpectrum smooth = s;
    ASSERT_TRUE(smooth.resampleSmooth(5, 390, 10));
    EXPECT_EQ(smooth.samples()[0], 0.0f);
    EXPECT_FLOAT_EQ(smooth.samples()[1], 10.0f);
    const csSpectrum copy = s.resampledCopy(7, 400, 5);
    expectGrid(copy, 7, 400, 5);
    expectGrid(s, 4, 400, 10);
}
