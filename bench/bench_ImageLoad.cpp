// bench-libs: imageload PkgConfig::LIBTIFF
// Loading a 25-megapixel 16-bit RGB chart TIFF (6124 x 4082, strips of 16 rows, uncompressed, as
// raw converters export them) through Image::loadImage, reduced by 3 to 2041 x 1360 while it is
// read. Reports seconds per load and the peak resident memory a load adds (peak_MB: the
// process's high-water mark, reset before each load, less the resident size before it).
// Targets: under 0.5 s and under 250 MB per load.

#include "Image.h"
#include "vx_test_tiff.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 6124;
constexpr uint32_t kHeight = 4082;

QString writeChart()
{
    const QString path = QDir::tempPath() + "/vx_bench_25mp.tif";
    if (QFile::exists(path))
        return path;
    vx_writeRgbTiff(
        path, kWidth, kHeight, 16,
        [](uint32_t x, uint32_t y, uint32_t c) {
            return c == 0 ? uint16_t(x * 10) : c == 1 ? uint16_t(y * 16) : uint16_t((x * 7919u + y * 104729u) & 0xFFFF);
        },
        QByteArray(), 16);
    return path;
}

// A field of /proc/self/status in kB.
long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size(), field) == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_LoadTiff25MP16Bit(benchmark::State& state)
{
    const QString path = writeChart();
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The file's pages stay cached; each load reads them again from the cache.
        Image* image = new Image;
        const long before = statusKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        const int result = image->loadImage(path, false);
        state.PauseTiming();
        peakMb = std::max(peakMb, (statusKb("VmHWM:") - before) / 1024.0);
        if (result != Image::eLoaded || image->imageSize() != QSize(2041, 1360))
            state.SkipWithError("load failed");
        delete image;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_LoadTiff25MP16Bit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
