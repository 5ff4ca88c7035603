// The expert settings page (JobSettings) against the recording controller, with the job model's
// own settings published as the controller publishes them, for the tests of the page and its lists.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QStringList>

#include "QuickItems.h"
#include "WaitUntil.h"
#include "qml_harness.h"
#include "vx_jobExpertSettings.h"

struct ExpertFixture : ::testing::Test
{
    QmlWindow w{false};
    QQuickItem* host = nullptr;
    QQuickItem* page = nullptr;
    vx_jobExpertSettings settings;

    void SetUp() override
    {
        // the host answers BACK as the target selection page does
        host = w.create("import QtQuick 2.5\n"
                        "Item { property int backs: 0\n"
                        "  function backClicked() { backs++ }\n"
                        "  JobSettings { objectName: 'expertPage'; parentItem: parent } }");
        ASSERT_NE(host, nullptr);
        page = findItem(host, "expertPage");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
    }

    // Publishes the settings as the controller does, with the profile name tag.
    void publish(const QString& tag = QString())
    {
        w.currentJob.insert("expert", settings.makeUIXMLString(false, true, QString()));
        w.currentJob.insert("expertTrimmed", settings.makeUIXMLString(true, true, tag));
        w.currentJob.insert("expertAllAllLocked", settings.allAllLocked());
        w.currentJob.insert("expertRemoveAllTab", settings.removeAllTab());
        w.currentJob.insert("expertIccAllLocked", settings.iccAllLocked());
        w.currentJob.insert("expertCameraAllLocked", settings.cameraAllLocked());
        w.currentJob.insert("expertC1AllLocked", settings.c1AllLocked());
        w.currentJob.insert("profileNameTag", tag);
    }
    void show(bool processMode)
    {
        page->setProperty("processMode", processMode);
        QMetaObject::invokeMethod(page, "show");
        waitForGrid();
    }
    // The grid's model reads its XML when it is set; a wait for it costs nothing.
    void waitForGrid()
    {
        QObject* model = findItem(page, "expertView")->property("model").value<QObject*>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(waitUntil([&] { return model->property("status").toInt() != 2; })); // not Loading
        // The grid answers the model's change when it is next laid out: now, so that the cells
        // of the old model go (after the next turn of events) and those of the new one come.
        QMetaObject::invokeMethod(findItem(page, "expertGrid"), "forceLayout");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int count = model->property("count").toInt();
        ASSERT_TRUE(waitUntil([&] { return count == 0 || !comboNames().isEmpty(); }));
    }
    QStringList visibleTabs() const
    {
        QStringList tabs;
        for (const char* t : {"ALL", "CAMERA", "C1", "ICC"})
            if (QQuickItem* tab = findItem(page, QString("tab") + t); tab && tab->isVisible()) tabs << t;
        return tabs;
    }
    QString tabState() const { return findItem(page, "expertModeToggle")->state(); }
    void selectTab(const char* tab)
    {
        w.click(findItem(page, QString("tab") + tab));
        waitForGrid();
    }
    QQuickItem* combo(const QString& name) const { return findItem(page, "expertCombo_" + name); }
    // The combo's own popup entry, or its sub-list's.
    QQuickItem* entry(QQuickItem* comboItem, const char* popup, const QString& value) const
    {
        return findItem(findItem(comboItem, popup), "popupItem_" + value);
    }
    QStringList comboNames() const
    {
        QStringList names;
        for (QQuickItem* i : itemsBelow<QQuickItem>(findItem(page, "expertGrid")))
            if (i->objectName().startsWith("expertCombo_")) names << i->objectName().mid(12);
        return names;
    }
};
