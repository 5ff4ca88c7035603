// bench-libs: profilemaker
// The polynomial model's two costly steps: an order-5 fit on 288 patches (the exponent search of
// a 140+ patch profile repeats it about 300 times, so one fit must stay well under 6 ms) and the
// 33-point colour table with the alternative model (35937 points).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "PolyData.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"

namespace {

struct Chart
{
    CollectData device, reference;

    explicit Chart(int patches)
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> value(0, 255);
        device.colorSpace = kPDSigRGB;
        device.channels = 3;
        device.mAllocate(patches);
        reference.colorSpace = kPDSigXYZ;
        reference.mAllocate(patches);
        for (int p = 0; p < patches; ++p) {
            double lin[3];
            for (int k = 0; k < 3; ++k) {
                device.colors[p].device[k] = float(value(rng));
                lin[k] = std::pow(device.colors[p].device[k] / 255.0, 2.2);
            }
            reference.colors[p].xyz = {float(41.2 * lin[0] + 35.8 * lin[1] + 18.0 * lin[2] + 0.5),
                                       float(21.3 * lin[0] + 71.5 * lin[1] + 7.2 * lin[2] + 0.5),
                                       float(1.9 * lin[0] + 11.9 * lin[1] + 95.0 * lin[2] + 0.5)};
        }
    }
};

void BM_PolyFitOrder5_288(benchmark::State& state)
{
    Chart chart(288);
    short status = 0;
    PolyData model(5, &status);
    float gamma[8] = {1.1f, 1.5f, 1.9f, 1, 1, 1, 1, 1};
    DeltaE_Report report{};
    for (auto _ : state) {
        status = model.mComputePoly(&chart.device, &chart.reference, gamma, &report, 0, false);
        benchmark::DoNotOptimize(report.mean);
    }
    if (status) state.SkipWithError("fit failed");
}
BENCHMARK(BM_PolyFitOrder5_288)->Unit(benchmark::kMillisecond);

void BM_PolyCLUT33WithAlternative(benchmark::State& state)
{
    Chart chart(288);
    short status = 0;
    PolyData model(5, &status), alt(1, &status);
    float gamma[8] = {1.1f, 1.5f, 1.9f, 1, 1, 1, 1, 1};
    DeltaE_Report report{};
    model.mComputePoly(&chart.device, &chart.reference, gamma, &report, 0, false);
    alt.mComputePoly(&chart.device, &chart.reference, gamma, &report, 0, false);
    ColorCorrStruct corr{};
    corr.hueCount = 6;
    for (int k = 0; k < 6; ++k) {
        corr.entries[k].f2 = 20.0f + 60.0f * k;
        corr.entries[k].f5 = 25.0f + 60.0f * k;
        corr.entries[k].f4 = 1.05f;
        corr.entries[k].f12 = 1.0f;
        corr.entries[k].f13 = 50.0f;
    }
    FLOAT_LUT luts[3] = {};
    model.mAddAlt(alt.transform, gamma, &corr, luts, nullptr);
    model.neutral = true;
    std::vector<uint16_t> grid(size_t(33 * 33 * 33 * 3));
    CLUT table{};
    table.grid_points = 33;
    table.grid = grid.data();
    table.grid_bytes = uint32_t(grid.size() * 2);
    for (auto _ : state) {
        status = model.mComputeCLUT(&chart.device, &table, gamma, kPDSigRGB);
        benchmark::DoNotOptimize(grid.data());
    }
    if (status) state.SkipWithError("table failed");
}
BENCHMARK(BM_PolyCLUT33WithAlternative)->Unit(benchmark::kMillisecond);

} // namespace
