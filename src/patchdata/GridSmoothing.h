// Smoothing of measured grid charts before a grid-based model is built: finding the grids per
// black level, three-dimensional and one-axis smoothing along the device-value grid, blending one
// grid towards another, smoothing the single-channel wedges, averaging repeated patches and
// comparing a set with a reference.
//
// The operations change Lab (sets without spectra) or every spectral sample (sets with spectra)
// and then refresh the other colorimetry: from the spectra under the illuminant when its end
// wavelength is above 0, else under D50 (see gridsupport::refreshFromSpectra). Operations on the
// black-level table first check that every level is a complete cube inside the set (-32756,
// nothing changed). Statuses are those of PatchDataCodes.h.
#pragma once

#include "CollectData.h"

// Channels of a colour-space signature: 5 to 8 for "5CLR" to "8CLR", 4 for "CMYK", else 3.
int NumberOfChannels(int colorSpace);

// Appends to the destination, from record `written` on, the complete grid of every black level of
// the source with more than 7 patches whose levels include 0 and 100 (first channel slowest).
// -32760 for more than 99 black levels, -32756 for a level with more than 99 channel values;
// grids appended before stay. A destination without records takes the source's header.
short FindKLevels(CollectData** source, CollectData** destination, int* written);

// The destination becomes the source smoothed along its grid: every point from its neighbours
// (weights from the channel values), ends and edges in fewer dimensions, corners unchanged.
short Smooth3DGrids(CollectData** source, CollectData** destination, const SPECTRUM& illuminant);
// Smooths every grid line parallel to one axis (0, 1 or 2; else -32756) in place.
short SmoothDim_Grid(CollectData** set, int axis, const SPECTRUM& illuminant);
// Moves the target's grid points towards the source's by strength (limited to strength * limit
// / distance beyond the limit, and less for near-neutral target colours); points flagged by
// Smooth1DWedges are skipped once and lose the flag. -32764 when the target is smaller than the
// source's grids.
short Blend3DGrids(CollectData** target, CollectData** source, float strength, float limit,
                   const SPECTRUM& illuminant);
// Smooths each single-channel wedge (patches with all other channels 0) with the given strength
// and flags its patches and their repeats.
short Smooth1DWedges(CollectData** set, float strength, const SPECTRUM& illuminant);
// Gives every group of patches with equal device values the group's mean XYZ (or spectrum).
short AverageDoublettes(CollectData** set, const SPECTRUM& illuminant);
// Mean, count and maximum of the CIE76 differences between the reference's patches and the
// set's patches of equal device values, and the reference position of the largest. Without
// any such pair everything is 0.
short CompareToRef(CollectData** set, CollectData** reference, float* mean, int* count,
                   float* maximum, int* maximumPosition);
