// The gamut toolkit of the polynomial model (PolyData members in PolyGamut.cpp): a gamut hull
// (the largest in-range chroma per lightness and hue) found by sending colours through the
// model's inverse, its text dump, Lab-to-device tables that compress chroma towards the hull,
// hue-correction records for PD_Lab2Lab, and synthetic patches from the alternative model.
//
// Colours go from Lab to device values through `inverse` with `inverseGamma` (the fixed term
// order of X, Y, Z); every operation that needs it returns -1 while the model has none. Colour
// spaces other than "RGB " give -32765.
//
// mCreateHull: 101 x 360 cells (L 0 .. 100, hue 0 .. 359), chroma tried from 0 in steps of 0.2
// up to 128; the first out-of-range chroma is kept with its device values (-1 when none). The
// hull is written as text to "ScannerHull.txt" in the private working folder; -2 when the cells
// cannot be had.
// mComputeGamutMap with a table: the coarse hull (21 lightnesses x 37 hues) gives a six-node
// chroma compression (ratio = largest chroma at the anchor hue / 128, exponent 2) applied to
// every grid point (L* = v / 2.56, a*, b* = v - 128 for grid values v at i * 256 / (g - 1));
// device values 0 .. 1 are stored as bytes ('mft1') or 16-bit values. -32764 for a table whose
// grid is missing or too small.
// mComputeGamutMap with a GamutMAP: fills a given map (at least 2 lightness and 2 hue steps, else
// -32761) with chroma steps of 1; 128 where no chroma leaves the range.
// mComputeGamutMapping: the chroma-compression record alone, or one hue node per patch (at most
// 20, else -32764; a ratio of 1 where the model's chroma is 0).
// myComputeCLUT: the colour table of the polynomial method, with colours of the alternative model
// that reach the hull replaced by the hull's largest chroma at their hue; -1 without hull.
// mAddPoints, mAddSpecificPoints: -32762 without an alternative model.
#pragma once

#include "PolyData.h"

// XYZ (0 .. 1) to device values through a transform of count terms (fixed order of X, Y, Z).
// *outOfRange = 1 when a value lies outside 0 .. 1. Then with gamma[0] > 0 each value becomes
// sign(v) |v|^gamma[k]; otherwise it is limited to 0 .. 1 and given as an L* fraction,
// (116 f(v) - 16) / 100.
void ExecuteTransform(XYZCol* in, RGBCol* out, double** rows, double* terms, float* gamma, short count,
                      float* outOfRange);
// The hull as text: "Gamut Map", the column names, then per hue the hue and the chroma of every
// lightness ("%5.2f", C locale). A relative path lies in the private working folder. 0, or -1
// without cells or when the file cannot be written.
short WriteGamutMap(const char* path, GamutMAP* map);
// The cell of (L, h) in a hull of nHue hues per lightness: L limited to 0 .. 100 and h brought
// into 0 .. 359, each rounded.
long getHullIndex(float L, int nHue, float h);
// Clears *reached; when value has reached the limit (from below for a positive step, from above
// otherwise) sets it and answers false, else *more.
bool myKeepLooking(bool* more, long step, float value, float limit, bool* reached);
