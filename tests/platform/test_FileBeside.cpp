// Whole-file saves through a file made beside the one they replace: an unused name, never through
// a link, the mode of any new file of the user (0666 less the umask) for a new file and the mode,
// group and links of a file replaced; a full disk, a read-only file, a name of the longest
// length, a producer whose file comes out cut, a disk that fails to record the folder, a kill at
// any moment, and the clean-up of exactly what a killed save left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FileBeside.h"
#include "UserFolders.h"
#include "vx_full_disk.h"
#include "vx_kill_during_save.h"
#include "vx_folder_sync_fault.h"
#include "vx_rename_race.h"
#include "vx_save_keeps_file.h"
#include "vx_stopped_save.h"
#include "vx_test_env.h"
#include "vx_test_log.h"

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Sets the umask for the scope.
struct Umask
{
    mode_t previous;
    explicit Umask(mode_t mask) : previous(umask(mask)) {}
    ~Umask() { umask(previous); }
};

} // namespace

TEST(FileBeside, NewFilesTakeTheUmaskAndUnusedNames)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/beside";
    QDir().mkpath(dir);
    const QString target = dir + "/Camera.icc";
    // What the producer finds beside the target while it writes: its temporary alone.
    const auto temporaries = [&] {
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("Camera.icc");
        return names;
    };
    std::set<QString> names;
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        Umask scoped(mask);
        QFile::remove(target);
        QStringList seen;
        mode_t made = 0;
        ASSERT_EQ(vx_platform::saveFileBeside(target,
                                              [&](int fd) {
                                                  seen = temporaries();
                                                  struct stat st;
                                                  made = fstat(fd, &st) == 0 ? st.st_mode & 07777 : 0;
                                                  return vx_platform::writeAllTo(fd, "x", 1);
                                              }),
                  0);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(vx_platform::isFileBesideName(seen.first())) << seen.first().toStdString();
        names.insert(seen.first());
        EXPECT_EQ(made, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(modeOf(target), 0666 & ~mask) << std::oct << mask;
        EXPECT_TRUE(temporaries().isEmpty());
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/no/such/folder/x.icc", "x"), ENOENT);
}

// The temporaries' form is exact: ".vx-", 8 lower-case hex digits, ".tmp", nothing around it.
TEST(FileBeside, TheTemporariesNamesHaveOneExactForm)
{
    const struct
    {
        const char* name;
        bool isTemporary;
    } cases[] = {
        {".vx-0badf00d.tmp", true},   {".vx-00000000.tmp", true},    {".vx-0BADF00D.tmp", false},
        {".vx-0badf00.tmp", false},   {".vx-0badf00d0.tmp", false},  {".vx-0badf00g.tmp", false},
        {"x.vx-0badf00d.tmp", false}, {".vx-0badf00d.tmp~", false},  {".vx-0badf00d.tmp\n", false},
        {".vx-0badf00d.TMP", false},  {"_vx-0badf00d.tmp", false},   {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx_platform::isFileBesideName(QString::fromUtf8(c.name)), c.isTemporary) << c.name;
    EXPECT_FALSE(vx_platform::isFileBesideName(QString::fromUtf8(".vx-0badf00\u00e9.tmp")));
}

namespace {

QString freshFolder(const QString& name)
{
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/" + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// A writer of the PDF-like text in pieces by the file's name, as a printer is.
void writeByPath(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (int at = 0; at < bytes.size(); at += 1000)
        f.write(bytes.mid(at, 1000)); // errors unseen, as the printer's
    f.close();
}

bool endsWhole(const QString& path) { return vxReadFile(path).endsWith("%%EOF\n"); }

} // namespace

// The temporary's name does not grow with the target's: a name of the longest length saves again
// and again, and one past it is refused with its reason.
TEST(FileBeside, LongestNamesSaveEveryTime)
{
    const QString dir = freshFolder("longnames");
    for (const int length : {245, 251, 255}) {
        const QString target = dir + "/" + QString(length - 4, QLatin1Char('j')) + ".xml";
        for (int save = 0; save < 3; ++save)
            EXPECT_EQ(vx_platform::saveFileBeside(target, QByteArray::number(save)), 0) << length << " save " << save;
        EXPECT_EQ(vxReadFile(target), "2");
    }
    const QString tooLong = dir + "/" + QString(256, QLatin1Char('j'));
    EXPECT_EQ(vx_platform::saveFileBeside(tooLong, "x"), ENAMETOOLONG);
    EXPECT_EQ(vx_platform::saveFailureText(ENAMETOOLONG), "the name is too long");
    EXPECT_EQ(filesIn(dir).size(), 3);
}

// Each kind of file the program saves, by its size, on a disk that cannot hold it: the old file
// stays whole, the reason is said in words, and nothing is left beside it.
TEST(FileBeside, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    struct Case
    {
        const char* kind;
        int size;
    };
    const Case cases[] = {{"set.xml", 650}, {"job.xml", 4 * 1024}, {"camera.dcp", 7 * 1024}, {"camera.icc", 40 * 1024}};
    const QString base = QString::fromStdString(vxTestSandbox()) + "/fulldisk";
    for (const VxFullDiskKind kind : VxFullDisk::kinds(base + "/probe")) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(vxFullDiskName(kind)) + " " + c.kind);
            const QString dir = base + "/" + c.kind;
            QDir(dir).removeRecursively();
            VxFullDisk disk(kind, dir);
            ASSERT_TRUE(disk.ready());
            const QString target = dir + "/" + c.kind;
            const QByteArray old(c.size / 2, 'o'), fresh(c.size, 'n');
            ASSERT_EQ(vx_platform::saveFileBeside(target, old), 0);
            ASSERT_TRUE(disk.fill(c.size / 4));
            EXPECT_EQ(vx_platform::saveFileBeside(target, fresh), disk.error());
            EXPECT_EQ(vx_platform::lastSaveFailure(), disk.error());
            EXPECT_EQ(vxReadFile(target), old);
            EXPECT_EQ(disk.files(), QStringList{c.kind});
            // A writer by name whose own writes fail unseen: a cut file fails the check, the
            // reason is what a write meets now; a whole one meets the full disk when it is saved.
            const QByteArray pdf = "%PDF-1.4\n" + QByteArray(c.size, 'p') + "\n%%EOF\n";
            EXPECT_EQ(vx_platform::saveFileWrittenByName(
                          target, [&](const QString& path) { writeByPath(path, pdf); }, endsWhole),
                      disk.error());
            EXPECT_EQ(vxReadFile(target), old);
        }
    }
    EXPECT_EQ(vx_platform::saveFailureText(ENOSPC), "the disk is full");
    EXPECT_EQ(vx_platform::saveFailureText(EFBIG), "the file is larger than the system allows");
}

// A read-only file is not replaced, also by root, whom the system would let write it; the
// failures of a producer and of its check remove the new file.
TEST(FileBeside, RefusalsAndFailedProducersLeaveTheOldFile)
{
    const QString dir = freshFolder("refusals");
    const QString target = dir + "/report.pdf";
    ASSERT_EQ(vx_platform::saveFileBeside(target, "old"), 0);
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0444), 0);
    EXPECT_EQ(vx_platform::saveFileBeside(target, "new"), vx_platform::kSaveFileReadOnly);
    EXPECT_EQ(vx_platform::saveFailureText(vx_platform::kSaveFileReadOnly), "the file is read-only");
    EXPECT_EQ(modeOf(target), 0444u);
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0);

    EXPECT_EQ(vx_platform::saveFileBeside(target, [](int) { return EIO; }), EIO);
    EXPECT_EQ(vx_platform::saveFileWrittenByName(
                  target, [](const QString& path) { writeByPath(path, "cut"); }, [](const QString&) { return false; }),
              vx_platform::kSaveFileIncomplete);
    EXPECT_EQ(vx_platform::saveFileBeside(QString(), "x"), vx_platform::kSaveNoFileName);
    EXPECT_EQ(vx_platform::saveFileBeside(dir, "x"), EISDIR);
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/none/x", "x"), ENOENT);
    EXPECT_EQ(vxReadFile(target), "old");
    EXPECT_EQ(filesIn(dir), QStringList{"report.pdf"});
    EXPECT_EQ(vx_platform::saveFileBeside(target, "new"), 0);
    EXPECT_EQ(vx_platform::lastSaveFailure(), 0);
    EXPECT_EQ(vxReadFile(target), "new");
}

