// The chart image view: state, image and profile setters, geometry, painting and events.

#include "vx_ImageWidget.h"

#include "RawImageIF.h"
#include "vx_JobIF.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHoverEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

const QColor vx_ImageWidget::contentBgrColor(100, 100, 100, 255);

namespace {
using Intent = qmrk_ColorWorldIF::eRenderingIntent;
} // namespace

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. A plain cast to int would
// cut towards zero and make the step around it twice as wide.
QPoint vx_ImageWidget::roundedPos(const QPointF& p)
{
    return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

// Parent and flags are ignored and the base gets a null parent, so a parent passed here does not
// take ownership of the view.
vx_ImageWidget::vx_ImageWidget(QckWidget*, Qt::WindowFlags)
    : QckWidget(nullptr), m_job(nullptr), m_imageMovable(false), m_startupMode(false),
      m_dragging(false), m_rotationAngle(0), m_scaleFactor(1.0), m_rawChartImage(nullptr),
      m_rawChartImageScaled(nullptr), m_rawWhiteImage(nullptr), m_rawWhiteImageScaled(nullptr),
      m_pixmap(nullptr), m_prettyPixmap(nullptr), m_imageProfile(nullptr),
      m_colorMatchToDefault(nullptr), m_colorMatchToMonitor(nullptr), m_neutralizeFactor{0.0, 0.0, 0.0},
      m_scaleRGBFactor(1.0), m_quickColorMatchToDefault(nullptr), m_quickColorMatchToMonitor(nullptr),
      m_measurementPending(false), m_quickDeltaE(c_quickDeltaELimit), m_shadingLevel(0.0),
      m_shadingChannel(0)
{
    // Qt needs the type registered by this name to carry such a vector through a queued
    // connection.
    qRegisterMetaType<QVector<double>>("QVector<double>");
}

vx_ImageWidget::~vx_ImageWidget()
{
    // The view owns its images, matches and profile, and the matches go before the profile they
    // were made from. The job is not deleted here: it belongs to whoever set it.
    delete m_prettyPixmap;
    delete m_pixmap;
    delete m_rawChartImage;
    delete m_rawChartImageScaled;
    delete m_rawWhiteImage;
    delete m_rawWhiteImageScaled;
    delete m_quickColorMatchToDefault;
    delete m_quickColorMatchToMonitor;
    delete m_colorMatchToDefault;
    delete m_colorMatchToMonitor;
    delete m_imageProfile;
}

// --- plain setters and accessors ---

void vx_ImageWidget::setDefaultRGBProfilePath(const QString& path)
{
    // Matches that exist keep the profile they were made with. A new path counts from the next
    // setImageProfile on.
    if (path != m_defaultRGBProfilePath)
        m_defaultRGBProfilePath = path;
}

void vx_ImageWidget::setImageMovable(bool input)
{
    if (input != m_imageMovable)
        m_imageMovable = input;
}

const double* vx_ImageWidget::imageRGBFactorPtr() const
{
    // Any size other than three counts as no factors. The pointer leads into the vector's own
    // buffer and must not be kept across a call of setImageRGBFactor.
    return m_imageRGBFactor.size() == 3 ? m_imageRGBFactor.constData() : nullptr;
}

void vx_ImageWidget::setNeutralizeFactor(unsigned int channel, double value)
{
    // Other channels are ignored. A negative number converts to a large unsigned one and is
    // dropped as well.
    if (channel < 3)
        m_neutralizeFactor[channel] = value;
}

void vx_ImageWidget::resetNeutralizeFactors()
{
    std::fill(std::begin(m_neutralizeFactor), std::end(m_neutralizeFactor), 0.0);
}

QSize vx_ImageWidget::pixmapSize() const
{
    QMutexLocker lock(&m_pixmapMutex);
    // Without a pixmap the size is (-1, -1), which QSize itself reports as not valid.
    return m_pixmap ? m_pixmap->size() : QSize(-1, -1);
}

// --- image and profile setters ---

void vx_ImageWidget::setPixmap(const QPixmap* pixmap, const RawImageIF* rawChartImage,
                               const QPixmap* prettyPixmap, const RawImageIF* rawWhiteImage)
{
    {
        // Painting reads these members under the same mutex and may run on another thread, so the
        // whole exchange happens in one locked block. The arguments must not be this view's own
        // images, because each old image is deleted before the new one is made.
        QMutexLocker lock(&m_pixmapMutex);
        delete m_rawChartImage;
        m_rawChartImage = rawChartImage ? RawImageIF::create(*rawChartImage) : nullptr;
        deleteAndClear(m_rawChartImageScaled);
        delete m_rawWhiteImage;
        m_rawWhiteImage = rawWhiteImage ? RawImageIF::create(*rawWhiteImage) : nullptr;
        deleteAndClear(m_rawWhiteImageScaled);
        delete m_pixmap;
        m_pixmap = pixmap ? new QPixmap(*pixmap) : nullptr;
        delete m_prettyPixmap;
        m_prettyPixmap = prettyPixmap ? new QPixmap(*prettyPixmap) : nullptr;
        // The caches were derived from the old pixmap. With m_scaledImage null, paintContent draws
        // only the background until the image has been scaled again.
        clearCachedImages();
        m_offset = QPoint(0, 0);
        // The quick matches came from measuring the old image. They go with it, and the pending
        // flag asks for a new measurement.
        deleteAndClear(m_quickColorMatchToDefault);
        deleteAndClear(m_quickColorMatchToMonitor);
        m_measurementPending = true;
        m_quickDeltaE = c_quickDeltaELimit;
        // Leads the next preparePaint to fit and centre the new image, which also scales it. The
        // call is virtual and runs under the lock, so an override must not take the mutex.
        setStartupMode();
    }
    requestUpdate();
}

void vx_ImageWidget::clearCachedImages()
{
    // Takes no lock itself: the caller has to hold m_pixmapMutex, as setPixmap does.
    m_scaledImage = QImage();
    m_scaledPrettyImage = QImage();
    m_monitorImage = QImage();
    m_defaultImage = QImage();
    m_quickDefaultImage = QImage();
    m_quickMonitorImage = QImage();
}

// Brings the quick profile back to its state after construction: no matches, no images, a delta E
// at the limit. The difference is that a measurement is now pending.
void vx_ImageWidget::resetQuickProfile()
{
    {
        QMutexLocker lock(&m_pixmapMutex);
        m_quickMonitorImage = QImage();
        m_quickDefaultImage = QImage();
    }
    deleteAndClear(m_quickColorMatchToDefault);
    deleteAndClear(m_quickColorMatchToMonitor);
    m_measurementPending = true;
    m_quickDeltaE = c_quickDeltaELimit;
}

void vx_ImageWidget::setJob(vx_JobIF* job)
{
    // A quick profile measured for the previous job does not describe the new one. The job may be
    // null; the methods here that use it test for that.
    resetQuickProfile();
    m_job = job;
    requestUpdate();
}

void vx_ImageWidget::clearImageProfile()
{
    {
        // The matched images go before the matches, so that no picture made with the old profile
        // is left to be drawn.
        QMutexLocker lock(&m_pixmapMutex);
        m_monitorImage = QImage();
        m_defaultImage = QImage();
    }
    // Only a view that had a match changes its look, so only then is a repaint needed. Painting
    // falls back to the quick match or the unmatched image.
    if (m_colorMatchToDefault || m_colorMatchToMonitor) {
        deleteAndClear(m_colorMatchToDefault);
        deleteAndClear(m_colorMatchToMonitor);
        requestUpdate();
    }
    deleteAndClear(m_imageProfile);
}

void vx_ImageWidget::setImageProfile(const qmrk_ColorProfileIF& imageProfile)
{
    // A virtual call, so a derived class also drops what it built on the old profile. It deletes
    // m_imageProfile, and the argument must therefore not be that very object.
    clearImageProfile();
    m_imageProfile = qmrk_ColorProfileIF::createProfile(imageProfile);
    if (m_imageProfile) {
        const auto intent = Intent::eRenderingIntent_RelativeColorimetric;
        const double bp = qmrk_ColorMatchIF::c_blackPointComp_auto;
        // If the default profile cannot be made, only this match stays null; the one for the
        // monitor is tried independently.
        if (qmrk_ColorProfileIF* def = qmrk_ColorProfileIF::createProfile(m_defaultRGBProfilePath)) {
            m_colorMatchToDefault = qmrk_ColorMatchIF::createColorMatch(m_imageProfile, def, intent, bp, bp);
            delete def;
        }
        qmrk_ColorProfileIF* monitor = qmrk_ColorProfileIF::createSysProfile();
        // With no system profile, the monitor match is built to the default RGB profile and both
        // matches have the same destination.
        if (!monitor)
            monitor = qmrk_ColorProfileIF::createProfile(m_defaultRGBProfilePath);
        if (monitor) {
            m_colorMatchToMonitor = qmrk_ColorMatchIF::createColorMatch(m_imageProfile, monitor, intent, bp, bp);
            delete monitor;
        }
    }
    if (m_colorMatchToDefault || m_colorMatchToMonitor)
        requestUpdate();
}

void vx_ImageWidget::setImageRGBFactor(const QVector<double>& imageRGBFactor)
{
    // Different lengths settle the question at once, which also keeps the loop from reading past
    // the end of the stored vector.
    bool differs = imageRGBFactor.size() != m_imageRGBFactor.size();
    for (int i = 0; !differs && i < imageRGBFactor.size(); ++i)
        differs = !(imageRGBFactor[i] == m_imageRGBFactor[i]); // NaN never compares equal
    if (differs)
        m_imageRGBFactor = imageRGBFactor;
    // Asks for the repaint whether or not the factors differ, but only when there is a match.
    if (m_colorMatchToDefault || m_colorMatchToMonitor)
        requestUpdate();
}

void vx_ImageWidget::setTemperature(double temperature)
{
    // The profile takes the temperature even when there are no matches. The return further down
    // only spares a repaint.
    if (m_imageProfile)
        m_imageProfile->setTemperature(temperature);
    if (m_colorMatchToDefault)
        m_colorMatchToDefault->setTemperature(temperature);
    if (m_colorMatchToMonitor)
        m_colorMatchToMonitor->setTemperature(temperature);
    if (!m_colorMatchToDefault && !m_colorMatchToMonitor)
        return;
    requestUpdate();
}

void vx_ImageWidget::setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white)
{
    // Profile and matches get the same white, so that they do not render differently. Null is
    // passed on as well; the patch-grid view uses it when the shot gives no white.
    if (m_imageProfile)
        m_imageProfile->setShotWhite(white);
    if (m_colorMatchToDefault)
        m_colorMatchToDefault->setShotWhite(white);
    if (m_colorMatchToMonitor)
        m_colorMatchToMonitor->setShotWhite(white);
    if (m_colorMatchToDefault || m_colorMatchToMonitor)
        requestUpdate();
}

