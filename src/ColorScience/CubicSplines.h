// Interpolating cubic splines on single-precision samples, in one to four dimensions.
//
// spl1init computes the second derivatives of a one-dimensional spline (the classic tridiagonal
// formulation) and spl1inter evaluates it; spline1 wraps the pair for a list of points. The
// higher forms are tensor-product splines: their init functions precompute the second
// derivatives along the last axis only, and each evaluation builds a one-dimensional spline
// across the remaining axes on the fly.
//
// End conditions: natural true gives zero second derivatives at both ends; false gives zero first
// derivatives (slope 0) at both ends. Values outside the knots are extrapolated with the cubic of
// the first or last interval.
//
// Grids come either as nested pointer arrays (y[i] a row of m2 values in two dimensions, y[i][j] a
// row of m3 values in three, ...) or contiguous in row-major order; y2 has the shape of y. The
// caller owns every array. No state: separate arrays may be worked on by several threads at once.
#pragma once

#include <vector>

struct xyPair
{
    float x;
    float y;
};

// Second derivatives y2[0..n-1] of the spline through (x[i], y[i]); x strictly ascending.
// false (y2 untouched) for fewer than two knots or when the working array cannot be allocated.
// Equal x values give non-finite second derivatives; spl1inter reports them where it meets them.
bool spl1init(const float* x, const float* y, int n, bool natural, float* y2);

// The spline's value at v into *out. false, with out not written, when the interval around v has
// two knots at the same x (a line "bad x[] input values, must be distinct!" goes to standard
// error) or when fewer than two knots are given.
bool spl1inter(const float* x, const float* y, const float* y2, int n, float v, float* out);

// The natural spline through points (each y multiplied by yScale), evaluated at v. Always a finite
// number when the scaled y values are: where the spline cannot be evaluated (two knots at one x)
// the value is the piecewise-linear interpolation of the points, and at a vertical step the mean
// of its two values. One point gives its scaled y, none gives 0.
float spline1(std::vector<xyPair> points, float yScale, float v);

// Two dimensions, axes x1 (m1 knots) and x2 (m2 knots).
bool spl2init(const float* x1, const float* x2, const float* const* y, int m1, int m2, bool natural,
              float* const* y2);
bool spl2inter(const float* x1, const float* x2, const float* const* y, const float* const* y2, int m1,
               int m2, bool natural, float c1, float c2, float* out);
bool spl2init(const float* x1, const float* x2, const float* y, int m1, int m2, bool natural, float* y2);
bool spl2inter(const float* x1, const float* x2, const float* y, const float* y2, int m1, int m2,
               bool natural, float c1, float c2, float* out);

// Three dimensions.
bool spl3init(const float* x1, const float* x2, const float* x3, const float* const* const* y, int m1,
              int m2, int m3, bool natural, float* const* const* y2);
bool spl3inter(const float* x1, const float* x2, const float* x3, const float* const* const* y,
               const float* const* const* y2, int m1, int m2, int m3, bool natural, float c1, float c2,
               float c3, float* out);
bool spl3init(const float* x1, const float* x2, const float* x3, const float* y, int m1, int m2, int m3,
              bool natural, float* y2);
bool spl3inter(const float* x1, const float* x2, const float* x3, const float* y, const float* y2, int m1,
               int m2, int m3, bool natural, float c1, float c2, float c3, float* out);

// Four dimensions.
bool spl4init(const float* x1, const float* x2, const float* x3, const float* x4,
              const float* const* const* const* y, int m1, int m2, int m3, int m4, bool natural,
              float* const* const* const* y2);
bool spl4inter(const float* x1, const float* x2, const float* x3, const float* x4,
               const float* const* const* const* y, const float* const* const* const* y2, int m1, int m2,
               int m3, int m4, bool natural, float c1, float c2, float c3, float c4, float* out);
bool spl4init(const float* x1, const float* x2, const float* x3, const float* x4, const float* y, int m1,
              int m2, int m3, int m4, bool natural, float* y2);
bool spl4inter(const float* x1, const float* x2, const float* x3, const float* x4, const float* y,
               const float* y2, int m1, int m2, int m3, int m4, bool natural, float c1, float c2, float c3,
               float c4, float* out);
