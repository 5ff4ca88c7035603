#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <thread>
#include <vector>

#include "vx_Settings.h"

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Quellmarke");
        QCoreApplication::setApplicationName("vexa5-settings-test");
        vx_Settings::destroyInstance();
        QSettings().clear();
    }
    void TearDown() override { vx_Settings::destroyInstance(); }
};

TEST_F(SettingsTest, FreshStoreGivesDefaults)
{
    EXPECT_FALSE(vx_Settings::hasInstance());
    vx_Settings* s = vx_Settings::instance();
    EXPECT_TRUE(vx_Settings::hasInstance());
    EXPECT_TRUE(s->showIntro());
    EXPECT_TRUE(s->sortingJobsAuto());
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdLower(), 5.0);
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdUpper(), 10.0);
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 2.828);
    EXPECT_DOUBLE_EQ(s->neutralLightThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(s->neutralChromaThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(s->overallDeltaEThreshold(), 3.0);
    EXPECT_EQ(s->pickerRadius(), 2);
    EXPECT_EQ(s->pickerValues(), 0);
    EXPECT_TRUE(s->language().isEmpty());
    EXPECT_TRUE(s->lastJobID().isEmpty());
    EXPECT_TRUE(s->autoJobsList().isEmpty());
    EXPECT_FALSE(s->containsAutoJobsList());
    EXPECT_FALSE(s->containsDisabledJobsList());
    EXPECT_FALSE(s->containsFixedJobsList());
    EXPECT_FALSE(s->containsSortingJobsAuto());
    EXPECT_FALSE(s->containsShowIntro());
}

TEST_F(SettingsTest, StoredValuesConvertOrFallBackToDefault)
{
    {
        QSettings raw;
        raw.setValue("colorDeltaEThresholdLower", "not a number");
        raw.setValue("pickerRadius", "7");
        raw.setValue("pickerValues", "x");
        raw.setValue("showIntro", "false");
        raw.setValue("sortingJobsAuto", "yes"); // Qt: any text but "", "0", "false" is true
    }
    vx_Settings* s = vx_Settings::instance();
    EXPECT_DOUBLE_EQ(s->colorDeltaEThresholdLower(), 5.0);
    EXPECT_EQ(s->pickerRadius(), 7);
    EXPECT_EQ(s->pickerValues(), 0);
    EXPECT_FALSE(s->showIntro());
    EXPECT_TRUE(s->sortingJobsAuto());
    EXPECT_TRUE(s->containsShowIntro());
}

TEST_F(SettingsTest, ValuesPersistAcrossInstancesAtTopLevel)
{
    vx_Settings* s = vx_Settings::instance();
    s->setNeutralDeltaEThreshold(1.5);
    s->setDisabledJobsList("a|b");
    s->setShowIntro(false);
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 1.5); // read back before it reaches the disk
    vx_Settings::destroyInstance();
    EXPECT_FALSE(vx_Settings::hasInstance());
    s = vx_Settings::instance();
    EXPECT_DOUBLE_EQ(s->neutralDeltaEThreshold(), 1.5);
    EXPECT_EQ(s->disabledJobsList(), "a|b");
    EXPECT_FALSE(s->showIntro());
    vx_Settings::destroyInstance();
    QSettings raw; // the typed keys are plain top-level keys
    EXPECT_EQ(raw.value("disabledJobsList").toString(), "a|b");
    EXPECT_TRUE(raw.childGroups().isEmpty());
}

TEST_F(SettingsTest, ConcurrentAccessIsSerialised)
{
    vx_Settings* s = vx_Settings::instance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([s, t] {
            for (int i = 0; i < 200; ++i) {
                s->setPickerRadius(t);
                (void)s->colorDeltaEThresholdUpper();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_GE(s->pickerRadius(), 0);
    EXPECT_LE(s->pickerRadius(), 3);
}

} // namespace
