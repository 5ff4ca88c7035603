#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

const char* const cNotARegularFile = "not a regular file";

bool openRegularFile(const QString& path, QFile& file, QString* message, int* error)
{
    if (file.isOpen())
        file.close();
    if (error)
        *error = 0;
    auto refuse = [message, error](const QString& why, int number = 0) {
        if (message)
            *message = why;
        if (error)
            *error = number;
        return false;
    };
    if (path.isEmpty())
        return refuse(QString::fromLocal8Bit(strerror(ENOENT)), ENOENT);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; O_NOCTTY: a terminal
    // named so does not become the program's.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A socket cannot be opened at all (ENXIO): it is no regular file either.
    if (fd < 0) {
        const int failure = errno;
        return failure == ENXIO ? refuse(QLatin1String(cNotARegularFile))
                                : refuse(QString::fromLocal8Bit(strerror(failure)), failure);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QLatin1String(cNotARegularFile));
    }
    // Reads of a regular file never wait anyway; the flag goes so that the descriptor is the
    // ordinary one every reader downstream expects.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int failure = errno;
        ::close(fd);
        return refuse(QString::fromLocal8Bit(strerror(failure)), failure);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString why = file.errorString();
        ::close(fd);
        return refuse(why, EIO);
    }
    return true;
}

bool checkRegularFile(const QString& path, QString* message)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    if (message)
        *message = QLatin1String(cNotARegularFile);
    return false;
}

NameKind nameKind(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (stat(name.constData(), &st) != 0) {
        struct stat link;
        return lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) ? NameKind::LinkToNothing
                                                                             : NameKind::Nothing;
    }
    if (S_ISREG(st.st_mode))
        return NameKind::RegularFile;
    if (S_ISDIR(st.st_mode))
        return NameKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return NameKind::Pipe;
    if (S_ISSOCK(st.st_mode))
        return NameKind::Socket;
    return NameKind::Device;
}

} // namespace vx_platform
