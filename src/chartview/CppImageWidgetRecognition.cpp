// The chart item's chart recognition: after a shot has loaded it tries the four quarter-turn
// orientations, places the job's patch grid on the patch field found in a reduced copy of the
// shot and keeps the first orientation whose quick profile fits well enough.

#include "CppImageWidget.h"

#include "PatchGrid.h"
#include "RawImageIF.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_JobIF.h"
#include "vx_jobExpertSettings.h"

#include <QMap>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace {

constexpr int kAngles[] = {0, 90, 180, 270};

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// The whole image, in the order top left, top right, bottom left, bottom right.
QPolygonF wholeImage() { return QPolygonF({{0, 0}, {1, 0}, {0, 1}, {1, 1}}); }

} // namespace

int CppImageWidget::searchRotation(const std::function<float(int angle)>& tryAngle, bool* found)
{
    if (found)
        *found = false;
    QMap<float, int> scores;
    for (int angle : kAngles) {
        const float score = tryAngle(angle);
        if (score >= 0.0f) {
            scores.insert(score, angle);
            if (score < float(vx_ImageWidget::c_quickDeltaELimit))
                break;
        }
    }
    if (!scores.isEmpty() && scores.firstKey() < float(vx_ImageWidget::c_quickDeltaELimit)) {
        if (found)
            *found = true;
        return scores.first();
    }
    return 0;
}

QSize CppImageWidget::workingSize(const QSize& pixmap, int rotation)
{
    const int m = std::min(pixmap.width(), pixmap.height());
    const int n = m >= 2 ? m / 500 : 0;
    const int divisor = n >= 2 ? n : 1;
    const QSize size(roundHalfUp(double(pixmap.width()) / divisor), roundHalfUp(double(pixmap.height()) / divisor));
    return rotation % 180 == 90 ? size.transposed() : size;
}

QPolygonF CppImageWidget::knownLayoutCorners(int rows, int columns)
{
    // A chart image rendered from chart data: 100 pixels a patch inside a border of 20.
    const double width = 100.0 * columns + 40.0;
    const double height = 100.0 * rows + 40.0;
    const double left = 20.0 / width, right = (100.0 * columns + 20.0) / width;
    const double top = 20.0 / height, bottom = (100.0 * rows + 20.0) / height;
    return QPolygonF({{left, top}, {right, top}, {left, bottom}, {right, bottom}});
}

QPolygonF CppImageWidget::halfTurned(const QPolygonF& corners)
{
    QPolygonF turned(corners.size());
    for (int i = 0; i < corners.size(); ++i)
        turned[corners.size() - 1 - i] = QPointF(1.0 - corners[i].x(), 1.0 - corners[i].y());
    return turned;
}

void CppImageWidget::catchImageLoaded(bool ok, const QString& filmCurveText)
{
    // On failure the text is the reader's reason.
    shotLoadEnded(ok, filmCurveText);
    if (!ok || !m_job)
        return;
    vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance();
    if (!m_job->updateTarget() && host)
        host->alertWarning(tr("Reference data not usable"), m_job->unusableReferenceTarget() >= 0
                                                                ? referenceFaultAlertText(*m_job)
                                                                : tr("Error, either targetdefinition or reference data are malformed"));

    const RawImageIF* white = m_job->rawWhiteImage();
    if (m_job->expertSettings()->shadingIsOn() && (!white || white->type() == 0)) {
        m_isWhiteImageRequested = true;
        emit signalIsWhiteImageRequestedChanged();
        return;
    }

    // The new shot's grid counts as placed only once the recognition (or the user) placed it.
    setGridPlaced(false);
    if (filmCurveText.isEmpty() && m_overlay) {
        m_maskCache.clear();
        const bool wasDeferred = m_overlay->isUpdateDeferred();
        m_overlay->setUpdateDeferred(true);
        m_overlay->setTemperature(0.0);
        showCurrentImages();
        bool found = false;
        const int chosen = searchRotation(
            [this](int angle) {
                m_overlay->setRotationAngle(angle);
                float score = -1.0f;
                updateMaskToImage(&score);
                return score;
            },
            &found);
        m_overlay->setRotationAngle(chosen);
        m_shotRotations[m_currentShot] = m_overlay->rotationAngle();
        updateMaskToImage(nullptr);
        setImageProfileFromShot();
        m_overlay->setUpdateDeferred(wasDeferred);
        // A chart drawn from chart data lies where its layout says, a grid the user saved for
        // the shot where the user put it; elsewhere the quick profile's fit tells.
        const bool placed = found || m_gridRestored || m_job->isChartImageFileICC() || m_job->isChartImageFileTxt();
        setGridPlaced(placed);
        if (!placed && host)
            host->alertWarning(tr("Chart not found"), tr("The chart was not found automatically. Drag the grid's "
                                                         "corners onto the chart's corner patches."));
    }

    const bool movedOn = host && host->selectNextTarget4Drop();
    m_isLastShot = !movedOn;
    if (!movedOn)
        lastShotDropped();
    emit signalIsLastShotChanged();

    if (!filmCurveText.isEmpty()) {
        m_isFilmCurveMissing = true;
        emit signalIsFilmCurveMissingChanged();
    }
}

