/*
 * Picks ramp, neutral and black patches out of a set and stores them as control points of Curves.
 * CollectLins only stores points and leaves computing to a later call such as CheckLins, whereas
 * the three lightness collectors end in lightnessCurve, which sorts, rescales and computes. The
 * collectors test the point limit before their first write, so a refused curve keeps its old
 * content. ReduceLin changes points without recomputing, and SetupCMYLevels needs the set's
 * black-level table to be built beforehand.
 */
#include "Linearization.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/Curves.h"

namespace {

constexpr size_t kMaxPoints = 100;

using Points = std::vector<std::pair<float, float>>;

// Does no size check; callers must have compared the points with kMaxPoints before.
void setPoints(Curves* curve, const Points& points)
{
    for (size_t k = 0; k < points.size(); ++k) {
        curve->controlX[k] = points[k].first;
        curve->controlY[k] = points[k].second;
    }
    curve->controlCount = int16_t(points.size());
}

// Lightness points (device value v, L*) as x = 100 - v in ascending order, shifted so that the
// first y is 0 and 100 stays 100; then the curve is computed.
short lightnessCurve(Curves* curve, std::vector<std::pair<float, float>> valueAndL)
{
    if (valueAndL.size() > kMaxPoints)
        return kPDIndexRangeErr;
    // The smallest device value takes the highest position, and of equal values the first in
    // set order the higher one.
    std::stable_sort(valueAndL.begin(), valueAndL.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::reverse(valueAndL.begin(), valueAndL.end());
    Points points;
    for (const auto& p : valueAndL)
        points.push_back({100.0f - p.first, p.second});
    // With a first lightness of 20, a value of 60 becomes (60 - 20) * 100 / 80 = 50, while 20 goes
    // to 0 and 100 stays. The test keeps the divisor from being zero, and y0 is a copy because the
    // loop overwrites the first point.
    if (!points.empty() && points[0].second != 100.0f) {
        const float y0 = points[0].second;
        for (auto& p : points)
            p.second = (p.second - y0) * 100.0f / (100.0f - y0);
    }
    setPoints(curve, points);
    curve->mCompute();
    return kPDNoErr;
}

float lightnessOfY(float Y)
{
    // L* depends on Y alone, so X and Z can stay 0.
    const XYZCol c = {0.0f, Y, 0.0f};
    LABCol lab;
    XYZ2Lab(&c, &lab);
    return lab.L;
}

}  // namespace

short CollectLins(Curves** curves, CollectData* set)
{
    // The caller's array must hold this many curves, four as soon as either the channel count or
    // the colour space says so.
    const int curveCount = set->channels == 4 || set->colorSpace == kPDSigCMYK ? 4 : 3;
    bool ramps = false;
    XYZCol paper = {0.0f, 0.0f, 0.0f};
    // A first pass over the whole set is needed because paper may stand after the ramps. The last
    // readable paper record wins, and without one paper stays 0. A ramp patch of the first channel
    // is what selects the ramp branch below.
    for (int32_t i = 0; i < set->count; ++i) {
        const float* d = set->colors[i].device;
        if (d[0] != 0.0f && d[1] == 0.0f && d[2] == 0.0f && d[3] <= 0.0f)
            ramps = true;
        XYZCol xyz;
        if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f && d[3] <= 0.0f
            && set->mXYZ_Entry(i, &xyz) == kPDNoErr)
            paper = xyz;
    }

