/*
 * Extracts, smooths and blends the CMY cubes of patch sets, and also treats single-channel wedges,
 * repeated patches and the comparison with a reference. Smoothing works on Lab, or on each
 * spectral sample when the set has spectra, through small accessors that hide the difference; the
 * dependent colour values are brought up to date afterwards. A smoothed patch is the even mean of
 * itself and a weighted mix of its two neighbours, while the ends of an axis stay fixed. The wedge
 * smoothing flags its patches and the blend passes over flagged ones, so wedges have to be
 * smoothed in the blend's target before blending.
 */
#include "GridSmoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "GridSupport.h"

using gridsupport::Cube;

namespace {

// The values an operation smooths: Lab, or every spectral sample.
int valueCount(const CollectData* s, const G_COLOR& c)
{
    // The sample count comes from the record passed in, and callers use one record's count for a
    // whole line of patches, so the spectra along it must share one sampling.
    return s->hasSpectra ? spectrumSampleCount(c.spectrum) : 3;
}

// Without spectra v is 0, 1 or 2 for L*, a* or b*; with them it is the sample index. setValue
// follows the same order.
double valueOf(const CollectData* s, const G_COLOR& c, int v)
{
    if (s->hasSpectra)
        return c.spectrum.samples[v];
    return v == 0 ? c.lab.L : (v == 1 ? c.lab.a : c.lab.b);
}

void setValue(const CollectData* s, G_COLOR& c, int v, double x)
{
    if (s->hasSpectra)
        c.spectrum.samples[v] = x;
    else if (v == 0)
        c.lab.L = float(x);
    else if (v == 1)
        c.lab.a = float(x);
    else
        c.lab.b = float(x);
}

// After a change of values: the XYZ of a Lab record at once (spectra are refreshed as a whole).
void labChanged(const CollectData* s, G_COLOR& c)
{
    if (!s->hasSpectra)
        Lab2XYZ(&c.lab, &c.xyz);
}

// The weights of the given axes of every cube; -32756 when a cube's channel values do not
// increase along one of them.
short axisWeightsOf(const CollectData* s, const std::vector<Cube>& cubes, std::initializer_list<int> axes,
                   std::vector<std::array<std::vector<float>, 3>>& weights)
{
    // Only the slots of the requested axes are filled; the others stay empty and must not be
    // indexed.
    weights.assign(cubes.size(), {});
    for (size_t c = 0; c < cubes.size(); ++c)
        for (int a : axes)
            if (gridsupport::axisWeights(s, cubes[c], a, weights[c][size_t(a)]) != kPDNoErr)
                return kPDSpectralGridErr;
    return kPDNoErr;
}

// Lab records were already completed one by one through labChanged, so only spectra are left to
// refresh.
short finish(CollectData* s, const SPECTRUM& illuminant)
{
    return s->hasSpectra ? gridsupport::refreshFromSpectra(s, illuminant) : kPDNoErr;
}

}  // namespace

// Anything that is neither CMYK nor a signature of five to eight channels counts as three
// channels, an unknown signature included.
int NumberOfChannels(int colorSpace)
{
    const uint32_t s = uint32_t(colorSpace);
    for (int n = 5; n <= 8; ++n)
        if (s == PDColorSignature(n))
            return n;
    return s == kPDSigCMYK ? 4 : 3;
}

