// The program's alerts on a laptop's screen (the program registered at 1366 x 768, in English and
// in German), with real key events of the X display (XTest):
// - what a start has to tell is read one at a time, in the order the start met it, whatever its
//   kind; a warning on screen stays until answered;
// - the warning that the chart was not found, over the grid page, holds the keyboard: what the
//   user types reaches neither it nor PROFILE NAME behind the dark layer; Return answers OK, as
//   Escape does the next warning of the page, and the keys then go back to PROFILE NAME;
// - a result is read whole: the profile's file name and folder at the end of the longest
//   messages (a dual job with a clipped shot, an unusable profile in a deep folder) are neither
//   cut nor set out of the window.
// The pictures are kept in the build tree, one folder per screen size and language.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>
#include <QTest>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "OpenFileDialog.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "UserWindow.h"
#include "vx_rename_race.h"
#include "CppImageWidget.h"
#include "NamesOfNoFile.h"
#include "vx_stopped_save.h"
#include "vexaQt.h"
#include "vx_JobIF.h"
#include "vx_Application.h"
#include "vx_LocaleNumbers.h"
#include "vx_Report.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"
#include "XTestInput.h"
#include "platform/FileBeside.h"

namespace {

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }

// The releases of keys the window gets: a key typed has reached the program once its release has.
// And the presses, a held key's repeats among them.
class Releases : public QObject
{
public:
    explicit Releases(QQuickWindow* window) : m_window(window) { window->installEventFilter(this); }
    ~Releases() override
    {
        if (m_window) m_window->removeEventFilter(this);
    }
    int count = 0;
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) ++count;
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
};

// The language of the run (VX_SCREEN_LANGUAGE, English without it), stored before the program starts.
void chooseLanguage()
{
    const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE", QStringLiteral("en"));
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), language);
}

// Keeps the window's picture in the folder of the screen's size and the language.
void picture(QQuickWindow* window, const QString& name)
{
    ASSERT_TRUE(waitForFrame(window));
    const QSize screen = window->screen()->size();
    QString folder = QStringLiteral(VX_SCREENSHOT_DIR "/alerts-%1x%2").arg(screen.width()).arg(screen.height());
    if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty())
        folder += QLatin1Char('-') + language;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Whether the item that has the keyboard is the dialog or lies in it.
bool holdsTheKeys(QQuickItem* dialog)
{
    for (QQuickItem* i = dialog ? dialog->window()->activeFocusItem() : nullptr; i; i = i->parentItem())
        if (i == dialog) return true;
    return false;
}

// Types text as a user types it (real key events: letters, capitals with Shift, spaces), then
// Return when asked, and waits until the window has every key.
void typeText(const UserWindow& w, Keyboard& keys, Releases& released, const char* text, bool thenReturn)
{
    int presses = thenReturn ? 1 : 0;
    for (const char* c = text; *c; ++c) presses += std::isupper(static_cast<unsigned char>(*c)) ? 2 : 1;
    const int all = released.count + presses;
    // a moment between keys: a release and a press of one key at one time is a held key's repeat
    const auto press = [&](KeySym key) {
        keys.press(key);
        QTest::qWait(20);
    };
    for (const char* c = text; *c; ++c) {
        const unsigned char letter = static_cast<unsigned char>(*c);
        if (letter == ' ') {
            press(XK_space);
        } else if (std::isupper(letter)) {
            keys.down(XK_Shift_L);
            press(XK_a + (std::tolower(letter) - 'a'));
            keys.up(XK_Shift_L);
        } else {
            press(XK_a + (letter - 'a'));
        }
    }
    if (thenReturn) keys.press(XK_Return);
    ASSERT_TRUE(waitFor([&] { return released.count >= all; })) << released.count << " of " << all;
    ASSERT_TRUE(waitForFrame(w.window));
}

// A smooth surface and nothing on it, in the test's folder: the recognition finds no chart.
QString noChartShot(const QString& name)
{
    return vx_writeRgb16Tiff(QString::fromStdString(vxTestSandbox()) + "/" + name, 900, 600,
                             [](uint32_t x, uint32_t y, int c) {
                                 return uint16_t(18000 + 20 * x + 15 * y + 6000 * c);
                             });
}

// The program's window past the introduction, until it shows what the test waits for.
void pastTheIntro(const UserWindow& w, const std::function<bool()>& shown)
{
    ASSERT_NE(w.window, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
    if (w.shown("intro")) w.click(w.item("skipIntro"));
    ASSERT_TRUE(waitFor(shown));
}

// The program started on the sample job with a shot on which no chart is found, until the grid
// page shows its warning; the keyboard then the window's, as a user's is who works in it (a held
// key repeating as presses), and the test's body run. The program's exit code.
int onTheGridPageWarning(const QString& shotName,
                         const std::function<void(const UserWindow&, Keyboard&, Releases&)>& body)
{
    const QString blank = noChartShot(shotName);
    EXPECT_FALSE(blank.isEmpty());
    return runQuickProgram({"-jobName", cSampleJobName, "-chartImage", blank.toStdString()}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(
            pastTheIntro(w, [&] { return w.shown("startProfilingButton") && w.shown("alertWarning"); }));
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        Keyboard::repeatAsPresses(true);
        Releases released(w.window);
        body(w, keys, released);
    });
}

TEST(AlertsOnALaptop, TheWarningsOfTheGridPageHoldTheKeysAndAnswerReturnAndEscape)
{
    chooseLanguage();
    prepareFirstStart("grid-page-warnings");
    const int rc = onTheGridPageWarning("no chart here.tif", [&](const UserWindow& w, Keyboard& keys,
                                                                 Releases& released) {
        QQuickItem* name = shownItem(w.window->contentItem(), "profileNameField");
        ASSERT_NE(name, nullptr);
        const QString before = itemText(name);
        ASSERT_FALSE(before.isEmpty());

        // Return on "Chart not found", Escape on "Grid not placed" (START PROFILING refused)
        for (const KeySym answer : {KeySym(XK_Return), KeySym(XK_Escape)}) {
            SCOPED_TRACE(answer == XK_Return ? "Return" : "Escape");
            if (answer == XK_Escape) {
                for (int press = 0; press < 2 && !w.shown("alertWarning"); ++press) {
                    w.click(shownItem(w.window->contentItem(), "startProfilingButton"));
                    waitFor([&] { return w.shown("alertWarning") || w.shown("profilingExpertView"); });
                }
            }
            QQuickItem* warning = shownItem(w.window->contentItem(), "alertWarning");
            ASSERT_NE(warning, nullptr);
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_TRUE(holdsTheKeys(warning));
            // typed behind the dark layer: taken by nothing (two keys: a key pressed again at the
            // very time of its release would count as its repeat)
            const int typed = released.count + 2;
            keys.press(XK_z);
            keys.press(XK_q);
            ASSERT_TRUE(waitFor([&] { return released.count >= typed; }));
            EXPECT_TRUE(warning->isVisible());
            EXPECT_EQ(itemText(name).toStdString(), before.toStdString());
            if (answer == XK_Return) picture(w.window, "chart-not-found-typed-into");
            const int answered = released.count + 1;
            keys.press(answer);
            ASSERT_TRUE(waitFor([&] { return released.count >= answered; }));
            EXPECT_TRUE(waitFor([&] { return !warning->isVisible(); }));
            if (answer == XK_Return) picture(w.window, "chart-not-found-after-return");
            // the keys are the name's again, where it is shown
            QQuickItem* nameNow = shownItem(w.window->contentItem(), "profileNameField");
            if (nameNow) {
                EXPECT_EQ(w.window->activeFocusItem(), nameNow);
            }
            EXPECT_EQ(itemText(name).toStdString(), before.toStdString());
            if (shownItem(w.window->contentItem(), "profilingExpertView")) w.click(w.item("gridBackButton"));
        }
    });
    EXPECT_EQ(rc, 0);
}

