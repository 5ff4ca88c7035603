#include "vx_FrameworkLog.h"

Q_LOGGING_CATEGORY(vxFramework, "vx.framework", QtInfoMsg)
