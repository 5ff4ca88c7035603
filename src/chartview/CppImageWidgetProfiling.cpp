// The chart item's profiling run and QA report: the run's inputs gathered from the bound job and
// handed to the job's preparation, the four outcomes of the profiling manager told to the user
// and the controller (a profile far from its chart, or grey where colour was asked for, is told
// as such), the film-curve errors of a Capture One TIFF load, and the report written to a PDF the
// user names, then revealed and opened.

#include "CppImageWidget.h"

#include "OpenWithDesktop.h"
#include "RawImageIF.h"
#include "RevealFile.h"
#include "patchdata/ProfileTypes.h"
#include "profilemaker/MakeProfile.h"
#include "profilemaker/ScanPowProfile.h"
#include "qmrk_ColorMatchIF.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_Application.h"
#include "vx_ChartItemHostIF.h"
#include "vx_DialogFolders.h"
#include "vx_FileName.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_LocaleNumbers.h"
#include "vx_Report.h"
#include "vx_RunRecords.h"
#include "vx_SavedWithDiskError.h"
#include "vx_Settings.h"
#include "vx_Statistics.h"
#include "vx_Job.h"
#include "vx_jobExpertSettings.h"
#include "vx_targetInfo.h"

#include <limits>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void alertCritical(const QString& title, const QString& message)
{
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->alertCritical(title, message);
}

// How much worse than without it a figure is where an exposure offset spoils it: a difference
// every eye sees on the chart.
constexpr double kOffsetSpoilsDeltaE = 1.0;

// What the run must have read of a shot's light for the result to name it beside a figure beyond
// the view's limit: veiling flare of a hundredth of the chart's white lifts its darkest patches by
// several units of lightness, and a fall-off of a tenth at the chart's corners darkens the
// patches there by more than the limit allows.
constexpr double kFlareNamed = 0.01;
constexpr double kFallOffNamed = 0.10;

// The exposure, in stops of light, at which an ICC profile renders a patch measured at these
// device values (brought up by factor) as the figures say: the ratio of the light the profile
// gives the patch as measured to the light it gives it as the file holds it. 0 where it cannot
// tell.
double raisedExposureEV(const qmrk_ColorProfileIF& profile, const double* device, double factor)
{
    const std::unique_ptr<qmrk_ColorProfileIF> lab(qmrk_ColorProfileIF::createLabProfile());
    if (!lab)
        return 0.0;
    const std::unique_ptr<qmrk_ColorMatchIF> toLab(qmrk_ColorMatchIF::createColorMatch(
        &profile, lab.get(), qmrk_ColorWorldIF::eRenderingIntent_AbsoluteColorimetric));
    const double* d = device;
    const qmrk_ColorimetryIF::rgbColor in[2] = {{d[0], d[1], d[2]},
                                                {d[0] / factor, d[1] / factor, d[2] / factor}};
    qmrk_ColorimetryIF::LabColor out[2];
    if (!toLab || !toLab->matchColors(in, out, 2))
        return 0.0;
    auto luminance = [](double L) { return L > 8.0 ? std::pow((L + 16.0) / 116.0, 3.0) : L * 27.0 / 24389.0; };
    const double ev = std::log2(luminance(out[0].L) / luminance(out[1].L));
    return std::isfinite(ev) && ev > 0.0 ? ev : 0.0;
}

} // namespace

void CppImageWidget::setProfilingManager(vx_ProfilingThreadMgrIF* manager)
{
    if (m_profilingManager)
        disconnect(m_profilingManager, nullptr, this, nullptr);
    m_profilingManager = manager ? manager : vx_ProfilingThreadMgrIF::instance();
    vx_ProfilingThreadMgrIF* mgr = m_profilingManager;
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted, this,
            &CppImageWidget::catchProfileCreationAborted);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationDone, this, &CppImageWidget::catchProfileCreationDone);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationError, this,
            &CppImageWidget::catchProfileCreationError);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress, this,
            &CppImageWidget::catchProfileCreationProgress);
}

QString CppImageWidget::customIlluminantFile(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return QString();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo& file : files)
        if (file.baseName() == name)
            return file.absoluteFilePath();
    return QString();
}

// --- the run ---

