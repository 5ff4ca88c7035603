/*
 * Turns on "vx.platform" messages from info level up by default.
 */
#include "vx_PlatformLog.h"

Q_LOGGING_CATEGORY(vxPlatform, "vx.platform", QtInfoMsg)
