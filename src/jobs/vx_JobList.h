// The job list: owns its jobs and deletes them with itself.
#pragma once

#include "vx_JobListIF.h"

#include <QList>

class vx_JobList : public vx_JobListIF
{
    Q_OBJECT

public:
    // Reads every not hidden "*.xml" name of jobsDirPath (any letter case), in file-name order,
    // into a job of its own; what holds no job (a folder, a FIFO, a file that cannot be read) is
    // among filesNotRead. A missing folder gives an empty list.
    vx_JobList(const QString& jobsDirPath, const QString& filmCurvesDirPath, const QString& tempDirPath);
    ~vx_JobList() override;
    vx_JobList(const vx_JobList&) = delete;
    vx_JobList& operator=(const vx_JobList&) = delete;

    int count() override;
    int size() override { return mJobs.size(); }
    const vx_JobIF* getJob(int index) const override;
    vx_JobIF* getJob(int index) override;
    const vx_JobIF* getJob(const QString& jobID) const override;
    vx_JobIF* getJob(const QString& jobID) override;
    QStringList jobIDs() const override;
    QString humanReadableJobName(const QString& jobID) const override;
    TargetMetaData targetMetaData(const QString& jobID) const override;
    QPixmap targetImage(const QString& jobID) const override;
    bool moveJobInList(int from, int to) override;
    void addJob() override;
    void addJob(const QString& profileName, const QString& chartImageFilePath,
                const QString& whiteImageFilePath) override;
    // Puts the jobs of the given names first, in that order, and the others after them in their
    // order. Each job is placed once: a name given again, or no job's name, places nothing.
    void sortJobList(const QStringList& names) override;
    vx_JobIF* insertJobFromFile(int index, const QString& path) override;
    vx_JobIF* takeJob(int index) override;
    QStringList filesNotRead() const override { return mFilesNotRead; }

private:
    // The job of the file at path, or null (with a warning, and the path in mFilesNotRead) for a
    // file that holds no job this program can read.
    vx_JobIF* readJobFile(const QString& path);

    QString mFilmCurvesDirPath;
    QString mTempDirPath;
    // Owned.
    QList<vx_JobIF*> mJobs;
    QStringList mFilesNotRead;
};
