// The job list.

#include "vx_JobList.h"
#include "vx_JobsLog.h"

#include "vx_Job.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVector>

vx_JobListIF* vx_JobListIF::create(const QString& jobsDirPath, const QString& filmCurvesDirPath,
                                   const QString& tempDirPath)
{
    return new vx_JobList(jobsDirPath, filmCurvesDirPath, tempDirPath);
}

vx_JobList::vx_JobList(const QString& jobsDirPath, const QString& filmCurvesDirPath, const QString& tempDirPath)
    : mFilmCurvesDirPath(filmCurvesDirPath), mTempDirPath(tempDirPath)
{
    const QDir folder(jobsDirPath);
    if (jobsDirPath.isEmpty() || !folder.exists())
        return;
    // Name filters ignore letter case; hidden files are left out unless QDir::Hidden is asked for.
    // Every other name of a job file is read, whatever bears it (a folder, a FIFO, a file that
    // cannot be read): each holds a name no job can be saved under, so one that holds no job is
    // among the files not read, for the user to be told.
    const QFileInfoList files = folder.entryInfoList(
        {QStringLiteral("*.xml")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files)
        if (vx_JobIF* job = readJobFile(file.absoluteFilePath()))
            mJobs.append(job);
}

vx_JobIF* vx_JobList::readJobFile(const QString& path)
{
    auto* job = new vx_Job(mFilmCurvesDirPath, mTempDirPath);
    job->readFromXML(path);
    // A file that holds no job (no XML, such as the file a save as new holds its name with while
    // it waits to be put in place; another root; no ID or name; nested deeper than any job file)
    // would be a job that opens to nothing, and a name that cannot be opened as a file (a link to
    // a device or a FIFO, a file gone meanwhile) one without a name: they are left out, and the
    // other jobs are listed as ever.
    if (job->isReadAsJob())
        return job;
    // (The reader's line said why of a file nested too deep.)
    if (job->readStatus() != vx_Job::eTooDeep)
        qCWarning(vxJobs).noquote() << QStringLiteral("job file %1 left out: %2").arg(path, job->readErrorText());
    if (!mFilesNotRead.contains(path))
        mFilesNotRead << path;
    delete job;
    return nullptr;
}

vx_JobIF* vx_JobList::insertJobFromFile(int index, const QString& path)
{
    vx_JobIF* job = readJobFile(path);
    if (job)
        mJobs.insert(index >= 0 && index <= mJobs.size() ? index : mJobs.size(), job);
    return job;
}

vx_JobIF* vx_JobList::takeJob(int index)
{
    return index >= 0 && index < mJobs.size() ? mJobs.takeAt(index) : nullptr;
}

vx_JobList::~vx_JobList() { qDeleteAll(mJobs); }

int vx_JobList::count() { return static_cast<vx_JobListIF*>(this)->size(); }

const vx_JobIF* vx_JobList::getJob(int index) const
{
    return index >= 0 && index < mJobs.size() ? mJobs[index] : nullptr;
}

vx_JobIF* vx_JobList::getJob(int index) { return index >= 0 && index < mJobs.size() ? mJobs[index] : nullptr; }

const vx_JobIF* vx_JobList::getJob(const QString& jobID) const
{
    for (const vx_JobIF* job : mJobs)
        if (job->jobID() == jobID)
            return job;
    return nullptr;
}

vx_JobIF* vx_JobList::getJob(const QString& jobID)
{
    return const_cast<vx_JobIF*>(static_cast<const vx_JobList*>(this)->getJob(jobID));
}

QStringList vx_JobList::jobIDs() const
{
    QStringList ids;
    for (const vx_JobIF* job : mJobs)
        ids.append(job->jobID());
    return ids;
}

QString vx_JobList::humanReadableJobName(const QString& jobID) const
{
    const vx_JobIF* job = getJob(jobID);
    return job ? job->humanReadableJobName() : QString();
}

TargetMetaData vx_JobList::targetMetaData(const QString& jobID) const
{
    const vx_JobIF* job = getJob(jobID);
    return job ? job->targetMetaData() : TargetMetaData();
}

QPixmap vx_JobList::targetImage(const QString& jobID) const
{
    const vx_JobIF* job = getJob(jobID);
    return job ? job->targetImage(-1) : QPixmap();
}

bool vx_JobList::moveJobInList(int from, int to)
{
    if (from < 0 || to < 0 || from >= mJobs.size() || to >= mJobs.size())
        return false;
    mJobs.move(from, to);
    return true;
}

void vx_JobList::addJob() { mJobs.append(new vx_Job(mFilmCurvesDirPath, mTempDirPath)); }

void vx_JobList::addJob(const QString& profileName, const QString& chartImageFilePath,
                        const QString& whiteImageFilePath)
{
    mJobs.append(new vx_Job(mFilmCurvesDirPath, mTempDirPath, profileName, chartImageFilePath, whiteImageFilePath));
}

void vx_JobList::sortJobList(const QStringList& names)
{
    // The positions of the jobs not placed yet, by name, in list order: a name takes the first of
    // them, so a repeated name cannot place a job twice (the list would then delete it twice).
    // One look-up per name, as a studio keeps thousands of jobs.
    QHash<QString, QList<int>> unplaced;
    for (int i = 0; i < mJobs.size(); ++i)
        unplaced[mJobs[i]->humanReadableJobName()].append(i);
    QVector<bool> placed(mJobs.size(), false);
    QList<vx_JobIF*> sorted;
    sorted.reserve(mJobs.size());
    for (const QString& name : names) {
        auto found = unplaced.find(name);
        if (found == unplaced.end() || found->isEmpty()) {
            qCDebug(vxJobs).noquote() << "sortJobList: did not find job named:" << name;
            continue;
        }
        const int i = found->takeFirst();
        placed[i] = true;
        sorted.append(mJobs[i]);
    }
    for (int i = 0; i < mJobs.size(); ++i) {
        if (placed[i])
            continue;
        qCDebug(vxJobs).noquote() << "sortJobList: job not sorted, added at the end of the list:"
                           << mJobs[i]->humanReadableJobName();
        sorted.append(mJobs[i]);
    }
    mJobs = sorted;
}
