// Every library logs through a category of its own: its debug lines are off unless the logging
// rules ask for them (QT_LOGGING_RULES, README), its warnings always show.

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <utility>
#include <vector>

#include "vx_AppcoreLog.h"
#include "vx_ChartsLog.h"
#include "vx_ChartviewLog.h"
#include "vx_ColorLog.h"
#include "vx_ColorScienceLog.h"
#include "vx_ControllerLog.h"
#include "vx_FrameworkLog.h"
#include "vx_ImageloadLog.h"
#include "vx_JobsLog.h"
#include "vx_PatchdataLog.h"
#include "vx_PlatformLog.h"
#include "vx_ProfileLog.h"

namespace {

const std::vector<std::pair<const QLoggingCategory& (*)(), const char*>> kCategories = {
    {vxColorScience, "vx.colorscience"}, {vxPlatform, "vx.platform"},   {vxAppcore, "vx.appcore"},
    {vxColor, "vx.color"},               {vxPatchdata, "vx.patchdata"}, {vxImageload, "vx.imageload"},
    {vxCharts, "vx.charts"},             {vxProfile, "vx.profile"},     {vxJobs, "vx.jobs"},
    {vxFramework, "vx.framework"},       {vxChartview, "vx.chartview"}, {vxController, "vx.controller"},
};

TEST(Logging, OneCategoryPerLibraryDebugOffUnlessAskedWarningsOn)
{
    QLoggingCategory::setFilterRules(QString());
    for (const auto& [category, name] : kCategories) {
        EXPECT_STREQ(category().categoryName(), name);
        EXPECT_FALSE(category().isDebugEnabled()) << name;
        EXPECT_TRUE(category().isWarningEnabled()) << name;
    }
    // asked for one library, or for all
    QLoggingCategory::setFilterRules(QStringLiteral("vx.jobs.debug=true"));
    for (const auto& [category, name] : kCategories)
        EXPECT_EQ(category().isDebugEnabled(), QByteArray(name) == "vx.jobs") << name;
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*.debug=true"));
    for (const auto& [category, name] : kCategories) EXPECT_TRUE(category().isDebugEnabled()) << name;
    QLoggingCategory::setFilterRules(QString());
}

} // namespace
