// The program started as a user starts it (the program itself, no arguments: with its splash
// picture) on a display with a window manager, and closed in its first seconds the ways a user
// closes a window: Alt+F4 and a click on the close button of the main window's title bar, and the
// splash closed as a window manager closes the window that has the keyboard on Alt+F4. Each time
// the process ends, whatever the splash does; where the splash was closed while the start was
// still busy, without its main window ever coming up.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

#include "XTestInput.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <X11/Xatom.h>

namespace {

// The display's windows as the window manager knows them, on a connection of the test's own.
class Screen
{
public:
    Screen() : m_display(XOpenDisplay(nullptr))
    {
        // a window of the program may go between its listing and a look at it
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool ok() const { return m_display != nullptr; }

    // A window manager runs: it names itself on the root window.
    bool managed() { return !cardinals(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }

    // The windows of process pid the window manager lists and shows, of the type given
    // ("_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_NORMAL").
    std::vector<Window> windowsOf(qint64 pid, const char* type)
    {
        std::vector<Window> found;
        for (unsigned long w : cardinals(root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const std::vector<unsigned long> owner = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
            if (owner.empty() || qint64(owner.front()) != pid) continue;
            const std::vector<unsigned long> types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
            if (types.empty() || types.front() != atom(type)) continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable) found.push_back(w);
        }
        return found;
    }
    bool active(Window w)
    {
        const std::vector<unsigned long> a = cardinals(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !a.empty() && a.front() == w;
    }
    // The window manager has framed the window: its title bar, and with it the close button, is
    // there to be clicked.
    bool framed(Window w)
    {
        const std::vector<unsigned long> frame = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        return frame.size() == 4 && frame[2] > 0;
    }
    // The point of the close button at the right end of the window's title bar.
    QPoint closeButton(Window w)
    {
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(m_display, w, root(), 0, 0, &x, &y, &child);
        XWindowAttributes a;
        XGetWindowAttributes(m_display, w, &a);
        const std::vector<unsigned long> frame = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        const int right = frame.size() == 4 ? int(frame[1]) : 0, top = frame.size() == 4 ? int(frame[2]) : 0;
        return QPoint(x + a.width + right - top / 2, y - top / 2);
    }
    // While the display is held, no other program's request is carried out: what the test looks
    // at and does meanwhile happens at one moment for them.
    void hold()
    {
        XGrabServer(m_display);
        XSync(m_display, False);
    }
    void release()
    {
        XUngrabServer(m_display);
        XSync(m_display, False);
    }

    // What a window manager sends for Alt+F4 to the window that has the keyboard (openbox gives a
    // splash neither the keyboard nor a close, other window managers do).
    void sendClose(Window w)
    {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(atom("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &e);
        XSync(m_display, False);
    }

private:
    Window root() const { return DefaultRootWindow(m_display); }
    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }
    std::vector<unsigned long> cardinals(Window w, const char* property, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XSync(m_display, False);
        if (XGetWindowProperty(m_display, w, atom(property), 0, 1024, False, type, &actual, &format, &count,
                               &after, &data) == Success && data && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    }

    Display* m_display;
};

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kVxWaitMs); }

// A start on a machine whose processors are all busy with other work (the program at the lowest
// priority) may take minutes: it is waited for that long, and no longer, where nothing else ends
// the wait.
constexpr int kStarvedWaitMs = 10 * kVxWaitMs;

// Waits for condition while the program runs: true once it holds, false once the program has
// ended (or the starved machine's bound is passed).
bool waitWhileRunning(QProcess& program, const std::function<bool()>& condition)
{
    bool holds = false;
    return QTest::qWaitFor([&] { return (holds = condition()) || program.state() == QProcess::NotRunning; },
                           kStarvedWaitMs)
           && holds;
}

// Alt+F4 closes the window that has the keyboard, a click on the close button at the right end
// of the title bar closes its window, and a new window gets the keyboard: as openbox comes.
const char* const kManagerSettings = R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// A window manager on the test's display, with its stock settings (Alt+F4 closes the window that
// has the keyboard; the title bar ends with the close button), for the whole test program.
class CloseAtStart : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        ASSERT_FALSE(openbox.isEmpty()) << "openbox is not installed (scripts/install-deps.sh installs it)";
        // Its settings are the test's, not the machine's; its themes are the package's.
        const QString config = QString::fromStdString(vxTestSandbox()) + "/openbox.xml";
        ASSERT_FALSE(vxWriteFile(config, kManagerSettings).isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        s_manager = new QProcess;
        s_manager->setProcessEnvironment(env);
        s_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_manager->start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
        Screen screen;
        ASSERT_TRUE(screen.ok());
        ASSERT_TRUE(waitFor([&] { return screen.managed(); })) << "openbox did not start";
    }
    static void TearDownTestSuite()
    {
        if (!s_manager) return;
        s_manager->terminate();
        s_manager->waitForFinished(kVxWaitMs);
        delete s_manager;
        s_manager = nullptr;
    }
    static QProcess* s_manager;
};
QProcess* CloseAtStart::s_manager = nullptr;

enum class Way
{
    AltF4,
    CloseButton,
    SplashClosed,
};

TEST_F(CloseAtStart, ThePlainStartClosedInItsFirstSecondsEnds)
{
    const struct Case
    {
        Way way;
        int afterMs; // after the window to be closed shows (the main window; the splash)
    } cases[] = {
        {Way::AltF4, 0}, {Way::AltF4, 2500}, {Way::CloseButton, 0}, {Way::CloseButton, 1200},
        {Way::SplashClosed, 0}, {Way::SplashClosed, 600},
    };
    Screen screen;
    ASSERT_TRUE(screen.ok());
    Keyboard keyboard;
    Pointer pointer;
    ASSERT_TRUE(keyboard.ok() && pointer.ok()) << "the display has no XTest";
    const char* const names[] = {"Alt+F4", "the close button", "the splash closed"};
    for (const Case& c : cases) {
        const std::string label = std::string(names[int(c.way)]) + " at " + std::to_string(c.afterMs) + " ms";
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(VX_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForStarted(kVxWaitMs)) << label;
        const qint64 pid = program.processId();
        Window target = 0;
        const char* type = c.way == Way::SplashClosed ? "_NET_WM_WINDOW_TYPE_SPLASH" : "_NET_WM_WINDOW_TYPE_NORMAL";
        const auto splashGone = [&] {
            return c.way == Way::SplashClosed && !screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").empty()
                   && (!target || screen.windowsOf(pid, type).empty());
        };
        // The splash goes by itself seconds after it showed: a test starved of the processor may
        // look only after that, or close it only after that. Such a moment proves nothing; it is
        // told, and the program closed as the user would close it.
        const auto provesNothing = [&](const char* why) {
            std::printf("%s: %s; the moment proves nothing\n", label.c_str(), why);
            screen.sendClose(screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").front());
            if (!program.waitForFinished(kStarvedWaitMs)) program.kill();
            program.waitForFinished(kVxWaitMs);
        };
        ASSERT_TRUE(waitWhileRunning(program, [&] {
            if (splashGone()) return true;
            const std::vector<Window> shown = screen.windowsOf(pid, type);
            if (!shown.empty()) target = shown.front();
            // Alt+F4 goes to the window that has the keyboard: the main window once it is given it
            // a click on the close button once the title bar holds one where it stays (the window
            // manager may still place the window it has just framed)
            if (c.way == Way::CloseButton && target) {
                if (!screen.framed(target)) return false;
                const QPoint at = screen.closeButton(target);
                QTest::qWait(100);
                if (screen.closeButton(target) != at) return false;
            }
            return target && (c.way != Way::AltF4 || screen.active(target));
        })) << label << ": the window did not show"
             << (program.state() == QProcess::NotRunning ? " (the program ended)" : "");
        if (!target && splashGone()) {
            provesNothing("the splash had gone by itself before the test saw it");
            continue;
        }
        QTest::qWait(c.afterMs);
        if (splashGone()) {
            provesNothing("the splash had gone by itself before its close");
            continue;
        }
        switch (c.way) {
        case Way::AltF4:
            keyboard.down(XK_Alt_L);
            keyboard.press(XK_F4);
            keyboard.up(XK_Alt_L);
            break;
        case Way::CloseButton:
            pointer.moveTo(screen.closeButton(target));
            pointer.click();
            break;
        case Way::SplashClosed:
            screen.sendClose(target);
            break;
        }
        QElapsedTimer took;
        took.start();
        const bool ended = program.waitForFinished(kStarvedWaitMs);
        if (!ended) {
            EXPECT_TRUE(ended) << label << ": the program still runs, with "
                               << screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").size() << " window(s) shown";
            program.kill();
            program.waitForFinished(kVxWaitMs);
            continue;
        }
        std::printf("%s: the program ended %lld ms after the close\n", label.c_str(), took.elapsed());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << label;
        EXPECT_EQ(program.exitCode(), 0) << label;
    }
}

// The splash closed at moments of a start that is busy loading its interface (its data side read,
// while the pages' types compile and while the pages are made): the start ends, and its main
// window never comes up after the close. A moment the start had already passed (it had gone on to
// show its window before the close, on a fast machine) proves nothing and is told: the program says
// so in its log before it reads the close a last time, and the test reads the log and closes the
// splash while it holds the display, so that the program can read no event meanwhile.
TEST_F(CloseAtStart, TheSplashClosedWhileThePagesLoadEndsTheStartWithoutItsWindow)
{
    Screen screen;
    ASSERT_TRUE(screen.ok());
    int tried = 0;
    for (const int afterMs : {0, 250, 500, 900, 1400}) {
        const std::string label = "closed " + std::to_string(afterMs) + " ms after the splash showed";
        const QString log = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/pages-load-%1.log").arg(afterMs);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vx.controller.debug=true"));
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(log);
        program.start(QStringLiteral(VX_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForStarted(kVxWaitMs)) << label;
        const qint64 pid = program.processId();
        const auto mainShown = [&] { return !screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").empty(); };
        const auto goneOnToShow = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly)
                   && file.readAll().contains("the main window shows once the user's close is read a last time");
        };
        Window splash = 0;
        ASSERT_TRUE(waitWhileRunning(program, [&] {
            const std::vector<Window> shown = screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_SPLASH");
            splash = shown.empty() ? 0 : shown.front();
            return splash != 0;
        })) << label << ": no splash";
        QTest::qWait(afterMs);
        screen.hold();
        const bool upBefore = goneOnToShow() || mainShown();
        screen.sendClose(splash);
        screen.release();
        QElapsedTimer took;
        took.start();
        // every look at the screen until the program ends
        int shownAfter = 0;
        while (program.state() != QProcess::NotRunning && !program.waitForFinished(10) && took.elapsed() < kStarvedWaitMs)
            if (mainShown()) ++shownAfter;
        if (program.state() != QProcess::NotRunning) {
            ADD_FAILURE() << label << ": the program still runs";
            program.kill();
            program.waitForFinished(kVxWaitMs);
            continue;
        }
        std::printf("%s: %s, the program ended %lld ms after the close\n", label.c_str(),
                    upBefore ? "the start had gone on to show its window (the moment proves nothing)"
                             : "the start was busy",
                    took.elapsed());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << label;
        EXPECT_EQ(program.exitCode(), 0) << label;
        if (upBefore) continue;
        ++tried;
        EXPECT_EQ(shownAfter, 0) << label << ": the main window came up after the user closed the splash";
    }
    EXPECT_GT(tried, 0) << "every start was done before its splash was closed";
}

// The splash closed as a window manager closes it at the last moment before the start reads the
// user's close for the last time (the program does it itself where its environment asks): a close
// that is on its way then, not yet among the events read, still ends the start, and the main
// window never comes up.
TEST_F(CloseAtStart, TheSplashClosedAtTheLastMomentBeforeTheWindowShowsEndsTheStartWithoutIt)
{
    Screen screen;
    ASSERT_TRUE(screen.ok());
    for (int run = 1; run <= 3; ++run) {
        const std::string label = "start " + std::to_string(run);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_SPLASH_CLOSED_BEFORE_SHOW"), QStringLiteral("1"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(VX_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForStarted(kVxWaitMs)) << label;
        const qint64 pid = program.processId();
        // every look at the screen until the program ends
        int shown = 0;
        QElapsedTimer since;
        since.start();
        while (program.state() != QProcess::NotRunning && !program.waitForFinished(10) && since.elapsed() < kStarvedWaitMs)
            if (!screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").empty()) ++shown;
        if (program.state() != QProcess::NotRunning) {
            ADD_FAILURE() << label << ": the program still runs";
            program.kill();
            program.waitForFinished(kVxWaitMs);
            continue;
        }
        EXPECT_EQ(shown, 0) << label << ": the main window came up after the splash was closed";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << label;
        EXPECT_EQ(program.exitCode(), 0) << label;
    }
}

// The program started on its own data and settings folders, below the test's sandbox (a first start).
void startIn(QProcess& program, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + "/data");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + "/config");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VX_PROGRAM), QStringList());
}

