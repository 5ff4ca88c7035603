// The chart page against the recording controller: the grid stage walks the job's targets with
// NEXT and BACK, offers the run's expert settings and starts profiling (asking before a profile is
// overwritten); the profile name refuses characters a file name cannot hold; the tools and Ctrl+
// "+"/"-" send their commands to the chart item; the quality stage's bars; the shots list behind a
// target's badge; and the page's answers to the chart item's reports after a loaded shot.
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "QuickItems.h"
#include "CppImageWidget.h"
#include "qml_harness.h"
#include "vx_wait.h"

namespace {

// A job target document of the controller: count targets, one of them current, with their shots.
QString targetsXml(int count, int current, const QList<int>& shots = {})
{
    // The attribute goes to the one target whose index equals current. With current outside
    // 0..count-1 the document has no current target at all.
    QString xml = "<targets>\n";
    for (int i = 0; i < count; ++i) {
        xml += i == current ? "<target current='true'>" : "<target>";
        // The first arg() fills all three %1 places at once, the second fills %2. A target without
        // an entry in shots gets one shot: with {3, 1, 2} target 2 reads "Chart 2" with 2 shots,
        // with an empty list it has 1.
        xml += QString("<name>Chart %1</name><index>%1</index><targetIcon>image://targets/t%1</targetIcon>"
                       "<shotsCount>%2</shotsCount></target>\n")
                   .arg(i)
                   .arg(shots.value(i, 1));
    }
    return xml + "</targets>\n";
}

// The shots of the current target as the controller would hand them over. Shots are numbered from
// 1, while the targets above are numbered from 0.
QString shotsXml(int count)
{
    QString xml = "<shots>\n";
    for (int i = 0; i < count; ++i)
        xml += QString("<shot><index>%1</index><path>/shots/s%1.tif</path>"
                       "<targetIcon>image://targets/s</targetIcon></shot>\n")
                   .arg(i + 1);
    return xml + "</shots>\n";
}

// Types the text into the window's focused item, a key at a time.
void type(QWindow* window, const char* text)
{
    // Each character is a full press and release sent to the window, so a text field sees one edit
    // per accepted character. The window has to be active first, or the keys reach no focused
    // item.
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

// Googletest builds a new fixture for each test, so the window, the job values and the recorded
// calls of one test do not reach the next.
struct ChartFixture : ::testing::Test
{
    QmlWindow w{false};

    // Runs even when an ASSERT has cut the test short. All problems gathered by the window are
    // printed together, one to a line.
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }

    QQuickItem* selector() const { return w.item("targetSelector"); }
    int selected() const { return selector()->property("currentSelectedTarget").toInt(); }
    // The cast gives null when the item is missing or of another type. The helpers below use the
    // result directly, so the chart item has to exist by then.
    CppImageWidget* chart() const { return qobject_cast<CppImageWidget*>(w.item("chartItem")); }
    // The command last set on the chart item. It stays until another one replaces it, so a test
    // can show that nothing was sent by finding the former command still there.
    QString action() const { return chart()->action(); }
    bool shown(const char* name) const
    {
        QQuickItem* i = w.item(name);
        // isVisible() is the effective visibility: an item inside a hidden parent is not shown,
        // whatever its own setting. A name that is not found counts as not shown too.
        return i && i->isVisible();
    }
    QString startLabel() const { return w.item("startProfilingButton")->property("label").toString(); }
    void click(const char* name) const { w.click(w.item(name)); }
    // Gives the named button of the overwrite question, "ok" being looked up as "button_ok". The
    // label itself sits on its child "sectionButton".
    QQuickItem* dialogButton(const char* name) const { return findItem(w.item("alertProfileExists"), QString("button_") + name); }

    // The grid stage of a job with that many targets, its target list read.
    void openGrid(int targets, const QString& prefix = QString())
    {
        // Target 0 is marked as the current one, with one shot for each target.
        w.currentJob.insert("targets", targetsXml(targets, 0));
        w.currentJob.insert("profileNamePrefix", prefix);
        w.currentJob.insert("profileName", QString("Museum Job"));
        w.currentJob.insert("profileNameTag", QString("ICC"));
        w.eval("Script.goProfiling(false)");
        // The target list is not complete at once, so the event loop runs until the selector
        // counts as many targets as the document holds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return selector()->property("targetCount").toInt() == targets; }, kVxWaitMs));
        // Cleared last, so that a test finds only the calls made after the stage was opened.
        w.controller.calls.clear();
    }

    // A grabbed window with pictures and texts, not an empty one; kept for a look.
    void screenshot(const QString& stage) const
    {
        const QString dir = QDir::currentPath() + "/chart-screens";
        QDir().mkpath(dir);
        const QImage shot = w.window->grabWindow();
        // A null image ends the helper here, before it is saved or its pixels are read.
        ASSERT_FALSE(shot.isNull()) << stage.toStdString();
        EXPECT_TRUE(shot.save(dir + "/" + stage + ".png"));
        // Every fifth pixel in both directions is enough: a window of 800 by 600 gives 160 * 120 =
        // 19200 samples. A blank window would yield a single colour and fail the count below.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 12) << stage.toStdString();
    }
};

TEST_F(ChartFixture, NextWalksTheTargetsThenTheExpertSettingsThenStartsProfiling)
{
    openGrid(3);
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(shown("gridTopBar"));
    EXPECT_FALSE(shown("qaTopBar"));
    screenshot("grid");
    // Two clicks lead from target 0 to 1 and then to 2. The label still reads NEXT on the last
    // target, because the expert settings are yet to come.
    for (int target = 1; target <= 2; ++target) {
        EXPECT_EQ(startLabel(), "NEXT");
        click("startProfilingButton");
        EXPECT_EQ(selected(), target);
        // Taking the call out of the list leaves the next round to find its own call at the end.
        EXPECT_EQ(w.controller.calls.takeLast(), QString("selectTarget4Profiling(%1)").arg(target));
    }
    // the last target: the run's expert settings come first
    EXPECT_EQ(startLabel(), "NEXT");
    click("startProfilingButton");
    EXPECT_TRUE(shown("profilingExpertView"));
    EXPECT_FALSE(shown("chartArea"));
    EXPECT_FALSE(shown("gridTopBar"));
    EXPECT_TRUE(shown("gridBottomBar"));
    EXPECT_EQ(w.title(), "  Save Profile");
    EXPECT_EQ(startLabel(), "START PROFILING");
    screenshot("expert");

    // From here on the list shows only what the start itself asks of the controller.
    w.controller.calls.clear();
    click("startProfilingButton");
    // The name asked about is prefix and name joined; the prefix is empty here. The profile does
    // not exist, so the run starts without the overwrite question.
    EXPECT_EQ(w.controller.callsOf("doesProfileExist"), QStringList{"doesProfileExist(Museum Job)"});
    EXPECT_EQ(w.controller.callsOf("saveCurrentJob"), QStringList{"saveCurrentJob(0) as Museum Job"});
    EXPECT_EQ(action(), "startProfiling");
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingProgress"});
    // The progress page is handed the chart page as its client.
    EXPECT_EQ(w.item("profilingProgress")->property("clientTarget").value<QObject*>(), w.item("chartPage"));
}

TEST_F(ChartFixture, LockedExpertSettingsAreSkipped)
{
    // With the expert step gone, the last target is already the start: of two targets only the
    // first shows NEXT, and the second click starts the run.
    w.controller.expertModeLocked = true;
    openGrid(2);
    EXPECT_EQ(startLabel(), "NEXT");
    click("startProfilingButton");
    EXPECT_EQ(startLabel(), "START PROFILING");
    click("startProfilingButton");
    EXPECT_FALSE(shown("profilingExpertView"));
    EXPECT_EQ(action(), "startProfiling");
}

TEST_F(ChartFixture, AnExistingProfileIsOverwrittenOnlyWhenConfirmed)
{
    w.controller.expertModeLocked = true;
    // The entry carries the prefix, since the page asks for "Pre_" + "Museum Job" and not for the
    // bare name.
    w.controller.existingProfiles << "Pre_Museum Job";
    openGrid(1, "Pre_");
    EXPECT_EQ(w.item("profileNamePrefix")->property("text").toString(), "Pre_");
    // One target and locked expert settings leave nothing to walk through, so the first click
    // already asks to start.
    click("startProfilingButton");
    EXPECT_TRUE(shown("alertProfileExists"));
    EXPECT_EQ(findItem(dialogButton("cancel"), "sectionButton")->property("label").toString(), "RENAME");
    w.click(dialogButton("cancel"));
    EXPECT_FALSE(shown("alertProfileExists"));
    // Refusing leaves no trace: no job is saved, no command goes to the chart item and the page
    // stays, so the same button can be tried again below.
    EXPECT_TRUE(w.controller.callsOf("saveCurrentJob").isEmpty());
    EXPECT_NE(action(), "startProfiling");
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});

    // Checked before the second try, so that the single consent counted further down can come only
    // from OVERWRITE.
    EXPECT_TRUE(w.controller.callsOf("consentToOverwrite").isEmpty());
    click("startProfilingButton");
    EXPECT_EQ(findItem(dialogButton("ok"), "sectionButton")->property("label").toString(), "OVERWRITE");
    w.click(dialogButton("ok"));
    // the controller hears of the consent before the run starts
    EXPECT_EQ(w.controller.callsOf("consentToOverwrite"), QStringList{"consentToOverwrite()"});
    EXPECT_EQ(action(), "startProfiling");
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingProgress"});
}

