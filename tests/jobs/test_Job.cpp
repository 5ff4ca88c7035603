// The job object: a new job, target selection, clones, the spectral test, the film curves, the
// target meta data and the accessors that work without a current target.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "csSpectrum.h"
#include "vx_Job.h"

namespace {

// A job whose chart images are raw shots, as the image slots would make them, and whose chart
// file kind can be set.
class RawShotJob : public vx_Job
{
public:
    using vx_Job::vx_Job;
    bool isRawImages() const override { return raw; }
    bool isChartImageFileICC() const override { return icc; }
    bool isChartImageFileTxt() const override { return txt; }
    bool raw = true;
    bool icc = false;
    bool txt = false;
    // The per-target lists, to check the invariant.
    QList<int> listSizes() const
    {
        // Holds one size for each per-target list, so a single comparison with eight(n) shows that
        // all of them have the same length. A list added here needs another entry in eight() too,
        // or the comparisons fail on length alone.
        return {mC1TifFilePaths.size(), mChartImageFilePaths.size(), mWhiteImageFilePaths.size(),
                mC1TifImages.size(), mChartImages.size(), mWhiteImages.size(), mChartTargets.size(),
                mPatchGrids.size()};
    }
};

QList<int> eight(int n) { return QList<int>() << n << n << n << n << n << n << n << n; }

} // namespace

TEST(Job, NewJob)
{
    RawShotJob job("/curves", "/tmp");
    // The lists start with one entry for target 0, which is already current, although the job has
    // no target infos yet.
    EXPECT_EQ(job.listSizes(), eight(1));
    EXPECT_EQ(job.currentTarget(), 0);
    EXPECT_EQ(job.profileExtension(), "icc");
    EXPECT_EQ(job.profileType(), vx_JobIF::eICC);
    EXPECT_EQ(job.targetIlluminant(), "D50");
    EXPECT_TRUE(job.mEnabled);
    EXPECT_TRUE(job.mTargets.mTargetInfos.isEmpty());
    EXPECT_TRUE(job.profileName().isEmpty());
    EXPECT_FALSE(job.initiallyDisabled());
    EXPECT_FALSE(job.useWhite());
    EXPECT_EQ(job.illuminantSpectrum(), nullptr);
    EXPECT_EQ(job.readStatus(), vx_Job::eNotRead);
    // The single entry is an empty path: a slot exists for target 0 before any image is chosen.
    EXPECT_EQ(job.chartImageFilePathList(), QList<QString>{QString()});
}

TEST(Job, SelectTargetGrowsEveryPerTargetList)
{
    RawShotJob job("", "");
    // Position 3 needs lists of four entries, 0 to 3. No target info was added, so the lists grow
    // by the position asked for and not by the number of targets.
    job.selectTarget(3);
    EXPECT_EQ(job.currentTarget(), 3);
    EXPECT_EQ(job.listSizes(), eight(4));
    job.selectTarget(1);  // lists never shrink
    EXPECT_EQ(job.currentTarget(), 1);
    EXPECT_EQ(job.listSizes(), eight(4));
    job.selectTarget(1);
    EXPECT_EQ(job.listSizes(), eight(4));
    job.selectTarget(-2);  // no position: nothing changes
    EXPECT_EQ(job.currentTarget(), 1);
    EXPECT_EQ(job.chartImageFileNames().size(), 4);
}

TEST(Job, NameFallsBackToTheID)
{
    vx_Job job("", "");
    job.setHumandReadableJobName("");
    // With neither a name nor an ID there is nothing to fall back to, so the name stays empty.
    EXPECT_TRUE(job.humanReadableJobName().isEmpty());
    QTemporaryDir dir;
    const QString path = dir.path() + "/named.xml";
    vxWriteFile(path, "<Job><Job_ID>the-id</Job_ID></Job>");
    job.readFromXML(path);
    // The name is emptied again after reading, so the text expected next can come only from the ID
    // in the file.
    job.setHumandReadableJobName("");
    EXPECT_EQ(job.humanReadableJobName(), "the-id");
    job.setHumandReadableJobName("N");
    EXPECT_EQ(job.humanReadableJobName(), "N");
}

