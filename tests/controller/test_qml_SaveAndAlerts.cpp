#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "qml_harness.h"

namespace {

// The section of a dialog's button bar by its name ("ok", "cancel", "save", ...).
QQuickItem* section(const QmlWindow& w, const QString& dialog, const QString& name)
{
    for (QQuickItem* i : itemsBelow<QQuickItem>(w.item(dialog)))
        if (i->objectName() == "button_" + name) return i;
    return nullptr;
}

QString dialogText(const QmlWindow& w, const QString& dialog, const QString& name, const char* property = "text")
{
    for (QQuickItem* i : itemsBelow<QQuickItem>(w.item(dialog)))
        if (i->objectName() == name) return i->property(property).toString();
    return QString();
}

bool showing(const QmlWindow& w, const QString& name)
{
    QQuickItem* i = w.item(name);
    return i && i->isVisible();
}

struct SaveFixture : ::testing::Test
{
    QmlWindow w{false};
    RecordingChartItem chart;

    void SetUp() override
    {
        w.engine->rootContext()->setContextProperty("testChart", &chart);
        w.eval("Script.goProfiling(false)");
        w.controller.calls.clear();
    }
    void TearDown() override
    {
        EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
    }
    void startProfiling() { w.eval("Script.saveCurrentJob(true, false, 'profile', testChart)"); }
    QStringList saves() const { return w.controller.callsOf("saveCurrentJob"); }
    void expectProfilingStarted()
    {
        EXPECT_EQ(chart.action, "startProfiling");
        EXPECT_EQ(w.visiblePages(), QStringList{"profilingProgress"});
        EXPECT_EQ(w.item("profilingProgress")->property("clientTarget").value<QObject*>(), &chart);
    }
};

TEST_F(SaveFixture, DaylightPlusTungstenWithoutSpectralDataCannotBeSaved)
{
    w.controller.d65WithoutSpectral = true;
    startProfiling();
    EXPECT_TRUE(showing(w, "alertGeneric"));
    EXPECT_EQ(dialogText(w, "alertGeneric", "title"), "Cannot Save Job");
    EXPECT_EQ(dialogText(w, "alertGeneric", "message"),
              "Temperature 'D65 + Std. Illuminant A' requires spectral reference");
    // under the failure mark, as every failure
    EXPECT_EQ(dialogText(w, "alertGeneric", "mark", "source"), "qrc:/assets/icon-deselect2x.png");
    EXPECT_TRUE(saves().isEmpty());
    EXPECT_TRUE(chart.action.isEmpty());
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
    w.click(section(w, "alertGeneric", "ok"));
    EXPECT_FALSE(showing(w, "alertGeneric"));
}

TEST_F(SaveFixture, UnchangedExistingJobProfilesAtOnce)
{
    w.controller.existingJobs = {"Museum Job"};
    startProfiling();
    EXPECT_TRUE(saves().isEmpty());
    expectProfilingStarted();
}

TEST_F(SaveFixture, NewJobIsSavedThenProfiled)
{
    w.currentJob.insert("isC1InsteadOfDCP", true);
    startProfiling();
    EXPECT_EQ(saves(), QStringList{"saveCurrentJob(1) as Museum Job"});
    expectProfilingStarted();
}

TEST_F(SaveFixture, ModifiedExistingJobIsOverwrittenOnlyWhenConfirmed)
{
    w.controller.existingJobs = {"Museum Job"};
    w.controller.modified = true;
    startProfiling();
    EXPECT_TRUE(showing(w, "alertJobExists"));
    EXPECT_EQ(dialogText(w, "alertJobExists", "title"), "SAVE JOB");
    EXPECT_EQ(dialogText(w, "alertJobExists", "message"), "A job with the same name already exists!");
    EXPECT_TRUE(saves().isEmpty());
    EXPECT_TRUE(chart.action.isEmpty());

    w.click(section(w, "alertJobExists", "ok")); // OVERWRITE
    EXPECT_FALSE(showing(w, "alertJobExists"));
    EXPECT_EQ(saves(), QStringList{"saveCurrentJob(0) as Museum Job"});
    expectProfilingStarted();
}

TEST_F(SaveFixture, RenameSavesUnderTheNewNameAndProfiles)
{
    w.controller.existingJobs = {"Museum Job", "Archive Job"};
    w.controller.modified = true;
    const QString before = w.title();
    startProfiling();
    w.click(section(w, "alertJobExists", "cancel")); // RENAME
    EXPECT_FALSE(showing(w, "alertJobExists"));
    ASSERT_TRUE(showing(w, "alertRenameSaveJob"));
    EXPECT_EQ(w.title(), "  Save Job");
    EXPECT_EQ(dialogText(w, "alertRenameSaveJob", "title"), "TYPE JOBNAME TO SAVE");

    // an existing name asks again
    QQuickItem* field = w.item("alertRenameSaveJob")->findChild<QQuickItem*>("enterNameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "Museum Job");
    field->setProperty("text", "Archive Job");
    w.click(section(w, "alertRenameSaveJob", "save"));
    EXPECT_EQ(w.currentJob.value("name").toString(), "Archive Job");
    EXPECT_TRUE(showing(w, "alertJobExists"));
    EXPECT_TRUE(saves().isEmpty());

    // a new name typed into the field saves under it and profiles
    w.click(section(w, "alertJobExists", "cancel"));
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    for (QChar c : QString("Reflected Light")) QTest::keyClick(w.window, c.toLatin1());
    EXPECT_EQ(field->property("text").toString(), "Reflected Light");
    w.click(section(w, "alertRenameSaveJob", "save"));
    EXPECT_EQ(saves(), QStringList{"saveCurrentJob(0) as Reflected Light"});
    expectProfilingStarted();
    EXPECT_NE(w.title(), before);
}

TEST_F(SaveFixture, CancelOfTheRenameRestoresTheTitle)
{
    w.controller.existingJobs = {"Museum Job"};
    w.controller.modified = true;
    const QString before = w.title();
    startProfiling();
    w.click(section(w, "alertJobExists", "cancel"));
    EXPECT_EQ(w.title(), "  Save Job");
    w.click(section(w, "alertRenameSaveJob", "cancel"));
    EXPECT_FALSE(showing(w, "alertRenameSaveJob"));
    EXPECT_EQ(w.title(), before);
    EXPECT_TRUE(saves().isEmpty());
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
}

TEST_F(SaveFixture, DcpC1SwitchWritesTheJobsKind)
{
    w.eval("alertRenameSaveJob.show()");
    QQuickItem* dcp = w.item("segmentDCP");
    QQuickItem* c1 = w.item("segmentC1");
    ASSERT_TRUE(dcp && c1);
    EXPECT_TRUE(dcp->property("active").toBool());
    w.click(c1);
    EXPECT_EQ(w.currentJob.value("isC1InsteadOfDCP"), QVariant(true));
    EXPECT_TRUE(c1->property("active").toBool());
    EXPECT_FALSE(dcp->property("active").toBool());
    w.click(dcp);
    EXPECT_EQ(w.currentJob.value("isC1InsteadOfDCP"), QVariant(false));
}

TEST_F(SaveFixture, FollowUpPages)
{
    w.eval("Script.saveCurrentJob(true, true, 'front', null)");
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(w.controller.callsOf("setCurrentJob"), QStringList{"setCurrentJob(Museum Job,afterSave,0)"});

    w.currentJob.insert("name", "Second Job");
    w.eval("Script.saveCurrentJob(false, false, 'new', null)");
    EXPECT_EQ(w.visiblePages(), QStringList{"manageJobs"});
    w.eval("Script.goSelectTargets()");
    w.currentJob.insert("name", "Third Job");
    w.eval("Script.saveCurrentJob(true, false, 'stay', null)");
    EXPECT_EQ(w.visiblePages(), QStringList{"selectTargets"});
    EXPECT_EQ(saves(), (QStringList{"saveCurrentJob(0) as Museum Job", "saveCurrentJob(0) as Second Job",
                                    "saveCurrentJob(0) as Third Job"}));
}

TEST_F(SaveFixture, ARefusedSaveStopsTheFlowAndSaysWhy)
{
    w.controller.saveAnswer = false;
    w.currentJob.insert("name", "a/b");
    w.eval("Script.saveCurrentJob(false, false, 'profile', testChart)");
    EXPECT_EQ(saves(), QStringList{"saveCurrentJob(0) as a/b"});
    EXPECT_TRUE(chart.action.isEmpty());
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
    EXPECT_TRUE(showing(w, "alertGeneric"));
    QObject* alert = w.item("alertGeneric");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("titleText").toString(), "Cannot Save Job");
    EXPECT_EQ(alert->property("messageText").toString(), "The name \"a/b\" cannot be used");
    // Shown once: not again by the dialogs of the alert keys.
    EXPECT_EQ(w.currentJob.value("alertCriticalTitle").toString(), "");

    w.eval("Script.saveCurrentJob(true, false, 'front', null)");
    EXPECT_TRUE(w.controller.callsOf("setCurrentJob").isEmpty());
}

// Another window saved the job since this one read it: the save asks KEEP MINE, RELOAD or CANCEL
// instead of the question of an existing name, and each answer does what it says.
TEST_F(SaveFixture, AJobChangedInAnotherWindowAsksWhatToKeep)
{
    struct Answer { const char* button; QStringList saves; QStringList reloads; bool profiling; };
    const QStringList saved{"saveCurrentJob(0) as Museum Job"};
    for (const Answer& a : {Answer{"keepMine", saved, {}, true},
                            Answer{"reload", {}, {"reloadJob(Museum Job)"}, false},
                            Answer{"cancel", {}, {}, false}}) {
        SCOPED_TRACE(a.button);
        w.eval("Script.goProfiling(false)");
        chart.action.clear();
        w.controller.calls.clear();
        w.controller.existingJobs = {"Museum Job"};
        w.controller.changedJobs = {"Museum Job"};
        w.controller.modified = true;
        startProfiling();
        ASSERT_TRUE(showing(w, "alertJobChanged"));
        EXPECT_FALSE(showing(w, "alertJobExists"));
        EXPECT_EQ(dialogText(w, "alertJobChanged", "title"), "SAVE JOB");
        EXPECT_EQ(dialogText(w, "alertJobChanged", "message"),
                  "Another window changed or removed the job \"Museum Job\" since it was opened here.");
        EXPECT_TRUE(saves().isEmpty());

        w.click(section(w, "alertJobChanged", a.button));
        EXPECT_FALSE(showing(w, "alertJobChanged"));
        EXPECT_EQ(saves(), a.saves);
        EXPECT_EQ(w.controller.callsOf("reloadJob"), a.reloads);
        if (a.profiling) {
            expectProfilingStarted();
        } else {
            EXPECT_TRUE(chart.action.isEmpty());
            EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
        }
    }
}

// The file changed while the question of an existing name was open: the save it led to is refused
// and the question of the other window follows.
TEST_F(SaveFixture, AChangeDuringTheExistingNameQuestionIsAskedAfter)
{
    w.controller.existingJobs = {"Museum Job"};
    w.controller.modified = true;
    startProfiling();
    ASSERT_TRUE(showing(w, "alertJobExists"));
    w.controller.changedJobs = {"Museum Job"};
    w.click(section(w, "alertJobExists", "ok")); // OVERWRITE
    EXPECT_TRUE(showing(w, "alertJobChanged"));
    EXPECT_TRUE(chart.action.isEmpty());
    EXPECT_FALSE(showing(w, "alertGeneric"));
    w.click(section(w, "alertJobChanged", "keepMine"));
    EXPECT_EQ(w.controller.callsOf("consentToSaveJobOver"), QStringList{"consentToSaveJobOver(Museum Job)"});
    EXPECT_EQ(saves(), (QStringList{"saveCurrentJob(0) as Museum Job", "saveCurrentJob(0) as Museum Job"}));
    expectProfilingStarted();
}

// A save the controller refused without a word because a file of the name is there (another
// window made it after the question, or none was asked) asks OVERWRITE or RENAME; OVERWRITE is the
// user's consent, and the save goes on.
TEST_F(SaveFixture, ASaveRefusedForAFileOfTheNameAsks)
{
    w.currentJob.insert("name", "Archive Job");
    w.controller.existingJobs = {"Archive Job"};
    w.eval("Script.saveCurrentJob(false, false, 'profile', testChart)");
    EXPECT_EQ(saves(), QStringList{"saveCurrentJob(0) as Archive Job"});
    ASSERT_TRUE(showing(w, "alertJobExists"));
    EXPECT_FALSE(showing(w, "alertGeneric"));
    EXPECT_FALSE(showing(w, "alertJobChanged"));
    EXPECT_TRUE(chart.action.isEmpty());
    w.click(section(w, "alertJobExists", "ok")); // OVERWRITE
    EXPECT_EQ(w.controller.callsOf("consentToSaveJobOver"), QStringList{"consentToSaveJobOver(Archive Job)"});
    EXPECT_EQ(saves(), (QStringList{"saveCurrentJob(0) as Archive Job", "saveCurrentJob(0) as Archive Job"}));
    expectProfilingStarted();
}

// The alert keys of "currentJob" on the two host pages.
struct AlertFixture : ::testing::Test
{
    QmlWindow w{false};

