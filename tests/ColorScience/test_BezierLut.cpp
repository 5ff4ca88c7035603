// The Bezier lookup curve: tables against hand derivations, the helpers against each other, and
// the guarded first computation under concurrent readers.

#include "qmrk_BezierLut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

qmrk_BezierLut curve(std::initializer_list<std::pair<double, double>> points)
{
    qmrk_BezierLut lut;
    for (const auto& p : points)
        lut.addPoint(p.first, p.second);
    return lut;
}

} // namespace

TEST(BezierLut, IdentityCurveGivesTheIdentityTable)
{
    const qmrk_BezierLut lut = curve({{0, 0}, {100, 100}});
    const QVector<int> t = lut.table();
    ASSERT_EQ(t.size(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i) << "entry " << i;
}

TEST(BezierLut, HeadAndTailHoldTheEndLevels)
{
    // First point at table position 255 x 10 / 100 = 25.5: entries 0..25 hold 20 % of 255 = 51;
    // the last at 229.5: entries 229..255 hold 80 % of 255 = 204.
    const QVector<int> t = curve({{10, 20}, {90, 80}}).table();
    ASSERT_EQ(t.size(), 256);
    for (int i = 0; i <= 25; ++i)
        EXPECT_EQ(t[i], 51) << i;
    for (int i = 229; i < 256; ++i)
        EXPECT_EQ(t[i], 204) << i;
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(t[i], t[i - 1]) << i;
    // Between the points the straight segment: position 127.5 lies at 50 % -> 127.5.
    EXPECT_NEAR(t[127], 127, 1);
}

TEST(BezierLut, LinearRampWithAndWithoutPower)
{
    qmrk_BezierLut ramp(1, 1.0, 256, 255);
    ramp.addPoint(30, 70);
    ramp.addPoint(60, 10);
    const QVector<int> t = ramp.table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i);
    // The power acts on the integer table only: (i / 255)^2 x 255, rounded.
    qmrk_BezierLut squared(1, 2.0, 256, 255);
    squared.addPoint(0, 0);
    squared.addPoint(100, 100);
    const QVector<int> s = squared.table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(s[i], qRound(std::pow(i / 255.0, 2.0) * 255.0)) << i;
    EXPECT_DOUBLE_EQ(squared.apply(0.5), 0.5);
    // A one-entry ramp holds its start instead of dividing by zero.
    qmrk_BezierLut one(1, 1.0, 1, 255);
    one.addPoint(0, 0);
    one.addPoint(100, 100);
    EXPECT_EQ(one.table(), QVector<int>{0});
}

TEST(BezierLut, FewerThanTwoPointsBuildNothing)
{
    qmrk_BezierLut lut;
    lut.addPoint(50, 50);
    EXPECT_TRUE(lut.table().isEmpty());
    EXPECT_EQ(lut.apply(0.5), 0.0);
    EXPECT_EQ(lut.x(0), 0.0);
    EXPECT_EQ(lut.y(0), 0.0);
    lut.addPoint(100, 100);
    EXPECT_EQ(lut.x(0), 50.0);
    EXPECT_EQ(lut.y(1), 100.0);
    EXPECT_EQ(lut.x(2), 0.0);
    EXPECT_EQ(lut.table().size(), 256);
}

TEST(BezierLut, ApplyInterpolatesTheUnclampedTableAndClampsItsInput)
{
    qmrk_BezierLut lut = curve({{0, 0}, {100, 100}});
    const QVector<int> t = lut.table();
    EXPECT_DOUBLE_EQ(lut.apply(0.0), t[0] / 255.0);
    EXPECT_DOUBLE_EQ(lut.apply(1.0), 1.0);
    EXPECT_DOUBLE_EQ(lut.apply(-3.0), lut.apply(0.0));
    EXPECT_DOUBLE_EQ(lut.apply(7.0), lut.apply(1.0));
    EXPECT_DOUBLE_EQ(lut.apply(std::nan("")), lut.apply(0.0));
    EXPECT_NEAR(lut.apply(0.5), 0.5, 0.5 / 255.0);
    // Points above 100 % reach beyond the maximum in the value table: apply is not clamped, the
    // integer table is.
    qmrk_BezierLut over = curve({{0, 0}, {100, 120}});
    EXPECT_NEAR(over.apply(1.0), 1.2, 1e-12);
    EXPECT_EQ(over.table().last(), 255);
    // A maximum of 0 cannot scale anything.
    qmrk_BezierLut zero(0, 1.0, 256, 0);
    zero.addPoint(0, 0);
    zero.addPoint(100, 100);
    EXPECT_EQ(zero.apply(0.5), 0.0);
}

