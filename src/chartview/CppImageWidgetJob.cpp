// The chart item's job: binding by name with the job's three image loads, the shots, Capture One
// TIFFs and white images handed to it, the shot shown, the reset, the end of the drop cycle, and
// the display settings and loupe queries passed on to the overlay.

#include "CppImageWidget.h"
#include "vx_ChartviewLog.h"

#include "qmrk_ColorProfileIF.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_Statistics.h"
#include "vx_targetInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

void CppImageWidget::setJobByName(const QString& name)
{
    qCDebug(vxChartview) << "setJobByName:" << name << "\n";
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    vx_JobListIF* list = host ? host->jobList() : nullptr;
    if (m_job && list && !name.isEmpty() && m_job->humanReadableJobName() == name) {
        qCDebug(vxChartview) << "already connected\n";
        return;
    }
    // The controller unbinds with "" right before it deletes its jobs: nothing of the old job may
    // stay connected or be held by the overlay, whatever the name finds below.
    if (m_job) {
        qCDebug(vxChartview) << "disconnect\n";
        unbindJob();
    }
    if (!list || name.isEmpty())
        return;
    for (int i = 0; i < list->size(); ++i) {
        vx_JobIF* job = list->getJob(i);
        if (!job || job->humanReadableJobName() != name)
            continue;
        qCDebug(vxChartview) << "found\n";
        m_job = job;
        connect(job, &vx_JobIF::chartImageLoaded, this, &CppImageWidget::catchImageLoaded);
        connect(job, &vx_JobIF::chartC1TifLoaded, this, &CppImageWidget::catchC1TifLoaded);
        connect(job, &vx_JobIF::chartWhiteLoaded, this, &CppImageWidget::catchWhiteLoaded);
        connect(job, &vx_JobIF::shotsExposureChanged, this, &CppImageWidget::catchShotsExposureChanged);
        // A job deleted without unbinding first is forgotten before anything can reach it.
        connect(job, &QObject::destroyed, this, &CppImageWidget::unbindJob);
        qCDebug(vxChartview) << "initializeWidget\n";
        initializeWidget();
        break;
    }
    qCDebug(vxChartview) << "done\n";
}

void CppImageWidget::unbindJob()
{
    m_loadingShots.clear();
    m_unplacedTargets.clear();
    if (m_job)
        disconnect(m_job, nullptr, this, nullptr);
    m_job = nullptr;
    if (m_overlay)
        m_overlay->setJob(nullptr);
}

QString CppImageWidget::jobByName() const { return m_job ? m_job->humanReadableJobName() : QString(); }

namespace {

QString localPath(const QString& shot)
{
    const QUrl url(shot);
    return url.isLocalFile() ? url.toLocalFile() : shot;
}

void removeLast(QStringList& list, const QString& text)
{
    const int i = list.lastIndexOf(text);
    if (i >= 0)
        list.removeAt(i);
}

} // namespace

void CppImageWidget::addShot(const QString& shot)
{
    if (m_loadingShots.isEmpty())
        m_shotBeforeLoad = m_currentShot;
    m_currentShot = shot;
    m_shots.append(shot);
    if (m_job) {
        m_loadingShots.append(shot);
        m_job->setChartImageFilePath(localPath(shot));
    }
}

void CppImageWidget::shotLoadEnded(bool loaded, const QString& reason)
{
    if (m_loadingShots.isEmpty() || (!loaded && reason.isEmpty()))
        return;
    // A success is the last shot's: a newer shot drops the result of the load before it.
    const QString last = m_loadingShots.last();
    QStringList gone = m_loadingShots;
    m_loadingShots.clear();
    if (loaded)
        gone.removeLast();
    else
        m_currentShot = m_shotBeforeLoad;
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    for (const QString& shot : gone) {
        removeLast(m_shots, shot);
        if (host)
            host->forgetShot(shot);
    }
    if (loaded)
        return;
    // The job gave the target's chart back; the overlay shows it again.
    if (m_overlay && m_job)
        showCurrentImages();
    if (host) {
        const QString reasonText = QCoreApplication::translate("Image", reason.toUtf8().constData());
        host->alertCritical(tr("Shot not loaded"), tr("The shot '%1' could not be loaded: %2.")
                                                       .arg(QFileInfo(localPath(last)).fileName(), reasonText));
    }
}

