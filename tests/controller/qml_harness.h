// The QML window under test without the program behind it: a recording controller object,
// published as "vexaQt" with its own maps, answers the slots the pages call and keeps a log of
// every call. QML warnings and errors are collected; a test fails on any.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QUrl>
#include <QObject>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <ostream>

#include "OpenFileDialog.h"
#include "QuickItems.h"
#include "vx_JobListModel.h"
#include "vx_wait.h"


class RecordingController : public QObject
{
    Q_OBJECT

public:
    QStringList calls;
    bool introEnabled = false;
    QSet<QString> existingJobs;
    // the job this window read: its file is saved over without the question of an existing name;
    // a save or duplicate onto any other existing job is refused until the user consents
    QString ownJob = "Museum Job";
    bool modified = false;
    bool d65WithoutSpectral = false;
    bool setCurrentJobAnswer = true;
    bool sortingAuto = true;
    // what saveCurrentJob answers; a refusal also writes the critical alert keys
    bool saveAnswer = true;
    QString customIlluminants = "My Lamp|North Light";
    // expert settings and sets: the set files there are, by name; a duplicate onto one is refused
    // until the user consents
    QSet<QString> existingSets;
    // the jobs and sets whose files another window changed since they were read: a save of one
    // is refused until the user consents; a reload (or a choice of the set) reads it again
    QSet<QString> changedJobs;
    QSet<QString> changedSets;
    QString saveOverConsent;
    QString previousTitle;
    // the names under which saveCurrentJob saved, read from "currentJob" "name"
    QQmlPropertyMap* currentJob = nullptr;
    // target selection: how often the job holds each target (its "targetCount" follows)
    QMap<QString, int> targetInstances;
    // chart page: what the expert-mode lock, the read-only name and the profile check answer
    bool expertModeLocked = false;
    bool readOnlyProfileName = false;
    QSet<QString> existingProfiles;
    // the folders the file dialogs start in, by kind of file
    QMap<QString, QUrl> dialogFolders;

    // The calls whose name starts with the given text, in order.
    QStringList callsOf(const QString& slot) const;

signals:
    void setShowIntroMessage(bool show);
    void imagePreLoaded();
    void imageLoaded();
    void currentJobIndexChanged();
    void currentJobNameChanged();
    void currentJobReset();
    void sortingJobsChanged();
    void targetSelectionCompleted();

public slots:
    bool isIntroEnabled();
    void setEnabledIntro(bool show);
    void openPDFManual();
    void storePreviousMainTitle(const QString& title);
    QString getPreviousMainTitle();
    QString versionStr(int decimals);
    bool isQMLMenuEnabled();
    bool isSortingJobsAuto();
    bool setCurrentJob(const QString& name, const QString& origin, bool force);
    void refreshCurrentJob4UI();
    void resetRuntime(bool imageOnly, bool updateUI);
    void applySortedJobsList(bool refreshUI, bool onlyIfChanged);
    bool saveCurrentJob(bool isC1InsteadOfDCP);
    bool doesJobExist(const QString& jobName);
    bool isJobModified(const QString& jobName);
    bool isJobChangedOnDisk(const QString& name);
    void consentToSaveJobOver(const QString& name);
    bool isSetChangedOnDisk(const QString& name);
    void consentToSaveSetOver(const QString& name);
    bool isJobD65StdAWithoutSpectral(const QString& jobName);
    void clearTemporaries();
    void setProfilingStage(const QString& stage);
    void toggleColorPicker(bool selectedColor);
    void justUsedJob(const QString& jobName);
    // A page's alert closed: the harness keeps no alerts waiting (the pages' own keys are the test's).
    void alertClosed(const QString&) {}
    void restoreCurrentJobName() { record("restoreCurrentJobName()"); }
    QString getCustomIlluminants();
    void menuAction_Preferences();
    void menuAction_switchIntro();
    bool setCurrentEnabledJobByIndex(int index, const QString& origin, bool force);
    void dropShot(const QString& url);
    QString getTargetTint(const QString& jobName, int targetIndex);
    void jobEnabled(const QString& name);
    void jobDisabled(const QString& name);
    void setSortingJobsAuto(bool isAuto);
    void movedJobReset();
    void movedJobPrepare(const QString& jobName, int indexFrom, int indexTo);
    void movedJobNow();
    bool duplicateJob(const QString& jobName, const QString& newName);
    void deleteJob(const QString& name);
    void menuAction_CheckForUpdates();
    void menuAction_Support();
    void menuAction_About();
    // film curve and white image pages
    void dropC1Tif(const QString& url);
    void dropWhite(const QString& url);
    void helpFilmCurveExtraction();
    // target selection
    void targetSelected(const QString& name);
    void targetUnselected(const QString& name);
    int targetMultiplicity(const QString& name);
    void changeTargetReferenceFile(const QString& targetName, const QString& url);
    void reloadJob(const QString& name);
    // chart page: targets and shots, profile naming and comparing
    void selectTarget4Profiling(int index);
    void loadShot4Profiling(int index);
    bool isExpertModeLocked();
    bool isReadOnlyProfileName();
    void allowProfileRename();
    bool doesProfileExist(const QString& profileName);
    void consentToOverwrite();
    QUrl dialogFolder(const QString& kind);
    void rememberDialogFolder(const QString& kind, const QString& chosen);
    void setProfileName(const QString& profileName, int prefixLength);
    void showProfileInFinder(const QString& profileName);
    void selectedProfileCompareChanged(const QString& profileName);
    void setCompareProfileActiveChecked(bool checked);
    // expert settings and sets; a name with a slash is refused like an unsafe file name
    void expertParamChanged(const QString& name, const QString& value, bool temporaryChange);
    void expertParamLockChanged(const QString& name, bool locked);
    void infoParamChanged(const QString& name, const QString& value);
    void applySet(const QString& name);
    bool saveSet(const QString& name);
    bool duplicateSet(const QString& name, const QString& newName);
    bool doesSetExist(const QString& name);
    void deleteSet(const QString& name);

private:
    void targetsChanged();
    void record(const QString& call) { calls << call; }
};

