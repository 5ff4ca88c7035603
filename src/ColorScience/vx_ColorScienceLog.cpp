/*
 * Defines the colour science logging category, with debug messages off by default.
 */
#include "vx_ColorScienceLog.h"

Q_LOGGING_CATEGORY(vxColorScience, "vx.colorscience", QtInfoMsg)