// What the user set on a file stays: its mode and group, and a link (a chain of links) stays a
// link while the file it names is replaced; a new file is made as any new file.
TEST(FileBeside, ASaveKeepsTheFilesModeGroupAndLinks)
{
    const QString dir = freshFolder("keep");
    const QString elsewhere = freshFolder("keep-elsewhere");
    int save = 0;
    const QStringList faults = vxSaveKeepsModeAndLinks(dir + "/Camera.icc", elsewhere, [&] {
        return vx_platform::saveFileBeside(dir + "/Camera.icc", QByteArray("profile ") + QByteArray::number(++save)) == 0;
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// The other links a save may meet: the read-only check looks at the file the link names, as the
// write does; a link naming no file yet makes it there; a circle of links is refused in words; a
// folder reached through a link is written in; a link another account made is not followed.
TEST(FileBeside, LinksAreFollowedToTheFileTheyName)
{
    const QString dir = freshFolder("links");
    const QString other = freshFolder("links-other");
    const auto link = [](const QString& target, const QString& at) {
        return symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    // A link to a read-only file.
    ASSERT_FALSE(vxWriteFile(other + "/locked.icc", "locked").isEmpty());
    ASSERT_EQ(chmod(QFile::encodeName(other + "/locked.icc").constData(), 0444), 0);
    ASSERT_TRUE(link(other + "/locked.icc", dir + "/locked.icc"));
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/locked.icc", "new"), vx_platform::kSaveFileReadOnly);
    EXPECT_TRUE(QFileInfo(dir + "/locked.icc").isSymLink());
    EXPECT_EQ(vxReadFile(other + "/locked.icc"), "locked");
    // A link to a file not there yet: made where the link points.
    ASSERT_TRUE(link("../links-other/fresh.icc", dir + "/fresh.icc"));
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/fresh.icc", "fresh"), 0);
    EXPECT_TRUE(QFileInfo(dir + "/fresh.icc").isSymLink());
    EXPECT_EQ(vxReadFile(other + "/fresh.icc"), "fresh");
    // A circle.
    ASSERT_TRUE(link("b.icc", dir + "/a.icc"));
    ASSERT_TRUE(link("a.icc", dir + "/b.icc"));
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/a.icc", "x"), ELOOP);
    EXPECT_EQ(vx_platform::saveFailureText(ELOOP), "the file is a link that leads round in a circle");
    EXPECT_TRUE(QFileInfo(dir + "/a.icc").isSymLink() && QFileInfo(dir + "/b.icc").isSymLink());
    // A folder reached through a link, with a relative link in it.
    ASSERT_TRUE(link(other, dir + "/folder"));
    ASSERT_FALSE(vxWriteFile(other + "/real.xml", "old").isEmpty());
    ASSERT_TRUE(link("real.xml", other + "/job.xml"));
    EXPECT_EQ(vx_platform::saveFileBeside(dir + "/folder/job.xml", "new"), 0);
    EXPECT_TRUE(QFileInfo(other + "/job.xml").isSymLink());
    EXPECT_EQ(vxReadFile(other + "/real.xml"), "new");
    // A link of another account (a shared folder) names no file of this user to write: the name
    // itself is replaced.
    if (geteuid() == 0) {
        ASSERT_FALSE(vxWriteFile(other + "/mine.icc", "mine").isEmpty());
        ASSERT_TRUE(link(other + "/mine.icc", dir + "/theirs.icc"));
        ASSERT_EQ(lchown(QFile::encodeName(dir + "/theirs.icc").constData(), 4321, 4321), 0);
        EXPECT_EQ(vx_platform::saveFileBeside(dir + "/theirs.icc", "saved"), 0);
        EXPECT_FALSE(QFileInfo(dir + "/theirs.icc").isSymLink());
        EXPECT_EQ(vxReadFile(dir + "/theirs.icc"), "saved");
        EXPECT_EQ(vxReadFile(other + "/mine.icc"), "mine");
    }
    for (const QString& folder : {dir, other})
        for (const QString& name : filesIn(folder))
            EXPECT_FALSE(name.startsWith(".vx-")) << name.toStdString();
}

// The rename is recorded on the disk by syncing the folder: when the disk reports an error
// there, the save says so, and that the new file is in place.
TEST(FileBeside, AFolderTheDiskFailsToRecordIsTold)
{
    const QString dir = freshFolder("folder-sync");
    const QString target = dir + "/Job.xml";
    ASSERT_EQ(vx_platform::saveFileBeside(target, "old"), 0);
    vxFolderSyncError = EIO;
    const int failure = vx_platform::saveFileBeside(target, "new");
    vxFolderSyncError = 0;
    EXPECT_EQ(failure, vx_platform::kSaveNotRecorded);
    EXPECT_EQ(vx_platform::lastSaveFailure(), vx_platform::kSaveNotRecorded);
    EXPECT_EQ(vxReadFile(target), "new");
    EXPECT_EQ(filesIn(dir), QStringList{"Job.xml"});
    EXPECT_EQ(vx_platform::saveFailureText(failure).toStdString(),
              "the new file is in place, but the disk reported an error while recording it, so it may be lost if "
              "the computer stops now");
    // A file system that cannot sync folders has nothing to report.
    vxFolderSyncError = EINVAL;
    EXPECT_EQ(vx_platform::saveFileBeside(target, "newer"), 0);
    vxFolderSyncError = 0;
}

namespace {

// A save held in a child, on what acts as a file system without files made without a name.
pid_t saveHeldInAChild(const QString& target, bool unnamedRefused = false)
{
    return vxSaveHeldInAChild(target, [unnamedRefused] { return !unnamedRefused || vxRefuseUnnamedFiles(); });
}

QStringList temporariesIn(const QString& dir)
{
    QStringList names;
    for (const QString& name : filesIn(dir))
        if (vx_platform::isFileBesideName(name))
            names << name;
    return names;
}

} // namespace

// The clean-up at start removes the temporary a killed save left and nothing else: not a file of
// the same form the program did not make (beside the saves, behind a linked folder, in the home
// folder), not the temporary of a save that still runs.
TEST(FileBeside, TheCleanUpRemovesOnlyWhatAKilledSaveLeft)
{
    const QString dir = freshFolder("cleanup");
    const QString behind = freshFolder("cleanup-behind");
    ASSERT_EQ(symlink(QFile::encodeName(behind).constData(), QFile::encodeName(dir + "/linked").constData()), 0);
    const QStringList planted = {dir + "/.vx-0badf00d.tmp", behind + "/.vx-12345678.tmp",
                                 QDir::homePath() + "/.vx-abcdef01.tmp"};
    for (const QString& path : planted)
        ASSERT_FALSE(vxWriteFile(path, "the user's own").isEmpty());

    const pid_t running = saveHeldInAChild(dir + "/running.xml");
    const pid_t killed = saveHeldInAChild(dir + "/linked/killed.xml");
    ASSERT_GT(running, 0);
    ASSERT_GT(killed, 0);
    const QStringList runningTemp = temporariesIn(dir).filter(QRegularExpression("^(?!\\.vx-0badf00d)"));
    const QStringList killedTemp = temporariesIn(behind).filter(QRegularExpression("^(?!\\.vx-12345678)"));
    ASSERT_EQ(runningTemp.size(), 1);
    ASSERT_EQ(killedTemp.size(), 1);
    vxKillChild(killed);

    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 1);
    EXPECT_FALSE(QFileInfo::exists(behind + "/" + killedTemp.first()));
    EXPECT_EQ(vxReadFile(dir + "/" + runningTemp.first()), "half");
    vxKillChild(running);
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 1);
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 0);
    for (const QString& path : planted)
        EXPECT_EQ(vxReadFile(path), "the user's own") << path.toStdString();
    EXPECT_EQ(filesIn(dir), QStringList{".vx-0badf00d.tmp"});
    EXPECT_EQ(filesIn(behind), QStringList{".vx-12345678.tmp"});
    EXPECT_TRUE(filesIn(vx_platform::unfinishedSavesFolder()).isEmpty());
    for (const QString& path : planted)
        QFile::remove(path);
}

namespace {

// The places a user may keep a file of the temporaries' form, each named as an entry of the
// register may name it: the folder of the jobs, the user's ICC folder, the home folder reached
// through "../" from the data folder, a folder elsewhere, and a folder behind a link.
struct UserPlace
{
    const char* what;
    QString named; // the folder as an entry names it
};

std::vector<UserPlace> userPlaces()
{
    const QString data = vx_platform::userDataFolder();
    const QString jobs = data + "/Quellmarke Jobs/Jobs vexa 5/Jobs";
    const QString icc = data + "/icc";
    for (const QString& folder : {jobs, icc})
        QDir().mkpath(folder);
    const QString linkedReal = freshFolder("user-linked-real");
    const QString links = freshFolder("user-links");
    symlink(QFile::encodeName(linkedReal).constData(), QFile::encodeName(links + "/linked").constData());
    return {{"the job folder", jobs},
            {"the ICC folder", icc},
            {"the home folder through ../", data + "/" + QDir(data).relativeFilePath(QDir::homePath())},
            {"a folder elsewhere", freshFolder("user-elsewhere")},
            {"a folder behind a link", links + "/linked"}};
}

QString temporaryName(quint32 id) { return QStringLiteral(".vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0')); }

struct stat statOf(const QString& path)
{
    struct stat st = {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What a save lists of a file beyond its device and inode, found here on its own: " b" and its
// birth time (seconds "." nanoseconds) where the file system keeps one, " h" and its file handle
// (type ":" hex) where it gives one. Empty when neither.
QByteArray proofOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray proof;
    struct statx sx;
    if (statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        proof += " b" + QByteArray::number(qint64(sx.stx_btime.tv_sec)) + '.' + QByteArray::number(sx.stx_btime.tv_nsec);
    struct
    {
        struct file_handle head;
        unsigned char bytes[MAX_HANDLE_SZ];
    } handle;
    int mountId = 0;
    for (const int kind : {0x200 /* AT_HANDLE_FID */, 0}) {
        handle.head.handle_bytes = MAX_HANDLE_SZ;
        if (name_to_handle_at(AT_FDCWD, name.constData(), &handle.head, &mountId, kind) == 0) {
            proof += " h" + QByteArray::number(handle.head.handle_type) + ':'
                     + QByteArray(reinterpret_cast<const char*>(handle.head.f_handle), int(handle.head.handle_bytes)).toHex();
            break;
        }
        if (errno != EINVAL)
            break;
    }
    return proof;
}

// Writes an entry of the register as a save would name it, with bytes of the test's.
bool forgeEntry(quint32 id, const QByteArray& bytes)
{
    const QString folder = vx_platform::unfinishedSavesFolder();
    QDir().mkpath(folder);
    if (chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return false;
    QFile entry(folder + "/" + QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')));
    return entry.open(QIODevice::WriteOnly) && entry.write(bytes) == bytes.size();
}

} // namespace

// An entry of the register names a file the clean-up removes only when its identity, device,
// inode, birth time and file handle, is there whole, reads exactly as a save writes it and is that
// of the file at the path. Entries that prove nothing name a file of the user's of the
// temporaries' form in each place a user keeps files: each is dropped and the file kept, while
// the temporaries that saves killed in the same places left go (made without a name first, or by
// name where the file system makes no file without a name). An entry as older versions wrote
// it, device and inode alone, proves nothing once an inode may have gone to another file, nor one
// with a handle and no birth time, which a remount of a disk through FUSE gives another file.
TEST(FileBeside, TheCleanUpRemovesOnlyAFileItProvesItsOwn)
{
    const QByteArray owner = "the user's own";
    const QString otherFile = freshFolder("cleanup-proof-other") + "/other";
    ASSERT_FALSE(vxWriteFile(otherFile, "other").isEmpty());
    const struct stat other = statOf(otherFile);
    const QByteArray otherProof = proofOf(otherFile);
    ASSERT_TRUE(otherProof.contains(" h")) << "this file system gives no file handles";
    // p, d, i, r: the path, the device, the inode and the rest of the file's own identity.
    using Bytes = QByteArray;
    struct Forged
    {
        const char* what;
        std::function<Bytes(const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r)> bytes;
    };
    const auto number = [](quint64 n) { return QByteArray::number(n); };
    const Forged forged[] = {
        {"a path only", [](const Bytes& p, const Bytes&, const Bytes&, const Bytes&) { return p + '\0'; }},
        {"a path cut before its end", [](const Bytes& p, const Bytes&, const Bytes&, const Bytes&) { return p; }},
        {"an identity cut in its inode",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes&) { return p + '\0' + d + ' ' + i.left(i.size() - 1); }},
        {"an identity cut in its device",
         [](const Bytes& p, const Bytes& d, const Bytes&, const Bytes&) { return p + '\0' + d.left(d.size() - 1); }},
        {"an identity cut before its end",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + r; }},
        {"an identity cut in its handle",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + r.left(r.size() - 2) + '\0'; }},
        {"a garbled inode",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + 'x' + r + '\0'; }},
        {"a garbled device",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + "0x" + d + ' ' + i + r + '\0'; }},
        {"a handle in capitals",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + r.toUpper() + '\0'; }},
        {"an identity with a sign",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + '+' + d + ' ' + i + r + '\0'; }},
        {"an identity after a space",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + ' ' + d + ' ' + i + r + '\0'; }},
        {"an identity with leading zeros",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + " 000" + i + r + '\0'; }},
        {"an identity with more after it",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + r + '\0' + '7' + '\0'; }},
        {"an identity with two spaces",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + ' ' + r + '\0'; }},
        {"the handle before the birth time",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) {
             const int h = r.indexOf(" h");
             return p + '\0' + d + ' ' + i + r.mid(h) + r.left(h) + '\0';
         }},
        {"the identity of another file",
         [&](const Bytes& p, const Bytes&, const Bytes&, const Bytes&) {
             return p + '\0' + number(quint64(other.st_dev)) + ' ' + number(quint64(other.st_ino)) + otherProof + '\0';
         }},
        {"the handle of another file",
         [&](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) {
             return p + '\0' + d + ' ' + i + r.left(r.indexOf(" h")) + otherProof.mid(otherProof.indexOf(" h")) + '\0';
         }},
        {"another birth time",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) {
             return p + '\0' + d + ' ' + i + " b1.0" + r.mid(r.indexOf(" h")) + '\0';
         }},
        {"the handle without a birth time, as a disk through FUSE gives one",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes& r) { return p + '\0' + d + ' ' + i + r.mid(r.indexOf(" h")) + '\0'; }},
        {"the device and inode alone, as older versions listed them",
         [](const Bytes& p, const Bytes& d, const Bytes& i, const Bytes&) { return p + '\0' + d + ' ' + i + '\0'; }},
    };
    const std::vector<UserPlace> places = userPlaces();
    QStringList planted;
    quint32 id = 0x5a000000;
    for (const UserPlace& place : places) {
        for (const Forged& entry : forged) {
            const QString path = place.named + "/" + temporaryName(++id);
            ASSERT_FALSE(vxWriteFile(path, owner).isEmpty()) << path.toStdString();
            const struct stat user = statOf(path);
            ASSERT_TRUE(forgeEntry(id, entry.bytes(QFile::encodeName(path), number(quint64(user.st_dev)),
                                                   number(quint64(user.st_ino)), proofOf(path))));
            planted << path + " (" + place.what + ", " + entry.what + ")";
        }
    }
    // What the forged entries differ from: the same entry whole names a file the clean-up takes
    // for a save's.
    const QString proven = places.front().named + "/" + temporaryName(++id);
    ASSERT_FALSE(vxWriteFile(proven, "a killed save's").isEmpty());
    const struct stat provenStat = statOf(proven);
    ASSERT_TRUE(forgeEntry(id, QFile::encodeName(proven) + '\0' + number(quint64(provenStat.st_dev)) + ' '
                                   + number(quint64(provenStat.st_ino)) + proofOf(proven) + '\0'));
    // The saves killed in each place, each way.
    std::vector<pid_t> killed;
    for (const UserPlace& place : places)
        for (const bool unnamedRefused : {false, true}) {
            killed.push_back(saveHeldInAChild(place.named + "/Job.xml", unnamedRefused));
            ASSERT_GT(killed.back(), 0) << place.what;
        }
    for (const pid_t child : killed)
        vxKillChild(child);

    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, int(killed.size()) + 1);
    EXPECT_FALSE(QFileInfo::exists(proven));
    for (const QString& described : planted) {
        const QString path = described.left(described.indexOf(" ("));
        EXPECT_EQ(vxReadFile(path).toStdString(), owner.toStdString()) << described.toStdString();
        QFile::remove(path);
    }
    for (const UserPlace& place : places)
        EXPECT_EQ(temporariesIn(place.named), QStringList()) << place.what;
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