TEST_F(ChartFixture, BackSelectsThePreviousTargetThenLeavesForTheOverview)
{
    // Three clicks: to target 1, to target 2, and then to the expert settings.
    openGrid(3);
    click("startProfilingButton");
    click("startProfilingButton");
    click("startProfilingButton");
    ASSERT_TRUE(shown("profilingExpertView"));
    w.controller.calls.clear();
    // from the expert settings back to the last target's grid
    click("gridBackButton");
    EXPECT_FALSE(shown("profilingExpertView"));
    EXPECT_TRUE(shown("chartArea"));
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(w.title(), "  Place the Grid");
    // Looks for the call among the recorded ones and does not ask that it be the only one.
    EXPECT_TRUE(w.controller.callsOf("setProfilingStage").contains("setProfilingStage(Adjust the Mask)"));
    EXPECT_EQ(startLabel(), "NEXT"); // the expert step is offered again

    click("gridBackButton");
    click("gridBackButton");
    EXPECT_EQ(selected(), 0);
    // The calls were cleared while the expert settings were still shown, so this exact list also
    // proves that leaving them selected no target: just the steps 2 to 1 and 1 to 0 are reported.
    EXPECT_EQ(w.controller.callsOf("selectTarget4Profiling"),
              (QStringList{"selectTarget4Profiling(1)", "selectTarget4Profiling(0)"}));
    w.controller.calls.clear();
    // On target 0 there is no earlier target, so the same button now resets the runtime and leaves
    // the page.
    click("gridBackButton");
    EXPECT_EQ(w.controller.callsOf("resetRuntime"), QStringList{"resetRuntime(0,1)"});
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
}

