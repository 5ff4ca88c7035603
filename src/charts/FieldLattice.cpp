#include "FieldLattice.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Solves the n x n system a x = b in place (Gaussian elimination with partial pivoting); false
// when it is singular.
template <int N>
bool solve(double (&a)[N][N], double (&b)[N], double (&out)[N])
{
    int idx[N];
    for (int k = 0; k < N; ++k)
        idx[k] = k;
    for (int c = 0; c < N; ++c) {
        int p = c;
        for (int r = c + 1; r < N; ++r)
            if (std::fabs(a[idx[r]][c]) > std::fabs(a[idx[p]][c]))
                p = r;
        std::swap(idx[c], idx[p]);
        const double piv = a[idx[c]][c];
        if (!(std::fabs(piv) > 1e-12))
            return false;
        for (int r = c + 1; r < N; ++r) {
            const double f = a[idx[r]][c] / piv;
            for (int k = c; k < N; ++k)
                a[idx[r]][k] -= f * a[idx[c]][k];
            b[idx[r]] -= f * b[idx[c]];
        }
    }
    for (int c = N - 1; c >= 0; --c) {
        double s = b[idx[c]];
        for (int k = c + 1; k < N; ++k)
            s -= a[idx[c]][k] * out[k];
        out[c] = s / a[idx[c]][c];
        if (!std::isfinite(out[c]))
            return false;
    }
    return true;
}

// Adds the equation f . x = rhs to the normal equations.
template <int N>
void accumulate(double (&a)[N][N], double (&b)[N], const double (&f)[N], double rhs)
{
    for (int r = 0; r < N; ++r) {
        for (int k = 0; k < N; ++k)
            a[r][k] += f[r] * f[k];
        b[r] += f[r] * rhs;
    }
}

// Product of two row-major 3 x 3 matrices.
void multiply(const double* a, const double* b, double* out)
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r[3 * i + k] = a[3 * i] * b[k] + a[3 * i + 1] * b[3 + k] + a[3 * i + 2] * b[6 + k];
    std::copy(r, r + 9, out);
}

// Centre and scale that bring the cells and the pixels of the matches near the unit square, so
// that the normal equations of the projective fit stay well conditioned.
struct Normalisation
{
    double ms = 0, mt = 0, cellScale = 1, mx = 0, my = 0, pixelScale = 1;
};

Normalisation normalisation(const std::vector<LatticeMatch>& matches)
{
    Normalisation n;
    const double count = double(matches.size());
    for (const LatticeMatch& m : matches) {
        n.ms += m.i + 0.5;
        n.mt += m.j + 0.5;
        n.mx += m.centre.x;
        n.my += m.centre.y;
    }
    n.ms /= count;
    n.mt /= count;
    n.mx /= count;
    n.my /= count;
    double cs = 0, ps = 0;
    for (const LatticeMatch& m : matches) {
        cs = std::max({cs, std::fabs(m.i + 0.5 - n.ms), std::fabs(m.j + 0.5 - n.mt)});
        ps = std::max({ps, std::fabs(m.centre.x - n.mx), std::fabs(m.centre.y - n.my)});
    }
    n.cellScale = cs > 0 ? cs : 1.0;
    n.pixelScale = ps > 0 ? ps : 1.0;
    return n;
}

// The keystone a tilt of a few degrees gives changes the scale across a field by a few per cent;
// a fit that changes it by more than this share (a few stray regions pulling at a far corner)
// is no camera's view of a flat chart.
constexpr double kMaxScaleChange = 0.3;

// Extent of a region along a unit direction, over the pixel edges of its runs.
double regionExtent(const LineRegion& r, LatticeVec dir)
{
    double lo = 1e300, hi = -1e300;
    for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
        const double y0 = r.rows[k];
        const double xs[2] = {double(r.segments[k].startX), double(r.segments[k].endX) + 1.0};
        for (double xe : xs)
            for (double ye : {y0, y0 + 1.0}) {
                const double p = dot({xe, ye}, dir);
                lo = std::min(lo, p);
                hi = std::max(hi, p);
            }
    }
    return hi > lo ? hi - lo : 0.0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(m), v.end());
    return v[m];
}

} // namespace

