// The image slots of a job: the chart image, the Capture One TIFF and the white image of each
// target, loaded in the background by a vx_LoadImageWorker on a thread of its own and handed to
// the job on its thread. What the job does with a freshly loaded chart image (film curve, default
// profile name, profile kind), the checks of a Capture One TIFF, and the kinds of chart file.
//
// A load belongs to the target that was current when it started; its result goes there or, when
// the shot was replaced, reset or cancelled meanwhile, nowhere. The job waits for its loads'
// threads when it goes away, so no worker writes into a freed job.

#include "vx_Job.h"

#include "ISO12642_Parser.h"
#include "ISO12642_Scanner.h"
#include "qmrk_ColorCurve.h"
#include "vx_FileName.h"
#include "vx_LoadImageWorker.h"
#include "vx_targetInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

struct vx_Job::LoadSlot
{
    QMutex& mutex;
    QTimer& retry;
    vx_LoadImageWorker*& worker;
    Image& buffer;
    LoadRun& run;
    QList<QString>& paths;
    const char* finishedSlot;
    const char* progressSlot;
    const char* resultSlot;
};

namespace {

// A chart text made for a DNG camera profile says so in its DESCRIPTOR.
bool isTextChartForDCP(const QString& path)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("txt"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ISO12642_QFile_Scanner scanner(file);
    ISO12642_Parser parser(scanner);
    if (parser.parse() != 0)
        return false;
    return parser.keywordValues.value(QStringLiteral("DESCRIPTOR")).contains(QLatin1String("DCP Profile"));
}

QString withoutBlanks(QString text) { return text.remove(QLatin1Char(' ')); }

} // namespace

vx_Job::LoadSlot vx_Job::loadSlot(SlotKind kind)
{
    switch (kind) {
    case eChartSlot:
        return {mChartMutex, mChartRetryTimer, mChartWorker, mChartLoading, mChartRun, mChartImageFilePaths,
                SLOT(catchLoadChartWorkerFinished()), SLOT(catchChartImageProgress(double)),
                SLOT(catchChartImageLoaded(bool))};
    case eC1TifSlot:
        return {mC1TifMutex, mC1TifRetryTimer, mC1TifWorker, mC1TifLoading, mC1TifRun, mC1TifFilePaths,
                SLOT(catchLoadC1TifWorkerFinished()), SLOT(catchChartC1TifProgress(double)),
                SLOT(catchChartC1TifLoaded(bool))};
    case eWhiteSlot:
        break;
    }
    return {mWhiteMutex, mWhiteRetryTimer, mWhiteWorker, mWhiteLoading, mWhiteRun, mWhiteImageFilePaths,
            SLOT(catchLoadWhiteWorkerFinished()), SLOT(catchChartWhiteProgress(double)),
            SLOT(catchChartWhiteLoaded(bool))};
}

void vx_Job::emitLoadingState(SlotKind kind, bool loading)
{
    switch (kind) {
    case eChartSlot:
        emit chartImageLoading(loading);
        break;
    case eC1TifSlot:
        emit chartC1TifProgress(loading ? 0.0 : 1.0);
        break;
    case eWhiteSlot:
        emit chartWhiteProgress(loading ? 0.0 : 1.0);
        break;
    }
}

// --- starting, finishing, cancelling ---

void vx_Job::startLoading(SlotKind kind)
{
    LoadSlot s = loadSlot(kind);
    {
        QMutexLocker lock(&s.mutex);
        if (s.worker) {
            // One load per slot: the running one stops, and this start comes again until it has.
            dropLoad(kind);
            s.retry.start();
            return;
        }
        const QString path = s.paths[mCurrentTarget];
        if (path.isEmpty())
            return;
        s.buffer = Image();
        const vx_targetInfo* info = currentTargetInfo();
        const int columns = info ? info->mColumns : 0;
        const int rows = info ? info->mRows : 0;
        const bool autoExposure = mExpertSettings.autoExposureIsOn();
        vx_LoadImageWorker* worker =
            mWorkerFactory ? mWorkerFactory(s.buffer, path, mTempDirPath, autoExposure, columns, rows)
                           : new vx_LoadImageWorker(s.buffer, path, mTempDirPath, autoExposure, columns, rows);
        if (!worker)
            return;
        s.worker = worker;
        s.run.target = mCurrentTarget;

        auto* thread = new QThread;
        worker->moveToThread(thread);
        connect(thread, SIGNAL(started()), worker, SLOT(loadImage()));
        connect(worker, SIGNAL(finished()), this, s.finishedSlot);
        connect(worker, SIGNAL(finished()), thread, SLOT(quit()));
        connect(thread, SIGNAL(finished()), thread, SLOT(deleteLater()));
        connect(worker, SIGNAL(progress(double)), this, s.progressSlot);
        connect(worker, SIGNAL(success(bool)), this, s.resultSlot);
        s.run.thread = thread;
        thread->start(QThread::LowPriority);
    }
    // Signals go out after the mutex is released: a receiver may set the next path at once.
    emitLoadingState(kind, true);
}

