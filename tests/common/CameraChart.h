// A test-rendered camera chart: the 24 Lab values of argyll-ref's ColorChecker.cie (read at run
// time) rendered through a known 3 x 3 camera matrix and per-channel gamma into device values.
// Shared by the tests and the benchmarks.
#pragma once

#include "ColorScience/ColorConversions.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchDataCodes.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

inline const char* colorCheckerPath()
{
    return "/usr/share/color/argyll/ref/ColorChecker.cie";
}

inline bool haveColorChecker()
{
    struct stat st;
    return stat(colorCheckerPath(), &st) == 0;
}

// A camera with wide primaries (rows X, Y, Z; columns R, G, B): every ColorChecker colour has
// positive linear device values below 1.
constexpr double kCameraMatrix[9] = {0.70, 0.18, 0.10, 0.28, 0.68, 0.04, 0.01, 0.09, 0.72};

inline void invert3(const double m[9], double inv[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
                     + m[2] * (m[3] * m[7] - m[4] * m[6]);
    inv[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    inv[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inv[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inv[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    inv[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inv[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inv[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    inv[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inv[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

// Reads the chart and renders it: device = 255 (M^-1 XYZ / 100)^(1 / gamma[c]). Lab from the file,
// XYZ from it under D50. neutralWhite: the white patch (the lightest, 18) gets a* = b* = 0 first.
// false when the file cannot be read.
inline bool renderColorChecker(CollectData* set, const double matrix[9], const double gamma[3],
                               bool neutralWhite = false)
{
    CollectData* p = set;
    if (CollectTheData(colorCheckerPath(), &p) != 0 || set->count != 24) return false;
    if (neutralWhite) set->colors[18].lab.a = set->colors[18].lab.b = 0.0f;
    set->colorSpace = kPDSigRGB;
    set->channels = 3;
    double inv[9];
    invert3(matrix, inv);
    for (int j = 0; j < set->count; ++j) {
        G_COLOR& c = set->colors[j];
        Lab2XYZ(&c.lab, &c.xyz);
        const double xyz[3] = {c.xyz.X / 100.0, c.xyz.Y / 100.0, c.xyz.Z / 100.0};
        for (int k = 0; k < 3; ++k) {
            const double lin = inv[k * 3] * xyz[0] + inv[k * 3 + 1] * xyz[1] + inv[k * 3 + 2] * xyz[2];
            if (lin <= 0.0) return false;
            c.device[k] = float(255.0 * std::pow(lin, 1.0 / gamma[k]));
        }
    }
    return true;
}

// The ColorChecker's white patch (D01), the lightest.
constexpr int kColorCheckerWhite = 18;

// The chart with every XYZ scaled so that the white patch has Y = 100, and its Lab from that: the
// reference as a profiling run normalises it.
inline void whiteScaledChart(const CollectData& chart, CollectData& scaled, int white = kColorCheckerWhite)
{
    chart.mCopy(&scaled);
    const float whiteY = scaled.colors[white].xyz.Y;
    for (int j = 0; j < scaled.count; ++j) {
        XYZCol x = scaled.colors[j].xyz;
        x.X *= 100.0f / whiteY, x.Y *= 100.0f / whiteY, x.Z *= 100.0f / whiteY;
        XYZ2Lab(&x, &scaled.colors[j].lab);
    }
}
