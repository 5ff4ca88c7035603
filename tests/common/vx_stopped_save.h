// A save stopped at a chosen call in a child process and killed there, and a freed inode handed to
// a file of the user's: what a test of the clean-up of unfinished saves needs to show that a file
// which got the inode of a killed save's file does not pass for that file.
//
// It brings the seams of vx_temporary_seams.h, so it goes into one file of a test program only;
// the rename seams of vx_rename_race.h come from one file of the program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBeside.h"
#include "vx_kill_during_save.h"
#include "vx_temporary_seams.h"
#include "vx_test_env.h"

// The seams of vx_rename_race.h, which one file of the test program brings.
extern std::function<void(const char* to)> vxBeforeRename;
extern std::atomic<int> vxNoReplaceRefusal;
extern std::atomic<int> vxLinkRefusal;
extern std::atomic<int> vxExchangeRefusal;

// Stops a save for good, telling letter through tell.
[[noreturn]] inline void vxStopHere(int tell, const char* letter)
{
    (void)!write(tell, letter, 1);
    for (;;)
        pause();
}

// A save of target in a child whose ids are all id, on what acts as a file system without files
// made without a name where unnamedRefused; stopAt, run in the child first, sets where it stops
// (vxStopHere). The save is save where one is given, else a save of "saved" over target. The child
// is killed then, or, where stoppedChild is given, left stopped there, its id in *stoppedChild,
// for the test to kill (vxKillChild). What it told: the stop's letter, 's' for a save that ended well, 'f' for one
// that failed; 0 for nothing.
inline char vxSaveStoppedAndKilled(const QString& target, quint32 id, bool unnamedRefused,
                                   const std::function<void(int tell)>& stopAt, const std::function<int()>& save = {},
                                   pid_t* stoppedChild = nullptr)
{
    int told[2];
    if (pipe(told) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(told[0]);
        if (unnamedRefused && !vxRefuseUnnamedFiles())
            _exit(4);
        vxFixedIds = {id, id, id};
        stopAt(told[1]);
        const int failure = save ? save() : vx_platform::saveFileBeside(target, "saved");
        vxStopHere(told[1], failure == 0 ? "s" : "f");
    }
    close(told[1]);
    char c = 0;
    const bool heard = child > 0 && read(told[0], &c, 1) == 1;
    close(told[0]);
    if (child > 0 && stoppedChild)
        *stoppedChild = child;
    else if (child > 0)
        vxKillChild(child);
    return heard ? c : 0;
}

// A save as new of bytes to target on a disk without a rename that refuses and without second
// names, stopped and killed while the file of its own that takes the name first holds it, right
// before the whole new file is put over that: 'c' when it stopped there (else as
// vxSaveStoppedAndKilled).
inline char vxSaveAsNewKilledHoldingItsName(const QString& target, quint32 id, bool unnamedRefused,
                                            const QByteArray& bytes, pid_t* stoppedChild = nullptr)
{
    return vxSaveStoppedAndKilled(
        target, id, unnamedRefused,
        [&](int tell) {
            vxNoReplaceRefusal = EINVAL;
            vxLinkRefusal = EPERM;
            // The first rename to the name is the one that cannot refuse; the second puts the
            // whole file over the file that holds it.
            vxBeforeRename = [tell, target, renames = 0](const char* to) mutable {
                if (QFile::decodeName(to) == target && ++renames == 2)
                    vxStopHere(tell, "c");
            };
        },
        [&] { return vx_platform::saveNewFileBeside(target, bytes); }, stoppedChild);
}

// The same save as new, stopped and killed right after the first write to a file of the register
// (pwrite) that stopsAt accepts: letter when it stopped there.
inline char vxSaveAsNewKilledAfterAWrite(const QString& target, quint32 id, bool unnamedRefused, const QByteArray& bytes,
                                         const char* letter, const std::function<bool(const char*, size_t)>& stopsAt)
{
    return vxSaveStoppedAndKilled(
        target, id, unnamedRefused,
        [&](int tell) {
            vxNoReplaceRefusal = EINVAL;
            vxLinkRefusal = EPERM;
            vxAfterPwrite = [tell, letter, stopsAt](const char* data, size_t size) {
                if (stopsAt(data, size))
                    vxStopHere(tell, letter);
            };
        },
        [&] { return vx_platform::saveNewFileBeside(target, bytes); });
}

