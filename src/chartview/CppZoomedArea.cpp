// The loupe: the magnification of the picked piece, its centre and its texts.

#include "CppZoomedArea.h"

#include "vx_ChartItemHostIF.h"
#include "vx_LocaleNumbers.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

CppZoomedArea::CppZoomedArea(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_magnified(256, 256, QImage::Format_RGB32)
{
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->registerLoupe(this);
}

CppZoomedArea::~CppZoomedArea()
{
    // The controller must not feed a loupe that is gone.
    if (vx_ChartItemHostIF* host = vx_ChartItemHostIF::instance())
        host->unregisterLoupe(this);
}

void CppZoomedArea::setPixels(const QImage& piece, const QVector<double>& textValues,
                              const QVector<double>& colourValues)
{
    m_source = piece;
    m_textValues = textValues;
    m_colourValues = colourValues;
    updateImage();
    update();
}

void CppZoomedArea::updateImage()
{
    if (m_source.width() != m_sampleColumns || m_source.height() != m_sampleRows)
        return;
    // Fast scaling keeps every source pixel one solid block.
    m_magnified = m_source.scaled(m_source.width() * m_pixelSize, m_source.height() * m_pixelSize,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_centerX = qRound(m_sampleColumns * 0.5) * m_pixelSize;
    m_centerY = qRound(m_sampleRows * 0.5) * m_pixelSize;

    int channel[3] = {0, 0, 0};
    QString* texts[3] = {&m_redText, &m_greenText, &m_blueText};
    for (int i = 0; i < 3; ++i) {
        // Values outside 0..1 (raw values may overshoot) would spill into the next channel's digits.
        if (i < m_colourValues.size())
            channel[i] = std::clamp(int(qRound(m_colourValues[i] * 255.0)), 0, 255);
        *texts[i] = i < m_textValues.size()
                        ? QStringLiteral("%1%").arg(vx_numberText(m_textValues[i] * 100.0, 1), 5, QLatin1Char(' '))
                        : QString();
    }
    m_colorText = QLatin1Char('#') + QString::number(qRgb(channel[0], channel[1], channel[2]), 16);
    emit signalPixelChanged();
}

void CppZoomedArea::paint(QPainter* painter)
{
    if (m_source.isNull())
        return;
    painter->drawImage(QPoint(0, 0), m_magnified);
}
