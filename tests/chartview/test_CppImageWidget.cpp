// The chart item: its commands, the binding to a job and its shots, the chart recognition (the
// rotation search, the working image, known layouts, the mask cache, restore files), the steps
// after a load and the display profile.
#include "ChartItemTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Fixture for driving the chart item without a real program around it. The item takes no host
// argument, yet it registers with the FakeHost here and finds its jobs through the list that host
// points to. Tests steer it by command strings, job names and shots, and stand in for background
// loads by emitting the job's signals themselves, so results arrive at once and in a chosen order.
// What the item does then shows up in the host's records, the overlay and the item's properties.
// Each test's item is local to its body and so is destroyed before these fakes.
class ChartItem : public ::testing::Test
{
protected:
    // The item looks jobs up through the host; with a null list no name can be bound, as
    // UnbindingLeavesNoJob shows.
    void SetUp() override { host.list = &list; }
    // The fixture keeps ownership and the list gets the bare pointer, so a test that destroys jobs
    // has to empty the list as well.
    ItemJob* addJob(const QString& name)
    {
        jobs.emplace_back(std::make_unique<ItemJob>(name));
        list.jobs << jobs.back().get();
        return jobs.back().get();
    }
    // Emits the job's load result as its background load does.
    static void loaded(ItemJob* job, const QString& filmCurveText = QString())
    {
        // On success the second argument is the film curve text, and a non-empty one makes the
        // item skip the rotation search. On failure the same argument carries the reader's reason.
        emit job->chartImageLoaded(true, filmCurveText);
    }

    FakeHost host;
    FakeJobList list;
    // Held by pointer so that a job's address stays valid in the list while this vector grows.
    std::vector<std::unique_ptr<ItemJob>> jobs;
};

} // namespace

// --- construction and commands ---

TEST_F(ChartItem, RegistersItselfAndUnregistersWhenDestroyed)
{
    {
        // The inner scope makes the destructor run before the last check.
        CppImageWidget item;
        EXPECT_EQ(host.registered, &item);
        EXPECT_EQ(item.overlay(), nullptr);
    }
    EXPECT_EQ(host.registered, nullptr);
}

TEST_F(ChartItem, CommandsWithoutOverlayAreStoredOnlyButThePickerToggles)
{
    TestItem item;
    QSignalSpy mask(&item, &CppImageWidget::signalIsMaskExtendedChanged);
    {
        DebugLines log;
        item.setAction("zoomIn");
        EXPECT_TRUE(log.has("Called setAction: \"zoomIn\""));
    }
    // The command string is stored even when there is nothing to act on, so action() tells what
    // was asked for, not what was done.
    for (const char* command : {"zoomIn", "rotateCW", "rotateCCW", "toggleMaskExtended", "toggleGrid"}) {
        item.setAction(command);
        EXPECT_EQ(item.action(), command);
    }
    EXPECT_EQ(mask.count(), 0);
    // Without an overlay the two rotate commands must not leave an angle behind for a later shot
    // to pick up.
    EXPECT_TRUE(item.shotRotations().isEmpty());
    EXPECT_EQ(host.pickerToggles, 0);
    // The picker belongs to the host, which is why this command works before any job is bound.
    item.setAction("togglePicker");
    EXPECT_EQ(host.pickerToggles, 1);
    EXPECT_EQ(item.property("action").toString(), "togglePicker");
}

