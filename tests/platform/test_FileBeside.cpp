// Whole-file saves through a file made beside the one they replace: an unused name, never through
// a link, the mode of any new file of the user (0666 less the umask) for a new file and the mode,
// group and links of a file replaced; a full disk, a read-only file, a name of the longest
// length, a producer whose file comes out cut, a disk that fails to record the folder, a kill at
// any moment, and the clean-up of exactly what a killed save left.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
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
#include "vx_env_value.h"
#include "vx_test_env.h"
#include "vx_test_log.h"
#include "vx_wait.h"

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

// Each test starts from a register of unfinished saves of its own, and from no copy a start handed
// over: what an earlier test left there is nothing of its.
class FreshRegisterForEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QDir(vx_platform::unfinishedSavesFolder()).removeRecursively();
        QDir(vx_platform::handedOverCopiesFolder()).removeRecursively();
    }
};

const bool freshRegisters = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRegisterForEachTest);
    return true;
}();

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

// The files in dir.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// The files and folders in dir.
QStringList everythingIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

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
    EXPECT_TRUE(everythingIn(vx_platform::unfinishedSavesFolder()).isEmpty());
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

    const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(done.removed, int(killed.size()) + 1);
    EXPECT_FALSE(QFileInfo::exists(proven));
    // A file an entry that proves nothing names may hold a killed save's data: it is named at
    // every start while it is there, its entry kept.
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), done.kept.size());
    for (const QString& described : planted) {
        const QString path = described.left(described.indexOf(" ("));
        EXPECT_EQ(vxReadFile(path).toStdString(), owner.toStdString()) << described.toStdString();
        QFile::remove(path);
    }
    for (const UserPlace& place : places)
        EXPECT_EQ(temporariesIn(place.named), QStringList()) << place.what;
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().kept, QStringList());
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
            // Made without a name, the temporary is listed before it takes the name; made by name,
            // its name is listed before it is made, which the user's file refuses.
            EXPECT_EQ(c, 'l');

            EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().removed, 0);
            EXPECT_EQ(vxReadFile(users).toStdString(), owner.toStdString());
            EXPECT_EQ(temporariesIn(place.named), QStringList{temporaryName(id)});
            EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
    if (reusedRounds == 0)
        GTEST_SKIP() << "no file of the test's got the freed inode";
}

// On a file system through FUSE (FAT, exFAT, NTFS) the handle is the node id with generation 0,
// node ids start again at every mount while the device stays the same, and there is no birth
// time (or one of 0). A save killed there once it listed its temporary; the disk mounted again,
// and another file, the user's, at the temporary's name: it has the device, inode and handle the
// entry lists, and the next start keeps it. (Without a remount, the temporary itself holds
// nothing: AnEmptyTemporaryTheStartCannotProveItsOwnGoesUntold.)
TEST(FileBeside, WhereARemountRepeatsIdentitiesTheCleanUpRemovesNothing)
{
    struct Case
    {
        const char* what;
        int identities;
    };
    const Case cases[] = {{"no birth time", 1}, {"a birth time of 0", 2}};
    quint32 id = 0xf05e0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("remounted");
        const QString temp = dir + "/" + temporaryName(++id);
        const QByteArray name = QFile::encodeName(temporaryName(id));
        vxRepeatingIdentities = c.identities;
        const auto realIdentities = qScopeGuard([] { vxRepeatingIdentities = 0; });
        // Such a file system makes no file without a name: the temporary is made by name and listed.
        // (its name is listed before it is made: the stop is at the listing of its identity)
        const char stop = vxSaveStoppedAndKilled(dir + "/Job.xml", id, true, [name](int tell) {
            vxAfterPwrite = [tell, name](const char* data, size_t size) {
                if (memmem(data, size, name.constData(), size_t(name.size())) && !memmem(data, size, "\0p ", 3))
                    vxStopHere(tell, "l");
            };
        });
        ASSERT_EQ(stop, 'l');
        ASSERT_TRUE(QFileInfo::exists(temp));
        const QByteArray kept = "the user's own";
        ASSERT_TRUE(QFile::remove(temp));
        ASSERT_FALSE(vxWriteFile(temp, kept).isEmpty());
        // Kept, and its entry with it, so that every start names it while it is there.
        for (int start = 0; start < 2; ++start) {
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
            EXPECT_EQ(done.removed, 0);
            EXPECT_EQ(done.kept, QStringList{temp});
            EXPECT_EQ(vxReadFile(temp).toStdString(), kept.toStdString());
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        }
        ASSERT_TRUE(QFile::remove(temp));
        EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().kept, QStringList());
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

namespace {

// The entry of the register of the temporary of id, and writing it back (its fields, each ended by
// a zero byte).
QString entryPathOf(quint32 id) { return vx_platform::unfinishedSavesFolder() + "/" + temporaryName(id).mid(4, 8); }

QList<QByteArray> entryOf(quint32 id)
{
    QList<QByteArray> fields = vxReadFile(entryPathOf(id)).split('\0');
    fields.removeLast();
    return fields;
}

bool writeEntry(quint32 id, const QList<QByteArray>& fields) { return !vxWriteFile(entryPathOf(id), fields.join('\0') + '\0').isEmpty(); }

// The identity of the file at path as a save lists it.
QByteArray identityTextOf(const QString& path)
{
    const struct stat st = statOf(path);
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + proofOf(path);
}

// Makes an empty file of mode 0 at path, as a user may, or an earlier version took a name with.
void makeEmptyFile(const QString& path)
{
    const int made = open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_EXCL, 0);
    ASSERT_GE(made, 0);
    close(made);
}

// A save over target killed right after its register lists its temporary, before the whole new
// file is written ('l' when it stopped there).
char saveKilledOnceListed(const QString& target, quint32 id, bool unnamedRefused)
{
    const QByteArray name = QFile::encodeName(temporaryName(id));
    return vxSaveStoppedAndKilled(target, id, unnamedRefused, [name](int tell) {
        vxAfterPwrite = [tell, name](const char* data, size_t size) {
            if (memmem(data, size, name.constData(), size_t(name.size())) && !memmem(data, size, "\0p ", 3))
                vxStopHere(tell, "l");
        };
    });
}

// A copy of a folder's file as a copy of the whole folder makes it: its bytes and its mode. An
// empty file is made anew with its mode, since one of mode 0 can be read by root alone.
bool copyOfFile(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (source.size() == 0) {
        const int made = open(QFile::encodeName(to).constData(), O_RDONLY | O_CREAT | O_EXCL, statOf(from).st_mode & 07777);
        return made >= 0 && close(made) == 0;
    }
    return QFile::copy(from, to);
}

// Whether the file at path is the one a save as new takes its name with.
bool holdsAName(const QString& path)
{
    return QRegularExpression("^vexa 5 is saving a file here [0-9a-f]{32}\n$").match(QString::fromLatin1(vxReadFile(path))).hasMatch();
}

} // namespace

// Where the file system has neither a rename that refuses nor second names, a save as new lists the
// name it is about to take and a token of 128 random bits beside its whole, flushed file, takes the
// name with a file of mode 0400 holding that token, and renames its file over that file alone.
// Killed on the way, it leaves the next start either its whole file at the name or no file of its
// own there, never a blank one (an empty job, a file no later save may replace), and never loses
// its only whole copy: the start puts the whole file over the file that holds the token, as the
// save was about to; where nothing of the save's is at the name (the user removed that file, or
// the kill came before it was made) or a file made at the name since is there (another window's,
// a user's empty one of any mode), that file stays and the whole file stays under its hidden
// name, told in the log, its entry kept while it is there. An earlier version's entry, which took
// the name with an empty file of mode 0, is finished over that file where its listed identity
// proves it. The name saves again.
TEST(FileBeside, ASaveAsNewKilledWhileItHoldsItsNameLeavesItsWholeFile)
{
    using Bytes = QByteArray;
    struct Case
    {
        const char* what;
        char stop; // 'c' holding the name, 'i' having listed the name, before it is taken
        std::function<void(const QString& target, QList<Bytes>* entry)> after;
        bool finished;
        QByteArray atTheName; // after the start; "-" for no file
        mode_t mode;          // of the file at the name after the start
    };
    const auto nothing = [](const QString&, QList<Bytes>*) {};
    const Case cases[] = {
        {"the file that holds the name still there", 'c', nothing, true, "the whole new file", 0644},
        {"a user's empty file of mode 0 made at the name after a kill before the save took it", 'i',
         [](const QString& target, QList<Bytes>*) { makeEmptyFile(target); }, false, "", 0},
        {"a user's empty file made at the name after a kill before the save took it", 'i',
         [](const QString& target, QList<Bytes>*) { ASSERT_FALSE(vxWriteFile(target, "").isEmpty()); }, false, "", 0644},
        {"killed before taking the name", 'i', nothing, false, "-", 0},
        {"the file that holds the name removed by the user", 'c',
         [](const QString& target, QList<Bytes>*) { ASSERT_TRUE(QFile::remove(target)); }, false, "-", 0},
        {"the file that holds the name replaced by a user's empty file of mode 0", 'c',
         [](const QString& target, QList<Bytes>*) {
             ASSERT_TRUE(QFile::remove(target));
             makeEmptyFile(target);
         },
         false, "", 0},
        {"another window's file at the name", 'c',
         [](const QString& target, QList<Bytes>*) {
             ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0);
             ASSERT_FALSE(vxWriteFile(target, "another window's").isEmpty());
         },
         false, "another window's", 0644},
        {"an earlier version's entry, its empty file of mode 0 listed and proven", 'c',
         [](const QString& target, QList<Bytes>* entry) {
             ASSERT_TRUE(QFile::remove(target));
             makeEmptyFile(target);
             ASSERT_EQ(entry->size(), 4);
             (*entry)[3] = (*entry)[3].left((*entry)[3].indexOf(' ')) + " m0";
             *entry << identityTextOf(target) << "0";
         },
         true, "the whole new file", 0644},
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
            ASSERT_TRUE(holdsAName(target)) << vxReadFile(target).toStdString();
            ASSERT_EQ(modeOf(target), 0400u);
        } else {
            ASSERT_FALSE(QFileInfo::exists(target));
        }
        QList<Bytes> entry = entryOf(id);
        c.after(target, &entry);
        ASSERT_TRUE(writeEntry(id, entry));

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, c.finished ? 1 : 0);
        EXPECT_EQ(done.removed, 0);
        EXPECT_EQ(done.kept, c.finished ? QStringList() : QStringList{temp});
        if (c.atTheName == "-") {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            EXPECT_EQ(vxReadFile(target).toStdString(), c.atTheName.toStdString());
            EXPECT_EQ(modeOf(target), c.mode);
        }
        // The only whole copy stays where it is not at the name, its entry with it.
        EXPECT_EQ(filesIn(dir), c.finished ? QStringList{"Copy.xml"}
                                           : (QFileInfo::exists(target) ? QStringList{temporaryName(id), "Copy.xml"}
                                                                        : QStringList{temporaryName(id)}));
        if (!c.finished) {
            EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        }
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), c.finished ? 0 : 1);
        if (c.mode != 0) {
            EXPECT_EQ(vx_platform::saveFileBeside(target, "saved again"), 0);
            EXPECT_EQ(vxReadFile(target).toStdString(), "saved again");
        }
        QFile::remove(temp);
        vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// The same kills on a disk through FUSE (FAT, exFAT, NTFS: no rename that refuses, no second
