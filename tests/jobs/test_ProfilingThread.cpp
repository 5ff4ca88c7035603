// The profiling thread and its manager with a fake computation: progress in thousandths, the
// run table's refusals, events and signals, aborts at any moment, and the intermediate files each
// outcome leaves in the working folder.
#include <gtest/gtest.h>

#include "Config.h"
#include "JobsTestSupport.h"
#include "TransferFunction.h"
#include "vx_ProfilingThreadMgr.h"
#include "vx_wait.h"

#include <QCoreApplication>
#include <QTest>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <thread>

#include "platform/FileBeside.h"

namespace {

// What the fake computation does, set by each test.
std::atomic<int> gResult{0};
// Set by the computation only after it has recorded its arguments, so a test that spins on it
// knows the run is inside the computation and the abort can hit it there.
std::atomic<bool> gStarted{false};
// Makes the computation spin after its second progress report until an abort is asked for. Such a
// run does not end by itself, so a test that sets this flag has to call threadAbort.
std::atomic<bool> gWaitForAbort{false};
// While set, the computation waits at its start until the test opens the gate: it cannot end
// before what the test does first.
std::atomic<bool> gHoldAtStart{false};
// Looked at only while gHoldAtStart is set. SetUp closes the gate again, so an open gate from one
// test does not let the next one through.
std::atomic<bool> gGateOpen{false};
// Counts the runs that got past the gate. A run without parameters, or a start refused because one
// is running, shows as a count that did not grow.
std::atomic<int> gCalls{0};
// This string and the flag below it are not atomic: the computation's thread writes them, and the
// test reads them only after an end signal has come in.
std::string gSeenCamera;
bool gSeenTransfer = false;

// Has the signature that MyThread::setComputation takes. It reports one, two and three thirds,
// with the optional wait for an abort between the second and the third, so a run that goes through
// gives three reports and one aborted in the wait gives two. The result is gResult, or -128 after
// the wait.
int standIn(const char*, const char*, const char*, bool, bool, bool, bool, bool, bool, bool, int,
            const char* cameraName, const csSpectrum*, MAKE_PROFILE_PREFS*, const transferFunction* tf,
            MakeProfileProgressProc progress, MakeProfileAbortProc mustAbort, TARGET_DEFINITIONS*, EXPERT_SETTINGS*,
            const char*, const char*, const char*, const char*, DeltaE_Report* report)
{
    // The gate holds back the call count and gStarted too. A test that shuts it must not wait for
    // gStarted before it opens it, or both sides would spin for ever.
    while (gHoldAtStart && !gGateOpen)
        std::this_thread::yield();
    ++gCalls;
    // A null pointer gets a text of its own, so that it cannot be mistaken for an empty name.
    gSeenCamera = cameraName ? cameraName : "<null>";
    // Each condition guards the next: a null tf or null tables gives false before tables[0][3] is
    // read. Entry 3 is the last of the four values 0, 1, 2, 3 that the test passes, so the values
    // must have come through, not only the sizes.
    gSeenTransfer = tf && tf->count == 1 && tf->size == 4 && tf->tables && tf->tables[0][3] == 3;
    gStarted = true;
    progress(1, 3);
    progress(2, 3);
    if (gWaitForAbort) {
        while (!mustAbort())
            std::this_thread::yield();
        return -128;
    }
    progress(3, 3);
    // 0.25 has an exact float value, which lets the test compare the mean for equality.
    if (report) report->mean = 0.25f;
    return gResult;
}

// Runs the manager and its thread with standIn as the computation. A test fills the run table with
// setRun, starts the thread and waits in runToEnd for an end signal. The manager comes from
// instance() and is shared by all these tests, so what one run leaves in it, such as the last
// result, is still there in the next test; only the globals above start afresh.
class ProfilingThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gResult = 0;
        gStarted = false;
        gWaitForAbort = false;
        gHoldAtStart = false;
        gGateOpen = false;
        gCalls = 0;
        MyThread::setComputation(&standIn);
        mFolder = QString::fromStdString(vxTestSandbox()) + "/profiling";
        QDir().mkpath(mFolder);
        Config::instance()->setPaths(mFolder, "/P", "C");
        // touch does not create folders, so the working folder has to exist before a test puts
        // files in it.
        QDir().mkpath(Config::instance()->mornelPath());
        mManager = vx_ProfilingThreadMgr::instance();
    }
    void TearDown() override
    {
        // The thread must have ended before the computation is taken away, or a run still going
        // could find it changed.
        EXPECT_TRUE(mManager->threadWait(kVxWaitMs));
        // Delivers what the thread has posted to the manager. Left in the queue, it would reach
        // the spies of the next test, which watch the same manager.
        QCoreApplication::processEvents();
        MyThread::setComputation(nullptr);
    }

    QString work(const QString& name) const { return Config::instance()->mornelPath() + "/" + name; }
    // ASSERT_TRUE works only in a function without a result. A failure leaves this function alone:
    // the test is marked as failed, but the caller goes on.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // One run whose files are name.cie and name.pix in the working folder.
    bool setRun(const QString& profileFileName, const TransferFunctionIF* tf = nullptr, const char* camera = "Cam")
    {
        // Cuts at the last dot, so "Cam.icc" and "Cam.ICC" both give "Cam". Without a dot
        // lastIndexOf gives -1, and left(-1) returns the whole name.
        const QString base = profileFileName.left(profileFileName.lastIndexOf('.'));
        // The encoded paths are named variables because the call below takes plain pointers into
        // them, which must stay valid until it returns.
        const QByteArray ref = QFile::encodeName(work(base + ".cie"));
        const QByteArray dev = QFile::encodeName(work(base + ".pix"));
        const QByteArray prof = QFile::encodeName(mFolder + "/" + profileFileName);
        const QByteArray temp = QFile::encodeName(Config::instance()->mornelPath());
        // If the number of runs is refused, as it is while a run is going, the second call is not
        // made. A false result therefore does not tell which of the two refused.
        return mManager->threadSetNumberOfJobs(1)
               && mManager->threadSetProfileParams(0, ref, dev, prof, false, false, false, false, false, false, false,
                                                   2, camera, nullptr, nullptr, tf, nullptr, nullptr, temp, "(c)",
                                                   "<i/>", "<j/>");
    }
    // Runs until one of the end signals came.
    void runToEnd(QSignalSpy& done, QSignalSpy& error, QSignalSpy& aborted)
    {
        // qWaitFor handles events while it waits. That is needed, since the manager gets the
        // thread's messages as events and turns them into signals; a plain blocking wait would
        // leave them in the queue. After kVxWaitMs without an end signal the expectation fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() || !error.isEmpty() || !aborted.isEmpty(); }, kVxWaitMs));
    }

    QString mFolder;
    vx_ProfilingThreadMgr* mManager = nullptr;
};

} // namespace

