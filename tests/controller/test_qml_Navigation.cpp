/*
 * Drives the main window from page to page and checks the visible page, the title, the bar's
 * state, the window lock and the calls recorded by the test controller. Every test builds its own
 * QmlWindow, whose flag chooses a start with or without the introduction, and then acts through
 * script functions, controller signals or clicks. The controller's call list keeps growing, so a
 * test clears it where earlier calls would mix with those it compares. Every test also requires
 * that problems() is empty, so a QML warning fails it even when the page looks right.
 */
#include <gtest/gtest.h>

#include "qml_harness.h"
#include "vx_wait.h"

#include <QQmlContext>
#include <QTest>

namespace {

QString magState(const QmlWindow& w) { return w.item("mainBar")->property("magState").toString(); }
// The item's own QML state is separate from its magState property: during the introduction the two
// read INTRO and INVISIBLE.
QString barState(const QmlWindow& w) { return w.item("mainBar")->state(); }
bool locked(const QmlWindow& w) { return w.window->property("isLocked").toBool(); }

TEST(QmlStartUp, WithoutIntroductionShowsTheJobOverview)
{
    QmlWindow w(false);
    // ASSERT leaves the test here when the window could not be made, because the lines below
    // dereference w.window. The collected problems are printed as the reason.
    ASSERT_NE(w.window, nullptr) << w.problems().join("\n").toStdString();
    // Comparing the whole list checks two things at once: the page is shown, and no other page is
    // shown with it.
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(barState(w), "NORMAL");
    EXPECT_EQ(magState(w), "PERSPECTIVE");
    EXPECT_TRUE(w.item("profilingEditingToggle")->isVisible());
    EXPECT_EQ(w.title(), "  Select your Job");
    EXPECT_EQ(w.window->width(), 1200);
    EXPECT_EQ(w.window->height(), 800);
    EXPECT_EQ(w.window->minimumWidth(), 1200);
    // a laptop's screen has less height: the window may be lower, down to 600
    EXPECT_EQ(w.window->minimumHeight(), 600);
    EXPECT_FALSE(locked(w));
    // An unlocked window has no height limit of its own; 16777215 is Qt's default maximum size.
    EXPECT_EQ(w.window->maximumHeight(), 16777215);
    // the window's own menu bar is taken off the pages' height
    const double usable = w.window->property("usableHeight").toDouble();
    // The two limits leave room for the menu bar's height to differ between platforms: at 800 the
    // usable height must lie between 740 and 800, both excluded.
    EXPECT_LT(usable, w.window->height());
    EXPECT_GT(usable, w.window->height() - 60);

    // the start-up message with the stored setting off changes nothing
    emit w.controller.setShowIntroMessage(false);
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(barState(w), "NORMAL");
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlStartUp, WithIntroductionShowsTheWelcomePage)
{
    QmlWindow w(true);
    ASSERT_NE(w.window, nullptr) << w.problems().join("\n").toStdString();
    EXPECT_EQ(w.visiblePages(), QStringList{"intro"});
    EXPECT_EQ(barState(w), "INTRO");
    EXPECT_EQ(magState(w), "INVISIBLE");
    EXPECT_FALSE(w.item("viewSwitch")->isVisible());
    EXPECT_FALSE(w.item("profilingEditingToggle")->isVisible());
    EXPECT_EQ(w.title(), " Introduction");
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// One navigation call and what must be seen after it, starting from the job slide.
struct NavigationCase
{
    // Written without the "Script." prefix, which the loop adds before evaluating it.
    const char* call;
    const char* page;
    const char* title;
    const char* magState; // empty: left as it was
    int lock;             // 1 locked, 0 unlocked, -1 left as it was
    QStringList calls;    // controller calls, in order (title bookkeeping left out)
};

TEST(QmlNavigation, EachFunctionShowsOnlyItsPageWithItsTitle)
{
    const NavigationCase cases[] = {
        {"goIntroPage(0)", "intro", "  Select your Job", "", 1, {}},
        {"goIntroPage(1)", "introPage", "  Select", "", 1, {}},
        {"goIntroPage(4)", "introPage", "  Jobs", "", 1, {}},
        {"goFrontPage(true)", "frontPage", "  Select your Job", "PERSPECTIVE", 0, {}},
        {"goJobsSlide()", "jobsSlide", "  Select your Job", "SLIDER", -1, {}},
        {"goManageJobs()", "manageJobs", "  Manage your Jobs", "INVISIBLE", -1, {"clearTemporaries()"}},
        {"goTargetOverview(3)", "targetsOverview", "  Museum Job - Targets Overview", "INVISIBLE", -1, {}},
        {"goSelectTargets()", "selectTargets", "  Museum Job - Select your Target", "INVISIBLE", -1, {}},
        {"goFilmCurveMissing()", "filmCurveMissing", "  Film Curve Missing", "INVISIBLE", -1, {}},
        {"goFilmCurveExtraction()", "filmCurveExtraction", "  Extract Film Curve", "INVISIBLE", -1, {}},
        {"goWhiteShading()", "whiteShading", "  Supply White Image for Shading", "INVISIBLE", -1, {}},
        {"goProfiling(false)", "profilingPage", "  Place the Grid", "INVISIBLE", -1,
         {"isExpertModeLocked()", "isReadOnlyProfileName()", "setProfilingStage(Adjust the Mask)",
          "justUsedJob(Museum Job)"}},
        {"goProfiling(true)", "profilingPage", "  Quality Control", "INVISIBLE", -1,
         {"setProfilingStage(Quality Control)"}},
        {"goProfilingProgress(null)", "profilingProgress", "  Creating Profile... ", "INVISIBLE", -1, {}},
    };
    // Both starting states are needed for the cases with lock -1: a function that wrongly locked
    // or unlocked the window would pass in one round and fail in the other.
    for (bool startLocked : {false, true}) {
        QmlWindow w(false);
        for (const NavigationCase& c : cases) {
            // Set again for each case, because an earlier one may have changed the lock:
            // goIntroPage() locks the window and goFrontPage() unlocks it.
            w.eval(startLocked ? "mainRect.setFixedWindowMode(true)" : "mainRect.setFixedWindowMode(false)");
            // Gives each case the same start whatever page the one before left. It also puts
            // magState at SLIDER, the value expected below where a function leaves it alone.
            w.eval("Script.goJobsSlide()");
            // Cleared after the two preparing calls, so that the list holds just what the function
            // under test causes.
            w.controller.calls.clear();
            w.eval(QString("Script.") + c.call);
            SCOPED_TRACE(c.call);
            EXPECT_EQ(w.visiblePages(), QStringList{c.page});
            EXPECT_EQ(w.title(), c.title);
            // The first character tells an empty string from a filled one. goIntroPage(1) has ""
            // and so expects the SLIDER left by goJobsSlide(), while goManageJobs() expects
            // INVISIBLE.
            EXPECT_EQ(magState(w), *c.magState ? QString(c.magState) : QString("SLIDER"));
            // With lock -1 the starting state must survive: goManageJobs() expects false in the
            // first round and true in the second. goFrontPage(true) has 0 and expects false in
            // both.
            EXPECT_EQ(locked(w), c.lock < 0 ? startLocked : c.lock == 1);
            // a locked window keeps its size
            if (locked(w)) {
                // Minimum and maximum both equal to the present size leave the user nothing to
                // resize.
                EXPECT_EQ(w.window->maximumWidth(), w.window->width());
                EXPECT_EQ(w.window->minimumWidth(), w.window->width());
                EXPECT_EQ(w.window->maximumHeight(), w.window->height());
                EXPECT_EQ(w.window->minimumHeight(), w.window->height());
            }
            QStringList calls;
            for (const QString& call : w.controller.calls)
                if (!call.contains("MainTitle")) calls << call;
            EXPECT_EQ(calls, c.calls);
            // Checked within the loop, so that a QML warning is reported under the call that
            // raised it.
            EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
        }
    }
}

// The introduction locks the window at the size it has, also when it had to be made lower than
// the reference height to fit a small screen.
TEST(QmlNavigation, LockKeepsALowerWindowsSize)
{
    QmlWindow w(false);
    w.window->resize(1200, 650);
    // The new size takes effect through window system events, so the test waits for it. Locking
    // sooner could fix the old height of 800.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->height() == 650; }, kVxWaitMs)) << w.window->height();
    w.eval("Script.goIntroPage(1)");
    EXPECT_TRUE(locked(w));
    // 650 lies between the minimum of 600 and the starting height of 800, so it shows that the
    // lock takes the present height and neither of those.
    EXPECT_EQ(w.window->minimumHeight(), 650);
    EXPECT_EQ(w.window->maximumHeight(), 650);
    EXPECT_EQ(w.window->height(), 650);
    w.eval("Script.goFrontPage(false)");
    EXPECT_FALSE(locked(w));
    // Unlocking brings back the general limits; the 650 of the lock must not stay behind as either
    // of them.
    EXPECT_EQ(w.window->minimumHeight(), 600);
    EXPECT_EQ(w.window->maximumHeight(), 16777215);
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlNavigation, PagesReceiveTheirArguments)
{
    QmlWindow w(false);
    // Put into the job before the page opens. The script call itself passes just the count 3.
    w.currentJob.insert("isC1InsteadOfDCP", true);
    w.eval("Script.goTargetOverview(3)");
    QQuickItem* overview = w.item("targetsOverview");
    EXPECT_EQ(overview->property("jobName").toString(), "Museum Job");
    EXPECT_TRUE(overview->property("isC1InsteadOfDCP").toBool());
    EXPECT_EQ(overview->property("tCount").toInt(), 3);

    w.eval("Script.goIntroPage(2)");
    QQuickItem* introPage = w.item("introPage");
    EXPECT_EQ(introPage->property("page").toInt(), 2);
    EXPECT_EQ(introPage->property("titles").toStringList(),
              (QStringList{"Expert Mode", "Multitargeting", "Illuminants"}));
    // A lower limit on the length catches an empty or stub text without tying the test to the
    // wording.
    for (const QString& text : introPage->property("contents").toStringList()) EXPECT_GT(text.size(), 80);

    RecordingChartItem chart;
    // The context property gives the evaluated script a name for the C++ item. The context does
    // not take ownership of it, so it can live on the stack.
    w.engine->rootContext()->setContextProperty("testChart", &chart);
    w.eval("Script.goProfilingProgress(testChart)");
    // Compares addresses: the page must hold this very item.
    EXPECT_EQ(w.item("profilingProgress")->property("clientTarget").value<QObject*>(), &chart);

    w.eval("Script.goFrontPage(true)");
    EXPECT_TRUE(w.item("frontPage")->property("setsCurrentJob").toBool());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlNavigation, ShowIntroBothWays)
{
    QmlWindow w(false);
    w.eval("Script.goManageJobs()");
    emit w.controller.setShowIntroMessage(true);
    EXPECT_EQ(w.visiblePages(), QStringList{"intro"});
    EXPECT_TRUE(locked(w));
    EXPECT_EQ(barState(w), "INTRO");
    EXPECT_EQ(w.title(), " Introduction");
    // The choice must reach the controller as well as the window's own property, checked next.
    EXPECT_TRUE(w.controller.introEnabled);
    EXPECT_TRUE(w.window->property("showIntro").toBool());

    // off while an introduction page is shown: the job overview
    w.eval("Script.goIntroPage(3)");
    // Calls the script function directly, where the step before went through the controller's
    // signal; both routes are covered.
    w.eval("Script.setShowIntro(false)");
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_FALSE(locked(w));
    EXPECT_EQ(barState(w), "NORMAL");
    EXPECT_FALSE(w.controller.introEnabled);

    // off while a job page is shown: no page changes
    w.eval("Script.goSelectTargets()");
    emit w.controller.setShowIntroMessage(false);
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    // The earlier switches in this test were recorded too, so the last entry is the one that
    // belongs to this message. The recorded 0 stands for false.
    EXPECT_EQ(w.controller.callsOf("setEnabledIntro").last(), "setEnabledIntro(0)");

    // the window's menu asks the controller, which answers with the message
    QMetaObject::invokeMethod(w.object("menuShowIntro"), "trigger");
    EXPECT_EQ(w.visiblePages(), QStringList{"intro"});
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlNavigation, TitleMemory)
{
    QmlWindow w(false);
    w.eval("Script.setMainTitle('  First', false)");
    // The second argument says whether the title being replaced is to be remembered. With false an
    // empty string is stored instead.
    EXPECT_EQ(w.controller.previousTitle, "");
    w.eval("Script.setMainTitle('  Second', true)");
    EXPECT_EQ(w.controller.previousTitle, "  First");
    EXPECT_EQ(w.title(), "  Second");
    // the title already shown leaves the memory alone
    w.controller.calls.clear();
    w.eval("Script.setMainTitle('  Second', false)");
    // Without this early way out, the false would have emptied the memory and "  First" could not
    // be brought back below.
    EXPECT_TRUE(w.controller.callsOf("storePreviousMainTitle").isEmpty());
    EXPECT_EQ(w.controller.previousTitle, "  First");
    w.eval("Script.resetMainTitle()");
    EXPECT_EQ(w.title(), "  First");
    // an empty memory leaves the title alone
    w.eval("Script.setMainTitle('  Third', false)");
    // Setting "  Third" with false emptied the memory, so there is nothing to go back to.
    w.eval("Script.resetMainTitle()");
    EXPECT_EQ(w.title(), "  Third");
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlToolbar, ToggleAndViewSwitch)
{
    QmlWindow w(false);
    w.click(w.item("segmentJobEditor"));
    EXPECT_EQ(w.visiblePages(), QStringList{"manageJobs"});
    // The pattern picks the calls by how they begin and keeps their order: the sorted list is
    // applied, the runtime is reset, and then comes the clearTemporaries() that goManageJobs()
    // makes.
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(apply|reset|clear)")),
              (QStringList{"applySortedJobsList(1,1)", "resetRuntime(0,1)", "clearTemporaries()"}));
    EXPECT_FALSE(w.item("segmentProfiling")->property("active").toBool());

    w.controller.calls.clear();
    w.click(w.item("segmentProfiling"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_TRUE(w.item("frontPage")->property("setsCurrentJob").toBool());
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(apply|reset)")),
              (QStringList{"applySortedJobsList(1,1)", "resetRuntime(0,1)"}));

    w.click(w.item("viewSwitch"));
    EXPECT_EQ(w.visiblePages(), QStringList{"jobsSlide"});
    EXPECT_EQ(w.item("mainBar")->property("magState").toString(), "SLIDER");
    w.click(w.item("viewSwitch"));
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(w.item("mainBar")->property("magState").toString(), "PERSPECTIVE");

    // the job editor is marked; the way back to the overview marks PROFILING again
    w.click(w.item("segmentJobEditor"));
    // Called as a script, not by a click on the segment, so the marking has to follow the page
    // shown.
    w.eval("Script.goFrontPage(false)");
    EXPECT_TRUE(w.item("segmentProfiling")->property("active").toBool());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
