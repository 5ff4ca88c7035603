// The profile name given with -outputName: it names the shot the command line dropped, and only
// that one; an existing profile of the name is replaced only after the user said so, also after
// RENAME was chosen once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include "CppImageWidget.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_Settings.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace {

// The program's window as a user sees it: items by object name, shown or not, clicked.
struct Window
{
    QQuickItem* item(const char* name) const
    {
        QQuickWindow* w = mainWindow();
        return w ? findItem(w->contentItem(), QLatin1String(name)) : nullptr;
    }
    QQuickItem* item(QQuickItem* root, const char* name) const { return findItem(root, QLatin1String(name)); }
    QQuickItem* shownItem(const char* name) const
    {
        QQuickWindow* w = mainWindow();
        return w ? ::shownItem(w->contentItem(), QLatin1String(name)) : nullptr;
    }
    bool shown(const char* name) const { return shownItem(name) != nullptr; }
    static bool shown(QQuickItem* i) { return i && i->isVisible(); }
    static void click(QQuickItem* i)
    {
        ASSERT_NE(i, nullptr);
        const QPoint at = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(i->window(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }
};

// From the start to the grid page of the dropped shot.
void toGridPage(const Window& w)
{
    ASSERT_TRUE(Window::waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
    if (w.shown("intro")) Window::click(w.item("skipIntro"));
    ASSERT_TRUE(Window::waitFor([&] {
        CppImageWidget* chart = vexaSingleton.chartItem();
        return w.shown("startProfilingButton") && chart && chart->property("isLastShot").toBool();
    }));
}

// To the grid page, with a profile "Kept.icc" of the given contents in the profiles folder; the
// folder (empty on a failure).
QString toGridPageBesideAProfile(const Window& w, const QByteArray& contents)
{
    toGridPage(w);
    vx_JobIF* job = vexaSingleton.currentJobObject();
    if (::testing::Test::HasFatalFailure() || !job) return QString();
    const QString folder = job->profileBasePath();
    QDir().mkpath(folder);
    return vxWriteFile(folder + "Kept.icc", contents).isEmpty() ? QString() : folder;
}

// START PROFILING pressed until it is answered: by the question whether to replace the
// profile ("exists"), by the computation ("progress"), or not at all ("").
QString pressStart(const Window& w)
{
    for (int press = 0; press < 3; ++press) {
        Window::click(w.item("startProfilingButton"));
        QString answer;
        Window::waitFor([&] {
            if (w.shown("alertProfileExists")) answer = "exists";
            else if (w.shown("profilingProgress")) answer = "progress";
            // the first press may only open the run's expert settings
            else if (w.shown("profilingExpertView")) answer = "expert";
            return !answer.isEmpty();
        });
        if (answer != "expert") return answer;
    }
    return QString();
}

// The sample job started from the command line with its shot and the name "Kept", a profile of
// that name in place: the field is read-only, START PROFILING asks, RENAME leaves the profile
// alone and the next START asks again, OVERWRITE replaces it. A later shot of the job, after
// a new run began, is named as usual and its name can be edited.
TEST(OutputNameLock, TheNameHoldsForTheNamedShotAndAProfileIsReplacedOnlyAfterTheQuestion)
{
    // A data folder of its own and no stored job lists: a first start, which installs the sample
    // job.
    const QString shot = prepareFirstStart("output-name");
    const QByteArray earlier = "an earlier profile";
    QStringList answers;
    bool readOnly = false, laterReadOnly = true;
    QString laterName;
    QByteArray afterRename, afterOverwrite;
    const int rc = runQuickProgram({"-jobName", cSampleJobName, "-chartImage", shot.toStdString(), "-outputName", "Kept"}, [&] {
        Window w;
        const QString folder = toGridPageBesideAProfile(w, earlier);
        ASSERT_FALSE(folder.isEmpty());
        const QString profile = folder + "Kept.icc";
        auto contents = [&] {
            QFile f(profile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        readOnly = w.item("profileNameField")->property("readOnly").toBool();
        answers << pressStart(w);
        if (answers.last() != "exists") return;
        Window::click(w.item(w.shownItem("alertProfileExists"), "button_cancel"));
        ASSERT_TRUE(Window::waitFor([&] { return !w.shown("alertProfileExists"); }));
        answers << pressStart(w);
        afterRename = contents();
        if (answers.last() != "exists") return;

        // OVERWRITE: the run replaces the profile (after the job's own save question, if any)
        Window::click(w.item(w.shownItem("alertProfileExists"), "button_ok"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation") || w.shown("alertJobExists"); }));
        if (w.shown("alertJobExists")) {
            Window::click(w.item(w.shownItem("alertJobExists"), "button_ok"));
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation"); }));
        }
        afterOverwrite = contents();

        // a new run with a later shot of the job
        Window::click(w.item(w.shownItem("alertInformation"), "button_ok"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("qaStartButton"); }));
        Window::click(w.item("qaStartButton"));
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("frontPage"); }));
        vexaSingleton.dropShot(shot);
        ASSERT_TRUE(Window::waitFor([&] {
            CppImageWidget* chart = vexaSingleton.chartItem();
            return w.shown("startProfilingButton") && chart && chart->property("isLastShot").toBool();
        }));
        QQuickItem* field = w.item("profileNameField");
        laterReadOnly = field->property("readOnly").toBool();
        laterName = w.item("profileNamePrefix")->property("text").toString() + field->property("text").toString();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(answers, QStringList({"exists", "exists"}));
    EXPECT_EQ(afterRename, earlier);
    EXPECT_FALSE(afterOverwrite.isEmpty());
    EXPECT_NE(afterOverwrite, earlier);
    EXPECT_FALSE(laterReadOnly);
    EXPECT_NE(laterName, "Kept");
    EXPECT_FALSE(laterName.isEmpty());
}

// The state of the grid page's bottom bar and title as a user sees it.
struct GridState
{
    bool readOnly = true;
    QString title;
    QString button;
    bool expertView = false;

    static GridState of(const Window& w)
    {
        GridState s;
        QQuickItem* field = w.item("profileNameField");
        QQuickItem* start = w.item("startProfilingButton");
        if (!field || !start || !mainWindow()) return s;
        s.readOnly = field->property("readOnly").toBool();
        s.title = mainWindow()->property("mainTitle").toString().trimmed();
        s.button = w.item(start, "label")->property("text").toString();
        s.expertView = w.shown("profilingExpertView");
        return s;
    }
    std::string text() const
    {
        return QString("readOnly %1, title '%2', button '%3', expert view %4")
            .arg(readOnly).arg(title, button).arg(expertView).toStdString();
    }
};

// A grab of the window into the folder the test was started in, for a look.
void screenshot(const QString& name)
{
    QQuickWindow* w = mainWindow();
    ASSERT_NE(w, nullptr);
    const QString dir = vexaSingleton.startFolder() + "/output-name-screens";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grabWindow().save(dir + "/" + name + ".png"));
}

// RENAME, chosen in the question whether to replace the profile that -outputName names, leads
// back to the grid of the last target under its own title, with NEXT, and makes the name
// editable; the run then writes the new name and leaves the old profile alone.
TEST(OutputNameLock, RenameMakesTheNameEditable)
{
    const QString shot = prepareFirstStart("output-name-rename");
    const QByteArray earlier = "an earlier profile";
    GridState before, asked, afterRename;
    QString kept, renamed, answer;
    const int rc = runQuickProgram({"-jobName", cSampleJobName, "-chartImage", shot.toStdString(), "-outputName", "Kept"}, [&] {
        Window w;
        const QString folder = toGridPageBesideAProfile(w, earlier);
        ASSERT_FALSE(folder.isEmpty());
        kept = folder + "Kept.icc";
        renamed = folder + "Kept 2.icc";
        before = GridState::of(w);
        ASSERT_EQ(pressStart(w), "exists");
        asked = GridState::of(w);
        screenshot("profile-exists");
        Window::click(w.item(w.shownItem("alertProfileExists"), "button_cancel"));
        ASSERT_TRUE(Window::waitFor([&] { return !w.shown("alertProfileExists"); }));
        afterRename = GridState::of(w);

        // the field has the keyboard with the name selected: typing goes on from its end
        QQuickItem* field = w.item("profileNameField");
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->hasActiveFocus());
        // the whole name, no part of it a fixed prefix
        EXPECT_EQ(field->property("text").toString(), "Kept");
        EXPECT_EQ(w.item("profileNamePrefix")->property("text").toString(), "");
        QTest::keyClick(field->window(), Qt::Key_End);
        for (const char c : {' ', '2'}) QTest::keyClick(field->window(), c);
        screenshot("renamed");
        answer = pressStart(w);
        if (answer != "progress") return;
        ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation") || w.shown("alertJobExists"); }));
        if (w.shown("alertJobExists")) {
            Window::click(w.item(w.shownItem("alertJobExists"), "button_ok"));
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("alertInformation"); }));
        }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(before.readOnly) << before.text();
    EXPECT_TRUE(asked.expertView) << asked.text();
    EXPECT_FALSE(afterRename.readOnly) << afterRename.text();
    EXPECT_FALSE(afterRename.expertView) << afterRename.text();
    EXPECT_EQ(afterRename.title, before.title) << afterRename.text();
    EXPECT_EQ(afterRename.button, before.button) << afterRename.text();
    EXPECT_EQ(answer, "progress");
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), earlier);
    EXPECT_TRUE(QFileInfo(renamed).size() > 1000) << renamed.toStdString();
}

