// bench-libs: vx_platform
// What the raw decoder's probe process costs per decode: one decode through vx_RawDecoder of a
// small DNG (64 x 48) and of a 24-megapixel one (6000 x 4000, uncompressed 16-bit), with the probe
// program opening the file first, and with /bin/true standing in for it (the decode as it runs
// without the probe, plus the start of a trivial process, measured alone by BM_StartTrivialProcess).
// The probe's cost is the first less the second, plus the trivial start.

#include "DngTestWriter.h"
#include "RawDecoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

QByteArray writeDng(uint32_t width, uint32_t height)
{
    const QString path = QDir::tempPath() + QString("/vx_bench_raw_%1x%2.dng").arg(width).arg(height);
    if (!QFile::exists(path)) {
        DngSpec s;
        s.width = width;
        s.height = height;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeDng(s)) < 0)
            return QByteArray();
    }
    return QFile::encodeName(path);
}

void decode(benchmark::State& state, bool probe)
{
    const QByteArray path = writeDng(uint32_t(state.range(0)), uint32_t(state.range(1)));
    if (probe)
        qunsetenv("VX_RAWPROBE");
    else
        qputenv("VX_RAWPROBE", "/bin/true");
    for (auto _ : state) {
        vx_RawDecoder decoder(nullptr, nullptr, nullptr);
        if (!decoder.decode(path.constData())) {
            state.SkipWithError(decoder.message().c_str());
            break;
        }
    }
    qunsetenv("VX_RAWPROBE");
    state.SetLabel(probe ? "probe" : "no probe");
}

void BM_DecodeWithProbe(benchmark::State& state)
{
    decode(state, true);
}

void BM_DecodeTrivialProbe(benchmark::State& state)
{
    decode(state, false);
}

void BM_StartTrivialProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess p;
        p.start("/bin/true", QStringList());
        p.waitForFinished(-1);
    }
}

} // namespace

BENCHMARK(BM_DecodeWithProbe)->Args({64, 48})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTrivialProbe)->Args({64, 48})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartTrivialProcess)->Unit(benchmark::kMillisecond);