void CppImageWidget::startProfiling()
{
    // A grid the recognition could not place measures whatever lies under it: no profile of that.
    if (!m_job || !checkGridsPlaced())
        return;
    vx_JobIF& job = *m_job;
    // An existing profile is replaced only when the user said so for this very file, whichever
    // way the start came about.
    const QString profileFile = job.profileFilePath();
    vx_ChartItemHostIF* asked = vx_ChartItemHostIF::instance();
    if (QFileInfo::exists(profileFile) && !(asked && asked->takeOverwriteConsent(profileFile))) {
        if (asked)
            asked->alertWarning(tr("Profile exists"),
                                tr("The profile '%1' exists already and was not replaced. Start profiling again to be "
                                   "asked whether to replace it, or give the profile another name.")
                                    .arg(QFileInfo(profileFile).fileName()));
        return;
    }
    vx_jobExpertSettings* settings = job.expertSettings();
    if (!settings)
        return;
    EXPERT_SETTINGS expert = expertSettingsForRun(job);

    // A photographed chart of raw shots that make a Capture One profile is read through the film
    // curve at gamma 1.8; a chart made from data (an ICC or text file) is linear already.
    const bool chartFromData = job.isChartImageFileICC() || job.isChartImageFileTxt();
    bool captureOne = job.isC1Images();
    double gamma = 1.0;
    if (job.isRawImages() && job.isC1InsteadOfDCP() && !chartFromData) {
        gamma = 1.8;
        captureOne = true;
    }
    const QString illuminantFile = customIlluminantFile(settings->illuminantICC(), vx_Application::illuminantsDirPath());
    const bool xyz = settings->connectionSpaceXYZ()
                     && (job.isRawImages() || settings->profileTypeICCVal() != kProfileTypeScanner);

    QString profileName;
    const int result = job.prepare(profileName, xyz, settings->profileOptimizationVal(),
                                   csContext::Illuminant(settings->illuminantICCVal()), illuminantFile, &expert,
                                   captureOne, job.gammaLut(), job.gammaCurve(), gamma, 0.0, shotAngles());

    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    if (host)
        host->setProfilingProgress(0);
    switch (result) {
    case 0:
        clearStatDeltaE();
        break;
    case 1:
        alertCritical(tr("Failed to write intermediate files"), tr("Failed to write files for profile '%1'.").arg(profileName));
        break;
    case 2:
        alertCritical(tr("Bad pixel data"),
                      tr("Bad pixel data for profile '%1', did you position the grid correctly?").arg(profileName));
        break;
    case 3:
        alertCritical(tr("Empty target"), tr("Target contains no samples for profile '%1'.").arg(profileName));
        break;
    case 4:
        alertCritical(tr("Cannot find destination directory"), tr("No directory '%1' found.").arg(job.profileBasePath()));
        break;
    case 5:
        // Started again while a run is on: the run's files and table are never replaced.
        alertCritical(tr("Profiling already running"),
                      tr("A profile is being made already. Wait until it is done, or cancel it, and start again."));
        break;
    case 7:
        alertCritical(tr("Reference data not usable"), referenceFaultAlertText(job));
        break;
    case 6: {
        const QString tooLong = profileNameTooLongText(job.profileName(), job.profileExtension());
        // A name of spaces only is none: typed spaces at a name's ends are no part of it.
        alertCritical(tr("Invalid profile name"),
                      job.profileName().isEmpty() ? tr("The profile name is empty or holds only spaces: type a name.")
                      : !tooLong.isEmpty()        ? tooLong
                                                  : tr("The profile name '%1' cannot be used as a file name.").arg(job.profileName()));
        break;
    }
    case 8:
        alertCritical(tr("Illuminant not found"),
                      tr("The reference data are spectra, to be seen under the illuminant '%1', but the folder '%2' "
                         "holds no readable illuminant file of that name. No profile was written. Put the "
                         "illuminant's file there, or choose another illuminant for the reference data.")
                          .arg(settings->illuminantICC(), QDir::toNativeSeparators(vx_Application::illuminantsDirPath())));
        break;
    case 9:
        alertCritical(tr("Illuminant holds no light"),
                      tr("The reference data are spectra, to be seen under the illuminant '%1', but its file '%2' "
                         "holds no light: none of its values is above 0. No profile was written. Correct the "
                         "illuminant's file, or choose another illuminant for the reference data.")
                          .arg(settings->illuminantICC(), QDir::toNativeSeparators(illuminantFile)));
        break;
    default:
        break;
    }
}

QString CppImageWidget::referenceFaultAlertText(const vx_JobIF& job)
{
    // Named by its file where the data used are the file's, else as the data the job holds (its
    // own copy, which a template file of the same name need not match); with its target.
    const int index = job.unusableReferenceTarget();
    const auto* own = qobject_cast<const vx_Job*>(&job);
    const vx_targetInfo* info =
        own && index >= 0 && index < own->mTargets.mTargetInfos.size() ? own->mTargets.mTargetInfos[index] : nullptr;
    const QString target = info ? info->mName : QString();
    const bool fileUsed = info && !info->mReferenceFilePath.isEmpty() && QFileInfo::exists(info->mReferenceFilePath)
                          && (info->mReferenceData.isEmpty() || info->mReferenceData == info->readRefData());
    const QString file = fileUsed ? QDir::toNativeSeparators(info->mReferenceFilePath) : QString();
    const QString why = job.referenceFaultText(index);
    return (file.isEmpty()
                ? tr("The reference data the job holds for the target '%1' cannot be used: %2.").arg(target, why)
                : tr("The reference data '%1' of the target '%2' cannot be used: %3.").arg(file, target, why))
           + QLatin1Char(' ') + tr("Choose the chart's own reference file for the target in the job's settings.");
}

QString CppImageWidget::profileNameTooLongText(const QString& name, const QString& extension)
{
    if (!vx_isFileNameTooLong(name + QLatin1Char('.') + extension)) return QString();
    return tr("The profile name '%1' is too long: a file name can hold at most %2 bytes, with its extension.")
        .arg(name)
        .arg(cMaxFileNameBytes);
}

void CppImageWidget::cancelProfiling()
{
    if (m_profilingManager)
        m_profilingManager->threadAbort();
    m_shots.clear();
}

void CppImageWidget::catchProfileCreationProgress(double fraction)
{
    // A number for the progress page, at most six significant digits (1/3 gives 33.3333).
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->setProfilingProgress(QString::number(fraction * 100.0, 'g', 6).toDouble());
}

