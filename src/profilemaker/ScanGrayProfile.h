// The grey profile run: one tone curve from device value to lightness, fitted on the grey-balance
// patches (or the near-neutral ones), written as a greyscale ICC input profile ('GRAY', Lab,
// 256-entry curve) or as a greyscale DNG camera profile.
#pragma once

#include <cstdint>

#include "ProfileDataRecords.h"

struct CollectData;

// A greyscale DNG camera profile needs the camera's name: none was given.
constexpr short kGrayNoCameraName = -32749;
// A DNG profile file cannot be created, or not written whole.
constexpr short kGrayDcpOpenErr = 1001;
constexpr short kGrayDcpWriteErr = 1002;

// device and reference are read (and prepared in place); they stay the caller's. flags null: the
// grey defaults. The fit statistics go to report (mean, max, std_dev, gb_mean, gb_max). The
// profile is written beside its path and renamed over it: a failure leaves no new file and an
// older profile unchanged. 0, -108, a preparation or fit status, kGrayNoCameraName, 1001, 1002,
// or the status of the ICC writer. clipped, where given, holds the records the shot clipped, which
// the sets no longer hold: a white among them is still the chart's (LinData).
short CreateScanGrayProfile(CollectData* device, CollectData* reference, DATA_FLAGS* flags, PROF_STRUCTURE& profile,
                            uint32_t creator, const char* copyright, const char* path, const char* cameraName,
                            bool dcp, DeltaE_Report* report, const CollectData* clipped = nullptr);
