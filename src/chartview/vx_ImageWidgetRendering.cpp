// The chart image view's display pipeline: rotating and scaling the previews, resampling the raw
// pixels onto the display raster, and colour matching the shown image from those raw values.

#include "vx_ImageWidget.h"

#include "RawImageIF.h"
#include "qmrk_ColorImageIF.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using ColorImage = std::unique_ptr<qmrk_ColorImageIF>;

// Halves go towards plus infinity: 2.5 becomes 3 and -2.5 becomes -2. The shown image's size and
// the unscaled size derived back from it in createRawImageScaled both round this way.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The pixmap drawn under the transform onto the background, at the scale, as an image.
QImage rotatedScaled(const QPixmap& source, const QTransform& t, double scale, bool keepPixelRatio)
{
    const QRect r = t.mapRect(source.rect());
    // QRect::right() is the last column inside the rectangle, not the one after it: a width of 100
    // from 0 has right() 99, hence the + 1.
    QPixmap rotated(r.right() + 1 - r.left(), r.bottom() + 1 - r.top());
    // Unturned, an opaque pixmap of one pixel per point and of the format drawn into covers the
    // background pixel for pixel: it is scaled as it is, without a full-size copy.
    const bool asItIs = t.type() == QTransform::TxNone && !source.hasAlphaChannel()
                        && source.devicePixelRatio() == 1.0 && rotated.size() == source.size()
                        && source.toImage().format() == rotated.toImage().format();
    if (asItIs) {
        rotated = source;
    } else {
        // The painter works in points, so a source of 200 pixels at ratio 2 is drawn 100 points
        // wide; giving the target the same ratio makes these fill its 200 pixels again.
        if (keepPixelRatio && source.devicePixelRatio() > 1.0)
            rotated.setDevicePixelRatio(source.devicePixelRatio());
        rotated.fill(vx_ImageWidget::contentBgrColor);
        {
            // The inner block ends the painter before the pixmap it draws on is changed and scaled
            // below.
            QPainter painter(&rotated);
            painter.setWorldTransform(t);
            painter.drawPixmap(0, 0, source);
        }
    }
    // From here on one pixel counts as one unit, so the shown image has the same raster as the
    // scaled raw samples.
    rotated.setDevicePixelRatio(1.0);
    const QSize shown(roundHalfUp(rotated.width() * scale), roundHalfUp(rotated.height() * scale));
    QImage image = rotated.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

void vx_ImageWidget::scalePixmap()
{
    if (m_updatesBlocked)
        return;
    // Held for the whole rebuild, so that painting can't see a new preview beside old matched
    // images. fillMatchedCache takes the same mutex and so must not be called from here; the
    // matched images stay empty until it is next called.
    QMutexLocker lock(&m_pixmapMutex);
    clearCachedImages();
    deleteAndClear(m_rawChartImageScaled);
    deleteAndClear(m_rawWhiteImageScaled);
    // Written as a negated comparison so that a NaN factor is turned away too. The old images are
    // already gone by now, so returning here leaves nothing stale behind.
    if (!(m_scaleFactor > 0.0) || !m_pixmap || m_pixmap->isNull())
        return;

    // One transform and one scale serve previews and raw images alike. The read-outs rely on this:
    // they use the same position, less m_offset, in the shown image and in the scaled raw image.
    const QTransform t = transformRaw(false);
    const double s = m_scaleFactor;
    m_scaledImage = rotatedScaled(*m_pixmap, t, s, true);
    if (m_prettyPixmap && !m_prettyPixmap->isNull())
        m_scaledPrettyImage = rotatedScaled(*m_prettyPixmap, t, s, false);
    // A shown image of no pixels (a tiny pixmap far out) has no raster to resample onto.
    if (m_scaledImage.isNull())
        return;
    // The raster is taken from the finished preview rather than computed again, because
    // matchPixmap writes the match of these samples into an image of exactly that size.
    if (m_rawChartImage)
        m_rawChartImageScaled = createRawImageScaled(*m_rawChartImage, t, m_scaledImage.width(),
                                                     m_scaledImage.height(), s);
    if (m_rawWhiteImage)
        m_rawWhiteImageScaled = createRawImageScaled(*m_rawWhiteImage, t, m_scaledImage.width(),
                                                     m_scaledImage.height(), s);
}

// Works backwards from the target: each display pixel is unscaled, mapped through the inverse
// rotation and given the samples of the nearest source pixel. No values are blended, so a read-out
// averages real samples.
RawImageIF* vx_ImageWidget::createRawImageScaled(const RawImageIF& image, const QTransform& transform,
                                                 int width, int height, double scale)
{
    // Only 8- and 16-bit samples are shown; float data (which no loader makes) and empty images
    // have nothing to resample (the display then matches the 8-bit preview instead).
    if ((image.type() != 1 && image.type() != 2) || image.width() == 0 || image.height() == 0)
        return nullptr;
    if (width <= 0 || height <= 0 || !(scale > 0.0))
        return nullptr;
    const int n = image.channels();
    const bool words = image.bits() > 8;
    const qint64 w0 = image.width(), h0 = image.height();
    // The inverse takes the rotated, unscaled raster back to the source. trueMatrix shifts it so
    // that the mapped area starts at (0, 0), for which it needs the unscaled size: 250 shown
    // pixels at scale 1.25 are 200.
    const QTransform m = QPixmap::trueMatrix(transform.inverted(), roundHalfUp(width / scale),
                                             roundHalfUp(height / scale));
    RawImageIF* d = RawImageIF::create(uint32_t(width), uint32_t(height), uint16_t(n), image.bits(),
                                       nullptr, nullptr, nullptr, 0, 0);
    // The copy loop picks at or at8 from the source's depth alone, so the target must hold samples
    // of the same type. Deleting null is harmless.
    if (!d || d->type() != image.type()) {
        delete d;
        return nullptr;
    }
    // relativeRaw divides by the white levels of the image it is given, which for the view is this
    // scaled one, so they have to travel with the samples.
    std::vector<double> whiteLevels(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        whiteLevels[size_t(c)] = image.whiteLevel(uint32_t(c));
    d->setWhiteLevels(whiteLevels.data(), n);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QPointF src = m.map(QPointF(x / scale, y / scale));
            // Rounding can step past the edge: 10 source columns at scale 1.25 make 13 shown ones,
            // and column 12 maps to 9.6, which rounds to 10 and is clamped to 9.
            const qint64 ix = std::clamp<qint64>(qint64(std::floor(src.x() + 0.5)), 0, w0 - 1);
            const qint64 iy = std::clamp<qint64>(qint64(std::floor(src.y() + 0.5)), 0, h0 - 1);
            if (words)
                std::copy_n(image.at(uint32_t(ix), uint32_t(iy)), n, d->at(uint32_t(x), uint32_t(y)));
            else
                std::copy_n(image.at8(uint32_t(ix), uint32_t(iy)), n, d->at8(uint32_t(x), uint32_t(y)));
        }
    }
    return d;
}