// names, no swap of two names, no birth time, node ids numbered anew at every mount, no modes of
// its own), where no identity proves a file the save's: the whole file of the listed size at the
// temporary's name is put over the file at the name that holds the listed token, one name, also
// after a remount renumbered both and whatever mode the disk shows. A file at the name that does
// not hold the token (a user's empty one made there after the kill, any node, also where the kill
// came before the save took the name; the save's own file emptied or written into by another
// program, or given a second name) stays, and the whole file stays under its hidden name.
TEST(FileBeside, OnADiskWithoutProofAKilledSaveAsNewIsFinishedOverTheFileThatHoldsItsToken)
{
    enum Outcome { kFinished, kStays };
    struct Case
    {
        const char* what;
        char stop;
        std::function<void(const QString& target)> after; // what happened after the kill
        Outcome outcome;
    };
    const auto showsTheMountsMode = [](const QString& target) { ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0755), 0); };
    const Case cases[] = {
        {"the file that holds the name still as made", 'c', [](const QString&) {}, kFinished},
        {"a disk that shows the mount's mode", 'c', showsTheMountsMode, kFinished},
        {"remounted, every node numbered anew", 'c', [](const QString&) { ++vxMountNumber; }, kFinished},
        {"a user's empty file made at the name after a kill before the save took it", 'i',
         [](const QString& target) { makeEmptyFile(target); }, kStays},
        {"the same, and remounted", 'i',
         [](const QString& target) {
             makeEmptyFile(target);
             ++vxMountNumber;
         },
         kStays},
        {"the save's file replaced by a user's empty file, no remount", 'c',
         [](const QString& target) {
             ASSERT_TRUE(QFile::remove(target));
             ASSERT_FALSE(vxWriteFile(target, "").isEmpty());
         },
         kStays},
        {"written into by another program after a remount", 'c',
         [&](const QString& target) {
             showsTheMountsMode(target);
             ASSERT_FALSE(vxWriteFile(target, "the user's own").isEmpty());
             ++vxMountNumber;
         },
         kStays},
        {"emptied by another program", 'c',
         [&](const QString& target) {
             showsTheMountsMode(target);
             ASSERT_EQ(truncate(QFile::encodeName(target).constData(), 0), 0);
         },
         kStays},
        {"given a second name", 'c',
         [](const QString& target) {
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
        c.after(target);
        const QByteArray atTheName = vxReadFile(target);

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, c.outcome == kFinished ? 1 : 0);
        EXPECT_EQ(done.emptied, 0);
        EXPECT_EQ(done.removed, 0);
        EXPECT_EQ(done.kept, c.outcome == kFinished ? QStringList() : QStringList{temp});
        EXPECT_TRUE(QFileInfo::exists(target));
        EXPECT_EQ(QFileInfo::exists(temp), c.outcome != kFinished);
        if (c.outcome == kFinished) {
            EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        } else {
            EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
            EXPECT_EQ(vxReadFile(target).toStdString(), atTheName.toStdString());
        }
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), c.outcome == kFinished ? 0 : 1);
        QFile::remove(temp);
        vx_platform::cleanUpUnfinishedSaves();
    }
}

namespace {

// A program that opened a file to write and writes it later, in a child process: it opens the
// file when told 'o', writes its bytes, syncs and closes when told 'w', and tells each step done.
struct VxLateWriter
{
    pid_t child = -1;
    int tell = -1, told = -1;

    VxLateWriter(const QString& path, const QByteArray& bytes)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        child = fork();
        if (child == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            char c = 0;
            int fd = -1;
            while (read(toChild[0], &c, 1) == 1) {
                if (c == 'o')
                    fd = open(QFile::encodeName(path).constData(), O_WRONLY);
                if (c == 'w' && (write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || fsync(fd) != 0 || close(fd) != 0))
                    _exit(3);
                (void)!write(fromChild[1], fd >= 0 ? "+" : "-", 1);
            }
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        tell = toChild[1];
        told = fromChild[0];
    }
    ~VxLateWriter()
    {
        close(tell);
        close(told);
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    // Tells the step and waits until it is done: whether it was.
    bool step(char c)
    {
        char answer = 0;
        return write(tell, &c, 1) == 1 && read(told, &answer, 1) == 1 && answer == '+';
    }
};

} // namespace

// A file at the name a killed save as new held, which another program has open to write while the
// next start runs (on a disk without modes, as exFAT, where any program of the user may), and
// writes and closes after it: the start does not put the whole file over it, with a swap of the
// two names and without (FAT, exFAT); the program's bytes are at the name once it is done, the
// whole file is kept under its hidden name, and its entry stays for the starts after.
TEST(FileBeside, AStartNeverPutsASavedFileOverOneAnotherProgramIsWriting)
{
    quint32 id = 0xc1a1b000;
    for (const bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "a disk that swaps two names" : "a disk without swaps, as exFAT");
        const QString dir = freshFolder("claim-being-written");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, false, "the whole new file"), 'c');
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0); // a disk without modes
        vxExchangeRefusal = swaps ? 0 : EINVAL;
        const auto swapsAgain = qScopeGuard([] { vxExchangeRefusal = 0; });
        VxLateWriter writer(target, "20 bytes of its own.");
        ASSERT_GT(writer.child, 0);
        ASSERT_TRUE(writer.step('o'));

        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 0);
        EXPECT_EQ(done.kept, QStringList{temp});
        EXPECT_TRUE(log.has("another program is writing the file at that name now")) << log.text().toStdString();
        ASSERT_TRUE(writer.step('w'));
        EXPECT_EQ(vxReadFile(target).left(20).toStdString(), "20 bytes of its own.");
        EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        // Done writing: the file is the program's, and stays.
        done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 0);
        EXPECT_EQ(done.kept, QStringList{temp});
        EXPECT_EQ(vxReadFile(target).left(20).toStdString(), "20 bytes of its own.");
        QFile::remove(temp);
        vx_platform::cleanUpUnfinishedSaves();
    }
}

// The same file at the name, which another program opens to write in the very moment the start is
// about to put the whole file over it (right before the swap of the two names, or before the
// rename where the disk cannot swap): the start sees it (the lease on that file is broken) and
// gives up, the file at the name and the whole file under its hidden name as they were; a later
// start finishes the save.
TEST(FileBeside, AStartGivesUpWhereAnotherProgramOpensTheFileAtTheNameInTheMoment)
{
    quint32 id = 0xc1a1b100;
    for (const bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "a disk that swaps two names" : "a disk without swaps, as exFAT");
        const QString dir = freshFolder("claim-opened-in-the-moment");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, false, "the whole new file"), 'c');
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0644), 0); // a disk without modes
        const QByteArray held = vxReadFile(target);
        vxExchangeRefusal = swaps ? 0 : EINVAL;
        int opened = 0;
        // Opened without waiting: the open is refused while the start holds its lease, and the
        // lease is broken as by any open to write.
        // (the start renames within the folder it opened: by the file's name alone)
        vxBeforeRename = [&](const char* to) {
            if (QFile::decodeName(to) != QFileInfo(target).fileName() || opened++ != 0)
                return;
            const int fd = open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK);
            EXPECT_LT(fd, 0);
            EXPECT_EQ(errno, EWOULDBLOCK);
            if (fd >= 0)
                close(fd);
        };
        const auto restore = qScopeGuard([] {
            vxBeforeRename = nullptr;
            vxExchangeRefusal = 0;
        });
        vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        vxBeforeRename = nullptr;
        EXPECT_EQ(opened, swaps ? 2 : 1); // (with swaps, the swap back too)
        EXPECT_EQ(done.finished, 0);
        EXPECT_EQ(done.kept, QStringList{temp});
        EXPECT_EQ(vxReadFile(target), held);
        EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 1);
        EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

namespace {

// The entry of the temporary of id as the disk's coming back under another device number shows it:
// the device listed is not the one its folder has now.
QList<QByteArray> listedOnAnotherDevice(const QList<QByteArray>& entry)
{
    QList<QByteArray> elsewhere = entry;
    if (entry.size() >= 2 && entry.at(1).startsWith("p ")) {
        elsewhere[1] = "p " + QByteArray::number(entry.at(1).mid(2).toULongLong() + 1);
    } else if (entry.size() >= 2) {
        const QByteArray device = entry.at(1).left(entry.at(1).indexOf(' '));
        elsewhere[1] = QByteArray::number(device.toULongLong() + 1) + entry.at(1).mid(device.size());
    }
    return elsewhere;
}

} // namespace

