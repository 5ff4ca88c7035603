#include "vx_SampleJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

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

void failed(const QString& why) { qDebug().noquote() << QStringLiteral("Sample job not installed: ") + why; }

// Copies a file of the samples folder into a folder; a file of that name there is kept as it is.
bool install(const QString& from, const QString& folder, const QString& name)
{
    const QString to = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(to)) return true;
    if (!QDir().mkpath(folder) || !QFile::copy(from + QLatin1Char('/') + name, to)) {
        failed(QStringLiteral("cannot copy ") + name + QStringLiteral(" into ") + folder);
        return false;
    }
    return true;
}

} // namespace

bool vx_hasJobFiles(const QString& jobsDirPath)
{
    // As the job list reads them: not hidden; name filters match without regard to letter case.
    return !QDir(jobsDirPath).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
}

bool vx_installSampleJob(const QString& samplesDirPath, const QString& templatesDirPath, const QString& jobsDirPath,
                         const QString& filmCurvesDirPath, const QString& tempDirPath)
{
    const QString base = QLatin1String(cSampleTemplateName);
    const QString targets = templatesDirPath + QStringLiteral("/Targets");
    const QString shots = templatesDirPath + QStringLiteral("/Samples");
    if (!install(samplesDirPath, targets, base + QStringLiteral(".xml")) ||
        !install(samplesDirPath, targets, base + QStringLiteral(" D50.txt")) ||
        !install(samplesDirPath, targets, base + QStringLiteral(".png")) ||
        !install(samplesDirPath, shots, QLatin1String(cSampleShotFile)) ||
        !install(samplesDirPath, shots, base + QStringLiteral(" shot.txt")))
        return false;

    auto* target = new vx_targetInfo();
    if (!target->readFromXML(targets + QLatin1Char('/') + base + QStringLiteral(".xml"))) {
        delete target;
        failed(QStringLiteral("the template does not read"));
        return false;
    }
    NewJob job(QLatin1String(cSampleJobName), filmCurvesDirPath, tempDirPath);
    job.setProfileName(QLatin1String(cSampleJobName));
    job.mTargets.setTargetInfo(target);

    const QString path = jobsDirPath + QLatin1Char('/') + QLatin1String(cSampleJobName) + QStringLiteral(".xml");
    if (QFileInfo::exists(path)) {
        failed(path + QStringLiteral(" exists"));
        return false;
    }
    QSaveFile file(path);
    const QByteArray bytes = job.makeExportXMLString().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}
