// Preparing a profiling run: the measurement files of every target (read back by LittleCMS), the
// records handed to the profiling thread, observer and illuminant of non-spectral runs, the
// illuminant spectrum and the film curve's transfer table, and every refusal with its result.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "Config.h"
#include "patchdata/ProfileTypes.h"
#include "PreparedJob.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_RunRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The recorded run, the installed computation and the configured paths are shared by the whole
// program, so each test sets them anew and takes the computation out again at its end.
class JobPrepare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seenRun() = SeenRun();
        MyThread::setComputation(&recordingComputation);
        mRoot = QString::fromStdString(vxTestSandbox()) + "/prepare";
        QDir().mkpath(mRoot);
        // The paths must be set before the working folder is asked for, since that folder depends
        // on them.
        Config::instance()->setPaths(mRoot, mRoot + "/Templates", "Copyright Test");
        mWork = Config::workingFolder();
        // A failure here skips the test body but not TearDown(), which then finds mMadeMakerFolder
        // still false and deletes nothing.
        ASSERT_FALSE(mWork.isEmpty());
        // The profile folders are shared with the other suites of the program, which expect
        // the sandbox without them.
        mMakerFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/icc";
        mMadeMakerFolder = !QFileInfo::exists(mMakerFolder);
    }
    void TearDown() override
    {
        // The run has to be over before the computation is taken away and the folder is deleted,
        // as both may still be in use until then.
        EXPECT_TRUE(finishRun());
        MyThread::setComputation(nullptr);
        if (mMadeMakerFolder)
            QDir(mMakerFolder).removeRecursively();
    }

    // Fills in the arguments that most tests leave alone; the 2 is the optimization that the
    // recorded run must show. The name is an output, set when a run starts and left as it was by
    // the refusals that check it.
    int prepare(PreparedJob& job, QString& name, EXPERT_SETTINGS* expert = nullptr,
                csContext::Illuminant illuminant = csContext::D50, const QString& illuminantFile = QString(),
                const qmrk_Spline1* curve = nullptr, bool xyz = false)
    {
        return job.prepare(name, xyz, 2, illuminant, illuminantFile, expert, false, nullptr, curve, 1.0, 0.0, {});
    }
    static QByteArray readAll(const QString& path)
    {
        // A file that cannot be opened gives an empty array, so a missing file fails the content
        // checks instead of stopping the test.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Sets of a measurement file as LittleCMS reads it; -1 when it does not read.
    static int it8Sets(const QString& path)
    {
        cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, QFile::encodeName(path).constData());
        if (!it8)
            return -1;
        // The property is read as a number in double form and the handle is freed before
        // returning, so callers have nothing to release.
        const int n = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
        cmsIT8Free(it8);
        return n;
    }

    QString mRoot, mWork, mMakerFolder;
    bool mMadeMakerFolder = false;
};

} // namespace

