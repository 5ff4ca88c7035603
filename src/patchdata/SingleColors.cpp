/*
 * Prepares grid-shaped device data in two independent ways, both writing back into the given
 * CollectData. One moves patches without grid information to the back of the record array: a
 * series of passes shares one shrinking front count, and since each pass looks only at the front,
 * a patch moved earlier no longer holds a later candidate in place. The other extends CMY and CMYK
 * grids past full colorant: the longer record list is built and checked on a copy, and only then
 * are the records, the curves and the colorimetry changed, in that order.
 */
#include "SingleColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ColorScience/Curves.h"
#include "GridSupport.h"
#include "PatchExtraction.h"

namespace {

struct Space
{
    bool rgb, cmyk;
    float paper;  // a channel without colorant: 255 for RGB, 0 otherwise

    bool blank(float v) const { return v == paper; }
};

// Moves record i behind the front part's end (which shrinks by one), keeping the order of the rest.
void moveToEnd(CollectData* s, int32_t i, int32_t& front)
{
    // The record goes to the end of the whole array, so moved patches stand in the order they were
    // moved. From A B C D, moving B gives A C D B with a front of 3.
    const G_COLOR aside = s->colors[i];
    std::memmove(s->colors + i, s->colors + i + 1, sizeof(G_COLOR) * size_t(s->count - i - 1));
    s->colors[s->count - 1] = aside;
    --front;
}

// The records with the chroma-plus patches appended, and the range of the first channel; -1
// when a neighbour lies outside the set, -32764 without a range to rescale.
short extendedRecords(const CollectData* S, const std::vector<gridsupport::Cube>& cubes,
                      std::vector<G_COLOR>& work, float& d, float& e)
{
    work.assign(S->colors, S->colors + S->count);
    auto near = [](float v, float to) { return std::fabs(v - to) <= 1e-6f; };
    for (const gridsupport::Cube& cube : cubes) {
        for (int c = 0; c < 3; ++c) {
            // The size is read again on each turn, so patches appended here are visited too. The
            // loop still ends, because an added patch stands at 110 in channel c and fails the
            // test for 100.
            for (size_t l = 0; l < work.size(); ++l) {
                const G_COLOR patch = work[l];  // work grows below
                if (!near(patch.device[c], 100.0f) || !near(patch.device[3], cube.black))
                    continue;
                // The neighbour lies one stride back for every one of the three channels at 100,
                // not only for c: a patch at 100 in two channels is paired with an index two
                // strides away.
                int64_t n = int64_t(l);
                for (int ch = 0; ch < 3; ++ch)
                    if (near(patch.device[ch], 100.0f))
                        n -= cube.stride[ch];
                if (n < 0)
                    return -1;
                const G_COLOR lower = work[size_t(n)];
                const float v = patch.device[c], u = lower.device[c];
                if (!(v - u != 0.0f))
                    return -1;  // no neighbour below in this channel
                // f scales the step from neighbour to patch to ten device units. With v = 100 and
                // u = 80 it is 0.5, so the device value becomes 110, and an L of 50 over a
                // neighbour's 54 becomes 48.
                const double f = 10.0 / (double(v) - u);
                G_COLOR added = patch;
                added.device[c] = float(v + (v - u) * f);
                const size_t len = std::strlen(added.name);
                if (len + 1 < sizeof added.name) {
                    added.name[len] = '+';
                    added.name[len + 1] = '\0';
                }
                // An increment of 0 counts as no spectrum and leads to the Lab branch. With
                // samples only the spectrum is extended, and the Lab values stay those copied from
                // the patch.
                const int samples = added.spectrum.increment != 0 ? spectrumSampleCount(added.spectrum) : 0;
                if (samples >= 1) {
                    for (int k = 0; k < samples; ++k)
                        added.spectrum.samples[k] = patch.spectrum.samples[k]
                                                    + (patch.spectrum.samples[k] - lower.spectrum.samples[k]) * f;
                } else {
                    added.lab.L = float(patch.lab.L + (patch.lab.L - lower.lab.L) * f);
                    added.lab.a = float(patch.lab.a + (patch.lab.a - lower.lab.a) * f);
                    added.lab.b = float(patch.lab.b + (patch.lab.b - lower.lab.b) * f);
                }
                work.push_back(added);
            }
        }
    }
    // Only the first channel sets the range, although the caller applies it to all three. An empty
    // set keeps these starting values and is refused below, because the difference is negative.
    d = 100.0f;
    e = 0.0f;
    for (const G_COLOR& g : work) {
        d = std::min(d, g.device[0]);
        e = std::max(e, g.device[0]);
    }
    if (!(e - d > 0.0f))
        return kPDIndexRangeErr;
    if (work.size() > size_t(INT32_MAX))
        return kPDMemFullErr;
    return kPDNoErr;
}

}  // namespace

