// The quick in-memory profile of measured patches (the chart view's QA measurement): two patch
// sets built from arrays, the grey run, the first-order polynomial run or the matrix/power run,
// and the profile handed back in a malloc'ed buffer with the fit's mean and largest difference.
#pragma once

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

// The progress record's procedures: forward to the caller's procedures of the running call.
void CreateInputProfileProgressProc(int value, int maximum);
int CreateInputProfileAbortProc();
