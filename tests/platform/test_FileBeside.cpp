// New files made beside the file they will replace: an unused name, never through a link, and
// the mode of any new file of the user (0666 less the umask), so that a profile or report written
// over an older one stays readable by whoever could read a new one. Whole-file saves through
// them: a full disk, a read-only file, a name of the longest length, a producer whose file comes
// out cut, a kill at any moment and the clean-up of what a killed save left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBeside.h"
#include "vx_full_disk.h"
#include "vx_kill_during_save.h"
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
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        Umask scoped(mask);
        QString path;
        const int fd = vx_platform::createFileBeside(target, &path);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        close(fd);
        EXPECT_TRUE(path.startsWith(dir + "/.vx-") && path.endsWith(".tmp")) << path.toStdString();
        EXPECT_TRUE(vx_platform::isFileBesideName(QFileInfo(path).fileName())) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << std::oct << mask;
        QFile::remove(path);
    }
    std::set<QString> names;
    for (int i = 0; i < 20; ++i) {
        QString path;
        const int fd = vx_platform::createFileBeside(target, &path);
        ASSERT_GE(fd, 0);
        close(fd);
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 20u);
    QString path;
    EXPECT_EQ(vx_platform::createFileBeside(dir + "/no/such/folder/x.icc", &path), -1);
    EXPECT_EQ(vx_platform::createFileBeside(QString(), &path), -1);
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

// A producer writing the PDF-like text in pieces, as a printer does, to the path (not the descriptor).
int writeByPath(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return EIO;
    for (int at = 0; at < bytes.size(); at += 1000)
        f.write(bytes.mid(at, 1000)); // errors unseen, as the printer's
    f.close();
    return 0;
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
            // A producer whose own writes fail unseen: the cut file fails the check, the reason
            // is what a write meets now.
            const QByteArray pdf = "%PDF-1.4\n" + QByteArray(c.size, 'p') + "\n%%EOF\n";
            EXPECT_EQ(vx_platform::saveFileBeside(
                          target, [&](int, const QString& path) { return writeByPath(path, pdf); }, endsWhole),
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

    EXPECT_EQ(vx_platform::saveFileBeside(target, [](int, const QString&) { return EIO; }), EIO);
    EXPECT_EQ(vx_platform::saveFileBeside(
                  target, [](int fd, const QString&) { return vx_platform::writeAllTo(fd, "cut", 3); },
                  [](const QString&) { return false; }),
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

// The clean-up at start removes what a killed save left, and nothing else: no file of another
// form, no link, no folder, no temporary a running save holds.
TEST(FileBeside, StaleTemporariesAreRemovedOthersNever)
{
    const QString dir = freshFolder("stale");
    const QStringList others = {"Studio.xml.a1b2c3d4", "report.pdf.XyZ123", ".vx-1234567.tmp", ".vx-123456789.tmp",
                                ".vx-ABCDEF12.tmp",   "x.vx-12345678.tmp", ".vx-12345678.tmp~", "job.xml"};
    for (const QString& name : others)
        vxWriteFile(dir + "/" + name, "keep");
    vxWriteFile(dir + "/.vx-0badf00d.tmp", "stale");
    vxWriteFile(dir + "/target", "t");
    ASSERT_EQ(symlink("target", QFile::encodeName(dir + "/.vx-11111111.tmp").constData()), 0);
    QDir().mkpath(dir + "/.vx-22222222.tmp");
    QString held;
    const int fd = vx_platform::createFileBeside(dir + "/target", &held);
    ASSERT_GE(fd, 0);

    EXPECT_EQ(vx_platform::removeStaleFilesBeside(dir), 1);
    EXPECT_FALSE(QFileInfo::exists(dir + "/.vx-0badf00d.tmp"));
    for (const QString& name : others)
        EXPECT_EQ(vxReadFile(dir + "/" + name), "keep") << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/.vx-11111111.tmp").isSymLink());
    EXPECT_TRUE(QFileInfo(dir + "/.vx-22222222.tmp").isDir());
    EXPECT_TRUE(QFileInfo::exists(held));
    close(fd);
    EXPECT_EQ(vx_platform::removeStaleFilesBeside(dir), 1);
    EXPECT_FALSE(QFileInfo::exists(held));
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
            const int failure = c.byProducer ? vx_platform::saveFileBeside(
                                                   target,
                                                   [&](int, const QString& path) { return writeByPath(path, versions[version]); },
                                                   endsWhole)
                                             : vx_platform::saveFileBeside(target, versions[version]);
            if (failure != 0)
                _exit(3);
        });
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}