// A name -outputName gives that cannot be a file name, or none, is told in the window.
TEST(OutputNameLock, ANameThatCannotBeUsedIsToldInTheWindow)
{
    struct Case
    {
        std::string value;
        QString message;
    } cases[] = {
        {"a/b", "The profile name 'a/b' given with -outputName cannot be a file name."},
        {"", "The profile name given with -outputName is empty."},
        // as the chart page says it
        {std::string(252, 'n'), "The profile name '" + QString(252, 'n')
                                    + "' is too long: a file name can hold at most 255 bytes, with its extension."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        prepareFirstStart(QString("output-name-refused-%1").arg(k.value.size()));
        QString title, message;
        const int rc = runQuickProgram({"-jobName", cSampleJobName, "-outputName", k.value}, [&] {
            Window w;
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("intro") || w.shown("frontPage"); }));
            if (w.shown("intro")) Window::click(w.item("skipIntro"));
            ASSERT_TRUE(Window::waitFor([&] { return w.shown("frontPage") && w.shown("alertWarning"); }));
            QQuickItem* alert = w.shownItem("alertWarning");
            title = w.item(alert, "title")->property("text").toString();
            message = w.item(alert, "message")->property("text").toString();
            if (k.value.empty()) screenshot("output-name-empty");
            // the program object outlives the run: the next case starts without the alert
            vexaSingleton.m_currentJob.insert("alertWarningTitle", QString());
            vexaSingleton.alertClosed("Warning");
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(title.toStdString(), "Profile name not taken");
        EXPECT_EQ(message.toStdString(),
                  (k.message + " The profile is named as usual; the name can be changed on the grid page.").toStdString());
    }
}

} // namespace
