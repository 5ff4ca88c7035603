// The whole program on a chart, driven as a user would drive it: the start-up with the given
// command line, the introduction left by its link, the job overview acting on the switches (the
// chart image loads into the job and the grid is placed), START PROFILING pressed on the chart
// page, and the result dialog of the computation awaited. One driver for the end-to-end test and
// for ./run.sh --sample.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include "vx_wait.h"

class QQuickWindow;

struct vx_EndToEnd
{
    // The program's arguments after its name, e.g. -jobName J -chartImage chart.tif -outputName T.
    QStringList arguments;
    int timeoutMs = kVxChildMs;
    // Shots of the job's further targets (a job of several), dropped in turn as the job overview
    // asks for the next target's; the command line's -chartImage is the first target's.
    QStringList moreShots;
    // Called at each page the run passes, before the driver acts on it, with the main window:
    // "intro" (the welcome page), "nextShot" (the job overview asking for a further target's
    // shot, the shots before it loaded and their grids placed: before each of moreShots is
    // dropped), "shotDropped" (one of moreShots just dropped, its load under way), "grid" (the
    // chart's grid placed, START PROFILING offered),
    // "runSettings" (the run's expert settings, when the job offers them), "progress" (the
    // computation under way), "result" (its result dialog) and "alert" (an alert that ends the
    // run, before it ends). The driver waits meanwhile; the
    // screenshots of the manual are taken here. Optional.
    std::function<void(const QString& page, QQuickWindow* window)> onPage;
    // Called at the question whether to replace a profile or job of an earlier run (the dialog's
    // object name, "alertProfileExists" or "alertJobExists") in place of the driver's OVERWRITE:
    // the observer answers it (or the run times out). Optional.
    std::function<void(const QString& dialog, QQuickWindow* window)> onQuestion;
    // Called after a completed run in place of quitting, with the result dialog still open; the
    // program quits when it returns. Optional.
    std::function<void(QQuickWindow* window)> afterResult;
    // Until it returns true, the driver does not look at the window: a loaded machine shows the
    // window that late while the program goes on (without the introduction, the job overview acts
    // on the switches and moves on to the chart). Optional.
    std::function<bool()> firstLookWhen;

    // The outcome.
    int exitCode = -1;
    QStringList steps;       // the steps done, in order
    QString failure;         // why the run did not complete; empty when it did
    QString resultTitle;     // the result dialog's title and message
    QString resultMessage;
    QString profilePath;     // the profile the computation wrote
    double reportedMean = -1; // the computation's own mean colour difference of the chart
    // The mean colour difference of the chart that the quality view shows (as the report prints
    // it), where afterResult is vx_toQualityView; -1 where the view did not come.
    double shownMean = -1;

    bool ok() const { return failure.isEmpty(); }
};

// An afterResult: OK on the result, and the quality view awaited, whose mean it keeps in
// run.shownMean; it fails the run where the view does not come.
void vx_toQualityView(vx_EndToEnd& run, QQuickWindow* window);

// The arguments of the run ./run.sh --sample makes: the job "Sample" that a first start installs,
// the sample's shot from the shipped templates as its chart image, the profile named "Sample".
// Needs an application object (any) for the shipped folder's place.
QStringList vx_sampleRunArguments();

// Runs the program in this process, under the display the environment names; it makes its own
// application object, so none may exist. The program quits when the run completes, fails or
// times out.
void vx_runEndToEnd(vx_EndToEnd& run);
