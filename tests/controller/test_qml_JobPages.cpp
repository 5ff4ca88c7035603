// The job pages against the recording controller: the overview's strip and its previews, the cards,
// drops of files and files chosen in the dialog, the drop cycle's badge and picture, the job list
// and the job management's tiles.

#include <gtest/gtest.h>

#include "QuickItems.h"
#include "qml_harness.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QQmlProperty>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

QStringList names(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QString("Job %1").arg(i);
    return out;
}

// Waits until the page shows what the expectations after it check: bindings and animations (the
// carousel's 500 ms, a card's fly-in) take their time, the more so on a loaded machine.
bool shown(const std::function<bool()>& done) { return QTest::qWaitFor(done, kVxWaitMs); }

// Whether an item lies wholly inside a view's visible part (a card of the carousel in view).
bool inView(QQuickItem* view, QQuickItem* item)
{
    const QRectF v = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    const QRectF i = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return v.adjusted(-1, -1, 1, 1).contains(i);
}

// Waits until a list shows that many entries.
void reread(QmlWindow& w, const char* list, int count)
{
    QQuickItem* view = w.item(list);
    ASSERT_NE(view, nullptr) << list;
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->property("count").toInt() == count; }, kVxWaitMs)) << list;
    // the delegates of the new entries are made when the view is next laid out
    EXPECT_TRUE(w.nextFrame());
}

QmlWindow& overview(QmlWindow& w, int jobs, int current = 0, int targets = 3)
{
    w.allEnabledJobsModel.setRows(jobRows(names(jobs), targets));
    w.allEnabledJobs.insert("currentIndex", current);
    w.currentJob.insert("name", QString("Job %1").arg(current + 1));
    w.eval("Script.goFrontPage(false)");
    reread(w, "jobCarousel", jobs);
    w.controller.calls.clear();
    return w;
}

