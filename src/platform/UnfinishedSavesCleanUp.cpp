// The start's clean-up after saves that never ended (their program was killed): what it removes,
// finishes, keeps and waits for, and why, is told in FileBeside.h.
#include "FileBesideParts.h"

#include "UserFolders.h"
#include "vx_PlatformLog.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace vx_platform {

using namespace beside;

namespace {

// Whether the file found is the one listed, also where its inode went to a later file, the disk
// was mounted again or came back under another device number (which the system gives at each
// mount: a stick in another port, an image on another loop device): the same inode, handle and
// birth time. An entry without a handle or without a birth time (an older version's, a file
// system that gives none, one through FUSE) proves nothing.
bool isListedFile(const FileIdentity& listed, const FileIdentity& found)
{
    return listed.isProof() && found.isProof() && found.ino == listed.ino && found.handle == listed.handle
           && found.birthSec == listed.birthSec && found.birthNsec == listed.birthNsec;
}

// A file handle of FUSE's own kinds (the node id, with its parent's or without): such a file
// system numbers its nodes anew at every mount, so one file may come back under another.
bool isNodeIdHandle(const QByteArray& handle) { return handle.startsWith("129:") || handle.startsWith("130:"); }

// How far a file found has the identity an entry lists.
enum class Likeness {
    None,
    Renumbered, // listed with a handle of FUSE's: after a remount its own file has another node
    SameNode,   // the listed inode, and the listed handle wherever both have one
    Proven,     // inode, handle and birth time all (isListedFile)
};

Likeness likenessOf(const FileIdentity& listed, const FileIdentity& found)
{
    if (isListedFile(listed, found))
        return Likeness::Proven;
    // A handle tells a later file that got a freed inode from the file listed (its generation),
    // also where no birth time does (ext2, ext3).
    if (found.ino == listed.ino && (listed.handle.isEmpty() || found.handle.isEmpty() || found.handle == listed.handle))
        return Likeness::SameNode;
    return isNodeIdHandle(listed.handle) ? Likeness::Renumbered : Likeness::None;
}

// A file an entry lists, looked at through its folder, so that what is checked and what is then
// removed or renamed is met in the same folder.
struct ListedFile
{
    int dir = -1;
    QByteArray name;
    struct stat st = {};
    FileIdentity found;
    ~ListedFile()
    {
        if (dir >= 0)
            close(dir);
    }
};

// Whether a file at path (absolute) is there that a save of this user may have made: a regular
// file of this user, its identity found.
bool findFile(const QByteArray& path, ListedFile* file)
{
    file->dir = open(folderOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    file->name = path.mid(folderOf(path).size());
    return file->dir >= 0 && !file->name.isEmpty()
           && fstatat(file->dir, file->name.constData(), &file->st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file->st.st_mode)
           && file->st.st_uid == geteuid() && identityOf(file->dir, file->name.constData(), &file->found);
}

// Whether the file at the name an earlier version's save as new held, or was about to hold, with
// an empty file is such a file as that save made: empty, of one name and of the mode such a file
// got there (0 where the disk keeps modes, the mount's where it keeps none). One written into or
// given another name or mode is someone's file now.
bool isAsHeld(const UnfinishedSave& save, const ListedFile& file)
{
    return file.st.st_size == 0 && file.st.st_nlink == 1 && quint64(file.st.st_mode & 07777) == save.heldMode();
}

// Whether an earlier version's empty file at the held name (of mode 0, which nobody opens to
// write, its owner included) is the one the save made: only where the listed identity proves it
// (a handle and a birth time). Where it proves nothing (no birth time, a disk through FUSE whose
// remount renumbers nodes) or the save was killed before it listed that file, a user's empty file
// made at the name since would pass for it: it stays.
bool isAnEarlierSavesHeldFile(const UnfinishedSave& save, const ListedFile& file)
{
    return save.token.isEmpty() && save.claimListed && isAsHeld(save, file) && save.claimIdentity.isProof()
           && likenessOf(save.claimIdentity, file.found) == Likeness::Proven;
}

// Whether the folder a start finds at the path of a temporary's folder is the one the save made it
// in: proven by its identity where the entry lists one that proves (inode, handle and birth time),
// or proven another (another disk at that path, the folder made anew or restored from a backup);
// on another kind of disk where the entry lists an identity that proves nothing (a disk through
// FUSE, ext2, ext3) and the folder found proves (the folder under the mount point of an absent
// disk): a disk that gives no birth time does not give one at a later start; unknown where the
// entry lists none (an earlier version's) or where neither proves. Nothing in a folder proves it
// the save's where its identity does not: a file in it (a mark, the file that held the name) is
// carried by a copy of the folder, made before or after the save, with or without the hidden
// file, and may be edited or removed by the user.
enum class FolderIs { TheSaves, Another, OfAnotherKind, Unknown };

FolderIs whatFolderIs(const UnfinishedSave& save, const QByteArray& folder)
{
    if (!save.folderListed)
        return FolderIs::Unknown;
    FileIdentity found;
    const bool had = folderIdentityOf(folder, &found);
    if (!save.folder.isProof())
        return had && found.isProof() ? FolderIs::OfAnotherKind : FolderIs::Unknown;
    return had && isListedFile(save.folder, found) ? FolderIs::TheSaves : FolderIs::Another;
}

// Whether a copy of size bytes is at path: a regular file of that size (one cut short by a kill
// while it was written is shorter).
bool isWholeCopy(const QByteArray& path, quint64 size)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_size) == size;
}