double dot(LatticeVec a, LatticeVec b) { return a.x * b.x + a.y * b.y; }
double length(LatticeVec a) { return std::sqrt(dot(a, a)); }

FieldLattice FieldLattice::affine(LatticeVec origin, LatticeVec u, LatticeVec v)
{
    FieldLattice L;
    const double m[9] = {u.x, v.x, origin.x, u.y, v.y, origin.y, 0, 0, 1};
    std::copy(m, m + 9, L.h);
    return L;
}

bool FieldLattice::throughCorners(const LatticeVec corners[4], int columns, int rows, FieldLattice* out)
{
    if (!out || columns <= 0 || rows <= 0)
        return false;
    // In units of the field (s / columns, t / rows) and of the corners' spread, so that the
    // system is well conditioned whatever the layout and the image size.
    LatticeVec mid;
    for (int k = 0; k < 4; ++k)
        mid = mid + 0.25 * corners[k];
    double scale = 0.0;
    for (int k = 0; k < 4; ++k)
        scale = std::max(scale, length(corners[k] - mid));
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    const double cs[4] = {0, 1, 0, 1}, ct[4] = {0, 0, 1, 1};
    double a[8][8] = {}, b[8] = {};
    for (int k = 0; k < 4; ++k) {
        const double x = (corners[k].x - mid.x) / scale, y = (corners[k].y - mid.y) / scale;
        const double rx[8] = {cs[k], ct[k], 1, 0, 0, 0, -cs[k] * x, -ct[k] * x};
        const double ry[8] = {0, 0, 0, cs[k], ct[k], 1, -cs[k] * y, -ct[k] * y};
        for (int c = 0; c < 8; ++c) {
            a[2 * k][c] = rx[c];
            a[2 * k + 1][c] = ry[c];
        }
        b[2 * k] = x;
        b[2 * k + 1] = y;
    }
    double p[8];
    if (!solve(a, b, p))
        return false;
    const double m[9] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 1};
    const double toUnit[9] = {1.0 / columns, 0, 0, 0, 1.0 / rows, 0, 0, 0, 1};
    const double toPixel[9] = {scale, 0, mid.x, 0, scale, mid.y, 0, 0, 1};
    FieldLattice L;
    multiply(toPixel, m, L.h);
    multiply(L.h, toUnit, L.h);
    if (!L.finite())
        return false;
    *out = L;
    return true;
}

LatticeVec FieldLattice::map(double s, double t) const
{
    const double w = h[6] * s + h[7] * t + h[8];
    return {(h[0] * s + h[1] * t + h[2]) / w, (h[3] * s + h[4] * t + h[5]) / w};
}

bool FieldLattice::cellCoordinates(LatticeVec p, double* s, double* t) const
{
    // Inverse by the adjugate; its scale does not matter.
    const double* a = h;
    const double i0 = a[4] * a[8] - a[5] * a[7], i1 = a[2] * a[7] - a[1] * a[8], i2 = a[1] * a[5] - a[2] * a[4];
    const double i3 = a[5] * a[6] - a[3] * a[8], i4 = a[0] * a[8] - a[2] * a[6], i5 = a[2] * a[3] - a[0] * a[5];
    const double i6 = a[3] * a[7] - a[4] * a[6], i7 = a[1] * a[6] - a[0] * a[7], i8 = a[0] * a[4] - a[1] * a[3];
    const double w = i6 * p.x + i7 * p.y + i8;
    if (!(std::fabs(w) > 1e-12))
        return false;
    *s = (i0 * p.x + i1 * p.y + i2) / w;
    *t = (i3 * p.x + i4 * p.y + i5) / w;
    return std::isfinite(*s) && std::isfinite(*t);
}

void FieldLattice::moveOrigin(double a, double b)
{
    const double shift[9] = {1, 0, a, 0, 1, b, 0, 0, 1};
    multiply(h, shift, h);
}

