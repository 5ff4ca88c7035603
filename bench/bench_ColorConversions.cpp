// bench-libs: ColorScience
// Per-patch colour arithmetic of the profile fit: XYZ -> Lab and the colour differences run for
// every patch of every iteration. Reports pairs (or colours) per second.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ColorConversions.h"
#include "DeltaE.h"
#include "DeviceRGB.h"
#include "Spectra.h"

namespace {

// Colours converted or compared in one pass of a timed loop. The generators size their vectors by
// it and the item counts multiply by it, so the reported rates stay per colour or per pair when it
// changes.
constexpr int kCount = 4096;

// The fixed seed gives the same colours on every run, and the braces draw L, a and b strictly in
// that order. Two sets that are to be compared need different seeds, otherwise every pair would be
// equal.
std::vector<LABCol> randomLab(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> L(0, 100), ab(-100, 100);
    std::vector<LABCol> v(kCount);
    for (LABCol& c : v)
        c = {L(rng), ab(rng), ab(rng)};
    return v;
}

std::vector<XYZCol> randomXYZ(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0, 100);
    std::vector<XYZCol> v(kCount);
    for (XYZCol& c : v)
        c = {d(rng), d(rng), d(rng)};
    return v;
}

void BM_XYZ2Lab(benchmark::State& state)
{
    const std::vector<XYZCol> in = randomXYZ(1);
    std::vector<LABCol> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            XYZ2Lab(&in[i], &out[i]);
        // Marks the output as used, so that the compiler does not drop the conversions as dead
        // work.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_XYZ2Lab);

void BM_Lab2XYZ(benchmark::State& state)
{
    const std::vector<LABCol> in = randomLab(2);
    std::vector<XYZCol> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            Lab2XYZ(&in[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Lab2XYZ);

// The formula is a template argument rather than a run-time pointer, so each instantiation has its
// call target fixed at compile time.
template <float (*Formula)(LABCol, LABCol, LCHCol*)>
void BM_Difference(benchmark::State& state)
{
    const std::vector<LABCol> a = randomLab(3), b = randomLab(4);
    for (auto _ : state) {
        // Every difference goes into the sum, so keeping this one value alive keeps all the calls.
        float sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += Formula(a[i], b[i], nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The template accepts only functions of exactly this signature; these two forwarders provide it
// for DeltaE2000 and DeltaE.
float de2000(LABCol a, LABCol b, LCHCol* p) { return DeltaE2000(a, b, p); }
float de76(LABCol a, LABCol b, LCHCol* p) { return DeltaE(a, b, p); }

BENCHMARK_TEMPLATE(BM_Difference, de2000)->Name("BM_DeltaE2000");
BENCHMARK_TEMPLATE(BM_Difference, DeltaE2000L)->Name("BM_DeltaE2000L");
BENCHMARK_TEMPLATE(BM_Difference, DeltaE96)->Name("BM_DeltaE96");
BENCHMARK_TEMPLATE(BM_Difference, de76)->Name("BM_DeltaE76");

void BM_RGB162XYZGamma(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(0, 65535);
    // Interleaved channels: colour i occupies 3i to 3i + 2, so colour 2 reads elements 6, 7 and 8.
    std::vector<float> rgb(3 * kCount);
    for (float& v : rgb)
        v = d(rng);
    std::vector<XYZCol> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            RGB162XYZGamma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], &out[i].X, &out[i].Y,
                           &out[i].Z, 2.2f, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RGB162XYZGamma);

// Spectral patches: 10 nm data are refined by midpoints, 20 nm data along a 65536-entry curve
// of which only the midpoints are evaluated.
void BM_Spectral2XYZLAB(benchmark::State& state)
{
    SPECTRUM s = {};
    s.start = 380;
    s.increment = int(state.range(0));
    // The end must lie on the sampling grid: 380 + 17 * 20 = 720, whereas 730 is reached only in
    // steps of 10 (380 + 35 * 10).
    s.end = s.increment == 20 ? 720 : 730;
    // The count is taken from s, so start, increment and end have to be set before this loop.
    for (int k = 0; k < spectrumSampleCount(s); ++k)
        s.samples[k] = 20.0 + 0.1 * k * k;
    XYZCol xyz;
    LABCol lab;
    for (auto _ : state) {
        Spectral2XYZLAB(&s, &xyz, &lab);
        benchmark::DoNotOptimize(lab);
    }
    // One spectrum is converted per iteration, hence no factor kCount here.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Spectral2XYZLAB)->Arg(10)->Arg(20);

}  // namespace