void vx_ImageWidget::setStartupMode()
{
    // Only a note for preparePaint, which does the fitting once the view has a size and then
    // clears it.
    m_startupMode = true;
}

// --- geometry ---

bool vx_ImageWidget::setScaleFactor(double newScaleFactor, bool keepCentre)
{
    double c = std::min(maxScaleFactor, newScaleFactor);
    c = std::max(minScaleFactor, c);
    // The comparison is with the limited value, so a further zoom step at either limit returns
    // false and leaves the fitted state and the offset alone.
    if (c == m_scaleFactor)
        return false;
    // A zoom chosen from outside ends the fitted state; from now on a resize keeps the centre and
    // does not fit again. fitAndCentre sets the factor directly and so does not pass here.
    m_fitted = false;
    if (keepCentre) {
        // The ratio needs the old factor, so this comes before m_scaleFactor is replaced. In a
        // view 800 wide with offset 100, doubling the zoom gives (100 - 400) * 2 + 400 = -200. The
        // image point in the middle was 300 from the image's left edge and is now 600 from it, so
        // it stays at 400.
        const double w = width(), h = height(), r = c / m_scaleFactor;
        QMutexLocker lock(&m_pixmapMutex);
        m_offset = QPoint(int((m_offset.x() - w * 0.5) * r + w * 0.5), int((m_offset.y() - h * 0.5) * r + h * 0.5));
    }
    m_scaleFactor = c;
    return true;
}