    Points points[4];
    if (ramps) {
        for (int32_t i = 0; i < set->count; ++i) {
            const float* d = set->colors[i].device;
            XYZCol xyz;
            if (set->mXYZ_Entry(i, &xyz) != kPDNoErr)
                continue;
            if (d[0] != 0.0f && d[1] == 0.0f && d[2] == 0.0f && d[3] <= 0.0f)
                points[0].push_back({d[0], xyz.X});
            if (d[1] != 0.0f && d[0] == 0.0f && d[2] == 0.0f && d[3] <= 0.0f)
                points[1].push_back({d[1], xyz.Y});
            if (d[2] != 0.0f && d[0] == 0.0f && d[1] == 0.0f && d[3] <= 0.0f)
                points[2].push_back({d[2], xyz.Z});
            if (curveCount == 4 && d[3] > 0.0f && d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
                points[3].push_back({d[3], lightnessOfY(xyz.Y)});
        }
        // Paper opens every curve that has a ramp.
        const float paperValue[4] = {paper.X, paper.Y, paper.Z, lightnessOfY(paper.Y)};
        // A colorant without ramp records stays empty instead of getting a lone paper point. The
        // paper point counts towards the limit, leaving room for 99 ramp records.
        for (int c = 0; c < curveCount; ++c)
            if (!points[c].empty())
                points[c].insert(points[c].begin(), {0.0f, paperValue[c]});
    } else {
        // Without ramps nothing is filtered or sorted and no paper point is put in front: each
        // readable record adds one point to each of the three curves.
        for (int32_t i = 0; i < set->count; ++i) {
            const float* d = set->colors[i].device;
            XYZCol xyz;
            if (set->mXYZ_Entry(i, &xyz) != kPDNoErr)
                continue;
            points[0].push_back({d[0], xyz.X});
            points[1].push_back({d[1], xyz.Y});
            points[2].push_back({d[2], xyz.Z});
        }
    }
    // All curves are checked before the first is written, so a refusal cannot leave some replaced
    // and others not.
    for (int c = 0; c < curveCount; ++c)
        if (points[c].size() > kMaxPoints)
            return kPDIndexRangeErr;
    for (int c = 0; c < curveCount; ++c)
        setPoints(curves[c], points[c]);
    return kPDNoErr;
}

short CollectCMYLins(Curves* curve, CollectData* set)
{
    std::vector<std::pair<float, float>> values;
    for (int32_t i = 0; i < set->count; ++i) {
        const float* d = set->colors[i].device;
        LABCol lab;
        if (d[0] == d[1] && d[1] == d[2] && d[3] == 0.0f && d[0] < 200.0f
            && set->mLAB_Entry(i, &lab) == kPDNoErr)
            values.push_back({d[0], lab.L});
    }
    return lightnessCurve(curve, std::move(values));
}

short CollectCMYKLins(Curves* curve, CollectData* set)
{
    std::vector<std::pair<float, float>> values;
    for (int32_t i = 0; i < set->count; ++i) {
        const float* d = set->colors[i].device;
        if (!(d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f))
            continue;
        const float k = d[3];
        // The neutral record at this black whose colour is nearest to the black value.
        int32_t chosen = -1;
        // The strict comparison keeps the first of equally near records and never chooses one 100
        // or more away. At black 40 with neutrals 0, 30 and 50, the distances are 40, 10 and 10,
        // so 30 is taken if it comes before 50.
        float nearest = 100.0f;
        for (int32_t j = 0; j < set->count; ++j) {
            const float* e = set->colors[j].device;
            if (e[3] != k || !(e[0] == e[1] && e[1] == e[2]))
                continue;
            const float dist = std::fabs(e[0] - e[3]);
            if (dist < nearest) {
                nearest = dist;
                chosen = j;
            }
        }
        LABCol lab;
        // When the chosen record's Lab cannot be read, the black value is dropped; the next
        // nearest is not tried. Repeated pure black records each add their own point.
        if (chosen >= 0 && set->mLAB_Entry(chosen, &lab) == kPDNoErr)
            values.push_back({k, lab.L});
    }
    return lightnessCurve(curve, std::move(values));
}

short CollectKLin(Curves* curve, CollectData* set)
{
    std::vector<std::pair<float, float>> values;
    for (int32_t i = 0; i < set->count; ++i) {
        const float* d = set->colors[i].device;
        LABCol lab;
        if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f && set->mLAB_Entry(i, &lab) == kPDNoErr)
            values.push_back({d[3], lab.L});
    }
    return lightnessCurve(curve, std::move(values));
}

void CheckLins(Curves** curves, short n)
{
    for (int c = 0; c < n; ++c) {
        Curves* cv = curves[c];
        const int m = std::clamp<int>(cv->controlCount, 0, Curves::cMaxControls);
        float* y = cv->controlY;
        // The last point is lowered first, so that a rise at the very end cannot become the
        // maximum that the start is lifted to. Values 80, 90, 70, 75 turn into 80, 90, 70, 70
        // here, then 90, 90, 70, 70 below.
        if (m >= 2 && y[m - 1] > y[m - 2])
            y[m - 1] = y[m - 2];
        float top = 0.0f;
        for (int k = 0; k < m; ++k)
            top = std::max(top, y[k]);
        // Stops at the first point that reaches the maximum; later dips are left to the next
        // loop's running limit.
        for (int k = 0; k < m && y[k] < top; ++k)
            y[k] = top;
        for (int k = 0; k + 1 < m; ++k)
            if (y[k + 1] > y[k])
                y[k + 1] = y[k];
    }
    for (int c = 0; c < n; ++c)
        curves[c]->mCompute();
}

void ReduceLin(Curves* curve, short n)
{
    const int m = std::clamp<int>(curve->controlCount, 0, Curves::cMaxControls);
    if (n < 2 || m / n < 2)
        return;
    // For m = 10 and n = 3 the step is 3, so points 0, 3 and 9 remain. Copying in place works
    // because the source index is never below the target, and the last point is not overwritten
    // before it is read.
    const int s = m / n;
    for (int i = 0; i + 1 < n; ++i) {
        curve->controlX[i] = curve->controlX[i * s];
        curve->controlY[i] = curve->controlY[i * s];
    }
    curve->controlX[n - 1] = curve->controlX[m - 1];
    curve->controlY[n - 1] = curve->controlY[m - 1];
    curve->controlCount = n;
}

short SetupCMYLevels(CollectData* set, int k, float*& levels, int& count)
{
    if (k < 0 || k >= set->kLevelCount)
        return -1;
    const int32_t r = set->kLevelStart[k];
    if (r < 0 || r >= set->count)
        return -1;
    // The second channel's stride equals the number of levels when the third channel varies
    // fastest, so the level's first n records run once through the third channel's values.
    const int32_t n = set->colors[r].gridInfo[1];
    if (n <= 0 || int64_t(r) + n > set->count)
        return -1;
    // The old array is released only after every check has passed, so a refusal leaves the
    // caller's pointer valid. The caller owns the new array and must free it with delete[].
    delete[] levels;
    levels = new float[size_t(n)];
    for (int32_t i = 0; i < n; ++i)
        levels[i] = set->colors[r + i].device[2];
    count = n;
    return kPDNoErr;
}
