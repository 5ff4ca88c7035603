// The readers' check before they open a file by name: only regular files (or links to them) pass;
// a FIFO, whose opening would block until a writer comes, a device, a socket or a folder does not.
// A name that names nothing passes, so that opening it says why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "RegularFile.h"
#include "vx_test_env.h"

namespace {

// A socket bound to path; -1 when none could be.
int bindSocket(const QString& path)
{
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (sock < 0 || size_t(name.size()) >= sizeof address.sun_path) {
        if (sock >= 0)
            close(sock);
        return -1;
    }
    std::copy(name.begin(), name.end(), address.sun_path);
    if (bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return sock;
    close(sock);
    return -1;
}

} // namespace

TEST(RegularFile, OnlyRegularFilesPass)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/regular";
    QDir().mkpath(dir);
    ASSERT_FALSE(vxWriteFile(dir + "/file.tif", "II*").isEmpty());
    ASSERT_TRUE(QFile::link(dir + "/file.tif", dir + "/link.tif"));
    ASSERT_FALSE(vxMakeFifo(dir + "/fifo.tif").isEmpty());
    ASSERT_TRUE(QFile::link(dir + "/fifo.tif", dir + "/fifo-link.tif"));
    QDir().mkpath(dir + "/folder.tif");
    ASSERT_TRUE(QFile::link(dir + "/gone.tif", dir + "/dangling.tif"));
    // A socket bound to a name in the folder.
    const int sock = bindSocket(dir + "/socket.tif");
    ASSERT_GE(sock, 0);

    // What each name stands for, as a user is told it: a link counts as what it points to.
    using Kind = vx_platform::NameKind;
    const struct
    {
        const char* name;
        bool passes;
        Kind kind;
    } cases[] = {
        {"file.tif", true, Kind::RegularFile},  {"link.tif", true, Kind::RegularFile},
        {"missing.tif", true, Kind::Nothing},   {"dangling.tif", true, Kind::LinkToNothing},
        {"fifo.tif", false, Kind::Pipe},        {"fifo-link.tif", false, Kind::Pipe},
        {"folder.tif", false, Kind::Folder},    {"socket.tif", false, Kind::Socket},
    };
    for (const auto& c : cases) {
        QString message = "untouched";
        EXPECT_EQ(vx_platform::checkRegularFile(dir + "/" + c.name, &message), c.passes) << c.name;
        EXPECT_EQ(message, c.passes ? "untouched" : "not a regular file") << c.name;
        EXPECT_EQ(int(vx_platform::nameKind(dir + "/" + c.name)), int(c.kind)) << c.name;
    }
    EXPECT_FALSE(vx_platform::checkRegularFile("/dev/null"));
    EXPECT_EQ(int(vx_platform::nameKind("/dev/null")), int(Kind::Device));
    EXPECT_TRUE(vx_platform::checkRegularFile(QString()));
    close(sock);
}

// The readers open first and look at the opened file: what passes is read through that very
// descriptor, a FIFO is refused at once (an open that waited for a writer would hang here), and
// whatever the name points to later is not what is read.
TEST(RegularFile, OpenedFirstAndReadThroughTheOpenedFile)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/open-regular";
    QDir().mkpath(dir);
    ASSERT_FALSE(vxWriteFile(dir + "/file.xml", "<Job/>").isEmpty());
    ASSERT_TRUE(QFile::link(dir + "/file.xml", dir + "/link.xml"));
    ASSERT_FALSE(vxMakeFifo(dir + "/fifo.xml").isEmpty());
    ASSERT_TRUE(QFile::link(dir + "/fifo.xml", dir + "/fifo-link.xml"));
    ASSERT_TRUE(QFile::link("/dev/null", dir + "/device-link.xml"));
    QDir().mkpath(dir + "/folder.xml");
    const int sock = bindSocket(dir + "/socket.xml");
    ASSERT_GE(sock, 0);

    const struct
    {
        const char* name;
        const char* message;  // empty: opened
    } cases[] = {
        {"file.xml", ""},
        {"link.xml", ""},
        {"missing.xml", "No such file or directory"},
        {"fifo.xml", "not a regular file"},
        {"fifo-link.xml", "not a regular file"},
        {"device-link.xml", "not a regular file"},
        {"folder.xml", "not a regular file"},
        {"socket.xml", "not a regular file"},
    };
    for (const auto& c : cases) {
        QFile file;
        QString message = "untouched";
        int error = -1;
        const bool opened = vx_platform::openRegularFile(dir + "/" + c.name, file, &message, &error);
        EXPECT_EQ(opened, *c.message == 0) << c.name;
        EXPECT_EQ(file.isOpen(), opened) << c.name;
        // the system's number where the system refused the open, so that a caller can word it
        EXPECT_EQ(error, std::string(c.name) == "missing.xml" ? ENOENT : 0) << c.name;
        if (opened) {
            EXPECT_EQ(message, "untouched") << c.name;
            EXPECT_EQ(file.readAll(), "<Job/>") << c.name;
        } else {
            EXPECT_EQ(message, c.message) << c.name;
        }
    }
    QFile none;
    EXPECT_FALSE(vx_platform::openRegularFile(QString(), none));

    // The name now points to a FIFO: the file opened before is still the one read.
    QFile file;
    ASSERT_TRUE(vx_platform::openRegularFile(dir + "/link.xml", file));
    ASSERT_TRUE(QFile::remove(dir + "/link.xml"));
    ASSERT_TRUE(QFile::link(dir + "/fifo.xml", dir + "/link.xml"));
    EXPECT_EQ(file.readAll(), "<Job/>");
    close(sock);
}