TEST_F(JobPrepare, TestIccGivesTheMeasurementFilesAndTheRun)
{
    PreparedJob job;
    // The patch counts are 4 x 6 = 24 and 2 x 3 = 6, which gives the 30 sets in both measurement
    // files and the second target's first patch at 24.
    job.addTarget("ColorChecker", 4, 6);
    job.addTarget("Second", 2, 3);
    job.selectTarget(1);
    EXPERT_SETTINGS expert;
    expert.method = kProfileTypeArtRepro;
    expert.gray_weight = 2;
    QString name;
    ASSERT_EQ(prepare(job, name, &expert, csContext::D50, QString(), nullptr, true), 0);
    EXPECT_EQ(name, "Test.icc");
    // Preparing covers every target, yet the target selected before the call must still be the
    // current one afterwards.
    EXPECT_EQ(job.currentTarget(), 1);
    // This waits for the thread alone. The done event stays queued until processEvents() below, so
    // the files can be examined in between.
    ASSERT_TRUE(vx_ProfilingThreadMgr::instance()->threadWait(kVxWaitMs));

    // Before the done event is delivered the files are there.
    EXPECT_EQ(it8Sets(mWork + "Test.cie"), 30);
    EXPECT_EQ(it8Sets(mWork + "Test.pix"), 30);

    const SeenRun& s = seenRun();
    ASSERT_EQ(s.calls, 1);
    EXPECT_EQ(s.reference, QFile::encodeName(mWork + "Test.cie").toStdString());
    EXPECT_EQ(s.device, QFile::encodeName(mWork + "Test.pix").toStdString());
    EXPECT_EQ(s.profile, QFile::encodeName(job.profileBasePath() + "Test.icc").toStdString());
    EXPECT_TRUE(QFileInfo(job.profileBasePath()).isDir());
    EXPECT_TRUE(s.flags[4]);   // XYZ
    EXPECT_FALSE(s.flags[5]);  // DNG
    EXPECT_FALSE(s.flags[6]);  // P1MX
    EXPECT_EQ(s.optimization, 2);
    EXPECT_EQ(s.temporaryFolder, QFile::encodeName(Config::instance()->mornelPath()).toStdString());
    EXPECT_EQ(s.copyright, "Copyright Test");
    EXPECT_NE(s.imageInfo.find("<imageInfos>"), std::string::npos);
    ASSERT_TRUE(s.hasExpert);
    EXPECT_EQ(s.expert.method, kProfileTypeArtRepro);
    EXPECT_EQ(s.expert.gray_weight, 2);
    ASSERT_TRUE(s.hasTargets);
    EXPECT_EQ(s.targets.count, 2);
    // The first patches are running offsets into the joint measurement files: target 0 starts at 0
    // and target 1 after its 24 patches.
    EXPECT_EQ(s.targets.first_patch[0], 0);
    EXPECT_EQ(s.targets.first_patch[1], 24);
    EXPECT_STREQ(s.targets.vendor[0], "Vendor");
    EXPECT_STREQ(s.targets.name[0], "ColorChecker");
    EXPECT_STREQ(s.targets.name[1], "Second");
    EXPECT_EQ(s.targets.patches[1], 6);
    EXPECT_EQ(s.targets.pages[1], 1);
    EXPECT_EQ(s.targets.rows[0], 4);
    EXPECT_EQ(s.targets.columns[0], 6);
    // D50 of the colour context as the run's illuminant spectrum, also kept by the job.
    EXPECT_GT(s.spectrumSamples, 0);
    ASSERT_NE(job.illuminantSpectrum(), nullptr);
    EXPECT_EQ(int(job.illuminantSpectrum()->numEntries()), s.spectrumSamples);

    // The done event removes the measurement files.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(mWork + "Test.cie"));
    EXPECT_FALSE(QFile::exists(mWork + "Test.pix"));
}

// The list handed to the thread stops at 64 targets, but the files hold the patches of all 65, 65
// x 2 = 130. The last one listed is T63, starting at patch 63 x 2 = 126; T64 is found in the files
// alone.
TEST_F(JobPrepare, SixtyFiveTargetsAreAllWrittenAndSixtyFourListed)
{
    PreparedJob job;
    for (int i = 0; i < 65; ++i)
        job.addTarget(QString("T%1").arg(i), 1, 2);
    QString name;
    ASSERT_EQ(prepare(job, name), 0);
    ASSERT_TRUE(vx_ProfilingThreadMgr::instance()->threadWait(kVxWaitMs));
    EXPECT_EQ(it8Sets(mWork + "Test.pix"), 130);
    EXPECT_EQ(it8Sets(mWork + "Test.cie"), 130);
    EXPECT_EQ(seenRun().targets.count, 64);
    EXPECT_EQ(seenRun().targets.first_patch[63], 126);
    EXPECT_STREQ(seenRun().targets.name[63], "T63");
}

