#include "vx_ChartviewLog.h"

Q_LOGGING_CATEGORY(vxChartview, "vx.chartview", QtInfoMsg)
