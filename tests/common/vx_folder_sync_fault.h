// A disk that fails to record a folder: every fsync of the test program that includes this (in
// one of its files only) comes here, and a folder's fails with vxFolderSyncError while a test sets
// it (0, the start, for none). The files' own syncs go to the system as ever.
#pragma once

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<int> vxFolderSyncError{0};

extern "C" int fsync(int fd)
{
    struct stat st;
    const int error = vxFolderSyncError.load();
    if (error != 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = error;
        return -1;
    }
    return int(syscall(SYS_fsync, fd));
}
