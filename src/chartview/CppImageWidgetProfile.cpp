// The display profile of the chart item's overlay: from the shot itself while the grid is placed
// (a chart file that is an ICC profile, or the profile embedded in the image), else from a path
// (a created or compared profile), where a job making DNG camera profiles prefers the DNG camera
// profile of the same name.

#include "CppImageWidget.h"

#include "qmrk_ColorProfileDCPIF.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"

#include <QFileInfo>
#include <QtDebug>

#include <memory>

namespace {
using ProfilePtr = std::unique_ptr<qmrk_ColorProfileIF>;
} // namespace

void CppImageWidget::setImageProfileFromShot()
{
    if (!m_job) {
        if (m_overlay)
            m_overlay->clearImageProfile();
        return;
    }
    ProfilePtr profile;
    if (m_job->isChartImageFileICC()) {
        profile.reset(qmrk_ColorProfileIF::createProfile(m_job->chartImageFilePath(m_job->currentTarget())));
    } else if (!m_job->isC1Image()) {
        const auto* job = qobject_cast<const vx_Job*>(m_job.data());
        const QByteArray embedded = job ? job->chartImageIccProfile() : QByteArray();
        if (!embedded.isEmpty())
            profile.reset(qmrk_ColorProfileIF::createProfile(embedded));
    }
    if (!profile) {
        if (m_overlay)
            m_overlay->clearImageProfile();
        return;
    }
    // A shot with its own profile shows every patch's mark.
    m_qaSliderValue = 1.0;
    if (m_overlay) {
        m_overlay->setDeltaColorsLimitForShow(1000.0);
        m_overlay->setDeltaColorsEnabled(true);
        m_overlay->setImageProfile(*profile);
    }
}

void CppImageWidget::setImageProfile(const QString& path)
{
    updateProfileToImage(path);
    if (m_overlay)
        m_overlay->setDeltaColorsEnabled(true);
    if (m_job)
        mergeStatDeltaE();
}

void CppImageWidget::updateProfileToImage(const QString& path)
{
    if (path.isEmpty()) {
        if (m_overlay)
            m_overlay->clearImageProfile();
        return;
    }
    ProfilePtr profile;
    if (m_job && ((m_job->isRawImages() && !m_job->isC1InsteadOfDCP()) || m_job->isChartImageFileTxtForDCP())) {
        const QString dcp = qmrk_ColorProfileDCPIF::dcpProfileBasePath() + QFileInfo(path).completeBaseName() +
                            QStringLiteral(".dcp");
        if (QFileInfo(dcp).isFile()) {
            profile.reset(qmrk_ColorProfileIF::createProfile(dcp));
            // The profile shown is not the one chosen: say so where a puzzled user can look.
            if (profile)
                qInfo() << "display profile" << path << "replaced by the camera profile" << dcp;
        }
    }
    if (!profile)
        profile.reset(qmrk_ColorProfileIF::createProfile(path));
    if (!m_overlay)
        return;
    if (profile)
        m_overlay->setImageProfile(*profile);
    else
        m_overlay->clearImageProfile();
}

void CppImageWidget::mergeStatDeltaE() {}
