// Spectral colorimetry of the single-precision colour library: XYZ, CIELAB and Hunter Lab of
// reflectance spectra (percent) under the built-in or given illuminants and observers, and the
// resampling, extension and refinement of spectra.
//
// Every conversion works on copies and leaves the caller's spectra unchanged. A spectrum whose
// grid a method cannot walk (an increment that does not fit the observer's or illuminant's, a
// broken grid, no overlap) gives kSpectralUnsupported and an XYZ of 0 rather than a silent 0;
// an illuminant or observer index outside its table gives kSpectralIndexOutOfRange.
//
// The methods, named after where their illuminant comes from:
//   E  no illuminant (equal energy); each component divided by the sum of its matching function.
//   T  a built-in illuminant table, not normalised (a perfect reflector under D50 gets Y just
//      below 100).
//   D  as T, but 10 nm data are walked at 10 nm instead of being refined to 5 nm.
//   S  an illuminant spectrum, normalised by its own Y, so a perfect reflector gets Y = 100.
// E, T and S refine 20 nm data to 10 nm along a smooth curve and 10 nm data to 5 nm by midpoints.
#pragma once

#include "ColorRecords.h"
#include "SpectralTables.h"
#include "Spectrum.h"

constexpr short kSpectralOK = 0;
constexpr short kSpectralOutOfMemory = -108;
constexpr short kSpectralUnsupported = -32765;
constexpr short kSpectralIndexOutOfRange = -32764;

using IlluminantList = const ILLUM_COEFFS* const*;
using ObserverList = const XYZ_COEFFS* const*;

// Method E with observers[i].
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, ObserverList observers, short i);
// Method T, D50 and the 2-degree observer.
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz);
// Method T with illuminants[i] and observers[j].
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, IlluminantList illuminants, short i,
                   ObserverList observers, short j);
// D50 and the 2-degree observer: method D when direct, else method S.
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, bool direct);
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, IlluminantList illuminants, short i,
                   ObserverList observers, short j, bool direct);
// Method S with the given illuminant spectrum.
short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, const SPECTRUM* illuminant,
                   ObserverList observers, short i);

// Method S after extending the spectrum to the observer's range, then CIELAB against the
// illuminant's white scaled to Y = 100 (clamped Lab).
short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab);
short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab, const SPECTRUM* illuminant);
short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab, const SPECTRUM* illuminant,
                      ObserverList observers, short i);
// The same with Hunter Lab.
short Spectral2XYZHunterLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* hunter,
                            const SPECTRUM* illuminant, ObserverList observers, short i);

// CIELAB to XYZ against the illuminant's white by method E (not rescaled); XYZ into [0, 200].
short Lab2XYZ(const LABCol* in, XYZCol* out, const SPECTRUM* illuminant, ObserverList observers,
              short i);

// Copies a built-in illuminant into a spectrum; samples beyond its count stay as they were.
short Illu2Spectral(const ILLUM_COEFFS* illuminant, SPECTRUM* out);
// Resamples in place by picking samples (no interpolation); the new increment must be a multiple
// of the old one.
short Spectral2Spectral(SPECTRUM* s, short start, short end, short increment);
// Extends in place to [start, end] by repeating the first and last sample.
short SpectralExpand(SPECTRUM* s, short start, short end, short unused = 0);
// Halve the increment by inserting the mean of each two neighbours; nothing happens unless the
// increment is 20 (respectively 10). A spectrum of more than 60 samples cannot be refined within
// the record and gives kSpectralUnsupported.
short Spectral20toSpectral10(SPECTRUM* s);
short Spectral10toSpectral5(SPECTRUM* s);
// The same with midpoints from a smooth 65536-entry curve through the samples, of which only the
// midpoints are evaluated; -108 when a curve that has to be built whole cannot be had. The
// spectrum is unchanged on any failure.
short Spectral20toSpectral10c(SPECTRUM* s);
short Spectral10toSpectral5c(SPECTRUM* s);
