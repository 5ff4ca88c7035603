// Cubic splines in one to four dimensions: against SciPy's CubicSpline (data/gen_cubic_splines.py
// wrote the reference table) and against hand-solved cases.

#include "vx_test_log.h"
#include "CubicSplines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SplineCase
{
    int dims = 0;
    bool natural = true;
    std::vector<int> m;
    std::vector<std::vector<float>> axes;
    std::vector<float> values;  // row-major
    std::vector<std::vector<float>> points;  // coordinates then the expected value
};

std::vector<float> readFloats(std::istream& in, size_t n)
{
    std::vector<float> v(n);
    for (float& f : v)
        in >> f;
    return v;
}

std::vector<SplineCase> loadScipyCases()
{
    std::ifstream in(VX_TEST_DATA_DIR "/cubic_splines_scipy.txt");
    std::vector<SplineCase> cases;
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        if (word != "spline")
            break;
        SplineCase c;
        int natural = 0;
        in >> c.dims >> natural;
        c.natural = natural != 0;
        c.m.resize(size_t(c.dims));
        for (int& mi : c.m)
            in >> mi;
        for (int mi : c.m)
            c.axes.push_back(readFloats(in, size_t(mi)));
        const size_t total = std::accumulate(c.m.begin(), c.m.end(), size_t(1),
                                             [](size_t a, int b) { return a * size_t(b); });
        c.values = readFloats(in, total);
        size_t k = 0;
        in >> word >> k;
        for (size_t p = 0; p < k; ++p)
            c.points.push_back(readFloats(in, size_t(c.dims) + 1));
        cases.push_back(c);
    }
    return cases;
}

// Nested row pointers over contiguous storage: rows[i] = base + i * rowLength.
template <typename T>
std::vector<T*> rowsOf(T* base, size_t rowCount, size_t rowLength)
{
    std::vector<T*> rows(rowCount);
    for (size_t i = 0; i < rowCount; ++i)
        rows[i] = base + i * rowLength;
    return rows;
}

}  // namespace

