// The chart detection run on a synthetic picture, as the detection tests read its answer.
#pragma once

#include <vector>

#include "CalculateMask.h"
#include "DetectionChartImage.h"

namespace detection_test {

// The status of a detection and the corners it found (TL, TR, BL, BR, as fractions of the
// picture); a failed detection leaves the preset corners.
struct FoundCorners
{
    int status = 0;
    double x[4] = {0, 1, 0, 1};
    double y[4] = {0, 0, 1, 1};
};

inline FoundCorners detect(const ChartImage& img, int columns, int rows)
{
    std::vector<unsigned int> pixels = img.pixels; // the detection white-balances in place
    FoundCorners found;
    found.status = CalculateMask(pixels.data(), img.width, img.height, found.x, found.y, 4, rows, columns);
    return found;
}

} // namespace detection_test