// Writes one complete cube for each black level that has one, starting at *written and moving it
// past the new records. In a complete cube of n levels each value occurs n * n times in each
// channel, and these counts tell grid levels from the steps of wedges and other extra patches. A
// level without a cube is passed over without an error.
short FindKLevels(CollectData** source, CollectData** destination, int* written)
{
    const CollectData* S = *source;
    CollectData* D = *destination;
    if (*written < 0)
        return kPDIndexRangeErr;

    // 1. Black levels in order of first appearance.
    std::vector<float> blacks;
    std::vector<int32_t> patches;
    for (int32_t i = 0; i < S->count; ++i) {
        // Levels are matched exactly, so two values that differ in the last bit are two levels;
        // the hundredth level ends the call with an error.
        const float k = S->colors[i].device[3];
        const auto it = std::find(blacks.begin(), blacks.end(), k);
        if (it != blacks.end()) {
            ++patches[size_t(it - blacks.begin())];
            continue;
        }
        if (blacks.size() >= 99)
            return kPDTooManyKLevelsErr;
        blacks.push_back(k);
        patches.push_back(1);
    }

    for (size_t b = 0; b < blacks.size(); ++b) {
        // The smallest cube, two levels on each of three axes, already needs 8 patches.
        if (patches[b] <= 7)
            continue;
        // 2. The level's channel values in order of first appearance, counted per channel.
        std::vector<float> values;
        std::vector<std::array<int, 3>> counts;
        std::map<std::array<float, 3>, int32_t> first;
        for (int32_t i = 0; i < S->count; ++i) {
            const float* d = S->colors[i].device;
            if (d[3] != blacks[b])
                continue;
            // emplace keeps the first record of a combination, so repeats raise the counts below
            // but never enter the cube.
            first.emplace(std::array<float, 3>{d[0], d[1], d[2]}, i);
            for (int c = 0; c < 3; ++c) {
                auto it = std::find(values.begin(), values.end(), d[c]);
                if (it == values.end()) {
                    if (values.size() >= 99)
                        return kPDSpectralGridErr;
                    values.push_back(d[c]);
                    counts.push_back({0, 0, 0});
                    it = values.end() - 1;
                }
                ++counts[size_t(it - values.begin())][size_t(c)];
            }
        }
        // 3. The smallest count of each value, largest first.
        std::vector<int> least;
        for (const auto& c : counts)
            least.push_back(std::min({c[0], c[1], c[2]}));
        std::sort(least.rbegin(), least.rend());
        // 4. The first count that gives a cube of candidate levels decides.
        for (int m : least) {
            if (m < 2)
                break;
            // Wedges and repeats push counts above the square, hence the rounding down. Take a
            // 5-level cube with 6 extra wedge steps per channel: 0 occurs 25 + 12 = 37 times,
            // which asks for 6 levels seen 36 times each and finds one. The next count, 25, asks
            // for 5 levels and finds all five.
            const int d = int(std::sqrt(double(m)));
            std::vector<float> cand;
            for (size_t v = 0; v < values.size(); ++v)
                if (counts[v][0] >= d * d && counts[v][1] >= d * d && counts[v][2] >= d * d)
                    cand.push_back(values[v]);
            const int e = int(cand.size());
            if (e < d)
                continue;
            // There may be more candidates than d, and then all of them must combine. They keep
            // the order of their first appearance, so the records go out with C slowest and Y
            // fastest but not sorted by value.
            std::vector<int32_t> cube;
            bool complete = true;
            for (int i = 0; i < e && complete; ++i)
                for (int j = 0; j < e && complete; ++j)
                    for (int k = 0; k < e && complete; ++k) {
                        const auto it = first.find({cand[size_t(i)], cand[size_t(j)], cand[size_t(k)]});
                        complete = it != first.end();
                        if (complete)
                            cube.push_back(it->second);
                    }
            const auto near = [&](float to) {
                return std::any_of(cand.begin(), cand.end(), [to](float v) { return std::fabs(v - to) <= 1e-6f; });
            };
            if (complete && near(0.0f) && near(100.0f)) {
                if (D->count == 0) {
                    D->colorSpace = S->colorSpace;
                    D->channels = S->channels;
                    D->colorSpace2 = S->colorSpace2;
                    D->channels2 = S->channels2;
                    D->hasSpectra = S->hasSpectra;
                }
                const int64_t end = int64_t(*written) + int64_t(cube.size());
                if (end > INT32_MAX)
                    return kPDMemFullErr;
                // Records already present from *written on are overwritten; the set is enlarged
                // only when the cube reaches past its count.
                if (end > D->count) {
                    const short status = D->mAppend(int32_t(end));
                    if (status != kPDNoErr)
                        return status;
                }
                for (int32_t p : cube)
                    D->colors[(*written)++] = S->colors[p];
            }
            // The first count with enough candidates settles this black level, even if its cube
            // proved incomplete or lacked 0 or 100; smaller counts are not tried.
            break;
        }
    }
    return kPDNoErr;
}

