/*
 * Turns the black-level table that mGetKLevels builds into checked cubes, and supplies the
 * per-axis weights and the colorimetry refresh that grid operations need around them. prepareCubes
 * has to succeed first: axisWeights finds its records through a cube's start and strides and
 * checks no index itself. refreshFromSpectra is independent of the cubes and works on the whole
 * set.
 */
#include "GridSupport.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gridsupport {

short prepareCubes(CollectData* set, std::vector<Cube>& cubes, bool cSlowest,
                   const std::function<short(const std::vector<Cube>&)>& check)
{
    cubes.clear();
    // What mGetKLevels writes, to be put back when the set is refused.
    struct Saved
    {
        int32_t start[CollectData::cMaxKLevels];
        float value[CollectData::cMaxKLevels];
        int16_t step[CollectData::cMaxKLevels];
        int16_t count;
    } saved;
    std::memcpy(saved.start, set->kLevelStart, sizeof saved.start);
    std::memcpy(saved.value, set->kLevelValue, sizeof saved.value);
    std::memcpy(saved.step, set->kLevelStep, sizeof saved.step);
    saved.count = set->kLevelCount;
    // A negative record count is treated as an empty set, so the size conversion cannot wrap.
    std::vector<std::array<int32_t, 4>> gridInfo(size_t(std::max(set->count, 0)));
    for (int32_t i = 0; i < set->count; ++i)
        std::copy(set->colors[i].gridInfo, set->colors[i].gridInfo + 4, gridInfo[size_t(i)].begin());
    auto restore = [&](short status) {
        std::memcpy(set->kLevelStart, saved.start, sizeof saved.start);
        std::memcpy(set->kLevelValue, saved.value, sizeof saved.value);
        std::memcpy(set->kLevelStep, saved.step, sizeof saved.step);
        set->kLevelCount = saved.count;
        for (int32_t i = 0; i < set->count; ++i)
            std::copy(gridInfo[size_t(i)].begin(), gridInfo[size_t(i)].end(), set->colors[i].gridInfo);
        cubes.clear();
        return status;
    };

    const short status = set->mGetKLevels();
    if (status != kPDNoErr)
        return restore(status);
    for (int k = 0; k < set->kLevelCount; ++k) {
        Cube c;
        c.start = set->kLevelStart[k];
        c.n = set->kLevelStep[k];
        c.black = set->kLevelValue[k];
        // The entry after a level's start is read for the last level too, so the table has to
        // close with an end position.
        const int32_t end = set->kLevelStart[k + 1];
        // The product is taken in 64 bits because n cubed can exceed 32. A level may hold more
        // records than its cube: n = 5 needs 125, and further ones are accepted.
        if (c.n < 2 || int64_t(c.n) * c.n * c.n > int64_t(end) - c.start)
            return restore(kPDSpectralGridErr);
        const int32_t* g = set->colors[c.start].gridInfo;
        int32_t sorted[3] = {g[0], g[1], g[2]};
        std::sort(sorted, sorted + 3);
        // For n = 5 the sorted strides must be 1, 5, 25. Any axis order passes, and Cube::at then
        // reaches each of the n cubed records exactly once.
        if (sorted[0] != 1 || sorted[1] != c.n || sorted[2] != c.n * c.n)
            return restore(kPDSpectralGridErr);
        if (cSlowest && (g[0] != c.n * c.n || g[1] != c.n || g[2] != 1))
            return restore(kPDSpectralGridErr);
        std::copy(g, g + 3, c.stride);
        cubes.push_back(c);
    }
    const short checked = check ? check(cubes) : kPDNoErr;
    return checked == kPDNoErr ? kPDNoErr : restore(checked);
}

short axisWeights(const CollectData* set, const Cube& cube, int axis, std::vector<float>& weights)
{
    const int n = cube.n;
    std::vector<float> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        x[size_t(k)] = set->colors[cube.start + k * cube.stride[axis]].device[axis];
    // The negated comparison also refuses NaN. Strictly rising values keep the divisor below above
    // zero.
    for (int k = 0; k + 1 < n; ++k)
        if (!(x[size_t(k + 1)] > x[size_t(k)]))
            return kPDSpectralGridErr;
    // The two end points keep 0.5. For values 0, 10, 40 the middle weight is 30 / 40 = 0.75,
    // favouring the nearer neighbour below.
    weights.assign(size_t(n), 0.5f);
    for (int k = 1; k + 1 < n; ++k)
        weights[size_t(k)] = (x[size_t(k + 1)] - x[size_t(k)]) / (x[size_t(k + 1)] - x[size_t(k - 1)]);
    return kPDNoErr;
}

short refreshFromSpectra(CollectData* set, const SPECTRUM& illuminant)
{
    if (set->count <= 0)
        return kPDNoErr;
    const short status = illuminant.end > 0 ? set->mSpectralToXYZ(&illuminant) : set->mSpectralToXYZ();
    return status == kPDNoErr ? kPDNoErr : kPDUnsupportedErr;
}

}  // namespace gridsupport