TEST(Job, CloneCases)
{
    struct Case
    {
        // A target gets multiplicity times the number of illuminants entries, its clones directly
        // behind it. With multiplicity 2 and the two illuminants of "D65 + Std. Illuminant A", A
        // takes 2 x 2 = 4 places (A A+ A+ A+) and B, with multiplicity 1, takes 1 x 2 = 2 (B B+).
        int multiplicity;
        const char* cameraIlluminant;
        const char* expected;
    } cases[] = {
        {2, "As Shot", "A A+ B"},
        {1, "D65 + Std. Illuminant A", "A A+ B B+"},
        {2, "D65 + Std. Illuminant A", "A A+ A+ A+ B B+"},
        {1, "As Shot", "A B"},
    };
    for (const Case& c : cases) {
        vx_Job job("", "");
        job.mTargets.setTargetInfo(makeTarget("A", c.multiplicity));
        job.mTargets.setTargetInfo(makeTarget("B"));
        // Every case starts from the two-illuminant layout, so the check has to remove surplus
        // clones as well as add them: in the first case A goes from four entries down to two, and
        // B loses its clone.
        job.expertSettings()->valueChanged("cameraIlluminant", "D65 + Std. Illuminant A", false);
        job.checkCloneTargets();  // clones present before the case's own check
        job.expertSettings()->valueChanged("cameraIlluminant", c.cameraIlluminant, false);
        job.checkCloneTargets();
        EXPECT_EQ(layout(job.mTargets), c.expected) << c.multiplicity << " " << c.cameraIlluminant;
        // Whatever the case left behind, removing the clones must give back just the two originals
        // in their order.
        job.uncloneTargets();
        EXPECT_EQ(layout(job.mTargets), "A B");
    }
}

TEST(Job, ReferenceIsSpectral)
{
    vx_Job none("", "");
    // The answer is true unless some target has reference data that is not spectral; a job without
    // targets has none.
    EXPECT_TRUE(none.isReferenceSpectral()) << "no targets";

    struct Case
    {
        // One three-field reference makes the whole job non-spectral, as {36, 3} shows. Targets
        // without reference data don't count: {0, 36} is true, {0, 3} is false.
        QList<int> fields;  // per target; 0 = no reference data (left out)
        bool expected;
    } cases[] = {
        {{36}, true}, {{3}, false}, {{36, 3}, false}, {{0}, true}, {{0, 36}, true}, {{0, 3}, false},
    };
    for (const Case& c : cases) {
        vx_Job job("", "");
        int n = 0;
        for (int f : c.fields) {
            vx_targetInfo* t = makeTarget(QString::number(n++));
            if (f)
                t->mReferenceData = referenceData(f);
            job.mTargets.setTargetInfo(t);
        }
        EXPECT_EQ(job.isReferenceSpectral(), c.expected) << c.fields.size();
    }
}

TEST(Job, GammaCurveOnlyForCaptureOneProfilesFromRawShots)
{
    RawShotJob job("", "");
    job.setC1InsteadOfDCP(true);
    const qmrk_Spline1* curve = job.gammaCurve();
    ASSERT_NE(curve, nullptr) << "the built-in photographic curve";
    EXPECT_EQ(curve->size(), 13);
    // The curve's points lie in 0 to 1 on both axes, inputs given as n / 65535 and outputs as n /
    // 255. Point 6 maps about 0.251 to 0.490, so the curve brightens the mid-tones.
    EXPECT_DOUBLE_EQ(curve->x(1), 303 / 65535.0);
    EXPECT_DOUBLE_EQ(curve->y(1), 5 / 255.0);
    EXPECT_DOUBLE_EQ(curve->x(6), 16469 / 65535.0);
    EXPECT_DOUBLE_EQ(curve->y(6), 125 / 255.0);
    EXPECT_DOUBLE_EQ(curve->x(12), 1.0);
    EXPECT_NEAR(curve->apply(curve->x(6), 1.0), 125 / 255.0, 1e-7) << "through its points";
    EXPECT_EQ(job.gammaLut(), nullptr) << "no film curve of the camera";

    qmrk_Spline1 own;
    own.addPoint(0, 0);
    own.addPoint(1, 1);
    // A curve set on the job takes the place of the built-in one: two points are found afterwards
    // instead of 13.
    job.setGammaCurve(own);
    ASSERT_NE(job.gammaCurve(), nullptr);
    EXPECT_EQ(job.gammaCurve()->size(), 2);
    qmrk_BezierLut lut;
    lut.addPoint(0, 0);
    lut.addPoint(100, 100);
    job.setGammaLut(lut);
    EXPECT_NE(job.gammaLut(), nullptr);

    // From here one condition at a time is broken and then restored before the next, so each null
    // result has a single cause. The curves set above are not cleared in between; the getters
    // withhold them.
    job.setC1InsteadOfDCP(false);
    EXPECT_EQ(job.gammaCurve(), nullptr) << "a DNG camera profile has no film curve";
    EXPECT_EQ(job.gammaLut(), nullptr);
    job.setC1InsteadOfDCP(true);
    job.icc = true;
    EXPECT_EQ(job.gammaCurve(), nullptr) << "chart file is a profile";
    job.icc = false;
    job.txt = true;
    EXPECT_EQ(job.gammaCurve(), nullptr) << "chart file is reference text";
    job.txt = false;
    job.raw = false;
    EXPECT_EQ(job.gammaCurve(), nullptr) << "no raw shots";

    // The plain class without the overrides: the Capture One setting alone is not enough, because
    // a job without a chart image does not count as raw.
    vx_Job plain("", "");
    plain.setC1InsteadOfDCP(true);
    EXPECT_FALSE(plain.isRawImages()) << "an empty image is no raw image";
    EXPECT_FALSE(plain.isC1Images());
    EXPECT_EQ(plain.gammaCurve(), nullptr);
}

