// The overlay's grid lines, hit tests, dragging, hover read-out and painting: control points,
// control-patch markers, reference triangles without an image profile, the statistics signal
// and the diagnostic table once per new result.
#include "vx_test_log.h"
#include "QATestSupport.h"

#include <gtest/gtest.h>

#include <QHoverEvent>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace qa;

namespace {

// Reads the painted colour at a position in image pixels. The cast cuts off fractions, so (80.9,
// 80.9) reads pixel (80, 80).
QColor pixel(const QImage& image, const QPointF& p)
{
    return image.pixelColor(int(p.x()), int(p.y()));
}

} // namespace

// A quarter spans half of the chart, so one column is 2/C of its width and neighbouring lines lie
// two index steps apart. With 6 columns a quarter holds three columns of 100 pixels, with lines at
// 100 and 200, which are indices 2 and 4.
TEST(QAOverlay, QuarterLinesOfEvenAndOddCounts)
{
    // Columns of one quarter, from its own corners: x = 300 i / C.
    auto columnsOf = [](int quarter, int rows, int columns) {
        // Keeps only vertical lines that start on the top edge and turns x back into the index i.
        // The width of 300 divides evenly by 5 and 6, so nothing is lost: with 5 columns x = 120
        // gives 120 * 5 / 300 = 2.
        std::vector<int> xs;
        for (const QLine& l : vx_ImagePatchGridWidget::quarterLines(QPoint(0, 0), QPoint(300, 0), QPoint(0, 200),
                                                                    QPoint(300, 200), quarter, rows, columns))
            if (l.x1() == l.x2() && l.y1() == 0)
                xs.push_back(l.x1() * columns / 300);
        return xs;
    };
    // The same for rows, with the height of 200: in 4 rows y = 100 gives 100 * 4 / 200 = 2.
    auto rowsOf = [](int quarter, int rows, int columns) {
        std::vector<int> ys;
        for (const QLine& l : vx_ImagePatchGridWidget::quarterLines(QPoint(0, 0), QPoint(300, 0), QPoint(0, 200),
                                                                    QPoint(300, 200), quarter, rows, columns))
            if (l.y1() == l.y2() && l.x1() == 0)
                ys.push_back(l.y1() * rows / 200);
        return ys;
    };
    // 4 rows x 6 columns.
    EXPECT_EQ(columnsOf(1, 4, 6), std::vector<int>({2, 4}));
    EXPECT_EQ(columnsOf(4, 4, 6), std::vector<int>({2, 4}));
    // Index 0 is the quarter's own starting edge. Quarters 2 and 3 include it for columns, 3 and 4
    // for rows, and their neighbours leave it out, so a line on the shared middle is not returned
    // twice.
    EXPECT_EQ(columnsOf(2, 4, 6), std::vector<int>({0, 2, 4}));
    EXPECT_EQ(columnsOf(3, 4, 6), std::vector<int>({0, 2, 4}));
    EXPECT_EQ(rowsOf(1, 4, 6), std::vector<int>({2}));
    EXPECT_EQ(rowsOf(2, 4, 6), std::vector<int>({2}));
    EXPECT_EQ(rowsOf(3, 4, 6), std::vector<int>({0, 2}));
    EXPECT_EQ(rowsOf(4, 4, 6), std::vector<int>({0, 2}));
    // 5 columns: left 2, 4; right 1, 3.
    EXPECT_EQ(columnsOf(1, 4, 5), std::vector<int>({2, 4}));
    // With an odd count the middle column straddles the border between the quarters. The right
    // quarter therefore begins with half a column, and its first line is at 1/5 of its width
    // instead of at 0.
    EXPECT_EQ(columnsOf(2, 4, 5), std::vector<int>({1, 3}));
    // Products truncate toward zero.
    const auto lines = vx_ImagePatchGridWidget::quarterLines(QPoint(0, 0), QPoint(-100, 0), QPoint(0, 10),
                                                             QPoint(-100, 10), 2, 0, 3);
    ASSERT_EQ(lines.size(), 1);
    // -100 * 1 / 3 is -33.3, which truncation makes -33; rounding down would give -34. Zero rows
    // add no horizontal lines, hence the single entry.
    EXPECT_EQ(lines[0].x1(), -33);
    // Zero rows and columns must yield an empty list, not a division by zero.
    EXPECT_TRUE(vx_ImagePatchGridWidget::quarterLines(QPoint(), QPoint(), QPoint(), QPoint(), 1, 0, 0).isEmpty());
}

