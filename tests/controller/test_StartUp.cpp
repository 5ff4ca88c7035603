// The whole start-up and tear-down: a root page that does not load ends the run with an error,
// quitting while a job still loads leaves nothing behind, and a first start in a fresh home folder
// shows the sample job on the overview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sched.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "OwnCase.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "StderrCapture.h"
#include "platform/FileBeside.h"
#include "qmrkFramework/SplashScreen.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_BuildInfo.h"
#include "vx_SampleJob.h"
#include "vx_full_disk.h"
#include "vx_test_env.h"
#include "vx_wait.h"
#include "WaitUntil.h"

namespace {

TEST(StartUp, RootPageWithoutAWindowEndsTheRunWithItsErrors)
{
    struct Case { const char* file; const char* text; const char* error; } cases[] = {
        {"broken.qml", "import QtQuick 2.5\nItem {\n    width: \n", "broken.qml:"},
        {"item.qml", "import QtQuick 2.5\nItem {}\n", "its root is no window"},
    };
    for (const Case& k : cases) {
        const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/" + k.file, k.text);
        ASSERT_FALSE(page.isEmpty());
        Arguments args;
        StderrCapture capture;
        bool loopRan = false;
        const int rc = runQuick(args.argc, args.argv, QUrl::fromLocalFile(page), [&] { loopRan = true; });
        const QString err = capture.stop();
        EXPECT_NE(rc, 0) << k.file;
        EXPECT_FALSE(loopRan) << k.file;
        EXPECT_TRUE(err.contains("did not load")) << err.toStdString();
        EXPECT_TRUE(err.contains(k.error)) << err.toStdString();
        // The jobs were released with the run.
        EXPECT_EQ(vexaSingleton.jobList(), nullptr) << k.file;
        EXPECT_EQ(vexaSingleton.jobInUse(), nullptr) << k.file;
    }
}

TEST(StartUp, QuittingWhileTheShotLoadsIsClean)
{
    Arguments args;
    bool loopRan = false, loading = false;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        loopRan = true;
        EXPECT_TRUE(vexaSingleton.setCurrentJob("Sample", "tileView", false));
        vexaSingleton.refreshCurrentJob4UI();
        vx_Job* job = vexaSingleton.jobInUse();
        QObject::connect(job, &vx_JobIF::chartImageLoading, [&](bool on) { loading = loading || on; });
        job->setChartImageFilePath(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(loopRan);
    EXPECT_TRUE(loading);
    EXPECT_EQ(vexaSingleton.jobList(), nullptr);
    EXPECT_EQ(vexaSingleton.currentJobObject(), nullptr);
}

// The program quits right after one of its lists was given a long text. Qt's XmlListModel read
// such texts on a query thread at the lowest priority, and the end of the program waited for its
// query: minutes on a busy machine. The pages' lists read their text when it is set: at the quit
// both are read, nothing of them is left for the end, and the process ends with status 0, not on
// a signal.
TEST(StartUp, QuittingWhileAListLoadsEndsTheProcessCleanly)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    startOwnCase(child, "StartUpChild.DISABLED_QuitWhileAListLoads");
    ASSERT_TRUE(child.waitForFinished(kVxChildMs)) << child.readAll().toStdString();
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// A thread still at work when the process ends would get the processor at any moment, also while
// the libraries' own data is already gone. The child's end gives it that moment: after main, with
// the other static data torn down, it waits a little before the process goes.
bool gSlowEnd = false;
struct SlowEnd
{
    ~SlowEnd()
    {
        if (gSlowEnd) std::this_thread::sleep_for(std::chrono::seconds(2));
    }
} gSlowEndAtExit;

TEST(StartUpChild, DISABLED_QuitWhileAListLoads)
{
    gSlowEnd = true;
    QByteArray text = "<targets>";
    for (int i = 0; i < 5000; ++i)
        text += "<target><index>" + QByteArray::number(i) + "</index><name>Target " + QByteArray::number(i)
                + "</name></target>";
    text += "</targets>";
    std::vector<int> statusAtQuit, countAtQuit;
    const int rc = runQuickProgram({}, [&] {
        QQuickWindow* window = mainWindow();
        ASSERT_NE(window, nullptr);
        QQmlComponent component(qmlEngine(window));
        component.setData("import VxLists 1.0\n"
                          "XmlRows { query: \"/targets/target\"; XmlField { name: \"name\"; query: \"name/string()\" } }",
                          QUrl());
        for (int i = 0; i < 2; ++i) {
            QObject* list = component.create(qmlContext(window));
            ASSERT_NE(list, nullptr) << component.errorString().toStdString();
            list->setParent(window);
            list->setProperty("xml", QString::fromLatin1(text));
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, list, [&statusAtQuit, &countAtQuit, list] {
                statusAtQuit.push_back(list->property("status").toInt());
                countAtQuit.push_back(list->property("count").toInt());
            });
        }
        // now, before the loop turned once
        QCoreApplication::quit();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(statusAtQuit, std::vector<int>({1, 1})); // Ready
    EXPECT_EQ(countAtQuit, std::vector<int>({5000, 5000}));
}

// The threads of the process, by name, that run at the lowest priority (SCHED_IDLE): beside busy
// processes such a thread gets next to no processor, and whoever waits for it waits as long.
QStringList threadsAtTheLowestPriority()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sched_getscheduler(tid.toInt()) != SCHED_IDLE) continue;
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : tid);
    }
    return names;
}