TEST_F(ChartFixture, ProfileNameRefusesCharactersAFileNameCannotHold)
{
    openGrid(1, "Pre_");
    QQuickItem* field = w.item("profileNameField");
    ASSERT_NE(field, nullptr);
    // Key events reach the field only in an active window. The field then has the focus without
    // having been clicked.
    w.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
    EXPECT_TRUE(field->hasActiveFocus());
    // Emptied first, or the typed letters would join the "Museum Job" that the job brought along.
    field->setProperty("text", QString());
    // Ten letters with nine refused characters between them, so 19 keys leave ten letters in the
    // field.
    type(w.window, "a\\b/c:d*e?f\"g<h>i|j");
    EXPECT_EQ(field->property("text").toString(), "abcdefghij");
    const QStringList names = w.controller.callsOf("setProfileName");
    // One report for each accepted letter, growing from "Pre_a" to the full name. Neither the
    // refused characters nor the emptying of the field above add one.
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names.first(), "setProfileName(Pre_a,4)");
    EXPECT_EQ(names.last(), "setProfileName(Pre_abcdefghij,4)");

    // Ctrl with "+" and "-" zoom the chart and type nothing
    QTest::keyClick(w.window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(action(), "zoomIn");
    QTest::keyClick(w.window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(action(), "zoomOut");
    EXPECT_EQ(field->property("text").toString(), "abcdefghij");
    // not while the expert settings cover the chart
    QMetaObject::invokeMethod(w.item("chartPage"), "showExpertView");
    // The last command was zoomOut, so "+" is the key to try: had the shortcut still worked, the
    // action would now read zoomIn.
    QTest::keyClick(w.window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(action(), "zoomOut");
}

TEST_F(ChartFixture, ReadOnlyProfileNameKeepsItsText)
{
    w.controller.readOnlyProfileName = true;
    openGrid(1, "Pre_");
    QQuickItem* field = w.item("profileNameField");
    w.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
    // The window is active when the keys arrive, so an inactive window is not what keeps the text
    // unchanged.
    type(w.window, "xyz");
    EXPECT_EQ(field->property("text").toString(), "Museum Job");
    EXPECT_TRUE(field->property("readOnly").toBool());
    EXPECT_TRUE(w.controller.callsOf("setProfileName").isEmpty());
}

TEST_F(ChartFixture, ToolsSendTheirCommandsAndTheQualityStageKeepsOnlyZoom)
{
    openGrid(1);
    // Pairs of a button and the command it must leave on the chart item; the names can differ, as
    // rotateLeftButton sends rotateCCW.
    const struct { const char* button; const char* command; } tools[] = {
        {"zoomInButton", "zoomIn"}, {"zoomOutButton", "zoomOut"}, {"rotateLeftButton", "rotateCCW"},
        {"rotateRightButton", "rotateCW"}, {"maskButton", "toggleMaskExtended"}, {"pickerButton", "togglePicker"}};
    for (const auto& t : tools) {
        click(t.button);
        // No two neighbours in the table share a command, so a button that sent nothing would
        // leave the former command behind and fail here.
        EXPECT_EQ(action(), t.command) << t.button;
    }
    QQuickItem* mask = w.item("maskButton");
    // The mask button was clicked in the loop and still shows the 4 grid icon: the icon follows
    // the chart item's isMaskExtended, not the click.
    EXPECT_EQ(mask->property("icon").toString(), "qrc:/assets/icon-mask-4grid.png");
    chart()->setProperty("isMaskExtended", true);
    EXPECT_EQ(mask->property("icon").toString(), "qrc:/assets/icon-mask-9grid.png");
    // the commands no control sends
    for (const char* command : {"enablePickerW", "enablePickerRGB", "toggleGrid", "cancelProfiling"}) {
        // Without a button to click, these are called on the page by name; each function sends a
        // command of its own name.
        QMetaObject::invokeMethod(w.item("chartPage"), command);
        EXPECT_EQ(action(), command);
    }

    // The argument picks the stage: true opens the quality stage, false the grid stage used by
    // openGrid.
    w.eval("Script.goProfiling(true)");
    EXPECT_TRUE(shown("zoomInButton"));
    EXPECT_TRUE(shown("zoomOutButton"));
    for (const char* hidden : {"rotateLeftButton", "rotateRightButton", "maskButton", "pickerButton"})
        EXPECT_FALSE(shown(hidden)) << hidden;
}

TEST_F(ChartFixture, QualityStageBars)
{
    // The quality stage opens without a target list, so the job values are set here directly and
    // openGrid is not needed.
    w.currentJob.insert("profileNamePrefix", QString("Pre_"));
    w.currentJob.insert("profileName", QString("Museum Job"));
    w.currentJob.insert("compareProfileName", QString("Old One"));
    w.allProfiles.insert("list", QString("Old One|Older One"));
    // Set before the stage opens, to see the slider take its value from the chart item: 0.3
    // appears as "30%".
    chart()->setProperty("qaSliderValue", 0.3);
    w.eval("Script.goProfiling(true)");
    EXPECT_TRUE(shown("qaTopBar"));
    EXPECT_TRUE(shown("qaBottomBar"));
    EXPECT_FALSE(shown("gridTopBar"));
    EXPECT_FALSE(shown("gridBottomBar"));
    EXPECT_EQ(w.title(), "  Quality Control");

    // statistics: the formula's place holder, no figure, a red dot before any statistics
    EXPECT_EQ(w.item("deltaLabel")->property("text").toString(), "E-94:");
    EXPECT_EQ(w.item("deltaEDot")->property("color").value<QColor>(), QColor("red"));
    QQuickItem* slider = w.item("qaSlider");
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 0.3);
    EXPECT_EQ(findItem(slider, "value")->property("text").toString(), "30%");
    QQuickItem* track = findItem(slider, "track");
    // The other direction: a click at three quarters of the track's width, x = 150 on a track of
    // 200, must store 0.75 in the chart item. The tolerance allows for whole pixels.
    w.click(track, QPointF(track->width() * 0.75, track->height() / 2));
    EXPECT_NEAR(chart()->property("qaSliderValue").toDouble(), 0.75, 0.01);
    screenshot("quality");

    w.controller.calls.clear();
    click("reportButton");
    EXPECT_EQ(action(), "writeReport");
    click("showInFinderButton");
    click("compareProfileCheck");
    EXPECT_EQ(w.item("compareProfileCombo")->property("currentSelection").toString(), "Old One");
    EXPECT_EQ(w.item("compareProfileCombo")->property("dynamicDataProvider").toString(), "Old One|Older One");
    // The combo's signal is raised by name instead of opening its list; the arguments travel as
    // QVariant.
    QMetaObject::invokeMethod(w.item("compareProfileCombo"), "selectionChanged", Q_ARG(QVariant, "Older One"),
                              Q_ARG(QVariant, "Older One"));
    // Exactly these calls in this order. The report is missing from them because it goes to the
    // chart item as an action, not to the controller.
    EXPECT_EQ(w.controller.calls,
              (QStringList{"showProfileInFinder(Pre_Museum Job)", "setCompareProfileActiveChecked(true)",
                           "selectedProfileCompareChanged(Older One)"}));

    // The click is observed as the engine's quit signal, which the spy counts.
    QSignalSpy quit(w.engine, &QQmlEngine::quit);
    click("qaQuitButton");
    EXPECT_EQ(quit.count(), 1);
}

// The list of COMPARE PROFILE closes on Escape and on a press outside it; that press does not
// also write the report.
TEST_F(ChartFixture, EscapeAndAPressOutsideCloseTheCompareList)
{
    w.allProfiles.insert("list", QString("Old One|Older One"));
    w.eval("Script.goProfiling(true)");
    w.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs)); // Escape is the window's key
    QQuickItem* combo = w.item("compareProfileCombo");
    QQuickItem* popup = findItem(combo, "popup");
    w.click(findItem(combo, "comboBox"));
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());

    // Opened a second time, since Escape has just closed it.
    w.click(findItem(combo, "comboBox"));
    ASSERT_TRUE(popup->isVisible());
    // Emptied, so that a press which only closes the list can be told from one that also writes
    // the report. The second click on the same button, with the list closed, does write it.
    chart()->setAction(QString());
    click("reportButton");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(action(), "");
    click("reportButton");
    EXPECT_EQ(action(), "writeReport");
}

