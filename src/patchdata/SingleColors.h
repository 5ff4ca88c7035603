// Two preparation steps for grid-shaped device data: moving the patches that only repeat
// information (single-channel ramp levels that occur in no mixed patch, pure black ramps, neutral
// levels that occur in no other colour, exact duplicates) behind the grid part of a set, and
// adding "chroma-plus" patches beyond full colorant, extrapolated from the grid, with the device
// values and three tone curves rescaled to the extended range.
#pragma once

#include "CollectData.h"

class Curves;

// Reorders the set so that the front part holds the grid and the moved patches follow it, and
// reports how many were moved. -32765 for a colour space other than "CMY ", "CMYK", "RGB "
// (set unchanged).
short MoveSingleColors(CollectData** set, int* moved);
// MergeData (-32767 when the counts differ), then the form above on the reference set.
short MoveSingleColors(CollectData** device, CollectData** reference, long* moved);

// For every patch at 100 in one of the first three channels, a patch at 110 in that channel
// (named with a trailing "+"), continuing the line from its grid neighbour (Lab, or every
// spectral sample); then the first three device values of all patches are rescaled to 0..100
// and the control y values of the three curves multiplied by 1.1; the colorimetry is refreshed
// (from spectra under the illuminant when its end is above 0, else D50). -32765 for a colour
// space other than "CMY " and "CMYK", the black-level status, -32756 for black levels that are
// not complete cubes, -1 when a neighbour lies outside the set, -32764 when the device values
// have no range to rescale: on every refusal the set and the curves stay as they were.
short CreateChromaPlusColors(CollectData** set, Curves** curves, const SPECTRUM& illuminant);