TEST_F(ChartItem, CommandsActOnTheOverlay)
{
    addJob("A");
    TestItem item;
    item.setJobByName("A");
    ASSERT_NE(item.overlay(), nullptr);
    const double scale = item.overlay()->scaleFactor();
    item.setAction("zoomIn");
    item.setAction("zoomIn");
    // Each step multiplies the scale by 1.25, so two steps give 1.5625 times the starting scale.
    EXPECT_NEAR(item.overlay()->scaleFactor(), scale * 1.25 * 1.25, 1e-9);
    EXPECT_EQ(item.action(), "zoomIn");
    // Command names are case-sensitive: this one is stored like any other but leaves the scale
    // alone.
    item.setAction("ZoomIn");
    EXPECT_EQ(item.action(), "ZoomIn");
    EXPECT_NEAR(item.overlay()->scaleFactor(), scale * 1.25 * 1.25, 1e-9);
    item.setAction("zoomOut");
    EXPECT_NEAR(item.overlay()->scaleFactor(), scale * 1.25, 1e-9);

    QSignalSpy mask(&item, &CppImageWidget::signalIsMaskExtendedChanged);
    // The starting state is read instead of assumed; two toggles have to return to it and signal
    // twice.
    const bool first = item.property("isMaskExtended").toBool();
    item.setAction("toggleMaskExtended");
    EXPECT_NE(item.property("isMaskExtended").toBool(), first);
    item.setAction("toggleMaskExtended");
    EXPECT_EQ(item.property("isMaskExtended").toBool(), first);
    EXPECT_EQ(mask.count(), 2);

    // Rotations are recorded per shot, under the string the shot was added with, so a shot has to
    // be there before the turn.
    item.addShot("/shots/a.tif");
    item.setAction("rotateCW");
    EXPECT_EQ(item.overlay()->rotationAngle(), 90);
    EXPECT_EQ(item.shotRotations().value("/shots/a.tif"), 90);
    item.setAction("rotateCCW");
    item.setAction("rotateCCW");
    // Angles wrap within a full turn: 90 - 90 gives 0, and another turn back gives 270, not -90.
    EXPECT_EQ(item.shotRotations().value("/shots/a.tif"), 270);
}

TEST_F(ChartItem, CancelProfilingEmptiesTheShots)
{
    // No job is bound here: the list of shots is the item's own and is emptied without one.
    TestItem item;
    item.addShot("/shots/a.tif");
    item.addShot("/shots/b.tif");
    item.setAction("cancelProfiling");
    EXPECT_TRUE(item.shots().isEmpty());
}

TEST_F(ChartItem, MouseReleaseReachesTheOverlayOnlyWithOne)
{
    addJob("A");
    TestItem item;
    QSignalSpy released(&item, &CppImageWidget::signalMouseReleased);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&item, &release);
    EXPECT_EQ(released.count(), 0);
    item.setJobByName("A");
    // A new event is built because delivering the first one may have changed its accepted flag.
    QMouseEvent again(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&item, &again);
    EXPECT_EQ(released.count(), 1);
}

// --- binding ---

TEST_F(ChartItem, BindingTheBoundJobKeepsTheOverlayAnotherMakesANewOne)
{
    ItemJob* a = addJob("A");
    ItemJob* b = addJob("B");
    TestItem item;
    item.setJobByName("A");
    EXPECT_EQ(item.boundJob(), a);
    EXPECT_EQ(item.jobByName(), "A");
    vx_ImagePatchGridWidget* first = item.overlay();
    // Zoom and rotation mark this overlay. If binding the same job again reset its state, the
    // equal pointer alone would not reveal it.
    item.setAction("zoomIn");
    item.setAction("rotateCW");
    const double zoomed = first->scaleFactor();

    DebugLines log;
    item.setJobByName("A");
    EXPECT_TRUE(log.has("already connected"));
    EXPECT_EQ(item.overlay(), first);
    EXPECT_EQ(item.overlay()->scaleFactor(), zoomed);
    EXPECT_EQ(item.overlay()->rotationAngle(), 90);

    item.setJobByName("B");
    EXPECT_EQ(item.boundJob(), b);
    ASSERT_NE(item.overlay(), nullptr);
    EXPECT_EQ(item.overlay()->rotationAngle(), 0);
    EXPECT_NE(item.overlay()->scaleFactor(), zoomed);
    // Emitting from the new overlay checks that it was connected to the host: exactly one record,
    // with this overlay as its sender.
    emit item.overlay()->patchInfo(true, 1, 2);
    ASSERT_EQ(host.patchInfoFrom.size(), 1);
    EXPECT_EQ(host.patchInfoFrom.first(), item.overlay());

    // The old job's loads no longer reach the item.
    loaded(a);
    EXPECT_EQ(host.nextCalls, 0);
    loaded(b);
    // One call after both loads: the old job's connection is gone and the new job's exists once. A
    // doubled connection would count 2.
    EXPECT_EQ(host.nextCalls, 1);
}

