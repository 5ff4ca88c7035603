// The expert settings page against the recording controller: its tabs in both modes, the parameter
// grid and its combo boxes with their popups and locks, the set bar with its dialogs, the custom
// information view, and the page's bars. The parameters are the job model's own XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "QuickItems.h"
#include "vx_wait.h"
#include "WaitUntil.h"
#include "qml_harness.h"
#include "ExpertPageFixture.h"
#include "vx_jobExpertSettings.h"

namespace {


// The exposure offsets are stored as C-locale figures and shown as the interface language writes
// them ("0,5" in German).
TEST(ExpertFigures, ExposureOffsetsShowTheInterfaceLanguagesFigures)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    QmlWindow w{false};
    QQuickItem* item = w.create("import QtQuick 2.5\nimport \"script.js\" as Script\n"
                                "Item { property var labels: Script.cbexposureOffset._data.map(function(e) { return e._label })\n"
                                "  property var values: Script.cbexposureOffset._data.map(function(e) { return e._value }) }");
    QLocale::setDefault(previous);
    ASSERT_NE(item, nullptr) << w.problems().join("\n").toStdString();
    EXPECT_EQ(item->property("labels").toStringList().mid(1, 3), QStringList({"0,5", "1", "1,5"}));
    EXPECT_EQ(item->property("values").toStringList().mid(1, 3), QStringList({"0.5", "1", "1.5"}));
}

// A screenshot per mode and visible tab: drawn, with the texts expected.
TEST_F(ExpertFixture, ScreensPerModeAndTab)
{
    publish("C1");
    struct Screen { bool processMode; const char* tab; QString firstCombo; QString title; };
    const Screen screens[] = {
        {false, "CAMERA", "profileTypeCamera", "PROFILE TYPE"},
        {false, "C1", "profileTypeC1", "PROFILE TYPE"},
        {false, "ICC", "profileTypeICC", "PROFILE TYPE"},
        {true, "C1", "profileTypeC1", "PROFILE TYPE"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::string(s.processMode ? "profiling " : "job editor ") + s.tab);
        show(s.processMode);
        selectTab(s.tab);
        ASSERT_EQ(tabState(), s.tab);
        const QImage shot = w.window->grabWindow();
        keep(shot, QString("expert-%1-%2").arg(s.processMode ? "profiling" : "editor", s.tab));
        QQuickItem* grid = findItem(page, "expertGrid");
        const QRect gridRect = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height())).toRect();
        EXPECT_GT(colours(shot, gridRect), 20);
        ASSERT_FALSE(comboNames().isEmpty());
        EXPECT_EQ(comboNames().first(), s.firstCombo);
        EXPECT_EQ(itemText(findItem(combo(s.firstCombo), "comboTitle")), s.title);
        // the stored "Photography Linear Response" is Color to the computation: the list's entry
        if (s.firstCombo == "profileTypeC1") {
            EXPECT_EQ(itemText(findItem(combo(s.firstCombo), "selectionText")), "Color");
        }
        EXPECT_EQ(itemText(findItem(findItem(page, QString("tab") + s.tab), "tabText")),
                  QString(s.tab) == "CAMERA" ? "Digital Camera Profiles (RAW)"
                  : QString(s.tab) == "C1" ? "Capture One Profiles" : "ICC Profiles");
        EXPECT_EQ(findItem(page, "setCombo")->isVisible(), !s.processMode);
        EXPECT_EQ(findItem(page, "addInfoButton")->isVisible(), !s.processMode);
        EXPECT_EQ(findItem(page, "expertModeBar")->isVisible(), !s.processMode);
    }
}

// The tabs each mode shows, and the one init selects.
TEST_F(ExpertFixture, TabTable)
{
    struct Case { const char* what; bool processMode; QString tag; bool lockC1; bool keepAllTab;
                  QStringList tabs; const char* selected; };
    const Case cases[] = {
        {"job editor", false, "", false, false, {"CAMERA", "C1", "ICC"}, "CAMERA"},
        {"job editor, all locked", false, "C1", true, false, {"CAMERA", "C1", "ICC"}, "CAMERA"},
        {"profiling C1", true, "C1", false, false, {"C1"}, "C1"},
        {"profiling C1, C1 locked", true, "C1", true, false, {}, "ICC"},
        {"profiling ICC", true, "ICC", false, false, {"ICC"}, "ICC"},
        {"profiling DCP", true, "DCP", false, false, {"CAMERA"}, "CAMERA"},
        {"profiling, no tag", true, "", false, false, {"CAMERA", "C1", "ICC"}, "CAMERA"},
        {"profiling, the all tab kept", true, "", false, true, {"ALL", "CAMERA", "C1", "ICC"}, "ALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.resetDefaults();
        for (const char* name : {"profileTypeC1", "profileOptimization", "ICCIlluminant", "observer", "qualityControl"})
            settings.lockChanged(name, c.lockC1);
        publish(c.tag);
        if (c.keepAllTab) w.currentJob.insert("expertRemoveAllTab", false);
        show(c.processMode);
        EXPECT_EQ(visibleTabs(), c.tabs);
        EXPECT_EQ(tabState(), c.selected);
    }
    // hidden tabs take no room: the one tab left stands first
    settings.resetDefaults();
    publish("C1");
    show(true);
    EXPECT_EQ(findItem(page, "tabC1")->x(), 0);
}

// Locks show in the job editor only, and not for a parameter whose lock is fixed; a choice in
// the profiling stage is a value for the run.
TEST_F(ExpertFixture, LocksAndTemporaryChoices)
{
    settings.lockChanged("profileOptimization", true);
    publish("DCP");
    show(false);
    ASSERT_EQ(tabState(), "CAMERA");
    EXPECT_TRUE(findItem(combo("profileTypeCamera"), "lockToggle")->isVisible());
    EXPECT_EQ(findItem(combo("profileOptimization"), "lockToggle")->state(), "LOCKED");
    EXPECT_EQ(findItem(combo("profileTypeCamera"), "lockToggle")->state(), "UNLOCKED");
    // the camera illuminant's lock is fixed
    EXPECT_FALSE(findItem(combo("cameraIlluminant"), "lockToggle")->isVisible());
    // locking shows the tooltip and tells the controller (the tooltip held for longer than a busy
    // machine may take to answer the click)
    QQuickItem* lock = findItem(combo("profileTypeCamera"), "lockToggle");
    QQuickItem* tip = findItem(lock, "lockTooltip");
    ASSERT_NE(tip, nullptr);
    tip->setProperty("timeout", 3600000);
    w.click(lock);
    EXPECT_EQ(lock->state(), "LOCKED");
    EXPECT_EQ(w.controller.callsOf("expertParamLockChanged"),
              QStringList({"expertParamLockChanged(profileTypeCamera,true)"}));
    EXPECT_EQ(tip->state(), "ACTIVATED");
    EXPECT_EQ(itemText(findItem(tip, "title")), "Parameter is locked");
    EXPECT_EQ(itemText(findItem(tip, "message")), "The parameter won't be changeable during the job procedure.");
    w.click(lock);
    EXPECT_EQ(lock->state(), "UNLOCKED");
    EXPECT_EQ(tip->state(), "HIDDEN");
    EXPECT_EQ(w.controller.callsOf("expertParamLockChanged").last(), "expertParamLockChanged(profileTypeCamera,false)");

    // the profiling stage: the trimmed XML, no lock switch, values for the run
    show(true);
    const QStringList names = comboNames();
    EXPECT_FALSE(names.contains("profileOptimization")); // locked: not offered
    EXPECT_FALSE(names.contains("cameraIlluminant"));
    ASSERT_TRUE(names.contains("profileTypeCamera"));
    for (const QString& name : names) EXPECT_FALSE(findItem(combo(name), "lockToggle")->isVisible()) << name.toStdString();
    QQuickItem* type = combo("profileTypeCamera");
    w.click(findItem(type, "comboBox"));
    ASSERT_TRUE(findItem(type, "popup")->isVisible());
    w.click(entry(type, "popup", "Photography"));
    EXPECT_FALSE(findItem(type, "popup")->isVisible());
    EXPECT_EQ(itemText(findItem(type, "selectionText")), "Photography");
    EXPECT_EQ(w.controller.callsOf("expertParamChanged"),
              QStringList({"expertParamChanged(profileTypeCamera,Photography,true)"}));
}

// A value its list does not hold shows as itself; a key the controller never wrote leaves only
// the end marker.
TEST_F(ExpertFixture, MissingValueAndUndefinedKey)
{
    show(false);
    EXPECT_TRUE(comboNames().isEmpty());
    QQuickItem* marker = findItem(page, "noMoreParameters");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(itemText(findItem(marker, "noMoreJobsText")), "NO MORE PARAMETERS");

    settings.valueChanged("profileTypeCamera", "Museum Special", false);
    settings.valueChanged("exposureOffset", "None", false);
    publish();
    show(false);
    EXPECT_EQ(itemText(findItem(combo("profileTypeCamera"), "selectionText")), "Museum Special");
    // a value of the list shows its label
    EXPECT_EQ(itemText(findItem(combo("exposureOffset"), "selectionText")), "None ");
}

// The illuminant list opens its standard illuminants to the right; choosing "CIE_D65" there
// closes both popups and passes the value.
TEST_F(ExpertFixture, IlluminantSubList)
{
    publish();
    show(false);
    QQuickItem* illuminant = combo("ICCIlluminant");
    ASSERT_NE(illuminant, nullptr);
    EXPECT_EQ(itemText(findItem(illuminant, "selectionText")), "CIE D50");
    // upper rows lie over lower ones; a cell with its popup open over all
    QQuickItem* cell = illuminant->parentItem();
    EXPECT_EQ(cell->z(), 19); // second row
    EXPECT_EQ(combo("profileTypeCamera")->parentItem()->z(), 20);
    w.click(findItem(illuminant, "comboBox"));
    EXPECT_EQ(cell->z(), 21);
    QQuickItem* popup = findItem(illuminant, "popup");
    QQuickItem* sub = findItem(illuminant, "subPopup");
    ASSERT_TRUE(popup->isVisible());
    QQuickItem* standard = entry(illuminant, "popup", "Standard Illuminants");
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(findItem(standard, "more")->isVisible());
    w.click(standard);
    ASSERT_TRUE(sub->isVisible());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_DOUBLE_EQ(sub->x(), popup->x() + popup->width());
    if (!qgetenv("VX_SCREENSHOT_DIR").isEmpty()) keep(w.window->grabWindow(), "expert-editor-sublist");
    EXPECT_TRUE(QMetaObject::invokeMethod(popup, "isSelected"));
    // the sub-list scrolls to the wanted entry
    QObject* view = sub->property("view").value<QObject*>();
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 5), Q_ARG(int, 2)); // Contain
    QCoreApplication::processEvents();
    QQuickItem* d65 = entry(illuminant, "subPopup", "CIE_D65");
    ASSERT_NE(d65, nullptr);
    w.click(d65);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(w.controller.callsOf("expertParamChanged"), QStringList({"expertParamChanged(ICCIlluminant,CIE_D65,false)"}));

    // a second click on the open sub-list's entry closes the sub-list only
    w.click(findItem(illuminant, "comboBox"));
    w.click(entry(illuminant, "popup", "Fluorescent Illuminants"));
    ASSERT_TRUE(sub->isVisible());
    w.click(entry(illuminant, "popup", "Fluorescent Illuminants"));
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(popup->isVisible());
}

