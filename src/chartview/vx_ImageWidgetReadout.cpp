// The chart image view's colour picker: mean raw values and mean displayed colour of a small
// square, and the loupe image, all in the raster of the shown image.

#include "vx_ImageWidget.h"

#include "RawImageIF.h"
#include "vx_Settings.h"

#include <QPainter>

#include <algorithm>

namespace {

// Clamps into 0..last - 1: the last row and column are never read. An image of one row or column
// has only index 0.
qint64 clampBeforeLast(qint64 v, qint64 count)
{
    return std::clamp<qint64>(v, 0, std::max<qint64>(0, count - 2));
}

} // namespace

QVector<double> vx_ImageWidget::relativeRaw(const QPoint& point, int radius)
{
    const QPoint p = point - m_offset;
    if (m_scaledImage.rect().contains(p) && m_rawChartImageScaled)
        return relativeRaw(*m_rawChartImageScaled, p, radius);
    return QVector<double>();
}

QVector<double> vx_ImageWidget::relativeRaw(const RawImageIF& image, const QPoint& p, int radius)
{
    const qint64 w = image.width(), h = image.height();
    const int n = image.channels();
    // The last column and the last row are never a centre.
    if (p.x() < 0 || p.x() >= w - 1 || p.y() < 0 || p.y() >= h - 1)
        return QVector<double>();
    QVector<double> sums(n, 0.0);
    const int type = image.type();
    // Relative to each channel's white level, where a raw shot clips: 100 % is clipped.
    QVector<double> whites(n, 1.0);
    for (int c = 0; c < n; ++c)
        if (image.whiteLevel(uint32_t(c)) > 0.0)
            whites[c] = image.whiteLevel(uint32_t(c));
    qint64 count = 0;
    for (qint64 y = qint64(p.y()) - radius; y <= qint64(p.y()) + radius; ++y) {
        const uint32_t row = uint32_t(clampBeforeLast(y, h));
        for (qint64 x = qint64(p.x()) - radius; x <= qint64(p.x()) + radius; ++x) {
            const uint32_t column = uint32_t(clampBeforeLast(x, w));
            for (int c = 0; c < n; ++c) {
                if (type == 1)
                    sums[c] += image.at8(column, row, uint32_t(c)) / whites[c];
                else if (type == 2)
                    sums[c] += image.at(column, row, uint32_t(c)) / whites[c];
            }
            ++count;
        }
    }
    if (count > 0)
        for (double& s : sums)
            s /= double(count);
    return sums;
}

QVector<double> vx_ImageWidget::relativeRGB(const QPoint& point, int radius)
{
    fillMatchedCache(m_defaultImage, m_colorMatchToDefault, true);
    fillMatchedCache(m_quickDefaultImage, m_quickColorMatchToDefault, false);

    // The values of the default RGB profile whenever an image or quick profile is in use.
    const QImage* image = &m_scaledImage;
    if (m_colorMatchToDefault && !m_defaultImage.isNull())
        image = &m_defaultImage;
    else if (m_colorMatchToMonitor && !m_monitorImage.isNull())
        image = &m_monitorImage;
    else if (m_quickColorMatchToDefault && !m_quickDefaultImage.isNull())
        image = &m_quickDefaultImage;
    else if (m_quickColorMatchToMonitor && !m_quickMonitorImage.isNull())
        image = &m_quickMonitorImage;
    else if (!m_scaledPrettyImage.isNull())
        image = &m_scaledPrettyImage;

    const QPoint p = point - m_offset;
    if (!image->rect().contains(p))
        return QVector<double>();
    QVector<double> sums(3, 0.0);
    qint64 count = 0;
    for (qint64 y = qint64(p.y()) - radius; y <= qint64(p.y()) + radius; ++y) {
        const int row = int(clampBeforeLast(y, image->height()));
        for (qint64 x = qint64(p.x()) - radius; x <= qint64(p.x()) + radius; ++x) {
            const QRgb c = image->pixel(int(clampBeforeLast(x, image->width())), row);
            sums[0] += qRed(c) / 255.0;
            sums[1] += qGreen(c) / 255.0;
            sums[2] += qBlue(c) / 255.0;
            ++count;
        }
    }
    if (count > 0)
        for (double& s : sums)
            s /= double(count);
    return sums;
}

QImage vx_ImageWidget::zoomedImage(const QPoint& point, const QSize& size)
{
    const QPoint p = point - m_offset;
    const QRect r(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height());
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    result.fill(contentBgrColor);
    if (m_scaledImage.isNull())
        return result;

    const int pickerValues = vx_Settings::instance()->pickerValues();
    const QImage* source;
    if (m_colorMatchToMonitor) {
        fillMatchedCache(m_monitorImage, m_colorMatchToMonitor, true);
        source = &m_monitorImage;
    } else if (pickerValues <= 0 && m_quickColorMatchToMonitor) {
        fillMatchedCache(m_quickMonitorImage, m_quickColorMatchToMonitor, false);
        source = &m_quickMonitorImage;
    } else if (m_scaledPrettyImage.isNull() || pickerValues > 0) {
        source = &m_scaledImage;
    } else {
        source = &m_scaledPrettyImage;
    }
    QPainter painter(&result);
    painter.drawImage(0, 0, source->copy(r));
    return result;
}