TEST(QmlJobPages, StripShowsFourJobsAndPagesWithItsArrows)
{
    QmlWindow w(false);
    overview(w, 5);
    QQuickItem* strip = w.item("jobsNavigation");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(w.item("navPrevious")->isVisible());
    EXPECT_TRUE(w.item("navNext")->isVisible());

    // the fifth job becomes current: jobs 2 to 5 are shown
    w.allEnabledJobs.insert("currentIndex", 4);
    emit w.controller.currentJobIndexChanged();
    EXPECT_TRUE(shown([&] {
        return strip->property("startIndex").toInt() == 1 && w.item("jobCarousel")->property("currentIndex").toInt() == 4 &&
               !w.item("navDot0")->parentItem()->isVisible();
    }));
    EXPECT_EQ(strip->property("startIndex").toInt(), 1);
    EXPECT_EQ(w.item("jobCarousel")->property("currentIndex").toInt(), 4);
    EXPECT_FALSE(w.item("navDot0")->parentItem()->isVisible());
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(w.item(QString("navDot%1").arg(i))->parentItem()->isVisible()) << i;

    // previous: back to the start, and the first job is chosen
    w.click(w.item("navPrevious"));
    EXPECT_TRUE(shown([&] {
        return strip->property("startIndex").toInt() == 0 && w.item("jobCarousel")->property("currentIndex").toInt() == 0 &&
               w.controller.calls.contains("setCurrentEnabledJobByIndex(0,FrontPage,0)");
    }));
    EXPECT_EQ(strip->property("startIndex").toInt(), 0);
    EXPECT_EQ(w.item("jobCarousel")->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(w.controller.calls.contains("setCurrentEnabledJobByIndex(0,FrontPage,0)")) << w.controller.calls.join(" ").toStdString();

    // a click on a dot chooses that job
    w.click(w.item("navDot2"));
    EXPECT_TRUE(shown([&] { return w.item("jobCarousel")->property("currentIndex").toInt() == 2; }));
    EXPECT_EQ(w.item("jobCarousel")->property("currentIndex").toInt(), 2);
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, FourJobsHaveNoArrows)
{
    QmlWindow w(false);
    overview(w, 4);
    EXPECT_FALSE(w.item("navPrevious")->isVisible());
    EXPECT_FALSE(w.item("navNext")->isVisible());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, DropOfThreeFilesHandsOverTheFirstOnly)
{
    QmlWindow w(false);
    overview(w, 2);
    QQuickItem* card = w.item("jobCard_Job 1");
    ASSERT_NE(card, nullptr);
    QQuickItem* area = findItem(findItem(card, "render"), "dropArea");
    ASSERT_NE(area, nullptr);
    dropFiles(w, area, {"/data/shots/a.tif", "/data/shots/b.tif", "/data/shots/c.tif"});
    EXPECT_EQ(w.controller.calls, QStringList({"setCurrentJob(Job 1,dropped,0)", "refreshCurrentJob4UI()",
                                               "dropShot(file:///data/shots/a.tif)"}));

    // a refused current job is not refreshed, but the file is still handed over
    w.controller.calls.clear();
    w.controller.setCurrentJobAnswer = false;
    dropFiles(w, area, {"/data/shots/with blank.tif"});
    EXPECT_EQ(w.controller.callsOf("refreshCurrentJob4UI").size(), 0);
    EXPECT_EQ(w.controller.callsOf("dropShot"), QStringList({"dropShot(file:///data/shots/with blank.tif)"}));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, AFileChosenInTheDialogIsDroppedOnTheJob)
{
    QmlWindow w(false);
    overview(w, 2);
    const QString shot = vxWriteFile(QString::fromStdString(vxTestSandbox()) + "/chosen shot.tif", "II*");
    ASSERT_FALSE(shot.isEmpty());
    QQuickItem* area = findItem(findItem(w.item("jobCard_Job 2"), "render"), "dropArea");
    ASSERT_NE(area, nullptr);
    // the card of the second job must be the one in view before it can be clicked
    w.item("jobCarousel")->setProperty("currentIndex", 1);
    ASSERT_TRUE(shown([&] { return inView(w.item("jobCarousel"), area); }));
    w.controller.calls.clear();
    // the folder the controller names for shots is where the dialog starts
    const QString shots = QString::fromStdString(vxTestSandbox()) + "/Pictures of shots";
    QDir().mkpath(shots);
    w.controller.dialogFolders["shots"] = QUrl::fromLocalFile(shots);

    // cancelled: nothing happens
    w.click(area);
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), shots);
    dialog->reject();
    EXPECT_TRUE(vxNothingHappens([&] { return !w.controller.callsOf("dropShot").isEmpty(); }));
    EXPECT_EQ(w.controller.calls, QStringList{"dialogFolder(shots)"});
    w.controller.calls.clear();

    // a file chosen: its folder is kept for the next dialog, the job becomes current and gets
    // the file as a shot
    w.click(area);
    dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // typed into the name field, as a user does (selectFile leaves the field alone once it has the
    // focus, which the dialog gives it when its window becomes active)
    auto* fileName = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(fileName, nullptr);
    fileName->setText(shot);
    ASSERT_EQ(dialog->selectedFiles(), QStringList{shot});
    static_cast<QDialog*>(dialog)->accept(); // as its Open button does
    EXPECT_TRUE(shown([&] { return !w.controller.callsOf("dropShot").isEmpty(); }));
    const QString url = QUrl::fromLocalFile(shot).toString();
    EXPECT_EQ(w.controller.calls,
              QStringList({"dialogFolder(shots)", "rememberDialogFolder(shots," + url + ")",
                           "setCurrentJob(Job 2,dropped,0)", "refreshCurrentJob4UI()", "dropShot(" + url + ")"}));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// The picture address an item shows, percent-encoded as the page wrote it.
QString shownSource(QQuickItem* item) { return QString::fromUtf8(item->property("source").toUrl().toEncoded()); }

