// The profiling thread, its run table and callbacks, and the manager that turns the thread's
// events into signals and removes the intermediate files of a run.
#include "vx_ProfilingThreadMgr.h"
#include "vx_JobsLog.h"

#include "Config.h"
#include "platform/FileBeside.h"
#include "TransferFunction.h"
#include "csSpectrum.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cstring>

// --- the run table ---

struct MyThread::Run
{
    QByteArray referencePath, devicePath, profilePath;  // null: not set
    bool flags[7] = {false, false, false, false, false, false, false};
    int optimization = -1;
    QByteArray cameraName, temporaryFolder, copyright, imageInfo, jobText;
    std::unique_ptr<csSpectrum> spectrum;
    std::unique_ptr<MAKE_PROFILE_PREFS> prefs;
    std::unique_ptr<TransferFunction> transfer;
    std::unique_ptr<TARGET_DEFINITIONS> targets;
    std::unique_ptr<EXPERT_SETTINGS> expert;

    bool hasPaths() const { return !referencePath.isNull() && !devicePath.isNull() && !profilePath.isNull(); }
};

namespace {

QByteArray copyOf(const char* text) { return text ? QByteArray(text) : QByteArray(); }

// A string argument of the computation: null stays null.
const char* textOf(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

template <typename T>
std::unique_ptr<T> copyOf(const T* record)
{
    return record ? std::make_unique<T>(*record) : nullptr;
}

} // namespace

std::atomic<MyThread*> MyThread::sActiveThread{nullptr};
std::atomic<int> MyThread::sProgressValue{0};
std::atomic<MyThread::Computation> MyThread::sComputation{&makeProfile};

MyThread::MyThread(QObject* receiver) : mReceiver(receiver) {}

MyThread::~MyThread()
{
    abort();
    wait();
}

void MyThread::setComputation(Computation computation) { sComputation.store(computation ? computation : &makeProfile); }

bool MyThread::setNumberOfJobs(int n)
{
    if (isRunning() || n < 0)
        return false;
    mRuns.clear();
    for (int i = 0; i < n; ++i)
        mRuns.push_back(std::make_unique<Run>());
    return true;
}

bool MyThread::setProfileParams(int index, const char* referencePath, const char* devicePath,
                                const char* profilePath, bool transmissive, bool negative, bool keepGrey,
                                bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                                const char* cameraName, const csSpectrum* spectrum, const MAKE_PROFILE_PREFS* prefs,
                                const TransferFunctionIF* transfer, const TARGET_DEFINITIONS* targets,
                                const EXPERT_SETTINGS* expert, const char* temporaryFolder, const char* copyright,
                                const char* imageInfo, const char* jobText)
{
    if (isRunning() || mRuns.empty() || !referencePath || !devicePath || !profilePath || index < 0
        || index >= int(mRuns.size()))
        return false;
    auto run = std::make_unique<Run>();
    run->referencePath = referencePath;
    run->devicePath = devicePath;
    run->profilePath = profilePath;
    const bool flags[7] = {transmissive, negative, keepGrey, addWhitePoints, xyz, dng, p1mx};
    std::copy(flags, flags + 7, run->flags);
    run->optimization = optimization;
    run->cameraName = cameraName ? QByteArray(cameraName) : QByteArray("");
    run->spectrum = copyOf(spectrum);
    run->prefs = copyOf(prefs);
    if (transfer)
        run->transfer = std::make_unique<TransferFunction>(transfer->size(), transfer->transferFunction(0),
                                                           transfer->transferFunction(1),
                                                           transfer->transferFunction(2));
    run->targets = copyOf(targets);
    run->expert = copyOf(expert);
    run->temporaryFolder = copyOf(temporaryFolder);
    run->copyright = copyOf(copyright);
    run->imageInfo = copyOf(imageInfo);
    run->jobText = copyOf(jobText);
    mRuns[size_t(index)] = std::move(run);
    return true;
}

void MyThread::abort()
{
    QMutexLocker lock(&mAbortMutex);
    mAbort = true;
}

bool MyThread::mustabort() const
{
    QMutexLocker lock(&mAbortMutex);
    return mAbort;
}

void MyThread::prepareStart()
{
    QMutexLocker lock(&mAbortMutex);
    mAbort = false;
    ++mStarts;
}

void MyThread::postProgress(int value)
{
    sProgressValue.store(value);
    QCoreApplication::postEvent(mReceiver, new MyProgressEvent(value));
}

void MyThread::progress(int p) { postProgress(p * 10); }

ProfilingRunFiles MyThread::runFiles(const Run& run) const
{
    ProfilingRunFiles files;
    files.referencePath = QFile::decodeName(run.referencePath);
    files.devicePath = QFile::decodeName(run.devicePath);
    files.profilePath = QFile::decodeName(run.profilePath);
    files.temporaryFolder = QFile::decodeName(run.temporaryFolder);
    return files;
}

void MyThread::run()
{
    sActiveThread.store(this);
    mStarted.clear();
    mLastSaveFailure = 0;
    for (const std::unique_ptr<Run>& entry : mRuns) {
        if (!entry->hasPaths())
            continue;
        const Run& r = *entry;
        mStarted.append(runFiles(r));
        // An abort asked for before this run began needs no computation.
        if (mustabort())
            break;
        QCoreApplication::postEvent(mReceiver, new MyTextEvent(QFile::decodeName(r.profilePath)));

        std::vector<uint16_t*> tables;
        transferFunction tf{0, 0, nullptr};
        if (r.transfer && r.transfer->count() >= 1 && r.transfer->size() >= 1) {
            for (int c = 0; c < r.transfer->count(); ++c)
                tables.push_back(const_cast<uint16_t*>(r.transfer->transferFunction(c)));
            tf = transferFunction{int32_t(tables.size()), int64_t(r.transfer->size()), tables.data()};
        }
        DeltaE_Report report{};
        vx_platform::clearLastSaveFailure();
        mLastResult = sComputation.load()(
            r.referencePath.constData(), r.devicePath.constData(), r.profilePath.constData(), r.flags[0],
            r.flags[1], r.flags[2], r.flags[3], r.flags[4], r.flags[5], r.flags[6], r.optimization,
            r.cameraName.constData(), r.spectrum.get(), r.prefs.get(), &tf, &myThreadProgressCallback,
            &myThreadMustAbortCallback, r.targets.get(), r.expert.get(), textOf(r.temporaryFolder),
            textOf(r.copyright), textOf(r.imageInfo), textOf(r.jobText), &report);
        mLastReport = report;
        // The profile is the last file a computation saves, so the thread's last save is the
        // profile's. A profile in place whose folder the disk failed to record is made, and that
        // is told; a run that failed after such a save has no save failure to tell.
        const int saveFailure = vx_platform::lastSaveFailure();
        if (mLastResult == 0 && saveFailure == vx_platform::kSaveNotRecorded)
            mLastSaveFailure = saveFailure;
        else if (mLastResult != 0)
            mLastSaveFailure = saveFailure == vx_platform::kSaveNotRecorded ? 0 : saveFailure;
        if (mLastResult != 0) {
            mStarted.last().failed = true;
            break;
        }
    }
    done();
    sActiveThread.store(nullptr);
}

void MyThread::done()
{
    if (mustabort()) {
        QCoreApplication::postEvent(mReceiver, new MyAbortEvent(mStarted, mStarts));
        return;
    }
    QString path;
    if (mLastResult == 0 && !mRuns.empty() && !mRuns.front()->profilePath.isNull())
        path = QDir::fromNativeSeparators(QFile::decodeName(mRuns.front()->profilePath));
    QCoreApplication::postEvent(mReceiver, new MyDoneEvent(mLastResult, path, mStarted, mStarts, mLastSaveFailure));
}

void myThreadProgressCallback(int done, int total)
{
    MyThread* thread = MyThread::activeThread();
    if (!thread || total <= 0)
        return;
    const int value = 10 * int(double(done) / double(total) * 100.0);
    thread->postProgress(value);
}

int myThreadMustAbortCallback()
{
    MyThread* thread = MyThread::activeThread();
    return thread && thread->mustabort() ? 1 : 0;
}

// --- the manager ---

vx_ProfilingThreadMgr* vx_ProfilingThreadMgr::sInstance = nullptr;
QMutex vx_ProfilingThreadMgr::sMutexInstance;

vx_ProfilingThreadMgrIF* vx_ProfilingThreadMgrIF::instance() { return vx_ProfilingThreadMgr::instance(); }

void vx_ProfilingThreadMgrIF::destroyInstance() { vx_ProfilingThreadMgr::destroyInstance(); }

vx_ProfilingThreadMgr* vx_ProfilingThreadMgr::instance()
{
    QMutexLocker lock(&sMutexInstance);
    if (!sInstance) {
        sInstance = new vx_ProfilingThreadMgr;
        // At exit a running computation is stopped and waited for before the program's objects
        // go away; the thread never outlives the application.
        qAddPostRoutine(&vx_ProfilingThreadMgr::destroyInstance);
    }
    return sInstance;
}

void vx_ProfilingThreadMgr::destroyInstance()
{
    QMutexLocker lock(&sMutexInstance);
    delete sInstance;
    sInstance = nullptr;
}

vx_ProfilingThreadMgr::vx_ProfilingThreadMgr() : mThread(this) {}

bool vx_ProfilingThreadMgr::threadIsRunning() const { return mThread.isRunning(); }

void vx_ProfilingThreadMgr::threadAbort()
{
    if (mThread.isRunning())
        mThread.abort();
}

void vx_ProfilingThreadMgr::threadStart()
{
    if (mThread.isRunning())
        return;
    // Cleared here, not in the thread: an abort asked for right after the start is not lost.
    mThread.prepareStart();
    mThread.start(QThread::InheritPriority);
}

bool vx_ProfilingThreadMgr::threadSetNumberOfJobs(int n) { return mThread.setNumberOfJobs(n); }

bool vx_ProfilingThreadMgr::threadSetProfileParams(int index, const char* referencePath, const char* devicePath,
                                                   const char* profilePath, bool transmissive, bool negative,
                                                   bool keepGrey, bool addWhitePoints, bool xyz, bool dng, bool p1mx,
                                                   int optimization, const char* cameraName,
                                                   const csSpectrum* spectrum, const MAKE_PROFILE_PREFS* prefs,
                                                   const TransferFunctionIF* transfer,
                                                   const TARGET_DEFINITIONS* targets, const EXPERT_SETTINGS* expert,
                                                   const char* temporaryFolder, const char* copyright,
                                                   const char* imageInfo, const char* jobText)
{
    return mThread.setProfileParams(index, referencePath, devicePath, profilePath, transmissive, negative, keepGrey,
                                    addWhitePoints, xyz, dng, p1mx, optimization, cameraName, spectrum, prefs,
                                    transfer, targets, expert, temporaryFolder, copyright, imageInfo, jobText);
}

namespace {

// The profile's file name without its profile extension.
QString runBaseName(const QString& profilePath)
{
    QString name = profilePath.mid(profilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString lower = name.toLower();
    for (const char* extension : {".dcp", ".icc", ".icm"})
        if (lower.endsWith(QLatin1String(extension))) {
            name.chop(4);
            break;
        }
    return name;
}

void removeFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

void vx_ProfilingThreadMgr::cleanup(const QString& profilePath) const
{
    ProfilingRunFiles run;
    run.temporaryFolder = Config::instance()->mornelPath();
    const QString name = runBaseName(profilePath);
    if (!run.temporaryFolder.isEmpty() && !name.isEmpty()) {
        run.referencePath = run.temporaryFolder + QLatin1Char('/') + name + QStringLiteral(".cie");
        run.devicePath = run.temporaryFolder + QLatin1Char('/') + name + QStringLiteral(".pix");
    }
    run.profilePath = profilePath;
    cleanup(run, false);
}

void vx_ProfilingThreadMgr::cleanup(const ProfilingRunFiles& run, bool keepMeasurements) const
{
    if (keepMeasurements) {
        qCDebug(vxJobs).noquote() << QStringLiteral("profiling failed; measurement files kept for diagnosis: %1 %2")
                                  .arg(run.referencePath, run.devicePath);
    } else {
        removeFile(run.referencePath);
        removeFile(run.devicePath);
    }
    if (run.temporaryFolder.isEmpty())
        return;
    const QString name = runBaseName(run.profilePath);
    if (!name.isEmpty())
        removeFile(run.temporaryFolder + QLatin1Char('/') + name + QStringLiteral("_out.cie"));
    removeFile(run.temporaryFolder + QStringLiteral("/CamData.CIE"));
}

void vx_ProfilingThreadMgr::waitForEnd(int start)
{
    // The thread posts its last event just before it ends: once the signal is out, a new run may
    // be prepared at once. An event of an earlier start comes from a thread that has ended.
    if (start == mThread.starts())
        mThread.wait();
}

void vx_ProfilingThreadMgr::customEvent(QEvent* event)
{
    switch (int(event->type())) {
    case cProgressEventType:
        emit signalProfileCreationProgress(static_cast<MyProgressEvent*>(event)->value() / 1000.0);
        break;
    case cDoneEventType: {
        const auto* done = static_cast<MyDoneEvent*>(event);
        waitForEnd(done->start());
        for (const ProfilingRunFiles& run : done->runs())
            cleanup(run, run.failed);
        if (done->code() != 0)
            emit signalProfileCreationError(done->code(), vx_platform::saveFailureText(done->saveFailure()));
        else
            emit signalProfileCreationDone(done->path(), done->saveFailure() == vx_platform::kSaveNotRecorded);
        break;
    }
    case cAbortEventType:
        waitForEnd(static_cast<MyAbortEvent*>(event)->start());
        for (const ProfilingRunFiles& run : static_cast<MyAbortEvent*>(event)->runs())
            cleanup(run, false);
        emit signalProfileCreationAborted();
        break;
    case cTextEventType:
        break;
    default:
        qCDebug(vxJobs) << "unknown custom event.\n";
        break;
    }
}
