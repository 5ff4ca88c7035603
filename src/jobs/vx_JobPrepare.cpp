// Preparing a profiling run: the measurement files of every target, the records of the run and
// its hand-over to the profiling thread.

#include "vx_Job.h"

#include "Config.h"
#include "IlluminantIF.h"
#include "TransferFunction.h"
#include "csSpectrum.h"
#include "vx_FileName.h"
#include "vx_ProfilingThreadMgr.h"
#include "vx_targetInfo.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// More samples than any measured illuminant has (1 nm from 100 to 10000 nm); a custom file that
// claims more gives no spectrum.
constexpr int kMaxIlluminantSamples = 10000;

// A target's vendor or name as the computation takes it: Latin-1, at most 255 characters.
void copyName(char (&out)[TARGET_DEFINITIONS::cNameBytes], const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(TARGET_DEFINITIONS::cNameBytes - 1);
    std::memset(out, 0, sizeof out);
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
}

// The illuminant spectrum of a run: the built-in one of a csContext, or the custom file's
// samples for illuminant 0; null when there is none.
std::unique_ptr<csSpectrum> runIlluminant(csContext::Illuminant illuminant, const QString& illuminantFile,
                                          const EXPERT_SETTINGS* expert, bool* noLight = nullptr)
{
    if (illuminant != csContext::Custom) {
        const csContext context(illuminant, expert && expert->observer == 1 ? csContext::CIE1964_10
                                                                            : csContext::CIE1931_2);
        const csSpectrum* s = context.illuminantSpectrum();
        return s ? std::make_unique<csSpectrum>(*s) : nullptr;
    }
    if (illuminantFile.isEmpty())
        return nullptr;
    std::unique_ptr<IlluminantIF> file(IlluminantIF::create());
    QString message;
    if (file->loadFromFile(illuminantFile, message) != 0)
        return nullptr;
    int start = 0, end = 0, increment = 0;
    file->getIlluminantSpectrum(start, end, increment);
    if (start == 0 || end == 0 || increment <= 0 || end < start)
        return nullptr;
    const int n = (end - start) / increment + 1;
    if (n > kMaxIlluminantSamples)
        return nullptr;
    std::vector<float> samples(static_cast<size_t>(n));
    bool light = false;
    for (int k = 0; k < n; ++k) {
        samples[size_t(k)] = float(file->band(k));
        light = light || (std::isfinite(samples[size_t(k)]) && samples[size_t(k)] > 0.0f);
    }
    // A light of no power sees every patch black: no reference a profile can be made for.
    if (!light) {
        if (noLight)
            *noLight = true;
        return nullptr;
    }
    auto s = std::make_unique<csSpectrum>(samples.data(), uint32_t(n), uint32_t(start), uint32_t(increment));
    return s->isEmpty() ? nullptr : std::move(s);
}

// The film curve as a transfer function: the inverted curve through a 256-entry table of 16-bit
// values. Null when the curve or its inverse is empty.
std::unique_ptr<TransferFunction> filmCurveTransfer(const qmrk_Spline1* gammaCurve)
{
    if (!gammaCurve || gammaCurve->isEmpty())
        return nullptr;
    const qmrk_Spline1 inverse = gammaCurve->inverted();
    if (inverse.isEmpty())
        return nullptr;
    inverse.init(true);
    qmrk_BezierLut lut;
    for (int i = 0; i < inverse.size(); ++i)
        lut.addPoint(inverse.x(i) * 100.0, inverse.y(i) * 100.0);
    lut.setTableLength(256);
    lut.setMaxTableValue(65535);
    lut.compute();
    const QVector<int> table = lut.table();
    if (table.size() < 256)
        return nullptr;
    uint16_t values[256];
    for (int i = 0; i < 256; ++i)
        values[i] = uint16_t(std::clamp(table[i], 0, 65535));
    return std::make_unique<TransferFunction>(256, values);
}

} // namespace