void vx_ImageWidget::setScaleFactor(double newScaleFactor)
{
    // An unchanged factor still needs the scaling when no scaled image exists, as after setPixmap.
    if (setScaleFactor(newScaleFactor, true) || m_scaledImage.isNull()) {
        scalePixmap();
        requestUpdate();
    }
}

void vx_ImageWidget::setIncZoom()
{
    setScaleFactor(m_scaleFactor * scaleFactorStep);
}

void vx_ImageWidget::setDecZoom()
{
    setScaleFactor(m_scaleFactor / scaleFactorStep);
}

double vx_ImageWidget::autoScaleFactor() const
{
    QMutexLocker lock(&m_pixmapMutex);
    const double w = width(), h = height();
    // Without a size on both sides there is nothing to fit, and the loops below would have no
    // sensible end.
    if (w == 0.0 || h == 0.0 || !m_pixmap || m_pixmap->width() == 0 || m_pixmap->height() == 0)
        return 1.0;
    // The shown image is the pixmap turned: a quarter turn swaps its width and height.
    double pw = m_pixmap->width(), ph = m_pixmap->height();
    if (m_rotationAngle % 180 != 0)
        std::swap(pw, ph);
    double f = 1.0;
    // Goes up in zoom steps until one side no longer has room to spare, then down until both sides
    // fit; the result is 1.0 or a power of the step. With a step of 1.25, a view of 800 x 600 and
    // an image of 400 x 400, it climbs to 1.5625, where 625 exceeds 600, and goes back to 1.25.
    while (w > pw * f && h > ph * f)
        f *= scaleFactorStep;
    while (w < pw * f || h < ph * f)
        f /= scaleFactorStep;
    return f;
}