// The pages' lists read their texts on no thread that the end of the program, or the user,
// would wait for while the machine is busy: with a job shown and the job's target list on the
// page, no thread of the program runs at the lowest priority, which an ordinary user could not
// raise.
TEST(StartUp, NoThreadOfTheProgramRunsAtTheLowestPriority)
{
    Arguments args;
    QStringList idle;
    int targets = -1;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        EXPECT_TRUE(vexaSingleton.setCurrentJob("Sample", "tileView", false));
        vexaSingleton.refreshCurrentJob4UI();
        QTimer::singleShot(0, qApp, [&] {
            if (QQuickWindow* window = mainWindow())
                if (QQuickItem* list = findItem(window->contentItem(), "targetsList")) targets = list->property("count").toInt();
            idle = threadsAtTheLowestPriority();
            QCoreApplication::quit();
        });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(targets, 1) << "the job's target list is on the page";
    EXPECT_EQ(idle.join(", ").toStdString(), "");
}

// Points HOME and the XDG data and configuration folders at a new empty folder while it lives. Qt
// keeps the settings folder it found first for the whole process: it is pointed there as well.
class FreshHome
{
public:
    explicit FreshHome(const QString& name)
    {
        const QString home = QString::fromStdString(vxTestSandbox()) + "/" + name;
        const QString dirs[] = {home, home + "/.local/share", home + "/.config"};
        const char* vars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
        for (int i = 0; i < 3; ++i) {
            QDir().mkpath(dirs[i]);
            mSaved[i] = qgetenv(vars[i]);
            qputenv(vars[i], QFile::encodeName(dirs[i]));
        }
        setSettingsPath(dirs[2]);
    }
    ~FreshHome()
    {
        const char* vars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
        for (int i = 0; i < 3; ++i) qputenv(vars[i], mSaved[i]);
        setSettingsPath(QFile::decodeName(mSaved[2]));
    }

private:
    static void setSettingsPath(const QString& dir)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    }

    QByteArray mSaved[3];
};

// Shown on screen: visible itself and up the tree, not empty, and inside the window.
bool onScreen(QQuickItem* item)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.intersects(QRectF(QPointF(0, 0), item->window()->size()));
}

// Whether an item below root shows the text on screen.
bool showsText(QQuickItem* root, const QString& text)
{
    if (root->property("text").toString() == text && onScreen(root)) return true;
    for (QQuickItem* child : root->childItems())
        if (showsText(child, text)) return true;
    return false;
}

// Inside a run: once the window shows its alert (a critical one, or the one named), takes the
// alert's title and message; the run ends then.
void takeShownAlert(QString& title, QString& message, const char* kind = "alertGeneric")
{
    QuitAfter quitAfter;
    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    QQuickItem* alert = findItem(window->contentItem(), kind);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isExposed() && onScreen(alert); })) << "no alert shown";
    title = alert->property("titleText").toString();
    message = alert->property("messageText").toString();
}