// An open list, with its sub-list too, closes on Escape and on a press outside it, as in any
// desktop program; that press reaches nothing else (the other list stays closed). A press on an
// entry still chooses it.
TEST_F(ExpertFixture, EscapeAndAPressOutsideCloseAnOpenList)
{
    publish();
    show(false);
    w.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs)); // Escape is the window's key
    QQuickItem* illuminant = combo("ICCIlluminant");
    QQuickItem* other = combo("profileTypeCamera");
    ASSERT_NE(illuminant, nullptr);
    ASSERT_NE(other, nullptr);
    QQuickItem* popup = findItem(illuminant, "popup");
    QQuickItem* sub = findItem(illuminant, "subPopup");
    w.controller.calls.clear();

    w.click(findItem(illuminant, "comboBox"));
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());

    w.click(findItem(illuminant, "comboBox"));
    w.click(entry(illuminant, "popup", "Standard Illuminants"));
    ASSERT_TRUE(sub->isVisible());
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(popup->isVisible());

    // a press on another tab: the list closes, the tab stays
    const QStringList tabs = visibleTabs();
    ASSERT_GE(tabs.size(), 2);
    const QString before = tabState();
    QQuickItem* tab = findItem(page, "tab" + (tabs[0] == before ? tabs[1] : tabs[0]));
    w.click(findItem(illuminant, "comboBox"));
    ASSERT_TRUE(popup->isVisible());
    const QRectF list = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
    ASSERT_FALSE(list.contains(tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2))));
    w.click(tab);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(tabState(), before) << "the press outside only closed the list";
    EXPECT_TRUE(w.controller.callsOf("expertParamChanged").isEmpty()) << w.controller.calls.join(" ").toStdString();

    // a closed list leaves the presses alone: the other list opens, and its entry is chosen
    w.click(findItem(other, "comboBox"));
    ASSERT_TRUE(findItem(other, "popup")->isVisible());
    w.click(entry(other, "popup", "Repro+"));
    EXPECT_FALSE(findItem(other, "popup")->isVisible());
    EXPECT_EQ(w.controller.callsOf("expertParamChanged").size(), 1) << w.controller.calls.join(" ").toStdString();
}

// The entry of an open list that lies under a point of the window, by value; empty when none.
QString entryAt(QQuickItem* popup, QPointF scenePoint)
{
    for (QQuickItem* i : itemsBelow<QQuickItem>(popup))
        if (i->objectName().startsWith("popupItem_") && i->isVisible()
            && i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).contains(scenePoint))
            return i->objectName().mid(10);
    return QString();
}

// A list opens over its closed box with another entry under the pointer: the second click of a
// double click on the box lands there and must not choose it. A click on an entry after the
// double click, and a single click that opens the list followed by a click on an entry, choose.
TEST_F(ExpertFixture, ADoubleClickOnAClosedListLeavesItsValue)
{
    struct Case
    {
        const char* tag;
        bool processMode;
        const char* tab; // the tab chosen first, if any
        const char* name;
        const char* shown;  // the value shown before and after the double click
        const char* chosen; // an entry clicked afterwards
    } cases[] = {
        // the run's settings of an ICC profile, and the job editor's
        {"ICC", true, nullptr, "profileTypeICC", "Art Repro / Archival", "Photography"},
        {"ICC", true, nullptr, "qualityControl", "Default", "FADGI"},
        {"DCP", false, nullptr, "profileTypeCamera", "Art Repro / Archival", "Grayscale"},
        // a list with sub-lists
        {"ICC", false, "ICC", "ICCIlluminant", "CIE D50", "CIE_D65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.resetDefaults();
        publish(c.tag);
        show(c.processMode);
        if (c.tab) selectTab(c.tab);
        QQuickItem* comboItem = combo(c.name);
        ASSERT_NE(comboItem, nullptr) << comboNames().join(" ").toStdString();
        QQuickItem* box = findItem(comboItem, "comboBox");
        QQuickItem* popup = findItem(comboItem, "popup");
        QQuickItem* shownText = findItem(comboItem, "selectionText");
        ASSERT_EQ(itemText(shownText), c.shown);
        const QPointF middle = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        w.controller.calls.clear();

        QTest::mouseDClick(w.window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
        QCoreApplication::processEvents();
        EXPECT_EQ(itemText(shownText), c.shown);
        EXPECT_TRUE(w.controller.callsOf("expertParamChanged").isEmpty()) << w.controller.calls.join(" ").toStdString();
        EXPECT_FALSE(findItem(comboItem, "subPopup")->isVisible());
        // the list stays open over the box, another entry under the pointer
        ASSERT_TRUE(popup->isVisible());
        const QString under = entryAt(popup, middle);
        EXPECT_FALSE(under.isEmpty());
        EXPECT_NE(itemText(findItem(findItem(popup, "popupItem_" + under), "label")), c.shown);

        // a click on an entry of the open list chooses it (a sub-list's entry once it is shown)
        if (QString(c.name) == "ICCIlluminant") {
            w.click(findItem(popup, "popupItem_Standard Illuminants"));
            ASSERT_TRUE(findItem(comboItem, "subPopup")->isVisible());
            QObject* view = findItem(comboItem, "subPopup")->property("view").value<QObject*>();
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 5), Q_ARG(int, 2)); // Contain
            QCoreApplication::processEvents();
            w.click(findItem(findItem(comboItem, "subPopup"), QString("popupItem_") + c.chosen));
        } else {
            w.click(findItem(popup, QString("popupItem_") + c.chosen));
        }
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(w.controller.callsOf("expertParamChanged"),
                  QStringList({QString("expertParamChanged(%1,%2,%3)").arg(c.name, c.chosen, c.processMode ? "true" : "false")}));

        // one click opens, the next (not a double click) chooses the entry under the pointer
        w.controller.calls.clear();
        w.click(box);
        ASSERT_TRUE(popup->isVisible());
        const QString next = entryAt(popup, middle);
        ASSERT_FALSE(next.isEmpty());
        w.click(findItem(popup, "popupItem_" + next));
        if (QString(c.name) == "ICCIlluminant") {
            // an entry with a sub-list opens it
            EXPECT_TRUE(findItem(comboItem, "subPopup")->isVisible());
            QMetaObject::invokeMethod(popup, "close");
        } else {
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(w.controller.callsOf("expertParamChanged").size(), 1) << w.controller.calls.join(" ").toStdString();
        }
    }
}