void CppImageWidget::catchProfileCreationDone(const QString& profilePath, bool notRecorded)
{
    if (m_overlay)
        m_overlay->setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_AbsoluteColorimetric);
    const QString path = profilePath.contains(QLatin1Char('/')) || !m_job ? profilePath
                                                                         : m_job->profileBasePath() + profilePath;
    // The quality view of every run opens at the median, also after a shot with its own profile
    // had the slider mark every patch on the grid page.
    m_qaSliderValue = 0.5;
    m_writtenProfilePath = path;
    const DeltaE_Report run = m_profilingManager ? m_profilingManager->lastRunReport() : DeltaE_Report{};
    // The first two shots' exposures are those told for a dual-light profile too.
    m_writtenProfileExposureEV = {double(run.exposure_ev), double(run.second_exposure_ev)};
    for (int k = 2; k < DeltaE_Report::cMaxShots; ++k)
        m_writtenProfileExposureEV.append(double(run.shot_exposure_ev[k]));
    m_writtenProfileOverexposed[0] = run.overexposed;
    m_writtenProfileOverexposed[1] = run.second_overexposed;
    setImageProfile(path);
    // An ICC profile made from a shot that Auto Exposure brought up to the top of its scale renders
    // the shot as the figures say only at that exposure, which its user sets: the figures tell it.
    // Of a job of several shots, each was brought up by a factor of its own: each is told at its
    // own exposure.
    double autoExposed = 0.0;
    for (int slot = 0; slot < std::max(int(m_slots.size()), 1); ++slot) {
        const double ev = m_slots.size() > 1 ? autoExposureEV(slot) : autoExposureEV();
        if (ev > 0.0 && slot < m_writtenProfileExposureEV.size()) {
            m_writtenProfileExposureEV[slot] = ev;
            autoExposed = std::max(autoExposed, ev);
        }
    }
    if (autoExposed > 0.0)
        showSlot(m_shownSlot);
    const std::unique_ptr<qmrk_ColorProfileIF> profile(qmrk_ColorProfileIF::createProfile(path));
    const bool grey = profile && profile->dataColorSpace() == qmrk_ColorProfileIF::eColorSpace_Gray;
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    if (host) {
        host->setCreatedProfile(path);
        host->makeCompareProfilesList(grey);
    }
    m_shots.clear();
    if (!host)
        return;

    // The profile is written whatever its fit; the result says where, and whether it is of use.
    const QFileInfo file(path);
    QStringList message;
    QString title = tr("Successfully completed");
    using Mark = vx_ChartItemHostIF::ResultMark;
    Mark mark = Mark::Success;
    // The mean the quality view and the report show: the profile as written, measured on the shot
    // through colour management (setImageProfile above made those figures). The computation's own
    // mean is that of the model it fitted to its patch data, before the model became the profile's
    // tables; for a real chart the two agree, for a grid off the chart they lie far apart (a mean of
    // 25 against 40), so the computation's is said only where the shot gave no figures.
    // The shots of a job of several are judged each on its own, at its own exposure: the figure
    // of each is told, and the worst decides whether the profile is of use.
    const int slotCount = int(m_slots.size());
    // A shot clipped past measuring gives no figure of the profile, the view's nor the fit's; of a
    // job's shots, each is told on its own.
    QVector<bool> past;
    for (int slot = 0; slot < std::max(slotCount, 1); ++slot)
        past << (slotPastMeasuring(slot)
                 || (slot == 0 && slotCount < 2 && m_overlay && m_overlay->reportRecord().overexposed));
    QList<int> measured;
    for (int slot = 0; slot < slotCount; ++slot)
        if (slotStatistics(slot))
            measured << slot;
    const bool several = measured.size() > 1;
    double mean = m_currentStatistics && !m_currentStatistics->isEmpty() ? m_currentStatistics->average()
                                                                         : double(run.mean);
    // Whether the profile is of use is judged on what it could be fitted from: a patch the shot
    // clipped holds less than the light gave it, whatever the profile, so its figure is the shot's.
    bool clipped = clippedInSlot(0, several) > 0;
    for (int slot : measured)
        clipped = clipped || (several && clippedInSlot(slot, several) > 0);
    double judged = slotStatistics(0) ? judgedMean(0) : mean;
    // The view's limit of a good profile, beside which its mark turns red.
    const double threshold = vx_Settings::instance()->overallDeltaEThreshold();
    // What the run read of each shot's light that spoils a profile (flare, glare, fall-off, a
    // dual-light pair at other exposures): told, with its shot, wherever the figure is beyond the
    // limit, in place of the grid or the reference, and the mark of that shot, not of the others,
    // turns red.
    QList<int> spoiling;
    QStringList lightCauses = shotLightText(run, std::max(slotCount, 1), &spoiling);
    bool figureSpoiled = false;
    QString note = exposureNote();
    auto withNote = [](double figure, const QString& own) {
        const QString text = vx_numberText(figure, 1);
        return own.isEmpty() ? text : text + QLatin1Char(' ') + own;
    };
    QString meanText = withNote(mean, note);
    QString judgedText = withNote(judged, note);
    // Where the figures hold at another exposure than the shots' own, what their user sets.
    const auto setExposure = [&]() {
        return autoExposed > 0.0 ? autoExposureText()
               : several         ? tr("Set each shot's exposure in the raw converter, which this profile leaves to it.")
                                 : tr("Set that exposure in the raw converter, which this profile leaves to it.");
    };
    // The computation's mean without the offset (below) is over all shots, and so is the figure
    // held against it.
    vx_Statistics allShots;
    if (several) {
        mean = judged = 0.0;
        note.clear();
        for (int slot : measured) {
            mean = std::max(mean, slotStatistics(slot)->average());
            judged = std::max(judged, judgedMean(slot));
            note += exposureNote(slot);
            allShots.add(*slotStatistics(slot));
        }
        meanText = shotsText(measured, [&](int slot) {
            return withNote(slotStatistics(slot)->average(), exposureNote(slot));
        });
        judgedText = shotsText(measured, [&](int slot) { return withNote(judgedMean(slot), exposureNote(slot)); });
    }
    // A shot whose raw file records a neutral far from the chart's greys (a camera set for another
    // light) is judged by its figure balanced on the chart's grey, as the profile is made; the
    // figure with the file's white balance is told beside it, as a converter shows the shot.
    QList<int> otherLight;
    for (int slot : several ? measured : QList<int>{0})
        if (otherLightFigure(slot))
            otherLight << slot;
    bool whiteBalanceSpoils = !otherLight.isEmpty();
    for (int slot : several ? measured : QList<int>{0})
        whiteBalanceSpoils = whiteBalanceSpoils
                             && !isUnusableProfileMean(otherLightFigure(slot).value_or(several ? judgedMean(slot) : 0.0));
    // A profile whose own tone curve brings the chart to its tones, written with an exposure
    // offset: the converter lifts the chart by the offset on top of the curve. Where that alone
    // spoils the figure, the offset is named, not the grid or the reference.
    const double withoutOffset = m_profilingManager ? double(run.mean_without_offset) : -1.0;
    const double held = several ? allShots.average() : mean;
    const int firstPast = int(past.indexOf(true));
    const bool overexposed = firstPast >= 0;
    const bool offsetSpoils = withoutOffset > 0.0 && !isUnusableProfileMean(withoutOffset)
                              && held - withoutOffset >= kOffsetSpoilsDeltaE;
    if (overexposed) {
        title = tr("Profile unusable");
        mark = Mark::Failure;
        const bool named = !twoLights() && slotCount > 1 && m_job;
        message << overexposedText(past[0], past.value(1), slotCount > 1, shotsAreRaw(), true,
                                   named ? m_job->chartImageFileName(firstPast) : QString());
        // The other shots are judged each as its own, at its own exposure.
        for (int slot : measured)
            if (!past.value(slot)) {
                const QString own = exposureNote(slot), figure = vx_numberText(slotStatistics(slot)->average(), 1);
                const QString shown = own.isEmpty() ? figure : figure + QLatin1Char(' ') + own;
                const QString shot = m_job ? m_job->chartImageFileName(slot) : QString();
                message << (twoLights() ? tr("The shot under %1 gives a mean %2 of %3.").arg(lightOfSlot(slot))
                                        : tr("The shot '%1' gives a mean %2 of %3.").arg(shot))
                               .arg(deltaEFormulaName(), shown);
            }
    } else if (offsetSpoils) {
        title = tr("Exposure offset spoils the profile");
        mark = Mark::Failure;
        message << tr("A mean %1 of %2, against %3 without the exposure offset: a raw converter lifts the chart by "
                      "the offset on top of this profile's own tone curve. Set EXPOSURE OFFSET to None, or choose "
                      "Photography or Repro+.")
                       .arg(deltaEFormulaName(), meanText, vx_numberText(withoutOffset, 1));
    } else if (whiteBalanceSpoils) {
        // The profile renders the chart as its fit does, balanced on the chart's grey; the raw
        // file's white balance, another light's, tints every patch whatever the profile.
        title = tr("White balance of another light");
        mark = Mark::Warning;
        if (!several) {
            message << tr("A mean %1 of %2 with the white balance the raw file records, which lies far from the "
                          "chart's greys: the camera was set for another light than the shot's. Balanced on the "
                          "chart's grey, as the profile is made, the mean is %3.")
                           .arg(deltaEFormulaName(), clipped ? judgedText : meanText,
                                vx_numberText(otherLightFigure(0).value_or(0.0), 1));
        } else {
            message << tr("A mean %1 of %2.").arg(deltaEFormulaName(), judgedText);
            for (int slot : otherLight)
                message << (twoLights() ? tr("The white balance the raw file of the shot under %1 records lies far "
                                             "from the chart's greys: the camera was set for another light than the "
                                             "shot's. Balanced on the chart's grey, as the profile is made, that "
                                             "shot's mean is %2.")
                                              .arg(lightOfSlot(slot))
                                        : tr("The white balance the raw file '%1' records lies far from the chart's "
                                             "greys: the camera was set for another light than the shot's. Balanced "
                                             "on the chart's grey, as the profile is made, that shot's mean is %2.")
                                              .arg(m_job ? m_job->chartImageFileName(slot) : QString()))
                                 .arg(vx_numberText(otherLightFigure(slot).value_or(0.0), 1));
        }
        message << tr("Set the white balance in the raw converter on the chart's grey, or to the shot's light.");
    } else if (!(mean < double(std::numeric_limits<float>::max()))) {
        // The fit could not render the shot at all: its "mean" is a marker, not a figure to show.
        title = tr("Profile unusable");
        mark = Mark::Failure;
        message << tr("The chart gives no figure of the profile: its measured patches cannot be rendered. Check that "
                      "the grid lies on the chart and that the shot is not overexposed.");
    } else if (isUnusableProfileMean(judged)) {
        title = tr("Profile unusable");
        mark = Mark::Failure;
        figureSpoiled = true;
        // A light the run could not read, and nothing else of it, is no cause of a figure this far
        // from the reference: patches that do not match their reference (a grid beside the chart,
        // another chart's data) leave the light unread just as well, and are the likelier cause.
        QList<int> definite;
        if (shotLightText(run, std::max(slotCount, 1), &definite, false).isEmpty()) {
            lightCauses.clear();
            spoiling.clear();
        }
        // Of a shot with clipped patches the clipping is told below, and what mends it: the fit had
        // only the patches the shot did not clip, and the shot is what to mend first, not the grid.
        // So is a shot whose light the run read as spoiling the profile.
        message << (clipped ? tr("A mean %1 of %2 from the chart's reference over the patches that are not clipped, "
                                 "where a usable profile stays below %3.")
                    : !lightCauses.isEmpty()
                        ? tr("A mean %1 of %2 from the chart's reference, where a usable profile stays below %3.")
                        : tr("A mean %1 of %2 from the chart's reference, where a usable profile stays below %3: "
                             "the grid may not lie on the chart, or the reference data may not belong to it."))
                       .arg(deltaEFormulaName(), clipped ? judgedText : meanText,
                            vx_numberText(double(kUnusableProfileMeanDeltaE), 0));
    } else if (clipped && (judged > threshold || isUnusableProfileMean(mean))) {
        // The figure over the patches not clipped is the profile's own; the clipped patches alone
        // raise the one over all patches. Only a profile within the view's limit on its own figure
        // is a success, and only of it are the clipped patches said to raise the other.
        if (judged > threshold) {
            title = tr("Profile of limited use");
            mark = Mark::Warning;
            figureSpoiled = true;
        }
        if (!isUnusableProfileMean(mean))
            message << tr("A mean %1 of %2 over the patches that are not clipped, where a good profile stays within "
                          "%3.")
                           .arg(deltaEFormulaName(), judgedText, vx_numberText(threshold, 1));
        else if (judged <= threshold)
            message << tr("A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches: the "
                          "clipped patches raise the figure, not the profile, the grid or the reference. It is the "
                          "shot that is to be mended.")
                           .arg(deltaEFormulaName(), judgedText, meanText);
        else
            message << tr("A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches.")
                           .arg(deltaEFormulaName(), judgedText, meanText);
        if (!note.isEmpty())
            message << setExposure();
    } else if (judged > threshold) {
        // Only a profile within the view's limit, where its mark is green, is a success, whatever
        // spoiled it.
        title = tr("Profile of limited use");
        mark = Mark::Warning;
        figureSpoiled = true;
        message << tr("A mean %1 of %2, where a good profile stays within %3.")
                       .arg(deltaEFormulaName(), meanText, vx_numberText(threshold, 1));
        if (!note.isEmpty())
            message << setExposure();
    } else if (!note.isEmpty() && autoExposed > 0.0) {
        message << tr("A mean %1 of %2.").arg(deltaEFormulaName(), meanText) << autoExposureText();
    } else if (!note.isEmpty()) {
        // The profile leaves the tone to the raw converter: at the shot's own exposure the chart
        // shows otherwise than the figure says.
        message << (several ? tr("A mean %1 of %2: set each shot's exposure in the raw converter, which this profile "
                              "leaves to it.")
                         : tr("A mean %1 of %2: set that exposure in the raw converter, which this profile leaves to "
                              "it."))
                       .arg(deltaEFormulaName(), meanText);
    } else if (clipped) {
        // Of a shot with clipped patches the result tells the figure it is judged by.
        message << tr("A mean %1 of %2 over the patches that are not clipped.").arg(deltaEFormulaName(), judgedText);
    }
    // Clipped patches, the white or any other, were left out of the fit and are judged as a
    // converter renders them; the shot itself is what to mend. Of a job's shots, each with clipped
    // patches is named.
    if (!overexposed)
        message << clippedPatchesText(several);
    if (figureSpoiled)
        message << lightCauses;
    m_spoilingSlots = figureSpoiled ? spoiling : QList<int>();
    // A shot of grey values only makes a grey profile of any profile type.
    if (grey && !(m_job && m_job->expertSettings() && expertSettingsForRun(*m_job).method == kProfileTypeGrayscale)) {
        // A grey profile is of use, though not the colour profile asked for: neither a success
        // nor a failure.
        if (mark == Mark::Success)
            title = tr("Grey profile written");
        if (mark != Mark::Failure)
            mark = Mark::Warning;
        message << tr("The shot holds grey values only, so a grey profile was written, not a colour profile.");
    }
    message << tr("The profile '%1' was written to the folder '%2'.")
                   .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
    // A profile in place whose folder the disk failed to record is the run's, as a job saved so is
    // the window's: the result says so under the title a job's save uses, before any other, and
    // no mark says all is well.
    if (notRecorded) {
        title = vx_savedWithDiskErrorTitle();
        mark = Mark::Failure;
        message << vx_savedWithDiskErrorText(QDir::toNativeSeparators(file.absoluteFilePath()));
    }
    // The marks of the quality view follow the verdict.
    emit signalDeltaEChanged();
    host->alertProfileWritten(title, message.join(QLatin1Char(' ')), mark);
}

