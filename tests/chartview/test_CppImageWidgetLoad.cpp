// The chart item on real loads: the sample shot (made at build time, with the corners of its
// patches noted beside it), turned by ImageMagick, is loaded by a job bound to the item; the item
// places the grid on the chart at the rotation that turns the shot back.
#include "ChartItemTestSupport.h"

#include "CalculateMask.h"
#include "ComputationLock.h"
#include "PatchIF.h"
#include "RawImageIF.h"
#include "Target.h"
#include "vx_jobExpertSettings.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

QString samples() { return vx_Application::shippedTemplatesDirPath() + "/Samples"; }

// The outer corners of the patch field noted beside the sample shot: top left, top right,
// bottom right, bottom left, and the patch pitch.
struct Noted
{
    QPoint corner[4];
    int pitch = 0;
};

Noted notedCorners()
{
    Noted n;
    QFile f(samples() + "/Sample 4x6 shot.txt");
    if (!f.open(QIODevice::ReadOnly))
        return n;
    QTextStream s(&f);
    // "patch <name>" and the patch's four corners clockwise from the top left, as x y pairs
    QMap<QString, QStringList> patches;
    while (!s.atEnd()) {
        QStringList parts = s.readLine().split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 10 && parts[0] == "patch")
            patches[parts[1]] = parts.mid(2);
    }
    if (!patches.contains("A1") || !patches.contains("A6") || !patches.contains("D6") || !patches.contains("D1"))
        return n;
    auto at = [&](const char* patch, int corner) {
        const QStringList& p = patches[patch];
        return QPointF(p[2 * corner].toDouble(), p[2 * corner + 1].toDouble());
    };
    n.corner[0] = at("A1", 0).toPoint();
    n.corner[1] = at("A6", 1).toPoint();
    n.corner[2] = at("D6", 2).toPoint();
    n.corner[3] = at("D1", 3).toPoint();
    const QPointF step = at("A2", 0) - at("A1", 0);
    n.pitch = int(std::hypot(step.x(), step.y()));
    return n;
}

// The sample shot turned clockwise by angle degrees, 16 bits a channel.
QString turnedShot(int angle)
{
    const QString out = QDir::tempPath() + QString("/shot-%1.tif").arg(angle);
    const int rc = QProcess::execute("convert", {samples() + "/Sample 4x6 shot.tif", "-rotate",
                                                 QString::number(angle), "-depth", "16", out});
    return rc == 0 ? out : QString();
}

class ChartItemLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.list = &list;
        job = sampleChartJob<TempJob>("Sample");
        ASSERT_TRUE(job);
        list.jobs << job.get();
    }
    FakeHost host;
    FakeJobList list;
    std::unique_ptr<TempJob> job;
};

} // namespace

TEST_F(ChartItemLoad, TheTurnedSampleShotIsPlacedTurnedBack)
{
    const Noted noted = notedCorners();
    ASSERT_GT(noted.pitch, 0);
    CppImageWidget item;
    item.setJobByName("Sample");
    for (int a : {0, 90, 180, 270}) {
        const QString shot = turnedShot(a);
        ASSERT_FALSE(shot.isEmpty()) << "ImageMagick convert";
        ASSERT_TRUE(loadShot(item, shot)) << a;
        EXPECT_TRUE(item.property("isLastShot").toBool());
        EXPECT_EQ(host.tag, "ICC");

        // Turned back, the shot shows the chart as noted: the grid's corners lie within a quarter
        // pitch of the noted ones.
        const int back = (360 - a) % 360;
        item.overlay()->setRotationAngle(back);
        item.updateMaskToImage(nullptr);
        PatchGrid* grid = job->patchGrid();
        const int index[4] = {0, 2, 4, 6};
        for (int i = 0; i < 4; ++i) {
            const QPoint d = grid->pos(index[i]) - noted.corner[i];
            EXPECT_LE(std::abs(d.x()), noted.pitch / 4) << "angle " << a << " corner " << i;
            EXPECT_LE(std::abs(d.y()), noted.pitch / 4) << "angle " << a << " corner " << i;
        }

        // The quick profile fits the placement well, and the search chose that rotation.
        float score = -1.0f;
        item.updateMaskToImage(&score);
        EXPECT_GE(score, 0.0f) << a;
        EXPECT_LT(score, 10.0f) << a;
        EXPECT_EQ(item.shotRotations().value(shot), back) << a;
    }
}

