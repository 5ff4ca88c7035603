// The one controller object between the QML pages and the rest of the program. QML reaches the
// program only through its public slots and the nine property maps it publishes; the program
// answers through the maps and the object's signals. Everything here runs on the GUI thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "vx_JobListModel.h"

class CppImageWidget;
class CppZoomedArea;
class QQmlApplicationEngine;
class QWindow;
class vx_Application;
class vx_Job;
class vx_JobIF;
class vx_JobListIF;
class vx_targetInfo;

class vexaQt : public QObject
{
    Q_OBJECT

public:
    vexaQt();
    ~vexaQt() override;

    // Builds the data side before the QML engine exists: working job, options, the maps' start
    // values, the jobs folder, the working directory and path object, the job list and its lists.
    // endedByUser, where given, is asked while the start waits for another program: true ends the
    // start there, and init returns false with nothing installed and no job list.
    bool init(const QString& programPath, const std::function<bool()>& endedByUser = {});

    // Publishes the controller and its nine maps to the engine's root context (in this order:
    // "vexaQt", "props", "allJobs", "allEnabledJobs", "allTargets", "allSets", "allProfiles",
    // "currentJob", "qaPatchInfo", "qaColorPicker").
    void setupEngine(QQmlApplicationEngine& engine);

    // Keeps the application object (null: forgets it) and hands its menu handlers the windows
    // they open: the framework panels, and the preferences dialog with its edits connected to
    // this controller.
    void setApplication(vx_Application* app);
    vx_Application* application() const { return m_application; }

    // Deletes the job list and the working job (their destructors stop and wait for their image
    // loads) and forgets the current job. Called once the QML scene is gone and before the
    // application object goes, so that no job outlives the application.
    void releaseJobs();

    // The job of that name (the first in list order), with its position in the job list and the
    // number of enabled jobs before it; null with both -1 when no job bears the name.
    vx_JobIF* findJob(const QString& name, int& index, int& enabledIndex);

    // The current job (null: none) and the job in use: the current job, else the working job.
    vx_JobIF* currentJobObject() const { return m_job; }
    vx_Job* jobInUse() const;
    vx_JobListIF* jobList() const { return m_jobList; }

    // Saving a new job arms this guard: the save's own re-selection of the job (origin
    // "afterSave") is ignored until control returns to the event loop.
    void armAfterSaveGuard();

    // The job-list document of every job, or of the enabled ones only: one element per job with
    // the texts of the pages' rows (vx_Job::makeUIXMLString).
    QString parseJobs(bool onlyEnabled);
    // The rows of the pages' job lists made anew from the job list (the "model" keys of
    // "allJobs" and "allEnabledJobs").
    void publishJobLists();
    // The same after a change of the jobs given (added, read anew or taken away): their rows are
    // made anew, the others' taken as last published, so that the change of one job costs one
    // row whatever the number of jobs.
    void publishJobLists(const QSet<const vx_JobIF*>& changed);
    // Stores the names of the disabled jobs: from the job files' initially-disabled marks
    // (takeFileFlags), else from the jobs' enabled flags.
    void saveDisabledJobsList(bool takeFileFlags);
    // Reads the stored disabled list and sets every job's enabled flag from it.
    void loadAndApplyDisabledJobsList();

    // The ratios and reference sizes of the layout, and the "props" map made from them.
    void initRatios();
    void initProperties();
    int applyRatio(int n) const;
    int applyFontRatio(int n) const;

    // The chart item of the QML scene (null: none); it registers itself when QML makes it and
    // unregisters when it goes.
    CppImageWidget* chartItem() const { return m_chartItem; }
    void setChartItem(CppImageWidget* item) { m_chartItem = item; }
    CppZoomedArea* loupeItem() const { return m_loupeItem; }
    void setLoupeItem(CppZoomedArea* loupe) { m_loupeItem = loupe; }
    // Installs the controller as the chart items' host (vx_ChartItemHostIF), or removes it.
    void installChartItemHost(bool install);

