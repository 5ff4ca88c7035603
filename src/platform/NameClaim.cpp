// The claim of a name: the file a save as new takes its name with, checked and guarded by a read
// lease while it is replaced or removed (FileBeside.h tells when and why).
#include "FileBesideParts.h"

#include "vx_PlatformLog.h"

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace vx_platform::beside {

int renameWithFlags(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
#if defined(__GLIBC__) && !__GLIBC_PREREQ(2, 28)
    return int(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
#else
    return renameat2(fromDir, from, toDir, to, flags);
#endif
}

bool readsBackAs(int fd, qint64 size, const std::function<bool(const QByteArray&)>& matches)
{
    QByteArray bytes(int(size) + 1, '\0');
    for (int attempt = 0; attempt < cReadBackAttempts; ++attempt) {
        if (attempt > 0)
            usleep(useconds_t(1000) << (attempt - 1));
        if (pread(fd, bytes.data(), size_t(bytes.size()), 0) == size && matches(bytes.left(int(size))))
            return true;
    }
    return false;
}

bool holdsExactly(int fd, const QByteArray& claim)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size != claim.size())
        return false;
    return readsBackAs(fd, claim.size(), [&claim](const QByteArray& bytes) { return bytes == claim; });
}

namespace {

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

} // namespace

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

} // namespace vx_platform::beside

namespace vx_platform {

using namespace beside;

NameHolder saveHoldingName(const QString& path, QString* waitingFile)
{
    if (!isNameHeldForASave(path))
        return NameHolder::None;
    const int dir = openRegister(false);
    if (dir < 0)
        return NameHolder::None;
    const auto closeDir = qScopeGuard([dir] { close(dir); });
    DIR* listing = fdopendir(dup(dir));
    if (!listing)
        return NameHolder::None;
    QList<QByteArray> names;
    while (const dirent* e = readdir(listing))
        if (isHexName(e->d_name))
            names << QByteArray(e->d_name);
    closedir(listing);
    const QByteArray claimPath = absolute(encoded(path));
    for (const QByteArray& name : names) {
        const int fd = openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeEntry = qScopeGuard([fd] { close(fd); });
        UnfinishedSave save;
        struct stat entry;
        if (fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_uid != geteuid() || !readEntry(fd, &save)
            || save.claimPath != claimPath || !(save.hasIntent || save.claimListed))
            continue;
        // A save running now holds its entry's lock; the shared lock taken here for a moment keeps
        // no save from ending (it removes its entry whatever the lock).
        if (flock(fd, LOCK_SH | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? NameHolder::RunningSave : NameHolder::None;
        if (fstat(fd, &entry) != 0 || entry.st_nlink == 0)
            continue;
        if (waitingFile)
            *waitingFile = QFile::decodeName(save.tempPath);
        return NameHolder::WaitingSave;
    }
    return NameHolder::None;
}

} // namespace vx_platform