TEST_F(ChartItem, UnbindingLeavesNoJob)
{
    ItemJob* a = addJob("A");
    TestItem item;
    struct Case
    {
        const char* what;
        std::function<void()> unbind;
    };
    // Three ways to end up without a job. Every round first binds A again, so each starts from a
    // bound item.
    const std::vector<Case> cases = {
        {"empty name", [&] { item.setJobByName(""); }},
        {"unknown name", [&] { item.setJobByName("Nobody"); }},
        {"no job list",
         [&] {
             host.list = nullptr;
             item.setJobByName("A");
             // The list is put back so that A can be bound again after this case.
             host.list = &list;
         }},
    };
    for (const Case& c : cases) {
        item.setJobByName("A");
        ASSERT_EQ(item.boundJob(), a) << c.what;
        c.unbind();
        EXPECT_EQ(item.boundJob(), nullptr) << c.what;
        // Unbinding keeps an overlay, so callers may still use it, but its mask must not stay
        // extended.
        EXPECT_FALSE(item.overlay()->isMaskExtended()) << c.what;
        loaded(a);
        EXPECT_EQ(host.nextCalls, 0) << c.what;
        // A shot added now must stay with the item; the job it was bound to before may not receive
        // the path.
        item.addShot("/shots/late.tif");
        EXPECT_TRUE(a->chartImageFilePath(-1).isEmpty()) << c.what;
    }
}

TEST_F(ChartItem, AJobDeletedWhileBoundIsForgotten)
{
    addJob("A");
    TestItem item;
    item.setJobByName("A");
    // The list holds bare pointers, so it is emptied before the jobs they point to are destroyed.
    list.jobs.clear();
    jobs.clear();
    EXPECT_EQ(item.boundJob(), nullptr);
    // These calls run with an overlay but no job. If the item still held the old pointer, they
    // would reach into a destroyed job.
    item.setAction("rotateCW");
    item.addShot("/shots/x.tif");
    item.resetRuntime(false);
    EXPECT_EQ(item.overlay()->rotationAngle(), 0);
}

// --- shots ---

TEST_F(ChartItem, AddShotTakesFileUrlsAndPaths)
{
    ItemJob* a = addJob("A");
    TestItem item;
    item.setJobByName("A");
    const QString url = QUrl::fromLocalFile("/Volumes/Shots/chart.tif").toString();
    item.addShot(url);
    // The item keeps the string exactly as given, while the job receives the local path made from
    // it.
    EXPECT_EQ(item.shot(), url);
    EXPECT_EQ(item.shots(), QStringList{url});
    EXPECT_EQ(a->chartImageFilePath(-1), "/Volumes/Shots/chart.tif");
    // Writing the property adds a shot just as addShot does. Shots are compared as strings, so the
    // URL and the path of one file make two entries.
    item.setProperty("shot", "/Volumes/Shots/chart.tif");
    EXPECT_EQ(item.shots(), QStringList({url, "/Volumes/Shots/chart.tif"}));
    EXPECT_EQ(a->chartImageFilePath(-1), "/Volumes/Shots/chart.tif");
}