// A save whose random id is that of a file of the user's beside the saved file, killed once it
// has listed its temporary and before the temporary takes the name: the next start keeps the
// user's file, in each place a user keeps files, whichever way the temporary is made. Without
// the kill, the save takes another name and saves.
TEST(FileBeside, AKillBeforeTheTemporaryTakesAUsersNameKeepsTheUsersFile)
{
    const QByteArray owner = "the user's own";
    quint32 id = 0x0badf00d;
    for (const UserPlace& place : userPlaces()) {
        for (const bool unnamedRefused : {false, true}) {
            SCOPED_TRACE(std::string(place.what) + (unnamedRefused ? ", made by name" : ", made without a name"));
            const QString users = place.named + "/" + temporaryName(++id);
            ASSERT_FALSE(vxWriteFile(users, owner).isEmpty());
            const QByteArray name = QFile::encodeName(temporaryName(id));
            const char c = vxSaveStoppedAndKilled(place.named + "/Job.xml", id, unnamedRefused, [name](int tell) {
                vxAfterPwrite = [tell, name](const char* data, size_t size) {
                    if (memmem(data, size, name.constData(), size_t(name.size())))
                        vxStopHere(tell, "l");
                };
            });
            ASSERT_NE(c, 0);
            // Made without a name, the temporary is listed before it takes the name; made by name,
            // the name is refused before anything is listed, and the save goes on under another.
            EXPECT_EQ(c, unnamedRefused ? 's' : 'l');

            EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 0);
            EXPECT_EQ(vxReadFile(users).toStdString(), owner.toStdString());
            EXPECT_EQ(temporariesIn(place.named), QStringList{temporaryName(id)});
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
            QFile::remove(users);
            QFile::remove(place.named + "/Job.xml");
        }
    }
}

