// bench-libs: charts
// Speed of automatic chart detection at the working size the chart view hands in after reduction
// (2000 x 1333), on a colour-checker shot and on an image without a chart. Reports milliseconds
// per detection.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/charts/DetectionChartImage.h"
#include "CalculateMask.h"

namespace {

using namespace detection_test;

// A 6 x 4 checker filling most of a 2000 x 1333 frame, turned by 3 degrees.
const ChartImage& checkerShot()
{
    static const ChartImage img = [] {
        ChartLayout L;
        L.columns = 6;
        L.rows = 4;
        L.pitchX = L.pitchY = 230.0;
        L.frame = 0.3;
        L.angleDeg = 3.0;
        L.colours = checkerColours();
        ChartImage c = makeChartImage(L);
        // Centre the shot in a frame of exactly the working size.
        ChartImage out;
        out.width = 2000;
        out.height = 1333;
        out.pixels.assign(size_t(out.width) * out.height, 0xff483e36u);
        const int ox = (out.width - c.width) / 2;
        const int oy = (out.height - c.height) / 2;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int tx = x + ox, ty = y + oy;
                if (tx >= 0 && ty >= 0 && tx < out.width && ty < out.height)
                    out.pixels[size_t(ty) * out.width + tx] = c.pixels[size_t(y) * c.width + x];
            }
        return out;
    }();
    return img;
}

void runDetection(benchmark::State& state, const ChartImage& img)
{
    std::vector<unsigned int> work(img.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = img.pixels;
        state.ResumeTiming();
        double x[4] = {0, 1, 0, 1};
        double y[4] = {0, 0, 1, 1};
        benchmark::DoNotOptimize(CalculateMask(work.data(), img.width, img.height, x, y, 4, 4, 6));
    }
}

void BM_CalculateMask_Checker2000x1333(benchmark::State& state)
{
    runDetection(state, checkerShot());
}
BENCHMARK(BM_CalculateMask_Checker2000x1333)->Unit(benchmark::kMillisecond);

void BM_CalculateMask_NoChart2000x1333(benchmark::State& state)
{
    static const ChartImage img = [] {
        ChartImage c;
        c.width = 2000;
        c.height = 1333;
        c.pixels.resize(size_t(c.width) * c.height);
        Lcg rng(5);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const double v = 70.0 + 0.05 * x + 0.04 * y + 2.0 * rng.gauss();
                const unsigned u = unsigned(v < 0 ? 0 : v > 255 ? 255 : v);
                c.pixels[size_t(y) * c.width + x] = 0xff000000u | u << 16 | u << 8 | u;
            }
        return c;
    }();
    runDetection(state, img);
}
BENCHMARK(BM_CalculateMask_NoChart2000x1333)->Unit(benchmark::kMillisecond);

} // namespace