TEST_F(ChartItemLoad, ShadingWithoutWhiteImageAsksForOne)
{
    class Shading : public TempJob
    {
    public:
        vx_jobExpertSettings* expertSettings() override { return &settings; }
        ShadingSettings settings;
    };
    auto shading = sampleChartJob<Shading>("Shading");
    ASSERT_TRUE(shading);
    shading->settings.shading = true;
    list.jobs << shading.get();
    CppImageWidget item;
    item.setJobByName("Shading");
    QSignalSpy white(&item, &CppImageWidget::signalIsWhiteImageRequestedChanged);
    item.addShot(samples() + "/Sample 4x6 shot.tif");
    ASSERT_TRUE(white.wait(kVxWaitMs));
    EXPECT_TRUE(item.property("isWhiteImageRequested").toBool());
    EXPECT_EQ(host.nextCalls, 0);
    list.jobs.clear();
}

TEST_F(ChartItemLoad, TriesDuringAFullComputationScoreNothingAndWaitForNothing)
{
    const QString shot = turnedShot(90);
    ASSERT_FALSE(shot.isEmpty()) << "ImageMagick convert";
    CppImageWidget item;
    item.setJobByName("Sample");
    {
        // A try that waited for the run would never end while this thread holds the lock: the
        // load's own bound catches it, without a limit on time that a loaded machine can break.
        std::lock_guard<std::mutex> fullRun(ProfileComputationMutex());
        ASSERT_TRUE(loadShot(item, shot));
        // No try scored: the shot stays at rotation 0.
        EXPECT_EQ(item.shotRotations().value(shot), 0);
    }
    // Once the run is over the search finds the chart.
    ASSERT_TRUE(loadShot(item, shot));
    EXPECT_EQ(item.shotRotations().value(shot), 270);
}

TEST_F(ChartItemLoad, AfterASearchStoppingAt90TheHalfTurnsDetectNothingNew)
{
    class CountingItem : public CppImageWidget
    {
    public:
        CountingItem()
        {
            setMaskDetector([this](unsigned int* pixels, int w, int h, double* x, double* y, int n, int r, int c) {
                ++detections;
                return CalculateMask(pixels, w, h, x, y, n, r, c);
            });
        }
        int detections = 0;
    };
    const QString shot = turnedShot(270);
    ASSERT_FALSE(shot.isEmpty()) << "ImageMagick convert";
    CountingItem item;
    item.setJobByName("Sample");
    ASSERT_TRUE(loadShot(item, shot));
    ASSERT_EQ(item.shotRotations().value(shot), 90);
    EXPECT_EQ(item.detections, 2);
    EXPECT_EQ(item.maskCache().keys(), QList<int>({0, 90}));
    item.setAction("rotateCW");
    item.setAction("rotateCW");
    EXPECT_EQ(item.overlay()->rotationAngle(), 270);
    EXPECT_EQ(item.shotRotations().value(shot), 270);
    EXPECT_EQ(item.detections, 2);
}

// A shot with no chart in it: the user is told, the grid is shown as not placed and no profile
// is started from it until the user moves a point of the grid. A chart the recognition could not
// score (a full computation held the quick profile) counts as not found as well; turning the
// shot onto the chart then places it.
TEST_F(ChartItemLoad, AShotWithoutAChartIsNotPlacedUntilTheUserMovesTheGrid)
{
    const QString blank = vx_writeRgb16Tiff(QDir::tempPath() + "/no chart.tif", 600, 400, [](uint32_t x, uint32_t y, int c) {
        return uint16_t(20000 + 30 * x + 20 * y + 5000 * c);
    });
    ASSERT_FALSE(blank.isEmpty());
    const QString notFound = "Chart not found|The chart was not found automatically. Drag the grid's corners onto the "
                             "chart's corner patches.";
    const QString notPlaced = "Grid not placed|The grid has not been placed on the chart. Drag the grid's corners "
                              "onto the chart's corner patches, then start profiling again.";
    CppImageWidget item;
    item.setJobByName("Sample");
    QSignalSpy placedChanged(&item, &CppImageWidget::signalIsGridPlacedChanged);
    ASSERT_TRUE(loadShot(item, blank));
    EXPECT_EQ(host.warnings, QStringList{notFound});
    EXPECT_FALSE(item.property("isGridPlaced").toBool());
    EXPECT_FALSE(item.overlay()->isGridPlaced());
    EXPECT_GT(placedChanged.count(), 0);

    // START PROFILING is refused with the reason, and no run is prepared.
    item.setAction("startProfiling");
    EXPECT_EQ(host.warnings, QStringList({notFound, notPlaced}));
    EXPECT_TRUE(host.progress.isEmpty());
    EXPECT_FALSE(item.checkGridsPlaced());

    // The user drags a corner.
    emit item.overlay()->gridMovedByUser();
    EXPECT_TRUE(item.property("isGridPlaced").toBool());
    EXPECT_TRUE(item.overlay()->isGridPlaced());
    EXPECT_TRUE(item.checkGridsPlaced());

    // The sample shot is found: placed, nothing said.
    host.warnings.clear();
    ASSERT_TRUE(loadShot(item, samples() + "/Sample 4x6 shot.tif"));
    EXPECT_TRUE(host.warnings.isEmpty());
    EXPECT_TRUE(item.property("isGridPlaced").toBool());

    // Nothing scored while a full computation ran; turning the shot back onto its chart places it.
    const QString turned = turnedShot(90);
    ASSERT_FALSE(turned.isEmpty()) << "ImageMagick convert";
    {
        std::lock_guard<std::mutex> fullRun(ProfileComputationMutex());
        ASSERT_TRUE(loadShot(item, turned));
    }
    EXPECT_EQ(host.warnings, QStringList{notFound});
    EXPECT_FALSE(item.property("isGridPlaced").toBool());
    item.setAction("rotateCCW");
    EXPECT_EQ(item.overlay()->rotationAngle(), 270);
    EXPECT_TRUE(item.property("isGridPlaced").toBool());

    // A new run starts with placed grids.
    ASSERT_TRUE(loadShot(item, blank));
    EXPECT_FALSE(item.property("isGridPlaced").toBool());
    item.resetRuntime(false);
    EXPECT_TRUE(item.property("isGridPlaced").toBool());
}

