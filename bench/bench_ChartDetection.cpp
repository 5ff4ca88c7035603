// bench-libs: charts
// Speed of automatic chart detection. The chart view hands in a reduced copy of the chart image
// whose shorter side is 500 to 750 pixels: each supported layout is timed on a 750 x 500 shot
// (target: under 100 ms a detection on one core), as is a shot without any chart. The older
// 2000 x 1333 shots stay for comparison. Then each chart of the shot table of the tests
// (tests/charts/ChartShot.h: turned, tilted, among things on a table, vignetted, defocused,
// noisy, JPEG) at both working sizes, 750 x 500 and 1125 x 750, four shots each taken in turn,
// and shots without a chart (things on a table; coloured squares). Reports milliseconds per
// detection.
#include <benchmark/benchmark.h>

#include <vector>

#include "ChartShot.h"
#include "DetectionChartImage.h"
#include "CalculateMask.h"

namespace {

using namespace detection_test;

// The chart shot centred in a frame of exactly the given size on the table colour.
ChartImage inFrame(const ChartImage& c, int width, int height)
{
    ChartImage out;
    out.width = width;
    out.height = height;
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
}

// A shot without a chart: a smooth, noisy grey gradient.
ChartImage noChart(int width, int height)
{
    ChartImage c;
    c.width = width;
    c.height = height;
    c.pixels.resize(size_t(c.width) * c.height);
    Lcg rng(5);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double v = 70.0 + 0.05 * x + 0.04 * y + 2.0 * rng.gauss();
            const unsigned u = unsigned(v < 0 ? 0 : v > 255 ? 255 : v);
            c.pixels[size_t(y) * c.width + x] = 0xff000000u | u << 16 | u << 8 | u;
        }
    return c;
}

void runDetection(benchmark::State& state, const ChartImage& img, int columns, int rows)
{
    std::vector<unsigned int> work(img.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = img.pixels;
        state.ResumeTiming();
        double x[4] = {0, 1, 0, 1};
        double y[4] = {0, 0, 1, 1};
        benchmark::DoNotOptimize(CalculateMask(work.data(), img.width, img.height, x, y, 4, rows, columns));
    }
}

// One layout filling most of a 750 x 500 shot, turned by 3 degrees.
ChartImage workingShot(int columns, int rows, double pitch, double aspect, double fill, std::vector<Rgb> colours)
{
    ChartLayout L;
    L.columns = columns;
    L.rows = rows;
    L.pitchX = pitch;
    L.pitchY = pitch * aspect;
    L.patchFraction = fill;
    L.frame = 0.3;
    L.margin = 10.0;
    L.angleDeg = 3.0;
    L.colours = std::move(colours);
    return inFrame(makeChartImage(L), 750, 500);
}

const ChartImage& checker750()
{
    static const ChartImage img = workingShot(6, 4, 100.0, 1.0, 0.8, checkerColours());
    return img;
}

const ChartImage& grid750()
{
    static const ChartImage img = workingShot(20, 12, 32.0, 1.0, 0.8, mixedColours(20, 12, 9));
    return img;
}

const ChartImage& reference750()
{
    static const ChartImage img = [] {
        std::vector<Rgb> colours = mixedColours(24, 16, 9);
        colours[size_t(12 * 24 + 13)] = {0, 128, 255};
        colours[size_t(12 * 24 + 19)] = {0, 0, 255};
        return workingShot(24, 16, 27.0, 1.0, 1.0, colours);
    }();
    return img;
}

const ChartImage& greyStrip750()
{
    static const ChartImage img = workingShot(21, 1, 32.0, 1.8, 0.8, greyStrip(true));
    return img;
}

const ChartImage& colourStrip750()
{
    static const ChartImage img = workingShot(21, 1, 32.0, 1.8, 0.8, colourStrip());
    return img;
}

const ChartImage& noChart750()
{
    static const ChartImage img = noChart(750, 500);
    return img;
}

// A 6 x 4 checker filling most of a 2000 x 1333 frame, turned by 3 degrees.
const ChartImage& checker2000()
{
    static const ChartImage img = [] {
        ChartLayout L;
        L.columns = 6;
        L.rows = 4;
        L.pitchX = L.pitchY = 230.0;
        L.frame = 0.3;
        L.angleDeg = 3.0;
        L.colours = checkerColours();
        return inFrame(makeChartImage(L), 2000, 1333);
    }();
    return img;
}

const ChartImage& noChart2000()
{
    static const ChartImage img = noChart(2000, 1333);
    return img;
}

void BM_CalculateMask(benchmark::State& state, const ChartImage& (*shot)(), int columns, int rows)
{
    runDetection(state, shot(), columns, rows);
}
BENCHMARK_CAPTURE(BM_CalculateMask, 6x4_750x500, checker750, 6, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, 20x12_750x500, grid750, 20, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, 24x16_750x500, reference750, 24, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, 21x1Grey_750x500, greyStrip750, 21, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, 21x1Colour_750x500, colourStrip750, 21, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, NoChart_750x500, noChart750, 4, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, Checker2000x1333, checker2000, 6, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateMask, NoChart2000x1333, noChart2000, 4, 6)->Unit(benchmark::kMillisecond);

// Four shots of a chart of the table (or, chart < 0, without a chart: two of things on a table,
// two of coloured squares) at the working size whose shorter side is shortSide.
std::vector<ChartShotImage> tableShots(int chart, int shortSide)
{
    static const std::vector<NamedShotChart> charts = shotCharts();
    std::vector<ChartShotImage> shots;
    for (int s = 0; s < 4; ++s) {
        ShotConditions c = shotConditions(unsigned((chart < 0 ? 5000 : 1000) + s));
        c.height = shortSide;
        c.width = shortSide * 3 / 2;
        if (chart < 0) {
            c.squaresOnly = s % 2 == 1;
            c.clutter = c.squaresOnly ? 30 : 15;
        }
        shots.push_back(makeChartShot(chart < 0 ? nullptr : &charts[size_t(chart)].chart, c));
    }
    return shots;
}

void BM_TableShots(benchmark::State& state, int chart, int columns, int rows)
{
    const std::vector<ChartShotImage> shots = tableShots(chart, int(state.range(0)));
    std::vector<unsigned int> work;
    size_t next = 0;
    for (auto _ : state) {
        const ChartImage& img = shots[next].image;
        next = (next + 1) % shots.size();
        state.PauseTiming();
        work = img.pixels;
        state.ResumeTiming();
        double x[4] = {0, 1, 0, 1};
        double y[4] = {0, 0, 1, 1};
        benchmark::DoNotOptimize(CalculateMask(work.data(), img.width, img.height, x, y, 4, rows, columns));
    }
}
BENCHMARK_CAPTURE(BM_TableShots, 6x4_BlackBoard, 0, 6, 4)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 14x10_NarrowGaps, 1, 14, 10)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 22x12_Hairline, 2, 22, 12)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 22x12_Touching, 3, 22, 12)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 24x16_Touching, 4, 24, 16)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 21x1_GreyStrip, 5, 21, 1)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, 21x1_ColourStrip, 6, 21, 1)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, NoChart_As6x4, -1, 6, 4)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, NoChart_As22x12, -1, 22, 12)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableShots, NoChart_As21x1, -1, 21, 1)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);

} // namespace
