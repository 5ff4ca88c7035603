// The naming of a job's profile: type, destination folder, existence test, the file name of a run
// and the names of its two measurement files.

#include "vx_Job.h"

#include "Config.h"
#include "qmrk_ColorProfileDCPIF.h"
#include "vx_FileName.h"

#include <QFileInfo>

QString vx_Job::profileTypeString() const
{
    switch (mProfileType) {
    case eICC: return QStringLiteral("ICC");
    case eDNG: return QStringLiteral("DNG");
    case eICC_C1: return QStringLiteral("ICC for Capture One");
    }
    return QStringLiteral("?");
}

bool vx_Job::makesCameraProfile() const
{
    return (isRawImages() && !isC1InsteadOfDCP()) || isChartImageFileTxtForDCP();
}

QString vx_Job::profileBasePath() const
{
    // The folder the profile is meant for, also before it exists (preparation creates it), so that
    // no name is ever tested or written relative to the working directory.
    if (makesCameraProfile())
        return qmrk_ColorProfileDCPIF::dcpProfileBasePath();
    return qmrk_ColorProfileIF::profileFolder_qmrk(qmrk_ColorProfileIF::eType_Camera);
}

bool vx_Job::doesProfileExist(const QString& name) const
{
    const QString fileName = profileNameFrom(name) + (makesCameraProfile() ? QStringLiteral(".dcp") : QStringLiteral(".icc"));
    const QString folder = profileBasePath();
    if (folder.isEmpty() || !vx_isSafeFileName(fileName))
        return false;
    return QFileInfo::exists(folder + fileName);
}

QString vx_Job::prepareProfileName(const QString& name, const QString& extension, int index, bool numbered,
                                   bool& flag)
{
    flag = false;
    QString result = name;
    if (numbered)
        result += QLatin1Char('_') + QString::number(index + 1);
    return result + QLatin1Char('.') + extension;
}

void vx_Job::makeRefAndPixNames(const QString& profilePath, QString& referencePath, QString& devicePath)
{
    referencePath.clear();
    devicePath.clear();
    QString base = profilePath.mid(profilePath.lastIndexOf(QLatin1Char('/')) + 1);
    base.remove(QStringLiteral(".dcp")).remove(QStringLiteral(".icc")).remove(QStringLiteral(".icm"));
    const QString folder = Config::workingFolder();
    if (folder.isEmpty() || !vx_isSafeFileName(base + QStringLiteral(".cie")))
        return;
    referencePath = folder + base + QStringLiteral(".cie");
    devicePath = folder + base + QStringLiteral(".pix");
}
