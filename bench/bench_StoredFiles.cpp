// bench-libs: jobs ColorScience
// Readers of the files users keep in the data folders, on the hostile inputs at full size: a job
// file of 140,000 nested elements (980 KB), 900 KB of unclosed nesting, 265 KB of targets each
// holding one, a megabyte of sibling targets of multiplicity 100, a film-curve file of 20,000
// nested elements, and the camera name of a 900,000-character Make. Each once took from seconds to
// minutes (or crashed); reports the time of one read.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QSize>
#include <QTemporaryDir>
#include <QtGlobal>

#include "qmrk_ColorCurve.h"
#include "vx_Job.h"

#include <memory>

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

// A job holds pixmaps: an application object on the offscreen platform, and no debug lines.
void quietApplication()
{
    static int argc = 1;
    static char name[] = "bench_StoredFiles";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(silent);
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

const QByteArray kHead = "<Job><Job_ID>I</Job_ID><Job_HumanReadable>H</Job_HumanReadable>";

QString fileOf(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.path() + QStringLiteral("/input.xml");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

void readJob(benchmark::State& state, const QByteArray& text)
{
    quietApplication();
    QTemporaryDir dir;
    const QString path = fileOf(dir, text);
    for (auto _ : state) {
        vx_Job job{QString(), QString()};
        job.readFromXML(path);
        benchmark::DoNotOptimize(job.readStatus());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_JobNested140000(benchmark::State& state)
{
    readJob(state, kHead + QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000) + "</Job>");
}
BENCHMARK(BM_JobNested140000)->Unit(benchmark::kMillisecond);

void BM_JobUnclosed900KB(benchmark::State& state)
{
    readJob(state, kHead + QByteArray("<a>").repeated(300000));
}
BENCHMARK(BM_JobUnclosed900KB)->Unit(benchmark::kMillisecond);

void BM_JobNestedTargets265KB(benchmark::State& state)
{
    QByteArray text = kHead + "<Targets>";
    while (text.size() < 265 * 1024)
        text += "<targetdescription><name>A</name><targetdescription><name>B</name></targetdescription>"
                "</targetdescription>";
    readJob(state, text + "</Targets></Job>");
}
BENCHMARK(BM_JobNestedTargets265KB)->Unit(benchmark::kMillisecond);

void BM_JobSiblingTargets1MB(benchmark::State& state)
{
    QByteArray text = kHead + "<Targets>";
    for (int n = 0; text.size() < 1000 * 1000; ++n)
        text += "<targetdescription><name>N" + QByteArray::number(n) +
                "</name><targetMultiplicity>100</targetMultiplicity></targetdescription>";
    readJob(state, text + "</Targets></Job>");
}
BENCHMARK(BM_JobSiblingTargets1MB)->Unit(benchmark::kMillisecond);

void BM_CurveNested20000(benchmark::State& state)
{
    quietApplication();
    QTemporaryDir dir;
    const QByteArray text = "<qmrk_ColorCurve>" + QByteArray("<n>x").repeated(20000) +
                            QByteArray("</n>").repeated(20000) + "</qmrk_ColorCurve>";
    const QString path = fileOf(dir, text);
    for (auto _ : state) {
        qmrk_ColorCurve curve;
        benchmark::DoNotOptimize(curve.load(path));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_CurveNested20000)->Unit(benchmark::kMillisecond);

void BM_CameraNameOfA900000CharacterMake(benchmark::State& state)
{
    const QString make(900000, QLatin1Char('M'));
    for (auto _ : state)
        benchmark::DoNotOptimize(vx_Job::cameraName(make, QStringLiteral("X"), QSize(100, 100), true));
}
BENCHMARK(BM_CameraNameOfA900000CharacterMake)->Unit(benchmark::kMillisecond);

} // namespace
