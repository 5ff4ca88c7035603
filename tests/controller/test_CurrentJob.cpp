// Making a job current, its refresh, the current indexes of the job lists, the after-save guard
// and the loading progress of the current job.

#include "ControllerTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

namespace {

// How many connections a signal of an object has (QObject::receivers, reached through a
// pointer to member).
struct ReceiverCount : QObject
{
    // The signal must be given in the string form that SIGNAL() makes, since QObject::receivers
    // looks it up by that text.
    static int of(const QObject* object, const char* signal)
    {
        // receivers() is protected in QObject, so its address can only be taken through the
        // derived struct. The pointer still has the type of a QObject member, which lets it be
        // applied to objects that are not a ReceiverCount.
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        return (object->*receivers)(signal);
    }
};

class CurrentJobTest : public ControllerTest
{
protected:
    // Jobs A, B, C in that order.
    vexaQt& startWithThreeJobs()
    {
        // The expected indexes follow from this order: A is 0, B is 1 and C is 2. The jobs are
        // written before start() so that the controller finds them when it starts.
        writeJob("A");
        writeJob("B");
        writeJob("C");
        return start();
    }
    QVariant key(const char* name) const { return mController->m_currentJob.value(QLatin1String(name)); }
};

// The answer of setCurrentJob() tells the caller whether to call refreshCurrentJob4UI(). It stays
// true until that refresh has run, then turns false for the same job unless the third argument
// forces the selection.
TEST_F(CurrentJobTest, ASecondSelectionAnswersWhetherARefreshIsStillNeeded)
{
    vexaQt& c = startWithThreeJobs();
    QSignalSpy named(&c, &vexaQt::currentJobNameChanged);
    EXPECT_TRUE(c.setCurrentJob("A", "tileView", false));
    ASSERT_NE(c.currentJobObject(), nullptr);
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "A");
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(key("name").toString(), "A");
    EXPECT_EQ(key("index").toUInt(), 0u);
    // Not yet shown to QML: asking again still answers true.
    EXPECT_TRUE(c.setCurrentJob("A", "tileView", false));

    c.refreshCurrentJob4UI();
    {
        DebugCapture log;
        EXPECT_FALSE(c.setCurrentJob("A", "tileView", false));
        EXPECT_TRUE(log.has("Job already set as current, no further action needed"));
        EXPECT_FALSE(log.has("RESET RUNTIME"));
    }
    {
        DebugCapture log;
        EXPECT_TRUE(c.setCurrentJob("A", "summary", true));
        EXPECT_TRUE(log.has("RESET RUNTIME"));
        EXPECT_TRUE(log.has("SETCURRENTJOB origin( \"summary\" ) is: \"A\"  was: \"A\""));
    }
}

TEST_F(CurrentJobTest, RefreshShowsTheJobAndItsIndexes)
{
    vexaQt& c = startWithThreeJobs();
    ASSERT_TRUE(c.setCurrentJob("B", "tileView", false));
    c.m_currentJob.insert("alertWarningTitle", "old");
    c.m_currentJob.insert("alertWarningMessage", "kept");
    // Created after the selection, so the single count below belongs to the refresh alone.
    QSignalSpy indexed(&c, &vexaQt::currentJobIndexChanged);
    c.refreshCurrentJob4UI();
    EXPECT_EQ(indexed.count(), 1);
    EXPECT_EQ(key("targetCount").toInt(), 1);
    EXPECT_TRUE(key("targets").toString().contains("<name>T</name>"));
    // an alert on screen is the user's until closed: a refresh leaves it
    EXPECT_EQ(key("alertWarningTitle").toString(), "old");
    EXPECT_EQ(key("alertWarningMessage").toString(), "kept");
    EXPECT_TRUE(key("expertRemoveAllTab").toBool());
    EXPECT_EQ(c.m_allJobs.value("currentIndex").toInt(), 1);
    EXPECT_EQ(c.m_allEnabledJobs.value("currentIndex").toInt(), 1);
}

