#include "vexaQt.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtDebug>

#include "Config.h"
#include "vx_Application.h"
#include "vx_Settings.h"
#include "qmrkFramework/fc_entries.h"
#include "qmrkFramework/vx_PreferencesDialog.h"

vexaQt vexaSingleton;

// The compiled-in QML tree is registered before main (the resource macros must be used at global
// scope, and a static library's own registration would be dropped by the linker).
static void initQmlResources() { Q_INIT_RESOURCE(qml); }
static void cleanupQmlResources() { Q_CLEANUP_RESOURCE(qml); }

namespace {
struct QmlResources
{
    QmlResources() { initQmlResources(); }
    ~QmlResources() { cleanupQmlResources(); }
};
const QmlResources sQmlResources;
} // namespace

vexaQt::vexaQt() : QObject(nullptr) {}

vexaQt::~vexaQt() { m_application = nullptr; }

void vexaQt::setApplication(vx_Application* app)
{
    m_application = app;
    if (!app) return;
    vx_MenuPanels panels;
    panels.about = fc_aboutPanel;
    panels.help = fc_helpPanel;
    panels.preferences = [this] { openPreferences(); };
    panels.support = fc_supportPanel;
    panels.update = fc_updatePanel;
    app->setMenuPanels(std::move(panels));
}

void vexaQt::openPreferences()
{
    // Modal, on this stack, without parent or window flags; gone when it closes. Changed
    // thresholds and picker values reach the quality view while it is open.
    vx_PreferencesDialog dialog(nullptr, Qt::WindowFlags());
    for (auto sig : {&vx_PreferencesDialog::colorDeltaEThresholdLowerEdited,
                     &vx_PreferencesDialog::colorDeltaEThresholdUpperEdited,
                     &vx_PreferencesDialog::neutralDeltaEThresholdEdited,
                     &vx_PreferencesDialog::neutralLightThresholdEdited,
                     &vx_PreferencesDialog::neutralChromaThresholdEdited,
                     &vx_PreferencesDialog::overallDeltaEThresholdEdited})
        connect(&dialog, sig, this, &vexaQt::catchDeltaEThresholdsChanged);
    connect(&dialog, &vx_PreferencesDialog::pickerValuesEdited, this, &vexaQt::catchPickerValuesChanged);
    dialog.exec();
}

void vexaQt::init(const QString& programPath)
{
    Q_UNUSED(programPath);
    m_sizeRatio = 1.0;
    m_fontRatio = 1.0;
    m_refResolution = 72.0;
    m_refWidth = 1200.0;
    m_refHeight = 800.0;
    setQALimits();

    QDir().mkpath(vx_Application::jobsDirPath());
    // Relative files of the profile computation ("ScanPrefs") are looked up in the private
    // working folder, never in a folder other users can write.
    const QString temp = vx_Application::tempDirPath();
    if (!temp.isEmpty()) QDir::setCurrent(temp);
    ConfigIF::instance()->setPaths(temp, vx_Application::templatesDirPath(), vx_Application::copyRightStr());
}

void vexaQt::setupEngine(QQmlApplicationEngine& engine)
{
    QQmlContext* ctx = engine.rootContext();
    ctx->setContextProperty(QStringLiteral("vexaQt"), this);
    ctx->setContextProperty(QStringLiteral("props"), &m_props);
    ctx->setContextProperty(QStringLiteral("allJobs"), &m_allJobs);
    ctx->setContextProperty(QStringLiteral("allEnabledJobs"), &m_allEnabledJobs);
    ctx->setContextProperty(QStringLiteral("allTargets"), &m_allTargets);
    ctx->setContextProperty(QStringLiteral("allSets"), &m_allSets);
    ctx->setContextProperty(QStringLiteral("allProfiles"), &m_allProfiles);
    ctx->setContextProperty(QStringLiteral("currentJob"), &m_currentJob);
    ctx->setContextProperty(QStringLiteral("qaPatchInfo"), &m_qaPatchInfo);
    ctx->setContextProperty(QStringLiteral("qaColorPicker"), &m_qaColorPicker);
    engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
}

QString vexaQt::versionStr(int decimals) { return vx_Application::versionStr(decimals); }

void vexaQt::showIntroMenuActivated(bool show) { emit setShowIntroMessage(show); }

bool vexaQt::isIntroEnabled() { return vx_Settings::instance()->showIntro(); }

void vexaQt::setEnabledIntro(bool show) { vx_Settings::instance()->setShowIntro(show); }

void vexaQt::menuAction_Preferences()
{
    if (m_application) m_application->catchActionPreferences();
}

void vexaQt::menuAction_switchIntro() { emit setShowIntroMessage(!vx_Settings::instance()->showIntro()); }

void vexaQt::menuAction_CheckForUpdates()
{
    if (m_application) m_application->catchActionUpdate();
}

void vexaQt::menuAction_Support()
{
    if (m_application) m_application->catchActionSupport();
}

void vexaQt::menuAction_About()
{
    if (m_application) m_application->catchActionAbout();
}

void vexaQt::setQALimits()
{
    vx_Settings* s = vx_Settings::instance();
    m_qaPatchInfo.insert(QStringLiteral("colorDeltaEThresholdLower"), s->colorDeltaEThresholdLower());
    m_qaPatchInfo.insert(QStringLiteral("colorDeltaEThresholdUpper"), s->colorDeltaEThresholdUpper());
    m_qaPatchInfo.insert(QStringLiteral("neutralDeltaEThreshold"), s->neutralDeltaEThreshold());
    m_qaPatchInfo.insert(QStringLiteral("neutralLightThreshold"), s->neutralLightThreshold());
    m_qaPatchInfo.insert(QStringLiteral("neutralChromaThreshold"), s->neutralChromaThreshold());
    m_qaPatchInfo.insert(QStringLiteral("overallDeltaEThreshold"), s->overallDeltaEThreshold());
}

void vexaQt::catchDeltaEThresholdsChanged() { setQALimits(); }

void vexaQt::catchPickerValuesChanged() {}

int mainQuick(int argc, char** argv)
{
    int result;
    {
        vx_Application app(argc, argv);
        vexaSingleton.setApplication(&app);
        if (argc == 1) fc_splashPanel();
        vexaSingleton.init(QString::fromLatin1(argv[0]));
        QObject::connect(&app, &vx_Application::setShowIntroMessage, &vexaSingleton,
                         &vexaQt::showIntroMenuActivated);
        {
            QQmlApplicationEngine engine;
            vexaSingleton.setupEngine(engine);
            emit app.setShowIntroMessage(vx_Settings::instance()->showIntro());
            result = QApplication::exec();
        }
        vexaSingleton.setApplication(nullptr);
    }
    return result;
}