// A shot that does not load leaves the shots, the shot shown before it comes back, and the user
// is told the file and the reader's reason; shots that gave way to a newer one before they had
// loaded leave with the newer one's end, and a result no longer wanted ends nothing.
TEST_F(ChartItem, ShotsThatDoNotLoadLeaveAndAreAlerted)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    TestItem item;
    item.setJobByName("A");
    item.addShot("/s/good.tif");
    // Only a finished load makes this the shot to fall back to when a later one fails.
    loaded(a);
    ASSERT_EQ(item.shots(), QStringList{"/s/good.tif"});

    item.addShot(QUrl::fromLocalFile("/s/cut short.tif").toString());
    EXPECT_EQ(item.shots().size(), 2);
    // The failed shot was already in the list, as the size of 2 shows; the failure takes it out
    // and makes the previous shot current again.
    emit a->chartImageLoaded(false, "truncated");
    EXPECT_EQ(item.shots(), QStringList{"/s/good.tif"});
    EXPECT_EQ(item.shot(), "/s/good.tif");
    // The host is told to forget the shot by the string it was added with, whereas the alert shows
    // only the file name.
    EXPECT_EQ(host.forgotten, QStringList{QUrl::fromLocalFile("/s/cut short.tif").toString()});
    EXPECT_EQ(host.alerts, QStringList{"Shot not loaded|The shot 'cut short.tif' could not be loaded: truncated."});

    // Three quick drops: the first two gave way; a dropped result ends nothing.
    host.alerts.clear();
    host.forgotten.clear();
    for (const char* shot : {"/s/a.tif", "/s/b.tif", "/s/c.tif"})
        item.addShot(shot);
    // An empty reason marks a result that is no longer wanted. All four shots stay, because the
    // newest load is still to come.
    emit a->chartImageLoaded(false, QString());
    EXPECT_EQ(item.shots().size(), 4);
    EXPECT_TRUE(host.forgotten.isEmpty());
    emit a->chartImageLoaded(false, "not a TIFF");
    EXPECT_EQ(item.shots(), QStringList{"/s/good.tif"});
    // The real failure ends all three shots, in the order they were added, but only the newest is
    // named in the alert.
    EXPECT_EQ(host.forgotten, QStringList({"/s/a.tif", "/s/b.tif", "/s/c.tif"}));
    EXPECT_EQ(host.alerts, QStringList{"Shot not loaded|The shot 'c.tif' could not be loaded: not a TIFF."});

    host.alerts.clear();
    host.forgotten.clear();
    item.addShot("/s/d.tif");
    item.addShot("/s/e.tif");
    // Success settles older unfinished shots too: d never loaded, so it leaves when e arrives, and
    // without an alert.
    loaded(a);
    EXPECT_EQ(item.shots(), QStringList({"/s/good.tif", "/s/e.tif"}));
    EXPECT_EQ(item.shot(), "/s/e.tif");
    EXPECT_EQ(host.forgotten, QStringList{"/s/d.tif"});
    EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(ChartItem, CurrentShotIndex)
{
    TestItem item;
    // The index is 0 with no shots as well, so 0 alone does not prove that a shot exists.
    EXPECT_EQ(item.getCurrentShotIndex(), 0);
    item.addShot("/s/one.tif");
    item.addShot("/s/two.tif");
    EXPECT_EQ(item.getCurrentShotIndex(), 1);
    item.selectShot("/s/one.tif", qmrk_ColorimetryIF::eIlluminant_D50);
    EXPECT_EQ(item.getCurrentShotIndex(), 0);
    // A shot that was never added must not yield -1 or an index past the list.
    item.selectShot("/s/never.tif", qmrk_ColorimetryIF::eIlluminant_D50);
    EXPECT_EQ(item.getCurrentShotIndex(), 0);
}

TEST_F(ChartItem, ResetRuntimeKeepsRotationsOnlyForImageOnly)
{
    addJob("A");
    TestItem item;
    item.setJobByName("A");
    item.addShot("/s/one.tif");
    item.setAction("rotateCW");
    // With true the angles survive, both in the record for the shot and on the overlay; with false
    // both go.
    item.resetRuntime(true);
    EXPECT_EQ(item.shotRotations().value("/s/one.tif"), 90);
    EXPECT_EQ(item.overlay()->rotationAngle(), 90);
    item.resetRuntime(false);
    EXPECT_TRUE(item.shotRotations().isEmpty());
    // Selecting the shot again would bring back a remembered angle, so 0 shows that the record was
    // really dropped.
    item.selectShot("/s/one.tif", qmrk_ColorimetryIF::eIlluminant_D50);
    EXPECT_EQ(item.overlay()->rotationAngle(), 0);
}

TEST_F(ChartItem, SelectShotRestoresItsRotation)
{
    addJob("A");
    TestItem item;
    item.setJobByName("A");
    item.addShot("/s/one.tif");
    item.setAction("rotateCW");
    item.addShot("/s/two.tif");
    item.setAction("rotateCCW");
    // Adding the second shot left the overlay at 90, so one turn back lands on 0. The two shots
    // now differ in angle, which the selection below relies on.
    EXPECT_EQ(item.overlay()->rotationAngle(), 0);
    item.selectShot("/s/one.tif", qmrk_ColorimetryIF::eIlluminant_A);
    EXPECT_EQ(item.overlay()->rotationAngle(), 90);
}

TEST_F(ChartItem, LoupeQueriesWithoutOverlayAreEmpty)
{
    TestItem item;
    // Each query has to give an empty result here instead of reaching for an overlay that does not
    // exist.
    EXPECT_TRUE(item.relativeRaw(QPoint(1, 1), 2).isEmpty());
    EXPECT_TRUE(item.relativeRGB(QPoint(1, 1), 2).isEmpty());
    EXPECT_TRUE(item.zoomedImage(QPoint(1, 1), QSize(8, 8)).isNull());
}

// --- the rotation search ---

