// The command-line switches: acted on once, 100 ms after the job overview made a job current.
// Each case starts an application object with its own arguments and a controller without a scene.

#include "ControllerTestSupport.h"

#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "StderrCapture.h"
#include "vx_wait.h"

namespace {

class CommandLine : public ControllerTest
{
protected:
    // The application object does not exist yet: the data folder is set up in run().
    void SetUp() override {}

    // Starts the application with the arguments (after the program name), jobs "Alpha" and
    // "Beta", and a controller; the job overview then makes "Alpha" current and the timer fires.
    vexaQt& run(std::vector<std::string> args)
    {
        static int count = 0;
        const QString data = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/cmdline%1").arg(++count);
        QDir().mkpath(data);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        args.insert(args.begin(), "vexa5");
        mArgs = std::move(args);
        mArgv.clear();
        for (std::string& a : mArgs) mArgv.push_back(a.data());
        mArgv.push_back(nullptr);
        mArgc = int(mArgs.size());
        mApp = std::make_unique<vx_Application>(mArgc, mArgv.data());
        notFirstStart();
        writeJob("Alpha");
        writeJob("Beta");
        vexaQt& c = start();
        makeCurrent("Alpha");
        return c;
    }

    void TearDown() override
    {
        ControllerTest::TearDown();
        mController.reset();
        mApp.reset();
        QDir::setCurrent(QString::fromStdString(vxTestSandbox()));
    }

    // As the job overview does: the job becomes current and the switches' timer starts.
    void makeCurrent(const QString& name)
    {
        if (mController->setCurrentJob(name, "FrontPage", false)) mController->refreshCurrentJob4UI();
        // The switches' timer (100 ms) has fired once a timer of the same time started after it
        // has: timers of a thread fire in the order they fall due.
        bool behind = false;
        QTimer::singleShot(100, mController.get(), [&behind] { behind = true; });
        ASSERT_TRUE(QTest::qWaitFor([&behind] { return behind; }, kVxWaitMs));
    }

    QString current() const
    {
        return mController->currentJobObject() ? mController->currentJobObject()->humanReadableJobName() : QString();
    }
    QStringList shots(const QString& name)
    {
        int index, enabled;
        auto* job = qobject_cast<vx_Job*>(mController->findJob(name, index, enabled));
        return job ? job->mTargets.mTargetInfos.first()->mShots : QStringList{"no job"};
    }
    QString profileName(const QString& name)
    {
        int index, enabled;
        vx_JobIF* job = mController->findJob(name, index, enabled);
        return job ? job->profileName() + "|" + job->profilePrefix() : QString("no job");
    }