TEST_F(CurrentJobTest, WithoutAJobOfThatNameTheWorkingJobIsInUse)
{
    vexaQt& c = startWithThreeJobs();
    // "NEW" empties the working job; a name of no job leaves its targets.
    struct Case { const char* name; const char* origin; bool force; int targetsLeft; uint index; } cases[] = {
        {"New Job", "new job", true, 0, 0u},
        {"Nobody", "tileView", false, 1, 3u},
    };
    for (const Case& k : cases) {
        // The target has to be planted while no job is current, because jobInUse() is the working
        // job only then. Selecting A afterwards makes the next call a real change from a job to
        // none.
        auto* t = new vx_targetInfo();
        t->mName = t->mModel = "left over";
        c.jobInUse()->mTargets.setTargetInfo(t);
        ASSERT_TRUE(c.setCurrentJob("A", "tileView", false));
        EXPECT_TRUE(c.setCurrentJob(k.name, k.origin, k.force)) << k.name;
        EXPECT_EQ(c.currentJobObject(), nullptr) << k.name;
        EXPECT_EQ(c.jobInUse()->mTargets.mTargetInfos.size(), k.targetsLeft) << k.name;
        EXPECT_EQ(key("name").toString(), k.name);
        // The two names differ here: "New Job" gives index 0, while the unknown name gives 3, one
        // past the last of the three jobs. The currentIndex of both lists is -1 either way.
        EXPECT_EQ(key("index").toUInt(), k.index) << k.name;
        EXPECT_EQ(c.m_allJobs.value("currentIndex").toInt(), -1) << k.name;
        EXPECT_EQ(c.m_allEnabledJobs.value("currentIndex").toInt(), -1) << k.name;
    }
    EXPECT_EQ(key("targetCount").toInt(), 0);
    // Both start at 0 so that the -1 below shows findJob() writes them even when it finds nothing.
    int index = 0, enabled = 0;
    EXPECT_EQ(c.findJob("Nobody", index, enabled), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(enabled, -1);
}

TEST_F(CurrentJobTest, EnabledIndexSkipsDisabledJobs)
{
    // The second argument disables A, which leaves B and C as enabled jobs 0 and 1. Enabled index
    // 1 is therefore C, whose index among all jobs is 2.
    writeJob("A", true);
    writeJob("B");
    writeJob("C");
    vexaQt& c = start();
    EXPECT_TRUE(c.setCurrentEnabledJobByIndex(1, "FrontPage", false));
    ASSERT_NE(c.currentJobObject(), nullptr);
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "C");
    EXPECT_EQ(c.m_allEnabledJobs.value("currentIndex").toInt(), 1);
    EXPECT_EQ(c.m_allJobs.value("currentIndex").toInt(), 2);
    // Index 2 exists in the full list but not among the two enabled jobs. The call answers false
    // and C stays current.
    EXPECT_FALSE(c.setCurrentEnabledJobByIndex(2, "FrontPage", false));
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "C");

    int index = 0, enabled = 0;
    EXPECT_NE(c.findJob("A", index, enabled), nullptr);
    EXPECT_EQ(index, 0);
    // A disabled job does not get -1 here. The value matches the number of enabled jobs before it:
    // none before A, and one, B, before C.
    EXPECT_EQ(enabled, 0);
    EXPECT_NE(c.findJob("C", index, enabled), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(enabled, 1);
}

TEST_F(CurrentJobTest, ProgressSlotsWriteWholePercentages)
{
    vexaQt& c = startWithThreeJobs();
    // The fraction is cut, not rounded: 0.456 becomes 45, where rounding would give 46.
    c.catchImageProgress(0.456);
    EXPECT_EQ(key("imageProgress").toInt(), 45);
    c.catchImageLoading(true);
    EXPECT_EQ(key("imageProgress").toInt(), 45);
    // The end of loading writes 100 whatever was reached before, while its start leaves the value
    // alone.
    c.catchImageLoading(false);
    EXPECT_EQ(key("imageProgress").toInt(), 100);
    c.catchWhiteProgress(0.5);
    EXPECT_EQ(key("WhiteProgress").toInt(), 50);
    c.catchC1TifProgress(1.0);
    EXPECT_EQ(key("C1TifProgress").toInt(), 100);
}