// One target without spectra is enough to switch the whole run: D65 and observer setting 1 are
// asked for in both cases, but the mixed job gets D50, the 2 degree observer and no spectral
// columns. With spectra throughout, the request stands and setting 1 is written as 10.
TEST_F(JobPrepare, ANonSpectralTargetForcesObserverAndIlluminant)
{
    const struct
    {
        bool secondSpectral;
        const char* illuminant;
        const char* observer;
    } cases[] = {{false, "CIE_D50", "2"}, {true, "CIE_D65", "10"}};
    for (const auto& c : cases) {
        PreparedJob job;
        job.addTarget("A", 2, 2, true);
        job.addTarget("B", 2, 2, c.secondSpectral);
        EXPERT_SETTINGS expert;
        expert.observer = 1;
        QString name;
        ASSERT_EQ(prepare(job, name, &expert, csContext::D65), 0);
        ASSERT_TRUE(vx_ProfilingThreadMgr::instance()->threadWait(kVxWaitMs));
        const QByteArray cie = readAll(mWork + "Test.cie");
        EXPECT_TRUE(cie.contains(QByteArray("ILLUMINANT\t\"") + c.illuminant + "\"")) << c.illuminant;
        EXPECT_TRUE(cie.contains(QByteArray("OBSERVER\t\"") + c.observer + "\"")) << c.observer;
        EXPECT_EQ(cie.contains("R_400"), c.secondSpectral) << c.illuminant;
        EXPECT_EQ(it8Sets(mWork + "Test.cie"), 8);
        // The next case can start only after this run has ended, as prepare() refuses with 5 while
        // one is active.
        ASSERT_TRUE(finishRun());
    }
}

// The 300 characters are cut to 255 and the copy is still terminated: index 254 holds the last n
// and strlen() stops right after it.
TEST_F(JobPrepare, LongTargetNamesAreCutTo255)
{
    PreparedJob job;
    job.addTarget(QString(300, QLatin1Char('n')), 2, 2);
    QString name;
    ASSERT_EQ(prepare(job, name), 0);
    ASSERT_TRUE(vx_ProfilingThreadMgr::instance()->threadWait(kVxWaitMs));
    EXPECT_EQ(std::strlen(seenRun().targets.name[0]), 255u);
    EXPECT_EQ(seenRun().targets.name[0][254], 'n');
}

namespace {
// Set on the profiling thread and polled by the test's thread, hence atomic.
std::atomic<bool> gBlockingStarted{false};
// Stands in for a long computation: it reports that it has started and then spins until the run is
// aborted. A test that installs it must call threadAbort(), or the run never ends.
int blockingComputation(const char*, const char*, const char*, bool, bool, bool, bool, bool, bool, bool, int,
                        const char*, const csSpectrum*, MAKE_PROFILE_PREFS*, const transferFunction*,
                        MakeProfileProgressProc, MakeProfileAbortProc mustAbort, TARGET_DEFINITIONS*,
                        EXPERT_SETTINGS*, const char*, const char*, const char*, const char*, DeltaE_Report*)
{
    gBlockingStarted = true;
    while (!mustAbort())
        std::this_thread::yield();
    return -128;
}
} // namespace

