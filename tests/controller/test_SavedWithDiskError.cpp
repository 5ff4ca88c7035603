// A job or set saved while the disk fails to record its folder is saved: the window tells it as a
// warning over the page the user is on, and the road goes on as after any save. START PROFILING
// that saves the job runs to the quality view, whether the user closes the warning while the
// computation goes on or after its result came; a job duplicated on Manage Jobs is told there; a
// set saved as new, or duplicated, is the set the set bar shows. A set name that a link to nowhere
// holds is asked about, as a job's is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

#include "CppImageWidget.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_JobIF.h"
#include "vx_SampleJob.h"
#include "vx_folder_sync_fault.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace {

const QString kDiskError = QStringLiteral("Saved With a Disk Error");

// The program's window as a user sees it: items by object name, shown or not, clicked, typed into.
struct Window
{
    QQuickWindow* window() const { return mainWindow(); }
    QQuickItem* item(const QString& name) const { return window() ? findItem(window()->contentItem(), name) : nullptr; }
    QQuickItem* shownItem(const QString& name) const
    {
        return window() ? ::shownItem(window()->contentItem(), name) : nullptr;
    }
    bool shown(const QString& name) const { return shownItem(name) != nullptr; }
    void click(QQuickItem* i) const
    {
        ASSERT_NE(i, nullptr);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
        ASSERT_TRUE(waitForFrame(window()));
    }
    // Clicks a section of a shown dialog's button bar.
    void answer(const QString& dialog, const QString& button) const
    {
        ASSERT_TRUE(waitFor([&] { return shown(dialog); })) << dialog.toStdString();
        click(findItem(shownItem(dialog), "button_" + button));
    }
    void type(const QString& text) const
    {
        for (QChar c : text) QTest::keyClick(window(), c.toLatin1());
    }
    QString text(const QString& dialog, const char* part) const { return itemText(findItem(item(dialog), part)); }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }

    // The shown dialog titled title, on whichever page or over the window, or null.
    QQuickItem* shownDialog(const QString& title) const
    {
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* i) -> QQuickItem* {
            if (!i->isVisible()) return nullptr;
            if (i->objectName() == "title" && i->property("text").toString() == title) return i;
            for (QQuickItem* child : i->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        QQuickItem* dialog = window() ? walk(window()->contentItem()) : nullptr;
        while (dialog && !findItem(dialog, "button_ok")) dialog = dialog->parentItem();
        return dialog;
    }
    // The disk's error told for the file, once, as a warning: the warning's mark (the file is
    // saved: no failure's cross), and no other message of the program shown with it.
    void expectWarning(const QString& file) const
    {
        ASSERT_TRUE(waitFor([&] { return shownDialog(kDiskError) != nullptr; }));
        QQuickItem* dialog = shownDialog(kDiskError);
        EXPECT_TRUE(itemText(findItem(dialog, "message")).contains(file)) << itemText(findItem(dialog, "message")).toStdString();
        EXPECT_EQ(findItem(dialog, "mark") ? findItem(dialog, "mark")->property("source").toString() : QString(),
                  "qrc:/assets/icon-warning2x.png");
        EXPECT_FALSE(shown("alertGeneric"));
        EXPECT_FALSE(shown("alertCritical"));
        EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString(), "");
        // shown once: taken from the keys, so that no page's own dialog shows it again
        EXPECT_EQ(vexaSingleton.m_currentJob.value("alertWarningTitle").toString(), "");
    }
    // OK on it.
    void closeWarning() const
    {
        QQuickItem* dialog = shownDialog(kDiskError);
        ASSERT_NE(dialog, nullptr);
        click(findItem(dialog, "button_ok"));
        EXPECT_EQ(shownDialog(kDiskError), nullptr);
    }
};

QString jobFile(const QString& name) { return vx_Application::jobsDirPath() + "/" + name + ".xml"; }
QString setFile(const QString& name) { return vx_Application::setsDirPath() + "/" + name + ".xml"; }

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The disk fails to record the folder at path from now until the object goes.
struct FolderNotRecorded
{
    explicit FolderNotRecorded(const QString& path)
    {
        vxFolderSyncFailsOnly = vxFolderInode(QFile::encodeName(path).constData());
        EXPECT_NE(vxFolderSyncFailsOnly.load(), ino_t(0)) << path.toStdString();
        vxFolderSyncError = EIO;
    }
    ~FolderNotRecorded()
    {
        vxFolderSyncError = 0;
        vxFolderSyncFailsOnly = 0;
    }
};

