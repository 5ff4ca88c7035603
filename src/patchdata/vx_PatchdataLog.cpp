#include "vx_PatchdataLog.h"

Q_LOGGING_CATEGORY(vxPatchdata, "vx.patchdata", QtInfoMsg)
