// Interpolating cubic splines in one to four dimensions.

#include "CubicSplines.h"
#include "vx_ColorScienceLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Spline work runs in two stages: an init call solves for second derivatives, then an inter call
// combines them with the same knots and samples into a value. With several axes, init treats the
// last axis alone, row by row; evaluation reduces each row to one number and fits fresh splines
// through those numbers, axis by axis, back to the first. The inter call therefore needs the y2 of
// a successful init and the same natural flag, or the axes get different end conditions. Failures
// travel up as false, except in spline1, which substitutes a value.
bool spl1init(const float* x, const float* y, int n, bool natural, float* y2)
{
    if (n < 2)
        return false;
    float* u = static_cast<float*>(std::malloc(sizeof(float) * size_t(n)));
    if (!u)
        return false;

    if (natural) {
        y2[0] = 0.0f;
        u[0] = 0.0f;
    } else {
        // Slope 0 at the first knot.
        const float h = x[1] - x[0];
        // With u[0], this encodes the first row of the system, y2[0] = -0.5 * y2[1] + u[0], which
        // the back substitution resolves once y2[1] is known.
        y2[0] = -0.5f;
        u[0] = (3.0f / h) * ((y[1] - y[0]) / h);
    }

    // Forward elimination: until the back substitution, y2[i] holds the factor of y2[i + 1] and
    // u[i] the constant part. With ascending x, sig lies between 0 and 1, which keeps p above 1,
    // so the division by p is sound. For knots 0, 1, 2 with values 0, 1, 0 and natural ends, sig =
    // 0.5, p = 2, y2[1] = -0.25 and u[1] = -3.
    for (int i = 1; i < n - 1; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        const float slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }

    // Left at zero, q and w make the last second derivative 0, the natural end.
    float q = 0.0f;
    float w = 0.0f;
    if (!natural) {
        // Slope 0 at the last knot.
        const float h = x[n - 1] - x[n - 2];
        q = 0.5f;
        w = (3.0f / h) * (0.0f - (y[n - 1] - y[n - 2]) / h);
    }
    y2[n - 1] = (w - q * u[n - 2]) / (q * y2[n - 2] + 1.0f);
    // Must run downwards, since each entry needs the finished one after it. In the example above
    // y2[2] = 0, so y2[1] = -0.25 * 0 - 3 = -3.
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];

    std::free(u);
    return true;
}

namespace {

// Index pair (lo, lo + 1) of the interval around v by bisection; ends extrapolate.
void findInterval(const float* x, int n, float v, int* lo, int* hi)
{
    // Needs n >= 2 to give two different indices. A v equal to an inner knot takes the interval to
    // its right, so in ascending x a repeated inner knot is stepped over; only repeats at either
    // end can yield a zero-width interval.
    int l = 0;
    int h = n - 1;
    while (h - l > 1) {
        const int mid = (h + l) / 2;
        if (v < x[mid])
            h = mid;
        else
            l = mid;
    }
    *lo = l;
    *hi = h;
}

// One-dimensional spline across the first axis through the values rowValue(i) gives for each of
// its m1 knots, evaluated at c1.
template <typename RowValue>
bool acrossFirstAxis(const float* x1, int m1, bool natural, float c1, float* out, RowValue rowValue)
{
    // Checked before the allocations, where a negative count would turn into a huge size. An axis
    // with a single knot is therefore refused.
    if (m1 < 2)
        return false;
    float* t = static_cast<float*>(std::malloc(sizeof(float) * size_t(m1)));
    float* t2 = static_cast<float*>(std::malloc(sizeof(float) * size_t(m1)));
    bool ok = t && t2;
    // Stops at the first row that fails; t is then only partly filled, and the && chain below
    // keeps it from being used.
    for (int i = 0; ok && i < m1; ++i)
        ok = rowValue(i, &t[i]);
    ok = ok && spl1init(x1, t, m1, natural, t2) && spl1inter(x1, t, t2, m1, c1, out);
    std::free(t);
    std::free(t2);
    return ok;
}

}  // namespace

bool spl1inter(const float* x, const float* y, const float* y2, int n, float v, float* out)
{
    if (n < 2)
        return false;
    int lo = 0;
    int hi = 0;
    findInterval(x, n, v, &lo, &hi);
    const float h = x[hi] - x[lo];
    if (h == 0.0f) {
        qCWarning(vxColorScience, "bad x[] input values, must be distinct!");
        return false;
    }
    // The weights a and b sum to 1 and leave the range 0 to 1 when v is outside the knots, which
    // gives the extrapolation. For the knots 0, 1, 2 with values 0, 1, 0 and y2 = 0, -3, 0, v =
    // 0.5 gives a = b = 0.5: the linear part is 0.5, the cubic part (-0.375 * -3) / 6 = 0.1875,
    // together 0.6875.
    const float b = (v - x[lo]) / h;
    const float a = (x[hi] - v) / h;
    *out = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
    return true;
}

namespace {

// The value used where the spline cannot be evaluated: the piecewise-linear interpolation of the
// knots (extended linearly beyond the ends), the mean of the two values at a vertical step.
float linearFallback(const float* x, const float* y, int n, float v)
{
    int lo = 0;
    int hi = 0;
    findInterval(x, n, v, &lo, &hi);
    const float h = x[hi] - x[lo];
    // For the points (0, 0), (1, 1), (1, 3), any v from 1 upwards lands here and gives 2.
    if (h == 0.0f)
        return 0.5f * (y[lo] + y[hi]);
    return y[lo] + (y[hi] - y[lo]) * ((v - x[lo]) / h);
}

}  // namespace