TEST(QmlJobPages, HoveringAStripDotPreviewsTheJobsTargetsInTurn)
{
    QmlWindow w(false);
    overview(w, 3, 0, 2);
    QQuickItem* dot = w.item("navDot2");
    QQuickItem* preview = w.item("navPreview2");
    ASSERT_NE(dot, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible());
    QTest::mouseMove(w.window, dot->mapToScene(QPointF(dot->width() / 2, dot->height() / 2)).toPoint());
    EXPECT_TRUE(shown([&] { return preview->isVisible(); }));
    // above the dot, not over it
    EXPECT_LT(preview->mapToScene(QPointF(0, preview->height())).y(), dot->mapToScene(QPointF(0, 0)).y());
    // whole: no item above it cuts it off, also where it reaches over the job card's picture
    const QRectF area = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()));
    for (QQuickItem* a = preview->parentItem(); a; a = a->parentItem()) {
        if (!a->clip()) continue;
        EXPECT_TRUE(a->mapRectToScene(QRectF(0, 0, a->width(), a->height())).contains(area)) << a->objectName().toStdString();
    }
    QQuickItem* strip = w.item("jobsNavigation");
    EXPECT_LT(area.top(), strip->mapToScene(QPointF(0, 0)).y());
    QQuickItem* picture = nullptr;
    for (QQuickItem* i : itemsBelow<QQuickItem>(preview))
        if (i->property("source").toString().startsWith("image://targets/")) picture = i;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(shownSource(picture), "image://targets/Job%203.0");
    EXPECT_TRUE(w.controller.calls.contains("getTargetTint(Job 3,0)")) << w.controller.calls.join(" ").toStdString();
    // the two targets in turn, every half second, and round again
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownSource(picture) == "image://targets/Job%203.1"; }, kVxWaitMs));
    EXPECT_TRUE(w.controller.calls.contains("getTargetTint(Job 3,1)")) << w.controller.calls.join(" ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownSource(picture) == "image://targets/Job%203.0"; }, kVxWaitMs));

    // leaving the dot hides the preview
    QTest::mouseMove(w.window, dot->mapToScene(QPointF(dot->width() / 2, -dot->height() * 4)).toPoint());
    EXPECT_TRUE(shown([&] { return !preview->isVisible(); }));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, BadgeCountsDownAsTheNextTargetFliesIn)
{
    QmlWindow w(false);
    overview(w, 2);
    QQuickItem* card = w.item("jobCard_Job 1");
    QQuickItem* badge = findItem(findItem(card, "render"), "dropBadgeText");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->property("text").toString(), "3");
    QQuickItem* render = findItem(card, "render");
    EXPECT_EQ(render->property("ticon").toString(), "image://targets/Job%201.0");

    // after the first shot has loaded
    w.currentJob.insert("targetCount", 3);
    w.currentJob.insert("currentTarget", 1);
    w.currentJob.insert("previousTint", QString());
    w.currentJob.insert("currentTint", QString());
    w.currentJob.insert("previousTargetIcon", QString("image://targets/Job%201.0"));
    w.currentJob.insert("currentTargetIcon", QString("image://targets/Job%201.1"));
    emit w.controller.imagePreLoaded();
    EXPECT_TRUE(shown([&] { return badge->property("text").toString() == "2"; }));
    QQuickItem* next = findItem(card, "renderNext");
    EXPECT_FALSE(next->isVisible());
    // a quicker way in than the card's own
    next->setProperty("moveInTime", 300);
    emit w.controller.imageLoaded();
    EXPECT_TRUE(shown([&] { return next->isVisible(); })); // flying in
    EXPECT_EQ(next->property("ticon").toString(), "image://targets/Job%201.1");
    // landed: the card shows the next target
    EXPECT_TRUE(shown([&] { return !next->isVisible(); }));
    EXPECT_EQ(render->property("ticon").toString(), "image://targets/Job%201.1");

    // another job's card does not follow the cycle
    QQuickItem* other = findItem(findItem(w.item("jobCard_Job 2"), "render"), "dropBadgeText");
    EXPECT_EQ(other->property("text").toString(), "3");
    // a reset shows the job again
    emit w.controller.currentJobReset();
    EXPECT_TRUE(shown([&] {
        return badge->property("text").toString() == "3" &&
               render->property("ticon").toString() == "image://targets/Job%201.0";
    }));
    EXPECT_EQ(badge->property("text").toString(), "3");
    EXPECT_EQ(render->property("ticon").toString(), "image://targets/Job%201.0");
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, StripKeepsItsPlaceWhenTheListIsMadeAnew)
{
    QmlWindow w(false);
    overview(w, 8);
    QQuickItem* strip = w.item("jobsNavigation");
    ASSERT_NE(strip, nullptr);
    // the sixth job current: the last four are shown
    w.allEnabledJobs.insert("currentIndex", 5);
    emit w.controller.currentJobIndexChanged();
    EXPECT_TRUE(shown([&] { return strip->property("startIndex").toInt() == 4; }));
    auto dotX = [&](int i) {
        QQuickItem* dot = w.item(QString("navDot%1").arg(i));
        return dot && dot->parentItem()->isVisible() ? dot->mapToScene(QPointF(0, 0)).x() : -1.0;
    };
    // the slide has ended when the dots stand where they stood a frame before
    double at = -2;
    EXPECT_TRUE(shown([&] {
        const double x = dotX(4);
        w.nextFrame();
        return std::exchange(at, x) == x && x >= 0;
    }));
    const double first = dotX(4);
    // another job in the place of the last: the list is made anew, the strip stays where it was
    QStringList renamed = names(8);
    renamed.last() = "Job 9";
    w.allEnabledJobsModel.setRows(jobRows(renamed));
    EXPECT_TRUE(w.nextFrame());
    EXPECT_TRUE(shown([&] { return dotX(4) == first; }));
    EXPECT_EQ(dotX(4), first);
    for (int i = 5; i <= 7; ++i) EXPECT_GT(dotX(i), dotX(i - 1)) << i;
    EXPECT_EQ(dotX(3), -1.0);
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, DisabledJobLeavesTheOverviewAndTheList)
{
    QmlWindow w(false);
    overview(w, 3);
    EXPECT_NE(w.item("jobCard_Job 2"), nullptr);
    // the controller republishes the enabled jobs without it
    w.allEnabledJobsModel.setRows(jobRows({"Job 1", "Job 3"}));
    reread(w, "jobCarousel", 2);
    EXPECT_EQ(w.item("jobCard_Job 2"), nullptr);
    EXPECT_EQ(w.item("jobCarousel")->property("count").toInt(), 2);

    // an element without the enabled mark takes no room
    w.allEnabledJobsModel.setRows(jobRows({"Job 1", "-Job 2", "Job 3"}));
    reread(w, "jobCarousel", 3);
    QQuickItem* hidden = w.item("jobCard_Job 2");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->width(), 0);

    w.eval("Script.goJobsSlide()");
    QQuickItem* row = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (row = w.item("jobRow_Job 2")) && w.item("jobRow_Job 3"); }, kVxWaitMs));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 0);
    EXPECT_NE(w.item("noMoreJobsText"), nullptr);
    // a drop on a row
    w.controller.calls.clear();
    dropFiles(w, findItem(w.item("jobRow_Job 3"), "dropArea"), {"/data/x.tif", "/data/y.tif"});
    EXPECT_EQ(w.controller.calls,
              QStringList({"setCurrentJob(Job 3,dropped,0)", "refreshCurrentJob4UI()", "dropShot(file:///data/x.tif)"}));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

