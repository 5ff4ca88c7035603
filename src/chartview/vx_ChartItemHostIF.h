// What the chart item and the loupe ask of the controller that hosts them: the job list it binds
// jobs from, the alerts, a profiling run's progress and result, the drop cycle's target steps,
// the profile naming, the colour picker and its loupe, and where the patch read-outs of its
// overlay go. The controller implements it and installs it before the QML scene is made; the
// chart view thereby needs nothing of the controller's own code.
//
// GUI thread only. Without an installed host the chart item binds no job and its calls into the
// controller do nothing.
#pragma once

#include <QString>

class CppImageWidget;
class CppZoomedArea;
class vx_ImagePatchGridWidget;
class vx_JobListIF;

class vx_ChartItemHostIF
{
public:
    virtual ~vx_ChartItemHostIF() = default;

    // The host the chart items use from now on (null: none). Not owned.
    static void install(vx_ChartItemHostIF* host);
    static vx_ChartItemHostIF* instance();

    // The job list to bind jobs from; null before it exists.
    virtual vx_JobListIF* jobList() const = 0;
    // The chart item that from now on receives shots, selections and preference changes; an item
    // being destroyed unregisters itself (a host forgets it only when it is the registered one).
    virtual void registerChartItem(CppImageWidget* item) = 0;
    virtual void unregisterChartItem(CppImageWidget* item) = 0;

    virtual void alertCritical(const QString& title, const QString& message) = 0;
    virtual void alertWarning(const QString& title, const QString& message) = 0;
    virtual void alertInformation(const QString&, const QString&) {}
    // How the result of a run that wrote its profile is marked: a success; a warning where the
    // profile is of use but not all is as asked (a grey profile where the job asked for colour, a
    // shot whose white balance is another light's); a failure where the profile is of no use, or in
    // place while the disk reported an error recording it.
    enum class ResultMark { Success, Warning, Failure };
    // The result of a run that wrote its profile, which leads on to the quality view.
    virtual void alertProfileWritten(const QString& title, const QString& message, ResultMark /*mark*/)
    {
        alertInformation(title, message);
    }
    // The desktop could not open the file at path (folder: could not show the folder holding it).
    virtual void fileNotOpened(const QString&, bool) {}
    // After a shot has loaded: true when the job moved on to a next target.
    virtual bool selectNextTarget4Drop() = 0;
    // A shot handed to the item that did not load (or gave way to a newer one before it had):
    // it is no shot of the job's current target.
    virtual void forgetShot(const QString&) {}
    virtual void selectTarget4Profiling(int index) = 0;
    virtual void setProfileNameTag(const QString& tag) = 0;
    virtual void setProfileName(const QString& name, int prefixLength) = 0;
    virtual void toggleColorPicker(bool selectedColor) = 0;
    // The loupe the picker feeds from now on; a loupe being destroyed unregisters itself (a host
    // forgets it only when it is the registered one). A host without picker ignores both.
    virtual void registerLoupe(CppZoomedArea*) {}
    virtual void unregisterLoupe(CppZoomedArea*) {}
    // Whether the user agreed, since the last question, to replace the profile file at path; the
    // agreement is used up by asking. A host that never asks answers false.
    virtual bool takeOverwriteConsent(const QString&) { return false; }
    // A profiling run: its progress in percent (the "currentJob" key "progressValue"), the profile
    // it made, and the compare menu made anew for it (grey: the new profile's data are grey).
    virtual void setProfilingProgress(double) {}
    virtual void setCreatedProfile(const QString&) {}
    virtual void makeCompareProfilesList(bool) {}
    // Connects a new overlay's patch and picker read-outs to the host.
    virtual void connectOverlay(vx_ImagePatchGridWidget* overlay) = 0;
};
