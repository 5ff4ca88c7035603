// The light a real lens lays over a chart's shot, for tests of how a shot's exposure is read: the
// fall-off of a lens (cos^4 or a polynomial in the distance from its axis, the axis on the chart's
// middle or off it), light tilted across the chart, and a glare spot over a few patches. The chart
// lies on a grid of square patches, its records row by row from the top left; its corners are the
// grid's.
#pragma once

#include "SimulatedCamera.h"

#include <algorithm>
#include <cmath>

namespace simcam {

// How the light falls off across the chart.
enum class FallOff { None, Cos4, Polynomial, Planar };

struct Lens
{
    FallOff fallOff = FallOff::None;
    // The light at the chart's least lit corner is 1 - atCorners of the light on the lens's axis
    // (for a tilt: of the light at the chart's middle).
    double atCorners = 0.0;
    // The axis's place from the chart's middle, in patches (right and down).
    double axisX = 0.0, axisY = 0.0;

    // The light at a place (in patches from the chart's middle) of a chart whose corners lie at
    // (+-halfWidth, +-halfHeight), 1 on the axis.
    double light(double x, double y, double halfWidth, double halfHeight) const
    {
        if (fallOff == FallOff::None || atCorners <= 0.0) return 1.0;
        if (fallOff == FallOff::Planar)  // brightest at the top left, as a lamp to one side lights
            return 1.0 - atCorners * (0.6 * x / halfWidth + 0.4 * y / halfHeight);
        // The corner farthest from the axis, at distance 1.
        const double far2 = std::pow(halfWidth + std::abs(axisX), 2.0) + std::pow(halfHeight + std::abs(axisY), 2.0);
        const double r2 = (std::pow(x - axisX, 2.0) + std::pow(y - axisY, 2.0)) / far2;
        if (fallOff == FallOff::Polynomial)  // a lens's measured fall-off, steeper towards the corners
            return 1.0 - atCorners * (0.35 * r2 + 0.65 * r2 * r2);
        // cos^4 of the angle off the axis, the focal length giving 1 - atCorners at the far corner.
        const double f2 = 1.0 / (1.0 / std::sqrt(1.0 - atCorners) - 1.0);
        return 1.0 / std::pow(1.0 + r2 / f2, 2.0);
    }
};

// A glare spot: light laid over a few neighbouring patches, its peak a share of the white on the
// patch at (row, column), falling off as a Gaussian of width 0.6 patches (the four next patches
// take a quarter of the peak, those across the corners a twentieth).
struct Glare
{
    double peak = 0.0;
    int row = 1, column = 4;
};

// The light at the chart's middle against the lens's axis.
inline double lightAtMiddle(const Lens& lens, int rows, int columns)
{
    return lens.light(0.0, 0.0, columns / 2.0, rows / 2.0);
}

// The shot of a chart of rows x columns patches through the lens, with the glare, and with
// veiling flare, a share of the white laid over every patch.
inline Shot throughLens(const Shot& shot, int rows, int columns, const Lens& lens, const Glare& glare = {},
                        double flare = 0.0)
{
    Shot s = shot;
    for (size_t j = 0; j < s.camera.size(); ++j) {
        const int row = int(j) / columns, column = int(j) % columns;
        const double x = column + 0.5 - columns / 2.0, y = row + 0.5 - rows / 2.0;
        const double light = lens.light(x, y, columns / 2.0, rows / 2.0);
        const double d2 = std::pow(row - glare.row, 2.0) + std::pow(column - glare.column, 2.0);
        const double spot = glare.peak * std::exp(-d2 / (2.0 * 0.6 * 0.6));
        for (size_t q = 0; q < 3; ++q)
            s.camera[j][q] = s.camera[j][q] * light + (flare + spot) * shot.neutral[q];
    }
    return s;
}

} // namespace simcam