    // Alerts for the pages: a debug line, then the kind's title and message keys of "currentJob".
    // An information without success (the key "alertInformationSuccess") shows no success mark:
    // the warning mark where warning (the key "alertInformationWarning"), else the failure mark.
    // One alert is on screen at a time, of whatever kind: one raised while another is shown waits,
    // and is shown when the user has closed those raised before it (alertClosed), in the order
    // raised. An alert counts as shown until it is closed, also when the window's own dialog took
    // it from its keys.
    void alertCritical(const QString& title, const QString& message);
    void alertWarning(const QString& title, const QString& message);
    // A warning with a second button besides OK, labelled actionText: pressing it (alertAction)
    // runs action, then closes the warning as OK does.
    void alertWarning(const QString& title, const QString& message, const QString& actionText,
                      const std::function<void()>& action);
    void alertInformation(const QString& title, const QString& message, bool success = true, bool warning = false);
    // How many alerts wait behind the one on screen.
    int alertsWaiting() const { return m_alertsWaiting.size(); }
    // A warning that the desktop could not open the file at path (folder: could not show the
    // folder that holds it), naming its full path.
    void fileNotOpened(const QString& path, bool folder);
    // The words of a file the desktop could not open, with its full path.
    QString notOpenedText(const QString& path) const;

    // The QA limits of the settings into "qaPatchInfo", the picker defaults into "qaColorPicker".
    void initPatchInfo();
    void initColorPicker();

    QQmlPropertyMap m_props;
    QQmlPropertyMap m_currentJob;
    QQmlPropertyMap m_allJobs;
    QQmlPropertyMap m_allEnabledJobs;
    QQmlPropertyMap m_allTargets;
    QQmlPropertyMap m_allSets;
    QQmlPropertyMap m_allProfiles;
    QQmlPropertyMap m_qaPatchInfo;
    QQmlPropertyMap m_qaColorPicker;
    // The list models of "allJobs" and "allEnabledJobs".
    vx_JobListModel m_allJobsModel;
    vx_JobListModel m_allEnabledJobsModel;

signals:
    void sortingJobsChanged();
    void imagePreLoaded();
    void imageLoaded();
    void currentJobIndexChanged();
    void currentJobNameChanged();
    void currentJobReset();
    void currentJobLostFocus();
    void setShowIntroMessage(bool show);
    void targetSelectionCompleted();

public slots:
    bool isVersionVexaRaw() { return false; }
    QString versionStr(int decimals);
    // The Linux window shows the application menu in its own menu bar: desktops without a global
    // menu bar would otherwise show no menu at all.
    bool isQMLMenuEnabled() { return true; }
    void storePreviousMainTitle(QString title) { m_previousMainTitle = title; }
    QString getPreviousMainTitle() { return m_previousMainTitle; }
    QString getProfilingStage() { return m_profilingStage; }
    int refWidth() { return int(m_refWidth); }
    int refHeight() { return int(m_refHeight); }
    void lockApplicationSize(bool) {}

    void loadOptions();
    void saveOptions();

    bool setCurrentJob(QString name, QString origin, bool force);
    // The name the job in use was made current under, back in "currentJob" "name": a save that
    // was refused leaves no job under the name typed for it.
    void restoreCurrentJobName();
    bool setCurrentEnabledJobByIndex(int index, QString origin, bool force);
    void signalCurrentJobLostFocus() { emit currentJobLostFocus(); }
    void refreshCurrentJob4UI();
    void setCurrentJobToUI();
    void resetRuntime(bool imageOnly, bool updateUI);
    void catchC1TifProgress(double progress);
    void catchWhiteProgress(double progress);
    void catchImageProgress(double progress);
    void catchImageLoading(bool loading);

    void showIntroMenuActivated(bool show);
    bool isIntroEnabled();
    void setEnabledIntro(bool show);
    void menuAction_Preferences();
    void menuAction_switchIntro();
    void menuAction_CheckForUpdates();
    void menuAction_Support();
    void menuAction_About();

    void jobEnabled(QString name);
    void jobDisabled(QString name);
    void loadAndApplySortedJobsList(bool refreshUI);
    QStringList buildDefaultSortList();
    bool checkSortedListIntegrity(QStringList& list);
    void applySortedJobsList(bool refreshUI, bool onlyIfChanged);
    void saveSortedJobsList();
    bool isSortingJobsAuto() { return m_sortingJobsAuto; }
    void setSortingJobsAuto(bool isAuto);
    void movedJobReset();
    void movedJobPrepare(QString jobName, int indexFrom, int indexTo);
    void movedJobNow();
    void movedJob(QString jobName, int indexFrom, int indexTo);
    void justUsedJob(QString jobName);
    void refreshJobs4UI();