// Every evaluation agrees with SciPy to 1e-5 (relative to values above 1), for the contiguous and
// the nested forms, with natural and clamped ends, inside the knots and beyond them.
TEST(CubicSplines, AgreeWithScipyCubicSpline)
{
    const std::vector<SplineCase> cases = loadScipyCases();
    ASSERT_EQ(cases.size(), 14u);
    int checked = 0;
    for (const SplineCase& c : cases) {
        const float* x1 = c.axes[0].data();
        const float* x2 = c.dims > 1 ? c.axes[1].data() : nullptr;
        const float* x3 = c.dims > 2 ? c.axes[2].data() : nullptr;
        const float* x4 = c.dims > 3 ? c.axes[3].data() : nullptr;
        const int m1 = c.m[0];
        const int m2 = c.dims > 1 ? c.m[1] : 1;
        const int m3 = c.dims > 2 ? c.m[2] : 1;
        const int m4 = c.dims > 3 ? c.m[3] : 1;
        std::vector<float> y2(c.values.size(), -99.0f);
        std::vector<float> y2n(c.values.size(), -99.0f);
        const float* y = c.values.data();
        const size_t last = size_t(c.m.back());
        // Pointer levels for the nested forms, all over the same storage.
        auto yRows = rowsOf(y, c.values.size() / last, last);
        auto y2Rows = rowsOf(y2n.data(), c.values.size() / last, last);

        switch (c.dims) {
        case 1:
            ASSERT_TRUE(spl1init(x1, y, m1, c.natural, y2.data()));
            break;
        case 2:
            ASSERT_TRUE(spl2init(x1, x2, y, m1, m2, c.natural, y2.data()));
            ASSERT_TRUE(spl2init(x1, x2, yRows.data(), m1, m2, c.natural, y2Rows.data()));
            break;
        case 3: {
            ASSERT_TRUE(spl3init(x1, x2, x3, y, m1, m2, m3, c.natural, y2.data()));
            auto yP = rowsOf(yRows.data(), size_t(m1), size_t(m2));
            auto y2P = rowsOf(y2Rows.data(), size_t(m1), size_t(m2));
            ASSERT_TRUE(spl3init(x1, x2, x3, yP.data(), m1, m2, m3, c.natural, y2P.data()));
            break;
        }
        case 4: {
            ASSERT_TRUE(spl4init(x1, x2, x3, x4, y, m1, m2, m3, m4, c.natural, y2.data()));
            auto yP = rowsOf(yRows.data(), size_t(m1 * m2), size_t(m3));
            auto y2P = rowsOf(y2Rows.data(), size_t(m1 * m2), size_t(m3));
            auto yC = rowsOf(yP.data(), size_t(m1), size_t(m2));
            auto y2C = rowsOf(y2P.data(), size_t(m1), size_t(m2));
            ASSERT_TRUE(spl4init(x1, x2, x3, x4, yC.data(), m1, m2, m3, m4, c.natural, y2C.data()));
            break;
        }
        }
        if (c.dims > 1) {
            EXPECT_EQ(y2, y2n) << "nested and contiguous second derivatives differ";
        }

        for (const std::vector<float>& p : c.points) {
            const float expected = p.back();
            float got = NAN;
            float gotNested = NAN;
            switch (c.dims) {
            case 1:
                ASSERT_TRUE(spl1inter(x1, y, y2.data(), m1, p[0], &got));
                gotNested = got;
                break;
            case 2:
                ASSERT_TRUE(spl2inter(x1, x2, y, y2.data(), m1, m2, c.natural, p[0], p[1], &got));
                ASSERT_TRUE(spl2inter(x1, x2, yRows.data(), y2Rows.data(), m1, m2, c.natural, p[0], p[1],
                                      &gotNested));
                break;
            case 3: {
                ASSERT_TRUE(spl3inter(x1, x2, x3, y, y2.data(), m1, m2, m3, c.natural, p[0], p[1], p[2], &got));
                auto yP = rowsOf(yRows.data(), size_t(m1), size_t(m2));
                auto y2P = rowsOf(y2Rows.data(), size_t(m1), size_t(m2));
                std::vector<const float* const*> yPc(yP.begin(), yP.end());
                std::vector<const float* const*> y2Pc(y2P.begin(), y2P.end());
                ASSERT_TRUE(spl3inter(x1, x2, x3, yPc.data(), y2Pc.data(), m1, m2, m3, c.natural, p[0], p[1],
                                      p[2], &gotNested));
                break;
            }
            case 4: {
                ASSERT_TRUE(spl4inter(x1, x2, x3, x4, y, y2.data(), m1, m2, m3, m4, c.natural, p[0], p[1], p[2],
                                      p[3], &got));
                auto yP = rowsOf(yRows.data(), size_t(m1 * m2), size_t(m3));
                auto y2P = rowsOf(y2Rows.data(), size_t(m1 * m2), size_t(m3));
                std::vector<const float* const*> yPc(yP.begin(), yP.end());
                std::vector<const float* const*> y2Pc(y2P.begin(), y2P.end());
                auto yC = rowsOf(yPc.data(), size_t(m1), size_t(m2));
                auto y2C = rowsOf(y2Pc.data(), size_t(m1), size_t(m2));
                ASSERT_TRUE(spl4inter(x1, x2, x3, x4, yC.data(), y2C.data(), m1, m2, m3, m4, c.natural, p[0], p[1],
                                      p[2], p[3], &gotNested));
                break;
            }
            }
            const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected));
            EXPECT_NEAR(got, expected, tolerance) << c.dims << "-d, natural " << c.natural << ", at " << p[0];
            EXPECT_EQ(got, gotNested);
            ++checked;
        }
    }
    EXPECT_GT(checked, 700);
}

