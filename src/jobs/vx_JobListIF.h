// The jobs of the jobs folder, one per job file, in the order the user sorted them.
#pragma once

#include "vx_JobIF.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class vx_JobListIF : public QObject
{
    Q_OBJECT

public:
    // A list of one job per "*.xml" file of jobsDirPath; the caller owns it.
    static vx_JobListIF* create(const QString& jobsDirPath, const QString& filmCurvesDirPath,
                                const QString& tempDirPath);

    virtual int count() = 0;
    virtual int size() = 0;
    // Null for an index outside 0 .. size() - 1.
    virtual const vx_JobIF* getJob(int index) const = 0;
    virtual vx_JobIF* getJob(int index) = 0;
    // The first job of that ID, or null.
    virtual const vx_JobIF* getJob(const QString& jobID) const = 0;
    virtual vx_JobIF* getJob(const QString& jobID) = 0;
    virtual QStringList jobIDs() const = 0;
    virtual QString humanReadableJobName(const QString& jobID) const = 0;
    virtual TargetMetaData targetMetaData(const QString& jobID) const = 0;
    virtual QPixmap targetImage(const QString& jobID) const = 0;
    virtual bool moveJobInList(int from, int to) = 0;
    virtual void addJob() = 0;
    virtual void addJob(const QString& profileName, const QString& chartImageFilePath,
                        const QString& whiteImageFilePath) = 0;
    virtual void sortJobList(const QStringList& names) = 0;
    // Reads the job file at path into a new job, placed at index (at the end for an index outside
    // the list). Null, with nothing added, for a file the list would leave out at its start.
    virtual vx_JobIF* insertJobFromFile(int index, const QString& path) = 0;
    // Takes the job at index out of the list (null for an index outside it); the caller owns it.
    virtual vx_JobIF* takeJob(int index) = 0;
    // The paths of the "*.xml" files the list left out since it was made, as they hold no job it
    // can read (no regular file, no XML, another root, no ID or name, nested too deep), in the
    // order met, each once.
    virtual QStringList filesNotRead() const = 0;

signals:
    void signalStatusPrepare(int);
};
