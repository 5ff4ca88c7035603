// The polynomial scanner profile of a 140-patch chart (target: under 2 s) and the quick profile
// of 24 patches (target: under 10 ms).
// bench-libs: profilemaker
#include <benchmark/benchmark.h>

#include "platform/PrivateTempFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ScanChart.h"
#include "ColorScience/IccSignature.h"
#include "QuickProfile.h"
#include "ScanPrefs.h"
#include "ScanProfile.h"

static void BM_PolynomialProfile140(benchmark::State& state)
{
    const std::string base = vx_platform::privateTempFolder().toStdString() + "/vx_bench_poly";
    writeChart(base, cameraChart(15));
    const std::string pix = base + ".pix", cie = base + ".cie", icc = base + ".icc";
    for (auto _ : state) {
        DATA_FLAGS flags{};
        fLin_Prefs = DATA_FLAGS{};
        CreateScanDefaults(0);
        GetScanDefaults(&flags);
        PROF_CREATION_FLAGS cf{};
        cf.method = 3;
        cf.delta_e_formula = 2;
        DeltaE_Report report{};
        std::string copyright = "c";
        SCAN_PROFILE request{pix.c_str(), cie.c_str(), nullptr, icc.c_str(), iccSignature("qmrk"), copyright.data(),
                             &flags, &cf, &report, nullptr};
        if (CreateScanProfile(&request) != 0) state.SkipWithError("profile failed");
    }
    std::remove(pix.c_str()), std::remove(cie.c_str()), std::remove(icc.c_str());
}
BENCHMARK(BM_PolynomialProfile140)->Unit(benchmark::kMillisecond);

static void BM_QuickProfile24(benchmark::State& state)
{
    const auto all = cameraChart(3);
    std::vector<double> rgb, xyz;
    for (size_t i = 0; i < all.size(); i += (i < 125 ? 6 : 1)) {
        rgb.insert(rgb.end(), all[i].rgb.begin(), all[i].rgb.end());
        xyz.insert(xyz.end(), {all[i].xyz.X, all[i].xyz.Y, all[i].xyz.Z});
    }
    const int n = int(rgb.size() / 3);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long length = 0;
        float mean = 0, max = 0;
        if (CreateInputProfile(&out, &length, "QuickProfile", "", n, nullptr, nullptr, rgb.data(), xyz.data(), nullptr,
                               true, &mean, &max, nullptr, nullptr, nullptr, nullptr) != 0)
            state.SkipWithError("profile failed");
        std::free(out);
    }
}
BENCHMARK(BM_QuickProfile24)->Unit(benchmark::kMillisecond);
