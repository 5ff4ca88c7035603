// bench-libs: profilemaker
// The camera (matrix/power) road of the full profile computation as a profiling run takes it:
// the run's default request (makeProfile's: version 2 Lab profile, CIEDE2000, gamma search, four
// fit stages) from the ".pix" and ".cie" files to the written profile. The charts are made here
// (spreadCameraChart): patches spread over the device cube plus a grey ramp, through a
// grey-balanced camera with a known primaries matrix, per-channel gamma, cross-talk and a soft
// shoulder. Targets: 24 patches
// under 50 ms; 570 patches no slower than ArgyllCMS's "colprof -ag" on the same patches
// (bench/compare-colprof.sh runs both in one go).
//
// Besides the benchmarks the program has two commands for that script:
//   bench_CameraProfileRoad --ti3 N file.ti3        the N-patch chart as an ArgyllCMS .ti3 file
//   bench_CameraProfileRoad --profile N file.icc    one run of the road on the N-patch chart (its
//                                                   files file.icc.pix and .cie stay beside it)
//   bench_CameraProfileRoad --road a.pix a.cie file.icc   one run of the road on given files

#include <benchmark/benchmark.h>

#include "platform/PrivateTempFolder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ScanChart.h"
#include "MakeProfile.h"

namespace {

// The chart as an ArgyllCMS input-device .ti3: device values in percent, XYZ 0 .. 100.
bool writeTi3(const std::string& path, const std::vector<ChartPatch>& patches)
{
    std::ofstream out(path);
    out << "CTI3\n\nDESCRIPTOR \"vexa 5 camera road benchmark chart\"\nORIGINATOR \"bench_CameraProfileRoad\"\n"
           "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"XYZ_RGB\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS "
        << patches.size() << "\nBEGIN_DATA\n";
    char line[256];
    for (size_t i = 0; i < patches.size(); ++i) {
        const ChartPatch& c = patches[i];
        std::snprintf(line, sizeof line, "%zu %.5f %.5f %.5f %.5f %.5f %.5f\n", i + 1, c.rgb[0] / 2.55,
                      c.rgb[1] / 2.55, c.rgb[2] / 2.55, c.xyz.X, c.xyz.Y, c.xyz.Z);
        out << line;
    }
    out << "END_DATA\n";
    return bool(out);
}

// One run of the road's default request; its status.
int roadRun(const std::string& pix, const std::string& cie, const std::string& profile)
{
    return makeProfile(cie.c_str(), pix.c_str(), profile.c_str(), false, false, false, false, false, false, false, -1,
                       "Quellmarke Q1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
}

void BM_CameraRoad(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string base = vx_platform::privateTempFolder().toStdString() + "/vx_bench_road" + std::to_string(n);
    writeChart(base, spreadCameraChart(n));
    const std::string icc = base + ".icc";
    for (auto _ : state)
        if (roadRun(base + ".pix", base + ".cie", icc) != 0) state.SkipWithError("profile failed");
    std::remove((base + ".pix").c_str()), std::remove((base + ".cie").c_str()), std::remove(icc.c_str());
}
BENCHMARK(BM_CameraRoad)->Arg(24)->Arg(384)->Arg(570)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--road") == 0) return roadRun(argv[2], argv[3], argv[4]) == 0 ? 0 : 1;
    const bool ti3 = argc == 4 && std::strcmp(argv[1], "--ti3") == 0;
    const bool profile = argc == 4 && std::strcmp(argv[1], "--profile") == 0;
    if (ti3 || profile) {
        const int n = std::atoi(argv[2]);
        if (n < 8 || n > 100000) {
            std::fprintf(stderr, "patch count %s: 8 .. 100000\n", argv[2]);
            return 2;
        }
        const std::string path = argv[3];
        if (ti3) return writeTi3(path, spreadCameraChart(n)) ? 0 : 1;
        writeChart(path, spreadCameraChart(n));
        const auto start = std::chrono::steady_clock::now();
        const int status = roadRun(path + ".pix", path + ".cie", path);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "road run on %d patches: status %d, %.1f ms\n", n, status, ms);
        return status == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
