// Grey curves from neutral patches and the power-law fit.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

#include "vx_test_log.h"
#include "GreyCurves.h"
#include "PreparationTestSets.h"
#include "platform/PrivateTempFolder.h"

namespace {

struct CurvePair
{
    short status1 = 0, status2 = 0;
    Curves first{256, &status1};
    Curves second{256, &status2};
};

// A "CMY " set of neutral patches C = M = Y = x with L* = y.
std::unique_ptr<CollectData> cmyGrey(const std::vector<std::pair<float, float>>& points)
{
    std::vector<TestPatch> patches;
    for (const auto& p : points)
        patches.push_back({"GB", {p.first, p.first, p.first}, {p.second, 0, 0}});
    return makeSet(kPDSigCMY, 3, kPDSigLab, patches);
}

int lineCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count('\n'));
}

}  // namespace

TEST(GreyCurves, ScanTakesPatchesWithinTheLimit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto dev = makeSet(kPDSigCMY, 3, kPDSigNone,
                       {{"A", {0, 0, 0}, {}}, {"B", {10, 10, 10}, {}}, {"C", {20, 20, 20}, {}}, {"D", {30, 30, 30}, {}}});
    auto ref = makeSet(kPDSigLab, 0, kPDSigNone,
                       {{"", {}, {90, -2.0f, 2.0f}}, {"", {}, {80, 2.01f, 0}}, {"", {}, {70, nan, 0}}, {"", {}, {60, 0, -1}}});
    auto out = std::make_unique<CollectData>();
    CollectData* o = out.get();
    ASSERT_EQ(ExtractGrayScanData(dev.get(), ref.get(), &o, 2.0f), 0);
    ASSERT_EQ(o->count, 2);
    EXPECT_STREQ(o->colors[0].control, "A");
    EXPECT_STREQ(o->colors[1].control, "D");
    EXPECT_FLOAT_EQ(o->colors[1].device[0], 255.0f - 2.55f * 30.0f);  // CMY to the 0..255 scale
    EXPECT_EQ(o->colors[1].sampleId, 1);

    auto shorter = makeSet(kPDSigLab, 0, kPDSigNone, {{"", {}, {90, 0, 0}}});
    EXPECT_EQ(ExtractGrayScanData(dev.get(), shorter.get(), &o, 2.0f), kPDCountsDifferErr);
}

// Light-to-dark RGB greys 255, 127.5, 51 and 0 with the first-point option: visited from the
// dark end, the black patch's x of 0 repeats the added (0, 0) and is dropped; x = R / 2.55
// gives 20, 50 and 100.
TEST(GreyCurves, ControlPointsAtNeutralPatches)
{
    auto set = makeSet(kPDSigRGB, 3, kPDSigLab,
                       {{"GB", {255, 255, 255}, {100, 0, 0}}, {"GB", {127.5f, 127.5f, 127.5f}, {60, 0, 0}},
                        {"GB", {51, 51, 51}, {30, 0, 0}}, {"N", {51, 40, 51}, {33, 0, 0}},
                        {"GB", {0, 0, 0}, {5, 0, 0}}});
    CurvePair c;
    ASSERT_EQ(ExtractGrayCurves(set.get(), &c.first, &c.second, true), 0);
    ASSERT_EQ(c.first.controlCount, 4);
    const float x[] = {0, 20, 50, 100};
    const float y[] = {0, 30, 60, 100};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(c.first.controlX[k], x[k]);
        EXPECT_FLOAT_EQ(c.first.controlY[k], y[k]);
        // The second curve has the axes exchanged.
        EXPECT_FLOAT_EQ(c.second.controlX[k], y[k]);
        EXPECT_FLOAT_EQ(c.second.controlY[k], x[k]);
    }
    // ... and the first's 16-bit table in reverse.
    for (int i = 0; i < 256; i += 17)
        EXPECT_EQ(c.second.table16[255 - i], c.first.table16[i]);

    // 51 / 2.55 is exactly 20 in double, so a second R = 51 repeats the x before it; 100 / 2.55
    // is not a float, so the widened stored x differs from the new one and both are kept.
    struct Case
    {
        float r;
        int points;
    } cases[] = {{51.0f, 1}, {100.0f, 2}};
    for (const Case& k : cases) {
        auto pair = makeSet(kPDSigRGB, 3, kPDSigLab, {{"GB", {k.r, k.r, k.r}, {40, 0, 0}}, {"GB", {k.r, k.r, k.r}, {41, 0, 0}}});
        CurvePair p;
        ExtractGrayCurves(pair.get(), &p.first, &p.second, false);
        EXPECT_EQ(p.first.controlCount, k.points) << k.r;
    }
}

