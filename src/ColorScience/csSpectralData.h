#pragma once
// The CIE tables the colour-science classes are built on: the standard observers, the standard
// deviate observer, the daylight components and the tabulated illuminants. The numbers live in
// data/*.inc, each file naming its source; everything here is constant data (no dynamic
// initialisation), so it may be used during static initialisation of any file.

#include "csSpectrum.h"

#include <cstdint>

namespace csSpectralData {

// One tabulated function: count samples from start nm in steps of inc nm.
struct Table
{
    uint32_t start;
    uint32_t inc;
    uint32_t count;
    const float* values;

    csSpectrum toSpectrum() const { return csSpectrum(values, count, start, inc); }
};

// Colour-matching functions x, y, z (channel 0, 1, 2). observer 0: CIE 1931 2 degree, 1: CIE 1964
// 10 degree (both 360 .. 830 nm at 1 nm), 2: the CIE standard deviate observer (380 .. 780 nm at
// 5 nm). Any other value gives the 2 degree functions.
Table observer(int observer, int channel);

// CIE daylight components S0, S1, S2 (component 0, 1, 2), 300 .. 830 nm at 5 nm.
Table daylightComponent(int component);

// The tabulated illuminants by the context's numbering: 1 D50, 2 A, 3 D65, 4 .. 15 F1 .. F12,
// 16 E, 19 B, 20 C, 21 .. 35 FL3.1 .. FL3.15, 36 .. 40 HP1 .. HP5. 17 and 18 (D55, D75) are made
// from the daylight formula and have no table; they and unknown numbers give a table with
// count 0.
Table illuminant(int illuminant);

} // namespace csSpectralData
