#include "vx_SampleJob.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "platform/FileBeside.h"
#include "vx_Job.h"
#include "vx_targetInfo.h"

const char* const cSampleJobName = "Sample";
const char* const cSampleTemplateName = "Sample 4x6";
const char* const cSampleShotFile = "Sample 4x6 shot.tif";

namespace {

// A new job as saving makes one: its ID is its name.
class NewJob : public vx_Job
{
public:
    NewJob(const QString& name, const QString& filmCurvesDirPath, const QString& tempDirPath)
        : vx_Job(filmCurvesDirPath, tempDirPath)
    {
        mJobID = name;
        mHumanReadableJobName = name;
    }
};

void failed(const QString& why) { qCDebug(vxController).noquote() << QStringLiteral("Sample job not installed: ") + why; }

} // namespace

bool vx_hasJobFiles(const QString& jobsDirPath)
{
    // As the job list reads them: not hidden; name filters match without regard to letter case.
    return !QDir(jobsDirPath).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
}

bool vx_installShippedTemplates(const QString& shippedDirPath, const QString& templatesDirPath)
{
    const QDir shipped(shippedDirPath);
    if (!shipped.exists()) {
        failed(QStringLiteral("no shipped templates in ") + shippedDirPath);
        return false;
    }
    bool ok = true;
    QDirIterator it(shippedDirPath, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = templatesDirPath + QLatin1Char('/') + shipped.relativeFilePath(from);
        if (QFileInfo::exists(to)) continue;
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to)) {
            failed(QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to);
            ok = false;
        }
    }
    return ok;
}

bool vx_installSampleJob(const QString& templatesDirPath, const QString& jobsDirPath, const QString& filmCurvesDirPath,
                         const QString& tempDirPath)
{
    return vx_installTemplateJob(templatesDirPath, QLatin1String(cSampleTemplateName), QLatin1String(cSampleJobName),
                                 jobsDirPath, filmCurvesDirPath, tempDirPath);
}

bool vx_installTemplateJob(const QString& templatesDirPath, const QString& templateName, const QString& jobName,
                           const QString& jobsDirPath, const QString& filmCurvesDirPath, const QString& tempDirPath)
{
    const QString targets = templatesDirPath + QStringLiteral("/Targets");

    auto* target = new vx_targetInfo();
    if (!target->readFromXML(targets + QLatin1Char('/') + templateName + QStringLiteral(".xml"))) {
        delete target;
        failed(QStringLiteral("the template does not read"));
        return false;
    }
    NewJob job(jobName, filmCurvesDirPath, tempDirPath);
    job.setProfileName(jobName);
    job.mTargets.setTargetInfo(target);

    const QString path = jobsDirPath + QLatin1Char('/') + jobName + QStringLiteral(".xml");
    if (QFileInfo::exists(path)) {
        failed(path + QStringLiteral(" exists"));
        return false;
    }
    if (const int failure = vx_platform::saveFileBeside(path, job.makeExportXMLString().toUtf8())) {
        failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + vx_platform::saveFailureText(failure));
        return false;
    }
    return true;
}
