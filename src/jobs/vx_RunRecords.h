// The expert options a profiling run takes from its job.
#pragma once

#include "patchdata/LightnessCorrection.h"
#include "profilemaker/ProfileDataRecords.h"

class vx_JobIF;

// Illuminant, observer, grey weight and exposure offset from the job's expert settings; the
// method is the Capture One profile type for raw shots that make a Capture One film curve or for
// Capture One TIFFs, the camera profile type for other raw shots, else the ICC profile type.
EXPERT_SETTINGS expertSettingsForRun(vx_JobIF& job);

// Where the reference of a profile of the job's raw shots, of the profile type method, has its
// lightness lifted (referenceLiftOf); spectral: the chart's reference holds spectra.
ReferenceLift referenceLiftForRun(vx_JobIF& job, int method, bool spectral);