// A save whose random id is that of a file of the user's beside the saved file, killed right
// after the name was refused: the file it made without a name goes with the process, its entry
// stays. The user's program then replaces its file, and the new one gets the inode the save's
// file had (ext4 hands a freed inode to the next new file at once). The next start keeps the
// user's file: a reused inode does not pass for the save's file.
TEST(FileBeside, AnInodeAKilledSaveLeftThatAUsersFileGetsKeepsTheUsersFile)
{
    // Another program of a busy machine may have the inode first: then the round is made again.
    int reusedRounds = 0;
    for (int round = 0; round < 5 && reusedRounds == 0; ++round) {
        SCOPED_TRACE(round);
        const QString dir = freshFolder("inode-reuse");
        const quint32 id = 0x1dea0001 + quint32(round);
        const QString users = dir + "/" + temporaryName(id);
        ASSERT_FALSE(vxWriteFile(users, "the user's older").isEmpty());
        const std::optional<bool> reused = vxAKilledSavesInodeToAUsersFile(dir, id, users);
        ASSERT_TRUE(reused.has_value());
        reusedRounds += *reused;
        EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 0);
        EXPECT_EQ(vxReadFile(users).toStdString(), *reused ? "the user's newer" : "the user's older");
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
    if (reusedRounds == 0)
        GTEST_SKIP() << "no file of the test's got the freed inode";
}

// On a file system through FUSE (FAT, exFAT, NTFS) the handle is the node id with generation 0,
// node ids start again at every mount while the device stays the same, and there is no birth
// time (or one of 0). A save killed there once it listed its temporary; the disk mounted again,
// and another file, the user's, at the temporary's name: it has the device, inode and handle the
// entry lists, and the next start keeps it. Without a remount the temporary stays too: nothing
// there tells it from a file a remount put at its name.
TEST(FileBeside, WhereARemountRepeatsIdentitiesTheCleanUpRemovesNothing)
{
    struct Case
    {
        const char* what;
        int identities;
        bool remounted;
    };
    const Case cases[] = {{"no birth time, remounted", 1, true},
                          {"a birth time of 0, remounted", 2, true},
                          {"no birth time, the temporary itself", 1, false}};
    quint32 id = 0xf05e0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("remounted");
        const QString temp = dir + "/" + temporaryName(++id);
        const QByteArray name = QFile::encodeName(temporaryName(id));
        vxRepeatingIdentities = c.identities;
        const auto realIdentities = qScopeGuard([] { vxRepeatingIdentities = 0; });
        // Such a file system makes no file without a name: the temporary is made by name and listed.
        const char stop = vxSaveStoppedAndKilled(dir + "/Job.xml", id, true, [name](int tell) {
            vxAfterPwrite = [tell, name](const char* data, size_t size) {
                if (memmem(data, size, name.constData(), size_t(name.size())))
                    vxStopHere(tell, "l");
            };
        });
        ASSERT_EQ(stop, 'l');
        ASSERT_TRUE(QFileInfo::exists(temp));
        const QByteArray kept = c.remounted ? "the user's own" : "";
        if (c.remounted) {
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_FALSE(vxWriteFile(temp, kept).isEmpty());
        }
        EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 0);
        EXPECT_TRUE(QFileInfo::exists(temp));
        EXPECT_EQ(vxReadFile(temp).toStdString(), kept.toStdString());
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// Where the file system has neither a rename that refuses nor second names, a save as new lists the
// name it is about to take beside its whole, flushed file, takes the name with an empty file of
// mode 0, lists that, and renames its file over that file alone. Killed on the way, it leaves the
// next start either its whole file at the name or no file there, never an empty one (an empty job,
// a file no later save may replace), and never loses its only whole copy: the start renames the
// whole file over the empty one, as the save was about to, also where the kill came between making
// that file and listing it; where nothing of the save's is at the name (the user removed the empty
// file, or the kill came before it was made) or another window's file is there, the whole file
// stays under its hidden name, told in the log. The name saves again.
TEST(FileBeside, ASaveAsNewKilledWhileItHoldsItsNameLeavesItsWholeFile)
{
    struct Case
    {
        const char* what;
        char stop; // 'c' holding the name, 'i' having listed the name, before it is taken
        std::function<void(const QString& target)> after;
        bool finished;
        QByteArray atTheName; // after the start; "-" for no file
    };
    const auto nothing = [](const QString&) {};
    const Case cases[] = {
        {"the empty file still at the name", 'c', nothing, true, "the whole new file"},
        {"killed after making the empty file, before listing it", 'i',
         [](const QString& target) {
             const int held = open(QFile::encodeName(target).constData(), O_RDONLY | O_CREAT | O_EXCL, 0);
             ASSERT_GE(held, 0);
             close(held);
         },
         true, "the whole new file"},
        {"killed before making the empty file", 'i', nothing, false, "-"},
        {"the empty file removed by the user", 'c',
         [](const QString& target) { ASSERT_TRUE(QFile::remove(target)); }, false, "-"},
        {"another window's file at the name", 'c',
         [](const QString& target) {
             ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0);
             ASSERT_FALSE(vxWriteFile(target, "another window's").isEmpty());
         },
         false, "another window's"},
    };
    Umask scoped(022);
    quint32 id = 0xc1a10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("killed-claim");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        const char stop = c.stop == 'c' ? vxSaveAsNewKilledHoldingItsName(target, id, false, "the whole new file")
                                        : vxSaveAsNewKilledListingItsName(target, id, false, "the whole new file");
        ASSERT_EQ(stop, c.stop);
        ASSERT_EQ(vxReadFile(temp), "the whole new file");
        if (c.stop == 'c') {
            ASSERT_EQ(vxReadFile(target), "");
            ASSERT_EQ(modeOf(target), 0u);
        } else {
            ASSERT_FALSE(QFileInfo::exists(target));
        }
        c.after(target);

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, c.finished ? 1 : 0);
        EXPECT_EQ(done.removed, 0);
        EXPECT_EQ(done.kept, c.finished ? QStringList() : QStringList{temp});
        if (c.atTheName == "-") {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            EXPECT_EQ(vxReadFile(target).toStdString(), c.atTheName.toStdString());
            EXPECT_EQ(modeOf(target), 0644u);
        }
        // The only whole copy stays where it is not at the name.
        EXPECT_EQ(filesIn(dir), c.finished ? QStringList{"Copy.xml"}
                                           : (QFileInfo::exists(target) ? QStringList{temporaryName(id), "Copy.xml"}
                                                                        : QStringList{temporaryName(id)}));
        if (!c.finished) {
            EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        }
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
        EXPECT_EQ(vx_platform::saveFileBeside(target, "saved again"), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "saved again");
    }
}

