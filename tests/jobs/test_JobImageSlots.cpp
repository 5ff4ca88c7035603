// The image slots of a job: background loads through a worker the test holds and releases (the
// order of starts, cancels, retries and signals; target switches and resets during a load), the
// real worker on TIFFs and chart texts the test writes (Capture One checks, what a chart image
// sets), and jobs destroyed in the middle of their loads.
#include <gtest/gtest.h>

#include "ChartText.h"
#include "DngTestWriter.h"
#include "ImageTestFiles.h"
#include "JobsTestSupport.h"
#include "qmrk_ColorCurve.h"
#include "vx_Job.h"
#include "vx_FileName.h"
#include "vx_LoadImageWorker.h"
#include "vx_wait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A worker that starts its load only when the test releases it (or, unless it holds through a
// cancel, when it is cancelled), and then loads for real.
class HeldWorker : public vx_LoadImageWorker
{
    Q_OBJECT

public:
    // Passes its arguments on to the real worker and keeps the path for the tests to compare. The
    // counter is shared by pointer because it may be needed after both the worker and the job are
    // gone.
    HeldWorker(Image& target, const QString& path, const QString& tempPath, bool autoExposure, int columns, int rows,
               bool holdThroughCancel, std::shared_ptr<std::atomic<int>> loadsDone)
        : vx_LoadImageWorker(target, path, tempPath, autoExposure, columns, rows), path(path),
          holdThroughCancel(holdThroughCancel), loadsDone(std::move(loadsDone))
    {
    }
    // May be called before the worker's thread has reached the gate: the semaphore keeps the
    // permit until loadImage asks for it.
    void release() { gate.release(); }
    const QString path;

public slots:
    // Found by name before the base's slot: the job connects the thread's start by name.
    void loadImage()
    {
        // Waits in steps of 5 ms so that a cancel is noticed between them. With holdThroughCancel
        // only a release ends the loop, which lets a test keep a cancelled worker running as long
        // as it likes.
        while (!gate.tryAcquire(1, 5) && (holdThroughCancel || !isCancelRequested())) {
        }
        const std::shared_ptr<std::atomic<int>> done = loadsDone; // this worker may be freed by then
        // The base's load runs even if a cancel ended the wait, so the result of a cancelled load
        // comes from the real code and not from this class.
        vx_LoadImageWorker::loadImage();
        ++*done;
    }

private:
    // Starts without permits, so each worker waits until it is released or its cancel is seen.
    QSemaphore gate;
    const bool holdThroughCancel;
    // Counted on the worker's thread once its load has sent its results (the job may be gone).
    const std::shared_ptr<std::atomic<int>> loadsDone;
};

// A job whose workers are held, with the slots' inner state visible.
class SlotJob : public vx_Job
{
public:
    // With held false the factory is left as it was, and the real worker runs behind the same log
    // and accessors. The temporary path is the test sandbox in both cases.
    SlotJob(const QString& filmCurves = QString(), bool held = true)
        : vx_Job(filmCurves, QString::fromStdString(vxTestSandbox()))
    {
        if (held)
            setWorkerFactory([this](Image& target, const QString& path, const QString& temp, bool autoExposure,
                                    int columns, int rows) {
                // The value of holdThroughCancel is read at this moment, so a test must set it
                // before it gives the job a path. The raw pointer in the list does not own the
                // worker; the job gets it as the return value.
                auto* w = new HeldWorker(target, path, temp, autoExposure, columns, rows, holdThroughCancel, loadsDone);
                workers.push_back(w);
                log << "create " + QFileInfo(path).fileName();
                return w;
            });
        // Signals become short log entries: "loading 1" at the start, "loading 0" at the end,
        // "loaded 1" or "loaded 0" for the result. The tests compare these strings, so the format
        // is fixed.
        connect(this, &vx_JobIF::chartImageLoading, [this](bool on) { log << QString("loading %1").arg(on); });
        connect(this, &vx_JobIF::chartImageLoaded, [this](bool ok, const QString& m) {
            log << QString("loaded %1 %2").arg(ok).arg(m).trimmed();
        });
        // Connected after the base constructor has run. Slots are called in order of connection,
        // so "retry" is logged after what the job itself did on that timeout; the first test below
        // relies on this.
        connect(&mChartRetryTimer, &QTimer::timeout, [this] { log << "retry"; });
    }
    // Lets a plain TIFF pass as a raw shot when raw is set; otherwise the job's own answer counts.
    bool isRawImages() const override { return raw ? true : vx_Job::isRawImages(); }
    bool retrying() const { return mChartRetryTimer.isActive(); }
    bool dcpOutput() const { return mIsDcpOutput; }
    bool hasGammaLut() const { return !mGammaLut.isEmpty(); }
    // Width 0 is how the tests recognise a target without an image.
    int chartWidth(int target) const { return int(mChartImages[target].rawChartImage().width()); }
    // The job has its own mutex for this worker pointer, so it is read under that lock. A null
    // pointer means that no load is running in the slot.
    bool c1Idle() { QMutexLocker lock(&mC1TifMutex); return !mC1TifWorker; }
    bool whiteIdle() { QMutexLocker lock(&mWhiteMutex); return !mWhiteWorker; }
    int whiteWidth(int target) const { return int(mWhiteImages[target].rawChartImage().width()); }

