// bench-libs: controller Qt5::Quick
// A change of the job list while the window shows it, on a home folder with one job and with many,
// as a studio keeps them: each step is the controller's own slot, as the pages call it, and lasts
// until the window has drawn its next frame (what the user waits for). Counters, in milliseconds
// per step (the mean of 3 rounds, or of as many as BENCH_ROUNDS says, e.g. for a profiler):
//   save_ms       saving the job in use under its own name
//   save_new_ms   saving it under a new name (a new job)
//   duplicate_ms  duplicating a job
//   delete_ms     deleting a job
// and, as <step>_call_ms, the time of the controller's slot alone (without the window's frame).
// Target: each grows with the change, not with the number of jobs.
//
// Run it on a display (xvfb-run -a). HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point at a
// private folder, removed at the end.

#include "BenchHome.h"
#include "BenchJobs.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

namespace {

const BenchHome& home()
{
    static const BenchHome h("vexa5-joblist-changes");
    return h;
}

QQuickWindow* mainWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w)) return q;
    return nullptr;
}

// Milliseconds from the start of step until the window has drawn a frame after it; those of the
// step itself are added to *call.
double timed(QQuickWindow* window, const std::function<void()>& step, double* call)
{
    QEventLoop loop;
    bool framed = false;
    QElapsedTimer clock;
    clock.start();
    step();
    *call += double(clock.nsecsElapsed()) / 1e6;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        framed = true;
        loop.quit();
    }, Qt::QueuedConnection);
    window->update();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!framed) loop.exec();
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_JobListChanges(benchmark::State& state)
{
    const int jobs = int(state.range(0));
    const QString data = QString::fromStdString(home().root) + QStringLiteral("/data-%1").arg(jobs);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    for (const char* key : {"disabledJobsList", "autoJobsList", "fixedJobsList", "sortingJobsAuto"})
        vx_Settings::instance()->remove(QLatin1String(key));
    char arg0[] = "vexa5", arg1[] = "-noSplash";
    char* argv[] = {arg0, arg1, nullptr};
    int argc = 2;
    // a first start writes the sample job
    runQuick(argc, argv, QUrl(QLatin1String(cRootPage)), [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    if (!benchFillJobs(vx_Application::jobsDirPath(), jobs)) {
        state.SkipWithError("the job files could not be made");
        return;
    }
    // the overview comes first, not the introduction
    vx_Settings::instance()->setShowIntro(false);

    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 3;
    std::map<std::string, double> sums;
    std::string error;
    for (auto _ : state) {
        const int rc = runQuick(argc, argv, QUrl(QLatin1String(cRootPage)), [&] {
            QQuickWindow* window = mainWindow();
            if (!window) {
                error = "the window did not come";
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                return;
            }
            auto* poll = new QTimer(window);
            QObject::connect(poll, &QTimer::timeout, window, [&, window, poll] {
                QObject* carousel = window->findChild<QObject*>(QStringLiteral("jobCarousel"));
                if (!carousel || carousel->property("count").toInt() == 0) return;
                poll->stop();
                vexaQt& c = vexaSingleton;
                const QString first = jobs > 1 ? QStringLiteral("Job 00001") : QStringLiteral("Sample");
                for (int round = 0; round < rounds; ++round) {
                    const QString made = QStringLiteral("Made %1").arg(round), copy = QStringLiteral("Copy %1").arg(round);
                    c.setCurrentJob(first, QStringLiteral("tileView"), false);
                    c.refreshCurrentJob4UI();
                    sums["save_ms"] += timed(window, [&] {
                        c.m_currentJob.insert(QStringLiteral("name"), first);
                        if (!c.saveCurrentJob(false)) error = "the save failed";
                    }, &sums["save_call_ms"]);
                    sums["save_new_ms"] += timed(window, [&] {
                        c.m_currentJob.insert(QStringLiteral("name"), made);
                        if (!c.saveCurrentJob(false)) error = "the save under a new name failed";
                    }, &sums["save_new_call_ms"]);
                    sums["duplicate_ms"] += timed(window, [&] {
                        if (!c.duplicateJob(first, copy)) error = "the duplicate failed";
                    }, &sums["duplicate_call_ms"]);
                    double deleteCall = 0;
                    sums["delete_ms"] += timed(window, [&] { c.deleteJob(copy); }, &deleteCall) / 2;
                    sums["delete_ms"] += timed(window, [&] { c.deleteJob(made); }, &deleteCall) / 2;
                    sums["delete_call_ms"] += deleteCall / 2;
                }
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
            poll->start(5);
        });
        if (rc != 0 && error.empty()) error = "the run ended with " + std::to_string(rc);
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const auto& sum : sums) state.counters[sum.first] = sum.second / rounds;
}
BENCHMARK(BM_JobListChanges)->Arg(1)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    home().setInProcess();
    // The program's shipped files, found as the program finds them, before its application object
    // is made (the sample job is written then).
    if (!std::getenv("VEXA5_SHARE_DIR")) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = 0;
            const std::string folder = std::string(self).substr(0, std::string(self).rfind('/'));
            setenv("VEXA5_SHARE_DIR", (folder + "/../share/vexa5").c_str(), 1);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