// The copy of its save's whole new file that the entry name, in the register open as dir, keeps,
// where it is whole (of the listed size): what a start tells with a save it cannot finish, from
// then on the user's, and so moved out of the register (handedOverCopiesFolder), where a later
// start finds it again. Where the entry's copy is not whole (a kill while it was written) and the
// save's whole temporary is there (wholeTemp, else null), the copy is written anew from that file
// first. Empty where there is none (an entry of an earlier version, the user removed the copy
// told) or where it cannot be moved out of the register: then it goes with its entry, and the
// note tells the hidden file alone.
QString handOverCopy(int dir, const QByteArray& name, const UnfinishedSave& save, const ListedFile* wholeTemp)
{
    const QString out = handedOverCopiesFolder();
    if (!save.hasIntent || save.token.isEmpty() || out.isEmpty())
        return QString();
    const QByteArray file = copyFileName(save.claimPath);
    const QByteArray target = encoded(out) + '/' + name;
    if (isWholeCopy(target + '/' + file, save.tempSize))
        return QFile::decodeName(target + '/' + file);
    if (!isWholeCopy(encoded(unfinishedSavesFolder()) + '/' + copyFolderName(name) + '/' + file, save.tempSize)) {
        // Once told, the copy is the user's: one they removed is not made again.
        if (save.handedOver || !wholeTemp)
            return QString();
        const int from = openat(wholeTemp->dir, wholeTemp->name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        const int error = from < 0                                                     ? errno
                          : fstat(from, &st) != 0 || !sameFile(st, wholeTemp->st) ? ESTALE
                                                                                   : writeCopy(dir, name, save.claimPath, save.tempSize, from);
        if (from >= 0)
            close(from);
        if (error != 0) {
            qCWarning(vxPlatform, "cannot copy the whole new file <%s> of an unfinished save of <%s> into <%s>: %s",
                      save.tempPath.constData(), save.claimPath.constData(), encoded(unfinishedSavesFolder()).constData(),
                      std::strerror(error));
            return QString();
        }
    }
    // Out of the register, into a private folder of the user's; one the user emptied of an earlier
    // copy of the same id goes first.
    const QByteArray folder = encoded(out);
    if (mkdir(folder.constData(), 0700) != 0 && errno == ENOENT && makeFolder(QFile::decodeName(folderOf(folder))))
        mkdir(folder.constData(), 0700);
    rmdir(target.constData());
    struct stat st;
    int error = lstat(folder.constData(), &st) != 0 ? errno : !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ? ENOTDIR : 0;
    if (error == 0 && renameWithFlags(dir, copyFolderName(name).constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A disk that cannot refuse in a rename: only where nothing is at the name.
        if (isRenameFlagUnsupported(error))
            error = lstat(target.constData(), &st) == 0 ? EEXIST
                    : renameat(dir, copyFolderName(name).constData(), AT_FDCWD, target.constData()) == 0 ? 0
                                                                                                      : errno;
    }
    if (error != 0) {
        qCWarning(vxPlatform, "cannot move the copy of the whole new file of <%s> out of <%s> to <%s>: %s",
                  save.claimPath.constData(), encoded(unfinishedSavesFolder()).constData(), target.constData(),
                  std::strerror(error));
        return QString();
    }
    return QFile::decodeName(target + '/' + file);
}

// Whether the file at the name a save as new was to take is that save's whole new file, which it
// put there before it was killed: the temporary itself where its listed identity proves it; where
// it proves nothing, with the temporary gone from its name, a file of one name and of the listed
// size that is not the file the save took the name with.
bool isPutInPlace(const UnfinishedSave& save, bool tempThere, const ListedFile& held)
{
    if (save.identity.isProof())
        return likenessOf(save.identity, held.found) == Likeness::Proven;
    if (tempThere || !save.hasIntent || held.st.st_nlink != 1 || quint64(held.st.st_size) != save.tempSize
        || likenessOf(save.identity, held.found) == Likeness::None)
        return false;
    // A new file of the very size of the file that holds the name: its bytes tell.
    if (save.token.isEmpty())
        return save.tempSize > 0; // an earlier version's save took the name with an empty file
    const QByteArray claim = claimBytes(save.token);
    if (quint64(claim.size()) != save.tempSize)
        return true;
    const int fd = openat(held.dir, held.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool isClaim = fd < 0 || holdsExactly(fd, claim);
    if (fd >= 0)
        close(fd);
    return !isClaim;
}

// Cleans up after the save whose entry name lists save: its save ended without doing so (it was
// killed). True when the entry may go; false when it stays for a later start: its folder cannot
// be reached now or is not proven the save's, a file that is the save's could not be removed or
// renamed, or a file that may hold the save's data is kept (named in the log at every start while
// it is there).
//
// The save's files are known by what they hold, never by the device number of their disk, which
// the system gives anew at each mount, nor by the kind of disk. A folder that cannot be opened
// (its disk not mounted, another disk at its mount point, the folder moved) is waited for, told
// where the save held a whole new file; so is one that opens but is proven another by its listed
// identity (another disk at that path, the folder made anew), where the temporary is not there and
// held the whole new file, also once a start told the file kept (where it held no whole file and
// the listed identity proves, nothing of the user's is at stake and the entry goes: another folder
// holds the path, so the save's would come back elsewhere), and one nothing proves the save's (a disk through FUSE,
// ext2, ext3, or an earlier version's entry) where the whole new file is neither under its hidden
// name nor at the name the save was to give it: nothing there tells the save's folder emptied by
// the user from another at its path. What is told names the copy the entry keeps of the whole
// new file (handedOver says it was told: it is the user's from then on), and the user ends the
// telling (forgetKeptSaves). Where a start had told the file kept in its folder with that copy, its
// absence from a folder nothing proves the save's or another ends the entry: the copy told holds
// what it held.
//
// A save killed after it put its whole new file at its name is done: its entry goes without a
// word (and the file it took the name with, where a swap of the two names left it under the
// temporary's name). A temporary proven the save's whose new file was never whole, or was to
// replace a file that is still there, is removed; one made by its name and killed before its
// identity was listed, and one nothing proves the save's, where it holds nothing. A save as new
// that had listed the name it was about to take held its whole, flushed new file in the
// temporary: where the file that takes the name is there, proven the save's by the token it holds
// and untouched (GuardedClaim), the temporary is put over it, as the save was about to, so that
// neither a blank file stays at the name (an empty job, a file no later save may replace) nor the
// only whole copy goes; where it is not (never made, removed by the user, a file made at the name
// since, another instance's save of the name running now, a file another program is writing),
// the temporary is never removed: it stays under its hidden name, told in the log as a warning.
// The file that held the name without its new file goes (it holds nothing). A file at the
// temporary's name that the listed identity proves another (the folder restored from a backup or
// copied) may hold the only copy of that whole file: nothing is removed, and it is kept and told.
// A temporary the disk cannot prove the save's (no birth time: ext2, ext3, a disk through FUSE)
// that holds bytes may be the only copy of an edit: it stays, told as a warning, since after a
// remount it may be another file.
bool cleanUpAfter(int registerDir, const QByteArray& name, const UnfinishedSave& save, UnfinishedSavesCleanUp* done,
                  bool* keptThere, bool* handedOver)
{
    if (!save.tempPath.endsWith('/' + temporaryName(name)))
        return true;
    // Whether the temporary held the save's new file whole when the entry was last written: the
    // save had listed the name it was to take (the first versions listed it only with the empty file).
    const bool wasWhole = save.hasIntent || save.claimListed;
    // What is told names the copy of the whole new file where the entry keeps one: once told, it
    // is the user's.
    const auto keep = [&](bool whole, bool reachable, bool nameEmpty, const ListedFile* wholeTemp = nullptr) {
        (reachable ? done->kept : done->waiting) << QFile::decodeName(save.tempPath);
        *keptThere = reachable;
        if (reachable || whole) {
            const QString copy = handOverCopy(registerDir, name, save, wholeTemp);
            *handedOver = !copy.isEmpty();
            done->toTell << KeptSave{QFile::decodeName(save.tempPath),
                                     QFile::decodeName(save.claimPath),
                                     QFile::decodeName(save.savingAs.isEmpty() ? save.claimPath : save.savingAs),
                                     whole,
                                     nameEmpty,
                                     reachable,
                                     copy,
                                     QString::fromLatin1(name)};
        }
        return false;
    };
    // Waits for a later start, nothing touched, and says why in the log.
    const auto wait = [&](const char* why, const QByteArray& more) {
        qCWarning(vxPlatform, "%s <%s>%s: what an unfinished save left there is looked at again at the next start%s%s",
                  why, save.tempPath.constData(), more.constData(), wasWhole ? "; it holds the whole new file of " : "",
                  wasWhole ? save.claimPath.constData() : "");
        return keep(wasWhole, false, false);
    };
    const QByteArray folder = folderOf(save.tempPath);
    if (const int dir = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        close(dir);
    } else {
        const int error = errno;
        return wait("cannot reach the folder of", " (" + QByteArray(std::strerror(error)) + ')');
    }
    ListedFile temp;
    const bool tempThere = findFile(save.tempPath, &temp);
    // Nothing is written into a temporary before its identity is listed, and one nothing proves
    // the save's that holds nothing is no copy of anything.
    const bool tempEmpty = tempThere && temp.st.st_size == 0 && temp.st.st_nlink == 1;
    const auto removeEmptyTemporary = [&] {
        if (unlinkat(temp.dir, temp.name.constData(), 0) != 0 && errno != ENOENT)
            return false;
        ++done->removed;
        qCDebug(vxPlatform, "removed the empty temporary <%s> of an unfinished save", save.tempPath.constData());
        return true;
    };
    if (save.pending)
        return !tempEmpty || removeEmptyTemporary();
    const Likeness tempLikeness = tempThere ? likenessOf(save.identity, temp.found) : Likeness::None;
    const bool tempProven = tempLikeness == Likeness::Proven;
    // Whether it is that whole file now: proven where the disk proves, else the same node or, on
    // FUSE, a renumbered one; of the size listed.
    const bool tempWhole = wasWhole && tempThere && (!save.hasIntent || quint64(temp.st.st_size) == save.tempSize)
                           && (save.identity.isProof() ? tempProven
                                                       : save.hasIntent && tempLikeness >= Likeness::Renumbered);
    ListedFile held;
    const bool heldThere = !save.claimPath.isEmpty() && folderOf(save.claimPath) == folderOf(save.tempPath)
                           && findFile(save.claimPath, &held);
    const QByteArray claim = claimBytes(save.token);
    if (wasWhole && heldThere && isPutInPlace(save, tempThere, held)) {
        // Where the two names were swapped, the file that held the name is under the temporary's.
        int error = 0;
        if (tempThere && !save.token.isEmpty())
            removeClaim(temp.dir, temp.name.constData(), claim, &error);
        qCDebug(vxPlatform, "an unfinished save had put its whole new file <%s> in place before it was killed",
                save.claimPath.constData());
        return true;
    }
    if (wasWhole && tempThere && !tempProven && save.identity.isProof()) {
        // Another file than the one listed, at its path: the save's whole new file as a copy
        // made of the folder may hold it. Nothing of the save's is removed.
        const bool whole = save.hasIntent && quint64(temp.st.st_size) == save.tempSize;
        qCWarning(vxPlatform, "kept <%s>: it is not the file the save of <%s> made there (its folder restored or "
                              "copied?), and it may hold that save's whole new file; rename it to keep it",
                  save.tempPath.constData(), save.claimPath.constData());
        return keep(whole, true, false);
    }
    // Once a start told the user that the file is kept there, its absence from the very folder it
    // was kept in (proven by that folder's identity) says they renamed or removed it. Where nothing
    // proves the folder at the path that one (a disk through FUSE, ext2, ext3), its absence says
    // nothing (another stick of the same label at the path, a copy of the folder without hidden
    // files): the save is told with where its content is, and the user ends the note.
    FolderIs folderIs = whatFolderIs(save, folder);
    if (save.keptBefore && folderIs != FolderIs::TheSaves && save.keptIn.isProof()) {
        FileIdentity now;
        folderIs = folderIdentityOf(folder, &now) && isListedFile(save.keptIn, now) ? FolderIs::TheSaves : folderIs;
    }
    // A start told the user the file kept in its folder, to be renamed or removed, and where the
    // copy of the whole new file is: where nothing proves the folder at the path that one or
    // another, the file's absence ends the telling (the user renamed or removed it; another stick
    // of the same label or a copy of the folder without hidden files may be there instead, and the
    // copy told holds what the file held).
    if (!tempThere && folderIs == FolderIs::Unknown && save.keptBefore && save.handedOver) {
        qCWarning(vxPlatform, "<%s>, which held the whole new file of a save of <%s>, is not in the folder at its path, "
                              "and the copy of that file was told: the entry of that save goes, the copy stays",
                  save.tempPath.constData(), save.claimPath.constData());
        return true;
    }
    if (!tempThere && (folderIs == FolderIs::Another || folderIs == FolderIs::OfAnotherKind)) {
        if (wasWhole || folderIs == FolderIs::OfAnotherKind)
            return wait("the folder of", " is not the one its save made it in (another disk at that path, or the "
                                         "folder made anew)");
        // Its hidden file held no whole file, and the file at the name is as it was: nothing of the
        // user's waits there, and should its folder come back, that file, proven the save's, would
        // go without a word. The folder that holds it is not at its path, where another stands now
        // (a copy of it, another disk): should it come back, it comes back elsewhere, and an entry
        // waiting for it would wait untold for good. (On a disk that proves nothing, what is found
        // at the hidden name once its folder is back may be another's and is told: that waits.)
        qCWarning(vxPlatform, "the folder of <%s> is not the one its save of <%s> made it in (another disk at that path, "
                              "or the folder made anew), and it held no whole file: the entry of that save goes, and "
                              "that file may stay in the folder the save made it in",
                  save.tempPath.constData(), save.savingAs.constData());
        return true;
    }
    bool claimInUse = false;
    if (heldThere && tempWhole) {
        int error = 0;
        const Put put = !save.token.isEmpty() ? putOverClaim(temp.dir, temp.name.constData(), held.dir, held.name.constData(), claim, &error)
                        : !isAnEarlierSavesHeldFile(save, held) ? Put::NotTheSaves
                        : renameat(temp.dir, temp.name.constData(), held.dir, held.name.constData()) == 0 ? Put::Done
                                                                                                          : (error = errno, Put::Failed);
        if (put == Put::Failed) {
            qCWarning(vxPlatform, "cannot put the new file <%s> of an unfinished save in place: %s",
                      save.claimPath.constData(), std::strerror(error));
            return false;
        }
        if (put == Put::Done) {
            ++done->finished;
            qCDebug(vxPlatform, "finished an unfinished save: renamed its whole new file <%s> to <%s>",
                    save.tempPath.constData(), save.claimPath.constData());
            if (const int error = syncFolderOf(save.claimPath))
                qCWarning(vxPlatform, "the disk failed to record the folder of <%s>: %s", save.claimPath.constData(),
                          std::strerror(error));
            return true;
        }
        claimInUse = put == Put::InUse;
    }
    // The file of the save's at the name, without its new file, holds nothing; it proves nothing of
    // the folder either (a copy of the folder carries it).
    if (heldThere && !tempWhole) {
        int error = 0;
        const Put put = !save.token.isEmpty() ? removeClaim(held.dir, held.name.constData(), claim, &error)
                        : !isAnEarlierSavesHeldFile(save, held) ? Put::NotTheSaves
                        : unlinkat(held.dir, held.name.constData(), 0) == 0 || errno == ENOENT ? Put::Done
                                                                                               : (error = errno, Put::Failed);
        if (put == Put::Failed) {
            qCWarning(vxPlatform, "cannot remove the file <%s> an unfinished save held its name with: %s",
                      save.claimPath.constData(), std::strerror(error));
            return false;
        }
        if (put == Put::Done) {
            ++done->emptied;
            qCDebug(vxPlatform, "removed the file <%s> an unfinished save held its name with", save.claimPath.constData());
        }
        // One another program is writing now is looked at again at the next start.
        if (put == Put::InUse)
            return false;
    }
    if (tempWhole || (wasWhole && tempProven)) {
        qCWarning(vxPlatform, "kept <%s>: it holds the whole new file of a save of <%s> that was killed before it could "
                              "put it in place; rename it to keep it%s",
                  save.tempPath.constData(), save.claimPath.constData(),
                  claimInUse ? " (another program is writing the file at that name now)" : "");
        return keep(true, true, heldThere && held.st.st_size == 0, tempWhole ? &temp : nullptr);
    }
    if (!tempThere) {
        if (wasWhole && folderIs == FolderIs::Unknown)
            return wait("nothing proves the folder of", " the one its save made it in, and the file is not there (another "
                                                        "disk may be at that path)");
        // Renamed or removed by the user, where its folder is: so the note of a kept save asks.
        if (wasWhole)
            qCWarning(vxPlatform, "<%s>, which held the whole new file of a save of <%s>, is not there any more: the "
                                  "entry of that save goes",
                      save.tempPath.constData(), save.claimPath.constData());
        return true;
    }
    if (!tempProven) {
        // One the entry could have proven is another file; one it could not may be the save's.
        if (!save.identity.isProof()) {
            if (tempEmpty)
                return removeEmptyTemporary();
            qCWarning(vxPlatform, "kept <%s>: it may hold the data of a save that was killed, but this disk keeps "
                                  "nothing that proves it that save's file",
                      save.tempPath.constData());
            return keep(false, true, false);
        }
        return true;
    }
    if (unlinkat(temp.dir, temp.name.constData(), 0) != 0 && errno != ENOENT) {
        const int error = errno;
        qCWarning(vxPlatform, "cannot remove the temporary <%s> of an unfinished save: %s", save.tempPath.constData(),
                  std::strerror(error));
        return false;
    }
    ++done->removed;
    qCDebug(vxPlatform, "removed the temporary <%s> of an unfinished save", save.tempPath.constData());
    return true;
}

} // namespace

UnfinishedSavesCleanUp cleanUpUnfinishedSaves()
{
    UnfinishedSavesCleanUp done;
    const int dir = openRegister(false);
    if (dir < 0)
        return done;
    DIR* listing = fdopendir(dup(dir));
    if (!listing) {
        close(dir);
        return done;
    }
    QList<QByteArray> names, copies;
    while (const dirent* e = readdir(listing)) {
        const QByteArray found(e->d_name);
        if (isHexName(found))
            names << found;
        else if (found.endsWith(".copy") && isHexName(found.chopped(5)))
            copies << found.chopped(5);
    }
    closedir(listing);

    for (const QByteArray& name : names) {
        // Open to write for the mark of a kept file; to read where the register's disk is read-only.
        int fd = openat(dir, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeEntry = qScopeGuard([fd] { close(fd); });
        struct stat entry;
        // Held by its save: still running. Unlinked meanwhile: the save ended.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode)
            || entry.st_uid != geteuid() || entry.st_nlink == 0)
            continue;
        // An entry without a whole identity proves no file the save's: it goes, and nothing else.
        // An empty one is a save killed before it made its temporary; one of any other form (cut
        // short by a disk that lost the write, or changed) is named, with the file it may name.
        UnfinishedSave save;
        if (!readEntry(fd, &save)) {
            if (entry.st_size != 0)
                qCWarning(vxPlatform, "the entry <%s/%s> of an unfinished save is not of the form a save writes (cut "
                                      "short or changed): it goes, and no file it may name is touched",
                          encoded(unfinishedSavesFolder()).constData(), name.constData());
        } else if (bool keptThere = false, handedOver = false; !cleanUpAfter(dir, name, save, &done, &keptThere, &handedOver)) {
            QByteArray marks;
            if (keptThere && !save.keptBefore) {
                FileIdentity folder;
                marks += keptRecord(folderIdentityOf(folderOf(save.tempPath), &folder) ? &folder : nullptr);
            }
            if (handedOver && !save.handedOver)
                marks += cHandedOverMark + QByteArray(1, '\0');
            if (!marks.isEmpty() && pwrite(fd, marks.constData(), size_t(marks.size()), entry.st_size) != ssize_t(marks.size())) {
                const int error = errno;
                qCWarning(vxPlatform, "cannot mark the entry <%s> of a kept file: %s", name.constData(), std::strerror(error));
            }
            continue;
        } else if (save.handedOver) {
            // Told: the user's, out of the register (where it is still there, as an earlier version
            // kept it), or gone where the user removed it.
            handOverCopy(dir, name, save, nullptr);
            removeEmptiedHandedOverCopy(name);
        }
        // The copy of a save that needs it no more, which no start told, goes with the entry.
        unlinkat(dir, name.constData(), 0);
        removeCopy(dir, name);
    }
    // A copy whose entry is gone (its save ended, killed before it removed the copy) is nobody's:
    // a copy a start told is out of the register.
    for (const QByteArray& name : copies) {
        struct stat entry;
        if (fstatat(dir, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            qCDebug(vxPlatform, "removed the copy <%s/%s> of a save that ended", encoded(unfinishedSavesFolder()).constData(),
                    copyFolderName(name).constData());
            removeCopy(dir, name);
        }
    }
    close(dir);
    return done;
}

int forgetKeptSaves(const QList<KeptSave>& told)
{
    const int dir = openRegister(false);
    if (dir < 0)
        return 0;
    int ended = 0;
    for (const KeptSave& save : told) {
        const QByteArray name = save.entry.toLatin1();
        if (!isHexName(name))
            continue;
        const int fd = openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // One a save holds (a second instance saving under that id meanwhile) is not the one told.
        UnfinishedSave listed;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && readEntry(fd, &listed) && QFile::decodeName(listed.tempPath) == save.file
            && unlinkat(dir, name.constData(), 0) == 0) {
            // A copy the note did not tell (none whole) is nobody's; the folder of one told that the
            // user removed goes.
            if (save.copy.isEmpty() && !listed.handedOver)
                removeCopy(dir, name);
            removeEmptiedHandedOverCopy(name);
            ++ended;
            qCDebug(vxPlatform, "the user ended the note of the unfinished save <%s>%s%s", listed.tempPath.constData(),
                    save.copy.isEmpty() ? "" : "; its copy stays at ", qPrintable(save.copy));
        }
        close(fd);
    }
    close(dir);
    return ended;
}

} // namespace vx_platform