// A fake chart item: the save flow starts the computation through startProfiling().
class RecordingChartItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString action MEMBER action)

public:
    QString action;

public slots:
    void startProfiling() { action = QStringLiteral("startProfiling"); }
};

// The rows of a job list as the controller publishes them; names of disabled jobs start with "-".
inline QVector<vx_JobPageRow> jobRows(const QStringList& names, int targets = 3)
{
    QVector<vx_JobPageRow> rows;
    for (QString name : names) {
        vx_JobPageRow r;
        r.enabled = !name.startsWith('-');
        if (!r.enabled) name.remove(0, 1);
        r.jobName = name;
        r.targetsCount = QString::number(targets);
        r.calculationSet = "Standard";
        r.currentTargetIndex = "0";
        r.cameraModel = "Camera " + name;
        r.reference = "Ref";
        r.targetIcon = "image://targets/" + QUrl::toPercentEncoding(name) + ".0";
        r.isC1InsteadOfDCP = "false";
        rows << r;
    }
    return rows;
}

// The loaded main window with the recording controller and the maps.
class QmlWindow
{
public:
    explicit QmlWindow(bool introEnabled = false);
    ~QmlWindow();

    RecordingController controller;
    QQmlPropertyMap props;
    QQmlPropertyMap currentJob;
    QQmlPropertyMap allJobs, allEnabledJobs, allTargets, allSets, allProfiles, qaPatchInfo, qaColorPicker;
    // the job lists' models, the "model" keys of "allJobs" and "allEnabledJobs"
    vx_JobListModel allJobsModel, allEnabledJobsModel;
    // one engine for all windows of the run, so that each QML file is compiled once
    QQmlEngine* engine = nullptr;
    // Ends the shared engine (no window may be left); the next window makes a new one. The test
    // program's cases end with it.
    static void endSharedEngine();
    QQuickWindow* window = nullptr;

    // The item of that objectName anywhere in the window (the tool bar and the pages).
    QQuickItem* item(const QString& objectName) const;
    QObject* object(const QString& objectName) const;
    // Evaluates a JavaScript expression in the window's scope (its ids and the Script library).
    QVariant eval(const QString& expression) const;
    // Creates a QML object from source in the window's scope, as a child of the window's content;
    // the source sees the types of the QML folder.
    QQuickItem* create(const QByteArray& qml) const;
    // Clicks the centre of an item (or the given point of it) and lets the scene answer.
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1)) const;
    // Waits until the window has drawn a new frame: what the last changes asked for (bindings,
    // the layouts of views and their new delegates) is laid out and on screen. False when no
    // frame came within the wait.
    bool nextFrame() const;
    // The visible pages, by objectName.
    QStringList visiblePages() const;
    QString title() const;

    // The QML warnings and errors so far.
    static QStringList& problems();
    // The identifiers the pages asked the "targets" picture provider for.
    static QStringList& requestedTargetPictures();
};

// Drops files (as local file URLs) on the middle of an item, as a file manager would.
void dropFiles(QmlWindow& w, QQuickItem* target, const QStringList& paths);

// Every item below the given one (itself included) of the given type.
template <typename T>
QList<T*> itemsBelow(QQuickItem* root)
{
    QList<T*> found;
    if (!root) return found;
    if (auto* t = qobject_cast<T*>(root)) found << t;
    for (QQuickItem* child : root->childItems()) found << itemsBelow<T>(child);
    return found;
}


// keeps the image as name.png in the folder VX_SCREENSHOT_DIR names, when it is set
inline void keep(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << "}";
}
