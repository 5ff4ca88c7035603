// The controller's profile reveal and help page on a private session bus (dbus-run-session, see
// CMakeLists.txt): the created profile reaches a fake file manager as its URL, or, without a
// file manager, its folder reaches the desktop's opener (a recording xdg-open first on PATH);
// without a created profile nothing happens. The help page opens only as a web address.
#include "vexaQt.h"
#include "vx_Settings.h"
#include "vx_fake_file_manager.h"
#include "vx_recording_opener.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QUrl>

namespace {

QString sandbox() { return QString::fromStdString(vxTestSandbox()); }

class ProfileInFinder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        RecordingOpener::instance().clear();
        vx_Settings::instance()->remove("filmCurveHelpAddress");
    }
    // A profile file of that name in a folder of its own.
    static QString profile(const QString& folder, const QString& name)
    {
        QDir().mkpath(folder);
        return vxWriteFile(folder + "/" + name, "icc");
    }

    vexaQt c;
};

} // namespace

TEST_F(ProfileInFinder, TheFileManagerGetsTheCreatedProfile)
{
    FakeFileManager manager;
    ASSERT_TRUE(manager.registered());
    const QString path = profile(sandbox() + "/Profiles", "a\"b\\c.icc");
    c.setCreatedProfile(path);
    c.showProfileInFinder("ignored.icc");
    ASSERT_TRUE(processEventsUntil([&] { return !manager.items.isEmpty(); }));
    ASSERT_EQ(manager.items.size(), 1);
    ASSERT_EQ(manager.items[0].size(), 1);
    EXPECT_EQ(QUrl(manager.items[0][0]).toLocalFile(), path);
    EXPECT_EQ(QUrl(manager.items[0][0]).toLocalFile().section('/', -1), "a\"b\\c.icc");
}

TEST_F(ProfileInFinder, WithoutAFileManagerTheFolderIsOpened)
{
    const QString folder = sandbox() + "/Other Profiles";
    c.setCreatedProfile(profile(folder, "x.icc"));
    c.showProfileInFinder(QString());
    const QStringList calls = RecordingOpener::instance().waitFor(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(QUrl(calls[0]).toLocalFile(), folder);
}

TEST_F(ProfileInFinder, BeforeAProfileWasMadeNothingHappens)
{
    FakeFileManager manager;
    c.showProfileInFinder("x.icc");
    EXPECT_TRUE(vxNothingHappens([&] { return !manager.items.isEmpty() || !RecordingOpener::instance().calls().isEmpty(); }));
    EXPECT_TRUE(manager.items.isEmpty());
    EXPECT_TRUE(RecordingOpener::instance().calls().isEmpty());
}

TEST_F(ProfileInFinder, TheHelpPageOpensOnlyAsAWebAddress)
{
    EXPECT_EQ(vexaQt::filmCurveHelpAddress(), "https://quellmarke.com/vexa5-film-curve-help");
    c.helpFilmCurveExtraction();
    EXPECT_EQ(RecordingOpener::instance().waitFor(1), QStringList{"https://quellmarke.com/vexa5-film-curve-help"});

    RecordingOpener::instance().clear();
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "https://"}) {
        vx_Settings::instance()->setValue("filmCurveHelpAddress", QString(address));
        c.helpFilmCurveExtraction();
    }
    vx_Settings::instance()->setValue("filmCurveHelpAddress", QString("http://example.org/help"));
    c.helpFilmCurveExtraction();
    EXPECT_EQ(RecordingOpener::instance().waitFor(1), QStringList{"http://example.org/help"});
}

// A help page no browser opens is told, with its address; an opened one is not.
TEST_F(ProfileInFinder, AHelpPageNoBrowserOpensIsTold)
{
    const auto title = [&] { return c.m_currentJob.value("alertHelpTitle").toString(); };
    c.helpFilmCurveExtraction();
    ASSERT_EQ(RecordingOpener::instance().waitFor(1).size(), 1);
    EXPECT_TRUE(vxNothingHappens([&] { return !title().isEmpty(); }));

    qputenv("VX_OPENER_EXIT", "3");
    c.helpFilmCurveExtraction();
    const bool told = processEventsUntil([&] { return !title().isEmpty(); });
    qunsetenv("VX_OPENER_EXIT");
    ASSERT_TRUE(told);
    EXPECT_EQ(title(), "Help page not opened");
    EXPECT_TRUE(c.m_currentJob.value("alertHelpMessage").toString().contains("'https://quellmarke.com/vexa5-film-curve-help'"))
        << c.m_currentJob.value("alertHelpMessage").toString().toStdString();
}
