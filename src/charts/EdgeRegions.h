// Patch regions of chart detection cut out by colour edges. The row runs of TargetRec separate
// patches by a colour difference along the row and join rows of similar colour, which needs a
// gap of another colour (the board) between patches. Where patches touch, or a hairline gap has
// been blurred away, only the edge between two patches of different colour separates them: here
// every pixel whose neighbourhood changes colour more than the image's noise explains is an edge,
// and the connected areas without edges that are compact and about as wide as high are the
// patch regions.
#pragma once

#include <vector>

#include "TargetRec.h"

// pixels: width x height pixels 0x00RRGGBB (the white-balanced working copy). maxElongation:
// the largest ratio of a region's longer to its shorter side (1 for a square patch). Returns
// the regions with their runs (each run's startX..endX covers its pixels of that row) and their
// centres (centreX, centreY: the mean of their pixels' centres, in pixels from the image's
// top-left edge); all else in LineRegion stays at its default. Regions touching the image's
// border are left out: the border may cut them.
std::vector<LineRegion> findEdgeRegions(const unsigned int* pixels, int width, int height, float maxElongation);

// A copy of pixels (0xAARRGGBB, or 0x00RRGGBB) as 0x00RRGGBB with one gain on all three channels,
// so that the light end of the image (the largest channel of its brightest half per cent of
// pixels) comes near the full scale, at most four times brighter. Unlike a white balance on the
// brightest pixel, it neither tints the image after one odd pixel nor clips a channel of light
// patches: an underexposed shot gets the contrast of a well exposed one, and the colour steps
// the edge and the cell tests measure keep their size.
std::vector<unsigned int> exposedCopy(const unsigned int* pixels, int width, int height);