QStringList CppImageWidget::shotLightText(const DeltaE_Report& run, int shots, QList<int>* spoiling,
                                          bool unreadTold) const
{
    QStringList text;
    const bool dual = twoLights();
    const auto percent = [](double share) { return vx_numberText(std::max(1.0, std::round(share * 100.0)), 0); };
    for (int k = 0; k < std::min(shots, int(DeltaE_Report::cMaxShots)); ++k) {
        const QString in = dual        ? tr("in the shot under %1").arg(lightOfSlot(k))
                           : shots > 1 ? tr("in the shot '%1'").arg(m_job ? m_job->chartImageFileName(k) : QString())
                                       : tr("in the shot");
        const int before = int(text.size());
        // Glare bends the read of the light across the chart: where it is found, the flare and the
        // fall-off read beside it are no surer than the glare that bent them, and the light it left
        // unread is its doing: only the glare is told.
        const bool glare = run.shot_glare[k] > 0.0f;
        if (glare)
            text << tr("Glare lies over a few of the chart's patches %1, up to %2 % of the chart's white: light of the "
                       "lamps reflected by the chart. Light the chart at a steeper angle, or through polarising "
                       "filters, and shoot it again.")
                        .arg(in, percent(double(run.shot_glare[k])));
        if (!glare && double(run.shot_flare[k]) >= kFlareNamed)
            text << tr("Flare of %2 % of the chart's white veils the chart %1: it lifts the dark patches as no "
                       "exposure does. Shade the lens, keep stray light off the chart, and shoot it again.")
                        .arg(in, percent(double(run.shot_flare[k])));
        if (!glare && -double(run.shot_falloff[k]) >= kFallOffNamed)
            text << tr("The light falls off %1 to %2 % less at the chart's corners than at its middle. Light the "
                       "chart evenly, keep it in the middle of the frame, and shoot it again.")
                        .arg(in, percent(-double(run.shot_falloff[k])));
        if (!glare && unreadTold && run.shot_light_unread[k])
            text << tr("The light falls off too unevenly across the chart %1 for the run to read it. Light the "
                       "chart evenly, and shoot it again.")
                        .arg(in);
        // Of a dual-light profile whose own tone curve holds one exposure: the shot under A at
        // another than the one under D65.
        const double apart = double(run.shot_exposure_apart_ev[k]);
        if (dual && k > 0 && !run.exposures_differ && std::abs(apart) >= kShotExposureTolerance)
            text << (apart < 0.0 ? tr("The shot under %1 is %2 EV darker than the one under %3: this profile's own "
                                      "tone curve holds one exposure for both lights, so it renders no shot at "
                                      "another right.")
                                 : tr("The shot under %1 is %2 EV brighter than the one under %3: this profile's own "
                                      "tone curve holds one exposure for both lights, so it renders no shot at "
                                      "another right."))
                        .arg(lightOfSlot(k), vx_numberText(std::abs(apart), 2), lightOfSlot(0))
                 << tr("Shoot both lights at one exposure, or choose Photography or Repro+, which leave the exposure "
                       "to the raw converter.");
        if (spoiling && text.size() > before)
            *spoiling << k;
    }
    return text;
}