// A shot's loading that raises two warnings, a job whose reference data are malformed given a shot
// on which the chart is not found: both are read, in the order raised, the second once the first
// is answered. A Return held down over the first answers it once: its repeats answer nothing of
// the second, which the next press answers.
TEST(AlertsOnALaptop, TwoWarningsOfOneShotAreReadOneAfterTheOther)
{
    chooseLanguage();
    prepareFirstStart("two-warnings");
    // the first start installs the sample job
    ASSERT_EQ(runQuickProgram({}, [] {}), 0);
    // the job's own copy of the reference, a text in place of a number (the template's file of
    // that name stays intact): the warning names the job's data, the set and the column
    const QString jobFile = userJobFile(cSampleJobName);
    QString xml = QString::fromUtf8(vxReadFile(jobFile));
    ASSERT_EQ(xml.count("5 A5 54.94 9.61 -24.79"), 1);
    xml.replace("5 A5 54.94 9.61 -24.79", "5 A5 abc 9.61 -24.79");
    ASSERT_FALSE(vxWriteFile(jobFile, xml.toUtf8()).isEmpty());
    const auto tr = [](const char* text) { return QCoreApplication::translate("CppImageWidget", text); };
    // in the language of the window, which the program's start sets
    const auto fault = [] {
        return QCoreApplication::translate("vx_Job",
                                           "the data set %1 ('%2') holds '%3' for %4, which is no number a colour can have")
            .arg(5)
            .arg("A5", "abc", "LAB_L");
    };
    const int rc = onTheGridPageWarning("no chart here either.tif", [&](const UserWindow& w, Keyboard& keys,
                                                                        Releases& released) {
        QQuickItem* warning = shownItem(w.window->contentItem(), "alertWarning");
        ASSERT_NE(warning, nullptr);
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        const auto title = [&] { return warning->isVisible() ? warning->property("titleText").toString() : QString(); };
        EXPECT_EQ(title().toStdString(), tr("Reference data not usable").toStdString());
        EXPECT_EQ(warning->property("messageText").toString().toStdString(),
                  (tr("The reference data the job holds for the target '%1' cannot be used: %2.")
                       .arg(cSampleTemplateName, fault()) +
                   " " + tr("Choose the chart's own reference file for the target in the job's settings."))
                      .toStdString());
        EXPECT_TRUE(holdsTheKeys(warning));
        picture(w.window, "two-warnings-first");

        // held down until it has repeated several times
        const int pressed = released.presses;
        keys.down(XK_Return);
        EXPECT_TRUE(waitFor([&] { return released.presses >= pressed + 6; }));
        keys.up(XK_Return);
        ASSERT_TRUE(waitFor([&] { return released.count > 0; }));
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        EXPECT_EQ(title().toStdString(), tr("Chart not found").toStdString());
        EXPECT_TRUE(holdsTheKeys(warning));
        picture(w.window, "two-warnings-second");

        const int answered = released.count + 1;
        keys.press(XK_Return);
        ASSERT_TRUE(waitFor([&] { return released.count >= answered; }));
        EXPECT_TRUE(waitFor([&] { return !warning->isVisible(); }));
        ASSERT_TRUE(waitForFrame(w.window));
        EXPECT_FALSE(w.shown("alertWarning"));
    });
    EXPECT_EQ(rc, 0);
}

// The warnings a start has for the user (an unfinished save kept, files saved with a disk error),
// shown over the first page in the window's own dialog as the start shows them: each is read, in
// the order raised, the next once the one before is answered; none shows twice.
TEST(AlertsOnALaptop, TheWarningsOfAStartAreReadOneAfterTheOther)
{
    chooseLanguage();
    prepareFirstStart("start-warnings");
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("frontPage"); }));
        const QStringList titles = {"First", "Second", "Third"};
        for (const QString& title : titles) vexaSingleton.alertWarning(title, title + " message");
        w.eval("Script.showWarningAlert()");
        for (const QString& title : titles) {
            SCOPED_TRACE(title.toStdString());
            ASSERT_TRUE(waitFor([&] { return w.shown("alertWindowWarning"); }));
            ASSERT_TRUE(waitForFrame(w.window));
            const QString shown = w.item("alertWindowWarning")->property("titleText").toString();
            EXPECT_EQ(shown.toStdString(), title.toStdString());
            // the page's own dialog does not show it besides
            EXPECT_FALSE(w.shown("alertWarning"));
            w.click(findItem(w.item("alertWindowWarning"), "button_ok"));
        }
        ASSERT_TRUE(waitForFrame(w.window));
        EXPECT_FALSE(w.shown("alertWindowWarning"));
        EXPECT_FALSE(w.shown("alertWarning"));
    });
    EXPECT_EQ(rc, 0);
}

// An item's rectangle in the window.
QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// A dialog's message read whole: every line shown at its size, nothing elided, or reached by
// scrolling; the card in the window, the message in the card, the picture above it not cut.
void expectReadWhole(const UserWindow& w, QQuickItem* dialog)
{
    QQuickItem* text = findItem(dialog, "message");
    QQuickItem* view = findItem(dialog, "messageView");
    QQuickItem* card = findItem(dialog, "card");
    QQuickItem* owl = findItem(dialog, "picture");
    ASSERT_TRUE(text && view && card && owl);
    EXPECT_FALSE(text->property("truncated").toBool());
    EXPECT_LE(text->property("contentWidth").toReal(), text->width() + 0.5);
    EXPECT_GE(text->height() + 0.5, text->property("contentHeight").toReal());
    const double hidden = text->height() - view->height();
    if (hidden > 0.5) {
        EXPECT_TRUE(view->property("interactive").toBool()) << hidden;
        EXPECT_TRUE(findItem(dialog, "messageScrollBar")->isVisible());
    }
    const QRectF window(0, 0, w.window->width(), w.window->height());
    const QRectF cardRect = sceneRect(card);
    EXPECT_TRUE(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(cardRect))
        << cardRect.y() << ".." << cardRect.bottom() << " in a window " << window.height() << " high";
    EXPECT_TRUE(cardRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(view)));
    // the picture whole, however wide the card: not scaled beyond its place
    EXPECT_LE(owl->property("paintedHeight").toReal(), owl->height() + 0.5) << card->width();
    EXPECT_LE(owl->property("paintedWidth").toReal(), owl->width() + 0.5) << card->width();
}

