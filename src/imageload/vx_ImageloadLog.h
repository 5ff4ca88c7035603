// The logging category of the chart image readers: "vx.imageload". Its debug lines are off unless asked for
// (QT_LOGGING_RULES="vx.imageload.debug=true", or "vx.*.debug=true" for every library); its warnings
// stand for real problems and always show. libtiff's error and warning messages come as its
// debug lines too.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(vxImageload)