    void processCommandLineArgs();

    void catchPickerValuesChanged();
    void catchDeltaEThresholdsChanged();

    bool selectNextTarget4Drop();
    void readyToSelectNextTarget() { emit imageLoaded(); }
    void selectTarget4Profiling(int index);
    void loadShot4Profiling(int index);
    void setProfileNameTag(QString profileNameTag);
    void setProfileName(QString profileName, int prefixLength);
    void catchPatchInfo(bool show, int x, int y, bool isGrey, const QColor& refColor, const QColor& profColor,
                        double refL, double refA, double refB, double refC, double refH, double profL, double profA,
                        double profB, double profC, double profH, double delL, double delA, double delB,
                        double delC, double delH, double delE, double avgDE, double maxDE);
    void catchColorPicker(int x, int y);
    void toggleColorPicker(bool selectedColor);
    void hideColorPicker();

    // The folder a file dialog of the pages starts in, for the kind of file it asks for
    // ("shots", "reports", "references"; vx_DialogFolders), as a URL; and the file the user
    // chose in such a dialog, whose folder the next one starts in. An unknown kind: the home
    // folder, and nothing kept.
    QUrl dialogFolder(QString kind);
    void rememberDialogFolder(QString kind, QString chosen);

    // Drops, the target animation of the drop cycle, the profiling stage and the manual.
    void dropShot(QString shotPath, QStringList vexaRawExtForceWhiteList = QStringList());
    // A shot the chart item could not load: it leaves the current target's shots.
    void forgetShot(const QString& shot);
    void dropC1Tif(QString path);
    void dropWhite(QString path);
    void setProfilingStage(QString stage);
    void setTargets4UIAnimation(int previous, int current);
    QString getTargetTint(QString jobName, int targetIndex);
    bool isChartImageFileICC();
    void openPDFManual();
    // The user closed the alert of the kind ("Critical", "Warning", "Information") that a page or
    // the window showed: its title is emptied and the next one waiting, of any kind, is shown. A
    // kind that is not the one shown closes nothing.
    void alertClosed(QString kind);
    // The user pressed the second button of the alert of the kind shown (its key "alert" kind
    // "Action" names it): what it does is done, once. The dialog then closes it (alertClosed).
    void alertAction(QString kind);

public:
    // "image://targets/" + the percent-encoded job name + "." + the target index.
    static QString targetIconUrl(const QString& jobName, int index);
    // The local path of a dropped file URL or absolute path; empty (with a debug line) for
    // anything else.
    static QString localDropPath(const QString& dropped);
    // The manual's file name for a two-letter language code ("EN" for any other text), and the
    // manual a folder holds for the language, else the English one; empty when it has neither.
    static QString manualFileName(const QString& language);
    static QString findPDFManual(const QString& folder, const QString& language);