// The refusals come first, while the recording computation is installed, so one check of the call
// count after them covers them all. The case of an active run comes last because it swaps the
// computation.
TEST_F(JobPrepare, RefusalsAndTheirResults)
{
    // 7: reference data that did not load, named with why, before any file is written; a load
    // that succeeds later clears it.
    {
        PreparedJob job;
        job.addTarget("A", 2, 2);
        job.addTarget("B", 2, 2);
        // The good text is kept so that the same target can be repaired later and its fault seen
        // to disappear.
        const QString good = job.mTargets.mTargetInfos[1]->mReferenceData;
        job.mTargets.mTargetInfos[1]->mTargetDefinition = definitionText(4);
        job.mTargets.mTargetInfos[1]->mReferenceData = "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA\n1 2\n";
        job.selectTarget(1);
        // The 6 is loadTarget()'s own result and unrelated to the 6 of prepare() below; the same
        // broken data make prepare() return 7.
        ASSERT_EQ(job.loadTarget(false), 6);
        // Selecting the intact target shows that prepare() also finds a fault in a target that is
        // not the current one.
        job.selectTarget(0);
        const QStringList before = QDir(mWork).entryList(QDir::Files);
        QString name;
        EXPECT_EQ(prepare(job, name), 7);
        EXPECT_EQ(QDir(mWork).entryList(QDir::Files), before);
        EXPECT_EQ(job.unusableReferenceTarget(), 1);
        EXPECT_TRUE(job.referenceFaultText(1).startsWith("they cannot be read as CGATS text")) << job.referenceFaultText(1).toStdString();
        EXPECT_TRUE(job.referenceFaultText(0).isEmpty());
        job.mTargets.mTargetInfos[1]->mReferenceData = good;
        job.selectTarget(1);
        ASSERT_EQ(job.loadTarget(false), 0);
        EXPECT_EQ(job.unusableReferenceTarget(), -1);
    }

    // 6: a profile name that cannot name a file; nothing is touched.
    for (const char* bad : {"", "a/b", ".hidden"}) {
        PreparedJob job;
        job.addTarget("A", 2, 2);
        job.setProfileName(QString::fromLatin1(bad));
        QString name = "unchanged";
        EXPECT_EQ(prepare(job, name), 6) << bad;
        EXPECT_EQ(name, "unchanged");
    }

    // 3: nothing to write.
    {
        PreparedJob job;
        QString name;
        EXPECT_EQ(prepare(job, name), 3);
    }
    // 2: unusable pixel values.
    {
        PreparedJob job;
        // The function supplies the pixel values; zero for every patch is what makes them
        // unusable. The illuminant spectrum must stay unset after this refusal.
        job.addTarget("A", 2, 2, false, [](int, int) { return 0.0; });
        QString name;
        EXPECT_EQ(prepare(job, name), 2);
        EXPECT_EQ(job.illuminantSpectrum(), nullptr);
    }
    // 4: the destination folder cannot be made.
    {
        PreparedJob job;
        job.addTarget("A", 2, 2);
        QString folder = job.profileBasePath();
        // The base path ends in a separator. Without dropping it, path() below would give the
        // folder itself instead of its parent, and no plain file could be created under that name.
        folder.chop(1);
        QDir(folder).removeRecursively();
        QDir().mkpath(QFileInfo(folder).path());
        {
            // A plain file in the folder's place keeps the folder from being made. The inner block
            // closes it before prepare() runs, and it is removed afterwards so that later runs can
            // create the folder.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        QString name;
        EXPECT_EQ(prepare(job, name), 4);
        EXPECT_EQ(job.illuminantSpectrum(), nullptr);
        QFile::remove(folder);
    }
    // 1: no working folder for the measurement files.
    {
        PreparedJob job;
        job.addTarget("A", 2, 2);
        // No folder can be created under /proc, whatever rights the test runs with. The usual
        // paths are put back at once, because the case of the active run needs a working folder.
        Config::instance()->setPaths("/proc/no-such-dir", "/P", "C");
        QString name;
        EXPECT_EQ(prepare(job, name), 1);
        Config::instance()->setPaths(mRoot, mRoot + "/Templates", "Copyright Test");
    }
    EXPECT_EQ(seenRun().calls, 0);

    // 5: a run is active; its measurement files stay as they are.
    MyThread::setComputation(&blockingComputation);
    // Reset explicitly, since a repeated run of the tests in one process would find it still true.
    gBlockingStarted = false;
    PreparedJob first;
    first.addTarget("A", 2, 2);
    QString name;
    ASSERT_EQ(prepare(first, name), 0);
    // Once the flag is set the computation is certainly running and the first job's files are
    // written, so the refusal below does not depend on timing.
    while (!gBlockingStarted)
        std::this_thread::yield();
    const QByteArray before = readAll(mWork + "Test.pix");
    PreparedJob second;
    // Nine patches instead of four: had the second job overwritten the measurement file, its
    // content could not equal the copy taken before.
    second.addTarget("B", 3, 3);
    QString other = "unchanged";
    EXPECT_EQ(prepare(second, other), 5);
    EXPECT_EQ(other, "unchanged");
    EXPECT_EQ(readAll(mWork + "Test.pix"), before);
    // The abort has to come before finishRun(), because the blocking computation returns for no
    // other reason.
    vx_ProfilingThreadMgr::instance()->threadAbort();
    ASSERT_TRUE(finishRun());
}

TEST_F(JobPrepare, IlluminantSpectrumOfTheRun)
{
    const QString file = mRoot + "/custom.txt";
    // Wavelengths from 380 to 730 in steps of 10 give (730 - 380) / 10 + 1 = 36 samples, the
    // count, start and step expected of the run that uses this file.
    vxWriteFile(file, spectralText("R_", range(380, 730, 10), 1, [](int, int w) { return double(w) / 10.0; }).toUtf8());
    const QString dark = mRoot + "/dark.txt";
    vxWriteFile(dark, spectralText("R_", range(380, 730, 10), 1, [](int, int) { return 0.0; }).toUtf8());
    // A spectral reference under a custom light whose file is not there (8), or holds no light (9),
    // is refused before any file is written; a reference of colours needs no light.
    const struct
    {
        csContext::Illuminant illuminant;
        QString file;
        bool spectral;
        // A count of -1 marks a case that must be refused, with the result in refused, 8 unless
        // the case says otherwise. A count of 0 is a run that starts without a spectrum.
        int samples, start, increment;
        int refused = 8;
    } cases[] = {
        {csContext::Custom, QString(), true, -1, 0, 0},
        {csContext::Custom, dark, true, -1, 0, 0, 9},
        {csContext::Custom, file, true, 36, 380, 10},
        {csContext::Custom, mRoot + "/missing.txt", true, -1, 0, 0},
        {csContext::Custom, mRoot + "/missing.txt", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.spectral ? ", spectra" : ", colours"));
        PreparedJob job;
        job.addTarget("A", 2, 2, c.spectral);
        QString name;
        // Files left by an earlier case would make the checks for missing files meaningless, so
        // both are removed first, and the record is cleared for the same reason.
        QFile::remove(mWork + "Test.pix");
        QFile::remove(mWork + "Test.cie");
        seenRun() = SeenRun();
        if (c.samples < 0) {
            EXPECT_EQ(prepare(job, name, nullptr, c.illuminant, c.file), c.refused);
            EXPECT_FALSE(QFileInfo::exists(mWork + "Test.pix"));
            EXPECT_FALSE(QFileInfo::exists(mWork + "Test.cie"));
            EXPECT_EQ(seenRun().calls, 0);
            EXPECT_EQ(job.illuminantSpectrum(), nullptr);
            continue;
        }
        ASSERT_EQ(prepare(job, name, nullptr, c.illuminant, c.file), 0);
        ASSERT_TRUE(finishRun());
        EXPECT_EQ(seenRun().spectrumSamples, c.samples) << c.file.toStdString();
        EXPECT_EQ(seenRun().spectrumStart, c.start);
        EXPECT_EQ(seenRun().spectrumIncrement, c.increment);
        // The job keeps a spectrum exactly when the run was given one; the colour reference with
        // the missing light file runs with none.
        EXPECT_EQ(job.illuminantSpectrum() != nullptr, c.samples > 0);
    }
}

