// What a job keeps outside its file: the patch grid of each chart image in a restore file of the
// working folder, the film curve of each camera in the film-curves folder, and the run-time
// data that a reset empties.

#include "vx_Job.h"

#include "Config.h"
#include "qmrk_ColorCurve.h"
#include "vx_FileName.h"
#include "vx_targetInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file name of a camera's film curve: the name without blanks, + ".xml".
QString filmCurveFileName(const QString& cameraName)
{
    QString base = cameraName;
    base.remove(QLatin1Char(' '));
    const QString suffix = QStringLiteral(".xml");
    return vx_safeFileName(base, suffix) + suffix;
}

// The restore file of a chart image, empty when there is none: without a working folder the
// name would land in the working directory of the process.
QString restoreFileOf(const QString& imagePath)
{
    if (imagePath.isEmpty())
        return QString();
    QString restore;
    Config::makeRestoreName(imagePath, restore);
    return restore.contains(QLatin1Char('/')) ? restore : QString();
}

} // namespace

void vx_Job::resetRuntime()
{
    // A load still running belongs to a shot that is about to be forgotten.
    dropLoads();
    for (vx_targetInfo* target : mTargets.mTargetInfos)
        if (target)
            target->clearShots();
    selectTarget(0);
    mProfileName.clear();
    mC1TifFilePaths.clear();
    mChartImageFilePaths.clear();
    mWhiteImageFilePaths.clear();
    mC1TifImages.clear();
    mChartImages.clear();
    forgetKeptChart();
    mWhiteImages.clear();
    mChartTargets.clear();
    mPatchGrids.clear();
    growPerTargetLists(1);
}

bool vx_Job::loadPatchGrid(int rotationAngle)
{
    const QString restore = restoreFileOf(chartImageFilePath(-1));
    if (restore.isEmpty())
        return false;
    // A chart image not loaded yet has no size to compare with.
    const QPixmap* preview = chartPixmap();
    return mPatchGrids[mCurrentTarget].loadFromFile(restore, chartImageFileName(-1), rotationAngle,
                                                    preview->isNull() ? nullptr : preview);
}

void vx_Job::savePatchGrid(int rotationAngle) const
{
    const QString restore = restoreFileOf(chartImageFilePath(-1));
    if (!restore.isEmpty())
        mPatchGrids[mCurrentTarget].saveToFile(restore, chartImageFileName(-1), rotationAngle, false);
}

void vx_Job::resetPatchGrid()
{
    PatchGrid& grid = mPatchGrids[mCurrentTarget];
    grid.setNoneSelected();
    grid.setInitialPositions();
    grid.setOtherPositions(-1);
    grid.setCenterPoint();
}

QString vx_Job::findFilmCurveFile(const QString& cameraName) const
{
    if (mFilmCurvesDirPath.isEmpty() || !QDir().mkpath(mFilmCurvesDirPath))
        return QString();
    const QString wanted = filmCurveFileName(cameraName).toUpper();
    // The name filter ignores letter case; the first match in the file system's order counts.
    const QFileInfoList entries = QDir(mFilmCurvesDirPath)
                                      .entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable,
                                                     QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        if (entry.fileName().toUpper() == wanted)
            return entry.absoluteFilePath();
    return QString();
}

bool vx_Job::hasFilmCurve(const QString& cameraName) const
{
    const QString path = findFilmCurveFile(cameraName);
    return !path.isEmpty() && !qmrk_ColorCurve(path).isEmpty(0);
}

bool vx_Job::writeFilmCurve(const qmrk_ColorCurve& curve, const QString& cameraName) const
{
    if (mFilmCurvesDirPath.isEmpty() || !QDir().mkpath(mFilmCurvesDirPath))
        return false;
    const QString file = filmCurveFileName(cameraName.isEmpty() ? this->cameraName() : cameraName);
    QString path = mFilmCurvesDirPath + QLatin1Char('/') + file;
    // The first curve of a camera stays the one in use; later ones go aside, the last one kept.
    if (QFileInfo::exists(path)) {
        const QString folder = mFilmCurvesDirPath + QStringLiteral("/Extracted");
        QDir().mkpath(folder);
        path = folder + QLatin1Char('/') + file;
    }
    // The save's own answer: an older file of the name would still exist when replacing it failed.
    return curve.save(path);
}