QString CppImageWidget::lightOfSlot(int slot)
{
    return slot == 0 ? QStringLiteral("D65") : QStringLiteral("Std. Illuminant A");
}

bool CppImageWidget::twoLights() const
{
    const vx_jobExpertSettings* settings = m_job ? m_job->expertSettings() : nullptr;
    return settings && settings->illuminantCameraVal() == 1;
}

QString CppImageWidget::shotsText(const QList<int>& shown, const std::function<QString(int)>& figure) const
{
    if (twoLights() && shown == QList<int>({0, 1}))
        return tr("%1 under D65 and %2 under Std. Illuminant A").arg(figure(0), figure(1));
    QStringList each;
    for (int slot : shown)
        each << (twoLights() ? tr("%1 under %2").arg(figure(slot), lightOfSlot(slot))
                             : tr("%1 in '%2'").arg(figure(slot), m_job ? m_job->chartImageFileName(slot) : QString()));
    if (each.size() < 2)
        return each.join(QString());
    const QString last = each.takeLast();
    return tr("%1 and %2").arg(each.join(QStringLiteral(", ")), last);
}

QStringList CppImageWidget::clippedPatchesText(bool several) const
{
    QStringList text;
    const bool camera = cameraProfileShown();
    const vx_ReportRecord* shown = !several && m_overlay ? &m_overlay->reportRecord() : nullptr;
    bool white = shown && shown->whiteClipped;
    // The view balances a shot on the neutral its raw file records, as a converter does; the fit
    // knows the chart alone, and so does the view of a file that records none.
    bool greyBalanced = shown && shown->whiteClipped && !shown->fileNeutral;
    for (const Slot& own : m_slots) {
        white = white || own.whiteClipped;
        greyBalanced = greyBalanced || own.greyBalanced;
    }
    white = white && camera;
    for (int slot = 0; slot < (several ? int(m_slots.size()) : 1); ++slot) {
        const int clipped = clippedInSlot(slot, several);
        if (clipped <= 0)
            continue;
        const QString count = vx_Report::clippedPatchesText(clipped);
        const QString shot = m_job ? m_job->chartImageFileName(slot) : QString();
        if (!camera && several)
            text << tr("%1 in the shot '%2': they reach the top of the image's scale, where no profile can tell "
                       "their colours, so whether the profile is of use is judged on the patches that are not.")
                        .arg(count, shot);
        else if (!camera)
            text << tr("%1 in the shot: they reach the top of the image's scale, where no profile can tell their "
                       "colours, so whether the profile is of use is judged on the patches that are not.")
                        .arg(count);
        else if (several && twoLights())
            text << tr("%1 in the shot under %2: the profile is made from the patches that are not, and the "
                       "figures judge each clipped patch as a raw converter renders it.")
                        .arg(count, lightOfSlot(slot));
        else if (several)
            text << tr("%1 in the shot '%2': the profile is made from the patches that are not, and the figures "
                       "judge each clipped patch as a raw converter renders it.")
                        .arg(count, shot);
        else
            text << tr("%1 in the shot: the profile is made from the patches that are not, and the figures "
                       "judge each clipped patch as a raw converter renders it.")
                        .arg(count);
    }
    if (text.isEmpty())
        return text;
    if (white && greyBalanced)
        text << tr("Where the chart's white is clipped, the profile's fit and its figures take their white balance "
                   "from the lightest grey patch that is not.");
    else if (white)
        text << tr("Where the chart's white is clipped, the profile's fit takes its white balance from the lightest "
                   "grey patch that is not; the figures take the white balance the raw file records, as a raw "
                   "converter does.");
    text << tr("A shot exposed a little less gives the profile every patch.");
    return text;
}

