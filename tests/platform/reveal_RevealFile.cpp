// The reveal layer on a private session bus: a file manager on the bus is asked to show the file
// by its encoded URL; without one, the desktop's opener (a recording stand-in first on PATH) gets
// the folder that holds the file. Runs under dbus-run-session (see CMakeLists.txt).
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
