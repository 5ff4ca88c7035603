// Keys held down across the program's dialogs, with real key events of the X display (XTest): a key
// answers only a dialog that was on screen when it went down. Return held across SAVE of DUPLICATE
// onto an existing name leaves the question "A job with the same name already exists!" on screen
// and the job as it was; Return held across START PROFILING onto an existing profile leaves the
// question of the profile on screen; Return pressed while the computation runs leaves its result
// on screen; Return pressed while the program is busy opening the name dialog, its press waiting
// in the queue, answers nothing there. OVERWRITE answers no key at all; Escape answers RENAME, and
// a new Return the name dialog and the result.
// The display repeats a held key quickly here, and the program is sent its repeats both ways X
// has: as a release and a press of one time, which Qt flags as a repeat where it sees the pair in
// time, and as presses without a release (the server's detectable autorepeat), which Qt never
// flags, as on a busy machine many repeats come.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "EndToEnd.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "UserWindow.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"
#include "vx_wait.h"
#include "XTestInput.h"

namespace {

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }

// Waits until what was shown is on screen: a frame asked for after one that may have been under way.
bool drawn(QQuickWindow* window)
{
    return waitForFrame(window) && waitForFrame(window);
}

// The key events the window gets, as the program's pages get them.
class KeyCount : public QObject
{
public:
    explicit KeyCount(QQuickWindow* window) : m_window(window) { window->installEventFilter(this); }
    ~KeyCount() override
    {
        if (m_window) m_window->removeEventFilter(this);
    }
    int presses = 0, releases = 0;
    void reset() { presses = releases = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) ++presses;
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) ++releases;
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
};

using Window = UserWindow;

QString jobFile(const QString& name) { return userJobFile(name); }

// Return held down from before a question is shown: its repeats reach the window, the question
// stays; its release and a new press of Return leave it too (its answer replaces a file).
void heldReturnLeavesTheQuestion(Keyboard& keys, const Window& w, KeyCount& count, const QString& question)
{
    ASSERT_TRUE(drawn(w.window));
    count.reset();
    ASSERT_TRUE(waitFor([&] { return count.presses >= 5 || !w.shown(question); }));
    EXPECT_TRUE(w.shown(question));
    keys.up(XK_Return);
    ASSERT_TRUE(waitFor([&] { return count.releases >= 1; }));
    EXPECT_TRUE(w.shown(question));
    count.reset();
    keys.down(XK_Return);
    keys.up(XK_Return);
    ASSERT_TRUE(waitFor([&] { return count.releases >= 1; }));
    EXPECT_TRUE(w.shown(question));
}

TEST(KeysHeldDown, ReturnHeldAcrossSaveLeavesTheQuestionOfTheSameNameAndTheJob)
{
    prepareFirstStart("held-across-duplicate");
    const int rc = runQuickProgram({}, [] {
        ASSERT_TRUE(waitFor([] { return mainWindow() != nullptr; }));
        const Window w;
        ASSERT_TRUE(waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
        if (w.shown("intro")) w.click(w.item("skipIntro"));
        ASSERT_TRUE(waitFor([&] { return w.shown("frontPage"); }));
        QQmlExpression(qmlContext(w.window), w.window, "Script.goManageJobs()").evaluate();
        ASSERT_TRUE(waitFor([&] { return w.shown("manageJobs"); }));
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        KeyCount count(w.window);
        const QString dup = "duplicateJobDialog", exists = "duplicateJobExistsDialog";
        const QByteArray job = vxReadFile(jobFile(cSampleJobName));
        ASSERT_FALSE(job.isEmpty());
        for (bool presses : {true, false}) {
            SCOPED_TRACE(presses ? "repeats as presses" : "repeats as a release and a press");
            Keyboard::repeatAsPresses(presses);
            QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "duplicate"),
                                      Q_ARG(QVariant, QString(cSampleJobName)));
            ASSERT_TRUE(waitFor([&] { return w.shown(dup); }));
            w.type(cSampleJobName);
            ASSERT_TRUE(drawn(w.window));
            // Return down on the name: SAVE, and the question of the name comes
            keys.down(XK_Return);
            ASSERT_TRUE(waitFor([&] { return w.shown(exists) || !w.shown(dup); }));
            ASSERT_TRUE(w.shown(exists));
            heldReturnLeavesTheQuestion(keys, w, count, exists);
            EXPECT_EQ(vxReadFile(jobFile(cSampleJobName)), job);
            // Escape answers RENAME: the name dialog again
            keys.down(XK_Escape);
            keys.up(XK_Escape);
            ASSERT_TRUE(waitFor([&] { return w.shown(dup); }));
            EXPECT_FALSE(w.shown(exists));
            w.click(findItem(w.item(dup), "button_cancel"));
            ASSERT_TRUE(waitFor([&] { return !w.shown(dup); }));
        }
        EXPECT_EQ(vxReadFile(jobFile(cSampleJobName)), job);

        // Return pressed while the program is busy opening the name dialog: the press waits in the
        // queue until the dialog is shown, and answers nothing there, nor do its repeats
        Keyboard::repeatAsPresses(true);
        QDir jobs(vx_Application::jobsDirPath());
        const QStringList before = jobs.entryList(QDir::Files);
        keys.down(XK_Return);
        // the press is in the program's queue, not handled (a round trip on the program's own
        // connection reads it in)
        XSync(QX11Info::display(), False);
        QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "duplicate"),
                                  Q_ARG(QVariant, QString(cSampleJobName)));
        ASSERT_TRUE(w.shown(dup));
        count.reset();
        ASSERT_TRUE(waitFor([&] { return count.presses >= 5 || !w.shown(dup); }));
        keys.up(XK_Return);
        ASSERT_TRUE(waitFor([&] { return count.releases >= 1; }));
        EXPECT_TRUE(w.shown(dup));
        EXPECT_FALSE(w.shown(exists));
        EXPECT_EQ(jobs.entryList(QDir::Files), before);
        // a new press saves the copy under the name proposed
        ASSERT_TRUE(drawn(w.window));
        keys.down(XK_Return);
        keys.up(XK_Return);
        ASSERT_TRUE(waitFor([&] { return !w.shown(dup); }));
        EXPECT_TRUE(waitFor([&] { return QFile::exists(jobFile(QString(cSampleJobName) + " Copy")); }));
    });
    EXPECT_EQ(rc, 0);
}

