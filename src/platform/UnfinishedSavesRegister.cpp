// The register of unfinished saves: its private folder and one save's entry in it, taken, locked,
// written and removed (FileBeside.h tells what each holds and why; UnfinishedSaveEntryForm.cpp
// the form of an entry's bytes).
#include "FileBesideParts.h"

#include "UserFolders.h"
#include "vx_PlatformLog.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_platform {

QString unfinishedSavesFolder()
{
    const QString data = userDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/vexa5/unfinished saves");
}

QString handedOverCopiesFolder()
{
    const QString data = userDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/vexa5/copies of unfinished saves");
}

namespace beside {

int openRegister(bool make, int* refusal)
{
    int why = ENOENT;
    const auto refused = [&](int reason) {
        if (refusal)
            *refusal = reason;
        return -1;
    };
    const QString folder = unfinishedSavesFolder();
    if (folder.isEmpty())
        return refused(ENOENT);
    const QByteArray name = encoded(folder);
    if (make && mkdir(name.constData(), 0700) != 0 && errno == ENOENT && makeFolder(QFile::decodeName(folderOf(name))))
        mkdir(name.constData(), 0700);
    const int dir = open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (dir < 0) {
        why = errno;
        if (lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            why = kRegisterIsALink;
    } else if (fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        why = kRegisterNotPrivate;
        close(dir);
    } else {
        return dir;
    }
    // Said once for each reason: every save would say the same. A register not made yet is no
    // fault of a start.
    static std::atomic<int> told{0};
    if ((make || why != ENOENT) && told.exchange(why) != why) {
        qCWarning(vxPlatform, "<%s> %s: unfinished saves are not listed", name.constData(),
                  why == kRegisterIsALink      ? "is a link, not a folder"
                  : why == kRegisterNotPrivate ? "is not a private folder of this user"
                                               : (std::string("cannot be opened: ") + std::strerror(why)).c_str());
    }
    return refused(why);
}

bool RegisterEntry::take(quint32* id)
{
    m_record.clear();
    m_refusal = 0;
    m_dir = openRegister(true, &m_refusal);
    if (m_dir < 0)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 candidate = freshId();
        const QByteArray name = hexName(candidate).toLatin1();
        // An id whose copy is still in the register, or a start handed to the user (it stays theirs),
        // is not taken again.
        struct stat copy;
        if (fstatat(m_dir, copyFolderName(name).constData(), &copy, AT_SYMLINK_NOFOLLOW) == 0
            || lstat(encoded(handedOverCopiesFolder() + QLatin1Char('/') + QLatin1String(name)).constData(), &copy) == 0)
            continue;
        const int fd = openat(m_dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_refusal = errno;
            break;
        }
        // A clean-up that opened the new entry first holds its lock, finds it empty and
        // removes it: then another is taken.
        struct stat st;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (fstat(fd, &st) == 0 && st.st_nlink > 0) {
                m_fd = fd;
                m_name = name;
                *id = candidate;
                return true;
            }
        } else if (errno != EWOULDBLOCK) {
            // A file system without locks: no entry could tell a running save from an ended one.
            // The reason is read before the log, whose first use may change errno.
            const int error = errno;
            m_refusal = error;
            qCWarning(vxPlatform, "cannot lock an entry of the unfinished saves: %s", std::strerror(error));
            unlinkat(m_dir, name.constData(), 0);
            close(fd);
            break;
        }
        close(fd);
    }
    close(m_dir);
    m_dir = -1;
    return false;
}

bool RegisterEntry::listPending(const QByteArray& tempPath, quint64 folderDev)
{
    m_record = pendingRecord(tempPath, folderDev, m_saving);
    return write(m_record);
}

bool RegisterEntry::list(const QByteArray& tempPath, const FileIdentity& id, const FileIdentity* folder)
{
    m_record = temporaryRecord(tempPath, id, folder, m_saving);
    return write(m_record);
}

