#include "PolyMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "PolyStatus.h"

MATRIX* MatrixAllocate(short rows, short cols, short* status)
{
    *status = kPolyNoErr;
    const int nRows = std::max<int>(rows, 0);
    const int nCols = std::max<int>(cols, 0);
    MATRIX* m = static_cast<MATRIX*>(std::malloc(sizeof(MATRIX)));
    if (!m) {
        *status = kPolyMemFullErr;
        return nullptr;
    }
    m->data = static_cast<double**>(std::calloc(size_t(nRows) + 1, sizeof(double*)));
    if (!m->data) {
        m->rows = m->cols = 0;
        *status = kPolyMemFullErr;
        return m;
    }
    for (int i = 0; i <= nRows; ++i) {
        m->data[i] = static_cast<double*>(std::malloc((size_t(nCols) + 1) * sizeof(double)));
        if (!m->data[i]) *status = kPolyMemFullErr;
    }
    m->rows = uint16_t(nRows);
    m->cols = uint16_t(nCols);
    return m;
}

void MatrixDispose(MATRIX* m)
{
    if (!m) return;
    if (m->data) {
        for (int i = 0; i <= m->rows; ++i) {
            std::free(m->data[i]);
            m->data[i] = nullptr;
        }
        std::free(m->data);
    }
    std::free(m);
}

void MulMatrix(MATRIX* a, short aColumns, MATRIX* b, short bColumns, MATRIX* result, short resultRows)
{
    for (int i = 0; i < resultRows; ++i) {
        const double* ai = a->data[i];
        double* ri = result->data[i];
        for (int j = 0; j < bColumns; ++j) {
            double sum = 0.0;
            for (int k = 0; k < aColumns; ++k) sum += ai[k] * b->data[k][j];
            ri[j] = sum;
        }
    }
}

void TransposeMatrix(MATRIX* dst, MATRIX* src)
{
    for (int i = 0; i < src->rows; ++i)
        for (int j = 0; j < src->cols; ++j) dst->data[j][i] = src->data[i][j];
}

void CopyMatrix(MATRIX* src, MATRIX* dst)
{
    for (int i = 0; i < src->rows; ++i)
        std::copy(src->data[i], src->data[i] + src->cols, dst->data[i]);
}

void IdentityMatrix(MATRIX* m)
{
    for (int i = 0; i < m->rows; ++i)
        for (int j = 0; j < m->cols; ++j) m->data[i][j] = i == j ? 1.0 : 0.0;
}

void InvertWMatrix1(double* values, short n)
{
    for (int i = 0; i < n; ++i)
        if (values[i] != 0.0) values[i] = 1.0 / values[i];
}

namespace {

// sqrt(p^2 + q^2) without overflow or harmful underflow: |p| sqrt(1 + (q/p)^2), p the larger.
double hypotenuse(double p, double q)
{
    const double ap = std::fabs(p), aq = std::fabs(q);
    if (ap > aq) return ap * std::sqrt(1.0 + (aq / ap) * (aq / ap));
    if (aq == 0.0) return 0.0;
    return aq * std::sqrt(1.0 + (ap / aq) * (ap / aq));
}

double withSignOf(double magnitude, double sign)
{
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Applies the plane rotation (c, s) to columns i and j of the first n rows of m.
void rotateColumns(double** m, int n, int i, int j, double c, double s)
{
    for (int r = 0; r < n; ++r) {
        const double x = m[r][i], y = m[r][j];
        m[r][i] = x * c + y * s;
        m[r][j] = y * c - x * s;
    }
}

// Golub-Reinsch decomposition of the n x n matrix a: a becomes U, w the singular values, v the
// right singular vectors (not transposed). e holds the superdiagonal while it works.
short decompose(double** a, int n, double* w, double* e, double** v)
{
    double g = 0.0, scale = 0.0, norm = 0.0;
    int l = 0;

    // Householder reduction to bidiagonal form: a column reflection, then a row reflection, per
    // index; each scaled by the sum of magnitudes it works on.
    for (int i = 0; i < n; ++i) {
        l = i + 1;
        e[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        for (int k = i; k < n; ++k) scale += std::fabs(a[k][i]);
        if (scale != 0.0) {
            for (int k = i; k < n; ++k) {
                a[k][i] /= scale;
                s += a[k][i] * a[k][i];
            }
            const double f = a[i][i];
            g = -withSignOf(std::sqrt(s), f);
            const double h = f * g - s;
            a[i][i] = f - g;
            for (int j = l; j < n; ++j) {
                double sum = 0.0;
                for (int k = i; k < n; ++k) sum += a[k][i] * a[k][j];
                const double factor = sum / h;
                for (int k = i; k < n; ++k) a[k][j] += factor * a[k][i];
            }
            for (int k = i; k < n; ++k) a[k][i] *= scale;
        }
        w[i] = scale * g;

        g = scale = s = 0.0;
        if (i != n - 1) {
            for (int k = l; k < n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const double f = a[i][l];
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k < n; ++k) e[k] = a[i][k] / h;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k) sum += a[j][k] * a[i][k];
                    for (int k = l; k < n; ++k) a[j][k] += sum * e[k];
                }
                for (int k = l; k < n; ++k) a[i][k] *= scale;
            }
        }
        norm = std::max(norm, std::fabs(w[i]) + std::fabs(e[i]));
    }