// A double click on an entry of an open list chooses it once and leaves the list closed. Its first
// click chooses and closes the list; the second lands on what lay under the entry: the list's own
// box (which must not open the list again) or, in the job editor, the lock switch beside it
// (which must not switch).
TEST_F(ExpertFixture, ADoubleClickOnAnEntryChoosesItOnceAndClosesTheList)
{
    struct Case
    {
        const char* tag;
        bool processMode;
        const char* name;
        bool overTheLock; // the pointer over the lock switch, else over the box
    } cases[] = {
        {"ICC", true, "qualityControl", false},
        {"DCP", false, "qualityControl", false},
        {"DCP", false, "profileTypeCamera", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.overTheLock ? " over the lock" : " over the box"));
        settings.resetDefaults();
        publish(c.tag);
        show(c.processMode);
        QQuickItem* comboItem = combo(c.name);
        ASSERT_NE(comboItem, nullptr) << comboNames().join(" ").toStdString();
        QQuickItem* box = findItem(comboItem, "comboBox");
        QQuickItem* popup = findItem(comboItem, "popup");
        QQuickItem* lock = findItem(comboItem, "lockToggle");
        ASSERT_TRUE(box && popup && lock);
        const QString lockState = lock->state();
        w.click(box);
        ASSERT_TRUE(popup->isVisible());
        // over the box, or over the part of the lock switch the list covers
        const QRectF lockRect = lock->mapRectToScene(QRectF(0, 0, lock->width(), lock->height()));
        const QRectF listRect = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        const QPointF point = c.overTheLock
            ? QPointF((lockRect.left() + std::min(lockRect.right(), listRect.right())) / 2, lockRect.center().y())
            : box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        if (c.overTheLock) {
            ASSERT_LT(lockRect.left() + 2, listRect.right()) << "the list leaves the lock free";
        }
        const QString under = entryAt(popup, point);
        ASSERT_FALSE(under.isEmpty());
        const QString label = itemText(findItem(findItem(popup, "popupItem_" + under), "label"));
        w.controller.calls.clear();

        QTest::mouseDClick(w.window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(itemText(findItem(comboItem, "selectionText")), label);
        EXPECT_EQ(w.controller.callsOf("expertParamChanged"),
                  QStringList({QString("expertParamChanged(%1,%2,%3)").arg(c.name, under, c.processMode ? "true" : "false")}));
        EXPECT_TRUE(w.controller.callsOf("expertParamLockChanged").isEmpty()) << w.controller.calls.join(" ").toStdString();
        EXPECT_EQ(lock->state(), lockState);
    }
}


// The RAW tab's ILLUMINANTS list opens over PROFILE TYPE: a double click on its entry that lies over PROFILE
// TYPE's lock switch chooses the light once and leaves the lock alone, also when the controller's
// answer to the choice rebuilds the grid (new combo boxes) before the second click comes.
TEST_F(ExpertFixture, ADoubleClickOnAnEntryOverAnotherListsLockTouchesOnlyTheEntry)
{
    w.window->resize(1366, 768);
    settings.resetDefaults();
    settings.valueChanged("ICCIlluminant", "CIE_D65", false);
    publish("DCP");
    show(false);
    selectTab("CAMERA");
    QQuickItem* comboItem = combo("ICCIlluminant");
    ASSERT_NE(comboItem, nullptr) << comboNames().join(" ").toStdString();
    w.click(findItem(comboItem, "comboBox"));
    QQuickItem* list = findItem(comboItem, "popup");
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(w.nextFrame());
    // the middle of the part of another parameter's lock switch the list covers
    const QRectF listRect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QString lockOf;
    QPointF point;
    for (const QString& name : comboNames()) {
        QQuickItem* lock = findItem(combo(name), "lockToggle");
        const QRectF covered = lock->mapRectToScene(QRectF(0, 0, lock->width(), lock->height())).intersected(listRect);
        if (name != "ICCIlluminant" && lock->isVisible() && covered.width() > 4 && covered.height() > 4) {
            lockOf = name;
            point = covered.center();
            break;
        }
    }
    ASSERT_FALSE(lockOf.isEmpty()) << "the list leaves the other locks free";
    const QString chosen = entryAt(list, point);
    ASSERT_FALSE(chosen.isEmpty());
    const QString label = itemText(findItem(findItem(list, "popupItem_" + chosen), "label"));
    EXPECT_EQ(lockOf, "profileTypeCamera");
    EXPECT_EQ(label, "CIE D50");
    const QString lockState = findItem(combo(lockOf), "lockToggle")->state();
    QPointer<QQuickItem> old = comboItem;
    w.controller.calls.clear();

    doubleClick(w.window, point.toPoint(), [&] {
        // the controller takes the choice and publishes the settings anew
        ASSERT_EQ(w.controller.callsOf("expertParamChanged"),
                  QStringList({QString("expertParamChanged(ICCIlluminant,%1,false)").arg(chosen)}));
        settings.valueChanged("ICCIlluminant", chosen, false);
        publish("DCP");
        waitForGrid();
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return old.isNull();
        })) << "the grid was not rebuilt";
    });
    ASSERT_TRUE(w.nextFrame());

    comboItem = combo("ICCIlluminant");
    ASSERT_NE(comboItem, nullptr);
    EXPECT_EQ(itemText(findItem(comboItem, "selectionText")), label);
    EXPECT_FALSE(findItem(comboItem, "popup")->isVisible());
    EXPECT_FALSE(findItem(comboItem, "subPopup")->isVisible());
    EXPECT_EQ(w.controller.callsOf("expertParamChanged").size(), 1) << w.controller.calls.join(" ").toStdString();
    EXPECT_TRUE(w.controller.callsOf("expertParamLockChanged").isEmpty()) << w.controller.calls.join(" ").toStdString();
    EXPECT_EQ(findItem(combo(lockOf), "lockToggle")->state(), lockState);
    EXPECT_FALSE(findItem(combo(lockOf), "popup")->isVisible());
}

// Clicks a section of a dialog's button bar.
void typeText(QmlWindow& w, const QString& text)
{
    for (QChar c : text) QTest::keyClick(w.window, c.toLatin1());
}