// A profile that could not be saved: the error carries the save's reason in words, from the
// thread that saved; a later failure of another kind carries none.
TEST_F(ProfilingThread, AFailedSaveTellsItsReason)
{
    // Captures nothing, so it converts to the plain function pointer that setComputation takes.
    // The file it saves lies in a folder below the profile's own path, which no test creates, so
    // the save fails and the run returns 1.
    MyThread::setComputation([](const char*, const char*, const char* profilePath, bool, bool, bool, bool, bool, bool,
                                bool, int, const char*, const csSpectrum*, MAKE_PROFILE_PREFS*, const transferFunction*,
                                MakeProfileProgressProc, MakeProfileAbortProc, TARGET_DEFINITIONS*, EXPERT_SETTINGS*,
                                const char*, const char*, const char*, const char*, DeltaE_Report*) {
        const QString missing = QFile::decodeName(profilePath) + "/no folder/Cam.icc";
        return vx_platform::saveFileBeside(missing, "profile") != 0 ? 1 : 0;
    });
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    ASSERT_TRUE(setRun("Cam.icc"));
    mManager->threadStart();
    runToEnd(done, error, aborted);
    ASSERT_EQ(error.size(), 1);
    // The first argument of the error signal is the computation's result, the second the reason in
    // words.
    EXPECT_EQ(error[0][0].toInt(), 1);
    EXPECT_EQ(error[0][1].toString(), "the folder does not exist");
    // The run table is refused while the thread runs, so the test waits for its end before it sets
    // the next two runs, and then empties the event queue.
    ASSERT_TRUE(mManager->threadWait(kVxWaitMs));
    QCoreApplication::processEvents();

    // Two runs on one thread: the first met a failed save it could do without and succeeded, the
    // second failed for another reason. That second failure carries no save's reason.
    MyThread::setComputation([](const char*, const char*, const char* profilePath, bool, bool, bool, bool, bool, bool,
                                bool, int, const char*, const csSpectrum*, MAKE_PROFILE_PREFS*, const transferFunction*,
                                MakeProfileProgressProc, MakeProfileAbortProc, TARGET_DEFINITIONS*, EXPERT_SETTINGS*,
                                const char*, const char*, const char*, const char*, DeltaE_Report*) {
        const QString path = QFile::decodeName(profilePath);
        // The profile's name tells the two runs apart: this one returns 2 without trying to save
        // anything.
        if (path.endsWith("/Second.icc")) return 2;
        const bool sideFileSaved = vx_platform::saveFileBeside(path + ".d/no folder/side.txt", "side") == 0;
        // The result is 0 only if the side file failed and the failure was recorded. Otherwise it
        // is 3, which would show below in place of the expected 2. So the empty reason cannot come
        // merely from there having been no failed save.
        return sideFileSaved || vx_platform::lastSaveFailure() == 0 ? 3 : 0;
    });
    // Still holds the signal of the first part. With it left in, runToEnd would return at once and
    // the count below would be wrong.
    error.clear();
    ASSERT_TRUE(mManager->threadSetNumberOfJobs(2));
    for (int i : {0, 1}) {
        const QByteArray prof = QFile::encodeName(mFolder + (i == 0 ? "/First.icc" : "/Second.icc"));
        const QByteArray ref = QFile::encodeName(work("r.cie")), dev = QFile::encodeName(work("r.pix"));
        const QByteArray temp = QFile::encodeName(Config::instance()->mornelPath());
        ASSERT_TRUE(mManager->threadSetProfileParams(i, ref, dev, prof, false, false, false, false, false, false, false, 2,
                                                     "Cam", nullptr, nullptr, nullptr, nullptr, nullptr, temp, "(c)",
                                                     "<i/>", "<j/>"));
    }
    mManager->threadStart();
    runToEnd(done, error, aborted);
    ASSERT_EQ(error.size(), 1);
    EXPECT_EQ(error[0][0].toInt(), 2) << "the first run went through, the second failed";
    EXPECT_EQ(error[0][1].toString(), "");
}

