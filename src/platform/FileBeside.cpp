#include "FileBeside.h"

#include "PrivateTempFolder.h"
#include "UserFolders.h"
#include "vx_PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef AT_HANDLE_FID
#define AT_HANDLE_FID 0x200
#endif

namespace vx_platform {

namespace {

thread_local int tLastSaveFailure = 0;

// As many links as the system itself follows in one path.
constexpr int cMaxLinks = 40;

// The folder part of path with its slash, kept as given (a link in it is not resolved, so that
// the temporary lands on the file system of the target).
QByteArray folderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name a save at path replaces: path itself, or, when it is a symbolic link of this user or
// of root, the name its chain of links ends at (which need not exist yet). A relative link is
// taken from the folder of the link as given, as the system does. 0, or ELOOP for a chain that
// never ends.
int finalName(const QByteArray& path, QByteArray* final)
{
    QByteArray current = path;
    for (int hop = 0; hop <= cMaxLinks; ++hop) {
        struct stat st;
        if (lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)
            || (st.st_uid != geteuid() && st.st_uid != 0)) {
            *final = current;
            return 0;
        }
        QByteArray target(int(qMax<off_t>(st.st_size, 255)) + 1, '\0');
        ssize_t n;
        while ((n = readlink(current.constData(), target.data(), size_t(target.size()))) == ssize_t(target.size()))
            target.resize(target.size() * 2);
        if (n <= 0) { // gone or changed meanwhile: the name itself is replaced
            *final = current;
            return 0;
        }
        target.truncate(int(n));
        current = target.startsWith('/') ? target : folderOf(current) + target;
    }
    return ELOOP;
}

// Whether the file named (no link followed) exists and may not be replaced by its owner's choice:
// no write bit at all (also for root, whom the system would let write), or not writable for this
// user.
bool isReadOnlyFile(const QByteArray& path)
{
    struct stat st;
    if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & 0222) == 0)
        return true;
    return faccessat(AT_FDCWD, path.constData(), W_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == EACCES;
}

// Whether fchmod or fchown of the new file failed because the file system keeps no modes or
// owners of its own (FAT answers ENOSYS through FUSE, EPERM in the kernel; others EOPNOTSUPP): the
// new file then has what the file system gives every file, as the old one had.
bool keepsNoModes(int error) { return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP; }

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

// What tells a file from every other one of its file system, also from a later file that gets
// its inode once it is gone (ext4 hands a freed inode to the next new file at once) and from a
// file met after the disk was mounted again: the device and inode, the birth time where the file
// system keeps one, and the file handle, whose generation number a reused inode does not repeat
// (the birth time alone does: two files made in the same tick of the clock share it).
struct FileIdentity
{
    quint64 dev = 0, ino = 0;
    bool hasBirth = false;
    quint64 birthSec = 0, birthNsec = 0;
    QByteArray handle; // the handle's type and bytes as "type:hex", empty where there is none

    // Whether it tells this file from any other, also after the disk was mounted again: a handle
    // and a birth time both. A file system through FUSE (FAT, exFAT, NTFS) gives as handle the
    // node id with generation 0, and node ids start again at every mount while the device number
    // stays; it keeps no birth time. A remount hands such a handle to another file, and nothing
    // there tells them apart: such an identity proves nothing.
    bool isProof() const { return !handle.isEmpty() && hasBirth; }
};

// The identity of the file name names in the folder dir (no link followed), or of the file open
// as dir itself when name is empty. False when it cannot be had.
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