void vx_Job::finishLoading(SlotKind kind)
{
    LoadSlot s = loadSlot(kind);
    {
        QMutexLocker lock(&s.mutex);
        if (s.worker)
            s.worker->deleteLater();
        s.worker = nullptr;
        s.run.target = -1;
        s.buffer = Image();
    }
    emitLoadingState(kind, false);
}

void vx_Job::dropLoad(SlotKind kind)
{
    LoadSlot s = loadSlot(kind);
    if (s.worker)
        s.worker->requestCancel();
    s.run.target = -1;
}

void vx_Job::dropLoads()
{
    for (SlotKind kind : {eChartSlot, eC1TifSlot, eWhiteSlot}) {
        QMutexLocker lock(&loadSlot(kind).mutex);
        dropLoad(kind);
    }
}

void vx_Job::dropLoadOfCurrentTarget(SlotKind kind)
{
    LoadSlot s = loadSlot(kind);
    QMutexLocker lock(&s.mutex);
    if (s.worker && s.run.target == mCurrentTarget)
        dropLoad(kind);
}

void vx_Job::stopLoads()
{
    for (SlotKind kind : {eChartSlot, eC1TifSlot, eWhiteSlot}) {
        LoadSlot s = loadSlot(kind);
        s.retry.stop();
        vx_LoadImageWorker* worker = nullptr;
        {
            QMutexLocker lock(&s.mutex);
            dropLoad(kind);
            std::swap(worker, s.worker);
        }
        // The thread's quit would come through this thread's event loop, which does not run
        // while the job goes: end it here. The worker writes into the job's buffer until its
        // thread has ended.
        if (QThread* thread = s.run.thread) {
            thread->quit();
            thread->wait();
            delete thread;
        }
        delete worker;
    }
    // The chart's load will not end: the new shot's path stays with its target, as it was set.
    forgetKeptChart();
}

int vx_Job::takeResultTarget(SlotKind kind, int listSize)
{
    LoadRun& run = loadSlot(kind).run;
    const int target = run.target;
    run.target = -1;
    return target >= 0 && target < listSize ? target : -1;
}

void vx_Job::cancelChartImageLoading() { QMutexLocker lock(&mChartMutex); dropLoad(eChartSlot); }
void vx_Job::cancelChartC1TifLoading() { QMutexLocker lock(&mC1TifMutex); dropLoad(eC1TifSlot); }
void vx_Job::cancelChartWhiteLoading() { QMutexLocker lock(&mWhiteMutex); dropLoad(eWhiteSlot); }

void vx_Job::clearChartImageLoading()
{
    QMutexLocker lock(&mChartMutex);
    if (!mChartWorker)
        mChartLoading = Image();
}

void vx_Job::clearChartC1TifLoading()
{
    QMutexLocker lock(&mC1TifMutex);
    if (!mC1TifWorker)
        mC1TifLoading = Image();
}

void vx_Job::clearChartWhiteLoading()
{
    QMutexLocker lock(&mWhiteMutex);
    if (!mWhiteWorker)
        mWhiteLoading = Image();
}

// --- exposure ---

bool vx_Job::conformShotsToExposureSetting()
{
    // A setting chosen after the shots arrived acts on them as on a shot dropped afterwards.
    const bool on = mExpertSettings.autoExposureIsOn();
    bool changed = false;
    for (QVector<Image>* images : {&mChartImages, &mC1TifImages, &mWhiteImages})
        for (Image& image : *images)
            changed = image.setAutoExposed(on) || changed;
    changed = mKeptChart.image.setAutoExposed(on) || changed;
    if (changed)
        emit shotsExposureChanged();
    return changed;
}

// --- paths ---

void vx_Job::setChartImageFilePath(const QString& path)
{
    dropLoadOfCurrentTarget(eChartSlot);
    if (path.isEmpty()) {
        if (mKeptChart.target == mCurrentTarget)
            forgetKeptChart();
    } else {
        keepChartOfCurrentTarget();
    }
    mChartImages[mCurrentTarget] = Image();
    mChartImageFilePaths[mCurrentTarget] = path;
    if (!chartImageFilePath(-1).isEmpty()) {
        resetPatchGrid();
        startChartImageLoading();
    }
}