    // ---- command line ----
public slots:
    // Whether the chart page's profile-name field is read-only: while the job that "-outputName"
    // named (a valid profile file name) is current, until its run is reset (a new run, another
    // job made current). Later shots are named as usual and the field is editable again.
    bool isReadOnlyProfileName();
    // RENAME chosen in the question whether to replace the profile: the name "-outputName" gave
    // may be edited from now on.
    void allowProfileRename();

public:
    // The folder the program was started in (init keeps it before it moves the working folder).
    const QString& startFolder() const { return m_startFolder; }

private:
    // The "-outputName" value when it can be a profile file name, else empty; a refused value is
    // reported (a warning of "vx.controller") when report is set.
    static QString commandLineOutputName(bool report);
    // The "-chartImage" path, a relative one taken from the start folder.
    QString commandLineChartImage() const;
    QString m_startFolder;
    // The job whose run bears the "-outputName" name; empty once that run has been reset, or
    // once the shot the command line named (m_outputNameShot) did not load.
    QString m_outputNameJob;
    QString m_outputNameShot;
    // ---- end of command line ----
    // ---- profile naming and comparing ----
public:
    // The job the naming and the compare menu work on is the current job; tests hand in a job of
    // their own (not owned; null: none).
    void setCurrentJobObject(vx_JobIF* job) { m_job = job; }
    const QString& createdProfilePath() const { return m_createdProfilePath; }
    const QString& compareProfilePath() const { return m_compareProfile; }
    // The profile just made: it becomes the created profile and the compare profile.
    void setCreatedProfile(const QString& path);
    // The compare menu ("allProfiles" "list") made anew: with a current job from the installed
    // profiles that suit it (its Capture One ICC profiles, its DNG camera profiles, else ICC input
    // profiles or, for grey, every grey ICC profile), else from the entries kept; a compare name
    // no longer offered gives way to the first entry.
    void makeCompareProfilesList(bool grey);
    // Whether the user consented to replacing the file at path (a profile; a job or set file)
    // since the last question about it; the consent is used up. A job's save takes no consent
    // the user gave for the profile of the run that follows it.
    bool takeOverwriteConsent(const QString& path);
    // A profile name as the compare menu shows it: without a final ".dcp" or ".icc".
    static QString compareMenuText(const QString& name);
    // The address of the film-curve help page: the setting "filmCurveHelpAddress", else the
    // maker's page, passed through translation (a language may name its own page).
    static QString filmCurveHelpAddress();

public slots:
    // Whether a profile of the name exists (or the file a run of the current job writes); a new
    // question, so an earlier consent to replace is dropped.
    bool doesProfileExist(QString profileName);
    // The user answered the question with OVERWRITE: the file a run of the current job writes
    // may be replaced, once.
    void consentToOverwrite();
    void selectedProfileCompareChanged(QString profileName);
    void setCompareProfileActiveChecked(bool checked);
    // Reveals the created profile in the file manager (the argument is not used).
    void showProfileInFinder(QString profileName);
    // Opens the film-curve help page; only an http or https address is opened.
    void helpFilmCurveExtraction();
    // ---- end of profile naming and comparing ----

    // ---- job management: target templates, saving and checking jobs, sets ----
public:
    // The templates of the "Targets" folder, read again (a file that does not parse still gives
    // an entry with default fields); freed with the controller.
    void parseAvailableTargets();
    void freeAllTargets();
    const QList<vx_targetInfo*>& targetTemplates() const { return m_targetTemplates; }
    // The "allTargets" "xml" text; marks the templates the job in use holds.
    QString makeAllTargetsUIXMLString();
    // The position of the first template the job in use holds; 0 when it holds none.
    int firstSelectedTargetIndex();
    vx_targetInfo* findTargetObject(const QString& name) const;
    // Adds (select) or removes one use of a template in the job in use; the mutex is held.
    void setSelectTarget(const QString& name, bool select);
    // The templates take over the reference files of the job's targets.
    void overwriteAllTargetReferenceFilesWithJob(vx_Job* job);
    // Publishes the seven expert keys of "currentJob" from the job in use; the XML keys
    // ("expert", "expertTrimmed") alone.
    void publishExpertSettings();
    void publishExpertXml();
    // The names of the sets, "|"-joined in file-name order: each "*.xml" file's name less that
    // suffix, left out when no set could have been saved under it (a "|" in it, a leading dot).
    QString parseSets();
    // Detaches the chart item, forgets the current job and deletes the job list.
    void clearJobsList();

public slots:
    void targetSelected(QString name);
    void targetUnselected(QString name);
    int targetMultiplicity(QString name);
    void changeTargetReferenceFile(QString targetName, QString url);
    QString getCustomIlluminants();