short Smooth3DGrids(CollectData** source, CollectData** destination, const SPECTRUM& illuminant)
{
    // Values are read from the source and written to its copy, so each neighbour enters unsmoothed
    // and the visiting order has no effect.
    const CollectData* S = *source;
    CollectData* D = *destination;
    short status = S->mCopy(D);
    if (status != kPDNoErr)
        return status;
    std::vector<Cube> cubes;
    std::vector<std::array<std::vector<float>, 3>> weights;
    status = gridsupport::prepareCubes(D, cubes, false, [&](const std::vector<Cube>& cs) {
        return axisWeightsOf(D, cs, {0, 1, 2}, weights);
    });
    if (status != kPDNoErr)
        return status;

    for (size_t c = 0; c < cubes.size(); ++c) {
        const Cube& cube = cubes[c];
        const auto& w = weights[c];
        const int n = cube.n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    const int idx[3] = {i, j, k};
                    // Interior indices take the kernel (w, 1, 1 - w) of their axis; indices at an
                    // end stay where they are. Each kernel sums to 2.
                    int lo[3], hi[3], inner = 0;
                    // A patch on a face is smoothed only within that face and one on an edge only
                    // along it, while the eight corners keep their values.
                    for (int a = 0; a < 3; ++a) {
                        const bool in = idx[a] > 0 && idx[a] < n - 1;
                        lo[a] = in ? -1 : 0;
                        hi[a] = in ? 1 : 0;
                        inner += in;
                    }
                    if (inner == 0)
                        continue;
                    // Each interior axis doubles the sum of the weights, so the total is divided
                    // by 2, 4 or 8. Deep inside the cube the patch itself counts for 1/8.
                    const double norm = 1.0 / double(1 << inner);
                    const int32_t p = cube.at(i, j, k);
                    G_COLOR& out = D->colors[p];
                    const int nv = valueCount(S, S->colors[p]);
                    for (int v = 0; v < nv; ++v) {
                        double sum = 0.0;
                        for (int di = lo[0]; di <= hi[0]; ++di)
                            for (int dj = lo[1]; dj <= hi[1]; ++dj)
                                for (int dk = lo[2]; dk <= hi[2]; ++dk) {
                                    const int d[3] = {di, dj, dk};
                                    double weight = 1.0;
                                    for (int a = 0; a < 3; ++a) {
                                        const float wa = w[a][size_t(idx[a])];
                                        // The lower neighbour gets wa, the upper one 1 - wa and
                                        // the patch's own layer 1.
                                        weight *= d[a] < 0 ? wa : (d[a] > 0 ? 1.0f - wa : 1.0f);
                                    }
                                    sum += weight * valueOf(S, S->colors[cube.at(i + di, j + dj, k + dk)], v);
                                }
                        setValue(D, out, v, sum * norm);
                    }
                }
    }
    if (D->hasSpectra)
        return gridsupport::refreshFromSpectra(D, illuminant);
    for (int32_t p = 0; p < D->count; ++p)
        Lab2XYZ(&D->colors[p].lab, &D->colors[p].xyz);
    return kPDNoErr;
}