    void TearDown() override
    {
        EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
    }
    QQuickItem* dialog(const QString& page, const QString& kind)
    {
        for (QQuickItem* i : itemsBelow<QQuickItem>(w.item(page)))
            if (i->objectName() == "alert" + kind) return i;
        return nullptr;
    }
    QQuickItem* ok(const QString& page, const QString& kind)
    {
        for (QQuickItem* i : itemsBelow<QQuickItem>(dialog(page, kind)))
            if (i->objectName() == "button_ok") return i;
        return nullptr;
    }
    // Closes the dialogs an answer opened (a save's question of the existing name): each case
    // starts with none over the dialog it shows, which would hold the keys.
    void closeDialogs()
    {
        for (QQuickItem* i : itemsBelow<QQuickItem>(w.window->contentItem()))
            if (i->isVisible() && i->property("keysShown").isValid()) i->setProperty("visible", false);
    }
    void set(const QString& kind, const QString& title, const QString& message = "Something happened")
    {
        w.currentJob.insert("alert" + kind + "Title", title);
        w.currentJob.insert("alert" + kind + "Message", message);
    }
};

TEST_F(AlertFixture, EmptyTitleShowsNothing)
{
    w.eval("Script.goProfiling(false)");
    ASSERT_NE(dialog("profilingPage", "Warning"), nullptr);
    for (const char* kind : {"Warning", "Critical", "Information"}) EXPECT_FALSE(dialog("profilingPage", kind)->isVisible());
    set("Warning", "");
    EXPECT_FALSE(dialog("profilingPage", "Warning")->isVisible());
}

TEST_F(AlertFixture, KeyWrittenWhileNoHostIsVisibleShowsWithTheHost)
{
    set("Critical", "Error loading Job", "Error, either targetdefinition or reference data are malformed");
    EXPECT_FALSE(dialog("profilingPage", "Critical")->isVisible());
    w.eval("Script.goProfiling(false)");
    QQuickItem* critical = dialog("profilingPage", "Critical");
    EXPECT_TRUE(critical->isVisible());
    EXPECT_EQ(critical->property("titleText").toString(), "Error loading Job");
    EXPECT_EQ(critical->property("messageText").toString(),
              "Error, either targetdefinition or reference data are malformed");
    EXPECT_FALSE(critical->property("showSuccess").toBool());
    EXPECT_TRUE(dialog("profilingPage", "Information")->property("showSuccess").toBool());
}

TEST_F(AlertFixture, TwoKindsStackAndEachOkClearsOnlyItsTitle)
{
    w.eval("Script.goProfiling(true)");
    set("Warning", "Profile aborted");
    set("Information", "Profile created");
    QQuickItem* warning = dialog("profilingPage", "Warning");
    QQuickItem* information = dialog("profilingPage", "Information");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(information->isVisible());
    // the information dialog lies on top; its OK closes it alone
    w.click(ok("profilingPage", "Information"));
    EXPECT_EQ(w.currentJob.value("alertInformationTitle").toString(), "");
    EXPECT_EQ(w.currentJob.value("alertInformationMessage").toString(), "Something happened");
    EXPECT_EQ(w.currentJob.value("alertWarningTitle").toString(), "Profile aborted");
    EXPECT_FALSE(information->isVisible());
    EXPECT_TRUE(warning->isVisible());
    w.click(ok("profilingPage", "Warning"));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"});
    EXPECT_TRUE(w.controller.callsOf("resetRuntime").isEmpty());
}

// The success mark lies between the message and the buttons, also below a message of four lines
// and more (the card grows for it), and the card stays inside the window.
TEST_F(AlertFixture, TheMarkShowsBelowAMessageOfAnyLength)
{
    w.eval("Script.goProfiling(true)");
    const QString folder = "/home/someone/.local/share/Adobe/CameraRaw/CameraProfiles/"
                           "a folder whose name runs on/and on/until the message takes four lines";
    for (const QString& message : {QString("Short."), "The profile 'Walkcam W2 Dual.dcp' was written to the folder '"
                                                      + folder + "'.",
                                   "The profile 'Walkcam W2 Dual.dcp' was written to the folder '" + folder + folder
                                       + folder + "'."}) {
        SCOPED_TRACE(message.toStdString());
        set("Information", "Successfully completed", message);
        QQuickItem* information = dialog("profilingPage", "Information");
        ASSERT_TRUE(information->isVisible());
        QQuickItem *mark = nullptr, *bar = nullptr, *text = nullptr, *card = nullptr;
        for (QQuickItem* i : itemsBelow<QQuickItem>(information)) {
            if (i->objectName() == "mark") mark = i;
            if (i->objectName() == "buttonBar") bar = i;
            if (i->objectName() == "message") text = i;
            if (i->objectName() == "card") card = i;
        }
        ASSERT_TRUE(mark && bar && text && card);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mark->height() > 0; }, kVxWaitMs));
        EXPECT_TRUE(mark->isVisible());
        const QRectF markRect = mark->mapRectToScene(QRectF(0, 0, mark->width(), mark->height()));
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const double textBottom = text->mapToScene(QPointF(0, std::min(text->height(),
                                                                        text->property("contentHeight").toReal()))).y();
        EXPECT_LE(markRect.bottom(), barRect.top());
        EXPECT_GE(markRect.top(), textBottom);
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_GE(cardRect.top(), 0.0);
        EXPECT_NEAR(barRect.bottom(), cardRect.bottom(), 1.0);
        if (qEnvironmentVariableIsSet("VX_ALERT_SHOT"))
            w.window->grabWindow().save(qEnvironmentVariable("VX_ALERT_SHOT") + QString::number(message.size()) + ".png");
        w.click(ok("profilingPage", "Information"));
    }
}

