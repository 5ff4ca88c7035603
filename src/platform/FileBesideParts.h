// The private header of the safe writer (FileBeside.h): what its files share, and no interface of
// the platform layer; only these files include it:
//   FileBeside.cpp               the saves: temporaries made, written, renamed; saves as new
//   FileIdentity.cpp             what tells a file (or a folder) from every other one
//   RandomIds.cpp                the ids of entries and temporaries, the tokens of name claims
//   UnfinishedSavesRegister.cpp  the register of unfinished saves and one save's entry in it
//   UnfinishedSaveEntryForm.cpp  the form of an entry's bytes, written and read
//   NameClaim.cpp                the file a save as new claims its name with, guarded by a lease
//   UnfinishedSavesCleanUp.cpp   the start's clean-up after saves that were killed
#pragma once

#include "FileBeside.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace vx_platform::beside {

// The folder part of path with its slash, kept as given (a link in it is not resolved, so that
// the temporary lands on the file system of the target).
inline QByteArray folderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

inline QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

inline bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether text is made of lower-case hex digits only, as a save writes ids, handles and tokens.
inline bool isLowerHex(const QByteArray& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Whether name is the 8 hex digits of the id of an entry and its temporary.
inline bool isHexName(const QByteArray& name) { return name.size() == 8 && isLowerHex(name); }

inline QString hexName(quint32 id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')); }

// The temporary's file name for the 8 hex digits of its id.
inline QByteArray temporaryName(const QByteArray& hex) { return ".vx-" + hex + ".tmp"; }

// The absolute form of path, without resolving links: what the clean-up of a later start, in
// another working folder, finds again.
QByteArray absolute(const QByteArray& path);

// Syncs the folder of path, where the rename was made: 0, or the error the disk reported. A
// folder that cannot be opened for it (no read right) or a file system that does not sync
// folders has nothing to say.
int syncFolderOf(const QByteArray& path);

// What tells a file from every other one of its file system, also from a later file that gets
// its inode once it is gone (ext4 hands a freed inode to the next new file at once) and from a
// file met after the disk was mounted again: the device and inode, the birth time where the file
// system keeps one, and the file handle, whose generation number a reused inode does not repeat
// (the birth time alone does: two files made in the same tick of the clock share it).
struct FileIdentity
{
    quint64 dev = 0, ino = 0;
    bool hasBirth = false;
    quint64 birthSec = 0, birthNsec = 0;
    QByteArray handle; // the handle's type and bytes as "type:hex", empty where there is none

    // Whether it tells this file from any other, also after the disk was mounted again: a handle
    // and a birth time both. A file system through FUSE (FAT, exFAT, NTFS) gives as handle the
    // node id with generation 0, and node ids start again at every mount while the device number
    // stays; it keeps no birth time. A remount hands such a handle to another file, and nothing
    // there tells them apart: such an identity proves nothing.
    bool isProof() const { return !handle.isEmpty() && hasBirth; }
};

// The identity of the file name names in the folder dir (no link followed), or of the file open
// as dir itself when name is empty. False when it cannot be had.
bool identityOf(int dir, const char* name, FileIdentity* id);

// The identity of the folder (ending in a slash, as folderOf gives it) as a path names it, links
// followed: the folder a temporary is made in, and the one a start finds at that path later.
bool folderIdentityOf(const QByteArray& folder, FileIdentity* id);

// The identity as an entry of the register holds it: device and inode in decimal, then the
// birth time ("b" seconds "." nanoseconds) and the handle ("h" type ":" hex) where there are
// ones, with one space between. Entries of older versions hold the device and inode alone.
QByteArray identityText(const FileIdentity& id);

// A fresh id for an entry and its temporary, from the system's random source.
quint32 freshId();

// Why the register of unfinished saves cannot be had or written: an errno value, or one of these.
enum RegisterRefusal : int {
    kRegisterNotPrivate = -1, // its folder is not private to this user (a disk that keeps no modes)
    kRegisterIsALink = -2,    // its folder is a link, which is not followed
};

// Opens the register's folder (O_DIRECTORY, no link followed), made when missing and make is
// set; -1 when there is none that is private to this user, and why in *refusal where given.
int openRegister(bool make, int* refusal = nullptr);

// The records of an entry, as RegisterEntry writes them (UnfinishedSaveEntryForm.cpp tells their
// form): a temporary about to be made by its name and its folder's device; the temporary made, its
// identity and its folder's where it was had; then, appended, the name a save as new is about to
// claim, the size of its whole temporary and the token.
// Each with the file the save is making (savingAs, absolute: the file it replaces, or the name of a
// new file), where given, so that a start that keeps its temporary names it.
QByteArray pendingRecord(const QByteArray& tempPath, quint64 folderDev, const QByteArray& savingAs = QByteArray());
QByteArray temporaryRecord(const QByteArray& tempPath, const FileIdentity& id, const FileIdentity* folder,
                           const QByteArray& savingAs = QByteArray());
QByteArray intentRecord(const QByteArray& claimPath, quint64 size, const QByteArray& token);

// The copy of a save as new's whole new file that its entry keeps in the register (so that a start
// that cannot prove the save's folder its own hands that file to the user, and waits for no disk):
// a private folder named by the entry's 8 hex digits and ".copy", holding a file of the name the
// save was to give it. The entry lists that name before the copy is written, so that whatever
// removes the entry knows the copy; a start that tells the copy moves its folder out of the
// register (handedOverCopiesFolder), and one in the register without its entry is a leftover of
// a save that ended (killed between removing the entry and the copy), which the start removes.
inline QByteArray copyFolderName(const QByteArray& hex) { return hex + ".copy"; }
inline QByteArray copyFileName(const QByteArray& claimPath) { return claimPath.mid(claimPath.lastIndexOf('/') + 1); }

// Writes the copy of the whole file open as fromFd (size bytes, read from its start) as the copy
// the entry hex keeps of the new file to be saved as claimPath, in the register open as dir, made
// anew and flushed. 0 or errno; where it fails, nothing of it is left.
int writeCopy(int dir, const QByteArray& hex, const QByteArray& claimPath, quint64 size, int fromFd);

// Removes the copy the entry hex keeps, in the register open as dir: every file in its folder,
// whatever its name (a kill may have cut the save before its entry listed it), then the folder.
// Nothing else.
void removeCopy(int dir, const QByteArray& hex);

// Removes the folder of a copy handed over (handedOverCopiesFolder) of the entry hex where the user
// emptied it, and that folder too where nothing else is in it.
void removeEmptiedHandedOverCopy(const QByteArray& hex);

// One save's entry in the register: made and locked empty, then filled, in one write, with the
// temporary's path and identity (device and inode) once the temporary exists and before it has
// its name; removed after the temporary is renamed or removed. An entry never names a file the
// save did not make: the clean-up removes a file only when the identity is there whole and is
// that file's.
class RegisterEntry
{
public:
    ~RegisterEntry() { remove(); }

    // Takes a fresh entry; its name is the id of the temporary. False when the register cannot
    // be had: the save then goes on unlisted (a kill leaves its temporary for the user), but for
    // a save as new that would take its name with a file of its own (listIntent).
    bool take(quint32* id);

    // The file the save makes (absolute), which listPending and list list with the temporary.
    void setSaving(const QByteArray& savingAs) { m_saving = savingAs; }

    // Lists, before a temporary is made by its name (where the file system makes none without a
    // name), the name tempPath and the device of its folder (folderDev, which earlier versions
    // read): a kill between making it and listing its identity leaves a file the clean-up may
    // remove where it holds nothing, also at a later start where its disk is absent at the next.
    // False when the entry cannot hold it.
    bool listPending(const QByteArray& tempPath, quint64 folderDev);

    // Lists the temporary made (id) that is to have the name tempPath, and the identity of its
    // folder where it could be had (folder, else null). False when the entry cannot hold it.
    bool list(const QByteArray& tempPath, const FileIdentity& id, const FileIdentity* folder);

    // Lists, after the temporary, once its bytes are whole and flushed, the name claimPath a save
    // as new is about to take with a file of its own, the size of the whole temporary and the
    // token (hex digits) that file is to hold: from now on the temporary holds the save's new file
    // whole, and a file at the name that holds exactly that token is the save's to finish. The
    // record only grows, in one write. After it, a copy of the whole temporary (open as fromFd, of
    // size bytes) is kept in the register (copyFolderName), which goes with the entry: a kill while
    // it is written leaves an entry that names the file the save was making. False when the entry
    // or the copy cannot be written (no register, a full disk): the save must then not take the
    // name.
    bool listIntent(const QByteArray& claimPath, quint64 size, const QByteArray& token, int fromFd);

    // Leaves the entry listed for the clean-up of a later start (its temporary's name could not
    // be removed) and lets it go: the lock goes with the descriptor.
    void keep();

    // Removes the entry (its temporary is gone), and the copy it kept; the lock goes with the
    // descriptor.
    void remove();

    // Why the entry could not be taken or written last (RegisterRefusal), 0 where it could.
    int refusal() const { return m_refusal; }

private:
    bool write(const QByteArray& record);

    int m_dir = -1;
    int m_refusal = 0;
    int m_fd = -1;
    QByteArray m_name;
    QByteArray m_record; // what listPending, list and listIntent wrote
    QByteArray m_saving;
    bool m_intentListed = false;
};

// A fresh token for the file a save as new takes its name with: 128 random bits in hex, which no
// other file at the name holds by chance and which a remount does not change.
QByteArray freshToken();

// The bytes of the file that holds a name for a save as new whose entry lists token.
inline QByteArray claimBytes(const QByteArray& token) { return "vexa 5 is saving a file here " + token + '\n'; }

// renameat2 where the C library may lack its wrapper.
int renameWithFlags(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);

// Whether a rename flag failed because the system or the file system does not know it.
inline bool isRenameFlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// How often a file of the size looked for is read before its bytes count as not those looked for.
constexpr int cReadBackAttempts = 9;

// Whether the size bytes of the file open as fd, from its start, pass matches. A read through
// FUSE that meets another program's open of the file (a second instance waiting for the name, a
// file manager, an indexer) may hand bytes that are not the file's (FAT: a leading zero byte): so
// bytes that do not pass are read again, a moment later each time (a quarter of a second in
// all), before they count.
bool readsBackAs(int fd, qint64 size, const std::function<bool(const QByteArray&)>& matches);

// Whether the file open as fd is, untouched, the file a save as new took its name with: a regular
// file of one name holding exactly claim.
bool holdsExactly(int fd, const QByteArray& claim);

// How putting a whole new file over the file that held its name, or removing that file, went.
enum class Put {
    Done,
    NotTheSaves, // the file at the name is not (any more) the save's own, untouched: it stays
    InUse,       // another program has that file open to write, or opened it meanwhile: it stays
    Failed,      // the system refused (the error is given)
};

// Puts the whole new file from (in fromDir) over the file that held its name for a save as new,
// claimName in claimDir, only while that file is the save's own and untouched (GuardedClaim). Where
// the kernel swaps two names in one step (RENAME_EXCHANGE), the new file takes the name and the
// held file comes to the temporary's name, where it is checked once more (the same file, its
// bytes, nobody opened it to write) before it is removed: one that was touched in the moment is
// swapped back, so that what another program writes stays at the name. Where it cannot (FAT and
// exFAT, in the kernel or through FUSE), the held file is checked right before the rename and
// the lease is looked at right after it: an open to write that reached the file in that moment
// of a few instructions is told in the log.
Put putOverClaim(int fromDir, const char* from, int claimDir, const char* claimName, const QByteArray& claim, int* error);

// Removes the file that held a name for a save as new (claimName in claimDir) where it is the
// save's own and untouched (GuardedClaim).
Put removeClaim(int claimDir, const char* claimName, const QByteArray& claim, int* error);

// What an entry of the register holds: the path the temporary was to have and the identity of
// the file made for it (or, for a temporary about to be made by its name, that path alone), with
// the identity of its folder (earlier versions listed none);
// where a save as new was about to take its name with a file of its own, that name, the size of
// the whole temporary and the token that file holds (listed before it is made). Earlier versions
// listed, instead of the token, the mode of the empty file they took the name with, and once it
// was made its identity and mode; the first of them listed the name only with that identity.
struct UnfinishedSave
{
    QByteArray tempPath;
    QByteArray savingAs; // the file the save was making; empty in earlier versions' entries
    bool pending = false; // the temporary was about to be made by its name, its identity not listed
    FileIdentity identity;
    bool folderListed = false; // the identity of the temporary's folder is listed
    FileIdentity folder;
    QByteArray claimPath; // empty where none was listed
    bool hasIntent = false; // the temporary was whole, of tempSize bytes, when the name was listed
    quint64 tempSize = 0;
    QByteArray token;         // what the file that takes the name holds; empty in earlier versions' entries
    quint64 intentMode = 0;   // earlier versions: the mode an empty file that takes the name gets on that disk
    bool claimListed = false; // earlier versions: the empty file was made and listed
    FileIdentity claimIdentity;
    quint64 claimMode = 0; // 0 also where an earlier version listed none: it asked for mode 0
    bool keptBefore = false; // a start found the temporary in its folder and kept it, and told so
    FileIdentity keptIn;     // the identity of the folder it was kept in, where that start had it (not in earlier versions)
    bool handedOver = false; // a start told the user the copy of its whole new file (handedOverCopiesFolder), which stays theirs

    // The mode the empty file that holds the name has, as made (earlier versions).
    quint64 heldMode() const { return claimListed ? claimMode : intentMode; }
};

// The field a start adds to an entry whose temporary it found in its folder and kept: from then on
// the user was told that file is there, and a later start that no longer finds it there knows the
// user renamed or removed it, in that folder: the one whose identity the field lists (after a
// space) where it proves, or where nothing tells that folder from another (earlier versions' field
// holds the letter alone).
constexpr char cKeptMark[] = "k";
QByteArray keptRecord(const FileIdentity* folder);

// The field a start adds to an entry once it told the user where the copy of its whole new file is:
// from then on that copy is the user's, and goes with the entry no more.
constexpr char cHandedOverMark[] = "c";

// Reads the entry open as fd: true only when it is exactly what a save writes, in the form of
// this version or of an earlier one (UnfinishedSaveEntryForm.cpp). An entry cut short (a disk that
// lost the write) or changed is not one whose file can be proven the save's.
bool readEntry(int fd, UnfinishedSave* save);

} // namespace vx_platform::beside
