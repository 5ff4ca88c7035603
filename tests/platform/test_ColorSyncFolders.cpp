// The system's data folders under the XDG rule ($XDG_DATA_DIRS, its defaults, relative entries
// ignored) and the ICC profile folders below them: the walk over the installed profiles lists
// those of the folders the environment names and nothing the machine has elsewhere.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <QDir>
#include <QFile>

#include "ColorSyncFolders.h"
#include "UserFolders.h"
#include "vx_env_value.h"
#include "vx_test_env.h"

namespace {

// A list as one text, so that a failure shows it readably.
std::string text(const QStringList& list) { return list.join(" | ").toStdString(); }

void writeSrgbProfile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(p, QFile::encodeName(path).constData()));
    cmsCloseProfile(p);
}

} // namespace

TEST(ColorSyncFolders, SystemDataFoldersFollowTheXdgRule)
{
    const QStringList defaults = {"/usr/local/share", "/usr/share"};
    const struct
    {
        const char* value; // null: unset
        QStringList folders;
    } cases[] = {
        {nullptr, defaults},
        {"", defaults},
        {"/opt/a/share:/srv/b/", {"/opt/a/share", "/srv/b"}},
        {"relative/share:/opt/a/share::./x:/opt/a/share/", {"/opt/a/share"}},
        {"relative:also/relative", {}},
        {"/only", {"/only"}},
    };
    for (const auto& c : cases) {
        EnvValue dirs("XDG_DATA_DIRS", c.value ? QByteArray(c.value) : QByteArray());
        const char* shown = c.value ? c.value : "(unset)";
        EXPECT_EQ(text(vx_platform::systemDataFolders()), text(c.folders)) << shown;
        // the local domain is the first data folder, the system domain the last
        const QString local = c.folders.isEmpty() ? QString() : c.folders.first() + "/color/icc";
        const QString system = c.folders.isEmpty() ? QString() : c.folders.last() + "/color/icc";
        EXPECT_EQ(vx_platform::colorSyncFolder(vx_platform::ColorSyncDomain::Local).toStdString(), local.toStdString()) << shown;
        EXPECT_EQ(vx_platform::colorSyncFolder(vx_platform::ColorSyncDomain::System).toStdString(), system.toStdString()) << shown;
        QStringList search = {qEnvironmentVariable("XDG_DATA_HOME") + "/icc", QDir::homePath() + "/.color/icc"};
        for (const QString& f : c.folders) search << f + "/color/icc";
        EXPECT_EQ(text(vx_platform::colorSyncSearchFolders()), text(search)) << shown;
    }
}

TEST(ColorSyncFolders, InstalledProfilesAreThoseOfTheNamedFolders)
{
    const QString root = QString::fromStdString(vxTestSandbox()) + "/data dirs";
    const QString user = qEnvironmentVariable("XDG_DATA_HOME") + "/icc/mine.icc";
    const QString first = root + "/first/color/icc/sub/first.icc";
    const QString second = root + "/second/color/icc/second.icc";
    for (const QString& path : {user, first, second}) writeSrgbProfile(path);
    ASSERT_FALSE(vxWriteFile(root + "/second/color/icc/notes.txt", "not a profile").isEmpty());

    EnvValue dirs("XDG_DATA_DIRS", QFile::encodeName(root + "/first:relative:" + root + "/second"));
    QStringList found;
    for (const vx_platform::InstalledProfileInfo& info : vx_platform::iterateColorSyncFolders()) {
        found << info.path;
        EXPECT_EQ(info.profileClass, quint32(cmsSigDisplayClass)) << info.path.toStdString();
        EXPECT_EQ(info.dataColorSpace, quint32(cmsSigRgbData)) << info.path.toStdString();
    }
    // the machine's own folders (/usr/share/color/icc with ghostscript's or colord's profiles) are
    // not among them
    EXPECT_EQ(text(found), text({user, first, second}));
}
