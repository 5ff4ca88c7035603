// The grey model's tone curve from device value to lightness, built from the neutral patches of
// a patch set: ExtractGrayCurves puts a control point at every neutral patch, FitGrayCurves fits
// L* = a * x^b and samples it. Each fills two curves: the first maps device value (0 to 100) to
// L*, the second holds the same points with the axes exchanged and the first's 16-bit table
// mirrored.
//
// Neutral patches: "RGB " R = G = B (or G and B below 0, a grey-only record), x = R / 2.55;
// "CMY " C = M = Y, x = C; "CMYK" C = M = Y = 0, x = K. A patch whose x equals that of the point
// before it is skipped. A curve holds at most Curves::cMaxControls points; more neutral points
// are thinned evenly to that many, keeping the first and the last.
#pragma once

#include <QString>

#include "CollectData.h"
#include "ColorScience/Curves.h"

// Returned by FitGrayCurves: no neutral point with x and y above 0; all points at one x.
constexpr short kGrayFitNoPointErr = -1;
constexpr short kGrayFitNoSpreadErr = -2;

// Near-neutral patches (|a*| and |b*| of the reference at most limit) with the device values the
// grey-balance extraction gives them. -32767 when the sets differ in length.
short ExtractGrayScanData(const CollectData* device, const CollectData* reference, CollectData** out,
                          float limit);

// Control points at the set's neutral patches. With firstPoint the curve starts at (0, 0) and the
// patches are visited from the last to the first (grey-balance sets come sorted light to dark).
short ExtractGrayCurves(const CollectData* set, Curves* first, Curves* second, bool firstPoint);
// The MergeData step, then the form above on the reference set. -32767 when the counts differ.
short ExtractGrayCurves(const CollectData* device, CollectData* reference, Curves* first, Curves* second,
                        bool firstPoint);

// Least-squares fit of ln L* = ln a + b ln x, weighted by x^2, over the neutral points; sampled
// into evenly spaced control points over 0 to the first curve's x high. With fit given, fit[0]
// and fit[1] receive a and b, for callers that need the fitted law more exactly than the sampled
// curve holds it. -1 without a usable point, -2 without spread in x (curves and fit unchanged).
// The points go to GrayFitLogPath(), one line each, and the fit to the debug lines of "vx.patchdata".
short FitGrayCurves(const CollectData* set, Curves* first, Curves* second, double* fit = nullptr);

// The fit's diagnostic file "logGray.txt" in the private working folder of the patch data
// diagnostics (PatchDiagnostics.h), never the shared temporary folder; empty when no such folder
// can be had.
QString GrayFitLogPath();
