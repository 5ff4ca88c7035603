// The per-patch terms of the camera model's objective over packs of lanes: the input stages of
// the channels whose parameters moved, the matrix and output stage of the outputs that moved, the
// CIELAB f values and the colour difference to the reference, patch data in columns (one array
// per quantity, patch j at index j). Both pack widths give the same bits (Lanes.h).
#pragma once

#include "ColorScience/ColorRecords.h"
#include "OptimParams.h"

// The patches the lanes take at a time: three AVX2 packs side by side (3 x 4 lanes), which is
// also a whole number of the two SSE2 packs side by side (2 x 2 lanes).
constexpr int kPowMatLaneBlock = 12;

struct PowMatLaneJob
{
    // The bias, curve and gamma of one stage as the model applies them: k = 1/b - 2 of the
    // shaping curves' (clamped, single-precision) parameter, the gamma at least its floor.
    struct Shape
    {
        bool offset = false, bias = false, curve = false, gamma = false;
        double offsetValue = 0.0, biasK = 0.0, curveK = 0.0, gammaValue = 1.0;
    };
    int channels = 0;
    int stride = 0;                 // of the column arrays: the patch count rounded up to kPowMatLaneBlock
    const double* linear = nullptr; // channel c's device values after the transfer function, from c * stride
    double* stage = nullptr;        // channel c's input-stage values, from c * stride
    double* f = nullptr;            // output i's f values (single precision), from i * stride
    const double* refL = nullptr;   // the reference's L*, a*, b* and chroma
    const double* refA = nullptr;
    const double* refB = nullptr;
    const double* refChroma = nullptr;
    double* terms = nullptr;        // the colour difference of each patch
    LCHCol* parts = nullptr;        // with it, each patch's parts (the scalar formulas give them)
    bool stageDirty[kOptMaxChannels] = {};
    bool outputDirty[3] = {};
    Shape in[kOptMaxChannels], out[3];
    const double* matrix = nullptr;          // 3 x channels
    const double* matrixOffsets = nullptr;   // per channel, null for none
    bool outOffset = false;
    double outOffsets[3] = {};
    int formula = 2;  // 0 CIE76, 1 CIE94, 2 CIEDE2000, 3 CIEDE2000 with SL = 1
};

// Patches [first, last) of the job, both multiples of kPowMatLaneBlock. width: 2 or 4 (LaneWidth).
void PowMatLanes(const PowMatLaneJob& job, int width, int first, int last);