TEST(QAOverlay, HitTestsOfPointsTargetAndPatches)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    // At scale 1 and offset 0, widget positions equal image positions, so the numbers below can be
    // read directly as chart pixels. The chart is 360 x 240, in cells of 60.
    ASSERT_DOUBLE_EQ(rig.view.scaleFactor(), 1.0);
    ASSERT_EQ(rig.view.m_offset, QPoint(0, 0));
    PatchGrid& grid = *rig.job.patchGrid();
    ASSERT_EQ(grid.pos(2), QPoint(360, 0));
    // 9 pixels off in both axes hits, 10 does not.
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(351, 9)), 2);
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(350, 9)), -1);
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(351, 10)), -1);
    // Midpoints only in the extended mode.
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(180, 2)), -1);
    // The extended mode adds the edge midpoints and the centre as targets: point 1 lies at (180,
    // 0) and point 8 at (180, 120), both 2 pixels from the tested positions.
    rig.view.setMaskExtended(true);
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(180, 2)), 1);
    EXPECT_EQ(rig.view.findSelectedPoint(QPoint(180, 118)), 8);

    EXPECT_TRUE(rig.view.isInsideTarget(QPoint(1, 1)));
    // The border itself counts as outside: x = 0 is the left edge and y = 240 the bottom one.
    EXPECT_FALSE(rig.view.isInsideTarget(QPoint(0, 5)));
    EXPECT_FALSE(rig.view.isInsideTarget(QPoint(5, 240)));
    // 70 / 60 gives column 1 and 130 / 60 gives row 2. The search also has a side effect on the
    // grid: it leaves the sampling quad of the patch it found, starting a quarter cell inside (60
    // + 15, 120 + 15). The miss that follows does not disturb that quad.
    EXPECT_EQ(rig.view.findPatch(QPoint(70, 130)), &rig.patch(1, 2));
    EXPECT_EQ(rig.view.findPatch(QPoint(400, 130)), nullptr);
    // The found patch's sampling quad is set: the middle half of its cell.
    EXPECT_EQ(grid.colorPoint(0), QPoint(75, 135));
}

TEST(QAOverlay, DraggingAPointAtHalfScale)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    PatchGrid& grid = *rig.job.patchGrid();
    rig.view.setScaleFactor(0.5);
    rig.view.preparePaint();
    rig.view.setGridMovable(true);
    // Grid positions are in image pixels while mouse events are in widget pixels, so each press
    // position goes through visiblePos().
    const QPoint before = grid.pos(4);
    const QPointF at = rig.view.visiblePos(before);
    // Cleared first, so that the flag seen after the release can only come from the drag.
    rig.view.m_measurementPending = false;
    sendMouse(rig.view, QEvent::MouseButtonPress, at);
    EXPECT_TRUE(rig.view.m_pointDragging);
    EXPECT_EQ(rig.view.m_selectedPoint, 4);
    QSignalSpy info(&rig.view, &vx_ImagePatchGridWidget::patchInfo);
    sendMouse(rig.view, QEvent::MouseMove, at + QPointF(-30, -20));
    // Mouse steps are divided by the scale: (-30, -20) on screen at 0.5 is (-60, -40) in the
    // image.
    EXPECT_EQ(grid.pos(4), before + QPoint(-60, -40));
    ASSERT_EQ(info.count(), 1);
    // The first argument tells whether there is a patch to show; a drag sends false, which hides
    // the read-out.
    EXPECT_FALSE(info.at(0).at(0).toBool());
    sendMouse(rig.view, QEvent::MouseButtonRelease, at + QPointF(-30, -20), Qt::NoButton);
    EXPECT_FALSE(rig.view.m_pointDragging);
    EXPECT_TRUE(rig.view.m_measurementPending);

    // In the corner mode a press on an edge midpoint starts no drag.
    rig.view.m_measurementPending = false;
    sendMouse(rig.view, QEvent::MouseButtonPress, rig.view.visiblePos(grid.pos(5)));
    EXPECT_FALSE(rig.view.m_pointDragging);
    sendMouse(rig.view, QEvent::MouseButtonRelease, rig.view.visiblePos(grid.pos(5)), Qt::NoButton);
    // A press and release without a drag must not ask for a new measurement, since the grid is
    // where it was.
    EXPECT_FALSE(rig.view.m_measurementPending);

    // Without a movable grid presses go to the image.
    rig.view.setGridMovable(false);
    sendMouse(rig.view, QEvent::MouseButtonPress, rig.view.visiblePos(grid.pos(0)));
    EXPECT_FALSE(rig.view.m_pointDragging);
}