// A reference file without colour values, chosen for a target in the job editor's file dialog, is
// refused there and then in the window's words, named with the target and what is wrong, and read
// whole; the target keeps its reference, and nothing of the refusal waits for a later page.
TEST(AlertsOnALaptop, AReferenceFileWithoutColoursIsRefusedInWords)
{
    chooseLanguage();
    prepareFirstStart("reference-refused");
    // the first start installs the sample job and its chart
    ASSERT_EQ(runQuickProgram({}, [] {}), 0);
    const QString rgb = QString::fromStdString(vxTestSandbox()) + "/rgb only.txt";
    ASSERT_FALSE(vxWriteFile(rgb, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                                  "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 2 3\nEND_DATA\n")
                     .isEmpty());
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("frontPage"); }));
        // the job editor on the sample job, as its pencil on the job overview opens it
        w.eval("Script.goManageJobs()");
        ASSERT_TRUE(waitFor([&] { return w.shown("manageJobs"); }));
        QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "edit"),
                                  Q_ARG(QVariant, QString(cSampleJobName)));
        const QString rowName = QStringLiteral("targetRow_") + cSampleTemplateName;
        ASSERT_TRUE(waitFor([&] { return w.shown(rowName) && w.shown("referenceButton"); }));
        const auto reference = [&] { return itemText(findItem(w.item(rowName), "referenceValue")); };
        const QString kept = reference();
        ASSERT_FALSE(kept.isEmpty());

        // the reference button, and the file typed into the file dialog it opens
        w.click(findItem(w.item(rowName), "referenceButton"));
        QFileDialog* dialog = openFileDialog();
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(rgb);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }));

        ASSERT_TRUE(waitFor([&] { return w.shown("alertGeneric"); }));
        EXPECT_TRUE(w.shown("selectTargets"));
        QQuickItem* alert = w.item("alertGeneric");
        EXPECT_EQ(alert->property("titleText").toString(),
                  QCoreApplication::translate("vexaQt", "Reference data not usable"));
        EXPECT_TRUE(alert->property("messageText").toString().contains(rgb)) << alert->property("messageText").toString().toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        expectReadWhole(w, alert);
        picture(w.window, "reference-without-colours-refused");
        w.click(findItem(alert, "button_ok"));
        EXPECT_TRUE(waitFor([&] { return !w.shown("alertGeneric"); }));
        EXPECT_EQ(reference(), kept);
        // told once: no later page shows it again
        EXPECT_TRUE(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString().isEmpty());
        w.eval("Script.showAlertInTurn()");
        ASSERT_TRUE(waitForFrame(w.window));
        EXPECT_FALSE(w.shown("alertGeneric"));
    });
    EXPECT_EQ(rc, 0);
}

// A new set saved on a disk that keeps no modes and cannot refuse in a rename (FAT, exFAT through
// FUSE) while another program has its name open to write: the save fails, and the window says so
// with the cause, read whole (a set's name as a studio gives it: the cause at the message's end is
// not cut).
TEST(AlertsOnALaptop, AFailedSetSaveIsToldWithItsCause)
{
    chooseLanguage();
    prepareFirstStart("failed-set-save");
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("frontPage"); }));
        {
            const vxNameHeldByAnotherProgram held;
            w.eval("vexaQt.saveSet('Studio North daylight, product shots on grey card, Canon EOS R5 and 100 mm macro'); Script.showCriticalAlert()");
        }
        ASSERT_TRUE(waitFor([&] { return w.shown("alertGeneric"); }));
        const QString message = w.item("alertGeneric")->property("messageText").toString();
        EXPECT_TRUE(message.contains(QCoreApplication::translate(
            "FileBeside", "another program opened the name to write while the new file was being put there, so the new "
                          "file is kept beside it in a hidden file, and the next start puts it in place")))
            << message.toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        expectReadWhole(w, w.item("alertGeneric"));
        picture(w.window, QStringLiteral("failed-set-save"));
        w.click(findItem(w.item("alertGeneric"), "button_ok"));
        // The list made after it names the file at the name as the waiting save's, read whole.
        ASSERT_TRUE(waitFor([&] { return w.shown("alertWindowWarning"); }));
        const QString listed = w.item("alertWindowWarning")->property("messageText").toString();
        EXPECT_TRUE(listed.contains(QCoreApplication::translate("vexaQt", "it holds the name for an earlier save of this "
                                                                          "program that waits to be finished: leave it; "
                                                                          "the next start puts what the hidden file %1 "
                                                                          "holds here").section("%1", 0, 0)))
            << listed.toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        expectReadWhole(w, w.item("alertWindowWarning"));
        picture(w.window, QStringLiteral("failed-set-save-listed"));
        w.click(findItem(w.item("alertWindowWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([&] { return !w.shown("alertWindowWarning"); }));
        // Saved again under the name: the save says an earlier one waits with it, and where.
        w.eval("vexaQt.saveSet('Studio North daylight, product shots on grey card, Canon EOS R5 and 100 mm macro'); Script.showCriticalAlert()");
        ASSERT_TRUE(waitFor([&] { return w.shown("alertGeneric"); }));
        const QString again = w.item("alertGeneric")->property("messageText").toString();
        const QStringList hidden = QDir(vx_Application::setsDirPath()).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(hidden.size(), 1);
        EXPECT_TRUE(again.contains(vx_Application::setsDirPath() + "/" + hidden.first())) << again.toStdString();
        EXPECT_FALSE(again.contains(QCoreApplication::translate("FileBeside", "a file of that name is there")))
            << again.toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        expectReadWhole(w, w.item("alertGeneric"));
        picture(w.window, QStringLiteral("failed-set-save-again"));
        w.click(findItem(w.item("alertGeneric"), "button_ok"));
    });
    EXPECT_EQ(rc, 0);
}

// The name of the dialog on screen among the alerts' dialogs, the window's own and the first
// page's, with its title; empty when none is, "several" when more than one are.
QString alertOnScreen(const UserWindow& w)
{
    QString shown;
    for (const char* name : {"alertGeneric", "alertWindowWarning", "alertWarning", "alertCritical", "alertInformation"}) {
        QQuickItem* dialog = shownItem(w.window->contentItem(), name);
        if (!dialog) continue;
        if (!shown.isEmpty()) return QStringLiteral("several");
        shown = QLatin1String(name) + QStringLiteral(": ") + dialog->property("titleText").toString();
    }
    return shown;
}

// A start that cannot make its jobs folder (a file holds its name) says so in the window's own
// dialog, the cause in the window's language; a warning raised while that is on screen (as a
// kept save's at the same start) waits: it is told alone once the first is answered (Return, as a
// user answers it), in the window's dialog; none twice. Without alertClosed("Critical") on the
// generic dialog's OK the second never comes.
TEST(AlertsOnALaptop, TheAlertsOfAStartAreReadOneAfterTheOtherInTheOrderRaised)
{
    chooseLanguage();
    prepareFirstStart("start-alerts");
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(vx_Application::jobsDirPath()).path()));
    ASSERT_FALSE(vxWriteFile(vx_Application::jobsDirPath(), "not a folder").isEmpty());
    const auto tr = [](const char* context, const char* text) { return QCoreApplication::translate(context, text); };
    const int rc = runQuickProgram({}, [&] {
        const QString first = QStringLiteral("alertGeneric: ") + tr("vexaQt", "Data Folder Missing");
        const QString keptTitle = tr("vexaQt", "Unfinished Save Kept");
        const QString second = QStringLiteral("alertWindowWarning: ") + keptTitle;
        const UserWindow w;
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage") && !alertOnScreen(w).isEmpty(); }));
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        Releases released(w.window);
        vexaSingleton.alertWarning(keptTitle, tr("vexaQt", "A save was stopped before it could finish, and a hidden "
                                                           "file it made is kept:\n%1\n\nRename the file to keep it, or "
                                                           "remove it. This note comes at every start while the file is "
                                                           "there, until you choose END NOTE, which removes no file.")
                                                  .arg("/home/anna/.local/share/Quellmarke/Sets/.vx-0c1a0102.tmp"));
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        EXPECT_EQ(alertOnScreen(w).toStdString(), first.toStdString());
        const QString message = w.item("alertGeneric")->property("messageText").toString();
        EXPECT_TRUE(message.contains(tr("UserFolders", "a file of that name is in the way"))) << message.toStdString();
        EXPECT_FALSE(message.contains("Not a directory")) << message.toStdString();
        picture(w.window, "start-first");

        for (const QString& next : {second, QString()}) {
            const int answered = released.count + 1;
            keys.press(XK_Return);
            ASSERT_TRUE(waitFor([&] { return released.count >= answered; }));
            ASSERT_TRUE(waitFor([&] { return alertOnScreen(w) == next; })) << alertOnScreen(w).toStdString();
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_EQ(alertOnScreen(w).toStdString(), next.toStdString());
            if (!next.isEmpty()) picture(w.window, "start-second");
        }
    });
    EXPECT_EQ(rc, 0);
}