// A name field takes the keys while its dialog is open, none once it is closed: typing then
// changes no hidden name.
TEST_F(AlertFixture, AClosedNameDialogTakesNoKeys)
{
    w.eval("Script.goManageJobs()");
    QQuickItem* dialog = w.item("alertRenameSaveJob");
    ASSERT_NE(dialog, nullptr);
    w.eval("alertRenameSaveJob.nameText = 'Studio'; alertRenameSaveJob.show()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kVxWaitMs));
    QTest::keyClick(w.window, Qt::Key_End);
    QTest::keyClick(w.window, 'a');
    EXPECT_EQ(dialog->property("enteredName").toString(), "Studioa");
    w.eval("alertRenameSaveJob.hide(true)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kVxWaitMs));
    QTest::keyClick(w.window, 'b');
    EXPECT_EQ(dialog->property("enteredName").toString(), "Studioa");
}

// The keys answer the program's own dialogs as Qt's dialogs answer: Return and the keypad's Enter
// press the confirming button, Escape the cancelling one, or OK where it is the only button. A
// destructive button (DELETE) and one of several confirming ones are left to the mouse; the keys
// then press nothing and do not reach the page. A key held down presses nothing again.
TEST_F(AlertFixture, EnterConfirmsAndEscapeCancelsTheDialogs)
{
    w.eval("Script.goManageJobs()");
    struct Case { const char* dialog; const char* show; int key; Qt::KeyboardModifiers modifiers; const char* pressed; } cases[] = {
        {"alertRenameSaveJob", "alertRenameSaveJob.show()", Qt::Key_Return, Qt::NoModifier, "save"},
        {"alertRenameSaveJob", "alertRenameSaveJob.show()", Qt::Key_Enter, Qt::KeypadModifier, "save"},
        {"alertRenameSaveJob", "alertRenameSaveJob.show()", Qt::Key_Escape, Qt::NoModifier, "cancel"},
        {"duplicateJobDialog", "", Qt::Key_Return, Qt::NoModifier, "save"},
        {"duplicateJobDialog", "", Qt::Key_Escape, Qt::NoModifier, "cancel"},
        {"deleteJobDialog", "", Qt::Key_Escape, Qt::NoModifier, "cancel"},
        {"deleteJobDialog", "", Qt::Key_Return, Qt::NoModifier, ""},
        {"deleteJobDialog", "", Qt::Key_Enter, Qt::KeypadModifier, ""},
        {"alertGeneric", "", Qt::Key_Return, Qt::NoModifier, "ok"},
        {"alertGeneric", "", Qt::Key_Enter, Qt::KeypadModifier, "ok"},
        {"alertGeneric", "", Qt::Key_Escape, Qt::NoModifier, "ok"},
        {"alertJobChanged", "", Qt::Key_Return, Qt::NoModifier, ""},
        {"alertJobChanged", "", Qt::Key_Escape, Qt::NoModifier, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " key " + std::to_string(c.key));
        QQuickItem* dialog = w.item(c.dialog);
        ASSERT_NE(dialog, nullptr);
        QSignalSpy pressed(dialog, SIGNAL(buttonClicked(QString)));
        if (*c.show) w.eval(c.show);
        else dialog->setProperty("visible", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kVxWaitMs));
        // held down: the first press only
        QTest::keyPress(w.window, Qt::Key(c.key), c.modifiers);
        QKeyEvent repeat(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
        QCoreApplication::sendEvent(w.window, &repeat);
        QTest::keyRelease(w.window, Qt::Key(c.key), c.modifiers);
        if (*c.pressed) {
            ASSERT_EQ(pressed.size(), 1);
            EXPECT_EQ(pressed.at(0).at(0).toString(), c.pressed);
        } else {
            EXPECT_EQ(pressed.size(), 0);
            EXPECT_TRUE(dialog->isVisible());
        }
        EXPECT_TRUE(w.controller.callsOf("deleteJob").isEmpty());
        closeDialogs();
        w.controller.calls.clear();
    }
}

// A key that was down before a dialog was shown answers nothing there, whatever Qt flags: the key
// events below are those X sends for Return held down (scan code 36) across the showing of a
// dialog. Without the server's detectable autorepeat a repeat is a release and a press of one
// time, with it a press without a release; Qt flags either only where it sees the pair in its
// queue in time, so on a busy machine they come unflagged. A press that waited in the queue while
// the program was busy showing the dialog went down before the dialog was on screen. After the
// key's real release, a new press answers the dialog once; another key is not held up by it.
TEST_F(AlertFixture, AKeyDownBeforeTheDialogWasShownAnswersNothingThere)
{
    w.eval("Script.goManageJobs()");
    QQuickItem* dialog = w.item("duplicateJobDialog");
    ASSERT_NE(dialog, nullptr);
    constexpr quint32 kReturnScan = 36, kEscapeScan = 9;
    // the events' times, in X's milliseconds
    ulong time = 500000;
    auto key = [&](QEvent::Type type, quint32 scan, ulong at, bool flagged = false) {
        const int code = scan == kReturnScan ? Qt::Key_Return : Qt::Key_Escape;
        auto* event = new QKeyEvent(type, code, Qt::NoModifier, scan, 0, 0, QString(), flagged);
        event->setTimestamp(at);
        return event;
    };
    auto send = [&](QEvent::Type type, quint32 scan, ulong at, bool flagged = false) {
        std::unique_ptr<QKeyEvent> event(key(type, scan, at, flagged));
        QCoreApplication::sendEvent(w.window, event.get());
    };
    enum Repeats { UnflaggedPresses, UnflaggedPairs, FlaggedPairs, QueuedWhileBusy };
    const struct { const char* name; Repeats repeats; } cases[] = {
        {"repeats as presses without a release, unflagged", UnflaggedPresses},
        {"repeats as a release and a press of one time, unflagged", UnflaggedPairs},
        {"repeats as a release and a press of one time, flagged", FlaggedPairs},
        {"a press queued while the program was busy showing the dialog", QueuedWhileBusy},
    };
    // shown, and drawn on screen (a frame asked for after one that was under way): the keys'
    // presses from now on are the user's answer to it
    auto show = [&] {
        dialog->setProperty("visible", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kVxWaitMs));
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(waitForFrame(w.window));
            QCoreApplication::processEvents();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy pressed(dialog, SIGNAL(buttonClicked(QString)));
        time += 1000;
        if (c.repeats == QueuedWhileBusy) {
            QCoreApplication::postEvent(w.window, key(QEvent::KeyPress, kReturnScan, time));
            dialog->setProperty("visible", true);
            QCoreApplication::processEvents();
            ASSERT_TRUE(dialog->isVisible());
            for (int frame = 0; frame < 2; ++frame) {
                ASSERT_TRUE(waitForFrame(w.window));
                QCoreApplication::processEvents();
            }
        } else {
            send(QEvent::KeyPress, kReturnScan, time);
            show();
        }
        for (int i = 0; i < 5; ++i) {
            time += 40;
            if (c.repeats == UnflaggedPresses) {
                send(QEvent::KeyPress, kReturnScan, time);
            } else if (c.repeats != QueuedWhileBusy) {
                send(QEvent::KeyRelease, kReturnScan, time, c.repeats == FlaggedPairs);
                send(QEvent::KeyPress, kReturnScan, time, c.repeats == FlaggedPairs);
            }
        }
        EXPECT_EQ(pressed.size(), 0) << (pressed.isEmpty() ? "" : pressed.at(0).at(0).toString().toStdString());
        EXPECT_TRUE(dialog->isVisible());
        // Escape while Return is held: a new press of its own
        send(QEvent::KeyPress, kEscapeScan, time += 100);
        send(QEvent::KeyRelease, kEscapeScan, time += 80);
        ASSERT_EQ(pressed.size(), 1);
        EXPECT_EQ(pressed.at(0).at(0).toString(), "cancel");
        send(QEvent::KeyRelease, kReturnScan, time += 30);
        EXPECT_EQ(pressed.size(), 1);
        // a new press after the release answers, once, whatever follows while it is held
        show();
        send(QEvent::KeyPress, kReturnScan, time += 300);
        send(QEvent::KeyRelease, kReturnScan, time += 500);
        send(QEvent::KeyPress, kReturnScan, time);
        send(QEvent::KeyPress, kReturnScan, time += 40);
        send(QEvent::KeyRelease, kReturnScan, time += 80);
        ASSERT_EQ(pressed.size(), 2);
        EXPECT_EQ(pressed.at(1).at(0).toString(), "save");
        closeDialogs();
        w.controller.calls.clear();
    }
}

// A button that replaces a user's file (OVERWRITE on the questions of an existing job, set or
// profile) is pressed by the mouse only, as DELETE is (the pages' tests click it): Return and Enter
// press nothing there and leave the question on screen, Escape answers RENAME.
TEST_F(AlertFixture, AnswersThatReplaceAFileTakeNoKey)
{
    // the job settings as the target selection shows them
    ASSERT_NE(w.create("import QtQuick 2.5\n"
                       "Item { function backClicked() {}\n"
                       "  JobSettings { objectName: 'expertPage'; parentItem: parent } }"),
              nullptr);
    const struct { const char* name; const char* page; } cases[] = {
        {"alertJobExists", "Script.goManageJobs()"},
        {"duplicateJobExistsDialog", "Script.goManageJobs()"},
        {"alertProfileExists", "Script.goProfiling(false)"},
        {"expertPage.setExistsDialog", "Script.goManageJobs()"},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        w.eval(c.page);
        QQuickItem* dialog = w.item(name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(findItem(section(w, name, "ok"), "sectionButton")->property("label").toString(), "OVERWRITE");
        EXPECT_EQ(findItem(section(w, name, "cancel"), "sectionButton")->property("label").toString(), "RENAME");
        QSignalSpy pressed(dialog, SIGNAL(buttonClicked(QString)));
        dialog->setProperty("visible", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kVxWaitMs));
        QTest::keyClick(w.window, Qt::Key_Return);
        QTest::keyClick(w.window, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(pressed.size(), 0);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(w.window, Qt::Key_Escape);
        ASSERT_EQ(pressed.size(), 1);
        EXPECT_EQ(pressed.at(0).at(0).toString(), "cancel");
        dialog->setProperty("visible", false);
        w.controller.calls.clear();
    }
}

TEST_F(AlertFixture, CriticalOnTheChartPageDropsTheShotsAndReturnsToTheOverview)
{
    w.eval("Script.goProfiling(false)");
    set("Critical", "CRITICAL");
    w.controller.calls.clear();
    w.click(ok("profilingPage", "Critical"));
    EXPECT_EQ(w.controller.callsOf("resetRuntime"), QStringList{"resetRuntime(0,1)"});
    EXPECT_EQ(w.visiblePages(), QStringList{"frontPage"});
    EXPECT_EQ(w.currentJob.value("alertCriticalTitle").toString(), "");
}

TEST_F(AlertFixture, ProgressPageLeadsOnByTheKind)
{
    const struct { const char* kind; const char* title; } cases[] = {
        {"Warning", "  Place the Grid"}, {"Critical", "  Place the Grid"}, {"Information", "  Quality Control"}};
    for (const auto& c : cases) {
        w.eval("Script.goProfilingProgress(null)");
        set(c.kind, QString(c.kind) + " title");
        ASSERT_TRUE(dialog("profilingProgress", c.kind)->isVisible()) << c.kind;
        w.click(ok("profilingProgress", c.kind));
        EXPECT_EQ(w.visiblePages(), QStringList{"profilingPage"}) << c.kind;
        EXPECT_EQ(w.title(), c.title) << c.kind;
        EXPECT_EQ(w.currentJob.value(QString("alert") + c.kind + "Title").toString(), "");
    }
    EXPECT_TRUE(w.controller.callsOf("resetRuntime").isEmpty());
}

} // namespace