QmlWindow& management(QmlWindow& w, int jobs, bool sortingAuto)
{
    w.controller.sortingAuto = sortingAuto;
    w.allJobsModel.setRows(jobRows(names(jobs)));
    w.allJobs.insert("currentIndex", 0);
    w.eval("Script.goManageJobs()");
    emit w.controller.sortingJobsChanged();
    reread(w, "jobGrid", jobs);
    w.controller.calls.clear();
    return w;
}

// Moves the mouse over a tile: its tool bar shows, its tools in place.
void hover(QmlWindow& w, QQuickItem* tile)
{
    QTest::mouseMove(w.window, tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 3)).toPoint());
    EXPECT_TRUE(shown([&] { return findItem(tile, "jobToolbar")->isVisible(); }));
    // the bar lays its tools out when it is next drawn
    EXPECT_TRUE(w.nextFrame());
}

TEST(QmlJobPages, NoMoveIconWhileSortingIsAutomatic)
{
    QmlWindow w(false);
    management(w, 3, true);
    QQuickItem* tile = w.item("jobTile_Job 2");
    ASSERT_NE(tile, nullptr);
    hover(w, tile);
    EXPECT_TRUE(findItem(tile, "jobToolbar")->isVisible());
    EXPECT_FALSE(findItem(tile, "toolMove")->isVisible());
    EXPECT_TRUE(findItem(tile, "toolEdit")->isVisible());

    // FIXED brings the move icon
    w.click(w.item("sortFIXED"));
    EXPECT_TRUE(shown([&] { return !w.controller.callsOf("setSortingJobsAuto").isEmpty(); }));
    EXPECT_EQ(w.controller.callsOf("setSortingJobsAuto"), QStringList({"setSortingJobsAuto(0)"}));
    hover(w, tile);
    EXPECT_TRUE(shown([&] { return findItem(tile, "toolMove")->isVisible(); }));

    // the switch, duplicate and delete
    w.click(findItem(tile, "enableToggle"));
    EXPECT_TRUE(shown([&] { return !w.controller.callsOf("jobDisabled").isEmpty(); }));
    EXPECT_EQ(w.controller.callsOf("jobDisabled"), QStringList({"jobDisabled(Job 2)"}));
    hover(w, tile);
    w.click(findItem(tile, "toolDuplicate"));
    QQuickItem* dup = w.item("duplicateJobDialog");
    ASSERT_TRUE(dup->isVisible());
    EXPECT_EQ(dup->property("enteredName").toString(), "Job 2 Copy");
    QQuickItem* save = findItem(dup, "button_save");
    ASSERT_NE(save, nullptr);
    w.click(save);
    EXPECT_EQ(w.controller.callsOf("duplicateJob"), QStringList({"duplicateJob(Job 2,Job 2 Copy)"}));
    hover(w, tile);
    w.click(findItem(tile, "toolDelete"));
    QQuickItem* del = w.item("deleteJobDialog");
    ASSERT_TRUE(del->isVisible());
    EXPECT_EQ(del->property("titleText").toString(), "DELETE JOB \"Job 2\"");
    QQuickItem* remove = findItem(del, "button_delete");
    ASSERT_NE(remove, nullptr);
    w.click(remove);
    EXPECT_EQ(w.controller.callsOf("deleteJob"), QStringList({"deleteJob(Job 2)"}));
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// DUPLICATE onto the name of a job that is there asks OVERWRITE or RENAME in the window and copies
// nothing until OVERWRITE; the name dialog shows its proposal or the name to rename, selected, so
// that what the user types replaces it.
TEST(QmlJobPages, DuplicatingOntoAnExistingNameAsks)
{
    QmlWindow w(false);
    management(w, 3, true);
    w.controller.existingJobs = {"Job 1", "Job 2", "Job 3"};
    QQuickItem* tile = w.item("jobTile_Job 2");
    QQuickItem* dup = w.item("duplicateJobDialog");
    QQuickItem* exists = w.item("duplicateJobExistsDialog");
    ASSERT_TRUE(tile && dup && exists);
    QQuickItem* field = findItem(dup, "enterNameField");
    auto type = [&](const QString& text) {
        for (QChar c : text) QTest::keyClick(w.window, c.toLatin1());
    };
    auto openDuplicate = [&] {
        hover(w, tile);
        w.click(findItem(tile, "toolDuplicate"));
        ASSERT_TRUE(dup->isVisible());
    };

    for (const char* answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer);
        w.controller.calls.clear();
        openDuplicate();
        EXPECT_EQ(itemText(field), "Job 2 Copy");
        type("Job 1");
        EXPECT_EQ(itemText(field), "Job 1");
        w.click(findItem(dup, "button_save"));
        EXPECT_FALSE(dup->isVisible());
        ASSERT_TRUE(exists->isVisible());
        EXPECT_EQ(exists->z(), 200);
        EXPECT_EQ(itemText(findItem(exists, "title")), "DUPLICATE JOB");
        EXPECT_EQ(itemText(findItem(exists, "message")), "A job with the same name already exists!");
        EXPECT_EQ(findItem(findItem(exists, "button_cancel"), "sectionButton")->property("label").toString(), "RENAME");
        EXPECT_EQ(findItem(findItem(exists, "button_ok"), "sectionButton")->property("label").toString(), "OVERWRITE");
        EXPECT_TRUE(w.controller.callsOf("duplicateJob").isEmpty());
        w.click(findItem(exists, "button_" + QString(answer)));
        EXPECT_FALSE(exists->isVisible());
        if (QString(answer) == "cancel") {
            // RENAME: the name again, to be typed over
            ASSERT_TRUE(dup->isVisible());
            EXPECT_EQ(itemText(field), "Job 1");
            type("Job 4");
            EXPECT_EQ(itemText(field), "Job 4");
            w.click(findItem(dup, "button_save"));
            EXPECT_FALSE(exists->isVisible());
            EXPECT_EQ(w.controller.callsOf("duplicateJob"), QStringList({"duplicateJob(Job 2,Job 4)"}));
            EXPECT_TRUE(w.controller.callsOf("consentToSaveJobOver").isEmpty());
        } else {
            EXPECT_EQ(w.controller.callsOf("consentToSaveJobOver"), QStringList({"consentToSaveJobOver(Job 1)"}));
            EXPECT_EQ(w.controller.callsOf("duplicateJob"), QStringList({"duplicateJob(Job 2,Job 1)"}));
        }
        EXPECT_FALSE(dup->isVisible());
    }

    // a copy refused for a job another window made meanwhile is asked about too
    w.controller.calls.clear();
    openDuplicate();
    type("Job 5");
    w.controller.existingJobs.insert("Job 5");
    QMetaObject::invokeMethod(w.item("manageJobs"), "writeDuplicate", Q_ARG(QVariant, "Job 5"));
    EXPECT_TRUE(exists->isVisible());
    w.click(findItem(exists, "button_cancel"));
    EXPECT_EQ(itemText(field), "Job 5");
    w.click(findItem(dup, "button_cancel"));
    EXPECT_FALSE(dup->isVisible());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

// Whether the grid's cells stand at their places: those the dragged tile displaced have ended
// their move.
bool cellsStand(QQuickItem* grid)
{
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    const double cw = grid->property("cellWidth").toDouble(), ch = grid->property("cellHeight").toDouble();
    const int columns = std::max(1, int(grid->width() / cw));
    for (QQuickItem* cell : content->childItems()) {
        const QVariant index = cell->property("visualIndex");
        if (!index.isValid() || cell->property("moving").isValid()) continue; // not a cell, or the lifted tile
        const int i = index.toInt();
        if (std::abs(cell->x() - (i % columns) * cw) > 0.5 || std::abs(cell->y() - (i / columns) * ch) > 0.5)
            return false;
    }
    return true;
}

TEST(QmlJobPages, DraggingATileFromPositionTwoToFive)
{
    QmlWindow w(false);
    management(w, 6, false);
    QQuickItem* grid = w.item("jobGrid");
    ASSERT_NE(grid, nullptr);
    QQuickItem* tile = w.item("jobTile_Job 2");
    hover(w, tile);
    QQuickItem* move = findItem(tile, "toolMove");
    ASSERT_TRUE(move->isVisible());
    const QPoint start = move->mapToScene(QPointF(move->width() / 2, move->height() / 2)).toPoint();
    // (QTest dates a press after a release by more than the double-click interval: no double click)
    QTest::mousePress(w.window, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(shown([&] { return tile->property("moving").toBool(); }));
    // four tiles a row: down into the cell below (position 6), then left to position 5 (the first
    // of the second row)
    const double cw = grid->property("cellWidth").toDouble(), ch = grid->property("cellHeight").toDouble();
    const QPointF tileCentreOffset = QPointF(start) - tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    auto cellCentre = [&](int index) {
        const int columns = int(grid->width() / cw);
        return grid->mapToScene(QPointF((index % columns + 0.5) * cw, (index / columns + 0.5) * ch)) + tileCentreOffset;
    };
    QPointF at = start;
    int legs = 0;
    for (int target : {5, 4}) {
        const QPointF to = cellCentre(target);
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(w.window, (at + (to - at) * step / 8.0).toPoint());
            QCoreApplication::processEvents(); // the drag's move reaches the drop areas
        }
        at = to;
        // the other tiles make room with an animation: the next leg starts once they stand
        ++legs;
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.controller.callsOf("movedJobPrepare").size() >= legs; }, kVxWaitMs));
        EXPECT_TRUE(shown([&] { return cellsStand(grid); }));
    }
    QTest::mouseRelease(w.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_TRUE(shown([&] { return !tile->property("moving").toBool() && cellsStand(grid); }));
    EXPECT_EQ(w.controller.callsOf("movedJobPrepare"),
              QStringList({"movedJobPrepare(Job 2,1,5)", "movedJobPrepare(Job 2,5,4)"}));
    EXPECT_EQ(w.controller.callsOf("movedJobNow").size(), 1);
    EXPECT_EQ(tile->property("visualIndex").toInt(), 4);
    EXPECT_FALSE(tile->property("moving").toBool());
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

TEST(QmlJobPages, DraggingATileToTheEdgesScrollsTheGridWithinItsContent)
{
    QmlWindow w(false);
    management(w, 16, false);
    QQuickItem* grid = w.item("jobGrid");
    ASSERT_NE(grid, nullptr);
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    ASSERT_GT(end, 100); // more rows than the page shows
    QQuickItem* tile = w.item("jobTile_Job 1");
    hover(w, tile);
    QQuickItem* move = findItem(tile, "toolMove");
    ASSERT_TRUE(move->isVisible());
    QPointF at = move->mapToScene(QPointF(move->width() / 2, move->height() / 2));
    QTest::mousePress(w.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_TRUE(shown([&] { return tile->property("moving").toBool(); }));
    auto moveTo = [&](QPointF to) {
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(w.window, (at + (to - at) * step / 4.0).toPoint());
            QCoreApplication::processEvents();
        }
        at = to;
    };
    // The first movement past the drag threshold lifts the tile; from then on it follows the
    // mouse, held where it was gripped.
    moveTo(at + QPointF(0, 20));
    moveTo(at + QPointF(0, 5));
    ASSERT_TRUE(tile->property("moving").toBool());
    const QPointF grip = at - tile->mapToScene(QPointF(0, 0));
    // down until the tile's top is in the grid's lowest u200: each movement scrolls on, but
    // never past the end
    moveTo(grid->mapToScene(QPointF(grid->width() / 2, grid->height() - 150)) + QPointF(0, grip.y()));
    EXPECT_GT(grid->property("contentY").toDouble(), 0);
    for (int i = 0; i < 45; ++i) {
        QTest::mouseMove(w.window, (at + QPointF(i % 2 ? 3 : -3, 0)).toPoint());
        QCoreApplication::processEvents();
    }
    EXPECT_DOUBLE_EQ(grid->property("contentY").toDouble(), end);
    // up above the grid's top: back to the start, and not before it
    moveTo(grid->mapToScene(QPointF(grid->width() / 2, -20)) + QPointF(0, grip.y()));
    for (int i = 0; i < 45; ++i) {
        QTest::mouseMove(w.window, (at + QPointF(i % 2 ? 3 : -3, 0)).toPoint());
        QCoreApplication::processEvents();
    }
    EXPECT_DOUBLE_EQ(grid->property("contentY").toDouble(), 0);
    QTest::mouseRelease(w.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_TRUE(shown([&] { return !tile->property("moving").toBool(); }));
    EXPECT_EQ(w.controller.callsOf("movedJobNow").size(), 1);
    EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
}

} // namespace
