// What tells a file from every other one of its file system (FileIdentity in FileBesideParts.h):
// its identity as the system gives it, by name or of a folder by its path; and the mark of a
// folder whose identity proves nothing.
#include "FileBesideParts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef AT_HANDLE_FID
#define AT_HANDLE_FID 0x200
#endif

namespace vx_platform::beside {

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

FolderMark readFolderMark(const QByteArray& folder, QByteArray* mark)
{
    const QByteArray path = (folder.isEmpty() ? QByteArray("./") : folder) + cFolderMarkName;
    const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? FolderMark::None : FolderMark::Unsure;
    const QByteArray before = folderMarkBytes(QByteArray()).chopped(1);
    const int size = before.size() + 32 + 1;
    struct stat st;
    FolderMark found = FolderMark::None;
    if (fstat(fd, &st) != 0) {
        found = FolderMark::Unsure;
    } else if (S_ISREG(st.st_mode) && st.st_size == size) {
        // A read through FUSE that meets another program's open of the file may hand bytes that
        // are not the file's: only a text of another form, read right, says it is no mark.
        bool readOtherText = false;
        const bool read = readsBackAs(fd, size, [&](const QByteArray& bytes) {
            if (bytes.startsWith(before) && bytes.endsWith('\n') && isLowerHex(bytes.mid(before.size(), 32))) {
                *mark = bytes.mid(before.size(), 32);
                return true;
            }
            readOtherText = readOtherText || !bytes.contains('\0');
            return false;
        });
        found = read ? FolderMark::Found : readOtherText ? FolderMark::None : FolderMark::Unsure;
    }
    close(fd);
    return found;
}

QByteArray folderMarkIn(const QByteArray& folder)
{
    const QByteArray path = (folder.isEmpty() ? QByteArray("./") : folder) + cFolderMarkName;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray mark;
        if (readFolderMark(folder, &mark) == FolderMark::Found)
            return mark;
        // A mark cut short by a kill while it was made (of this user, shorter than a mark) is
        // made again; any other file at its name stays, and the folder goes without a mark.
        struct stat st;
        if (lstat(path.constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_size >= folderMarkBytes(freshToken()).size()
                || (unlink(path.constData()) != 0 && errno != ENOENT))
                return QByteArray();
        } else if (errno != ENOENT) {
            return QByteArray();
        }
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // another save made it meanwhile: its mark is read
            return QByteArray();
        }
        const QByteArray bytes = folderMarkBytes(freshToken());
        const bool written = writeAllTo(fd, bytes.constData(), bytes.size()) == 0 && fsync(fd) == 0;
        close(fd);
        if (!written) {
            unlink(path.constData());
            return QByteArray();
        }
        syncFolderOf(path);
        // What is there now: a save that made the mark again meanwhile makes the one every save lists.
    }
    QByteArray mark;
    return readFolderMark(folder, &mark) == FolderMark::Found ? mark : QByteArray();
}

} // namespace vx_platform::beside
