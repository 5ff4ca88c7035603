// The chart item's QA statistics: the merge of the targets' distributions into a slot each,
// the slot of a shot, the texts and the light of the quality bar, the slider's display limit and
// the colour-class switches.
#include "ChartItemTestSupport.h"

#include "vx_ImagePatchGridWidget.h"
#include "vx_Settings.h"
#include "vx_Statistics.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Verdict
{
    vx_Statistics stats;
    bool passed = true;
    bool active = false;
};

vx_Statistics distribution(std::initializer_list<double> values)
{
    vx_Statistics s;
    for (double v : values)
        s.add(v, 1);
    return s;
}

// The item with the overlay's statistics replaced: each target (by the index the item last
// selected through the host) hands out the verdict the test gave it, or none.
class StatsItem : public CppImageWidget
{
public:
    explicit StatsItem(FakeHost& host)
    {
        setStatisticsReader([this, &host](const vx_Statistics** stats, bool* passed, bool* active) {
            const auto it = perTarget.find(host.selectedTargets.isEmpty() ? -1 : host.selectedTargets.last());
            if (it == perTarget.end())
                return;
            *stats = &it->second.stats;
            *passed = it->second.passed;
            *active = it->second.active;
        });
    }
    std::map<int, Verdict> perTarget;
};

class ChartItemStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.list = &list;
        job.setHumandReadableJobName("J");
        list.jobs << &job;
    }
    // Targets besides the job's first, named T1, T2, ...
    void addTargets(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto* t = new vx_targetInfo;
            t->mName = QStringLiteral("T%1").arg(i);
            job.mTargets.setTargetInfo(t);
        }
    }
    // Binds the job and merges: the display profile's path is set as after profiling.
    void merge(StatsItem& item)
    {
        item.setJobByName("J");
        item.setImageProfile(QString());
    }
    double limit(const StatsItem& item) const { return item.overlay()->deltaColorsLimitForShow(); }

    FakeHost host;
    FakeJobList list;
    ItemJob job{"J"};
};

} // namespace

TEST_F(ChartItemStatistics, SliderQuantilesAndTheDisplayLimit)
{
    struct Case
    {
        std::initializer_list<double> values;
        double slider;
        const char* text;
        double limit;
    };
    const Case cases[] = {
        {{1.0, 2.0, 3.0, 4.0}, 0.5, "2.5", 2.5}, // a rank hit exactly: the mean of it and the next
        {{1.0, 2.0, 3.0, 4.0}, 1.0, "4.0", 4.05},
        {{1.0, 2.0, 3.0, 4.0}, 0.0, "1.0", 0.95},
        {{1.0, 2.0, 3.0}, 0.5, "2.0", 2.0},
        {{0.03, 1.0}, 0.0, "0.0", 0.0}, // never a negative limit
    };
    for (const Case& c : cases) {
        StatsItem item(host);
        item.perTarget[0].stats = distribution(c.values);
        merge(item);
        item.setProperty("qaSliderValue", c.slider);
        EXPECT_EQ(item.property("deltaEValue").toString(), c.text) << c.slider;
        EXPECT_NEAR(limit(item), c.limit, 1e-12) << c.slider;
    }
}

TEST_F(ChartItemStatistics, NoStatisticsLeaveTheValueEmpty)
{
    StatsItem item(host);
    merge(item);
    QSignalSpy changed(&item, &CppImageWidget::signalDeltaEChanged);
    item.setProperty("qaSliderValue", 1.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.property("deltaEValue").toString(), "");
    EXPECT_NEAR(limit(item), 0.05, 1e-12);
    EXPECT_FALSE(item.deltaEIsGood()); // nothing measured is no good news
}

TEST_F(ChartItemStatistics, TextsOfTheQualityBar)
{
    StatsItem item(host);
    // Of ten values the 10 % and 90 % figures are the means of ranks 1-2 and 9-10.
    item.perTarget[0].stats = distribution({0.84, 0.84, 1.2, 1.3, 1.4, 1.4, 1.5, 1.58, 3.27, 3.27});
    ASSERT_NEAR(item.perTarget[0].stats.average(), 1.66, 1e-9);
    merge(item);
    EXPECT_EQ(item.property("deltaLabel").toString(), QString::fromUtf8("ΔE 2000:"));
    EXPECT_EQ(item.property("deltaEStatistics").toString(),
              QString::fromUtf8("10%/mean/90% ΔE: 0.8 / 1.7 / 3.3\n(ΔE 2000)"));

    // In German the figures have the decimal comma, the slider's figure too.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    StatsItem german(host);
    german.perTarget[0].stats = item.perTarget[0].stats;
    merge(german);
    german.setProperty("qaSliderValue", 0.5);
    QLocale::setDefault(previous);
    EXPECT_TRUE(german.property("deltaEStatistics").toString().startsWith(QString::fromUtf8("10%/mean/90% ΔE: 0,8 / 1,7 / 3,3\n")))
        << german.property("deltaEStatistics").toString().toStdString();
    EXPECT_EQ(german.property("deltaEValue").toString(), "1,4");
}

