// The tone curve: sampled tables, power law, Bezier form, copy, invert and flip.

#include "Curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

TEST(Curves, IdentityAndPowerLaw)
{
    short st = 1;
    Curves id(256, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(id.gamma, -1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(id.table16[i], i) << i;
    // Entry 0 is the mean of the curve's samples that fall on it (positions 0 to 0.5).
    EXPECT_NEAR(id.tableFloat[0], 0.0f, 0.5f);
    EXPECT_NEAR(id.tableFloat[128], 128.0f, 0.05f);

    // Type 1: the float table is the ramp, the 16-bit table (i/255)^2.2 * 255 rounded.
    Curves g(1, 2.2f, 256, &st);
    ASSERT_EQ(st, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_FLOAT_EQ(g.tableFloat[i], float(i) / 255.0f * 255.0f);
        EXPECT_EQ(g.table16[i], int(std::pow(i / 255.0, 2.2) * 255.0 + 0.5)) << i;
    }
    // A 16-bit ramp with its own maximum.
    Curves big(1, 1.0f, 4096, 65535, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(big.table16[4095], 65535);
    EXPECT_EQ(big.table16[2048], int(2048.0 / 4095.0 * 65535.0 + 0.5));
}

TEST(Curves, HeadTailAndSingleControlPoint)
{
    short st;
    Curves c(256, &st);
    const float x[2] = {10, 90}, y[2] = {20, 80};
    c.mControls(x, y, 2);
    // P(0) = 255 * 10 / 100 = 25.5 -> the head covers 0..25 at trunc(20) * 2.55 = 51;
    // P(1) = 229.5 -> the tail covers 229..255 at 80 * 2.55 = 204.
    for (int i = 0; i <= 25; ++i)
        EXPECT_EQ(c.table16[i], 51) << i;
    for (int i = 229; i < 256; ++i)
        EXPECT_EQ(c.table16[i], 204) << i;
    // In between the curve rises monotonically through the middle.
    for (int i = 26; i < 229; ++i)
        ASSERT_GE(c.table16[i], c.table16[i - 1]) << i;
    EXPECT_NEAR(c.table16[128], 127.5, 1.0);

    const float x1[1] = {50}, y1[1] = {50};
    c.mControls(x1, y1, 1);
    EXPECT_FLOAT_EQ(c.tableFloat[0], 127.5f);
    EXPECT_EQ(c.tableFloat[200], -999999.0f);
    EXPECT_EQ(c.table16[200], 0);

    // More control points than the record holds are cut at 101, never written past it.
    std::vector<float> many(500, 50.0f);
    c.mControls(many.data(), many.data(), 500);
    EXPECT_EQ(c.controlCount, Curves::cMaxControls);
}

TEST(Curves, InterpolateAtItsEdges)
{
    short st;
    Curves c(4, &st);
    for (int i = 0; i < 4; ++i)
        c.tableFloat[i] = 10.0f * i;
    EXPECT_FLOAT_EQ(c.mInterpolate(2.5f), 25.0f);
    EXPECT_FLOAT_EQ(c.mInterpolate(3.0f), 30.0f);
    EXPECT_FLOAT_EQ(c.mInterpolate(10.0f), 30.0f);
    EXPECT_FLOAT_EQ(c.mInterpolate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.mInterpolate(-3.0f), 0.0f);
}

TEST(Curves, GammaOfZeroEntriesStaysFinite)
{
    short st;
    // Type 2 with gamma -1 takes Thigh^2 / v: near 0 it saturates the 16-bit range, and an
    // entry of exactly 0 (inf, undefined as an integer) saturates the same way.
    Curves c(2, -1.0f, 256, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(c.table16[0], 65535);
    EXPECT_EQ(c.table16[255], 255);
    EXPECT_EQ(c.table16[128], int(255.0 * 255.0 / c.tableFloat[128] + 0.5));
    const float x[2] = {10, 100}, y[2] = {0, 100};
    c.mControls(x, y, 2);  // the head (entries 0..25) is exactly 0
    ASSERT_EQ(c.tableFloat[3], 0.0f);
    EXPECT_EQ(c.table16[3], 65535);
    // A curve whose table high is 0 has no base for the power.
    Curves flat(1, 2.2f, 16, 0, &st);
    ASSERT_EQ(st, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(flat.table16[i], 0);
    // No table at all is refused, not allocated.
    Curves none(0, &st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(none.mInterpolate(1.0f), 0.0f);
}

TEST(Curves, BezierThroughManyControlPoints)
{
    // 60 equally spaced points on the identity: the Bezier curve of degree 59 is the straight
    // line bx = 100 t, by = 100 t (64-bit factorials would have overflowed at 21 points). Each
    // entry keeps the last sample that falls on it, so it lies within one step of the identity.
    short st;
    Curves c(256, &st);
    std::vector<float> x(60);
    for (int k = 0; k < 60; ++k)
        x[k] = 100.0f * k / 59.0f;
    c.mControls(x.data(), x.data(), 60);
    c.mCompute(true);
    EXPECT_EQ(c.gamma, -1.0f);
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(std::isfinite(c.tableFloat[i])) << i;
        EXPECT_NEAR(c.table16[i], i, 1.01) << i;
    }
}

TEST(Curves, CopyInvertAndFlip)
{
    short st;
    Curves src(256, &st);
    Curves other(1, 1.0f, 256, 1000, &st);
    ASSERT_EQ(src.mCopy(&other), 0);
    EXPECT_EQ(other.tableHigh, 1000.0f);  // the destination keeps its table high
    EXPECT_EQ(other.table16[200], 200);

    // A shorter destination gets tables of the source's length instead of an overrun.
    Curves small(16, &st);
    ASSERT_EQ(src.mCopy(&small), 0);
    EXPECT_EQ(small.length, 256);
    EXPECT_EQ(small.table16[255], 255);

    // Invert: control x and y swap, 16-bit entries become table high - v.
    const float x[3] = {0, 30, 100}, y[3] = {0, 60, 100};
    src.mControls(x, y, 3);
    Curves inv(256, &st);
    Curves* s[1] = {&src};
    Curves* d[1] = {&inv};
    InvertCurves(s, d, 1);
    EXPECT_EQ(inv.controlX[1], 60.0f);
    EXPECT_EQ(inv.controlY[1], 30.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(inv.table16[i], 255 - src.table16[i]);

    // Flip of the identity is the identity, control points in the same places.
    Curves id(256, &st);
    Curves* f[1] = {&id};
    ASSERT_EQ(FlipCurves(f, 1), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(id.table16[i], i);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(id.controlX[k], 25.0f * k);
        EXPECT_FLOAT_EQ(id.controlY[k], 25.0f * k);
    }
    // Tables longer than 65536 entries are flipped whole.
    Curves huge(1, 1.0f, 70000, 65535, &st);
    ASSERT_EQ(st, 0);
    const uint16_t last = huge.table16[69999];
    Curves* h[1] = {&huge};
    ASSERT_EQ(FlipCurves(h, 1), 0);
    EXPECT_EQ(huge.table16[0], 65535 - last);
    EXPECT_EQ(huge.table16[69999], 65535);
}

// A few entries evaluated on their own equal the entries of the whole table: the knots of the
// spectral refinement (evenly spread, 0 to 125 including spikes and flats) and some curves
// that have to be built whole (descending or repeated x, few entries).
TEST(Curves, SingleEntriesEqualTheWholeTable)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    struct Case
    {
        int n;
        long length;
        int shape;  // 0 random, 1 flat with a spike, 2 evenly spread x descending
    };
    const Case cases[] = {{2, 65536, 0}, {3, 65536, 0}, {16, 65536, 0}, {16, 65536, 1},
                          {31, 65536, 0}, {60, 65536, 0}, {36, 65536, 1}, {8, 4096, 0},
                          {5, 256, 0}, {6, 65536, 2}, {1, 65536, 0}};
    for (const Case& c : cases) {
        float x[Curves::cMaxControls], y[Curves::cMaxControls];
        for (int k = 0; k < c.n; ++k) {
            x[k] = c.n > 1 ? float(k * 100.0 / (c.n - 1)) : 50.0f;
            y[k] = float(next() * 125.0);
            if (c.shape == 1)
                y[k] = k == c.n / 2 ? 120.0f : 10.0f;
        }
        if (c.shape == 2)
            std::reverse(x, x + c.n);
        short status = 0;
        Curves whole(c.length, &status);
        ASSERT_EQ(status, 0);
        whole.mControls(x, y, short(c.n));

        std::vector<long> at;
        for (int k = 0; k + 1 < c.n; ++k)
            at.push_back((long((c.length - 1.0) * k / (c.n - 1))
                          + long((c.length - 1.0) * (k + 1) / (c.n - 1))) / 2);
        for (int i = 0; i < 40; ++i)
            at.push_back(long(next() * (c.length - 1)));
        at.push_back(0);
        at.push_back(c.length - 1);
        std::vector<uint16_t> got(at.size());
        ASSERT_EQ(Curves::mControlEntries16(x, y, short(c.n), c.length, at.data(), got.data(),
                                            int(at.size())),
                  0);
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_EQ(got[i], whole.table16[at[i]])
                << "n " << c.n << " length " << c.length << " entry " << at[i];
    }
}