void vx_ImageWidget::setRotationAngle(int newAngle)
{
    // The remainder keeps the sign of its left operand in C++, hence the added 360: -90 becomes
    // 270, 450 becomes 90. A full turn ends at the same angle and changes nothing.
    const int a = (newAngle % 360 + 360) % 360;
    if (a == m_rotationAngle)
        return;
    m_rotationAngle = a;
    // Without a job there is no chart model to reload.
    if (m_job)
        m_job->loadTarget(false);
    // The quick profile was measured with the chart in its old position, so it is dropped and
    // measured again.
    resetQuickProfile();
    scalePixmap();
    requestUpdate();
}

void vx_ImageWidget::setRotateCW()
{
    setRotationAngle(m_rotationAngle + 90);
}

void vx_ImageWidget::setRotateCCW()
{
    setRotationAngle(m_rotationAngle - 90);
}

QTransform vx_ImageWidget::transformRaw(bool c1Tif) const
{
    // The identity is returned when there is nothing to map, so callers cannot tell this case from
    // an image that is not turned.
    if (!m_pixmap || m_pixmap->isNull())
        return QTransform();
    // Without a job there is no Capture One TIFF to map.
    if (c1Tif && !m_job)
        return QTransform();
    return rotatedRaw(m_rotationAngle, m_pixmap->size(), c1Tif ? m_job->rawChartImage() : nullptr,
                      c1Tif ? m_job->rawChartC1Tif() : nullptr, c1Tif);
}

QTransform vx_ImageWidget::rotatedRaw(int angle, const QSize& pixmap, const RawImageIF* chart, const RawImageIF* c1,
                                      bool c1Tif)
{
    QTransform t;
    t.rotate(angle, Qt::ZAxis);
    // trueMatrix adds the shift that brings the turned image back to the origin. Turning 100 x 50
    // by 90 degrees alone would put x between -50 and 0; with the shift of 50 the corner (0, 0)
    // lands at (50, 0).
    if (!c1Tif)
        return QPixmap::trueMatrix(t, pixmap.width(), pixmap.height());
    if (!chart || !c1 || chart->type() == 0 || c1->type() == 0)
        return QTransform();
    // QTransform applies the operation added last to a point first, so the TIFF's coordinates are
    // brought to the chart's size and then turned. With a chart 3000 wide and a TIFF 6000 wide, x
    // = 1000 becomes 500 before the turn.
    t.scale(double(chart->width()) / double(c1->width()), double(chart->height()) / double(c1->height()));
    return QPixmap::trueMatrix(t, int(c1->width()), int(c1->height()));
}

QPointF vx_ImageWidget::visiblePos(const QPoint& p) const
{
    return QPointF(visibleX(p.x()), visibleY(p.y()));
}

double vx_ImageWidget::visibleX(int x) const
{
    // From image to item coordinates the scale comes first and the offset, which is in item
    // pixels, second: x = 200 at scale 0.5 with offset 30 shows at 130.
    return x * m_scaleFactor + m_offset.x();
}

double vx_ImageWidget::visibleY(int y) const
{
    return y * m_scaleFactor + m_offset.y();
}

// --- painting ---

void vx_ImageWidget::preparePaint()
{
    // The host paints nothing while it has no size: the fit waits for a real size.
    const QSizeF now(width(), height());
    // Without a size nothing is recorded either, so the startup fit is still due at the first call
    // with a real size.
    if (now.width() > 0.0 && now.height() > 0.0) {
        if (m_startupMode) {
            fitAndCentre();
            m_startupMode = false;
        } else if (m_preparedSize.isValid() && now != m_preparedSize) {
            // The view follows its new size (a window maximised or resized): an image as it was
            // fitted is fitted anew, one the user zoomed or moved keeps its point at the centre.
            if (m_fitted) {
                fitAndCentre();
            } else {
                QMutexLocker lock(&m_pixmapMutex);
                // Half the growth goes to each side: from 800 to 1000 wide, the image moves 100 to
                // the right and the point at the centre stays there.
                m_offset += QPoint(qRound((now.width() - m_preparedSize.width()) * 0.5),
                                   qRound((now.height() - m_preparedSize.height()) * 0.5));
            }
        }
        m_preparedSize = now;
    }
    // The match of a set profile goes before the quick one, in the same order in which
    // paintContent chooses its image.
    if (m_colorMatchToMonitor)
        fillMatchedCache(m_monitorImage, m_colorMatchToMonitor, true);
    else if (m_quickColorMatchToMonitor)
        fillMatchedCache(m_quickMonitorImage, m_quickColorMatchToMonitor, false);
}