TEST_F(ProfilingThread, ProgressInThousandthsAndDoneWithThePath)
{
    QSignalSpy progress(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress);
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    const uint16_t table[4] = {0, 1, 2, 3};
    const TransferFunction tf(4, table);
    ASSERT_TRUE(setRun("Cam.icc", &tf, nullptr));
    mManager->threadStart();
    runToEnd(done, error, aborted);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].toString(), mFolder + "/Cam.icc");
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(aborted.isEmpty());
    ASSERT_EQ(progress.size(), 3);
    // The fraction is cut to whole hundredths, not rounded: one third gives 0.33, and two thirds
    // give 0.66 where rounding would give 0.67. The full run is 1.0 in the signal and 1000 in
    // progressValue.
    EXPECT_DOUBLE_EQ(progress[0][0].toDouble(), 0.33);
    EXPECT_DOUBLE_EQ(progress[1][0].toDouble(), 0.66);
    EXPECT_DOUBLE_EQ(progress[2][0].toDouble(), 1.0);
    EXPECT_EQ(MyThread::progressValue(), 1000);
    EXPECT_EQ(mManager->threadLastResult(), 0);
    EXPECT_EQ(mManager->threadLastReport().mean, 0.25f);
    // A null camera name reaches the computation as an empty text; the transfer table whole.
    EXPECT_EQ(gSeenCamera, "");
    EXPECT_TRUE(gSeenTransfer);
}