short SmoothDim_Grid(CollectData** set, int axis, const SPECTRUM& illuminant)
{
    CollectData* S = *set;
    if (axis < 0 || axis > 2)
        return kPDSpectralGridErr;
    std::vector<Cube> cubes;
    std::vector<std::array<std::vector<float>, 3>> weights;
    const short status = gridsupport::prepareCubes(S, cubes, false, [&](const std::vector<Cube>& cs) {
        return axisWeightsOf(S, cs, {axis}, weights);
    });
    if (status != kPDNoErr)
        return status;
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;  // the two other axes
    for (size_t c = 0; c < cubes.size(); ++c) {
        const Cube& cube = cubes[c];
        const int n = cube.n;
        const std::vector<float>& w = weights[c][size_t(axis)];
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                auto pos = [&](int k) {
                    int idx[3];
                    idx[axis] = k;
                    idx[u] = a;
                    idx[v] = b;
                    return cube.at(idx[0], idx[1], idx[2]);
                };
                const int nv = valueCount(S, S->colors[pos(0)]);
                std::vector<double> before(static_cast<size_t>(nv));
                // The line is overwritten as the loop goes, so the unsmoothed values of the
                // previous patch are carried here. With 10, 20, 50 and a weight of 0.5 the middle
                // becomes (25 + 5 + 20) / 2 = 25, and the next patch still works with 20.
                for (int x = 0; x < nv; ++x)
                    before[size_t(x)] = valueOf(S, S->colors[pos(0)], x);
                // Both ends stay fixed, so an axis of two levels is left unchanged.
                for (int k = 1; k + 1 < n; ++k) {
                    G_COLOR& cur = S->colors[pos(k)];
                    const G_COLOR& next = S->colors[pos(k + 1)];
                    const double wk = w[size_t(k)];
                    for (int x = 0; x < nv; ++x) {
                        const double old = valueOf(S, cur, x);
                        setValue(S, cur, x, (valueOf(S, next, x) * (1.0 - wk) + before[size_t(x)] * wk + old) / 2.0);
                        before[size_t(x)] = old;
                    }
                    labChanged(S, cur);
                }
            }
    }
    return finish(S, illuminant);
}

short Blend3DGrids(CollectData** target, CollectData** source, float strength, float limit,
                   const SPECTRUM& illuminant)
{
    CollectData* A = *target;
    CollectData* B = *source;
    std::vector<Cube> cubes;
    const short status = gridsupport::prepareCubes(B, cubes);
    if (status != kPDNoErr)
        return status;
    // Both sets are addressed by the positions found in the source, so the target must hold the
    // same patches in the same order; this test covers its length alone.
    for (const Cube& cube : cubes)
        if (cube.at(cube.n - 1, cube.n - 1, cube.n - 1) >= A->count)
            return kPDIndexRangeErr;
    const int samples = B->hasSpectra && B->count > 0 ? spectrumSampleCount(B->colors[0].spectrum) : 0;
    for (const Cube& cube : cubes)
        for (int i = 0; i < cube.n; ++i)
            for (int j = 0; j < cube.n; ++j)
                for (int k = 0; k < cube.n; ++k) {
                    const int32_t p = cube.at(i, j, k);
                    G_COLOR& a = A->colors[p];
                    const G_COLOR& b = B->colors[p];
                    // Patches smoothed as wedges keep that result. Clearing the flag limits the
                    // exemption to one blend, so a second call would blend them too.
                    if (a.flags & G_COLOR::cFlagSmoothed) {
                        a.flags &= ~G_COLOR::cFlagSmoothed;
                        continue;
                    }
                    // The difference is taken in Lab even when spectra are blended, so the Lab
                    // values of both sets have to be current before the call.
                    const float d = DeltaE(b.lab, a.lab, static_cast<LCHCol*>(nullptr));
                    // From the limit on, the weight falls so that weight * d stays at strength *
                    // limit: strength 0.5, limit 2 and a difference of 8 give 0.5 * 2 / 8 = 0.125.
                    // The test for 0 avoids 0 / 0 when the limit is 0 as well.
                    float weight = (d < limit || d == 0.0f) ? strength : strength * limit / d;
                    const float chroma2 = a.lab.a * a.lab.a + a.lab.b * a.lab.b;
                    // Below a chroma of 4 the blend fades with the square of the chroma, down to
                    // nothing for a neutral patch; a chroma of 2 leaves a quarter of the weight.
                    // The target's Lab decides, read before it is changed.
                    if (chroma2 < 16.0f)
                        weight *= chroma2 / 16.0f;
                    if (!B->hasSpectra) {
                        a.lab.L = a.lab.L * (1.0f - weight) + b.lab.L * weight;
                        a.lab.a = a.lab.a * (1.0f - weight) + b.lab.a * weight;
                        a.lab.b = a.lab.b * (1.0f - weight) + b.lab.b * weight;
                    } else {
                        for (int x = 0; x < samples; ++x)
                            a.spectrum.samples[x] = a.spectrum.samples[x] * (1.0 - weight) + b.spectrum.samples[x] * weight;
                    }
                }
    if (A->hasSpectra)
        return gridsupport::refreshFromSpectra(A, illuminant);
    if (A->count > 0 && A->colors[0].lab.L != -1.0f)
        A->mLabToXYZ();
    return kPDNoErr;
}

