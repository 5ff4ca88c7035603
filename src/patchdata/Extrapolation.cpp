/*
 * Builds an enlarged copy of a CMYK grid set in which each black level's cube gains a layer below
 * 0, a layer above 100, or both. The source is checked and split into cubes first, then the low
 * bound is pulled in, the destination is allocated and the measured records are copied. The outer
 * layers come next and are computed from the source records alone. Colorimetry is refreshed after
 * that, since the extrapolation writes just Lab or spectra. The device values are rescaled last
 * because all earlier steps work in the old scale.
 */
#include "Extrapolation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ColorScience/Curves.h"
#include "ColorScience/Spectra.h"
#include "GridSupport.h"

namespace {

float distance(const float* a, const float* b)
{
    float s = 0.0f;
    for (int k = 0; k < 4; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

enum Side { kInner, kLow, kHigh };

}  // namespace

// The distance from P to T, divided by that from P to Q, scales the step from i2 to i1. With P at
// 0, Q at 10 and T at -5 the ratio is 0.5, so L* 95 at P and 91 at Q give 95 + 4 * 0.5 = 97.
// Distances carry no sign, so T has to lie on the far side of P from Q.
void extrap_one(CollectData* source, CollectData* destination, int i1, int i2, int dest,
                const float P[4], const float Q[4], const float T[4])
{
    if (i1 < 0 || i1 >= source->count || i2 < 0 || i2 >= source->count || dest < 0
        || dest >= destination->count)
        return;
    const float d = distance(P, T);
    // extrap relies on this exit to drop sides whose bound is still 0 or 100, where the layer does
    // not exist.
    if (d == 0.0f)
        return;
    const float pq = distance(P, Q);
    const float r = pq != 0.0f ? d / pq : 0.0f;
    const G_COLOR& first = source->colors[i1];
    const G_COLOR& second = source->colors[i2];
    // The copy also takes over the XYZ of i1, and with spectra its Lab; these fit the new values
    // only once the caller has recomputed them.
    G_COLOR out = first;
    for (int k = 0; k < 4; ++k)
        out.device[k] = T[k];
    if (!source->hasSpectra) {
        out.lab.L = first.lab.L + (first.lab.L - second.lab.L) * r;
        out.lab.a = first.lab.a + (first.lab.a - second.lab.a) * r;
        out.lab.b = first.lab.b + (first.lab.b - second.lab.b) * r;
    } else {
        const int n = spectrumSampleCount(first.spectrum);
        for (int k = 0; k < n; ++k) {
            const double s1 = first.spectrum.samples[k], s2 = second.spectrum.samples[k];
            out.spectrum.samples[k] = std::max(0.0, s1 + (s1 - s2) * double(r));
        }
    }
    destination->colors[dest] = out;
}

short extrap(CollectData* source, CollectData* destination, float low, float high, bool lowExtended,
             bool)
{
    const int e = lowExtended ? 1 : 0;
    for (int lv = 0; lv < source->kLevelCount && lv < destination->kLevelCount; ++lv) {
        const int32_t s = source->kLevelStart[lv];
        if (s < 0 || s >= source->count)
            return -1;
        const int L = source->colors[s].gridInfo[1];
        if (L <= 0)
            return -1;
        const float K = source->kLevelValue[lv];
        const int n = source->kLevelStep[lv];
        const int N = destination->kLevelStep[lv];
        const int32_t t = destination->kLevelStart[lv];
        if (n < 2 || L < n || int64_t(s) + L > source->count)
            return -1;
        // Y runs fastest, so the first n entries are the grid's channel levels, and they serve all
        // three axes.
        std::vector<float> r(static_cast<size_t>(L));
        for (int k = 0; k < L; ++k)
            r[size_t(k)] = source->colors[s + k].device[2];

        // Every combination of sides of the three axes (C, M, Y) with at least one outer side:
        // one outer side is a face, two an edge, three a corner; inner axes run over the grid.
        for (int code = 1; code < 27; ++code) {
            // The base-3 digits of the code are the sides of C, M and Y: 5 is 0, 1, 2, so C runs
            // over the grid, M is low and Y is high. Code 0, all inner, is left out because those
            // records are already copied.
            const Side side[3] = {Side(code / 9), Side(code / 3 % 3), Side(code % 3)};
            const bool lowSide = std::count(side, side + 3, kLow) > 0;
            const bool highSide = std::count(side, side + 3, kHigh) > 0;
            // A mix of low and high sides needs both layers. With only one of them T still differs
            // from P, so extrap_one would write the record, and it would land on a cell that
            // belongs to a face of the existing layer.
            if (lowSide && highSide && (low == 0.0f || high == 100.0f))
                continue;
            int inner[3], innerCount = 0;
            for (int a = 0; a < 3; ++a)
                if (side[a] == kInner)
                    inner[innerCount++] = a;
            const int combos = innerCount == 0 ? 1 : (innerCount == 1 ? n : n * n);
            for (int c = 0; c < combos; ++c) {
                int src1[3], src2[3], dst[3];
                float P[4], Q[4], T[4];
                int u[3] = {0, 0, 0};
                if (innerCount >= 1)
                    u[inner[0]] = innerCount == 2 ? c / n : c;
                if (innerCount == 2)
                    u[inner[1]] = c % n;
                for (int a = 0; a < 3; ++a) {
                    switch (side[a]) {
                    case kInner:
                        src1[a] = src2[a] = u[a];
                        // Equal coordinates on an inner axis add nothing to either distance, so
                        // the ratio depends on the outer axes alone.
                        P[a] = Q[a] = T[a] = r[size_t(u[a])];
                        dst[a] = u[a] + e;
                        break;
                    case kLow:
                        src1[a] = 0;
                        src2[a] = 1;
                        P[a] = 0.0f;
                        Q[a] = r[1];
                        T[a] = low;
                        dst[a] = 0;
                        break;
                    case kHigh:
                        src1[a] = n - 1;
                        src2[a] = n - 2;
                        P[a] = 100.0f;
                        Q[a] = r[size_t(L - 2)];
                        T[a] = high;
                        dst[a] = N - 1;
                        break;
                    }
                }
                P[3] = Q[3] = T[3] = K;
                const int i1 = s + src1[0] * n * n + src1[1] * n + src1[2];
                const int i2 = s + src2[0] * n * n + src2[1] * n + src2[2];
                const int d = t + dst[0] * N * N + dst[1] * N + dst[2];
                extrap_one(source, destination, i1, i2, d, P, Q, T);
            }
        }
    }
    return kPDNoErr;
}

short PerformExtrapolation(CollectData* source, CollectData*& destination, Curves** curves,
                           const SPECTRUM& illuminant, float& low, float high)
{
    CollectData* S = source;
    if (low > 0.0f || high < 100.0f)
        return kPDIndexRangeErr;
    std::vector<gridsupport::Cube> cubes;
    const short status = gridsupport::prepareCubes(S, cubes, true, [S](const std::vector<gridsupport::Cube>& cs) {
        const float* white = S->colors[0].device;
        if (white[0] != 0.0f || white[1] != 0.0f || white[2] != 0.0f)
            return kPDSpectralGridErr;
        // extrap takes the outer measured layers to lie at exactly 0 and 100, so a cube ending
        // elsewhere would get wrong slopes.
        for (const auto& c : cs)
            if (S->colors[c.start].device[2] != 0.0f || S->colors[c.start + c.n - 1].device[2] != 100.0f)
                return kPDSpectralGridErr;
        return kPDNoErr;
    });
    if (status != kPDNoErr)
        return status;

    // The low bound: the paper extrapolated to (x, x, x) must not pass L* 100.
    float newLow = low;
    if (low < 0.0f) {
        const gridsupport::Cube& c0 = cubes[0];
        CollectData probe;
        probe.mAllocate(1);
        probe.hasSpectra = S->hasSpectra;
        probe.mediaWhite = probe.mediaBlack = {-1.0f, -1.0f, -1.0f};
        probe.normValue = -1.0f;
        const int inner = c0.at(1, 1, 1);
        const float v = S->colors[c0.at(1, 0, 0)].device[0];
        const float P[4] = {0, 0, 0, 0}, Q[4] = {v, v, v, 0};
        SPECTRUM d50 = {};
        Illu2Spectral(&IlluminantD50, &d50);
        auto lightnessAt = [&](float x) {
            const float T[4] = {x, x, x, 0};
            extrap_one(S, &probe, c0.start, inner, 0, P, Q, T);
            G_COLOR& g = probe.colors[0];
            if (S->hasSpectra)
                Spectral2XYZLAB(&g.spectrum, &g.xyz, &g.lab, illuminant.end >= 1 ? &illuminant : &d50);
            return g.lab.L;
        };
        // g is the accepted end and f the rejected one, except that the first try is low itself,
        // which is kept whole if it passes. Suppose L* exceeds 100 below -3 and low is -10: -10
        // and -5 fail, -2.5 passes, -3.75 and -3.125 fail, -2.8125 passes, and with the gap down
        // to 0.3125 that becomes the bound.
        float g = 0.0f, f = low, x = low;
        for (;;) {
            if (lightnessAt(x) <= 100.0f) {
                if (x == f) {
                    newLow = x;
                    break;
                }
                g = x;
            } else {
                f = x;
            }
            x = (f + g) / 2.0f;
            if (g - f <= 0.5f) {
                newLow = g;
                break;
            }
        }
    }
    // The bisection can end at 0, for instance when a low of -0.3 fails at once, and then no low
    // layer is made.
    const int e = (low < 0.0f && newLow != 0.0f) ? 1 : 0;
    const int h = high > 100.0f ? 1 : 0;

    // The destination's levels and records.
    CollectData* D = destination;
    // Summed in 64 bits so that the limit check sees the true size before the destination's old
    // records are given up.
    int64_t total = 0;
    std::vector<int32_t> starts;
    for (const auto& c : cubes) {
        const int N = c.n + e + h;
        starts.push_back(int32_t(total));
        total += int64_t(N) * N * N;
    }
    if (total > INT32_MAX)
        return kPDMemFullErr;
    D->mDispose();
    short st = D->mAllocate(int32_t(total));
    if (st != kPDNoErr)
        return st;
    low = newLow;
    for (size_t k = 0; k < cubes.size(); ++k) {
        D->kLevelStart[k] = starts[k];
        D->kLevelValue[k] = cubes[k].black;
        D->kLevelStep[k] = int16_t(cubes[k].n + e + h);
    }
    D->kLevelStart[cubes.size()] = int32_t(total);
    D->kLevelCount = int16_t(cubes.size());
    D->colorSpace = S->colorSpace;
    D->colorSpace2 = S->colorSpace2;
    D->channels = S->channels;
    D->channels2 = S->channels2;
    D->hasSpectra = S->hasSpectra;
    D->mediaWhite = S->mediaWhite;
    D->mediaBlack = S->mediaBlack;
    D->normValue = S->normValue;
    for (size_t k = 0; k < cubes.size(); ++k) {
        const auto& c = cubes[k];
        const int N = c.n + e + h;
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j)
                for (int m = 0; m < c.n; ++m)
                    D->colors[starts[k] + (i + e) * N * N + (j + e) * N + (m + e)] = S->colors[c.at(i, j, m)];
    }
    // Without a new layer the result is a plain copy in cube order, and curves and device values
    // keep their scale.
    if (e == 0 && h == 0)
        return kPDNoErr;

    // This status is held while the steps below still run, and it is returned ahead of theirs.
    const short result = extrap(S, D, low, high, e == 1, false);
    short colour = kPDNoErr;
    if (D->hasSpectra)
        colour = gridsupport::refreshFromSpectra(D, illuminant);
    else if (D->count > 0 && D->colors[0].lab.L != -1.0f)
        D->mLabToXYZ();
    // Control y values go from 0 to 100 onto low to high, the inverse of the device rescaling
    // below: with bounds -5 and 105, 0 becomes -5, 50 stays 50 and 100 becomes 105.
    for (int k = 0; k < 3; ++k) {
        Curves* cv = curves ? curves[k] : nullptr;
        if (!cv)
            continue;
        const int m = std::clamp<int>(cv->controlCount, 0, Curves::cMaxControls);
        for (int p = 0; p < m; ++p)
            cv->controlY[p] = low + (high - low) * cv->controlY[p] / 100.0f;
    }
    // Black is left alone. With bounds -5 and 105 the old 0 becomes 5 * 100 / 110, about 4.55, and
    // the old 100 about 95.45. The divisor is at least 100, since low is at most 0 and high at
    // least 100.
    if (D->colorSpace != kPDSigRGB)
        for (int32_t i = 0; i < D->count; ++i)
            for (int c = 0; c < 3; ++c)
                D->colors[i].device[c] = (D->colors[i].device[c] - low) * 100.0f / (high - low);
    return result != kPDNoErr ? result : colour;
}
