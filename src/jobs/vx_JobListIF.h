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

signals:
    void signalStatusPrepare(int);
};