TEST(QAOverlay, ControlPointsAndControlPatchMarkers)
{
    // "LC" patches A1 and A2 2.5 % apart from their mean; "BK" patches D5 and D6 0.2 % apart.
    TargetSpec spec;
    // Controls are stored row by row, as row * kColumns + column, so 0 and 1 are the first two
    // patches of row A.
    spec.controls[0] = spec.controls[1] = QStringLiteral("LC");
    spec.controls[size_t(3 * kColumns + 4)] = spec.controls[size_t(3 * kColumns + 5)] = QStringLiteral("BK");
    auto values = [](int column, int row) -> Rgb16 {
        if (row == 0 && column < 2) {
            // The mean of the pair is 31638, so each patch is 1638 away from it, and 1638 / 65535
            // is 2.5 % of full scale.
            const int v = column == 0 ? 30000 : 30000 + 2 * 1638;
            return {v, v, v};
        }
        if (row == 3 && column >= 4) {
            // Here the mean is 5131 and each patch is 131 away: 131 / 65535 is 0.2 %. The dark
            // pair is marked at a far smaller difference than the light one.
            const int v = column == 4 ? 5000 : 5000 + 2 * 131;
            return {v, v, v};
        }
        return colorCheckerShot(column, row);
    };
    Rig rig(spec, values);
    ASSERT_TRUE(rig.ok);
    // With no measurement pending, the call below samples the patches but builds no quick profile.
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    rig.view.setLightnessControlVisible(true);
    rig.view.setGridMovable(true);
    // The markers' transparent parts would hide nothing, but their symbols would: none here.
    rig.view.m_lightningPixmap = QPixmap();
    rig.view.m_reflectionPixmap = QPixmap();
    // The picture has exactly the size of the chart, so its pixels can be addressed by cell.
    const QImage shot = rig.view.paintedAt(kColumns * kCell, kRows * kCell);
    auto centre = [](int column, int row) { return QPointF(column * kCell + 30, row * kCell + 30); };
    EXPECT_EQ(pixel(shot, centre(0, 0)), QColor(255, 255, 0));
    EXPECT_EQ(pixel(shot, centre(1, 0)), QColor(255, 255, 0));
    EXPECT_EQ(pixel(shot, centre(4, 3)), QColor(255, 255, 0));
    EXPECT_EQ(pixel(shot, centre(5, 3)), QColor(255, 255, 0));
    // The corner points of the movable grid.
    EXPECT_EQ(pixel(shot, QPointF(3, 3)), QColor(53, 219, 144));
    // The bottom right corner is at (360, 240), just outside the picture, so the test looks a few
    // pixels inwards, within the drawn point.
    EXPECT_EQ(pixel(shot, QPointF(356, 236)), QColor(53, 219, 144));
}

