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

} // namespace vx_platform::beside
