// End to end: a ColorChecker chart TIFF written by the test (camera RGB from argyll-ref's reference
// through a known matrix and gamma 2.2), measured through a patch grid on its known patches,
// prepared by the job and computed on the profiling thread with the real computation. The
// profiles open in LittleCMS, carry the two texts, and map the chart onto the reference; a failed
// or aborted run leaves an older profile byte for byte; a profile in place whose folder the disk
// failed to record is a profile made, and says so.
#include <gtest/gtest.h>
#include <lcms2.h>

// exiftool's helpers first: the image tests' runTool overloads theirs.
#include "ExiftoolSupport.h"
#include "ChartText.h"
#include "ImageTestFiles.h"
#include "CameraChartSupport.h"
#include "IccTestSupport.h"
#include "Config.h"
#include "PatchGrid.h"
#include "PreparedJob.h"
#include "SimulatedCamera.h"
#include "vx_RunRecords.h"
#include "vx_folder_sync_fault.h"

#include "ColorScience/ColorConversions.h"
#include "patchdata/ProfileTypes.h"
#include "vx_wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>

#include <tuple>

namespace {

constexpr int kRows = 4, kColumns = 6, kCell = 24, kWhite = kColorCheckerWhite;
constexpr double kGamma[3] = {2.2, 2.2, 2.2};

std::vector<uint8_t> fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// The text of a private tag of type 'text'; empty when the tag is missing.
QString privateText(const std::vector<uint8_t>& bytes, const char* signature)
{
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!h)
        return QString();
    const cmsTagSignature sig = cmsTagSignature(uint32_t(uint8_t(signature[0])) << 24 | uint32_t(uint8_t(signature[1])) << 16
                                                | uint32_t(uint8_t(signature[2])) << 8 | uint8_t(signature[3]));
    const cmsUInt32Number size = cmsReadRawTag(h, sig, nullptr, 0);
    QString text;
    if (size > 8) {
        std::vector<char> raw(size);
        cmsReadRawTag(h, sig, raw.data(), size);
        if (std::memcmp(raw.data(), "text", 4) == 0)
            text = QString::fromUtf8(raw.data() + 8, int(strnlen(raw.data() + 8, size - 8)));
    }
    cmsCloseProfile(h);
    return text;
}

class ProfilingRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveColorChecker())
            GTEST_SKIP() << "argyll-ref is not installed";
        MyThread::setComputation(nullptr);
        const QString root = QString::fromStdString(vxTestSandbox()) + "/run";
        QDir().mkpath(root);
        Config::instance()->setPaths(root, root + "/Templates", "Copyright Run");
        mMakerFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/icc";
        mMadeMakerFolder = !QFileInfo::exists(mMakerFolder);
        ASSERT_TRUE(renderColorChecker(&mChart, kCameraMatrix, kGamma, true));
    }
    void TearDown() override
    {
        EXPECT_TRUE(finishRun());
        // A test that gave the thread a computation of its own leaves none, also when it failed.
        MyThread::setComputation(nullptr);
        if (mMadeMakerFolder)
            QDir(mMakerFolder).removeRecursively();
    }

    // The chart as a 16-bit TIFF, one cell of kCell pixels per patch, row by row.
    QString chartTiff()
    {
        TiffSpec spec;
        spec.width = kColumns * kCell;
        spec.height = kRows * kCell;
        spec.bps = 16;
        return writeTiff("chart.tif", spec, [this](uint32_t x, uint32_t y, uint32_t c) {
            const int patch = int(y) / kCell * kColumns + int(x) / kCell;
            return uint32_t(std::lround(mChart.colors[patch].device[c] / 255.0 * 65535.0));
        });
    }
    // The chart's reference as a CGATS text.
    QString referenceText() const
    {
        QStringList rows;
        for (int j = 0; j < mChart.count; ++j)
            rows << QString("%1 %2 %3 %4").arg(j + 1).arg(mChart.colors[j].lab.L, 0, 'f', 4)
                        .arg(mChart.colors[j].lab.a, 0, 'f', 4).arg(mChart.colors[j].lab.b, 0, 'f', 4);
        return cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"}, rows);
    }
    // The chart's device values as a text chart for DNG profiles naming its camera ("Vexa Test
    // Camera"), written to the test's folder under fileName; its path.
    QString dcpTextChart(const char* fileName) const
    {
        std::vector<ChartPatch> patches;
        for (int j = 0; j < mChart.count; ++j)
            patches.push_back({"A" + std::to_string(j + 1), mChart.colors[j].device[0], mChart.colors[j].device[1],
                               mChart.colors[j].device[2]});
        return QString::fromStdString(vxWriteSandboxFile(
            fileName, chartText(patches, "DESCRIPTOR \"vexa DCP Profile chart\"\n",
                                "CameraMake=Vexa\nCameraModel=Test Camera\nUniqueCameraModel='Vexa Test Camera'")));
    }
    // The patches of the job's chart image measured through a grid on the image's corners.
    static void measure(PreparedJob& job, const QSize& size)
    {
        PatchGrid grid;
        grid.setImageSize(size);
        grid.setTargetSize(kRows, kColumns);
        grid.setCorners(QPoint(0, 0), QPoint(size.width(), 0), QPoint(0, size.height()),
                        QPoint(size.width(), size.height()));
        grid.setOtherPositions(-1);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                grid.calcColorPoints(unsigned(c), unsigned(r), 0.5);
                grid.calcRawColorPoints(QTransform());
                ASSERT_TRUE(grid.calcColor(unsigned(c), unsigned(r), &job.chartTarget(0), job.rawChartImage(), false));
            }
    }
    // The chart's reference as the job's target, its patches measured through a grid over the
    // chart TIFF.
    void measuredJob(PreparedJob& job)
    {
        job.addTarget("ColorChecker", kRows, kColumns, false, nullptr, referenceText());
        const QString path = chartTiff();
        ASSERT_EQ(job.chartImage(0).loadImage(path, false), Image::eLoaded);
        job.setChartPath(0, path);
        measure(job, QSize(kColumns * kCell, kRows * kCell));
    }
    struct Signals
    {
        explicit Signals(vx_ProfilingThreadMgr* m)
            : done(m, &vx_ProfilingThreadMgrIF::signalProfileCreationDone),
              error(m, &vx_ProfilingThreadMgrIF::signalProfileCreationError),
              aborted(m, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted),
              progress(m, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress)
        {
        }
        void wait()
        {
            QElapsedTimer t;
            t.start();
            while (done.isEmpty() && error.isEmpty() && aborted.isEmpty() && t.elapsed() < kVxChildMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QSignalSpy done, error, aborted, progress;
    };

    CollectData mChart;
    QString mMakerFolder;
    bool mMadeMakerFolder = false;
};

// A job of raw shots: its chart is loaded as the job loads it for its profile type, and its patches
// carry a simulated camera's raw values (16 bits, full scale the camera's full scale).
class RawJob : public PreparedJob
{
public:
    bool isRawImages() const override { return true; }
    void addLoadedTarget(const QString& reference, const simcam::Shot& shot)
    {
        const int n = int(shot.camera.size());
        vx_targetInfo* info = makeTarget("ColorChecker");
        info->mTargetVendor = "Vendor";
        info->mRows = kRows;
        info->mColumns = kColumns;
        info->mPatches = n;
        info->mPages = 1;
        info->mReferenceData = reference;
        info->mTargetDefinition = definitionText(n);
        mTargets.mTargetInfos.append(info);
        selectTarget(0);
        ASSERT_TRUE(updateTarget());
        for (int i = 0; i < n; ++i) {
            PatchIF* p = mChartTargets[0].patch(unsigned(i));
            ASSERT_NE(p, nullptr);
            p->setNumInputChannels(3);
            for (int c = 0; c < 3; ++c)
                p->setSampledColor(c, shot.camera[size_t(i)][size_t(c)] * 65535.0);
        }
    }
    // The job set for a DNG camera profile of the given type (method: the one the run's expert
    // settings must take) of the shot, and its run started with the reference seen under the
    // light chosen.
    void startCameraProfile(const char* type, int method, const QString& reference, const simcam::Shot& shot,
                            csContext::Illuminant light)
    {
        setProfileExtensionAndDcp("dcp", true);
        expertSettings()->valueChanged("profileTypeCamera", type, false);
        ASSERT_NO_FATAL_FAILURE(addLoadedTarget(reference, shot));
        EXPERT_SETTINGS expert = expertSettingsForRun(*this);
        ASSERT_EQ(expert.method, method);
        QString name;
        ASSERT_EQ(prepare(name, false, 2, light, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
    }
};

// The simulated camera's chart as a job's reference: its spectra in percent on the camera's bands.
QString spectralReference(const simcam::Chart& chart)
{
    return spectralText("R_", range(simcam::kStart, simcam::kStart + simcam::kStep * (simcam::kBands - 1), simcam::kStep),
                        int(chart.spectra.size()), [&](int i, int nm) {
                            return 100.0 * chart.spectra[size_t(i)][size_t((nm - simcam::kStart) / simcam::kStep)];
                        });
}

// The real computation for a job whose shots name no camera: the DNG camera profile needs one.
int namedCameraRun(const char* ref, const char* dev, const char* prof, bool b0, bool b1, bool b2, bool b3, bool b4,
                   bool b5, bool b6, int optimization, const char*, const csSpectrum* spectrum, MAKE_PROFILE_PREFS* prefs,
                   const transferFunction* tf, MakeProfileProgressProc progress, MakeProfileAbortProc abort,
                   TARGET_DEFINITIONS* targets, EXPERT_SETTINGS* expert, const char* temp, const char* copyright,
                   const char* info, const char* job, DeltaE_Report* report)
{
    return makeProfile(ref, dev, prof, b0, b1, b2, b3, b4, b5, b6, optimization, "Quellmarke Sim", spectrum, prefs, tf,
                       progress, abort, targets, expert, temp, copyright, info, job, report);
}

} // namespace

TEST_F(ProfilingRun, ChartTiffToVersion4And2Profiles)
{
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    for (const bool v4 : {true, false}) {
        SCOPED_TRACE(v4 ? "v4 XYZ" : "v2 Lab");
        PreparedJob job;
        measuredJob(job);
        EXPERT_SETTINGS expert;
        Signals s(manager);
        QString name;
        ASSERT_EQ(job.prepare(name, v4, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
        s.wait();
        ASSERT_EQ(s.error.size(), 0) << (s.error.isEmpty() ? 0 : s.error[0][0].toInt());
        ASSERT_EQ(s.done.size(), 1);
        const QString path = job.profileBasePath() + name;
        EXPECT_EQ(s.done[0][0].toString(), path);
        EXPECT_FALSE(s.progress.isEmpty());
        EXPECT_DOUBLE_EQ(s.progress.last()[0].toDouble(), 1.0);

        const std::vector<uint8_t> bytes = fileBytes(path);
        expectLittleCMSReads(bytes, {"A2B0", "wtpt", "desc"});
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(cmsGetEncodedICCversion(h) >> 24, v4 ? 4u : 2u);
        EXPECT_EQ(cmsGetPCS(h), v4 ? cmsSigXYZData : cmsSigLabData);
        cmsCloseProfile(h);

        const QString info = privateText(bytes, "Exif");
        const QString jobText = privateText(bytes, "wofl");
        EXPECT_TRUE(info.contains("<fileName>chart.tif</fileName>")) << info.toStdString();
        EXPECT_EQ(runXmllint(info, {"--noout"}), 0);
        // A job never read from a file has an empty job text.
        EXPECT_TRUE(jobText.isEmpty() || runXmllint(jobText, {"--noout"}) == 0);

        CollectData scaled;
        whiteScaledChart(mChart, scaled);
        const float reported = manager->threadLastReport().mean;
        double max = 0.0;
        if (!v4)
            scaled.mDeleteEntry(kWhite);  // the version 2 Lab table ends at the white
        const double mean = littleCmsMeanDE2000(bytes, scaled, &max);
        if (v4) {
            EXPECT_LT(mean, 0.1);
            EXPECT_NEAR(mean, reported, 0.05);
        } else {
            EXPECT_NEAR(mean, reported, 0.3);
        }
        // The run's intermediate files are gone.
        EXPECT_FALSE(QFile::exists(Config::workingFolder() + "Test.cie"));
        EXPECT_FALSE(QFile::exists(Config::workingFolder() + "Test.pix"));
        EXPECT_FALSE(QFile::exists(Config::workingFolder() + "CamData.CIE"));
    }
}

TEST_F(ProfilingRun, TextChartForDngGivesACameraProfileThatExiftoolValidates)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    const QString text = dcpTextChart("chart-dcp.txt");
    PreparedJob job;
    job.addTarget("ColorChecker", kRows, kColumns, false, nullptr, referenceText());
    {
        QSignalSpy loaded(&job, &vx_JobIF::chartImageLoaded);
        job.setChartImageFilePath(text);
        ASSERT_TRUE(loaded.wait(kVxWaitMs));
        ASSERT_TRUE(loaded[0][0].toBool());
    }
    ASSERT_TRUE(job.isChartImageFileTxtForDCP());
    EXPECT_EQ(job.profileExtension(), "dcp");
    EXPECT_EQ(job.cameraUniqueName(), "Vexa Test Camera");
    measure(job, job.imageSize());
    const QString folder = job.profileBasePath();
    const bool madeFolder = !QFileInfo::exists(folder);

    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    EXPERT_SETTINGS expert;
    Signals s(manager);
    QString name;
    ASSERT_EQ(job.prepare(name, false, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
    EXPECT_EQ(name, "Test.dcp");
    s.wait();
    ASSERT_EQ(s.error.size(), 0) << (s.error.isEmpty() ? 0 : s.error[0][0].toInt());
    ASSERT_EQ(s.done.size(), 1);
    const QString path = s.done[0][0].toString();
    EXPECT_EQ(path, folder + name);
    expectExiftoolValidates(path.toStdString());
    EXPECT_EQ(exiftoolTags(path.toStdString()).value("UniqueCameraModel").toString(), "Vexa Test Camera");
    if (madeFolder)
        QDir(folder).removeRecursively();
}

// The disk reports an error as it records the profile's folder after the rename: the new profile
// is in place, so the run is done with it (not failed), and its end says what the disk reported.
TEST_F(ProfilingRun, AProfileWhoseFolderTheDiskFailsToRecordIsMadeAndSaysSo)
{
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    const QString dcpChart = dcpTextChart("chart-dcp-sync.txt");
    const struct
    {
        const char* kind;
        bool dcp;
    } cases[] = {{"ICC", false}, {"DCP", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PreparedJob job;
        if (c.dcp) {
            job.addTarget("ColorChecker", kRows, kColumns, false, nullptr, referenceText());
            QSignalSpy loaded(&job, &vx_JobIF::chartImageLoaded);
            job.setChartImageFilePath(dcpChart);
            ASSERT_TRUE(loaded.wait(kVxWaitMs));
            ASSERT_TRUE(job.isChartImageFileTxtForDCP());
            measure(job, job.imageSize());
        } else {
            measuredJob(job);
        }
        const QString folder = job.profileBasePath();
        const bool madeFolder = !QFileInfo::exists(folder);
        QDir().mkpath(folder);
        const QString path = folder + "Test." + (c.dcp ? "dcp" : "icc");
        // An older profile the run replaces.
        ASSERT_FALSE(vxWriteFile(path, "an older profile").isEmpty());

        EXPERT_SETTINGS expert;
        Signals s(manager);
        QString name;
        vxFolderSyncError = EIO;
        ASSERT_EQ(job.prepare(name, !c.dcp, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
        s.wait();
        vxFolderSyncError = 0;
        ASSERT_EQ(s.error.size(), 0) << (s.error.isEmpty() ? 0 : s.error[0][0].toInt()) << " "
                                     << (s.error.isEmpty() ? std::string() : s.error[0][1].toString().toStdString());
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_EQ(s.done[0][0].toString(), path);
        EXPECT_TRUE(s.done[0][1].toBool()) << "the disk's error is told";
        const std::vector<uint8_t> bytes = fileBytes(path);
        if (c.dcp) {
            ASSERT_GT(bytes.size(), 4u);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "IIRC");
        } else {
            expectLittleCMSReads(bytes, {"A2B0", "wtpt", "desc"});
            // The figures of the run are those of the profile written.
            CollectData scaled;
            whiteScaledChart(mChart, scaled);
            EXPECT_NEAR(littleCmsMeanDE2000(bytes, scaled), manager->threadLastReport().mean, 0.05);
        }
        // A run the disk records tells no error.
        {
            Signals again(manager);
            ASSERT_EQ(job.prepare(name, !c.dcp, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
            again.wait();
            ASSERT_EQ(again.done.size(), 1);
            EXPECT_FALSE(again.done[0][1].toBool());
        }
        if (madeFolder)
            QDir(folder).removeRecursively();
    }
}

TEST_F(ProfilingRun, CameraProfileWithoutACameraNameFailsWithItsCode)
{
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    PreparedJob job;
    measuredJob(job);
    job.setProfileExtensionAndDcp("dcp", true);
    ASSERT_TRUE(job.cameraUniqueName().isEmpty());
    EXPERT_SETTINGS expert;
    Signals s(manager);
    QString name;
    ASSERT_EQ(job.prepare(name, false, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
    s.wait();
    ASSERT_EQ(s.error.size(), 1);
    EXPECT_EQ(s.error[0][0].toInt(), -32749);
    EXPECT_TRUE(s.done.isEmpty());
    EXPECT_FALSE(QFile::exists(job.profileBasePath() + name));
}

TEST_F(ProfilingRun, FailedOrAbortedRunKeepsTheOlderProfile)
{
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    PreparedJob job;
    measuredJob(job);
    EXPERT_SETTINGS expert;
    QString name;
    {
        Signals s(manager);
        ASSERT_EQ(job.prepare(name, true, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
        s.wait();
        ASSERT_EQ(s.done.size(), 1);
    }
    const QString path = job.profileBasePath() + name;
    const std::vector<uint8_t> before = fileBytes(path);
    ASSERT_FALSE(before.empty());

    // Aborted at its first progress report.
    {
        Signals s(manager);
        QObject::connect(manager, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress, manager,
                         [manager](double) { manager->threadAbort(); });
        ASSERT_EQ(job.prepare(name, false, 2, csContext::D50, QString(), &expert, false, nullptr, nullptr, 1.0, 0.0, {}), 0);
        s.wait();
        QObject::disconnect(manager, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress, manager, nullptr);
        EXPECT_EQ(s.aborted.size(), 1);
        EXPECT_TRUE(s.done.isEmpty());
        EXPECT_TRUE(s.error.isEmpty());
        EXPECT_EQ(fileBytes(path), before);
    }
    // Failed: the device file of the run is missing.
    {
        Signals s(manager);
        const QByteArray missing = QFile::encodeName(Config::workingFolder() + "Missing.pix");
        const QByteArray reference = QFile::encodeName(Config::workingFolder() + "Missing.cie");
        ASSERT_TRUE(manager->threadSetNumberOfJobs(1));
        ASSERT_TRUE(manager->threadSetProfileParams(0, reference, missing, QFile::encodeName(path), false, false, false,
                                                    false, true, false, false, 2, "Cam", nullptr, nullptr, nullptr,
                                                    nullptr, &expert, nullptr, nullptr, nullptr, nullptr));
        manager->threadStart();
        s.wait();
        ASSERT_EQ(s.error.size(), 1);
        EXPECT_NE(s.error[0][0].toInt(), 0);
        EXPECT_TRUE(s.done.isEmpty());
        EXPECT_EQ(fileBytes(path), before);
    }
}

// Repro+ of raw shots of a spectral chart with the reference seen under the light chosen: the job's
// run makes a DNG camera profile tagged with that light, whose colour matrix places the shot's
// neutral at the light, made for the chart under the light adapted to D50 by Bradford with its
// lightness lifted: its reported figure is its rendering by this test's own raw converter against
// that lifted chart, which it renders better than the Photography profile of the same shot does.
TEST_F(ProfilingRun, ReproPlusCameraProfileIsMadeForTheChosenLight)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const QString reference = spectralReference(chart);
    const struct
    {
        const char* what;
        csContext::Illuminant chosen;
        IlluminantIndex light;
        int lightSource;
        double kelvin;
    } lights[] = {{"A", csContext::A, kIlluminantA, 17, 2856.0}, {"D65", csContext::D65, kIlluminantD65, 21, 6504.0}};
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    MyThread::setComputation(&namedCameraRun);
    for (const auto& l : lights) {
        SCOPED_TRACE(l.what);
        const simcam::Shot shot = chart.shoot(l.light, 0.8);
        const simcam::Shot lifted = simcam::reproPlusShot(shot);
        // The profile of a type and the figure its run reported.
        auto make = [&](const char* type, int method, qmrk_DcpData& dcp, double& reported) {
            RawJob job;
            Signals s(manager);
            ASSERT_NO_FATAL_FAILURE(job.startCameraProfile(type, method, reference, shot, l.chosen));
            s.wait();
            ASSERT_EQ(s.error.size(), 0) << (s.error.isEmpty() ? 0 : s.error[0][0].toInt());
            ASSERT_EQ(s.done.size(), 1);
            const std::string path = s.done[0][0].toString().toStdString();
            if (haveExiftool())
                expectExiftoolValidates(path);
            const std::vector<uint8_t> bytes = fileBytes(QString::fromStdString(path));
            ASSERT_EQ(qmrk_DcpReader::read(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), dcp)
                          .result,
                      qmrk_DcpReader::eRead);
            reported = manager->threadLastReport().mean;
        };
        qmrk_DcpData dcp, photo;
        double reported = 0.0, photoReported = 0.0;
        ASSERT_NO_FATAL_FAILURE(make("Repro+", kProfileTypeReproPlus, dcp, reported));
        ASSERT_NO_FATAL_FAILURE(make("Photography", kProfileTypePhotography, photo, photoReported));
        EXPECT_EQ(dcp.lightSource1, l.lightSource) << "tagged with the light chosen";

        const simcam::Converter converter(dcp);
        const double kelvin = simcam::kelvinOf(simcam::mul(simcam::inverse(converter.cm1), shot.neutral));
        EXPECT_NEAR(kelvin, l.kelvin, 150.0) << "the colour matrix maps the shot's neutral to the light";
        const simcam::Rendered rendered = simcam::render(converter, lifted, simcam::bestExposure(converter, {&lifted}));
        EXPECT_NEAR(reported, rendered.mean, 0.1) << "the reported figure is the rendering against the lifted chart";
        const simcam::Converter photography(photo);
        const simcam::Rendered photoRendered =
            simcam::render(photography, lifted, simcam::bestExposure(photography, {&lifted}));
        EXPECT_LT(rendered.mean, photoRendered.mean - 0.1) << "made for the lifted chart, unlike Photography";
        std::printf("Repro+ %s: %.0f K, rendered on the lifted chart %.2f/%.2f, reported %.2f; Photography %.2f/%.2f\n",
                    l.what, kelvin, rendered.mean, rendered.max, reported, photoRendered.mean, photoRendered.max);
    }
}

// A Photography camera profile leaves the tone to the raw converter: of a shot a stop under the
// run's figure holds a stop up, which the run's record says (the chart item tells it beside the
// figure); a shot whose light reaches the raw full scale needs none.
TEST_F(ProfilingRun, PhotographyOfAShotAStopUnderReportsTheExposureItsFigureHoldsAt)
{
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const QString reference = spectralReference(chart);
    vx_ProfilingThreadMgr* manager = vx_ProfilingThreadMgr::instance();
    MyThread::setComputation(&namedCameraRun);
    for (const auto& [level, ev, tolerance] : {std::tuple{0.5, 1.0, 0.1}, std::tuple{1.0, 0.0, 0.05}}) {
        SCOPED_TRACE(level);
        RawJob job;
        Signals s(manager);
        ASSERT_NO_FATAL_FAILURE(job.startCameraProfile("Photography", kProfileTypePhotography, reference,
                                                       chart.shoot(kIlluminantD65, level), csContext::D65));
        s.wait();
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_NEAR(manager->threadLastReport().exposure_ev, ev, tolerance);
    }
}