TEST(Job, FiveArgumentJobHasNoBuiltInCurves)
{
    RawShotJob job("", "", "Profile", "", "");
    EXPECT_EQ(job.profileName(), "Profile");
    job.setC1InsteadOfDCP(true);
    // Here the curve is present but has no points, so a caller that tests only for null would go
    // on with an empty curve.
    ASSERT_NE(job.gammaCurve(), nullptr);
    EXPECT_TRUE(job.gammaCurve()->isEmpty());
    EXPECT_EQ(job.listSizes(), eight(1));
}

TEST(Job, IlluminantSpectrumIsTheJobsOwnCopy)
{
    vx_Job job("", "");
    const float a[] = {1, 2, 3};
    const float b[] = {4, 5};
    {
        // This spectrum is destroyed at the end of the block, before the job is asked for it. A
        // job that kept the pointer would then read freed memory.
        csSpectrum first(a, 3, 380, 10);
        job.setIlluminantSpectrum(&first, csContext::CIE1964_10);
    }
    ASSERT_NE(job.illuminantSpectrum(), nullptr);
    EXPECT_EQ(job.illuminantSpectrum()->numEntries(), 3u);
    EXPECT_EQ(job.illuminantObserver(), csContext::CIE1964_10);
    csSpectrum second(b, 2, 400, 5);
    job.setIlluminantSpectrum(&second, csContext::CIE1931_2);
    // The source is still alive this time, so comparing addresses shows directly that the job
    // holds a different object.
    ASSERT_NE(job.illuminantSpectrum(), &second);
    EXPECT_EQ(job.illuminantSpectrum()->numEntries(), 2u);
    EXPECT_EQ(job.illuminantSpectrum()->samples()[1], 5.f);
    EXPECT_EQ(job.illuminantObserver(), csContext::CIE1931_2);
    // Passing null removes the stored spectrum, and the getter returns null again.
    job.setIlluminantSpectrum(nullptr, csContext::CIE1931_2);
    EXPECT_EQ(job.illuminantSpectrum(), nullptr);
}

TEST(Job, TargetMetaDataAndAccessorsWithoutCurrentTarget)
{
    vx_Job job("", "");
    // Without a target the accessors give empty values, and the operations return false, instead
    // of reaching into the empty target list.
    TargetMetaData none = job.targetMetaData();
    EXPECT_TRUE(none.vendor.isEmpty() && none.model.isEmpty());
    EXPECT_EQ(none.referenceLines + none.columns + none.rows, 0);
    EXPECT_FALSE(none.isSpectral);
    EXPECT_TRUE(job.humanReadableTargetName().isEmpty());
    EXPECT_TRUE(job.referenceFilePath().isEmpty());
    EXPECT_FALSE(job.updateTarget());
    double values[3] = {0.5, 0.5, 0.5};
    EXPECT_FALSE(job.convertToPrettyColor(values, 3)) << "no chart image";

    vx_targetInfo* t = makeTarget("Chart");
    t->mTargetVendor = "Vendor";
    t->mReferenceData = referenceData(40);
    t->mReferenceFilePath = "/ref/file.txt";
    // The first target info lands at position 0, which is already current, so the accessors find
    // it without a call to selectTarget.
    job.mTargets.setTargetInfo(t);
    const TargetMetaData data = job.targetMetaData();
    EXPECT_EQ(data.vendor, "Vendor");
    EXPECT_EQ(data.model, "Chart");
    EXPECT_TRUE(data.isSpectral);
    EXPECT_EQ(job.humanReadableTargetName(), "Chart");
    EXPECT_EQ(job.referenceFilePath(), "/ref/file.txt");
    // Position 2 is allowed although only one target info exists. The accessors therefore have to
    // check the current position against the target infos, and not rely on selectTarget to keep it
    // in range.
    job.selectTarget(2);
    EXPECT_TRUE(job.humanReadableTargetName().isEmpty());
    EXPECT_TRUE(job.targetMetaData().model.isEmpty());
}

TEST(Job, OperationsWithoutTargetOrImageReportFailure)
{
    vx_Job job("", "");
    // Must exist before the calls below, so that the messages they write are captured for the loop
    // at the end.
    DebugCapture capture;
    // loadTarget returns a code where 0 means success, unlike the operations after it, which
    // return false on failure.
    EXPECT_NE(job.loadTarget(false), 0);
    EXPECT_FALSE(job.loadPatchGrid(0));
    EXPECT_FALSE(job.hasFilmCurve("Cam"));
    EXPECT_FALSE(job.isChartImageFileTxtForDCP());
    EXPECT_TRUE(job.cameraName().isEmpty());
    // They fail for want of a target, a chart image or a film-curves folder; every operation of
    // the job is there.
    for (const QString& line : capture.lines())
        EXPECT_FALSE(line.endsWith("not available in this build")) << line.toStdString();
}
