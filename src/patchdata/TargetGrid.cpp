/*
 * Reduces a CMY, CMYK or RGB set to the complete cube of device levels it contains. The distinct
 * levels of the first channel are collected, those that fit no full grid are struck out, and the
 * patches of the remaining combinations are copied in a fixed order into a temporary set, which
 * then replaces the original. CMYK is handled black by black in ascending order, and a larger grid
 * displaces the smaller ones just before it. Level lists are allocated here with malloc and belong
 * to the caller, who releases them with free.
 */
#include "TargetGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "PatchExtraction.h"

namespace {

bool isGridSpace(uint32_t space)
{
    return space == kPDSigCMY || space == kPDSigCMYK || space == kPDSigRGB;
}

int gridChannels(uint32_t space)
{
    return space == kPDSigCMYK ? 4 : 3;
}

float fullLevel(uint32_t space)
{
    return space == kPDSigRGB ? 255.0f : 100.0f;
}

// Distinct finite values in ascending order into a new level list. Values that are not numbers
// match nothing and would break the ordering, so they are left out.
short makeLevels(std::vector<float> values, FLOAT_ARRAY* levels)
{
    // Cleared before anything can fail, so that the caller can pass the pointer to free after
    // either error below.
    levels->count = 0;
    levels->values = nullptr;
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](float v) { return !std::isfinite(v); }),
                 values.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() > 32767)
        return kPDIndexRangeErr;
    // At least one element is requested, so a null result means a failed allocation even when the
    // list is empty. The limit above exists because the count is stored in 16 bits.
    levels->values = static_cast<float*>(std::malloc(std::max<size_t>(1, values.size()) * sizeof(float)));
    if (!levels->values)
        return kPDMemFullErr;
    std::copy(values.begin(), values.end(), levels->values);
    levels->count = int16_t(values.size());
    return kPDNoErr;
}

short countLevels(const CollectData* s, FLOAT_ARRAY* levels, short channel, const float* black)
{
    // A refused channel returns before levels is touched, so a caller that frees the list
    // afterwards must have started with an empty one.
    if (channel < 0 || channel >= gridChannels(s->colorSpace))
        return kPDIndexRangeErr;
    std::vector<float> values;
    for (int32_t i = 0; i < s->count; ++i)
        if (!black || s->colors[i].device[3] == *black)
            values.push_back(s->colors[i].device[channel]);
    return makeLevels(std::move(values), levels);
}

int occurrences(const CollectData* s, float value, const float* black)
{
    int n = 0;
    for (int32_t i = 0; i < s->count; ++i) {
        const float* d = s->colors[i].device;
        if (black && d[3] != *black)
            continue;
        // This counts values, not patches: 50/50/0 adds two for the level 50.
        n += (d[0] == value) + (d[1] == value) + (d[2] == value);
    }
    return n;
}

void removeLevel(FLOAT_ARRAY* levels, int i)
{
    std::memmove(levels->values + i, levels->values + i + 1,
                 sizeof(float) * size_t(levels->count - i - 1));
    --levels->count;
}

using Key = std::array<float, 3>;

}  // namespace

short CountColors(CollectData** set, FLOAT_ARRAY* levels, short channel)
{
    const CollectData* s = *set;
    if (!isGridSpace(s->colorSpace))
        return kPDUnsupportedErr;
    return countLevels(s, levels, channel, nullptr);
}

short CountColors(CollectData** set, FLOAT_ARRAY* levels, short channel, float black)
{
    const CollectData* s = *set;
    if (s->colorSpace != kPDSigCMYK)
        return kPDUnsupportedErr;
    // Black is compared exactly, so a value taken from the CountBlacks list matches its patches,
    // while a rounded one may match none.
    return countLevels(s, levels, channel, &black);
}

short CountColors_nD(CollectData**, FLOAT_ARRAY*, short, float)
{
    return kPDUnsupportedErr;
}

short CountBlacks(CollectData** set, FLOAT_ARRAY* levels)
{
    const CollectData* s = *set;
    if (s->colorSpace != kPDSigCMYK)
        return kPDUnsupportedErr;
    return countLevels(s, levels, 3, nullptr);
}