// A disk gets its device number at each mount: a stick in another port, an image on another loop
// device, a disk through FUSE mounted again come back under another. A save killed there is known
// by what its files hold, whatever the device: the save as new is finished over the file that
// holds its token (on a disk that proves, where the temporary's inode, handle and birth time are
// the listed ones; through FUSE, of the listed size), and a temporary made by its name and killed
// before it was listed, empty, is removed, at the first start.
TEST(FileBeside, AKilledSaveWhoseDiskComesBackUnderAnotherDeviceNumberIsDoneAtTheNextStart)
{
    enum Kind { kProves, kFuse, kMadeByName };
    struct Case
    {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {{"a save as new on a disk that proves", kProves},
                          {"a save as new on a disk through FUSE, remounted", kFuse},
                          {"a temporary made by its name, killed before it was listed", kMadeByName}};
    quint32 id = 0xde5e0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("another-device");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        std::optional<VxDiskWithoutProof> fuse;
        if (c.kind == kFuse)
            fuse.emplace();
        if (c.kind == kMadeByName) {
            const char stop = vxSaveStoppedAndKilled(target, id, true, [](int tell) {
                vxBeforeStatx = [tell](int flags) {
                    if (flags & AT_EMPTY_PATH)
                        vxStopHere(tell, "m");
                };
            });
            ASSERT_EQ(stop, 'm');
        } else {
            ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, c.kind == kFuse, "the whole new file"), 'c');
        }
        ASSERT_TRUE(writeEntry(id, listedOnAnotherDevice(entryOf(id))));
        if (c.kind == kFuse)
            ++vxMountNumber;

        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.waiting, QStringList());
        EXPECT_EQ(done.kept, QStringList());
        EXPECT_EQ(done.toTell.size(), 0);
        if (c.kind == kMadeByName) {
            EXPECT_EQ(done.removed, 1);
            EXPECT_EQ(filesIn(dir), QStringList());
        } else {
            EXPECT_EQ(done.finished, 1);
            EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
            EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        }
        EXPECT_FALSE(log.has("cannot reach")) << log.text().toStdString();
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A killed save as new whose folder is not there at the next start: its disk absent (a stick
// pulled out, a share not mounted yet: the folder above is on another device), or another disk at
// its mount point (two sticks of one label get one path; a reused device: the same device number)
// that lacks the folder or has a folder of the same name, on a disk that proves and on one through
// FUSE. Nothing there tells that disk from the save's with its folder removed, and a folder of the
// same name is not proven the save's (on a disk that proves, its identity is another; through FUSE
// nothing proves a folder): the start keeps the entry, touches nothing, says so in the log and
// tells it, with the name the save was to give its whole new file, at every start; once the save's
// own disk is back (on FUSE mounted again: every node numbered anew), a later start finishes the
// save.
TEST(FileBeside, AKilledSaveWhoseFolderIsNotThereWaitsAndIsToldUntilItIsBack)
{
    struct Case
    {
        const char* what;
        bool fuse, sameDevice;
        bool folderThere; // a folder of the same name at the path
    };
    const Case cases[] = {{"another disk that proves at its mount point, the same device number", false, true, false},
                          {"another disk through FUSE at its mount point", true, true, false},
                          {"its disk absent, the folder above on another device", false, false, false},
                          {"its disk through FUSE absent", true, false, false},
                          {"another disk that proves with a folder of the same name", false, true, true},
                          {"another disk through FUSE with a folder of the same name", true, true, true}};
    quint32 id = 0xab5e0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("absent-disk");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        std::optional<VxDiskWithoutProof> fuse;
        if (c.fuse)
            fuse.emplace();
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, c.fuse, "the whole new file"), 'c');
        const QList<QByteArray> entry = entryOf(id);
        ASSERT_GE(entry.size(), 2);
        if (!c.sameDevice) {
            ASSERT_TRUE(writeEntry(id, listedOnAnotherDevice(entry)));
        }
        const QString away = freshFolder("absent-disk-away") + "/folder";
        ASSERT_TRUE(QDir().rename(dir, away));
        if (c.folderThere) {
            ASSERT_TRUE(QDir().mkdir(dir));
            ASSERT_FALSE(vxWriteFile(dir + "/Other.xml", "another disk's job").isEmpty());
        }

        for (int start = 0; start < 2; ++start) {
            vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
            EXPECT_EQ(done.finished + done.removed + done.emptied, 0);
            EXPECT_EQ(done.waiting, QStringList{temp});
            ASSERT_EQ(done.toTell.size(), 1);
            EXPECT_EQ(done.toTell.at(0).file, temp);
            EXPECT_EQ(done.toTell.at(0).savedAs, target);
            EXPECT_TRUE(done.toTell.at(0).whole);
            EXPECT_FALSE(done.toTell.at(0).reachable);
            EXPECT_TRUE(log.has((c.folderThere ? "the folder of <" : "cannot reach the folder of <") + temp + ">"))
                << log.text().toStdString();
            EXPECT_TRUE(log.has("it holds the whole new file of " + target)) << log.text().toStdString();
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        }
        EXPECT_EQ(vxReadFile(away + "/" + temporaryName(id)).toStdString(), "the whole new file");
        if (c.folderThere) {
            EXPECT_EQ(filesIn(dir), QStringList{"Other.xml"});
            ASSERT_TRUE(QDir(dir).removeRecursively());
        }
        ASSERT_TRUE(QDir().rename(away, dir));
        if (c.fuse)
            ++vxMountNumber;
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 1);
        EXPECT_EQ(done.waiting, QStringList());
        EXPECT_EQ(done.toTell.size(), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A killed save on a disk through FUSE, and a start while that disk is absent: the folder that
// start finds at the path is the one under the disk's mount point, on a disk that proves, which a
// disk that gives no birth time is not. The entry waits there and nothing is touched: a save over
// a file whose temporary holds bytes, and a save as new whose whole new file a start before kept
// and told (the user removed the file that held the name), told again as waiting. Once the disk
// is back (mounted again), the start keeps both and tells them; the user's removing the whole one
// then ends its entry.
TEST(FileBeside, AKilledSaveOnADiskWithoutProofWaitsWhileAnotherKindOfDiskIsAtItsPath)
{
    struct Case
    {
        const char* what;
        bool whole;
    };
    const Case cases[] = {{"a save over a file, its temporary written into", false},
                          {"a save as new, its whole file kept and told before", true}};
    quint32 id = 0xab5f0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("another-kind");
        const QString target = dir + "/Job.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        const VxDiskWithoutProof fuse;
        if (c.whole) {
            ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, "the whole new file"), 'c');
            ASSERT_TRUE(QFile::remove(target));
            EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().kept, QStringList{temp});
        } else {
            ASSERT_EQ(saveKilledOnceListed(target, id, true), 'l');
            ASSERT_FALSE(vxWriteFile(temp, "part of a new file").isEmpty());
        }
        const QByteArray held = vxReadFile(temp);
        const QString away = freshFolder("another-kind-away") + "/folder";
        ASSERT_TRUE(QDir().rename(dir, away));
        ASSERT_TRUE(QDir().mkdir(dir));

        vxRepeatingIdentities = 0;
        for (int start = 0; start < 2; ++start) {
            vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
            EXPECT_EQ(done.finished + done.removed + done.emptied, 0);
            EXPECT_EQ(done.waiting, QStringList{temp});
            ASSERT_EQ(done.toTell.size(), c.whole ? 1 : 0);
            if (c.whole) {
                EXPECT_EQ(done.toTell.at(0).savedAs, target);
                EXPECT_FALSE(done.toTell.at(0).reachable);
            }
            EXPECT_TRUE(log.has("the folder of <" + temp + "> is not the one its save made it in"))
                << log.text().toStdString();
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        }
        vxRepeatingIdentities = 1;
        ++vxMountNumber;
        ASSERT_TRUE(QDir(dir).removeRecursively());
        ASSERT_TRUE(QDir().rename(away, dir));
        const vx_platform::UnfinishedSavesCleanUp back = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(back.kept, QStringList{temp});
        ASSERT_EQ(back.toTell.size(), 1);
        EXPECT_EQ(back.toTell.at(0).whole, c.whole);
        EXPECT_TRUE(back.toTell.at(0).reachable);
        EXPECT_EQ(vxReadFile(temp), held);
        ASSERT_TRUE(QFile::remove(temp));
        EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().toTell.size(), 0);
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A save killed on a stick whose folder the user keeps files in, on a disk that proves (ext4
// without the rename that refuses), one through FUSE (FAT, exFAT), whose folder identities a
// remount repeats for another stick, and one without birth times (ext2, ext3); a save as new (a
// job, a set) with the file that holds the name there or removed by the user, and a save over a
// file (a profile, a report). Then the user does to the folder what users do: nothing; deletes
// the mark an earlier version left in it, or edits it (its count lowered, as two programs counting
// it up at once left it), and removes the hidden file a start told kept; removes that file alone;
// mirrors the folder to another stick at once leaving out "*.tmp" and uses that one, then brings
// the first back; restores a backup of the folder made before the save; never brings the stick
// back; puts another stick there whose folder has a mark of other bits and a higher count, then
// brings the first back. At every start the save's whole new file is at its
// name, or told with a copy in the user's data folder that holds it (told at this start or an
// earlier one: that copy stays), every told save with the entry that ends its note, and a file
// saved over is whole at its name; another stick's own file is never touched. Once the user ends
// the note, no later start tells anything and no entry is left.
TEST(FileBeside, AKilledSaveIsWholeAtItsNameOrToldWithACopyAndItsNoteEndsWhateverTheUserDoesToItsFolder)
{
    enum Disk { kProves, kFuse, kNoBirth };
    enum Action { kNothing, kMarkDeleted, kMarkEdited, kKeptFileRemoved, kMirrored, kBackupRestored, kNeverBack, kOtherStickMarked };
    struct Kind
    {
        const char* what;
        const char* folder;
        const char* name;
        bool asNew;
    };
    const Kind kinds[] = {{"a job", "Jobs", "Job.xml", true},
                          {"a set", "Sets", "Set.xml", true},
                          {"a profile", "Profiles", "Camera.icc", false},
                          {"a report", "Reports", "Report.pdf", false}};
    const char* const actions[] = {"nothing",
                                   "the mark deleted and the kept file removed",
                                   "the mark's count lowered and the kept file removed",
                                   "the kept file removed",
                                   "the folder mirrored without *.tmp, then its own stick back",
                                   "a backup from before the save restored",
                                   "the stick never back",
                                   "another stick with a mark of other bits and a higher count, then its own back"};
    const QByteArray whole = "the whole new file";
    const QByteArray old = "the file saved over";
    const auto markOf = [](const QByteArray& bits, const QByteArray& count) {
        return "vexa 5 marks this folder " + bits + ' ' + count + '\n';
    };
    quint32 id = 0x57170000;
    for (const Disk disk : {kProves, kFuse, kNoBirth})
        for (const Kind& kind : kinds)
            for (const bool nameHeld : {true, false})
                for (int action = kNothing; action <= kOtherStickMarked; ++action) {
                    if (!kind.asNew && !nameHeld)
                        continue;
                    SCOPED_TRACE(std::string(disk == kProves ? "a disk that proves, " : disk == kFuse ? "a disk through FUSE, " : "a disk without birth times, ")
                                 + kind.what + (!kind.asNew ? ", " : nameHeld ? ", the file that holds the name there, " : ", no file at the name, ")
                                 + actions[action]);
                    const QString base = freshFolder("sticks");
                    const QString mount = base + "/STICK";
                    const QString away = base + "/away";
                    const QString folder = mount + "/" + kind.folder;
                    const QString target = folder + "/" + kind.name;
                    const QString temp = folder + "/" + temporaryName(++id);
                    ASSERT_TRUE(QDir().mkpath(folder));
                    std::optional<VxDiskWithoutProof> withoutProof;
                    if (disk != kProves)
                        withoutProof.emplace(disk == kFuse ? 1 : 3);
                    // The mark an earlier version left, and a backup of the folder made before the save.
                    const QByteArray bits = "0123456789abcdef0123456789abcdef";
                    ASSERT_FALSE(vxWriteFile(folder + "/.vx-folder", markOf(bits, "0000000000000003")).isEmpty());
                    ASSERT_FALSE(vxWriteFile(folder + "/Earlier.xml", "an earlier job").isEmpty());
                    if (!kind.asNew) {
                        ASSERT_FALSE(vxWriteFile(target, old).isEmpty());
                    }
                    const QString backup = base + "/backup";
                    ASSERT_TRUE(QDir().mkpath(backup + "/" + kind.folder));
                    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                        ASSERT_TRUE(copyOfFile(folder + "/" + name, backup + "/" + kind.folder + "/" + name));
                    if (kind.asNew) {
                        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, disk != kProves, whole), 'c');
                        if (!nameHeld) {
                            ASSERT_TRUE(QFile::remove(target));
                        }
                    } else {
                        ASSERT_EQ(saveKilledOnceListed(target, id, disk != kProves), 'l');
                        ASSERT_FALSE(vxWriteFile(temp, "part of a new file").isEmpty());
                    }

                    const auto remount = [&] {
                        if (disk == kFuse)
                            ++vxMountNumber;
                    };
                    const auto pullOut = [&](const QString& to) {
                        ASSERT_TRUE(QDir().rename(mount, to));
                        remount();
                    };
                    const auto putBack = [&](const QString& from) {
                        ASSERT_TRUE(!QFileInfo::exists(mount) || QDir(mount).removeRecursively());
                        ASSERT_TRUE(QDir().rename(from, mount));
                        remount();
                    };
                    // A copy of the folder as another stick, each file a new one, "*.tmp" left out.
                    const auto mirrorTo = [&](const QString& to) {
                        ASSERT_TRUE(QDir().mkpath(to + "/" + kind.folder));
                        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                            if (!name.endsWith(".tmp")) {
                                ASSERT_TRUE(copyOfFile(folder + "/" + name, to + "/" + kind.folder + "/" + name));
                            }
                    };
                    const QString otherFile = folder + "/Other.xml";
                    QString copyTold; // the copy a start told, which stays the user's
                    bool saved = false; // a start found the whole new file at its name in its own folder
                    vx_platform::UnfinishedSavesCleanUp last;
                    const auto start = [&](const char* what) {
                        SCOPED_TRACE(what);
                        const bool otherThere = QFileInfo::exists(otherFile);
                        last = vx_platform::cleanUpUnfinishedSaves();
                        if (otherThere) {
                            EXPECT_EQ(vxReadFile(otherFile).toStdString(), "the other stick's own");
                        }
                        bool toldWithCopy = false;
                        for (const vx_platform::KeptSave& kept : last.toTell) {
                            EXPECT_FALSE(kept.entry.isEmpty());
                            if (kind.asNew && kept.savedAs == target && vxReadFile(kept.copy) == whole) {
                                toldWithCopy = true;
                                copyTold = kept.copy;
                            }
                        }
                        if (kind.asNew) {
                            saved = saved || vxReadFile(target) == whole;
                            const bool copyStays = !copyTold.isEmpty() && vxReadFile(copyTold) == whole;
                            EXPECT_TRUE(saved || toldWithCopy || copyStays) << "neither at its name nor told";
                        } else if (QFileInfo::exists(folder + "/Earlier.xml") && !QFileInfo::exists(otherFile)) {
                            EXPECT_EQ(vxReadFile(target).toStdString(), old.toStdString());
                        }
                    };

                    // What the user does, each after a first start with its own stick but for those
                    // that come before any start: a mirror made at once (a sync tool), a stick that
                    // is never back, another stick at the path.
                    switch (Action(action)) {
                    case kNothing:
                        start("its own stick");
                        start("its own stick again");
                        break;
                    case kMarkDeleted:
                    case kMarkEdited:
                        start("its own stick");
                        if (action == kMarkDeleted) {
                            ASSERT_TRUE(QFile::remove(folder + "/.vx-folder"));
                        } else {
                            ASSERT_FALSE(vxWriteFile(folder + "/.vx-folder", markOf(bits, "0000000000000002")).isEmpty());
                        }
                        QFile::remove(temp);
                        start("after the user's changes");
                        start("after the user's changes, again");
                        break;
                    case kKeptFileRemoved:
                        start("its own stick");
                        QFile::remove(temp);
                        start("the kept file removed");
                        start("the kept file removed, again");
                        break;
                    case kMirrored:
                        mirrorTo(base + "/mirror");
                        pullOut(away);
                        putBack(base + "/mirror");
                        start("the mirror at the path");
                        start("the mirror at the path, again");
                        putBack(away);
                        start("its own stick back");
                        start("its own stick back, again");
                        break;
                    case kBackupRestored:
                        start("its own stick");
                        putBack(backup);
                        start("the backup restored");
                        start("the backup restored, again");
                        break;
                    case kNeverBack:
                        pullOut(away);
                        start("its stick absent");
                        start("its stick absent, again");
                        break;
                    case kOtherStickMarked:
                        pullOut(away);
                        ASSERT_TRUE(QDir().mkpath(folder));
                        ASSERT_FALSE(vxWriteFile(folder + "/.vx-folder", markOf("fedcba9876543210fedcba9876543210", "00000000000000ff")).isEmpty());
                        ASSERT_FALSE(vxWriteFile(otherFile, "the other stick's own").isEmpty());
                        start("another stick");
                        start("another stick, again");
                        EXPECT_EQ(vxReadFile(otherFile).toStdString(), "the other stick's own");
                        putBack(away);
                        start("its own stick back");
                        break;
                    }
                    // The user ends the note: nothing is told any more, and no entry is left but that
                    // of a save over a file whose folder is away, which holds no whole file and is
                    // told never.
                    vx_platform::forgetKeptSaves(last.toTell);
                    const vx_platform::UnfinishedSavesCleanUp after = vx_platform::cleanUpUnfinishedSaves();
                    EXPECT_EQ(after.toTell.size(), 0);
                    EXPECT_EQ(after.waiting.size(), kind.asNew || action != kNeverBack ? 0 : 1);
                    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()).size(), after.waiting.size());
                    if (!copyTold.isEmpty()) {
                        EXPECT_EQ(vxReadFile(copyTold), whole);
                    }
                    QDir(vx_platform::unfinishedSavesFolder()).removeRecursively();
                }
}