// A first start kept busy (another start installs the sample: this test holds the lock of that
// installation, and holds it until the program has ended) while the user closes its splash: it
// ends without waiting for the other start, installs nothing (the next start does) and its main
// window never comes up.
TEST_F(CloseAtStart, TheSplashClosedWhileTheStartIsBusyEndsItWithoutItsWindow)
{
    Screen screen;
    ASSERT_TRUE(screen.ok());
    // folders of their own for each run
    static int run = 0;
    const QString sandbox = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/splash-busy-%1").arg(++run);
    // Where the program keeps its templates below its data folder: as a first start made them.
    QString templates;
    {
        QProcess program;
        startIn(program, sandbox + "/first");
        ASSERT_TRUE(program.waitForStarted(kVxWaitMs));
        Window main = 0;
        ASSERT_TRUE(waitWhileRunning(program, [&] {
            const std::vector<Window> shown = screen.windowsOf(program.processId(), "_NET_WM_WINDOW_TYPE_NORMAL");
            main = shown.empty() ? 0 : shown.front();
            return main != 0;
        }));
        screen.sendClose(main);
        ASSERT_TRUE(program.waitForFinished(kStarvedWaitMs));
        const QString data = sandbox + "/first/data";
        QDirIterator it(data, {QStringLiteral("Templates")}, QDir::Dirs, QDirIterator::Subdirectories);
        ASSERT_TRUE(it.hasNext()) << "no templates folder below " << data.toStdString();
        templates = QDir(data).relativeFilePath(it.next());
    }
    const QString folder = sandbox + "/held";
    const QString lockPath = QFileInfo(folder + "/data/" + templates).path() + "/.Templates.installing.lock";
    QDir().mkpath(QFileInfo(lockPath).path());
    QLockFile installing(lockPath);
    ASSERT_TRUE(installing.tryLock(0));
    QProcess program;
    startIn(program, folder);
    ASSERT_TRUE(program.waitForStarted(kVxWaitMs));
    const qint64 pid = program.processId();
    Window splash = 0;
    ASSERT_TRUE(waitWhileRunning(program, [&] {
        const std::vector<Window> shown = screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_SPLASH");
        splash = shown.empty() ? 0 : shown.front();
        return splash != 0;
    }));
    screen.sendClose(splash);
    QElapsedTimer took;
    took.start();
    // every look at the screen until the program ends
    int shown = 0;
    while (program.state() != QProcess::NotRunning && !program.waitForFinished(10) && took.elapsed() < kStarvedWaitMs)
        if (!screen.windowsOf(pid, "_NET_WM_WINDOW_TYPE_NORMAL").empty()) ++shown;
    installing.unlock();
    EXPECT_EQ(program.state(), QProcess::NotRunning) << "the program still runs";
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(kVxWaitMs);
        return;
    }
    std::printf("the splash closed while the start waited: the program ended %lld ms after the close\n",
                took.elapsed());
    EXPECT_EQ(shown, 0) << "the main window came up after the user closed the splash";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "/data/" + templates))
        << "the start went on to install the sample after the user closed it";
}

} // namespace