    // Saving answers false, with a critical alert, when the name cannot be a file name, the file
    // cannot be written, or a new name is held by what no save replaces (checkNewName); nothing is
    // then changed. It answers false without an alert, unless
    // the user consented since (consentToSaveJobOver), when the job is saved over its own file and
    // isJobChangedOnDisk, or under another name (a new job, save as) whose file is there already
    // or is made there while the job is written (that file is kept).
    bool saveCurrentJob(bool isC1InsteadOfDCP);
    // Whether saving the current job under name would write over its file while that no longer
    // holds what was read or saved here: another instance on the same folders wrote or removed it.
    // A name other than the current job's is the question of an existing name, not this one.
    bool isJobChangedOnDisk(QString name);
    // The user answered OVERWRITE, or KEEP MINE for this window's edits: the next save of the job
    // or set of that name (a save, a duplicate) may replace its file, once.
    void consentToSaveJobOver(QString name);
    void consentToSaveSetOver(QString name);
    // Whether a job of that name is there: in the list, or a file of its name in the jobs folder
    // (another window may have made it after the list was read); not what a save refuses to
    // replace, saying why (checkNewName).
    bool doesJobExist(QString jobName);
    // Whether the listed job of that name differs from its file; a file of the name that no listed
    // job came from differs from anything a save here would write.
    bool isJobModified(QString jobName);
    bool isJobD65StdAWithoutSpectral(QString jobName);
    // Writes the job jobName under newName. Answers false, with a critical alert, for a name that
    // cannot be a file name, one held by what no save replaces, or a file not written; without an
    // alert when a file of newName is
    // there, or is made there while the job is written, and the user has not consented since
    // (consentToSaveJobOver).
    bool duplicateJob(QString jobName, QString newName);
    void deleteJob(QString name);
    void reloadJob(QString name);