// Stopped and killed right after it listed the name it is about to take, before the file that
// takes it is made: 'i' when it stopped there.
inline char vxSaveAsNewKilledListingItsName(const QString& target, quint32 id, bool unnamedRefused, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(target);
    return vxSaveAsNewKilledAfterAWrite(target, id, unnamedRefused, bytes, "i", [name](const char* data, size_t size) {
        return memmem(data, size, name.constData(), size_t(name.size())) != nullptr;
    });
}

// Stopped and killed right after it wrote the first part of the copy of its whole new file that
// the register keeps (of bytes longer than one part, a copy cut short): 'w' when it stopped there.
inline char vxSaveAsNewKilledWritingItsCopy(const QString& target, quint32 id, bool unnamedRefused, const QByteArray& bytes)
{
    const QByteArray head = bytes.left(64);
    return vxSaveAsNewKilledAfterAWrite(target, id, unnamedRefused, bytes, "w", [head](const char* data, size_t size) {
        return size >= size_t(head.size()) && std::memcmp(data, head.constData(), size_t(head.size())) == 0;
    });
}

// While it lives, this process acts as a disk through FUSE (FAT, exFAT, NTFS): identities that a
// remount repeats, no birth time and no swap of two names in a rename (or, given 3, as ext2 or
// ext3: no birth time, handles of its own); at its end the refusals the test set are taken back
// too.
struct VxDiskWithoutProof
{
    explicit VxDiskWithoutProof(int identities = 1)
    {
        vxRepeatingIdentities = identities;
        if (identities != 3)
            vxExchangeRefusal = EINVAL;
    }
    ~VxDiskWithoutProof()
    {
        vxRepeatingIdentities = 0;
        vxMountNumber = 0;
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        vxExchangeRefusal = 0;
    }
    VxDiskWithoutProof(const VxDiskWithoutProof&) = delete;
    VxDiskWithoutProof& operator=(const VxDiskWithoutProof&) = delete;
};

// A save of a file in folder whose id is that of the user's file users there (".vx-" id ".tmp"),
// killed right after the system refused its temporary that name: the file it made without a name
// goes with the process, its entry stays. Then the user's program replaces its file: it writes a
// new one and renames it over the old; files that got another inode are put aside until one gets
// the inode of the save's file (ext4 hands a freed inode to the next new file at once). Returns
// whether one got it (another program of a busy machine may have had it first); empty when the
// save did not stop there.
inline std::optional<bool> vxAKilledSavesInodeToAUsersFile(const QString& folder, quint32 id, const QString& users)
{
    const char c = vxSaveStoppedAndKilled(folder + QStringLiteral("/Job.xml"), id, false, [](int tell) {
        vxAfterLinkat = [tell](int error) {
            if (error == EEXIST)
                vxStopHere(tell, "r");
        };
    });
    if (c != 'r')
        return std::nullopt;
    const QByteArray entry = vxReadFile(vx_platform::unfinishedSavesFolder() + QLatin1Char('/')
                                        + QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')));
    const QList<QByteArray> identity = entry.mid(entry.indexOf('\0') + 1).split(' ');
    if (identity.size() < 2)
        return std::nullopt;
    const quint64 listedInode = identity.at(1).toULongLong();
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const QString fresh = folder + QStringLiteral("/fresh");
        if (vxWriteFile(fresh, "the user's newer").isEmpty())
            return std::nullopt;
        struct stat st;
        const bool reused = lstat(QFile::encodeName(fresh).constData(), &st) == 0 && quint64(st.st_ino) == listedInode;
        const QString to = reused ? users : folder + QStringLiteral("/aside %1").arg(attempt);
        if (rename(QFile::encodeName(fresh).constData(), QFile::encodeName(to).constData()) != 0)
            return std::nullopt;
        if (reused)
            return true;
    }
    return false;
}