TEST_F(ChartFixture, HiddenColourClassBoxesFollowTheChartItemBothWays)
{
    w.eval("Script.goProfiling(true)");
    QQuickItem* checks = w.item("deltaQualityChecks");
    EXPECT_FALSE(checks->isVisible());
    // The boxes are hidden until the bar's showCheckboxes is set; only then can one be clicked.
    w.item("qaBottomBar")->setProperty("showCheckboxes", true);
    QQuickItem* green = w.item("greenDeltaCheck");
    EXPECT_TRUE(green->property("checked").toBool());
    // From the chart item to the box; the red box below is clicked to try the other direction.
    chart()->setGreenDeltaChecked(false);
    EXPECT_FALSE(green->property("checked").toBool());
    QSignalSpy red(chart(), &CppImageWidget::signalRedDeltaChecked);
    click("redDeltaCheck");
    EXPECT_FALSE(chart()->property("redDelta").toBool());
    // One click gives one signal: the box following the item's new value must not send it back
    // again.
    EXPECT_EQ(red.count(), 1);
    // the box still follows the item after its own click
    chart()->setRedDeltaChecked(true);
    // In QML, assigning a value to a bound property ends its binding. A box that set its own
    // checked on a click would no longer follow the item here.
    EXPECT_TRUE(w.item("redDeltaCheck")->property("checked").toBool());
}

