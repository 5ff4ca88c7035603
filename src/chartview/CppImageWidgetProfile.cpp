// The display profile of the chart item's overlay: from the shot itself while the grid is placed
// (a chart file that is an ICC profile, or the profile embedded in the image), else from a path
// (a created or compared profile), where a job making DNG camera profiles prefers the DNG camera
// profile of the same name.

#include "CppImageWidget.h"
#include "RawImageIF.h"
#include "vx_Report.h"
#include "vx_ChartviewLog.h"

#include "qmrk_ColorProfileDCPIF.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_ChartItemHostIF.h"
#include "vx_Job.h"
#include "vx_Statistics.h"
#include "vx_jobExpertSettings.h"
#include "vx_targetInfo.h"

#include <QFileInfo>
#include <QtDebug>

#include <memory>

namespace {
using ProfilePtr = std::unique_ptr<qmrk_ColorProfileIF>;
} // namespace

void CppImageWidget::setImageProfileFromShot()
{
    m_shownProfilePath.clear();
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
    m_shownProfilePath = path;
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
                qCDebug(vxChartview) << "display profile" << path << "replaced by the camera profile" << dcp;
        }
    }
    if (!profile)
        profile.reset(qmrk_ColorProfileIF::createProfile(path));
    if (!m_overlay)
        return;
    // A camera profile judged at the exposure that suits the chart is shown at that exposure, so
    // that the marks agree with the figure and its note.
    if (profile && !exposureNote().isEmpty())
        profile->setExposure(shownExposureEV());
    if (profile)
        m_overlay->setImageProfile(*profile);
    else
        m_overlay->clearImageProfile();
}

void CppImageWidget::mergeStatDeltaE()
{
    clearStatDeltaE();
    m_metamorfozePassed = true;
    auto* job = qobject_cast<vx_Job*>(m_job.data());
    if (!job)
        return;
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    // Every target's shot fills a slot of its own: each is exposed as it came and judged on its
    // own, under one light as under two (the first target's under D65, the second's under
    // Standard Illuminant A).
    for (int j = 0; j < job->mTargets.mTargetInfos.size(); ++j) {
        if (!job->mTargets.mTargetInfos[j])
            continue;
        const int slot = j;
        if (m_slots.size() < size_t(slot) + 1)
            m_slots.resize(size_t(slot) + 1);
        Slot& own = m_slots[size_t(slot)];
        if (host)
            host->selectTarget4Profiling(j);
        const vx_Statistics* stats = nullptr;
        bool passed = true;
        bool active = false;
        m_statisticsReader(&stats, &passed, &active);
        // The reader measured the target just selected: the overlay's record is that shot's, and
        // the job's current shot is that target's.
        const vx_ReportRecord* record = m_recordReader();
        if (record && record->overexposed)
            own.overexposed = true;
        if (!stats || stats->isEmpty())
            continue;
        own.statistics.add(*stats);
        if (const RawImageIF* shot = job->rawChartImage())
            own.autoExposureFactor = shot->autoExposureFactor();
        if (record && record->whiteClipped) {
            own.whiteClipped = true;
            if (!record->fileNeutral)
                own.greyBalanced = true;
        }
        if (record) {
            own.clipped += record->clippedPatches;
            const vx_ReportPatch* lightest = nullptr;
            for (const vx_ReportPatch& patch : record->patches) {
                if (!patch.clipped)
                    own.unclipped.add(patch.deltaE, 1);
                if (!lightest || patch.referenceLab[0] > lightest->referenceLab[0])
                    lightest = &patch;
            }
            if (lightest)
                own.lightestDevice = {lightest->deviceColor[0], lightest->deviceColor[1], lightest->deviceColor[2]};
        }
        if (record && record->whiteBalanceOfAnotherLight()) {
            const bool unclipped = record->clippedPatches > 0 && record->deltaEGreyBalancedUnclipped.count > 0;
            own.otherLightFigure = unclipped ? record->deltaEGreyBalancedUnclipped.average
                                             : record->deltaEGreyBalanced.average;
        }
        if (!passed)
            m_metamorfozePassed = false;
        if (active)
            m_metamorfozeActive = true;
    }
    // The first target's shot is shown again, with its own figures or, past measuring, none.
    m_shownSlot = 0;
    if (!m_slots.empty())
        showSlot(0);
    if (host && !job->mTargets.mTargetInfos.isEmpty() && job->mTargets.mTargetInfos.first())
        host->selectTarget4Profiling(0);
}
