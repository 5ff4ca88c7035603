/*
 * Defines the colour logging category; debug messages stay off unless filter rules enable them.
 */
#include "vx_ColorLog.h"

Q_LOGGING_CATEGORY(vxColor, "vx.color", QtInfoMsg)
