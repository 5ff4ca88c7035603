// The profiling thread and its manager. A job hands the manager copies of everything a run needs
// (the run table) and starts the thread; the thread runs the full computation once per run and
// reports through events posted to the manager, which turns them into the signals of
// vx_ProfilingThreadMgrIF on the GUI thread and removes the run's intermediate files.
#pragma once

#include "vx_ProfilingThreadMgrIF.h"

#include "profilemaker/MakeProfile.h"

#include <QByteArray>
#include <QEvent>
#include <QMutex>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

class TransferFunction;
class TransferFunctionIF;

// The files of one run that the manager removes afterwards (decoded file-system paths).
struct ProfilingRunFiles
{
    QString referencePath;  // ".cie"
    QString devicePath;     // ".pix"
    QString profilePath;
    QString temporaryFolder;
    bool failed = false;    // the run's computation ended with an error
};

enum : int {
    cProgressEventType = 1000,
    cDoneEventType = 1001,
    cAbortEventType = 1002,
    cTextEventType = 1003,
};

// Progress in thousandths, 0 to 1000.
class MyProgressEvent : public QEvent
{
public:
    explicit MyProgressEvent(int value) : QEvent(QEvent::Type(cProgressEventType)), mValue(value) {}
    int value() const { return mValue; }

private:
    int mValue;
};

// The end of a run list: the last result, the profile path of run 0 when that result is 0 (else
// empty), the files of the runs that were handed to the thread and reached, and the save failure:
// of the failed run's profile, or kSaveNotRecorded when the list succeeded but the disk failed to
// record the folder of one of its profiles.
class MyDoneEvent : public QEvent
{
public:
    MyDoneEvent(int code, const QString& path, const QVector<ProfilingRunFiles>& runs, int start, int saveFailure = 0)
        : QEvent(QEvent::Type(cDoneEventType)), mCode(code), mPath(path), mRuns(runs), mStart(start),
          mSaveFailure(saveFailure)
    {
    }
    int code() const { return mCode; }
    // Why the profile's save failed (vx_platform::lastSaveFailure), 0 when it did not; see above.
    int saveFailure() const { return mSaveFailure; }
    const QString& path() const { return mPath; }
    const QVector<ProfilingRunFiles>& runs() const { return mRuns; }
    // The start of the thread that posted it.
    int start() const { return mStart; }

private:
    int mCode;
    QString mPath;
    QVector<ProfilingRunFiles> mRuns;
    int mStart;
    int mSaveFailure;
};

// The run list ended after an abort request; the files of the runs that were reached.
class MyAbortEvent : public QEvent
{
public:
    MyAbortEvent(const QVector<ProfilingRunFiles>& runs, int start)
        : QEvent(QEvent::Type(cAbortEventType)), mRuns(runs), mStart(start)
    {
    }
    const QVector<ProfilingRunFiles>& runs() const { return mRuns; }
    int start() const { return mStart; }

private:
    QVector<ProfilingRunFiles> mRuns;
    int mStart;
};

// The profile path of the run that starts.
class MyTextEvent : public QEvent
{
public:
    explicit MyTextEvent(const QString& text) : QEvent(QEvent::Type(cTextEventType)), mText(text) {}
    const QString& text() const { return mText; }

private:
    QString mText;
};

class MyThread : public QThread
{
public:
    // The full computation; tests give one of their own.
    using Computation = decltype(&makeProfile);

    explicit MyThread(QObject* receiver);
    ~MyThread() override;

    // A table of n empty runs (every copy released). False while the thread runs.
    bool setNumberOfJobs(int n);
    // Copies of every argument into run index. False while the thread runs, without runs, with a
    // null path, or for an index outside the table. A null camera name is kept as an empty text.
    bool setProfileParams(int index, const char* referencePath, const char* devicePath, const char* profilePath,
                          bool transmissive, bool negative, bool keepGrey, bool addWhitePoints, bool xyz, bool dng,
                          bool p1mx, int optimization, const char* cameraName, const csSpectrum* spectrum,
                          const MAKE_PROFILE_PREFS* prefs, const TransferFunctionIF* transfer,
                          const TARGET_DEFINITIONS* targets, const EXPERT_SETTINGS* expert,
                          const char* temporaryFolder, const char* copyright, const char* imageInfo,
                          const char* jobText);
    int numberOfJobs() const { return int(mRuns.size()); }