short CountOccurrence(CollectData** set, float value, int* count)
{
    const CollectData* s = *set;
    if (s->colorSpace != kPDSigCMY && s->colorSpace != kPDSigRGB)
        return kPDUnsupportedErr;
    *count = occurrences(s, value, nullptr);
    return kPDNoErr;
}

short CountOccurrence(CollectData** set, float value, int* count, float black)
{
    const CollectData* s = *set;
    if (s->colorSpace != kPDSigCMYK)
        return kPDUnsupportedErr;
    *count = occurrences(s, value, &black);
    return kPDNoErr;
}

short CopyGrid(CollectData** source, CollectData** destination, FLOAT_ARRAY* levels, float black,
               int* written)
{
    // The grid is written from position *written, which is then moved past it. The level list is
    // thinned in place, so the caller is left with only the levels kept. When one level or none
    // remains, nothing is written and the status is still success.
    const CollectData* S = *source;
    CollectData* D = *destination;
    if (*written < 0)
        return kPDIndexRangeErr;
    const bool cmyk = S->colorSpace == kPDSigCMYK;
    const float full = fullLevel(S->colorSpace);
    auto ofBlack = [&](const G_COLOR& c) { return !cmyk || c.device[3] == black; };

    // The first patch of every combination (of the given black).
    std::map<Key, int32_t> first;
    for (int32_t i = 0; i < S->count; ++i)
        if (ofBlack(S->colors[i]))
            first.emplace(Key{S->colors[i].device[0], S->colors[i].device[1], S->colors[i].device[2]}, i);

    // 1. A level stays when it is a channel extreme or occurs as the first value of a mixed patch;
    // levels of single-channel ramps alone carry no grid.
    for (int i = 0; i < levels->count;) {
        const float v = levels->values[i];
        bool stays = v == 0.0f || v == full;
        for (int32_t p = 0; !stays && p < S->count; ++p) {
            const float* d = S->colors[p].device;
            // The tests ask for a true mixture: 40/70/20 keeps the level 40, while 40/0/0 and the
            // grey 40/40/40 do not.
            stays = ofBlack(S->colors[p]) && d[0] == v && d[1] != 0.0f && d[1] != v && d[2] != 0.0f;
        }
        if (stays)
            ++i;
        else
            removeLevel(levels, i);
    }

    // 2. Every combination of the levels must occur; for a missing one the level that occurs
    // least goes (the level 0 never), or the third when none occurs least.
    auto occurrence = [&](float v) {
        // The large count makes 0 look frequent, so that a rarer level of the missing combination
        // goes instead.
        return v == 0.0f ? 10000 : occurrences(S, v, cmyk ? &black : nullptr);
    };
    bool complete = false;
    // Each removal changes the combinations, so the search starts over; it ends because every
    // failed round shortens the list. Take a full grid of 0, 50 and 100 plus one patch 70/50/100:
    // 0/0/70 is missing, the two zeros tie at 10000, 70 occurs once, and so the third level, 70,
    // is removed.
    while (!complete) {
        complete = true;
        const int n = levels->count;
        for (int t = 0; t < n && complete; ++t)
            for (int i = 0; i < n && complete; ++i)
                for (int j = 0; j < n && complete; ++j) {
                    const float* L = levels->values;
                    if (first.count(Key{L[t], L[i], L[j]}))
                        continue;
                    complete = false;
                    const int ct = occurrence(L[t]), ci = occurrence(L[i]), cj = occurrence(L[j]);
                    if (ct < ci && ct < cj)
                        removeLevel(levels, t);
                    else if (ci < ct && ci < cj)
                        removeLevel(levels, i);
                    else
                        removeLevel(levels, j);
                }
    }

    // 3. The grid, first channel slowest; the destination ends after it.
    const int n = levels->count;
    if (n <= 1)
        return kPDNoErr;
    // Computed in 64 bits, because the cube of a permitted level count can exceed the 32-bit
    // record count.
    const int64_t end = int64_t(*written) + int64_t(n) * n * n;
    if (end > INT32_MAX)
        return kPDMemFullErr;
    const short status = D->mAppend(int32_t(end));
    if (status != kPDNoErr)
        return status;
    // The lookup below cannot miss, as step 2 has found every combination. With three levels, i =
    // 1, j = 0, k = 2 lands 11 records after the start of the grid.
    const float* L = levels->values;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                D->colors[(*written)++] = S->colors[first.at(Key{L[i], L[j], L[k]})];
    return kPDNoErr;
}