TEST(KeysHeldDown, ReturnHeldAcrossStartProfilingOrDownDuringTheComputationAnswersNoDialog)
{
    const QString shot = prepareFirstStart("held-across-profiling");
    const QStringList arguments = {"-jobName", cSampleJobName, "-chartImage", shot, "-outputName", cSampleJobName};
    // a first run writes the profile
    vx_EndToEnd first;
    first.arguments = arguments;
    vx_runEndToEnd(first);
    ASSERT_TRUE(first.ok()) << first.failure.toStdString() << "\nsteps: " << first.steps.join(", ").toStdString();
    const QByteArray profile = vxReadFile(first.profilePath);
    ASSERT_FALSE(profile.isEmpty());

    vx_EndToEnd again;
    again.arguments = arguments;
    std::unique_ptr<Keyboard> keys;
    std::unique_ptr<KeyCount> count;
    bool held = false, asked = false, resultStayed = false, resultAnswered = false;
    again.onPage = [&](const QString& page, QQuickWindow* window) {
        if (!keys) {
            keys = std::make_unique<Keyboard>();
            Keyboard::repeatAsPresses(true);
            count = std::make_unique<KeyCount>(window);
        }
        const Window w;
        if ((page == "grid" || page == "runSettings") && !held) {
            // down before START PROFILING, held across it
            held = true;
            count->reset();
            keys->down(XK_Return);
            ASSERT_TRUE(waitFor([&] { return count->presses >= 1; }));
        } else if (page == "progress") {
            // down while the computation runs, held until its result is on screen
            count->reset();
            keys->down(XK_Return);
            ASSERT_TRUE(waitFor([&] { return count->presses >= 1; }));
        } else if (page == "result") {
            ASSERT_TRUE(drawn(window));
            count->reset();
            ASSERT_TRUE(waitFor([&] { return count->presses >= 5 || !w.shown("alertInformation"); }));
            resultStayed = w.shown("alertInformation");
            keys->up(XK_Return);
            ASSERT_TRUE(waitFor([&] { return count->releases >= 1; }));
            resultStayed = resultStayed && w.shown("alertInformation");
            // a new press of Return answers it
            keys->down(XK_Return);
            keys->up(XK_Return);
            resultAnswered = waitFor([&] { return !w.shown("alertInformation"); });
        }
    };
    again.onQuestion = [&](const QString& question, QQuickWindow*) {
        const Window w;
        asked = true;
        ASSERT_TRUE(keys && held);
        heldReturnLeavesTheQuestion(*keys, w, *count, question);
        EXPECT_EQ(vxReadFile(first.profilePath), profile);
        // the mouse answers OVERWRITE
        w.click(findItem(w.item(question), "button_ok"));
    };
    vx_runEndToEnd(again);
    keys.reset();
    ASSERT_TRUE(again.ok()) << again.failure.toStdString() << "\nsteps: " << again.steps.join(", ").toStdString();
    EXPECT_TRUE(asked) << again.steps.join(", ").toStdString();
    EXPECT_TRUE(resultStayed) << again.resultTitle.toStdString();
    EXPECT_TRUE(resultAnswered);
    EXPECT_NE(vxReadFile(again.profilePath), QByteArray());
}

} // namespace