    void expertParamChanged(QString name, QString value, bool temporaryChange);
    void expertParamLockChanged(QString name, bool locked);
    void infoParamChanged(QString name, QString value);
    bool isExpertModeLocked();
    void clearTemporaries();
    void applySet(QString name);
    // Saving a set answers false with a critical alert where the name cannot be a set's, is held by
    // what no save replaces (checkNewName) or the file cannot be written; without an alert, unless
    // the user consented since (consentToSaveSetOver), when isSetChangedOnDisk, or when the set's
    // file is there (or is made there while the set is written) and this window never read nor
    // wrote it.
    bool saveSet(QString name);
    // Whether the file of the set of that name (" (*)" mark ignored) no longer holds what this
    // window last read from it or wrote there; false for a set this window never read or wrote.
    bool isSetChangedOnDisk(QString name);
    // Writes the job in use's settings as the set newName (" (*)" mark ignored; name is not
    // used). Answers false with a critical alert as saveSet does; without an alert when a file of
    // newName is there, or is made there while the set is written, and the user has not consented
    // since.
    bool duplicateSet(QString name, QString newName);
    // Whether something bears the file name of the set of that name (" (*)" mark ignored): a
    // file, or a link, also one to nothing, as saveSet and duplicateSet count it; not what they
    // refuse to replace, saying why.
    bool doesSetExist(QString name);
    void deleteSet(QString name);

private:
    // The list after the file of the job name was written or removed: that job read anew from its
    // file (added at the end of the list when it had none of that name, left out when the file is
    // gone), with the stored disabled and sorted lists. The job in use is let go (no current job,
    // the chart item unbound) and read anew from its file as well, so that edits not saved are
    // dropped as ever. Only these files are read, whatever the number of jobs. The jobs taken out
    // are handed back, for the caller to delete once their state is no longer needed.
    std::vector<std::unique_ptr<vx_JobIF>> updateJobList(const QString& name, bool refreshUI);
    vx_JobListIF* detachJobList();
    void detachCurrentJob();
    // Whether name may become a file name of the jobs or sets folder (and a "|"-joined list
    // entry); when not, raises a critical alert with title naming it (none for an empty title).
    bool checkFileName(const QString& name, const QString& title);
    // Whether something bears the name path: a file, a folder, or a link, also one to nothing
    // (writing through it would make a file elsewhere).
    static bool isNameTaken(const QString& path);
    // Whether the name path is held by a save of this program that could not finish and waits for a
    // later start to put its file there; when so, raises a critical alert with title that says so
    // and names the hidden file that holds what was saved. A second save cannot take that name.
    bool isNameWaitingForASave(const QString& path, const QString& title);
    // The files of the jobs folder, or of the sets folder: the words differ, the rules do not.
    enum class ListedItem { Job, Set };
    // Why the file at path, of the jobs or sets folder, is not listed, for the user's list of such
    // files: it holds the name for a save of this program that waits, is no file a job or set can
    // be read from (whyNoItemFile), empty, or the mark of a save that no save
    // waits for; else holdsNoItem ("it holds no job"). Empty where a save running now holds the
    // name (that save tells what became of it) or nothing bears it any more.
    static QString whyNotListed(const QString& path, ListedItem item, const QString& holdsNoItem);
    // What bears the name path where it is nothing a job or set could be read from nor a save put
    // over: a link to nothing or to a file outside the data folder (with where it leads), a folder,
    // a pipe, a device or a socket, a file that cannot be read (with the system's cause) or one too
    // large to be a job or set (with its size). Empty for nothing there and a regular file that can
    // be read, also through a link that stays in the data folder.
    static QString whyNoItemFile(const QString& path, ListedItem item);
    // The lines of the "*.xml" names of folder (in any letter case where caseSensitive is false)
    // whose bytes the system's encoding of file names does not hold, for the user's list of files
    // not listed: each by a readable form of its name, with why. The program's paths cannot reach
    // them.
    static QStringList namesNotListedForTheirBytes(const QString& folder, bool caseSensitive);
    // The line of such a file in the user's lists: its path, then why between brackets.
    static QString notListedLine(const QString& path, const QString& why);
    // Tells the files of the jobs or sets folder that are not listed, one line each
    // (notListedLine), as a warning in the window: nothing when there are none.
    void tellNotListed(ListedItem item, const QStringList& lines);
    // Where a save under a new name (a save as new, a copy) stands at path. Refused, with a
    // critical alert under title: a save that waits holds the name (isNameWaitingForASave), or what
    // bears it is no file a save can put a job or set over (whyNoItemFile), told with what it is.
    // Ask, without an alert: a file of the name is there that the user has not consented to replace
    // (the page asks). Else Write.
    enum class NewName { Write, Ask, Refused };
    NewName checkNewName(const QString& path, bool consented, ListedItem item, const QString& title);
    // Whether a save under the name path asks the user first: something bears the name, and it
    // is neither held by a save that waits nor what no save can replace (checkNewName refuses
    // those, saying why).
    static bool isNameToAskAbout(const QString& path, ListedItem item);
    // Writes the job in use's settings as the set name (a name checkFileName took); false with a
    // critical alert when the folder or the file cannot be written. asNew as for writeWholeFile.
    bool writeSetFile(const QString& name, bool asNew);
    // Writes text and a line feed as UTF-8 to path, whole or not at all; false with a critical
    // alert on failure. A file in place whose folder the disk failed to record is saved (true),
    // with a warning saying so (vx_SavedWithDiskError), which the page shows where the user is.
    // A file asNew replaces nothing: where a file of the name is there, made since the caller
    // looked, it answers false without an alert and changes nothing (the page asks about the
    // name, as for one there before).
    bool writeWholeFile(const QString& path, const QString& text, const QString& title, bool asNew,
                        QByteArray* written = nullptr);
    // The "currentJob" keys a change of the job's targets touches, the job lists and the signal.
    void publishTargetSelection();
    // Makes a data folder (and those above it) when missing; false with a critical alert under
    // title that names the folder and why it cannot be made.
    bool makeDataFolder(const QString& folder, const QString& title);
    // ---- end of job management ----

private:
    // Start-up steps of init.
    bool OldGui_initJobs(const QString& programPath, const std::function<bool()>& endedByUser);
    void writeCurrentJobStartValues();

    // The job's loading progress reaches the progress keys; a job that stops being current is
    // disconnected.
    void connectProgress(vx_JobIF* job);
    void disconnectProgress();
    // The chart item's current shot among its shots (0 without a chart item).
    int currentShotIndex() const;
    // Removes the last entry of shot from the target's shots; false when it holds none.
    static bool removeLastShot(vx_targetInfo* target, const QString& shot);
    // The "targets" and "currentTargetShots" keys of "currentJob" made anew from the job.
    void publishCurrentTargetShots(vx_Job* job);
    // The active sorted list: the automatic one while the sorting flag is set, else the fixed one.
    const QStringList& activeSortedList() const;
    // Reads one stored sorted list (the job names in list order when none is stored).
    QStringList readSortedList(bool stored, const QString& text);
    // Switches the named job on or off and stores the disabled list; a name of no job changes nothing.
    void switchJob(const QString& name, bool enabled);
    // Refreshes the QML job lists after a sorting operation.
    void refreshAfterSorting();
    void openPreferences();

