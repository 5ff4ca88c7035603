// Entry point of every test program.
//
// Before Qt starts, HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR are pointed at a fresh folder
// of this run, so settings, data folders and temporary files of the tests never touch the real
// home folder and runs in parallel do not see each other. The folder is removed at the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#if defined(VX_TEST_OWNAPP)
#include <QCoreApplication>
#elif defined(VX_TEST_GUI)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "vx_test_env.h"

namespace {
std::string gSandbox;
}

const std::string& vxTestSandbox() { return gSandbox; }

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

int main(int argc, char** argv)
{
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
    std::string tmpl = base + "/vexa5-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        return 2;
    }
    gSandbox = tmpl;
    const std::string dirs[] = {"/home", "/home/.local/share", "/home/.config", "/tmp", "/runtime"};
    for (const auto& d : dirs) QDir().mkpath(QString::fromStdString(gSandbox + d));
    setenv("HOME", (gSandbox + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (gSandbox + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gSandbox + "/home/.config").c_str(), 1);
    setenv("TMPDIR", (gSandbox + "/tmp").c_str(), 1);
    chmod((gSandbox + "/runtime").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (gSandbox + "/runtime").c_str(), 1);
    // Windows and widgets are made offscreen unless a display was asked for (xvfb-run tests).
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    int rc;
#if defined(VX_TEST_OWNAPP)
    rc = RUN_ALL_TESTS();
#else
    {
        TestApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
#endif
    if (!std::getenv("VX_KEEP_TEST_SANDBOX")) QDir(QString::fromStdString(gSandbox)).removeRecursively();
    return rc;
}
