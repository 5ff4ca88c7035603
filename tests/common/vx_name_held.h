// A name another program holds open to write, on a disk without the no-replace rename or second
// names, through the seams of vx_rename_race.h (which one file of the test program brings).
#pragma once

#include <atomic>
#include <cerrno>
#include <functional>

extern std::atomic<int> vxNoReplaceRefusal;
extern std::atomic<int> vxLinkRefusal;
extern std::function<int(int fd)> vxBeforeLease;

// While it lives, the disk has neither the no-replace rename nor second names (FAT or exFAT
// through FUSE) and another program holds every file a save leases open to write: a save there
// finds its name in use.
struct vxNameHeldByAnotherProgram
{
    vxNameHeldByAnotherProgram()
    {
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        vxBeforeLease = [](int) { return EAGAIN; };
    }
    ~vxNameHeldByAnotherProgram()
    {
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        vxBeforeLease = nullptr;
    }
    vxNameHeldByAnotherProgram(const vxNameHeldByAnotherProgram&) = delete;
    vxNameHeldByAnotherProgram& operator=(const vxNameHeldByAnotherProgram&) = delete;
};
