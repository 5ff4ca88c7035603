// The CIE L* tone curve as a 16-bit table: entry j of n maps the device value t = j / (n - 1),
// read as L* / 100, to Y in 0..65535. Written into the built-in ZentaRGB profile at build time
// and recognised again when profiles are read, so both sides use this one expression.
#pragma once

#include <cmath>
#include <cstdint>

inline std::uint16_t lstarCurveEntry(std::size_t j, std::size_t n)
{
    const double t = n > 1 ? double(j) / double(n - 1) : 0.0;
    double Y;
    if (t <= 0.08) {
        Y = t * 100.0 / 903.2962962962963; // kappa = 24389/27
    } else {
        const double f = (t + 0.16) / 1.16;
        Y = f * f * f;
    }
    return std::uint16_t(std::floor(Y * 65535.0 + 0.5));
}
