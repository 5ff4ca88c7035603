// The current job: making a job current, showing it to QML through "currentJob" and the current
// indexes of the job lists, resetting its run-time state and passing its loading progress on.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QTimer>
#include <QtDebug>

#include "CppImageWidget.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"

namespace {
// Origin value that makes setCurrentJob skip the list lookup, so m_job stays null and jobInUse
// falls back to m_workingJob.
const QString kNewJob = QStringLiteral("new job");
} // namespace

vx_Job* vexaQt::jobInUse() const
{
    if (auto* job = qobject_cast<vx_Job*>(m_job)) return job;
    return m_workingJob;
}

// Fills two positions: index counts every list entry, even null ones, while enabledIndex counts
// the enabled jobs before the match. With A enabled, B disabled and C enabled, looking up C gives
// index 2 and enabledIndex 1. Of several jobs with the same name the first wins; without a match
// both are -1.
vx_JobIF* vexaQt::findJob(const QString& name, int& index, int& enabledIndex)
{
    enabledIndex = 0;
    const int count = m_jobList ? m_jobList->size() : 0;
    for (int i = 0; i < count; ++i) {
        vx_JobIF* job = m_jobList->getJob(i);
        if (!job) continue;
        if (job->humanReadableJobName() == name) {
            index = i;
            return job;
        }
        if (auto* j = qobject_cast<vx_Job*>(job); j && j->mEnabled) ++enabledIndex;
    }
    index = -1;
    enabledIndex = -1;
    return nullptr;
}

void vexaQt::armAfterSaveGuard()
{
    m_afterSaveGuard = true;
    // Disarmed as soon as control returns to the event loop: the save's own re-selection runs
    // before that, the user's next click after it.
    QMetaObject::invokeMethod(this, [this] { m_afterSaveGuard = false; }, Qt::QueuedConnection);
}

int vexaQt::currentShotIndex() const { return m_chartItem ? m_chartItem->getCurrentShotIndex() : 0; }

// Selects the job but leaves the full publication to refreshCurrentJob4UI. The result is true
// while that refresh is still due, and false when it has already run for this job.
bool vexaQt::setCurrentJob(QString name, QString origin, bool force)
{
    // The selection that follows a save is swallowed while the guard is armed. It reports true
    // although nothing was changed.
    if (m_afterSaveGuard && origin == QLatin1String("afterSave")) return true;

    qCDebug(vxController) << "SETCURRENTJOB origin(" << origin << ") is:" << name << " was:"
             << (m_job ? m_job->humanReadableJobName() : QStringLiteral("NONE")) << " ORIGIN is:" << origin << "\n";
    if (origin == QLatin1String("FrontPage")) QTimer::singleShot(100, this, &vexaQt::processCommandLineArgs);

    // Without m_job, as for a new job, this shortcut is not taken and the selection runs again in
    // full.
    if (!force && m_job && m_job->humanReadableJobName() == name) {
        qCDebug(vxController) << "Job already set as current, no further action needed" << "\n";
        return !m_refreshDone;
    }

    m_refreshDone = false;
    m_job = nullptr;
    int index = 0, enabledIndex = 0;
    if (origin != kNewJob) {
        m_job = findJob(name, index, enabledIndex);
        // A name not in the list gets the position after the last job, for example 3 with three
        // jobs, so the conversion to uint below never sees a negative number.
        if (!m_job) index = m_jobList ? m_jobList->size() : 0;
    }
    // Must follow the lookup: selecting the same job again with force keeps its connections, while
    // a changed or missing job stops the old one from writing its progress into the map.
    if (m_progressJob != m_job) disconnectProgress();

    if (!m_job && origin == kNewJob) {
        qCDebug(vxController) << "New job requiring freeing targets" << "\n";
        m_workingJob->mTargets.freeTargets();
        m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
        m_currentJob.insert(QStringLiteral("targetCount"), 0);
        m_currentJob.insert(QStringLiteral("targets"), m_workingJob->mTargets.makeUIXMLString(0));
        m_currentJob.insert(QStringLiteral("currentTargetShots"), m_workingJob->makeUIXMLString4CurrentTargetShots(currentShotIndex()));
    }
    m_currentJob.insert(QStringLiteral("name"), name);
    m_currentJobName = name;

    int listIndex = -1;
    // Looked up again because the lists need -1 for a missing name, where index above holds 0 or
    // the list size. A new job bearing the name of a listed one gets that job's position here.
    findJob(name, listIndex, enabledIndex);
    m_allJobs.insert(QStringLiteral("currentIndex"), listIndex);
    m_allEnabledJobs.insert(QStringLiteral("currentIndex"), enabledIndex);
    m_currentJob.insert(QStringLiteral("index"), uint(index));

    // Reads jobInUse, so it has to come after m_job is settled; -1 stands for no previous target.
    setTargets4UIAnimation(-1, 0);
    resetRuntime(false, false);
    emit currentJobNameChanged();
    // Read after the signal, since a directly connected slot may already have done the refresh.
    return !m_refreshDone;
}

// The index counts enabled jobs only: with A enabled, B disabled and C enabled, 1 selects C. An
// index outside that range returns false, the same value setCurrentJob gives when no refresh is
// due.
bool vexaQt::setCurrentEnabledJobByIndex(int index, QString origin, bool force)
{
    const int count = m_jobList ? m_jobList->size() : 0;
    int enabled = 0;
    for (int i = 0; i < count; ++i) {
        auto* job = qobject_cast<vx_Job*>(m_jobList->getJob(i));
        if (!job || !job->mEnabled) continue;
        if (enabled++ == index) return setCurrentJob(job->humanReadableJobName(), origin, force);
    }
    return false;
}

