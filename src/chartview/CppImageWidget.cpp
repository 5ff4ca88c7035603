// The chart item: construction and destruction, the overlay, the commands of the "action"
// property, the forwarding of painting and input, and the QA statistics.

#include "CppImageWidget.h"
#include "vx_ChartviewLog.h"

#include "CalculateMask.h"
#include "qmrk_ColorResourceIF.h"
#include "vx_ChartItemHostIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_LocaleNumbers.h"
#include "vx_Report.h"
#include "vx_Settings.h"
#include "vx_Statistics.h"
#include "vx_jobExpertSettings.h"

#include <QtDebug>

#include <algorithm>

namespace {
vx_ChartItemHostIF* sHost = nullptr;
} // namespace

void vx_ChartItemHostIF::install(vx_ChartItemHostIF* host) { sHost = host; }

vx_ChartItemHostIF* vx_ChartItemHostIF::instance() { return sHost; }

CppImageWidget::CppImageWidget(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_maskDetector(&CalculateMask),
      m_statisticsReader([this](const vx_Statistics** stats, bool* passed, bool* active) {
          // Measured now on this thread: a repaint still pending would leave the previous
          // target's figures in the overlay.
          if (!m_overlay)
              return;
          m_overlay->measureStatistics();
          m_overlay->statistics(stats, passed, active);
      }),
      m_recordReader([this]() -> const vx_ReportRecord* { return m_overlay ? &m_overlay->reportRecord() : nullptr; })
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsInputMethod, true);

    setProfilingManager(nullptr);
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
    connect(m_overlay, &vx_ImagePatchGridWidget::gridMovedByUser, this, [this] { setGridPlaced(true); });
    connect(m_overlay, &vx_ImagePatchGridWidget::filmCurveNotExtracted, this, &CppImageWidget::filmCurveNotExtracted);
    m_overlay->setGridPlaced(isGridPlaced());
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->connectOverlay(m_overlay);
    polish();
    update();
}

void CppImageWidget::setAction(const QString& text)
{
    qCDebug(vxChartview) << "Called setAction:" << text;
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
    // A grid not placed that now fits the chart well counts as placed; a placed one stays so.
    float score = -1.0f;
    updateMaskToImage(&score);
    if (!isGridPlaced() && score >= 0.0f && score < float(vx_ImageWidget::c_quickDeltaELimit))
        setGridPlaced(true);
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
    // The texts, the slider and the last figures shown stay until new statistics arrive.
    m_metamorfozePassed = false;
    m_metamorfozeActive = false;
    m_currentStatistics = nullptr;
    m_slots.clear();
}

void CppImageWidget::showCurrentStatistics()
{
    // The figures and the mark judge what the result judges: the shot's patches that are not
    // clipped where it clipped some. The slider marks among all of them.
    const vx_Statistics* judged = judgedStatistics(m_shownSlot);
    const vx_Statistics* s = judged ? judged : m_currentStatistics;
    catchStatistics(s->quantile(0.1), s->average(), s->quantile(0.9), m_metamorfozePassed, m_metamorfozeActive);
}

const vx_Statistics* CppImageWidget::judgedStatistics(int slot) const
{
    if (slot >= 0 && size_t(slot) < m_slots.size() && m_slots[size_t(slot)].clipped > 0
        && !m_slots[size_t(slot)].unclipped.isEmpty())
        return &m_slots[size_t(slot)].unclipped;
    return slotStatistics(slot);
}

const vx_Statistics* CppImageWidget::slotStatistics(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_slots.size() || m_slots[size_t(slot)].statistics.isEmpty())
        return nullptr;
    return &m_slots[size_t(slot)].statistics;
}

std::optional<double> CppImageWidget::otherLightFigure(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_slots.size())
        return std::nullopt;
    return m_slots[size_t(slot)].otherLightFigure;
}

QList<const vx_Statistics*> CppImageWidget::statisticsSlots() const
{
    QList<const vx_Statistics*> all;
    for (int slot = 0; slot < int(m_slots.size()); ++slot)
        all << slotStatistics(slot);
    return all;
}

