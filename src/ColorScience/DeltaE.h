// Colour differences on the single-precision records: CIE 1976, the CIE94 form, CIEDE2000,
// CMC (l:c), Hunter, FMC-II, a spectral difference and the mean and maximum over all pairs of a
// patch set. The first colour is the reference (its chroma and hue set the weights where a formula
// is not symmetric), the second the sample; parts are first minus second unless said otherwise.
// A null pointer for a part means the part is not wanted. Pure functions: no state, no allocation.
#pragma once

#include "ColorRecords.h"
#include "Spectrum.h"

struct G_COLOR;
struct DeltaE_Report;

float DeltaE(LABCol ref, LABCol sample, LCHCol* parts);
// Writes |dH|, the hue part left after lightness and chroma.
float DeltaE(LABCol ref, LABCol sample, float* huePart);
// Lightness, chroma and hue differences; the hue difference is the plain difference of the hue
// angles in degrees, not wrapped.
LCHCol DeltaLCH(LABCol ref, LABCol sample);

// CIE94 form (kL = kC = kH = 1) weighted by the geometric mean of the two chromas.
float DeltaE96(LABCol ref, LABCol sample, LCHCol* parts);

// CIEDE2000 (kL = kC = kH = 1); unitSL sets SL to 1 (no lightness weighting).
float DeltaE2000(LABCol ref, LABCol sample, LCHCol* parts, bool unitSL = false);
// The same with the reference's chroma sqrt(a*^2 + b*^2) computed once by a caller that compares
// many samples with one reference.
float DeltaE2000(LABCol ref, double refChroma, LABCol sample, LCHCol* parts, bool unitSL = false);
float DeltaE2000L(LABCol ref, LABCol sample, LCHCol* parts);

// CMC (2:1).
float DeltaE_CMC(LABCol ref, LABCol sample);
float DeltaE_CMC(LABCol ref, LABCol sample, float* dL, float* dC, float* dH, float* deltaH);
// CMC (l:c). dL and dC are sample minus reference, weighted; dH is the weighted hue part and
// deltaH the unweighted one.
float DeltaE_CMC_lc(LABCol ref, LABCol sample, float* dL, float* dC, float* dH, float* deltaH,
                    float l, float c);

float DeltaE_Hunter(XYZCol ref, XYZCol sample, XYZCol white);

float DeltaE_FMC2(XYZCol ref, XYZCol sample);
// Parts: red-green, yellow-blue, lightness and the chromatic difference.
float DeltaE_FMC2(XYZCol ref, XYZCol sample, float* rg, float* yb, float* L, float* C);

// Mean absolute difference of the samples, compared by position over the first spectrum's grid.
float DeltaSp(const SPECTRUM* a, const SPECTRUM* b);

// Mean and maximum difference over all pairs i < j of a patch set (patch i the reference), from
// the records' Lab values. Fewer than two patches give zeros.
DeltaE_Report DeltaE(const G_COLOR* set, short n);
DeltaE_Report DeltaE96(const G_COLOR* set, short n);
DeltaE_Report DeltaE_CMC(const G_COLOR* set, short n);
