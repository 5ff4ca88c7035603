// What a job keeps while the application runs and outside its file: the film curves of the
// cameras (found without regard to case, later ones set aside in "Extracted") and the run-time
// reset.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "qmrk_ColorCurve.h"
#include "vx_Job.h"

#include <QFile>

namespace {

// Three points with fixed ends at 0 and 100. Only the middle differs between calls, so its value
// tells afterwards which curve a file holds.
qmrk_ColorCurve filmCurve(double middle)
{
    qmrk_ColorCurve c;
    c.setType(QStringLiteral("n"));
    c.setRanges(0, 100, 0, 100, 0);
    c.addPoint(0, 0, 0);
    c.addPoint(50, middle, 0);
    c.addPoint(100, 100, 0);
    return c;
}

// A fresh film-curves folder of the test run.
QString curvesFolder(const QString& name)
{
    // Removes what an earlier case or run left but does not create the folder. A test that saves
    // files there itself must call mkpath first; writeFilmCurve is expected to make the folder on
    // its own.
    const QString dir = QString::fromStdString(vxTestSandbox()) + "/" + name;
    QDir(dir).removeRecursively();
    return dir;
}

double middleOf(const QString& path)
{
    const qmrk_ColorCurve c(path);
    // -1 stands for both an empty curve and a missing point at 50. It lies outside the 0 to 100 of
    // the test curves, so it cannot be mistaken for an expected middle.
    return c.isEmpty(0) ? -1.0 : c.channel(0)->points.value(50, -1.0);
}

void expectWellFormed(const QString& path)
{
    // Without xmllint this check is skipped quietly and the calling test goes on with its other
    // checks.
    if (!haveXmllint())
        return;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(runXmllint(QString::fromUtf8(f.readAll()), {"--noout"}), 0) << path.toStdString();
}

// Opens the job's per-target lists to the test, which needs their sizes and must fill entries
// without loading images.
class RuntimeJob : public vx_Job
{
public:
    using vx_Job::vx_Job;
    QList<int> listSizes() const
    {
        return {mC1TifFilePaths.size(), mChartImageFilePaths.size(), mWhiteImageFilePaths.size(),
                mC1TifImages.size(), mChartImages.size(), mWhiteImages.size(), mChartTargets.size(),
                mPatchGrids.size()};
    }
    void setPaths(int target, const QString& path)
    {
        // Writes by index and adds no entry, so the lists must already reach the given target.
        mChartImageFilePaths[target] = mWhiteImageFilePaths[target] = mC1TifFilePaths[target] = path;
    }
};

} // namespace