void answer(QmlWindow& w, QQuickItem* dialog, const QString& button)
{
    w.click(findItem(dialog, "button_" + button));
}

// Choosing, marking, saving, duplicating and deleting sets through the set bar and its dialogs.
TEST_F(ExpertFixture, SetBarFlow)
{
    w.allSets.insert("list", "Museum|Studio");
    w.controller.existingSets = {"Museum", "Studio"};
    publish();
    show(false);
    QQuickItem* field = findItem(page, "setField");
    EXPECT_EQ(itemText(field), "Type for new or load other set");
    EXPECT_EQ(page->property("selectedSetName").toString(), "");
    // without a set name duplicate and delete do nothing
    w.click(findItem(page, "duplicateSetButton"));
    w.click(findItem(page, "deleteSetButton"));
    EXPECT_FALSE(w.item("expertPage.duplicateSetDialog")->isVisible());
    EXPECT_FALSE(w.item("expertPage.deleteSetDialog")->isVisible());
    EXPECT_TRUE(findItem(page, "duplicateSetButton")->property("source").toString().endsWith("-inactive.png"));

    // choose "Studio" in the set list
    QQuickItem* setCombo = findItem(page, "setCombo");
    w.click(findItem(setCombo, "selectorArea"));
    QQuickItem* popup = findItem(setCombo, "popup");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_DOUBLE_EQ(popup->y(), findItem(setCombo, "comboBox")->y() + findItem(setCombo, "comboBox")->height());
    w.click(entry(setCombo, "popup", "Studio"));
    EXPECT_EQ(itemText(field), "Studio");
    EXPECT_EQ(page->property("selectedSetName").toString(), "Studio");
    EXPECT_EQ(w.controller.callsOf("applySet"), QStringList({"applySet(Studio)"}));
    EXPECT_TRUE(findItem(page, "duplicateSetButton")->property("source").toString().endsWith("-active.png"));

    // a changed value marks the set
    QQuickItem* type = combo("profileTypeCamera");
    w.click(findItem(type, "comboBox"));
    w.click(entry(type, "popup", "Repro+"));
    EXPECT_EQ(itemText(field), "Studio (*)");
    EXPECT_EQ(page->property("selectedSetName").toString(), "Studio (*)");

    // save proposes the name without the mark; the set exists, so the user is asked
    QQuickItem* saveDialog = w.item("expertPage.saveSetDialog");
    QQuickItem* existsDialog = w.item("expertPage.setExistsDialog");
    w.click(findItem(page, "saveSetButton"));
    ASSERT_TRUE(saveDialog->isVisible());
    EXPECT_EQ(itemText(findItem(saveDialog, "enterNameField")), "Studio");
    answer(w, saveDialog, "save");
    EXPECT_FALSE(saveDialog->isVisible());
    ASSERT_TRUE(existsDialog->isVisible());
    EXPECT_EQ(existsDialog->z(), 200);
    EXPECT_EQ(itemText(findItem(existsDialog, "title")), "SAVE SET");
    EXPECT_EQ(itemText(findItem(existsDialog, "message")), "A set with the same name already exists!");
    EXPECT_TRUE(w.controller.callsOf("saveSet").isEmpty());
    // RENAME returns to the name dialog without saving
    answer(w, existsDialog, "cancel");
    ASSERT_TRUE(saveDialog->isVisible());
    EXPECT_EQ(itemText(findItem(saveDialog, "enterNameField")), "Studio");
    EXPECT_TRUE(w.controller.callsOf("saveSet").isEmpty());
    answer(w, saveDialog, "save");
    ASSERT_TRUE(existsDialog->isVisible());
    answer(w, existsDialog, "ok");
    EXPECT_EQ(w.controller.callsOf("saveSet"), QStringList({"saveSet(Studio)"}));
    EXPECT_EQ(itemText(field), "Studio");
    EXPECT_EQ(page->property("selectedSetName").toString(), "Studio");

    // duplicate proposes the name and " Copy"; the copy's name is shown
    QQuickItem* duplicateDialog = w.item("expertPage.duplicateSetDialog");
    w.click(findItem(page, "duplicateSetButton"));
    ASSERT_TRUE(duplicateDialog->isVisible());
    EXPECT_EQ(itemText(findItem(duplicateDialog, "enterNameField")), "Studio Copy");
    answer(w, duplicateDialog, "save");
    EXPECT_EQ(w.controller.callsOf("duplicateSet"), QStringList({"duplicateSet(Studio,Studio Copy)"}));
    EXPECT_EQ(itemText(field), "Studio Copy");

    // delete: titled for the current set; the bar is cleared
    QQuickItem* deleteDialog = w.item("expertPage.deleteSetDialog");
    w.click(findItem(page, "deleteSetButton"));
    ASSERT_TRUE(deleteDialog->isVisible());
    EXPECT_EQ(itemText(findItem(deleteDialog, "title")), "DELETE CURRENT SET");
    answer(w, deleteDialog, "delete");
    EXPECT_EQ(w.controller.callsOf("deleteSet"), QStringList({"deleteSet(Studio Copy)"}));
    EXPECT_EQ(page->property("selectedSetName").toString(), "");
    EXPECT_EQ(itemText(field), "Type for new or load other set");

    // an empty field proposes "MY SET"; a new name is saved at once
    w.click(findItem(page, "saveSetButton"));
    EXPECT_EQ(itemText(findItem(saveDialog, "enterNameField")), "MY SET");
    answer(w, saveDialog, "save");
    EXPECT_FALSE(existsDialog->isVisible());
    EXPECT_EQ(w.controller.callsOf("saveSet").last(), "saveSet(MY SET)");
    EXPECT_EQ(itemText(field), "MY SET");

    // shown again for a job of no set: the bar and the tools forget the name
    w.currentJob.insert("expertSetName", "");
    QMetaObject::invokeMethod(page, "show");
    EXPECT_EQ(itemText(field), "Type for new or load other set");
    EXPECT_EQ(page->property("selectedSetName").toString(), "");
    w.click(findItem(page, "deleteSetButton"));
    EXPECT_FALSE(deleteDialog->isVisible());
    // and for a job of a set, with its name
    w.currentJob.insert("expertSetName", "Museum");
    QMetaObject::invokeMethod(page, "show");
    EXPECT_EQ(itemText(field), "Museum");
    EXPECT_EQ(page->property("selectedSetName").toString(), "Museum");
}

// DUPLICATE onto the name of a set that is there asks OVERWRITE or RENAME, as SAVE does, and
// copies nothing until OVERWRITE; RENAME returns to the duplicate's name dialog.
TEST_F(ExpertFixture, DuplicatingOntoAnExistingSetAsks)
{
    w.allSets.insert("list", "Museum|Studio");
    w.controller.existingSets = {"Museum", "Studio"};
    publish();
    show(false);
    QMetaObject::invokeMethod(findItem(page, "setBar"), "valueChanged", Q_ARG(QVariant, "Studio"));
    QQuickItem* field = findItem(page, "setField");
    QQuickItem* duplicateDialog = w.item("expertPage.duplicateSetDialog");
    QQuickItem* existsDialog = w.item("expertPage.setExistsDialog");
    QQuickItem* nameField = findItem(duplicateDialog, "enterNameField");
    for (const char* reply : {"cancel", "ok"}) {
        SCOPED_TRACE(reply);
        w.controller.calls.clear();
        w.click(findItem(page, "duplicateSetButton"));
        ASSERT_TRUE(duplicateDialog->isVisible());
        EXPECT_EQ(itemText(nameField), "Studio Copy");
        nameField->setProperty("text", "Museum");
        answer(w, duplicateDialog, "save");
        ASSERT_TRUE(existsDialog->isVisible());
        EXPECT_EQ(itemText(findItem(existsDialog, "message")), "A set with the same name already exists!");
        EXPECT_TRUE(w.controller.callsOf("duplicateSet").isEmpty());
        answer(w, existsDialog, reply);
        EXPECT_FALSE(existsDialog->isVisible());
        if (QString(reply) == "cancel") {
            ASSERT_TRUE(duplicateDialog->isVisible());
            EXPECT_EQ(itemText(nameField), "Museum");
            EXPECT_TRUE(w.controller.callsOf("duplicateSet").isEmpty());
            EXPECT_FALSE(w.item("expertPage.saveSetDialog")->isVisible());
            answer(w, duplicateDialog, "cancel");
            EXPECT_EQ(itemText(field), "Studio");
        } else {
            EXPECT_EQ(w.controller.callsOf("consentToSaveSetOver"), QStringList({"consentToSaveSetOver(Museum)"}));
            EXPECT_EQ(w.controller.callsOf("duplicateSet"), QStringList({"duplicateSet(Studio,Museum)"}));
            EXPECT_TRUE(w.controller.callsOf("saveSet").isEmpty());
            EXPECT_EQ(itemText(field), "Museum");
        }
    }
}