int CppImageWidget::clippedInSlot(int slot, bool dual) const
{
    const int single = m_overlay ? m_overlay->reportRecord().clippedPatches : 0;
    const int merged = slot >= 0 && size_t(slot) < m_slots.size() ? m_slots[size_t(slot)].clipped : 0;
    return slot == 0 ? std::max(merged, dual ? 0 : single) : merged;
}

double CppImageWidget::judgedMean(int slot) const
{
    const vx_Statistics* judged = judgedStatistics(slot);
    return judged ? judged->average() : 0.0;
}

bool CppImageWidget::cameraProfileShown() const
{
    const qmrk_ColorProfileIF* shown = m_overlay ? m_overlay->imageProfile() : nullptr;
    return shown && shown->isDCP();
}

QString CppImageWidget::autoExposureText()
{
    return tr("With Auto Exposure the profile is made for the shot brought up to the top of its scale: raise each "
              "image by that exposure before the profile is applied.");
}

double CppImageWidget::autoExposureEV() const
{
    const RawImageIF* shot = m_job ? m_job->rawChartImage() : nullptr;
    const double factor = shot ? shot->autoExposureFactor() : 1.0;
    const qmrk_ColorProfileIF* shown = m_overlay ? m_overlay->imageProfile() : nullptr;
    if (!(factor > 1.0) || !shown || shown->isDCP())
        return 0.0;
    const vx_ReportRecord record = m_overlay->reportRecord();
    const vx_ReportPatch* lightest = nullptr;
    for (const vx_ReportPatch& patch : record.patches)
        if (!lightest || patch.referenceLab[0] > lightest->referenceLab[0])
            lightest = &patch;
    return lightest ? raisedExposureEV(*shown, lightest->deviceColor, factor) : 0.0;
}

