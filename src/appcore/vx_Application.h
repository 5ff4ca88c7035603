// The process's one QApplication: application identity, translators of the interface language,
// the application menu and its handlers, and the static accessors of data folders, identity texts
// and command-line switches.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

class QMenuBar;

// The windows the menu handlers open: the framework panels (with the profile computation's
// version they show) and the preferences dialog. They live in the libraries above this one, which
// hand them over at start-up (the controller, when it is given the application object); a handler
// whose window was not handed over does nothing.
struct vx_MenuPanels
{
    std::function<void(const char* profilerVersion)> about;
    std::function<void()> help;
    std::function<void()> preferences;
    std::function<void(const char* profilerVersion)> support;
    std::function<void()> update;
};

class vx_Application : public QApplication
{
    Q_OBJECT

public:
    vx_Application(int& argc, char** argv);
    ~vx_Application() override;

    void setupTranslators();
    QMenuBar* createMenuBar();
    void setMenuPanels(vx_MenuPanels panels) { m_panels = std::move(panels); }

    // Folders. None of them is created or checked here, except the private temporary folder,
    // which must exist with mode 0700 before anyone writes into it.
    static QString homeDirPath();
    static QString desktopDirPath();
    static QString tempDirPath();
    static QString sharedDirPath();
    static QString companySharedDirPath();
    static QString productSharedDirPath();
    static QString jobsDirPath();
    // Makes a data folder and those above it that are missing; false with the system's reason
    // ("Permission denied") in *why.
    static bool makeDataFolder(const QString& folder, QString* why);
    static QString templatesDirPath();
    static QString filmCurvesDirPath();
    static QString illuminantsDirPath();
    static QString setsDirPath();
    // The files that ship with the program (see BundleResources.h), and its folders of
    // translations, manuals and the templates shipped for the user's templates folder.
    static QString resourcesDirPath();
    static QString translationsDirPath();
    static QString pdfManualsDirPath();
    static QString shippedTemplatesDirPath();

    // Identity texts.
    static QString companyName();
    static QString productName();
    static QString productClassName();
    static QString versionStr(int n);
    static QString copyRightStr();
    // The identity line for a given build number (empty: no build part).
    static QString makeCopyRightStr(const QString& buildNumber);
    // The build number of this build, or empty.
    static QString buildNumber();

    // Command-line switches: the argument that follows the switch, or empty.
    static int findArgumentIndex(const QString& name);
    static QString argumentChartImage();
    static QString argumentJobName();
    static QString argumentOutputName();
    static bool argumentUseLastJob();

signals:
    void setShowIntroMessage(bool show);

public slots:
    void catchActionAbout();
    void catchActionHelp();
    void catchActionPreferences();
    void catchActionQuit();
    void catchActionSupport();
    void catchActionUpdate();
    void catchActionSwitchIntro();

private:
    vx_MenuPanels m_panels;
};