void vexaQt::restoreCurrentJobName()
{
    if (!m_currentJobName.isEmpty()) m_currentJob.insert(QStringLiteral("name"), m_currentJobName);
}

void vexaQt::refreshCurrentJob4UI()
{
    vx_Job* job = jobInUse();
    qCDebug(vxController) << "REFRESHCURRENTJOB4UI is:" << (m_job ? m_job->humanReadableJobName() : QStringLiteral("NONE")) << "\n";
    // Comes before the target list, count and shots are read, so the published values are those
    // after the check.
    job->checkCloneTargets();

    vx_jobExpertSettings* expert = job->expertSettings();
    m_currentJob.insert(QStringLiteral("illuminantCamera"), expert->illuminantCamera());
    m_currentJob.insert(QStringLiteral("illuminantICC"), expert->illuminantICC());
    m_currentJob.insert(QStringLiteral("isC1InsteadOfDCP"), job->isC1InsteadOfDCP());
    m_currentJob.insert(QStringLiteral("expertSetName"), job->mExpertSetName);
    publishExpertSettings();
    m_currentJob.insert(QStringLiteral("info"), job->mInfo.makeUIXMLString());
    m_currentJob.insert(QStringLiteral("targets"), job->mTargets.makeUIXMLString(job->currentTarget()));
    m_currentJob.insert(QStringLiteral("currentTargetShots"), job->makeUIXMLString4CurrentTargetShots(currentShotIndex()));
    m_currentJob.insert(QStringLiteral("targetCount"), int(job->mTargets.mTargetInfos.size()));
    m_currentJob.insert(QStringLiteral("currentTarget"), job->currentTarget());
    // The alerts stay: one on screen is the user's until closed, and those waiting come after it.

    setTargets4UIAnimation(-1, job->currentTarget());
    // Done before the XML of all targets is built below, so that the text reflects the job's
    // reference files.
    overwriteAllTargetReferenceFilesWithJob(job);
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
    setCurrentJobToUI();
    if (m_job) connectProgress(m_job);
    if (m_chartItem) m_chartItem->setJobByName(job->humanReadableJobName());

    // Set last; from here on setCurrentJob answers false for the same name unless forced.
    m_refreshDone = true;
    qCDebug(vxController) << "REFRESHCURRENTJOB4UI done" << "\n";
}

void vexaQt::setCurrentJobToUI()
{
    const QString name = m_currentJob.value(QStringLiteral("name")).toString();
    qCDebug(vxController) << "setCurrentJobToUI looking for name=" << name << "\n";
    int index = -1, enabledIndex = -1;
    // The name comes from the map, not from m_job. If it is not in the list, both indexes keep
    // their values and no signal is sent.
    if (!findJob(name, index, enabledIndex)) return;
    m_allJobs.insert(QStringLiteral("currentIndex"), index);
    m_allEnabledJobs.insert(QStringLiteral("currentIndex"), enabledIndex);
    emit currentJobIndexChanged();
}

// With imageOnly set, the job's own state and the command line's output name survive and only the
// chart item is reset, in its image-only mode.
void vexaQt::resetRuntime(bool imageOnly, bool updateUI)
{
    qCDebug(vxController) << "RESET RUNTIME" << "\n";
    // A new run: a profile name given on the command line belonged to the one before.
    if (!imageOnly) m_outputNameJob.clear();
    if (!imageOnly && m_job) m_job->resetRuntime();
    if (m_chartItem) m_chartItem->resetRuntime(imageOnly);
    if (updateUI) {
        // The map is filled before the signal, so its receivers read the new values.
        refreshCurrentJob4UI();
        emit currentJobReset();
    }
}

void vexaQt::connectProgress(vx_JobIF* job)
{
    // One job at most reports progress. Every refresh comes through here again, and the unique
    // connections keep a repeated call from delivering each report twice.
    if (m_progressJob != job) disconnectProgress();
    connect(job, &vx_JobIF::chartC1TifProgress, this, &vexaQt::catchC1TifProgress, Qt::UniqueConnection);
    connect(job, &vx_JobIF::chartWhiteProgress, this, &vexaQt::catchWhiteProgress, Qt::UniqueConnection);
    connect(job, &vx_JobIF::chartImageProgress, this, &vexaQt::catchImageProgress, Qt::UniqueConnection);
    connect(job, &vx_JobIF::chartImageLoading, this, &vexaQt::catchImageLoading, Qt::UniqueConnection);
    m_progressJob = job;
}

void vexaQt::disconnectProgress()
{
    // The null signal and null slot match everything, so this cuts all connections from that job
    // to the controller, not just the four made above.
    if (m_progressJob) disconnect(m_progressJob, nullptr, this, nullptr);
    m_progressJob = nullptr;
}

// Turns a fraction into whole percent by cutting off the rest: 0.999 becomes 99.
void vexaQt::catchImageProgress(double progress) { m_currentJob.insert(QStringLiteral("imageProgress"), int(progress * 100)); }

void vexaQt::catchWhiteProgress(double progress) { m_currentJob.insert(QStringLiteral("WhiteProgress"), int(progress * 100)); }

void vexaQt::catchC1TifProgress(double progress) { m_currentJob.insert(QStringLiteral("C1TifProgress"), int(progress * 100)); }

void vexaQt::catchImageLoading(bool loading)
{
    // The end of loading sets 100 whatever the last reported fraction was; the start of loading
    // changes nothing here.
    if (!loading) m_currentJob.insert(QStringLiteral("imageProgress"), 100);
}
