// bench-libs: profilemaker
// The matrix/power camera profile run on 24 patches, from the sets to the written profile: a
// version 4 ICC profile (four fit stages) of a gamma 2.2 render and a DNG camera profile of a linear
// (raw-like) render, both charts with a neutral white. Target: under 0.2 s each.

#include <benchmark/benchmark.h>

#include <QDir>

#include <memory>
#include <string>

#include "CameraChart.h"
#include "ColorScience/IccSignature.h"
#include "ScanPowProfile.h"
#include "ScanPrefs.h"

namespace {

void run(benchmark::State& state, bool dcp)
{
    CollectData chart;
    const double g = dcp ? 1.0 : 2.2;
    const double gamma[3] = {g, g, g};
    if (!renderColorChecker(&chart, kCameraMatrix, gamma, true)) {
        state.SkipWithError("ColorChecker.cie (argyll-ref) is not installed");
        return;
    }
    const std::string path = QDir::tempPath().toStdString() + (dcp ? "/bench_pow.dcp" : "/bench_pow.icc");
    for (auto _ : state) {
        auto profile = std::make_unique<PROF_STRUCTURE>();
        PROF_CREATION_FLAGS cf{};
        cf.pcs = iccSignature("XYZ ");
        cf.delta_e_formula = 2;
        cf.creator = iccSignature("qmrk");
        cf.camera_name = "Quellmarke Q1";
        cf.dcp_output = dcp;
        DATA_FLAGS flags{};
        CreateScanDefaults(0);
        GetScanDefaults(&flags);
        flags.white_L = 100.0f;  // as the profiling entry sets it
        DeltaE_Report report{};
        float start[3] = {1, 1, 1};
        auto* device = new CollectData;
        auto* reference = new CollectData;
        chart.mCopy(device);
        chart.mCopy(reference);
        reference->colorSpace = kPDSigLab;
        reference->channels = 0;
        if (CreateScanPowProfile(device, reference, *profile, path.c_str(), start, &flags, &cf, &report, nullptr, nullptr,
                                 nullptr) != 0)
            state.SkipWithError("run failed");
    }
}

void BM_ScanPowProfileV4(benchmark::State& state)
{
    run(state, false);
}

void BM_ScanPowProfileDcp(benchmark::State& state)
{
    run(state, true);
}

} // namespace

BENCHMARK(BM_ScanPowProfileV4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPowProfileDcp)->Unit(benchmark::kMillisecond);
