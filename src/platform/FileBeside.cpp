#include "FileBeside.h"
#include "FileBesideParts.h"

#include "PrivateTempFolder.h"
#include "vx_PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace vx_platform {

namespace beside {

QByteArray absolute(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    return encoded(QDir::currentPath()) + '/' + path;
}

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

} // namespace beside

using namespace beside;

namespace {

thread_local int tLastSaveFailure = 0;
// Why the last save as new of this thread that failed with kSaveNotListed could not list its name
// (RegisterRefusal).
thread_local int tUnlistedBecause = 0;

// As many links as the system itself follows in one path.
constexpr int cMaxLinks = 40;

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
    FileIdentity folderId;
    const bool folderKnown = folderIdentityOf(folderOf(absolute(final)), &folderId);
    const FileIdentity* listedFolder = folderKnown ? &folderId : nullptr;
    entry->setSaving(absolute(final));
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
                    if (listed && !entry->list(absolute(candidate), made, listedFolder))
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
            if (!known || !entry->listPending(absolute(candidate), quint64(st.st_dev)))
                entry->remove(); // the save goes on unlisted
            if (dir >= 0)
                close(dir);
        }
        const int fd = open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (listed && (!identityOf(fd, "", &made) || !entry->list(absolute(candidate), made, listedFolder)))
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

// Whether the file at path may still be the one a save as new took its name with, which a read
// through FUSE beside another program's open of it may have handed amiss: a regular file of one
// name and of that file's size.
bool mayHoldTheClaim(const QByteArray& path, const QByteArray& claim)
{
    struct stat now;
    return lstat(path.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_nlink == 1 && now.st_size == claim.size();
}

// Renames from to the name to where no file of that name is there: EEXIST, with nothing
// changed, where one is. 0 or errno. *fromLeft tells a new file in place whose name from could not
// be removed. fromStat is the state of from, written whole and flushed. Where a file of its own
// takes the name first, the name is listed in entry, the entry of from, before that file is made:
// kSaveNotListed, with nothing at the name, where it cannot be. *kept tells a failure that leaves
// from and its entry for the next start, since a file of the save's own may be at the name.
int renameAsNew(const QByteArray& from, const struct stat& fromStat, const QByteArray& to, bool* fromLeft,
                RegisterEntry* entry, bool* kept)
{
    *fromLeft = false;
    *kept = false;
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
    //
    // The entry keeps a copy of the whole new file in the user's data folder: a later start that
    // cannot prove the folder it finds at this path the one the save was made in (a disk through
    // FUSE proves no folder: another stick at the path, a copy of the folder, the stick never back)
    // hands that copy to the user rather than wait for a disk or guess.
    const QByteArray token = freshToken();
    const QByteArray claim = claimBytes(token);
    const int source = open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat sourceStat;
    const bool listed = source >= 0 && fstat(source, &sourceStat) == 0 && sameFile(sourceStat, fromStat)
                        && entry->listIntent(absolute(to), quint64(fromStat.st_size), token, source);
    const int notListed = source < 0 ? errno : entry->refusal();
    if (source >= 0)
        close(source);
    if (!listed) {
        tUnlistedBecause = notListed ? notListed : EIO;
        return kSaveNotListed;
    }
    const int held = open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0400);
    if (held < 0)
        return errno;
    struct stat mine, now;
    const int unknown = fstat(held, &mine) == 0 ? 0 : errno;
    const int written = unknown ? 0 : writeAllTo(held, claim.constData(), claim.size());
    close(held);
    if (unknown || written != 0) {
        // A full disk: the name is given up again, where it is still this save's; where it cannot
        // be, the new file and its entry stay with it.
        const bool gone = !unknown
                          && (lstat(to.constData(), &now) != 0 || !sameFile(mine, now) || now.st_size > claim.size()
                              || unlink(to.constData()) == 0);
        *kept = !gone;
        return unknown ? unknown : written;
    }
    // Another program that opens the name to write (a file manager, an indexer, a second instance
    // looking at the name) keeps the file from being put in place while it has it open: where it
    // opened it only for a moment, a moment later it is put there (a quarter of a second in all,
    // as a read is tried again).
    int error = 0;
    Put put = putOverClaim(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), claim, &error);
    for (int attempt = 1; put == Put::InUse && attempt < cReadBackAttempts; ++attempt) {
        usleep(useconds_t(1000) << (attempt - 1));
        put = putOverClaim(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), claim, &error);
    }
    // From here on a file the save may not leave alone may be at the name: the save's own, which
    // it could not put its new file over nor remove. Then the whole new file and its entry stay,
    // which the next start finishes over that file where it holds the token, or removes it where
    // another program wrote into it.
    switch (put) {
    case Put::Done:
        return 0;
    case Put::Failed: {
        int notRemoved = 0;
        const Put removed = removeClaim(AT_FDCWD, to.constData(), claim, &notRemoved);
        *kept = removed == Put::InUse || removed == Put::Failed
                || (removed == Put::NotTheSaves && mayHoldTheClaim(to, claim));
        return error;
    }
    case Put::NotTheSaves:
        // Where the name still holds a file of one name and the size of the save's own, that file
        // may be the save's own, read amiss.
        if (mayHoldTheClaim(to, claim)) {
            *kept = true;
            return kSaveNameUnsure;
        }
        break;
    case Put::InUse:
        // It cannot be told whether the other program writes into the file: the next start looks.
        *kept = true;
        return kSaveNameInUse;
    }
    return EEXIST;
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
    const QByteArray before = claimBytes(QByteArray()).chopped(1);
    const int size = before.size() + 32 + 1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_size != 0 && st.st_size != size))
        return false;
    if (st.st_size == 0)
        return true;
    // A read that goes wrong (an error, a short read, or through FUSE beside another program's open
    // of the file bytes that are not the file's: zero bytes) tells nothing, and a waiter that took
    // it for "not held" would read the save's own small file as the file it waits for: only the
    // whole text of another file, read right, tells that no save holds the name.
    bool readOtherText = false;
    if (readsBackAs(fd, size, [&readOtherText](const QByteArray& bytes) {
            if (isNameClaimText(bytes))
                return true;
            readOtherText = readOtherText || !bytes.contains('\0');
            return false;
        }))
        return true;
    return !readOtherText;
}