short Smooth1DWedges(CollectData** set, float strength, const SPECTRUM& illuminant)
{
    CollectData* S = *set;
    const int channels = NumberOfChannels(int(S->colorSpace));
    for (int c = 0; c < channels; ++c) {
        std::vector<int32_t> wedge, repeats;
        for (int32_t i = 0; i < S->count; ++i) {
            const float* d = S->colors[i].device;
            bool others = true;
            // A wedge patch has exactly 0 in all other channels, so a patch with 0 everywhere
            // belongs to the wedge of every channel.
            for (int o = 0; o < channels && others; ++o)
                others = o == c || d[o] == 0.0f;
            if (others)
                wedge.push_back(i);
        }
        // The sort is stable, so among repeats of a step the earliest record comes first and
        // stands for the others.
        std::stable_sort(wedge.begin(), wedge.end(), [&](int32_t x, int32_t y) {
            return S->colors[x].device[c] < S->colors[y].device[c];
        });
        std::vector<int32_t> unique;
        for (int32_t i : wedge) {
            if (!unique.empty() && S->colors[unique.back()].device[c] == S->colors[i].device[c])
                repeats.push_back(i);
            else
                unique.push_back(i);
        }
        // With fewer than three distinct steps there is none between two neighbours, and the
        // channel is left as it is.
        if (unique.size() < 3)
            continue;
        const int nv = valueCount(S, S->colors[unique[0]]);
        std::vector<double> previous(static_cast<size_t>(nv));
        for (int x = 0; x < nv; ++x)
            previous[size_t(x)] = valueOf(S, S->colors[unique[0]], x);
        for (size_t p = 1; p + 1 < unique.size(); ++p) {
            G_COLOR& cur = S->colors[unique[p]];
            const G_COLOR& next = S->colors[unique[p + 1]];
            const double vp = S->colors[unique[p - 1]].device[c], v = cur.device[c], vn = next.device[c];
            // The nearer neighbour gets the larger share: for steps 0, 10 and 40 the lower one
            // gets (40 - 10) / 40 = 0.75 and the upper one 0.25. With repeats set aside the steps
            // increase strictly, so the divisor is above 0.
            const double D = (vn - v) / (vn - vp);
            for (int x = 0; x < nv; ++x) {
                const double old = valueOf(S, cur, x);
                const double smooth = (valueOf(S, next, x) * (1.0 - D) + previous[size_t(x)] * D + old) / 2.0;
                // A strength of 0 keeps the old value and 1 takes the smoothed one in full. The
                // next step receives the old value either way, so smoothing does not build up
                // along the wedge.
                setValue(S, cur, x, smooth * strength + old * (1.0 - strength));
                previous[size_t(x)] = old;
            }
            labChanged(S, cur);
            cur.flags |= G_COLOR::cFlagSmoothed;
            // Repeats take over the result of the record that stands for them, so equal device
            // values end with equal colours; their own former values do not enter the smoothing.
            for (int32_t r : repeats)
                if (S->colors[r].device[c] == cur.device[c]) {
                    S->colors[r].lab = cur.lab;
                    S->colors[r].xyz = cur.xyz;
                    std::copy(cur.spectrum.samples, cur.spectrum.samples + SPECTRUM::cMaxSamples,
                              S->colors[r].spectrum.samples);
                }
        }
        // All repeats are flagged, those of the two end steps included, whose values were not
        // changed.
        for (int32_t r : repeats)
            S->colors[r].flags |= G_COLOR::cFlagSmoothed;
    }
    return finish(S, illuminant);
}