// A click at the middle of item, as a user's.
void click(QQuickWindow* window, QQuickItem* item)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

TEST(StartUp, AFreshHomeShowsTheSampleJobOnTheOverview)
{
    FreshHome home("fresh-home");
    Arguments args;
    QStringList introShown, overview;
    QString cardName, stripName, version;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        QuitAfter quitAfter;
        QQuickWindow* window = mainWindow();
        ASSERT_NE(window, nullptr);
        QQuickItem* root = window->contentItem();
        // a first start opens on the introduction; its "skip" link leads to the overview
        QQuickItem* skip = nullptr;
        ASSERT_TRUE(waitUntil([&] { return window->isExposed() && onScreen(skip = findItem(root, "skipIntro")); }))
            << "no introduction shown";
        introShown << "intro";
        if (QQuickItem* shown = findItem(root, "introVersion")) version = shown->property("text").toString();
        click(window, skip);
        QQuickItem *card = nullptr, *strip = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            card = findItem(root, QStringLiteral("jobCard_") + cSampleJobName);
            strip = findItem(root, "jobsNavigation");
            return onScreen(findItem(root, "frontPage")) && onScreen(card) && onScreen(strip);
        })) << "no overview shown";
        if (QQuickItem* name = findItem(card, "cardJobName")) cardName = name->property("text").toString();
        if (showsText(strip, cSampleJobName)) stripName = cSampleJobName;
        overview << "shown";
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(introShown, QStringList{"intro"});
    // the version whole, as the build and the manuals give it
    EXPECT_EQ(version.toStdString(), "Version " VX_VERSION);
    ASSERT_EQ(overview, QStringList{"shown"});
    EXPECT_EQ(cardName, "Sample");
    EXPECT_EQ(stripName, "Sample");
    // the job was written into the fresh home's jobs folder
    EXPECT_TRUE(QFile::exists(vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml"));
    EXPECT_TRUE(vx_Application::jobsDirPath().startsWith(QString::fromStdString(vxTestSandbox()) + "/fresh-home/"));
}

// The user's close of the splash picture, read at a chosen moment of a start: while the splash is
// being shown (before the start has loaded its main window), or once the main window is loaded,
// before the event loop runs. The splash's own time never runs out meanwhile.
enum class SplashClose { None, WhileItShows, OnceTheWindowLoaded, WhileThePageIsMade };
SplashClose sSplashClose = SplashClose::None;
int sSplashesShown = 0;

class SplashCloser : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // its time running out would close it as its own end, not the user's
        if (event->type() == QEvent::Timer && qobject_cast<SplashScreen*>(watched->parent())) return true;
        // the window system's close, read as the program reads events (showing the splash does)
        auto* splash = qobject_cast<SplashScreen*>(watched);
        if (event->type() != QEvent::Show || !splash) return false;
        ++sSplashesShown;
        if (sSplashClose == SplashClose::WhileItShows) QCoreApplication::postEvent(splash->windowHandle(), new QCloseEvent);
        return false;
    }
};

// Every application object of this test program while a case asks for it: the splash's closer.
void installSplashCloser()
{
    if (sSplashClose != SplashClose::None) qApp->installEventFilter(new SplashCloser(qApp));
}

// The user closes the splash (the window system's close) now.
void closeTheSplash()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<SplashScreen*>(widget); splash && splash->isVisible())
            splash->windowHandle()->close();
}