TEST_F(ChartItemStatistics, TheLightComparesTheMeanWithTheOverallThreshold)
{
    vx_Settings* settings = vx_Settings::instance();
    const double kept = settings->overallDeltaEThreshold();
    StatsItem item(host);
    item.perTarget[0].stats = distribution({1.0, 2.0, 6.0}); // mean 3, median 2
    merge(item);
    settings->setOverallDeltaEThreshold(3.0);
    EXPECT_TRUE(item.deltaEIsGood());
    settings->setOverallDeltaEThreshold(2.5);
    QSignalSpy changed(&item, &CppImageWidget::signalDeltaEChanged);
    item.catchDeltaEThresholdsChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(item.deltaEIsGood());
    settings->setOverallDeltaEThreshold(kept);
}

// Each target's shot of a job of one light is exposed as it came and judged on its own: the view
// shows the first shot's figures, not the shots' pooled, and each shot's own when it is chosen.
TEST_F(ChartItemStatistics, EachTargetFillsASlotOfItsOwn)
{
    addTargets(2);
    StatsItem item(host);
    item.perTarget[0].stats = distribution({1.0, 2.0});
    item.perTarget[2].stats = distribution({3.0, 4.0});
    merge(item);
    EXPECT_EQ(host.selectedTargets, QList<int>({0, 1, 2, 0}));
    item.setProperty("qaSliderValue", 1.0);
    EXPECT_EQ(item.property("deltaEValue").toString(), "2.0");
    EXPECT_TRUE(item.property("deltaEStatistics").toString().contains(" / 1.5 / "));
    item.selectShot("c.tif", qmrk_ColorimetryIF::eIlluminant_D50, 2);
    EXPECT_EQ(item.property("deltaEValue").toString(), "4.0");
    EXPECT_TRUE(item.property("deltaEStatistics").toString().contains(" / 3.5 / "));
}

TEST_F(ChartItemStatistics, DualIlluminantFillsOneSlotPerTarget)
{
    addTargets(2);
    job.settings.dualIlluminant = true;
    StatsItem item(host);
    item.perTarget[0].stats = distribution({1.0});
    item.perTarget[1].stats = distribution({2.0});
    item.perTarget[2].stats = distribution({3.0});
    merge(item);
    item.setProperty("qaSliderValue", 0.5);
    EXPECT_EQ(item.property("deltaEValue").toString(), "1.0"); // slot 0 after the merge
    item.selectShot("a.tif", qmrk_ColorimetryIF::eIlluminant_A);
    EXPECT_EQ(item.property("deltaEValue").toString(), "2.0");
    item.selectShot("d.tif", qmrk_ColorimetryIF::eIlluminant_D65);
    EXPECT_EQ(item.property("deltaEValue").toString(), "1.0");
}

TEST_F(ChartItemStatistics, AnEmptySlotLeavesTheTextsUntilTheSliderMoves)
{
    addTargets(1);
    job.settings.dualIlluminant = true;
    StatsItem item(host);
    item.perTarget[0].stats = distribution({1.0, 3.0});
    merge(item);
    const QString shown = item.property("deltaEStatistics").toString();
    item.selectShot("a.tif", qmrk_ColorimetryIF::eIlluminant_A);
    EXPECT_EQ(item.property("deltaEStatistics").toString(), shown);
    EXPECT_EQ(item.property("deltaEValue").toString(), "2.0");
    item.setProperty("qaSliderValue", 0.5);
    EXPECT_EQ(item.property("deltaEValue").toString(), "");
}

TEST_F(ChartItemStatistics, MetamorfozePassThenFail)
{
    addTargets(1);
    StatsItem item(host);
    item.perTarget[0] = {distribution({1.0}), true, true};
    item.perTarget[1] = {distribution({2.0}), false, true};
    merge(item);
    EXPECT_TRUE(item.property("deltaEStatistics").toString().endsWith("\nMetamorfoze Quality Criteria Failed"));

    item.perTarget[1].passed = true;
    merge(item);
    EXPECT_TRUE(item.property("deltaEStatistics").toString().endsWith("\nMetamorfoze Quality Criteria Passed"));
}

TEST_F(ChartItemStatistics, ClearingKeepsTextsAndSlider)
{
    StatsItem item(host);
    item.perTarget[0].stats = distribution({1.0, 2.0});
    merge(item);
    item.setProperty("qaSliderValue", 0.25);
    const QStringList keys = {"deltaEStatistics", "deltaEValue", "deltaLabel", "qaSliderValue", "deltaEIsGood"};
    QVariantList before;
    for (const QString& k : keys)
        before << item.property(k.toLatin1());
    item.clearStatDeltaE();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(item.property(keys[i].toLatin1()), before[i]) << keys[i].toStdString();
}

TEST_F(ChartItemStatistics, EveryWriteOfASwitchSignalsAndReachesTheOverlay)
{
    StatsItem item(host);
    item.setJobByName("J");
    QSignalSpy green(&item, &CppImageWidget::signalGreenDeltaChecked);
    QSignalSpy red(&item, &CppImageWidget::signalRedDeltaChecked);
    DebugLines log;
    item.setProperty("greenDelta", false);
    item.setProperty("greenDelta", false);
    item.setRedDeltaChecked(true);
    EXPECT_EQ(green.count(), 2);
    EXPECT_EQ(red.count(), 1);
    EXPECT_FALSE(item.property("greenDelta").toBool());
    EXPECT_TRUE(log.has("green delta toggled to:"));
}
