// Spectral utilities of the single-precision colour library that nothing else in the system
// calls: ISO status densities (T, E, I, A, with the ISO visual density), the specular-included
// to specular-excluded conversion, the XYZ of 31 reflectance values from a fixed D50 weighting
// table, and a search for a spectrum that reproduces a target colour. Reflectance in percent.
#pragma once

#include "ColorRecords.h"
#include "Spectra.h"

// X, Y, Z weights of D50 and the 2-degree observer, 400 to 700 nm in 10 nm steps (times 1000).
extern const float Ill_D50_2deg_400_700[31][3];
// Blue, green, red and visual status weightings, 400 to 700 nm in 10 nm steps; each column
// sums to 100000.
extern const float StatusT_400_700[31][4];
extern const float StatusE_400_700[31][4];
extern const float StatusA_400_700[31][4];
// Specular reflection (percent) of the measuring geometry, 380 to 780 nm in 5 nm steps.
extern const ILLUM_COEFFS Spin2Spex_tbl;

// XYZ of 31 reflectance values (400 to 700 nm, 10 nm) from Ill_D50_2deg_400_700. Returns 0.
short Spectral2XYZ(const float* v, XYZCol* xyz, short unused);

// Status densities log10(1 / reflectance factor) of the blue, green, red and visual weightings
// into Y, M, C and K of out. The spectrum is read at 400 to 700 nm in 10 nm steps: it must cover
// that range on an increment that divides 10, else kSpectralUnsupported and out unchanged.
// A reflectance factor above 1 counts as 1, one below 1e-6 (black, or negative noise) as 1e-6,
// so every density is finite (at most 6).
short Spectral2StatusT(const SPECTRUM* s, CMYKCol* out);
short Spectral2StatusE(const SPECTRUM* s, CMYKCol* out);
short Spectral2StatusA(const SPECTRUM* s, CMYKCol* out);
// Status I (narrow band): its weighting table is not available to this library, so it gives
// kSpectralUnsupported and leaves out unchanged rather than a density of another status.
short Spectral2StatusI(const SPECTRUM* s, CMYKCol* out);

// Specular-included to specular-excluded reflectance: out becomes in with every sample from 380
// to 780 nm reduced by the specular part, (100 - k) / 100, k read from Spin2Spex_tbl at the
// sample's wavelength (linear between its 5 nm rows). kSpectralUnsupported for a spectrum
// without a usable grid (out unchanged).
short Spin2Spex(const SPECTRUM* in, SPECTRUM* out);

// Searches a 400 to 700 nm spectrum (10 nm) whose colour under the illuminant and
// observers[i] is close to the target: a flat spectrum of the target's lightness (0 to 200 %),
// then up to 10 rounds adjusting the bands 400-490, 600-700 and 500-590 nm towards Z, X and Y,
// keeping the spectrum with the smallest CIEDE2000 difference; ends early once a round is
// within 3. Writes the best spectrum to out and returns 0 however far it stayed; a target that
// is not finite or an illuminant without light gives kSpectralUnsupported with out unchanged.
short XYZ2Spectral_iterate(const XYZCol* target, SPECTRUM* out, const SPECTRUM* illuminant,
                           ObserverList observers, short i);