// The program started as a user starts it (its splash picture shows), and the user closes the
// splash while it starts: the program ends without its event loop. Where it read the close before
// its main window loaded, that window never comes up.
TEST(StartUp, TheSplashClosedByTheUserEndsTheStart)
{
    for (const SplashClose when : {SplashClose::WhileItShows, SplashClose::OnceTheWindowLoaded}) {
        const bool early = when == SplashClose::WhileItShows;
        SCOPED_TRACE(early ? "closed while it shows" : "closed once the main window loaded");
        FreshHome home(early ? "splash-closed-early" : "splash-closed-late");
        sSplashClose = when;
        sSplashesShown = 0;
        char name[] = "vexa5";
        char* argv[] = {name, nullptr};
        int argc = 1;
        bool loaded = false, looped = false;
        const int rc = runQuick(argc, argv, QUrl(QLatin1String(cRootPage)), [&] {
            loaded = true;
            if (!early) closeTheSplash();
            // a loop that runs on goes on until the user's next close: here it is ended, and told
            QTimer::singleShot(kVxWaitMs, qApp, [&] {
                looped = true;
                QCoreApplication::quit();
            });
        });
        sSplashClose = SplashClose::None;
        EXPECT_EQ(sSplashesShown, 1);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(loaded, !early) << "the main window loaded after the user closed the splash";
        EXPECT_FALSE(looped) << "the program ran on after the user closed the splash";
    }
}

// What a page made by the test tells of its making: how many of its parts were completed. The
// first one completed closes the splash as the user does.
class MakingProbe : public QObject
{
    Q_OBJECT
public:
    int made = 0;
    Q_INVOKABLE void partMade()
    {
        if (made++ == 0)
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* splash = qobject_cast<SplashScreen*>(widget); splash && splash->isVisible())
                    QCoreApplication::postEvent(splash->windowHandle(), new QCloseEvent);
        // a part that takes its time, as a page's parts do on a busy machine
        QThread::msleep(50);
    }
};

const char* const kPageOfSlowParts = R"(import QtQuick 2.5
import QtQuick.Window 2.2
import StartUpProbe 1.0
Window {
    width: 200; height: 100
    Item { Component.onCompleted: MakingProbe.partMade() }
    Item { Component.onCompleted: MakingProbe.partMade() }
    Item { Component.onCompleted: MakingProbe.partMade() }
    Item { Component.onCompleted: MakingProbe.partMade() }
    Item { Component.onCompleted: MakingProbe.partMade() }
    Item { Component.onCompleted: MakingProbe.partMade() }
}
)";

// The splash closed by the user while the start makes its page from the compiled types: the
// making ends there, and the start with it, without its main window.
TEST(StartUp, TheSplashClosedWhileThePageIsMadeEndsTheMaking)
{
    FreshHome home("splash-closed-while-made");
    static MakingProbe probe;
    probe.made = 0;
    qmlRegisterSingletonInstance("StartUpProbe", 1, 0, "MakingProbe", &probe);
    const QString page = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/slow-parts.qml", kPageOfSlowParts);
    ASSERT_FALSE(page.isEmpty());
    sSplashClose = SplashClose::WhileThePageIsMade;
    char name[] = "vexa5";
    char* argv[] = {name, nullptr};
    int argc = 1;
    bool shown = false;
    const int rc = runQuick(argc, argv, QUrl::fromLocalFile(page), [&] { shown = true; });
    sSplashClose = SplashClose::None;
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(shown) << "the main window showed after the user closed the splash";
    EXPECT_GE(probe.made, 1) << "the page's making never began";
    EXPECT_LT(probe.made, 6) << "the page was made whole after the user closed the splash";
}

// A home whose data folder cannot hold the jobs folder (a file stands where a folder belongs): the
// start says so once, in the log and on the first page, naming the folder and the reason.
TEST(StartUp, AJobsFolderThatCannotBeMadeIsSaidOnceAtStart)
{
    FreshHome home("unmakeable-home");
    ASSERT_FALSE(vxWriteFile(vx_Application::companySharedDirPath(), "a file, not a folder").isEmpty());
    Arguments args;
    StderrCapture capture;
    QString title, message;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] { takeShownAlert(title, message); });
    const QString err = capture.stop();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(title, "Data Folder Missing");
    // the cause in the program's words, which the window's language translates
    EXPECT_TRUE(message.contains(vx_Application::jobsDirPath()) && message.contains("is in the way"))
        << message.toStdString();
    EXPECT_EQ(err.count("cannot create the jobs folder"), 1) << err.toStdString();
}

