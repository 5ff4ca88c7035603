// The job overview shown after the introduction: it makes its first card's job current when none
// is (which also lets the controller act on the command line), and leaves a current job alone.

#include <gtest/gtest.h>

#include <QTest>

#include "qml_harness.h"
#include "vx_wait.h"

namespace {

TEST(QmlOverviewAfterIntro, FirstJobBecomesCurrentOnlyWhenNoneIs)
{
    QmlWindow w(true);
    w.allEnabledJobsModel.setRows(jobRows({"Job 1", "Job 2"}, 1));
    // the cards arrive while the introduction is shown
    QQuickItem* carousel = w.item("jobCarousel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel->property("count").toInt() == 2; }, kVxWaitMs));
    ASSERT_TRUE(w.nextFrame()); // the cards are laid out
    w.controller.calls.clear();
    w.click(w.item("skipIntro"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(w.controller.callsOf("setCurrentEnabledJobByIndex"), QStringList{"setCurrentEnabledJobByIndex(0,FrontPage,0)"});

    // with a job current the overview shows it and chooses nothing
    w.allEnabledJobs.insert("currentIndex", 1);
    w.eval("Script.goIntroPage(0)");
    w.controller.calls.clear();
    w.click(w.item("skipIntro"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(carousel->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(w.controller.callsOf("setCurrentEnabledJobByIndex").isEmpty()) << w.controller.calls.join(" ").toStdString();
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
