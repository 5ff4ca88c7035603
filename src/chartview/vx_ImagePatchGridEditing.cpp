// Editing the grid with the mouse and the read-out of the patch under it: hit tests of the
// target, its cells and control points, dragging points, and the hover's patch information.

#include "vx_ImagePatchGridWidget.h"

#include "PatchGrid.h"
#include "PatchIF.h"
#include "Target.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr double kPointHitDistance = 10.0;

double hueDegrees(double a, double b)
{
    double h = std::atan2(b, a) * 180.0 / M_PI;
    return h < 0.0 ? h + 360.0 : h;
}

} // namespace

bool vx_ImagePatchGridWidget::isInsideTarget(const QPoint& p) const
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid)
        return false;
    // Top-left corner, right edge midpoint and bottom-left corner give the bounds.
    return visibleX(grid->pos(0).x()) < p.x() && p.x() < visibleX(grid->pos(3).x())
        && visibleY(grid->pos(0).y()) < p.y() && p.y() < visibleY(grid->pos(6).y());
}

PatchIF* vx_ImagePatchGridWidget::findPatch(const QPoint& p) const
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    if (!grid || !target)
        return nullptr;
    for (unsigned column = 0; column < unsigned(std::max(0, grid->columns())); ++column)
        for (unsigned row = 0; row < unsigned(std::max(0, grid->rows())); ++row) {
            PatchIF* patch = target->patch(column, row);
            if (!patch || patch->type() == PatchIF::PatchIgnored)
                continue;
            QPolygonF cell;
            cell << visiblePos(grid->point(column, row)) << visiblePos(grid->point(column + 1, row))
                 << visiblePos(grid->point(column + 1, row + 1)) << visiblePos(grid->point(column, row + 1));
            if (cell.containsPoint(p, Qt::WindingFill)) {
                grid->calcColorPoints(column, row, 0.5);
                grid->calcRawColorPoints(transformRaw(false).inverted());
                return patch;
            }
        }
    return nullptr;
}

int vx_ImagePatchGridWidget::findSelectedPoint(const QPoint& p) const
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid)
        return -1;
    auto hit = [&](int i) {
        return std::fabs(visibleX(grid->pos(i).x()) - p.x()) < kPointHitDistance
            && std::fabs(visibleY(grid->pos(i).y()) - p.y()) < kPointHitDistance;
    };
    int found = -1;
    for (int i : {0, 2, 4, 6})
        if (hit(i))
            found = i;
    // In the extended mode every point may be dragged; a hit there replaces the corner's.
    if (grid->stateTwo())
        for (int i = 0; i < PatchGrid::kPoints; ++i)
            if (hit(i))
                found = i;
    return found;
}