// The same kills on a disk through FUSE (FAT, exFAT, NTFS: no rename that refuses, no second
// names, no birth time, node ids numbered anew at every mount), where nothing proves a file the
// save's: the whole file of the listed size at the temporary's name is renamed over an empty file
// at the name that is still as such a file is made there (empty, one name, the mode the disk gives
// it), also after a remount renumbered both and where the kill came before that file was listed.
// An empty file written into, given a mode or a second name since is someone's and stays, and the
// whole file stays under its hidden name. An entry of the version before, which listed the empty
// file alone, has the empty file removed and the temporary kept, as that version did.
TEST(FileBeside, OnADiskWithoutProofAKilledSaveAsNewIsFinishedOverTheEmptyFileAsMade)
{
    using Bytes = QByteArray;
    enum Outcome { kFinished, kEmptyFileGoes, kStays };
    struct Case
    {
        const char* what;
        char stop;
        // What happened after the kill, to the file at the name and to the save's entry.
        std::function<void(const QString& target, QList<Bytes>* entry)> after;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the empty file still as made", 'c', [](const QString&, QList<Bytes>*) {}, kFinished},
        {"a disk that gave it the mount's mode", 'c',
         [](const QString& target, QList<Bytes>* entry) {
             ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0755), 0);
             ASSERT_EQ(entry->size(), 6);
             (*entry)[5] = Bytes::number(0755);
         },
         kFinished},
        {"remounted, every node numbered anew", 'c', [](const QString&, QList<Bytes>*) { ++vxMountNumber; }, kFinished},
        {"killed after making the empty file, before listing it, and remounted", 'i',
         [](const QString& target, QList<Bytes>*) {
             const int held = open(QFile::encodeName(target).constData(), O_RDONLY | O_CREAT | O_EXCL, 0);
             ASSERT_GE(held, 0);
             close(held);
             ++vxMountNumber;
         },
         kFinished},
        {"an entry of the version before, which listed the empty file alone without a mode", 'c',
         [](const QString&, QList<Bytes>* entry) {
             ASSERT_EQ(entry->size(), 6);
             *entry = {entry->at(0), entry->at(1), entry->at(2), entry->at(4)};
         },
         kEmptyFileGoes},
        // (on a disk that keeps no modes, as such a disk is: a file of mode 0 is written into by
        // root alone)
        {"written into after a remount", 'c',
         [](const QString& target, QList<Bytes>* entry) {
             ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0755), 0);
             ASSERT_EQ(entry->size(), 6);
             (*entry)[5] = Bytes::number(0755);
             ASSERT_FALSE(vxWriteFile(target, "the user's own").isEmpty());
             ++vxMountNumber;
         },
         kStays},
        {"given a mode on a disk that keeps modes", 'c',
         [](const QString& target, QList<Bytes>*) { ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0); },
         kStays},
        {"given a second name", 'c',
         [](const QString& target, QList<Bytes>*) {
             ASSERT_EQ(linkat(AT_FDCWD, QFile::encodeName(target).constData(), AT_FDCWD,
                              QFile::encodeName(target + ".second").constData(), 0),
                       0);
         },
         kStays},
    };
    quint32 id = 0xc1a1f000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("killed-claim-fuse");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        const VxDiskWithoutProof fuse;
        const char stop = c.stop == 'c' ? vxSaveAsNewKilledHoldingItsName(target, id, true, "the whole new file")
                                        : vxSaveAsNewKilledListingItsName(target, id, true, "the whole new file");
        ASSERT_EQ(stop, c.stop);
        ASSERT_EQ(vxReadFile(temp), "the whole new file");
        const QString entryPath = vx_platform::unfinishedSavesFolder() + "/" + temporaryName(id).mid(4, 8);
        QList<Bytes> entry = vxReadFile(entryPath).split('\0');
        ASSERT_EQ(entry.takeLast(), "");
        c.after(target, &entry);
        ASSERT_FALSE(vxWriteFile(entryPath, entry.join('\0') + '\0').isEmpty());
        const Bytes atTheName = vxReadFile(target);

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, c.outcome == kFinished ? 1 : 0);
        EXPECT_EQ(done.emptied, c.outcome == kEmptyFileGoes ? 1 : 0);
        EXPECT_EQ(done.removed, 0);
        EXPECT_EQ(done.kept, c.outcome == kFinished ? QStringList() : QStringList{temp});
        EXPECT_EQ(QFileInfo::exists(target), c.outcome != kEmptyFileGoes);
        EXPECT_EQ(QFileInfo::exists(temp), c.outcome != kFinished);
        if (c.outcome == kFinished) {
            EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        } else {
            EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        }
        if (c.outcome == kStays) {
            EXPECT_EQ(vxReadFile(target).toStdString(), atTheName.toStdString());
        }
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
        if (c.outcome == kEmptyFileGoes) {
            vxNoReplaceRefusal = EINVAL;
            vxLinkRefusal = EPERM;
            EXPECT_EQ(vx_platform::saveNewFileBeside(target, "saved anew"), 0);
            EXPECT_EQ(vxReadFile(target).toStdString(), "saved anew");
        }
    }
}