bool FieldLattice::finite() const
{
    for (double v : h)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool FieldLattice::fit(const std::vector<LatticeMatch>& matches)
{
    if (matches.size() < 3)
        return false;
    std::set<int> columns, rows;
    for (const LatticeMatch& m : matches) {
        columns.insert(m.i);
        rows.insert(m.j);
    }
    const Normalisation n = normalisation(matches);
    // Cells and pixels in normalised units: s' = (s - ms) / cellScale, x' = (x - mx) / pixelScale.
    const double toCell[9] = {1 / n.cellScale, 0, -n.ms / n.cellScale, 0, 1 / n.cellScale, -n.mt / n.cellScale,
                              0, 0, 1};
    const double toPixel[9] = {n.pixelScale, 0, n.mx, 0, n.pixelScale, n.my, 0, 0, 1};

    FieldLattice affineFit;
    {
        double a[3][3] = {}, bx[3] = {}, by[3] = {};
        for (const LatticeMatch& m : matches) {
            const double f[3] = {(m.i + 0.5 - n.ms) / n.cellScale, (m.j + 0.5 - n.mt) / n.cellScale, 1.0};
            accumulate(a, bx, f, (m.centre.x - n.mx) / n.pixelScale);
            for (int r = 0; r < 3; ++r)
                by[r] += f[r] * (m.centre.y - n.my) / n.pixelScale;
        }
        double a2[3][3];
        std::copy(&a[0][0], &a[0][0] + 9, &a2[0][0]);
        double px[3], py[3];
        if (!solve(a, bx, px) || !solve(a2, by, py))
            return false;
        const double m[9] = {px[0], px[1], px[2], py[0], py[1], py[2], 0, 0, 1};
        multiply(toPixel, m, affineFit.h);
        multiply(affineFit.h, toCell, affineFit.h);
    }
    *this = affineFit;
    if (columns.size() < 3 || rows.size() < 3 || matches.size() < 8)
        return finite();

    double a[8][8] = {}, b[8] = {};
    for (const LatticeMatch& m : matches) {
        const double s = (m.i + 0.5 - n.ms) / n.cellScale, t = (m.j + 0.5 - n.mt) / n.cellScale;
        const double x = (m.centre.x - n.mx) / n.pixelScale, y = (m.centre.y - n.my) / n.pixelScale;
        const double fx[8] = {s, t, 1, 0, 0, 0, -s * x, -t * x};
        const double fy[8] = {0, 0, 0, s, t, 1, -s * y, -t * y};
        accumulate(a, b, fx, x);
        accumulate(a, b, fy, y);
    }
    double p[8];
    if (!solve(a, b, p))
        return finite();
    // The scale factor w over the span of the matches (corners of their normalised box).
    double wMin = 1e300, wMax = -1e300;
    for (double s : {-1.0, 1.0})
        for (double t : {-1.0, 1.0}) {
            const double w = p[6] * s + p[7] * t + 1.0;
            wMin = std::min(wMin, w);
            wMax = std::max(wMax, w);
        }
    if (!(wMin > 0.0) || wMin < (1.0 - kMaxScaleChange) * wMax)
        return finite();
    const double m[9] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 1};
    FieldLattice projective;
    multiply(toPixel, m, projective.h);
    multiply(projective.h, toCell, projective.h);
    if (!projective.finite())
        return finite();
    *this = projective;
    return true;
}

