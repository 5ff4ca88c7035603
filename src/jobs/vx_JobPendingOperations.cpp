// Operations of the job that need the profiling run. This build does not have them yet: each one
// says so in the debug log and reports failure (a non-zero code), so that no caller takes a
// missing result for a good one.

#include "vx_Job.h"

#include <QDebug>

namespace {
void notAvailable(const char* operation)
{
    qDebug().noquote() << QStringLiteral("vx_Job::%1: not available in this build").arg(QLatin1String(operation));
}
} // namespace

int vx_Job::prepare(QString& profileFileName, bool, int, csContext::Illuminant, const QString&, EXPERT_SETTINGS*,
                    bool, const qmrk_BezierLut*, const qmrk_Spline1*, double, double, int)
{
    notAvailable("prepare");
    profileFileName.clear();
    return 1;  // the measurement files were not written
}
