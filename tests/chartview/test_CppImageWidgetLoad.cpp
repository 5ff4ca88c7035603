// The chart item on real loads: the sample shot (made at build time, with the corners of its
// patches noted beside it), turned by ImageMagick, is loaded by a job bound to the item; the item
// places the grid on the chart at the rotation that turns the shot back.
#include "ChartItemTestSupport.h"

#include "CalculateMask.h"
#include "ComputationLock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTextStream>

#include <cmath>
#include <mutex>

namespace {

QString samples() { return vx_Application::samplesDirPath(); }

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
    QMap<QString, QStringList> patches;
    while (!s.atEnd()) {
        QStringList parts = s.readLine().split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 10 && parts[0] == "patch")
            patches[parts[1]] = parts.mid(2);
    }
    if (!patches.contains("A1") || !patches.contains("A2") || !patches.contains("D6"))
        return n;
    const QStringList a1 = patches["A1"], d6 = patches["D6"];
    n.corner[0] = QPoint(a1[0].toInt(), a1[1].toInt());
    n.corner[1] = QPoint(d6[2].toInt(), a1[1].toInt());
    n.corner[2] = QPoint(d6[4].toInt(), d6[5].toInt());
    n.corner[3] = QPoint(a1[0].toInt(), d6[5].toInt());
    n.pitch = patches["A2"][0].toInt() - a1[0].toInt();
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
    ASSERT_TRUE(white.wait(30000));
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
        std::lock_guard<std::mutex> fullRun(ProfileComputationMutex());
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(loadShot(item, shot));
        EXPECT_LT(timer.elapsed(), 20000);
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
