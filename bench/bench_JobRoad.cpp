// bench-libs: chartview jobs appcore vx_sample_chart
// The job road of one shot, headless, as a user drives it: a 16-bit RGB TIFF of a 4 x 6 chart
// (5760 x 4320, 25 megapixels, uncompressed in strips of 16 rows, as raw converters export them;
// made by the sample chart writer) dropped on the chart item of a job, loaded, the chart found
// and the grid placed, the first paint of the chart view prepared, then START PROFILING and the
// written ICC profile awaited. Reports seconds per road and, as counters:
//   load_ms     the drop until the grid is placed (load, previews, detection, measurement)
//   paint_ms    the view's first preparation for a 1200 x 800 window
//   profile_ms  START PROFILING until the chart view shows the written profile, of which
//   compute_ms  the profile computation (START PROFILING until the computation reports it done)
//   peak_MB     the process's resident high-water mark during the road (reset before each road)
// Targets: the whole road under 1 s with a peak under 250 MB.
//
// HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point at a private folder of this run, removed
// at the end; the chart's files are made there once.

#include "BenchHome.h"
#include "Config.h"
#include "CppImageWidget.h"
#include "SampleChart.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_fake_job_list.h"
#include "vx_Application.h"
#include "vx_ProfilingThreadMgr.h"
#include "vx_targetInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr double kScale = 6.0;

// The controller's part: the job list, and the alerts and the created profile noted.
class BenchHost : public vx_ChartItemHostIF
{
public:
    BenchHost() { install(this); }
    ~BenchHost() override { install(nullptr); }
    vx_JobListIF* jobList() const override { return list; }
    void registerChartItem(CppImageWidget*) override {}
    void unregisterChartItem(CppImageWidget*) override {}
    void alertCritical(const QString& title, const QString& message) override { alert = title + ": " + message; }
    void alertWarning(const QString& title, const QString& message) override { alert = title + ": " + message; }
    void setCreatedProfile(const QString& path) override { created = path; }
    bool selectNextTarget4Drop() override { return false; }
    void selectTarget4Profiling(int) override {}
    void setProfileNameTag(const QString&) override {}
    void setProfileName(const QString&, int) override {}
    void toggleColorPicker(bool) override {}
    void connectOverlay(vx_ImagePatchGridWidget*) override {}

    vx_JobListIF* list = nullptr;
    QString alert, created;
};

// A private folder for the homes and temporary files of the run.
struct Sandbox : BenchHome
{
    Sandbox() : BenchHome("vexa5-bench")
    {
        setInProcess();
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
};

struct World
{
    Sandbox sandbox;
    int argc = 1;
    char name[16] = "bench_JobRoad";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
    // The computation's working folder, as the program's start sets it.
    bool configured = [] {
        const QString work = vx_Application::tempDirPath();
        Config::instance()->setPaths(work, vx_Application::templatesDirPath(), vx_Application::copyRightStr());
        return QDir::setCurrent(work);
    }();
    QString charts = QString::fromStdString(sandbox.root) + "/charts";
    vx_SampleChart chart = [] {
        vx_SampleChart c = vx_sampleChart();
        c.scale = kScale;
        c.lzw = false;
        return c;
    }();
    bool written = vx_writeSampleChart(charts, chart);
    QString shot = charts + "/Samples/" + chart.name + " shot.tif";
};

World& world()
{
    static World w;
    return w;
}

// The job of the chart as the program makes it: its template and reference data, an ICC profile
// of the given name.
std::unique_ptr<vx_Job> chartJob(const World& w, const QString& profile)
{
    auto job = std::make_unique<vx_Job>(QDir::tempPath(), QDir::tempPath());
    job->setHumandReadableJobName("Bench");
    auto* info = new vx_targetInfo;
    job->mTargets.setTargetInfo(info);
    const QString targets = w.charts + "/Targets/" + w.chart.name;
    QFile reference(targets + " D50.txt");
    if (!info->readFromXML(targets + ".xml") || !reference.open(QIODevice::ReadOnly)) return nullptr;
    info->mReferenceData = QString::fromUtf8(reference.readAll());
    job->setProfileName(profile);
    job->setProfileExtension("icc");
    return job;
}

// Runs the event loop until done() holds or the time is up; false on time-out. The loop sleeps
// until an event comes (a tick wakes it for the time-out), so that it takes no core from the
// load and the computation.
template <typename F>
bool waitFor(F done, int ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(100);
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size(), field) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_JobRoad_25MP16Bit_4x6(benchmark::State& state)
{
    World& w = world();
    if (!w.written) {
        state.SkipWithError("the chart could not be written");
        return;
    }
    double loadMs = 0, paintMs = 0, profileMs = 0, computeMs = 0, peakMb = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchHost host;
        FakeJobList list;
        host.list = &list;
        std::unique_ptr<vx_Job> job = chartJob(w, QStringLiteral("Bench %1").arg(++run));
        if (!job) {
            state.SkipWithError("the chart's template could not be read");
            break;
        }
        list.jobs = {job.get()};
        // Connected before the item is made, so that it runs before the item's own handling.
        QElapsedTimer clock;
        qint64 atComputed = -1;
        const QMetaObject::Connection computed =
            QObject::connect(vx_ProfilingThreadMgrIF::instance(), &vx_ProfilingThreadMgrIF::signalProfileCreationDone,
                             [&] { atComputed = clock.nsecsElapsed(); });
        auto item = std::make_unique<CppImageWidget>();
        item->setJobByName("Bench");
        bool placed = false;
        QObject::connect(item.get(), &CppImageWidget::signalIsLastShotChanged, [&placed] { placed = true; });
        resetPeak();
        state.ResumeTiming();

        clock.start();
        item->addShot(w.shot);
        const bool loaded = waitFor([&] { return placed; });
        const qint64 atPlaced = clock.nsecsElapsed();
        item->overlay()->setSize(QSizeF(1200, 800));
        item->overlay()->preparePaint();
        const qint64 atPainted = clock.nsecsElapsed();
        item->startProfiling();
        const bool profiled = loaded && waitFor([&] { return !host.created.isEmpty() || !host.alert.isEmpty(); });
        const qint64 atProfiled = clock.nsecsElapsed();

        state.PauseTiming();
        QObject::disconnect(computed);
        peakMb = std::max(peakMb, statusKb("VmHWM:") / 1024.0);
        const QString profile =
            QFileInfo(host.created).isAbsolute() ? host.created : job->profileBasePath() + host.created;
        if (!loaded || !profiled || !host.alert.isEmpty() || !QFileInfo(profile).isFile()) {
            state.SkipWithError(("the road did not end with a profile: " + host.alert).toStdString().c_str());
            break;
        }
        loadMs += atPlaced / 1e6;
        paintMs += (atPainted - atPlaced) / 1e6;
        profileMs += (atProfiled - atPainted) / 1e6;
        computeMs += (atComputed - atPainted) / 1e6;
        QFile::remove(profile);
        item.reset();
        job.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (run > 0) {
        state.counters["load_ms"] = loadMs / run;
        state.counters["paint_ms"] = paintMs / run;
        state.counters["profile_ms"] = profileMs / run;
        state.counters["compute_ms"] = computeMs / run;
        state.counters["peak_MB"] = peakMb;
    }
}
BENCHMARK(BM_JobRoad_25MP16Bit_4x6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