void CppImageWidget::addC1Tif(const QString& path)
{
    if (auto* job = qobject_cast<vx_Job*>(m_job.data()))
        job->setChartC1TifFilePath(path);
}

void CppImageWidget::addWhite(const QString& path)
{
    if (m_job)
        m_job->setWhiteImageFilePath(path);
}

int CppImageWidget::getCurrentShotIndex() const
{
    const int index = m_shots.indexOf(m_currentShot);
    return index < 0 ? 0 : index;
}

void CppImageWidget::selectShot(const QString& shot, qmrk_ColorimetryIF::eIlluminant illuminant, int slot)
{
    m_currentShot = shot;
    if (slot < 0)
        slot = illuminant == qmrk_ColorimetryIF::eIlluminant_A ? 1 : 0;
    m_shownSlot = slot;
    if (m_overlay && m_job) {
        const auto rotation = m_shotRotations.constFind(shot);
        if (rotation != m_shotRotations.constEnd())
            m_overlay->setRotationAngle(*rotation);
        // Each shot is rendered at the exposure the user sets for it.
        const qmrk_ColorProfileIF* shown = m_overlay->imageProfile();
        if (shown && shown->exposure() != shownExposureEV())
            updateProfileToImage(m_shownProfilePath);
        updatePixmapToImage(illuminant);
    }
    // The figures and notes of the shot now measured, not of the one shown before.
    showSlot(slot);
}

void CppImageWidget::catchShotsExposureChanged()
{
    if (!m_overlay || !m_job)
        return;
    // A run writes what each target's patches hold, sampled from its shot as it was: every target
    // is sampled anew from its shot as it is now, not only the one on view, and at once (a repaint
    // would come after a run started now).
    if (auto* job = qobject_cast<vx_Job*>(m_job.data())) {
        const QMap<QString, int> angles = shotAngles();
        const int shown = job->currentTarget();
        const int count = job->mTargets.mTargetInfos.size();
        // The target on view last, so that the overlay's own factors are its own again.
        for (int k = 1; k <= count; ++k) {
            job->selectTarget((shown + k) % count);
            m_overlay->sampleJobTarget(angles.value(job->chartImageFilePath(-1), 0));
        }
        job->selectTarget(shown);
    }
    showCurrentImages();
}

QMap<QString, int> CppImageWidget::shotAngles() const
{
    QMap<QString, int> angles;
    for (auto it = m_shotRotations.cbegin(); it != m_shotRotations.cend(); ++it)
        angles.insert(localPath(it.key()), it.value());
    if (m_overlay && m_job)
        angles.insert(m_job->chartImageFilePath(-1), m_overlay->rotationAngle());
    return angles;
}

void CppImageWidget::updatePixmapToImage(qmrk_ColorimetryIF::eIlluminant illuminant)
{
    if (!m_overlay || !m_job)
        return;
    // The temperature a raw converter gives the shot's light, as a camera profile names it.
    m_overlay->setTemperature(
        qmrk_ColorimetryIF::lightSourceTemperature(qmrk_ColorimetryIF::lightSourceOf(illuminant)));
    showCurrentImages();
}

void CppImageWidget::showCurrentImages()
{
    m_overlay->setPixmap(m_job->chartPixmap(), m_job->rawChartImage(), m_job->chartPixmapPretty(),
                         m_job->rawWhiteImage());
    // The target shown may have changed.
    showGridPlaced();
    polish();
    update();
}

void CppImageWidget::resetRuntime(bool imageOnly)
{
    m_isLastShot = false;
    m_isWhiteImageRequested = false;
    m_isFilmCurveMissing = false;
    m_filmCurveAwaited = false;
    if (!imageOnly) {
        m_writtenProfilePath.clear();
        // The job drops the load with its shots, and their grids start anew.
        m_loadingShots.clear();
        m_unplacedTargets.clear();
        showGridPlaced();
        m_shotRotations.clear();
        if (m_overlay)
            m_overlay->setRotationAngle(0);
    }
    setImageProfileFromShot();
}

