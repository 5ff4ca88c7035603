// Saves under a name that is not the file the window read, through the program's window with the
// controller behind it: DUPLICATE on the job editor and a new job saved from the target selection,
// onto the name of a job the list holds and of one another window made after the list was read.
// Each asks OVERWRITE or RENAME in the window and keeps the file until OVERWRITE, which replaces
// it; the name dialog shows its proposal, or the name to rename, selected, so that typing
// replaces it.

#include <gtest/gtest.h>

#include <QFile>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "UserWindow.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_SampleJob.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace {

using Window = UserWindow;

QString jobFile(const QString& name) { return userJobFile(name); }

// A job file another window saved: the sample's, marked.
QByteArray saveElsewhere(const QString& name)
{
    const QByteArray bytes = vxReadFile(jobFile(cSampleJobName)) + "<!-- saved by another window -->\n";
    EXPECT_FALSE(vxWriteFile(jobFile(name), bytes).isEmpty());
    return bytes;
}

bool listed(const QString& name)
{
    int index, enabled;
    return vexaSingleton.findJob(name, index, enabled) != nullptr;
}

// The program's window past the introduction, on the job editor's page.
void toTheJobEditor(const Window& w)
{
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
    if (w.shown("intro")) w.click(w.item("skipIntro"));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("frontPage"); }));
    w.eval("Script.goManageJobs()");
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("manageJobs"); }));
}

TEST(SaveUnderAnotherName, DuplicateAndNewJobAskBeforeReplacingAFile)
{
    prepareFirstStart("save-under-another-name");
    const int rc = runQuickProgram({}, [] {
        ASSERT_TRUE(Window::waitFor([] { return mainWindow() != nullptr; }));
        const Window w;
        ASSERT_NO_FATAL_FAILURE(toTheJobEditor(w));
        QObject* manage = w.item("manageJobs");
        const QString dup = "duplicateJobDialog", exists = "duplicateJobExistsDialog";
        auto openDuplicate = [&] {
            QMetaObject::invokeMethod(manage, "toolClicked", Q_ARG(QVariant, "duplicate"),
                                      Q_ARG(QVariant, QString(cSampleJobName)));
            ASSERT_TRUE(Window::waitFor([&] { return w.shown(dup); }));
            EXPECT_EQ(w.field(dup), QString(cSampleJobName) + " Copy");
        };

        // DUPLICATE onto a job another window made: asked, kept; OVERWRITE replaces it
        const QByteArray theirs = saveElsewhere("Theirs");
        ASSERT_FALSE(listed("Theirs"));
        openDuplicate();
        w.type("Theirs");
        EXPECT_EQ(w.field(dup), "Theirs");
        w.answer(dup, "save");
        ASSERT_TRUE(Window::waitFor([&] { return w.shown(exists); }));
        EXPECT_EQ(itemText(findItem(w.item(exists), "title")), "DUPLICATE JOB");
        EXPECT_EQ(itemText(findItem(w.item(exists), "message")), "A job with the same name already exists!");
        EXPECT_EQ(vxReadFile(jobFile("Theirs")), theirs);
        EXPECT_FALSE(listed("Theirs"));
        w.answer(exists, "ok");
        EXPECT_FALSE(w.shown(exists));
        EXPECT_FALSE(w.shown("alertGeneric"));
        EXPECT_NE(vxReadFile(jobFile("Theirs")), theirs);
        EXPECT_TRUE(vxReadFile(jobFile("Theirs")).contains("<Job_HumanReadable>Theirs<"));
        EXPECT_TRUE(listed("Theirs"));

        // onto a job of the list: asked in the window; RENAME gives the name again, typed over
        const QByteArray listedBytes = vxReadFile(jobFile("Theirs"));
        openDuplicate();
        w.type("Theirs");
        w.answer(dup, "save");
        ASSERT_TRUE(Window::waitFor([&] { return w.shown(exists); }));
        w.answer(exists, "cancel");
        ASSERT_TRUE(Window::waitFor([&] { return w.shown(dup); }));
        EXPECT_EQ(w.field(dup), "Theirs");
        w.type("Fresh");
        EXPECT_EQ(w.field(dup), "Fresh");
        w.answer(dup, "save");
        EXPECT_FALSE(w.shown(exists));
        EXPECT_TRUE(listed("Fresh"));
        EXPECT_TRUE(QFile::exists(jobFile("Fresh")));
        EXPECT_EQ(vxReadFile(jobFile("Theirs")), listedBytes);
        // the next DUPLICATE starts with its proposal
        openDuplicate();
        w.answer(dup, "cancel");

        // a new job saved under the name of a job another window made: asked, kept until OVERWRITE
        const QByteArray other = saveElsewhere("Other");
        w.click(w.item("newButton"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargets"); }));
        // the sample's target, as its row's click chooses it
        vexaSingleton.targetSelected(cSampleTemplateName);
        ASSERT_TRUE(Window::waitFor([&] { return !findItem(w.item("targetBottomBar"), "saveButton")->property("disabled").toBool(); }));
        for (const QString answer : {"cancel", "ok"}) {
            SCOPED_TRACE(answer.toStdString());
            w.click(findItem(w.item("targetBottomBar"), "saveButton"));
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("saveJobDialog"); }));
            w.type("Other");
            EXPECT_EQ(w.field("saveJobDialog"), "Other");
            w.answer("saveJobDialog", "addNewJob");
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertJobExists"); }));
            EXPECT_EQ(itemText(findItem(w.item("alertJobExists"), "message")), "A job with the same name already exists!");
            EXPECT_EQ(vxReadFile(jobFile("Other")), other);
            w.answer("alertJobExists", answer);
            if (answer == "cancel") {
                // RENAME: the name dialog; left with CANCEL, nothing is written
                w.answer("alertRenameSaveJob", "cancel");
                EXPECT_EQ(vxReadFile(jobFile("Other")), other);
                EXPECT_TRUE(w.shown("selectTargets"));
            }
        }
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("manageJobs"); }));
        EXPECT_FALSE(w.shown("alertGeneric"));
        EXPECT_NE(vxReadFile(jobFile("Other")), other);
        EXPECT_TRUE(vxReadFile(jobFile("Other")).contains("<Job_HumanReadable>Other<"));
        EXPECT_TRUE(listed("Other"));
    });
    EXPECT_EQ(rc, 0);
}

