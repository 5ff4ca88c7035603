// The logging category of the QML controller and the start-up: "vx.controller". Its debug lines are off unless asked for
// (QT_LOGGING_RULES="vx.controller.debug=true", or "vx.*.debug=true" for every library); its warnings
// stand for real problems and always show.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(vxController)