    bool raw = false;
    // Workers made from now on wait for their release even when cancelled.
    bool holdThroughCancel = false;
    // Workers in order of creation: alive until their load has finished.
    std::vector<HeldWorker*> workers;
    // Loads of held workers that have run to their end.
    std::shared_ptr<std::atomic<int>> loadsDone = std::make_shared<std::atomic<int>>(0);
    // One list for creations, signals and retries, so a test can check their order among each
    // other and not just their number.
    QStringList log;
};

// A null pointer or false leaves the tag out of the file altogether, which is not the same as an
// empty value.
struct Camera
{
    const char* make = nullptr;
    const char* model = nullptr;
    bool transferFunction = false;
};

// An 8-bit RGB TIFF of the given size, with camera names and a transfer function when asked.
QString shotTiff(const std::string& name, uint32_t width, uint32_t height, Camera camera = {})
{
    // A straight ramp over 16 bits with one entry for each 8-bit value: 0 gives 0 and 255 gives
    // 255 * 257 = 65535. Being static, the table needs no capture and lasts as long as the writer
    // may use it.
    static std::vector<uint16_t> curve = [] {
        std::vector<uint16_t> c(256);
        for (int i = 0; i < 256; ++i)
            c[size_t(i)] = uint16_t(i * 257);
        return c;
    }();
    TiffSpec s;
    s.width = width;
    s.height = height;
    // The camera is captured by value, so the function does not depend on the parameter when the
    // writer calls it.
    s.extraTags = [camera](TIFF* t) {
        if (camera.make)
            TIFFSetField(t, TIFFTAG_MAKE, camera.make);
        if (camera.model)
            TIFFSetField(t, TIFFTAG_MODEL, camera.model);
        if (camera.transferFunction)
            TIFFSetField(t, TIFFTAG_TRANSFERFUNCTION, curve.data(), curve.data(), curve.data());
    };
    return writeTiff(name, s);
}

// Has no transfer function, so it suits chart shots; a Capture One TIFF with these values is
// turned down with code 2.
const Camera kCanon = {"Canon", "Canon EOS 5D"};

// 2 rows by 3 columns give the 6 patches, the same number as in the chart text written further
// down.
vx_targetInfo* chartTarget(const QString& name)
{
    vx_targetInfo* t = makeTarget(name);
    t->mRows = 2;
    t->mColumns = 3;
    t->mPatches = 6;
    return t;
}

// Loads path into the chart slot of a job with the real worker; the chartImageLoaded arguments.
QList<QVariant> loadChart(vx_Job& job, const QString& path)
{
    // The spy must exist before the path is set, or a quick result could be missed. When nothing
    // arrives in time the list is empty, and callers read value(0) from it, which then turns into
    // false instead of failing on an index.
    QSignalSpy loaded(&job, &vx_JobIF::chartImageLoaded);
    job.setChartImageFilePath(path);
    if (!loaded.wait(kVxWaitMs))
        return {};
    return loaded.takeFirst();
}

} // namespace