void CppImageWidget::updateMaskToImage(float* score)
{
    if (!m_job || !m_overlay)
        return;
    const int r = m_overlay->rotationAngle();
    m_gridRestored = m_job->loadPatchGrid(r);
    if (m_gridRestored) {
        m_overlay->doMeasurement(score);
        return;
    }

    const QPixmap* pretty = m_job->chartPixmapPretty();
    const QPixmap* pixmap = pretty && !pretty->isNull() ? pretty : m_job->chartPixmap();
    if (!pixmap || pixmap->isNull())
        return;

    // Detection works on a reduced copy whose shorter side lies between 500 and 750 pixels.
    const QSize unturned = workingSize(pixmap->size(), 0);
    QImage working = pixmap->toImage()
                         .scaled(unturned, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                         .transformed(QTransform().rotate(r), Qt::FastTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const double sw = unturned.width(), sh = unturned.height();

    const int key = r % 180;
    QPolygonF corners = wholeImage();
    const auto cached = m_maskCache.constFind(key);
    if (cached != m_maskCache.constEnd()) {
        corners = r >= 180 ? halfTurned(*cached) : *cached;
    } else {
        const QSize layout = currentTargetLayout();
        if (m_job->isChartImageFileICC() || m_job->isChartImageFileTxt()) {
            corners = knownLayoutCorners(layout.height(), layout.width());
        } else if (!working.isNull()) {
            double x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                x[i] = corners[i].x();
                y[i] = corners[i].y();
            }
            m_maskDetector(reinterpret_cast<unsigned int*>(working.bits()), working.width(), working.height(), x, y,
                           4, layout.height(), layout.width());
            for (int i = 0; i < 4; ++i)
                corners[i] = QPointF(x[i], y[i]);
        }
        m_maskCache.insert(key, r >= 180 ? halfTurned(corners) : corners);
    }

    const RawImageIF* raw = m_job->rawChartImage();
    PatchGrid* grid = m_job->patchGrid();
    if (!raw || raw->type() == 0 || !grid)
        return;
    const double w = working.width(), h = working.height();
    const double rw = raw->width(), rh = raw->height();
    QPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = QPoint(roundHalfUp(w * (corners[i].x() * rw) / sw), roundHalfUp(h * (corners[i].y() * rh) / sh));
    grid->setCorners(p[0], p[1], p[2], p[3]);
    m_overlay->doMeasurement(score);
}

// --- whether the grid is placed ---

bool CppImageWidget::isGridPlaced() const
{
    return !m_job || !m_unplacedTargets.contains(m_job->currentTarget());
}

void CppImageWidget::setGridPlaced(bool placed)
{
    if (!m_job)
        return;
    const int target = m_job->currentTarget();
    if (placed)
        m_unplacedTargets.remove(target);
    else
        m_unplacedTargets.insert(target);
    showGridPlaced();
}

void CppImageWidget::showGridPlaced()
{
    if (m_overlay)
        m_overlay->setGridPlaced(isGridPlaced());
    emit signalIsGridPlacedChanged();
}

bool CppImageWidget::checkGridsPlaced()
{
    if (m_unplacedTargets.isEmpty())
        return true;
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->alertWarning(tr("Grid not placed"),
                           tr("The grid has not been placed on the chart. Drag the grid's corners onto the chart's "
                              "corner patches, then start profiling again."));
    return false;
}