// A job saved under a name that cannot be a file's: "Cannot Save Job", and the job editor goes on
// under the job's own name, in its title line as in the pages it opens.
TEST(SaveUnderAnotherName, ARefusedNameLeavesTheJobItsName)
{
    prepareFirstStart("refused-name");
    const int rc = runQuickProgram({}, [] {
        ASSERT_TRUE(Window::waitFor([] { return mainWindow() != nullptr; }));
        const Window w;
        ASSERT_NO_FATAL_FAILURE(toTheJobEditor(w));
        QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "edit"),
                                  Q_ARG(QVariant, QString(cSampleJobName)));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargets"); }));
        const auto title = [&] { return w.window->property("mainTitle").toString(); };
        const QString editorTitle = title();
        EXPECT_TRUE(editorTitle.startsWith(QString("  ") + cSampleJobName + " - ")) << editorTitle.toStdString();
        w.click(findItem(w.item("targetBottomBar"), "saveButton"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("saveJobDialog"); }));
        w.type("New/Name");
        w.answer("saveJobDialog", "addNewJob");
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertGeneric"); }));
        EXPECT_EQ(itemText(findItem(w.item("alertGeneric"), "title")), "Cannot Save Job");
        w.answer("alertGeneric", "ok");
        EXPECT_TRUE(w.shown("selectTargets"));
        EXPECT_FALSE(QFile::exists(jobFile("New")));
        EXPECT_EQ(title().toStdString(), editorTitle.toStdString());
        EXPECT_EQ(vexaSingleton.m_currentJob.value("name").toString().toStdString(), cSampleJobName);
        // the expert settings name the job the editor holds
        w.click(findItem(w.item("targetBottomBar"), "expertButton"));
        EXPECT_TRUE(title().startsWith(QString("  ") + cSampleJobName + " - ")) << title().toStdString();
    });
    EXPECT_EQ(rc, 0);
}

} // namespace
