// The QA report record and its delta E blocks.

#include "vx_ReportRecord.h"

#include <algorithm>
#include <cmath>

void vx_ReportDeltaE::accumulate(double deltaE)
{
    peak = count == 0 ? deltaE : std::max(peak, deltaE);
    average += deltaE;
    stdDev += deltaE * deltaE;
    ++count;
}

void vx_ReportDeltaE::finalize()
{
    if (count == 0) {
        average = peak = stdDev = 0.0;
        return;
    }
    // Differences 1 and 3 arrive as sums 4 and 10, giving mean 2 and variance 10 / 2 - 4 = 1.
    const double mean = average / count;
    const double variance = stdDev / count - mean * mean;
    average = mean;
    // Rounding can leave equal differences a variance just below zero, whose root would be NaN.
    stdDev = variance > 0.0 ? std::sqrt(variance) : 0.0;
}

void vx_ReportRecord::clear()
{
    *this = vx_ReportRecord();
}

bool vx_ReportRecord::whiteBalanceOfAnotherLight() const
{
    // The limit itself is still accepted: a distance of exactly 5.0 gives false.
    return fileNeutral && deltaEGreyBalanced.count > 0 && greysApartByWhiteBalance > kWhiteBalanceApartDeltaAB;
}
