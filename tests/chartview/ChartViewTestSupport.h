// Helpers of the chart view tests: a view whose protected state the tests read and set, a job
// that counts chart-model loads and can stand for raw or Capture One shots, and raw images
// filled by a function of (x, y, channel).
#pragma once

#include "RawImageIF.h"
#include "vx_ImagePatchGridWidget.h"
#include "vx_Job.h"
#include "vx_test_env.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <functional>
#include <memory>

class TestView : public vx_ImagePatchGridWidget
{
public:
    using vx_ImagePatchGridWidget::colorMatchToLab;
    using vx_ImageWidget::m_colorMatchToMonitor;
    using vx_ImageWidget::m_defaultImage;
    using vx_ImageWidget::m_job;
    using vx_ImageWidget::m_measurementPending;
    using vx_ImageWidget::m_monitorImage;
    using vx_ImageWidget::m_offset;
    using vx_ImageWidget::m_quickColorMatchToMonitor;
    using vx_ImageWidget::m_quickDeltaE;
    using vx_ImageWidget::m_quickMonitorImage;
    using vx_ImageWidget::m_rawChartImage;
    using vx_ImageWidget::m_rawChartImageScaled;
    using vx_ImageWidget::m_rawWhiteImage;
    using vx_ImageWidget::m_rawWhiteImageScaled;
    using vx_ImageWidget::m_scaledImage;
    using vx_ImageWidget::m_scaledPrettyImage;
    using vx_ImageWidget::m_shadingChannel;
    using vx_ImageWidget::m_shadingLevel;
    using vx_ImageWidget::m_startupMode;
    using QckWidget::m_updatePending;
    using QckWidget::m_updatesBlocked;
    using vx_ImagePatchGridWidget::m_colorMatchLabToMonitor;
    using vx_ImagePatchGridWidget::m_colorMatchToLabAbsolute;
    using vx_ImagePatchGridWidget::m_colorMatchToLabRelative;
    using vx_ImagePatchGridWidget::m_deltaColorsEnabled;
    using vx_ImagePatchGridWidget::m_greenDeltaColors;
    using vx_ImagePatchGridWidget::m_lightningPixmap;
    using vx_ImagePatchGridWidget::m_redDeltaColors;
    using vx_ImagePatchGridWidget::m_reflectionPixmap;
    using vx_ImagePatchGridWidget::m_renderingIntentToLab;
    using vx_ImagePatchGridWidget::m_selectedPoint;
    using vx_ImagePatchGridWidget::m_yellowDeltaColors;

    // Sizes the view as a host would, prepares and paints into a new image of that size.
    QImage paintedAt(int width, int height)
    {
        setSize(QSizeF(width, height));
        preparePaint();
        QImage out(width, height, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        paint(&painter);
        return out;
    }
};

// A job whose chart-model loads are counted and whose shots can be made to look like camera raw
// files or Capture One TIFFs.
class CountingJob : public vx_Job
{
public:
    CountingJob() : vx_Job(QDir::tempPath(), QDir::tempPath()) {}
    int loadTarget(bool) override
    {
        ++loadTargetCalls;
        return 0;
    }
    // Gives the current target a chart image and a Capture One TIFF of those sizes.
    void setShotSizes(const QSize& chart, const QSize& c1Tif)
    {
        mChartImages[mCurrentTarget].rawChartImage().setup(uint32_t(chart.width()), uint32_t(chart.height()), 3, 16,
                                                           nullptr, nullptr, nullptr, 0, 0);
        mC1TifImages[mCurrentTarget].rawChartImage().setup(uint32_t(c1Tif.width()), uint32_t(c1Tif.height()), 3, 16,
                                                           nullptr, nullptr, nullptr, 0, 0);
    }
    bool isC1Images() const override { return c1Shots; }
    bool isRawImages() const override { return rawShots; }
    bool isC1InsteadOfDCP() const override { return c1Profile; }

    int loadTargetCalls = 0;
    bool c1Shots = false;
    bool rawShots = false;
    bool c1Profile = false;
};

using RawPtr = std::unique_ptr<RawImageIF>;
using SampleFn = std::function<int(int x, int y, int c)>;

inline RawPtr makeRaw(int width, int height, int channels, int bits, const SampleFn& f)
{
    RawPtr raw(RawImageIF::create(uint32_t(width), uint32_t(height), uint16_t(channels), uint16_t(bits),
                                  nullptr, nullptr, nullptr, 0, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                if (bits == 8)
                    raw->set(uint32_t(x), uint32_t(y), uint32_t(c), (unsigned char)(f(x, y, c)));
                else
                    raw->set(uint32_t(x), uint32_t(y), uint32_t(c), (unsigned short)(f(x, y, c)));
            }
    return raw;
}

// An 8-bit preview of the first three channels (one channel repeated), as the loaders make.
inline QPixmap previewOf(const RawImageIF& raw)
{
    QImage image(int(raw.width()), int(raw.height()), QImage::Format_RGB32);
    const int n = raw.channels();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int v[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t ch = uint32_t(std::min(c, n - 1));
                v[c] = raw.type() == 1 ? raw.at8(uint32_t(x), uint32_t(y), ch)
                                       : raw.at(uint32_t(x), uint32_t(y), ch) >> 8;
            }
            image.setPixel(x, y, qRgb(v[0], v[1], v[2]));
        }
    return QPixmap::fromImage(image);
}

// Hands a mouse press, move or release at pos to the view as its host would.
inline void sendMouse(vx_ImageWidget& view, QEvent::Type type, const QPointF& pos,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent e(type, pos, Qt::LeftButton, buttons, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        view.mousePressEvent(&e);
    else if (type == QEvent::MouseMove)
        view.mouseMoveEvent(&e);
    else
        view.mouseReleaseEvent(&e);
}

inline QPixmap solidPixmap(int width, int height, const QColor& color)
{
    QPixmap p(width, height);
    p.fill(color);
    return p;
}