void CppImageWidget::showSlot(int slot)
{
    // A slot not merged (no run judged the shots yet) keeps the texts of the last figures.
    if (slot < 0 || size_t(slot) >= m_slots.size()) {
        emit signalDeltaEChanged();
        return;
    }
    m_currentStatistics = slotStatistics(slot);
    if (m_currentStatistics) {
        showCurrentStatistics();
        return;
    }
    // A shot clipped past measuring shows no figure: none of another shot, nor of an earlier
    // grid, stays beside its note. Any other slot left empty keeps the texts until the slider
    // moves.
    if (slotPastMeasuring(slot)) {
        m_deltaEValue.clear();
        m_storedMean.reset();
        m_deltaEStatistics = vx_Report::overexposedNote();
    }
    emit signalDeltaEChanged();
}

bool CppImageWidget::slotPastMeasuring(int slot) const
{
    // The run's word holds while the chart is shown through the profile it wrote.
    const bool written = !m_writtenProfilePath.isEmpty() && m_shownProfilePath == m_writtenProfilePath;
    return (written && m_writtenProfileOverexposed[slot > 0 ? 1 : 0]) || (slot >= 0 && size_t(slot) < m_slots.size() && m_slots[size_t(slot)].overexposed);
}

QString CppImageWidget::deltaEFormulaName() const
{
    vx_jobExpertSettings* settings = m_job ? m_job->expertSettings() : nullptr;
    const QString formula = settings ? settings->profileOptimization() : QStringLiteral("\u0394E");
    // A grey profile renders no colour: its patches are judged on their lightness alone.
    return m_overlay && m_overlay->reportRecord().lightnessOnly ? tr("lightness %1").arg(formula) : formula;
}

QString CppImageWidget::exposureNote() const
{
    return exposureNote(m_shownSlot);
}

QString CppImageWidget::exposureNote(int slot) const
{
    const bool written = !m_writtenProfilePath.isEmpty() && m_shownProfilePath == m_writtenProfilePath;
    // A shot clipped past measuring has no exposure that renders its chart right. What decides is
    // that shot's own state, never the overlay's record of the shot measured last, which may be
    // another light's.
    return written && !slotPastMeasuring(slot) ? vx_Report::exposureNote(writtenExposureEV(slot)) : QString();
}

double CppImageWidget::writtenExposureEV(int slot) const
{
    if (m_writtenProfileExposureEV.isEmpty())
        return 0.0;
    return m_writtenProfileExposureEV[std::clamp(slot, 0, int(m_writtenProfileExposureEV.size()) - 1)];
}

double CppImageWidget::shownExposureEV() const
{
    return exposureNote().isEmpty() ? 0.0 : writtenExposureEV(m_shownSlot);
}

QString CppImageWidget::clippedNote() const
{
    if (slotPastMeasuring(m_shownSlot) || (m_overlay && m_overlay->reportRecord().overexposed))
        return vx_Report::overexposedNote();
    return vx_Report::clippedNote(m_overlay ? m_overlay->reportRecord().clippedPatches : 0);
}

QString CppImageWidget::whiteBalanceNote() const
{
    if (slotPastMeasuring(m_shownSlot) || !m_overlay)
        return QString();
    return vx_Report::whiteBalanceNote(m_overlay->reportRecord(), 1);
}

double CppImageWidget::applyDisplayLimit()
{
    const double s = m_qaSliderValue;
    const double q = m_currentStatistics ? m_currentStatistics->quantile(s) : 0.0;
    // At the ends the limit moves just past the extreme patch, so that 0 marks none and 1 all.
    const double offset = s <= 0.0 ? -0.05 : (s >= 1.0 ? 0.05 : 0.0);
    if (m_overlay)
        m_overlay->setDeltaColorsLimitForShow(std::max(q + offset, 0.0));
    return q;
}

