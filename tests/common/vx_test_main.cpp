// Entry point of every test program.
//
// Before Qt starts, HOME, the XDG folders (the system's data folders among them) and TMPDIR are
// pointed at a fresh folder of this run, with fixed fonts, locale and desktop
// (vx_private_home.h), so settings, data folders and temporary files of the tests never touch the
// real home folder, no test sees what the machine has installed, and runs in parallel do not see
// each other. The folder is removed at the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(VX_TEST_OWNAPP)
#include <QCoreApplication>
#elif defined(VX_TEST_GUI)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "vx_private_home.h"
#include "vx_test_env.h"

namespace {
std::string gSandbox;

// CTest runs a program in shards through GoogleTest's variables; once the cases of this shard are
// chosen they go, so that a test program a test starts again as a child (with a filter of its
// own) runs its cases in full rather than this shard's share of them.
class ShardVariablesDropped : public ::testing::EmptyTestEventListener
{
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};
}

const std::string& vxTestSandbox() { return gSandbox; }

QByteArray vxReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString vxWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString vxMakeFifo(const QString& path)
{
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

std::string vxWriteSandboxFile(const std::string& name, const std::string& bytes)
{
    const QString path = QString::fromStdString(gSandbox + "/" + name);
    return vxWriteFile(path, QByteArray(bytes.data(), int(bytes.size()))).toStdString();
}

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

namespace {

// Keeps every shared library loaded now loaded to the end of the process. The display stack
// unloads its GL driver when the application object goes; what the driver's own data still held
// would then be reported as leaked from an unknown module, which no suppression by library can
// name. Kept loaded, such a record names the driver.
void keepLibrariesLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace
#endif

#if !defined(__SANITIZE_ADDRESS__)
#include <execinfo.h>
#include <csignal>
#include <unistd.h>

namespace {

// A test program that dies on a signal would leave only its last line of output behind (the
// display wrapper's pipe loses the shell's word for it): say which signal, with the stack, then
// die of it as before.
void reportFatalSignal(int sig)
{
    char line[64];
    const int n = snprintf(line, sizeof line, "\n*** the test program received signal %d; its stack:\n", sig);
    if (n > 0) (void)!write(STDERR_FILENO, line, size_t(n));
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    signal(sig, SIG_DFL);
    raise(sig);
}

void reportFatalSignals()
{
    void* warm[1];
    backtrace(warm, 1); // loads libgcc's unwinder now, not inside the handler
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, reportFatalSignal);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#if !defined(__SANITIZE_ADDRESS__)
    reportFatalSignals();
#endif
    if (const char* made = std::getenv("VX_TEST_SANDBOX_MADE")) {
        // started again below; a test program that a test starts makes a folder of its own
        gSandbox = made;
        unsetenv("VX_TEST_SANDBOX_MADE");
    } else {
        gSandbox = vxMakePrivateHome("vexa5-test", vxSystemFolders::Own);
        if (gSandbox.empty()) {
            perror("vexa5-test: the private folder");
            return 2;
        }
        // Qt's libraries read the locale and the logging rules of the home folder while they
        // load, before main: the program starts itself again in the environment just made.
        setenv("VX_TEST_SANDBOX_MADE", gSandbox.c_str(), 1);
        execv("/proc/self/exe", argv);
        perror("vexa5-test: starting again");
        return 2;
    }
    // Windows and widgets are made offscreen unless a display was asked for (xvfb-run tests).
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a display of its own a test reaches no display at all (nor the desktop's profile on it).
    if (std::string(std::getenv("QT_QPA_PLATFORM")) == "offscreen") {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    ::testing::InitGoogleTest(&argc, argv);
    const bool sharded = std::getenv("GTEST_TOTAL_SHARDS") != nullptr;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShardVariablesDropped);
    int rc;
#if defined(VX_TEST_OWNAPP)
    rc = RUN_ALL_TESTS();
#else
    {
        TestApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
        keepLibrariesLoaded();
#endif
    }
#endif
    if (!std::getenv("VX_KEEP_TEST_SANDBOX")) QDir(QString::fromStdString(gSandbox)).removeRecursively();
    // CTest names single cases and groups of them by filter: a filter that no longer matches any
    // case (a case renamed or moved) would pass while testing nothing. A shard may be empty.
    const std::string filter = ::testing::GTEST_FLAG(filter);
    if (rc == 0 && !filter.empty() && filter != "*" && filter[0] != '-' && !::testing::GTEST_FLAG(list_tests)
        && !sharded && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr, "No test matches the filter \"%s\".\n", filter.c_str());
        return 1;
    }
    return rc;
}
