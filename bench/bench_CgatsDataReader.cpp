// bench-libs: patchdata
// Reading the patch data files of a profiling run: a camera ".pix" file (RGB) and a spectral
// reference ".cie" file (36 samples per patch, XYZ computed for every patch). The reader walks
// the text twice and allocates only the record array; reports patches per second.

#include <benchmark/benchmark.h>

#include <string>

#include "CgatsDataReader.h"
#include "CollectData.h"

namespace {

std::string pixText(int patches)
{
    std::string t = "Camera RGB\nKEYWORD \"SAMPLE_LOC\"\nKEYWORD \"CONTROL\"\nBEGIN_DATA_FORMAT\n"
                    "SAMPLE_ID\tSAMPLE_LOC\tCONTROL\tRGB_R\tRGB_G\tRGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < patches; ++i)
        t += std::to_string(i + 1) + "\tA" + std::to_string(i + 1) + "\tN\t" + std::to_string(i % 256) +
             ".25\t128.5\t" + std::to_string(255 - i % 256) + ".75\n";
    return t + "END_DATA\n";
}

std::string spectralText(int patches)
{
    std::string t = "CGATS.17\nKEYWORD \"SAMPLE_LOC\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tLAB_L\tLAB_A\tLAB_B";
    for (int w = 380; w <= 730; w += 10) t += "\tR_" + std::to_string(w);
    t += "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < patches; ++i) {
        t += std::to_string(i + 1) + "\tA" + std::to_string(i + 1) + "\t50.0\t1.0\t2.0";
        for (int k = 0; k < 36; ++k) t += "\t0." + std::to_string(1000 + (i * 7 + k * 13) % 8999);
        t += "\n";
    }
    return t + "END_DATA\n";
}

void read(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        CollectData set;
        CollectData* p = &set;
        const short s = CollectTheDataBuffer(text.data(), long(text.size()), &p);
        if (s != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.colors);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_ReadPix(benchmark::State& state) { read(state, pixText(int(state.range(0)))); }
void BM_ReadSpectralCie(benchmark::State& state) { read(state, spectralText(int(state.range(0)))); }

} // namespace

BENCHMARK(BM_ReadPix)->Arg(288)->Arg(1617);
BENCHMARK(BM_ReadSpectralCie)->Arg(288)->Arg(1617);