    QStringList m_autoJobsList;
    QStringList m_fixedJobsList;
    bool m_sortingJobsAuto = true;
    bool m_listsChanged = false;
    QString m_movedJobName;
    int m_movedJobFrom = -1;
    int m_movedJobTo = -1;
    bool m_commandLineDone = false;
    double m_sizeRatio = 0;
    double m_fontRatio = 0;
    double m_refResolution = 0;
    double m_refWidth = 0;
    double m_refHeight = 0;
    vx_JobListIF* m_jobList = nullptr;
    // (the nine maps, public above)
    vx_JobIF* m_job = nullptr;
    vx_Job* m_workingJob = nullptr;
    CppImageWidget* m_chartItem = nullptr;
    CppZoomedArea* m_loupeItem = nullptr;
    QString m_createdProfilePath;
    QString m_compareProfile;
    bool m_compareActive = false;
    // The file the user agreed to replace (empty: none): a job or set file of the name asked about,
    // or one another instance changed.
    QString m_overwriteConsent;
    // The profile the user agreed to replace, apart: START PROFILING may ask about the profile and
    // then about the job it saves first, and each answer is for its own file.
    QString m_profileOverwriteConsent;
    // The stamps (vx_contentStamp) of the set files as this window last read or wrote them, by path.
    QHash<QString, QByteArray> m_setStamps;
    // The names in the sets folder left out of the list as no regular file, each said once.
    QSet<QString> m_setFilesLeftOut;
    QList<QPair<QString, QString>> m_compareProfiles;
    QMutex m_mutex;
    QList<vx_targetInfo*> m_targetTemplates;
    QString m_previousMainTitle;
    // The name setCurrentJob last gave the job in use.
    QString m_currentJobName;
    QString m_profileNameTag;
    bool m_refreshDone = false;
    bool m_afterSaveGuard = false;
    QString m_profilingStage;
    vx_Application* m_application = nullptr;
    // The job whose progress signals are connected to the controller.
    QPointer<vx_JobIF> m_progressJob;

    // The alert of the kind: its "currentJob" keys and values, the title's last. Shown at once
    // where none is shown, else it waits behind those raised before it.
    void raiseAlert(const QString& kind, const QList<QPair<QString, QVariant>>& keys,
                    const std::function<void()>& action = {});
    // The oldest alert waiting into "currentJob", where none is shown.
    void showNextAlert();
    // Drops the alert shown and those waiting, and empties the titles.
    void clearAlerts();
    struct WaitingAlert
    {
        QString kind;
        QList<QPair<QString, QVariant>> keys;
        std::function<void()> action; // what its second button does; empty where it has none
    };
    QList<WaitingAlert> m_alertsWaiting;
    // The kind of the alert on screen, until the user closes it; empty when none is.
    QString m_alertShown;
    // What the second button of the alert on screen does, until it is pressed or the alert closed.
    std::function<void()> m_alertAction;
};

// The controller, built during static initialisation and destroyed at process exit.
extern vexaQt vexaSingleton;

// The root page of the interface.
extern const char* const cRootPage;

// Loads the root page into the engine; false, with the QML errors as warnings, when no
// window came of it (the page did not load, or its root is no window).
bool loadRootPage(QQmlApplicationEngine& engine, const QUrl& page);

// Shrinks a window that is larger than the free area of its screen (the screen less the
// desktop's panels, and room for the window manager's frame) to that area, not below the window's
// minimum size, and moves it into the area.
void fitWindowToScreen(QWindow* window);

// Registers the chart item ("CppImage" 1.0) and the loupe ("CppZoomedArea" 1.0) as the QML types
// the chart page imports; before the root page is loaded.
void registerQmlTypes();

// The whole run of the application with the given root page: application object, controller
// initialisation, engine, event loop and the ordered tear-down. Non-zero when the root page does
// not load. beforeLoop, when given, runs just before the event loop starts.
int runQuick(int argc, char** argv, const QUrl& rootPage, const std::function<void()>& beforeLoop = {});

// The whole run of the application; main() calls it and returns its result.
int mainQuick(int argc, char** argv);
