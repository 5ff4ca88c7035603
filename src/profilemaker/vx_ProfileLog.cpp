/*
 * Defines the vx.profile logging category, which by default drops debug messages.
 */
#include "vx_ProfileLog.h"

Q_LOGGING_CATEGORY(vxProfile, "vx.profile", QtInfoMsg)
