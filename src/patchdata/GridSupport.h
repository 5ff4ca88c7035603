// Helpers shared by the grid operations on patch sets (smoothing, chroma-plus patches,
// linearization curves, extrapolation): the black-level cubes of a set, checked before any
// operation relies on them, and the refresh of a set's colorimetry after its spectra changed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CollectData.h"

namespace gridsupport {

// One black level of a grid set: n points per axis from record `start`, the three channel
// strides (records between neighbours along the first, second and third channel).
struct Cube
{
    int32_t start;
    int n;
    int32_t stride[3];
    float black;

    int32_t at(int i, int j, int k) const { return start + i * stride[0] + j * stride[1] + k * stride[2]; }
};

// Builds the set's black-level table (CollectData::mGetKLevels) and its cubes. Every level must
// be a complete cube of at least two points per axis inside the set, its strides a permutation
// of 1, n and n * n (with cSlowest exactly n * n, n, 1): else -32756. `check`, when given, looks
// at the cubes before anything else changes and returns 0 or the status to refuse with. On any
// refusal the set is left byte for byte as it was (the table and the records' grid information
// included).
short prepareCubes(CollectData* set, std::vector<Cube>& cubes, bool cSlowest = false,
                   const std::function<short(const std::vector<Cube>&)>& check = nullptr);

// The channel values along a cube's first line of an axis, and the interpolation weights of its
// inner points: w_k = (x_(k+1) - x_k) / (x_(k+1) - x_(k-1)) for the neighbour below (1 - w_k
// for the one above). -32756 when the values do not increase strictly.
short axisWeights(const CollectData* set, const Cube& cube, int axis, std::vector<float>& weights);

// XYZ and Lab of every record from its spectrum: under the illuminant when its end wavelength is
// above 0, else under D50 (spectra at 5 or 10 nm only); the colour space that held the
// colorimetry becomes "XYZ ". -32765 when a spectrum cannot be converted (the records before it
// are converted, the colour spaces unchanged).
short refreshFromSpectra(CollectData* set, const SPECTRUM& illuminant);

}  // namespace gridsupport