void vx_ImagePatchGridWidget::hoverMoveEvent(QHoverEvent* event)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid) {
        vx_ImageWidget::hoverMoveEvent(event);
        return;
    }
    const QPoint pos = roundedPos(event->posF());
    const QColor black(0, 0, 0);
    const PatchIF* patch = isInsideTarget(pos) ? findPatch(pos) : nullptr;
    if (!patch) {
        emit patchInfo(false, pos.x(), pos.y(), false, black, black);
    } else {
        const vx_PatchEvaluator evaluator(m_job, m_imageProfile, colorMatchToLab(), imageRGBFactorPtr(),
                                          m_shadingLevel, m_shadingChannel);
        const vx_PatchEvaluator::Result r = evaluator.evaluate(*patch);
        const bool grey = patch->type() == PatchIF::PatchGreyBalance;
        if (!r.measured) {
            emit patchInfo(false, pos.x(), pos.y(), grey, black, black);
        } else {
            auto eight = [&](int j) {
                return int(vx_roundHalfUp(patch->sampledColor(patch->numInputChannels() == 1 ? 0 : j) / 257.0));
            };
            QColor refColor(eight(0), eight(1), eight(2)), profColor = refColor;
            if (m_colorMatchLabToMonitor) {
                qmrk_ColorimetryIF::rgbColor rgb;
                auto toColor = [](const qmrk_ColorimetryIF::rgbColor& c) {
                    auto v = [](double x) { return int(std::clamp<long long>(vx_roundHalfUp(x * 255.0), 0, 255)); };
                    return QColor(v(c.r), v(c.g), v(c.b));
                };
                if (m_colorMatchLabToMonitor->matchColors(&r.measuredLab, &rgb, 1))
                    profColor = toColor(rgb);
                if (vx_labToRGB(*m_colorMatchLabToMonitor, r.referenceLab, rgb))
                    refColor = toColor(rgb);
            }
            const double refC = std::hypot(r.referenceLab.a, r.referenceLab.b);
            const double profC = std::hypot(r.measuredLab.a, r.measuredLab.b);
            double avg = 0.0, max = 0.0;
            if ((event->modifiers() & Qt::AltModifier) && !m_statistics.isEmpty()) {
                // The chart's mean and largest difference.
                avg = m_statistics.average();
                max = m_statistics.maximum();
            }
            emit patchInfo(true, pos.x(), pos.y(), grey, refColor, profColor, r.referenceLab.L, r.referenceLab.a,
                           r.referenceLab.b, refC, hueDegrees(r.referenceLab.a, r.referenceLab.b), r.measuredLab.L,
                           r.measuredLab.a, r.measuredLab.b, profC, hueDegrees(r.measuredLab.a, r.measuredLab.b),
                           r.deltaL, r.deltaA, r.deltaB, r.deltaC, r.deltaH, r.deltaE, avg, max);
        }
    }
    emit pickerInfo(pos.x(), pos.y());
    vx_ImageWidget::hoverMoveEvent(event);
}

void vx_ImagePatchGridWidget::setGridPlaced(bool placed)
{
    if (m_gridPlaced == placed)
        return;
    m_gridPlaced = placed;
    requestUpdate();
}

void vx_ImagePatchGridWidget::mousePressEvent(QMouseEvent* event)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid || !m_job->target() || !m_gridMovable) {
        vx_ImageWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = roundedPos(event->localPos());
    const int point = findSelectedPoint(pos);
    if (point >= 0) {
        m_pointDragging = true;
        m_dragMoved = false;
        m_selectedPoint = point;
    } else if (isInsideTarget(pos) && m_sideBySide) {
        m_gridDragging = true;
    } else {
        vx_ImageWidget::mousePressEvent(event);
        return;
    }
    m_dragStart = pos;
    event->accept();
}

void vx_ImagePatchGridWidget::mouseMoveEvent(QMouseEvent* event)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid || !m_job->target() || !m_gridMovable) {
        vx_ImageWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = roundedPos(event->localPos());
    const QColor black(0, 0, 0);
    emit patchInfo(false, pos.x(), pos.y(), false, black, black);
    if (m_pointDragging || m_gridDragging) {
        const QPointF d = QPointF(pos - m_dragStart) / m_scaleFactor;
        const QPoint step(int(vx_roundHalfUp(d.x())), int(vx_roundHalfUp(d.y())));
        if (m_pointDragging) {
            grid->setPos(m_selectedPoint, grid->pos(m_selectedPoint) + step);
            m_dragMoved = m_dragMoved || !step.isNull();
        } else {
            for (int i = 0; i < PatchGrid::kPoints; ++i)
                grid->setPos(i, grid->pos(i) + step);
        }
        m_dragStart = pos;
        requestUpdate();
        return;
    }
    if (findSelectedPoint(pos) >= 0 || (isInsideTarget(pos) && m_sideBySide)) {
        event->accept();
        return;
    }
    vx_ImageWidget::mouseMoveEvent(event);
}

void vx_ImagePatchGridWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pointDragging) {
        m_pointDragging = false;
        // The moved grid asks for a new quick profile at the next preparation.
        m_measurementPending = true;
        updateStatistics();
        requestUpdate();
        if (m_dragMoved)
            emit gridMovedByUser();
        return;
    }
    if (m_gridDragging) {
        m_gridDragging = false;
        return;
    }
    vx_ImageWidget::mouseReleaseEvent(event);
}
