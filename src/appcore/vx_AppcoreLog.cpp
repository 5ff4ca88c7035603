/*
 * Defines the vxAppcore logging category, whose debug lines stay off by default.
 */
#include "vx_AppcoreLog.h"

Q_LOGGING_CATEGORY(vxAppcore, "vx.appcore", QtInfoMsg)