TEST_F(JobPrepare, FilmCurveBecomesATransferTableOf256Values)
{
    PreparedJob job;
    job.addTarget("A", 2, 2);
    qmrk_Spline1 curve;
    // A curve whose inverse overshoots at the ends: the table keeps to 0 .. 65535.
    const double points[][2] = {{0, 0}, {0.05, 0.3}, {0.2, 0.6}, {0.6, 0.9}, {1, 1}};
    for (const auto& p : points)
        curve.addPoint(p[0], p[1]);
    QString name;
    ASSERT_EQ(prepare(job, name, nullptr, csContext::D50, QString(), &curve), 0);
    ASSERT_TRUE(finishRun());
    const SeenRun& s = seenRun();
    ASSERT_EQ(s.transferCount, 1);
    ASSERT_EQ(s.transferSize, 256);
    EXPECT_EQ(s.transfer.front(), 0);
    EXPECT_EQ(s.transfer.back(), 65535);
    // Neighbouring values may fall by one step, which leaves room for rounding; a larger drop
    // fails. The conversion to int keeps the added 1 from wrapping at 65535.
    for (size_t i = 1; i < s.transfer.size(); ++i)
        EXPECT_GE(int(s.transfer[i]) + 1, int(s.transfer[i - 1])) << i;

    // Without a curve: the chart image's transfer function (none here).
    PreparedJob plain;
    plain.addTarget("A", 2, 2);
    ASSERT_EQ(prepare(plain, name), 0);
    // The record is not cleared between the two runs, so a count of 0 shows that the second run
    // really replaced the 1 of the first.
    ASSERT_TRUE(finishRun());
    EXPECT_EQ(seenRun().transferCount, 0);
}

