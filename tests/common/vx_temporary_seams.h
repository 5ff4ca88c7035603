// What a test of the savers' temporaries steers from outside: the ids they draw, a stop right
// after a save wrote into a file (its entry in the register of unfinished saves), a file system
// that makes no file without a name, and one whose file identities a remount repeats.
//
// Every getrandom and pwrite of the test program that includes this (in one of its files only)
// comes here. A 4-byte getrandom takes the next of vxFixedIds while there are any (the ids of
// temporaries and entries); vxAfterPwrite, while a test sets it, runs after each pwrite with what
// was written; vxAfterLinkat, while a test sets it, runs after each linkat with its answer (0 or
// the errno); vxPwriteRefusal, while a test sets it, fails every pwrite with that error (a full
// disk under the register of unfinished saves); vxBeforeStatx, while a test sets it, runs before
// each statx with its flags; vxAfterPread, while a test sets it, runs after each pread with what was
// read, which it may change (a read through FUSE that another program's open of the file made go
// amiss). While vxRepeatingIdentities is set, statx and name_to_handle_at answer as a file
// system through FUSE (FAT, exFAT, NTFS) does: the inode is a node id, which such a file system
// numbers anew at every mount, and the handle that node id with generation 0; no birth time
// (vxRepeatingIdentities 1) or one of 0 (2). Here the node id follows from the file's path and
// vxMountNumber, so that a file met at a name after a "remount" that keeps the number has the very
// inode and handle the earlier file at that name had, and every file gets another node id where a
// remount changes the number. With vxRepeatingIdentities 3 they answer as a disk without birth
// times whose handles are its own (ext2, ext3): the inode follows from the path, as a freed inode
// goes to the next new file, no birth time, and the system's own handle, which differs from one
// file to the next. Everything else goes to the system as ever.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

std::deque<uint32_t> vxFixedIds;
std::function<void(const char* data, size_t size)> vxAfterPwrite;
std::function<void(int error)> vxAfterLinkat;
std::function<void(int flags)> vxBeforeStatx;
std::function<void(char* data, size_t size)> vxAfterPread;
int vxPwriteRefusal = 0;
int vxRepeatingIdentities = 0;
uint64_t vxMountNumber = 0;

namespace vx_temporary_seams_detail {

// The node id of the file named as statx and name_to_handle_at name it: from its path (the
// folder open as dir, or the file itself where name is empty, read through /proc).
inline uint64_t nodeIdOf(int dir, const char* name)
{
    std::string path;
    if (name[0] == '/') {
        path = name;
    } else {
        char link[64], target[4096];
        if (dir == AT_FDCWD)
            std::snprintf(link, sizeof link, "/proc/self/cwd");
        else
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0)
            path.assign(target, size_t(n));
        if (name[0] != '\0')
            path += std::string("/") + name;
    }
    uint64_t hash = 1469598103934665603ull ^ vxMountNumber; // FNV-1a
    for (const char c : path)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    return (hash & 0xffffffffffull) | 1;
}

} // namespace vx_temporary_seams_detail

extern "C" int statx(int dir, const char* name, int flags, unsigned int mask, struct statx* buffer) noexcept
{
    if (vxBeforeStatx)
        vxBeforeStatx(flags);
    const int done = int(syscall(SYS_statx, dir, name, flags, mask, buffer));
    if (done == 0 && vxRepeatingIdentities != 0) {
        const int error = errno;
        buffer->stx_ino = vx_temporary_seams_detail::nodeIdOf(dir, name);
        buffer->stx_btime = {};
        if (vxRepeatingIdentities != 2)
            buffer->stx_mask &= ~unsigned(STATX_BTIME);
        errno = error;
    }
    return done;
}

extern "C" int name_to_handle_at(int dir, const char* name, struct file_handle* handle, int* mountId, int flags) noexcept
{
    const unsigned int room = handle->handle_bytes;
    const int done = int(syscall(SYS_name_to_handle_at, dir, name, handle, mountId, flags));
    if (done == 0 && (vxRepeatingIdentities == 1 || vxRepeatingIdentities == 2) && room >= 12) {
        const int error = errno;
        // FUSE's own kind: the node id's two halves and the generation.
        const uint64_t node = vx_temporary_seams_detail::nodeIdOf(dir, name);
        const uint32_t words[3] = {uint32_t(node >> 32), uint32_t(node), 0};
        handle->handle_type = 0x81;
        handle->handle_bytes = sizeof words;
        std::memcpy(handle->f_handle, words, sizeof words);
        errno = error;
    }
    return done;
}

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    if (length == sizeof(uint32_t) && !vxFixedIds.empty()) {
        std::memcpy(buffer, &vxFixedIds.front(), sizeof(uint32_t));
        vxFixedIds.pop_front();
        return ssize_t(length);
    }
    return ssize_t(syscall(SYS_getrandom, buffer, length, flags));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (vxPwriteRefusal != 0) {
        errno = vxPwriteRefusal;
        return -1;
    }
    const ssize_t written = ssize_t(syscall(SYS_pwrite64, fd, data, size, offset));
    if (vxAfterPwrite && written > 0)
        vxAfterPwrite(static_cast<const char*>(data), size_t(written));
    return written;
}

extern "C" ssize_t pread(int fd, void* data, size_t size, off_t offset)
{
    const ssize_t read = ssize_t(syscall(SYS_pread64, fd, data, size, offset));
    if (vxAfterPread && read > 0) {
        const int error = errno;
        vxAfterPread(static_cast<char*>(data), size_t(read));
        errno = error;
    }
    return read;
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    const int linked = int(syscall(SYS_linkat, fromDir, from, toDir, to, flags));
    const int error = linked == 0 ? 0 : errno;
    if (vxAfterLinkat)
        vxAfterLinkat(error);
    errno = error;
    return linked;
}

// From now on this process (a child of the test) is refused every file made without a name
// (O_TMPFILE), as a file system without them refuses it: EOPNOTSUPP. False when the system does
// not let the process filter its calls.
inline bool vxRefuseUnnamedFiles()
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#else
    constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#endif
    // The low half of the flags (a little-endian machine); O_TMPFILE's own bit, O_DIRECTORY
    // being part of it.
    constexpr uint32_t unnamedBit = uint32_t(O_TMPFILE & ~O_DIRECTORY);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}