// A grid the recognition could not place: its points are drawn in the warning colour and its
// patches without marks; a press and release that moves nothing leaves it so, a drag of a point
// tells that the user placed it.
TEST(QAOverlay, AGridNotPlacedIsDrawnAsSuchUntilAPointIsDragged)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    PatchGrid& grid = *rig.job.patchGrid();
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    rig.view.setGridMovable(true);
    rig.view.m_lightningPixmap = QPixmap();
    rig.view.m_reflectionPixmap = QPixmap();
    // The reference picture of a placed grid, taken before the flag changes; both comparisons
    // below rely on it.
    const QImage placed = rig.view.paintedAt(kColumns * kCell, kRows * kCell);
    const QPointF middle(2 * kCell + 30, 1 * kCell + 30);

    EXPECT_TRUE(rig.view.isGridPlaced());
    rig.view.setGridPlaced(false);
    EXPECT_FALSE(rig.view.isGridPlaced());
    const QImage unplaced = rig.view.paintedAt(kColumns * kCell, kRows * kCell);
    EXPECT_EQ(pixel(placed, QPointF(3, 3)), QColor(53, 219, 144));
    EXPECT_EQ(pixel(unplaced, QPointF(3, 3)), QColor(255, 140, 0));
    // Inside the cells the marks drawn over the image are gone.
    int differing = 0;
    for (int y = middle.y() - 20; y < middle.y() + 20; ++y)
        for (int x = middle.x() - 20; x < middle.x() + 20; ++x)
            differing += pixel(unplaced, QPointF(x, y)) != pixel(placed, QPointF(x, y)) ? 1 : 0;
    // The window is 40 x 40 pixels, 1600 in all, around the centre of B3. Asking for more than 100
    // keeps a few stray edge pixels from passing as removed marks.
    EXPECT_GT(differing, 100);
    rig.view.setGridPlaced(true);
    // Setting the flag back gives the identical picture, so it affects only the drawing and loses
    // no samples.
    EXPECT_EQ(rig.view.paintedAt(kColumns * kCell, kRows * kCell), placed);

    rig.view.setGridPlaced(false);
    QSignalSpy moved(&rig.view, &vx_ImagePatchGridWidget::gridMovedByUser);
    const QPointF at = rig.view.visiblePos(grid.pos(4));
    sendMouse(rig.view, QEvent::MouseButtonPress, at);
    sendMouse(rig.view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // A click on a point is not a placement: without a move the signal stays silent, although the
    // point was selected.
    EXPECT_EQ(moved.count(), 0);
    sendMouse(rig.view, QEvent::MouseButtonPress, at);
    sendMouse(rig.view, QEvent::MouseMove, at + QPointF(-4, -3));
    sendMouse(rig.view, QEvent::MouseButtonRelease, at + QPointF(-4, -3), Qt::NoButton);
    EXPECT_EQ(moved.count(), 1);
}

TEST(QAOverlay, WithoutAProfileTrianglesShowTheReferenceAndNothingIsSignalled)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    ASSERT_TRUE(rig.view.m_colorMatchLabToMonitor);
    QSignalSpy stats(&rig.view, &vx_ImagePatchGridWidget::statisticsChanged);
    const QImage shot = rig.view.paintedAt(kColumns * kCell, kRows * kCell);
    // Without an image profile there are no colour differences to report, so painting must not
    // emit the signal.
    EXPECT_EQ(stats.count(), 0);
    // Patch B2: its quad spans 75..105 x 75..105; the upper-left triangle holds the reference.
    const PatchIF& p = rig.patch(1, 1);
    qmrk_ColorimetryIF::rgbColor rgb;
    ASSERT_TRUE(vx_labToRGB(*rig.view.m_colorMatchLabToMonitor, {p.lab(0), p.lab(1), p.lab(2)}, rgb));
    // Rounded to the nearest 8-bit value, since the pixel comparison is exact: 0.5 * 255 + 0.5 =
    // 128 after rounding down.
    const QColor reference(int(std::floor(rgb.r * 255 + 0.5)), int(std::floor(rgb.g * 255 + 0.5)),
                           int(std::floor(rgb.b * 255 + 0.5)));
    // The quad's diagonal runs where x + y = 180. (80, 80) sums to 160 and lies in the upper-left
    // triangle, (100, 100) sums to 200 and lies in the lower-right one.
    EXPECT_EQ(pixel(shot, QPointF(80, 80)), reference);
    // The lower-right half shows the sampled values.
    const QColor display(int(std::floor(p.sampledColor(0) / 65535 * 255 + 0.5)),
                         int(std::floor(p.sampledColor(1) / 65535 * 255 + 0.5)),
                         int(std::floor(p.sampledColor(2) / 65535 * 255 + 0.5)));
    EXPECT_EQ(pixel(shot, QPointF(100, 100)), display);
}