TEST(ChartItemSearch, ChoosesTheFirstAngleBelowTheLimit)
{
    struct Case
    {
        std::vector<float> scores;  // per try at 0, 90, 180, 270
        int chosen;
        int tries;
    };
    // A score counts only if it is not negative and lies below 10, so 10.0 fails and 9.99 passes.
    // The first such angle ends the search even if a later one is better: 4.0 at 90 wins over 1.0
    // at 180. If none passes, the answer is 0 and not the best try, as with 11.0 at 180 in the
    // third row. In the last row 12, 12 and -1 are refused and 270 is taken on the fourth try.
    const Case cases[] = {
        {{3.2f, 1.0f, 1.0f, 1.0f}, 0, 1},
        {{12.0f, 4.0f, 1.0f, 1.0f}, 90, 2},
        {{12.0f, 15.0f, 11.0f, 20.0f}, 0, 4},
        {{10.0f, 10.0f, 10.0f, 10.0f}, 0, 4},
        {{-1.0f, -1.0f, -1.0f, -1.0f}, 0, 4},
        {{12.0f, 12.0f, -1.0f, 9.99f}, 270, 4},
    };
    for (const Case& c : cases) {
        std::vector<int> tried;
        // Scores are handed out by the number of the try, not by angle; the loop at the end checks
        // that try i was at i * 90. A fifth try would read past the scores.
        const int chosen = CppImageWidget::searchRotation([&](int angle) {
            tried.push_back(angle);
            return c.scores[tried.size() - 1];
        });
        EXPECT_EQ(chosen, c.chosen) << c.scores[0] << " " << c.scores[1];
        EXPECT_EQ(int(tried.size()), c.tries);
        for (size_t i = 0; i < tried.size(); ++i)
            EXPECT_EQ(tried[i], int(i) * 90);
    }
}

TEST(ChartItemSearch, WorkingImageSize)
{
    // Both sides shrink by the same factor, here 6: 3000 becomes 500 and 4000 becomes 666.67,
    // rounded to 667. A quarter turn swaps the sides, a half turn does not. 999 x 600 is left as
    // it is while 1000 x 1000 is halved, and a side never drops to 0.
    EXPECT_EQ(CppImageWidget::workingSize({4000, 3000}, 0), QSize(667, 500));
    EXPECT_EQ(CppImageWidget::workingSize({4000, 3000}, 90), QSize(500, 667));
    EXPECT_EQ(CppImageWidget::workingSize({4000, 3000}, 270), QSize(500, 667));
    EXPECT_EQ(CppImageWidget::workingSize({999, 600}, 0), QSize(999, 600));
    EXPECT_EQ(CppImageWidget::workingSize({1000, 1000}, 180), QSize(500, 500));
    EXPECT_EQ(CppImageWidget::workingSize({1, 1}, 0), QSize(1, 1));
}

TEST_F(ChartItem, WorkingImageGivenToTheDetection)
{
    ItemJob* a = addJob("A");
    a->setImages({4000, 3000}, {4000, 3000});
    TestItem item;
    item.setJobByName("A");
    item.updateMaskToImage(nullptr);
    // The angle is set on the overlay directly, so the next call is the only thing that can start
    // a detection. The image it receives is already shrunk and turned: 500 x 667 instead of 667 x
    // 500.
    item.overlay()->setRotationAngle(90);
    item.updateMaskToImage(nullptr);
    EXPECT_EQ(item.sizes, QList<QSize>({QSize(667, 500), QSize(500, 667)}));
}

TEST_F(ChartItem, TextChartsArePlacedByTheirLayout)
{
    ItemJob* a = addJob("A");
    // Six rows and four columns match the 440 x 640 image: inside a margin of 20 lies a field of
    // 400 x 600, which makes patches of 100 x 100.
    a->mTargets.mTargetInfos.first()->mRows = 6;
    a->mTargets.mTargetInfos.first()->mColumns = 4;
    a->chartTxt = true;
    a->setImages({440, 640}, {440, 640});
    TestItem item;
    item.setJobByName("A");
    item.updateMaskToImage(nullptr);
    // A rendered text chart has a known layout, so its corners are computed and the detection is
    // not run.
    EXPECT_TRUE(item.detections.isEmpty());
    // Corners are cached as fractions of the image size, in row order: top left, top right, bottom
    // left, bottom right. The left edge is 20 / 440 and the bottom edge 620 / 640.
    const QPolygonF c = item.maskCache().value(0);
    ASSERT_EQ(c.size(), 4);
    EXPECT_DOUBLE_EQ(c[0].x(), 20.0 / 440);
    EXPECT_DOUBLE_EQ(c[1].x(), 420.0 / 440);
    EXPECT_DOUBLE_EQ(c[0].y(), 20.0 / 640);
    EXPECT_DOUBLE_EQ(c[2].y(), 620.0 / 640);
    EXPECT_EQ(c[2].x(), c[0].x());
    EXPECT_EQ(c[3], QPointF(c[1].x(), c[2].y()));
    // The grid lies on the rendered patch field of the raw image.
    PatchGrid* grid = a->patchGrid();
    // The grid works in pixels and numbers its points around the outline, unlike the cached
    // corners: point 4 is the bottom right corner, which is entry 3 in the cache.
    EXPECT_EQ(grid->pos(0), QPoint(20, 20));
    EXPECT_EQ(grid->pos(2), QPoint(420, 20));
    EXPECT_EQ(grid->pos(4), QPoint(420, 620));
}