namespace {

// The delta E statistics the test works out itself from the per-patch values: the arithmetic
// mean, and quantiles where a fraction landing exactly on a rank takes the mean of it and the
// next value, else the value above.
double ownQuantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double t = q * double(v.size());
    const double k = std::round(t);
    if (std::abs(t - k) < 1e-9 && k >= 1 && k < double(v.size()))
        return (v[size_t(k) - 1] + v[size_t(k)]) / 2.0;
    return v[std::min(v.size() - 1, size_t(std::ceil(t - 1e-9)) - (t > 0 ? 1 : 0))];
}

// Selecting a target for profiling shows its shot, as the controller does.
class ShowingHost : public FakeHost
{
public:
    void selectTarget4Profiling(int index) override
    {
        FakeHost::selectTarget4Profiling(index);
        job->selectTarget(index);
        item->selectShot(shots.value(index), qmrk_ColorimetryIF::eIlluminant_D50, index);
    }
    vx_Job* job = nullptr;
    CppImageWidget* item = nullptr;
    QStringList shots;
};

// The sample chart's job of that name with a second target of the same chart, in the host's job
// list and known to the host; null where it could not be made.
std::unique_ptr<TempJob> twoTargetJob(const QString& name, ShowingHost& host, FakeJobList& list)
{
    auto job = sampleChartJob<TempJob>(name);
    auto second = std::make_unique<vx_targetInfo>();
    if (!job || !second->readFromXML(vx_Application::shippedTemplatesDirPath() + "/Targets/Sample 4x6.xml"))
        return nullptr;
    second->mName += " B";
    second->mReferenceData = job->mTargets.mTargetInfos[0]->mReferenceData;
    job->mTargets.setTargetInfo(second.release());
    if (job->mTargets.mTargetInfos.size() != 2)
        return nullptr;
    host.list = &list;
    list.jobs << job.get();
    host.job = job.get();
    return job;
}

} // namespace

