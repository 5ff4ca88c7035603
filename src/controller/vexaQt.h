// The one controller object between the QML pages and the rest of the program. QML reaches the
// program only through its public slots and the nine property maps it publishes; the program
// answers through the maps and the object's signals.
#pragma once

#include <QMutex>
#include <QObject>
#include <QQmlPropertyMap>
#include <QString>
#include <QStringList>

class QQmlApplicationEngine;
class vx_Application;

class vexaQt : public QObject
{
    Q_OBJECT

public:
    vexaQt();
    ~vexaQt() override;

    // Builds the data side before the QML engine exists: working directory, path object,
    // data folders, the default contents of the maps.
    void init(const QString& programPath);

    // Publishes the controller and its nine maps to the engine's root context (in this order:
    // "vexaQt", "props", "allJobs", "allEnabledJobs", "allTargets", "allSets", "allProfiles",
    // "currentJob", "qaPatchInfo", "qaColorPicker") and loads "qrc:/qml/main.qml".
    void setupEngine(QQmlApplicationEngine& engine);

    // Keeps the application object (null: forgets it) and hands its menu handlers the windows
    // they open: the framework panels, and the preferences dialog with its edits connected to
    // this controller.
    void setApplication(vx_Application* app);
    vx_Application* application() const { return m_application; }

    QQmlPropertyMap m_props;
    QQmlPropertyMap m_currentJob;
    QQmlPropertyMap m_allJobs;
    QQmlPropertyMap m_allEnabledJobs;
    QQmlPropertyMap m_allTargets;
    QQmlPropertyMap m_allSets;
    QQmlPropertyMap m_allProfiles;
    QQmlPropertyMap m_qaPatchInfo;
    QQmlPropertyMap m_qaColorPicker;

signals:
    void setShowIntroMessage(bool show);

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

    void showIntroMenuActivated(bool show);
    bool isIntroEnabled();
    void setEnabledIntro(bool show);
    void menuAction_Preferences();
    void menuAction_switchIntro();
    void menuAction_CheckForUpdates();
    void menuAction_Support();
    void menuAction_About();

    void catchPickerValuesChanged();
    void catchDeltaEThresholdsChanged();

private:
    void setQALimits();
    void openPreferences();

    double m_sizeRatio = 0;
    double m_fontRatio = 0;
    double m_refResolution = 0;
    double m_refWidth = 0;
    double m_refHeight = 0;
    QMutex m_mutex;
    QString m_previousMainTitle;
    QString m_profilingStage;
    vx_Application* m_application = nullptr;
};

// The controller, built during static initialisation and destroyed at process exit.
extern vexaQt vexaSingleton;

// The whole run of the application; main() calls it and returns its result.
int mainQuick(int argc, char** argv);