    void abort();
    bool mustabort() const;
    // Clears a request left from an earlier run and counts the start; the manager calls it right
    // before it starts the thread.
    void prepareStart();
    // Starts counted so far.
    int starts() const { return mStarts; }
    // Posts p x 10 thousandths.
    void progress(int p);
    // Posts the abort or done event of the run list.
    void done();

    // The result and fit statistics of the last computation; read them once the thread ended.
    int lastResult() const { return mLastResult; }
    const DeltaE_Report& lastReport() const { return mLastReport; }

    static void setComputation(Computation computation);  // null: the real one
    static MyThread* activeThread() { return sActiveThread.load(); }
    // The last progress value posted, in thousandths.
    static int progressValue() { return sProgressValue.load(); }
    // Keeps and posts a progress value in thousandths.
    void postProgress(int value);

protected:
    void run() override;

private:
    struct Run;

    ProfilingRunFiles runFiles(const Run& run) const;

    QObject* mReceiver;
    mutable QMutex mAbortMutex;
    bool mAbort = false;
    int mLastResult = 0;
    int mLastSaveFailure = 0;
    int mStarts = 0;
    DeltaE_Report mLastReport{};
    std::vector<std::unique_ptr<Run>> mRuns;
    QVector<ProfilingRunFiles> mStarted;

    static std::atomic<MyThread*> sActiveThread;
    static std::atomic<int> sProgressValue;
    static std::atomic<Computation> sComputation;
};

// The callbacks handed to the computation: progress (done of total) as thousandths in steps of
// 10, and the abort request of the active thread.
void myThreadProgressCallback(int done, int total);
int myThreadMustAbortCallback();

class vx_ProfilingThreadMgr : public vx_ProfilingThreadMgrIF
{
public:
    static vx_ProfilingThreadMgr* instance();
    static void destroyInstance();

    bool threadIsRunning() const override;
    void threadAbort() override;
    DeltaE_Report lastRunReport() const override { return mThread.lastReport(); }
    // Starts the thread with the caller's priority, the abort request cleared; nothing while it
    // runs.
    void threadStart();
    bool threadSetNumberOfJobs(int n);
    bool threadSetProfileParams(int index, const char* referencePath, const char* devicePath,
                                const char* profilePath, bool transmissive, bool negative, bool keepGrey,
                                bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                                const char* cameraName, const csSpectrum* spectrum, const MAKE_PROFILE_PREFS* prefs,
                                const TransferFunctionIF* transfer, const TARGET_DEFINITIONS* targets,
                                const EXPERT_SETTINGS* expert, const char* temporaryFolder, const char* copyright,
                                const char* imageInfo, const char* jobText);
    // Removes the intermediate files of a profile's run in the working folder: the measurement
    // files name + ".pix" and name + ".cie", name + "_out.cie" and "CamData.CIE", where name is
    // the profile's file name without ".dcp", ".icc" or ".icm" (in any letter case).
    void cleanup(const QString& profilePath) const;
    // The same for the files of one run; with keepMeasurements the ".cie" and ".pix" files stay
    // (and are named in the log). No name is made from an empty path or folder.
    void cleanup(const ProfilingRunFiles& run, bool keepMeasurements) const;

    // The thread's last result and fit statistics, once it ended.
    int threadLastResult() const { return mThread.lastResult(); }
    const DeltaE_Report& threadLastReport() const { return mThread.lastReport(); }
    // Waits until the thread ended (at most ms milliseconds); true when it did.
    bool threadWait(unsigned long ms) { return mThread.wait(ms); }

protected:
    void customEvent(QEvent* event) override;

private:
    vx_ProfilingThreadMgr();
    void waitForEnd(int start);
    // The thread's destructor asks a running computation to stop and waits for it.
    ~vx_ProfilingThreadMgr() override = default;

    MyThread mThread;

    static vx_ProfilingThreadMgr* sInstance;
    static QMutex sMutexInstance;
};