double CppImageWidget::autoExposureEV(int slot) const
{
    const Slot* own = slot >= 0 && size_t(slot) < m_slots.size() ? &m_slots[size_t(slot)] : nullptr;
    const qmrk_ColorProfileIF* shown = m_overlay ? m_overlay->imageProfile() : nullptr;
    if (!own || !(own->autoExposureFactor > 1.0) || own->lightestDevice.size() != 3 || !shown || shown->isDCP())
        return 0.0;
    return raisedExposureEV(*shown, own->lightestDevice.constData(), own->autoExposureFactor);
}

bool CppImageWidget::shotsAreRaw() const
{
    return m_job && m_job->isRawImages();
}

QString CppImageWidget::overexposedText(bool first, bool second, bool dual, bool raw, bool written,
                                        const QString& shot)
{
    const QString which =
        !shot.isEmpty() ? tr("The chart cannot be measured in the shot '%1': it is overexposed.").arg(shot)
        : first && second ? tr("The chart cannot be measured in either shot: both are overexposed.")
        : dual            ? tr("The chart cannot be measured in the shot under %1: it is overexposed.")
                     .arg(lightOfSlot(second ? 1 : 0))
                          : tr("The chart cannot be measured: the shot is overexposed.");
    return QStringList{which,
                       raw ? tr("Too few of the chart's patches, or none of its greys, stay below the raw white level.")
                           : tr("Too few of the chart's patches, or none of its greys, stay below the top of the "
                                "image's scale."),
                       written ? tr("No figure tells how the profile renders the chart.")
                               : tr("No profile was written."),
                       tr("Shoot the chart again with less exposure.")}
        .join(QLatin1Char(' '));
}

QString CppImageWidget::exposuresDifferText(const DeltaE_Report& run, bool cameraProfile, bool autoExposure) const
{
    const QStringList files = m_job ? m_job->chartImageFileNames() : QStringList();
    const auto shot = [&files](int k) { return k < files.size() ? files[k] : QString::number(k + 1); };
    QStringList apart;
    for (int k = 1; k < std::min(int(files.size()), int(DeltaE_Report::cMaxShots)); ++k) {
        const double ev = run.shot_exposure_apart_ev[k];
        if (!(std::abs(ev) >= kShotExposureTolerance))
            continue;
        const QString figure = vx_numberText(std::abs(ev), 2);
        apart << (ev < 0.0 ? tr("'%1' is %2 EV darker than '%3'") : tr("'%1' is %2 EV brighter than '%3'"))
                     .arg(shot(k), figure, shot(0));
    }
    // A shot whose light is too uneven tells no exposure: it is named with what spoiled its light.
    QStringList unread;
    for (int k = 0; k < std::min(int(files.size()), int(DeltaE_Report::cMaxShots)); ++k) {
        if (!run.shot_light_unread[k])
            continue;
        unread << (run.shot_glare[k] > 0.0f
                       ? tr("Glare lies over too many of the chart's patches in '%1' for its exposure to be read.")
                       : tr("The light falls off too unevenly across the chart in '%1' for its exposure to be read."))
                      .arg(shot(k));
    }
    QStringList text;
    if (!apart.isEmpty())
        text << tr("The shots of the chart were exposed differently: %1.").arg(apart.join(QStringLiteral(", ")));
    text << unread;
    if (apart.isEmpty()) {
        text << tr("A profile of this type holds one exposure, and the shots cannot be shown to share one. No "
                   "profile was written.");
        text << tr("Shoot the chart again in even light, with no lamp or window reflected in it.");
        return text.join(QLatin1Char(' '));
    }
    text << (cameraProfile ? tr("A camera profile of this type holds the exposure of a fixed repro set-up in its tone "
                                "curve, so a profile made from shots at different exposures renders none of them "
                                "right. No profile was written.")
                           : tr("An ICC profile renders the values of an image as they are, so a profile made from "
                                "shots at different exposures renders none of them right. No profile was written."));
    text << (cameraProfile  ? tr("Shoot the charts again at one exposure, or choose Photography or Repro+, which leave "
                                 "the exposure to the raw converter.")
             : autoExposure ? tr("Shoot the charts again at one exposure, with Auto Exposure off: it brings each shot "
                                 "to the top of its own scale.")
                            : tr("Shoot the charts again at one exposure, or choose Auto Exposure, which brings each "
                                 "shot to the top of its scale."));
    return text.join(QLatin1Char(' '));
}