TEST_F(ChartFixture, BackInTheQualityStageResetsOnlyTheImage)
{
    // Each round enters the quality stage anew. BACK leads to the expert settings while they are
    // open to the user, and straight to the grid once they are locked.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        w.controller.expertModeLocked = locked;
        w.eval("Script.goProfiling(true)");
        w.controller.calls.clear();
        click("qaBackButton");
        // BACK passes (1,0) and stays on the profiling page; the start button at the end of this
        // test passes (0,1) and leaves for the front page.
        EXPECT_EQ(w.controller.callsOf("resetRuntime"), QStringList{"resetRuntime(1,0)"});
        EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
        EXPECT_TRUE(shown("gridBottomBar"));
        EXPECT_EQ(shown("profilingExpertView"), !locked);
        EXPECT_EQ(shown("chartArea"), locked);
        EXPECT_EQ(w.title(), locked ? "  Place the Grid" : "  Save Profile");
        // The stage is reported only when the grid itself comes up, so the round that lands on the
        // expert settings records none.
        EXPECT_EQ(w.controller.callsOf("setProfilingStage").size(), locked ? 1 : 0);
    }
    w.eval("Script.goProfiling(true)");
    w.controller.calls.clear();
    click("qaStartButton");
    EXPECT_EQ(w.controller.callsOf("resetRuntime"), QStringList{"resetRuntime(0,1)"});
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
}