// A save of a new job killed on a stick (a disk through FUSE) while the file that takes its name
// held it: the start tells it in the window's dialog, with the copy the program kept of the job and
// END NOTE beside OK, read whole. The hidden file kept in its folder (the user removed the file
// at the name), and the stick absent (the save waits): END NOTE ends the note, and the next start
// tells nothing; the hidden file and the copy stay. Neither Return nor Escape presses END NOTE.
TEST(AlertsOnALaptop, AKeptSaveIsToldWithItsCopyAndEndNoteEndsIt)
{
    chooseLanguage();
    struct Case
    {
        const char* picture;
        bool away; // the stick absent
    } cases[] = {{"kept-save-note", false}, {"kept-save-waits", true}};
    quint32 id = 0xa1e70100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        prepareFirstStart(k.picture);
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
        const QString jobs = vx_Application::jobsDirPath();
        const QString target = jobs + "/Studio North daylight, product shots on grey card.xml";
        const QString temp = jobs + QStringLiteral("/.vx-%1.tmp").arg(++id, 8, 16, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(jobs));
        const VxDiskWithoutProof stick;
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, "the job as it was saved"), 'c');
        ASSERT_TRUE(QFile::remove(target));
        const QString disk = QFileInfo(jobs).path();
        if (k.away) {
            ASSERT_TRUE(QDir().rename(disk, disk + " away"));
        }
        const QString copy = vx_platform::handedOverCopiesFolder() + QStringLiteral("/%1/").arg(id, 8, 16, QLatin1Char('0'))
                             + QFileInfo(target).fileName();
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        const int rc = runQuickProgram({}, [&] {
            const UserWindow w;
            ASSERT_NE(w.window, nullptr);
            ASSERT_TRUE(waitFor([&] { return w.shown("frontPage") && !alertOnScreen(w).isEmpty(); }));
            w.window->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_EQ(alertOnScreen(w).toStdString(),
                      "alertWindowWarning: " + QCoreApplication::translate("vexaQt", "Unfinished Save Kept").toStdString());
            QQuickItem* dialog = w.item("alertWindowWarning");
            const QString message = dialog->property("messageText").toString();
            EXPECT_TRUE(message.contains(temp)) << message.toStdString();
            EXPECT_TRUE(message.contains(copy)) << message.toStdString();
            QQuickItem* endNote = findItem(dialog, "button_action");
            ASSERT_NE(endNote, nullptr);
            EXPECT_TRUE(endNote->isVisible());
            expectReadWhole(w, dialog);
            picture(w.window, QLatin1String(k.picture));
            // Escape answers nothing where a dialog has no cancelling answer: the note stays.
            Releases released(w.window);
            keys.press(XK_Escape);
            ASSERT_TRUE(waitFor([&] { return released.count >= 1; }));
            ASSERT_TRUE(waitForFrame(w.window));
            EXPECT_TRUE(w.shown("alertWindowWarning"));
            w.click(endNote);
            ASSERT_TRUE(waitFor([&] { return !w.shown("alertWindowWarning"); }));
        });
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        EXPECT_EQ(vxReadFile(copy).toStdString(), "the job as it was saved");
        if (k.away) {
            ASSERT_TRUE(QDir(disk).removeRecursively());
            ASSERT_TRUE(QDir().rename(disk + " away", disk));
        }
        EXPECT_EQ(vxReadFile(temp).toStdString(), "the job as it was saved");
        // The next start tells nothing of it.
        const int again = runQuickProgram({}, [&] {
            const UserWindow w;
            ASSERT_NE(w.window, nullptr);
            ASSERT_TRUE(waitFor([&] { return w.shown("frontPage"); }));
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_NE(alertOnScreen(w).toStdString(),
                      "alertWindowWarning: " + QCoreApplication::translate("vexaQt", "Unfinished Save Kept").toStdString());
        });
        EXPECT_EQ(again, 0);
    }
}

// A save of a job on a stick that proves no file the save's (FAT through FUSE) killed while it wrote
// the job: the start tells the hidden file, read whole, as one that may hold part of that job.
TEST(AlertsOnALaptop, APartOfAJobAKilledSaveLeftIsToldByTheJobsName)
{
    chooseLanguage();
    prepareFirstStart("kept-part-of-a-job");
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
    const QString jobs = vx_Application::jobsDirPath();
    ASSERT_TRUE(QDir().mkpath(jobs));
    const VxDiskWithoutProof stick;
    const pid_t child = vxSaveHeldInAChild(jobs + "/Studio North daylight.xml");
    ASSERT_GT(child, 0);
    vxKillChild(child);
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage") && !alertOnScreen(w).isEmpty(); }));
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        QQuickItem* dialog = w.item("alertWindowWarning");
        ASSERT_NE(dialog, nullptr);
        const QString message = dialog->property("messageText").toString();
        const QString part = QCoreApplication::translate("vexaQt", "%1\nIt may hold part of %2 as it was being saved.")
                                 .arg(QString(), QCoreApplication::translate("vexaQt", "the job \"%1\"").arg("Studio North daylight"));
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
        expectReadWhole(w, dialog);
        picture(w.window, QStringLiteral("kept-part-of-a-job"));
    });
    EXPECT_EQ(rc, 0);
}