// Gives patches with identical device values their common mean, formed in XYZ or per spectral
// sample and not in Lab, which is not linear in light. The records all remain: of two patches with
// Y 10 and 20, both end with 15.
short AverageDoublettes(CollectData** set, const SPECTRUM& illuminant)
{
    CollectData* S = *set;
    const int channels = NumberOfChannels(int(S->colorSpace));
    std::map<std::vector<float>, std::vector<int32_t>> groups;
    std::vector<std::vector<float>> order;
    for (int32_t i = 0; i < S->count; ++i) {
        std::vector<float> key(S->colors[i].device, S->colors[i].device + channels);
        auto& g = groups[key];
        if (g.empty())
            order.push_back(key);
        g.push_back(i);
    }
    for (const auto& key : order) {
        const std::vector<int32_t>& g = groups[key];
        if (g.size() < 2)
            continue;
        if (!S->hasSpectra) {
            double X = 0, Y = 0, Z = 0;
            for (int32_t i : g) {
                X += S->colors[i].xyz.X;
                Y += S->colors[i].xyz.Y;
                Z += S->colors[i].xyz.Z;
            }
            const double n = double(g.size());
            for (int32_t i : g)
                S->colors[i].xyz = {float(X / n), float(Y / n), float(Z / n)};
        } else {
            const int nv = spectrumSampleCount(S->colors[g[0]].spectrum);
            for (int x = 0; x < nv; ++x) {
                double sum = 0;
                for (int32_t i : g)
                    sum += S->colors[i].spectrum.samples[x];
                for (int32_t i : g)
                    S->colors[i].spectrum.samples[x] = sum / double(g.size());
            }
        }
    }
    if (S->hasSpectra)
        return gridsupport::refreshFromSpectra(S, illuminant);
    // An X of -1 in the first record leaves the Lab values of the whole set as they are.
    if (S->count > 0 && S->colors[0].xyz.X != -1.0f)
        S->mXYZToLab();
    return kPDNoErr;
}

// Pairs each reference patch with all patches of exactly equal device values, so repeats multiply:
// two in the reference and three in the set add six differences to the mean. The channel count is
// taken from the reference's colour space alone.
short CompareToRef(CollectData** set, CollectData** reference, float* mean, int* count,
                   float* maximum, int* maximumPosition)
{
    const CollectData* A = *set;
    const CollectData* R = *reference;
    const int channels = NumberOfChannels(int(R->colorSpace));
    double sum = 0.0;
    int n = 0;
    float largest = 0.0f;
    int at = 0;
    for (int32_t r = 0; r < R->count; ++r)
        for (int32_t a = 0; a < A->count; ++a) {
            if (!std::equal(R->colors[r].device, R->colors[r].device + channels, A->colors[a].device))
                continue;
            const float d = DeltaE(R->colors[r].lab, A->colors[a].lab, static_cast<LCHCol*>(nullptr));
            sum += d;
            ++n;
            // The strict comparison keeps the first of equal maxima, and the position is an index
            // into the reference. Without a pair, or without a difference, both maximum and
            // position are 0, so the count is needed to tell these cases apart.
            if (d > largest) {
                largest = d;
                at = r;
            }
        }
    *mean = n > 0 ? float(sum / n) : 0.0f;
    *count = n;
    *maximum = largest;
    *maximumPosition = at;
    return kPDNoErr;
}