// More neutral points than a curve holds: thinned to 101, keeping the first and the last.
TEST(GreyCurves, NeverMoreControlPointsThanTheCurveHolds)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < 150; ++k)
        points.push_back({float(k) * 100.0f / 149.0f, float(k) * 100.0f / 149.0f});
    auto set = cmyGrey(points);
    CurvePair c;
    ASSERT_EQ(ExtractGrayCurves(set.get(), &c.first, &c.second, false), 0);
    EXPECT_EQ(c.first.controlCount, Curves::cMaxControls);
    EXPECT_EQ(c.first.controlX[0], 0.0f);
    EXPECT_FLOAT_EQ(c.first.controlX[100], 100.0f);
    for (int k = 1; k <= 100; ++k)
        EXPECT_GT(c.first.controlX[k], c.first.controlX[k - 1]);
}

// Points exactly on y = 10 x^0.5 (x = 4, 16, 25, 64, 100 give y = 20, 40, 50, 80, 100): ln y =
// ln 10 + 0.5 ln x holds for every point, so any weighting gives a = 10 and b = 0.5. Five points
// make five controls at x = 0, 25, 50, 75, 100 with y = 10 sqrt(x).
TEST(GreyCurves, FitOfAPowerLaw)
{
    auto set = cmyGrey({{4, 20}, {16, 40}, {25, 50}, {64, 80}, {100, 100}});
    CurvePair c;
    double fit[2] = {};
    vxCaptureLog();
    ASSERT_EQ(FitGrayCurves(set.get(), &c.first, &c.second, fit), 0);
    EXPECT_EQ(vxCapturedLog(), "linReg: y =  10.000 * x ^   0.500\n");
    EXPECT_NEAR(fit[0], 10.0, 1e-5);
    EXPECT_NEAR(fit[1], 0.5, 1e-6);
    ASSERT_EQ(c.first.controlCount, 5);
    for (int k = 0; k < 5; ++k) {
        const float x = 25.0f * k;
        EXPECT_FLOAT_EQ(c.first.controlX[k], x);
        EXPECT_NEAR(c.first.controlY[k], 10.0f * std::sqrt(x), 1e-3f);
        EXPECT_NEAR(c.second.controlX[k], 10.0f * std::sqrt(x), 1e-3f);
    }

    // The points went to the private working folder, one line each, never to the shared /tmp.
    const QString log = GrayFitLogPath();
    EXPECT_NE(log, "/tmp/logGray.txt");
    EXPECT_TRUE(log.startsWith(vx_platform::privateTempFolder() + "/tmpvexa/")) << log.toStdString();
    EXPECT_EQ(lineCount(log), 5);
}

TEST(GreyCurves, FitFailuresLeaveTheCurvesAlone)
{
    CurvePair c;
    const int16_t before = c.first.controlCount;  // the identity curve of a new Curves
    // One point: no spread in ln x.
    auto one = cmyGrey({{50, 70}});
    vxCaptureLog();
    EXPECT_EQ(FitGrayCurves(one.get(), &c.first, &c.second), kGrayFitNoSpreadErr);
    // No neutral point: -1 and an emptied log.
    auto none = makeSet(kPDSigCMY, 3, kPDSigLab, {{"N", {10, 20, 30}, {50, 0, 0}}});
    EXPECT_EQ(FitGrayCurves(none.get(), &c.first, &c.second), kGrayFitNoPointErr);
    EXPECT_EQ(lineCount(GrayFitLogPath()), 0);
    // Only a point at x = 0: nothing to weigh.
    auto zero = cmyGrey({{0, 0}});
    EXPECT_EQ(FitGrayCurves(zero.get(), &c.first, &c.second), kGrayFitNoPointErr);
    vxCapturedLog();
    EXPECT_EQ(c.first.controlCount, before);
    EXPECT_EQ(c.second.controlCount, before);
}

// 150 usable points: 150 log lines and 101 controls at x = 0, 1, ..., 100.
TEST(GreyCurves, FitSamplesAtMost101Controls)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 1; k <= 150; ++k) {
        const float x = float(k) * 100.0f / 150.0f;
        points.push_back({x, 10.0f * std::sqrt(x)});
    }
    auto set = cmyGrey(points);
    CurvePair c;
    vxCaptureLog();
    ASSERT_EQ(FitGrayCurves(set.get(), &c.first, &c.second), 0);
    vxCapturedLog();
    EXPECT_EQ(lineCount(GrayFitLogPath()), 150);
    ASSERT_EQ(c.first.controlCount, 101);
    for (int k = 0; k <= 100; k += 10)
        EXPECT_FLOAT_EQ(c.first.controlX[k], float(k));
}
