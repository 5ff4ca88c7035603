#include "vx_JobsLog.h"

Q_LOGGING_CATEGORY(vxJobs, "vx.jobs", QtInfoMsg)