    std::vector<std::string> mArgs;
    std::vector<char*> mArgv;
    int mArgc = 0;
    std::unique_ptr<vx_Application> mApp;
};

const QString kShot = "/data/shots/chart.tif";

TEST_F(CommandLine, JobNameAloneChangesNothing)
{
    vexaQt& c = run({"-jobName", "Beta"});
    const QString alphaBefore = profileName("Alpha");
    EXPECT_EQ(current(), "Alpha");
    EXPECT_TRUE(shots("Alpha").isEmpty());
    EXPECT_TRUE(shots("Beta").isEmpty());
    EXPECT_EQ(profileName("Alpha"), alphaBefore);
    EXPECT_FALSE(c.isReadOnlyProfileName());
}

TEST_F(CommandLine, ChartImageGoesIntoTheNamedJobElseTheCurrentOne)
{
    struct Case { std::vector<std::string> args; const char* job; } cases[] = {
        {{"-jobName", "Beta", "-chartImage", kShot.toStdString()}, "Beta"},
        {{"-chartImage", kShot.toStdString()}, "Alpha"},
        // a job name no job bears is ignored
        {{"-jobName", "Gamma", "-chartImage", kShot.toStdString()}, "Alpha"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.job);
        run(k.args);
        EXPECT_EQ(current(), k.job);
        EXPECT_EQ(shots(k.job), QStringList{kShot});
        EXPECT_EQ(shots(k.job == QString("Alpha") ? "Beta" : "Alpha"), QStringList());
        TearDown();
    }
}

TEST_F(CommandLine, RelativeChartImageCountsFromTheStartFolder)
{
    const QString start = QString::fromStdString(vxTestSandbox()) + "/started here";
    QDir().mkpath(start);
    ASSERT_TRUE(QDir::setCurrent(start));
    vexaQt& c = run({"-chartImage", "shots/../chart.tif"});
    // the controller has moved the working folder
    EXPECT_NE(QDir::currentPath(), start);
    EXPECT_EQ(c.startFolder(), start);
    EXPECT_EQ(shots("Alpha"), QStringList{start + "/chart.tif"});
}

// The name given loses the spaces at its ends, as a name typed does.
TEST_F(CommandLine, OutputNameAloneNamesTheCurrentJobsProfileAndLocksTheField)
{
    for (const char* given : {"Museum Camera", "  Museum Camera  "}) {
        SCOPED_TRACE(given);
        vexaQt& c = run({"-outputName", given});
        EXPECT_EQ(profileName("Alpha"), "Museum Camera|Museum Camera");
        EXPECT_TRUE(shots("Alpha").isEmpty());
        EXPECT_TRUE(c.isReadOnlyProfileName());
        TearDown();
    }
}

// The name and the read-only field belong to the command line's shot: when it does not load,
// the next shot is named as usual; a new run ends them too.
TEST_F(CommandLine, OutputNameEndsWithItsShotOrItsRun)
{
    vexaQt& c = run({"-chartImage", kShot.toStdString(), "-outputName", "Kept"});
    EXPECT_TRUE(c.isReadOnlyProfileName());
    EXPECT_EQ(profileName("Alpha"), "Kept|Kept");
    c.forgetShot("/data/shots/other.tif");
    EXPECT_TRUE(c.isReadOnlyProfileName()) << "another shot";
    c.forgetShot(kShot);
    EXPECT_FALSE(c.isReadOnlyProfileName());
    EXPECT_EQ(profileName("Alpha"), "|");
    TearDown();

    vexaQt& d = run({"-outputName", "Kept"});
    EXPECT_TRUE(d.isReadOnlyProfileName());
    d.resetRuntime(true, false);
    EXPECT_TRUE(d.isReadOnlyProfileName()) << "the shown image only";
    d.resetRuntime(false, false);
    EXPECT_FALSE(d.isReadOnlyProfileName());
}

TEST_F(CommandLine, SwitchWithoutValueIsAbsent)
{
    struct Case { std::vector<std::string> args; } cases[] = {
        {{"-outputName"}}, {{"-outputName", ""}}, {{"-outputName", "   "}}, {{"-chartImage"}},
        {{"-jobName", "Beta", "-chartImage"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.back());
        vexaQt& c = run(k.args);
        const QString before = profileName("Beta");
        EXPECT_EQ(current(), "Alpha");
        EXPECT_TRUE(shots("Alpha").isEmpty());
        EXPECT_TRUE(shots("Beta").isEmpty());
        EXPECT_FALSE(c.isReadOnlyProfileName());
        EXPECT_EQ(profileName("Beta"), before);
        TearDown();
    }
}

TEST_F(CommandLine, ActsOnlyOnce)
{
    run({"-chartImage", kShot.toStdString(), "-outputName", "Once"});
    EXPECT_EQ(shots("Alpha"), QStringList{kShot});
    // a job made current forgets its shots; none comes back
    makeCurrent("Beta");
    EXPECT_EQ(current(), "Beta");
    EXPECT_TRUE(shots("Beta").isEmpty());
    EXPECT_NE(profileName("Beta"), "Once|Once");
    makeCurrent("Alpha");
    EXPECT_TRUE(shots("Alpha").isEmpty());
}

TEST_F(CommandLine, OutputNameThatCannotBeAFileNameIsReportedAndIgnored)
{
    for (const std::string& value : std::vector<std::string>{"../../x", ".hidden", std::string(300, 'n')}) {
        SCOPED_TRACE(value);
        StderrCapture err;
        vexaQt& c = run({"-outputName", value});
        // the field asks again and again; only the run reports
        EXPECT_FALSE(c.isReadOnlyProfileName());
        EXPECT_FALSE(c.isReadOnlyProfileName());
        const QString text = err.stop();
        EXPECT_EQ(text.count("-outputName"), 1) << text.toStdString();
        EXPECT_FALSE(profileName("Alpha").contains(QString::fromStdString(value)));
        TearDown();
    }
}

} // namespace
