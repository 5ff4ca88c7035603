// The process-wide owner of the profiling thread as the chart view sees it: the four signals of a
// run, the fit statistics of the run that ended, and the abort request. The signals are emitted
// on the GUI thread.
#pragma once

#include <QObject>
#include <QString>

#include "ColorScience/DeltaE_Report.h"

class vx_ProfilingThreadMgrIF : public QObject
{
    Q_OBJECT

public:
    virtual bool threadIsRunning() const = 0;
    // Asks a running computation to stop; nothing while idle.
    virtual void threadAbort() = 0;
    // The fit statistics of the last run's profile against its chart, read when its done signal
    // arrives; all zero when the manager keeps none.
    virtual DeltaE_Report lastRunReport() const { return DeltaE_Report{}; }

    // The one manager, made on first use (from the GUI thread).
    static vx_ProfilingThreadMgrIF* instance();
    static void destroyInstance();

signals:
    void signalProfileCreationAborted();
    // notRecorded: the profile is in place, but the disk reported an error while recording it.
    void signalProfileCreationDone(const QString& profilePath, bool notRecorded = false);
    // reason: why the profile could not be saved, in words, when that was the error.
    void signalProfileCreationError(int code, const QString& reason = QString());
    void signalProfileCreationProgress(double fraction);

protected:
    vx_ProfilingThreadMgrIF() = default;
};