// The road the manual describes from the quality view: BACK to the run's settings, whose NEXT
// shows the grid (with its title) and START PROFILING; BACK from the settings to the grid page,
// whose NEXT leads to the settings again.
TEST_F(ChartFixture, BackFromTheQualityViewLeadsToTheRunSettings)
{
    w.controller.expertModeLocked = false;
    openGrid(1);
    for (bool onToTheGrid : {true, false}) {
        SCOPED_TRACE(onToTheGrid ? "NEXT from the settings" : "BACK from the settings");
        w.eval("Script.goProfiling(true)");
        click("qaBackButton");
        ASSERT_TRUE(shown("profilingExpertView"));
        EXPECT_EQ(w.title(), "  Save Profile");
        // Reached from the quality view, the settings lead on to the grid and so show NEXT.
        // Reached from the last target, they show START PROFILING.
        EXPECT_EQ(startLabel(), "NEXT");
        w.controller.calls.clear();
        click(onToTheGrid ? "startProfilingButton" : "gridBackButton");
        EXPECT_FALSE(shown("profilingExpertView"));
        EXPECT_TRUE(shown("chartArea"));
        // After NEXT the settings are behind the user and the grid can start the run. After BACK
        // they still lie ahead, so the grid offers NEXT again.
        EXPECT_EQ(startLabel(), onToTheGrid ? "START PROFILING" : "NEXT");
        // the grid page has its own title, whichever way it was reached
        EXPECT_EQ(w.title(), "  Place the Grid");
        EXPECT_EQ(w.controller.callsOf("setProfilingStage"), QStringList{"setProfilingStage(Adjust the Mask)"});
        // The road by NEXT ends at the start button; only the road by BACK goes on to the settings
        // once more.
        if (onToTheGrid) continue;
        click("startProfilingButton");
        EXPECT_TRUE(shown("profilingExpertView"));
        EXPECT_EQ(startLabel(), "START PROFILING");
    }
}