// The old worker ignores its cancel until released, which stretches the time in which two loads
// could overlap. The test shows that the second does not start before the first has ended, and
// that the retry timer bridges the gap.
TEST(ImageSlotsHeld, NewPathWhileLoadingCancelsAndStartsOnTheFirstRetryAfterFinished)
{
    const QString a = shotTiff("slot-a.tif", 8, 8), b = shotTiff("slot-b.tif", 12, 8);
    SlotJob job;
    // Must come before the first path, since a worker takes this setting when it is made.
    job.holdThroughCancel = true;
    QSignalSpy loading(&job, &vx_JobIF::chartImageLoading);
    job.setChartImageFilePath(a);
    ASSERT_EQ(job.workers.size(), 1u);
    ASSERT_EQ(loading.size(), 1);
    EXPECT_TRUE(loading[0][0].toBool());

    job.setChartImageFilePath(b);
    EXPECT_TRUE(job.workers[0]->isCancelRequested());
    EXPECT_TRUE(job.retrying());
    // The retry comes again and again while the old worker has not finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.count("retry") >= 2; }, kVxWaitMs));
    // At least two retries have passed and there is still one worker: the cancelled one blocks the
    // slot until its thread is done.
    EXPECT_EQ(job.workers.size(), 1u);
    EXPECT_TRUE(job.retrying());

    // Only now can the first load end. It reports "loaded 0" because it was cancelled, although
    // its file is readable.
    job.workers[0]->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.workers.size() == 2; }, kVxWaitMs));
    EXPECT_EQ(job.workers[1]->path, b);
    job.workers[1]->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.count("loading 0") == 2; }, kVxWaitMs));

    // How many retries pass depends on timing, so they are taken out before the rest of the order
    // is compared.
    QStringList order = job.log;
    order.removeAll("retry");
    EXPECT_EQ(order, QStringList({"create slot-a.tif", "loading 1", "loaded 0", "loading 0", "create slot-b.tif",
                                  "loading 1", "loaded 1", "loading 0"}))
        << job.log.join(", ").toStdString();
    // The new load starts on the first retry after the old one finished, and only then says so.
    const int finished = job.log.indexOf("loading 0");
    // Creation and "loading 1" come before "retry" because the job handles the timeout ahead of
    // the log. A single "retry" after them means that the very first one after the end started the
    // new load.
    EXPECT_EQ(job.log.mid(finished + 1, 3), QStringList({"create slot-b.tif", "loading 1", "retry"}))
        << job.log.join(", ").toStdString();
    // The files differ in width, 8 for the first and 12 for the second, so this proves which one
    // was delivered.
    EXPECT_EQ(job.chartWidth(0), 12);
    EXPECT_EQ(job.chartImageFilePath(-1), b);
}

// Both slots are filled first, so that the empty paths have something to remove or to leave.
TEST(ImageSlotsHeld, EmptyPathsStartNothing)
{
    const QString a = shotTiff("empty-a.tif", 8, 8);
    SlotJob job;
    job.setChartImageFilePath(a);
    job.setWhiteImageFilePath(a);
    ASSERT_EQ(job.workers.size(), 2u);
    QSignalSpy white(&job, &vx_JobIF::chartWhiteLoaded);
    job.workers[0]->release();
    job.workers[1]->release();
    ASSERT_TRUE(white.wait(kVxWaitMs));
    // Both slots have to be idle before the empty paths are set; during a load the same call would
    // cancel it, which is another case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.contains("loading 0") && job.whiteIdle(); }, kVxWaitMs));
    ASSERT_EQ(job.chartWidth(0), 8);
    ASSERT_EQ(job.whiteWidth(0), 8);

    QSignalSpy c1(&job, &vx_JobIF::chartC1TifProgress);
    QSignalSpy whiteProgress(&job, &vx_JobIF::chartWhiteProgress);
    // The log is not empty by now, so later checks compare with this length.
    const int logged = job.log.size();
    job.setChartImageFilePath("");
    job.setChartC1TifFilePath("");
    job.setWhiteImageFilePath("");
    // A load would show in the log, a new worker or a progress signal.
    EXPECT_TRUE(vxNothingHappens([&] {
        return job.workers.size() != 2u || job.log.size() != logged || c1.size() + whiteProgress.size() > 0;
    }));
    EXPECT_EQ(job.workers.size(), 2u);
    EXPECT_EQ(job.log.size(), logged);
    EXPECT_EQ(c1.size() + whiteProgress.size(), 0);
    EXPECT_EQ(job.chartWidth(0), 0) << "the chart image goes with its path";
    EXPECT_EQ(job.whiteWidth(0), 8) << "the white image stays";
}