TEST(QAOverlay, StatisticsSignalAndTableOncePerNewResult)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    // Connected before the profile is set, so a signal sent by setImageProfile() itself would be
    // counted too.
    QSignalSpy stats(&rig.view, &vx_ImagePatchGridWidget::statisticsChanged);
    vxCaptureLog();
    rig.view.setImageProfile(*srgb);
    rig.view.preparePaint();
    // The second paint has the same result as the first and must add neither a signal nor a table.
    rig.view.preparePaint();
    const std::string first = vxCapturedLog();
    ASSERT_EQ(stats.count(), 1);
    const vx_Statistics* s = nullptr;
    // Null may be passed for the outputs that are not wanted.
    rig.view.statistics(&s, nullptr, nullptr);
    EXPECT_NEAR(stats.at(0).at(0).toDouble(), s->minimum(), 1e-9);
    EXPECT_NEAR(stats.at(0).at(1).toDouble(), s->average(), 1e-9);
    EXPECT_NEAR(stats.at(0).at(2).toDouble(), s->maximum(), 1e-9);
    EXPECT_EQ(first.find("ID    CTL       measured RGB"), 0u) << first;
    EXPECT_NE(first.find("---   ---   --------------------   "), std::string::npos);
    EXPECT_NE(first.find(" A1    N   "), std::string::npos) << first;
    size_t count = 0;
    // Counts the summary lines by searching on from one character after each hit; one line means
    // one table for the two paints.
    for (size_t at = first.find("Statistics: deltaE = "); at != std::string::npos;
         at = first.find("Statistics: deltaE = ", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(first.find("Metamorfoze ("), std::string::npos);

    // A new result (Metamorfoze on) writes again, with the verdict.
    rig.job.expertSettings()->valueChanged(QStringLiteral("qualityControl"), QStringLiteral("Metamorfoze"), false);
    vxCaptureLog();
    rig.view.preparePaint();
    const std::string second = vxCapturedLog();
    EXPECT_NE(second.find("Metamorfoze (dE_type = dE2000) "), std::string::npos) << second;
    // The table is written again but the signal is not: the count is still the one from the first
    // result.
    EXPECT_EQ(stats.count(), 1);
}

TEST(QAOverlay, HoverReadsOutThePatch)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    rig.view.setImageProfile(*srgb);
    QSignalSpy info(&rig.view, &vx_ImagePatchGridWidget::patchInfo);
    QSignalSpy picker(&rig.view, &vx_ImagePatchGridWidget::pickerInfo);
    // The same position is hovered twice, first plain and then with Alt, so the two read-outs
    // differ only by the modifier.
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        QHoverEvent e(QEvent::HoverMove, QPointF(70.4, 129.6), QPointF(60, 120), m);
        rig.view.hoverMoveEvent(&e);
    }
    ASSERT_EQ(info.count(), 2);
    ASSERT_EQ(picker.count(), 2);
    // Positions are rounded, not cut off: 70.4 becomes 70 and 129.6 becomes 130.
    EXPECT_EQ(picker.at(0).at(0).toInt(), 70);
    EXPECT_EQ(picker.at(0).at(1).toInt(), 130);
    const QList<QVariant> plain = info.at(0), alt = info.at(1);
    EXPECT_TRUE(plain.at(0).toBool());
    // Arguments 22 and 23 are zero in a plain hover; with Alt they carry the average and the
    // maximum of the statistics over the chart.
    EXPECT_DOUBLE_EQ(plain.at(22).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(plain.at(23).toDouble(), 0.0);
    const vx_Statistics* s = nullptr;
    rig.view.statistics(&s, nullptr, nullptr);
    EXPECT_NEAR(alt.at(22).toDouble(), s->average(), 1e-12);
    EXPECT_NEAR(alt.at(23).toDouble(), s->maximum(), 1e-12);
    // The reference is C2's (column 1, row 2).
    EXPECT_NEAR(plain.at(6).toDouble(), rig.patch(1, 2).lab(0), 1e-9);
    // Outside the target: hidden.
    QHoverEvent outside(QEvent::HoverMove, QPointF(500, 500), QPointF(60, 120), Qt::NoModifier);
    rig.view.hoverMoveEvent(&outside);
    // Leaving the target still emits patchInfo, with false first, so that the receiver can hide
    // the last patch. The old position inside the chart does not matter.
    EXPECT_FALSE(info.at(2).at(0).toBool());
}
