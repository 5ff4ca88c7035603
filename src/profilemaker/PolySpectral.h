// The spectral variant of the polynomial model (PolyData members in PolySpectral.cpp): a fit of
// reflectance spectra (percent / 100, one row per band) over the device terms, its evaluation for
// single colours, and colour tables filled through it.
//
// mComputePolySpectral: the bands come from the first reference patch; the spectral side is
// expanded in graded order (the smallest order whose term count reaches the model's) and cut to
// the model's term count. It refuses before allocating: a set without spectra (-32756), an empty
// set (-32761), sets of differing counts (-32767), more bands than terms or a patch on another
// wavelength grid than the first (-32765). The fit's report compares each reference spectrum's
// Lab with the fitted spectrum's (D50, 2 degree).
//
// mRGB2Spectral: colours on 0 .. 255; each spectrum gets the grid of spectra[0] and, for the
// bands the model holds, the fitted percentages limited to 0 .. 200. mMulti2Spectral: the same
// for `channels` values per colour (at most the seven of an MCCol, else -32764).
//
// Tables ("RGB " only, else -32765): the grid rule of the colour tables (g points per axis at
// i * 256 / (g - 1), entering the model as value / 256). mComputeSpectralCLUT stores the bands of
// the template spectrum per point as reflectance * 65535 (percent / 100, limited to 0 .. 1),
// truncated; mComputeCLUTSpectral stores Lab (version 2 lut16 encoding) of the spectrum against
// the white of a perfect reflector on the same wavelengths (D50, 2 degree), with the grey blend
// when the model has grey tables. A grid that is missing or too small gives -32764
// and nothing is written.
#pragma once

#include "PolyData.h"

// The device and reference sets of a fit hold different numbers of patches.
constexpr short kPolyCountMismatchErr = -32767;