// Another window saved the set since this one read it: saving asks KEEP MINE, RELOAD or CANCEL
// before the question of an existing name, and each answer does what it says.
TEST_F(ExpertFixture, ASetChangedInAnotherWindowAsksWhatToKeep)
{
    w.allSets.insert("list", "Studio");
    w.controller.existingSets = {"Studio"};
    publish();
    show(false);
    QQuickItem* field = findItem(page, "setField");
    QQuickItem* saveDialog = w.item("expertPage.saveSetDialog");
    QQuickItem* existsDialog = w.item("expertPage.setExistsDialog");
    QQuickItem* changedDialog = w.item("expertPage.setChangedDialog");
    ASSERT_TRUE(changedDialog);
    struct Answer { const char* button; QStringList saves; QStringList applies; const char* shown; };
    for (const Answer& a : {Answer{"cancel", {}, {}, "Studio (*)"},
                            Answer{"reload", {}, {"applySet(Studio)"}, "Studio"},
                            Answer{"keepMine", {"saveSet(Studio)"}, {}, "Studio"}}) {
        SCOPED_TRACE(a.button);
        // the set chosen, then a value changed
        QQuickItem* bar = findItem(page, "setBar");
        QMetaObject::invokeMethod(bar, "valueChanged", Q_ARG(QVariant, "Studio"));
        QMetaObject::invokeMethod(bar, "settingsChanged");
        ASSERT_EQ(itemText(field), "Studio (*)");
        w.controller.calls.clear();
        w.controller.changedSets = {"Studio"};
        w.click(findItem(page, "saveSetButton"));
        answer(w, saveDialog, "save");
        ASSERT_TRUE(changedDialog->isVisible());
        EXPECT_FALSE(existsDialog->isVisible());
        EXPECT_EQ(changedDialog->z(), 200);
        EXPECT_EQ(itemText(findItem(changedDialog, "title")), "SAVE SET");
        EXPECT_EQ(itemText(findItem(changedDialog, "message")),
                  "Another window changed or removed the set \"Studio\" since it was opened here.");
        answer(w, changedDialog, a.button);
        EXPECT_FALSE(changedDialog->isVisible());
        EXPECT_EQ(w.controller.callsOf("saveSet"), a.saves);
        EXPECT_EQ(w.controller.callsOf("applySet"), a.applies);
        EXPECT_EQ(itemText(field), a.shown);
    }
}

// Typing a name forgets the chosen set; the prompt goes when the field takes the focus; a name
// the controller refuses shows its alert and changes nothing on the page.
TEST_F(ExpertFixture, TypedAndRefusedNames)
{
    publish();
    show(false);
    QQuickItem* field = findItem(page, "setField");
    w.click(field);
    EXPECT_EQ(itemText(field), "");
    typeText(w, "../x");
    EXPECT_EQ(page->property("selectedSetName").toString(), "../x");
    // a typed name is no chosen set: a change marks nothing
    QQuickItem* type = combo("profileTypeCamera");
    w.click(findItem(type, "comboBox"));
    w.click(entry(type, "popup", "Repro+"));
    EXPECT_EQ(itemText(field), "../x");

    QQuickItem* saveDialog = w.item("expertPage.saveSetDialog");
    w.click(findItem(page, "saveSetButton"));
    EXPECT_EQ(itemText(findItem(saveDialog, "enterNameField")), "../x");
    answer(w, saveDialog, "save");
    QQuickItem* alert = w.item("alertGeneric");
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(itemText(findItem(alert, "title")), "Cannot Save Set");
    // taken from the keys, so that no other page shows it again
    EXPECT_EQ(w.currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_EQ(page->property("selectedSetName").toString(), "../x");
    EXPECT_EQ(itemText(field), "../x");
    EXPECT_TRUE(w.controller.existingSets.isEmpty());
}

// A combo's popup: its width, its place for each length of list and kind, the exposure list's
// shorter popup, and the info tooltip.
TEST_F(ExpertFixture, ComboPopupPlaces)
{
    struct Case { const char* props; int entries; double y; double maxHeight; };
    const double h = 55;
    const Case cases[] = {
        {"dynamicDataProvider: 'A'", 1, 0, 300},
        {"dynamicDataProvider: 'A|B'", 2, -h, 300},
        {"dynamicDataProvider: 'A|B|C'", 3, -h, 300},
        {"dynamicDataProvider: 'A|B|C|D'", 4, -2 * h, 300},
        {"dynamicDataProvider: 'A|B|C|D'; upPopup: true", 4, -std::min(4 * h, 300.0), 300},
        {"dynamicDataProvider: 'A|B|C|D|E|F|G'; upPopup: true", 7, -300, 300},
        {"dynamicDataProvider: 'A|B|C|D'; belowLabel: true", 4, h, 300},
        {"dataProvider: 'cbexposureOffset'", 11, -2 * h, 180},
        {"dataProvider: 'cbshading'", 2, -h, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        QQuickItem* comboItem = w.create(QByteArray("import QtQuick 2.5\nComboBoxLock { y: 200; ") + c.props + " }");
        ASSERT_NE(comboItem, nullptr);
        QQuickItem* popup = findItem(comboItem, "popup");
        QQuickItem* box = findItem(comboItem, "comboBox");
        EXPECT_EQ(popup->property("list").value<QObject*>()->property("count").toInt(), c.entries);
        EXPECT_DOUBLE_EQ(popup->y() - box->y(), c.y);
        EXPECT_DOUBLE_EQ(popup->property("maximumHeight").toDouble(), c.maxHeight);
        const double longest = popup->property("longest").toDouble();
        EXPECT_DOUBLE_EQ(popup->width(), std::max(longest * 18 + 50, 300.0 + 55 + 60));
        EXPECT_DOUBLE_EQ(popup->height(), std::min(55.0 * c.entries + 2, c.maxHeight));
        delete comboItem;
    }

    // the list's title and info; the info mark toggles the tooltip below it
    QQuickItem* comboItem = w.create("import QtQuick 2.5\nComboBoxLock { y: 200; dataProvider: 'cbqualityControl' }");
    ASSERT_NE(comboItem, nullptr);
    EXPECT_EQ(itemText(findItem(comboItem, "comboTitle")), "QUALITY CONTROL");
    QQuickItem* tip = findItem(comboItem, "infoTooltip");
    EXPECT_EQ(tip->property("title").toString(), "Quality Control");
    EXPECT_EQ(tip->property("timeout").toInt(), 4000);
    EXPECT_FALSE(tip->property("isAbove").toBool());
    tip->setProperty("timeout", 3600000); // longer than a busy machine may take to answer the click
    w.click(findItem(comboItem, "infoPicture"));
    EXPECT_EQ(tip->state(), "ACTIVATED");
    QQuickItem* info = findItem(comboItem, "infoPicture");
    EXPECT_DOUBLE_EQ(tip->y(), info->mapToItem(comboItem, QPointF(0, info->height())).y());
    w.click(findItem(comboItem, "infoPicture"));
    EXPECT_EQ(tip->state(), "HIDDEN");
    // an empty list opens nothing
    QQuickItem* empty = w.create("import QtQuick 2.5\nComboBoxLock { y: 400; dynamicDataProvider: '' }");
    w.click(findItem(empty, "comboBox"));
    EXPECT_FALSE(findItem(empty, "popup")->isVisible());
    EXPECT_TRUE(QMetaObject::invokeMethod(findItem(empty, "popup"), "isEmpty"));
}

// A list opened in the grid raises the grid over the tab bar, which a list may reach over; the
// rows scrolled up under the tab bar stay under it: their captions are not drawn over the tab
// names (the job editor's RAW tab at 1366 x 768, scrolled, with EXPOSURE OFFSET open).
TEST_F(ExpertFixture, AnOpenListLeavesTheRowsScrolledUnderTheTabBarHidden)
{
    w.window->resize(1366, 768);
    settings.resetDefaults();
    publish("DCP");
    show(false);
    selectTab("CAMERA");
    QQuickItem* grid = findItem(page, "expertGrid");
    QQuickItem* tabBar = findItem(page, "tabBar");
    ASSERT_TRUE(grid && tabBar);
    ASSERT_TRUE(w.nextFrame());
    // scrolled down to the end: a row's captions lie under the tab bar, its boxes partly below it
    const double last = grid->property("originY").toDouble() + grid->property("contentHeight").toDouble() - grid->height();
    ASSERT_GT(last, 0) << "the grid does not scroll";
    grid->setProperty("contentY", last);
    ASSERT_TRUE(w.nextFrame());
    const QRectF bar = tabBar->mapRectToScene(QRectF(0, 0, tabBar->width(), tabBar->height()));
    QStringList under;
    for (QQuickItem* i : itemsBelow<QQuickItem>(grid))
        if (i->objectName() == "comboTitle" && i->isVisible() && !itemText(i).isEmpty()
            && bar.contains(i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).center()))
            under << itemText(i);
    ASSERT_FALSE(under.isEmpty()) << "no caption is scrolled under the tab bar: " << last;
    const QImage closed = w.window->grabWindow();

    QQuickItem* comboItem = combo("exposureOffset");
    ASSERT_NE(comboItem, nullptr) << comboNames().join(" ").toStdString();
    QQuickItem* box = findItem(comboItem, "comboBox");
    ASSERT_GT(box->mapToScene(QPointF(0, box->height() / 2)).y(), bar.bottom()) << "EXPOSURE OFFSET is scrolled away";
    w.click(box);
    QQuickItem* popup = findItem(comboItem, "popup");
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(w.nextFrame());
    const QImage open = w.window->grabWindow();
    keep(open, "expert-scrolled-list-open");

    // the tab names look as they did with the list closed, but where the list lies over them
    const QRectF list = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
    const qreal ratio = open.devicePixelRatio();
    for (QQuickItem* tab : itemsBelow<QQuickItem>(tabBar)) {
        if (!tab->objectName().startsWith("tab") || tab->objectName() == "tabBar" || !tab->isVisible()) continue;
        SCOPED_TRACE(tab->objectName().toStdString());
        const QRectF r = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
        int changed = 0;
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x)
                if (!list.contains(QPointF(x, y)) && open.pixel(int(x * ratio), int(y * ratio)) != closed.pixel(int(x * ratio), int(y * ratio)))
                    ++changed;
        EXPECT_EQ(changed, 0) << "drawn over the tab: " << under.join(", ").toStdString();
    }
    QMetaObject::invokeMethod(popup, "close");
}