bool listed(const QString& name)
{
    int index, enabled;
    return vexaSingleton.findJob(name, index, enabled) != nullptr;
}

// From the start to the grid page of the shot the command line dropped on the sample job.
void toGridPage(const Window& w)
{
    ASSERT_TRUE(Window::waitFor([&] { return w.window() != nullptr; }));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
    if (w.shown("intro")) w.click(w.item("skipIntro"));
    ASSERT_TRUE(Window::waitFor([&] {
        CppImageWidget* chart = vexaSingleton.chartItem();
        return w.shown("startProfilingButton") && chart && chart->property("isLastShot").toBool();
    }));
}

// START PROFILING, through the run's expert step and the questions whether to replace the profile
// and the job's file (both OVERWRITE), until the computation's page is shown.
void startProfiling(const Window& w)
{
    for (int step = 0; step < 6 && !w.shown("profilingProgress"); ++step) {
        if (w.shown("alertProfileExists")) {
            w.answer("alertProfileExists", "ok");
        } else if (w.shown("alertJobExists")) {
            w.answer("alertJobExists", "ok");
        } else {
            // a press may only open or close the run's expert settings
            const bool expert = w.shown("profilingExpertView");
            w.click(w.shownItem("startProfilingButton"));
            Window::waitFor([&] {
                return w.shown("profilingProgress") || w.shown("alertProfileExists") || w.shown("alertJobExists")
                       || w.shown("profilingExpertView") != expert;
            });
            continue;
        }
        Window::waitFor([&] {
            return w.shown("profilingProgress") || w.shown("alertProfileExists") || w.shown("alertJobExists");
        });
    }
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("profilingProgress"); }));
}

// The quality view stays: OK on the result leads there and nothing leads away.
void expectQualityView(const Window& w)
{
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("qaSlider"); }));
    QTest::qWait(kVxQuietMs);
    EXPECT_TRUE(w.shown("qaSlider"));
    EXPECT_FALSE(w.shown("frontPage"));
    EXPECT_FALSE(w.shown("profilingProgress"));
    EXPECT_EQ(w.shownDialog(kDiskError), nullptr);
    EXPECT_FALSE(w.shown("alertCritical"));
    EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString(), "");
}

// A changed job (a permanent choice, as the job editor makes it) whose save at START PROFILING
// the disk fails to record: the warning over the computation's page; closed while the computation
// goes on (its profile's save held), the page stays and the run ends on the quality view; in a
// second run closed after the result came, the same.
TEST(SavedWithDiskError, StartProfilingGoesOnToTheQualityView)
{
    const QString shot = prepareFirstStart("disk-error-run");
    const int rc = runQuickProgram({"-jobName", cSampleJobName, "-chartImage", shot.toStdString()}, [&] {
        const Window w;
        toGridPage(w);
        if (::testing::Test::HasFatalFailure()) return;
        vx_JobIF* job = vexaSingleton.currentJobObject();
        ASSERT_NE(job, nullptr);
        const QString profiles = job->profileBasePath();
        ASSERT_TRUE(QDir().mkpath(profiles));
        const QString job1 = jobFile(cSampleJobName);

        for (const bool closedDuringTheRun : {true, false}) {
            SCOPED_TRACE(closedDuringTheRun ? "closed while the computation goes on" : "closed after the result");
            const QString observer = closedDuringTheRun ? "10-Degree" : "2-Degree";
            vexaSingleton.expertParamChanged("observer", observer, false);
            ASSERT_TRUE(vexaSingleton.isJobModified(cSampleJobName));
            if (closedDuringTheRun) vxFolderSyncHeldAt = vxFolderInode(QFile::encodeName(profiles).constData());
            {
                FolderNotRecorded fault(vx_Application::jobsDirPath());
                startProfiling(w);
            }
            if (::testing::Test::HasFatalFailure()) {
                vxFolderSyncHeldAt = 0;
                return;
            }
            // the job is saved, the computation runs, and the page says what the disk reported
            EXPECT_TRUE(contents(job1).contains(">" + observer.toUtf8() + "<"));
            w.expectWarning(job1);
            EXPECT_TRUE(w.shown("profilingProgress"));
            if (closedDuringTheRun) {
                EXPECT_EQ(vexaSingleton.m_currentJob.value("alertInformationTitle").toString(), "");
                w.closeWarning();
                QTest::qWait(kVxQuietMs);
                EXPECT_TRUE(w.shown("profilingProgress"));
                EXPECT_FALSE(w.shown("profilingPage"));
                EXPECT_FALSE(w.shown("frontPage"));
                vxFolderSyncHeldAt = 0;
                ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation"); }));
            } else {
                // one alert on screen at a time: the result waits behind the warning until it is
                // answered, then shows on the progress page
                ASSERT_TRUE(Window::waitFor([&] { return vexaSingleton.alertsWaiting() > 0; }));
                EXPECT_NE(w.shownDialog(kDiskError), nullptr);
                EXPECT_FALSE(w.shown("alertInformation"));
                w.closeWarning();
                ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation"); }));
                EXPECT_TRUE(w.shown("profilingProgress"));
            }
            w.answer("alertInformation", "ok");
            expectQualityView(w);
            if (closedDuringTheRun) {
                // BACK to the grid for the next run
                w.click(w.shownItem("qaBackButton"));
                ASSERT_TRUE(Window::waitFor([&] { return w.shown("startProfilingButton"); }));
            }
        }
    });
    vxFolderSyncHeldAt = 0;
    EXPECT_EQ(rc, 0);
}