// What keeps a first start from installing the sample job is told with its path and what the user
// can do, read whole: a file where a folder of the templates is to be made, a folder at the sample
// job's name, a template of the user's at the sample template's name that does not read, an empty
// file at the name of the sample's shot that no save holds.
TEST(AlertsOnALaptop, TheSampleJobNotInstalledNamesWhatIsInItsWay)
{
    chooseLanguage();
    struct Case
    {
        const char* picture;
        QString (*at)();
        bool folder;
        QByteArray bytes = "mine";
    } cases[] = {
        {"sample-folder-in-the-way", [] { return vx_Application::templatesDirPath() + "/Targets"; }, false},
        {"sample-job-place-taken", [] { return vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml"; }, true},
        {"sample-template-unreadable", [] { return vx_Application::templatesDirPath() + "/Targets/Sample 4x6.xml"; },
         false},
        {"sample-name-held-by-an-empty-file",
         [] { return vx_Application::templatesDirPath() + "/Samples/" + cSampleShotFile; }, false, QByteArray()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        prepareFirstStart(k.picture);
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
        const QString at = k.at();
        ASSERT_TRUE(QDir().mkpath(k.folder ? at : QFileInfo(at).path()));
        if (!k.folder) {
            QFile file(at);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(k.bytes) == k.bytes.size());
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
        const int rc = runQuickProgram({}, [&] {
            const UserWindow w;
            ASSERT_NE(w.window, nullptr);
            ASSERT_TRUE(waitFor([&] { return w.shown("frontPage") && !alertOnScreen(w).isEmpty(); }));
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_EQ(alertOnScreen(w).toStdString(),
                      "alertGeneric: " + QCoreApplication::translate("vexaQt", "Sample Job Not Installed").toStdString());
            const QString message = w.item("alertGeneric")->property("messageText").toString();
            EXPECT_TRUE(message.contains(at)) << message.toStdString();
            // under the failure mark, as every failure
            QQuickItem* mark = findItem(w.item("alertGeneric"), "mark");
            ASSERT_NE(mark, nullptr);
            EXPECT_TRUE(mark->isVisible());
            EXPECT_EQ(mark->property("source").toString(), "qrc:/assets/icon-deselect2x.png");
            expectReadWhole(w, w.item("alertGeneric"));
            picture(w.window, QLatin1String(k.picture));
            w.click(findItem(w.item("alertGeneric"), "button_ok"));
        });
        EXPECT_EQ(rc, 0);
    }
}

// Two warnings one after the other, their OK at one place: a double click on the first's OK (real
// pointer events) answers the first only, the second stays to be read; a click of its own answers
// it. Without the check of a click's first press, the double click's second answers the second
// warning unread.
TEST(AlertsOnALaptop, ADoubleClickOnOkAnswersOneAlertOnly)
{
    chooseLanguage();
    prepareFirstStart("double-click");
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("frontPage"); }));
        // as a start tells the files it leaves out: two warnings of one length
        const QString message = QStringLiteral("These files cannot be read and are not listed:\n/home/anna/Studio.xml");
        for (const char* title : {"First", "Second"}) vexaSingleton.alertWarning(title, message);
        w.eval("Script.showWarningAlert()");
        ASSERT_TRUE(waitFor([&] { return alertOnScreen(w) == "alertWindowWarning: First"; }))
            << alertOnScreen(w).toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        Pointer pointer;
        ASSERT_TRUE(pointer.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        QQuickItem* ok = findItem(w.item("alertWindowWarning"), "button_ok");
        ASSERT_NE(ok, nullptr);
        const QRectF first = sceneRect(ok);
        pointer.moveTo(w.window->mapToGlobal(first.center().toPoint()));
        pointer.click();
        pointer.click();
        ASSERT_TRUE(waitFor([&] { return alertOnScreen(w) != "alertWindowWarning: First"; }))
            << alertOnScreen(w).toStdString();
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        EXPECT_EQ(alertOnScreen(w).toStdString(), "alertWindowWarning: Second");
        ASSERT_TRUE(w.shown("alertWindowWarning"));
        // the second click fell on the second warning's OK
        EXPECT_EQ(sceneRect(findItem(w.item("alertWindowWarning"), "button_ok")), first);
        picture(w.window, "double-click-second");
        // a click of its own answers it
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        pointer.click();
        ASSERT_TRUE(waitFor([&] { return alertOnScreen(w).isEmpty(); })) << alertOnScreen(w).toStdString();
    });
    EXPECT_EQ(rc, 0);
}

// A warning shown in the window's dialog is the user's until answered: one raised meanwhile waits
// (shown neither on the page nor over the first when a save asks for its warning), and the next
// OK shows it.
TEST(AlertsOnALaptop, AWarningShownStaysUntilAnsweredAndTheNextWaits)
{
    chooseLanguage();
    prepareFirstStart("warning-stays");
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("frontPage"); }));
        vexaSingleton.alertWarning("First", "First message");
        w.eval("Script.showWarningAlert()");
        ASSERT_TRUE(waitFor([&] { return w.shown("alertWindowWarning"); }));
        vexaSingleton.alertWarning("Second", "Second message");
        ASSERT_TRUE(waitForFrame(w.window));
        EXPECT_EQ(alertOnScreen(w).toStdString(), "alertWindowWarning: First");
        // as a save that ended well asks for its warning
        w.eval("Script.showWarningAlert()");
        // as a job made current refreshes the page
        vexaSingleton.refreshCurrentJob4UI();
        ASSERT_TRUE(waitForFrame(w.window));
        EXPECT_EQ(alertOnScreen(w).toStdString(), "alertWindowWarning: First");
        w.click(findItem(w.item("alertWindowWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([&] { return alertOnScreen(w) == "alertWindowWarning: Second"; }))
            << alertOnScreen(w).toStdString();
        w.click(findItem(w.item("alertWindowWarning"), "button_ok"));
        ASSERT_TRUE(waitFor([&] { return alertOnScreen(w).isEmpty(); })) << alertOnScreen(w).toStdString();
    });
    EXPECT_EQ(rc, 0);
}

// The longest results a run gives, as the program words them in the run's language: a dual job
// whose second shot has its white clipped (its two figures, the shot named, the file and folder),
// a grey profile and a shot white balanced for another light (each under the warning mark), an
// unusable profile written to a deep folder, and the verdicts that name what spoiled a shot: glare,
// the flare of one of two shots, a dual-light pair at other exposures.
struct Result
{
    const char* name;
    QString title;
    QString message;
    bool warning = false;  // a profile of use, though not all is as asked
};

