// The polynomial scanner profile run: a polynomial from device RGB to colorimetry with searched
// per-channel gammas, optionally merged with a first-order model and a hue-and-chroma correction
// from the chart's primaries. It fills the profile record (the colorant matrix of a
// matrix/tone-curve profile, or the lut16 A2B0 grid of a scanner profile); the caller writes it.
#pragma once

#include "ProfileDataRecords.h"

struct CollectData;
class PolyData;

// The abort procedure stopped the gamma search.
constexpr short kPolyAborted = -32747;

// device and reference are prepared in place; they stay the caller's. gamma: three floats, the
// exponents found on return. flags null: the scan defaults completed from "ScanPrefs". With
// poly_quality 1 the record gets connection space XYZ and, in `colorant`, the XYZ of the red,
// green and blue primaries (the matrix columns); otherwise a 'mft2' A2B0 grid (freed again on
// failure). 0, -108, kPolyAborted, or the status of the first failing step.
short CreateScanPolyProfileInStruct(CollectData* device, CollectData* reference, PROF_STRUCTURE& profile,
                                    const char* path, float* gamma, DATA_FLAGS* flags, PROF_CREATION_FLAGS* creation,
                                    DeltaE_Report* report, PROGRESS* progress);

// Grid search of the three exponents over 0.7, 1.1, .. 2.7 (green and blue within two steps of
// red), scored by 1 / (2 max + 5 mean); ties keep the earlier candidate. Progress per grid place
// (c / 151 of the record's range) and kPolyAborted when its abort procedure answers non-zero.
// Ends with a fit at the best exponents, whose status it returns.
short ComputePolyIterateGamma(CollectData* device, CollectData* reference, PolyData& poly, float* gamma,
                              DeltaE_Report* report, int formula, PROGRESS* progress);