short ExtractTargetGrid(CollectData** set)
{
    CollectData* S = *set;
    if (!isGridSpace(S->colorSpace))
        return kPDUnsupportedErr;
    CollectData T;
    T.colorSpace = S->colorSpace;
    T.channels = S->channels;
    T.colorSpace2 = S->colorSpace2;
    T.channels2 = S->channels2;
    T.hasSpectra = S->hasSpectra;
    T.mediaWhite = S->mediaWhite;
    T.mediaBlack = S->mediaBlack;
    T.normValue = S->normValue;
    CollectData* Tp = &T;

    short status = kPDNoErr;
    int w = 0;
    FLOAT_ARRAY L = {0, nullptr};
    if (S->colorSpace != kPDSigCMYK) {
        status = CountColors(set, &L, 0);
        // The black given here has no effect, since CopyGrid tests it only for CMYK.
        if (status == kPDNoErr)
            status = CopyGrid(set, &Tp, &L, 0.0f, &w);
        std::free(L.values);
    } else {
        FLOAT_ARRAY B = {0, nullptr};
        status = CountBlacks(set, &B);
        std::vector<int> start(size_t(std::max<int16_t>(B.count, 0)), 0);
        std::vector<int> size(start.size(), 0);
        for (int b = 0; status == kPDNoErr && b < B.count; ++b) {
            status = CountColors(set, &L, 0, B.values[b]);
            if (status != kPDNoErr)
                break;
            // The levels ascend, so the last is the highest. A black whose first channel does not
            // reach 100 gets no grid and keeps the size 0.
            if (L.count > 0 && std::fabs(L.values[L.count - 1] - 100.0f) <= 1e-6f) {
                start[b] = w;
                status = CopyGrid(set, &Tp, &L, B.values[b], &w);
                size[b] = w - start[b];
                // A larger grid at this black replaces the smaller grids just before it.
                int cutTo = -1;
                // The walk back stops at the first grid at least as large. With sizes 729, 125 and
                // 216 the third displaces the second: the write position returns to 729, the copy
                // is repeated there, and the set ends at 945 records instead of 1070.
                for (int e = b - 1; e >= 0; --e) {
                    if (size[e] == 0)
                        continue;
                    if (size[e] >= size[b])
                        break;
                    size[e] = 0;
                    cutTo = start[e];
                }
                if (status == kPDNoErr && cutTo >= 0) {
                    w = cutTo;
                    start[b] = w;
                    status = CopyGrid(set, &Tp, &L, B.values[b], &w);
                }
            }
            std::free(L.values);
            L = {0, nullptr};
        }
        std::free(B.values);
    }
    if (status == kPDNoErr) {
        status = T.mCopy(S);
    }

    // The reduced set must end at the full level in every channel.
    if (S->count > 1) {
        // Grids are written in ascending order, so the last record carries the highest level of
        // its grid and the highest black kept; one ending at 100/100/100/80 is refused. The test
        // comes after the copy back, so the set already holds the reduced records when this error
        // is returned.
        const float full = fullLevel(S->colorSpace);
        const float* d = S->colors[S->count - 1].device;
        for (int c = 0; c < gridChannels(S->colorSpace); ++c)
            if (std::fabs(d[c] - full) > 1e-6f)
                return kPDGridEndErr;
    }
    return status;
}

short ExtractTargetGrid(CollectData** device, CollectData** reference)
{
    const short status = MergeData(*device, *reference);
    if (status != kPDNoErr)
        return status;
    // Only the reference set is reduced, and only after a successful merge.
    return ExtractTargetGrid(reference);
}
