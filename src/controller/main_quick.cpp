// The controller object's lifetime, the start-up routine and its ordered tear-down.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QtQml>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <memory>

#include "CppImageWidget.h"
#include "platform/DisplayEvents.h"
#include "CppTargetIconProvider.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_ProfilingThreadMgrIF.h"
#include "vx_Settings.h"
#include "qmrkFramework/SplashScreen.h"
#include "qmrkFramework/fc_entries.h"
#include "qmrkFramework/vx_PreferencesDialog.h"

vexaQt vexaSingleton;

const char* const cRootPage = "qrc:/qml/main.qml";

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

vexaQt::~vexaQt()
{
    // The pointers are forgotten, not deleted: at process exit the application object is gone,
    // and the jobs were released before it (releaseJobs).
    m_loupeItem = nullptr;
    m_chartItem = nullptr;
    m_workingJob = nullptr;
    m_job = nullptr;
    freeAllTargets();
    m_application = nullptr;
}

void vexaQt::releaseJobs()
{
    disconnectProgress();
    m_job = nullptr;
    if (m_chartItem) m_chartItem->setJobByName(QString());
    delete m_jobList;
    m_jobList = nullptr;
    delete m_workingJob;
    m_workingJob = nullptr;
}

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
    // the engine owns the provider; the job list it reads is the one of the moment
    engine.addImageProvider(QStringLiteral("targets"), new CppTargetIconProvider([this] { return m_jobList; }));
}

QString vexaQt::versionStr(int decimals) { return vx_Application::versionStr(decimals); }

namespace {

// Why the root page gave no window, where the user who started the program can read it: without a
// window the program would run with nothing to quit it by.
void tellPageNotLoaded(const QUrl& page, bool madeSomething, const QList<QQmlError>& errors)
{
    qCWarning(vxController, "vexa: the interface %s did not load%s", qPrintable(page.toString()),
              madeSomething ? " (its root is no window)" : "");
    for (const QQmlError& e : errors) qCWarning(vxController, "%s", qPrintable(e.toString()));
}

} // namespace

bool loadRootPage(QQmlApplicationEngine& engine, const QUrl& page)
{
    QList<QQmlError> errors;
    const auto collect = QObject::connect(&engine, &QQmlEngine::warnings,
                                          [&errors](const QList<QQmlError>& list) { errors += list; });
    engine.load(page);
    QObject::disconnect(collect);
    const QList<QObject*> roots = engine.rootObjects();
    if (!roots.isEmpty() && qobject_cast<QWindow*>(roots.first())) return true;
    tellPageNotLoaded(page, !roots.isEmpty(), errors);
    return false;
}

void fitWindowToScreen(QWindow* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds is known only once it has framed the window; before, a
    // title bar's height is kept free.
    QMargins frame = window->frameMargins();
    if (frame.isNull()) frame = QMargins(0, 40, 0, 0);
    const int width = qMax(window->minimumWidth(), qMin(window->width(), free.width() - frame.left() - frame.right()));
    const int height = qMax(window->minimumHeight(), qMin(window->height(), free.height() - frame.top() - frame.bottom()));
    if (width == window->width() && height == window->height()) return;
    window->resize(width, height);
    // the frame's top left corner inside the free area, the window as near its centre as fits
    const int x = free.x() + qMax(0, (free.width() - width - frame.left() - frame.right()) / 2);
    const int y = free.y() + qMax(0, (free.height() - height - frame.top() - frame.bottom()) / 2);
    window->setFramePosition(QPoint(x, y));
}