bool RegisterEntry::write(const QByteArray& record)
{
    if (m_fd < 0)
        return false;
    const ssize_t written = pwrite(m_fd, record.constData(), size_t(record.size()), 0);
    if (written == record.size())
        return true;
    m_refusal = written < 0 ? errno : EIO;
    return false;
}

int writeCopy(int dir, const QByteArray& hex, const QByteArray& claimPath, quint64 size, int fromFd)
{
    // Made anew: what a kill left of an earlier attempt goes first.
    removeCopy(dir, hex);
    const QByteArray folder = copyFolderName(hex);
    if (mkdirat(dir, folder.constData(), 0700) != 0)
        return errno;
    const int copyDir = openat(dir, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = copyDir < 0 ? -1
                               : openat(copyDir, copyFileName(claimPath).constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    // Read and written at the same offsets, through the calls the entry is written with.
    QByteArray chunk(1 << 16, '\0');
    for (quint64 done = 0; error == 0 && done < size;) {
        const ssize_t n = pread(fromFd, chunk.data(), size_t(qMin<quint64>(size - done, quint64(chunk.size()))), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO; // cut short meanwhile: no whole copy
            break;
        }
        const ssize_t w = pwrite(fd, chunk.constData(), size_t(n), off_t(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            error = w < 0 ? errno : EIO;
        else
            done += quint64(w);
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (fd >= 0)
        close(fd);
    if (copyDir >= 0)
        close(copyDir);
    if (error != 0)
        removeCopy(dir, hex);
    return error;
}

bool RegisterEntry::listIntent(const QByteArray& claimPath, quint64 size, const QByteArray& token, int fromFd)
{
    if (m_fd < 0 || m_record.isEmpty() || m_intentListed)
        return false;
    const QByteArray record = m_record + intentRecord(claimPath, size, token);
    if (!write(record))
        return false;
    m_record = record;
    m_intentListed = true;
    if (const int error = writeCopy(m_dir, m_name, claimPath, size, fromFd)) {
        m_refusal = error;
        return false;
    }
    return true;
}

void RegisterEntry::keep()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    remove();
}

void RegisterEntry::remove()
{
    if (m_fd >= 0) {
        // The entry first: a kill before its copy is gone leaves a copy without an entry, which the
        // next start removes; the other way round it would leave an entry of a whole new file
        // without its copy, which a start would tell.
        if (unlinkat(m_dir, m_name.constData(), 0) != 0) {
            const int error = errno;
            qCWarning(vxPlatform, "cannot remove the entry of a finished save: %s", std::strerror(error));
        }
        close(m_fd);
        m_fd = -1;
        if (m_intentListed)
            removeCopy(m_dir, m_name);
    }
    m_intentListed = false;
    if (m_dir >= 0) {
        close(m_dir);
        m_dir = -1;
    }
}

void removeCopy(int dir, const QByteArray& hex)
{
    const QByteArray folder = copyFolderName(hex);
    const int copyDir = openat(dir, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (copyDir < 0) {
        // Not a folder (nothing a save makes): left as it is.
        return;
    }
    if (DIR* listing = fdopendir(dup(copyDir))) {
        QList<QByteArray> names;
        while (const dirent* e = readdir(listing))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        closedir(listing);
        for (const QByteArray& name : names)
            unlinkat(copyDir, name.constData(), 0);
    }
    close(copyDir);
    unlinkat(dir, folder.constData(), AT_REMOVEDIR);
}

void removeEmptiedHandedOverCopy(const QByteArray& hex)
{
    const QString folder = handedOverCopiesFolder();
    if (folder.isEmpty() || !isHexName(hex))
        return;
    if (rmdir(encoded(folder + QLatin1Char('/') + QLatin1String(hex)).constData()) == 0)
        rmdir(encoded(folder).constData());
}

} // namespace beside

} // namespace vx_platform