TEST_F(ChartItem, HalfTurnsReuseTheDetectionOfTheirClass)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    TestItem item;
    item.setJobByName("A");
    item.addShot("/s/one.tif");
    item.updateMaskToImage(nullptr);
    item.overlay()->setRotationAngle(90);
    item.updateMaskToImage(nullptr);
    // A quarter turn changes the shape of the image, so 0 and 90 each need their own detection.
    EXPECT_EQ(item.detections, QList<int>({0, 90}));
    item.setAction("rotateCW");
    item.setAction("rotateCW");
    EXPECT_EQ(item.overlay()->rotationAngle(), 270);
    // The turns to 180 and 270 added no detection: 180 uses the corners of 0, and 270 those of 90.
    // The cache is therefore keyed by the angle modulo 180.
    EXPECT_EQ(item.detections, QList<int>({0, 90}));
    EXPECT_EQ(item.maskCache().value(0), item.found);
    EXPECT_EQ(item.maskCache().value(90), item.found);

    // At 180 the corners of class 0 are turned by half a turn; stored turned back.
    const QPolygonF turned = CppImageWidget::halfTurned(item.found);
    // A half turn maps a corner (x, y) to (1 - x, 1 - y), so (0.8, 0.9) becomes (0.2, 0.1) and
    // takes the first place. Applying it twice gives the original, so one function serves for
    // storing and for reading back.
    EXPECT_EQ(turned[0], QPointF(1 - 0.8, 1 - 0.9));
    EXPECT_EQ(CppImageWidget::halfTurned(turned), item.found);
}

TEST_F(ChartItem, ASearchTriesEveryAngleAndARestoreFileWins)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    // The job offers a restore file at this angle only; at the others the item has to find the
    // corners itself.
    a->restoreAt = 90;
    TestItem item;
    item.setJobByName("A");
    item.addShot("/s/one.tif");
    loaded(a);
    // Nothing scores yet: every angle is tried, the restore file replaces the detection at 90,
    // the half turns reuse their classes, and rotation 0 is chosen.
    EXPECT_EQ(a->restoreTries, QList<int>({0, 90, 180, 270, 0}));
    // At 0 the corners are detected and at 90 the restore file supplies them. 180 takes those of
    // 0, while 270 has to detect, since no detection was made at 90. The fifth try is the chosen
    // rotation 0 being applied again, which needs no new detection.
    EXPECT_EQ(item.detections, QList<int>({0, 270}));
    EXPECT_EQ(item.overlay()->rotationAngle(), 0);
    EXPECT_EQ(item.shotRotations().value("/s/one.tif"), 0);
    EXPECT_FALSE(item.overlay()->isUpdateDeferred());
}

// --- after a load ---

TEST_F(ChartItem, ShadingWithoutWhiteImageRequestsOne)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    // Shading is switched on while the job has no white image, so the handling of the load stops
    // at the request: no search and no step to the next target.
    a->settings.shading = true;
    TestItem item;
    item.setJobByName("A");
    QSignalSpy white(&item, &CppImageWidget::signalIsWhiteImageRequestedChanged);
    loaded(a);
    EXPECT_TRUE(item.property("isWhiteImageRequested").toBool());
    EXPECT_EQ(white.count(), 1);
    EXPECT_EQ(host.nextCalls, 0);
    EXPECT_TRUE(item.detections.isEmpty());
    // A white load that failed only clears the request.
    emit a->chartWhiteLoaded(false);
    EXPECT_FALSE(item.property("isWhiteImageRequested").toBool());
    EXPECT_EQ(host.nextCalls, 0);
}