// Hand-solved one-dimensional cases.
TEST(CubicSplines, HandSolvedOneDimensional)
{
    // The natural spline interpolates its knots.
    const std::vector<xyPair> lightness = {{0.0f, 0.0f}, {49.80f, 58.82f}, {100.0f, 100.0f}};
    EXPECT_FLOAT_EQ(spline1(lightness, 1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(spline1(lightness, 1.0f, 49.80f), 58.82f);
    EXPECT_FLOAT_EQ(spline1(lightness, 1.0f, 100.0f), 100.0f);
    // yScale multiplies every y before the fit, so it multiplies the value.
    EXPECT_FLOAT_EQ(spline1(lightness, 0.5f, 49.80f), 29.41f);

    // Collinear knots: every u[i] is 0, so y2 is 0 and the natural spline is the line itself,
    // also beyond the ends.
    const std::vector<xyPair> line = {{0.0f, 1.0f}, {1.0f, 3.0f}, {3.0f, 7.0f}};
    for (float v : {-1.0f, 0.5f, 2.0f, 4.0f})
        EXPECT_FLOAT_EQ(spline1(line, 1.0f, v), 1.0f + 2.0f * v);

    // Slope-0 ends through (0, 0) and (1, 1): y2 = (6, -6), so the curve is 3t^2 - 2t^3.
    const float x[2] = {0.0f, 1.0f};
    const float y[2] = {0.0f, 1.0f};
    float y2[2];
    ASSERT_TRUE(spl1init(x, y, 2, false, y2));
    EXPECT_FLOAT_EQ(y2[0], 6.0f);
    EXPECT_FLOAT_EQ(y2[1], -6.0f);
    for (float t : {0.25f, 0.5f, 0.8f}) {
        float out = 0.0f;
        ASSERT_TRUE(spl1inter(x, y, y2, 2, t, &out));
        EXPECT_NEAR(out, 3 * t * t - 2 * t * t * t, 1e-6f);
    }
    // Below x[0] the first interval's cubic goes on: at t = -1, 3 + 2 = 5.
    float below = 0.0f;
    ASSERT_TRUE(spl1inter(x, y, y2, 2, -1.0f, &below));
    EXPECT_NEAR(below, 5.0f, 1e-5f);
}

// Two knots at one x: the evaluation reports it, leaves out unwritten, and the process goes on;
// spline1 still gives a defined value.
TEST(CubicSplines, NonDistinctKnotsAreReportedNotFatal)
{
    const float x[3] = {0.0f, 1.0f, 1.0f};
    const float y[3] = {0.0f, 1.0f, 2.0f};
    float y2[3] = {0.0f, 0.0f, 0.0f};
    float out = -7.0f;
    vxCaptureLog();
    EXPECT_FALSE(spl1inter(x, y, y2, 3, 1.0f, &out));
    EXPECT_EQ(vxCapturedLog(), "bad x[] input values, must be distinct!\n");
    EXPECT_EQ(out, -7.0f);

    const std::vector<xyPair> step = {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 2.0f}};
    vxCaptureLog();
    // At the vertical step the mean of its two values.
    EXPECT_FLOAT_EQ(spline1(step, 1.0f, 1.0f), 1.5f);
    EXPECT_NE(vxCapturedLog().find("must be distinct"), std::string::npos);
    // Away from the step the spline's second derivatives are not finite; the value is the
    // linear one between the knots around v.
    EXPECT_FLOAT_EQ(spline1(step, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(spline1(step, 2.0f, 0.5f), 1.0f);

    // Too few knots: no spline, but defined results.
    float one[1] = {0.0f};
    EXPECT_FALSE(spl1init(one, one, 1, true, y2));
    EXPECT_FALSE(spl1inter(one, one, y2, 1, 0.0f, &out));
    EXPECT_EQ(spline1({{2.0f, 3.0f}}, 2.0f, 9.0f), 6.0f);
    EXPECT_EQ(spline1({}, 1.0f, 9.0f), 0.0f);
}

// On a 2 x 2 grid with natural ends every one-dimensional spline is a line, so the surface is
// bilinear: at (0.25, 0.5) between corner values 0, 1 (row 0) and 2, 5 (row 1):
// row 0 gives 0.5, row 1 gives 3.5, and across: 0.5 + 0.25 * 3 = 1.25.
TEST(CubicSplines, TwoByTwoNaturalGridIsBilinear)
{
    const float x1[2] = {0.0f, 1.0f};
    const float x2[2] = {0.0f, 1.0f};
    const float y[4] = {0.0f, 1.0f, 2.0f, 5.0f};
    float y2[4];
    ASSERT_TRUE(spl2init(x1, x2, y, 2, 2, true, y2));
    float out = 0.0f;
    ASSERT_TRUE(spl2inter(x1, x2, y, y2, 2, 2, true, 0.25f, 0.5f, &out));
    EXPECT_FLOAT_EQ(out, 1.25f);
    // A failure in any row is passed on.
    const float bad[2] = {0.0f, 0.0f};
    vxCaptureLog();
    EXPECT_FALSE(spl2inter(x1, bad, y, y2, 2, 2, true, 0.25f, 0.0f, &out));
    vxCapturedLog();
}
