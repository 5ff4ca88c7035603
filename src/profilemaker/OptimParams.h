// The parameter record of the matrix/power camera model (PowMat): a 3 x n matrix from n device
// channels to X, Y, Z with optional offsets and per-channel and per-output shaping stages. The
// flags say which groups are free (packed into the fitted vector) and which stages apply; a group
// that is not free is not applied at all.
#pragma once

#include <cstdint>

// Flag bits of OptimParams::flags.
enum : int32_t {
    kOptMatrix = 0x1,            // the matrix (free whatever this bit says)
    kOptInOffsets = 0x2,         // in_offsets[j] added to channel j
    kOptMatrixOffsets = 0x4,     // matrix_offsets[j] added to every output sum, per channel
    kOptOutOffsets = 0x8,        // out_offsets[i] added to output i
    kOptOutOffset = 0x10,        // out_offsets[0] added to every output (ignored with 0x8)
    kOptInBias = 0x20,           // in_bias[0] for every channel
    kOptInBiasEach = 0x40,       // in_bias[j] (ignored with 0x20 or 0x80)
    kOptInCurve = 0x80,          // in_curve[0] for every channel
    kOptInCurveEach = 0x100,     // in_curve[j] (ignored with 0x20 or 0x80)
    kOptInGamma = 0x200,         // in_gamma[0] for every channel
    kOptInGammaEach = 0x400,     // in_gamma[j] (ignored with 0x200)
    kOptOutBias = 0x800,         // out_bias[0] for every output
    kOptOutBiasEach = 0x1000,    // out_bias[i] (ignored with 0x800 or 0x2000)
    kOptOutCurve = 0x2000,       // out_curve[0] for every output
    kOptOutCurveEach = 0x4000,   // out_curve[i] (ignored with 0x800 or 0x2000)
    kOptOutGamma = 0x8000,       // out_gamma[0] for every output
    kOptOutGammaEach = 0x10000,  // out_gamma[i] (ignored with 0x8000)
    kOptYRowThreeChannels = 0x20000,  // the Y row uses channels 0 to 2 only; the rest stay 0
};

// The most device channels the model takes.
constexpr int kOptMaxChannels = 9;

// Length of the parameter vector with every group free: 11 n + 10 (109 for nine channels).
constexpr int OptimParamsCapacity(int channels)
{
    return 11 * channels + 10;
}

// Owned by the caller; the model keeps a copy, pointers included. Arrays: matrix 3 x n row by
// row (X, Y, Z); matrix_offsets, in_offsets, in_bias, in_curve, in_gamma n values; out_offsets 3;
// out_bias, out_curve and out_gamma max(n, 3) (the per-output groups pack n values).
struct OptimParams
{
    int16_t n_params;  // length of the parameter vector (set by PowMat::mInit)
    int16_t channels;  // device channels, 1 to 9
    int16_t n_groups;  // groups in the vector: 3 matrix rows plus one per set flag (set by mInit)
    int32_t flags;
    double* matrix;
    double* matrix_offsets;
    double* in_offsets;
    double* out_offsets;
    double* in_bias;
    double* in_curve;
    double* in_gamma;
    double* out_bias;
    double* out_curve;
    double* out_gamma;
};