QString hexName(quint32 id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')); }

// A fresh id for an entry and its temporary, from the system's random source.
quint32 freshId()
{
    quint32 id = 0;
    if (getrandom(&id, sizeof id, 0) == ssize_t(sizeof id))
        return id;
    return QRandomGenerator::global()->generate();
}

bool isHexName(const QByteArray& name)
{
    if (name.size() != 8)
        return false;
    for (const char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The temporary's file name for the 8 hex digits of its id.
QByteArray temporaryName(const QByteArray& hex) { return ".vx-" + hex + ".tmp"; }

// Opens the register's folder (O_DIRECTORY, no link followed), made when missing and make is
// set; -1 when there is none that is private to this user.
int openRegister(bool make)
{
    const QString folder = unfinishedSavesFolder();
    if (folder.isEmpty())
        return -1;
    const QByteArray name = encoded(folder);
    if (make && mkdir(name.constData(), 0700) != 0 && errno == ENOENT && makeFolder(QFile::decodeName(folderOf(name))))
        mkdir(name.constData(), 0700);
    const int dir = open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat st;
    if (fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) {
            qCWarning(vxPlatform, "<%s> is not a private folder of this user: unfinished saves are not listed",
                      name.constData());
        }
        close(dir);
        return -1;
    }
    return dir;
}

// One save's entry in the register: made and locked empty, then filled, in one write, with the
// temporary's path and identity (device and inode) once the temporary exists and before it has
// its name; removed after the temporary is renamed or removed. An entry never names a file the
// save did not make: the clean-up removes a file only when the identity is there whole and is
// that file's.
class RegisterEntry
{
public:
    ~RegisterEntry() { remove(); }

    // Takes a fresh entry; its name is the id of the temporary. False when the register cannot
    // be had: the save then goes on unlisted (a kill leaves its temporary for the user), but for
    // a save as new that would take its name with a file of its own (listIntent).
    bool take(quint32* id)
    {
        m_record.clear();
        m_dir = openRegister(true);
        if (m_dir < 0)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const quint32 candidate = freshId();
            const QByteArray name = hexName(candidate).toLatin1();
            const int fd = openat(m_dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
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

    // Lists, before a temporary is made by its name (where the file system makes none without a
    // name), the name tempPath and the device of its folder (folderDev; " f" where that is a disk
    // through FUSE, whose device number a remount may change): a kill between making it and
    // listing its identity leaves a file the clean-up may remove where it holds nothing, also at
    // a later start where its disk is absent at the next. False when the entry cannot hold it.
    bool listPending(const QByteArray& tempPath, quint64 folderDev, bool onFuse)
    {
        m_record = tempPath + '\0' + "p " + QByteArray::number(folderDev) + (onFuse ? " f" : "") + '\0';
        return m_fd >= 0 && pwrite(m_fd, m_record.constData(), size_t(m_record.size()), 0) == m_record.size();
    }

    // Lists the temporary made (id) that is to have the name tempPath. False when the entry cannot
    // hold it.
    bool list(const QByteArray& tempPath, const FileIdentity& id)
    {
        m_record = tempPath + '\0' + identityText(id) + '\0';
        return m_fd >= 0 && pwrite(m_fd, m_record.constData(), size_t(m_record.size()), 0) == m_record.size();
    }

    // Lists, after the temporary, once its bytes are whole and flushed, the name claimPath a save
    // as new is about to take with a file of its own, the size of the whole temporary and the
    // token (hex digits) that file is to hold: from now on the temporary holds the save's new file
    // whole, and a file at the name that holds exactly that token is the save's to finish. The
    // record only grows, in one write. False when the entry cannot hold it (no register, a full
    // disk): the save must then not take the name.
    bool listIntent(const QByteArray& claimPath, quint64 size, const QByteArray& token)
    {
        if (m_fd < 0 || m_record.isEmpty())
            return false;
        const QByteArray record = m_record + claimPath + '\0' + 'w' + QByteArray::number(size) + " t" + token + '\0';
        if (pwrite(m_fd, record.constData(), size_t(record.size()), 0) != record.size())
            return false;
        m_record = record;
        return true;
    }

    // Leaves the entry listed for the clean-up of a later start (its temporary's name could not
    // be removed) and lets it go: the lock goes with the descriptor.
    void keep()
    {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
        remove();
    }

    // Removes the entry (its temporary is gone); the lock goes with the descriptor.
    void remove()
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

private:
    int m_dir = -1;
    int m_fd = -1;
    QByteArray m_name;
    QByteArray m_record; // what listPending, list and listIntent wrote
};

// The absolute form of path, without resolving links: what the clean-up of a later start, in
// another working folder, finds again.
QByteArray absolute(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    return encoded(QDir::currentPath()) + '/' + path;
}

// Whether a file system is one through FUSE, whose device number a remount may change.
bool isOnFuse(int fd)
{
    constexpr decltype(statfs::f_type) cFuseMagic = 0x65735546;
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && fs.f_type == cFuseMagic;
}

// Whether an open with O_TMPFILE failed because the system or the file system makes no file
// without a name (an older kernel takes the flag for O_DIRECTORY and answers EISDIR).
bool isUnnamedFileUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives the file without a name open as fd the name path; fails with EEXIST where a file of the
// name is there. Through /proc, which any user may link from; the descriptor itself where /proc
// is not mounted (which the system allows only to a privileged user).
int giveName(int fd, const QByteArray& path)
{
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, proc, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT || access("/proc/self/fd", F_OK) == 0)
        return errno;
    return linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Makes the temporary beside the name final, listed in entry when the register is there. The
// descriptor (read and write), its path in *tempPath; -1 with errno set.
//
// The temporary is made without a name (O_TMPFILE) in the folder, listed with its identity, and
// only then given its name, which fails where a file of the name is there: so an entry names
// nothing but the file made for it, and a kill at any step leaves either no file (one without a
// name goes with the process) or one the clean-up can prove to be the save's. A file system
// without such files gets the temporary made under its name with O_EXCL, that name listed just
// before and its identity right after: a kill in between leaves an empty file the clean-up
// removes (nothing was written into it before its identity was listed).
int makeTemporary(const QByteArray& final, mode_t mode, RegisterEntry* entry, QByteArray* tempPath)
{
    const QByteArray folder = folderOf(final);
    bool unnamedFirst = true;
    // A name taken by someone else is tried again with another; a hundred taken names in a row
    // mean something else is wrong.
    for (int attempt = 0; attempt < 100; ++attempt) {
        quint32 id = 0;
        const bool listed = entry->take(&id);
        if (!listed)
            id = freshId();
        const QByteArray candidate = folder + temporaryName(hexName(id).toLatin1());
        FileIdentity made;
        if (unnamedFirst) {
            const int fd = open(folder.isEmpty() ? "." : folder.constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, mode);
            if (fd >= 0) {
                int error = identityOf(fd, "", &made) ? 0 : errno;
                if (error == 0) {
                    if (listed && !entry->list(absolute(candidate), made))
                        entry->remove(); // the save goes on unlisted
                    error = giveName(fd, candidate);
                    if (error == 0) {
                        *tempPath = candidate;
                        return fd;
                    }
                }
                // The file never got its name: its entry goes at once, while the file still holds
                // its inode, before the file goes with the descriptor.
                entry->remove();
                close(fd);
                if (error == EEXIST)
                    continue;
                // A file system that cannot give such a file a name: the next attempt makes it
                // by its name, where a real failure (no room, no right) comes again.
                unnamedFirst = false;
                continue;
            }
            if (!isUnnamedFileUnsupported(errno)) {
                const int error = errno;
                entry->remove();
                errno = error;
                return -1;
            }
            unnamedFirst = false;
        }
        // Its name listed first: a kill before its identity is listed leaves a file the clean-up
        // knows, which it removes where it holds nothing.
        if (listed) {
            const int dir = open(folder.isEmpty() ? "." : folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            const bool known = dir >= 0 && fstat(dir, &st) == 0;
            if (!known || !entry->listPending(absolute(candidate), quint64(st.st_dev), isOnFuse(dir)))
                entry->remove(); // the save goes on unlisted
            if (dir >= 0)
                close(dir);
        }
        const int fd = open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (listed && (!identityOf(fd, "", &made) || !entry->list(absolute(candidate), made)))
                entry->remove();
            *tempPath = candidate;
            return fd;
        }
        const int error = errno;
        entry->remove();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Syncs the folder of path, where the rename was made: 0, or the error the disk reported. A
// folder that cannot be opened for it (no read right) or a file system that does not sync
// folders has nothing to say.
int syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = folderOf(path);
    const int dirFd = open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    const int synced = fsync(dirFd);
    const int error = errno;
    close(dirFd);
    return synced == 0 || error == EINVAL || error == EROFS || error == EBADF ? 0 : error;
}

// renameat2 where the C library may lack its wrapper.
int renameWithFlags(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
#if defined(__GLIBC__) && !__GLIBC_PREREQ(2, 28)
    return int(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
#else
    return renameat2(fromDir, from, toDir, to, flags);
#endif
}

// Whether a rename flag failed because the system or the file system does not know it.
bool isRenameFlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// A fresh token for the file a save as new takes its name with: 128 random bits in hex, which no
// other file at the name holds by chance and which a remount does not change.
QByteArray freshToken()
{
    quint32 words[4];
    if (getrandom(words, sizeof words, 0) != ssize_t(sizeof words))
        for (quint32& word : words)
            word = QRandomGenerator::global()->generate();
    return QByteArray(reinterpret_cast<const char*>(words), int(sizeof words)).toHex();
}

// The bytes of the file that holds a name for a save as new whose entry lists token.
QByteArray claimBytes(const QByteArray& token) { return "vexa 5 is saving a file here " + token + '\n'; }

// Whether the file open as fd is, untouched, the file a save as new took its name with: a regular
// file of one name holding exactly claim.
bool holdsExactly(int fd, const QByteArray& claim)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size != claim.size())
        return false;
    QByteArray bytes(claim.size() + 1, '\0');
    return pread(fd, bytes.data(), size_t(bytes.size()), 0) == claim.size() && bytes.left(claim.size()) == claim;
}

// The file that holds a name for a save as new (claimName in the folder claimDir), opened to be
// checked and guarded while it is replaced or removed.
//
// It is opened read-only and given a read lease: the system gives one only where no descriptor of
// the file is open to write, here or in any other program (one that is writing it now), and from
// then on an open of it to write, or a truncation, by anyone else waits until the lease goes and
// breaks it, which F_GETLEASE tells at once. So "nobody writes it" is checked again right before
// and right after each step. The signal a break sends goes to no process (SIGURG, which is
// ignored unless asked for, and no owner). Where the system gives no leases (turned off, a file
// system that refuses them) the checks of its bytes alone remain.
class GuardedClaim
{
public:
    GuardedClaim(int claimDir, const char* claimName, const QByteArray& claim) : m_claim(claim)
    {
        m_fd = openat(claimDir, claimName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0 || fstat(m_fd, &m_st) != 0)
            return;
        fcntl(m_fd, F_SETSIG, SIGURG);
        m_leased = fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0;
        m_inUse = !m_leased && errno == EAGAIN;
        if (m_leased)
            fcntl(m_fd, F_SETOWN, 0);
    }
    ~GuardedClaim()
    {
        if (m_leased)
            fcntl(m_fd, F_SETLEASE, F_UNLCK);
        if (m_fd >= 0)
            close(m_fd);
    }
    GuardedClaim(const GuardedClaim&) = delete;
    GuardedClaim& operator=(const GuardedClaim&) = delete;

    // Whether the file is the save's, untouched: its bytes, one name, nobody writing it.
    bool isTheSaves() const { return m_fd >= 0 && !m_inUse && isUnwritten() && holdsExactly(m_fd, m_claim); }
    // Whether another program has it open to write, or began to open it so since it was opened.
    bool isInUse() const { return m_inUse || (m_fd >= 0 && !isUnwritten()); }
    // Whether nobody has opened it to write since it was leased (true where no lease was had).
    bool isUnwritten() const { return !m_leased || fcntl(m_fd, F_GETLEASE) == F_RDLCK; }
    const struct stat& state() const { return m_st; }

private:
    int m_fd = -1;
    struct stat m_st = {};
    QByteArray m_claim;
    bool m_leased = false;
    bool m_inUse = false;
};

// How putting a whole new file over the file that held its name, or removing that file, went.
enum class Put {
    Done,
    NotTheSaves, // the file at the name is not (any more) the save's own, untouched: it stays
    InUse,       // another program has that file open to write, or opened it meanwhile: it stays
    Failed,      // the system refused (the error is given)
};

// Puts the whole new file from (in fromDir) over the file that held its name for a save as new,
// claimName in claimDir, only while that file is the save's own and untouched (GuardedClaim). Where
// the kernel swaps two names in one step (RENAME_EXCHANGE), the new file takes the name and the
// held file comes to the temporary's name, where it is checked once more (the same file, its
// bytes, nobody opened it to write) before it is removed: one that was touched in the moment is
// swapped back, so that what another program writes stays at the name. Where it cannot (FAT and
// exFAT, in the kernel or through FUSE), the held file is checked right before the rename and
// the lease is looked at right after it: an open to write that reached the file in that moment
// of a few instructions is told in the log.
Put putOverClaim(int fromDir, const char* from, int claimDir, const char* claimName, const QByteArray& claim, int* error)
{
    GuardedClaim held(claimDir, claimName, claim);
    if (!held.isTheSaves())
        return held.isInUse() ? Put::InUse : Put::NotTheSaves;
    if (renameWithFlags(fromDir, from, claimDir, claimName, RENAME_EXCHANGE) == 0) {
        struct stat aside;
        if (held.isTheSaves() && fstatat(fromDir, from, &aside, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(aside, held.state())) {
            if (unlinkat(fromDir, from, 0) != 0) {
                const int failure = errno;
                qCWarning(vxPlatform, "cannot remove <%s>, which held the name of a saved file: %s", from,
                          std::strerror(failure));
            }
            return Put::Done;
        }
        const bool inUse = held.isInUse();
        if (renameWithFlags(fromDir, from, claimDir, claimName, RENAME_EXCHANGE) != 0) {
            // The new file stays at the name, and what the other program touched under the
            // temporary's name, where nothing removes it.
            const int failure = errno;
            qCWarning(vxPlatform, "cannot give <%s> back its file, which another program touched, now at <%s>: %s",
                      claimName, from, std::strerror(failure));
            return Put::Done;
        }
        return inUse ? Put::InUse : Put::NotTheSaves;
    }
    if (!isRenameFlagUnsupported(errno)) {
        *error = errno;
        return Put::Failed;
    }
    if (!held.isTheSaves())
        return held.isInUse() ? Put::InUse : Put::NotTheSaves;
    if (renameat(fromDir, from, claimDir, claimName) != 0) {
        *error = errno;
        return Put::Failed;
    }
    if (!held.isUnwritten())
        qCWarning(vxPlatform, "another program opened <%s> to write in the moment a saved file was put there; what "
                              "it writes from then on is not at that name",
                  claimName);
    return Put::Done;
}

// Removes the file that held a name for a save as new (claimName in claimDir) where it is the
// save's own and untouched (GuardedClaim).
Put removeClaim(int claimDir, const char* claimName, const QByteArray& claim, int* error)
{
    GuardedClaim held(claimDir, claimName, claim);
    if (!held.isTheSaves())
        return held.isInUse() ? Put::InUse : Put::NotTheSaves;
    if (unlinkat(claimDir, claimName, 0) != 0 && errno != ENOENT) {
        *error = errno;
        return Put::Failed;
    }
    return Put::Done;
}

// Renames from to the name to where no file of that name is there: EEXIST, with nothing
// changed, where one is. 0 or errno. *fromLeft tells a new file in place whose name from could not
// be removed. fromStat is the state of from, written whole and flushed. Where a file of its own
// takes the name first, the name is listed in entry, the entry of from, before that file is made:
// kSaveNotListed, with nothing at the name, where it cannot be.
int renameAsNew(const QByteArray& from, const struct stat& fromStat, const QByteArray& to, bool* fromLeft,
                RegisterEntry* entry)
{
    *fromLeft = false;
    if (renameWithFlags(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!isRenameFlagUnsupported(errno))
        return errno;
    // A file system that cannot refuse in a rename (a network one): a second name for the new
    // file, which the system makes only where none is, then the temporary's name goes.
    if (link(from.constData(), to.constData()) == 0) {
        if (unlink(from.constData()) != 0) {
            // The reason is read before the log, whose first use may change errno.
            const int error = errno;
            qCWarning(vxPlatform, "cannot remove the name <%s> of a saved file: %s", from.constData(), std::strerror(error));
            *fromLeft = true;
        }
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // Nor a second name (a FAT disk through FUSE): the name is taken first by a file of the save's
    // own made only where no file is, as every save that must not replace takes its name (another
    // window's, another instance's, this one's by a link or a rename that refuses), and only that
    // file is renamed over. It holds a token of 128 random bits, listed beside the whole temporary
    // before the file is made: after a kill the next start finishes the save over a file at the
    // name only where it holds that token, which nothing else at the name holds (a file the user
    // made there after the kill, another instance's save of the name running then) and which a
    // remount, which renumbers the nodes of a disk through FUSE, does not change. Of mode 0400,
    // so that no other program of the user opens it to write where the disk keeps modes.
    //
    // Without the listing a kill would leave that file at the name for good, a blank job no later
    // save may replace: a save that cannot list the name (no register, its disk full) takes none.
    const QByteArray token = freshToken();
    const QByteArray claim = claimBytes(token);
    if (!entry->listIntent(absolute(to), quint64(fromStat.st_size), token))
        return kSaveNotListed;
    const int held = open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0400);
    if (held < 0)
        return errno;
    struct stat mine, now;
    const bool isMine = fstat(held, &mine) == 0;
    const int written = writeAllTo(held, claim.constData(), claim.size());
    close(held);
    if (!isMine || written != 0) {
        // A full disk: the name is given up again, where it is still this save's.
        if (isMine && lstat(to.constData(), &now) == 0 && sameFile(mine, now) && now.st_size <= claim.size())
            unlink(to.constData());
        return written ? written : EEXIST;
    }
    int error = 0;
    switch (putOverClaim(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), claim, &error)) {
    case Put::Done:
        return 0;
    case Put::Failed: {
        int notRemoved = 0;
        removeClaim(AT_FDCWD, to.constData(), claim, &notRemoved);
        return error;
    }
    case Put::NotTheSaves:
    case Put::InUse:
        break;
    }
    return EEXIST;
}

// What an entry of the register holds: the path the temporary was to have and the identity of
// the file made for it (or, for a temporary about to be made by its name, that path alone);
// where a save as new was about to take its name with a file of its own, that name, the size of
// the whole temporary and the token that file holds (listed before it is made). Earlier versions
// listed, instead of the token, the mode of the empty file they took the name with, and once it
// was made its identity and mode; the first of them listed the name only with that identity.
struct UnfinishedSave
{
    QByteArray tempPath;
    bool pending = false; // the temporary was about to be made by its name, its identity not listed
    bool pendingOnFuse = false; // (its folder's device, in identity.dev, on a disk through FUSE)
    FileIdentity identity;
    QByteArray claimPath; // empty where none was listed
    bool hasIntent = false; // the temporary was whole, of tempSize bytes, when the name was listed
    quint64 tempSize = 0;
    QByteArray token;         // what the file that takes the name holds; empty in earlier versions' entries
    quint64 intentMode = 0;   // earlier versions: the mode an empty file that takes the name gets on that disk
    bool claimListed = false; // earlier versions: the empty file was made and listed
    FileIdentity claimIdentity;
    quint64 claimMode = 0; // 0 also where an earlier version listed none: it asked for mode 0

    // The mode the empty file that holds the name has, as made (earlier versions).
    quint64 heldMode() const { return claimListed ? claimMode : intentMode; }
};

// A number as a save writes it: decimal digits only, no sign, no space, no leading zero, not past
// 64 bits.
bool parseNumber(const QByteArray& digits, quint64* value)
{
    if (digits.isEmpty() || digits.size() > 20 || (digits.size() > 1 && digits.at(0) == '0'))
        return false;
    quint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        const quint64 digit = quint64(c - '0');
        if (n > (~quint64(0) - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    *value = n;
    return true;
}

// A handle as a save writes it: its type in decimal, ":", and its bytes in lower-case hex.
bool parseHandle(const QByteArray& text, QByteArray* handle)
{
    const int colon = text.indexOf(':');
    quint64 type = 0;
    if (colon < 0 || !parseNumber(text.left(colon), &type) || type > quint64(INT_MAX))
        return false;
    const QByteArray hex = text.mid(colon + 1);
    if (hex.isEmpty() || hex.size() % 2 != 0 || hex.size() > 2 * MAX_HANDLE_SZ)
        return false;
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    *handle = text;
    return true;
}

// The identity as identityText writes it, or as older versions did (device and inode alone).
bool parseIdentity(const QByteArray& text, FileIdentity* id)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() < 2 || !parseNumber(parts.at(0), &id->dev) || !parseNumber(parts.at(1), &id->ino))
        return false;
    int at = 2;
    if (at < parts.size() && parts.at(at).startsWith('b')) {
        const QByteArray birth = parts.at(at++).mid(1);
        const int dot = birth.indexOf('.');
        if (dot < 0 || !parseNumber(birth.left(dot), &id->birthSec) || !parseNumber(birth.mid(dot + 1), &id->birthNsec)
            || id->birthNsec >= 1000000000u)
            return false;
        id->hasBirth = true;
    }
    if (at < parts.size() && parts.at(at).startsWith('h') && !parseHandle(parts.at(at++).mid(1), &id->handle))
        return false;
    return at == parts.size();
}

// The intent as listIntent writes it: "w" and the temporary's size in decimal, then " t" and the
// token (32 lower-case hex digits); earlier versions wrote " m" and a mode in decimal instead.
bool parseIntent(const QByteArray& text, UnfinishedSave* save)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 2 || !parts.at(0).startsWith('w') || !parseNumber(parts.at(0).mid(1), &save->tempSize))
        return false;
    const QByteArray last = parts.at(1).mid(1);
    if (parts.at(1).startsWith('t')) {
        if (last.size() != 32)
            return false;
        for (const char c : last)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        save->token = last;
    } else if (!parts.at(1).startsWith('m') || !parseNumber(last, &save->intentMode) || save->intentMode > 07777) {
        return false;
    }
    save->hasIntent = true;
    return true;
}

// Reads the entry open as fd: true only when it is exactly what a save writes, an absolute path,
// a zero byte, the identity (above) and a zero byte (or, for a temporary about to be made by its
// name, "p" and a zero byte); where the save was to take its name with a file of its own, that
// name's absolute path and the intent (above), each with its zero byte. Entries of earlier
// versions hold, after the intent, the empty file's identity and its mode; the first of them,
// after the name, the empty file's identity alone. An entry cut short (a disk that lost the
// write) or changed is not one whose file can be proven the save's.
bool readEntry(int fd, UnfinishedSave* save)
{
    // Two paths of at most PATH_MAX bytes each; more is no entry of ours.
    char buffer[16384];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || size_t(n) == sizeof buffer)
        return false;
    const QByteArray bytes(buffer, int(n));
    if (!bytes.endsWith('\0'))
        return false;
    const QList<QByteArray> fields = bytes.left(bytes.size() - 1).split('\0');
    if (fields.size() == 2 && fields.at(1).startsWith("p ")) {
        const QList<QByteArray> parts = fields.at(1).split(' ');
        if (parts.size() > 3 || !parseNumber(parts.at(1), &save->identity.dev) || (parts.size() == 3 && parts.at(2) != "f"))
            return false;
        save->tempPath = fields.at(0);
        save->pending = true;
        save->pendingOnFuse = parts.size() == 3;
        return save->tempPath.startsWith('/');
    }
    const bool intent = fields.size() >= 4 && fields.at(3).startsWith('w');
    const bool tokenIntent = intent && fields.at(3).contains(" t");
    if (intent ? fields.size() != 4 && (tokenIntent || fields.size() != 6) : fields.size() != 2 && fields.size() != 4 && fields.size() != 5)
        return false;
    for (int path = 0; path < 4 && path < fields.size(); path += 2)
        if (!fields.at(path).startsWith('/'))
            return false;
    if (!parseIdentity(fields.at(1), &save->identity))
        return false;
    if (intent && !parseIntent(fields.at(3), save))
        return false;
    // Where the empty file's identity and mode are.
    const int claimAt = intent ? 4 : 3;
    if (fields.size() > claimAt && !parseIdentity(fields.at(claimAt), &save->claimIdentity))
        return false;
    if (fields.size() > claimAt + 1 && (!parseNumber(fields.at(claimAt + 1), &save->claimMode) || save->claimMode > 07777))
        return false;
    save->tempPath = fields.at(0);
    save->claimPath = fields.size() >= 4 ? fields.at(2) : QByteArray();
    save->claimListed = fields.size() > claimAt;
    return true;
}

// Whether the file found is the one listed, also where its inode went to a later file or the disk
// was mounted again: the same device, inode, handle and birth time. An entry without a handle or
// without a birth time (an older version's, a file system that gives none, one through FUSE)
// proves nothing.
bool isListedFile(const FileIdentity& listed, const FileIdentity& found)
{
    return listed.isProof() && found.isProof() && found.dev == listed.dev && found.ino == listed.ino
           && found.handle == listed.handle && found.birthSec == listed.birthSec && found.birthNsec == listed.birthNsec;
}

// A file handle of FUSE's own kinds (the node id, with its parent's or without): such a file
// system numbers its nodes anew at every mount, so one file may come back under another.
bool isNodeIdHandle(const QByteArray& handle) { return handle.startsWith("129:") || handle.startsWith("130:"); }

// How far a file found has the identity an entry lists.
enum class Likeness {
    None,
    Renumbered, // listed with a handle of FUSE's: after a remount its own file has another node
    SameNode,   // the listed device and inode, and the listed handle wherever both have one
    Proven,     // device, inode, handle and birth time all (isListedFile)
};

Likeness likenessOf(const FileIdentity& listed, const FileIdentity& found)
{
    if (isListedFile(listed, found))
        return Likeness::Proven;
    // A handle tells a later file that got a freed inode from the file listed (its generation),
    // also where no birth time does (ext2, ext3).
    if (found.dev == listed.dev && found.ino == listed.ino
        && (listed.handle.isEmpty() || found.handle.isEmpty() || found.handle == listed.handle))
        return Likeness::SameNode;
    return isNodeIdHandle(listed.handle) ? Likeness::Renumbered : Likeness::None;
}

// A file an entry lists, looked at through its folder, so that what is checked and what is then
// removed or renamed is met in the same folder.
struct ListedFile
{
    int dir = -1;
    QByteArray name;
    struct stat st = {};
    FileIdentity found;
    ~ListedFile()
    {
        if (dir >= 0)
            close(dir);
    }
};

// Whether a file at path (absolute) is there that a save of this user may have made: a regular
// file of this user, its identity found.
bool findFile(const QByteArray& path, ListedFile* file)
{
    file->dir = open(folderOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    file->name = path.mid(folderOf(path).size());
    return file->dir >= 0 && !file->name.isEmpty()
           && fstatat(file->dir, file->name.constData(), &file->st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file->st.st_mode)
           && file->st.st_uid == geteuid() && identityOf(file->dir, file->name.constData(), &file->found);
}

// Whether the file at the name an earlier version's save as new held, or was about to hold, with
// an empty file is such a file as that save made: empty, of one name and of the mode such a file
// got there (0 where the disk keeps modes, the mount's where it keeps none). One written into or
// given another name or mode is someone's file now.
bool isAsHeld(const UnfinishedSave& save, const ListedFile& file)
{
    return file.st.st_size == 0 && file.st.st_nlink == 1 && quint64(file.st.st_mode & 07777) == save.heldMode();
}

// Whether an earlier version's empty file at the held name (of mode 0, which nobody opens to
// write, its owner included) is the one the save made: only where the listed identity proves it
// (a handle and a birth time). Where it proves nothing (no birth time, a disk through FUSE whose
// remount renumbers nodes) or the save was killed before it listed that file, a user's empty file
// made at the name since would pass for it: it stays.
bool isAnEarlierSavesHeldFile(const UnfinishedSave& save, const ListedFile& file)
{
    return save.token.isEmpty() && save.claimListed && isAsHeld(save, file) && save.claimIdentity.isProof()
           && likenessOf(save.claimIdentity, file.found) == Likeness::Proven;
}

// Whether the folder of a listed temporary can be looked at now.
enum class Reach {
    There,
    Absent, // its disk is not there: not mounted (yet), a stick pulled out, a share not connected
    Gone,   // its disk is there, the folder is not: it went with what it held
};

// Where the folder (with its slash) of the temporary an entry lists is: there where it opens on
// the listed device, the temporary's or, for one about to be made by its name, its folder's (or,
// where the entry lists a handle of FUSE's or a folder on such a disk, on a disk through FUSE,
// whose device number a remount may change); where it is missing, gone when the nearest folder above it
// that is there is on that same disk, else absent; absent too where the path leads onto another
// disk (the folder of an empty mount point). *error is why it does not open.
Reach reachOf(const QByteArray& folder, const UnfinishedSave& save, int* error)
{
    const bool fuse = save.pending ? save.pendingOnFuse : isNodeIdHandle(save.identity.handle);
    const auto onTheListedDisk = [&](int dir) {
        struct stat st;
        return fstat(dir, &st) == 0 && (quint64(st.st_dev) == save.identity.dev || (fuse && isOnFuse(dir)));
    };
    *error = 0;
    const int dir = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool there = onTheListedDisk(dir);
        close(dir);
        return there ? Reach::There : Reach::Absent;
    }
    *error = errno;
    for (QByteArray above = folder; above.size() > 1;) {
        above = folderOf(above.left(above.size() - 1));
        const int up = open(above.isEmpty() ? "/" : above.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (up < 0)
            continue;
        const bool sameDisk = onTheListedDisk(up);
        close(up);
        return sameDisk ? Reach::Gone : Reach::Absent;
    }
    return Reach::Absent;
}

// Cleans up after the save whose entry name lists save: its save ended without doing so (it was
// killed). True when the entry may go; false when it stays for a later start: its folder cannot
// be reached now, a file that is the save's could not be removed or renamed, or a file that may
// hold the save's data is kept (named in the log at every start while it is there).
//
// A temporary proven the save's whose new file was never whole, or was to replace a file that is
// still there, is removed; one made by its name and killed before its identity was listed, where
// it holds nothing. A save as new that had listed the name it was about to take held its whole,
// flushed new file in the temporary: where the file that takes the name is there, proven the
// save's by the token it holds and untouched (GuardedClaim), the temporary is put over it, as the
// save was about to, so that neither a blank file stays at the name (an empty job, a file no later
// save may replace) nor the only whole copy goes; where it is not (never made, removed by the
// user, a file made at the name since, another instance's save of the name running now, a file
// another program is writing), the temporary is never removed: it stays under its hidden name,
// told in the log as a warning. The file that held the name without its new file goes (it holds
// nothing). A temporary the disk cannot prove the save's (no birth time: ext2, ext3, a disk
// through FUSE) may be the only copy of an edit: it stays, told as a warning, since after a
// remount it may be another file.
bool cleanUpAfter(const QByteArray& name, const UnfinishedSave& save, UnfinishedSavesCleanUp* done)
{
    if (!save.tempPath.endsWith('/' + temporaryName(name)))
        return true;
    int unreachable = 0;
    switch (reachOf(folderOf(save.tempPath), save, &unreachable)) {
    case Reach::Gone:
        return true;
    case Reach::Absent:
        done->waiting << QFile::decodeName(save.tempPath);
        qCWarning(vxPlatform, "cannot reach the folder of <%s> (%s): what an unfinished save left there is looked at "
                              "again at the next start",
                  save.tempPath.constData(), unreachable ? std::strerror(unreachable) : "it is on another disk now");
        return false;
    case Reach::There:
        break;
    }
    ListedFile temp;
    const bool tempThere = findFile(save.tempPath, &temp);
    if (save.pending) {
        // Nothing is written into a temporary before its identity is listed.
        if (tempThere && temp.st.st_size == 0 && temp.st.st_nlink == 1) {
            if (unlinkat(temp.dir, temp.name.constData(), 0) != 0 && errno != ENOENT)
                return false;
            ++done->removed;
            qCDebug(vxPlatform, "removed the empty temporary <%s> of an unfinished save", save.tempPath.constData());
        }
        return true;
    }
    const Likeness tempLikeness = tempThere ? likenessOf(save.identity, temp.found) : Likeness::None;
    const bool tempProven = tempLikeness == Likeness::Proven;
    // Whether the temporary held the save's new file whole when the entry was last written: the
    // save had listed the name it was to take (the first versions listed it only with the empty file).
    const bool wasWhole = save.hasIntent || save.claimListed;
    // Whether it is that whole file now: proven where the disk proves, else the same node or, on
    // FUSE, a renumbered one; of the size listed.
    const bool tempWhole = wasWhole && tempThere && (!save.hasIntent || quint64(temp.st.st_size) == save.tempSize)
                           && (save.identity.isProof() ? tempProven
                                                       : save.hasIntent && tempLikeness >= Likeness::Renumbered);
    ListedFile held;
    const bool heldThere = !save.claimPath.isEmpty() && folderOf(save.claimPath) == folderOf(save.tempPath)
                           && findFile(save.claimPath, &held);
    const QByteArray claim = claimBytes(save.token);
    bool claimInUse = false;
    if (heldThere && tempWhole) {
        int error = 0;
        const Put put = !save.token.isEmpty() ? putOverClaim(temp.dir, temp.name.constData(), held.dir, held.name.constData(), claim, &error)
                        : !isAnEarlierSavesHeldFile(save, held) ? Put::NotTheSaves
                        : renameat(temp.dir, temp.name.constData(), held.dir, held.name.constData()) == 0 ? Put::Done
                                                                                                          : (error = errno, Put::Failed);
        if (put == Put::Failed) {
            qCWarning(vxPlatform, "cannot put the new file <%s> of an unfinished save in place: %s",
                      save.claimPath.constData(), std::strerror(error));
            return false;
        }
        if (put == Put::Done) {
            ++done->finished;
            qCDebug(vxPlatform, "finished an unfinished save: renamed its whole new file <%s> to <%s>",
                    save.tempPath.constData(), save.claimPath.constData());
            if (const int error = syncFolderOf(save.claimPath))
                qCWarning(vxPlatform, "the disk failed to record the folder of <%s>: %s", save.claimPath.constData(),
                          std::strerror(error));
            return true;
        }
        claimInUse = put == Put::InUse;
    }
    if (heldThere && !tempWhole) {
        int error = 0;
        const Put put = !save.token.isEmpty() ? removeClaim(held.dir, held.name.constData(), claim, &error)
                        : !isAnEarlierSavesHeldFile(save, held) ? Put::NotTheSaves
                        : unlinkat(held.dir, held.name.constData(), 0) == 0 || errno == ENOENT ? Put::Done
                                                                                               : (error = errno, Put::Failed);
        if (put == Put::Failed) {
            qCWarning(vxPlatform, "cannot remove the file <%s> an unfinished save held its name with: %s",
                      save.claimPath.constData(), std::strerror(error));
            return false;
        }
        if (put == Put::Done) {
            ++done->emptied;
            qCDebug(vxPlatform, "removed the file <%s> an unfinished save held its name with", save.claimPath.constData());
        }
        // One another program is writing now is looked at again at the next start.
        if (put == Put::InUse)
            return false;
    }
    if (tempWhole || (wasWhole && tempProven)) {
        done->kept << QFile::decodeName(save.tempPath);
        qCWarning(vxPlatform, "kept <%s>: it holds the whole new file of a save of <%s> that was killed before it could "
                              "put it in place; rename it to keep it%s",
                  save.tempPath.constData(), save.claimPath.constData(),
                  claimInUse ? " (another program is writing the file at that name now)" : "");
        return false;
    }
    if (!tempThere)
        return true;
    if (!tempProven) {
        // One the entry could have proven is another file; one it could not may be the save's.
        if (!save.identity.isProof()) {
            done->kept << QFile::decodeName(save.tempPath);
            qCWarning(vxPlatform, "kept <%s>: it may hold the data of a save that was killed, but this disk keeps "
                                  "nothing that proves it that save's file",
                      save.tempPath.constData());
            return false;
        }
        return true;
    }
    if (unlinkat(temp.dir, temp.name.constData(), 0) != 0 && errno != ENOENT) {
        const int error = errno;
        qCWarning(vxPlatform, "cannot remove the temporary <%s> of an unfinished save: %s", save.tempPath.constData(),
                  std::strerror(error));
        return false;
    }
    ++done->removed;
    qCDebug(vxPlatform, "removed the temporary <%s> of an unfinished save", save.tempPath.constData());
    return true;
}

} // namespace

bool isFileBesideName(const QString& fileName)
{
    const QByteArray name = fileName.toLatin1();
    return name.size() == 16 && isHexName(name.mid(4, 8)) && name == temporaryName(name.mid(4, 8));
}

bool isNameHeldForASave(const QString& path)
{
    const int fd = open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // One of mode 0400 read by another user, or an earlier version's of mode 0: its size tells.
        struct stat st;
        return lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    }
    const auto closeIt = qScopeGuard([fd] { close(fd); });
    struct stat st;
    const QByteArray form = claimBytes(QByteArray(32, '0'));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_size != 0 && st.st_size != form.size()))
        return false;
    QByteArray bytes(form.size(), '\0');
    return st.st_size == 0
           || (pread(fd, bytes.data(), size_t(bytes.size()), 0) == form.size()
               && bytes.startsWith(form.left(form.size() - 33)) && isHexName(bytes.mid(form.size() - 33, 8)));
}