bool isNameClaimText(const QByteArray& bytes)
{
    const QByteArray before = claimBytes(QByteArray()).chopped(1);
    return bytes.size() == before.size() + 32 + 1 && bytes.startsWith(before) && bytes.endsWith('\n')
           && isLowerHex(bytes.mid(before.size(), 32));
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
        {kSaveNameUnsure, QT_TRANSLATE_NOOP("FileBeside", "the file that held the name could not be read back for certain, "
                                                          "so the new file is kept beside it in a hidden file, and the "
                                                          "next start puts it in place")},
        {kSaveNameInUse, QT_TRANSLATE_NOOP("FileBeside", "another program opened the name to write while the new file "
                                                         "was being put there, so the new file is kept beside it in a "
                                                         "hidden file, and the next start puts it in place")},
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
    if (failure == kSaveNotListed) {
        const QString folder = unfinishedSavesFolder();
        QString why;
        if (tUnlistedBecause == kRegisterIsALink)
            why = QCoreApplication::translate("FileBeside", "its folder %1 is a link").arg(folder);
        else if (tUnlistedBecause == kRegisterNotPrivate)
            why = QCoreApplication::translate("FileBeside", "its folder %1 is not private to this user").arg(folder);
        else if (tUnlistedBecause != 0)
            // The list lies in the home, mostly on another disk than the file saved: a reason of
            // its disk ("the disk is full") is told with its folder, not to be read as the file's.
            return QCoreApplication::translate("FileBeside", "this disk cannot take a new name safely without a note "
                                                             "in the list of unfinished saves, and that note cannot be "
                                                             "written to its folder %1")
                       .arg(folder)
                   + QStringLiteral(": ") + saveFailureText(tUnlistedBecause);
        const QString text = QCoreApplication::translate("FileBeside", "this disk cannot take a new name safely without a "
                                                                       "note in the list of unfinished saves, and that note "
                                                                       "cannot be written");
        return why.isEmpty() ? text : text + QStringLiteral(": ") + why;
    }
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
        bool tempLeft = false, kept = false;
        if (const int failure = renameAsNew(temp, ours, target, &tempLeft, &entry, &kept)) {
            if (kept) {
                // Its new file and entry stay for the next start.
                renamed = true;
                entry.keep();
            }
            return finish(failure == EEXIST ? int(kSaveNameTaken) : failure);
        }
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