namespace {

// The program ends when the user closes its window, whenever that comes. Qt's own rule (the last
// window closed quits) misses two moments of a start: the splash picture is a window of its own
// and keeps the program while it is up, and a quit asked for before the event loop runs is
// dropped. The splash, closed by the user, stands for the program it announces: who closes the
// window of a program that is starting means the program, and would not expect the main window
// to come up after all. (A click on the splash only dismisses the picture.)
class EndOnClose
{
public:
    EndOnClose() = default;
    ~EndOnClose()
    {
        for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
        // closed as its time running out closes it, it calls back no more
        if (m_splash) m_splash->finishSplash();
    }
    EndOnClose(const EndOnClose&) = delete;
    EndOnClose& operator=(const EndOnClose&) = delete;

    // the splash, which calls end() when the user closes it
    void keep(SplashScreen* splash)
    {
        m_splash = splash;
        // the close asked for at its moment comes also to a start that outlasts the splash's time
        if (m_splash && closeAtTheLastMomentAsked()) m_splash->keepShowing();
    }
    // A close of the splash the user asked for while the program was busy starting waits unread
    // until events are read: read at each step of the start, it keeps the main window from coming
    // up after the user's close. Every event the display sent before is read, also one still on
    // its way to the queue. True once the start is to end.
    bool readTheUsersClose()
    {
        if (m_splash && !m_ended) vx_platform::readDisplayEventsSentSoFar();
        return m_ended;
    }
    // The splash closed as a window manager closes it, at the last moment before the close is read
    // for the last time, where the environment asks for it: the program's own check that a close
    // on its way then is not missed.
    static bool closeAtTheLastMomentAsked() { return qEnvironmentVariableIntValue("VX_SPLASH_CLOSED_BEFORE_SHOW") == 1; }
    void closeTheSplashAtTheLastMomentIfAsked()
    {
        if (m_splash && closeAtTheLastMomentAsked())
            vx_platform::closeAsTheWindowManagerDoes(m_splash->windowHandle());
    }
    // The root page's types compiled in the engine's loader thread while this one reads events:
    // the user's close of the splash ends the wait at once. Kept until the page is made from it.
    std::unique_ptr<QQmlComponent> compileReadingTheUsersClose(QQmlEngine& engine, const QUrl& page)
    {
        if (!m_splash || m_ended) return nullptr;
        auto component = std::make_unique<QQmlComponent>(&engine, page, QQmlComponent::Asynchronous);
        QEventLoop waiting;
        QObject::connect(component.get(), &QQmlComponent::statusChanged, &waiting, &QEventLoop::quit);
        m_waiting = &waiting;
        if (component->isLoading()) waiting.exec();
        m_waiting = nullptr;
        return component;
    }
    // The root page made from its compiled types in steps, the user's close read between them: a
    // close ends the making there. Null where the start ended or the page gave no window (told).
    std::unique_ptr<QObject> makeReadingTheUsersClose(QQmlComponent& compiled, QQmlEngine& engine,
                                                      const QVariantMap& initial)
    {
        // A step is a few objects or callbacks of the page; between steps the close is read.
        constexpr int kStepMs = 20;
        QQmlIncubationController steps;
        engine.setIncubationController(&steps);
        QQmlIncubator making(QQmlIncubator::Asynchronous);
        making.setInitialProperties(initial);
        compiled.create(making);
        while (making.isLoading()) {
            steps.incubateFor(kStepMs);
            if (m_splash && !m_ended) QCoreApplication::processEvents();
            if (m_ended) making.clear();
        }
        engine.setIncubationController(nullptr);
        // what was made is ours, also where the close came after the last step
        std::unique_ptr<QObject> root(making.isReady() ? making.object() : nullptr);
        if (m_ended) return nullptr;
        if (auto* window = qobject_cast<QQuickWindow*>(root.get())) {
            // later pages made in steps are made between the window's frames, as in any window
            engine.setIncubationController(window->incubationController());
            return root;
        }
        tellPageNotLoaded(compiled.url(), root != nullptr, making.errors());
        return nullptr;
    }
    void watch(QWindow* window)
    {
        m_connections << QObject::connect(window, &QWindow::visibleChanged, [this](bool visible) {
            if (!visible) end();
        });
    }
    bool ended() const { return m_ended; }
    int exec()
    {
        if (m_ended) return 0;
        m_looping = true;
        const int result = QApplication::exec();
        m_looping = false;
        // what stays of the splash goes with the window it announced
        if (m_splash) m_splash->finishSplash();
        return result;
    }

