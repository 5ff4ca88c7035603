// Saves that replace a file whole or not at all: the new file is written under a temporary name
// beside the old one, flushed to the disk and renamed over it; on any failure the temporary is
// removed and the old file stays as it was.
//
// What the user set on the file is kept. A replaced file keeps its permission bits and, where the
// system lets this user give it, its group. A name that is a symbolic link, or a chain of them,
// stays a link: the file it finally names is the one replaced, with the temporary beside that
// file (as QSaveFile does); the read-only check looks at that same file. Only links of this user
// (or of root) are followed: a link another account put into a shared folder is replaced as a
// name, so that it cannot aim a save at another file of the user. A new file is made as any new
// file of the user is, mode 0666 less the umask.
//
// Every byte goes into the user's folder through the descriptor of the temporary, made without a
// name (O_TMPFILE) and linked to a name no file has, or, where the file system cannot, made with
// O_CREAT | O_EXCL: neither follows a link or opens a file someone else made. A writer
// that can only write a file by its name (a printer) writes into the private working folder,
// where nobody else can put a link in its way, and its bytes are then saved as above.
//
// The temporary's name is short and of one fixed form, ".vx-" + 8 hex digits + ".tmp", whatever
// the target's name: a target name of the longest length the system allows still leaves room
// for it.
//
// A save killed halfway leaves its temporary. Each save lists its temporary in the register of
// unfinished saves, a private folder in the user's data folder: one small file per save, named by
// the temporary's 8 hex digits and locked (flock) while the save runs, removed once the temporary
// is renamed or removed (kept where the temporary's name could not be removed). The temporary is
// made without a name in its folder, listed there with its path and identity and the file the save
// is making (so that a start that keeps it names that file), and only then given its name; an entry whose file could not be named goes at once. Where the file system makes no
// file without a name, the name is listed first, the file made by it, then its identity listed:
// a kill in between leaves an empty file the next start removes. The identity is the device and
// inode, the birth time where the file system keeps one, and the file handle, whose generation a
// reused inode does not repeat (ext4 gives a freed inode to the next new file at once, and the
// birth time, of the clock's tick, may be the same). The device number is listed but proves
// nothing either way: the system gives it at each mount (a stick in another port, an image on
// another loop device), and another disk may get it. The clean-up at start removes a temporary
// only when its save holds no lock any more and the entry's identity is whole, has a handle and a
// birth time, and is that file's (inode, handle and birth time; a regular file of this user, of
// the temporaries' form). An entry
// that proves nothing removes no file: one of an older version (device and inode alone), one of a
// file system without handles, and one without a birth time, as on ext2 and ext3 and on a disk
// through FUSE (FAT, exFAT, NTFS), whose handle is the node id with generation 0, numbered anew at
// every mount while the device stays: after a remount another file at the temporary's name has
// all of that identity. So it never removes a file the program did not make, nor one of a save
// still running (in a second instance). A file at a listed temporary's name that nothing proves
// the save's may hold the only copy of an edit where it holds bytes: it stays, named in the log as
// a warning at every start while it is there (its entry stays until the file is gone); an empty
// one holds nothing and goes. An entry whose folder cannot be opened waits for a later start,
// named in the log: nothing tells its disk absent, or another disk at its mount point, from the
// folder removed or moved. The entry lists its folder's identity too: a folder at that path that
// the listed identity proves another (another disk there, the folder made anew), or that proves
// where the listed one proves nothing (the folder under the mount point of an absent disk through
// FUSE), is not looked into while the temporary is not there, and the entry of a save whose new
// file was whole waits, told, also after a start told the user the file was kept (another stick
// of the same label at the path); one whose temporary held no whole file, in a folder its listed
// identity proves another, goes (nothing of the user's is at stake, and the folder that holds it
// would come back elsewhere). Nothing in
// a folder proves it the save's where its identity does not (a disk through FUSE, ext2, ext3): a
// file in it, as the file that held the name, is carried by a copy of the folder made before or
// after the save, with or without its hidden files, and may be edited or removed by the user; so
// no save leaves a mark in the user's folder, and a ".vx-folder" an earlier version left there is
// neither read nor touched. Instead a save as new, once its new file is whole, keeps a copy of it
// in the register (a private folder named by the entry's id and ".copy", holding a file of the
// name it was to be saved as), which goes with its entry. A start that cannot finish such a save
// tells it with where that copy is (toTell, KeptSave::copy), from then on the user's: the entry
// gets a field that says so, and the copy stays when the entry goes. Where nothing proves the
// folder at the path the save's, its temporary is not there and no start told that file kept in
// its folder with the copy, the save waits for its folder, told at every start; the user ends the
// telling (forgetKeptSaves), which removes the entry alone. The entry lists the name before the
// copy is written: a kill while it is written leaves an entry that names the file the save was
// making, and a start that keeps that save's whole temporary writes the copy anew from it. The
// copy a start tells leaves the register (handedOverCopiesFolder); every other copy goes with its
// entry, and one whose entry is gone (a kill between the two) goes at the next start. Where a start told the file kept in
// its folder and the copy, its absence from the folder at the path ends the entry: the user
// renamed or removed it (or another stick is there, and the copy told holds the file). A start
// that keeps a file marks its entry with the identity of the folder it kept it in: its absence
// from that folder, proven by that identity, says the user renamed or removed it. A save killed
// after it put its whole new file at its name is known by that file (its identity, or where
// nothing proves, its size with the temporary gone)
// and done without a word. A file at a listed temporary's name that the listed identity proves
// another (the folder restored from a backup or copied) is kept and told, with nothing of the
// save's removed. An entry of no form a save writes goes, named in the log.
//
// A file system that keeps no modes or owners (FAT) refuses to give the new file the old one's:
// the save goes on, and the new file has what that file system gives every file.
//
// A save under a name that must be new (a save as, a copy) puts its file in place only where no
// file of the name is there: one made at the name meanwhile, by another window or program, is
// kept and the save fails with kSaveNameTaken. It renames refusing to replace; where the file
// system cannot, it makes a second name (which the system makes only where none is); where it
// cannot either, it takes the name with a file of its own, of mode 0400, made only where none is,
// holding a token of 128 random bits, and renames over that file alone. Before it makes that
// file, with its new file whole and flushed, it lists the name, the new file's size and the token
// in its entry; a save that cannot (no register, its disk full) takes no name and fails with
// kSaveNotListed. Where it cannot read that file back as it wrote it (a read through FUSE that
// meets another program's open of the name may go amiss), even after reading it again, it keeps
// its whole new file and its entry, never its file at the name alone, and fails with
// kSaveNameUnsure. So it does where another program opens that file to write (a file manager, an
// indexer; where the disk keeps no modes, as FAT and exFAT, any program of the user may), which
// keeps the file from being put in place while it is open: a moment later it tries again (a
// quarter of a second in all); where the other program still has it open, it keeps its whole
// new file and its entry and fails with kSaveNameInUse. No failure leaves its own file at the name
// without them. The next start, after a kill at any step, finds the file that holds exactly the
// listed token at the name and the whole temporary (proven, or where the disk proves nothing, of
// the listed size and node, or any node on FUSE, whose node ids a remount renumbers): it puts the
// temporary over it, as the save was about to, only while no other program has that file open to
// write (a read lease, checked right before and after; a swap of the two names where the kernel
// gives one, swapped back where the file was touched in that moment). A file at the name without
// the token (a user's, made there after the kill; another instance's save of the name running
// now, whose file holds its own token) is never replaced. The file that holds the token without
// its temporary goes. A temporary whose save had listed its name is never removed: where nothing it
// may be put over is at the name, it stays under its hidden name, named in the log as a warning.
// So the name holds the whole new file or no file of the save's, and the only copy of the new
// file is not lost. (A kill between making that file and writing the token into it leaves an
// empty file, which nothing tells from one a user made there: it stays beside the kept temporary.)
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx_platform {

// Whether fileName (a name without folder) has the form of the temporaries above.
bool isFileBesideName(const QString& fileName);

// The register of unfinished saves: userDataFolder() + "/vexa5/unfinished saves", mode 0700.
// Not created here.
QString unfinishedSavesFolder();

// Where a start puts the copy of a save's whole new file that it tells the user (KeptSave::copy),
// out of the register, from then on the user's: userDataFolder() + "/vexa5/copies of unfinished
// saves", mode 0700, a folder of the entry's 8 hex digits in it holding the file of the name the
// save was to give it. So once every entry is gone the register holds nothing. Not created here.
QString handedOverCopiesFolder();

// A file the clean-up of unfinished saves keeps for the user, or waits for, and what it holds.
struct KeptSave
{
    QString file;           // the hidden file, under the path its save made it at
    QString savedAs;        // the name its save as new was to give it; empty where none was listed
    QString saving;         // the file its save was making (the file it was to replace, or the new file's name);
                            // empty where the entry does not list it (an earlier version's)
    bool whole = false;     // it holds that save's whole new file (else it may hold part of a file)
    bool nameEmpty = false; // an empty file is at savedAs: the save was killed holding the name with it
    bool reachable = true;  // false: its folder cannot be opened now (its disk absent, the folder moved), or
                            // the folder at its path is not proven the one it was made in
    QString copy;           // a copy of the whole new file in the user's data folder; empty where there is none
    QString entry;          // the register's entry that lists it (forgetKeptSaves)
};

// What the clean-up of unfinished saves did.
struct UnfinishedSavesCleanUp
{
    int removed = 0;  // temporaries removed: their new file was never whole, or was to replace a file that stays, or they held nothing
    int finished = 0; // saves as new finished: the whole new file renamed over the file that held the name
    int emptied = 0;  // files that held a name for a save as new whose new file is gone, removed
    QStringList kept; // files that may hold the data of a killed save, kept under their hidden names
    QStringList waiting; // temporaries whose folder cannot be reached now (its disk absent), looked at again later
    QList<KeptSave> toTell; // what the user is to be told: the kept files, and those waited for that hold a whole new file
};

// Cleans up after saves that never ended (their program was killed), those the register names
// whose save holds no lock any more, as said above, and removes those saves' entries, but for
// the entries of files kept (their files still there) and of folders that cannot be reached now.
// No other file is touched.
UnfinishedSavesCleanUp cleanUpUnfinishedSaves();

// Ends the telling of saves a clean-up told (toTell): the user has read where their content is.
// Their entries go from the register, where no save holds them now, and nothing else: the hidden
// files and the copies stay the user's. A later start finds and tells them no more. The number of
// entries that went.
int forgetKeptSaves(const QList<KeptSave>& told);

// Why a save failed: 0 when it did not, an errno value, or one of these.
enum SaveFailure : int {
    kSaveFileReadOnly = -1,   // the file to be replaced is read-only
    kSaveFileIncomplete = -2, // what was written fails the check of a whole file
    kSaveNoFileName = -3,
    kSaveNotRecorded = -4,    // the new file is in place, but the disk failed to record its folder
    kSaveFileSwapped = -5,    // another program put something else at the temporary's name
    kSaveNameTaken = -6,      // a save as new found a file at the name, nothing was changed
    kSaveNotListed = -7,      // a save as new could not list the name it was to take, nothing was changed
    kSaveNameUnsure = -8,     // a save as new could not read back the file it took the name with: its whole new
                              // file is kept beside it, listed, and the next start puts it in place
    kSaveNameInUse = -9,      // another program opened the file a save as new took the name with to write: its
                              // whole new file is kept beside it, listed, and the next start puts it in place
};

// Whether a save's new file is in place: it succeeded, or only the disk's record of its folder
// failed (kSaveNotRecorded). Such a file is saved, and the program goes on with it; the caller
// that speaks to the user tells that the disk reported an error (lastSaveFailure() keeps it).
inline bool isSaved(int failure) { return failure == 0 || failure == kSaveNotRecorded; }

// The reason of a failure in words, as the end of a sentence ("the disk is full"), translated.
// Of kSaveNotListed, with why the last save of this thread that failed so could not list its name.
QString saveFailureText(int failure);

// The failure of the last save of this thread through the functions below, 0 when it succeeded.
// Callers that turn a failure into a status code read the reason here.
int lastSaveFailure();
void clearLastSaveFailure();

// Writes bytes as the file at path, whole or not at all. Returns 0 or the failure.
int saveFileBeside(const QString& path, const QByteArray& bytes);

// The same, with a producer writing the new file through the temporary's descriptor (it must not
// close it); it returns 0 or a failure.
using FileProducer = std::function<int(int fd)>;
int saveFileBeside(const QString& path, const FileProducer& produce);

// The same for a file that must be new: fails with kSaveNameTaken, nothing changed, where a file
// (or a link, or a folder) bears the name, also one made there while the new file was written. A
// link at the name is not followed. The new file gets the mode of any new file of the user.
int saveNewFileBeside(const QString& path, const QByteArray& bytes);

// The same for a writer that opens its output by name and does not tell its write errors (a
// printer): writeByName writes the file at the path it is given, a fresh name in the private
// working folder; isWhole checks what it wrote there. A file that fails the check is reported by
// the error a write there meets now (the disk is full) or as incomplete; a whole one is saved at
// path as above. Nothing of it is left in the private folder.
int saveFileWrittenByName(const QString& path, const std::function<void(const QString& privatePath)>& writeByName,
                          const std::function<bool(const QString& privatePath)>& isWhole);

// Whether the file at path (no link followed) holds its name for a save as new that is about to
// put its file there: an empty file, or one of exactly the form such a save takes its name with
// (its text, a token of 32 hex digits, its line end; read again where a read through FUSE goes
// amiss). One of that size whose reads all go wrong (fail, come short, or hand zero bytes) counts
// as held: only another text read whole tells it is not. Another instance that finds one waits
// for it to be replaced.
bool isNameHeldForASave(const QString& path);

// Whether bytes are the whole text of a file a save as new takes its name with (its text, a token
// of 32 hex digits, its line end), read right: such a file that no save waits for is that save's
// mark left behind.
bool isNameClaimText(const QByteArray& bytes);

// Which save of this program the file at path holds its name for, by the register of unfinished
// saves, where it is of the form such a file has (isNameHeldForASave): none (a file the register
// names for no save), one running now (here or in another instance), or one that ended without
// putting its whole new file at the name, which waits under the hidden name *waitingFile for a
// later start to put it there (or tell it kept).
enum class NameHolder { None, RunningSave, WaitingSave };
NameHolder saveHoldingName(const QString& path, QString* waitingFile = nullptr);

// Writes size bytes to fd, through short writes and interruptions. Returns 0 or errno.
int writeAllTo(int fd, const char* data, qint64 size);

} // namespace vx_platform
