// New files made beside the file they will replace: an unused name, never through a link, and
// the mode of any new file of the user (0666 less the umask), so that a profile or report written
// over an older one stays readable by whoever could read a new one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBeside.h"
#include "vx_test_env.h"

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Sets the umask for the scope.
struct Umask
{
    mode_t previous;
    explicit Umask(mode_t mask) : previous(umask(mask)) {}
    ~Umask() { umask(previous); }
};

} // namespace

TEST(FileBeside, NewFilesTakeTheUmaskAndUnusedNames)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/beside";
    QDir().mkpath(dir);
    const QString target = dir + "/Camera.icc";
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        Umask scoped(mask);
        QString path;
        const int fd = vx_platform::createFileBeside(target, &path);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        close(fd);
        EXPECT_TRUE(path.startsWith(target + ".")) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << std::oct << mask;
        QFile::remove(path);
    }
    std::set<QString> names;
    for (int i = 0; i < 20; ++i) {
        QString path;
        const int fd = vx_platform::createFileBeside(target, &path);
        ASSERT_GE(fd, 0);
        close(fd);
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 20u);
    QString path;
    EXPECT_EQ(vx_platform::createFileBeside(dir + "/no/such/folder/x.icc", &path), -1);
    EXPECT_EQ(vx_platform::createFileBeside(QString(), &path), -1);
}
