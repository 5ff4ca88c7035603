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

namespace {

// Where the count starts in a mark's bytes, and the form of those bytes: the text, the bits (32
// lower-case hex digits), a space, the count (16 lower-case hex digits), the line end.
const QByteArray cMarkText = folderMarkBytes(QByteArray()).chopped(1);
const int cCountAt = cMarkText.size() + 32 + 1;
const int cMarkSize = cCountAt + 16 + 1;

bool isMarkForm(const QByteArray& bytes)
{
    return bytes.size() == cMarkSize && bytes.startsWith(cMarkText) && isLowerHex(bytes.mid(cMarkText.size(), 32))
           && bytes.at(cCountAt - 1) == ' ' && isLowerHex(bytes.mid(cCountAt, 16)) && bytes.endsWith('\n');
}

// Whether bytes are the start of a mark (a kill cut it short while it was made): each one as a
// mark has it there.
bool isMarkCutShort(const QByteArray& bytes)
{
    if (bytes.size() >= cMarkSize)
        return false;
    for (int at = 0; at < bytes.size(); ++at) {
        const char c = bytes.at(at);
        const bool asAMark = at < cMarkText.size() ? c == cMarkText.at(at)
                             : at == cCountAt - 1  ? c == ' '
                                                   : isLowerHex(QByteArray(1, c));
        if (!asAMark)
            return false;
    }
    return true;
}

// The mark in the file open as fd: its bits and count (48 hex digits) in *mark.
FolderMark readMark(int fd, QByteArray* mark)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return FolderMark::Unsure;
    if (!S_ISREG(st.st_mode) || st.st_size != cMarkSize)
        return FolderMark::None;
    // A read through FUSE that meets another program's open of the file may hand bytes that are
    // not the file's: only a text of another form, read right, says it is no mark.
    bool readOtherText = false;
    const bool read = readsBackAs(fd, cMarkSize, [&](const QByteArray& bytes) {
        if (isMarkForm(bytes)) {
            *mark = bytes.mid(cMarkText.size(), 32) + bytes.mid(cCountAt, 16);
            return true;
        }
        readOtherText = readOtherText || !bytes.contains('\0');
        return false;
    });
    return read ? FolderMark::Found : readOtherText ? FolderMark::None : FolderMark::Unsure;
}

// The mark at path (bits and count, as read) counted up: written whole again from its start, in
// one write (through FUSE on FAT a write into the middle of a file may land elsewhere in it). Where
// it cannot be, the mark as it is then.
QByteArray countedUp(const QByteArray& path, const QByteArray& mark)
{
    const QByteArray count = QByteArray::number(mark.mid(32).toULongLong(nullptr, 16) + 1, 16).rightJustified(16, '0');
    const int fd = open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && count.size() == 16 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1
        && st.st_size == cMarkSize) {
        const QByteArray bytes = folderMarkBytes(mark.left(32) + ' ' + count);
        if (pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size())
            fsync(fd);
    }
    if (fd >= 0)
        close(fd);
    QByteArray now;
    return readFolderMark(folderOf(path), &now) == FolderMark::Found ? now : QByteArray();
}

QByteArray markPath(const QByteArray& folder) { return (folder.isEmpty() ? QByteArray("./") : folder) + cFolderMarkName; }

} // namespace

FolderMark readFolderMark(const QByteArray& folder, QByteArray* mark)
{
    const int fd = open(markPath(folder).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? FolderMark::None : FolderMark::Unsure;
    const FolderMark found = readMark(fd, mark);
    close(fd);
    return found;
}

bool isMarkOf(const QByteArray& found, const QByteArray& listed)
{
    return found.size() == 48 && listed.size() == 48 && found.left(32) == listed.left(32)
           && found.mid(32).toULongLong(nullptr, 16) >= listed.mid(32).toULongLong(nullptr, 16);
}

QByteArray folderMarkIn(const QByteArray& folder)
{
    const QByteArray path = markPath(folder);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            QByteArray mark;
            struct stat st;
            const bool found = readMark(fd, &mark) == FolderMark::Found;
            // A mark cut short by a kill while it was made (a file of this user, of one name,
            // that holds the start of a mark) is made again; any other file at its name stays,
            // and the folder goes without a mark.
            QByteArray bytes(cMarkSize, '\0');
            const bool cutShort = !found && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()
                                  && st.st_nlink == 1 && st.st_size < cMarkSize
                                  && pread(fd, bytes.data(), size_t(cMarkSize), 0) == st.st_size
                                  && isMarkCutShort(bytes.left(int(st.st_size)));
            if (found) {
                close(fd);
                return countedUp(path, mark);
            }
            close(fd);
            if (!cutShort || (unlink(path.constData()) != 0 && errno != ENOENT))
                return QByteArray();
        } else if (errno != ENOENT) {
            return QByteArray();
        }
        const int made = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made < 0) {
            if (errno == EEXIST)
                continue; // another save made it meanwhile: that mark is counted up
            return QByteArray();
        }
        const QByteArray bytes = folderMarkBytes(freshToken() + ' ' + QByteArray(16, '0'));
        const bool written = writeAllTo(made, bytes.constData(), bytes.size()) == 0 && fsync(made) == 0;
        close(made);
        if (!written) {
            unlink(path.constData());
            return QByteArray();
        }
        syncFolderOf(path);
    }
    return QByteArray();
}

} // namespace vx_platform::beside
