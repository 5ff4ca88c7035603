// Finds a chart's patch field on the lattice its patch regions form, with no layout rule to
// start from. The two lattice vectors are those most regions share with their nearest
// neighbour to the right and below; the lattice grows outwards from a region with neighbours on
// all sides, fitted anew (projectively, so a keystone is followed) as it takes in more regions.
// Where the field lies on that lattice is decided by the regions and, where whole outer rows or
// columns of patches gave no region, by the cells themselves: along a row or column of the
// field the colour changes from patch to patch, along the board around it it does not.
//
// The answer is all or nothing: a field is reported only when the regions and cells place it
// without doubt, the regions fill a fair share of it, and nothing patch-like continues beyond
// it (a chart with more rows or columns than asked for, or one turned by a quarter turn, is not
// a field of this layout). Otherwise the caller falls back on its layout rules.
#pragma once

#include <vector>

#include "TargetRec.h"

// regions: candidate patch regions (findEdgeRegions). pixels: the working copy the regions were
// found in, width x height pixels 0x00RRGGBB. x, y: the field's corners in pixels from the
// image's top-left edge (top-left, top-right, bottom-left, bottom-right), written only when the
// field was found.
bool findFieldOnLattice(const std::vector<LineRegion>& regions, const unsigned int* pixels, int width, int height,
                        int columns, int rows, double* x, double* y);

// True when the field with the given corners (pixels; top-left, top-right, bottom-left,
// bottom-right) agrees with the image: the regions inside it lie on its cells and fill a fair
// share of them, its cells look like patches (mostly uniform, changing from cell to cell, or
// standing out from the board), and no row or column of cells just beside it does. A field a
// layout rule placed on things on a table, or over a chart turned by a quarter turn, or that a
// rule's guess of where the patches it did not see lie has moved by a line, fails.
bool cellsConfirmField(const std::vector<LineRegion>& regions, const unsigned int* pixels, int width, int height,
                       int columns, int rows, const double* x, const double* y);
