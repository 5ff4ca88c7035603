// The 16-bit CIELAB encoding of the version 2 lut16 tables our profiles carry: L* 0 .. 100 maps
// to 0 .. 0xFF00, a* and b* -128 .. 127.99609375 to 0 .. 0xFFFF (value * 256 + 32768), truncated.
// Every colour table we fill goes through this one encoder.
#pragma once

#include <cstdint>

#include "ColorScience/ColorRecords.h"

constexpr float kLabV2AbMax = 127.99609375f;

inline void EncodeLabV2(const LABCol& lab, uint16_t* out)
{
    auto limit = [](float v, float low, float high) { return v >= low ? (v <= high ? v : high) : low; };
    // The comparisons are written so that NaN ends at the lower limit.
    const double L = limit(lab.L, 0.0f, 100.0f);
    const double a = limit(lab.a, -128.0f, kLabV2AbMax);
    const double b = limit(lab.b, -128.0f, kLabV2AbMax);
    out[0] = uint16_t(L * 65280.0 / 100.0);
    out[1] = uint16_t(a * 256.0 + 32768.0);
    out[2] = uint16_t(b * 256.0 + 32768.0);
}