// A first start whose disk fails to record the folders of the sample job's files: the warning is
// shown over the introduction, which stays, and comes no second time on the job overview.
TEST(SavedWithDiskError, TheSampleJobOfAFirstStartIsToldOverTheIntroduction)
{
    prepareFirstStart("disk-error-first-start");
    vxFolderSyncError = EIO;
    const int rc = runQuickProgram({}, [] {
        vxFolderSyncError = 0;
        const Window w;
        ASSERT_TRUE(Window::waitFor([&] { return w.window() != nullptr; }));
        w.expectWarning(jobFile(cSampleJobName));
        EXPECT_TRUE(w.shown("intro"));
        w.closeWarning();
        EXPECT_TRUE(w.shown("intro"));
        w.click(w.item("skipIntro"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("frontPage"); }));
        QTest::qWait(kVxQuietMs);
        EXPECT_EQ(w.shownDialog(kDiskError), nullptr);
        EXPECT_TRUE(listed(cSampleJobName));
    });
    vxFolderSyncError = 0;
    EXPECT_EQ(rc, 0);
}

// From the start to Manage Jobs.
void toManageJobs(const Window& w)
{
    ASSERT_TRUE(Window::waitFor([&] { return w.window() != nullptr; }));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
    if (w.shown("intro")) w.click(w.item("skipIntro"));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("frontPage"); }));
    w.click(w.shownItem("segmentJobEditor"));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("manageJobs"); }));
}

// DUPLICATE on Manage Jobs whose folder the disk fails to record: the copy is listed and the
// warning is shown on Manage Jobs, which stays.
TEST(SavedWithDiskError, ADuplicateIsToldOnManageJobs)
{
    prepareFirstStart("disk-error-duplicate");
    const int rc = runQuickProgram({}, [] {
        const Window w;
        toManageJobs(w);
        if (::testing::Test::HasFatalFailure()) return;
        QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "duplicate"),
                                  Q_ARG(QVariant, QString(cSampleJobName)));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("duplicateJobDialog"); }));
        {
            FolderNotRecorded fault(vx_Application::jobsDirPath());
            w.answer("duplicateJobDialog", "save");
        }
        const QString copy = QString(cSampleJobName) + " Copy";
        w.expectWarning(jobFile(copy));
        EXPECT_TRUE(w.shown("manageJobs"));
        EXPECT_TRUE(listed(copy));
        EXPECT_TRUE(contents(jobFile(copy)).contains("<Job_HumanReadable>" + copy.toUtf8() + "<"));
        w.closeWarning();
        EXPECT_TRUE(w.shown("manageJobs"));
        // the next page shows no late warning
        w.click(w.shownItem("newButton"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargets"); }));
        QTest::qWait(kVxQuietMs);
        EXPECT_EQ(w.shownDialog(kDiskError), nullptr);
    });
    EXPECT_EQ(rc, 0);
}

// The job editor's expert settings of the sample job, from Manage Jobs, with a sets folder.
void toJobEditorSettings(const Window& w)
{
    toManageJobs(w);
    if (::testing::Test::HasFatalFailure()) return;
    QMetaObject::invokeMethod(w.item("manageJobs"), "toolClicked", Q_ARG(QVariant, "edit"),
                              Q_ARG(QVariant, QString(cSampleJobName)));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargets"); }));
    w.click(findItem(w.shownItem("targetBottomBar"), "expertButton"));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargetsExpert"); }));
    ASSERT_TRUE(QDir().mkpath(vx_Application::setsDirPath()));
}