    void end()
    {
        if (m_ended) return;
        m_ended = true;
        if (m_splash) m_splash->finishSplash();
        if (m_waiting) m_waiting->quit();
        if (m_looping) QCoreApplication::quit();
    }

private:
    QPointer<SplashScreen> m_splash;
    QList<QMetaObject::Connection> m_connections;
    bool m_ended = false;
    bool m_looping = false;
    QEventLoop* m_waiting = nullptr;
};

} // namespace

int runQuick(int argc, char** argv, const QUrl& rootPage, const std::function<void()>& beforeLoop)
{
    int result = 1;
    // The pages' console lines (Qt's category "qml") are debug output like the libraries': off
    // unless asked for (QT_LOGGING_RULES="qml.debug=true" comes after this and wins).
    QLoggingCategory::setFilterRules(QStringLiteral("qml.debug=false"));
    {
        vx_Application app(argc, argv);
        vexaSingleton.setApplication(&app);
        EndOnClose ending;
        if (argc == 1) ending.keep(fc_splashPanel([&ending] { ending.end(); }));
        // the start reads the user's close while it waits for another program
        vexaSingleton.init(QCoreApplication::applicationFilePath(), [&ending] { return ending.readTheUsersClose(); });
        QObject::connect(&app, &vx_Application::setShowIntroMessage, &vexaSingleton,
                         &vexaQt::showIntroMenuActivated);
        registerQmlTypes();
        vexaSingleton.installChartItemHost(true);
        {
            QQmlApplicationEngine engine;
            vexaSingleton.setupEngine(engine);
            // A user who closed the splash while the program started sees no window come up: the
            // close is read before the page loads, while its types compile, while it is made from
            // them, and once it is made, before the window shows.
            ending.readTheUsersClose();
            const std::unique_ptr<QQmlComponent> compiled = ending.compileReadingTheUsersClose(engine, rootPage);
            // the window shows once the close is read
            const QVariantMap hidden{{QStringLiteral("visible"), false}};
            std::unique_ptr<QObject> made;
            QWindow* window = nullptr;
            if (compiled && compiled->isReady()) {
                made = ending.makeReadingTheUsersClose(*compiled, engine, hidden);
                window = qobject_cast<QWindow*>(made.get());
            } else if (!ending.ended()) {
                // without a splash to close, or with errors the engine tells
                engine.setInitialProperties(hidden);
                if (loadRootPage(engine, rootPage)) window = qobject_cast<QWindow*>(engine.rootObjects().first());
            }
            if (ending.ended()) {
                result = 0;
            } else if (window) {
                // before the introduction locks the window's size
                fitWindowToScreen(window);
                qCDebug(vxController, "the main window shows once the user's close is read a last time");
                ending.closeTheSplashAtTheLastMomentIfAsked();
                if (ending.readTheUsersClose()) {
                    result = 0;
                } else {
                    window->setVisible(true);
                    ending.watch(window);
                    emit app.setShowIntroMessage(vx_Settings::instance()->showIntro());
                    if (beforeLoop) beforeLoop();
                    result = ending.exec();
                }
            }
            // the page goes before the engine that made it
            made.reset();
        }
        // The scene is gone: no page reaches the jobs any more. They go before the application,
        // and so does the profiling run's manager, which stops and waits for a running run.
        vexaSingleton.releaseJobs();
        vexaSingleton.installChartItemHost(false);
        vx_ProfilingThreadMgrIF::destroyInstance();
        vexaSingleton.setApplication(nullptr);
    }
    return result;
}

int mainQuick(int argc, char** argv) { return runQuick(argc, argv, QUrl(QLatin1String(cRootPage))); }