// The part of the window an item is seen in: the window cut by every item around it that clips.
QRectF seenIn(QQuickItem* item, QQuickWindow* window)
{
    QRectF room(0, 0, window->width(), window->height());
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->clip()) room &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    return room;
}

QRectF onScene(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool within(const QRectF& inner, const QRectF& outer)
{
    return inner.adjusted(0.5, 0.5, -0.5, -0.5).intersected(outer) == inner.adjusted(0.5, 0.5, -0.5, -0.5);
}

// The pixels of an entry's label drawn in the label's colour (its text on screen).
int labelPixels(const QImage& shot, QQuickItem* label)
{
    const qreal ratio = shot.devicePixelRatio();
    const QRectF r = label->mapRectToScene(QRectF(0, 0, label->property("contentWidth").toReal(), label->height()));
    const QColor ink("#66706B");
    int drawn = 0;
    for (int y = int(r.top() * ratio); y < int(r.bottom() * ratio); ++y)
        for (int x = int(r.left() * ratio); x < int(r.right() * ratio); ++x) {
            if (!shot.rect().contains(x, y)) continue;
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) < 24 && std::abs(c.green() - ink.green()) < 24 && std::abs(c.blue() - ink.blue()) < 24)
                ++drawn;
        }
    return drawn;
}

// Whether an entry is drawn whole, nothing over it: its area (inside its rounded corners, left of
// the list's own scroll bar) but its label's text and its sub-list mark shows its fill, bar the
// faint edges of the text's glyphs.
bool drawnWhole(const QImage& shot, QQuickItem* entry, bool listScrolls)
{
    const qreal ratio = shot.devicePixelRatio();
    const QRectF area = onScene(entry).adjusted(8, 8, listScrolls ? -24 : -8, -8);
    QQuickItem* label = findItem(entry, "label");
    QList<QRectF> marks{label->mapRectToScene(QRectF(0, 0, label->property("contentWidth").toReal(), label->height()))};
    if (QQuickItem* more = findItem(entry, "more"); more && more->isVisible()) marks << onScene(more);
    QMap<QRgb, int> counts;
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x) {
            if (std::any_of(marks.begin(), marks.end(), [&](const QRectF& m) { return m.contains(x + 0.5, y + 0.5); })) continue;
            const QPoint p(int(x * ratio), int(y * ratio));
            if (!shot.rect().contains(p)) return false;
            ++counts[shot.pixel(p)];
        }
    if (counts.isEmpty()) return false;
    QRgb fill = counts.firstKey();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(fill)) fill = it.key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (std::max({std::abs(qRed(it.key()) - qRed(fill)), std::abs(qGreen(it.key()) - qGreen(fill)),
                      std::abs(qBlue(it.key()) - qBlue(fill))}) > 40)
            return false;
    return true;
}

