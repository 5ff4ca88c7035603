// Operations of the job that need the background image loader, the chart loading, the camera
// names and the patch-grid and film-curve files. This build does not have
// them yet: each one says so in the debug log and reports failure (false, an empty text, a
// non-zero code), so that no caller takes a missing result for a good one.

#include "vx_Job.h"

#include <QDebug>

namespace {
void notAvailable(const char* operation)
{
    qDebug().noquote() << QStringLiteral("vx_Job::%1: not available in this build").arg(QLatin1String(operation));
}
} // namespace

void vx_Job::resetRuntime() { notAvailable("resetRuntime"); }

bool vx_Job::loadPatchGrid(int)
{
    notAvailable("loadPatchGrid");
    return false;
}

void vx_Job::resetPatchGrid() { notAvailable("resetPatchGrid"); }

void vx_Job::savePatchGrid(int) const { notAvailable("savePatchGrid"); }

bool vx_Job::hasFilmCurve(const QString&) const
{
    notAvailable("hasFilmCurve");
    return false;
}

bool vx_Job::writeFilmCurve(const qmrk_ColorCurve&, const QString&) const
{
    notAvailable("writeFilmCurve");
    return false;
}

bool vx_Job::isChartImageFileTxtForDCP() const
{
    notAvailable("isChartImageFileTxtForDCP");
    return false;
}

void vx_Job::setChartImageFilePath(const QString&) { notAvailable("setChartImageFilePath"); }

void vx_Job::setWhiteImageFilePath(const QString&) { notAvailable("setWhiteImageFilePath"); }

QString vx_Job::cameraName() const
{
    notAvailable("cameraName");
    return QString();
}

int vx_Job::loadTarget(bool)
{
    notAvailable("loadTarget");
    return -1;  // no chart model was loaded
}

void vx_Job::startChartImageLoading() { notAvailable("startChartImageLoading"); }
void vx_Job::catchChartImageProgress(double) { notAvailable("catchChartImageProgress"); }
void vx_Job::catchChartImageLoaded(bool) { notAvailable("catchChartImageLoaded"); }
void vx_Job::catchLoadChartWorkerFinished() { notAvailable("catchLoadChartWorkerFinished"); }
void vx_Job::startChartC1TifLoading() { notAvailable("startChartC1TifLoading"); }
void vx_Job::catchChartC1TifProgress(double) { notAvailable("catchChartC1TifProgress"); }
void vx_Job::catchChartC1TifLoaded(bool) { notAvailable("catchChartC1TifLoaded"); }
void vx_Job::catchLoadC1TifWorkerFinished() { notAvailable("catchLoadC1TifWorkerFinished"); }
void vx_Job::startChartWhiteLoading() { notAvailable("startChartWhiteLoading"); }
void vx_Job::catchChartWhiteProgress(double) { notAvailable("catchChartWhiteProgress"); }
void vx_Job::catchChartWhiteLoaded(bool) { notAvailable("catchChartWhiteLoaded"); }
void vx_Job::catchLoadWhiteWorkerFinished() { notAvailable("catchLoadWhiteWorkerFinished"); }
