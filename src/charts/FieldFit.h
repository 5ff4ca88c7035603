// Checks the corners a layout rule of the chart detection placed against the patch regions the
// detection found. The rules derive the field from a few regions (two reference patches, a row
// end, the outermost runs) and extrapolate; a small error there grows to a wrong patch at the
// far side of the field, and the user would profile from neighbouring patches without notice.
// So the field's lattice (FieldLattice.h: projective where the regions pin a keystone down, so
// that each corner of a slightly tilted chart is right) is fitted by least squares to the
// centres of all regions that fall on it, and the fitted corners are taken when they explain the
// regions; when neither they nor the rule's corners agree with the regions, the corners are not
// to be trusted at all.
#pragma once

#include <vector>

#include "TargetRec.h"

enum class FieldCheck
{
    Fitted,     // the corners were replaced by those of the fitted lattice
    RuleKept,   // the regions do not pin the lattice down, but agree with the rule's corners
    Rejected    // neither agrees with the regions: the corners must not be reported as found
};

// regions: the patch regions of the merged sequence. x, y: the rule's corners in pixels from the
// image's top-left edge (top-left, top-right, bottom-left, bottom-right), replaced only when
// Fitted.
FieldCheck checkFieldCorners(const std::vector<LineRegion>& regions, int columns, int rows, double* x, double* y);