// A settings file the program cannot use, met at a start: bytes that are no settings (a file
// overwritten, a disk's fault) or a folder at its name. The start says so in the window and the
// log, naming the file and where what was there is kept, whole; the settings it writes then are
// in a new file at the name.
TEST(StartUp, ASettingsFileThatCannotBeUsedIsToldAndKeptAside)
{
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i) random[i] = char((i * 1103515245u + 12345u) >> 16);
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "random bytes");
        FreshHome home(folder ? "settings-folder" : "settings-random");
        const QString path = QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).fileName();
        QDir().mkpath(QFileInfo(path).path());
        if (folder)
            ASSERT_TRUE(QDir().mkpath(path + "/inside"));
        else
            ASSERT_FALSE(vxWriteFile(path, random).isEmpty());
        Arguments args;
        StderrCapture capture;
        QString title, message;
        const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] { takeShownAlert(title, message, "alertWindowWarning"); });
        const QString err = capture.stop();
        EXPECT_EQ(rc, 0);
        const QStringList kept = QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + ".not-read-*"},
                                                                 QDir::AllEntries | QDir::NoDotAndDotDot);
        ASSERT_EQ(kept.size(), 1) << err.toStdString();
        const QString keptAs = QFileInfo(path).dir().filePath(kept.first());
        EXPECT_EQ(title, "Settings Not Read");
        EXPECT_EQ(message.toStdString(),
                  QString("The settings file \"%1\" cannot be used: %2. The program starts with its default settings "
                          "and keeps what you set from now on in a new file of that name. What was there is kept as "
                          "\"%3\".")
                      .arg(path, folder ? "a folder bears its name" : "it holds no settings the program can read", keptAs)
                      .toStdString());
        EXPECT_TRUE(err.contains("the settings file <" + path + "> cannot be used")) << err.toStdString();
        if (folder)
            EXPECT_TRUE(QFileInfo(keptAs + "/inside").isDir());
        else
            EXPECT_EQ(vxReadFile(keptAs), random);
        // the start's own settings (its language, its job lists) in a new store at the name
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_FALSE(QSettings(path, QSettings::IniFormat).value("language").toString().isEmpty());
    }
}

