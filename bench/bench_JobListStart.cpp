// bench-libs: controller Qt5::Quick
// The whole program started on a home folder with many jobs, as a studio keeps them: the sample
// job of a first start copied to the given number of job files. Each road starts the program (this
// program again, as a child process that runs the application's own start-up, window and
// tear-down) and reports seconds per road and, as counters:
//   frame_ms  the start of the process until the window's first frame
//   cards_ms  the start until the job overview shows its cards (a frame after they came)
//   idle_MB   the resident memory once the overview has stood still for a while
//   quit_ms   the quit until the process has ended
// Targets: each grows no faster than the job count; the quit never waits on the job list.
//
// Run it on a display (xvfb-run -a). HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point at a
// private folder of each job count, removed at the end. The argument 0 is a first start on an
// empty home (the sample job alone).

#include "BenchHome.h"
#include "BenchJobs.h"
#include "vexaQt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kChildSwitch = "--job-list-start-child";

// The monotonic clock in nanoseconds: one clock for the parent and its child.
long long now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void say(const char* what)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what, now());
    if (n > 0 && write(STDOUT_FILENO, line, size_t(n)) < 0) std::perror("write");
}

// ---- the child: the program's own run, with its moments told on standard output ----

int runChild()
{
    char arg0[] = "vexa5", arg1[] = "-noSplash";
    char* argv[] = {arg0, arg1, nullptr};
    int argc = 2;
    std::atomic<bool> framed{false}, cardsSeen{false}, cardsFramed{false};
    return runQuick(argc, argv, QUrl(QLatin1String(cRootPage)), [&] {
        QQuickWindow* window = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (auto* q = qobject_cast<QQuickWindow*>(w)) window = q;
        if (!window) {
            say("nowindow");
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        // frameSwapped may come from the render thread
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (!framed.exchange(true)) say("frame");
                if (cardsSeen && !cardsFramed.exchange(true)) say("cards");
            },
            Qt::DirectConnection);
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [&, window, poll] {
            QObject* carousel = window->findChild<QObject*>(QStringLiteral("jobCarousel"));
            if (!carousel || carousel->property("count").toInt() == 0) return;
            poll->stop();
            cardsSeen = true;
            window->update();
            // the overview stands still for a while before the memory is read
            QTimer::singleShot(2000, window, [] { say("idle"); });
        });
        poll->start(5);
        // "quit" on standard input ends the run as the user's quit does
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
        QObject::connect(input, &QSocketNotifier::activated, window, [input] {
            char buffer[16];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || buffer[0] == 'q') {
                input->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    });
}

// ---- the parent ----

struct Sandbox : BenchHome
{
    Sandbox() : BenchHome("vexa5-joblist")
    {
        QDir().mkpath(QString::fromStdString(root + "/home/.config/Quellmarke"));
        // the overview comes first, not the introduction
        std::ofstream(root + "/home/.config/Quellmarke/vexa5.conf") << "[General]\nshowIntro=false\n";
    }
    // this process's environment with the home's variables in place of its own
    std::vector<std::string> environment() const
    {
        const auto home = variables();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            const std::string key = s.substr(0, s.find('='));
            bool ours = false;
            for (const auto& v : home) ours = ours || key == v.first;
            if (!ours) env.push_back(s);
        }
        for (const auto& v : home) env.push_back(v.first + "=" + v.second);
        return env;
    }
    // the folder of the sample job's file under the data home
    QString jobsFolder() const
    {
        QDirIterator it(QString::fromStdString(root + "/home/.local/share"), {QStringLiteral("Sample.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.dir().dirName() == QLatin1String("Jobs")) return file.absolutePath();
        }
        return QString();
    }
};

struct Road
{
    std::map<std::string, long long> at; // the child's moments
    long long start = 0, quitSent = 0, ended = 0;
    long idleKb = 0;
    bool ok = false;
    std::string error;
};

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

Road runRoad(const Sandbox& box, int timeoutS = 1200)
{
    Road road;
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<std::string> env = box.environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    std::string sw = kChildSwitch;
    char* argv[] = {self, sw.data(), nullptr};
    pid_t pid = 0;
    road.start = now();
    if (posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    std::string buffer;
    const long long deadline = road.start + timeoutS * 1000000000LL;
    bool quitting = false, eof = false;
    while (!eof && now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char chunk[512];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            eof = true;
            break;
        }
        buffer.append(chunk, size_t(n));
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
            const std::string line = buffer.substr(0, nl);
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            road.at[line.substr(0, space)] = std::stoll(line.substr(space + 1));
            if (line.rfind("idle ", 0) == 0 && !quitting) {
                road.idleKb = residentKb(pid);
                quitting = true;
                road.quitSent = now();
                if (write(in[1], "quit\n", 5) != 5) std::perror("write");
            }
            if (line.rfind("nowindow", 0) == 0) road.error = "the window did not come";
        }
    }
    if (!eof) {
        kill(pid, SIGKILL);
        if (road.error.empty()) road.error = quitting ? "the quit did not end the process" : "the overview did not come";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    road.ended = now();
    close(out[0]);
    close(in[1]);
    road.ok = road.error.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0 && road.at.count("frame")
              && road.at.count("cards");
    if (!road.ok && road.error.empty()) road.error = "the run ended with status " + std::to_string(status);
    return road;
}

double ms(long long from, long long to) { return double(to - from) / 1e6; }

void BM_JobListStart(benchmark::State& state)
{
    const int jobs = int(state.range(0));
    Sandbox box;
    // a first start makes the sample job (and, with no jobs asked for, is the road measured)
    if (jobs > 0) {
        const Road first = runRoad(box);
        if (!first.ok || !benchFillJobs(box.jobsFolder(), jobs)) {
            state.SkipWithError(("the job files could not be made: " + first.error).c_str());
            return;
        }
        // the files are read once, so that each road finds them in the file cache
        runRoad(box);
    }
    double frame = 0, cards = 0, idle = 0, quit = 0;
    int roads = 0;
    for (auto _ : state) {
        const Road road = runRoad(box);
        if (!road.ok) {
            state.SkipWithError(road.error.c_str());
            return;
        }
        state.SetIterationTime(double(road.ended - road.start) / 1e9);
        frame += ms(road.start, road.at.at("frame"));
        cards += ms(road.start, road.at.at("cards"));
        idle += road.idleKb / 1024.0;
        quit += ms(road.quitSent, road.ended);
        ++roads;
    }
    if (roads == 0) return;
    state.counters["frame_ms"] = frame / roads;
    state.counters["cards_ms"] = cards / roads;
    state.counters["idle_MB"] = idle / roads;
    state.counters["quit_ms"] = quit / roads;
}
BENCHMARK(BM_JobListStart)->Arg(0)->Arg(500)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildSwitch) == 0) return runChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