// On a disk without birth times whose handles are its own (ext2, ext3), a save as new killed while
// its empty file holds the name; the user then removes that file and makes an empty file of mode
// 0 of their own at the name, which gets the freed inode: its handle differs from the one listed,
// and the start keeps it and the killed save's whole file. Without the user's file, the start
// finishes the save.
TEST(FileBeside, WithoutBirthTimesTheHandleTellsAUsersEmptyFileFromTheOneASaveHeldItsNameWith)
{
    quint32 id = 0xc1a1e000;
    for (const bool usersFile : {true, false}) {
        SCOPED_TRACE(usersFile ? "the user's empty file at the name" : "the save's empty file at the name");
        const QString dir = freshFolder("killed-claim-no-birth");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        const VxDiskWithoutProof ext3(3);
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, "the whole new file"), 'c');
        struct statx held;
        ASSERT_EQ(statx(AT_FDCWD, QFile::encodeName(target).constData(), 0, STATX_INO, &held), 0);
        if (usersFile) {
            ASSERT_TRUE(QFile::remove(target));
            const int users = open(QFile::encodeName(target).constData(), O_RDONLY | O_CREAT | O_EXCL, 0);
            ASSERT_GE(users, 0);
            close(users);
            struct statx now;
            ASSERT_EQ(statx(AT_FDCWD, QFile::encodeName(target).constData(), 0, STATX_INO, &now), 0);
            ASSERT_EQ(now.stx_ino, held.stx_ino);
        }

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, usersFile ? 0 : 1);
        EXPECT_EQ(done.emptied, 0);
        EXPECT_EQ(done.removed, 0);
        EXPECT_TRUE(QFileInfo::exists(target));
        EXPECT_EQ(vxReadFile(usersFile ? temp : target).toStdString(), "the whole new file");
        EXPECT_EQ(QFileInfo::exists(temp), usersFile);
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A temporary the start cannot prove its save's (no birth time, a disk through FUSE) stays, and
// is named in the log as a warning, which the user sees without asking for debug lines: a save
// killed while it wrote, and one of a file saved as new killed holding its name whose empty file
// the user removed.
TEST(FileBeside, ATemporaryTheStartCannotProveItsOwnIsNamedInTheLogAsAWarning)
{
    const QString dir = freshFolder("unproven-kept");
    const VxDiskWithoutProof fuse;
    const pid_t killed = saveHeldInAChild(dir + "/Job.xml", true);
    ASSERT_GT(killed, 0);
    vxKillChild(killed);
    const quint32 id = 0xc1a1d001;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(dir + "/Copy.xml", id, true, "the whole new file"), 'c');
    ASSERT_TRUE(QFile::remove(dir + "/Copy.xml"));
    const QStringList temps = temporariesIn(dir);
    ASSERT_EQ(temps.size(), 2);

    vx_LogCapture log(QStringLiteral("vx.*.debug=false\nvx.*.info=false"));
    const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(temporariesIn(dir), temps);
    EXPECT_EQ(done.kept.size(), 2);
    for (const QString& name : temps) {
        EXPECT_TRUE(done.kept.contains(dir + "/" + name)) << name.toStdString();
        EXPECT_TRUE(log.has("kept <" + dir + "/" + name + ">")) << log.text().toStdString();
    }
    EXPECT_TRUE(log.has("kept <" + dir + "/" + temporaryName(id) + ">: it holds the whole new file of a save of <" + dir
                        + "/Copy.xml>"))
        << log.text().toStdString();
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

