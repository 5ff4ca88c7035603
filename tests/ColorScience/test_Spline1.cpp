// The one-dimensional spline against hand-solved second derivatives and values.

#include "qmrk_Spline1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST(Spline1, TwoPointsNaturalAndClampedEnds)
{
    qmrk_Spline1 s({{0.0, 0.0}, {1.0, 1.0}});
    EXPECT_EQ(s.apply(0.25, 1.0), 0.25);
    EXPECT_EQ(s.secondDerivative(0), 0.0);
    EXPECT_EQ(s.secondDerivative(1), 0.0);
    // Slope-0 ends: y2 = (6, -6), the cubic 3x^2 - 2x^3: 0.5 at 0.5, 0.15625 at 0.25.
    s.init(false);
    EXPECT_DOUBLE_EQ(s.secondDerivative(0), 6.0);
    EXPECT_DOUBLE_EQ(s.secondDerivative(1), -6.0);
    EXPECT_DOUBLE_EQ(s.apply(0.5, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(s.apply(0.25, 1.0), 0.15625);
    // The clamped ends stay until the points change.
    EXPECT_DOUBLE_EQ(s.x(1), 1.0);
    EXPECT_DOUBLE_EQ(s.apply(0.25, 1.0), 0.15625);
    s.addPoint(2.0, 2.0);
    EXPECT_DOUBLE_EQ(s.apply(0.25, 1.0), 0.25);
}

TEST(Spline1, FlatWhiteIntervalIsExactlyOne)
{
    // Natural ends through (0, .5), (.5, 1), (1, 1): y2 = (0, -3, 0). At 0.25:
    // 0.25 + 0.5 + (-0.375 x -3) x 0.25 / 6 = 0.796875. At 0.75 the cubic alone would give
    // 1.046875; an interval from 1 to 1 stays at 1.
    const qmrk_Spline1 s({{0.0, 0.5}, {0.5, 1.0}, {1.0, 1.0}});
    EXPECT_DOUBLE_EQ(s.secondDerivative(1), -3.0);
    EXPECT_EQ(s.apply(0.25, 1.0), 0.796875);
    EXPECT_EQ(s.apply(0.75, 1.0), 1.0);
    EXPECT_EQ(s.apply(0.75, 2.0), 2.0);
}

TEST(Spline1, FactorExtrapolationAndDegenerateSplines)
{
    const qmrk_Spline1 s({{0.0, 0.0}, {1.0, 1.0}});
    EXPECT_EQ(s.apply(0.5, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(s.apply(1.5, 1.0), 1.5);
    EXPECT_DOUBLE_EQ(s.apply(-0.5, 1.0), -0.5);

    const qmrk_Spline1 none;
    for (double x : {-1.0, 0.0, 0.3, 7.0})
        EXPECT_EQ(none.apply(x, 2.0), x);
    EXPECT_EQ(none.x(0), 0.0);

    qmrk_Spline1 one;
    one.addPoint(0.4, 0.7);
    EXPECT_EQ(one.apply(0.1, 1.0), 0.7);
    EXPECT_EQ(one.x(0), 0.0);
    EXPECT_EQ(one.size(), 1);
}

TEST(Spline1, InterpolatesAndAgreesWithAnIndependentSolve)
{
    // Natural spline through y = x^3 at 0, 1, 2, 3 (h = 1, m0 = m3 = 0). The inner second
    // derivatives solve 4 m1 + m2 = 6 (y0 - 2 y1 + y2) = 36 and m1 + 4 m2 = 6 (y1 - 2 y2 + y3) = 72:
    // m1 = 4.8, m2 = 16.8.
    const qmrk_Spline1 s({{0, 0}, {1, 1}, {2, 8}, {3, 27}});
    EXPECT_NEAR(s.secondDerivative(1), 4.8, 1e-12);
    EXPECT_NEAR(s.secondDerivative(2), 16.8, 1e-12);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.apply(i, 1.0), i * i * i, 1e-6);
    // Halfway in [1, 2]: (1 + 8) / 2 - (4.8 + 16.8) / 16 = 4.5 - 1.35 = 3.15.
    EXPECT_NEAR(s.apply(1.5, 1.0), 3.15, 1e-6);
}

TEST(Spline1, InvertedExchangesTheAxes)
{
    const qmrk_Spline1 s({{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}});
    const qmrk_Spline1 inv = s.inverted();
    ASSERT_EQ(inv.size(), 3);
    EXPECT_EQ(inv.x(1), 0.25);
    EXPECT_EQ(inv.y(1), 0.5);
    // Of points sharing a y the larger x wins.
    const qmrk_Spline1 flat({{0.0, 0.0}, {0.6, 1.0}, {1.0, 1.0}});
    const qmrk_Spline1 flatInv = flat.inverted();
    ASSERT_EQ(flatInv.size(), 2);
    EXPECT_EQ(flatInv.y(1), 1.0);
}

TEST(Spline1, ConcurrentFirstUseGivesOneResult)
{
    const QMap<double, double> points{{0, 0}, {0.2, 0.3}, {0.5, 0.55}, {0.8, 0.9}, {1, 1}};
    const qmrk_Spline1 reference(points);
    for (int round = 0; round < 20; ++round) {
        const qmrk_Spline1 shared(points);
        std::vector<std::thread> threads;
        std::vector<int> mismatches(8, 0);
        for (int k = 0; k < 8; ++k)
            threads.emplace_back([&, k] {
                for (int i = 0; i <= 500; ++i)
                    if (shared.apply(i / 500.0, 1.0) != reference.apply(i / 500.0, 1.0))
                        ++mismatches[k];
            });
        for (auto& t : threads)
            t.join();
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(mismatches[k], 0);
    }
}