QList<Result> longestResults(const QString& folder)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CppImageWidget", text); };
    const QString written = tr("The profile '%1' was written to the folder '%2'.")
                                .arg(QStringLiteral("Quellmarke H2 Camera Dual Photography Studio North.dcp"),
                                     QDir::toNativeSeparators(folder));
    const auto shotMean = [](double mean, double ev) {
        return vx_numberText(mean, 1) + QLatin1Char(' ') + vx_Report::exposureNote(ev);
    };
    const QString dualMean = tr("%1 under D65 and %2 under Std. Illuminant A").arg(shotMean(2.1, -0.81), shotMean(1.7, 0.38));
    const QString dual = tr("A mean %1 of %2: set each shot's exposure in the raw converter, which this profile "
                            "leaves to it.")
                             .arg(QStringLiteral("\u0394E 2000"), dualMean);
    const auto clippedUnder = [&](int count, const char* light) {
        return tr("%1 in the shot under %2: the profile is made from the patches that are not, and the figures "
                  "judge each clipped patch as a raw converter renders it.")
            .arg(vx_Report::clippedPatchesText(count), QString::fromLatin1(light));
    };
    const QString whiteClipped = tr("Where the chart's white is clipped, the profile's fit takes its white balance "
                                    "from the lightest grey patch that is not; the figures take the white balance "
                                    "the raw file records, as a raw converter does.");
    const QString lessExposed = tr("A shot exposed a little less gives the profile every patch.");
    const auto clippedInShot = [&](int count) {
        return tr("%1 in the shot: they reach the top of the image's scale, where no profile can tell their colours, "
                  "so whether the profile is of use is judged on the patches that are not.")
            .arg(vx_Report::clippedPatchesText(count));
    };
    return {
        {"dual-clipped", tr("Successfully completed"),
         dual + QLatin1Char(' ') + clippedUnder(1, "Std. Illuminant A") + QLatin1Char(' ') + whiteClipped
             + QLatin1Char(' ') + lessExposed + QLatin1Char(' ') + written},
        // longer than the window shows: the message scrolls
        {"dual-both-clipped-grey", tr("Grey profile written"),
         dual + QLatin1Char(' ') + clippedUnder(1, "D65") + QLatin1Char(' ') + clippedUnder(3, "Std. Illuminant A")
             + QLatin1Char(' ') + whiteClipped + QLatin1Char(' ') + lessExposed
             + QLatin1Char(' ')
             + tr("The shot holds grey values only, so a grey profile was written, not a colour profile.")
             + QLatin1Char(' ') + written + QLatin1Char(' ') + written + QLatin1Char(' ') + written,
         true},
        {"white-balance", tr("White balance of another light"),
         tr("A mean %1 of %2 with the white balance the raw file records, which lies far from the chart's greys: the "
            "camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, "
            "the mean is %3.")
                 .arg(QStringLiteral("\u0394E 2000"), shotMean(17.2, 0.32), vx_numberText(0.6, 1))
             + QLatin1Char(' ')
             + tr("Set the white balance in the raw converter on the chart's grey, or to the shot's light.")
             + QLatin1Char(' ') + written,
         true},
        {"unusable", tr("Profile unusable"),
         tr("A mean %1 of %2 from the chart's reference, where a usable profile stays below %3: the grid may not "
            "lie on the chart, or the reference data may not belong to it.")
                 .arg(QStringLiteral("\u0394E 2000"), vx_numberText(24.6, 1), vx_numberText(10, 0))
             + QLatin1Char(' ') + written},
        // an ICC profile from a shot that clipped its white and two more patches
        {"clipped-limited", tr("Profile of limited use"),
         tr("A mean %1 of %2 over the patches that are not clipped, where a good profile stays within %3.")
                 .arg(QStringLiteral("\u0394E 2000"), vx_numberText(9.0, 1), vx_numberText(3.0, 1))
             + QLatin1Char(' ') + clippedInShot(3) + QLatin1Char(' ') + lessExposed + QLatin1Char(' ') + written,
         true},
        // what the run read of a shot's light, named with the shot beside a figure beyond the limit
        {"glare", tr("Profile of limited use"),
         tr("A mean %1 of %2, where a good profile stays within %3.")
                 .arg(QStringLiteral("\u0394E 2000"), vx_numberText(7.9, 1), vx_numberText(3.0, 1))
             + QLatin1Char(' ')
             + tr("Glare lies over a few of the chart's patches %1, up to %2 % of the chart's white: light of the "
                  "lamps reflected by the chart. Light the chart at a steeper angle, or through polarising filters, "
                  "and shoot it again.")
                   .arg(tr("in the shot"), vx_numberText(40, 0))
             + QLatin1Char(' ') + written,
         true},
        {"flare-of-two", tr("Profile of limited use"),
         tr("A mean %1 of %2, where a good profile stays within %3.")
                 .arg(QStringLiteral("\u0394E 2000"),
                      tr("%1 and %2").arg(tr("%1 in '%2'").arg(vx_numberText(3.5, 1), QStringLiteral("Gemälde Saal 3.tif")),
                                          tr("%1 in '%2'").arg(vx_numberText(2.4, 1),
                                                               QStringLiteral("Gemälde Saal 3 Fenster offen.tif"))),
                      vx_numberText(3.0, 1))
             + QLatin1Char(' ')
             + tr("Flare of %2 % of the chart's white veils the chart %1: it lifts the dark patches as no exposure "
                  "does. Shade the lens, keep stray light off the chart, and shoot it again.")
                   .arg(tr("in the shot '%1'").arg(QStringLiteral("Gemälde Saal 3 Fenster offen.tif")),
                        vx_numberText(5, 0))
             + QLatin1Char(' ') + written,
         true},
        {"dual-exposure", tr("Profile unusable"),
         tr("A mean %1 of %2 from the chart's reference, where a usable profile stays below %3.")
                 .arg(QStringLiteral("\u0394E 2000"),
                      tr("%1 under D65 and %2 under Std. Illuminant A").arg(vx_numberText(1.0, 1), vx_numberText(12.1, 1)),
                      vx_numberText(10, 0))
             + QLatin1Char(' ')
             + tr("The shot under %1 is %2 EV darker than the one under %3: this profile's own tone curve holds one "
                  "exposure for both lights, so it renders no shot at another right.")
                   .arg(QStringLiteral("Std. Illuminant A"), vx_numberText(1.0, 2), QStringLiteral("D65"))
             + QLatin1Char(' ')
             + tr("Shoot both lights at one exposure, or choose Photography or Repro+, which leave the exposure to "
                  "the raw converter.")
             + QLatin1Char(' ') + written},
        {"clipped-unusable", tr("Profile unusable"),
         tr("A mean %1 of %2 from the chart's reference over the patches that are not clipped, where a usable "
            "profile stays below %3.")
                 .arg(QStringLiteral("\u0394E 2000"), vx_numberText(12.3, 1), vx_numberText(10, 0))
             + QLatin1Char(' ') + clippedInShot(3) + QLatin1Char(' ') + lessExposed + QLatin1Char(' ') + written},
    };
}

TEST(AlertsOnALaptop, AResultIsReadWhole)
{
    chooseLanguage();
    const QString shot = prepareFirstStart("results-whole");
    const QString folder = QString::fromStdString(vxTestSandbox())
                           + "/Kamera-Profile für das Atelier/Quellmarke H2 Camera/2026-12-16 Tageslicht und Kunstlicht";
    const int rc = runQuickProgram({"-jobName", cSampleJobName, "-chartImage", shot.toStdString()}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] { return w.shown("startProfilingButton"); }));
        for (const Result& result : longestResults(folder)) {
            SCOPED_TRACE(result.name);
            // as the computation's end tells it
            vexaSingleton.alertInformation(result.title, result.message, false, result.warning);
            ASSERT_TRUE(waitFor([&] { return w.shown("alertInformation"); }));
            QQuickItem* dialog = shownItem(w.window->contentItem(), "alertInformation");
            QQuickItem* text = findItem(dialog, "message");
            QQuickItem* view = findItem(dialog, "messageView");
            ASSERT_TRUE(text && view);
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            EXPECT_EQ(itemText(text), result.message);
            expectReadWhole(w, dialog);
            // a profile of use under the warning mark, one of no use under the failure mark
            QQuickItem* mark = findItem(dialog, "mark");
            ASSERT_NE(mark, nullptr);
            EXPECT_TRUE(mark->property("source").toString().endsWith(result.warning ? "icon-warning2x.png"
                                                                                   : "icon-deselect2x.png"))
                << mark->property("source").toString().toStdString();
            std::printf("%s at %dx%d: %.0f of %.0f pixels of the message shown\n", result.name, int(w.window->width()),
                        int(w.window->height()), view->height(), text->height());
            picture(w.window, QStringLiteral("result-") + result.name);
            w.click(findItem(dialog, "button_ok"));
            ASSERT_TRUE(waitFor([&] { return !w.shown("alertInformation"); }));
        }
    });
    EXPECT_EQ(rc, 0);
}