int vx_Job::prepare(QString& profileFileName, bool connectionSpaceXYZ, int optimization,
                    csContext::Illuminant illuminant, const QString& illuminantFile, EXPERT_SETTINGS* expert,
                    bool filmMode, const qmrk_BezierLut* gammaLut, const qmrk_Spline1* gammaCurve, double gamma,
                    double value2, const QMap<QString, int>& shotRotations)
{
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    // The measurement files and the run table of a running computation are never replaced.
    if (manager->threadIsRunning())
        return 5;
    bool numbered = false;
    const QString fileName = prepareProfileName(mProfileName, mProfileExtension, 0, false, numbered);
    if (!vx_isSafeFileName(fileName))
        return 6;

    // Reference data that did not load give no measurement files: the caller names them.
    if (unusableReferenceTarget() >= 0)
        return 7;
    // The shots are measured at the exposure the settings ask for now, however they came.
    conformShotsToExposureSetting();

    setIlluminantSpectrum(nullptr, csContext::CIE1931_2);
    const int rememberedTarget = mCurrentTarget;
    profileFileName = fileName;
    manager->threadSetNumberOfJobs(1);

    QString referencePath, devicePath;
    makeRefAndPixNames(fileName, referencePath, devicePath);
    if (referencePath.isEmpty() || devicePath.isEmpty())
        return 1;

    auto targets = std::make_unique<TARGET_DEFINITIONS>();
    std::memset(targets.get(), 0, sizeof(TARGET_DEFINITIONS));
    struct RestoreTarget
    {
        vx_Job* job;
        int index;
        ~RestoreTarget() { job->selectTarget(index); }
    } restore{this, rememberedTarget};

    // The reference the run's profile type is made for, whatever type the job had as its charts
    // loaded.
    if (expert)
        matchReferenceToProfileType(expert->method);

    // A target whose reference data cannot be told spectral counts as colorimetric.
    bool nonSpectral = false;
    for (const vx_targetInfo* info : mTargets.mTargetInfos) {
        bool failed = false;
        if (info && !info->referenceIsSpectral(failed))
            nonSpectral = true;
    }
    const csContext::Observer observer = !nonSpectral && expert && expert->observer == 1 ? csContext::CIE1964_10
                                                                                         : csContext::CIE1931_2;
    const csContext::Illuminant runIlluminantChoice = nonSpectral ? csContext::D50 : illuminant;
    // Spectra are seen under the light the job names: one whose file is not there or holds no
    // spectrum gives no reference, and no other light is taken instead.
    bool noLight = false;
    const std::unique_ptr<csSpectrum> spectrum = runIlluminant(illuminant, illuminantFile, expert, &noLight);
    if (!nonSpectral && !spectrum)
        return noLight ? 9 : 8;
    unsigned long patchCount = 0, referenceCountPos = 0, deviceCountPos = 0;
    bool written = true;
    bool badPixels = false;
    for (int i = 0; i < mTargets.mTargetInfos.size(); ++i) {
        selectTarget(i);
        const vx_targetInfo* info = mTargets.mTargetInfos[i];
        if (i < TARGET_DEFINITIONS::cMaxTargets && info) {
            targets->first_patch[i] = int32_t(patchCount);
            copyName(targets->vendor[i], info->mTargetVendor);
            copyName(targets->name[i], info->mModel);
            targets->patches[i] = info->mPatches;
            targets->pages[i] = info->mPages;
            targets->rows[i] = info->mRows;
            targets->columns[i] = info->mColumns;
            targets->count += 1;
        }
        written = mChartTargets[i].saveForProfile(
            referencePath, devicePath, i == 0, i == mTargets.mTargetInfos.size() - 1, patchCount, referenceCountPos,
            deviceCountPos, observer, runIlluminantChoice, illuminantFile, badPixels, filmMode, gammaLut, gammaCurve,
            gamma, value2, nonSpectral);
        if (badPixels || !written)
            break;
    }
    if (!written)
        return 1;
    if (badPixels)
        return 2;
    if (patchCount == 0)
        return 3;

    const QString folder = profileBasePath();
    if (folder.isEmpty())
        return 4;
    QDir().mkpath(folder);
    if (!QDir(folder).exists())
        return 4;

    const vx_targetInfo* last = currentTargetInfo();
    const bool transmissive = last && last->mIsTransmissive;
    const bool negative = last && last->mIsNegative;

    setIlluminantSpectrum(spectrum.get(), observer);

    const std::unique_ptr<TransferFunction> ownTransfer = filmCurveTransfer(gammaCurve);
    const TransferFunctionIF* transfer = ownTransfer ? ownTransfer.get() : transferFunction();

    const QString profilePath = QDir::toNativeSeparators(folder) + fileName;
    const Config* config = Config::instance();
    const QByteArray camera = cameraUniqueName().toUtf8();
    if (!manager->threadSetProfileParams(
            0, QFile::encodeName(referencePath).constData(), QFile::encodeName(devicePath).constData(),
            QFile::encodeName(profilePath).constData(), transmissive, negative, mProfilingOptionA, mProfilingOptionB,
            connectionSpaceXYZ, mIsDcpOutput, false, optimization, camera.constData(), spectrum.get(), nullptr,
            transfer, targets.get(), expert, QFile::encodeName(config->mornelPath()).constData(),
            config->copyRightStr().toLatin1().constData(), imageInfoXml().toUtf8().constData(),
            runJobDataXml().toUtf8().constData()))
        return 5;

    // Each target's grid as it was placed on its own shot, turned as that shot is shown: a
    // restore file is refused under another angle, so one target's angle would lose another's
    // hand-placed grid.
    for (int i = 0; i < mTargets.mTargetInfos.size(); ++i) {
        selectTarget(i);
        savePatchGrid(shotRotations.value(chartImageFilePath(-1), 0));
    }
    manager->threadStart();
    return 0;
}