short MoveSingleColors(CollectData** set, int* moved)
{
    CollectData* S = *set;
    if (S->colorSpace != kPDSigCMY && S->colorSpace != kPDSigCMYK && S->colorSpace != kPDSigRGB)
        return kPDUnsupportedErr;
    const Space sp = {S->colorSpace == kPDSigRGB, S->colorSpace == kPDSigCMYK,
                      S->colorSpace == kPDSigRGB ? 255.0f : 0.0f};
    int32_t front = S->count;
    auto dev = [&](int32_t i) { return S->colors[i].device; };
    auto black = [&](int32_t i) { return sp.cmyk ? dev(i)[3] : 0.0f; };

    // A patch mixing channel c's value with the other two channels.
    auto mixed = [&](int32_t p, int c, const float* cand) {
        const float* d = dev(p);
        const int o1 = (c + 1) % 3, o2 = (c + 2) % 3;
        if (sp.rgb)
            return !(d[o1] == 255.0f && d[o2] == 255.0f);
        if (!sp.cmyk)
            return !(d[o1] == 0.0f && d[o2] == 0.0f);
        // In CMYK a grey at the candidate's own level does not count as mixed: at equal black,
        // 50/50/50 does not hold a cyan ramp patch of 50, while 50/20/0 does.
        return d[3] == cand[3] && !(d[o1] == 0.0f && d[o2] == 0.0f)
               && !(d[o1] == cand[c] && d[o2] == cand[c]);
    };
    auto anyFront = [&](auto&& test) {
        for (int32_t p = 0; p < front; ++p)
            if (test(p))
                return true;
        return false;
    };
    auto pass = [&](auto&& candidate, auto&& stays) {
        // After a move the next record has slid into position i, so i advances only when the
        // record stays; otherwise that record would be skipped.
        for (int32_t i = 0; i < front;) {
            if (candidate(i) && !stays(i))
                moveToEnd(S, i, front);
            else
                ++i;
        }
    };

    // Passes 1 to 3: single-channel ramps whose level occurs in no mixed patch.
    for (int c = 0; c < 3; ++c) {
        const int o1 = (c + 1) % 3, o2 = (c + 2) % 3;
        pass(
            [&](int32_t i) {
                const float* d = dev(i);
                return !sp.blank(d[c]) && sp.blank(d[o1]) && sp.blank(d[o2]) && black(i) == 0.0f;
            },
            [&](int32_t i) {
                const float* cand = dev(i);
                return anyFront([&](int32_t p) { return dev(p)[c] == cand[c] && mixed(p, c, cand); });
            });
    }
    // Pass 4: pure black ramps whose black occurs in no coloured patch.
    if (sp.cmyk)
        pass(
            [&](int32_t i) {
                const float* d = dev(i);
                return d[3] != 0.0f && d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f;
            },
            [&](int32_t i) {
                return anyFront([&](int32_t p) {
                    const float* d = dev(p);
                    return d[3] == dev(i)[3] && (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f);
                });
            });
    // Pass 5: neutrals whose level occurs in no other colour.
    pass(
        [&](int32_t i) {
            // This has to follow the ramp passes: a CMYK ramp patch 37/0/0/0 would hold the grey
            // 37/37/37/0 here, but pass 1 has already moved it if no mixed patch needs it.
            const float* d = dev(i);
            return d[0] == d[1] && d[1] == d[2] && black(i) == 0.0f;
        },
        [&](int32_t i) {
            return anyFront([&](int32_t p) {
                const float* d = dev(p);
                return d[0] == dev(i)[0] && !(d[0] == d[1] && d[1] == d[2]) && black(p) == 0.0f;
            });
        });
    // Pass 6: later duplicates.
    const int n = sp.cmyk ? 4 : 3;
    pass(
        [&](int32_t i) {
            // Only earlier records are compared, so the first of several equal patches stays.
            // Names and measurements play no part, and the device values must agree byte for byte.
            for (int32_t p = 0; p < i; ++p)
                if (std::memcmp(dev(p), dev(i), sizeof(float) * size_t(n)) == 0)
                    return true;
            return false;
        },
        [](int32_t) { return false; });

    *moved = S->count - front;
    return kPDNoErr;
}

short MoveSingleColors(CollectData** device, CollectData** reference, long* moved)
{
    // When the merge fails, moved is not written; when the colour space is refused afterwards, it
    // is set to 0.
    const short status = MergeData(*device, *reference);
    if (status != kPDNoErr)
        return status;
    int n = 0;
    const short s = MoveSingleColors(reference, &n);
    *moved = n;
    return s;
}

short CreateChromaPlusColors(CollectData** set, Curves** curves, const SPECTRUM& illuminant)
{
    CollectData* S = *set;
    if (S->colorSpace != kPDSigCMY && S->colorSpace != kPDSigCMYK)
        return kPDUnsupportedErr;
    // Everything is worked out on a copy of the records, inside the cube check, so that a
    // refusal changes nothing.
    std::vector<G_COLOR> work;
    float d = 100.0f, e = 0.0f;
    std::vector<gridsupport::Cube> cubes;
    short status = gridsupport::prepareCubes(S, cubes, false, [&](const std::vector<gridsupport::Cube>& cs) {
        return extendedRecords(S, cs, work, d, e);
    });
    if (status != kPDNoErr)
        return status;
    status = S->mAppend(int32_t(work.size()));
    if (status != kPDNoErr)
        return status;

    std::memcpy(S->colors, work.data(), sizeof(G_COLOR) * work.size());
    // Black keeps its value. For a range of 0 to 110 an old 100 becomes about 90.9 and the added
    // 110 becomes 100.
    for (int32_t i = 0; i < S->count; ++i)
        for (int c = 0; c < 3; ++c)
            S->colors[i].device[c] = (S->colors[i].device[c] - d) * 100.0f / (e - d);
    for (int k = 0; k < 3; ++k) {
        Curves* cv = curves[k];
        if (!cv)
            continue;
        const int m = std::clamp<int>(cv->controlCount, 0, Curves::cMaxControls);
        for (int p = 0; p < m; ++p)
            cv->controlY[p] *= 110.0f / 100.0f;
    }
    if (S->hasSpectra)
        return gridsupport::refreshFromSpectra(S, illuminant);
    // The first record decides for the whole set: an L of exactly -1 there skips the conversion.
    if (S->count > 0 && S->colors[0].lab.L != -1.0f)
        S->mLabToXYZ();
    return kPDNoErr;
}
