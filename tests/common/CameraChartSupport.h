// The check of a written camera profile through LittleCMS against the rendered chart's Lab.
#pragma once

#include "CameraChart.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <vector>

// Mean CIEDE2000 (LittleCMS) of the profile's device -> Lab (relative colorimetric) against the
// set's Lab; the largest one in *max.
inline double littleCmsMeanDE2000(const std::vector<uint8_t>& bytes, const CollectData& set, double* max = nullptr)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    EXPECT_NE(in, nullptr);
    if (!in) return 1e9;
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    EXPECT_NE(t, nullptr);
    double sum = 0.0, worst = 0.0;
    for (int j = 0; t && j < set.count; ++j) {
        const double rgb[3] = {set.colors[j].device[0] / 255.0, set.colors[j].device[1] / 255.0,
                               set.colors[j].device[2] / 255.0};
        cmsCIELab out;
        cmsDoTransform(t, rgb, &out, 1);
        const cmsCIELab ref = {set.colors[j].lab.L, set.colors[j].lab.a, set.colors[j].lab.b};
        const double dE = cmsCIE2000DeltaE(&ref, &out, 1.0, 1.0, 1.0);
        sum += dE;
        worst = std::max(worst, dE);
    }
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
    if (max) *max = worst;
    return set.count > 0 ? sum / set.count : 0.0;
}

// Lab (LittleCMS, relative colorimetric) of one device value in 0 .. 1 through a profile.
inline cmsCIELab littleCmsLab(const std::vector<uint8_t>& bytes, const double rgb[3])
{
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsCIELab out = {-1, 0, 0};
    cmsHTRANSFORM t = in ? cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)
                         : nullptr;
    if (t) cmsDoTransform(t, rgb, &out, 1), cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    if (in) cmsCloseProfile(in);
    return out;
}