bool FieldLattice::fitRow(const std::vector<LatticeMatch>& matches, double height)
{
    if (matches.size() < 2)
        return false;
    const Normalisation n = normalisation(matches);
    // Centres on the middle line: p(s) = (A + B s) / (1 + c s), or A + B s - c s p = p: linear in
    // A, B and c. With few centres the spacing's change along the row is not to be trusted, and
    // the row is taken as evenly spaced (c = 0).
    double A[2] = {0, 0}, B[2] = {0, 0}, c = 0.0;
    bool projective = false;
    if (matches.size() >= 6) {
        double a[5][5] = {}, b[5] = {};
        for (const LatticeMatch& m : matches) {
            const double s = (m.i + 0.5 - n.ms) / n.cellScale;
            const double x = (m.centre.x - n.mx) / n.pixelScale, y = (m.centre.y - n.my) / n.pixelScale;
            const double fx[5] = {1, 0, s, 0, -s * x};
            const double fy[5] = {0, 1, 0, s, -s * y};
            accumulate(a, b, fx, x);
            accumulate(a, b, fy, y);
        }
        double p[5];
        if (solve(a, b, p)) {
            const double w0 = 1.0 - std::fabs(p[4]), w1 = 1.0 + std::fabs(p[4]);
            if (w0 > 0.0 && w0 >= (1.0 - kMaxScaleChange) * w1) {
                A[0] = p[0];
                A[1] = p[1];
                B[0] = p[2];
                B[1] = p[3];
                c = p[4];
                projective = true;
            }
        }
    }
    if (!projective) {
        double a[2][2] = {}, bx[2] = {}, by[2] = {};
        for (const LatticeMatch& m : matches) {
            const double f[2] = {1.0, (m.i + 0.5 - n.ms) / n.cellScale};
            accumulate(a, bx, f, (m.centre.x - n.mx) / n.pixelScale);
            for (int r = 0; r < 2; ++r)
                by[r] += f[r] * (m.centre.y - n.my) / n.pixelScale;
        }
        double a2[2][2];
        std::copy(&a[0][0], &a[0][0] + 4, &a2[0][0]);
        double px[2], py[2];
        if (!solve(a, bx, px) || !solve(a2, by, py))
            return false;
        A[0] = px[0];
        A[1] = py[0];
        B[0] = px[1];
        B[1] = py[1];
        c = 0.0;
    }
    // The row's direction is that of B - c A all along it (normalised units keep directions).
    const double dx = B[0] - c * A[0], dy = B[1] - c * A[1];
    const double dl = std::sqrt(dx * dx + dy * dy);
    if (!(dl > 0.0))
        return false;
    // At the matches' middle (s' = 0) the scale is 1, so the height there is height.
    const double vx = -dy / dl * height / n.pixelScale, vy = dx / dl * height / n.pixelScale;
    // H' (s', t) = (A + B s' + V (t - 0.5)) / (1 + c s'), then back to cells and pixels.
    const double m[9] = {B[0], vx, A[0] - 0.5 * vx, B[1], vy, A[1] - 0.5 * vy, c, 0, 1};
    const double toCell[9] = {1 / n.cellScale, 0, -n.ms / n.cellScale, 0, 1, 0, 0, 0, 1};
    const double toPixel[9] = {n.pixelScale, 0, n.mx, 0, n.pixelScale, n.my, 0, 0, 1};
    FieldLattice L;
    multiply(toPixel, m, L.h);
    multiply(L.h, toCell, L.h);
    if (!L.finite())
        return false;
    *this = L;
    return true;
}

bool regionCentre(const LineRegion& r, LatticeVec* c)
{
    double sw = 0.0, sx = 0.0, sy = 0.0;
    for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
        const LineColor& s = r.segments[k];
        const double w = double(s.endX - s.startX + 1);
        if (w <= 0.0)
            continue;
        sw += w;
        sx += w * 0.5 * (double(s.startX) + double(s.endX) + 1.0);
        sy += w * (double(r.rows[k]) + 0.5);
    }
    if (!(sw > 0.0))
        return false;
    *c = {sx / sw, sy / sw};
    return true;
}

double stripCellHeight(const std::vector<const LineRegion*>& regions, LatticeVec u)
{
    const double ul = length(u);
    if (regions.empty() || !(ul > 0.0))
        return 0.0;
    const LatticeVec along = (1.0 / ul) * u;
    const LatticeVec across{-along.y, along.x};
    std::vector<double> widths, heights;
    for (const LineRegion* r : regions) {
        if (!r)
            continue;
        widths.push_back(regionExtent(*r, along));
        heights.push_back(regionExtent(*r, across));
    }
    const double gap = std::max(0.0, ul - median(widths));
    const double h = median(heights) + gap;
    return h > 0.0 ? h : 0.0;
}