namespace {

// The bytes save number save of round round writes as new: each file its own, a few pages long.
QByteArray newFileOf(int round, int save)
{
    return "round " + QByteArray::number(round) + ", save " + QByteArray::number(save) + ": " + QByteArray(8192, 'x');
}

QString newNameOf(int round, int save) { return QStringLiteral("r%1 s%2.xml").arg(round).arg(save); }

// Waits (two seconds at most) until a file whose name is not of the temporaries' form is made in
// the watched folder: the empty file a save as new takes its name with.
void waitForAHeldName(const VxFolderWatch& watch)
{
    alignas(inotify_event) char events[4096];
    while (read(watch.fd, events, sizeof events) > 0) {
    }
    for (int waited = 0; waited < 2000;) {
        pollfd p{watch.fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) {
            waited += 10;
            continue;
        }
        const ssize_t n = read(watch.fd, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && !vx_platform::isFileBesideName(QFile::decodeName(e->name)))
                return;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

// The temporaries the entries of the register list, and the names they say saves as new were
// about to take with their files whole.
void listedInTheRegister(QStringList* temporaries, QStringList* names)
{
    const QString folder = vx_platform::unfinishedSavesFolder();
    for (const QString& entry : filesIn(folder)) {
        const QList<QByteArray> fields = vxReadFile(folder + "/" + entry).split('\0');
        if (fields.size() >= 2)
            *temporaries << QFile::decodeName(fields.at(0));
        if (fields.size() >= 4 && fields.at(3).startsWith('w'))
            *names << QFileInfo(QFile::decodeName(fields.at(2))).fileName();
    }
}

} // namespace

// Saves as new, one after another, on a disk without a rename that refuses and without second
// names, killed at random moments in a child process, a round at a time: a third of the kills at
// any moment, a third soon after, and a third right after, an empty file takes a name. After the
// next start's clean-up no name holds an empty file, each holds its whole new file or is free,
// the whole file of each save that had listed its name (its file whole) is at that name or kept
// under its hidden name, nothing the start keeps is unnamed in its answer, and a file of the
// user's beside, empty or not, stays. So on ext4 with those features switched off, and on a disk
// through FUSE (no birth time, node ids), also when it is mounted again before the start.
TEST(FileBeside, ASaveAsNewKilledAtAnyMomentLeavesItsWholeFileOrNoneAndLosesNothing)
{
    struct Disk
    {
        const char* what;
        int identities;
        bool unnamedRefused, remounted;
        int rounds;
    };
    const Disk disks[] = {
        {"a disk without a rename that refuses and without second names", 0, false, false, 400},
        {"a disk through FUSE", 1, true, false, 200},
        {"a disk through FUSE, mounted again before the start", 1, true, true, 200},
    };
    // The kept files of killed saves are told in the log: here they are many.
    vx_LogCapture quiet(QStringLiteral("vx.*.debug=false"));
    for (const Disk& disk : disks) {
        SCOPED_TRACE(disk.what);
        const QString dir = freshFolder("killed-saves-as-new");
        const QString users = dir + "/the user's.xml", usersEmpty = dir + "/the user's empty.xml";
        ASSERT_FALSE(vxWriteFile(users, "the user's own").isEmpty());
        ASSERT_FALSE(vxWriteFile(usersEmpty, "").isEmpty());
        const VxDiskWithoutProof identities(disk.identities);
        VxFolderWatch watch(dir);
        ASSERT_GE(watch.fd, 0);
        QStringList faults;
        int held = 0, listedWhole = 0, keptWhole = 0;
        for (int round = 0; round < disk.rounds; ++round) {
            int started[2];
            ASSERT_EQ(pipe(started), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(started[0]);
                if (disk.unnamedRefused && !vxRefuseUnnamedFiles())
                    _exit(4);
                vxNoReplaceRefusal = EINVAL;
                vxLinkRefusal = EPERM;
                (void)!write(started[1], "s", 1);
                close(started[1]);
                for (int save = 0;; ++save)
                    vx_platform::saveNewFileBeside(dir + "/" + newNameOf(round, save), newFileOf(round, save));
            }
            ASSERT_GT(child, 0);
            close(started[1]);
            char c = 0;
            const bool began = read(started[0], &c, 1) == 1;
            close(started[0]);
            ASSERT_TRUE(began) << "the child did not start its saves";
            if (round % 3 == 0) {
                usleep(useconds_t(QRandomGenerator::global()->bounded(3000)));
            } else {
                waitForAHeldName(watch);
                if (round % 3 == 1)
                    usleep(useconds_t(QRandomGenerator::global()->bounded(200)));
            }
            vxKillChild(child);

            QStringList listedTemporaries, listed;
            listedInTheRegister(&listedTemporaries, &listed);
            listedWhole += listed.size();
            bool anEmptyFile = false;
            for (const QString& name : filesIn(dir))
                if (!vx_platform::isFileBesideName(name) && QFileInfo(dir + "/" + name).size() == 0 && dir + "/" + name != usersEmpty)
                    anEmptyFile = true;
            held += anEmptyFile;
            if (disk.remounted)
                ++vxMountNumber;
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();

            // Each name holds its whole file or nothing.
            QStringList temporaries;
            for (const QString& name : filesIn(dir)) {
                const QString path = dir + "/" + name;
                if (vx_platform::isFileBesideName(name)) {
                    temporaries << path;
                    continue;
                }
                if (path == users || path == usersEmpty)
                    continue;
                const QRegularExpressionMatch m = QRegularExpression("^r(\\d+) s(\\d+)\\.xml$").match(name);
                if (!m.hasMatch() || vxReadFile(path) != newFileOf(m.captured(1).toInt(), m.captured(2).toInt()))
                    faults << QStringLiteral("round %1 left %2 of %3 bytes at a name").arg(round).arg(name).arg(QFileInfo(path).size());
            }
            // The whole file of a save that had listed its name is at the name or kept.
            for (const QString& name : listed) {
                if (QFileInfo::exists(dir + "/" + name))
                    continue;
                const QRegularExpressionMatch m = QRegularExpression("^r(\\d+) s(\\d+)\\.xml$").match(name);
                bool kept = false;
                for (const QString& temp : temporaries)
                    kept = kept || (done.kept.contains(temp) && vxReadFile(temp) == newFileOf(m.captured(1).toInt(), m.captured(2).toInt()));
                keptWhole += kept;
                if (!kept)
                    faults << QStringLiteral("round %1 lost the whole file of %2").arg(round).arg(name);
            }
            // What is left beside and was listed is kept and told (a kill between making a
            // temporary by its name and listing it leaves it unlisted), and on a disk that proves,
            // only a whole file.
            for (const QString& temp : temporaries) {
                if (listedTemporaries.contains(temp) && !done.kept.contains(temp))
                    faults << QStringLiteral("round %1 left %2 untold").arg(round).arg(QFileInfo(temp).fileName());
                if (disk.identities == 0 && !vxReadFile(temp).startsWith("round "))
                    faults << QStringLiteral("round %1 kept %2, no whole file").arg(round).arg(QFileInfo(temp).fileName());
            }
            if (!filesIn(vx_platform::unfinishedSavesFolder()).isEmpty())
                faults << QStringLiteral("round %1 left entries").arg(round);
            // The next round in a folder of only the user's files.
            for (const QString& name : filesIn(dir))
                if (dir + "/" + name != users && dir + "/" + name != usersEmpty)
                    QFile::remove(dir + "/" + name);
        }
        std::printf("%s: %d of %d rounds killed while an empty file held a name, %d saves killed with their names "
                    "listed, of which %d kept their whole file aside\n",
                    disk.what, held, disk.rounds, listedWhole, keptWhole);
        EXPECT_GT(held, 0) << "no kill fell while an empty file held a name";
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
        EXPECT_EQ(vxReadFile(users).toStdString(), "the user's own");
        EXPECT_TRUE(QFileInfo::exists(usersEmpty));
    }
}

// A save under a name that must be new puts its file in place only where none is: a file made at
// the name after the look and before the rename (by another window) is kept as it was and the
// save fails, nothing of it left; so also where the file system cannot refuse in a rename (a link
// is made instead) and where it has no second names either (an empty file takes the name first).
TEST(FileBeside, ASaveAsNewKeepsAFileMadeAtItsNameMeanwhile)
{
    struct Case
    {
        const char* what;
        int renameRefusal, linkRefusal;
    };
    const Case cases[] = {{"a rename that refuses", 0, 0},
                          {"a link, the rename's flag unknown", EINVAL, 0},
                          {"a link, renameat2 missing", ENOSYS, 0},
                          {"a link, the flag not supported", EOPNOTSUPP, 0},
                          {"an empty file taking the name, no second names", EINVAL, EPERM}};
    Umask scoped(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("as-new");
        const QString target = dir + "/Copy.xml";
        vxNoReplaceRefusal = c.renameRefusal;
        vxLinkRefusal = c.linkRefusal;
        // A free name: saved, as any new file.
        EXPECT_EQ(vx_platform::saveNewFileBeside(target, "mine"), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "mine");
        EXPECT_EQ(modeOf(target), 0644u);
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        // A name taken before the save: nothing written.
        EXPECT_EQ(vx_platform::saveNewFileBeside(target, "again"), vx_platform::kSaveNameTaken);
        EXPECT_EQ(vxReadFile(target).toStdString(), "mine");
        ASSERT_EQ(symlink("nowhere", QFile::encodeName(dir + "/Link.xml").constData()), 0);
        EXPECT_EQ(vx_platform::saveNewFileBeside(dir + "/Link.xml", "again"), vx_platform::kSaveNameTaken);
        EXPECT_TRUE(QFileInfo(dir + "/Link.xml").isSymLink());
        // A name taken while the save writes.
        QFile::remove(target);
        vxBeforeRename = [&](const char* to) {
            if (QFile::decodeName(to) == target)
                vxWriteFile(target, "another window's");
        };
        const int failure = vx_platform::saveNewFileBeside(target, "mine");
        vxBeforeRename = nullptr;
        EXPECT_EQ(failure, vx_platform::kSaveNameTaken);
        EXPECT_EQ(vx_platform::lastSaveFailure(), vx_platform::kSaveNameTaken);
        EXPECT_EQ(vxReadFile(target).toStdString(), "another window's");
        EXPECT_EQ(filesIn(dir), (QStringList{"Copy.xml", "Link.xml"}));
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        // A save over a file goes over what is there.
        EXPECT_EQ(vx_platform::saveFileBeside(target, "mine"), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "mine");
    }
    EXPECT_EQ(vx_platform::saveFailureText(vx_platform::kSaveNameTaken), "a file of that name is there");
}

// Two start-ups' clean-ups, each in a process of its own and over and over, beside a loop of
// 10,000 saves: none of the saves fails, and what is left is the last file alone.
TEST(FileBeside, CleanUpsBesideSavesMakeNoSaveFail)
{
    // On a disk in memory (it is never filled): an ordinary disk's syncs would make the loop last
    // half a minute. One mounted where the test may, else the shared memory folder where there
    // is one.
    QString dir = freshFolder("cleanups-beside-saves");
    VxFullDisk inMemory(VxFullDiskKind::Mount, dir, 64 * 1024 * 1024);
    QTemporaryDir shared(QStringLiteral("/dev/shm/vexa5-test-XXXXXX"));
    if (!inMemory.ready() && shared.isValid())
        dir = shared.path();
    std::vector<pid_t> cleanUps;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        if (child == 0)
            for (;;)
                vx_platform::cleanUpUnfinishedSaves();
        ASSERT_GT(child, 0);
        cleanUps.push_back(child);
    }
    // Four threads of saves, each on a file of its own, so that the disk's syncs overlap.
    constexpr int kThreads = 4, kSaves = 10000 / kThreads;
    std::atomic<int> failed{0};
    std::vector<std::thread> savers;
    QStringList names;
    for (int t = 0; t < kThreads; ++t) {
        names << QStringLiteral("Job %1.xml").arg(t);
        savers.emplace_back([&, t] {
            const QString target = dir + QStringLiteral("/Job %1.xml").arg(t);
            for (int i = 0; i < kSaves; ++i)
                if (vx_platform::saveFileBeside(target, QByteArray::number(i)) != 0)
                    ++failed;
        });
    }
    for (std::thread& saver : savers)
        saver.join();
    for (const pid_t child : cleanUps)
        vxKillChild(child);
    vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(filesIn(dir), names);
    for (const QString& name : names)
        EXPECT_EQ(vxReadFile(dir + "/" + name), QByteArray::number(kSaves - 1));
    EXPECT_TRUE(filesIn(vx_platform::unfinishedSavesFolder()).isEmpty());
}
// Killed at a random moment, 30 times for each kind of save (written whole from memory, as jobs,
// sets, the sample job and profiles are, or by a producer in pieces, as the report is): the file
// is the old or the new one, and after the next start's clean-up nothing else is left.
TEST(FileBeside, AKillAtAnyMomentLeavesAWholeFile)
{
    struct Case
    {
        const char* name;
        int size;
        bool byProducer;
    };
    const Case cases[] = {{"Studio.xml", 650, false},  {"Job.xml", 4 * 1024, false},  {"Sample.xml", 3 * 1024, false},
                          {"Camera.dcp", 7 * 1024, false}, {"Camera.icc", 100 * 1024, false}, {"Report.pdf", 67 * 1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = freshFolder(QStringLiteral("kill-%1").arg(c.name));
        const QString target = dir + "/" + c.name;
        const QVector<QByteArray> versions = {"%PDF-1.4\n" + QByteArray(c.size, 'o') + "\n%%EOF\n",
                                              "%PDF-1.4\n" + QByteArray(c.size + 333, 'n') + "\n%%EOF\n"};
        const QStringList faults = vxKillDuringSaves(target, versions, [&](int version) {
            const int failure = c.byProducer ? vx_platform::saveFileWrittenByName(
                                                   target, [&](const QString& path) { writeByPath(path, versions[version]); },
                                                   endsWhole)
                                             : vx_platform::saveFileBeside(target, versions[version]);
            if (failure != 0)
                _exit(3);
        });
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}

// On a file system that keeps no modes or owners of its own (FAT answers fchmod and fchown with
// ENOSYS through FUSE, EPERM in the kernel; others with EOPNOTSUPP) a file saved over is saved
// again and again, by each kind of writer. Any other error of theirs still fails the save and
// keeps the old file.
TEST(FileBeside, SavesOverAFileWhereTheDiskKeepsNoModesSucceed)
{
    const QString dir = freshFolder("no-modes");
    const QString target = dir + "/Job.xml";
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(3000, 'p') + "\n%%EOF\n";
    for (const int refusal : {ENOSYS, EPERM, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        QFile::remove(target);
        vxModeRefusal = refusal;
        EXPECT_EQ(vx_platform::saveFileBeside(target, "first"), 0);
        EXPECT_EQ(vx_platform::saveFileBeside(target, "second"), 0);
        EXPECT_EQ(vxReadFile(target), "second");
        // Of another group (as root), so that the group is given too.
        if (geteuid() == 0) {
            EXPECT_EQ(chown(QFile::encodeName(target).constData(), uid_t(-1), gid_t(4242)), 0);
        }
        EXPECT_EQ(vx_platform::saveFileWrittenByName(
                      target, [&](const QString& path) { writeByPath(path, pdf); }, endsWhole),
                  0);
        vxModeRefusal = 0;
        EXPECT_EQ(vxReadFile(target), pdf);
        EXPECT_EQ(filesIn(dir), QStringList{"Job.xml"});
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
    vxModeRefusal = EIO;
    EXPECT_EQ(vx_platform::saveFileBeside(target, "third"), EIO);
    vxModeRefusal = 0;
    EXPECT_EQ(vxReadFile(target), pdf);
    EXPECT_EQ(filesIn(dir), QStringList{"Job.xml"});
}

// Two saves of one new name at once, where the file system can neither refuse in a rename nor
// make a second name: one puts its file in place, the other is told the name is taken. First
// with the second save made in the very moment the first is about to put its file in place, then
// from two threads at once, round after round.
TEST(FileBeside, TwoSavesAsNewOfOneNameNeverBothSucceed)
{
    const QString dir = freshFolder("as-new-twice");
    const QString target = dir + "/Copy.xml";
    vxNoReplaceRefusal = EINVAL;
    vxLinkRefusal = EPERM;
    int second = -1, renames = 0;
    vxBeforeRename = [&](const char* to) {
        // The first rename to the name is the one that cannot refuse; the second puts the file in place.
        if (QFile::decodeName(to) == target && ++renames == 2)
            second = vx_platform::saveNewFileBeside(target, "the other window's");
    };
    const int first = vx_platform::saveNewFileBeside(target, "this window's");
    vxBeforeRename = nullptr;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, vx_platform::kSaveNameTaken);
    EXPECT_EQ(vxReadFile(target).toStdString(), "this window's");
    EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});

    constexpr int kRounds = 60;
    int both = 0, neither = 0;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(target);
        std::atomic<int> ready{0};
        int results[2] = {-1, -1};
        std::vector<std::thread> savers;
        for (int t = 0; t < 2; ++t)
            savers.emplace_back([&, t] {
                ++ready;
                while (ready.load() < 2) {
                }
                results[t] = vx_platform::saveNewFileBeside(target, t == 0 ? "a" : "b");
            });
        for (std::thread& saver : savers)
            saver.join();
        both += results[0] == 0 && results[1] == 0;
        neither += results[0] != 0 && results[1] != 0;
        const QByteArray bytes = vxReadFile(target);
        EXPECT_TRUE(bytes == (results[0] == 0 ? "a" : "b")) << "round " << round << ": " << bytes.toStdString();
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"}) << "round " << round;
    }
    vxNoReplaceRefusal = 0;
    vxLinkRefusal = 0;
    std::printf("both saves were told success in %d of %d rounds, neither in %d\n", both, kRounds, neither);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(neither, 0);
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

// Where the file system cannot refuse in a rename, the new file takes its name as a second one
// and the temporary's name goes; where that name cannot be removed, the save is a save and the
// name stays listed, so that the next start removes it, and the saved file keeps its bytes.
TEST(FileBeside, ATemporaryNameTheLinkLeftGoesAtTheNextStart)
{
    const QString dir = freshFolder("link-left");
    const QString target = dir + "/Copy.xml";
    vxNoReplaceRefusal = EINVAL;
    vxTemporaryUnlinkRefusal = EIO;
    const int failure = vx_platform::saveNewFileBeside(target, "mine");
    vxTemporaryUnlinkRefusal = 0;
    vxNoReplaceRefusal = 0;
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(temporariesIn(dir).size(), 1);
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);

    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 1);
    EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
    EXPECT_EQ(vxReadFile(target).toStdString(), "mine");
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

// A failed save whose temporary cannot be removed (the disk answers EIO) says so in the log with
// the disk's reason, and leaves the temporary listed, so that the next start removes it; the old
// file stays as it was.
TEST(FileBeside, ATemporaryAFailedSaveCouldNotRemoveIsToldAndGoesAtTheNextStart)
{
    const QString dir = freshFolder("failed-unlink");
    const QString target = dir + "/Job.xml";
    ASSERT_EQ(vx_platform::saveFileBeside(target, "old"), 0);
    vxTemporaryUnlinkRefusal = EIO;
    const int failure = vx_platform::saveFileBeside(target, [](int) { return ENOSPC; });
    vxTemporaryUnlinkRefusal = 0;
    EXPECT_EQ(failure, ENOSPC);
    EXPECT_EQ(temporariesIn(dir).size(), 1);
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);

    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 1);
    EXPECT_EQ(filesIn(dir), QStringList{"Job.xml"});
    EXPECT_EQ(vxReadFile(target).toStdString(), "old");
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

