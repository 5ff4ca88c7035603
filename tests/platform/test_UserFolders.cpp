// The user's data folder under the XDG rule (a relative value is ignored, not resolved against
// whatever folder is current), the clearing of relative XDG values at start, and the making of a
// data folder that says why it could not be made.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "UserFolders.h"
#include "vx_env_value.h"
#include "vx_test_env.h"

TEST(UserFolders, ARelativeDataHomeIsIgnored)
{
    const QString home = QDir::homePath();
    const struct
    {
        const char* value;  // null: unset
        QString folder;
    } cases[] = {
        {"relative/path", home + "/.local/share"},
        {"./data", home + "/.local/share"},
        {"", home + "/.local/share"},
        {nullptr, home + "/.local/share"},
        {"/srv/studio/data", "/srv/studio/data"},
    };
    for (const auto& c : cases) {
        EnvValue data("XDG_DATA_HOME", c.value ? QByteArray(c.value) : QByteArray());
        EXPECT_EQ(vx_platform::userDataFolder(), c.folder) << (c.value ? c.value : "(unset)");
    }
}

TEST(UserFolders, RelativeXdgValuesAreClearedAtStart)
{
    EnvValue data("XDG_DATA_HOME", "relative/data");
    EnvValue config("XDG_CONFIG_HOME", "/srv/config");
    EnvValue cache("XDG_CACHE_HOME", "cache");
    vx_platform::ignoreRelativeXdgFolders();
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), "/srv/config");
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CACHE_HOME"));
}

TEST(UserFolders, AFolderThatCannotBeMadeSaysWhy)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/make-folder";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_FALSE(vxWriteFile(dir + "/file", "not a folder").isEmpty());
    const struct
    {
        const char* path;
        const char* why;  // empty: made
    } cases[] = {
        {"/a/b/c", ""},
        {"/a/b/c", ""},  // there already
        // in words of the program's, which the window's language translates, not the system's
        // English "Not a directory"
        {"/file", "a file of that name is in the way"},
        {"/file/Jobs", "the file \"%1/file\" is in the way"},
    };
    for (const auto& c : cases) {
        QString why = "untouched";
        const bool made = vx_platform::makeFolder(dir + c.path, &why);
        EXPECT_EQ(made, *c.why == 0) << c.path;
        EXPECT_EQ(why, made ? QString("untouched") : QString(c.why).replace("%1", dir)) << c.path;
        EXPECT_EQ(QFileInfo(dir + c.path).isDir(), made) << c.path;
    }
}