TEST_F(ProfilingThread, CallbacksWithoutAnActiveThreadDoNothing)
{
    QSignalSpy progress(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress);
    myThreadProgressCallback(1, 3);
    // Zero means go on: without an active run there is no abort to report.
    EXPECT_EQ(myThreadMustAbortCallback(), 0);
    // A report posted in spite of the missing thread would still be in the queue, so it gets the
    // chance to reach the spy before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(ProfilingThread, RunTableRefusals)
{
    ASSERT_TRUE(mManager->threadSetNumberOfJobs(2));
    const char* p = "/x";
    // Leaves the other pointers null or the flags false, so that each refusal below comes from the
    // index or from one of the three paths.
    auto set = [&](int index, const char* ref, const char* dev, const char* prof) {
        return mManager->threadSetProfileParams(index, ref, dev, prof, false, false, false, false, false, false,
                                                false, 0, "C", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    };
    EXPECT_FALSE(set(2, p, p, p));  // index = number of runs
    EXPECT_FALSE(set(-1, p, p, p));
    EXPECT_FALSE(set(0, nullptr, p, p));
    EXPECT_FALSE(set(0, p, nullptr, p));
    EXPECT_FALSE(set(0, p, p, nullptr));
    // Index 1 is the last of two. The null options pass, so only the three paths are shown to be
    // required.
    EXPECT_TRUE(set(1, p, p, p));
    // Zero is accepted as a number of runs and leaves no index to set, not even 0.
    ASSERT_TRUE(mManager->threadSetNumberOfJobs(0));
    EXPECT_FALSE(set(0, p, p, p));

    // Nothing to do: a done event with the last result.
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    // The table has one run, but its parameters are not set, so the thread starts and ends without
    // calling the computation.
    ASSERT_TRUE(mManager->threadSetNumberOfJobs(1));
    mManager->threadStart();
    runToEnd(done, error, aborted);
    EXPECT_EQ(gCalls, 0);
    // Whether done or error comes depends on the last result, which an earlier test may have left
    // non-zero. The test therefore asks for exactly one of the two.
    EXPECT_EQ(done.size() + error.size(), 1);
    EXPECT_TRUE(aborted.isEmpty());
}

TEST_F(ProfilingThread, WhileRunningTheTableIsRefused)
{
    gWaitForAbort = true;
    ASSERT_TRUE(setRun("Busy.icc"));
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    mManager->threadStart();
    // Waits until the thread is inside the computation. There it stays until the abort, so the
    // refusals below are checked while the run is surely going.
    while (!gStarted)
        std::this_thread::yield();
    EXPECT_TRUE(mManager->threadIsRunning());
    EXPECT_FALSE(mManager->threadSetNumberOfJobs(1));
    EXPECT_FALSE(setRun("Other.icc"));
    mManager->threadStart();  // nothing while it runs
    mManager->threadAbort();
    runToEnd(done, error, aborted);
    EXPECT_EQ(aborted.size(), 1);
    // One call shows that the second threadStart added no run.
    EXPECT_EQ(gCalls, 1);
}

TEST_F(ProfilingThread, AbortsGiveOnlyTheAbortSignal)
{
    // Right after the start (the computation, which asks for no abort, runs to its end only once
    // the abort was asked for), and in the middle of the computation.
    for (bool midRun : {false, true}) {
        gStarted = false;
        gWaitForAbort = midRun;
        // In the first pass the computation ignores the abort and returns 0 once the gate opens.
        // The outcome must still be the abort signal and not done.
        gHoldAtStart = !midRun;
        gGateOpen = false;
        gResult = 0;
        // Made anew in each pass, because the aborted run is expected to remove them.
        touch(work("Cam.cie"));
        touch(work("Cam.pix"));
        ASSERT_TRUE(setRun("Cam.icc"));
        QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
        QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
        QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
        mManager->threadStart();
        // Only the second pass can wait for gStarted: in the first the gate is still shut, and the
        // flag stays false until it opens.
        if (midRun)
            while (!gStarted)
                std::this_thread::yield();
        // The abort comes before the gate opens. The other way round, the computation could end
        // before anyone asked for an abort.
        mManager->threadAbort();
        gGateOpen = true;
        runToEnd(done, error, aborted);
        EXPECT_EQ(aborted.size(), 1) << midRun;
        EXPECT_TRUE(done.isEmpty()) << midRun;
        EXPECT_TRUE(error.isEmpty()) << midRun;
        EXPECT_FALSE(QFile::exists(work("Cam.cie"))) << midRun;
        EXPECT_FALSE(QFile::exists(work("Cam.pix"))) << midRun;
    }
    // An abort asked for while idle is forgotten at the next start.
    gWaitForAbort = false;
    gHoldAtStart = false;
    mManager->threadAbort();
    ASSERT_TRUE(setRun("Cam.icc"));
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    mManager->threadStart();
    runToEnd(done, error, aborted);
    EXPECT_EQ(done.size(), 1);
}

TEST_F(ProfilingThread, EachOutcomeCleansUpTheRunsFiles)
{
    enum Outcome { Done, Error, Abort };
    // Both spellings must lead to the same measurement files: the ending is taken off whatever its
    // case.
    for (const char* name : {"Cam.icc", "Cam.ICC"}) {
        for (Outcome outcome : {Done, Error, Abort}) {
            // The first three are named after the run. "CamData.CIE" has a fixed name and goes
            // with any profile.
            const QStringList files = {"Cam.cie", "Cam.pix", "Cam_out.cie", "CamData.CIE"};
            for (const QString& f : files)
                touch(work(f));
            // Belongs to another run. It must survive all three outcomes, so the clean-up has to
            // go by name and not by the ending.
            touch(work("Other.cie"));
            gResult = outcome == Error ? 1001 : 0;
            gWaitForAbort = outcome == Abort;
            // Still true from an earlier run. Left so, the wait below would end at once and the
            // abort could come before the computation had started.
            gStarted = false;
            ASSERT_TRUE(setRun(name));
            QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
            QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
            QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
            // Made before the start, so that what the manager logs when the run ends is caught.
            DebugCapture log;
            mManager->threadStart();
            if (outcome == Abort) {
                while (!gStarted)
                    std::this_thread::yield();
                mManager->threadAbort();
            }
            runToEnd(done, error, aborted);
            const std::string what = std::string(name) + " outcome " + std::to_string(outcome);
            EXPECT_EQ(done.size(), outcome == Done ? 1 : 0) << what;
            // Stops the test on a mismatch, because the lines below read error[0].
            ASSERT_EQ(error.size(), outcome == Error ? 1 : 0) << what;
            if (outcome == Error) {
                EXPECT_EQ(error[0][0].toInt(), 1001);
            }
            EXPECT_EQ(aborted.size(), outcome == Abort ? 1 : 0) << what;
            // An error keeps the measurement files for diagnosis and names them.
            const bool keep = outcome == Error;
            EXPECT_EQ(QFile::exists(work("Cam.cie")), keep) << what;
            EXPECT_EQ(QFile::exists(work("Cam.pix")), keep) << what;
            // Even an error keeps only the two measurement files; these two go in each outcome.
            EXPECT_FALSE(QFile::exists(work("Cam_out.cie"))) << what;
            EXPECT_FALSE(QFile::exists(work("CamData.CIE"))) << what;
            EXPECT_TRUE(QFile::exists(work("Other.cie"))) << what;
            if (keep) {
                EXPECT_TRUE(log.lines().join("\n").contains(work("Cam.cie"))) << what;
            }
        }
    }
}

TEST_F(ProfilingThread, CleanupByProfilePath)
{
    // Only the base name counts. "/some/where/Cam.icc" removes Cam's files from the working
    // folder, whatever folder the profile is in.
    for (const char* path : {"/some/where/Cam.icc", "Cam.ICC", "Cam.dcp", "Cam.icm"}) {
        for (const char* f : {"Cam.cie", "Cam.pix", "Cam_out.cie", "CamData.CIE"})
            touch(work(f));
        mManager->cleanup(QString::fromLatin1(path));
        for (const char* f : {"Cam.cie", "Cam.pix", "Cam_out.cie", "CamData.CIE"})
            EXPECT_FALSE(QFile::exists(work(f))) << path << " " << f;
    }
    // An empty path names no measurement file: only "CamData.CIE" goes.
    for (const char* f : {".cie", ".pix", "_out.cie", "CamData.CIE"})
        touch(work(f));
    mManager->cleanup(QString());
    EXPECT_TRUE(QFile::exists(work(".cie")));
    EXPECT_TRUE(QFile::exists(work(".pix")));
    EXPECT_TRUE(QFile::exists(work("_out.cie")));
    EXPECT_FALSE(QFile::exists(work("CamData.CIE")));
}

TEST_F(ProfilingThread, UnknownEventOnlyLogs)
{
    QSignalSpy progress(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress);
    QSignalSpy done(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(mManager, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted);
    touch(work("CamData.CIE"));
    DebugCapture log;
    QEvent unknown(QEvent::Type(1004));
    // sendEvent delivers at once and in this thread, so nothing has to be waited for. It does not
    // take ownership either, so the events may live on the stack.
    QCoreApplication::sendEvent(mManager, &unknown);
    MyTextEvent text(QStringLiteral("/x/Cam.icc"));
    QCoreApplication::sendEvent(mManager, &text);
    // One line for the two events together. Neither gives a signal, and "CamData.CIE", which a
    // clean-up removes whatever the path, is still there.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().value(0).contains("unknown custom event."));
    EXPECT_TRUE(progress.isEmpty() && done.isEmpty() && error.isEmpty() && aborted.isEmpty());
    EXPECT_TRUE(QFile::exists(work("CamData.CIE")));
}

TEST_F(ProfilingThread, OneManagerForTheProcess)
{
    // The interface and the class must hand out the same object, or code that connects through the
    // interface would listen to a manager other than the one that runs.
    EXPECT_EQ(vx_ProfilingThreadMgrIF::instance(), mManager);
    EXPECT_EQ(vx_ProfilingThreadMgr::instance(), mManager);
}