// Two targets of one light, their shots fitted differently: each shot is exposed as it came and
// judged on its own, its statistics its own patches, never the two shots' pooled; the view shows
// the first shot's figures after the merge.
TEST(ChartItemStatisticsLoad, TwoTargetsOfDifferentFitAreEachJudgedOnTheirOwn)
{
    ShowingHost host;
    FakeJobList list;
    auto job = twoTargetJob("Two", host, list);
    ASSERT_TRUE(job);

    // The second shot is the first one paler: the same chart, another fit of sRGB.
    const QString pale = QDir::tempPath() + "/shot-pale.tif";
    ASSERT_EQ(QProcess::execute("convert", {samples() + "/Sample 4x6 shot.tif", "-modulate", "100,30", "-depth",
                                            "16", pale}),
              0)
        << "ImageMagick convert";
    CppImageWidget item;
    host.item = &item;
    host.shots = QStringList{samples() + "/Sample 4x6 shot.tif", pale};
    item.setJobByName("Two");
    for (int j = 0; j < 2; ++j) {
        job->selectTarget(j);
        ASSERT_TRUE(loadShot(item, host.shots[j])) << j;
    }

    const QString srgb = QDir::tempPath() + "/merge-srgb.icc";
    {
        QFile f(srgb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(srgbProfileBytes());
    }
    const int before = host.selectedTargets.size();
    item.setImageProfile(srgb);
    EXPECT_EQ(host.selectedTargets.mid(before), QList<int>({0, 1, 0})); // ends on the first target again
    ASSERT_EQ(item.statisticsSlots().size(), 2);
    const QString line = item.property("deltaEStatistics").toString();

    // Each target's own patches, as the overlay reports them.
    std::vector<double> own[2];
    double means[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
        host.selectTarget4Profiling(j);
        item.overlay()->measureStatistics();
        const auto& patches = item.overlay()->reportRecord().patches;
        ASSERT_FALSE(patches.isEmpty()) << j;
        for (const vx_ReportPatch& p : patches) {
            own[j].push_back(p.deltaE);
            means[j] += p.deltaE / patches.size();
        }
    }
    EXPECT_GT(std::abs(means[0] - means[1]), 0.1) << "the shots should fit differently: " << means[0] << " " << means[1];
    for (int j = 0; j < 2; ++j) {
        const vx_Statistics* slot = item.statisticsSlots()[j];
        ASSERT_NE(slot, nullptr) << j;
        EXPECT_EQ(slot->count(), int(own[j].size())) << j;
        EXPECT_NEAR(slot->average(), means[j], 1e-9) << j;
        EXPECT_NEAR(slot->quantile(0.1), ownQuantile(own[j], 0.1), 1e-9) << j;
        EXPECT_NEAR(slot->quantile(0.9), ownQuantile(own[j], 0.9), 1e-9) << j;
    }
    const auto figure = [](double v) { return QString::number(v, 'f', 1); };
    EXPECT_TRUE(line.startsWith(QString::fromUtf8("10%/mean/90% ΔE: ") + figure(ownQuantile(own[0], 0.1)) + " / "
                                + figure(means[0]) + " / " + figure(ownQuantile(own[0], 0.9)) + "\n"))
        << line.toStdString();
    list.jobs.clear();
}

// Auto Exposure chosen while the second target's shot is on view brings the first target's shot up
// too, and every target's patches are sampled anew there and then, the one on view as well: a run
// started at once writes them as the brought-up shots hold them, not as they were (nor after a
// repaint to come).
TEST(ChartItemStatisticsLoad, AnExposureChangeSamplesEveryTargetAnewAtOnce)
{
    ShowingHost host;
    FakeJobList list;
    auto job = twoTargetJob("Brought up", host, list);
    ASSERT_TRUE(job);
    // The sample shot at half its light, far below the top of its scale.
    const QString dark = QDir::tempPath() + "/shot-dark.tif";
    ASSERT_EQ(QProcess::execute("convert", {samples() + "/Sample 4x6 shot.tif", "-evaluate", "multiply", "0.5",
                                            "-depth", "16", dark}),
              0)
        << "ImageMagick convert";
    CppImageWidget item;
    host.item = &item;
    host.shots = QStringList{dark, dark};
    item.setJobByName("Brought up");
    for (int j = 0; j < 2; ++j) {
        job->selectTarget(j);
        ASSERT_TRUE(loadShot(item, dark)) << j;
    }
    item.overlay()->measureStatistics();
    // The sum of a target's sampled values, and the factor its shot was brought up by.
    const auto sampled = [&job](int j, double* factor) {
        job->selectTarget(j);
        *factor = job->rawChartImage()->autoExposureFactor();
        double sum = 0.0;
        Target* target = job->target();
        for (int r = 0; r < target->rows(); ++r)
            for (int c = 0; c < target->columns(); ++c)
                if (const PatchIF* p = target->patch(unsigned(c), unsigned(r)))
                    for (int k = 0; k < int(p->numInputChannels()); ++k) sum += p->sampledColor(k);
        job->selectTarget(1);
        return sum;
    };
    double before[2], factor = 0.0;
    for (int j = 0; j < 2; ++j) {
        before[j] = sampled(j, &factor);
        ASSERT_GT(before[j], 0.0) << j;
        EXPECT_EQ(factor, 1.0) << j;
    }
    job->expertSettings()->valueChanged("whitePoint", "Auto Exposure", true);
    ASSERT_TRUE(job->conformShotsToExposureSetting());
    for (int j = 0; j < 2; ++j) {
        const double after = sampled(j, &factor);
        EXPECT_GT(factor, 1.5) << j;
        EXPECT_NEAR(after / before[j], factor, 0.01 * factor) << "target " << j;
    }
    EXPECT_EQ(job->currentTarget(), 1);
    list.jobs.clear();
}
