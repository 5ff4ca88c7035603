// A disk that fails to record a folder: every fsync of the test program that includes this (in
// one of its files only) comes here, and a folder's fails with vxFolderSyncError while a test sets
// it (0, the start, for none), only the folder vxFolderSyncFailsOnly names when it is set. The
// files' own syncs go to the system as ever. A folder's sync may also be held where it is
// (vxFolderSyncHeldAt): a save kept from its end, on the thread that runs it, while the test
// acts in the window.
#pragma once

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<int> vxFolderSyncError{0};
// The inode of the one folder whose sync fails; 0 for every folder.
std::atomic<ino_t> vxFolderSyncFailsOnly{0};
// The inode of a folder whose sync waits until this is set back to 0 (at most two minutes, so
// that a test that forgets it still ends); 0 for none. The thread held must not be the one that
// releases it.
std::atomic<ino_t> vxFolderSyncHeldAt{0};

// The inode of the folder at path, 0 when there is none.
inline ino_t vxFolderInode(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? st.st_ino : 0;
}

extern "C" int fsync(int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        const int error = vxFolderSyncError.load();
        const ino_t only = vxFolderSyncFailsOnly.load();
        if (error != 0 && (only == 0 || only == st.st_ino)) {
            errno = error;
            return -1;
        }
        for (int waited = 0; vxFolderSyncHeldAt.load() == st.st_ino && waited < 120000; waited += 10) {
            const timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    return int(syscall(SYS_fsync, fd));
}