void vx_ImageWidget::fitAndCentre()
{
    // autoScaleFactor knows no limits, so they are applied here. At the lower limit the image can
    // be larger than the view, and the centred offset is then negative.
    m_scaleFactor = std::clamp(autoScaleFactor(), minScaleFactor, maxScaleFactor);
    scalePixmap();
    // Locked only now, because autoScaleFactor takes the same mutex itself.
    QMutexLocker lock(&m_pixmapMutex);
    if (!m_scaledImage.isNull())
        m_offset = QPoint(int((width() - m_scaledImage.width()) * 0.5), int((height() - m_scaledImage.height()) * 0.5));
    m_fitted = true;
}

void vx_ImageWidget::paint(QPainter* painter)
{
    // The startup flag is for overrides of paintContent; the base version ignores it.
    paintContent(painter, m_startupMode);
}

void vx_ImageWidget::paintContent(QPainter* painter, bool)
{
    painter->fillRect(QRect(0, 0, int(width()), int(height())), contentBgrColor);
    // Held until the image is drawn, so that a setter cannot exchange the images in the meantime.
    QMutexLocker lock(&m_pixmapMutex);
    if (m_scaledImage.isNull())
        return;
    // A matched image not prepared yet (or not computable) leaves the unmatched one on screen.
    const QImage* image = m_scaledPrettyImage.isNull() ? &m_scaledImage : &m_scaledPrettyImage;
    // While a full match exists the quick image is not used, even if the monitor image is still
    // missing.
    if (m_colorMatchToMonitor) {
        if (!m_monitorImage.isNull())
            image = &m_monitorImage;
    } else if (m_quickColorMatchToMonitor && !m_quickMonitorImage.isNull()) {
        image = &m_quickMonitorImage;
    }
    // Drawn without scaling: the cached images already have the size of the current zoom, and the
    // offset is their top-left corner in the item.
    painter->drawImage(m_offset, *image);
}

// --- mouse ---

void vx_ImageWidget::mousePressEvent(QMouseEvent* event)
{
    // Only a movable image starts a drag; otherwise the press goes on to the base class.
    if (m_pixmap && !m_pixmap->isNull() && m_imageMovable) {
        m_dragging = true;
        m_lastMousePos = roundedPos(event->localPos());
        event->accept();
        return;
    }
    QckWidget::mousePressEvent(event);
}

void vx_ImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pixmap && !m_pixmap->isNull() && m_imageMovable && m_dragging) {
        const QPoint pos = roundedPos(event->localPos());
        {
            QMutexLocker lock(&m_pixmapMutex);
            // The offset grows by the step since the last event, so m_lastMousePos has to follow
            // each time. Positions 10, 14 and 19 add 4 and then 5; without the update the second
            // step would add 9.
            m_offset += pos - m_lastMousePos;
        }
        // An image moved by hand is no longer fitted, so a resize keeps its place and does not fit
        // it anew.
        m_fitted = false;
        m_lastMousePos = pos;
        requestUpdate();
        return;
    }
    QckWidget::mouseMoveEvent(event);
}

void vx_ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Does not ask whether the image is still movable, so a drag ends properly even if moving was
    // switched off during it.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    QckWidget::mouseReleaseEvent(event);
}

void vx_ImageWidget::hoverMoveEvent(QHoverEvent* event)
{
    QckWidget::hoverMoveEvent(event);
}

// --- drops (offered; the view never enables them) ---

void vx_ImageWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // A quick look at the prefix only, so that the cursor can show an offer; dropEvent decides
    // whether the text is really a local file.
    if (event->mimeData()->hasText() && event->mimeData()->text().startsWith(QLatin1String("file")))
        event->acceptProposedAction();
}

void vx_ImageWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText() && event->mimeData()->text().startsWith(QLatin1String("file")))
        event->acceptProposedAction();
}

void vx_ImageWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void vx_ImageWidget::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    // Dragged file lists commonly end in a line break, which must not become part of the URL.
    const QUrl url(event->mimeData()->text().trimmed());
    if (url.isLocalFile()) {
        event->acceptProposedAction();
        emit signalFileDropped(url.toLocalFile());
    }
}