// No save as new makes or counts up a mark in the user's folder, and a file of the user's at that
// name stays as it is; the entry lists the name without a mark and keeps a copy of the whole new
// file in the register, which goes with the entry once a start finished the save without telling
// it. An entry of the version that listed the folder's mark, which keeps no copy, is read: its
// mark decides nothing, and once its kept file is gone from a folder nothing proves (a disk
// through FUSE) it is told as waiting at every start, until the user ends the note. An entry a
// save holds (running now) is not ended.
TEST(FileBeside, NoSaveMakesOrTrustsAFoldersMarkAndAnEarlierVersionsEntryIsToldUntilItsNoteEnds)
{
    const VxDiskWithoutProof fuse;
    const QString dir = freshFolder("unmarked");
    const QString users = "the user's own notes, longer than any mark of a folder would ever be";
    ASSERT_FALSE(vxWriteFile(dir + "/.vx-folder", users.toUtf8()).isEmpty());
    quint32 id = 0x3a4d0000;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(dir + "/A.xml", ++id, true, "A"), 'c');
    EXPECT_EQ(vxReadFile(dir + "/.vx-folder"), users.toUtf8());
    const QList<QByteArray> entry = entryOf(id);
    ASSERT_EQ(entry.size(), 4);
    EXPECT_EQ(entry.at(3).split(' ').size(), 2) << entry.at(3).toStdString();
    const QString copy = vx_platform::unfinishedSavesFolder() + "/" + temporaryName(id).mid(4, 8) + ".copy/A.xml";
    EXPECT_EQ(vxReadFile(copy), "A");
    ASSERT_TRUE(QFile::remove(dir + "/.vx-folder"));
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(dir + "/B.xml", ++id, true, "B"), 'c');
    EXPECT_FALSE(QFileInfo::exists(dir + "/.vx-folder"));
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().finished, 2);
    EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());

    // The previous version's entry: its mark listed, no copy kept.
    const QString target = dir + "/Kept.xml";
    const QString temp = dir + "/" + temporaryName(++id);
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, "the whole new file"), 'c');
    ASSERT_TRUE(QFile::remove(target));
    QList<QByteArray> earlier = entryOf(id);
    earlier[3] += " f0123456789abcdef0123456789abcdef0000000000000003";
    ASSERT_TRUE(writeEntry(id, earlier));
    ASSERT_TRUE(QDir(QFileInfo(vx_platform::unfinishedSavesFolder() + "/" + temporaryName(id).mid(4, 8) + ".copy/x").path())
                    .removeRecursively());
    ASSERT_FALSE(vxWriteFile(dir + "/.vx-folder", "vexa 5 marks this folder 0123456789abcdef0123456789abcdef 0000000000000003\n").isEmpty());
    ASSERT_TRUE(QFile::remove(temp));
    vx_platform::UnfinishedSavesCleanUp done;
    for (int start = 0; start < 2; ++start) {
        done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.waiting, QStringList{temp});
        ASSERT_EQ(done.toTell.size(), 1);
        EXPECT_FALSE(done.toTell.at(0).reachable);
        EXPECT_TRUE(done.toTell.at(0).copy.isEmpty());
        EXPECT_EQ(done.toTell.at(0).entry, temporaryName(id).mid(4, 8));
    }
    // Held by a save: not ended.
    {
        const int held = open(QFile::encodeName(entryPathOf(id)).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        EXPECT_EQ(vx_platform::forgetKeptSaves(done.toTell), 0);
        close(held);
    }
    EXPECT_EQ(vx_platform::forgetKeptSaves(done.toTell), 1);
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().toTell.size(), 0);
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir + "/.vx-folder"));
}

// A save as new killed while its file holds the name, on a disk that proves, and then its hidden
// file is another file of the same bytes: a copy put in its place, or the whole folder restored
// from a copy (every file and the folder another inode). Nothing proves it the save's, and it may
// be the only copy of the whole new file: the start removes nothing, neither it nor the file at the
// name, keeps the entry and tells it with the name it was saved as, at every start.
TEST(FileBeside, AKilledSaveAsNewWhoseHiddenFileIsACopyIsKeptAndToldWithNothingRemoved)
{
    const auto copied = [](const QString& from, const QString& to) {
        return QFile::copy(from, to) && chmod(QFile::encodeName(to).constData(), modeOf(from)) == 0;
    };
    struct Case
    {
        const char* what;
        bool wholeFolder;
    };
    const Case cases[] = {{"a copy in its place", false}, {"the folder restored from a copy", true}};
    quint32 id = 0xc09e0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("restored-copy");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, false, "the whole new file"), 'c');
        const QByteArray held = vxReadFile(target);
        ASSERT_TRUE(holdsAName(target));
        if (c.wholeFolder) {
            const QString copy = freshFolder("restored-copy-new");
            for (const QString& name : filesIn(dir))
                ASSERT_TRUE(copied(dir + "/" + name, copy + "/" + name));
            ASSERT_TRUE(QDir(dir).removeRecursively());
            ASSERT_TRUE(QDir().rename(copy, dir));
        } else {
            ASSERT_TRUE(copied(temp, temp + ".copy"));
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_TRUE(QFile::rename(temp + ".copy", temp));
        }
        for (int start = 0; start < 2; ++start) {
            vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
            EXPECT_EQ(done.finished + done.removed + done.emptied, 0);
            EXPECT_EQ(done.kept, QStringList{temp});
            ASSERT_EQ(done.toTell.size(), 1);
            EXPECT_EQ(done.toTell.at(0).savedAs, target);
            EXPECT_TRUE(done.toTell.at(0).whole);
            EXPECT_TRUE(done.toTell.at(0).reachable);
            EXPECT_TRUE(log.has("kept <" + temp + ">")) << log.text().toStdString();
            EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
            EXPECT_EQ(vxReadFile(target), held);
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        }
        // Once the user removed it, the file that held the name goes, and the entry with it.
        ASSERT_TRUE(QFile::remove(temp));
        EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().emptied, 1);
        EXPECT_EQ(filesIn(dir), QStringList());
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A save as new killed right after it put its whole new file at its name, before its entry went:
// by a rename (the temporary's name gone), or by a swap of the two names (the file that held the
// name now under the temporary's), on a disk that proves and through FUSE (mounted again or not).
// The next start knows the save done: it says nothing (no warning, nothing told), removes the file
// that held the name, and the entry goes.
TEST(FileBeside, ASaveAsNewKilledAfterItPutItsFileInPlaceIsDoneWithoutAWord)
{
    struct Case
    {
        const char* what;
        bool fuse, swapped, remounted;
    };
    const Case cases[] = {{"renamed, a disk that proves", false, false, false},
                          {"swapped, a disk that proves", false, true, false},
                          {"renamed, through FUSE", true, false, false},
                          {"renamed, through FUSE, mounted again", true, false, true}};
    quint32 id = 0xd0e00000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("put-in-place");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        std::optional<VxDiskWithoutProof> fuse;
        if (c.fuse)
            fuse.emplace();
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, c.fuse, "the whole new file"), 'c');
        // What the killed save did last.
        ASSERT_EQ(syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(temp).constData(), AT_FDCWD,
                          QFile::encodeName(target).constData(), c.swapped ? 2 /* RENAME_EXCHANGE */ : 0),
                  0);
        if (c.remounted)
            ++vxMountNumber;

        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(log.text().toStdString(), "");
        EXPECT_EQ(done.kept, QStringList());
        EXPECT_EQ(done.waiting, QStringList());
        EXPECT_EQ(done.toTell.size(), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// A save as new on a disk through FUSE killed while its file holds the name, and then the file at
// the name holds a token that differs from the listed one in its last digit only (another
// instance's save of that name), or the file at the temporary's name is not of the listed size.
// The start puts nothing at the name: the file there and the hidden file keep their bytes.
TEST(FileBeside, ASavedFileIsPutOnlyOverItsOwnTokenAndOnlyWhenOfTheListedSize)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString& target, const QString& temp)> after;
    };
    const Case cases[] = {
        {"another token at the name, its last digit other",
         [](const QString& target, const QString&) {
             QByteArray held = vxReadFile(target);
             ASSERT_EQ(held.right(2).at(1), '\n');
             held[held.size() - 2] = held.at(held.size() - 2) == '0' ? '1' : '0';
             ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
             ASSERT_FALSE(vxWriteFile(target, held).isEmpty());
         }},
        {"the hidden file of another size",
         [](const QString&, const QString& temp) { ASSERT_FALSE(vxWriteFile(temp, "the whole new file and more").isEmpty()); }},
    };
    quint32 id = 0x70c00000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("token-and-size");
        const QString target = dir + "/Copy.xml";
        const QString temp = dir + "/" + temporaryName(++id);
        const VxDiskWithoutProof fuse;
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, "the whole new file"), 'c');
        c.after(target, temp);
        const QByteArray hidden = vxReadFile(temp);

        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 0);
        EXPECT_EQ(vxReadFile(temp), hidden);
        EXPECT_NE(vxReadFile(target), hidden);
        QFile::remove(temp);
        QFile::remove(target);
        vx_platform::cleanUpUnfinishedSaves();
    }
}