float spline1(std::vector<xyPair> points, float yScale, float v)
{
    const int n = int(points.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return points[0].y * yScale;

    // The points are used in the order given, so they must already ascend in x.
    float* x = static_cast<float*>(std::malloc(sizeof(float) * size_t(n)));
    float* y = static_cast<float*>(std::malloc(sizeof(float) * size_t(n)));
    float* y2 = static_cast<float*>(std::malloc(sizeof(float) * size_t(n)));
    float result = 0.0f;
    // If an allocation fails the result stays 0; the frees below accept null pointers.
    if (x && y && y2) {
        for (int i = 0; i < n; ++i) {
            x[i] = points[size_t(i)].x;
            y[i] = points[size_t(i)].y * yScale;
        }
        // Equal x elsewhere than around v leave non-finite second derivatives that spl1inter does
        // not see; they too fall back to the linear value.
        if (!spl1init(x, y, n, true, y2) || !spl1inter(x, y, y2, n, v, &result) || !std::isfinite(result))
            result = linearFallback(x, y, n, v);
    }
    std::free(x);
    std::free(y);
    std::free(y2);
    return result;
}

// Two dimensions.

bool spl2init(const float*, const float* x2, const float* const* y, int m1, int m2, bool natural,
              float* const* y2)
{
    // Each row along x2 is an independent spline. On failure the rows already done keep their new
    // second derivatives.
    for (int i = 0; i < m1; ++i)
        if (!spl1init(x2, y[i], m2, natural, y2[i]))
            return false;
    return true;
}

bool spl2inter(const float* x1, const float* x2, const float* const* y, const float* const* y2, int m1,
               int m2, bool natural, float c1, float c2, float* out)
{
    // Evaluates m1 rows at c2, then fits one spline through the results and reads it at c1.
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        return spl1inter(x2, y[i], y2[i], m2, c2, value);
    });
}

bool spl2init(const float*, const float* x2, const float* y, int m1, int m2, bool natural, float* y2)
{
    for (int i = 0; i < m1; ++i)
        if (!spl1init(x2, y + size_t(i) * m2, m2, natural, y2 + size_t(i) * m2))
            return false;
    return true;
}

bool spl2inter(const float* x1, const float* x2, const float* y, const float* y2, int m1, int m2,
               bool natural, float c1, float c2, float* out)
{
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        // The cast comes first so that the offset is multiplied in size_t rather than int.
        const size_t row = size_t(i) * m2;
        return spl1inter(x2, y + row, y2 + row, m2, c2, value);
    });
}

// Three dimensions.

bool spl3init(const float*, const float*, const float* x3, const float* const* const* y, int m1, int m2,
              int m3, bool natural, float* const* const* y2)
{
    for (int i = 0; i < m1; ++i)
        if (!spl2init(nullptr, x3, y[i], m2, m3, natural, y2[i]))
            return false;
    return true;
}

bool spl3inter(const float* x1, const float* x2, const float* x3, const float* const* const* y,
               const float* const* const* y2, int m1, int m2, int m3, bool natural, float c1, float c2,
               float c3, float* out)
{
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        return spl2inter(x2, x3, y[i], y2[i], m2, m3, natural, c2, c3, value);
    });
}

bool spl3init(const float*, const float*, const float* x3, const float* y, int m1, int m2, int m3,
              bool natural, float* y2)
{
    // Only the last axis is fitted, so the contiguous grid can be seen as m1 * m2 rows of m3
    // values: row (i, j) starts at (i * m2 + j) * m3.
    return spl2init(nullptr, x3, y, m1 * m2, m3, natural, y2);
}

bool spl3inter(const float* x1, const float* x2, const float* x3, const float* y, const float* y2, int m1,
               int m2, int m3, bool natural, float c1, float c2, float c3, float* out)
{
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        const size_t grid = size_t(i) * m2 * m3;
        return spl2inter(x2, x3, y + grid, y2 + grid, m2, m3, natural, c2, c3, value);
    });
}

// Four dimensions.

bool spl4init(const float*, const float* x2, const float* x3, const float* x4,
              const float* const* const* const* y, int m1, int m2, int m3, int m4, bool natural,
              float* const* const* const* y2)
{
    for (int i = 0; i < m1; ++i)
        if (!spl3init(x2, x3, x4, y[i], m2, m3, m4, natural, y2[i]))
            return false;
    return true;
}

bool spl4inter(const float* x1, const float* x2, const float* x3, const float* x4,
               const float* const* const* const* y, const float* const* const* const* y2, int m1, int m2,
               int m3, int m4, bool natural, float c1, float c2, float c3, float c4, float* out)
{
    // Each level builds its own splines, so the cost grows quickly: with 5 knots on every axis one
    // value takes 125 row evaluations along x4 and 1 + 5 + 25 = 31 fitted splines, each with its
    // own working arrays.
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        return spl3inter(x2, x3, x4, y[i], y2[i], m2, m3, m4, natural, c2, c3, c4, value);
    });
}

bool spl4init(const float*, const float*, const float*, const float* x4, const float* y, int m1, int m2,
              int m3, int m4, bool natural, float* y2)
{
    return spl2init(nullptr, x4, y, m1 * m2 * m3, m4, natural, y2);
}

bool spl4inter(const float* x1, const float* x2, const float* x3, const float* x4, const float* y,
               const float* y2, int m1, int m2, int m3, int m4, bool natural, float c1, float c2, float c3,
               float c4, float* out)
{
    return acrossFirstAxis(x1, m1, natural, c1, out, [&](int i, float* value) {
        // Start of the i-th three-dimensional block; y and y2 share the layout, so one offset
        // serves both.
        const size_t grid = size_t(i) * m2 * m3 * m4;
        return spl3inter(x2, x3, x4, y + grid, y2 + grid, m2, m3, m4, natural, c2, c3, c4, value);
    });
}