// A start tells, in the window and read whole, each file of the jobs and sets folders that holds
// a name and no job or set, with its path and why: an empty file, the mark a save leaves at a name
// that no save waits for, 62 zero bytes, a set saved under a name of spaces only, and what no job
// or set can be read from: a folder, a FIFO, a file that cannot be read, one of 2 GiB.
TEST(AlertsOnALaptop, AStartTellsTheFilesThatHoldANameWithWhy)
{
    chooseLanguage();
    prepareFirstStart("files-not-listed");
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
    const QString jobs = vx_Application::jobsDirPath(), sets = vx_Application::setsDirPath();
    ASSERT_TRUE(QDir().mkpath(jobs) && QDir().mkpath(sets));
    const QByteArray mark = "vexa 5 is saving a file here 0123456789abcdef0123456789abcdef\n";
    for (const auto& [path, bytes] : {std::pair<QString, QByteArray>{jobs + "/Empty.xml", QByteArray()},
                                      {jobs + "/Trail.xml", mark},
                                      {jobs + "/Zeros.xml", QByteArray(62, '\0')},
                                      {sets + "/   .xml", "<Set><ExpertSettings/></Set>\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(jobs));
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(sets));
    // names that are no UTF-8 text: Latin-1 bytes
    for (const QString& folder : {jobs, sets}) {
        const QByteArray name = QFile::encodeName(folder) + "/Caf\xe9.xml";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const auto tr = [](const char* text) { return QCoreApplication::translate("vexaQt", text); };
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage") && !alertOnScreen(w).isEmpty(); }));
        for (const char* title : {"Jobs Not Listed", "Sets Not Listed"}) {
            SCOPED_TRACE(title);
            ASSERT_TRUE(waitFor([&] { return alertOnScreen(w) == "alertWindowWarning: " + tr(title); }))
                << alertOnScreen(w).toStdString();
            const QString message = w.item("alertWindowWarning")->property("messageText").toString();
            const bool ofJobs = std::string(title) == "Jobs Not Listed";
            QStringList told = ofJobs
                ? QStringList{jobs + "/Empty.xml (" + tr("it is empty") + ")",
                              jobs + "/Trail.xml (" + tr("it is the mark a save of this program puts at a name while "
                                                         "it saves, and no save waits for it") + ")",
                              jobs + "/Zeros.xml (" + tr("it holds no job") + ")"}
                : QStringList{sets + "/   .xml (" + tr("its name is only spaces: rename the file to list the set") + ")"};
            for (const NameOfNoFile& name : namesOfNoFile(ofJobs ? "job" : "set"))
                told << (ofJobs ? jobs : sets) + "/" + name.name + ".xml (" + name.told + ")";
            told << (ofJobs ? jobs : sets) + "/Caf\\xE9.xml ("
                        + tr("its name is not valid UTF-8 text, the encoding of file names here, so the program "
                             "cannot open it: rename the file to use it")
                        + ")";
            for (const QString& line : told) EXPECT_TRUE(message.contains(line)) << message.toStdString();
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            expectReadWhole(w, w.item("alertWindowWarning"));
            picture(w.window, std::string(title) == "Jobs Not Listed" ? "jobs-not-listed" : "sets-not-listed");
            // and its end, as the user scrolls to it
            QQuickItem* view = findItem(w.item("alertWindowWarning"), "messageView");
            ASSERT_NE(view, nullptr);
            view->setProperty("contentY", qMax(0.0, view->property("contentHeight").toReal() - view->height()));
            picture(w.window, std::string(title) == "Jobs Not Listed" ? "jobs-not-listed-end" : "sets-not-listed-end");
            w.click(findItem(w.item("alertWindowWarning"), "button_ok"));
        }
    });
    EXPECT_EQ(rc, 0);
}

// A job copied, or a set saved, under a name typed as a user types it (real key events) that
// something bears which no job or set can be read from nor saved over (here a folder, a file of
// 2 GiB) is refused in the window under the failure mark, saying what is there and where, read
// whole; not asked about as a job or set that is there.
TEST(AlertsOnALaptop, ASaveUnderTheNameOfWhatHoldsNoJobOrSetSaysWhatIsThere)
{
    chooseLanguage();
    prepareFirstStart("names-held");
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
    const QString jobs = vx_Application::jobsDirPath(), sets = vx_Application::setsDirPath();
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage"); }));
        // made while the program runs: no start has told them
        ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(jobs));
        ASSERT_TRUE(QDir().mkpath(sets));
        ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(sets));
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        Releases released(w.window);
        const auto toldOf = [](const char* item, const char* name) {
            for (const NameOfNoFile& each : namesOfNoFile(item))
                if (each.name == QLatin1String(name)) return each.told;
            return QString();
        };
        const auto expectRefused = [&](const char* title, const QString& path, const QString& told, const char* shot) {
            ASSERT_TRUE(waitFor([&] { return w.shown("alertGeneric"); })) << alertOnScreen(w).toStdString();
            QQuickItem* dialog = w.item("alertGeneric");
            EXPECT_EQ(dialog->property("titleText").toString(), QCoreApplication::translate("vexaQt", title));
            const QString message = dialog->property("messageText").toString();
            EXPECT_TRUE(message.contains(path + " (" + told + ")")) << message.toStdString();
            EXPECT_EQ(findItem(dialog, "mark")->property("source").toString(), "qrc:/assets/icon-deselect2x.png");
            ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
            expectReadWhole(w, dialog);
            picture(w.window, QLatin1String(shot));
            w.click(findItem(dialog, "button_ok"));
            ASSERT_TRUE(waitFor([&] { return !w.shown("alertGeneric"); }));
        };

        w.eval("Script.goManageJobs()");
        ASSERT_TRUE(waitFor([&] { return w.shown("manageJobs"); }));
        // a copy under the name of a folder, and of a link to nothing (nothing written where it leads)
        for (const auto& [name, shot] : {std::pair<const char*, const char*>{"Folder", "job-name-held-by-a-folder"},
                                         {"Dangling", "job-name-held-by-a-link-to-nothing"}}) {
            QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "duplicate"),
                                      Q_ARG(QVariant, QString(cSampleJobName)));
            ASSERT_TRUE(waitFor([&] { return w.shown("duplicateJobDialog"); }));
            ASSERT_TRUE(waitForFrame(w.window));
            ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, name, true));
            const QString path = jobs + "/" + name + ".xml";
            ASSERT_NO_FATAL_FAILURE(expectRefused("Cannot Save Job", path, toldOf("job", name), shot));
        }
        EXPECT_TRUE(QFileInfo(jobs + "/Folder.xml").isDir());
        EXPECT_TRUE(QFileInfo(jobs + "/Dangling.xml").isSymLink());
        EXPECT_FALSE(QFileInfo::exists(jobs + "/Not there.xml"));

        w.eval("Script.goFrontPage(false)");
        QQuickItem* bar = findItem(w.item("selectTargetsExpert"), "setBar");
        ASSERT_NE(bar, nullptr);
        QMetaObject::invokeMethod(bar, "saveClicked");
        ASSERT_TRUE(waitFor([&] { return w.shown("selectTargetsExpert.saveSetDialog"); }));
        ASSERT_TRUE(waitForFrame(w.window));
        ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, "Huge", true));
        ASSERT_NO_FATAL_FAILURE(expectRefused("Cannot Save Set", sets + "/Huge.xml", toldOf("set", "Huge"),
                                              "set-name-held-by-a-large-file"));
        EXPECT_EQ(QFileInfo(sets + "/Huge.xml").size(), qint64(2) << 30);
    });
    EXPECT_EQ(rc, 0);
}