// A temporary's name the disk refuses to remove (EIO) is told in the log with that reason, also
// where the log's first use in the process, which may change errno, comes right after the
// refusal: each case in a fresh start of this test program (the "threadsafe" death-test style
// executes it anew), whose log goes to its error output.
TEST(FileBeside, ATemporaryTheDiskRefusesToRemoveIsLoggedWithTheDisksReason)
{
    struct Case
    {
        const char* what;
        bool asNew;
        const char* logged;
    };
    const Case cases[] = {{"the name a save as new left beside its file", true, "cannot remove the name <[^>]*> of a saved file"},
                          {"the temporary of a failed save", false, "cannot remove the temporary <[^>]*> of a failed save"}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder(c.asNew ? "unlink-eio-new" : "unlink-eio-failed");
        const std::string expected = std::string(c.logged) + ": " + std::strerror(EIO);
        EXPECT_EXIT(
            {
                vxNoReplaceRefusal = c.asNew ? EINVAL : 0;
                vxTemporaryUnlinkRefusal = EIO;
                const int failure = c.asNew ? vx_platform::saveNewFileBeside(dir + "/Copy.xml", "mine")
                                            : vx_platform::saveFileBeside(dir + "/Job.xml", [](int) { return ENOSPC; });
                std::exit(failure == (c.asNew ? 0 : ENOSPC) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), expected);
    }
}