// Entries of the register that are not of a form a save writes (cut short by a disk that lost the
// write, or changed) go, each named in the log as a warning, and no file they may name is touched;
// an empty one (a save killed before it made its temporary) goes without a word.
TEST(FileBeside, EntriesOfNoFormASaveWritesAreToldAndGo)
{
    const QString dir = freshFolder("malformed-entries");
    const QByteArray temp = QFile::encodeName(dir) + "/.vx-";
    const QByteArray token31 = "0123456789abcdef0123456789abcde";
    // Each entry's fields, each ended by a zero byte but where said.
    struct Form
    {
        QList<QByteArray> fields;
        bool ended;
    };
    const Form forms[] = {
        {{temp + "1a000001.tmp", "12 34"}, false},                                      // cut short
        {{"relative/.vx-1a000002.tmp", "12 34"}, true},                                 // a relative path
        {{temp + "1a000003.tmp", "12 -34"}, true},                                      // a number with a sign
        {{temp + "1a000004.tmp", "12 34 h1:abc"}, true},                                // a handle of an odd count of digits
        {{temp + "1a000005.tmp", "12 34", "/x/Copy.xml", "w5 t" + token31}, true},       // a token of 31 digits
        {{temp + "1a000006.tmp", "12 34", "/x/Copy.xml", "w5 t" + token31 + "f", "more"}, true}, // a field too many
        {{temp + "1a000007.tmp", "p 12 x"}, true},                                      // a pending entry with another mark
    };
    quint32 id = 0x1a000000;
    for (const Form& form : forms) {
        ASSERT_TRUE(forgeEntry(++id, form.fields.join('\0') + (form.ended ? QByteArray(1, '\0') : QByteArray())));
        ASSERT_FALSE(vxWriteFile(dir + "/" + temporaryName(id), "the user's own").isEmpty());
    }
    ASSERT_TRUE(forgeEntry(0x1a0000ff, ""));
    vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
    vx_platform::cleanUpUnfinishedSaves();
    for (quint32 n = 0x1a000001; n <= id; ++n)
        EXPECT_TRUE(log.has(QStringLiteral("the entry <%1/%2> of an unfinished save is not of the form a save writes")
                                .arg(vx_platform::unfinishedSavesFolder())
                                .arg(n, 8, 16, QLatin1Char('0'))))
            << log.text().toStdString();
    EXPECT_EQ(log.lines().size(), int(std::size(forms))) << log.text().toStdString();
    EXPECT_EQ(filesIn(dir).size(), int(std::size(forms)));
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    QDir(dir).removeRecursively();
}

// A save as new on a disk without a rename that refuses and without second names, where the
// register cannot list the name it is to take: its disk full (also once the temporary is listed,
// as the copy of the whole new file is written into it), or its folder not private (a data folder
// on exFAT, which keeps no modes). It takes no name: it fails in words, leaves nothing at the name
// nor beside it nor a copy in the register, and a later save succeeds once the register can be
// written. Where the
// disk refuses in a rename, the same save succeeds without the register.
TEST(FileBeside, ASaveAsNewThatCannotListItsNameTakesNone)
{
    struct Case
    {
        const char* what;
        std::function<void()> spoil, mend;
        QString why;    // the end of the failure's words, after "that note cannot be written"
        QString logged; // the log's line, where the register's folder is the cause
    };
    const QString registerFolder = vx_platform::unfinishedSavesFolder();
    const QByteArray folder = QFile::encodeName(registerFolder);
    const QByteArray real = folder + " (real)";
    // the disk that is full named by the register's folder: not to be read as the disk of the save
    const QString fullDisk = " to its folder " + registerFolder + ": the disk is full";
    const Case cases[] = {
        {"the register's disk full", [] { vxPwriteRefusal = ENOSPC; }, [] { vxPwriteRefusal = 0; }, fullDisk, ""},
        {"the register's disk full once the temporary is listed, as the copy of the new file is written",
         [] {
             vxAfterPwrite = [](const char* data, size_t size) {
                 if (memmem(data, size, "/.vx-", 5) && memmem(data, size, ".tmp", 4))
                     vxPwriteRefusal = ENOSPC;
             };
         },
         [] {
             vxAfterPwrite = nullptr;
             vxPwriteRefusal = 0;
         },
         fullDisk, ""},
        {"the register's folder not private",
         [&] {
             QDir().mkpath(QFile::decodeName(folder));
             ASSERT_EQ(chmod(folder.constData(), 0777), 0);
         },
         [&] { ASSERT_EQ(chmod(folder.constData(), 0700), 0); },
         ": its folder " + registerFolder + " is not private to this user",
         "<" + registerFolder + "> is not a private folder of this user: unfinished saves are not listed"},
        {"the register's folder a link to a private folder",
         [&] {
             QDir().mkpath(QFile::decodeName(folder));
             ASSERT_EQ(rename(folder.constData(), real.constData()), 0);
             ASSERT_EQ(symlink(real.constData(), folder.constData()), 0);
         },
         [&] {
             ASSERT_EQ(unlink(folder.constData()), 0);
             ASSERT_EQ(rename(real.constData(), folder.constData()), 0);
         },
         ": its folder " + registerFolder + " is a link",
         "<" + registerFolder + "> is a link, not a folder: unfinished saves are not listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("unlisted");
        const QString target = dir + "/Copy.xml";
        const auto inRegister = [&] {
            return QDir(registerFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList registered = inRegister();
        c.spoil();
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        const int failure = vx_platform::saveNewFileBeside(target, "mine");
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        EXPECT_EQ(failure, vx_platform::kSaveNotListed);
        // Why, in its words and, where the register's folder is the cause, in the log.
        EXPECT_EQ(vx_platform::saveFailureText(failure).toStdString(),
                  ("this disk cannot take a new name safely without a note in the list of unfinished saves, and "
                   "that note cannot be written" + c.why).toStdString());
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.has(c.logged)) << log.text().toStdString();
        }
        EXPECT_EQ(filesIn(dir), QStringList());
        // Nor a copy of it in the register.
        EXPECT_EQ(inRegister(), registered);
        // A disk that refuses in a rename needs no listing.
        EXPECT_EQ(vx_platform::saveNewFileBeside(target, "mine"), 0);
        EXPECT_EQ(vxReadFile(target).toStdString(), "mine");
        c.mend();
        ASSERT_TRUE(QFile::remove(target));
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        EXPECT_EQ(vx_platform::saveNewFileBeside(target, "mine"), 0);
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// On FAT through FUSE a read of the file a save as new took its name with may meet another
// program's open of that name (a second instance waiting for it, a file manager, an indexer) and
// hand bytes that are not the file's: a leading zero byte. A save whose reads go amiss a few times
// reads again and puts its whole file in place; one whose reads of that file all go amiss fails in
// words and keeps its whole new file and its entry, which the next start finishes over that file.
// It never leaves its own file at the name without them, nor removes its only whole copy.
TEST(FileBeside, ASaveAsNewWhoseHeldNameReadsAmissNeverLeavesItsOwnFileThereAlone)
{
    struct Case
    {
        const char* what;
        int amiss; // reads of the file that holds the name that go amiss; -1 for all
    };
    const Case cases[] = {{"two reads amiss", 2}, {"every read amiss", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("read-amiss");
        const QString target = dir + "/Copy.xml";
        const VxDiskWithoutProof fuse;
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        int left = c.amiss, amiss = 0;
        vxAfterPread = [&](char* data, size_t size) {
            if (left != 0 && size >= 16 && std::memcmp(data, "vexa 5 is saving", 16) == 0) {
                data[0] = '\0';
                ++amiss;
                left -= left > 0 ? 1 : 0;
            }
        };
        const auto readsWell = qScopeGuard([] { vxAfterPread = nullptr; });
        const int failure = vx_platform::saveNewFileBeside(target, "the whole new file");
        vxAfterPread = nullptr;
        EXPECT_GT(amiss, 0);
        if (c.amiss > 0) {
            EXPECT_EQ(failure, 0);
            EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
            EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
            EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
            continue;
        }
        EXPECT_EQ(failure, vx_platform::kSaveNameUnsure);
        EXPECT_EQ(vx_platform::saveFailureText(failure).toStdString(),
                  "the file that held the name could not be read back for certain, so the new file is kept beside it "
                  "in a hidden file, and the next start puts it in place");
        EXPECT_TRUE(holdsAName(target)) << vxReadFile(target).toStdString();
        const QStringList temps = temporariesIn(dir);
        ASSERT_EQ(temps.size(), 1);
        EXPECT_EQ(vxReadFile(dir + "/" + temps.first()).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 1);
        EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// On FAT and exFAT, through FUSE or in the kernel, any program of the user may open the file a save
// as new took its name with to write (the disk keeps no modes): while it has it open the system
// gives no read lease on it (EAGAIN), and the save may not put its new file over it, nor remove it.
// A program that opens it for a moment leaves it to the save a moment later: the save puts its
// whole file in place. One that keeps it open makes the save fail in words, keeping its whole new
// file and its entry; the file at the name stays the save's own, never alone: a start while it is
// still open keeps them and tells them, the next start puts the whole file in place.
TEST(FileBeside, ASaveAsNewWhoseNameAnotherProgramOpensToWriteNeverLeavesItsOwnFileThereAlone)
{
    struct Case
    {
        const char* what;
        int refusals; // leases refused; -1 for all while the other program has the file open
    };
    const Case cases[] = {{"opened for a moment", 2}, {"kept open", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshFolder("opened-to-write");
        const QString target = dir + "/Copy.xml";
        const VxDiskWithoutProof fuse;
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        int left = c.refusals, refused = 0;
        vxBeforeLease = [&](int) {
            if (left == 0)
                return 0;
            ++refused;
            left -= left > 0 ? 1 : 0;
            return EAGAIN;
        };
        const auto leasesAgain = qScopeGuard([] { vxBeforeLease = nullptr; });
        const int failure = vx_platform::saveNewFileBeside(target, "the whole new file");
        EXPECT_GT(refused, 0);
        if (c.refusals > 0) {
            EXPECT_EQ(failure, 0);
            EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
            EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
            EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
            continue;
        }
        EXPECT_EQ(failure, vx_platform::kSaveNameInUse);
        EXPECT_EQ(vx_platform::saveFailureText(failure).toStdString(),
                  "another program opened the name to write while the new file was being put there, so the new file "
                  "is kept beside it in a hidden file, and the next start puts it in place");
        EXPECT_TRUE(holdsAName(target)) << vxReadFile(target).toStdString();
        const QStringList temps = temporariesIn(dir);
        ASSERT_EQ(temps.size(), 1);
        const QString temp = dir + "/" + temps.first();
        EXPECT_EQ(vxReadFile(temp).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);

        // Still open at a start: kept, told, its entry stays.
        vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 0);
        EXPECT_EQ(done.kept, QStringList{temp});
        ASSERT_EQ(done.toTell.size(), 1);
        EXPECT_TRUE(done.toTell.first().whole);
        EXPECT_EQ(done.toTell.first().savedAs, target);
        EXPECT_TRUE(holdsAName(target));
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);

        // Closed: the next start puts the whole file in place.
        vxBeforeLease = nullptr;
        done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.finished, 1);
        EXPECT_EQ(vxReadFile(target).toStdString(), "the whole new file");
        EXPECT_EQ(filesIn(dir), QStringList{"Copy.xml"});
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

// Another instance waits while a name is held for a save as new: by an empty file, or by a file of
// exactly the form such a save takes it with, its whole token of 32 hex digits and its line end.
TEST(FileBeside, OnlyAnEmptyFileOrOneOfTheHeldNamesFormHoldsANameForASave)
{
    const QString dir = freshFolder("held-form");
    const QByteArray before = "vexa 5 is saving a file here ";
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    QByteArray lateDigit = token, lastDigit = token;
    lateDigit[20] = 'g';
    lastDigit[31] = 'X';
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool held;
    };
    // The text itself, read right, is the form alone: neither an empty file nor one a line longer.
    const Case cases[] = {
        {"an empty file", "", true},
        {"the form with its token", before + token + '\n', true},
        {"a digit past the eighth that is no hex digit", before + lateDigit + '\n', false},
        {"the last digit no hex digit", before + lastDigit + '\n', false},
        {"no line end", before + token + ' ', false},
        {"a user's text of that size", QByteArray(before.size() + 33, 'x'), false},
        {"the form and a line more", before + token + "\nmore\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + "/Copy.xml";
        ASSERT_FALSE(vxWriteFile(path, c.bytes).isEmpty());
        EXPECT_EQ(vx_platform::isNameHeldForASave(path), c.held);
        EXPECT_EQ(vx_platform::isNameClaimText(c.bytes), c.held && !c.bytes.isEmpty());
        QFile::remove(path);
    }
}

// A save as new killed after it listed the name it was to take, before it took it; then another
// instance's save of the same name, still running, holds the name. A start now keeps the killed
// save's whole file under its hidden name and leaves the running save's file at the name; once
// that save is killed too, the next start finishes it. Nothing is lost.
TEST(FileBeside, AStartLeavesTheNameAnotherInstancesSaveHolds)
{
    const QString dir = freshFolder("two-instances");
    const QString target = dir + "/Copy.xml";
    const quint32 killedId = 0x2a5e0001, runningId = 0x2a5e0002;
    ASSERT_EQ(vxSaveAsNewKilledListingItsName(target, killedId, false, "the killed save's"), 'i');
    pid_t running = -1;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, runningId, false, "the running save's", &running), 'c');
    ASSERT_GT(running, 0);
    const auto killRunning = qScopeGuard([&] {
        if (running > 0)
            vxKillChild(running);
    });
    const QByteArray held = vxReadFile(target);
    EXPECT_TRUE(holdsAName(target));

    vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(done.finished, 0);
    EXPECT_EQ(done.kept, QStringList{dir + "/" + temporaryName(killedId)});
    EXPECT_EQ(vxReadFile(target), held);
    EXPECT_EQ(vxReadFile(dir + "/" + temporaryName(killedId)).toStdString(), "the killed save's");
    vxKillChild(running);
    running = -1;

    done = vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(done.finished, 1);
    EXPECT_EQ(vxReadFile(target).toStdString(), "the running save's");
    EXPECT_EQ(vxReadFile(dir + "/" + temporaryName(killedId)).toStdString(), "the killed save's");
    EXPECT_EQ(done.kept, QStringList{dir + "/" + temporaryName(killedId)});
    QFile::remove(dir + "/" + temporaryName(killedId));
    vx_platform::cleanUpUnfinishedSaves();
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
}

// A save on a disk that makes no file without a name, killed after it made its temporary by its
// name and before it listed that file's identity: the temporary's name was listed before it was
// made, and the next start removes it, empty, also where its disk is absent at the first start
// after the kill and back at a later one; a file of that name with bytes in it is not the save's
// (nothing is written before the identity is listed) and stays.
TEST(FileBeside, AKillBetweenMakingATemporaryAndListingItLeavesNothing)
{
    enum After { kAsMade, kUsersBytes, kDiskAbsentAtFirst };
    quint32 id = 0xe3500000;
    for (const After after : {kAsMade, kUsersBytes, kDiskAbsentAtFirst}) {
        SCOPED_TRACE(after == kAsMade ? "as made" : after == kUsersBytes ? "the user's bytes in it since" : "its disk absent at first");
        const QString dir = freshFolder("made-not-listed");
        const QString temp = dir + "/" + temporaryName(++id);
        const char stop = vxSaveStoppedAndKilled(dir + "/Job.xml", id, true, [](int tell) {
            vxBeforeStatx = [tell](int flags) {
                if (flags & AT_EMPTY_PATH)
                    vxStopHere(tell, "m");
            };
        });
        ASSERT_EQ(stop, 'm');
        ASSERT_EQ(filesIn(dir), QStringList{temporaryName(id)});
        ASSERT_EQ(vxReadFile(temp), "");
        if (after == kUsersBytes) {
            ASSERT_FALSE(vxWriteFile(temp, "the user's own").isEmpty());
        }
        if (after == kDiskAbsentAtFirst) {
            // The folder gone with its disk: the folders above it are on another device than the one listed.
            const QList<QByteArray> entry = entryOf(id);
            ASSERT_EQ(entry.size(), 2);
            ASSERT_TRUE(entry.at(1).startsWith("p "));
            QList<QByteArray> elsewhere = entry;
            elsewhere[1] = "p " + QByteArray::number(entry.at(1).mid(2).toULongLong() + 1);
            ASSERT_TRUE(writeEntry(id, elsewhere));
            const QString away = freshFolder("made-not-listed-away") + "/folder";
            ASSERT_TRUE(QDir().rename(dir, away));
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
            EXPECT_EQ(done.removed, 0);
            EXPECT_EQ(done.waiting, QStringList{temp});
            EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
            ASSERT_TRUE(QDir().rename(away, dir));
            ASSERT_TRUE(writeEntry(id, entry));
        }
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.removed, after == kUsersBytes ? 0 : 1);
        EXPECT_EQ(filesIn(dir), after == kUsersBytes ? QStringList{temporaryName(id)} : QStringList());
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), usersFile ? 1 : 0);
        QFile::remove(temp);
        vx_platform::cleanUpUnfinishedSaves();
    }
}

// A temporary the start cannot prove its save's (no birth time, a disk through FUSE) stays, and
// is named in the log as a warning, which the user sees without asking for debug lines: a save
// killed while it wrote, and one of a file saved as new killed holding its name whose file there
// the user removed. So at every start while the file is there (its entry stays); once the user
// has removed or renamed it, the entry goes.
TEST(FileBeside, ATemporaryTheStartCannotProveItsOwnIsNamedInTheLogAtEveryStart)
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

    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        vx_LogCapture log(QStringLiteral("vx.*.debug=false\nvx.*.info=false"));
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(temporariesIn(dir), temps);
        EXPECT_EQ(done.kept.size(), 2);
        for (const QString& name : temps) {
            EXPECT_TRUE(done.kept.contains(dir + "/" + name)) << name.toStdString();
            EXPECT_TRUE(log.has("kept <" + dir + "/" + name + ">")) << log.text().toStdString();
        }
        EXPECT_TRUE(log.has("kept <" + dir + "/" + temporaryName(id) + ">: it holds the whole new file of a save of <"
                            + dir + "/Copy.xml>"))
            << log.text().toStdString();
        EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 2);
    }
    ASSERT_TRUE(QFile::rename(dir + "/" + temporaryName(id), dir + "/Copy.xml"));
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().kept.size(), 1);
    EXPECT_EQ(filesIn(vx_platform::unfinishedSavesFolder()).size(), 1);
    for (const QString& name : temporariesIn(dir))
        QFile::remove(dir + "/" + name);
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().kept, QStringList());
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    EXPECT_EQ(vxReadFile(dir + "/Copy.xml").toStdString(), "the whole new file");
}

