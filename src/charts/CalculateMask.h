// Automatic chart detection: finds the patch field of a target of the given rows and columns in
// a reduced 8-bit image of a chart photograph or scan.
//
// Every detection is self-contained: nothing is kept from one call to the next, so a result never
// depends on the image detected before it, and detections may run on several threads at once
// (each on its own pixels).
#pragma once

#include <vector>

#include "TargetRec.h"

class TargetDef;

// pixels: width x height pixels 0xAARRGGBB, row after row; white-balanced in place.
// x, y: the four corners top-left, top-right, bottom-left, bottom-right, written as fractions of
// the image width and height. count (always 4) is not read.
// The field is sought first on the lattice of the regions colour edges cut out (FieldSearch.h),
// which follows a slight tilt of the chart and needs no gaps between the patches; where that
// cannot place it without doubt, the layout rules place it from the row runs, and their corners
// count only as the patch regions and the cells of the image confirm them (FieldFit.h,
// cellsConfirmField).
// Returns 0 with the corners written when the field was found; otherwise -1 with the corners
// unchanged: no field of this layout upright in the image (no chart, a chart of another layout,
// or one turned by a quarter turn), or corners that nothing confirms. A grid reported as found
// is never one known to lie on the wrong patches, and never one over the whole frame.
int CalculateMask(unsigned int* pixels, int width, int height, double* x, double* y, int count,
                  int rows, int columns);

// Links the regions of the merged sequence into a lattice of right and lower neighbours, starting
// at region index. With initial set, the lattice vectors of the image are measured first (the
// nearest pair of regions side by side and one above the other) and stored in def. The walk is
// iterative and visits each region at most once per call.
void findRightAndDownRegions(PatchSequence* sequence, int index, int n, bool initial, TargetDef* def);

// Groups square regions by size: a region joins the first group whose first region's extent is
// within a factor 1.4 of its own, else it opens a new group.
std::vector<PatchSequence> groupRegionsBySize(const std::vector<LineRegion>& regions);

// Keeps the groups that look like the patch field (the most populous ones, counting up to 12,
// then those of at least 0.7 times the largest mean extent) and merges them, in order, into the
// first one, which it returns.
PatchSequence mergePatchSequences(std::vector<PatchSequence>& sequences);
