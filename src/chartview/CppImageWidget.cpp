// The chart item: construction and destruction, the overlay, the commands of the "action"
// property, the forwarding of painting and input, and the QA and profiling hooks.

#include "CppImageWidget.h"

#include "CalculateMask.h"
#include "qmrk_ColorResourceIF.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_ProfilingThreadMgrIF.h"
#include "vx_Statistics.h"

#include <QtDebug>

namespace {
vx_ChartItemHostIF* sHost = nullptr;
} // namespace

void vx_ChartItemHostIF::install(vx_ChartItemHostIF* host) { sHost = host; }

vx_ChartItemHostIF* vx_ChartItemHostIF::instance() { return sHost; }

CppImageWidget::CppImageWidget(QQuickItem* parent) : QQuickPaintedItem(parent), m_maskDetector(&CalculateMask)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsInputMethod, true);

    vx_ProfilingThreadMgrIF* mgr = vx_ProfilingThreadMgrIF::instance();
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationAborted, this,
            &CppImageWidget::catchProfileCreationAborted);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationDone, this, &CppImageWidget::catchProfileCreationDone);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationError, this,
            &CppImageWidget::catchProfileCreationError);
    connect(mgr, &vx_ProfilingThreadMgrIF::signalProfileCreationProgress, this,
            &CppImageWidget::catchProfileCreationProgress);
    connect(this, &CppImageWidget::signalMouseReleased, this, &CppImageWidget::catchMouseReleased);

    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->registerChartItem(this);
}

CppImageWidget::~CppImageWidget()
{
    // The controller must not reach an item that is gone.
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->unregisterChartItem(this);
    clearStatDeltaE();
    delete m_overlay;
    m_overlay = nullptr;
}

void CppImageWidget::initializeWidget()
{
    auto* overlay = new vx_ImagePatchGridWidget(nullptr, Qt::WindowFlags());
    delete m_overlay;
    m_overlay = overlay;
    m_overlay->setHostItem(this);
    m_overlay->setDefaultRGBProfilePath(qmrk_ColorResourceIF::ICCProfilePath(qmrk_ColorResourceIF::eZentaRGB));
    m_overlay->setGridMovable(true);
    m_overlay->setImageMovable(true);
    m_overlay->setMeasurementEnabled(true);
    m_overlay->setJob(m_job);
    m_isMaskExtended = m_overlay->isMaskExtended();
    connect(this, &CppImageWidget::signalGreenDeltaChecked, m_overlay,
            &vx_ImagePatchGridWidget::setGreenDeltaColorsEnabled);
    connect(this, &CppImageWidget::signalYellowDeltaChecked, m_overlay,
            &vx_ImagePatchGridWidget::setYellowDeltaColorsEnabled);
    connect(this, &CppImageWidget::signalRedDeltaChecked, m_overlay, &vx_ImagePatchGridWidget::setRedDeltaColorsEnabled);
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->connectOverlay(m_overlay);
    polish();
    update();
}

void CppImageWidget::setAction(const QString& text)
{
    qDebug() << "Called setAction:" << text;
    m_action = text;
    if (text == QLatin1String("zoomIn")) {
        if (m_overlay)
            m_overlay->setIncZoom();
    } else if (text == QLatin1String("zoomOut")) {
        if (m_overlay)
            m_overlay->setDecZoom();
    } else if (text == QLatin1String("rotateCCW")) {
        rotate(false);
    } else if (text == QLatin1String("rotateCW")) {
        rotate(true);
    } else if (text == QLatin1String("toggleMaskExtended")) {
        if (m_overlay) {
            m_overlay->setMaskExtended(!m_overlay->isMaskExtended());
            m_isMaskExtended = m_overlay->isMaskExtended();
            emit signalIsMaskExtendedChanged();
        }
    } else if (text == QLatin1String("togglePicker")) {
        if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
            host->toggleColorPicker(false);
    } else if (text == QLatin1String("startProfiling")) {
        startProfiling();
    } else if (text == QLatin1String("cancelProfiling")) {
        cancelProfiling();
    } else if (text == QLatin1String("writeReport")) {
        writeReport();
    }
    // "enablePickerW", "enablePickerRGB", "toggleGrid" and any other text are only stored.
}

