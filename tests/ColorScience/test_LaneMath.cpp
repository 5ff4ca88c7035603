// The lane arithmetic of fits (LaneMath.h) against the C library and the scalar colour
// differences, at both pack widths, and the widths against each other bit for bit.

#include "LaneMath.h"
#include "Lanes.h"
#include "ColorConversions.h"
#include "DeltaE.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// The widths this processor runs.
std::vector<int> laneWidths()
{
    // Width 2 comes first and is there on every processor; width 4 joins it only where AVX2 is
    // supported. The tests rely on this order when they compare results[0] with results[1], and
    // skip that comparison when one width ran.
    return LanesAvx2Supported() ? std::vector<int>{2, 4} : std::vector<int>{2};
}

// Values spread evenly in the logarithm between lo and hi (both positive), with the ends.
std::vector<double> logSpread(double lo, double hi, int n, std::mt19937_64& rng)
{
    // Drawing the logarithm gives each decade the same share. A plain uniform draw from 1e-320 to
    // 1 would put about 99 % of the values above 0.01 and hardly ever reach the tiny ones.
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    std::vector<double> v{lo, hi};
    for (int i = 0; i < n; ++i) v.push_back(std::exp(u(rng)));
    return v;
}

// The exact ends and the midpoint come first, then n random values. For a range symmetric about 0
// the midpoint is exactly 0, an argument the random draw would practically never hit.
std::vector<double> evenSpread(double lo, double hi, int n, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v{lo, hi, 0.5 * (lo + hi)};
    for (int i = 0; i < n; ++i) v.push_back(u(rng));
    return v;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // The sizes are compared first so that memcmp cannot read past the shorter vector. Comparing
    // bytes tells 0.0 from -0.0 and accepts equal NaN patterns, which == on doubles would not.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(LaneMath, ElementaryFunctionsAgreeWithTheCLibrary)
{
    // The fixed seed makes failures repeatable. The cases below draw from this one generator in
    // turn, so inserting a case changes the inputs of those after it.
    std::mt19937_64 rng(51);
    struct Case
    {
        const char* name;
        LaneFunction f;
        std::vector<double> x;
        double y;  // the second argument where one is taken
        std::function<double(double)> reference;
        double relative, absolute;  // the tolerance: relative * |reference| + absolute
    };
    const std::vector<Case> cases = {
        {"exp", LaneFunction::Exp, evenSpread(-700.0, 700.0, 20000, rng), 0.0, [](double x) { return std::exp(x); },
         1e-15, 0.0},
        {"exp near 0", LaneFunction::Exp, evenSpread(-1e-3, 1e-3, 2000, rng), 0.0, [](double x) { return std::exp(x); },
         1e-15, 0.0},
        {"log", LaneFunction::Log, logSpread(DBL_MIN, DBL_MAX, 20000, rng), 0.0, [](double x) { return std::log(x); },
         1e-15, 0.0},
        {"log near 1", LaneFunction::Log, evenSpread(0.999, 1.001, 2000, rng), 0.0,
         [](double x) { return std::log(x); }, 1e-14, 0.0},
        {"pow, gamma 2.2", LaneFunction::PowUnit, logSpread(1e-320, 1.0, 20000, rng), 2.2,
         [](double x) { return std::pow(x, 2.2); }, 1e-12, 0.0},
        {"pow, gamma 0.45", LaneFunction::PowUnit, logSpread(1e-320, 1.0, 20000, rng), 0.45,
         [](double x) { return std::pow(x, 0.45); }, 1e-12, 0.0},
        {"pow, gamma 7", LaneFunction::PowUnit, logSpread(1e-320, 1.0, 20000, rng), 7.0,
         [](double x) { return std::pow(x, 7.0); }, 1e-12, 0.0},
        {"pow, smallest gamma", LaneFunction::PowUnit, logSpread(1e-300, 1.0, 2000, rng), 1e-6,
         [](double x) { return std::pow(x, 1e-6); }, 1e-12, 0.0},
        {"pow of 0", LaneFunction::PowUnit, {0.0, 0.0, 0.0}, 2.2, [](double) { return 0.0; }, 0.0, 0.0},
        {"sin", LaneFunction::SinSmall, evenSpread(-1.1, 1.1, 20000, rng), 0.0, [](double x) { return std::sin(x); },
         1e-15, 1e-17},
        {"cube root", LaneFunction::CubeRoot, logSpread(1e-37, 1e29, 20000, rng), 0.0,
         [](double x) { return std::cbrt(x); }, 1e-15, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> results;
        for (const int width : laneWidths()) {
            std::vector<double> y(c.x.size(), c.y), out(c.x.size());
            // The counts are not all multiples of the width: evenSpread gives 20003 values here,
            // which leaves 1 over at width 2 and 3 over at width 4, so incomplete packs are
            // covered too.
            LaneMathBatch(c.f, width, c.x.data(), y.data(), out.data(), int(c.x.size()));
            int bad = 0;
            for (size_t k = 0; k < c.x.size() && bad < 5; ++k) {
                const double ref = c.reference(c.x[k]);
                // Where the reference is 0 the relative part vanishes: 1e-320 to the power 2.2
                // underflows to 0 in std::pow, and the lanes must then give 0 as well. After five
                // misses the loop ends, to keep the log readable.
                if (std::fabs(out[k] - ref) > c.relative * std::fabs(ref) + c.absolute)
                    ++bad, ADD_FAILURE() << "width " << width << " x " << c.x[k] << ": " << out[k] << " for " << ref;
            }
            results.push_back(out);
        }
        if (results.size() == 2) {
        EXPECT_TRUE(sameBits(results[0], results[1]));
    }
    }
}

TEST(LaneMath, HueAnglesAgreeWithAtan2)
{
    std::mt19937_64 rng(52);
    std::uniform_real_distribution<double> u(-150.0, 150.0);
    std::vector<double> x, y;
    for (int i = 0; i < 20000; ++i) x.push_back(u(rng)), y.push_back(u(rng));
    // The axes, the diagonals, tiny components and both zeros' signs.
    for (const double a : {1.0, -1.0, 1e-300, -1e-300, 80.0})
        for (const double b : {0.0, -0.0, 1.0, -1.0, 1e-300, 80.0, -80.0}) x.push_back(a), y.push_back(b), x.push_back(b),
                                                                               y.push_back(a);
    std::vector<std::vector<double>> results;
    for (const int width : laneWidths()) {
        std::vector<double> out(x.size());
        // The arguments go in as y, then x, the order of std::atan2. Exchanged, the point x = 1, y
        // = 0 would give 90 degrees instead of 0.
        LaneMathBatch(LaneFunction::Atan2Degrees, width, y.data(), x.data(), out.data(), int(x.size()));
        for (size_t k = 0; k < x.size(); ++k) {
            if (x[k] == 0.0 && y[k] == 0.0) continue;
            double ref = std::atan2(y[k], x[k]) * 57.29577951308232;
            // std::atan2 gives -180 to 180 degrees, while hue runs from 0 to 360: x = 1, y = -1
            // gives -45, which becomes 315.
            if (ref < 0.0) ref += 360.0;
            ASSERT_NEAR(out[k], ref, 1e-12) << "width " << width << " y " << y[k] << " x " << x[k];
            // 360 itself must be allowed. For y = -1e-300 and x = 80 the angle is a tiny negative
            // number, and adding 360 rounds to exactly 360.
            ASSERT_TRUE(out[k] >= 0.0 && out[k] <= 360.0) << out[k];
        }
        results.push_back(out);
    }
    if (results.size() == 2) {
        EXPECT_TRUE(sameBits(results[0], results[1]));
    }
}

TEST(LaneMath, LabFIsLabFFitWithinOneFloatStep)
{
    std::mt19937_64 rng(53);
    std::vector<double> t = evenSpread(-0.1, 1.3, 20000, rng);
    // The threshold and the next double above it check that both functions change branch at the
    // same value.
    for (const double v : {0.0, kLabFEpsilon, std::nextafter(kLabFEpsilon, 1.0), 1.0, 1e31}) t.push_back(v);
    for (const int width : laneWidths()) {
        std::vector<double> out(t.size());
        LaneMathBatch(LaneFunction::LabF, width, t.data(), nullptr, out.data(), int(t.size()));
        int differ = 0;
        for (size_t k = 0; k < t.size(); ++k) {
            const float ref = LabFFit(t[k]);
            ASSERT_EQ(out[k], double(float(out[k])));  // single precision
            // Stepping towards 2 * ref moves away from zero for either sign of ref, so the
            // difference is one float step at ref's own size, about 1.2e-7 for ref = 1.
            ASSERT_LE(std::fabs(out[k] - ref), std::fabs(std::nextafter(ref, 2.0f * ref) - ref)) << t[k];
            // With 20008 values the limit below is 20008 / 1000 = 20, so at most 19 may differ at
            // each width.
            differ += out[k] != ref;
        }
        // Both roots are within a few parts in 1e15: a float step apart only where the root
        // falls on a rounding boundary.
        EXPECT_LT(differ, int(t.size()) / 1000);
    }
}

TEST(LaneMath, Ciede2000AgreesWithTheScalarFunction)
{
    std::mt19937 rng(2000);
    std::uniform_real_distribution<float> Ld(0.0f, 100.0f), ab(-120.0f, 120.0f), small(-3.0f, 3.0f);
    std::vector<LABCol> ref, sample;
    for (int i = 0; i < 40000; ++i) {
        const LABCol p{Ld(rng), ab(rng), ab(rng)};
        // Most pairs close together, as in fits; some far apart, some near neutral, some neutral.
        LABCol q;
        switch (i % 5) {
        case 0: q = {Ld(rng), ab(rng), ab(rng)}; break;
        case 1: q = {p.L + small(rng), small(rng), small(rng)}; break;
        // With a and b exactly 0 this colour has no chroma and therefore no defined hue; the lanes
        // must still agree with the scalar function.
        case 2: q = {p.L, 0.0f, 0.0f}; break;
        default: q = {p.L + small(rng), p.a + small(rng), p.b + small(rng)}; break;
        }
        ref.push_back(p), sample.push_back(q);
        // Each pair is also entered with its colours exchanged, which reverses the sign of the hue
        // difference.
        ref.push_back(q), sample.push_back(p);
    }
    // Blue hues, where the rotation term is largest, and the wrap of the hue circle.
    for (float h = 200.0f; h < 360.0f; h += 0.5f) {
        const double r = h * 3.14159265358979323846 / 180.0;
        ref.push_back({40.0f, float(50 * std::cos(r)), float(50 * std::sin(r))});
        // The sample lies 0.03 radians, about 1.72 degrees, further round. From h = 358.5 on it
        // passes 360 degrees while the reference does not, so the two hues lie on opposite sides
        // of the wrap.
        sample.push_back({41.0f, float(52 * std::cos(r + 0.03)), float(52 * std::sin(r + 0.03))});
    }
    for (const bool unitSL : {false, true}) {
        std::vector<std::vector<float>> results;
        for (const int width : laneWidths()) {
            std::vector<float> out(ref.size());
            DeltaE2000Lanes(width, ref.data(), sample.data(), out.data(), int(ref.size()), unitSL);
            double worst = 0.0;
            for (size_t k = 0; k < ref.size(); ++k) {
                const float scalar = DeltaE2000(ref[k], sample[k], nullptr, unitSL);
                const double d = std::fabs(double(out[k]) - scalar);
                worst = std::max(worst, d);
                // The allowance is 2e-6 for differences up to 1 and grows in proportion above
                // that: 1e-4 for a difference of 50, where a float step is already about 4e-6.
                ASSERT_LE(d, 2e-6 * std::max(1.0f, scalar)) << "width " << width << " pair " << k << ": " << ref[k].L << " "
                    << ref[k].a << " " << ref[k].b << " / " << sample[k].L << " " << sample[k].a << " " << sample[k].b
                    << ": " << out[k] << " for " << scalar;
            }
            EXPECT_LT(worst, 0.001);
            results.push_back(out);
        }
        if (results.size() == 2) {
            // These are floats compared by value, so a NaN at either width fails here.
            EXPECT_EQ(results[0], results[1]);
        }
    }
}
