// Status codes of the polynomial model, its matrices and its colour tables. 16-bit, signed;
// 0 is success.
#pragma once

constexpr short kPolyNoErr = 0;
// A matrix file cannot be opened, read or written, is too large, or does not hold the matrix it
// announces.
constexpr short kPolyFileErr = -1;
constexpr short kPolyMemFullErr = -108;
// The singular value decomposition did not converge within 30 tests.
constexpr short kPolyNoConvergenceErr = -32759;
// A colour table for an unsupported device colour space.
constexpr short kPolyUnsupportedSpaceErr = -32765;
// An operation needs the alternative model and there is none.
constexpr short kPolyNoAltModelErr = -32762;
// A fit over an empty set; a gamut map without cells.
constexpr short kPolyEmptyErr = -32761;
// A size outside what the model or the table can hold: a colour table whose grid is missing or
// smaller than its grid points need, a model of no terms or of more than fit in a matrix.
constexpr short kPolySizeErr = -32764;
// A spectral fit without spectra.
constexpr short kPolyNoSpectraErr = -32756;