TEST_F(ChartItem, AFilmCurveTextSkipsTheSearch)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    TestItem item;
    item.setJobByName("A");
    QStringList order;
    // The order of the two signals is part of the contract: the last-shot flag is announced before
    // the missing film curve.
    QObject::connect(&item, &CppImageWidget::signalIsLastShotChanged, [&] { order << "last"; });
    QObject::connect(&item, &CppImageWidget::signalIsFilmCurveMissingChanged, [&] { order << "film"; });
    loaded(a, "CameraX");
    EXPECT_TRUE(item.detections.isEmpty());
    EXPECT_EQ(order, QStringList({"last", "film"}));
    EXPECT_TRUE(item.property("isLastShot").toBool());
    EXPECT_TRUE(item.property("isFilmCurveMissing").toBool());
    // Even the reset that keeps the rotations clears both flags, so they do not carry over to the
    // next image.
    item.resetRuntime(true);
    EXPECT_FALSE(item.property("isLastShot").toBool());
    EXPECT_FALSE(item.property("isFilmCurveMissing").toBool());
}

TEST_F(ChartItem, ACapturOneTifOrWhiteLoadRunsTheHandlingAgain)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    TestItem item;
    item.setJobByName("A");
    // Code 0 means success and runs the handling as a finished load would.
    emit a->chartC1TifLoaded(0);
    EXPECT_EQ(host.nextCalls, 1);
    emit a->chartWhiteLoaded(true);
    EXPECT_EQ(host.nextCalls, 2);
    QSignalSpy error(&item, &CppImageWidget::signalErrorExtractFilmCurveChanged);
    emit a->chartC1TifLoaded(3);
    EXPECT_EQ(host.nextCalls, 2);
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(item.property("errorExtractFilmCurve").toString(), "File is from wrong camera!");
    // The text is the same as before, yet the signal comes again, so that a repeated mistake is
    // also shown again.
    emit a->chartC1TifLoaded(3);
    EXPECT_EQ(error.count(), 2);
    // A code without a text of its own changes nothing: no signal, and the earlier message stays.
    emit a->chartC1TifLoaded(7);
    EXPECT_EQ(error.count(), 2);
    EXPECT_EQ(item.property("errorExtractFilmCurve").toString(), "File is from wrong camera!");
}

// A Capture One TIFF that gives no film curve is told once, in words, for the TIFF the user gave.
TEST_F(ChartItem, ACapturOneTifWithoutFilmCurveIsToldOnce)
{
    ItemJob* a = addJob("A");
    a->setImages({800, 600}, {800, 600});
    TestItem item;
    item.setJobByName("A");
    ASSERT_NE(item.overlay(), nullptr);
    emit item.overlay()->filmCurveNotExtracted(); // no TIFF given: a measurement of the job's own
    EXPECT_TRUE(host.warnings.isEmpty());
    // A successfully loaded TIFF entitles the user to one notice. Warnings are cleared afterwards
    // so that only those from the overlay's signal are counted.
    emit a->chartC1TifLoaded(0);
    host.warnings.clear();
    emit item.overlay()->filmCurveNotExtracted();
    ASSERT_EQ(host.warnings.size(), 1);
    EXPECT_TRUE(host.warnings[0].startsWith("No film curve|The chart has no grey-balance patches"))
        << host.warnings[0].toStdString();
    // The notice is used up, so measuring again does not repeat it.
    emit item.overlay()->filmCurveNotExtracted();
    EXPECT_EQ(host.warnings.size(), 1);
}