// Every list of the RAW tab opened on the scrolled grid, in the job editor and on the run's
// settings page, in the window's sizes on laptop screens: with its box half under the tab bar
// and with the grid scrolled to its end, each open list (and the sub-list its first entry opens)
// lies whole where the grid is seen, its first entry is drawn there, and a click on that entry
// chooses it. The wheel scrolls nothing under an open list.
TEST_F(ExpertFixture, AListOpenedOnAScrolledGridIsSeenWholeAndItsFirstEntryChosen)
{
    // the window as the program opens it on a 1366 x 768 screen, maximised there, on the
    // smallest laptop screen, and at its least height (where the run's fewer settings scroll);
    // a wider one has a third column, under the set bar's tools at the top of the run's settings
    struct Case { const char* what; QSize size; bool processMode; bool scrolls; };
    const Case cases[] = {
        {"job editor, 1200 x 728", {1200, 728}, false, true},
        {"job editor, 1366 x 768", {1366, 768}, false, true},
        {"job editor, 1280 x 720", {1280, 720}, false, true},
        {"job editor, 1200 x 600", {1200, 600}, false, true},
        {"run's settings, 1200 x 600", {1200, 600}, true, true},
        {"run's settings, 1600 x 900", {1600, 900}, true, false},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.window->resize(c.size);
        settings.resetDefaults();
        publish("DCP");
        show(c.processMode);
        if (!c.processMode) selectTab("CAMERA");
        ASSERT_EQ(tabState(), "CAMERA");
        QQuickItem* grid = findItem(page, "expertGrid");
        QQuickItem* tabBar = findItem(page, "tabBar");
        ASSERT_TRUE(w.nextFrame());
        QObject* model = grid->property("model").value<QObject*>();
        QStringList names;
        for (int i = 0; i < model->property("count").toInt(); ++i) {
            QVariantMap row;
            QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, i));
            names << row.value("_name").toString();
        }
        ASSERT_TRUE(names.contains("ICCIlluminant")) << names.join(" ").toStdString();
        const double first = grid->property("originY").toDouble();
        const double last = first + grid->property("contentHeight").toDouble() - grid->height();
        if (c.scrolls) {
            ASSERT_GT(last, first) << "the grid does not scroll";
        }

        for (const QString& name : names) {
            for (const bool halfUnderTheBar : {true, false}) {
                SCOPED_TRACE((name + (halfUnderTheBar ? ", its box half under the tab bar" : ", scrolled to the end")).toStdString());
                // the row's cell is made where the grid is scrolled to it
                QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, names.indexOf(name)), Q_ARG(int, 0));
                ASSERT_TRUE(w.nextFrame());
                QQuickItem* comboItem = combo(name);
                ASSERT_NE(comboItem, nullptr);
                QQuickItem* box = findItem(comboItem, "comboBox");
                QQuickItem* contentItem = grid->property("contentItem").value<QQuickItem*>();
                const double boxTop = box->mapToItem(contentItem, QPointF(0, 0)).y();
                const double to = halfUnderTheBar ? boxTop + box->height() / 2 : last;
                grid->setProperty("contentY", std::max(first, std::min(std::max(first, last), to)));
                ASSERT_TRUE(w.nextFrame());
                comboItem = combo(name);
                ASSERT_NE(comboItem, nullptr);
                box = findItem(comboItem, "comboBox");
                // the box's part that is seen: below the tab bar, within the grid
                const QRectF room = seenIn(comboItem, w.window);
                const QRectF shown = onScene(box).intersected(room).intersected(
                    QRectF(0, onScene(tabBar).bottom(), w.window->width(), w.window->height()));
                if (shown.height() < 10) continue; // scrolled away
                w.click(box, box->mapFromScene(shown.center()));
                QQuickItem* list = findItem(comboItem, "popup");
                ASSERT_TRUE(list->isVisible());
                ++opened;
                ASSERT_TRUE(w.nextFrame());
                EXPECT_TRUE(within(onScene(list), room))
                    << "the list " << onScene(list).top() << ".." << onScene(list).bottom() << " is cut by the grid "
                    << room.top() << ".." << room.bottom();
                // the wheel outside the list, and over a list whose entries all show, scrolls
                // nothing: the grid would carry the list's box away
                QObject* entries = list->property("view").value<QObject*>();
                const bool listScrolls = entries->property("contentHeight").toDouble() > entries->property("height").toDouble();
                const double contentY = grid->property("contentY").toDouble();
                const QRectF listBefore = onScene(list);
                QList<QPointF> points{QPointF(room.right() - 30, room.bottom() - 30), QPointF(room.left() + 30, room.center().y())};
                if (!listScrolls) points << listBefore.center();
                for (const QPointF& at : points) {
                    if (listBefore.contains(at) && at != listBefore.center()) continue;
                    for (const int delta : {-120, 120}) {
                        QWheelEvent wheel(at, QPointF(w.window->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                                          Qt::NoModifier, Qt::NoScrollPhase, false);
                        QCoreApplication::sendEvent(w.window, &wheel);
                    }
                }
                ASSERT_TRUE(w.nextFrame());
                EXPECT_DOUBLE_EQ(grid->property("contentY").toDouble(), contentY);
                EXPECT_EQ(onScene(list), listBefore);
                ASSERT_TRUE(list->isVisible());

                QQuickItem* firstEntry = nullptr;
                for (QQuickItem* i : itemsBelow<QQuickItem>(list))
                    if (i->objectName().startsWith("popupItem_") && i->isVisible()
                        && (!firstEntry || onScene(i).top() < onScene(firstEntry).top()))
                        firstEntry = i;
                ASSERT_NE(firstEntry, nullptr);
                EXPECT_TRUE(within(onScene(firstEntry), room));
                const QImage shot = w.window->grabWindow();
                if (name == "ICCIlluminant")
                    keep(shot, QString("expert-scrolled-illuminants-%1-%2x%3")
                    .arg(c.processMode ? "run" : "editor").arg(c.size.width()).arg(c.size.height()));
                EXPECT_GT(labelPixels(shot, findItem(firstEntry, "label")), 20)
                    << "the first entry \"" << itemText(findItem(firstEntry, "label")).toStdString() << "\" is not drawn";
                EXPECT_TRUE(drawnWhole(shot, firstEntry, listScrolls)) << "something lies over the first entry";
                if (name == "ICCIlluminant") {
                    EXPECT_EQ(itemText(findItem(firstEntry, "label")), "CIE D50");
                }

                // a click on the first entry chooses it (or opens its sub-list, seen whole too,
                // whose first entry is chosen)
                const QString value = firstEntry->objectName().mid(10);
                const bool hasSubList = findItem(firstEntry, "more")->isVisible();
                w.controller.calls.clear();
                w.click(firstEntry);
                QString chosen = value;
                if (hasSubList) {
                    QQuickItem* subList = findItem(comboItem, "subPopup");
                    ASSERT_TRUE(subList->isVisible());
                    ASSERT_TRUE(w.nextFrame());
                    EXPECT_TRUE(within(onScene(subList), room));
                    QQuickItem* subFirst = nullptr;
                    for (QQuickItem* i : itemsBelow<QQuickItem>(subList))
                        if (i->objectName().startsWith("popupItem_") && i->isVisible()
                            && (!subFirst || onScene(i).top() < onScene(subFirst).top()))
                            subFirst = i;
                    ASSERT_NE(subFirst, nullptr);
                    chosen = subFirst->objectName().mid(10);
                    w.click(subFirst);
                }
                EXPECT_EQ(w.controller.callsOf("expertParamChanged"),
                          QStringList({QString("expertParamChanged(%1,%2,%3)").arg(name, chosen, c.processMode ? "true" : "false")}));
                EXPECT_FALSE(list->isVisible());
                if (list->isVisible()) QMetaObject::invokeMethod(list, "close");
            }
        }
    }
    EXPECT_GT(opened, 8);

    // a new size of the window lays the grid out anew: an open list closes
    QQuickItem* comboItem = combo("ICCIlluminant");
    ASSERT_NE(comboItem, nullptr);
    w.click(findItem(comboItem, "comboBox"));
    ASSERT_TRUE(findItem(comboItem, "popup")->isVisible());
    w.window->resize(1366, 768);
    EXPECT_TRUE(waitUntil([&] { return !findItem(comboItem, "popup")->isVisible(); }));
}

// A list picked from and opened again at once stays open: the pointer leaves the picked entry as
// the list closes, and that leave must not close the list opened since.
TEST_F(ExpertFixture, AListOpenedAgainStaysOpen)
{
    QQuickItem* comboItem = w.create("import QtQuick 2.5\nComboBoxLock { y: 200; belowLabel: true; dynamicDataProvider: 'A|B|C' }");
    ASSERT_NE(comboItem, nullptr);
    QQuickItem* popup = findItem(comboItem, "popup");
    w.click(findItem(comboItem, "selectorArea"));
    ASSERT_TRUE(popup->isVisible());
    w.click(findItem(popup, "popupItem_B"));
    EXPECT_FALSE(popup->isVisible());
    w.click(findItem(comboItem, "selectorArea"));
    ASSERT_TRUE(popup->isVisible());
    QObject* closeTimer = popup->findChild<QObject*>("closeTimer");
    ASSERT_NE(closeTimer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !closeTimer->property("running").toBool(); }));
    EXPECT_TRUE(popup->isVisible());
    delete comboItem;
}

