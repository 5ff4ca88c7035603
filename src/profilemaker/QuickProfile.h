// The quick in-memory profile of measured patches (the chart view's QA measurement): two patch
// sets built from arrays, the grey run, the first-order polynomial run or the matrix/power run,
// and the profile handed back in a malloc'ed buffer with the fit's mean and largest difference.
#pragma once

#include <cstdint>

// The caller's progress procedure (its data pointer, a value, the maximum) and abort query
// (non-zero: stop).
using QuickProgressProc = void (*)(void* data, int value, int maximum);
using QuickAbortProc = int (*)();

// profile: out buffer (null: nothing is computed, status 0, the statistics untouched); length:
// its length. name: empty takes "QuickProfile v4.icc" with matrix, else "TindrelProfile.icc".
// n patches of device RGB (0 .. 255) and reference XYZ (0 .. 100); ignore (n bools) and codes
// (3 characters a patch) may be null. unused is not read. tempFolder null: the private working
// folder. 0; -1 for a count of 0 or a missing value array; -108; kComputationBusy while a full
// computation runs (nothing computed); for grey data -1 .. -7 when "QuickProfile.icc" cannot be
// read back; else the status of the run or writer. The buffer belongs to the caller (free).
short CreateInputProfile(unsigned char** profile, unsigned long* length, const char* name, const char* copyright,
                         int n, const bool* ignore, const char* codes, const double* rgb, const double* xyz,
                         const double* unused, bool matrix, float* mean, float* max, void* progressData,
                         QuickProgressProc progress, QuickAbortProc abort, const char* tempFolder);

// A fitted six-channel camera model (PowMat's parameter vector), malloc'ed with room for count
// values; the caller frees it.
struct MultiChannelCameraProfile
{
    int32_t channels;
    int32_t count;
    uint32_t flags;
    double vector[1];  // count values
};

// The six-channel camera model of n patches: device channels 1 to 3 and 4 to 6 (0 .. 255, 3
// doubles a patch each) against reference XYZ (0 .. 100), started from a first-order polynomial
// on the first three channels and fitted in three stages (the last by CIEDE2000). differences
// (n floats, may be null) gets each fitted patch's difference; the statistics go to the four out
// pointers (each may be null). 0; -32761 for a missing array or count; -108; kComputationBusy
// while a full computation runs; the fit's status.
short CreateInputProfile(MultiChannelCameraProfile** profile, int n, const bool* ignore, const char* codes,
                         const double* first, const double* second, const double* xyz, float* differences,
                         float* max, float* mean, float* lcMean, float* bkMean, void* progressData,
                         QuickProgressProc progress, QuickAbortProc abort);

// The progress record's procedures: forward to the caller's procedures of the running call.
void CreateInputProfileProgressProc(int value, int maximum);
int CreateInputProfileAbortProc();
