/*
 * Defines the vxCharts logging category; debug output stays off unless logging rules enable
 * "vx.charts".
 */
#include "vx_ChartsLog.h"

Q_LOGGING_CATEGORY(vxCharts, "vx.charts", QtInfoMsg)