TEST_F(ChartFixture, TheBadgeOfTheCurrentTargetListsItsShots)
{
    w.currentJob.insert("currentTargetShots", shotsXml(3));
    openGrid(1);
    // The one target is replaced by three while the page is open. The wait for targetItem2, the
    // last of them, makes sure the new list has been read.
    w.currentJob.insert("targets", targetsXml(3, 0, {3, 1, 2}));
    QQuickItem* sel = selector();
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(sel, "targetItem2") != nullptr; }, kVxWaitMs));
    // A badge appears for more than one shot: target 0 has three, target 1 a single one.
    EXPECT_TRUE(findItem(findItem(sel, "targetItem0"), "badge")->isVisible());
    EXPECT_FALSE(findItem(findItem(sel, "targetItem1"), "badge")->isVisible());
    EXPECT_EQ(findItem(findItem(sel, "targetItem0"), "badgeText")->property("text").toString(), "3");

    // the body of a target selects it
    w.click(findItem(sel, "targetItem1"), QPointF(5, 5));
    EXPECT_EQ(w.controller.calls, QStringList{"selectTarget4Profiling(1)"});
    EXPECT_EQ(selected(), 1);
    // the badge of a target that is not current selects it too
    w.controller.calls.clear();
    // The document marks target 0 as current, so the badge of target 2 only selects, just as a
    // click on its body would.
    w.click(findItem(findItem(sel, "targetItem2"), "badge"));
    EXPECT_EQ(w.controller.calls, QStringList{"selectTarget4Profiling(2)"});
    EXPECT_FALSE(shown("shotsList"));

    // the badge of the current target lists its shots; a shot is loaded and the targets return
    w.click(findItem(findItem(sel, "targetItem0"), "badge"));
    // Target 2 was selected last, yet the badge of target 0 opens the list, since the document
    // still marks 0 as the current target.
    EXPECT_TRUE(shown("shotsList"));
    EXPECT_FALSE(shown("targetsList"));
    QQuickItem* shots = w.item("shotsList");
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(shots, "shotItem2") != nullptr; }, kVxWaitMs));
    // The items count from 0 and the badge shows the shot's own index from 1, so shotItem1 reads
    // "2", while the controller is asked to load 1.
    EXPECT_EQ(findItem(findItem(shots, "shotItem1"), "badgeText")->property("text").toString(), "2");
    w.controller.calls.clear();
    w.click(findItem(shots, "shotItem1"));
    EXPECT_EQ(w.controller.calls, QStringList{"loadShot4Profiling(1)"});
    EXPECT_TRUE(shown("targetsList"));
}

TEST_F(ChartFixture, ReportsOfTheChartItemLeadOnEveryTime)
{
    openGrid(3);
    // Moves on to target 2, so that the return to target 0 further down is a visible change.
    click("startProfilingButton");
    click("startProfilingButton");
    ASSERT_EQ(selected(), 2);
    CppImageWidget* item = chart();

    // a shot that leaves targets to drop changes nothing
    w.eval("Script.goFrontPage(false)");
    // isLastShot has not been set, so the report alone must not move the page.
    emit item->signalIsLastShotChanged();
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    // the last shot opens a new run's grid stage on the first target, each time it is reported
    for (int run = 0; run < 2; ++run) {
        w.eval("Script.goFrontPage(false)");
        // The second run leaves the property true and emits the signal by hand: the page has to
        // answer the report itself, not just a change of value.
        if (run == 0) item->setProperty("isLastShot", true);
        else emit item->signalIsLastShotChanged();
        EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"}) << run;
        EXPECT_EQ(w.title(), "  Place the Grid");
        EXPECT_EQ(selected(), 0);
    }

    item->setProperty("isWhiteImageRequested", true);
    EXPECT_EQ(w.visiblePages(), QStringList{"whiteShading"});
    // A repeated request keeps the white shading page; the withdrawn one below leads to the front
    // page.
    emit item->signalIsWhiteImageRequestedChanged();
    EXPECT_EQ(w.visiblePages(), QStringList{"whiteShading"});
    item->setProperty("isWhiteImageRequested", false);
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});

    item->setProperty("isFilmCurveMissing", true);
    EXPECT_EQ(w.visiblePages(), QStringList{"filmCurveMissing"});

    w.eval("Script.goFilmCurveExtraction()");
    // Searches the items below the page for a visible one with that text. Items without a text
    // property yield an empty string and do not match.
    const auto errorShown = [&] {
        for (QQuickItem* i : itemsBelow<QQuickItem>(w.item("filmCurveExtraction")))
            if (i->isVisible() && i->property("text").toString() == "No curve in this TIFF") return true;
        return false;
    };
    item->setProperty("errorExtractFilmCurve", QString("No curve in this TIFF"));
    EXPECT_TRUE(errorShown());
    // Hides the alert as if it had been dismissed. The same error reported once more must bring it
    // back although its text has not changed.
    w.item("filmCurveAlert")->setVisible(false);
    ASSERT_FALSE(errorShown());
    emit item->signalErrorExtractFilmCurveChanged();
    EXPECT_TRUE(errorShown());
}

} // namespace
