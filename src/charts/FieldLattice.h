// The lattice of a chart's patch field as the camera sees it: a plane projective map from cell
// coordinates to image pixels. Cell coordinates (s, t) run from (0, 0) at the field's top-left
// corner to (columns, rows) at its bottom-right one; the patch of column i and row j is centred
// at (i + 0.5, j + 0.5). A chart seen square-on is an affine lattice (an origin and two lattice
// vectors); a slight tilt of the chart adds a keystone, which only the projective map follows
// to all four corners of a large field.
#pragma once

#include <vector>

#include "TargetRec.h"

struct LatticeVec
{
    double x = 0.0;
    double y = 0.0;
};

inline LatticeVec operator+(LatticeVec a, LatticeVec b) { return {a.x + b.x, a.y + b.y}; }
inline LatticeVec operator-(LatticeVec a, LatticeVec b) { return {a.x - b.x, a.y - b.y}; }
inline LatticeVec operator*(double k, LatticeVec a) { return {k * a.x, k * a.y}; }
double dot(LatticeVec a, LatticeVec b);
double length(LatticeVec a);

// A region centre and the cell it belongs to.
struct LatticeMatch
{
    LatticeVec centre;
    int i = 0;
    int j = 0;
};

class FieldLattice
{
public:
    FieldLattice() = default;
    // The affine lattice whose cell (0, 0) has its top-left corner at origin.
    static FieldLattice affine(LatticeVec origin, LatticeVec u, LatticeVec v);

    LatticeVec map(double s, double t) const;
    LatticeVec centre(int i, int j) const { return map(i + 0.5, j + 0.5); }
    // Cell coordinates of p; false where the map has no inverse there.
    bool cellCoordinates(LatticeVec p, double* s, double* t) const;
    // The lattice vectors (one cell along a row, one down a column) at (s, t).
    LatticeVec stepRight(double s, double t) const { return map(s + 0.5, t) - map(s - 0.5, t); }
    LatticeVec stepDown(double s, double t) const { return map(s, t + 0.5) - map(s, t - 0.5); }
    // Renumbers the cells so that cell (a, b) becomes (0, 0).
    void moveOrigin(double a, double b);
    bool finite() const;

    // The map taking the field's corners (0, 0), (columns, 0), (0, rows) and (columns, rows) to
    // the given pixels (top-left, top-right, bottom-left, bottom-right); false when three of
    // them lie on a line.
    static bool throughCorners(const LatticeVec corners[4], int columns, int rows, FieldLattice* out);

    // Least-squares fit to region centres on their cells. A projective map needs the matches to
    // span at least three columns and three rows (else the affine one is fitted); a fit whose
    // keystone is far beyond what a slight tilt gives falls back to the affine one as well.
    // False when the matches do not determine even that.
    bool fit(const std::vector<LatticeMatch>& matches);
    // The same for a field of one row: the centres lie on the row's middle line, spaced as a
    // projective map spaces them; the row's height is the length of across (a vector at right
    // angles to the row at its middle), which shrinks along the row as the spacing does.
    bool fitRow(const std::vector<LatticeMatch>& matches, double height);

    // Row-major 3 x 3 matrix taking (s, t, 1) to homogeneous pixels.
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// Centre of the pixels a region covers, in pixels from the image's top-left edge (a run from
// startX to endX covers the pixels startX..endX of its row); false for a region without pixels.
bool regionCentre(const LineRegion& region, LatticeVec* centre);

// The height of the cells of a one-row strip whose regions are given, u being the step from one
// cell to the next: the regions' height across the row plus the space between them along it,
// the same margin the strip has at its ends. 0 when nothing gives it.
double stripCellHeight(const std::vector<const LineRegion*>& regions, LatticeVec u);