TEST_F(ChartItem, TheLastShotTagsTheProfile)
{
    struct Case
    {
        const char* what;
        bool raw, c1Shots, c1Profile, txtForDcp;
        const char* tag;
    };
    // The last row settles the precedence: a text chart made for DCP gives "DCP" even though the
    // raw shot with a C1 profile would give "C1". A plain TIFF, with no flag set, falls through to
    // "ICC".
    const Case cases[] = {
        {"tiff", false, false, false, false, "ICC"},
        {"raw, DNG profile", true, false, false, false, "DCP"},
        {"raw, C1 profile", true, false, true, false, "C1"},
        {"C1 shots", false, true, false, false, "C1"},
        {"text chart for DCP", false, false, false, true, "DCP"},
        {"raw, C1 profile, text chart for DCP", true, false, true, true, "DCP"},
    };
    ItemJob* a = addJob("A");
    a->setProfilePrefix("Pre_");
    a->setProfileName("Pre_Studio");
    TestItem item;
    item.setJobByName("A");
    for (const Case& c : cases) {
        a->rawShots = c.raw;
        a->c1Shots = c.c1Shots;
        a->c1Profile = c.c1Profile;
        a->chartTxtForDcp = c.txtForDcp;
        // The film curve text skips the search, so each load goes straight to the steps for the
        // last shot. The tag is worked out anew every time, which lets one item serve all rows.
        loaded(a, "film");
        EXPECT_EQ(host.tag, c.tag) << c.what;
    }
    EXPECT_EQ(host.profileName, "Pre_Studio");
    // The host gets the length of the prefix, 4 for "Pre_", together with the full name.
    EXPECT_EQ(host.prefix, 4);
    EXPECT_EQ(host.selectedTargets.value(0), 0);
    EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(ChartItem, EmptyReferenceDataAreAlerted)
{
    // Built directly because addJob passes only a name, and this job has to come without reference
    // data.
    jobs.emplace_back(std::make_unique<ItemJob>("A", 4, 6, QString()));
    list.jobs << jobs.back().get();
    TestItem item;
    item.setJobByName("A");
    loaded(jobs.back().get(), "film");
    EXPECT_EQ(host.alerts, QStringList{"Error|No Reference Data in job!"});
    // Not the last target: no end of the cycle.
    host.alerts.clear();
    // The host now answers that another target follows. The reference data are still missing, but
    // that is reported only at the end of the cycle.
    host.nextAnswer = true;
    loaded(jobs.back().get(), "film");
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_FALSE(item.property("isLastShot").toBool());
}

// --- display profile ---

TEST_F(ChartItem, TheShotsOwnProfile)
{
    ItemJob* a = addJob("A");
    TestItem item;
    item.setJobByName("A");
    QSignalSpy delta(&item, &CppImageWidget::signalDeltaEChanged);

    item.setImageProfileFromShot();
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
    // The slider goes with the profile: 0.5 when the shot has none, 1.0 once one is found.
    EXPECT_DOUBLE_EQ(item.property("qaSliderValue").toDouble(), 0.5);

    a->setEmbeddedProfile(srgbProfileBytes());
    item.setImageProfileFromShot();
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    EXPECT_DOUBLE_EQ(item.property("qaSliderValue").toDouble(), 1.0);
    EXPECT_EQ(delta.count(), 0);

    // A Capture One TIFF takes no profile from the shot.
    a->c1Image = true;
    item.setImageProfileFromShot();
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
    a->c1Image = false;

    // A chart file that is an ICC profile is its own profile.
    const QString icc = QDir::tempPath() + "/chart.icc";
    ASSERT_FALSE(vxWriteFile(icc, srgbProfileBytes()).isEmpty());
    // With the embedded bytes emptied, a profile found below can come only from the chart file.
    a->setEmbeddedProfile(QByteArray());
    a->chartIcc = true;
    a->chartFile = icc;
    item.setImageProfileFromShot();
    EXPECT_NE(item.overlay()->imageProfile(), nullptr);

    // Bytes that are no profile leave none.
    a->chartIcc = false;
    a->setEmbeddedProfile("not a profile");
    item.setImageProfileFromShot();
    // The profile set just before must be gone too: bytes that cannot be read replace it with none
    // instead of leaving it in use.
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
}

TEST_F(ChartItem, AProfileByPath)
{
    ItemJob* a = addJob("A");
    TestItem item;
    item.setJobByName("A");
    const QString icc = QDir::tempPath() + "/Studio.icc";
    ASSERT_FALSE(vxWriteFile(icc, srgbProfileBytes()).isEmpty());
    item.setImageProfile(icc);
    ASSERT_NE(item.overlay()->imageProfile(), nullptr);
    // An empty path is the way to take the profile off again.
    item.setImageProfile(QString());
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
    item.setImageProfile(QDir::tempPath() + "/missing.icc");
    EXPECT_EQ(item.overlay()->imageProfile(), nullptr);
    // For raw shots the item looks for a camera profile of the same base name before it uses the
    // ICC file.
    a->rawShots = true;
    // No Studio.dcp in the camera profile folder: the ICC profile itself.
    item.setImageProfile(icc);
    EXPECT_NE(item.overlay()->imageProfile(), nullptr);
}
