// Weighted value statistics against NumPy, and the QA report record.
#include "vx_ReportRecord.h"
#include "vx_Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

struct ReferenceSet
{
    std::vector<std::pair<double, int>> entries;
    std::vector<std::pair<double, double>> quantiles;
};

const ReferenceSet kReference[] = {
#include "data/statistics_reference.inc"
};

} // namespace

TEST(Statistics, QuantilesMatchNumpyAveragedInvertedCdf)
{
    for (const ReferenceSet& set : kReference) {
        vx_Statistics s;
        for (const auto& [value, weight] : set.entries)
            s.add(value, weight);
        for (const auto& [q, expected] : set.quantiles)
            EXPECT_NEAR(s.quantile(q), expected, 1e-12) << "q " << q << " first " << set.entries.front().first;
    }
}

TEST(Statistics, PublishedCases)
{
    vx_Statistics four;
    for (double v : {1.0, 2.0, 3.0, 4.0})
        four.add(v, 1);
    EXPECT_DOUBLE_EQ(four.median(), 2.5);
    EXPECT_DOUBLE_EQ(four.quantile(0.9), 4.0);

    vx_Statistics five;
    for (double v : {5.0, 4.0, 3.0, 2.0, 1.0})
        five.add(v, 1);
    EXPECT_DOUBLE_EQ(five.median(), 3.0);

    vx_Statistics weighted;
    weighted.add(2.0, 3);
    weighted.add(10.0, 1);
    EXPECT_DOUBLE_EQ(weighted.median(), 2.0);
    EXPECT_DOUBLE_EQ(weighted.quantile(0.9), 10.0);
    EXPECT_DOUBLE_EQ(weighted.average(), 4.0);
    EXPECT_EQ(weighted.count(), 4);
    EXPECT_DOUBLE_EQ(weighted.minimum(), 2.0);
    EXPECT_DOUBLE_EQ(weighted.maximum(), 10.0);

    // q outside 0..1 answers as at the nearer end; NaN as at 1.
    EXPECT_DOUBLE_EQ(weighted.quantile(-1.0), weighted.quantile(0.0));
    EXPECT_DOUBLE_EQ(weighted.quantile(7.0), weighted.quantile(1.0));
    EXPECT_DOUBLE_EQ(weighted.quantile(std::nan("")), 10.0);
}

TEST(Statistics, RepeatsEmptinessMergesAndNaN)
{
    vx_Statistics empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.count(), 0);
    for (double r : {empty.minimum(), empty.maximum(), empty.average(), empty.median(), empty.quantile(0.3)})
        EXPECT_EQ(r, 0.0);

    vx_Statistics twice;
    twice.add(3.5, 1);
    twice.add(3.5, 1);
    EXPECT_EQ(twice.count(), 2);
    EXPECT_DOUBLE_EQ(twice.average(), 3.5);
    EXPECT_DOUBLE_EQ(twice.minimum(), 3.5);
    EXPECT_DOUBLE_EQ(twice.maximum(), 3.5);

    vx_Statistics other;
    other.add(3.5, 2);
    other.add(1.0, 1);
    twice.add(other);
    EXPECT_EQ(twice.count(), 5);
    EXPECT_DOUBLE_EQ(twice.median(), 3.5);
    EXPECT_DOUBLE_EQ(twice.average(), (3.5 * 4 + 1.0) / 5);

    twice.add(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_EQ(twice.count(), 5);
    EXPECT_FALSE(std::isnan(twice.average()));

    // A copy is a value of its own.
    vx_Statistics copy = twice;
    twice.clear();
    EXPECT_TRUE(twice.isEmpty());
    EXPECT_EQ(copy.count(), 5);
}

