// The sub-lists of ILLUMINANTS with the mouse of the X display (XTest), in the job editor and on
// the run's settings page: a sub-list reached through another stays open under the pointer,
// whichever way the pointer came (through the open sub-list, or straight down the list), until the
// user chooses from it; a second click on its entry closes it, a third opens it again.

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "ExpertPageFixture.h"
#include "QuickItems.h"
#include "WaitUntil.h"
#include "XTestInput.h"

namespace {

// What of the pointer the window has been given so far: the server has the pointer's events at
// once, the program reads them from its connection when it comes to them, on a loaded machine
// after a frame or more.
struct PointerSeen : QObject
{
    QPoint at;
    int releases = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) at = static_cast<QMouseEvent*>(event)->globalPos();
        if (event->type() == QEvent::MouseButtonRelease) ++releases;
        return false;
    }
};

struct SubLists : ExpertFixture
{
    Pointer pointer;
    PointerSeen seen;
    void SetUp() override
    {
        ExpertFixture::SetUp();
        w.window->installEventFilter(&seen);
    }
    void TearDown() override
    {
        if (w.window) w.window->removeEventFilter(&seen);
        ExpertFixture::TearDown();
    }

    // A point of the item on the screen: its middle, or that far right of it.
    QPoint onScreen(QQuickItem* item, int right = 0) const
    {
        const QPointF middle(item->width() / 2 + right, item->height() / 2);
        return w.window->mapToGlobal(item->mapToScene(middle).toPoint());
    }
    // The pointer moved onto the item and stopped there, its crossings handled by the window.
    void moveTo(QQuickItem* item, int right = 0)
    {
        ASSERT_NE(item, nullptr);
        const QPoint to = onScreen(item, right);
        pointer.moveTo(to);
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == to && seen.at == to; }));
        ASSERT_TRUE(w.nextFrame());
    }
    // Clicks of one entry come at points apart, as a user's do: none makes a double click with
    // the one before, however soon it follows.
    void clickOn(QQuickItem* item)
    {
        clicks = (clicks + 1) % 3;
        ASSERT_NO_FATAL_FAILURE(moveTo(item, (clicks - 1) * 30));
        const int before = seen.releases;
        pointer.click();
        ASSERT_TRUE(waitUntil([&] { return seen.releases > before; }));
        ASSERT_TRUE(w.nextFrame());
    }
    int clicks = 0;
    // The entry of the list, once the list's view has made it (on a frame after the list opened).
    QQuickItem* entryMade(QQuickItem* comboItem, const char* list, const QString& value) const
    {
        QQuickItem* made = nullptr;
        waitUntil([&] { return (made = entry(comboItem, list, value)) != nullptr; });
        return made;
    }
    // Whether the list is open and stays so: no close of its own is under way.
    static bool staysOpen(QQuickItem* list)
    {
        QObject* timer = list->findChild<QObject*>("closeTimer");
        waitUntil([&] { return !timer->property("running").toBool(); });
        return list->isVisible();
    }
};

TEST_F(SubLists, ASubListReachedThroughAnotherStaysOpenUnderThePointer)
{
    ASSERT_TRUE(pointer.ok());
    publish();
    struct Case { bool runSettings; bool throughTheSubList; } cases[] = {
        {false, true}, {false, false}, {true, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runSettings ? "run's settings" : "job editor")
                     + (c.throughTheSubList ? ", through the open sub-list" : ", straight down the list"));
        show(c.runSettings);
        QQuickItem* illuminant = combo("ICCIlluminant");
        ASSERT_NE(illuminant, nullptr);
        QQuickItem* popup = findItem(illuminant, "popup");
        QQuickItem* sub = findItem(illuminant, "subPopup");
        w.controller.calls.clear();

        ASSERT_NO_FATAL_FAILURE(clickOn(findItem(illuminant, "comboBox")));
        ASSERT_TRUE(popup->isVisible());
        ASSERT_NO_FATAL_FAILURE(clickOn(entryMade(illuminant, "popup", "Standard Illuminants")));
        ASSERT_TRUE(sub->isVisible());
        if (c.throughTheSubList) {
            ASSERT_NO_FATAL_FAILURE(moveTo(entryMade(illuminant, "subPopup", "CIE_A")));
        }
        QQuickItem* fluorescent = entryMade(illuminant, "popup", "Fluorescent Illuminants");
        ASSERT_NO_FATAL_FAILURE(clickOn(fluorescent));
        ASSERT_NE(entryMade(illuminant, "subPopup", "CIE_F1"), nullptr);
        EXPECT_TRUE(staysOpen(sub));
        EXPECT_TRUE(staysOpen(popup));

        // a second click on the entry closes the sub-list only, a third opens it again
        ASSERT_NO_FATAL_FAILURE(clickOn(fluorescent));
        EXPECT_FALSE(sub->isVisible());
        EXPECT_TRUE(staysOpen(popup));
        ASSERT_NO_FATAL_FAILURE(clickOn(fluorescent));
        EXPECT_TRUE(staysOpen(sub));

        // and a choice there is taken
        ASSERT_NO_FATAL_FAILURE(clickOn(entryMade(illuminant, "subPopup", "CIE_F1")));
        EXPECT_FALSE(popup->isVisible());
        const QStringList chosen = w.controller.callsOf("expertParamChanged");
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_TRUE(chosen[0].startsWith("expertParamChanged(ICCIlluminant,CIE_F1,")) << chosen[0].toStdString();
    }
}

} // namespace
