// The one way temporary and diagnostic files are written: inside the private working folder,
// never through a link, never over a file the call did not make.
#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "PrivateTempFolder.h"
#include "vx_test_env.h"

using vx_platform::PrivateFile;
constexpr auto Working = vx_platform::PrivateFolder::Working;

namespace {

// A failed open gives a marker instead of an empty array, so a missing file can't compare equal to
// an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Takes over the descriptor and closes it even when the write fails. A refused open (-1) skips the
// write and gives false, so callers can pass the result of openPrivateFile straight in; a short
// write counts as failure too.
bool writeText(int fd, const char* text)
{
    const ssize_t n = ssize_t(std::strlen(text));
    const bool ok = fd >= 0 && write(fd, text, size_t(n)) == n;
    if (fd >= 0) close(fd);
    return ok;
}

} // namespace

TEST(PrivateFiles, ReplaceMakesANewFileAndCreateNewRefusesAnyExistingName)
{
    QString path;
    ASSERT_TRUE(writeText(vx_platform::openPrivateFile(Working, "a.txt", PrivateFile::Replace, &path), "first"));
    EXPECT_EQ(path, vx_platform::privateWorkFolder() + "/a.txt");
    EXPECT_EQ(readAll(path), "first");
    // lstat describes the name itself, where stat would follow a link and report its target.
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(writeText(vx_platform::openPrivateFile(Working, "a.txt", PrivateFile::Replace), "second"));
    EXPECT_EQ(readAll(path), "second");

    // Cleared first, so that EEXIST can only come from this call.
    errno = 0;
    EXPECT_EQ(vx_platform::openPrivateFile(Working, "a.txt", PrivateFile::CreateNew), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readAll(path), "second");

    // A link of that name in the folder: CreateNew neither follows it nor writes its target;
    // Replace removes the link and leaves the target as it was.
    const QString target = QString::fromStdString(vxTestSandbox()) + "/target.txt";
    // The target has content of its own, so a write or truncation through the link would show.
    ASSERT_FALSE(vxWriteFile(target, "kept").isEmpty());
    const QString link = vx_platform::privateWorkFolder() + "/b.txt";
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(vx_platform::openPrivateFile(Working, "b.txt", PrivateFile::CreateNew), -1);
    ASSERT_TRUE(writeText(vx_platform::openPrivateFile(Working, "b.txt", PrivateFile::Replace), "new"));
    EXPECT_EQ(readAll(target), "kept");
    // With stat, a surviving link to target.txt would also pass as a regular file.
    ASSERT_EQ(lstat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readAll(link), "new");

    std::FILE* f = vx_platform::openPrivateStream(Working, "c.txt", PrivateFile::CreateNew, &path);
    ASSERT_NE(f, nullptr);
    std::fputs("stream", f);
    std::fclose(f);
    // Read only after fclose, which flushes the buffered text to the file.
    EXPECT_EQ(readAll(path), "stream");

    // The private folder itself, where the relative files of the profile computation lie.
    ASSERT_TRUE(writeText(vx_platform::openPrivateFile(vx_platform::PrivateFolder::Temporary, "e.txt",
                                                       PrivateFile::Replace, &path), "top"));
    EXPECT_EQ(path, vx_platform::privateTempFolder() + "/e.txt");
    EXPECT_EQ(readAll(path), "top");
}

TEST(PrivateFiles, NamesThatLeaveTheFolderAreRefused)
{
    // Even "sub/x.txt", which would stay below the folder, is refused: a name must be a single
    // component.
    for (const char* name : {"", ".", "..", "../x.txt", "sub/x.txt", "/tmp/x.txt"}) {
        errno = 0;
        EXPECT_EQ(vx_platform::openPrivateFile(Working, QString::fromUtf8(name), PrivateFile::Replace), -1) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
}

// The switch outlasts this test: later calls in the same process get the fresh folder, so the old
// paths are taken before the mode changes.
TEST(PrivateFiles, WorkingFolderOpenToOthersIsGivenUpForAFreshFolder)
{
    const QString folder = vx_platform::privateTempFolder();
    const QString work = vx_platform::privateWorkFolder();
    ASSERT_EQ(work, folder + "/tmpvexa");
    // 0755 lets group and others list and enter the folder; owner and path stay the same, so the
    // mode alone causes the change.
    ASSERT_EQ(chmod(QFile::encodeName(work).constData(), 0755), 0);

    QString path;
    ASSERT_TRUE(writeText(vx_platform::openPrivateFile(Working, "d.txt", PrivateFile::Replace, &path), "d"));
    const QString fresh = vx_platform::privateTempFolder();
    EXPECT_NE(fresh, folder);
    // The fresh folder is a sibling with a suffix, not a child: "/t/p" would become "/t/p-" plus
    // more.
    EXPECT_TRUE(fresh.startsWith(folder + "-")) << fresh.toStdString();
    EXPECT_EQ(path, fresh + "/tmpvexa/d.txt");
    EXPECT_TRUE(vx_platform::isPrivateFolder(fresh + "/tmpvexa"));
    EXPECT_FALSE(QFile::exists(work + "/d.txt"));
}