TEST_F(CurrentJobTest, ProgressFollowsOnlyTheCurrentJob)
{
    vexaQt& c = startWithThreeJobs();
    int index, enabled;
    vx_JobIF* a = c.findJob("A", index, enabled);
    vx_JobIF* b = c.findJob("B", index, enabled);
    const char* progress = SIGNAL(chartImageProgress(double));

    c.setCurrentJob("A", "tileView", false);
    c.refreshCurrentJob4UI();
    c.refreshCurrentJob4UI();
    EXPECT_EQ(ReceiverCount::of(a, progress), 1); // a second refresh connects nothing twice
    emit a->chartImageProgress(0.3);
    EXPECT_EQ(key("imageProgress").toInt(), 30);

    c.setCurrentJob("B", "tileView", false);
    // The old job is disconnected by the selection itself, before any refresh, so A's 0.7 leaves
    // the 30 in place. B is heard after the refresh.
    EXPECT_EQ(ReceiverCount::of(a, progress), 0);
    emit a->chartImageProgress(0.7);
    EXPECT_EQ(key("imageProgress").toInt(), 30);
    c.refreshCurrentJob4UI();
    emit b->chartImageProgress(0.5);
    EXPECT_EQ(key("imageProgress").toInt(), 50);

    // No job current: the working job is shown and nothing is connected.
    c.setCurrentJob("New Job", "new job", true);
    c.refreshCurrentJob4UI();
    EXPECT_EQ(ReceiverCount::of(b, progress), 0);
    emit b->chartImageProgress(0.9);
    EXPECT_EQ(key("imageProgress").toInt(), 50);
}

TEST_F(CurrentJobTest, AfterSaveGuardIgnoresOnlyTheSavesOwnSelection)
{
    vexaQt& c = startWithThreeJobs();
    ASSERT_TRUE(c.setCurrentJob("A", "tileView", false));
    c.refreshCurrentJob4UI();
    c.armAfterSaveGuard();
    // The guarded call still answers true although nothing was selected, so the answer alone does
    // not prove that the job changed.
    EXPECT_TRUE(c.setCurrentJob("B", "afterSave", false));
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "A");
    EXPECT_EQ(key("name").toString(), "A");

    // The user's next click comes in a later event and acts.
    bool answered = false;
    // A zero timer runs its lambda once exec() processes events, which makes this selection a
    // later event than the arming. The lambda also ends the loop; the captured locals stay valid
    // because exec() blocks until then.
    QTimer::singleShot(0, &c, [&] {
        answered = c.setCurrentJob("B", "tileView", false);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(answered);
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "B");
    // And the save's origin acts again too.
    EXPECT_TRUE(c.setCurrentJob("C", "afterSave", false));
    EXPECT_EQ(c.currentJobObject()->humanReadableJobName(), "C");
}

TEST_F(CurrentJobTest, ResetRuntimeRefreshesWhenAsked)
{
    vexaQt& c = startWithThreeJobs();
    c.setCurrentJob("C", "tileView", false);
    QSignalSpy reset(&c, &vexaQt::currentJobReset);
    c.resetRuntime(true, false);
    EXPECT_EQ(reset.count(), 0);
    c.resetRuntime(false, true);
    EXPECT_EQ(reset.count(), 1);
    // The test never calls refreshCurrentJob4UI() itself, so the false answer shows that the
    // second argument of resetRuntime() caused the refresh.
    EXPECT_FALSE(c.setCurrentJob("C", "tileView", false)); // the reset refreshed it
}

} // namespace
