// Batch entries of the lane arithmetic (LaneMath.inc) at a chosen pack width: the forms a fit's
// objective runs, offered here so that they can be checked against the scalar functions and the
// C library. width: 2 (SSE2) or 4 (AVX2; the processor must run it, see LanesAvx2Supported).
#pragma once

#include "ColorRecords.h"

enum class LaneFunction {
    Exp,           // e^x, x in [-700, 700]
    Log,           // ln x, x positive normal
    PowUnit,       // x^y, x in [0, 1], y > 0 (y taken from its first value)
    Atan2Degrees,  // atan2(x, y) in degrees, [0, 360)
    SinSmall,      // sin x, |x| <= 1.1
    CubeRoot,      // x^(1/3), x in [1e-37, 1e30]
    LabF,          // LabFFit(x)
};

// out[k] = f(x[k], y[k]) for k < count (count any number; y may be null for one-argument functions).
void LaneMathBatch(LaneFunction f, int width, const double* x, const double* y, double* out, int count);

// CIEDE2000 (unitSL as DeltaE2000's) of count pairs at the given width.
void DeltaE2000Lanes(int width, const LABCol* ref, const LABCol* sample, float* out, int count, bool unitSL = false);
