// A job list over jobs the caller owns, for the chart item away from the controller: the tests'
// hosts and the job road's benchmark hand it to the item.
#pragma once

#include "vx_JobListIF.h"

#include <QList>
#include <QPixmap>
#include <QStringList>

class FakeJobList : public vx_JobListIF
{
public:
    QList<vx_JobIF*> jobs;
    int count() override { return jobs.size(); }
    int size() override { return jobs.size(); }
    const vx_JobIF* getJob(int i) const override { return i >= 0 && i < jobs.size() ? jobs[i] : nullptr; }
    vx_JobIF* getJob(int i) override { return i >= 0 && i < jobs.size() ? jobs[i] : nullptr; }
    const vx_JobIF* getJob(const QString&) const override { return nullptr; }
    vx_JobIF* getJob(const QString&) override { return nullptr; }
    QStringList jobIDs() const override { return {}; }
    QString humanReadableJobName(const QString&) const override { return {}; }
    TargetMetaData targetMetaData(const QString&) const override { return {}; }
    QPixmap targetImage(const QString&) const override { return {}; }
    bool moveJobInList(int, int) override { return false; }
    void addJob() override {}
    void addJob(const QString&, const QString&, const QString&) override {}
    void sortJobList(const QStringList&) override {}
    vx_JobIF* insertJobFromFile(int, const QString&) override { return nullptr; }
    vx_JobIF* takeJob(int) override { return nullptr; }
    QStringList filesNotRead() const override { return {}; }
};
