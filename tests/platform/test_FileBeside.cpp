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
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FileBeside.h"
#include "vx_full_disk.h"
#include "vx_kill_during_save.h"
#include "vx_folder_sync_fault.h"
#include "vx_save_keeps_file.h"
#include "vx_test_env.h"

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

// A save in a child process, held inside its producer once it has written: the child tells the
// pipe and waits to be killed.
pid_t saveHeldInAChild(const QString& target)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        vx_platform::saveFileBeside(target, [&](int fd) {
            vx_platform::writeAllTo(fd, "half", 4);
            (void)!write(pipeFds[1], "w", 1);
            for (;;)
                pause();
            return 0;
        });
        _exit(0);
    }
    close(pipeFds[1]);
    char c = 0;
    const bool told = child > 0 && read(pipeFds[0], &c, 1) == 1;
    close(pipeFds[0]);
    return told ? child : -1;
}

void killChild(pid_t child)
{
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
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
    killChild(killed);

    EXPECT_EQ(vx_platform::removeUnfinishedSaves(), 1);
    EXPECT_FALSE(QFileInfo::exists(behind + "/" + killedTemp.first()));
    EXPECT_EQ(vxReadFile(dir + "/" + runningTemp.first()), "half");
    killChild(running);
    EXPECT_EQ(vx_platform::removeUnfinishedSaves(), 1);
    EXPECT_EQ(vx_platform::removeUnfinishedSaves(), 0);
    for (const QString& path : planted)
        EXPECT_EQ(vxReadFile(path), "the user's own") << path.toStdString();
    EXPECT_EQ(filesIn(dir), QStringList{".vx-0badf00d.tmp"});
    EXPECT_EQ(filesIn(behind), QStringList{".vx-12345678.tmp"});
    EXPECT_TRUE(filesIn(vx_platform::unfinishedSavesFolder()).isEmpty());
    for (const QString& path : planted)
        QFile::remove(path);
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
                vx_platform::removeUnfinishedSaves();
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
        killChild(child);
    vx_platform::removeUnfinishedSaves();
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
