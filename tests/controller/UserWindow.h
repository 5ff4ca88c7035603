// The program's main window as a user sees it, for tests that run the program: items by object
// name, shown or not, clicked, typed into, and a dialog's buttons answered.
#pragma once

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vx_Application.h"
#include "vx_wait.h"

struct UserWindow
{
    QQuickWindow* window = mainWindow();

    QQuickItem* item(const QString& name) const { return window ? findItem(window->contentItem(), name) : nullptr; }
    bool shown(const QString& name) const { return window && ::shownItem(window->contentItem(), name); }
    void click(QQuickItem* i) const
    {
        ASSERT_NE(i, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
        ASSERT_TRUE(waitForFrame(window));
    }
    // Clicks a section of a dialog's button bar.
    void answer(const QString& dialog, const QString& button) const
    {
        ASSERT_TRUE(waitFor([&] { return shown(dialog); })) << dialog.toStdString();
        click(findItem(item(dialog), "button_" + button));
    }
    void type(const QString& text) const
    {
        for (QChar c : text) QTest::keyClick(window, c.toLatin1());
    }
    QString field(const QString& dialog) const { return itemText(findItem(item(dialog), "enterNameField")); }
    void eval(const QString& js) const
    {
        QQmlExpression e(qmlContext(window), window, js);
        e.evaluate();
        EXPECT_FALSE(e.hasError()) << e.error().toString().toStdString();
    }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }
};

// The file of the job of this name in the program's jobs folder.
inline QString userJobFile(const QString& name) { return vx_Application::jobsDirPath() + "/" + name + ".xml"; }