TEST(ReportRecord, ClearedRecordHasItsDefaults)
{
    vx_ReportRecord r;
    r.profileName = "P";
    r.colorToleranceModel = 0;
    r.targetFileNames << "a.tif";
    r.patches.append(vx_ReportPatch());
    r.deltaEAll.accumulate(3.0);
    r.metamorfozeActive = r.metamorfozePassed = true;
    r.clear();
    EXPECT_EQ(r.colorToleranceModel, 2);
    EXPECT_TRUE(r.profileName.isEmpty());
    EXPECT_TRUE(r.profileType.isEmpty());
    EXPECT_TRUE(r.cameraName.isEmpty());
    EXPECT_TRUE(r.targetFileNames.isEmpty());
    EXPECT_TRUE(r.exifInfos.isEmpty());
    EXPECT_TRUE(r.patches.isEmpty());
    for (const vx_ReportDeltaE* b : {&r.deltaEAll, &r.deltaEBlack, &r.deltaEWhite}) {
        EXPECT_EQ(b->count, 0);
        EXPECT_EQ(b->average, 0.0);
        EXPECT_EQ(b->peak, 0.0);
        EXPECT_EQ(b->stdDev, 0.0);
    }
    EXPECT_FALSE(r.metamorfozeActive);
    EXPECT_FALSE(r.metamorfozePassed);

    const vx_ReportPatch fresh;
    EXPECT_FALSE(fresh.toleranceColor.isValid());
    EXPECT_FALSE(fresh.passed);
    EXPECT_EQ(fresh.deviceColor[2], 0.0);
}

TEST(ReportRecord, CopySurvivesClearingItsSource)
{
    vx_ReportRecord source;
    source.profileName = "Studio A";
    source.cameraName = "Camera";
    vx_ReportPatch p;
    p.index = 1;
    p.colorName = "A1";
    p.deltaE = 1.25;
    source.patches.append(p);
    const vx_ReportRecord copy = source;
    source.clear();
    ASSERT_EQ(copy.patches.size(), 1);
    EXPECT_EQ(copy.patches[0].colorName, "A1");
    EXPECT_EQ(copy.profileName, "Studio A");
    EXPECT_EQ(copy.cameraName, "Camera");
}

TEST(ReportRecord, DeltaEBlocks)
{
    vx_ReportDeltaE none;
    none.finalize();
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.average, 0.0);
    EXPECT_EQ(none.stdDev, 0.0);

    vx_ReportDeltaE one;
    one.accumulate(2.7);
    one.finalize();
    EXPECT_EQ(one.count, 1);
    EXPECT_DOUBLE_EQ(one.average, 2.7);
    EXPECT_DOUBLE_EQ(one.peak, 2.7);
    EXPECT_EQ(one.stdDev, 0.0);

    // Population standard deviation of 1, 2, 3, 6: mean 3, variance 3.5.
    vx_ReportDeltaE four;
    for (double d : {2.0, 1.0, 6.0, 3.0})
        four.accumulate(d);
    four.finalize();
    EXPECT_EQ(four.count, 4);
    EXPECT_DOUBLE_EQ(four.average, 3.0);
    EXPECT_DOUBLE_EQ(four.peak, 6.0);
    EXPECT_NEAR(four.stdDev, std::sqrt(3.5), 1e-12);
}

// The file's white balance counts as another light's where it puts the chart's greys more than 5
// in mean a*b* from where the chart's grey balances them: not balanced right (a few tenths) nor
// by a neighbouring light's preset (a few units), but a tint beyond twice the strictest grey
// tolerance, as a daylight preset under tungsten gives. Only where the figures stand on the file's
// neutral and the grey-balanced figures were made.
TEST(ReportRecord, AWhiteBalanceIsAnotherLightsBeyondFiveInMeanAB)
{
    const struct
    {
        double apart;
        bool fileNeutral, greyBalanced, another;
    } cases[] = {
        {0.3, true, true, false}, {3.5, true, true, false}, {4.8, true, true, false}, {5.3, true, true, true},
        {8.0, true, true, true},  {25.0, true, true, true}, {25.0, false, true, false}, {25.0, true, false, false},
    };
    for (const auto& c : cases) {
        vx_ReportRecord r;
        r.fileNeutral = c.fileNeutral;
        if (c.greyBalanced) r.deltaEGreyBalanced.accumulate(1.0), r.deltaEGreyBalanced.finalize();
        r.greysApartByWhiteBalance = c.apart;
        EXPECT_EQ(r.whiteBalanceOfAnotherLight(), c.another)
            << c.apart << (c.fileNeutral ? "" : ", not on the file's neutral") << (c.greyBalanced ? "" : ", unbalanced");
    }
}