// A save on a disk that proves nothing (through FUSE) killed right after its temporary was made
// and listed, before it wrote a byte: the temporary holds nothing, so the start removes it, as it
// removes an empty temporary made by its name, and tells nobody of it; one with bytes in it stays.
TEST(FileBeside, AnEmptyTemporaryTheStartCannotProveItsOwnGoesUntold)
{
    quint32 id = 0xe3e70000;
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "bytes written into it since" : "as made");
        const QString dir = freshFolder("unproven-empty");
        const QString temp = dir + "/" + temporaryName(++id);
        const VxDiskWithoutProof fuse;
        const QByteArray name = QFile::encodeName(temporaryName(id));
        // Stopped once the temporary's identity is listed (its name alone is listed before it is made).
        const char stop = vxSaveStoppedAndKilled(dir + "/Job.xml", id, true, [name](int tell) {
            vxAfterPwrite = [tell, name](const char* data, size_t size) {
                if (memmem(data, size, name.constData(), size_t(name.size())) && !memmem(data, size, "\0p ", 3))
                    vxStopHere(tell, "l");
            };
        });
        ASSERT_EQ(stop, 'l');
        ASSERT_EQ(vxReadFile(temp), "");
        if (written) {
            ASSERT_FALSE(vxWriteFile(temp, "some bytes").isEmpty());
        }
        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(done.removed, written ? 0 : 1);
        EXPECT_EQ(done.kept, written ? QStringList{temp} : QStringList());
        ASSERT_EQ(done.toTell.size(), written ? 1 : 0);
        if (written) {
            EXPECT_FALSE(done.toTell.at(0).whole);
            EXPECT_TRUE(done.toTell.at(0).reachable);
        }
        EXPECT_EQ(filesIn(dir), written ? QStringList{temporaryName(id)} : QStringList());
        QFile::remove(temp);
        vx_platform::cleanUpUnfinishedSaves();
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    }
}