// A first start on a full disk (no file may grow while the program starts): the window says that
// the sample job could not be installed, and why; the next start, with room again, installs it.
TEST(StartUp, AFullFirstStartSaysTheSampleJobIsMissingAndTheNextInstallsIt)
{
    FreshHome home("full-first-start");
    const QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    auto disk = std::make_unique<VxFullDisk>(VxFullDiskKind::SizeLimit, data);
    ASSERT_TRUE(disk->fill(0));
    QString title, message;
    {
        Arguments args;
        const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
            disk.reset();
            takeShownAlert(title, message);
        });
        disk.reset();
        EXPECT_EQ(rc, 0);
    }
    EXPECT_EQ(title, "Sample Job Not Installed");
    EXPECT_TRUE(message.contains(vx_platform::saveFailureText(EFBIG))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml"));

    QStringList jobNames;
    Arguments args;
    EXPECT_EQ(runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)),
                       [&] {
                           vx_JobListIF* list = vexaSingleton.jobList();
                           for (int i = 0; list && i < list->size(); ++i)
                               jobNames << list->getJob(i)->humanReadableJobName();
                           QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                       }),
              0);
    EXPECT_EQ(jobNames, QStringList{cSampleJobName});
    EXPECT_TRUE(QFile::exists(vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml"));
}

// Files a user may leave in the data folders, made to stall or crash the readers: nested
// 140,000 levels deep, targets inside targets, template paths out of the templates folder, a "|"
// in a set's name, FIFOs named like job, template, set and film-curve files. The program starts
// as ever, shows its overview, lists its jobs, and leaves each such file out; the job and set
// files it leaves out are told.
TEST(StartUp, HostileFilesInTheDataFoldersLeaveTheStartAsEver)
{
    FreshHome home("hostile-home");
    // A first start, which also names the data folders.
    {
        Arguments args;
        ASSERT_EQ(runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)),
                           [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }),
                  0);
    }
    const QByteArray deep = QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000);
    const QString jobs = vx_Application::jobsDirPath(), templates = vx_Application::templatesDirPath();
    const QString targets = templates + "/Targets", sets = vx_Application::setsDirPath();
    const QString curves = vx_Application::filmCurvesDirPath();
    for (const QString& dir : {jobs, targets, sets, curves}) ASSERT_TRUE(QDir().mkpath(dir));
    auto write = [](const QString& path, const QByteArray& bytes) { ASSERT_FALSE(vxWriteFile(path, bytes).isEmpty()); };
    write(jobs + "/Studio.xml", "<Job><Job_ID>studio</Job_ID><Job_HumanReadable>Studio</Job_HumanReadable>"
                                "<Targets><targetdescription><name>T</name></targetdescription></Targets></Job>");
    write(jobs + "/Deep.xml", "<Job>" + deep + "</Job>");
    write(jobs + "/Nested.xml", "<Job><Job_ID>nested</Job_ID><Job_HumanReadable>Nested</Job_HumanReadable><Targets>" +
                                    QByteArray("<targetdescription><name>T</name>").repeated(50) +
                                    QByteArray("</targetdescription>").repeated(50) + "</Targets></Job>");
    write(targets + "/Deep.xml", "<targetdescription>" + deep + "</targetdescription>");
    write(targets + "/Outside.xml", "<targetdescription><name>Outside</name><ReferencePath>/etc</ReferencePath>"
                                    "<ReferenceName>passwd</ReferenceName></targetdescription>");
    write(sets + "/Deep.xml", "<Set>" + deep + "</Set>");
    write(sets + "/x|y.xml", "<Set><ExpertSettings/></Set>");
    write(curves + "/Camera.xml", "<qmrk_ColorCurve>" + deep + "</qmrk_ColorCurve>");
    for (const QString& dir : {jobs, targets, sets, curves}) ASSERT_FALSE(vxMakeFifo(dir + "/Fifo.xml").isEmpty());

    Arguments args;
    QStringList jobNames, shown;
    QString setList;
    QStringList told;
    bool filmCurve = true;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        vx_JobListIF* list = vexaSingleton.jobList();
        for (int i = 0; list && i < list->size(); ++i) jobNames << list->getJob(i)->humanReadableJobName();
        setList = vexaSingleton.parseSets();
        int index = -1, enabledIndex = -1;
        if (auto* job = qobject_cast<vx_Job*>(vexaSingleton.findJob("Studio", index, enabledIndex)))
            filmCurve = job->hasFilmCurve("Camera");
        QuitAfter quitAfter;
        QQuickWindow* window = mainWindow();
        ASSERT_NE(window, nullptr);
        QQuickItem* root = window->contentItem();
        // the introduction, where the start opens on it, leads to the overview; the start's
        // warnings are read and answered
        waitUntil([&] {
            shown.clear();
            if (QQuickItem* warning = findItem(root, "alertWindowWarning"); window->isExposed() && onScreen(warning)) {
                const QString title = warning->property("titleText").toString();
                if (told.isEmpty() || told.last() != title) told << title;
                click(window, findItem(warning, "button_ok"));
                return false;
            }
            if (QQuickItem* skip = findItem(root, "skipIntro"); window->isExposed() && onScreen(skip)) {
                click(window, skip);
                return false;
            }
            QQuickItem* strip = findItem(root, "jobsNavigation");
            if (!onScreen(findItem(root, "frontPage")) || !onScreen(strip)) return false;
            for (const QString& name : {QStringLiteral("Sample"), QStringLiteral("Studio")})
                if (showsText(strip, name)) shown << name;
            return shown.size() == 2;
        });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(shown, (QStringList{"Sample", "Studio"})) << "the overview shows the jobs";
    jobNames.sort();
    EXPECT_EQ(jobNames, (QStringList{"Nested", "Sample", "Studio"})) << "the deep file and the FIFO left out";
    EXPECT_EQ(setList, "") << "a name with the list's separator, a file nested too deep and a FIFO are not listed";
    EXPECT_EQ(told, (QStringList{"Jobs Not Listed", "Sets Not Listed"})) << "the files left out are told";
    EXPECT_FALSE(filmCurve);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSplashCloser)

#include "test_StartUp.moc"
