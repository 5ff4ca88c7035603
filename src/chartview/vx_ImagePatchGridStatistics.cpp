// The QA result of the last measurement: every measured patch evaluated against its reference,
// classed, checked against the Metamorfoze limits, counted in the statistics and written into
// the report record.

#include "vx_ImagePatchGridWidget.h"

#include "PatchGrid.h"
#include "PatchIF.h"
#include "Target.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"
#include "patchdata/WhitePatch.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Intent = qmrk_ColorWorldIF::eRenderingIntent;

// The sampled values of channels 0..2, one channel repeated for a one-channel patch.
void sampledTriple(const PatchIF& patch, double out[3])
{
    // Both the test for an unsampled patch and the report's device colour use this triple, so a
    // grey patch appears as three equal values.
    for (int j = 0; j < 3; ++j)
        out[j] = patch.sampledColor(patch.numInputChannels() == 1 ? 0 : j);
}

} // namespace

void vx_ImagePatchGridWidget::measureStatistics()
{
    // With measurement disabled the samples already held by the patches are evaluated again, for
    // instance against another profile.
    if (m_measurementEnabled)
        measurePatchGrid(false);
    updateStatistics();
}

void vx_ImagePatchGridWidget::updateStatistics()
{
    if (!onGuiThread("updateStatistics"))
        return;
    // Everything is cleared before the first early return, so a missing job, grid or target leaves
    // no figures of an earlier shot behind.
    m_reportRecord.clear();
    m_statistics.clear();
    m_metamorfozeActive = false;
    if (m_job) {
        m_reportRecord.profileName = m_job->profileName();
        m_reportRecord.profileType = m_job->profileTypeString();
        m_reportRecord.colorToleranceModel = int(vx_deltaEFormula(m_job));
        m_reportRecord.cameraName = m_job->cameraName();
        m_reportRecord.targetFileNames = m_job->chartImageFileNames();
        m_reportRecord.shownTarget = m_job->currentTarget();
        // An empty list of chart images still counts as one target.
        m_reportRecord.targetCount = std::max(1, int(m_job->chartImageFilePathList().size()));
        m_reportRecord.shownTargetName = m_job->humanReadableTargetName().trimmed();
        m_reportRecord.shownShotName = m_job->chartImageFileName(-1);
        m_reportRecord.exifInfos = m_job->exifInfos();
        m_metamorfozeActive = vx_isMetamorfozeMode(m_job);
    }
    // The verdict starts as passed and can only be withdrawn below, by a single patch or by the
    // mean.
    m_metamorfozePassed = true;
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    if (!grid || !target)
        return; // the record keeps its cleared flags
    // This must follow clear() and precede the reading of overexposed and fileNeutral, as it is
    // the one step between them that can set these flags for the current shot.
    applyShotWhite(*target);
    // A shot clipped past measuring has no figures to give: a camera profile's rendering of it
    // would stand on no neutral, and its mean would say nothing of the profile.
    if (!m_reportRecord.overexposed) {
        // The report's display colours: Lab to the default RGB profile.
        std::unique_ptr<qmrk_ColorMatchIF> labToDefault;
        {
            const std::unique_ptr<qmrk_ColorProfileIF> lab(qmrk_ColorProfileIF::createLabProfile());
            const std::unique_ptr<qmrk_ColorProfileIF> def(qmrk_ColorProfileIF::createProfile(m_defaultRGBProfilePath));
            const double bp = qmrk_ColorMatchIF::c_blackPointComp_auto;
            if (lab && def)
                labToDefault.reset(qmrk_ColorMatchIF::createColorMatch(
                    lab.get(), def.get(), Intent::eRenderingIntent_RelativeColorimetric, bp, bp));
        }
        const vx_PatchEvaluator evaluator(m_job, m_imageProfile, colorMatchToLab(), imageRGBFactorPtr(),
                                          m_shadingLevel, m_shadingChannel);
        m_reportRecord.lightnessOnly = evaluator.greyMode();
        // The figures are balanced on the raw file's neutral, as a converter balances the shot; the
        // same patches balanced on the chart's grey, as the profile's fit is, tell a neutral set for
        // another light (a daylight preset under tungsten) apart from the profile.
        std::unique_ptr<qmrk_ColorMatchIF> greyMatch;
        // Declared outside the condition so that the address handed to greyMatch stays valid
        // throughout the patch loop.
        qmrk_ColorProfileIF::ShotWhite white;
        // The second balance is worth computing when the figures rest on the file's neutral, the
        // patches carry colour and the profile can supply a shot white. Otherwise greyMatch stays
        // null and the grey-balanced figures stay empty.
        if (m_reportRecord.fileNeutral && !m_reportRecord.lightnessOnly && m_imageProfile->shotWhite(white)) {
            const std::unique_ptr<qmrk_ColorProfileIF> lab(qmrk_ColorProfileIF::createLabProfile());
            if (lab)
                greyMatch.reset(qmrk_ColorMatchIF::createColorMatch(m_imageProfile, lab.get(), m_renderingIntentToLab,
                                                                    qmrk_ColorMatchIF::c_blackPointComp_auto,
                                                                    qmrk_ColorMatchIF::c_blackPointComp_auto));
            // Dropping the neutral before the white is handed over is what sets this match apart
            // from the main one; the rest of the white stays as the profile gave it.
            white.hasNeutral = false;
            if (greyMatch)
                greyMatch->setShotWhite(&white);
        }
        // Constructed even when greyMatch is null, but evaluated below only when there is one.
        const vx_PatchEvaluator greyBalanced(m_job, m_imageProfile, greyMatch.get(), imageRGBFactorPtr(),
                                             m_shadingLevel, m_shadingChannel);
        double greysApart = 0.0;
        int greys = 0;
        const vx_QAThresholds thresholds = vx_QAThresholds::fromSettings();
        vx_MetamorfozeLimits limits;
        for (int row = 0; row < target->rows(); ++row)
            for (int column = 0; column < target->columns(); ++column) {
                const PatchIF* patch = target->patch(unsigned(column), unsigned(row));
                if (!patch || patch->type() == PatchIF::PatchIgnored)
                    continue;
                double device[3];
                sampledTriple(*patch, device);
                if (device[0] == 0.0 && device[1] == 0.0 && device[2] == 0.0)
                    continue; // not measured yet
                const vx_PatchEvaluator::Result r = evaluator.evaluate(*patch);
                // Skipped patches leave no row and enter no statistic, so each figure below rests
                // on the same set of measured patches.
                if (!r.measured)
                    continue;
                const bool grey = patch->type() == PatchIF::PatchGreyBalance;
                const bool passed = !limits.check(patch->name(), grey, r.deltaE, r.deltaL, r.deltaC,
                                                  r.measuredLab.L, r.referenceLab.L)
                                         .any();
                // A failing patch is marked in its own row in every mode, but it withdraws the
                // overall verdict in Metamorfoze mode alone.
                if (!passed && m_metamorfozeActive)
                    m_metamorfozePassed = false;

                vx_ReportPatch row_;
                // Numbers start at 1 and count written rows, not chart positions: if the first
                // patch is ignored, the second becomes row 1.
                row_.index = m_reportRecord.patches.size() + 1;
                row_.colorName = patch->name();
                for (int j = 0; j < 3; ++j)
                    row_.deviceColor[j] = device[j] / 65535.0;
                const double measured[3] = {r.measuredLab.L, r.measuredLab.a, r.measuredLab.b};
                const double reference[3] = {r.referenceLab.L, r.referenceLab.a, r.referenceLab.b};
                std::copy(measured, measured + 3, row_.measuredLab);
                std::copy(reference, reference + 3, row_.referenceLab);
                if (labToDefault) {
                    qmrk_ColorimetryIF::rgbColor rgb[2];
                    const qmrk_ColorimetryIF::LabColor labs[2] = {r.measuredLab, r.referenceLab};
                    // Measured and reference colours are converted in one call, so a row has both
                    // display colours or neither.
                    if (labToDefault->matchColors(labs, rgb, 2)) {
                        row_.measuredDeviceColor[0] = rgb[0].r, row_.measuredDeviceColor[1] = rgb[0].g;
                        row_.measuredDeviceColor[2] = rgb[0].b;
                        row_.referenceDeviceColor[0] = rgb[1].r, row_.referenceDeviceColor[1] = rgb[1].g;
                        row_.referenceDeviceColor[2] = rgb[1].b;
                    }
                }
                row_.deltaE = r.deltaE;
                row_.toleranceColor = vx_toleranceColor(grey, r.deltaE, r.deltaL, r.deltaC, thresholds);
                row_.deltaL = r.deltaL;
                row_.deltaA = r.deltaA;
                row_.deltaB = r.deltaB;
                row_.deltaC = r.deltaC;
                row_.deltaH = r.deltaH;
                row_.passed = passed;
                row_.clipped = vx_isRawClipped(*patch);
                m_reportRecord.patches.append(row_);

                // All measured patches enter the overall figure, while clipped ones are kept out
                // of the second, since a clipped sample no longer follows the light. Black and
                // lightness control patches are counted once more in their own figures.
                m_reportRecord.deltaEAll.accumulate(r.deltaE);
                if (!vx_isRawClipped(*patch))
                    m_reportRecord.deltaEUnclipped.accumulate(r.deltaE);
                if (patch->type() == PatchIF::PatchBlack)
                    m_reportRecord.deltaEBlack.accumulate(r.deltaE);
                else if (patch->type() == PatchIF::PatchLightnessControl)
                    m_reportRecord.deltaEWhite.accumulate(r.deltaE);
                m_statistics.add(r.deltaE, 1);
                // Without a second match a default result stands in, and the measured test below
                // then skips the patch.
                const vx_PatchEvaluator::Result g =
                    greyMatch ? greyBalanced.evaluate(*patch) : vx_PatchEvaluator::Result();
                if (g.measured) {
                    m_reportRecord.deltaEGreyBalanced.accumulate(g.deltaE);
                    if (!row_.clipped)
                        m_reportRecord.deltaEGreyBalancedUnclipped.accumulate(g.deltaE);
                    // Patches whose reference lies close to the neutral axis show the shift
                    // between the two balances most directly. The distance is taken in a and b,
                    // leaving lightness out: (2, 1) against (-1, -3) differs by 3 and 4 and adds 5
                    // to the sum.
                    if (!row_.clipped && std::hypot(r.referenceLab.a, r.referenceLab.b) <= kGreyChroma) {
                        greysApart += std::hypot(r.measuredLab.a - g.measuredLab.a, r.measuredLab.b - g.measuredLab.b);
                        ++greys;
                    }
                }
            }
        // With no grey patch the record keeps its cleared value, and the division by zero is
        // avoided.
        if (greys > 0)
            m_reportRecord.greysApartByWhiteBalance = greysApart / greys;
        // The mean is tested in every mode, so the verdict has to be read together with
        // metamorfozeActive. The empty check comes first because an average needs at least one
        // value.
        if (!m_statistics.isEmpty() && m_statistics.average() > vx_MetamorfozeLimits::maxMeanDeltaE)
            m_metamorfozePassed = false;
    }
    // Finalizing comes after the last accumulate and also when an overexposed shot skipped the
    // loop, so the record is complete on both paths.
    m_reportRecord.deltaEAll.finalize();
    m_reportRecord.deltaEUnclipped.finalize();
    m_reportRecord.deltaEBlack.finalize();
    m_reportRecord.deltaEWhite.finalize();
    m_reportRecord.deltaEGreyBalanced.finalize();
    m_reportRecord.deltaEGreyBalancedUnclipped.finalize();
    m_reportRecord.metamorfozePassed = m_metamorfozePassed;
    m_reportRecord.metamorfozeActive = m_metamorfozeActive;
}
