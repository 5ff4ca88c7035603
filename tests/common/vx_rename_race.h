// Another window or program that makes a file at a name while a save writes there: every rename,
// renameat2 and link of the test program that includes this (in one of its files only) comes
// here. vxBeforeRename, while a test sets it, runs at the start of each rename and renameat2 with
// the name renamed to, before anything is done: it may make a file there. A renameat2 asked not to
// replace fails with vxNoReplaceRefusal while a test sets it (0, the start, for none), as a file
// system without that kind of rename answers, and vxLinkRefusal does the same for link (a file
// system without second names). An unlink of a temporary's name (".vx-" in it) fails with
// vxTemporaryUnlinkRefusal while a test sets it. fchmod and fchown fail with vxModeRefusal while
// a test sets it, as on a file system that keeps no modes (FAT through FUSE answers ENOSYS). A
// renameat2 asked to swap two names fails with vxExchangeRefusal while a test sets it, as FAT and
// exFAT answer. vxBeforeLease, while a test sets it, runs before each fcntl that asks for a read
// lease (F_SETLEASE, F_RDLCK) with the descriptor: an error it answers fails that fcntl, as the
// system answers where another program has the file open to write (EAGAIN); 0 lets it through.
// Everything else goes to the system as ever.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <functional>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

std::function<void(const char* to)> vxBeforeRename;
std::atomic<int> vxNoReplaceRefusal{0};
std::atomic<int> vxLinkRefusal{0};
std::atomic<int> vxTemporaryUnlinkRefusal{0};
std::atomic<int> vxModeRefusal{0};
std::atomic<int> vxExchangeRefusal{0};
std::function<int(int fd)> vxBeforeLease;

namespace vx_rename_race_detail {

inline void beforeRename(const char* to)
{
    if (vxBeforeRename)
        vxBeforeRename(to);
}

// fcntl's argument, where it takes one: an int or a pointer, passed on as the system call takes
// either.
inline int fcntlWithLeaseSeam(int fd, int cmd, va_list args)
{
    const unsigned long arg = va_arg(args, unsigned long);
    if (cmd == F_SETLEASE && arg == F_RDLCK && vxBeforeLease) {
        if (const int refusal = vxBeforeLease(fd)) {
            errno = refusal;
            return -1;
        }
    }
    return int(syscall(SYS_fcntl, fd, cmd, arg));
}

} // namespace vx_rename_race_detail

// (The C library's fcntl and fcntl64 are one; a program built with 64-bit file offsets calls the
// latter.)
extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int done = vx_rename_race_detail::fcntlWithLeaseSeam(fd, cmd, args);
    va_end(args);
    return done;
}

extern "C" int fcntl64(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    const int done = vx_rename_race_detail::fcntlWithLeaseSeam(fd, cmd, args);
    va_end(args);
    return done;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    vx_rename_race_detail::beforeRename(to);
    const int refusal = vxNoReplaceRefusal.load();
    if (refusal != 0 && (flags & RENAME_NOREPLACE)) {
        errno = refusal;
        return -1;
    }
    if (const int refused = vxExchangeRefusal.load(); refused != 0 && (flags & RENAME_EXCHANGE)) {
        errno = refused;
        return -1;
    }
    return int(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    vx_rename_race_detail::beforeRename(to);
    return int(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int link(const char* from, const char* to) noexcept
{
    const int refusal = vxLinkRefusal.load();
    if (refusal != 0) {
        errno = refusal;
        return -1;
    }
    return int(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int unlink(const char* path) noexcept
{
    const int refusal = vxTemporaryUnlinkRefusal.load();
    if (refusal != 0 && std::strstr(path, "/.vx-")) {
        errno = refusal;
        return -1;
    }
    return int(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (const int refusal = vxModeRefusal.load()) {
        errno = refusal;
        return -1;
    }
    return int(syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept
{
    if (const int refusal = vxModeRefusal.load()) {
        errno = refusal;
        return -1;
    }
    return int(syscall(SYS_fchown, fd, owner, group));
}

#include "vx_name_held.h"
