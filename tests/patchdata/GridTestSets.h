// Grid-shaped patch sets for the tests of the grid operations: every combination of the levels
// (first channel slowest) per black level, with a colour computed from the device values.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "CollectData.h"
#include "ColorScience/Curves.h"
#include "PreparationTestSets.h"
#include "ColorScience/ColorConversions.h"

using LabOf = std::function<LABCol(float c, float m, float y, float k)>;

// A smooth, non-neutral colour of the device values (trilinear in c, m, y).
inline LABCol trilinearLab(float c, float m, float y, float k)
{
    return {95.0f - 0.3f * c - 0.35f * m - 0.1f * y - 0.4f * k + 0.001f * c * m - 0.0005f * m * y,
            10.0f - 0.2f * c + 0.5f * m - 0.05f * y + 0.0004f * c * y,
            20.0f - 0.3f * c - 0.1f * m + 0.6f * y - 0.0003f * c * m * y / 100.0f};
}

inline std::unique_ptr<CollectData> makeGrid(uint32_t space, const std::vector<float>& levels,
                                             const std::vector<float>& blacks = {0.0f},
                                             const LabOf& lab = trilinearLab)
{
    auto s = std::make_unique<CollectData>();
    s->colorSpace = space;
    s->channels = space == kPDSigCMYK ? 4 : 3;
    s->colorSpace2 = kPDSigLab;
    s->channels2 = 3;
    const size_t n = levels.size();
    s->mAllocate(int32_t(n * n * n * blacks.size()));
    int32_t p = 0;
    for (float k : blacks)
        for (float c : levels)
            for (float m : levels)
                for (float y : levels) {
                    G_COLOR& g = s->colors[p];
                    g.device[0] = c;
                    g.device[1] = m;
                    g.device[2] = y;
                    g.device[3] = k;
                    g.lab = lab(c, m, y, k);
                    Lab2XYZ(&g.lab, &g.xyz);
                    g.sampleId = p++;
                }
    return s;
}

// Appends one patch with the given device values and Lab.
inline void addPatch(CollectData* s, std::vector<float> device, LABCol lab, const char* name = "")
{
    s->mAppend(s->count + 1);
    G_COLOR& g = s->colors[s->count - 1];
    for (size_t k = 0; k < device.size(); ++k)
        g.device[k] = device[k];
    g.lab = lab;
    Lab2XYZ(&g.lab, &g.xyz);
    PDCopyText(g.name, name);
}

// Byte-wise equality of two sets' records and black-level tables.
inline bool sameBytes(const CollectData* a, const CollectData* b)
{
    return a->count == b->count && a->colorSpace == b->colorSpace && a->colorSpace2 == b->colorSpace2
           && std::memcmp(a->colors, b->colors, sizeof(G_COLOR) * size_t(a->count)) == 0
           && std::memcmp(a->kLevelStart, b->kLevelStart, sizeof a->kLevelStart) == 0
           && std::memcmp(a->kLevelStep, b->kLevelStep, sizeof a->kLevelStep) == 0
           && a->kLevelCount == b->kLevelCount;
}

// Three curves of 256 points sharing one status, as the operations fitting a curve per channel take them.
struct ThreeCurves
{
    short status = 0;
    Curves a{256, &status}, b{256, &status}, c{256, &status};
    Curves* all[3] = {&a, &b, &c};
};