// The target is switched while both loads are held, so they end with another target selected. The
// results still belong to target 0, where they began. The second part ends a load early in three
// ways, and nothing may be delivered at all.
TEST(ImageSlotsHeld, ALoadDeliversOnlyIntoTheTargetItStartedFor)
{
    const QString a = shotTiff("switch-a.tif", 8, 8);
    {
        SlotJob job;
        job.setChartImageFilePath(a);
        job.setWhiteImageFilePath(a);
        job.selectTarget(1);
        for (HeldWorker* w : job.workers)
            w->release();
        // Creating the spy after the release loses nothing: results from the worker's thread reach
        // the job only when events are processed, which first happens in the wait.
        QSignalSpy white(&job, &vx_JobIF::chartWhiteLoaded);
        ASSERT_TRUE(white.wait(kVxWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.contains("loaded 1"); }, kVxWaitMs));
        EXPECT_EQ(job.chartWidth(1), 0);
        EXPECT_EQ(job.whiteWidth(1), 0);
        EXPECT_EQ(job.chartWidth(0), 8);
        EXPECT_EQ(job.whiteWidth(0), 8);
    }
    struct Case
    {
        const char* what;
        // Runs while the load is held, after the path was set and before the release.
        std::function<void(SlotJob&)> during;
    } cases[] = {
        {"reset", [](SlotJob& job) { job.resetRuntime(); }},
        {"path cleared", [](SlotJob& job) { job.setChartImageFilePath(""); }},
        {"cancelled", [](SlotJob& job) { job.cancelChartImageLoading(); }},
    };
    for (const Case& c : cases) {
        SlotJob job;
        job.setChartImageFilePath(a);
        c.during(job);
        EXPECT_TRUE(job.workers[0]->isCancelRequested()) << c.what;
        job.workers[0]->release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.contains("loading 0"); }, kVxWaitMs)) << c.what;
        EXPECT_TRUE(job.log.contains("loaded 0")) << c.what;
        EXPECT_EQ(job.chartWidth(0), 0) << c.what;
        // None of the three ways starts another load; the worker of the first path remains the
        // only one.
        EXPECT_EQ(job.workers.size(), 1u) << c.what;
    }
}

// Calling clear during a load must neither cancel nor spoil it: the result is "loaded 1" with the
// full width of 8.
TEST(ImageSlotsHeld, ClearTouchesTheBufferOnlyWhileIdle)
{
    const QString a = shotTiff("clear-a.tif", 8, 8);
    SlotJob job;
    job.setChartImageFilePath(a);
    job.clearChartImageLoading();  // a load runs: the worker's buffer is left alone
    job.clearChartC1TifLoading();
    job.clearChartWhiteLoading();
    job.workers[0]->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.log.contains("loading 0"); }, kVxWaitMs));
    EXPECT_TRUE(job.log.contains("loaded 1"));
    EXPECT_EQ(job.chartWidth(0), 8);
    // The same call on an idle slot. The target keeps its image all the same, so what is cleared
    // here is not the image already delivered.
    job.clearChartImageLoading();
    EXPECT_EQ(job.chartWidth(0), 8);
}

// The file is checked against the chart image already loaded: readable, transfer function, camera,
// then proportions, with codes 1 to 4 and 0 for accepted. The camera comparison ignores case.
TEST(ImageSlots, CaptureOneTiffCodes)
{
    // The odd size puts a TIFF of 1 x 1 exactly on the limit: 201 * 1 and 199 * 1 differ by 2, and
    // 0.005 * (201 + 199) is 2 as well, so the limit itself is accepted. At 2 x 1 the products are
    // 201 and 398, a difference of 197 against a limit of 2.995.
    const QString chart = shotTiff("c1-chart.tif", 201, 199, kCanon);
    struct Case
    {
        const char* what;
        QString path;
        int code;
    } cases[] = {
        {"not read", sandboxPath("c1-missing.tif"), 1},
        {"no transfer function", shotTiff("c1-plain.tif", 1, 1, kCanon), 2},
        {"another camera", shotTiff("c1-nikon.tif", 1, 1, {"NIKON CORPORATION", "NIKON D800", true}), 3},
        {"same camera in other case; cross products 201 and 199 differ by exactly 0.005 (a + b)",
         shotTiff("c1-case.tif", 1, 1, {"CANON", "CANON EOS 5D", true}), 0},
        {"cross products 201 and 398", shotTiff("c1-wide.tif", 2, 1, {"Canon", "Canon EOS 5D", true}), 4},
    };
    // One job serves all cases. The last one follows the accepted TIFF, so its width of 0 also
    // shows that a refused file does not leave the earlier image in place.
    SlotJob job("", false);
    // The chart has to be there first, as camera and proportions are compared with it.
    ASSERT_EQ(loadChart(job, chart).value(0).toBool(), true);
    for (const Case& c : cases) {
        QSignalSpy progress(&job, &vx_JobIF::chartC1TifProgress);
        QSignalSpy loaded(&job, &vx_JobIF::chartC1TifLoaded);
        job.setChartC1TifFilePath(c.path);
        ASSERT_TRUE(loaded.wait(kVxWaitMs)) << c.what;
        EXPECT_EQ(loaded[0][0].toInt(), c.code) << c.what;
        EXPECT_EQ(job.rawChartC1Tif()->width(), c.code == 0 ? 1u : 0u) << c.what;
        // The loaded signal can arrive before the worker is gone. Without this wait the last
        // progress value might still be missing, and the next path would meet a slot that is busy.
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.c1Idle(); }, kVxWaitMs)) << c.what;
        EXPECT_EQ(progress.last()[0].toDouble(), 1.0) << c.what;
        EXPECT_EQ(progress.first()[0].toDouble(), 0.0) << c.what;
    }
}