void vx_Job::keepChartOfCurrentTarget()
{
    // A load still pending for this target keeps what came before it. One pending for another
    // target is stopped by this one's start: its target keeps the path set for it, as a stopped
    // load leaves it (only a load that ends in failure gives the kept chart back).
    if (mKeptChart.target == mCurrentTarget)
        return;
    mKeptChart.target = mCurrentTarget;
    mKeptChart.path = mChartImageFilePaths[mCurrentTarget];
    mKeptChart.image = Image();
    mKeptChart.image.swap(mChartImages[mCurrentTarget]);
    mKeptChart.grid = mPatchGrids[mCurrentTarget];
}

void vx_Job::restoreKeptChart()
{
    const int target = mKeptChart.target;
    if (target >= 0 && target < mChartImages.size() && target < mChartImageFilePaths.size()
        && target < mPatchGrids.size()) {
        mChartImageFilePaths[target] = mKeptChart.path;
        mChartImages[target].swap(mKeptChart.image);
        mPatchGrids[target] = mKeptChart.grid;
    }
    forgetKeptChart();
}

void vx_Job::setChartC1TifFilePath(const QString& path)
{
    dropLoadOfCurrentTarget(eC1TifSlot);
    mC1TifImages[mCurrentTarget] = Image();
    mC1TifFilePaths[mCurrentTarget] = path;
    if (!path.isEmpty())
        startChartC1TifLoading();
}

void vx_Job::setWhiteImageFilePath(const QString& path)
{
    // The white image in use stays until the new one has arrived.
    dropLoadOfCurrentTarget(eWhiteSlot);
    mWhiteImageFilePaths[mCurrentTarget] = path;
    if (!whiteImageFilePath().isEmpty())
        startChartWhiteLoading();
}

void vx_Job::startChartImageLoading() { startLoading(eChartSlot); }
void vx_Job::startChartC1TifLoading() { startLoading(eC1TifSlot); }
void vx_Job::startChartWhiteLoading() { startLoading(eWhiteSlot); }
void vx_Job::catchLoadChartWorkerFinished() { finishLoading(eChartSlot); }
void vx_Job::catchLoadC1TifWorkerFinished() { finishLoading(eC1TifSlot); }
void vx_Job::catchLoadWhiteWorkerFinished() { finishLoading(eWhiteSlot); }
void vx_Job::catchChartImageProgress(double progressFraction) { emit chartImageProgress(progressFraction); }
void vx_Job::catchChartC1TifProgress(double progressFraction) { emit chartC1TifProgress(progressFraction); }
void vx_Job::catchChartWhiteProgress(double progressFraction) { emit chartWhiteProgress(progressFraction); }

// --- results ---

void vx_Job::catchChartWhiteLoaded(bool success)
{
    bool stored = false;
    {
        QMutexLocker lock(&mWhiteMutex);
        const int target = takeResultTarget(eWhiteSlot, mWhiteImages.size());
        if (success && target >= 0) {
            mWhiteLoading.setAutoExposed(mExpertSettings.autoExposureIsOn());
            mWhiteLoading.swap(mWhiteImages[target]);
            stored = true;
        }
    }
    if (stored)
        emit chartWhiteProgress(1.0);
    emit chartWhiteLoaded(stored);
}

void vx_Job::catchChartC1TifLoaded(bool success)
{
    // 0 stored; 1 not read; 2 no transfer function (not a Capture One TIFF); 3 another camera
    // than the chart image's; 4 another aspect ratio.
    int code = 1;
    {
        QMutexLocker lock(&mC1TifMutex);
        const int target = takeResultTarget(eC1TifSlot, mC1TifImages.size());
        const Image& tif = mC1TifLoading;
        if (!success || target < 0) {
            code = 1;
        } else if (tif.transferFunction().count() < 1 || tif.transferFunction().size() < 1) {
            code = 2;
        } else if (cameraNameOf(target).toUpper()
                   != cameraName(tif.cameraMake(), tif.cameraModel(), tif.imageOrgSize(), mIsDcpOutput).toUpper()) {
            code = 3;
        } else {
            // Cross products of the two sizes, in 64 bits: image sides multiply beyond int.
            const RawImage& chart = mChartImages[target].rawChartImage();
            const qint64 a = qint64(tif.rawChartImage().height()) * chart.width();
            const qint64 b = qint64(chart.height()) * tif.rawChartImage().width();
            if (double(qAbs(a - b)) > (double(a) + double(b)) * 0.005) {
                code = 4;
            } else {
                mC1TifLoading.setAutoExposed(mExpertSettings.autoExposureIsOn());
                mC1TifLoading.swap(mC1TifImages[target]);
                code = 0;
            }
        }
    }
    if (code == 0)
        emit chartC1TifProgress(1.0);
    emit chartC1TifLoaded(code);
}

