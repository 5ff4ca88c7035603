// The driver of one full profile computation and the matrix/tone-curve writer of a first-order
// polynomial model.
#pragma once

#include "ProfileDataRecords.h"

// Reads the request's device (".pix", always taken as RGB) and reference (".cie") files, chooses
// the grey run (greyscale device data), the polynomial run (type 3 with 140 patches or more) or
// the matrix/power run, and sees the profile written. Holds the process-wide computation lock
// for the whole call, so a second full run waits. 0, a reader status, -108, or the status of the
// run or writer that failed; no profile is written then and an older one stays unchanged.
short CreateScanProfile(SCAN_PROFILE* request);

// The matrix/tone-curve profile of a first-order polynomial run: tone curves of the three gammas
// (entries round(gamma x 1000)), the primaries of `colorant` as its colorant tags and, transposed,
// as the rows of the version 4 lutAtoB matrix. With buffer and length: a version 4 profile in a
// new malloc'ed buffer of its exact length (the caller frees it). Without: a version 2 XYZ
// matrix/TRC file at path. 0, -108, or the writer's status.
short CreateICC_ScanProfile_Basic(PROF_STRUCTURE& profile, const char* path, uint32_t creator,
                                  PROF_CREATION_FLAGS* creation, const float* gamma, unsigned char** buffer,
                                  unsigned long* length);