void CppImageWidget::catchProfileCreationError(int code, const QString& reason)
{
    // A shot that cannot be measured gives no profile: the result says which, in words, and that
    // nothing was written where a raw converter would offer it.
    if (code == kScanPowOverexposed) {
        const DeltaE_Report run = m_profilingManager ? m_profilingManager->lastRunReport() : DeltaE_Report{};
        // Of a job's shots of one light, the one past measuring is named by its file.
        const QString shot = run.overexposed_shot >= 0 && m_job ? m_job->chartImageFileName(run.overexposed_shot)
                                                                : QString();
        alertCritical(tr("No profile written"), overexposedText(run.overexposed, run.second_overexposed,
                                                                run.dual_light, shotsAreRaw(), false, shot));
        m_shots.clear();
        return;
    }
    // Shots of one light exposed differently, for a profile that holds one exposure: each shot
    // that differs is named with how far it lies from the first, and nothing was written.
    if (code == kScanShotExposuresDiffer) {
        const DeltaE_Report run = m_profilingManager ? m_profilingManager->lastRunReport() : DeltaE_Report{};
        const vx_jobExpertSettings* settings = m_job ? m_job->expertSettings() : nullptr;
        alertCritical(tr("No profile written"),
                      exposuresDifferText(run, m_job && m_job->profileExtension() == QLatin1String("dcp"),
                                          settings && settings->autoExposureIsOn()));
        m_shots.clear();
        return;
    }
    const QString path = m_job ? m_job->profileBasePath() + m_job->profileName() + QLatin1Char('.')
                                     + m_job->profileExtension()
                               : QString();
    QString message;
    // Code 1 is the writers' "file not written"; the save tells why when it was the save.
    if (!reason.isEmpty())
        message = tr("Could not write profile '%1': %2.").arg(path, reason);
    else if (code == 1001 || code == 1)
        message = tr("Could not write profile '%1'").arg(path);
    else if (code == 1002)
        message = tr("Could not write buffer '%1'").arg(path);
    else
        message = tr("Profile creation returned an error code %1").arg(code);
    alertCritical(tr("An error occurred"), message);
}

void CppImageWidget::catchProfileCreationAborted()
{
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->alertWarning(tr("Aborted by user"), tr("Profile creation aborted by user"));
    m_shots.clear();
}

void CppImageWidget::catchErrorExtractFilmCurve(int code)
{
    // The result codes of a Capture One TIFF load; any other code is no extraction error.
    static const char* const texts[] = {
        QT_TR_NOOP("Could not read the Capture One TIFF!"),
        QT_TR_NOOP("File is not a Capture One TIFF!"),
        QT_TR_NOOP("File is from wrong camera!"),
        QT_TR_NOOP("File has wrong aspect ratio!"),
    };
    if (code < 1 || code > 4)
        return;
    m_errorExtractFilmCurve = tr(texts[code - 1]);
    emit signalErrorExtractFilmCurveChanged();
}

void CppImageWidget::filmCurveNotExtracted()
{
    // Told once for the TIFF the user gave; later measurements of the same shot stay silent.
    if (!m_filmCurveAwaited)
        return;
    m_filmCurveAwaited = false;
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->alertWarning(tr("No film curve"),
                           tr("The chart has no grey-balance patches, so the Capture One TIFF gives no film curve "
                              "for the camera '%1'. None was stored: the profile is made with the built-in curve, "
                              "and the next shot of this camera asks for a TIFF again.")
                               .arg(m_job ? m_job->cameraName() : QString()));
}

// --- the report ---

vx_ReportRecord CppImageWidget::reportRecord() const
{
    vx_ReportRecord record = m_overlay ? m_overlay->reportRecord() : vx_ReportRecord();
    // The profile the run wrote, by its file's name: the name field may have been edited since.
    if (!m_writtenProfilePath.isEmpty())
        record.profileName = QFileInfo(m_writtenProfilePath).fileName();
    record.exposureEV = shownExposureEV();
    return record;
}

void CppImageWidget::writeReport()
{
    // The dialog and the page's rendering run event loops of their own, in which REPORT can be
    // pressed again. Without an overlay there is nothing to report: no name is asked for.
    if (m_writingReport || !m_overlay)
        return;
    m_writingReport = true;
    const QPointer<CppImageWidget> self(this);
    // The folder of the last report, else Documents; never the private working folder, where
    // the dialog would otherwise start and a report saved with one click would be lost.
    const QString proposed = vx_DialogFolders::startFolder(vx_DialogFolders::eReports) + QLatin1Char('/')
                             + (m_job ? m_job->profileName() : QString());
    // the caption stays as it is; the filter is read by the user in the interface's language
    QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("PDF Report File Name"), proposed,
                                                tr("PDF Documents (*.pdf)"));
    if (!self)
        return;
    if (path.isEmpty() || !m_overlay) {
        m_writingReport = false;
        return;
    }
    vx_DialogFolders::remember(vx_DialogFolders::eReports, path);
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    vx_Report report;
    report.setRecord(reportRecord());
    QString error;
    bool notRecorded = false;
    const bool saved = report.save(path, &error, &notRecorded);
    if (!self)
        return;
    m_writingReport = false;
    if (!saved) {
        alertCritical(tr("Failed to write report"),
                      error.isEmpty() ? tr("The report '%1' could not be written.").arg(path) : error);
        return;
    }
    // The report is in place and opens; that the disk may lose it is told as a warning, which
    // leaves the quality view open (a critical message there ends the job's run).
    if (notRecorded)
        if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
            host->alertWarning(vx_savedWithDiskErrorTitle(),
                               vx_savedWithDiskErrorText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    showReport(path);
}

void CppImageWidget::showReport(const QString& path) const
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= 0)
        return;
    // The folder's reveal may fail quietly when the report itself opens; a report that does not
    // open is told with its path.
    const QString report = file.absoluteFilePath();
    vx_platform::revealFile(report);
    vx_platform::openWithDesktop(report, [report] {
        if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
            host->fileNotOpened(report, false);
    });
}