    // The right-hand transformations, accumulated into v from the last index back.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Two divisions in this order keep tiny elements from underflowing.
                for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k) sum += a[i][k] * v[k][j];
                    for (int k = l; k < n; ++k) v[k][j] += sum * v[k][i];
                }
            }
            for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = e[i];
        l = i;
    }

    // The left-hand transformations, accumulated into a itself, which becomes U.
    for (int i = n - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j < n; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double sum = 0.0;
                for (int k = l; k < n; ++k) sum += a[k][i] * a[k][j];
                const double f = (sum / a[i][i]) * g;
                for (int k = i; k < n; ++k) a[k][j] += f * a[k][i];
            }
            for (int j = i; j < n; ++j) a[j][i] *= g;
        } else {
            for (int j = i; j < n; ++j) a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation of the bidiagonal form by implicit-shift QR sweeps, one singular value at
    // a time from the last. An element is negligible when adding it to the norm estimate does
    // not change the estimate.
    for (int k = n - 1; k >= 0; --k) {
        for (int test = 1;; ++test) {
            int split = k;
            bool cancel = true;
            for (; split >= 0; --split) {
                // e[0] is always 0; testing the index as well keeps a NaN norm from running past it.
                if (split == 0 || std::fabs(e[split]) + norm == norm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[split - 1]) + norm == norm) break;
            }
            if (cancel) {
                // w[split - 1] is negligible: rotate the superdiagonal element e[split] away.
                const int prev = split - 1;
                double c = 0.0, s = 1.0;
                for (int i = split; i <= k; ++i) {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (std::fabs(f) + norm == norm) break;
                    const double gi = w[i];
                    double h = hypotenuse(f, gi);
                    w[i] = h;
                    h = 1.0 / h;
                    c = gi * h;
                    s = -f * h;
                    rotateColumns(a, n, prev, i, c, s);
                }
            }
            const double z = w[k];
            if (split == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (test == 30) return kPolyNoConvergenceErr;

            // Shift from the bottom 2 x 2 minor, then one QR sweep by Givens rotations.
            double x = w[split];
            const int prev = k - 1;
            double y = w[prev];
            double gg = e[prev];
            double h = e[k];
            double f = ((y - z) * (y + z) + (gg - h) * (gg + h)) / (2.0 * h * y);
            gg = hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(gg, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            for (int j = split; j <= prev; ++j) {
                const int i = j + 1;
                gg = e[i];
                y = w[i];
                h = s * gg;
                gg = c * gg;
                double zz = hypotenuse(f, h);
                e[j] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + gg * s;
                gg = gg * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, n, j, i, c, s);
                zz = hypotenuse(f, h);
                w[j] = zz;
                if (zz != 0.0) {
                    zz = 1.0 / zz;
                    c = f * zz;
                    s = h * zz;
                }
                f = c * gg + s * y;
                x = c * y - s * gg;
                rotateColumns(a, n, j, i, c, s);
            }
            e[split] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
    return kPolyNoErr;
}

} // namespace

short PseudoInverse(double** a, int n, double* w, double* e, double** v, double** scratch)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(a[i][j])) return kPolyNoConvergenceErr;
    const short status = decompose(a, n, w, e, v);
    if (status != kPolyNoErr) return status;
    // A singular value within rounding of zero (n ulps of the largest) marks a direction the
    // matrix does not have: a term no patch excites gives about 1e-17 here, and inverting that
    // would throw 1e16 into the result. Such values count as exactly 0 and are dropped.
    const double cutoff = *std::max_element(w, w + n) * n * std::numeric_limits<double>::epsilon();
    for (int i = 0; i < n; ++i)
        if (w[i] <= cutoff) w[i] = 0.0;
    InvertWMatrix1(w, short(n));
    // scratch = V diag(1/w); then a = scratch U^T, U being what decompose left in a.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) scratch[i][k] = v[i][k] * w[k];
    for (int i = 0; i < n; ++i) {
        // Row i of the result needs all of U, so it goes to v (no longer needed) first.
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += scratch[i][k] * a[j][k];
            v[i][j] = sum;
        }
    }
    for (int i = 0; i < n; ++i) std::copy(v[i], v[i] + n, a[i]);
    return kPolyNoErr;
}
