// The check of a layout rule's corners against the patch regions: a lattice fitted to the
// regions replaces rough corners, a field misplaced by whole patches is put back where the
// regions say, and corners nothing confirms are refused. Regions are drawn here as the row runs
// of exactly placed patches, so the true corners are known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FieldFit.h"
#include "TargetRec.h"

namespace {

struct Field
{
    int columns;
    int rows;
    double pitchX;
    double pitchY;
    double angleDeg;
    double originX = 100.0;
    double originY = 80.0;

    // Point at (u, v) pixels along the field's top and left edges from its top-left corner.
    void at(double u, double v, double* x, double* y) const
    {
        const double a = angleDeg * 3.14159265358979323846 / 180.0;
        *x = originX + u * std::cos(a) - v * std::sin(a);
        *y = originY + u * std::sin(a) + v * std::cos(a);
    }
    void corners(double* x, double* y) const
    {
        at(0, 0, &x[0], &y[0]);
        at(columns * pitchX, 0, &x[1], &y[1]);
        at(0, rows * pitchY, &x[2], &y[2]);
        at(columns * pitchX, rows * pitchY, &x[3], &y[3]);
    }
};

// The runs of the patch of cell (i, j), 0.8 of the pitch each way, as the row segmentation
// would cut them: on each pixel row, the pixels whose centres lie inside the turned patch.
LineRegion patchRegion(const Field& f, int i, int j)
{
    const double a = f.angleDeg * 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    double cx = 0, cy = 0;
    f.at((i + 0.5) * f.pitchX, (j + 0.5) * f.pitchY, &cx, &cy);
    const double hu = 0.4 * f.pitchX, hv = 0.4 * f.pitchY;
    LineRegion r;
    for (int y = int(cy - hu - hv) - 1; y <= int(cy + hu + hv) + 1; ++y) {
        int first = -1, last = -1;
        for (int x = int(cx - hu - hv) - 1; x <= int(cx + hu + hv) + 1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            if (std::fabs(u) < hu && std::fabs(v) < hv) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        LineColor c;
        c.startX = first;
        c.endX = last;
        r.rows.push_back(y);
        r.segments.push_back(c);
    }
    return r;
}

std::vector<LineRegion> patchRegions(const Field& f, int skipColumn = -1)
{
    std::vector<LineRegion> out;
    for (int j = 0; j < f.rows; ++j)
        for (int i = 0; i < f.columns; ++i)
            if (i != skipColumn)
                out.push_back(patchRegion(f, i, j));
    return out;
}

double worstCornerError(const Field& f, const double* x, const double* y)
{
    double tx[4], ty[4];
    f.corners(tx, ty);
    double worst = 0.0;
    for (int k = 0; k < 4; ++k)
        worst = std::max(worst, std::hypot(x[k] - tx[k], y[k] - ty[k]));
    return worst;
}

// How close the fitted corners must come: the lattice gives them to a pixel; a one-row strip's
// height comes from its patches and the gap between them along the row, which for the oblong
// patches here is smaller than the true margin above and below them.
double fitTolerance(const Field& f)
{
    return f.rows == 1 ? 0.1 * f.pitchY : 1.0;
}

// The rule's corners: the true ones, each moved by (dx, dy) pixels and the field scaled about
// its top-left corner.
void ruleCorners(const Field& f, double dx, double dy, double scale, double* x, double* y)
{
    f.corners(x, y);
    for (int k = 0; k < 4; ++k) {
        x[k] = x[0] + (x[k] - x[0]) * scale + dx;
        y[k] = y[0] + (y[k] - y[0]) * scale + dy;
    }
}

TEST(DetectionFieldFit, RoughCornersAreReplacedByTheFittedLattice)
{
    struct Case
    {
        const char* what;
        Field field;
        double dx, dy, scale;
    };
    const Case cases[] = {
        {"exact", {6, 4, 30, 30, 0}, 0, 0, 1.0},
        {"shifted by 0.3 pitch, 3 % too large", {6, 4, 30, 30, 0}, 9, -6, 1.03},
        {"turned by 10 degrees, 3 % too small", {20, 12, 20, 20, 10}, -4, 5, 0.97},
        {"turned by -10 degrees, small patches", {24, 16, 14, 14, -10}, 3, 3, 1.02},
        {"one row, oblong patches", {21, 1, 16, 28.8, 0}, 4, -2, 1.01},
        {"one row turned by 10 degrees", {21, 1, 22, 39.6, 10}, -5, 3, 0.99},
    };
    for (const Case& c : cases) {
        double x[4], y[4];
        ruleCorners(c.field, c.dx, c.dy, c.scale, x, y);
        EXPECT_EQ(checkFieldCorners(patchRegions(c.field), c.field.columns, c.field.rows, x, y), FieldCheck::Fitted)
            << c.what;
        EXPECT_LT(worstCornerError(c.field, x, y), fitTolerance(c.field)) << c.what;
    }
}

TEST(DetectionFieldFit, WholePatchesOffArePutBack)
{
    // The rule put the field one patch too far to the right (the strip widened although all
    // its patches were found), or one row too low: the regions just outside the field say so.
    // A reference patch mistaken for another one moves the field by many patches.
    struct Case
    {
        Field field;
        double dxPatches, dyPatches;
    };
    const Case cases[] = {
        {{21, 1, 16, 28.8, 0}, 1, 0},
        {{21, 1, 16, 28.8, 10}, -1, 0},
        {{6, 4, 30, 30, 3}, 0, 1},
        {{20, 12, 20, 20, -3}, -1, -1},
        {{24, 16, 16, 16, 5}, 11, -5},
    };
    for (const Case& c : cases) {
        double x[4], y[4];
        double ox, oy;
        c.field.at(c.dxPatches * c.field.pitchX, c.dyPatches * c.field.pitchY, &ox, &oy);
        ruleCorners(c.field, ox - c.field.originX, oy - c.field.originY, 1.0, x, y);
        EXPECT_EQ(checkFieldCorners(patchRegions(c.field), c.field.columns, c.field.rows, x, y), FieldCheck::Fitted);
        EXPECT_LT(worstCornerError(c.field, x, y), fitTolerance(c.field)) << c.field.columns << "x" << c.field.rows;
    }
}

TEST(DetectionFieldFit, AMissingEndColumnIsPlacedOnlyWhereTheRuleKnowsIt)
{
    const Field f{20, 12, 20, 20, 0};
    const std::vector<LineRegion> regions = patchRegions(f, 19);   // the last column unseen

    // The rule placed the whole field (it knew a column was missing): the fit keeps its
    // placement.
    double x[4], y[4];
    ruleCorners(f, 2, -1, 1.0, x, y);
    EXPECT_EQ(checkFieldCorners(regions, 20, 12, x, y), FieldCheck::Fitted);
    EXPECT_LT(worstCornerError(f, x, y), 1.0);

    // The rule took the 19 columns seen for all 20: the regions fit a lattice, but whether the
    // missing column lies left or right is anyone's guess. The corners are refused, unchanged.
    double sx[4], sy[4];
    ruleCorners(f, 0, 0, 19.0 / 20.0, sx, sy);
    const double keepX = sx[1];
    EXPECT_EQ(checkFieldCorners(regions, 20, 12, sx, sy), FieldCheck::Rejected);
    EXPECT_EQ(sx[1], keepX);
}

TEST(DetectionFieldFit, CornersFarOffFallBackOnTheRegionsOwnLattice)
{
    // Patch-sized things beside the chart drew the rule's outline half again as large as the
    // field: the step most regions share with their neighbours gives the lattice, and the
    // regions place the field, as long as nothing leaves its place in doubt.
    const Field f{6, 4, 30, 30, -7};
    std::vector<LineRegion> regions = patchRegions(f);
    const Field beside{1, 1, 30, 30, 20, 20.0, 250.0};
    regions.push_back(patchRegion(beside, 0, 0));
    const Field above{1, 1, 24, 24, 0, 330.0, 10.0};
    regions.push_back(patchRegion(above, 0, 0));
    double x[4], y[4];
    ruleCorners(f, -40, 25, 1.5, x, y);
    EXPECT_EQ(checkFieldCorners(regions, 6, 4, x, y), FieldCheck::Fitted);
    EXPECT_LT(worstCornerError(f, x, y), 1.0);

    // With its last column unseen, the field could lie one column either way: refused.
    const Field g{20, 12, 20, 20, 4};
    double gx[4], gy[4];
    ruleCorners(g, 30, -20, 1.4, gx, gy);
    EXPECT_EQ(checkFieldCorners(patchRegions(g, 19), 20, 12, gx, gy), FieldCheck::Rejected);
}

TEST(DetectionFieldFit, TooFewRegionsOrNoGeometry)
{
    const Field f{6, 4, 30, 30, 0};
    // Two patches cannot pin down a lattice; rule corners that agree with them are kept.
    const std::vector<LineRegion> two = {patchRegion(f, 1, 1), patchRegion(f, 2, 1)};
    double x[4], y[4];
    ruleCorners(f, 1, 1, 1.0, x, y);
    EXPECT_EQ(checkFieldCorners(two, 6, 4, x, y), FieldCheck::RuleKept);
    EXPECT_NEAR(x[0], 101.0, 1e-9);

    // ... and rule corners half a patch off them are refused.
    ruleCorners(f, 15, 15, 1.0, x, y);
    EXPECT_EQ(checkFieldCorners(two, 6, 4, x, y), FieldCheck::Rejected);

    // Corners that are not numbers, or a field of no size.
    const std::vector<LineRegion> all = patchRegions(f);
    double nx[4] = {NAN, 1, 0, 1}, ny[4] = {0, 0, 1, 1};
    EXPECT_EQ(checkFieldCorners(all, 6, 4, nx, ny), FieldCheck::Rejected);
    double zx[4] = {50, 50, 50, 50}, zy[4] = {50, 50, 50, 50};
    EXPECT_EQ(checkFieldCorners(all, 6, 4, zx, zy), FieldCheck::Rejected);
    EXPECT_EQ(checkFieldCorners({}, 6, 4, x, y), FieldCheck::Rejected);

    // A layout of thousands of patches each way (no chart has them) is answered at once,
    // without a table per cell: no fit places it, though the 24 regions lie on its cells.
    const Field huge{3000, 3000, 30, 30, 0};
    double hx[4], hy[4];
    huge.corners(hx, hy);
    EXPECT_EQ(checkFieldCorners(all, 3000, 3000, hx, hy), FieldCheck::RuleKept);
}

} // namespace
