/*
 * Defines the controller's logging category, enabled from info level upwards.
 */
#include "vx_ControllerLog.h"

Q_LOGGING_CATEGORY(vxController, "vx.controller", QtInfoMsg)