void CppImageWidget::rotate(bool clockwise)
{
    if (!m_overlay)
        return;
    if (clockwise)
        m_overlay->setRotateCW();
    else
        m_overlay->setRotateCCW();
    m_shotRotations[m_currentShot] = m_overlay->rotationAngle();
    updateMaskToImage(nullptr);
}

// --- painting and input ---

void CppImageWidget::updatePolish()
{
    // Sizing and preparing touch the overlay's items and caches: GUI thread only, never in paint.
    if (!m_overlay)
        return;
    m_overlay->setSize(size());
    m_overlay->preparePaint();
}

void CppImageWidget::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    polish();
}

void CppImageWidget::paint(QPainter* painter)
{
    if (m_overlay)
        m_overlay->paint(painter);
}

void CppImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_overlay)
        m_overlay->mousePressEvent(event);
}

void CppImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_overlay)
        m_overlay->mouseMoveEvent(event);
}

void CppImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_overlay)
        return;
    m_overlay->mouseReleaseEvent(event);
    emit signalMouseReleased();
}

void CppImageWidget::hoverMoveEvent(QHoverEvent* event)
{
    if (m_overlay)
        m_overlay->hoverMoveEvent(event);
}

void CppImageWidget::catchMouseReleased()
{
    if (m_overlay)
        m_overlay->doMeasurement();
}

// --- QA statistics ---

void CppImageWidget::clearStatDeltaE()
{
    m_currentStatistics = nullptr;
    qDeleteAll(m_statisticsSlots);
    m_statisticsSlots.clear();
    m_storedMedian.reset();
}

void CppImageWidget::qaSliderChanged(double value)
{
    m_qaSliderValue = value;
    emit signalDeltaEChanged();
}

bool CppImageWidget::deltaEIsGood() const { return m_metamorfozePassed || !m_metamorfozeActive; }

void CppImageWidget::setGreenDeltaChecked(bool checked)
{
    m_greenDelta = checked;
    emit signalGreenDeltaChecked(checked);
}

void CppImageWidget::setYellowDeltaChecked(bool checked)
{
    m_yellowDelta = checked;
    emit signalYellowDeltaChecked(checked);
}

void CppImageWidget::setRedDeltaChecked(bool checked)
{
    m_redDelta = checked;
    emit signalRedDeltaChecked(checked);
}

void CppImageWidget::catchDeltaEThresholdsChanged() {}

void CppImageWidget::catchPickerValuesChanged() {}

void CppImageWidget::catchStatistics(double, double, double, bool passed, bool active)
{
    m_metamorfozePassed = passed;
    m_metamorfozeActive = active;
}

// --- profiling and report ---

void CppImageWidget::startProfiling() {}

void CppImageWidget::cancelProfiling()
{
    vx_ProfilingThreadMgrIF::instance()->threadAbort();
    m_shots.clear();
}

void CppImageWidget::catchProfileCreationAborted() { m_shots.clear(); }

void CppImageWidget::catchProfileCreationDone(const QString&) { m_shots.clear(); }

void CppImageWidget::catchProfileCreationError(int) { m_shots.clear(); }

void CppImageWidget::catchProfileCreationProgress(double) {}

void CppImageWidget::catchErrorExtractFilmCurve(int code)
{
    // The result codes of a Capture One TIFF load; any other code is no extraction error.
    static const char* const texts[] = {
        QT_TR_NOOP("Could not read the Capture One TIFF!"),
        QT_TR_NOOP("File is not a Capture One TIFF!"),
        QT_TR_NOOP("File is from wrong camera!"),
        QT_TR_NOOP("File has wrong aspect ratio!"),
    };
    if (code < 1 || code > 4)
        return;
    m_errorExtractFilmCurve = tr(texts[code - 1]);
    emit signalErrorExtractFilmCurveChanged();
}

void CppImageWidget::writeReport() {}

void CppImageWidget::showReport() {}