void vx_Job::catchChartImageLoaded(bool success)
{
    bool stored = false;
    QString message;
    {
        QMutexLocker lock(&mChartMutex);
        const int target = takeResultTarget(eChartSlot, mChartImages.size());
        // The film curve belongs to the shot that arrives; a chart given back keeps its own.
        const bool givenBack = !success && target >= 0 && mKeptChart.target == target;
        if (!givenBack) {
            mGammaLut.clear();
            mGammaCurve.clear();
        }
        if (success && target >= 0) {
            // A load started before the setting changed arrives at the exposure asked for now.
            mChartLoading.setAutoExposed(mExpertSettings.autoExposureIsOn());
            mChartLoading.swap(mChartImages[target]);
            if (mKeptChart.target == target)
                forgetKeptChart();
            mProfilingOptionA = false;
            mProfilingOptionB = false;
            message = chartImageArrived(target);
            stored = true;
        } else if (target >= 0) {
            // A shot that did not load changes nothing: the target's chart comes back, and the
            // reader's reason goes out (a dropped load's result has none and is no failure).
            if (givenBack)
                restoreKeptChart();
            message = mChartWorker ? mChartWorker->failureReason() : QString();
        }
    }
    if (stored)
        emit chartImageProgress(1.0);
    emit chartImageLoaded(stored, message);
}

QString vx_Job::chartImageArrived(int index)
{
    const bool forDCP = isTextChartForDCP(mChartImageFilePaths[index]);
    const bool raw = isRawImages();
    const bool c1Job = isC1InsteadOfDCP();
    mIsDcpOutput = !raw || c1Job ? forDCP : true;
    const bool needsFilmCurve = raw && c1Job && !forDCP;
    const bool c1 = isC1Images();
    const QString camera = cameraNameOf(index);

    QString message;
    if (needsFilmCurve) {
        const QString path = findFilmCurveFile(camera);
        if (!path.isEmpty()) {
            qmrk_ColorCurve curve(path);
            if (!curve.isEmpty(0)) {
                curve.transpose(0);
                mGammaLut = curve.toBezierLut(0);
                mGammaLut.compute();
                mGammaCurve = curve.toSpline1(0);
                mGammaCurve.init(true);
            }
        }
        // The chart view reports the camera's film curve as missing.
        if (mGammaLut.isEmpty())
            message = withoutBlanks(camera);
    }

    const QString extension = mIsDcpOutput ? QStringLiteral("dcp") : QStringLiteral("icc");
    if (profileName().isEmpty()) {
        QString target = targetNameOf(index);
        while (target.endsWith(QLatin1Char(' ')))
            target.chop(1);
        const bool compact = needsFilmCurve || c1;
        QString name = compact ? withoutBlanks(camera) : camera;
        QString prefix = compact ? name : QString();
        if (!target.isEmpty()) {
            if (!name.isEmpty()) {
                name += compact ? QLatin1Char('-') : QLatin1Char(' ');
                if (compact)
                    prefix = name;
            }
            const QString& job = humanReadableJobName();
            name += job.isEmpty() ? target : job;
        }
        // Job and target names are typed text, and the name becomes a file name.
        if (!name.isEmpty())
            name = vx_safeFileName(name, QLatin1Char('.') + extension);
        setProfileName(name);
        setProfilePrefix(prefix);
    }
    setProfileExtension(extension);
    return message;
}

QString vx_Job::targetNameOf(int index) const
{
    if (index < 0 || index >= mTargets.mTargetInfos.size() || !mTargets.mTargetInfos[index])
        return QString();
    return mTargets.mTargetInfos[index]->mName;
}

// --- kinds of chart file, shading ---

bool vx_Job::isChartImageFileTxtForDCP() const { return isTextChartForDCP(chartImageFilePath(-1)); }

int vx_Job::loadShading()
{
    Image& white = mWhiteImages[mCurrentTarget];
    const int result = white.loadImage(whiteImageFilePath(), false);
    if (result == Image::eLoaded)
        white.createPixmapFromRawImage();
    return result;
}
