/*
 * Checks the paths and file names derived from the folders given to setPaths. They are kept in one
 * shared configuration object that outlives each test, so every test sets its own paths first.
 * Asking for a restore name also makes the working folder when it is not there yet.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Config.h"
#include "vx_test_env.h"

TEST(Config, SetPathsFillsTheFourFields)
{
    ConfigIF* c = ConfigIF::instance();
    EXPECT_EQ(c, static_cast<ConfigIF*>(Config::instance()));
    c->setPaths("/T", "/P", "C");
    EXPECT_EQ(c->mornelPath(), "/T/tmpvexa");
    EXPECT_EQ(c->referencePath(), "/P/References");
    EXPECT_EQ(c->illuminantsPath(), "/P/Illuminants");
    EXPECT_EQ(c->copyRightStr(), "C");
}

TEST(Config, RestoreNamesDropOnlyTheLastSuffixAndCreateTheFolder)
{
    const QString tmp = QString::fromStdString(vxTestSandbox()) + "/tmp/config";
    QDir().mkpath(tmp);
    Config::instance()->setPaths(tmp, "/P", "C");
    ASSERT_FALSE(QDir(tmp + "/tmpvexa").exists());

    struct Case { const char* image; const char* expected; } cases[] = {
        {"/x/shot.2.tif", "shot.2.rst"},
        {"/x/noSuffix", "noSuffix.rst"},
        {"relative.jpg", "relative.rst"},
    };
    for (const auto& c : cases) {
        QString name;
        Config::makeRestoreName(c.image, name);
        EXPECT_EQ(name, tmp + "/tmpvexa/" + c.expected) << c.image;
    }
    EXPECT_TRUE(QDir(tmp + "/tmpvexa").exists());
    // Qt reports the current user's rights beside the owner's, so the User bits are masked out;
    // what is left must be exactly 0700, with nothing for group or others.
    EXPECT_EQ(QFileInfo(tmp + "/tmpvexa").permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString log;
    Config::makeLogName("/x/a.b.nef", log);
    EXPECT_EQ(log, tmp + "/tmpvexa/a.b.log");
}

TEST(Config, UncreatableWorkingFolderGivesBareName)
{
    // No folder can be made under /proc, even by root.
    Config::instance()->setPaths("/proc/no-such-dir", "/P", "C");
    QString name;
    Config::makeRestoreName("/x/shot.tif", name);
    EXPECT_EQ(name, "shot.rst");
}
