// What the colour-table builders of the polynomial model share: the table's grid (g points per
// axis at i * 256 / (g - 1), first input slowest), the percent scale of model results, the grey
// blend and the hue angle.
#pragma once

#include <cstdint>

#include "ColorScience/ColorRecords.h"
#include "PolyMatrix.h"
#include "ProfileDataRecords.h"

struct CollectData;

namespace polytable {

// Terms 3 .. count - 1 of the fixed three-channel order from t[0..2], in single precision.
void expandFixedRGB(double* t, int count);
// The device values of patch p, divided by 255, into the first rows of column p of m: R, G, B
// (from C, M, Y, K for "CMYK"), or every channel up to rowsWanted with allChannels.
void readDeviceValues(const CollectData* set, int32_t p, int rowsWanted, bool allChannels, MATRIX* m);

// The table's grid for g^inputs points of `values` values of `bytes` bytes each, or null when the
// grid is missing or too short (or g is below 2). *points gets g^inputs.
void* tableGridBytes(const CLUT* table, int inputs, int values, int bytes, long* points);
// The same for three 16-bit values per point.
uint16_t* tableGrid(const CLUT* table, int inputs, long* points);
// Grid value i of g per axis on the 0 .. 256 scale.
float gridValue(int i, int g);
// Every point of a three-input grid of g per axis, in table order.
template <class F>
void forEachGridPoint(int g, F f)
{
    for (int i0 = 0; i0 < g; ++i0)
        for (int i1 = 0; i1 < g; ++i1)
            for (int i2 = 0; i2 < g; ++i2) f(i0, i1, i2);
}
// XYZ / 100 on the 0 .. 200 scale, limited.
XYZCol toPercent(const XYZCol& v);
bool hasGrayTables(const FLOAT_LUT* luts);
// Moves XYZ towards the grey tables' values, fully up to a chroma of 19.2, not at all from 147.2.
void grayBlend(XYZCol* xyz, const FLOAT_LUT* luts);
// a* and b* into the range of the version 2 Lab encoding.
void limitAb(LABCol* lab);
// Hue in degrees, 0 .. 360, of a colour.
float hueOf(float a, float b);

} // namespace polytable
