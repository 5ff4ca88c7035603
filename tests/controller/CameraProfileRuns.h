// The whole program (EndToEnd.h) on shots of the simulated camera (SimulatedCamera.h): the jobs and
// their shots written as a user would bring them (a text chart of camera values, raw DNG files of
// one shot or of the two shots of a dual-light job), and a run driven through to the quality view.
// Shared by the end-to-end suites of camera profiles.
#pragma once

#include "EndToEnd.h"
#include "SampleChart.h"
#include "SimulatedCamera.h"
#include "qmrk_Color/DcpProfile.h"
#include "vx_Application.h"
#include "vx_ReportRecord.h"

#include <QString>

#include <functional>
#include <vector>

class CppImageWidget;
class QQuickWindow;

namespace camruns {

// An application object for the program's folders, gone before the program runs.
struct CameraProfilePaths
{
    char name[6] = "vexa5";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    vx_Application app{argc, argv};
};

// A template of the simulated camera's chart: its shot's camera is the identity.
vx_SampleChart simulatedChart(const QString& name);

// The template sample with the chart's reference as spectra on 380 .. 730 nm (in the layout of
// the template's own reference file), or as the Lab colours given, and the job of the given name
// made from it.
bool installSpectralJob(const simcam::Chart& chart, const vx_SampleChart& sample, const QString& job,
                        const std::vector<cmsCIELab>* lab = nullptr);

// The template "Spectral Sim" (the chart's reference as spectra), the job of the given name and
// the text chart of the shot's camera values, in folder.
bool writeJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const QString& job, const QString& folder);

// The template "Spectral Sim Raw" of a shot of the simulated camera: the layout of the program's
// sample shots, turned by 2 degrees, each patch carrying the camera's raw values of the chart's
// patch (its picture holds them linear; a value above the raw white level is held there).
vx_SampleChart rawSample(const simcam::Shot& shot);

// The shot of a sample written into the templates folder given, read back, as the mosaic of a
// 14-bit raw DNG at path that records the simulated shot's neutral as shot.
bool writeRawShot(const QString& templates, const vx_SampleChart& sample, const simcam::Shot& shot,
                  const QString& path);

// The template "Spectral Sim Raw" and the job of the given name, with the shot of the simulated
// camera as a raw DNG (an RGGB mosaic, rawSample) in folder. The reference holds the Lab colours
// given, when given. The shot is <shotName>.dng, <job>.dng without a name.
bool writeRawJobAndShot(const simcam::Chart& chart, const simcam::Shot& shot, const QString& job, const QString& folder,
                        const std::vector<cmsCIELab>* lab = nullptr, const QString& shotName = QString());

// The two shots of a dual-light job (D65 + Std. Illuminant A): [0] under D65 (the first target's),
// [1] under A (the second's), each as the raw file holds it; clipped names a shot of interest.
struct DualShots
{
    simcam::Shot shots[2];
    int clipped;
};

// Writes the dual-light job of that name with its two raw shots in folder ("<job>.dng" under D65,
// "<job> A.dng" under A).
bool writeDualJob(const simcam::Chart& chart, const DualShots& d, const QString& job, const QString& folder);

// Answers the result with OK, as its user does, and waits for the quality view (with its figures
// unless the shot has none).
void okIntoQualityView(QQuickWindow* window, CppImageWidget*& item, bool withFigures = true);

// Runs the program on job with its shot chartFile in folder, the run's expert settings made by
// settings on the pages that show them, through to the quality view: keeps the view's record (a
// picture of each quality view when VX_QUALITY_VIEW_SHOTS names a folder), the exposure its top bar
// shows beside the figure (when exposure is given) and the camera profile the run wrote, read back.
// The settings are made on the grid page and the run's settings page, or on the page onlyOn names.
void runToQualityView(vx_EndToEnd& run, const QString& job, const QString& chartFile, const QString& folder,
                      const std::function<void()>& settings, vx_ReportRecord& record, qmrk_DcpData& dcp,
                      QString* exposure = nullptr, const QString& onlyOn = QString());

} // namespace camruns