bool vx_ImageWidget::isGreyProfile() const
{
    return m_imageProfile && m_imageProfile->dataColorSpace() == qmrk_ColorProfileIF::eColorSpace_Gray;
}

// The channel count of the scaled raw image overrules the profile, so the view's space fits the
// samples. With 2 or 3 channels, or without a raw image, the profile's space stands, or RGB when
// there is no profile.
qmrk_ColorProfileIF::eColorSpace vx_ImageWidget::rawColorSpace() const
{
    auto space = m_imageProfile ? m_imageProfile->dataColorSpace() : qmrk_ColorProfileIF::eColorSpace_RGB;
    const int n = m_rawChartImageScaled ? m_rawChartImageScaled->channels() : 0;
    if (n == 1)
        space = qmrk_ColorProfileIF::eColorSpace_Gray;
    else if (n == 4)
        space = qmrk_ColorProfileIF::eColorSpace_CMYK;
    else if (n >= 5 && n <= 15)
        space = qmrk_ColorProfileIF::eColorSpace(quint32("0123456789ABCDEF"[n]) << 24 | quint32('C') << 16
                                                 | quint32('L') << 8 | quint32('R'));
    return space;
}

qmrk_ColorImageIF* vx_ImageWidget::createRawView(const RawImageIF& raw, qmrk_ColorProfileIF::eColorSpace space,
                                                 bool grey)
{
    if ((raw.type() != 1 && raw.type() != 2) || raw.width() == 0 || raw.height() == 0)
        return nullptr;
    // Each image is viewed with its own depth, channel count and steps; a grey profile sees the
    // first channel of each pixel only.
    const qint64 n = raw.channels(), b = raw.bytes();
    // Samples are interleaved and rows follow each other without padding: three channels of 2
    // bytes make a pixel step of 6, and 100 such pixels a row of 600 bytes. A grey view keeps the
    // full pixel step and so skips the other channels.
    const qint64 pixelStep = n * b;
    // The view points into raw's own samples, so raw must outlive it. The const_cast only suits
    // the interface: callers must use the view as a source and not write through it.
    return qmrk_ColorImageIF::createColorImage(const_cast<unsigned char*>(raw.scanLine8(0)), int(raw.width()),
                                               int(raw.height()), space, raw.bits(), grey ? 1 : int(n),
                                               qint64(raw.width()) * pixelStep, pixelStep, b);
}

