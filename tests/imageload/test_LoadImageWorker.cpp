// The background loader on its own QThread: progress, success and finished as the job sees them
// (queued to this thread), chart texts and chart profiles, cancellation, and owners that go away
// in the middle of a load.
#include "ChartText.h"
#include "DngTestWriter.h"
#include "Image.h"
#include "ImageTestFiles.h"
#include "vx_LoadImageWorker.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>

namespace {

QString workFolder()
{
    const QString dir = sandboxPath("work");
    QDir().mkpath(dir);
    return dir;
}

struct WorkerRun
{
    std::vector<double> progress;
    std::vector<bool> success;
    int finished = 0;
    std::string reason;  // the worker's failureReason once it has finished
};

// Starts one worker per target and path on threads of their own and waits for all to finish.
// onProgress, when given, sees every report on the worker's thread.
std::vector<WorkerRun> runWorkers(const std::vector<std::pair<Image*, QString>>& loads, bool cancelFirst = false,
                                  std::function<void(vx_LoadImageWorker*, double)> onProgress = nullptr)
{
    const int columns = 6, rows = 4;
    std::vector<WorkerRun> runs(loads.size());
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<std::unique_ptr<vx_LoadImageWorker>> workers;
    QObject receiver;
    int open = int(loads.size());
    for (size_t i = 0; i < loads.size(); ++i) {
        threads.push_back(std::make_unique<QThread>());
        workers.push_back(std::make_unique<vx_LoadImageWorker>(*loads[i].first, loads[i].second, workFolder(),
                                                               false, columns, rows));
        vx_LoadImageWorker* w = workers.back().get();
        w->moveToThread(threads.back().get());
        WorkerRun& run = runs[i];
        QObject::connect(threads.back().get(), &QThread::started, w, &vx_LoadImageWorker::loadImage);
        QObject::connect(w, &vx_LoadImageWorker::progress, &receiver, [&run](double v) { run.progress.push_back(v); });
        QObject::connect(w, &vx_LoadImageWorker::success, &receiver, [&run](bool ok) { run.success.push_back(ok); });
        QObject::connect(w, &vx_LoadImageWorker::finished, &receiver, [&run, &open] {
            ++run.finished;
            --open;
        });
        if (onProgress)
            QObject::connect(w, &vx_LoadImageWorker::progress, w, [w, onProgress](double v) { onProgress(w, v); },
                             Qt::DirectConnection);
        if (cancelFirst)
            w->requestCancel();
    }
    for (auto& t : threads)
        t->start(QThread::LowPriority);
    EXPECT_TRUE(QTest::qWaitFor([&open] { return open == 0; }, kVxWaitMs)) << open << " loads did not finish";
    for (auto& t : threads) {
        t->quit();
        t->wait();
    }
    for (size_t i = 0; i < loads.size(); ++i)
        runs[i].reason = workers[i]->failureReason().toStdString();
    return runs;
}

WorkerRun runWorker(Image& target, const QString& path, bool cancelFirst = false)
{
    return runWorkers({{&target, path}}, cancelFirst).front();
}

// An sRGB profile from LittleCMS with the chart text in its 'targ' tag, or without one.
QString chartProfile(const std::string& name, const std::string& text)
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    if (!text.empty()) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", text.c_str());
        cmsWriteTag(p, cmsSigCharTargetTag, mlu);
        cmsMLUfree(mlu);
    }
    const QString path = sandboxPath(name);
    cmsSaveProfileToFile(p, QFile::encodeName(path).constData());
    cmsCloseProfile(p);
    return path;
}

} // namespace

