// The reveal layer on a private session bus: a file manager on the bus is asked to show the file
// by its encoded URL; without one, the desktop's opener (a recording xdg-open first on PATH) gets
// the folder that holds the file. An opener that fails, or none at all, is reported to the caller. Runs under dbus-run-session (see CMakeLists.txt).
#include "OpenWithDesktop.h"
#include "RevealFile.h"
#include "vx_fake_file_manager.h"
#include "vx_recording_opener.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

QString sandbox() { return QString::fromStdString(vxTestSandbox()); }

// A file of that name in a folder of its own.
QString makeFile(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    return vxWriteFile(folder + "/" + name, "icc");
}

class Reveal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        RecordingOpener::instance().clear();
    }
};

} // namespace

TEST_F(Reveal, TheFileManagerOnTheBusGetsTheEncodedFileUrl)
{
    FakeFileManager manager;
    ASSERT_TRUE(manager.registered());
    const QString path = makeFile(sandbox() + "/Profiles dir", "a\"b\\c.icc");
    ASSERT_FALSE(path.isEmpty());
    vx_platform::revealFile(path);
    ASSERT_TRUE(processEventsUntil([&] { return !manager.items.isEmpty(); }));
    ASSERT_EQ(manager.items.size(), 1);
    ASSERT_EQ(manager.items[0].size(), 1);
    const QString url = manager.items[0][0];
    EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
    EXPECT_FALSE(url.contains('"') || url.contains('\\') || url.contains(' ')) << "encoded: " << url.toStdString();
    EXPECT_EQ(QUrl(url).toLocalFile(), path);
    EXPECT_EQ(manager.startupIds, QStringList{QString()});
    EXPECT_TRUE(vxNothingHappens([] { return !RecordingOpener::instance().calls().isEmpty(); }))
        << "nothing else is opened";
}

TEST_F(Reveal, WithoutAFileManagerTheOpenerGetsTheFolder)
{
    const QString folder = sandbox() + "/No manager";
    const QString path = makeFile(folder, "x.icc");
    vx_platform::revealFile(path);
    const QStringList calls = RecordingOpener::instance().waitFor(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(QUrl(calls[0]).toLocalFile(), folder);
}

TEST_F(Reveal, AnEmptyPathRevealsNothing)
{
    FakeFileManager manager;
    vx_platform::revealFile(QString());
    EXPECT_TRUE(vxNothingHappens([&] { return !manager.items.isEmpty() || !RecordingOpener::instance().calls().isEmpty(); }));
    EXPECT_TRUE(manager.items.isEmpty());
    EXPECT_TRUE(RecordingOpener::instance().calls().isEmpty());
}

namespace {

// PATH set to folder alone while it lives, with no browser named (Qt's own search for an opener
// would take one); the earlier values come back after.
class OnlyOnPath
{
public:
    explicit OnlyOnPath(const QString& folder)
        : mPath(qgetenv("PATH")), mBrowser(qgetenv("BROWSER")), mDefault(qgetenv("DEFAULT_BROWSER"))
    {
        QDir().mkpath(folder);
        qputenv("PATH", QFile::encodeName(folder));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~OnlyOnPath()
    {
        qputenv("PATH", mPath);
        if (!mBrowser.isEmpty()) qputenv("BROWSER", mBrowser);
        if (!mDefault.isEmpty()) qputenv("DEFAULT_BROWSER", mDefault);
    }

private:
    QByteArray mPath, mBrowser, mDefault;
};

// A folder with an "xdg-open" that ends with the status xdg-open gives when no program takes the
// file (3: a required tool could not be found).
QString failingOpener()
{
    const QString bin = sandbox() + "/failing opener";
    QDir().mkpath(bin);
    QFile script(bin + "/xdg-open");
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return bin;
}

} // namespace

TEST_F(Reveal, AFileTheOpenerTakesIsNotReportedAsFailed)
{
    const QString path = makeFile(sandbox() + "/Opened", "report.pdf");
    int failures = 0;
    vx_platform::openWithDesktop(path, [&] { ++failures; });
    const QStringList calls = RecordingOpener::instance().waitFor(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(QUrl(calls[0]).toLocalFile(), path);
    EXPECT_TRUE(vxNothingHappens([&] { return failures > 0; }));
}

TEST_F(Reveal, AnOpenerThatFailsIsReported)
{
    const QString path = makeFile(sandbox() + "/Not opened", "manual.pdf");
    OnlyOnPath only(failingOpener() + ":/bin:/usr/bin");
    int fileFailures = 0, folderFailures = 0;
    vx_platform::openWithDesktop(path, [&] { ++fileFailures; });
    // no file manager on the bus, and the folder's opener fails as well
    vx_platform::revealFile(path, [&] { ++folderFailures; });
    EXPECT_TRUE(processEventsUntil([&] { return fileFailures > 0 && folderFailures > 0; }));
    EXPECT_EQ(fileFailures, 1);
    EXPECT_EQ(folderFailures, 1);
}

TEST_F(Reveal, WithoutAnyOpenerTheFailureIsReported)
{
    const QString path = makeFile(sandbox() + "/No opener", "manual.pdf");
    OnlyOnPath only(sandbox() + "/empty bin");
    int failures = 0;
    vx_platform::openWithDesktop(path, [&] { ++failures; });
    EXPECT_TRUE(processEventsUntil([&] { return failures > 0; }));
    EXPECT_EQ(failures, 1);
}