QQuickItem* setField(const Window& w) { return findItem(w.shownItem("selectTargetsExpert"), "setField"); }
QString chosenSet(const Window& w) { return w.shownItem("selectTargetsExpert")->property("selectedSetName").toString(); }

// Types a name into the set bar's field, in place of what it shows, and saves it as a set.
void saveSetAs(const Window& w, const QString& name)
{
    QQuickItem* field = setField(w);
    w.click(field);
    QMetaObject::invokeMethod(field, "selectAll");
    w.type(name);
    w.click(findItem(w.shownItem("selectTargetsExpert"), "saveSetButton"));
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargetsExpert.saveSetDialog"); }));
    EXPECT_EQ(w.text("selectTargetsExpert.saveSetDialog", "enterNameField"), name);
}

// A set saved as new, and one duplicated, whose folder the disk fails to record: each is the set
// the set bar shows, and the warning is shown on the page, which stays.
TEST(SavedWithDiskError, ASetSavedAsNewIsTheChosenSet)
{
    prepareFirstStart("disk-error-set");
    const int rc = runQuickProgram({}, [] {
        const Window w;
        toJobEditorSettings(w);
        if (::testing::Test::HasFatalFailure()) return;

        saveSetAs(w, "Night");
        {
            FolderNotRecorded fault(vx_Application::setsDirPath());
            w.answer("selectTargetsExpert.saveSetDialog", "save");
        }
        w.expectWarning(setFile("Night"));
        EXPECT_TRUE(contents(setFile("Night")).startsWith("<Set>\n"));
        EXPECT_EQ(itemText(setField(w)), "Night");
        EXPECT_EQ(chosenSet(w), "Night");
        EXPECT_EQ(vexaSingleton.m_currentJob.value("expertSetName").toString(), "Night");
        w.closeWarning();
        EXPECT_TRUE(w.shown("selectTargetsExpert"));

        w.click(findItem(w.shownItem("selectTargetsExpert"), "duplicateSetButton"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("selectTargetsExpert.duplicateSetDialog"); }));
        {
            FolderNotRecorded fault(vx_Application::setsDirPath());
            w.answer("selectTargetsExpert.duplicateSetDialog", "save");
        }
        w.expectWarning(setFile("Night Copy"));
        EXPECT_EQ(contents(setFile("Night Copy")), contents(setFile("Night")));
        EXPECT_EQ(itemText(setField(w)), "Night Copy");
        EXPECT_EQ(chosenSet(w), "Night Copy");
        w.closeWarning();
        EXPECT_TRUE(w.shown("selectTargetsExpert"));
        EXPECT_EQ(vexaSingleton.m_allSets.value("list").toString(), "Night Copy|Night");
    });
    EXPECT_EQ(rc, 0);
}

// A set name that a link to nowhere holds: SAVE is refused in words under the failure's title,
// naming the link, and asks nothing (OVERWRITE would have written the set where the link leads);
// nothing is written there, the link stays, and the job names no set of that name.
TEST(SavedWithDiskError, ASetNameALinkToNowhereHoldsIsRefusedInWords)
{
    prepareFirstStart("dangling-set");
    const int rc = runQuickProgram({}, [] {
        const Window w;
        toJobEditorSettings(w);
        if (::testing::Test::HasFatalFailure()) return;
        const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/dangling-set-target";
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const QString target = elsewhere + "/Gone.xml";
        ASSERT_TRUE(QFile::link(target, setFile("Gone")));
        ASSERT_FALSE(QFileInfo::exists(setFile("Gone")));
        saveSetAs(w, "Gone");
        w.answer("selectTargetsExpert.saveSetDialog", "save");
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertGeneric"); }));
        EXPECT_FALSE(w.shown("selectTargetsExpert.setExistsDialog"));
        EXPECT_EQ(w.text("alertGeneric", "title"), "Cannot Save Set");
        EXPECT_EQ(w.text("alertGeneric", "message").toStdString(),
                  ("The name \"Gone\" is held by " + setFile("Gone")
                   + " (it is a link to a file that is not there). A set cannot be saved under the name while it is "
                     "there: move it out of the sets folder or rename it to use the name, or save under another name.")
                      .toStdString());
        w.answer("alertGeneric", "ok");
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QFileInfo(setFile("Gone")).isSymLink());
        EXPECT_NE(vexaSingleton.m_currentJob.value("expertSetName").toString(), "Gone");
    });
    EXPECT_EQ(rc, 0);
}

} // namespace
