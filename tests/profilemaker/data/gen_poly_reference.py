#!/usr/bin/python3
"""Reference values of the polynomial model from NumPy: pseudo-inverses (numpy.linalg.pinv) and an
order-5 least-squares fit (numpy.linalg.lstsq).

Writes poly_reference.txt beside this script; test_PolyData.cpp compares the program's
pseudo-inverse and fit with it. Run with Debian's python3-numpy:  /usr/bin/python3 gen_poly_reference.py

File format, one item per line, numbers separated by blanks (%.17g):
  pinv <name> <n>
  <n x n matrix, one row per line>     (not for normal55: D D^T with D[i][j] = float32(h / 2^32 - 0.5),
                                        h = (288 i + j) * 2654435761 mod 2^32, i < 55, j < 288)
  <n x n pseudo-inverse, one row per line>
  fit <patches> <order> <g0> <g1> <g2>
  <R G B X Y Z> per patch: device 0..255 and reference XYZ 0..100, as stored in float32
  <fitted X Y Z> per patch, on the 0..1 scale of the fit (XYZ / 100)

The fit's terms are the graded monomials of (R/255)^g0, (G/255)^g1, (B/255)^g2 up to the order:
the variables, then per degree d and per variable k the products of x_k with every degree d-1
term whose lowest variable is k or later (no constant term).
"""

import os

import numpy as np

rng = np.random.default_rng(20261214)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def graded_terms(x, order):
    """Rows of graded monomials of the rows of x (channels x patches)."""
    channels = x.shape[0]
    terms = [x[k] for k in range(channels)]
    lowest = list(range(channels))
    prev = list(range(channels))
    for _ in range(2, order + 1):
        cur = []
        for k in range(channels):
            for t in prev:
                if lowest[t] >= k:
                    terms.append(x[k] * terms[t])
                    lowest.append(k)
                    cur.append(len(terms) - 1)
        prev = cur
    return np.array(terms)


def write_matrix(out, m):
    for row in m:
        out.write(" ".join("%.15g" % v for v in row) + "\n")


def main():
    cases = []
    cases.append(("diagonal", np.diag([2.0, 4.0, 0.0])))
    cases.append(("nonsingular", np.array([[4.0, -2.0, 1.0], [3.0, 6.0, -4.0], [2.0, 1.0, 8.0]])))
    # A normal matrix with a term that no patch has (blue always 0): row and column 1 vanish.
    d = f32(rng.uniform(-1.0, 1.0, size=(4, 12)))
    d[1] = 0.0
    cases.append(("rank_deficient", d @ d.T))
    # A 55 x 55 normal matrix D D^T of 288 samples, D made by a formula the test repeats, so that
    # only the pseudo-inverse is stored.
    i, j = np.meshgrid(np.arange(55), np.arange(288), indexing="ij")
    h = ((i * 288 + j) * 2654435761) % 2**32
    d = f32(h / 2.0**32 - 0.5)
    cases.append(("normal55", d @ d.T))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "poly_reference.txt")
    with open(path, "w") as out:
        for name, m in cases:
            out.write("pinv %s %d\n" % (name, m.shape[0]))
            if name != "normal55":
                write_matrix(out, m)
            write_matrix(out, np.linalg.pinv(m))

        # An order-5 fit on 288 patches of a camera-like response: a power law through a matrix
        # with a little cross-talk.
        patches, order = 288, 5
        gamma = tuple(float(np.float32(g)) for g in (1.1, 1.0, 0.9))
        rgb = f32(np.round(rng.uniform(0.0, 255.0, size=(3, patches))))
        lin = (rgb / 255.0) ** 2.2
        m = np.array([[41.2, 35.8, 18.0], [21.3, 71.5, 7.2], [1.9, 11.9, 95.0]])
        xyz = m @ lin + 3.0 * np.sqrt(lin[0] * lin[1]) + 0.5
        xyz = f32(xyz)
        x = np.array([(rgb[k] / 255.0) ** gamma[k] for k in range(3)])
        terms = graded_terms(x, order)
        coef, *_ = np.linalg.lstsq(terms.T, (xyz / 100.0).T, rcond=None)
        fitted = terms.T @ coef
        out.write("fit %d %d %.17g %.17g %.17g\n" % ((patches, order) + gamma))
        for p in range(patches):
            out.write(" ".join("%.17g" % v for v in (*rgb[:, p], *xyz[:, p])) + "\n")
        for p in range(patches):
            out.write(" ".join("%.17g" % v for v in fitted[p]) + "\n")


if __name__ == "__main__":
    main()
