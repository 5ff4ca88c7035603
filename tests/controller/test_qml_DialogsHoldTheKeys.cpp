// Every dialog of the window, shown over its page, holds the keyboard: a field of the page that
// takes the keys meanwhile (as the grid page's profile name does when the page shows under the
// warning of its shot) gets them back from the dialog at once, nothing typed reaches it, and
// the keys go to it when the dialog closes. Of two dialogs shown, the one drawn over the other
// holds them, and gives them to the other when it closes.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "QuickItems.h"
#include "qml_harness.h"

namespace {

bool within(QQuickItem* item, QQuickItem* ancestor)
{
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (i == ancestor) return true;
    return false;
}

struct DialogKeys : ::testing::Test
{
    QmlWindow w{false};
    QQuickItem* field = nullptr;

    void SetUp() override
    {
        // a page's field, in front of every page
        field = w.create("import QtQuick 2.5\nTextInput { objectName: 'pageField'; z: 50; width: 200; height: 30 }");
        ASSERT_NE(field, nullptr);
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
    }
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }

    QList<QQuickItem*> dialogs() const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* i : itemsBelow<QQuickItem>(w.window->contentItem()))
            if (i->property("keysShown").isValid() && i->property("enterButton").isValid()) found << i;
        return found;
    }
    // Shows the dialog with the items it lies in; answers those that were hidden.
    static QList<QQuickItem*> show(QQuickItem* dialog)
    {
        QList<QQuickItem*> hidden;
        for (QQuickItem* i = dialog->parentItem(); i; i = i->parentItem())
            if (!i->property("visible").toBool()) hidden << i;
        for (QQuickItem* i : hidden) i->setProperty("visible", true);
        dialog->setProperty("visible", true);
        return hidden;
    }
};

TEST_F(DialogKeys, EveryShownDialogHoldsTheKeysAgainstAFieldOfItsPage)
{
    const QList<QQuickItem*> all = dialogs();
    ASSERT_GE(all.size(), 20);
    for (QQuickItem* dialog : all) {
        const QString name = dialog->objectName().isEmpty() ? QString(dialog->metaObject()->className())
                                                            : dialog->objectName();
        SCOPED_TRACE(name.toStdString());
        field->forceActiveFocus();
        const QList<QQuickItem*> hidden = show(dialog);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(within(w.window->activeFocusItem(), dialog));
        // the page's field asks for the keys: the dialog keeps them, and nothing typed reaches it
        field->forceActiveFocus();
        EXPECT_TRUE(within(w.window->activeFocusItem(), dialog));
        QTest::keyClick(w.window, 'x');
        EXPECT_EQ(itemText(field), "");
        // closed, it gives the keys to the field that asked
        dialog->setProperty("visible", false);
        EXPECT_EQ(w.window->activeFocusItem(), field);
        for (QQuickItem* i : hidden) i->setProperty("visible", false);
        field->setProperty("text", "");
    }
}

TEST_F(DialogKeys, TheDialogDrawnOverTheOtherHoldsTheKeys)
{
    w.eval("Script.goManageJobs()");
    QQuickItem* below = w.item("duplicateJobDialog");
    QQuickItem* over = w.item("alertJobExists"); // over every page
    ASSERT_TRUE(below && over);
    field->forceActiveFocus();
    over->setProperty("visible", true);
    // shown later, below the other: the keys stay with the one the user sees
    below->setProperty("visible", true);
    EXPECT_TRUE(within(w.window->activeFocusItem(), over));
    over->setProperty("visible", false);
    EXPECT_TRUE(within(w.window->activeFocusItem(), below));
    below->setProperty("visible", false);
    EXPECT_EQ(w.window->activeFocusItem(), field);
}

} // namespace