QString unfinishedSavesFolder()
{
    const QString data = userDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/vexa5/unfinished saves");
}

UnfinishedSavesCleanUp cleanUpUnfinishedSaves()
{
    UnfinishedSavesCleanUp done;
    const int dir = openRegister(false);
    if (dir < 0)
        return done;
    DIR* listing = fdopendir(dup(dir));
    if (!listing) {
        close(dir);
        return done;
    }
    QList<QByteArray> names;
    while (const dirent* e = readdir(listing))
        if (isHexName(e->d_name))
            names << QByteArray(e->d_name);
    closedir(listing);

    for (const QByteArray& name : names) {
        const int fd = openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeEntry = qScopeGuard([fd] { close(fd); });
        struct stat entry;
        // Held by its save: still running. Unlinked meanwhile: the save ended.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode)
            || entry.st_uid != geteuid() || entry.st_nlink == 0)
            continue;
        // An entry without a whole identity proves no file the save's: it goes, and nothing else.
        UnfinishedSave save;
        if (readEntry(fd, &save) && !cleanUpAfter(name, save, &done))
            continue;
        unlinkat(dir, name.constData(), 0);
    }
    close(dir);
    return done;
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
        {kSaveNotRecorded, QT_TRANSLATE_NOOP("FileBeside", "the new file is in place, but the disk reported an error "
                                                           "while recording it, so it may be lost if the computer stops now")},
        {kSaveFileSwapped, QT_TRANSLATE_NOOP("FileBeside", "another program put a file of its own in place of the new one")},
        {kSaveNameTaken, QT_TRANSLATE_NOOP("FileBeside", "a file of that name is there")},
        {kSaveNotListed, QT_TRANSLATE_NOOP("FileBeside", "this disk cannot take a new name safely without a note in the "
                                                         "list of unfinished saves, and that note cannot be written")},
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
        {ELOOP, QT_TRANSLATE_NOOP("FileBeside", "the file is a link that leads round in a circle")},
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
    return saveFileBeside(path, [&bytes](int fd) { return writeAllTo(fd, bytes.constData(), bytes.size()); });
}