void CppImageWidget::catchStatistics(double quantile10, double mean, double quantile90, bool passed, bool active)
{
    const double q = applyDisplayLimit();
    const QString formula = deltaEFormulaName();
    m_deltaLabel = formula.left(1).toUpper() + formula.mid(1) + QLatin1Char(':');
    m_deltaEValue = m_currentStatistics ? vx_numberText(q, 1) : QString();
    m_storedMean = mean;
    const auto figure = [](double v) { return vx_numberText(v, 1); };
    const vx_Statistics* judged = judgedStatistics(m_shownSlot);
    const bool unclipped = judged && judged != m_currentStatistics;
    m_deltaEStatistics = (unclipped ? tr("10%/mean/90% ΔE of the patches not clipped:") : tr("10%/mean/90% ΔE:"))
                         + QLatin1Char(' ') + figure(quantile10) + QStringLiteral(" / ") + figure(mean)
                         + QStringLiteral(" / ") + figure(quantile90);
    for (const QString& note : {exposureNote(), clippedNote(), whiteBalanceNote()})
        if (!note.isEmpty())
            m_deltaEStatistics += QLatin1Char(' ') + note;
    m_deltaEStatistics += QLatin1Char('\n');
    if (active)
        m_deltaEStatistics += passed ? tr("Metamorfoze Quality Criteria Passed") : tr("Metamorfoze Quality Criteria Failed");
    else
        m_deltaEStatistics += QLatin1Char('(') + formula + QLatin1Char(')');
    emit signalDeltaEChanged();
}

void CppImageWidget::qaSliderChanged(double value)
{
    qCDebug(vxChartview) << "qaSliderChanged=" << value;
    m_qaSliderValue = value;
    const double q = applyDisplayLimit();
    m_deltaEValue = m_currentStatistics ? vx_numberText(q, 1) : QString();
    emit signalDeltaEChanged();
}

bool CppImageWidget::deltaEIsGood() const
{
    // No figures yet, a shot clipped past measuring, or a mean that is not a number, is no good
    // news.
    if (slotPastMeasuring(m_shownSlot) || (m_overlay && m_overlay->reportRecord().overexposed))
        return false;
    // A shot the run named as spoiling the profile is no good news, whatever its own figure: a fit
    // pulled towards it may render that shot better than the clean ones.
    const bool written = !m_writtenProfilePath.isEmpty() && m_shownProfilePath == m_writtenProfilePath;
    if (written && m_spoilingSlots.contains(m_shownSlot))
        return false;
    return m_storedMean && *m_storedMean <= vx_Settings::instance()->overallDeltaEThreshold();
}

bool CppImageWidget::deltaESpoiledByAnotherShot() const
{
    const bool written = !m_writtenProfilePath.isEmpty() && m_shownProfilePath == m_writtenProfilePath;
    return written && !m_spoilingSlots.isEmpty() && !m_spoilingSlots.contains(m_shownSlot) && m_storedMean
           && !slotPastMeasuring(m_shownSlot) && !deltaEIsGood();
}

void CppImageWidget::setGreenDeltaChecked(bool checked)
{
    m_greenDelta = checked;
    emit signalGreenDeltaChecked(checked);
    qCDebug(vxChartview) << "green delta toggled to: " << checked;
}

void CppImageWidget::setYellowDeltaChecked(bool checked)
{
    m_yellowDelta = checked;
    emit signalYellowDeltaChecked(checked);
    qCDebug(vxChartview) << "yellow delta toggled to: " << checked;
}

void CppImageWidget::setRedDeltaChecked(bool checked)
{
    m_redDelta = checked;
    emit signalRedDeltaChecked(checked);
    qCDebug(vxChartview) << "red delta toggled to: " << checked;
}

void CppImageWidget::catchDeltaEThresholdsChanged()
{
    if (m_overlay)
        m_overlay->requestUpdate();
    // QML reads deltaEIsGood again against the new overall threshold.
    emit signalDeltaEChanged();
}

void CppImageWidget::catchPickerValuesChanged()
{
    if (m_overlay)
        m_overlay->requestUpdate();
}
