// The lane arithmetic's batch entries at both pack widths, and the choice of width.
#include "LaneMath.h"
#include "Lanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ColorConversions.h"
#include "DeltaE.h"

// Private to this file: the same names hold other code in each file that includes the lane
// arithmetic.
namespace {

namespace sse2 {
using Pack = Sse2Lanes;
#include "LanePacks.inc"
using Lanes = TwoPacks;
#include "LaneMath.inc"
} // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
using Pack = Avx2Lanes;
#include "LanePacks.inc"
using Lanes = ThreePacks;
#include "LaneMath.inc"
} // namespace avx2
#pragma GCC pop_options

// The batches at one width, the last partial pack filled with copies of the last element.
template <typename Lanes, typename Compute>
inline void batch(int count, Compute compute)
{
    // compute gets the start index and the number of real elements, which is at least 1. With a
    // kWidth of 4 and a count of 10 the calls are (0, 4), (4, 4) and (8, 2); a count of 0 or less
    // makes no call.
    for (int k = 0; k < count; k += Lanes::kWidth) compute(k, std::min(Lanes::kWidth, count - k));
}

// A macro rather than a template, so that the function bodies are compiled under the target
// options in force where it is expanded. The index k + min(i, n - 1) repeats the last real
// element, which avoids reading past the input and keeps the spare lanes inside the function's
// domain; just n results are copied out. A null y becomes 1.0. PowUnit uses ys[0] for a whole
// block, so the exponent must be the same throughout the batch. The colour difference receives the
// reference chroma ready-made, 5 for a = 3, b = 4, and its results are narrowed to float.
#define VX_LANE_BATCHES(ns)                                                                                    \
    void mathBatch(LaneFunction f, const double* x, const double* y, double* out, int count)                  \
    {                                                                                                          \
        using L = ns::Lanes;                                                                                   \
        batch<L>(count, [&](int k, int n) {                                                                    \
            double xs[L::kWidth], ys[L::kWidth], rs[L::kWidth];                                                \
            for (int i = 0; i < L::kWidth; ++i)                                                                \
                xs[i] = x[k + std::min(i, n - 1)], ys[i] = y ? y[k + std::min(i, n - 1)] : 1.0;                \
            const L a = L::load(xs), b = L::load(ys);                                                          \
            L r = a;                                                                                           \
            switch (f) {                                                                                       \
            case LaneFunction::Exp: r = ns::lanesExp(a); break;                                                \
            case LaneFunction::Log: r = ns::lanesLog(a); break;                                                \
            case LaneFunction::PowUnit: r = ns::lanesPowUnit(a, ys[0]); break;                                 \
            case LaneFunction::Atan2Degrees: r = ns::lanesAtan2Degrees(a, b); break;                           \
            case LaneFunction::SinSmall: r = ns::lanesSinSmall(a); break;                                      \
            case LaneFunction::CubeRoot: r = ns::lanesCubeRoot(a); break;                                      \
            case LaneFunction::LabF: r = ns::lanesLabF(a); break;                                              \
            }                                                                                                  \
            r.store(rs);                                                                                       \
            std::copy(rs, rs + n, out + k);                                                                    \
        });                                                                                                    \
    }                                                                                                          \
    void deltaE2000Batch(const LABCol* ref, const LABCol* sample, float* out, int count, bool unitSL)         \
    {                                                                                                          \
        using L = ns::Lanes;                                                                                   \
        batch<L>(count, [&](int k, int n) {                                                                    \
            double v[7][L::kWidth], rs[L::kWidth];                                                             \
            for (int i = 0; i < L::kWidth; ++i) {                                                              \
                const LABCol& r = ref[k + std::min(i, n - 1)];                                                 \
                const LABCol& s = sample[k + std::min(i, n - 1)];                                              \
                v[0][i] = r.L, v[1][i] = r.a, v[2][i] = r.b;                                                   \
                v[3][i] = std::sqrt(double(r.a) * r.a + double(r.b) * r.b);                                    \
                v[4][i] = s.L, v[5][i] = s.a, v[6][i] = s.b;                                                   \
            }                                                                                                  \
            ns::lanesDeltaE2000(L::load(v[0]), L::load(v[1]), L::load(v[2]), L::load(v[3]), L::load(v[4]),    \
                                L::load(v[5]), L::load(v[6]), unitSL)                                          \
                .store(rs);                                                                                    \
            for (int i = 0; i < n; ++i) out[k + i] = float(rs[i]);                                             \
        });                                                                                                    \
    }

namespace narrow {
// Expanded outside the avx2 options, so this copy can serve as the fallback on processors without
// AVX2.
VX_LANE_BATCHES(sse2)
} // namespace narrow

#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
// Must stay between the push and pop of the target options: the compiler may use AVX2 instructions
// anywhere in these functions. They may therefore be entered only after LanesAvx2Supported has
// returned true, as both dispatchers below ensure.
VX_LANE_BATCHES(avx2)
} // namespace wide
#pragma GCC pop_options

} // namespace

// Asks the processor the program is running on, not the one it was built for, so one binary can
// hold both widths.
bool LanesAvx2Supported()
{
    return __builtin_cpu_supports("avx2");
}

// Turns a wish into a width that can run here. 2 forces the narrow form; other values, 0 and 4
// included, mean the widest available, so a wish of 4 yields 2 without AVX2.
int LaneWidth(int wanted)
{
    if (wanted == 2) return 2;
    return LanesAvx2Supported() ? 4 : 2;
}

void LaneMathBatch(LaneFunction f, int width, const double* x, const double* y, double* out, int count)
{
    // The processor is tested again although LaneWidth may already have done so, because a caller
    // can pass 4 directly and an unsupported instruction would end the program. Widths other than
    // 4 take the narrow path without an error. The test runs once per batch, not per element, so
    // long batches spread its cost.
    if (width == 4 && LanesAvx2Supported())
        wide::mathBatch(f, x, y, out, count);
    else
        narrow::mathBatch(f, x, y, out, count);
}

// Pairs ref[k] with sample[k] and writes out[k], so the three arrays need count elements each. The
// order of the two colours matters to the code: the chroma computed in advance is that of ref.
void DeltaE2000Lanes(int width, const LABCol* ref, const LABCol* sample, float* out, int count, bool unitSL)
{
    // The same choice as in LaneMathBatch, and the two should stay alike, so that checks made
    // through one entry at a given width exercise the same lane code as the other.
    if (width == 4 && LanesAvx2Supported())
        wide::deltaE2000Batch(ref, sample, out, count, unitSL);
    else
        narrow::deltaE2000Batch(ref, sample, out, count, unitSL);
}