namespace {

int saveBeside(const QString& path, const FileProducer& produce, bool asNew)
{
    if (path.isEmpty())
        return finish(kSaveNoFileName);
    if (path.endsWith(QLatin1Char('/')))
        return finish(EISDIR);
    // A new file goes at the name itself: anything there, a link too, takes the name.
    QByteArray target = encoded(path);
    struct stat old;
    if (asNew && lstat(target.constData(), &old) == 0)
        return finish(kSaveNameTaken);
    if (!asNew) {
        if (const int failure = finalName(target, &target))
            return finish(failure);
        if (isReadOnlyFile(target))
            return finish(kSaveFileReadOnly);
    }
    const bool replacing = !asNew && lstat(target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return finish(EISDIR);
    const bool keepsMode = replacing && S_ISREG(old.st_mode);

    // Made private first when it replaces a file, so that nobody can open it before it has the
    // old file's mode.
    RegisterEntry entry;
    QByteArray temp;
    const int fd = makeTemporary(target, keepsMode ? 0600 : 0666, &entry, &temp);
    if (fd < 0)
        return finish(errno);
    bool renamed = false;
    const auto cleanUp = qScopeGuard([&] {
        close(fd);
        if (!renamed && unlink(temp.constData()) != 0 && errno != ENOENT) {
            // The reason is read before the log, whose first use may change errno. The entry
            // stays, so that the next start removes what is left.
            const int error = errno;
            qCWarning(vxPlatform, "cannot remove the temporary <%s> of a failed save: %s", temp.constData(),
                      std::strerror(error));
            entry.keep();
            return;
        }
        entry.remove();
    });
    if (keepsMode) {
        struct stat made;
        if (fstat(fd, &made) != 0)
            return finish(errno);
        // The group where this user may give it; the system refuses a group the user is not in.
        if (made.st_gid != old.st_gid && fchown(fd, uid_t(-1), old.st_gid) != 0 && !keepsNoModes(errno))
            return finish(errno);
        if (fchmod(fd, old.st_mode & 0777) != 0 && !keepsNoModes(errno))
            return finish(errno);
    }
    if (const int failure = produce(fd))
        return finish(failure);
    if (fsync(fd) != 0)
        return finish(errno);

    // The rename goes by name: the name must still be the file written. Someone who can write
    // into the folder may have put something else there; that is not renamed over the old file
    // (checked just before) and is told when it happened in between.
    struct stat ours, named;
    if (fstat(fd, &ours) != 0)
        return finish(errno);
    if (lstat(temp.constData(), &named) != 0 || !sameFile(ours, named)) {
        renamed = true; // what has the name now is not ours to remove
        return finish(kSaveFileSwapped);
    }
    if (asNew) {
        // A file made at the name since it was looked at stays; the caller asks the user.
        bool tempLeft = false;
        if (const int failure = renameAsNew(temp, ours, target, &tempLeft, &entry))
            return finish(failure == EEXIST ? int(kSaveNameTaken) : failure);
        // The temporary's name stays beside the saved file: its entry too, for the clean-up.
        if (tempLeft)
            entry.keep();
    } else if (rename(temp.constData(), target.constData()) != 0) {
        return finish(errno);
    }
    renamed = true;
    if (lstat(target.constData(), &named) != 0 || !sameFile(ours, named))
        return finish(kSaveFileSwapped);
    // The new name on the disk too.
    if (syncFolderOf(target) != 0)
        return finish(kSaveNotRecorded);
    return finish(0);
}

} // namespace

int saveFileBeside(const QString& path, const FileProducer& produce) { return saveBeside(path, produce, false); }

int saveNewFileBeside(const QString& path, const QByteArray& bytes)
{
    return saveBeside(path, [&bytes](int fd) { return writeAllTo(fd, bytes.constData(), bytes.size()); }, true);
}

int saveFileWrittenByName(const QString& path, const std::function<void(const QString&)>& writeByName,
                          const std::function<bool(const QString&)>& isWhole)
{
    if (path.isEmpty())
        return finish(kSaveNoFileName);
    // Made and listed as any temporary, so that a kill leaves nothing there after the next start.
    const QString folder = privateWorkFolder();
    if (folder.isEmpty())
        return finish(EACCES);
    RegisterEntry entry;
    QByteArray name;
    const int fd = makeTemporary(encoded(folder) + "/print", 0600, &entry, &name);
    if (fd < 0)
        return finish(errno);
    const QString privatePath = QFile::decodeName(name);
    const auto removePrivate = qScopeGuard([&] {
        unlink(name.constData());
        close(fd);
        entry.remove();
    });
    // Nobody else can reach the private folder: the writer may open the name as it likes.
    writeByName(privatePath);
    if (!isWhole(privatePath)) {
        const int now = writeErrorNow(fd);
        return finish(now ? now : int(kSaveFileIncomplete));
    }
    // Read through the temporary's own descriptor (it may read and write) from its start.
    return saveFileBeside(path, [fd](int out) {
        if (lseek(fd, 0, SEEK_SET) != 0)
            return errno;
        std::vector<char> chunk(256 * 1024);
        for (;;) {
            const ssize_t n = read(fd, chunk.data(), chunk.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (n == 0)
                return 0;
            if (const int failure = writeAllTo(out, chunk.data(), n))
                return failure;
        }
    });
}

} // namespace vx_platform