TEST(LoadImageWorker, TiffProgressAndHandOver)
{
    TiffSpec s;
    s.width = 60;
    s.height = 40;
    s.rowsPerStrip = 8;
    Image target;
    const WorkerRun run = runWorker(target, writeTiff("worker.tif", s));
    ASSERT_EQ(run.success, std::vector<bool>{true});
    EXPECT_EQ(run.finished, 1);
    ASSERT_GE(run.progress.size(), 4u);
    EXPECT_EQ(run.progress.front(), 0.0);
    for (size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_LE(run.progress[i - 1], run.progress[i]);
    EXPECT_TRUE(std::any_of(run.progress.begin(), run.progress.end(), [](double v) { return std::fabs(v - 0.94) < 1e-12; }));
    EXPECT_DOUBLE_EQ(run.progress[run.progress.size() - 2], 0.99);
    EXPECT_DOUBLE_EQ(run.progress.back(), 0.99);
    // 5 strips up to 0.94, 40 preview rows up to 0.99, the hand-over's 0.99.
    EXPECT_EQ(run.progress.size(), 1u + 5 + 40 + 1);

    EXPECT_EQ(target.imageSize(), QSize(60, 40));
    EXPECT_FALSE(target.hasLoadHooks());
    EXPECT_DOUBLE_EQ(target.loadProgressEnd(), 1.0);
    EXPECT_DOUBLE_EQ(target.previewProgressEnd(), 1.0);
    EXPECT_FALSE(target.chartPreview().isNull());
}

TEST(LoadImageWorker, ChartTextAndChartProfile)
{
    const std::string text = chartText(numberedPatches(24));
    Image fromText;
    const WorkerRun t = runWorker(fromText, QString::fromStdString(vxWriteSandboxFile("chart.TXT", text)));
    ASSERT_EQ(t.success, std::vector<bool>{true});
    EXPECT_EQ(fromText.imageSize(), QSize(640, 440));
    EXPECT_EQ(fromText.rawChartImage().at(270, 170, 0), 8 * 257);

    const QString icc = chartProfile("chart.icc", text);
    Image fromProfile;
    const WorkerRun p = runWorker(fromProfile, icc);
    ASSERT_EQ(p.success, std::vector<bool>{true});
    EXPECT_EQ(fromProfile.imageSize(), QSize(640, 440));
    EXPECT_EQ(QByteArray(fromProfile.iccProfile(), int(fromProfile.iccProfileSize())), vxReadFile(icc));
    EXPECT_TRUE(QDir(workFolder()).entryList(QDir::Files).isEmpty());
}

TEST(LoadImageWorker, FailuresLeaveTheTargetUntouched)
{
    TiffSpec s;
    Image target;
    ASSERT_EQ(target.loadImage(writeTiff("before.tif", s), false), Image::eLoaded);
    const QString noTarg = chartProfile("plain.icc", "");
    const QString dcp = vxWriteFile(sandboxPath("camera.dcp"), vxReadFile(noTarg));
    const QString text = QString::fromStdString(vxWriteSandboxFile("lab.txt", chartText(numberedPatches(4), "", "", "LAB_L LAB_A LAB_B")));
    // Each failure says why.
    const std::pair<QString, const char*> failures[] = {
        {noTarg, ImageLoadError::kNoChartData},
        {dcp, ImageLoadError::kNotImage},
        {text, ImageLoadError::kNoChartData},
        {sandboxPath("missing.tif"), ImageLoadError::kMissing},
        {sandboxPath("broken.icc"), ImageLoadError::kNotImage},
        {vxWriteFile(sandboxPath("cut.tif"), vxReadFile(sandboxPath("before.tif")).left(100)), ImageLoadError::kTruncated},
    };
    for (const auto& [path, reason] : failures) {
        const WorkerRun run = runWorker(target, path);
        EXPECT_EQ(run.success, std::vector<bool>{false}) << path.toStdString();
        EXPECT_EQ(run.finished, 1);
        EXPECT_EQ(run.reason, reason) << path.toStdString();
        EXPECT_EQ(target.imageSize(), QSize(8, 8));
    }
    // A cancel that comes before the thread starts is honoured.
    TiffSpec other;
    other.width = 20;
    const WorkerRun cancelled = runWorker(target, writeTiff("other.tif", other), true);
    EXPECT_EQ(cancelled.success, std::vector<bool>{false});
    // A cancel is no failure to report.
    EXPECT_EQ(cancelled.reason, "");
    EXPECT_EQ(target.imageSize(), QSize(8, 8));

    // A cancel while the previews are rendered: success(false) as well.
    const WorkerRun late = runWorkers({{&target, sandboxPath("other.tif")}}, false, [](vx_LoadImageWorker* w, double v) {
        if (v > 0.95)
            w->requestCancel();
    }).front();
    EXPECT_EQ(late.success, std::vector<bool>{false});
    EXPECT_EQ(late.reason, "");
    EXPECT_EQ(late.finished, 1);
    EXPECT_EQ(target.imageSize(), QSize(8, 8));
}

// A FIFO named like any kind of chart file (image, chart text, chart profile) fails at once: its
// first read would block the load's thread, and the job waits for that thread when it goes.
TEST(LoadImageWorker, AFifoFailsAtOnce)
{
    TiffSpec s;
    Image target;
    ASSERT_EQ(target.loadImage(writeTiff("kept.tif", s), false), Image::eLoaded);
    for (const char* name : {"pipe.tif", "pipe.txt", "pipe.icc", "pipe.dcp", "pipe.CR2"}) {
        const QString fifo = vxMakeFifo(sandboxPath(name));
        ASSERT_FALSE(fifo.isEmpty());
        const WorkerRun run = runWorker(target, fifo);
        EXPECT_EQ(run.success, std::vector<bool>{false}) << name;
        EXPECT_EQ(run.finished, 1);
        EXPECT_EQ(target.imageSize(), QSize(8, 8));
    }
}

TEST(LoadImageWorker, TwoChartTextsAtOnce)
{
    const QString a = QString::fromStdString(vxWriteSandboxFile("a.txt", chartText(numberedPatches(24))));
    const QString b = QString::fromStdString(vxWriteSandboxFile("b.txt", chartText(numberedPatches(24), "", "8")));
    for (int round = 0; round < 3; ++round) {
        Image ta, tb;
        const std::vector<WorkerRun> runs = runWorkers({{&ta, a}, {&tb, b}});
        ASSERT_EQ(runs[0].success, std::vector<bool>{true});
        ASSERT_EQ(runs[1].success, std::vector<bool>{true});
        EXPECT_EQ(ta.imageSize(), QSize(640, 440));
        EXPECT_EQ(tb.imageSize(), QSize(840, 340));
        EXPECT_TRUE(QDir(workFolder()).entryList(QDir::Files).isEmpty());
    }
}

namespace {

// A job-like owner: its worker runs on its own thread; going away cancels and joins.
struct Owner
{
    Image& target;
    QThread thread;
    vx_LoadImageWorker* worker;
    std::atomic<double> reached{0.0};

    Owner(Image& t, const QString& path) : target(t), worker(new vx_LoadImageWorker(t, path, workFolder(), false, 6, 4))
    {
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, worker, &vx_LoadImageWorker::loadImage);
        QObject::connect(worker, &vx_LoadImageWorker::progress, worker, [this](double v) { reached = v; },
                         Qt::DirectConnection);
        thread.start();
    }
    ~Owner()
    {
        worker->requestCancel();
        thread.quit();
        thread.wait();
        delete worker;
    }
};

} // namespace

TEST(LoadImageWorker, OwnerGoesAwayMidLoad)
{
    TiffSpec big;
    big.width = 3000;
    big.height = 2000;
    big.spp = 1;
    big.photometric = PHOTOMETRIC_MINISBLACK;
    const QString tiff = writeTiff("midload.tif", big);
    DngSpec dng;
    dng.width = 1600;
    dng.height = 1200;
    const QString raw = vxWriteFile(sandboxPath("midload.dng"), makeDng(dng));
    struct Case { QString path; double from; QSize size; };
    for (const Case& c : {Case{tiff, 0.01, QSize(3000, 2000)}, Case{raw, 0.10, QSize(1600, 1200)}}) {
        Image target;
        {
            Owner owner(target, c.path);
            for (int i = 0; i < 3000 && owner.reached < c.from; ++i)
                QThread::msleep(1);
        }
        // Either the load was cancelled (the target untouched) or it had already handed over a
        // whole image; never anything in between.
        if (target.rawChartImage().type() != 0) {
            EXPECT_EQ(target.imageSize(), c.size) << c.path.toStdString();
        }
    }
}