TEST(BezierLut, SettingsDropTheTablesOnlyWhenTheyChange)
{
    qmrk_BezierLut lut = curve({{0, 0}, {100, 100}});
    lut.setTableLength(256);
    EXPECT_EQ(lut.table().size(), 256);
    lut.setTableLength(1024);
    lut.setMaxTableValue(65535);
    const QVector<int> t = lut.table();
    ASSERT_EQ(t.size(), 1024);
    EXPECT_EQ(t.first(), 0);
    EXPECT_EQ(t.last(), 65535);
    // A 16-bit identity stays within one part in 1000 of the straight line.
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(t[i], i * 65535.0 / 1023.0, 65.0) << i;
    lut.removePoint(100);
    EXPECT_TRUE(lut.table().isEmpty());
    lut.fill({{0, 100}, {100, 0}});
    EXPECT_EQ(lut.table().first(), 65535);
    EXPECT_EQ(lut.size(), 2);
    lut.clear();
    EXPECT_TRUE(lut.isEmpty());
    // Copies carry the computed tables.
    const qmrk_BezierLut a = curve({{0, 10}, {50, 60}, {100, 90}});
    a.compute();
    const qmrk_BezierLut b = a;
    EXPECT_EQ(a.table(), b.table());
}

TEST(BezierLut, BezierHelpers)
{
    const double xs[4] = {0, 10, 30, 40};
    const double ys[4] = {5, -5, 20, 0};
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        double x4, y4, xn, yn;
        qmrk_BezierLut::BezFunc4(t, xs, ys, &x4, &y4);
        ASSERT_TRUE(qmrk_BezierLut::BezFunc(4, t, xs, ys, &xn, &yn));
        EXPECT_NEAR(x4, xn, 1e-12);
        EXPECT_NEAR(y4, yn, 1e-12);
    }
    EXPECT_EQ(qmrk_BezierLut::Factorial(0), 1);
    EXPECT_EQ(qmrk_BezierLut::Factorial(-2), 1);
    EXPECT_EQ(qmrk_BezierLut::Factorial(12), 479001600);
    EXPECT_EQ(qmrk_BezierLut::Factorial(13), 0);
    // 13 points: degree 12, the largest the factorials serve. The curve starts at the first and
    // ends at the last point, and its weights sum to 1 (a constant stays constant).
    double px[14], py[14];
    for (int i = 0; i < 14; ++i) {
        px[i] = i;
        py[i] = 3.0;
    }
    double x, y;
    ASSERT_TRUE(qmrk_BezierLut::BezFunc(13, 1.0, px, py, &x, &y));
    EXPECT_NEAR(x, 12.0, 1e-9);
    ASSERT_TRUE(qmrk_BezierLut::BezFunc(13, 0.37, px, py, &x, &y));
    EXPECT_NEAR(y, 3.0, 1e-9);
    EXPECT_FALSE(qmrk_BezierLut::BezFunc(14, 0.5, px, py, &x, &y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_TRUE(qmrk_BezierLut::BezFunc(0, 0.5, px, py, &x, &y));
    EXPECT_EQ(x, 0.0);
}

TEST(BezierLut, ConcurrentFirstUseBuildsOneTable)
{
    const qmrk_BezierLut reference = curve({{0, 0}, {25, 40}, {70, 80}, {100, 100}});
    std::vector<double> expected;
    for (int i = 0; i <= 1000; ++i)
        expected.push_back(reference.apply(i / 1000.0));

    for (int round = 0; round < 20; ++round) {
        const qmrk_BezierLut shared = curve({{0, 0}, {25, 40}, {70, 80}, {100, 100}});
        std::vector<std::thread> threads;
        std::vector<int> mismatches(8, 0);
        for (int k = 0; k < 8; ++k)
            threads.emplace_back([&, k] {
                for (int i = 0; i <= 1000; ++i)
                    if (shared.apply(i / 1000.0) != expected[i])
                        ++mismatches[k];
                if (shared.table() != reference.table())
                    ++mismatches[k];
            });
        for (auto& t : threads)
            t.join();
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(mismatches[k], 0) << "round " << round << " thread " << k;
    }
}