QImage vx_ImageWidget::matchPixmap(const qmrk_ColorMatchIF& match, const double* neutralizeFactors,
                                   const qmrk_BezierLut* gammaLut, const qmrk_Spline1* gammaCurve,
                                   double gamma, double scale, bool useWhite) const
{
    // This is both the output raster and the fallback: the early returns further down, when a view
    // or the work image can't be made, hand back the unmatched preview.
    QImage result = m_scaledImage.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    if (!m_rawChartImageScaled) {
        // Without raw samples the preview itself is matched in place, and shading, factors, film
        // curve and exposure are left out.
        match.matchImage(result, result);
        return result;
    }
    const bool grey = isGreyProfile();
    const auto space = rawColorSpace();
    const ColorImage chart(createRawView(*m_rawChartImageScaled, space, grey));
    const ColorImage white(useWhite && m_rawWhiteImageScaled ? createRawView(*m_rawWhiteImageScaled, space, grey)
                                                              : nullptr);
    const ColorImage output(qmrk_ColorImageIF::createColorImage(result, qmrk_ColorProfileIF::eColorSpace_RGB));
    if (!chart || !output)
        return result;
    const int bits = qmrk_ColorProfileIF::isMultiChannelSpace(space) ? 8 : 16;
    const ColorImage work(qmrk_ColorImageIF::createColorImage(chart->width(), chart->height(), space, bits,
                                                              chart->channels(), 0, false));
    // The corrections change samples in place, so they run on a copy. The scaled raw image has to
    // stay as it is for the next match, to another profile, and for the raw read-outs.
    if (!work || !work->copyFrom(*chart))
        return result;
    // Refused inside when the white image differs in size or channel count.
    if (white)
        work->applyShadingCorrection(*white, m_shadingLevel / 255.0, m_shadingChannel);
    // Three factors: an image of more channels gets none rather than a read past them.
    work->applyNeutralizeAndGamma(work->channels() <= 3 ? neutralizeFactors : nullptr, gammaLut, gammaCurve,
                                  gamma, scale);
    // The match comes last because the corrections apply to values in the raw image's space, while
    // the output is already RGB for the target.
    match.matchImage(*work, *output, nullptr);
    return result;
}

QImage vx_ImageWidget::renderMatch(const qmrk_ColorMatchIF& match, bool useWhite) const
{
    // Without a job no factors, film curve or exposure apply.
    bool neutralize = false;
    double exposure = 1.0;
    const qmrk_BezierLut* lut = nullptr;
    const qmrk_Spline1* curve = nullptr;
    if (m_job) {
        const bool rawForC1 = m_job->isRawImages() && m_job->isC1InsteadOfDCP() && !vx_isSyntheticChart(*m_job);
        // The 3 matches the size of m_neutralizeFactor; null is passed on when the job doesn't
        // apply the factors.
        neutralize = vx_appliesNeutralizeFactors(*m_job, 3);
        if (rawForC1)
            exposure = m_scaleRGBFactor;
        lut = m_job->gammaLut();
        curve = m_job->gammaCurve();
    }
    return matchPixmap(match, neutralize ? m_neutralizeFactor : nullptr, lut, curve, 0.0, exposure, useWhite);
}

// An empty image marks a cache as out of date, so a filled one is kept until something clears it.
// If rendering yields a null image the cache stays empty and the next call tries again. The caller
// must not hold m_pixmapMutex, which is locked here for the assignment.
void vx_ImageWidget::fillMatchedCache(QImage& cache, const qmrk_ColorMatchIF* match, bool useWhite)
{
    if (!match || !cache.isNull())
        return;
    // Computed outside the lock: only this (GUI) thread writes the images it reads.
    QImage image = renderMatch(*match, useWhite);
    QMutexLocker lock(&m_pixmapMutex);
    cache = image;
}

QImage vx_ImageWidget::rawCorrectPixmap() const
{
    // Both images must share one raster and channel count, since they are corrected pixel by pixel
    // and viewed in the one space that rawColorSpace derives from the chart. Otherwise the result
    // is a null image.
    if (!m_rawChartImageScaled || !m_rawWhiteImageScaled
        || m_rawChartImageScaled->width() != m_rawWhiteImageScaled->width()
        || m_rawChartImageScaled->height() != m_rawWhiteImageScaled->height()
        || m_rawChartImageScaled->channels() != m_rawWhiteImageScaled->channels())
        return QImage();
    QImage result(int(m_rawChartImageScaled->width()), int(m_rawChartImageScaled->height()), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    // A new QImage has undefined pixels; filled first, it comes back black if one of the views
    // can't be made.
    result.fill(Qt::black);
    const bool grey = isGreyProfile();
    const auto space = rawColorSpace();
    const ColorImage chart(createRawView(*m_rawChartImageScaled, space, grey));
    const ColorImage white(createRawView(*m_rawWhiteImageScaled, space, grey));
    const ColorImage output(qmrk_ColorImageIF::createColorImage(result, qmrk_ColorProfileIF::eColorSpace_RGB));
    if (!chart || !white || !output)
        return result;
    const ColorImage work(qmrk_ColorImageIF::createColorImage(chart->width(), chart->height(), space, 16,
                                                              chart->channels(), 0, false));
    if (work && work->copyFrom(*chart)) {
        // The level is divided by 255 as in matchPixmap, so a level of 51 is passed as 0.2.
        work->applyShadingCorrection(*white, m_shadingLevel / 255.0, m_shadingChannel);
        output->copyFrom_fillChannels(*work);
    } else {
        // Without a work copy the chart is shown uncorrected instead of leaving the image black.
        output->copyFrom_fillChannels(*chart);
    }
    return result;
}
