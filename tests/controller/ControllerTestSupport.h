// Helpers of the controller tests: a fresh data folder and settings per test, job files written
// through the job model, a controller started in it, debug-line capture and xmllint.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

#include "vexaQt.h"
#include "vx_test_log.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"
#include "vx_tool_run.h"

// Debug lines written while a test part runs.
using DebugCapture = vx_LogCapture;

// Every file below folder, hidden ones too, with its checksum, sorted: equal listings mean an
// untouched folder.
inline QStringList checksums(const QString& folder)
{
    QStringList list;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        list << path + " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    list.sort();
    return list;
}

// The names of the jobs a job list of the pages ("allJobs" or "allEnabledJobs") shows, in order.
inline QStringList listedJobs(const QQmlPropertyMap& map)
{
    const auto* model = qobject_cast<const vx_JobListModel*>(map.value(QStringLiteral("model")).value<QObject*>());
    if (!model) return {QStringLiteral("<no model>")};
    QStringList names;
    for (const vx_JobPageRow& row : model->rows()) names << row.jobName;
    return names;
}

// The rows of a list model, each the values of its roles by role name.
inline QList<QVariantMap> rowsByRole(const QAbstractItemModel* list)
{
    QList<QVariantMap> rows;
    const QHash<int, QByteArray> roles = list->roleNames();
    for (int i = 0; i < list->rowCount(); ++i) {
        QVariantMap row;
        for (auto r = roles.cbegin(); r != roles.cend(); ++r) row.insert(r.value(), list->data(list->index(i, 0), r.key()));
        rows << row;
    }
    return rows;
}

class ControllerTest : public ::testing::Test
{
protected:
    // The data folder of the cases after this one is the one they found.
    ~ControllerTest() override { qputenv("XDG_DATA_HOME", mDataHome); }
    const QByteArray mDataHome = qgetenv("XDG_DATA_HOME");

    void SetUp() override
    {
        // Every test has a data folder of its own and starts without stored lists.
        static int run = 0;
        const QString data = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/data%1").arg(++run);
        QDir().mkpath(data);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        for (const char* key : {"disabledJobsList", "autoJobsList", "fixedJobsList", "sortingJobsAuto", "sampleJobPending"})
            vx_Settings::instance()->remove(QLatin1String(key));
    }
    void TearDown() override
    {
        if (mController) mController->releaseJobs();
    }

    static QString jobsDir() { return vx_Application::jobsDirPath(); }

    // Writes the job file name + ".xml" (one target "T"; the ID is the name, as a save makes it),
    // through the job model. A job is named after its file.
    static void writeJob(const QString& name, bool initiallyDisabled = false)
    {
        struct NewJob : vx_Job
        {
            explicit NewJob(const QString& name) : vx_Job(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath())
            {
                mJobID = mHumanReadableJobName = name;
            }
        } job(name);
        auto* target = new vx_targetInfo();
        target->mName = target->mModel = QStringLiteral("T");
        job.mTargets.setTargetInfo(target);
        QString xml = job.makeExportXMLString();
        if (initiallyDisabled)
            xml.replace(QStringLiteral("<Job_InitiallyDisabled>false<"), QStringLiteral("<Job_InitiallyDisabled>true<"));
        QDir().mkpath(jobsDir());
        ASSERT_FALSE(vxWriteFile(jobsDir() + "/" + name + ".xml", xml.toUtf8()).isEmpty());
    }

    // A later start: the disabled list is stored, so no sample job is installed.
    static void notFirstStart() { vx_Settings::instance()->setDisabledJobsList(QString()); }

    // A first start again, in the data folder name of the test's sandbox (a case of a table).
    static void firstStartIn(const QString& name)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(vxTestSandbox()) + QLatin1Char('/') + name));
        for (const char* key : {"disabledJobsList", "sampleJobPending"})
            vx_Settings::instance()->remove(QLatin1String(key));
    }

    // A later start in one case is a new program: the earlier one's jobs go first, as at its exit.
    vexaQt& start()
    {
        if (mController) mController->releaseJobs();
        mController = std::make_unique<vexaQt>();
        mController->init(QStringLiteral("/opt/vexa5/bin/vexa5"));
        return *mController;
    }

    QStringList jobNames() const
    {
        QStringList names;
        vx_JobListIF* list = mController->jobList();
        for (int i = 0; list && i < list->size(); ++i) names << list->getJob(i)->humanReadableJobName();
        return names;
    }

    std::unique_ptr<vexaQt> mController;
};
