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
// Returns -1 with the corners unchanged when fewer than two patch-like regions were found, or
// when the corners a layout rule placed lie off the patch regions (the fit of the patch lattice,
// FieldFit.h, can neither confirm nor correct them): a grid reported as found is never one
// known to lie on the wrong patches. Otherwise 0; the corners then stay as the caller set them
// when a layout rule finds no usable geometry.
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
