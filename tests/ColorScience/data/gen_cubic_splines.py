#!/usr/bin/python3
"""Reference values of interpolating cubic splines from SciPy's CubicSpline.

Writes cubic_splines_scipy.txt beside this script; test_CubicSplines.cpp compares the program's
splines with it. Run with Debian's python3-scipy:  /usr/bin/python3 gen_cubic_splines.py

Ends: 'natural' (second derivative 0) and 'clamped' (first derivative 0). Values outside the knots
use the cubic of the end interval, as CubicSpline's extrapolate=True does. Tensor-product splines
are evaluated along the last axis first and then across each earlier axis in turn, which is how a
tensor spline is defined: every reduction is a one-dimensional CubicSpline.

Knots, values and evaluation points are rounded to float32 first, so that both sides start from
the same numbers; the reference itself is computed in double precision.

File format, one item per line, numbers separated by blanks:
  spline <dims> <natural 1|0> <m1> ... <md>
  <knots of axis 1> ... <knots of axis d>     (one line per axis)
  <values, row-major, m_d per line>
  points <k>
  <c1> ... <cd> <expected>                    (k lines)
"""

import os

import numpy as np
import scipy
from scipy.interpolate import CubicSpline

rng = np.random.default_rng(20261214)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def tensor_eval(axes, values, point, bc):
    v = values
    for axis in reversed(range(len(axes))):
        v = CubicSpline(axes[axis], v, axis=-1, bc_type=bc)(point[axis])
    return float(v)


def knots(n, lo, hi):
    # Irregular, strictly ascending spacing.
    steps = rng.uniform(0.3, 1.7, n - 1)
    x = np.concatenate([[0.0], np.cumsum(steps)])
    return f32(lo + (hi - lo) * x / x[-1])


def emit(out, axes, values, points, natural):
    bc = 'natural' if natural else 'clamped'
    out.append('spline %d %d %s' % (len(axes), 1 if natural else 0, ' '.join(str(len(a)) for a in axes)))
    for a in axes:
        out.append(' '.join('%.9g' % v for v in a))
    flat = values.reshape(-1, len(axes[-1]))
    for row in flat:
        out.append(' '.join('%.9g' % v for v in row))
    out.append('points %d' % len(points))
    for p in points:
        out.append(' '.join('%.9g' % c for c in p) + ' %.9g' % tensor_eval(axes, values, p, bc))


def sample_points(axes, k, margin):
    pts = []
    for _ in range(k):
        pts.append([rng.uniform(a[0] - margin * (a[-1] - a[0]), a[-1] + margin * (a[-1] - a[0])) for a in axes])
    return f32(pts)


def main():
    out = ['# SciPy %s CubicSpline reference, written by gen_cubic_splines.py' % scipy.__version__]
    for natural in (True, False):
        # One dimension: two knots, a lightness curve on 0..100 scaled to 0..1, and irregular knots
        # with wavy values, each evaluated inside and a little beyond the ends.
        cases = [
            (f32([0.0, 1.0]), f32([0.0, 1.0])),
            (f32([0.0, 0.498, 1.0]), f32([0.0, 0.5882, 1.0])),
            (knots(7, -2.0, 3.0), None),
            (knots(25, 0.0, 1.0), None),
        ]
        for x, y in cases:
            if y is None:
                y = f32(np.sin(3.0 * x) + rng.uniform(-0.2, 0.2, len(x)))
            pts = np.sort(sample_points([x], 80, 0.1), axis=0)
            pts = np.concatenate([pts, x.reshape(-1, 1)])  # the knots themselves
            emit(out, [x], y, pts, natural)
        # Two, three and four dimensions on contiguous grids.
        for shape in ((4, 5), (3, 4, 5), (3, 3, 4, 4)):
            axes = [knots(m, 0.0, 1.0) for m in shape]
            values = f32(rng.uniform(-1.0, 1.0, shape))
            emit(out, axes, values, sample_points(axes, 40, 0.05), natural)

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cubic_splines_scipy.txt')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