// Lets the information grid take in a changed list now (it does so when next laid out, which a
// busy machine may put before or after the test looks), and the fields it let go be freed.
void layOutInfo(QQuickItem* info)
{
    QMetaObject::invokeMethod(findItem(info, "infoGrid"), "forceLayout");
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The custom information view: in the job editor only, its fields reach the controller and keep
// what is typed; switched off it shows its marker.
TEST_F(ExpertFixture, CustomInformationView)
{
    w.currentJob.insert("info", "<info>\n<item><index>0</index><name>Copyright</name><value>Museum</value></item>\n"
                                "<item><index>1</index><name>Description</name><value></value></item>\n</info>\n");
    publish();
    show(false);
    QQuickItem* info = findItem(page, "infoView");
    EXPECT_FALSE(info->isVisible());
    QQuickItem* button = findItem(page, "addInfoButton");
    EXPECT_EQ(button->property("label").toString(), "ADD INFO");
    w.click(button);
    ASSERT_TRUE(info->isVisible());
    EXPECT_FALSE(findItem(page, "expertView")->isVisible());
    EXPECT_EQ(button->property("label").toString(), "SETTINGS");
    QObject* model = findItem(info, "infoGrid")->property("model").value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return model->property("count").toInt() == 2; }));
    QCoreApplication::processEvents();
    const QImage shot = w.window->grabWindow();
    keep(shot, "expert-editor-info");
    EXPECT_GT(colours(shot, QRect(0, 100, 1200, 300)), 10);
    QQuickItem* copyright = findItem(info, "infoField_Copyright");
    ASSERT_NE(copyright, nullptr);
    EXPECT_EQ(itemText(findItem(copyright, "title")), "Copyright");
    QPointer<QQuickItem> input = findItem(copyright, "input");
    EXPECT_EQ(itemText(input), "Museum");
    w.click(input);
    QTest::keyClick(w.window, Qt::Key_End);
    typeText(w, "s");
    EXPECT_EQ(w.controller.callsOf("infoParamChanged"), QStringList({"infoParamChanged(Copyright,Museums)"}));
    // the controller's answer leaves the field as typed
    w.currentJob.insert("info", QString(w.currentJob.value("info").toString()).replace(">Museum<", ">Museums<"));
    layOutInfo(info);
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->hasActiveFocus());
    QTest::keyClick(w.window, Qt::Key_Return);
    EXPECT_EQ(w.controller.callsOf("infoParamChanged").size(), 2);

    QQuickItem* useSwitch = findItem(info, "useCustomInfoSwitch");
    QSignalSpy switched(useSwitch, SIGNAL(stateChanged(QString)));
    w.click(useSwitch);
    ASSERT_TRUE(switched.wait(kVxWaitMs));
    EXPECT_FALSE(findItem(info, "infoGrid")->isVisible());
    EXPECT_TRUE(findItem(info, "infoDisabled")->isVisible());
    EXPECT_EQ(itemText(findItem(findItem(info, "infoDisabled"), "noMoreJobsText")), "CUSTOM INFO IS DISABLED");

    // back to the parameters; a new show starts on them
    w.click(button);
    EXPECT_TRUE(findItem(page, "expertView")->isVisible());
    w.click(button);
    QMetaObject::invokeMethod(page, "show");
    EXPECT_FALSE(info->isVisible());
    // the profiling stage offers no such view
    show(true);
    EXPECT_FALSE(button->isVisible());
}

// The information is published anew while a field is being edited (the controller's answer to an
// edit, or another change of the job): the field keeps its focus, what is typed and the cursor,
// and Return still reaches the controller. The other fields show the new values; a field left
// shows the value published.
TEST_F(ExpertFixture, AnInfoFieldKeepsFocusAndTypingWhenTheInfoIsPublishedAgain)
{
    auto infoXml = [](const QStringList& items) {
        QString xml = "<info>\n";
        for (int i = 0; i < items.size(); ++i) {
            const QStringList nameValue = items[i].split('=');
            xml += QString("<item><index>%1</index><name>%2</name><value>%3</value></item>\n")
                       .arg(i)
                       .arg(nameValue[0], nameValue[1]);
        }
        return xml + "</info>\n";
    };
    struct Case
    {
        const char* what;
        QStringList published; // while "Copyright" holds "Museums" typed, the cursor before "ms"
        QString other; // the value the field "Description" shows then
    };
    const Case cases[] = {
        {"the answer to the edit", {"Copyright=Museums", "Description=Old"}, "Old"},
        {"another field changed", {"Copyright=Museums", "Description=New"}, "New"},
        {"a field added", {"Copyright=Museums", "Description=Old", "Creator=Ann"}, "Old"},
        {"a value older than the typing", {"Copyright=Museum", "Description=New"}, "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.currentJob.insert("info", infoXml({"Copyright=Museum", "Description=Old"}));
        publish();
        show(false);
        QQuickItem* info = findItem(page, "infoView");
        if (!info->isVisible()) w.click(findItem(page, "addInfoButton"));
        ASSERT_TRUE(info->isVisible());
        ASSERT_TRUE(waitUntil([&] { return findItem(info, "infoField_Description") != nullptr; }));
        layOutInfo(info);
        w.controller.calls.clear();
        QPointer<QQuickItem> input = findItem(findItem(info, "infoField_Copyright"), "input");
        ASSERT_TRUE(input);
        w.click(input);
        ASSERT_TRUE(input->hasActiveFocus());
        QTest::keyClick(w.window, Qt::Key_End);
        typeText(w, "s");
        QTest::keyClick(w.window, Qt::Key_Left);
        QTest::keyClick(w.window, Qt::Key_Left);
        ASSERT_EQ(w.controller.callsOf("infoParamChanged"), QStringList({"infoParamChanged(Copyright,Museums)"}));

        w.currentJob.insert("info", infoXml(c.published));
        layOutInfo(info);
        QQuickItem* field = findItem(findItem(info, "infoField_Copyright"), "input");
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(itemText(field), "Museums");
        EXPECT_EQ(field->property("cursorPosition").toInt(), 5);
        EXPECT_EQ(itemText(findItem(findItem(info, "infoField_Description"), "input")), c.other);
        if (c.published.size() > 2) {
            EXPECT_EQ(itemText(findItem(findItem(info, "infoField_Creator"), "input")), "Ann");
        }
        // typing goes on where it stood, Return is taken
        typeText(w, "x");
        QTest::keyClick(w.window, Qt::Key_Return);
        EXPECT_EQ(w.controller.callsOf("infoParamChanged"),
                  QStringList({"infoParamChanged(Copyright,Museums)", "infoParamChanged(Copyright,Museuxms)",
                               "infoParamChanged(Copyright,Museuxms)"}));
        // left, the field shows what was published last
        w.currentJob.insert("info", infoXml({"Copyright=Museum Photo", "Description=Old"}));
        layOutInfo(info);
        field = findItem(findItem(info, "infoField_Copyright"), "input");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(itemText(field), "Museuxms");
        w.click(findItem(findItem(info, "infoField_Description"), "input"));
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_EQ(itemText(field), "Museum Photo");
    }
}

// BACK hides the page and tells the host; SAVE JOB asks for the job's name in the full save dialog
// and saves under the typed name.
TEST_F(ExpertFixture, BottomBar)
{
    publish();
    show(false);
    QQuickItem* bar = findItem(page, "expertModeBar");
    EXPECT_EQ(findItem(bar, "backButton")->property("label").toString(), "BACK");
    EXPECT_EQ(findItem(bar, "saveButton")->property("label").toString(), "SAVE JOB");
    w.click(findItem(bar, "saveButton"));
    QQuickItem* dialog = w.item("expertPage.saveJobDialog");
    ASSERT_TRUE(dialog->isVisible());
    QQuickItem* field = findItem(dialog, "enterNameField");
    EXPECT_EQ(itemText(field), "Museum Job");
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("selectedText").toString(), "Museum Job");
    typeText(w, "Studio Job");
    answer(w, dialog, "startProfiling");
    EXPECT_EQ(w.currentJob.value("name").toString(), "Studio Job");
    EXPECT_EQ(w.controller.callsOf("saveCurrentJob"), QStringList({"saveCurrentJob(0) as Studio Job"}));
    EXPECT_EQ(w.visiblePages(), QStringList({"frontPage"}));

    QMetaObject::invokeMethod(page, "show");
    w.click(findItem(bar, "backButton"));
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(host->property("backs").toInt(), 1);
}

} // namespace
