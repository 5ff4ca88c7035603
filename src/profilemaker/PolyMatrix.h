// Dense matrices and vectors of doubles for the polynomial model: allocation, the few products it
// needs, and the pseudo-inverse by singular value decomposition (PolyData::mGetInverseMatrix).
//
// Every MATRIX carries one spare row and one spare column, and every VECTOR one spare element,
// beyond the sizes in use; operations use only the current `rows` and `cols`, which a holder may
// lower to use part of a larger allocation. Records are made with the C allocator and released
// with the matching dispose function. Statuses are 16-bit: 0 success, -108 out of memory.
#pragma once

#include <cstdint>

struct MATRIX
{
    uint16_t rows;  // rows in use
    uint16_t cols;  // columns in use
    double** data;  // rows + 1 row pointers, each row cols + 1 doubles; element (i, j) is data[i][j]
};

struct VECTOR
{
    int16_t count;  // elements in use
    double* data;   // count + 1 doubles
};

// A matrix of rows x cols (contents not initialised). Status 0, or -108: no record (null is
// returned), no row-pointer array (the record comes back with 0 x 0), or a row that could not be
// had (its pointer stays null, the other rows are still made). A negative size counts as 0.
MATRIX* MatrixAllocate(short rows, short cols, short* status);
// Null is ignored. Frees every row (the spare one included), the row pointers and the record.
void MatrixDispose(MATRIX* m);

// result[i][j] = sum over k < aColumns of a[i][k] * b[k][j], for i < resultRows, j < bColumns,
// summed in k order. result must be neither a nor b. Sizes are the caller's business.
void MulMatrix(MATRIX* a, short aColumns, MATRIX* b, short bColumns, MATRIX* result, short resultRows);
// dst[j][i] = src[i][j] over src's rows x cols; dst's sizes are not changed.
void TransposeMatrix(MATRIX* dst, MATRIX* src);
// src's rows x cols into dst; dst's sizes are not changed.
void CopyMatrix(MATRIX* src, MATRIX* dst);
// 1 on the diagonal, 0 elsewhere, over the matrix's rows x cols.
void IdentityMatrix(MATRIX* m);
// values[i] = 1 / values[i] for i < n where values[i] is not 0; zeros stay 0.
void InvertWMatrix1(double* values, short n);

// Replaces the n x n matrix a by its Moore-Penrose pseudo-inverse through the singular value
// decomposition a = U diag(w) V^T (Golub-Reinsch). Near-singular systems are inverted as they
// are; singular values within rounding of 0 (at most n ulps of the largest) are dropped, so that
// exactly singular directions give 0. w and e need n doubles, v and scratch n x n.
// 0, or -32759 when a singular value does not converge within 30 tests (a non-finite element
// gives that at once); a is then undefined.
short PseudoInverse(double** a, int n, double* w, double* e, double** v, double** scratch);