TEST(FilmCurve, FoundByCameraNameWithoutBlanksInAnyCase)
{
    // The camera "Canon EOS 5D" is looked up as "CanonEOS5D.xml", with the case of name and
    // extension ignored. Blanks are dropped from the camera name only, so a file with blanks does
    // not match; neither does a longer name or a file in "Extracted".
    struct Case
    {
        const char* file;
        bool found;
    } cases[] = {
        {"CANONEOS5D.xml", true},
        {"canoneos5d.xml", true},
        {"CanonEOS5D.XML", true},
        {"Extracted/CanonEOS5D.xml", false},
        {"Canon EOS 5D.xml", false},
        {"CanonEOS5DMk3.xml", false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, otherwise a file from an earlier case would still be found and
        // hide a wrong answer.
        const QString dir = curvesFolder("curves-find");
        QDir().mkpath(dir + "/Extracted");
        ASSERT_TRUE(filmCurve(60).save(dir + "/" + c.file));
        vx_Job job(dir, "");
        EXPECT_EQ(job.hasFilmCurve("Canon EOS 5D"), c.found) << c.file;
    }
}

TEST(FilmCurve, NoFolderOrAnEmptyCurveIsNoFilmCurve)
{
    EXPECT_FALSE(vx_Job("", "").hasFilmCurve("Canon EOS 5D"));
    EXPECT_FALSE(vx_Job("", "").writeFilmCurve(filmCurve(60), "Canon EOS 5D"));

    // A regular file stands where the parent folder would have to be, so the curves folder can be
    // neither read nor created.
    const QString file = QString::fromStdString(vxWriteSandboxFile("not-a-folder", "x"));
    vx_Job blocked(file + "/curves", "");
    EXPECT_FALSE(blocked.hasFilmCurve("Canon EOS 5D"));
    EXPECT_FALSE(blocked.writeFilmCurve(filmCurve(60), "Canon EOS 5D"));

    const QString dir = curvesFolder("curves-empty");
    QDir().mkpath(dir);
    qmrk_ColorCurve empty;
    empty.setType("n");
    // The file exists under the right name, so the false below comes from the curve having no
    // points and not from a failed search.
    ASSERT_TRUE(empty.save(dir + "/CanonEOS5D.xml"));
    EXPECT_FALSE(vx_Job(dir, "").hasFilmCurve("Canon EOS 5D"));
}

TEST(FilmCurve, LaterCurvesOfACameraGoToExtracted)
{
    // Two levels below the removed folder, so the first write has to create the whole path.
    const QString dir = curvesFolder("curves-write") + "/deep/er";
    vx_Job job(dir, "");
    ASSERT_TRUE(job.writeFilmCurve(filmCurve(60), "Canon EOS 5D"));
    const QString first = dir + "/CanonEOS5D.xml";
    const QString extracted = dir + "/Extracted/CanonEOS5D.xml";
    EXPECT_DOUBLE_EQ(middleOf(first), 60.0);
    EXPECT_FALSE(QFile::exists(extracted));
    EXPECT_TRUE(job.hasFilmCurve("Canon EOS 5D"));

    // The first file is taken now, so this curve goes to "Extracted" while the one in use keeps
    // its middle of 60.
    ASSERT_TRUE(job.writeFilmCurve(filmCurve(65), "Canon EOS 5D"));
    EXPECT_DOUBLE_EQ(middleOf(extracted), 65.0);
    ASSERT_TRUE(job.writeFilmCurve(filmCurve(70), "Canon EOS 5D"));
    EXPECT_DOUBLE_EQ(middleOf(extracted), 70.0) << "the third replaces the second";
    EXPECT_DOUBLE_EQ(middleOf(first), 60.0) << "the first stays the one in use";
    // One file after two later writes: the newer curve takes the place of the older and is not
    // stored beside it under another name.
    EXPECT_EQ(QDir(dir + "/Extracted").entryList(QDir::Files).size(), 1);
    expectWellFormed(first);
    expectWellFormed(extracted);
}

// Replacing a curve file that failed was reported as success, because the older file of the
// name was still there.
TEST(FilmCurve, AFailedReplaceIsAFailure)
{
    const QString dir = curvesFolder("curves-replace");
    vx_Job job(dir, "");
    ASSERT_TRUE(job.writeFilmCurve(filmCurve(60), "Canon EOS 5D"));
    // The second write puts a file into "Extracted", so the failing third one has something to
    // replace.
    ASSERT_TRUE(job.writeFilmCurve(filmCurve(65), "Canon EOS 5D"));
    const QString extracted = dir + "/Extracted/CanonEOS5D.xml";
    EXPECT_DOUBLE_EQ(middleOf(extracted), 65.0);
    QFile file(extracted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // All bytes are kept for the comparison, since a file cut short or partly rewritten might
    // still show the same middle point.
    const QByteArray before = file.readAll();
    file.close();
    // A curve the file format cannot hold (a control character in its type) is not written.
    qmrk_ColorCurve unwritable = filmCurve(70);
    // XML 1.0 does not allow the character U+0001, not even as an escape.
    unwritable.setType(QStringLiteral("n\x01"));
    EXPECT_FALSE(job.writeFilmCurve(unwritable, "Canon EOS 5D"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the older file stays";
}

TEST(FilmCurve, FileNamesAreSafe)
{
    const QString dir = curvesFolder("curves-safe");
    vx_Job job(dir, "");
    // Blanks are dropped; a leading dot, a slash and a control character each become "_". So
    // "../escape" turns into "_._escape": the first dot and the slash are replaced, the second dot
    // stays.
    struct Case
    {
        QString camera;
        const char* file;
    } cases[] = {
        {QString("Cam") + QChar(0x07) + "X", "Cam_X.xml"},
        {".hidden cam", "_hiddencam.xml"},
        {"../escape", "_._escape.xml"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(job.writeFilmCurve(filmCurve(60), c.camera)) << c.file;
        EXPECT_TRUE(QFile::exists(dir + "/" + c.file)) << c.file;
        // The search has to change the name in the same way as the write did, or the stored curve
        // would never be found again.
        EXPECT_TRUE(job.hasFilmCurve(c.camera)) << c.file;
    }
    // Three cameras give three files directly in the folder, so no two names fell together and
    // none was set aside in "Extracted".
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
    // This is where "../escape" would land if it were joined to the folder unchanged.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(vxTestSandbox()) + "/escape.xml"));
}

TEST(ResetRuntime, LeavesTheStateOfANewJobButKeepsTheSettings)
{
    RuntimeJob job("", "");
    job.mTargets.setTargetInfo(makeTarget("A"));
    job.mTargets.setTargetInfo(makeTarget("B"));
    for (vx_targetInfo* t : job.mTargets.mTargetInfos)
        t->addShot("/shots/one.tif");
    // Must come before setPaths(2, ...), which needs an entry at index 2 in each path list.
    job.selectTarget(2);
    job.setPaths(2, "/shots/one.tif");
    job.setProfileName("Camera Chart");
    job.setProfilePrefix("Camera-");
    job.setProfileExtension("dcp");
    job.setUseWhite(true);
    job.expertSettings()->valueChanged("profileTypeCamera", "Repro+", false);
    // Makes sure there is something to shrink; with one entry per list the check after the reset
    // would prove nothing.
    ASSERT_EQ(job.listSizes(), QList<int>({3, 3, 3, 3, 3, 3, 3, 3}));

    job.resetRuntime();
    EXPECT_EQ(job.currentTarget(), 0);
    // One entry stays in each list, not none, so that index 0, the current target after the reset,
    // remains valid.
    EXPECT_EQ(job.listSizes(), QList<int>({1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(job.chartImageFilePath(-1).isEmpty());
    EXPECT_TRUE(job.whiteImageFilePath().isEmpty());
    EXPECT_TRUE(job.chartC1TifFilePath().isEmpty());
    EXPECT_TRUE(job.profileName().isEmpty());
    // The targets themselves survive the reset; only the shots collected for them are dropped.
    ASSERT_EQ(job.mTargets.mTargetInfos.size(), 2);
    for (const vx_targetInfo* t : job.mTargets.mTargetInfos)
        EXPECT_TRUE(t->mShots.isEmpty());
    // Prefix, extension, white use and expert settings count as settings and stay, while the
    // profile name set beside them is cleared.
    EXPECT_EQ(job.profilePrefix(), "Camera-");
    EXPECT_EQ(job.profileExtension(), "dcp");
    EXPECT_TRUE(job.useWhite());
    EXPECT_EQ(job.expertSettings()->profileTypeCamera(), "Repro+");
}