// A chart text can stand in for a chart image, and its DESCRIPTOR decides whether a DNG profile is
// made. The second case has the words in small letters and does not count, so the match is
// case-sensitive.
TEST(ImageSlots, ChartTextForDngProfiles)
{
    struct Case
    {
        const char* what;
        std::string header;
        bool dcp;
    } cases[] = {
        {"DCP Profile in the DESCRIPTOR", "DESCRIPTOR \"vexa DCP Profile chart\"\n", true},
        {"another DESCRIPTOR", "DESCRIPTOR \"dcp profile\"\n", false},
        {"no DESCRIPTOR", "", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdString(vxWriteSandboxFile("chart.txt", chartText(numberedPatches(6), c.header)));
        SlotJob job("", false);
        job.mTargets.setTargetInfo(chartTarget("Chart "));
        // Set to the opposite of what is expected, so the check below passes only if the load
        // changes the extension.
        job.setProfileExtension(c.dcp ? "icc" : "dcp");
        const QList<QVariant> loaded = loadChart(job, text);
        ASSERT_EQ(loaded.value(0).toBool(), true) << c.what;
        EXPECT_TRUE(loaded.value(1).toString().isEmpty()) << c.what;
        EXPECT_EQ(job.isChartImageFileTxtForDCP(), c.dcp) << c.what;
        EXPECT_EQ(job.dcpOutput(), c.dcp) << c.what;
        EXPECT_EQ(job.profileExtension(), c.dcp ? "dcp" : "icc") << c.what;
        // The target's name ends in a space, which the profile name drops. A text names no camera,
        // so nothing stands before it.
        EXPECT_EQ(job.profileName(), "Chart") << c.what;
        EXPECT_TRUE(job.profilePrefix().isEmpty()) << c.what;
        EXPECT_GT(job.chartWidth(0), 0) << c.what;
    }
}

// Checks the name built from camera and target. The model already begins with the make, which is
// therefore not repeated, and a job name takes the place of the target's. A film-curve job removes
// the spaces and joins with a hyphen: "CanonEOS5D-Chart".
TEST(ImageSlots, DefaultProfileNameAndFilmCurve)
{
    const QString shot = shotTiff("canon.tif", 16, 12, kCanon);
    const QString curves = QString::fromStdString(vxTestSandbox()) + "/film-curves";
    struct Case
    {
        const char* what;
        // Switches on both conditions below, raw images and Capture One output.
        bool filmCurveJob;
        const char* jobName;
        const char* curveFile;
        const char* presetName;
        const char* name;
        const char* prefix;
        // Text sent along with a successful load. In a film-curve job it is the camera's short
        // name if no curve was found for it, and empty otherwise.
        const char* message;
    } cases[] = {
        {"ICC job", false, "", nullptr, "", "Canon EOS 5D Chart", "", ""},
        {"ICC job with a job name", false, "Museum", nullptr, "", "Canon EOS 5D Museum", "", ""},
        {"film-curve job without curve", true, "", nullptr, "", "CanonEOS5D-Chart", "CanonEOS5D-", "CanonEOS5D"},
        {"film-curve job with curve", true, "", "canoneos5d.xml", "", "CanonEOS5D-Chart", "CanonEOS5D-", ""},
        {"a name given stays", true, "", nullptr, "Given", "Given", "given-", "CanonEOS5D"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the curve saved for one would be found by the next.
        QDir(curves).removeRecursively();
        QDir().mkpath(curves);
        // The file name is the camera's short name in small letters, while the job works with
        // "CanonEOS5D". The curve must be on disk before the load, which is when the job looks for
        // it.
        if (c.curveFile) {
            qmrk_ColorCurve curve;
            curve.setType("n");
            curve.setRanges(0, 100, 0, 100, 0);
            curve.addPoint(0, 0, 0);
            curve.addPoint(50, 60, 0);
            curve.addPoint(100, 100, 0);
            ASSERT_TRUE(curve.save(curves + "/" + c.curveFile));
        }
        SlotJob job(curves, false);
        job.mTargets.setTargetInfo(chartTarget("Chart "));
        job.raw = c.filmCurveJob;
        job.setC1InsteadOfDCP(c.filmCurveJob);
        job.setHumandReadableJobName(c.jobName);
        job.setProfileName(c.presetName);
        // Tests the first character, so the prefix is preset only together with a name. The last
        // case shows that both then stay as given.
        job.setProfilePrefix(*c.presetName ? "given-" : "");
        // Preset to the other kind, so that "icc" after the load is the job's doing.
        job.setProfileExtension("dcp");
        const QList<QVariant> loaded = loadChart(job, shot);
        ASSERT_EQ(loaded.value(0).toBool(), true) << c.what;
        EXPECT_EQ(loaded.value(1).toString(), c.message) << c.what;
        EXPECT_EQ(job.profileName(), c.name) << c.what;
        EXPECT_EQ(job.profilePrefix(), c.prefix) << c.what;
        EXPECT_EQ(job.profileExtension(), "icc") << c.what;
        EXPECT_FALSE(job.dcpOutput()) << c.what;
        EXPECT_EQ(job.hasGammaLut(), c.curveFile != nullptr) << c.what;
    }
}

// A shot that does not load changes nothing: the target keeps the chart image, path and grid
// it had, and the signal carries the reader's reason; a first shot that fails leaves the target
// as empty as it was.
TEST(ImageSlots, AShotThatFailsGivesTheTargetItsChartBack)
{
    // 16 x 12 pixels of three bytes are 576 bytes of image data alone. The first 300 bytes of the
    // file can therefore not hold the picture, but keep the start that marks a TIFF.
    const QString good = shotTiff("good-shot.tif", 16, 12);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QString cut = vxWriteFile(sandboxPath("cut-shot.tif"), goodFile.readAll().left(300));
    const QString junk = vxWriteFile(sandboxPath("junk-shot.tif"), QByteArray(500, 'j'));

    SlotJob job(QString(), false);
    job.mTargets.setTargetInfo(chartTarget("Chart"));
    // The failing shot comes first while the target is still empty, so path and width must be
    // empty afterwards. The same file is used again below, when there is a chart to keep.
    const QList<QVariant> first = loadChart(job, cut);
    ASSERT_EQ(first.size(), 2);
    EXPECT_FALSE(first[0].toBool());
    EXPECT_EQ(first[1].toString(), ImageLoadError::kTruncated);
    EXPECT_EQ(job.chartImageFilePath(-1), "");
    EXPECT_EQ(job.chartWidth(0), 0);

    ASSERT_EQ(loadChart(job, good).value(0).toBool(), true);
    PatchGrid* grid = job.patchGrid();
    grid->setPos(0, QPoint(3, 4));
    // Read back from the grid instead of using the point passed in, so the later comparison holds
    // even if the grid adjusts what it is given.
    const QPoint placed = grid->pos(0);
    const struct
    {
        QString path;
        const char* reason;
    } failures[] = {{cut, ImageLoadError::kTruncated}, {junk, ImageLoadError::kNotTiff}};
    for (const auto& f : failures) {
        const QList<QVariant> loaded = loadChart(job, f.path);
        ASSERT_EQ(loaded.size(), 2) << f.reason;
        EXPECT_FALSE(loaded[0].toBool()) << f.reason;
        EXPECT_EQ(loaded[1].toString(), f.reason);
        EXPECT_EQ(job.chartImageFilePath(-1), good) << f.reason;
        EXPECT_EQ(job.chartWidth(0), 16) << f.reason;
        // The grid is asked for anew after each load, because the pointer from before might not be
        // the one in use now.
        EXPECT_EQ(job.patchGrid()->pos(0), placed) << f.reason;
    }
}

// Two names come from a raw file: the camera name from make and model, and the unique name from
// its own tag. The first row has a unique name that the job extends, the second keeps its capitals
// while the camera name changes them, and the third has an empty tag, so the camera name takes its
// place.
TEST(ImageSlots, RawShotNamesItsCameraForADngProfile)
{
    struct Case
    {
        const char* make;
        const char* model;
        const char* unique;
        const char* camera;
        const char* uniqueName;
    } cases[] = {
        {"Quellmarke", "Q1", "Hasselblad H4D", "Quellmarke Q1", "Hasselblad H4D-50"},
        {"SONY", "ILCE-7", "SONY ILCE-7", "Sony ILCE-7", "SONY ILCE-7"},
        {"SONY", "ILCE-7", "", "Sony ILCE-7", "Sony ILCE-7"},
    };
    for (const Case& c : cases) {
        DngSpec spec;
        spec.make = c.make;
        spec.model = c.model;
        spec.uniqueCameraModel = c.unique;
        const QByteArray dng = makeDng(spec);
        const QString path = QString::fromStdString(vxWriteSandboxFile("shot.dng", dng.toStdString()));
        SlotJob job("", false);
        job.mTargets.setTargetInfo(chartTarget("Chart"));
        ASSERT_EQ(loadChart(job, path).value(0).toBool(), true) << c.unique;
        // The override is off in this job, so this is the job's own judgement of the file.
        ASSERT_TRUE(job.isRawImages());
        EXPECT_TRUE(job.dcpOutput()) << c.unique;
        EXPECT_EQ(job.profileExtension(), "dcp") << c.unique;
        EXPECT_EQ(job.cameraName().toStdString(), c.camera) << c.unique;
        EXPECT_EQ(job.cameraUniqueName().toStdString(), c.uniqueName) << c.unique;
        EXPECT_EQ(job.profileName().toStdString(), std::string(c.camera) + " Chart") << c.unique;
    }
}

// The tab in the model and the slash in the target's name both become underscores. The leading dot
// of the model may stay, because the make is put in front of it and the name does not begin with a
// dot.
TEST(ImageSlots, ProfileNamesFromTypedTextAreSafe)
{
    const QString shot = shotTiff("safe.tif", 8, 8, {"Canon", ".EOS\t5D"});
    SlotJob job("", false);
    job.mTargets.setTargetInfo(chartTarget("A/B"));
    ASSERT_EQ(loadChart(job, shot).value(0).toBool(), true);
    EXPECT_EQ(job.cameraName(), "Canon .EOS_5D");
    EXPECT_EQ(job.profileName(), "Canon .EOS_5D A_B");
    // Checked together with the suffix, since that is the name a profile file would carry.
    EXPECT_TRUE(vx_isSafeFileName(job.profileName() + ".icc"));
}

// Unlike the path setter, which loads in the background and answers with a signal, loadShading
// gives its status as the return value. Without a path it has nothing to load and must not report
// success.
TEST(ImageSlots, ShadingLoadsTheWhiteImageAtOnce)
{
    SlotJob job("", false);
    EXPECT_NE(job.loadShading(), Image::eLoaded) << "no path";
    const QString white = shotTiff("white.tif", 10, 6);
    QSignalSpy loaded(&job, &vx_JobIF::chartWhiteLoaded);
    job.setWhiteImageFilePath(white);
    ASSERT_TRUE(loaded.wait(kVxWaitMs));
    EXPECT_EQ(job.loadShading(), Image::eLoaded);
    EXPECT_EQ(job.whiteWidth(0), 10);
    EXPECT_FALSE(job.rawWhiteImage() == nullptr);
}

// Jobs that go away in the middle of their loads wait for the workers' threads; nothing the
// workers send arrives afterwards.
TEST(ImageSlotsTeardown, HeldWorkers)
{
    const QString a = shotTiff("gone-a.tif", 8, 8);
    // Covers a job that goes with no load released, with one under way or done, and with all three
    // finished.
    for (int released : {0, 1, 3}) {
        // Lives longer than the job and serves as context for the connections, so a late signal
        // would still be counted.
        QObject receiver;
        int arrived = 0;
        // Each pointer turns null when its worker is deleted, so the check at the end can ask
        // about workers without touching freed memory.
        QList<QPointer<QObject>> workers;
        {
            // These workers give way to a cancel, and the unreleased ones depend on it: the job
            // has to cancel them when it goes, or its wait for their threads would not end.
            auto job = std::make_unique<SlotJob>();
            for (auto sig : {&vx_JobIF::chartImageLoading, &vx_JobIF::chartWhiteLoaded})
                QObject::connect(job.get(), sig, &receiver, [&arrived] { ++arrived; });
            // Connected apart from the two above because this signal carries an int code, and the
            // list in the loop needs signals of one type.
            QObject::connect(job.get(), &vx_JobIF::chartC1TifLoaded, &receiver, [&arrived] { ++arrived; });
            job->setChartImageFilePath(a);
            job->setWhiteImageFilePath(a);
            job->setChartC1TifFilePath(a);
            ASSERT_EQ(job->workers.size(), 3u);
            for (HeldWorker* w : job->workers)
                workers << QPointer<QObject>(w);
            for (int i = 0; i < released; ++i)
                job->workers[size_t(i)]->release();
            if (released == 3) {
                // All three loads end and send their results, which wait undelivered (no events
                // are processed here) when the job goes.
                std::shared_ptr<std::atomic<int>> done = job->loadsDone;
                QElapsedTimer waited;
                waited.start();
                while (*done < 3 && waited.elapsed() < kVxWaitMs)
                    QThread::msleep(1);
                ASSERT_EQ(*done, 3);
            }
        }
        // Not zero, since the chart slot announces its start at once. Only signals after this
        // point count as late.
        const int atDestruction = arrived;
        EXPECT_TRUE(vxNothingHappens([&] { return arrived != atDestruction; })) << released;
        for (const QPointer<QObject>& w : workers)
            EXPECT_TRUE(w.isNull()) << released;
    }
}

// A FIFO dropped as a chart image, Capture One TIFF or white image (or named by -chartImage)
// blocked the load's first read for ever, and the job waited for that load when it went.
TEST(ImageSlots, AFifoFailsAtOnceInEverySlot)
{
    const QString fifo = vxMakeFifo(sandboxPath("slot-fifo.tif"));
    ASSERT_FALSE(fifo.isEmpty());
    // Real workers are used, because a held one would wait for its release and hide how long the
    // read itself takes.
    SlotJob job("", false);
    QSignalSpy chart(&job, &vx_JobIF::chartImageLoaded);
    QSignalSpy c1(&job, &vx_JobIF::chartC1TifLoaded);
    QSignalSpy white(&job, &vx_JobIF::chartWhiteLoaded);
    job.setChartImageFilePath(fifo);
    job.setChartC1TifFilePath(fifo);
    job.setWhiteImageFilePath(fifo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.size() && c1.size() && white.size(); }, kVxWaitMs));
    EXPECT_FALSE(chart[0][0].toBool());
    EXPECT_EQ(c1[0][0].toInt(), 1) << "not read";
    EXPECT_FALSE(white[0][0].toBool());
    // The same refusal without a job or worker around it, asked of the image directly.
    Image shading;
    EXPECT_EQ(shading.loadImage(fifo, false), Image::eCannotRead);
}

TEST(ImageSlotsTeardown, RealWorkers)
{
    TiffSpec s;
    s.width = 1200;
    s.height = 900;
    s.bps = 16;
    const QString big = writeTiff("gone-big.tif", s);
    for (int round = 0; round < 6; ++round) {
        QObject receiver;
        int arrived = 0;
        {
            SlotJob job("", false);
            QObject::connect(&job, &vx_JobIF::chartImageProgress, &receiver, [&arrived] { ++arrived; });
            QObject::connect(&job, &vx_JobIF::chartWhiteProgress, &receiver, [&arrived] { ++arrived; });
            job.setChartImageFilePath(big);
            job.setWhiteImageFilePath(big);
            job.setChartC1TifFilePath(big);
            // Even rounds drop the job right after the start. Odd rounds first wait for more than
            // 1, 3 or 5 progress signals, so the job goes at a later point of the load each time.
            if (round % 2) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return arrived > round; }, kVxWaitMs));
            }
        }
        // Taken once the job is gone; any progress that arrives after it would have come from a
        // worker that outlived its job.
        const int atDestruction = arrived;
        EXPECT_TRUE(vxNothingHappens([&] { return arrived != atDestruction; })) << round;
    }
}

#include "test_JobImageSlots.moc"
