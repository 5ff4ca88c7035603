// bench-libs: profilemaker
// A matrix/power camera profile from 24 patches: the fit of matrix and per-channel gamma from a
// start 10 % off, its colour table and an in-memory write, version 4 (lutAtoB XYZ) and version 2
// (lut16 Lab). Target: under 0.2 s for the whole. The argument is the start's offset in percent:
// 10 as in the accuracy test, 1 as after the first-order start values of a profile run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CameraChart.h"
#include "ScanChart.h"
#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "PowMat.h"

namespace {

void profileFromChart(benchmark::State& state, bool v4)
{
    CollectData chart;
    const double gamma[3] = {2.2, 2.2, 2.2};
    if (!renderColorChecker(&chart, kCameraMatrix, gamma)) {
        state.SkipWithError("ColorChecker.cie (argyll-ref) is not installed");
        return;
    }
    std::vector<unsigned char> buffer(1 << 21);
    for (auto _ : state) {
        double matrix[27] = {}, none[9] = {}, half[9], ones[9], gammas[9];
        const double off = 1.0 + state.range(0) / 100.0;
        for (int i = 0; i < 9; ++i)
            matrix[i] = kCameraMatrix[i] * off, half[i] = 0.5, ones[i] = 1.0, gammas[i] = 2.2 * off;
        OptimParams p{0, 3, 0, kOptMatrix | kOptInGammaEach, matrix, none, none, none, half, half, gammas, half, half, ones};
        short status = 0;
        PowMat model(nullptr, &status);
        model.delta_e_formula = 0;
        DeltaE_Report report{};
        if (model.mComputeMatrix(&chart, &p, &report, nullptr, 0) != 0) state.SkipWithError("fit failed");

        auto prof = std::make_unique<PROF_STRUCTURE>();
        prof->profile_class = iccSignature("scnr");
        prof->device_space = iccSignature("RGB ");
        prof->pcs = iccSignature(v4 ? "XYZ " : "Lab ");
        prof->a2b0_is_mab = v4;
        prof->luts[0].type = iccSignature("mft2");
        std::strcpy(prof->description, "Bench");
        ICC_CamProf_DATA data(prof.get(), &status, true);
        if (!v4) {
            data.mHasA2B0_Tbl(true);
            data.mAllocate();
        }
        const short tables = v4 ? model.mComputeCLUT_XYZ(&prof->a2b0_mab, prof->device_space, 0)
                                : model.mComputeCLUT_Lab(&prof->luts[0], prof->device_space, 0, false, false);
        if (tables != 0) state.SkipWithError("table failed");
        char copyright[] = "Copyright";
        unsigned long size = buffer.size();
        if (data.mWriteProfile(nullptr, iccSignature("qmrk"), copyright, nullptr, nullptr, false, false, v4,
                               buffer.data(), &size) != 0)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(size);
    }
}

void BM_MatrixPowerProfileV4(benchmark::State& state)
{
    profileFromChart(state, true);
}

void BM_MatrixPowerProfileV2(benchmark::State& state)
{
    profileFromChart(state, false);
}

} // namespace

BENCHMARK(BM_MatrixPowerProfileV4)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixPowerProfileV2)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {

// The cost of one evaluation of the objective inside a fit: the camera's second stage (matrix,
// output offsets, per-channel bias, curve and gamma) on the spread chart of n patches, CIE76 or
// CIEDE2000, from a start 10 % off, on at most the given threads (0: as many as pay), over the
// widest lanes the processor runs (0) or SSE2's two (2). The search's own path depends on
// rounding, so the figure to compare is the time per evaluation ("ns_per_eval").
void BM_PowMatObjective(benchmark::State& state)
{
    const auto patches = spreadCameraChart(int(state.range(0)));
    CollectData set;
    if (set.mAllocate(int32_t(patches.size())) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    set.colorSpace = kPDSigRGB;
    set.channels = 3;
    for (size_t j = 0; j < patches.size(); ++j) {
        for (int c = 0; c < 3; ++c) set.colors[j].device[c] = float(patches[j].rgb[size_t(c)]);
        set.colors[j].lab = patches[j].lab;
    }
    int64_t evaluations = 0;
    for (auto _ : state) {
        double matrix[27] = {}, offsets[9] = {}, bias[9], curve[9], gammas[9], half[9], ones[9];
        for (int i = 0; i < 9; ++i) matrix[i] = kCameraMatrix[i] * 1.1;
        for (int i = 0; i < 9; ++i) bias[i] = curve[i] = half[i] = 0.5, gammas[i] = 2.2 * 1.1, ones[i] = 1.0;
        OptimParams p{0, 3, 0, 0x549, matrix, offsets, offsets, offsets, bias, curve, gammas, half, half, ones};
        short status = 0;
        PowMat model(nullptr, &status);
        model.delta_e_formula = int32_t(state.range(1));
        model.max_threads = int(state.range(2));
        model.lane_width = int(state.range(3));
        DeltaE_Report report{};
        if (model.mComputeMatrix(&set, &p, &report, nullptr, 0) != 0) state.SkipWithError("fit failed");
        evaluations += model.evaluations;
    }
    state.counters["evaluations"] = benchmark::Counter(double(evaluations), benchmark::Counter::kAvgIterations);
    state.counters["ns_per_eval"] =
        benchmark::Counter(double(evaluations) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PowMatObjective)->Args({24, 0, 0, 0})->Args({24, 2, 0, 0})->Args({570, 0, 1, 0})->Args({570, 2, 1, 0})
    ->Args({570, 2, 1, 2})->Args({570, 0, 0, 0})->Args({570, 2, 0, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