// Names typed as a user types them (real key events): the set dialog's name shown ("MY SET", or
// the set's) is selected, so typing replaces it; and spaces typed at a name's ends are no part of
// it, so "  trail  " is the job "trail" and no second file that the lists show as "trail".
TEST(AlertsOnALaptop, TypedNamesReplaceTheNameShownAndLoseTheirEndSpaces)
{
    chooseLanguage();
    prepareFirstStart("typed-names");
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("showIntro"), false);
    const int rc = runQuickProgram({}, [&] {
        const UserWindow w;
        ASSERT_NE(w.window, nullptr);
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage"); }));
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        Releases released(w.window);

        QQuickItem* bar = findItem(w.item("selectTargetsExpert"), "setBar");
        ASSERT_NE(bar, nullptr);
        QMetaObject::invokeMethod(bar, "saveClicked");
        const QString dialog = "selectTargetsExpert.saveSetDialog";
        ASSERT_TRUE(waitFor([&] { return w.shown(dialog); }));
        EXPECT_EQ(w.field(dialog), QCoreApplication::translate("ExpertModeBar", "MY SET"));
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        picture(w.window, "set-name-shown");
        ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, "studio", true));
        ASSERT_TRUE(waitFor([&] { return !w.shown(dialog); }));
        const QDir sets(vx_Application::setsDirPath());
        EXPECT_EQ(sets.entryList(QDir::Files), QStringList{"studio.xml"});

        w.eval("Script.goManageJobs()");
        ASSERT_TRUE(waitFor([&] { return w.shown("manageJobs"); }));
        const QString dup = "duplicateJobDialog", exists = "duplicateJobExistsDialog";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "duplicate"),
                                      Q_ARG(QVariant, QString(cSampleJobName)));
            ASSERT_TRUE(waitFor([&] { return w.shown(dup); }));
            ASSERT_TRUE(waitForFrame(w.window));
            ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, "  trail  ", true));
            // the second time the name is the first copy's: the question of the name comes
            ASSERT_TRUE(waitFor([&] { return round == 0 ? !w.shown(dup) : w.shown(exists); }));
            QDir jobs(vx_Application::jobsDirPath());
            EXPECT_EQ(jobs.entryList({"*trail*"}, QDir::Files), QStringList{"trail.xml"});
        }
        w.click(findItem(w.item(exists), "button_cancel"));
        ASSERT_TRUE(waitFor([&] { return w.shown(dup); }));
        w.click(findItem(w.item(dup), "button_cancel"));
    });
    EXPECT_EQ(rc, 0);
}

// START PROFILING pressed until it is answered (the first press may only open the run's settings):
// the question whether to replace the profile, the job's own question, a failure, or the run.
QString pressStart(const UserWindow& w)
{
    for (int press = 0; press < 3; ++press) {
        w.click(shownItem(w.window->contentItem(), "startProfilingButton"));
        QString answer;
        waitFor([&] {
            // the dialogs first: the page stays shown under them
            for (const char* shown : {"alertProfileExists", "alertJobExists", "alertCritical", "profilingProgress",
                                      "profilingExpertView"}) {
                if (!w.shown(shown)) continue;
                answer = QLatin1String(shown);
                return true;
            }
            return false;
        });
        if (answer != "profilingExpertView") return answer;
    }
    return QString();
}

// A profile name typed as a user types it (real key events) loses the spaces at both its ends, on
// the grid page and where RENAME of "profile already exists" leads: "  Trail  " is the profile
// "Trail", which is there, so START PROFILING asks about it, each time. A name of spaces only is
// refused as an empty name is, saying so under the failure mark; nothing is written.
TEST(AlertsOnALaptop, AProfileNameTypedLosesTheSpacesAtItsEnds)
{
    chooseLanguage();
    const QString shot = prepareFirstStart("profile-name-typed");
    const int rc = runQuickProgram({"-jobName", cSampleJobName, "-chartImage", shot.toStdString()}, [&] {
        const UserWindow w;
        ASSERT_NO_FATAL_FAILURE(pastTheIntro(w, [&] {
            CppImageWidget* chart = vexaSingleton.chartItem();
            return w.shown("startProfilingButton") && chart && chart->property("isLastShot").toBool();
        }));
        vx_JobIF* job = vexaSingleton.currentJobObject();
        ASSERT_NE(job, nullptr);
        const QString folder = job->profileBasePath();
        const QString earlier = folder + "Trail." + job->profileExtension();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_FALSE(vxWriteFile(earlier, "an earlier profile").isEmpty());
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        w.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window, kVxWaitMs));
        Releases released(w.window);

        QQuickItem* field = shownItem(w.window->contentItem(), "profileNameField");
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(itemText(w.item("profileNamePrefix")), "");
        ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
        // the whole name selected, so that typing replaces it
        QMetaObject::invokeMethod(field, "selectAll");
        ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, "  Trail  ", false));
        EXPECT_EQ(itemText(field), "  Trail  ") << "the field shows what is typed";
        EXPECT_EQ(pressStart(w).toStdString(), "alertProfileExists");
        picture(w.window, "profile-name-typed-exists");
        // RENAME: the field has the keys with the name selected
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            w.click(findItem(shownItem(w.window->contentItem(), "alertProfileExists"), "button_cancel"));
            ASSERT_TRUE(waitFor([&] { return !w.shown("alertProfileExists") && field->hasActiveFocus(); }));
            ASSERT_NO_FATAL_FAILURE(typeText(w, keys, released, round == 0 ? " Trail   " : "   ", false));
            if (round == 0) {
                EXPECT_EQ(pressStart(w).toStdString(), "alertProfileExists");
            }
        }
        EXPECT_EQ(itemText(field), "   ");
        QString answer = pressStart(w);
        // the job's own question, where its shot makes it one that changed: saved over
        if (answer == "alertJobExists") w.click(findItem(shownItem(w.window->contentItem(), "alertJobExists"), "button_ok"));
        // told where the run would have gone on
        ASSERT_TRUE(waitFor([&] { return w.shown("alertCritical"); })) << answer.toStdString();
        QQuickItem* alert = shownItem(w.window->contentItem(), "alertCritical");
        ASSERT_TRUE(waitForFrame(w.window) && waitForFrame(w.window));
        EXPECT_EQ(itemText(findItem(alert, "title")), QCoreApplication::translate("CppImageWidget", "Invalid profile name"));
        EXPECT_EQ(itemText(findItem(alert, "message")),
                  QCoreApplication::translate("CppImageWidget", "The profile name is empty or holds only spaces: type a "
                                                                "name."));
        EXPECT_EQ(findItem(alert, "mark")->property("source").toString(), "qrc:/assets/icon-deselect2x.png");
        picture(w.window, "profile-name-spaces-only");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(earlier).fileName()});
        EXPECT_EQ(vxReadFile(earlier), "an earlier profile");
        w.click(findItem(alert, "button_ok"));
    });
    EXPECT_EQ(rc, 0);
}

} // namespace
