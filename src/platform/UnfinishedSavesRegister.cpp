// The register of unfinished saves: what tells a file from every other one, the ids of entries and
// temporaries, the register's private folder and one save's entry in it (FileBeside.h tells what
// each holds and why).
#include "FileBesideParts.h"

#include "UserFolders.h"
#include "vx_PlatformLog.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef AT_HANDLE_FID
#define AT_HANDLE_FID 0x200
#endif

namespace vx_platform {

QString unfinishedSavesFolder()
{
    const QString data = userDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/vexa5/unfinished saves");
}

namespace beside {

bool identityOf(int dir, const char* name, FileIdentity* id)
{
    const int empty = name[0] == '\0' ? AT_EMPTY_PATH : 0;
    struct statx sx;
    if (statx(dir, name, AT_SYMLINK_NOFOLLOW | empty, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    id->dev = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id->ino = quint64(sx.stx_ino);
    // A birth time of 0 is what a file system that keeps none may give.
    id->hasBirth = (sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec >= 0
                   && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0);
    id->birthSec = id->hasBirth ? quint64(sx.stx_btime.tv_sec) : 0;
    id->birthNsec = id->hasBirth ? quint64(sx.stx_btime.tv_nsec) : 0;
    struct
    {
        struct file_handle head;
        unsigned char bytes[MAX_HANDLE_SZ];
    } handle;
    int mountId = 0;
    // Asked for identification only, which more file systems give (an overlay); a system that
    // does not know that kind is asked for a plain one.
    int made = -1;
    for (const int kind : {AT_HANDLE_FID, 0}) {
        handle.head.handle_bytes = MAX_HANDLE_SZ;
        made = name_to_handle_at(dir, name, &handle.head, &mountId, empty | kind);
        if (made == 0 || errno != EINVAL)
            break;
    }
    id->handle.clear();
    if (made == 0 && handle.head.handle_bytes > 0 && handle.head.handle_type >= 0) {
        id->handle = QByteArray::number(handle.head.handle_type) + ':'
                     + QByteArray(reinterpret_cast<const char*>(handle.head.f_handle), int(handle.head.handle_bytes)).toHex();
    }
    return true;
}

bool folderIdentityOf(const QByteArray& folder, FileIdentity* id)
{
    // By its "." entry, so that a link at the end of the path is followed, as a save's file
    // path follows it.
    const QByteArray dot = (folder.isEmpty() ? QByteArray("./") : folder) + '.';
    return identityOf(AT_FDCWD, dot.constData(), id);
}

// The identity as an entry of the register holds it: device and inode in decimal, then the
// birth time ("b" seconds "." nanoseconds) and the handle ("h" type ":" hex) where there are
// ones, with one space between. Entries of older versions hold the device and inode alone.
QByteArray identityText(const FileIdentity& id)
{
    QByteArray text = QByteArray::number(id.dev) + ' ' + QByteArray::number(id.ino);
    if (id.hasBirth)
        text += " b" + QByteArray::number(id.birthSec) + '.' + QByteArray::number(id.birthNsec);
    if (!id.handle.isEmpty())
        text += " h" + id.handle;
    return text;
}

quint32 freshId()
{
    quint32 id = 0;
    if (getrandom(&id, sizeof id, 0) == ssize_t(sizeof id))
        return id;
    return QRandomGenerator::global()->generate();
}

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
    m_record = tempPath + '\0' + "p " + QByteArray::number(folderDev) + '\0';
    return write(m_record);
}

bool RegisterEntry::list(const QByteArray& tempPath, const FileIdentity& id, const FileIdentity* folder)
{
    // The folder's identity after the file's, behind " d ", in the same field: so that a start
    // tells the save's folder from another at its path (another disk there, the folder made anew).
    m_record = tempPath + '\0' + identityText(id) + (folder ? " d " + identityText(*folder) : QByteArray()) + '\0';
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

bool RegisterEntry::listIntent(const QByteArray& claimPath, quint64 size, const QByteArray& token)
{
    if (m_fd < 0 || m_record.isEmpty())
        return false;
    const QByteArray record = m_record + claimPath + '\0' + 'w' + QByteArray::number(size) + " t" + token + '\0';
    if (!write(record))
        return false;
    m_record = record;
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
        if (unlinkat(m_dir, m_name.constData(), 0) != 0) {
            const int error = errno;
            qCWarning(vxPlatform, "cannot remove the entry of a finished save: %s", std::strerror(error));
        }
        close(m_fd);
        m_fd = -1;
    }
    if (m_dir >= 0) {
        close(m_dir);
        m_dir = -1;
    }
}

QByteArray freshToken()
{
    quint32 words[4];
    if (getrandom(words, sizeof words, 0) != ssize_t(sizeof words))
        for (quint32& word : words)
            word = QRandomGenerator::global()->generate();
    return QByteArray(reinterpret_cast<const char*>(words), int(sizeof words)).toHex();
}

} // namespace beside

} // namespace vx_platform
