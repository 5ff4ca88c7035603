#include "FileBeside.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

namespace {

thread_local int tLastSaveFailure = 0;

// The folder part of path with its slash, kept as given (a link in it is not resolved, so that
// the temporary lands on the file system of the target).
QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Whether the file at path exists and may not be replaced by its owner's choice: no write bit at
// all (also for root, whom the system would let write), or not writable for this user.
bool isReadOnlyFile(const QByteArray& path)
{
    struct stat st;
    if (stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & 0222) == 0)
        return true;
    return access(path.constData(), W_OK) != 0 && errno == EACCES;
}

// The error a write at the end of fd meets now: what stopped a producer that does not tell its
// errors (a full disk, a size limit), or 0 when a write would succeed.
int writeErrorNow(int fd)
{
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0)
        return errno;
    static const char zeros[64 * 1024] = {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t n = pwrite(fd, zeros, sizeof zeros, end);
        if (n < 0)
            return errno == EINTR ? 0 : errno;
        if (size_t(n) == sizeof zeros)
            return 0;
        // A short write: the next one meets the error.
    }
    return 0;
}

int finish(int failure)
{
    tLastSaveFailure = failure;
    return failure;
}

} // namespace

int createFileBeside(const QString& path, QString* besidePath)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    const QString folder = folderOf(path);
    // A name taken by someone else is tried again with another; a hundred taken names in a row
    // mean something else is wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            folder + QStringLiteral(".vx-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held while the file is open: the clean-up at the next start tells a temporary of a
            // running save (of a second instance) from one a killed program left.
            flock(fd, LOCK_EX | LOCK_NB);
            if (besidePath)
                *besidePath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool isFileBesideName(const QString& fileName)
{
    static const QRegularExpression form(QStringLiteral("\\A\\.vx-[0-9a-f]{8}\\.tmp\\z"));
    return form.match(fileName).hasMatch();
}

int removeStaleFilesBeside(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral(".vx-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isFileBesideName(name))
            continue;
        const QByteArray path = encoded(dir.filePath(name));
        const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        // Only our own regular file, the very one opened, and only when no save holds it.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid()
            && flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.constData(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && unlink(path.constData()) == 0)
            ++removed;
        close(fd);
    }
    return removed;
}

QString saveFailureText(int failure)
{
    struct Reason
    {
        int failure;
        const char* words;
    };
    static const Reason reasons[] = {
        {kSaveFileReadOnly, QT_TRANSLATE_NOOP("FileBeside", "the file is read-only")},
        {kSaveFileIncomplete, QT_TRANSLATE_NOOP("FileBeside", "the file came out incomplete")},
        {kSaveNoFileName, QT_TRANSLATE_NOOP("FileBeside", "no file name was given")},
        {ENOSPC, QT_TRANSLATE_NOOP("FileBeside", "the disk is full")},
        {EDQUOT, QT_TRANSLATE_NOOP("FileBeside", "the disk space allowed to this user is used up")},
        {EFBIG, QT_TRANSLATE_NOOP("FileBeside", "the file is larger than the system allows")},
        {EACCES, QT_TRANSLATE_NOOP("FileBeside", "the folder is not writable")},
        {EPERM, QT_TRANSLATE_NOOP("FileBeside", "the folder is not writable")},
        {EROFS, QT_TRANSLATE_NOOP("FileBeside", "the disk is read-only")},
        {ENAMETOOLONG, QT_TRANSLATE_NOOP("FileBeside", "the name is too long")},
        {ENOENT, QT_TRANSLATE_NOOP("FileBeside", "the folder does not exist")},
        {ENOTDIR, QT_TRANSLATE_NOOP("FileBeside", "the folder does not exist")},
        {EISDIR, QT_TRANSLATE_NOOP("FileBeside", "a folder of that name is in the way")},
        {EIO, QT_TRANSLATE_NOOP("FileBeside", "the disk reported an error")},
        {ENOMEM, QT_TRANSLATE_NOOP("FileBeside", "the memory is used up")},
    };
    if (failure == 0)
        return QString();
    for (const Reason& reason : reasons)
        if (reason.failure == failure)
            return QCoreApplication::translate("FileBeside", reason.words);
    return QCoreApplication::translate("FileBeside", "the system reported: %1")
        .arg(QString::fromLocal8Bit(std::strerror(failure)));
}

int lastSaveFailure() { return tLastSaveFailure; }

void clearLastSaveFailure() { tLastSaveFailure = 0; }

int writeAllTo(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size_t(qMin<qint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

int saveFileBeside(const QString& path, const QByteArray& bytes)
{
    return saveFileBeside(path, [&bytes](int fd, const QString&) { return writeAllTo(fd, bytes.constData(), bytes.size()); });
}

int saveFileBeside(const QString& path, const FileProducer& produce, const std::function<bool(const QString&)>& isWhole)
{
    if (path.isEmpty())
        return finish(kSaveNoFileName);
    const QByteArray target = encoded(path);
    if (isReadOnlyFile(target))
        return finish(kSaveFileReadOnly);
    struct stat st;
    if (stat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return finish(EISDIR);

    QString temp;
    const int fd = createFileBeside(path, &temp);
    if (fd < 0)
        return finish(errno);
    bool replaced = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!replaced)
            unlink(encoded(temp).constData());
        close(fd);
    });
    if (const int failure = produce(fd, temp))
        return finish(failure);
    if (isWhole && !isWhole(temp)) {
        const int now = writeErrorNow(fd);
        return finish(now ? now : int(kSaveFileIncomplete));
    }
    if (fsync(fd) != 0)
        return finish(errno);
    // Renamed while still open and locked, so that no clean-up takes it in between.
    if (rename(encoded(temp).constData(), target.constData()) != 0)
        return finish(errno);
    replaced = true;
    // The new name on the disk too; a folder that cannot be synced has it already or never will.
    const QString folder = folderOf(path);
    const int dirFd = open(folder.isEmpty() ? "." : encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return finish(0);
}

} // namespace vx_platform