namespace {

// The bytes save number save of round round writes as new: each file its own, a few pages long.
QByteArray newFileOf(int round, int save)
{
    return "round " + QByteArray::number(round) + ", save " + QByteArray::number(save) + ": " + QByteArray(8192, 'x');
}

QString newNameOf(int round, int save) { return QStringLiteral("r%1 s%2.xml").arg(round).arg(save); }

// Waits (kVxWaitMs at most) until a file whose name is not of the temporaries' form is made in
// the watched folder: the file a save as new takes its name with. False when none was.
bool waitForAHeldName(const VxFolderWatch& watch)
{
    alignas(inotify_event) char events[4096];
    while (read(watch.fd, events, sizeof events) > 0) {
    }
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(kVxWaitMs)) {
        pollfd p{watch.fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = read(watch.fd, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && !vx_platform::isFileBesideName(QFile::decodeName(e->name)))
                return true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    return false;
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
// any moment, a third soon after, and a third right after, a file takes a name. After the next
// start's clean-up no name holds the file a save took it with, each holds its whole new file or is
// free (or, killed between taking the name and writing its token there, an empty file beside the
// whole file kept and told), the whole file of each save that had listed its name is at that name
// or kept under its hidden name, every file left beside is kept and told in its answer, its entry
// kept, and a file of the user's beside, empty or not, stays. So on ext4 with those features switched off, and on a disk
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
        int held = 0, listedWhole = 0, keptWhole = 0, blankKept = 0;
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
                EXPECT_TRUE(waitForAHeldName(watch)) << "round " << round << ": no save took a name";
                if (round % 3 == 1)
                    usleep(useconds_t(QRandomGenerator::global()->bounded(200)));
            }
            vxKillChild(child);

            QStringList listedTemporaries, listed;
            listedInTheRegister(&listedTemporaries, &listed);
            listedWhole += listed.size();
            bool aHeldName = false;
            for (const QString& name : filesIn(dir))
                if (!vx_platform::isFileBesideName(name) && dir + "/" + name != usersEmpty
                    && (holdsAName(dir + "/" + name) || QFileInfo(dir + "/" + name).size() == 0))
                    aHeldName = true;
            held += aHeldName;
            if (disk.remounted)
                ++vxMountNumber;
            const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();

            // Each name holds its whole file or nothing; or, where the kill came between taking
            // the name and putting the token there, an empty file nothing tells from one a user
            // made there since, beside the whole file kept and told.
            QStringList temporaries, emptyNames;
            for (const QString& name : filesIn(dir)) {
                const QString path = dir + "/" + name;
                if (vx_platform::isFileBesideName(name)) {
                    temporaries << path;
                    continue;
                }
                if (path == users || path == usersEmpty)
                    continue;
                const QRegularExpressionMatch m = QRegularExpression("^r(\\d+) s(\\d+)\\.xml$").match(name);
                if (m.hasMatch() && QFileInfo(path).size() == 0 && listed.contains(name)) {
                    emptyNames << name;
                    continue;
                }
                if (!m.hasMatch() || vxReadFile(path) != newFileOf(m.captured(1).toInt(), m.captured(2).toInt()))
                    faults << QStringLiteral("round %1 left %2 of %3 bytes at a name").arg(round).arg(name).arg(QFileInfo(path).size());
            }
            blankKept += emptyNames.size();
            // The whole file of a save that had listed its name is at the name or kept.
            for (const QString& name : listed) {
                if (QFileInfo::exists(dir + "/" + name) && !emptyNames.contains(name))
                    continue;
                const QRegularExpressionMatch m = QRegularExpression("^r(\\d+) s(\\d+)\\.xml$").match(name);
                bool kept = false;
                for (const QString& temp : temporaries)
                    kept = kept || (done.kept.contains(temp) && vxReadFile(temp) == newFileOf(m.captured(1).toInt(), m.captured(2).toInt()));
                keptWhole += kept;
                if (!kept)
                    faults << QStringLiteral("round %1 lost the whole file of %2").arg(round).arg(name);
            }
            // What is left beside is kept and told (a temporary made by its name is listed
            // before it is made), and on a disk that proves, only a whole file; its entry stays.
            for (const QString& temp : temporaries) {
                if (!done.kept.contains(temp))
                    faults << QStringLiteral("round %1 left %2 untold").arg(round).arg(QFileInfo(temp).fileName());
                if (disk.identities == 0 && !vxReadFile(temp).startsWith("round "))
                    faults << QStringLiteral("round %1 kept %2, no whole file").arg(round).arg(QFileInfo(temp).fileName());
            }
            if (filesIn(vx_platform::unfinishedSavesFolder()).size() != temporaries.size())
                faults << QStringLiteral("round %1 left %2 entries for %3 kept files")
                              .arg(round)
                              .arg(filesIn(vx_platform::unfinishedSavesFolder()).size())
                              .arg(temporaries.size());
            // The next round in a folder of only the user's files, and a register without the
            // entries of the files kept (a start after the user removed them).
            for (const QString& name : filesIn(dir))
                if (dir + "/" + name != users && dir + "/" + name != usersEmpty)
                    QFile::remove(dir + "/" + name);
            vx_platform::cleanUpUnfinishedSaves();
        }
        std::printf("%s: %d of %d rounds killed while a file held a name, %d saves killed with their names "
                    "listed, of which %d kept their whole file aside (%d beside an empty file at the name)\n",
                    disk.what, held, disk.rounds, listedWhole, keptWhole, blankKept);
        EXPECT_GT(held, 0) << "no kill fell while a file held a name";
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
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
    EXPECT_TRUE(everythingIn(vx_platform::unfinishedSavesFolder()).isEmpty());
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
        EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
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

namespace {

// The disks of the table: ext4 as it is, and FAT and exFAT through FUSE as the seams make them: no
// rename that refuses, no second names, no file without a name, no swap of two names, node ids as
// inodes that a remount numbers anew, no birth time (FAT) or one of 0 (exFAT).
struct TableDisk
{
    const char* what;
    int identities;
};

// What follows a kill: a start (and, where it tells something, END NOTE and another start); the
// user removing each hidden file a start told, or each copy it told, before END NOTE; a copy of the
// folder made by a sync tool (its files anew, the temporaries' names left out) put at its path,
// the stick not back, before the first start or after a start whose note the user left open; the
// stick away at a start whose note the user left open, and back for the next.
enum class Then { Start, UserRemovesHiddenFile, UserRemovesCopy, SyncCopyAtThePath, SyncCopyBetweenStarts, StickAwayAndBack };
constexpr int cThens = 6;
const char* const thenWords[] = {"a start",
                                 "the user removes the hidden file",
                                 "the user removes the copy",
                                 "a sync copy of the folder at its path",
                                 "a start, then a sync copy of the folder at its path",
                                 "a start with the stick away, then the stick back"};

// A save in a child stopped for good at its step-th step (every call the seams see: each pwrite,
// rename, link and statx), or, where step is negative, after -step microseconds, and killed there:
// 'k' where it stopped at the step, 's' or 'f' where the save ended before.
char saveKilledAtStep(const TableDisk& disk, quint32 id, int step, const std::function<int()>& save)
{
    if (step < 0) {
        pid_t child = -1;
        const char c = vxSaveStoppedAndKilled(
            QString(), id, disk.identities != 0,
            [&disk](int tell) {
                if (disk.identities != 0) {
                    vxNoReplaceRefusal = EINVAL;
                    vxLinkRefusal = EPERM;
                }
                (void)!write(tell, "k", 1);
            },
            save, &child);
        usleep(useconds_t(-step));
        vxKillChild(child);
        return c;
    }
    return vxSaveStoppedAndKilled(
        QString(), id, disk.identities != 0,
        [&disk, step](int tell) {
            if (disk.identities != 0) {
                vxNoReplaceRefusal = EINVAL;
                vxLinkRefusal = EPERM;
            }
            const auto steps = std::make_shared<int>(0);
            const auto next = [tell, step, steps] {
                if (++*steps == step)
                    vxStopHere(tell, "k");
            };
            vxAfterPwrite = [next](const char*, size_t) { next(); };
            vxBeforeRename = [next](const char*) { next(); };
            vxAfterLinkat = [next](int) { next(); };
            vxBeforeStatx = [next](int) { next(); };
        },
        save);
}

// Whether the register's entry of id lists the name a save as new was about to take, its whole new
// file flushed.
bool listsItsName(quint32 id)
{
    const QList<QByteArray> fields = vxReadFile(entryPathOf(id)).split('\0');
    return fields.size() >= 4 && fields.at(3).startsWith('w');
}

// The files under folder, at any depth.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// A save as new of a 200 KB job and a save over a file, killed at every step (each call to the
// disk the seams see) and at random moments, on ext4, FAT and exFAT, each kill followed by what
// users do: a start (then END NOTE where something is told, and a start), the user removing the
// hidden file or the copy a start told, a sync copy of the folder at its path. At every start what
// is told is there (a hidden file in a folder that can be reached, every copy, whole) and names the
// file the save was making; once the note ends, or a start tells nothing (but one with the stick
// away, where what nothing is at stake in may wait untold for it), the register holds no file and
// no folder, every hidden file left beside was told and every copy out of the register was told
// and not removed by the user; the whole new file of a save that had listed its name is at its
// name or was told whole, and a file saved over is whole. A covering part of the table by default
// (each kill with one of the sequels), all of it with VX_FULL_TABLES=1.
TEST(FileBeside, EveryKillOfASaveLeavesNothingInTheRegisterOnceItsNoteEndsAndTellsWhatIsThere)
{
    const bool full = qgetenv("VX_FULL_TABLES") == "1";
    const TableDisk disks[] = {{"ext4", 0}, {"FAT", 1}, {"exFAT", 2}};
    const QByteArray old = "the file saved over";
    QByteArray whole(200 * 1024, 'j');
    whole.prepend("<job>");
    vx_LogCapture quiet(QStringLiteral("vx.*.debug=false"));
    quint32 id = 0x7ab1e000;
    int cases = 0, told = 0, toldWithCopy = 0, waitingUntold = 0;
    QStringList faults;
    for (const TableDisk& disk : disks) {
        std::optional<VxDiskWithoutProof> fuse;
        if (disk.identities != 0)
            fuse.emplace(disk.identities);
        for (const bool asNew : {true, false}) {
            const int randomRounds = full ? 24 : 2;
            bool ended = false;
            for (int step = 1; !ended || step <= 0; ++step) {
                // Past the save's last step: kills at random moments (as negative steps).
                const bool random = ended;
                const int kill = random ? -int(QRandomGenerator::global()->bounded(3000)) : step;
                std::vector<Then> thens;
                for (int then = 0; then < cThens; ++then)
                    if (full || then == (step + cThens + int(asNew)) % cThens)
                        thens.push_back(Then(then));
                for (const Then then : thens) {
                    const std::string what = std::string(disk.what) + (asNew ? ", a save as new" : ", a save over a file")
                                             + (random ? ", killed at a random moment" : ", killed at step " + std::to_string(step))
                                             + ", then " + thenWords[int(then)];
                    QDir(vx_platform::unfinishedSavesFolder()).removeRecursively();
                    QDir(vx_platform::handedOverCopiesFolder()).removeRecursively();
                    const QString stick = freshFolder("table") + "/STICK";
                    const QString folder = stick + "/Jobs";
                    const QString target = folder + "/Job.xml";
                    QDir().mkpath(folder);
                    if (!asNew)
                        vxWriteFile(target, old);
                    const char c = saveKilledAtStep(disk, ++id, kill, [&] {
                        return asNew ? vx_platform::saveNewFileBeside(target, whole) : vx_platform::saveFileBeside(target, whole);
                    });
                    if (!random && c != 'k') {
                        // Saved: nothing of it is left in the register.
                        if (c != 's' || vxReadFile(target) != whole || !everythingIn(vx_platform::unfinishedSavesFolder()).isEmpty())
                            faults << QStringLiteral("%1, a save run to its end: '%2', the register holds %3")
                                          .arg(disk.what)
                                          .arg(c)
                                          .arg(everythingIn(vx_platform::unfinishedSavesFolder()).join(", "));
                        std::printf("%s, %s: %d steps\n", disk.what, asNew ? "a save as new" : "a save over a file", step - 1);
                        ended = true; // the save ran to its end before this step
                        step = -randomRounds;
                        break;
                    }
                    ++cases;
                    const bool listedWhole = asNew && listsItsName(id);
                    const auto syncCopy = [&] {
                        const QString copy = stick + " sync";
                        QDir().mkpath(copy);
                        for (const QString& name : filesIn(folder))
                            if (!vx_platform::isFileBesideName(name))
                                QFile::copy(folder + "/" + name, copy + "/" + name);
                        QDir().rename(stick, stick + " away");
                        QDir().mkpath(stick);
                        QDir().rename(copy, folder);
                        if (disk.identities != 0)
                            ++vxMountNumber;
                    };
                    if (then == Then::SyncCopyAtThePath)
                        syncCopy();
                    if (then == Then::StickAwayAndBack)
                        QDir().rename(stick, stick + " away");
                    QStringList toldFiles, toldCopies, removedCopies;
                    bool wholeTold = false, silent = false;
                    // A start whose note the user leaves open, before what follows.
                    const bool firstLeftOpen = then == Then::SyncCopyBetweenStarts || then == Then::StickAwayAndBack;
                    for (int start = firstLeftOpen ? -1 : 0; start < 4 && !silent; ++start) {
                        const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
                        for (const vx_platform::KeptSave& kept : done.toTell) {
                            ++told;
                            if (kept.reachable && !QFileInfo::exists(kept.file))
                                faults << QString::fromStdString(what) + ": told " + kept.file + ", which is not there";
                            if (kept.reachable)
                                toldFiles << kept.file;
                            if (kept.saving != target)
                                faults << QString::fromStdString(what) + ": told " + kept.file + " as the save of <" + kept.saving + ">";
                            if (!kept.copy.isEmpty()) {
                                ++toldWithCopy;
                                toldCopies << kept.copy;
                                if (vxReadFile(kept.copy) != whole)
                                    faults << QString::fromStdString(what) + ": told the copy " + kept.copy + ", which is not whole";
                                if (kept.copy.startsWith(vx_platform::unfinishedSavesFolder()))
                                    faults << QString::fromStdString(what) + ": told a copy in the register";
                            }
                            // One waiting for its folder is in the folder the stick took away.
                            const QString away = QString(kept.file).replace(stick, stick + " away");
                            wholeTold = wholeTold
                                        || (kept.whole
                                            && (vxReadFile(kept.copy) == whole || vxReadFile(kept.file) == whole
                                                || (!kept.reachable && vxReadFile(away) == whole)));
                        }
                        if (start < 0) {
                            if (then == Then::SyncCopyBetweenStarts) {
                                syncCopy();
                            } else {
                                // Back, as a remount makes it: a disk through FUSE numbers its nodes anew.
                                QDir().rename(stick + " away", stick);
                                waitingUntold += int(done.waiting.size() - done.toTell.size());
                                if (disk.identities != 0)
                                    ++vxMountNumber;
                            }
                            continue;
                        }
                        silent = done.toTell.isEmpty();
                        if (silent)
                            break;
                        if (start == 0 && then == Then::UserRemovesHiddenFile) {
                            for (const QString& file : toldFiles)
                                QFile::remove(file);
                            continue;
                        }
                        if (start == 0 && then == Then::UserRemovesCopy) {
                            for (const QString& copy : toldCopies)
                                if (QFile::remove(copy))
                                    removedCopies << copy;
                        }
                        vx_platform::forgetKeptSaves(done.toTell);
                        // No copy of an entry the note ended is left in the register, told or not.
                        for (const vx_platform::KeptSave& kept : done.toTell)
                            if (QFileInfo::exists(vx_platform::unfinishedSavesFolder() + "/" + kept.entry + ".copy"))
                                faults << QString::fromStdString(what) + ": END NOTE left the copy of " + kept.entry;
                    }
                    if (!silent)
                        faults << QString::fromStdString(what) + ": still told after END NOTE";
                    const QStringList left = everythingIn(vx_platform::unfinishedSavesFolder());
                    if (!left.isEmpty())
                        faults << QString::fromStdString(what) + ": the register holds " + left.join(", ");
                    for (const QString& file : filesUnder(vx_platform::handedOverCopiesFolder()))
                        if (!toldCopies.contains(file) || removedCopies.contains(file))
                            faults << QString::fromStdString(what) + ": " + file + " was never told";
                    if (!removedCopies.isEmpty() && !everythingIn(vx_platform::handedOverCopiesFolder()).isEmpty())
                        faults << QString::fromStdString(what) + ": the copies' folder holds "
                                      + everythingIn(vx_platform::handedOverCopiesFolder()).join(", ");
                    for (const QString& name : filesIn(folder))
                        if (vx_platform::isFileBesideName(name) && !toldFiles.contains(folder + "/" + name))
                            faults << QString::fromStdString(what) + ": " + name + " was left beside untold";
                    const QByteArray atTheName = vxReadFile(target);
                    if (listedWhole && atTheName != whole && !wholeTold)
                        faults << QString::fromStdString(what) + ": the whole new file is neither at its name nor told";
                    if (!asNew && atTheName != old && atTheName != whole)
                        faults << QString::fromStdString(what) + ": the file saved over is not whole";
                }
            }
        }
    }
    std::printf("%d kills of saves, %d saves told (%d with a copy), %d waits untold for a stick away\n",
                cases, told, toldWithCopy, waitingUntold);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

// An id whose copy a start handed to the user is not taken again: a later save's copy of a file of
// the same name and size is told where it is, and the copy told before stays as it was.
TEST(FileBeside, AnIdWhoseCopyWasHandedOverIsNotTakenAgain)
{
    const VxDiskWithoutProof fuse;
    const QString dir = freshFolder("handed-over-id");
    const quint32 id = 0x1d0c0001;
    const QString earlier = vx_platform::handedOverCopiesFolder() + "/" + temporaryName(id).mid(4, 8) + "/Job.xml";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).path()));
    ASSERT_FALSE(vxWriteFile(earlier, "an earlier save's").isEmpty());
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(dir + "/Job.xml", id, true, "the newer save's"), 'c');
    EXPECT_FALSE(QFileInfo::exists(entryPathOf(id)));
    ASSERT_TRUE(QFile::remove(dir + "/Job.xml"));
    const vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
    ASSERT_EQ(done.toTell.size(), 1);
    EXPECT_NE(done.toTell.at(0).copy, earlier);
    EXPECT_EQ(vxReadFile(done.toTell.at(0).copy), "the newer save's");
    EXPECT_EQ(vxReadFile(earlier), "an earlier save's");
}

