/*
 * Builds single QML controls from short snippets in a test window, drives them with clicks,
 * property changes and direct calls, and reads their properties, states and child items back.
 * Where a control reports to a host, the snippet keeps a list named heard to which its functions
 * add each report, so that number and order can be compared. What the bottom bars ask of the
 * program is read from the recorded controller calls and the visible pages. Where a test builds
 * several controls at the same place, it deletes the former one first, so that the clicks reach
 * the new one.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>
#include <QTest>

#include "QuickItems.h"
#include "qml_harness.h"
#include "vx_wait.h"

namespace {

struct ControlFixture : ::testing::Test
{
    QmlWindow w{false};
    void TearDown() override
    {
        // Checked after every test, also after one that an ASSERT ended early.
        EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
    }
};

TEST_F(ControlFixture, ZoomSliderClampsAndReportsTimesMaxPercent)
{
    QQuickItem* slider = w.create("import QtQuick 2.5\n"
                                  "ZoomSlider { y: 100; width: 400; property var heard: []\n"
                                  "  function zoomChanged(value) { heard.push(value) } }");
    ASSERT_NE(slider, nullptr);
    // The slider stores a share of its maximum zoom, here 4: 0.25 * 4 = 1.0, which is the 100%
    // setting.
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 0.25);
    const struct { double p; double stored; } cases[] = {{1.3, 1}, {-0.2, 0}, {0.5, 0.5}};
    QVariantList expected;
    for (const auto& c : cases) {
        QMetaObject::invokeMethod(slider, "setPercent", Q_ARG(QVariant, c.p));
        EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), c.stored) << c.p;
        // The report carries the clamped share times 4: 1.3 is stored as 1 and reported as 4.0,
        // -0.2 becomes 0, and 0.5 gives 2.0, shown as "200%".
        expected << c.stored * 4.0;
    }
    EXPECT_EQ(slider->property("heard").toList(), expected);
    EXPECT_EQ(findItem(slider, "value")->property("text").toString(), "200%");

    // setZoom stores silently, clamped to 0..maxpercent
    QMetaObject::invokeMethod(slider, "setZoom", Q_ARG(QVariant, 10.0));
    // setZoom takes a zoom factor, not a share: 10 / 4 = 2.5 is clamped to 1, and 1 / 4 gives 0.25
    // below.
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 1.0);
    QMetaObject::invokeMethod(slider, "setZoom", Q_ARG(QVariant, 1.0));
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 0.25);
    // Still the three reports of setPercent, so neither setZoom call added one.
    EXPECT_EQ(slider->property("heard").toList().size(), 3);

    // the track answers a click with the share of its width; the 100% pill resets
    QQuickItem* track = findItem(slider, "track");
    w.click(track, QPointF(track->width() * 0.75, track->height() / 2));
    EXPECT_NEAR(slider->property("percentage").toDouble(), 0.75, 0.01);
    w.click(findItem(slider, "resetButton"));
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 0.25);
    // Unlike setZoom, the reset is reported: 0.25 * 4 = 1.0.
    EXPECT_DOUBLE_EQ(slider->property("heard").toList().last().toDouble(), 1.0);

    // disabled: the track ignores the mouse
    slider->setProperty("disabled", true);
    w.click(track, QPointF(track->width() * 0.9, track->height() / 2));
    EXPECT_DOUBLE_EQ(slider->property("percentage").toDouble(), 0.25);
}

TEST_F(ControlFixture, ProgressBarGrowsItsParts)
{
    QQuickItem* bar = w.create("import QtQuick 2.5\nProgressBar { y: 100; width: 300; progressColor: 'red' }");
    ASSERT_NE(bar, nullptr);
    // Values around the steps at which the parts appear: at 0 and 1 there is nothing, at 3 the
    // start cap alone, at 6 all three parts.
    const struct { double value; bool start, body, end; } cases[] = {
        {0, false, false, false}, {1, false, false, false}, {3, true, false, false}, {6, true, true, true},
        {100, true, true, true}};
    for (const auto& c : cases) {
        bar->setProperty("progressValue", c.value);
        EXPECT_EQ(findItem(bar, "startCap")->isVisible(), c.start) << c.value;
        EXPECT_EQ(findItem(bar, "body")->isVisible(), c.body) << c.value;
        EXPECT_EQ(findItem(bar, "endCap")->isVisible(), c.end) << c.value;
    }
    // The loop left the value at 100, where the body takes the full width less 5, that is 295.
    EXPECT_DOUBLE_EQ(findItem(bar, "body")->width(), 300 - 5);
    // Hides the two caps although the value would show them; the body stays.
    bar->setProperty("hideCorners", true);
    EXPECT_FALSE(findItem(bar, "startCap")->isVisible());
    EXPECT_FALSE(findItem(bar, "endCap")->isVisible());
    EXPECT_TRUE(findItem(bar, "body")->isVisible());
}

TEST_F(ControlFixture, OnOffToggleSwitchesAfterItsSlide)
{
    // The reports go to a separate QtObject, because an Item already has a stateChanged signal of
    // its own.
    QQuickItem* host = w.create("import QtQuick 2.5\n"
                                "Item { y: 100; width: 200; height: 50; property var heard: []\n"
                                "  OnOffToggle { objectName: 'toggle'; superItem: recorder }\n"
                                "  QtObject { id: recorder; function stateChanged(s) { heard.push(s) } } }");
    ASSERT_NE(host, nullptr);
    QQuickItem* toggle = findItem(host, "toggle");
    EXPECT_EQ(toggle->state(), "ENABLED");
    EXPECT_TRUE(findItem(toggle, "tick")->isVisible());
    QSignalSpy changed(toggle, SIGNAL(stateChanged(QString)));
    // Kept to compare with: the knob moves left when switched off and must return to exactly this
    // place.
    const double knobBefore = findItem(toggle, "knob")->x();
    w.click(toggle);
    EXPECT_EQ(toggle->state(), "ENABLED"); // still sliding
    // The wait runs the event loop, which lets the slide finish; the state changes only then.
    ASSERT_TRUE(changed.wait(kVxWaitMs));
    EXPECT_EQ(toggle->state(), "DISABLED");
    EXPECT_TRUE(findItem(toggle, "cross")->isVisible());
    EXPECT_LT(findItem(toggle, "knob")->x(), knobBefore);
    w.click(toggle);
    ASSERT_TRUE(changed.wait(kVxWaitMs));
    EXPECT_EQ(toggle->state(), "ENABLED");
    EXPECT_DOUBLE_EQ(findItem(toggle, "knob")->x(), knobBefore);
    // One report for each switch, in order, and none for the starting state.
    EXPECT_EQ(host->property("heard").toStringList(), (QStringList{"DISABLED", "ENABLED"}));
}

TEST_F(ControlFixture, DisabledButtonsIgnoreClicks)
{
    // Each string leaves its brace open; the common tail below adds the rest of the properties and
    // closes it.
    const char* kinds[] = {"BasicButton { label: 'GO'", "BasicButtonFixedWidth { width: 200; label: 'GO'",
                           "BigToolButton { icon: 'qrc:/assets/icon-close.png'"};
    for (const char* kind : kinds) {
        // The button is its own parentItem, so its click handler is the counting function declared
        // in the same snippet.
        QQuickItem* b = w.create(QByteArray("import QtQuick 2.5\n") + kind
                                 + "; id: b; y: 100; parentItem: b; disabled: true; property int clicks: 0\n"
                                   "  function onClicked() { clicks++ } }");
        ASSERT_NE(b, nullptr) << kind;
        w.click(b);
        EXPECT_EQ(b->property("clicks").toInt(), 0) << kind;
        // Not every kind needs to have a background item; the grey is checked only where one is
        // found.
        if (QQuickItem* bg = findItem(b, "background")) {
            EXPECT_EQ(bg->property("color").value<QColor>(), QColor("#D0D0D0")) << kind;
        }
        b->setProperty("disabled", false);
        // The same click on the enabled button counts once, which shows that the earlier one was
        // ignored and had not missed its aim.
        w.click(b);
        EXPECT_EQ(b->property("clicks").toInt(), 1) << kind;
        // The next kind is built at the same place, so this one has to go first.
        delete b;
    }
}

TEST_F(ControlFixture, TooLongDialogLabelIsSmallerWithItsIconBelow)
{
    QQuickItem* dialog = w.create(
        "import QtQuick 2.5\n"
        "AlertBase { visible: true; titleText: 'LABELS'\n"
        "  buttons: [{ name: 'short', label: 'NO', icon: 'qrc:/assets/icon-close.png', kind: 'cancel' },\n"
        "            { name: 'long', label: 'A MUCH TOO LONG BUTTON LABEL FOR ITS SECTION',\n"
        "              icon: 'qrc:/assets/icon-delete.png', kind: 'destructive' }] }");
    ASSERT_NE(dialog, nullptr);
    QQuickItem* shortButton = findItem(findItem(dialog, "button_short"), "sectionButton");
    QQuickItem* longButton = findItem(findItem(dialog, "button_long"), "sectionButton");
    ASSERT_TRUE(shortButton && longButton);
    const QFont shortFont = findItem(shortButton, "label")->property("font").value<QFont>();
    const QFont longFont = findItem(longButton, "label")->property("font").value<QFont>();
    EXPECT_EQ(shortFont.pixelSize(), 14);
    EXPECT_EQ(longFont.pixelSize(), 12);
    QQuickItem* shortIcon = findItem(shortButton, "icon");
    QQuickItem* longIcon = findItem(longButton, "icon");
    QQuickItem* longLabel = findItem(longButton, "label");
    EXPECT_GT(shortIcon->x(), findItem(shortButton, "label")->x()); // beside the label
    EXPECT_GE(longIcon->y(), longLabel->y() + 20);                // under the label, centred
    // The icon's centre lies at half the width of the drawn text: a text of 200 with an icon 24
    // wide puts the icon at x = 88.
    EXPECT_NEAR(longIcon->x() + longIcon->width() / 2, longLabel->property("paintedWidth").toDouble() / 2, 1);
    // the button is centred in its section by its content
    QQuickItem* place = longButton->parentItem();
    // Equal space on both sides: content 200 wide in a section of 300 puts the button at x = 50.
    EXPECT_NEAR(longButton->x(), (place->width() - longButton->property("contentWidth").toDouble()) / 2, 0.5);
}

// The hold is far longer than any wait here until the tip stands whole (a busy machine may let a
// short one run out before the fade-in is drawn); then it is cut short, which restarts it.
TEST_F(ControlFixture, ToolTipFadesInHoldsAndHides)
{
    QQuickItem* tip = w.create("import QtQuick 2.5\n"
                               "ToolTip { xcenter: 300; ytip: 300; title: 'Loupe'; message: 'Enlarges the image';"
                               " timeout: 3600000 }");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_GE(tip->width(), 200);
    // The tip is centred on xcenter: at the minimum width of 200 it starts at x = 200.
    EXPECT_DOUBLE_EQ(tip->x() + tip->width() / 2, 300);
    EXPECT_LE(tip->y() + tip->height(), 300); // above the point
    tip->setState("ACTIVATED");
    // the fade-in goes on frame by frame, and a busy machine may take seconds for each
    for (int frame = 0; frame < 60 && tip->opacity() < 1.0; ++frame) ASSERT_TRUE(w.nextFrame());
    EXPECT_EQ(tip->opacity(), 1.0);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->state(), "ACTIVATED");
    tip->setProperty("timeout", 100);
    // State and visibility are waited for one after the other, since the tip may still be on
    // screen when its state has changed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->state() == "HIDDEN"; }, kVxWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, kVxWaitMs));
    tip->setProperty("isAbove", false);
    // The position follows isAbove even while the tip is hidden: its top edge now lies at ytip or
    // below.
    EXPECT_GE(tip->y(), 300);
}

TEST_F(ControlFixture, ScrollBarFollowsItsFlickable)
{
    // Content of 1600 in a view of 400 can scroll from 0 to 1600 - 400 = 1200.
    QQuickItem* host = w.create("import QtQuick 2.5\n"
                                "Item { y: 50; width: 300; height: 400\n"
                                "  Flickable { id: f; objectName: 'flick'; width: 300; height: 400; contentHeight: 1600\n"
                                "    Rectangle { width: 300; height: 1600; color: 'white' } }\n"
                                "  ScrollBar { objectName: 'bar'; flickable: f } }");
    ASSERT_NE(host, nullptr);
    QQuickItem* flick = findItem(host, "flick");
    QQuickItem* bar = findItem(host, "bar");
    EXPECT_TRUE(bar->isVisible());
    // The bar ends one pixel inside the right edge of the 300 wide view.
    EXPECT_DOUBLE_EQ(bar->x() + bar->width(), 299);
    w.click(findItem(bar, "scrollDown"));
    EXPECT_DOUBLE_EQ(flick->property("contentY").toDouble(), 100);
    w.click(findItem(bar, "scrollUp"));
    // One click down went to 100, so the first click up is back at 0 and this second one must not
    // go below it.
    w.click(findItem(bar, "scrollUp"));
    EXPECT_DOUBLE_EQ(flick->property("contentY").toDouble(), 0);
    QQuickItem* groove = findItem(bar, "groove");
    // A click at the lower end of the groove goes to the end of the content; the scrollDown click
    // after it must not go past 1200.
    w.click(groove, QPointF(groove->width() / 2, groove->height()));
    EXPECT_NEAR(flick->property("contentY").toDouble(), 1200, 1);
    w.click(findItem(bar, "scrollDown"));
    EXPECT_NEAR(flick->property("contentY").toDouble(), 1200, 1);
    EXPECT_GE(findItem(bar, "handle")->height(), 20);
    // Content of 300 fits into the view of 400, so there is nothing to scroll and the bar hides.
    flick->setProperty("contentHeight", 300);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace

namespace {

TEST_F(ControlFixture, BottomBarsCallTheirHostsAndTheController)
{
    QQuickItem* bar = w.create("import QtQuick 2.5\nBottomBar { y: 300 }");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 75);
    EXPECT_EQ(bar->width(), 1200);
    ASSERT_NE(findItem(bar, "sortTogglePlace"), nullptr);
    w.click(findItem(bar, "newButton"));
    // The filter keeps the calls that begin with setCurrentJob or refresh, so others do not
    // matter; the job has to be set before it is refreshed.
    EXPECT_EQ(w.controller.calls.filter(QRegExp("^(setCurrentJob|refresh)")),
              (QStringList{"setCurrentJob(New Job,new job,1)", "refreshCurrentJob4UI()"}));
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    // The next bar is built at the same place, so the old one must not stay to take its clicks.
    delete bar;

    // a refused job leaves the refresh out but still leads to the target selection
    w.controller.calls.clear();
    w.controller.setCurrentJobAnswer = false;
    // Leaves the target selection first, so that arriving there again is a real change of page.
    w.eval("Script.goManageJobs()");
    bar = w.create("import QtQuick 2.5\nBottomBar { y: 300 }");
    w.click(findItem(bar, "newButton"));
    EXPECT_TRUE(w.controller.callsOf("refreshCurrentJob4UI").isEmpty());
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    delete bar;

    w.eval("Script.goManageJobs()");
    bar = w.create("import QtQuick 2.5\nBottomBarClose { y: 300 }");
    w.click(findItem(bar, "closeButton"));
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    delete bar;

    // The host records what both bars call on their superItem, in one list for the two of them.
    QQuickItem* host = w.create(
        "import QtQuick 2.5\n"
        "Item { y: 300; width: 1200; height: 200; property var heard: []\n"
        "  function backClicked() { heard.push('back') } function saveJobClicked() { heard.push('save') }\n"
        "  function expertClicked() { heard.push('expert') }\n"
        "  BottomBarExpertMode { objectName: 'expertBar'; superItem: parent; backLabel: 'BACK'; saveLabel: 'SAVE' }\n"
        "  BottomBarTarget { objectName: 'targetBar'; y: 100; superItem: parent } }");
    ASSERT_NE(host, nullptr);
    QQuickItem* expertBar = findItem(host, "expertBar");
    QQuickItem* targetBar = findItem(host, "targetBar");
    w.click(findItem(expertBar, "backButton"));
    w.click(findItem(expertBar, "saveButton"));
    // no target chosen: EXPERT MODE and SAVE JOB do nothing
    w.click(findItem(targetBar, "expertButton"));
    w.click(findItem(targetBar, "saveButton"));
    w.click(findItem(targetBar, "backButton"));
    // With targets chosen, the same two buttons that were silent before must now reach the host.
    targetBar->setProperty("selectedCount", 2);
    w.click(findItem(targetBar, "expertButton"));
    w.click(findItem(targetBar, "saveButton"));
    // Seven clicks leave five reports: the two made with no target chosen are missing, while BACK
    // works without a choice.
    EXPECT_EQ(host->property("heard").toStringList(), (QStringList{"back", "save", "back", "expert", "save"}));
    // the summary counts the chosen targets
    EXPECT_EQ(findItem(findItem(targetBar, "targetBarSummary"), "summaryCount")->property("text").toString(), "2");
}

} // namespace
