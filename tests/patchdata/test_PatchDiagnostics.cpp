// Diagnostic files of the patch data code land in the private working folder, and stay there when
// the folder is taken away and its name taken over while the program runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "CollectData.h"
#include "GreyCurves.h"
#include "PatchDiagnostics.h"
#include "PreparationTestSets.h"
#include "platform/PrivateTempFolder.h"
#include "vx_test_env.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Five neutral "CMY " patches: a grey fit that writes five lines to "logGray.txt".
short fitGrey()
{
    std::vector<TestPatch> patches;
    for (float x : {4.0f, 16.0f, 25.0f, 64.0f, 100.0f}) patches.push_back({"GB", {x, x, x}, {x, 0, 0}});
    auto set = makeSet(kPDSigCMY, 3, kPDSigLab, patches);
    short s1 = 0, s2 = 0;
    Curves first{256, &s1}, second{256, &s2};
    testing::internal::CaptureStderr();
    const short s = FitGrayCurves(set.get(), &first, &second);
    testing::internal::GetCapturedStderr();
    return s;
}

bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    return mkdir(p.constData(), mode) == 0 && chmod(p.constData(), mode) == 0;
}

bool makeLink(const QString& target, const QString& link)
{
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

TEST(PatchDiagnostics, FilesGoToThePrivateWorkingFolder)
{
    const std::string path = PatchDiagnosticPath("matrix_in.txt");
    const QString work = vx_platform::privateTempFolder() + "/tmpvexa";
    EXPECT_EQ(path, QFile::encodeName(work + "/matrix_in.txt").toStdString());
    EXPECT_EQ(path.rfind(vxTestSandbox(), 0), 0u) << path;
    EXPECT_EQ(PatchDiagnosticFolder(), QFile::encodeName(work).toStdString());
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(work).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(PatchDiagnosticPath(""), "");

    std::FILE* f = PatchDiagnosticOpen("matrix_in.txt");
    ASSERT_NE(f, nullptr);
    std::fputs("one\n", f);
    std::fclose(f);
    EXPECT_EQ(readAll(QString::fromStdString(path)), "one\n");
    EXPECT_EQ(PatchDiagnosticOpen("../escape.txt"), nullptr);
}

// A temporary-folder cleaner removes the private folder while the program runs; someone creates
// the name again, with the grey-fit log linked to a file of theirs. The next fit writes its log
// without following the link and without truncating the link's target.
TEST(PatchDiagnostics, TakenOverFolderNeitherFollowsNorTruncatesALink)
{
    const QString victim = QString::fromStdString(vxTestSandbox()) + "/victim.txt";
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/elsewhere";
    struct Case
    {
        const char* name;
        // Builds the taken-over folder at path; the log name inside links to the victim.
        bool (*build)(const QString& path, const QString& victim, const QString& elsewhere);
    } cases[] = {
        {"re-created open to others",
         [](const QString& p, const QString& v, const QString&) {
             return makeFolder(p, 0755) && makeFolder(p + "/tmpvexa", 0755) && makeLink(v, p + "/tmpvexa/logGray.txt");
         }},
        {"re-created private",
         [](const QString& p, const QString& v, const QString&) {
             return makeFolder(p, 0700) && makeFolder(p + "/tmpvexa", 0700) && makeLink(v, p + "/tmpvexa/logGray.txt");
         }},
        {"working folder is a link",
         [](const QString& p, const QString& v, const QString& e) {
             return makeFolder(p, 0700) && makeFolder(e, 0700) && makeLink(v, e + "/logGray.txt") &&
                    makeLink(e, p + "/tmpvexa");
         }},
        {"private folder is a link",
         [](const QString& p, const QString& v, const QString& e) {
             return makeFolder(e, 0700) && makeFolder(e + "/tmpvexa", 0700) &&
                    makeLink(v, e + "/tmpvexa/logGray.txt") && makeLink(e, p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(vxWriteFile(victim, "precious\n").isEmpty());
        ASSERT_EQ(fitGrey(), 0);  // the folder in use, with a log in it
        const QString folder = vx_platform::privateTempFolder();
        ASSERT_EQ(readAll(GrayFitLogPath()).count('\n'), 5);

        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(c.build(folder, victim, elsewhere));

        ASSERT_EQ(fitGrey(), 0);
        EXPECT_EQ(readAll(victim), "precious\n");
        const QString log = GrayFitLogPath();
        struct stat st;
        ASSERT_EQ(lstat(QFile::encodeName(log).constData(), &st), 0) << log.toStdString();
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readAll(log).count('\n'), 5);
        EXPECT_FALSE(QFileInfo(log).canonicalFilePath().startsWith(elsewhere)) << log.toStdString();

        // Clear the scene for the next case: the taken-over name and the other folder go.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        QFile::remove(elsewhere);
        QDir(elsewhere).removeRecursively();
    }
}