// No run is started here: the options are built straight from the job's settings and compared one
// by one.
TEST_F(JobPrepare, ExpertOptionsOfTheRun)
{
    PreparedJob job;
    vx_jobExpertSettings& s = *job.expertSettings();
    EXPERT_SETTINGS e = expertSettingsForRun(job);
    EXPECT_EQ(e.illuminant, s.illuminantCameraVal());
    EXPECT_EQ(e.observer, s.observerVal());
    EXPECT_EQ(e.gray_weight, s.grayWeightVal());
    // Compared as float, so that a setting which float cannot hold exactly still matches.
    EXPECT_EQ(e.exposure_offset, float(s.exposureOffsetVal()));
    EXPECT_EQ(e.reserved, 0);
    EXPECT_FALSE(e.neutral_linearization);
    // A job without chart images: neither raw nor Capture One shots.
    EXPECT_EQ(e.method, s.profileTypeICCVal());
}

// A run saved only the grid of the target current at its end, with the angle of the shot on view:
// in a job of two targets turned differently one hand-placed grid was lost or saved for the
// wrong angle. Each target's grid goes with its own shot's angle.
TEST_F(JobPrepare, EachTargetsGridIsSavedForItsOwnShotsAngle)
{
    PreparedJob job;
    job.addTarget("Upright", 4, 6);
    job.addTarget("Turned", 2, 3);
    const QString upright = mRoot + "/upright shot.tif", turned = mRoot + "/turned shot.tif";
    // Each target gets its own chart path, and the same paths are the keys of the angles handed to
    // prepare(), which is how a target finds its angle.
    job.setChartPath(0, upright);
    job.setChartPath(1, turned);
    job.selectTarget(0);
    QString name;
    ASSERT_EQ(job.prepare(name, false, 2, csContext::D50, QString(), nullptr, false, nullptr, nullptr, 1.0, 0.0,
                          {{upright, 0}, {turned, 90}}),
              0);
    ASSERT_TRUE(vx_ProfilingThreadMgr::instance()->threadWait(kVxWaitMs));
    // Waiting for the thread is not enough: the done event has to be delivered as well before the
    // end of the run is complete.
    QCoreApplication::processEvents();
    EXPECT_EQ(job.currentTarget(), 0);

    const struct
    {
        // The other angle is tested too, since a grid must be found under its own shot's angle and
        // under that one alone: target 1 loads at 90 and not at 0, target 0 the other way round.
        int target, angle, otherAngle;
    } grids[] = {{0, 0, 90}, {1, 90, 0}};
    for (const auto& g : grids) {
        job.selectTarget(g.target);
        EXPECT_TRUE(job.loadPatchGrid(g.angle)) << "target " << g.target;
        EXPECT_FALSE(job.loadPatchGrid(g.otherAngle)) << "target " << g.target;
    }
}