// END NOTE ends only the entries it told: one of the same id that a later save made once the told
// entry went (its file removed by the user) stays, as does its file.
TEST(FileBeside, EndNoteEndsOnlyTheEntriesItTold)
{
    const VxDiskWithoutProof fuse;
    const QString dir = freshFolder("end-note-told");
    const quint32 id = 0xe0d00001;
    const QString temp = dir + "/" + temporaryName(id);
    ASSERT_FALSE(vxWriteFile(dir + "/Camera.icc", "the profile").isEmpty());
    ASSERT_EQ(saveKilledOnceListed(dir + "/Camera.icc", id, true), 'l');
    ASSERT_FALSE(vxWriteFile(temp, "part of a profile").isEmpty());
    const vx_platform::UnfinishedSavesCleanUp told = vx_platform::cleanUpUnfinishedSaves();
    ASSERT_EQ(told.toTell.size(), 1);
    ASSERT_TRUE(QFile::remove(temp));
    EXPECT_EQ(vx_platform::cleanUpUnfinishedSaves().toTell.size(), 0);
    ASSERT_FALSE(QFileInfo::exists(entryPathOf(id)));
    // A later save of a file in another folder under the same id, killed.
    const QString other = freshFolder("end-note-told-later");
    ASSERT_FALSE(vxWriteFile(other + "/Report.pdf", "the report").isEmpty());
    ASSERT_EQ(saveKilledOnceListed(other + "/Report.pdf", id, true), 'l');
    ASSERT_TRUE(QFileInfo::exists(entryPathOf(id)));
    EXPECT_EQ(vx_platform::forgetKeptSaves(told.toTell), 0);
    EXPECT_TRUE(QFileInfo::exists(entryPathOf(id)));
}

// A save as new whose temporary another program replaced before the save copied it: the save takes
// no name and copies nothing of that file into the register.
TEST(FileBeside, ASaveAsNewCopiesOnlyItsOwnTemporary)
{
    const QString dir = freshFolder("copies-its-own");
    const QString target = dir + "/Job.xml";
    vxNoReplaceRefusal = EINVAL;
    vxLinkRefusal = EPERM;
    bool swapped = false;
    vxBeforeRename = [&](const char*) {
        if (swapped)
            return;
        swapped = true;
        for (const QString& name : filesIn(dir))
            if (vx_platform::isFileBesideName(name)) {
                QFile::remove(dir + "/" + name);
                vxWriteFile(dir + "/" + name, "another program's");
            }
    };
    const auto restore = qScopeGuard([] {
        vxBeforeRename = nullptr;
        vxNoReplaceRefusal = 0;
        vxLinkRefusal = 0;
    });
    EXPECT_FALSE(vx_platform::isSaved(vx_platform::saveNewFileBeside(target, "the job")));
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()), QStringList());
    EXPECT_EQ(everythingIn(vx_platform::handedOverCopiesFolder()), QStringList());
}

// A save by a user whom the folder refuses (not the test's own: as root, it runs as nobody) fails
// in words, the file saved over kept: a folder it may not write into (a file in it that anyone may
// write), and a file it may not write that has write bits (another user's).
TEST(FileBeside, ASaveThePermissionsRefuseIsToldInWords)
{
    const QString dir = freshFolder("refused");
    const QString closed = dir + "/closed", open = dir + "/open";
    QDir().mkpath(closed);
    QDir().mkpath(open);
    ASSERT_FALSE(vxWriteFile(closed + "/Job.xml", "the old job").isEmpty());
    ASSERT_FALSE(vxWriteFile(open + "/Camera.icc", "the old profile").isEmpty());
    ASSERT_EQ(chmod(QFile::encodeName(closed + "/Job.xml").constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(open + "/Camera.icc").constData(), 0644), 0);
    const bool root = geteuid() == 0;
    if (!root) {
        ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), 0555), 0);
    }
    // The way to the test's folders open to anyone for the time of the test: the sandbox and every
    // folder above it that another user may not pass (a private TMPDIR, as mktemp -d makes it).
    std::vector<std::pair<QByteArray, mode_t>> opened;
    const auto closeTheWay = qScopeGuard([&] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) chmod(it->first.constData(), it->second);
    });
    for (QString way = QString::fromStdString(vxTestSandbox()); way.size() > 1; way = QFileInfo(way).path()) {
        const QByteArray folder = QFile::encodeName(way);
        struct stat was;
        ASSERT_EQ(stat(folder.constData(), &was), 0) << way.toStdString();
        if ((was.st_mode & 0001) != 0)
            continue;
        ASSERT_EQ(chmod(folder.constData(), (was.st_mode & 07777) | 0011), 0) << way.toStdString();
        opened.emplace_back(folder, was.st_mode & 07777);
    }
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(answers[0]);
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const int folder = vx_platform::saveFileBeside(closed + "/Job.xml", "the new job");
        const int file = root ? vx_platform::saveFileBeside(open + "/Camera.icc", "the new profile") : vx_platform::kSaveFileReadOnly;
        const QByteArray said = QByteArray::number(folder) + '\n' + QByteArray::number(file) + '\n'
                                + vx_platform::saveFailureText(folder).toUtf8();
        (void)!write(answers[1], said.constData(), size_t(said.size()));
        _exit(0);
    }
    close(answers[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = read(answers[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, int(n));
    close(answers[0]);
    int status = 0;
    waitpid(child, &status, 0);
    chmod(QFile::encodeName(closed).constData(), 0755);
    const QList<QByteArray> lines = said.split('\n');
    ASSERT_EQ(lines.size(), 3) << said.toStdString();
    EXPECT_EQ(lines.at(0).toInt(), EACCES);
    EXPECT_EQ(lines.at(1).toInt(), int(vx_platform::kSaveFileReadOnly));
    EXPECT_EQ(lines.at(2).toStdString(), "the folder is not writable");
    EXPECT_EQ(vxReadFile(closed + "/Job.xml"), "the old job");
    EXPECT_EQ(vxReadFile(open + "/Camera.icc"), "the old profile");
    EXPECT_EQ(filesIn(closed), QStringList{"Job.xml"});
    EXPECT_EQ(filesIn(open), QStringList{"Camera.icc"});
}

// A copy in the register whose entry is gone (its save was killed after it removed the entry,
// before the copy) goes at the next start, whatever its file's name; the copy of a save that still
// runs (in another instance) stays, as its entry does.
TEST(FileBeside, ACopyWhoseEntryIsGoneGoesAtTheNextStart)
{
    const VxDiskWithoutProof fuse;
    const QString dir = freshFolder("copy-without-entry");
    const quint32 running = 0xc0b10001;
    pid_t child = -1;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(dir + "/Running.xml", running, true, "a running save's", &child), 'c');
    const auto killChild = qScopeGuard([child] { vxKillChild(child); });
    const QString left = vx_platform::unfinishedSavesFolder() + "/0c0b1e02.copy";
    ASSERT_TRUE(QDir().mkpath(left));
    ASSERT_FALSE(vxWriteFile(left + "/Anything.xml", "a whole job").isEmpty());
    vx_platform::cleanUpUnfinishedSaves();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(everythingIn(vx_platform::unfinishedSavesFolder()),
              QStringList({temporaryName(running).mid(4, 8), temporaryName(running).mid(4, 8) + ".copy"}));
}
