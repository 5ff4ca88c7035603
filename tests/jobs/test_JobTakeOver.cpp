// A job read from a just-saved file takes over the run-time state of the job it was saved from:
// each chart instance's data goes to the same instance of its chart, whatever the order.

#include "JobsTestSupport.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include "vx_Job.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

namespace {

vx_Job* newJob() { return new vx_Job(QString(), QString::fromStdString(vxTestSandbox())); }

// Sets the chart image path of target index of job (its load fails: the file does not exist).
void setPath(vx_Job& job, int index, const QString& path)
{
    job.selectTarget(index);
    job.setChartImageFilePath(path);
}

// Records the chart slot's loads of a job in order: "start", "end" (the slot idle again) and
// "report" (a load's result).
QStringList* recordLoads(vx_Job& job)
{
    auto* log = new QStringList;
    QObject::connect(&job, &vx_JobIF::chartImageLoading, [log](bool on) { *log << (on ? "start" : "end"); });
    QObject::connect(&job, &vx_JobIF::chartImageLoaded, [log] { *log << "report"; });
    QObject::connect(&job, &QObject::destroyed, [log] { delete log; });
    return log;
}

// Whether the loads have reported: the last load started has reported and
// the slot is idle. A start that found the slot busy comes again on a timer, as a new start.
bool loadsSettled(const QStringList& log)
{
    const int lastStart = log.lastIndexOf("start");
    return lastStart >= 0 && log.indexOf("report", lastStart) > lastStart && log.last() == "end";
}

} // namespace

TEST(JobTakeOver, EachInstanceTakesTheDataOfItsOwnInstance)
{
    std::unique_ptr<vx_Job> source(newJob());
    source->mTargets.setTargetInfo(makeTarget("X", 2));
    source->mTargets.setTargetInfo(makeTarget("Y"));
    source->checkCloneTargets();  // X, X (clone), Y
    ASSERT_EQ(source->mTargets.mTargetInfos.size(), 3);
    const QStringList* loads = recordLoads(*source);
    // Shots that load: a shot that does not load gives its target's path back.
    QStringList paths;
    for (const char* name : {"x1.tif", "x2.tif", "y.tif"})
        paths << write16BitTiff(QString::fromStdString(vxTestSandbox()) + "/" + name, 8, 6);
    for (int i = 0; i < 3; ++i) {
        setPath(*source, i, paths[i]);
        source->mTargets.mTargetInfos[i]->addShot(paths[i]);
    }
    source->selectTarget(2);
    source->setProfileName("P");
    source->setProfilePrefix("Pre_");
    source->setTargetIlluminant("CIE_A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadsSettled(*loads); }, kVxWaitMs)) << loads->join(" ").toStdString();

    // The same charts in another order, X once only.
    std::unique_ptr<vx_Job> job(newJob());
    job->mTargets.setTargetInfo(makeTarget("Y"));
    job->mTargets.setTargetInfo(makeTarget("X"));
    job->takeOverRuntimeState(*source);

    EXPECT_EQ(job->chartImageFilePath(0), paths[2]);
    EXPECT_EQ(job->chartImageFilePath(1), paths[0]);
    EXPECT_EQ(job->mTargets.mTargetInfos[0]->mShots, QStringList({paths[2]}));
    EXPECT_EQ(job->mTargets.mTargetInfos[1]->mShots, QStringList({paths[0]}));
    // Source's current target was Y.
    EXPECT_EQ(job->currentTarget(), 0);
    EXPECT_EQ(job->profileName(), "P");
    EXPECT_EQ(job->profilePrefix(), "Pre_");
    EXPECT_EQ(job->targetIlluminant(), "CIE_A");

    // Taking over from itself changes nothing.
    job->takeOverRuntimeState(*job);
    EXPECT_EQ(job->chartImageFilePath(1), paths[0]);
}

TEST(JobTakeOver, ARunningLoadIsStoppedFirst)
{
    std::unique_ptr<vx_Job> source(newJob());
    source->mTargets.setTargetInfo(makeTarget("X"));
    source->setChartImageFilePath("/none/x.tif");

    std::unique_ptr<vx_Job> job(newJob());
    job->mTargets.setTargetInfo(makeTarget("X"));
    QSignalSpy loaded(job.get(), &vx_JobIF::chartImageLoaded);
    job->takeOverRuntimeState(*source);
    EXPECT_EQ(job->chartImageFilePath(0), "/none/x.tif");
    // Neither job reports a load that was stopped.
    source.reset();
    EXPECT_TRUE(vxNothingHappens([&] { return loaded.count() > 0; }));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(job->chartImageFilePath(0), "/none/x.tif");
}

TEST(JobTakeOver, JobsWithoutTargetsShareTheirFirstEntry)
{
    std::unique_ptr<vx_Job> source(newJob());
    source->setChartImageFilePath("/none/a.tif");
    std::unique_ptr<vx_Job> job(newJob());
    job->takeOverRuntimeState(*source);
    EXPECT_EQ(job->chartImageFilePath(0), "/none/a.tif");
}