void CppImageWidget::catchWhiteLoaded(bool ok)
{
    m_isWhiteImageRequested = false;
    emit signalIsWhiteImageRequestedChanged();
    if (ok)
        catchImageLoaded(true, QString());
}

void CppImageWidget::catchC1TifLoaded(int code)
{
    if (code != 0) {
        catchErrorExtractFilmCurve(code);
        return;
    }
    // The measurement of the shot through this TIFF extracts the film curve, or tells why not.
    m_filmCurveAwaited = true;
    catchImageLoaded(true, QString());
}

void CppImageWidget::lastShotDropped()
{
    if (!m_job)
        return;
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    const bool c1Images = m_job->isC1Images();
    const bool raw = m_job->isRawImages();
    const bool c1Profile = m_job->isC1InsteadOfDCP();
    const bool txtForDcp = m_job->isChartImageFileTxtForDCP();
    QString tag = QStringLiteral("ICC");
    if (c1Images || (raw && c1Profile && !txtForDcp))
        tag = QStringLiteral("C1");
    else if ((raw && !c1Profile) || txtForDcp)
        tag = QStringLiteral("DCP");
    // The kind of profile the run makes, which the report names.
    m_job->setProfileType(tag == QLatin1String("DCP")  ? vx_JobIF::eDNG
                          : tag == QLatin1String("C1") ? vx_JobIF::eICC_C1
                                                       : vx_JobIF::eICC);
    if (host) {
        host->setProfileNameTag(tag);
        host->setProfileName(m_job->profileName(), m_job->profilePrefix().size());
    }
    auto* job = qobject_cast<vx_Job*>(m_job.data());
    const bool hasTargets = job && !job->mTargets.mTargetInfos.isEmpty();
    if (hasTargets && job->mTargets.mTargetInfos.first() && host)
        host->selectTarget4Profiling(0);
    if (hasTargets && currentReferenceEmpty() && host)
        host->alertCritical(tr("Error"), tr("No Reference Data in job!"));
}

namespace {
vx_targetInfo* currentTargetInfoOf(vx_JobIF* job)
{
    auto* j = qobject_cast<vx_Job*>(job);
    if (!j)
        return nullptr;
    const int index = j->currentTarget();
    const auto& infos = j->mTargets.mTargetInfos;
    return index >= 0 && index < infos.size() ? infos[index] : nullptr;
}
} // namespace

QSize CppImageWidget::currentTargetLayout() const
{
    const vx_targetInfo* info = currentTargetInfoOf(m_job);
    return info ? QSize(info->mColumns, info->mRows) : QSize(0, 0);
}

bool CppImageWidget::currentReferenceEmpty() const
{
    const vx_targetInfo* info = currentTargetInfoOf(m_job);
    if (!info)
        return true;
    return info->mReferenceData.trimmed().isEmpty() && info->readRefData().trimmed().isEmpty();
}

void CppImageWidget::setGridMovable(bool movable)
{
    if (m_overlay)
        m_overlay->setGridMovable(movable);
}

void CppImageWidget::setLightnessControlVisible(bool visible)
{
    if (m_overlay)
        m_overlay->setLightnessControlVisible(visible);
}

void CppImageWidget::setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent intent)
{
    if (m_overlay)
        m_overlay->setRenderingIntentToLab(intent);
}

QVector<double> CppImageWidget::relativeRaw(const QPoint& point, int radius)
{
    return m_overlay ? m_overlay->relativeRaw(point, radius) : QVector<double>();
}

QVector<double> CppImageWidget::relativeRGB(const QPoint& point, int radius)
{
    return m_overlay ? m_overlay->relativeRGB(point, radius) : QVector<double>();
}

QImage CppImageWidget::zoomedImage(const QPoint& point, const QSize& size)
{
    return m_overlay ? m_overlay->zoomedImage(point, size) : QImage();
}
