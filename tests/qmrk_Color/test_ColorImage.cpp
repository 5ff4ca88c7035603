// Strided image buffers: layouts of the factories, the sample operations against hand
// derivations, and the PSD writer read back by ImageMagick.

#include "qmrk_ColorImage.h"
#include "ColorSpaces.h"

#include "ColorScience/qmrk_BezierLut.h"
#include "ColorScience/qmrk_Spline1.h"
#include "vx_wait.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using Img = std::unique_ptr<qmrk_ColorImageIF>;

quint32 get(const qmrk_ColorImageIF& im, int r, int c, int k)
{
    const uchar* p = im.data(r, c, k);
    if (im.isByteEntry())
        return *p;
    quint16 v;
    std::memcpy(&v, p, 2);
    return v;
}

void set(qmrk_ColorImageIF& im, int r, int c, int k, quint32 v)
{
    uchar* p = im.data(r, c, k);
    if (im.isByteEntry()) {
        *p = uchar(v);
    } else {
        const quint16 w = quint16(v);
        std::memcpy(p, &w, 2);
    }
}

} // namespace

TEST(ColorImage, PackedFactoryLayouts)
{
    // 16 bits, 3 channels and 1 extra channel, width 10: 2 bytes a sample, 8 a pixel, 80 a row.
    Img im(qmrk_ColorImageIF::createColorImage(10, 2, kRGB, 16, 3, 1, false));
    ASSERT_TRUE(im);
    EXPECT_EQ(im->columnOffset(), 8);
    EXPECT_EQ(im->rowOffset(), 80);
    EXPECT_EQ(im->channelOffset(), 2);
    EXPECT_EQ(im->bytesPerPixel(), 6);
    EXPECT_EQ(im->bitsPerPixel(), 48);
    EXPECT_TRUE(im->isWordEntry());
    // Reversed: channel 0 at the highest address of its block, 4 bytes after the buffer start.
    Img rev(qmrk_ColorImageIF::createColorImage(10, 2, kRGB, 16, 3, 1, true));
    EXPECT_EQ(rev->channelOffset(), -2);
    EXPECT_EQ(qmrk_ColorImage::minOffset(10, 2, 3, 80, 8, -2), -4);
    EXPECT_EQ(qmrk_ColorImage::maxOffset(10, 2, 3, 80, 8, -2), 9 * 8 + 80);
    auto* owned = static_cast<qmrk_ColorImage*>(rev.get());
    EXPECT_EQ(owned->allocatedBytes(), 9 * 8 + 80 + 4 + 2);
    EXPECT_EQ(rev->data(0, 0, 2) + 4, rev->data(0, 0, 0));
    // Width 0 allocates one sample's bytes; 0 bits allocate nothing and give zero steps.
    Img empty(qmrk_ColorImageIF::createColorImage(0, 5, kRGB, 16, 3, 0, false));
    EXPECT_EQ(static_cast<qmrk_ColorImage*>(empty.get())->allocatedBytes(), 2);
    Img none(qmrk_ColorImageIF::createColorImage(4, 4, kRGB, 0, 3, 0, false));
    EXPECT_EQ(static_cast<qmrk_ColorImage*>(none.get())->allocatedBytes(), 0);
    EXPECT_EQ(none->rowOffset(), 0);
    EXPECT_EQ(none->columnOffset(), 0);
    EXPECT_EQ(none->channelOffset(), 0);
    // Geometry that cannot be addressed in 64 bits is refused, not wrapped around.
    EXPECT_FALSE(qmrk_ColorImageIF::createColorImage(INT_MAX, INT_MAX, kRGB, 8, 3,
                                                     qint64(1) << 40, qint64(1) << 40, 1));
}

TEST(ColorImage, ReversedRowsAndZeroedBuffers)
{
    // Bottom-up rows: a negative row step puts row 0 at the highest address.
    Img im(qmrk_ColorImageIF::createColorImage(4, 3, kRGB, 8, 3, -12, 3, 1));
    ASSERT_TRUE(im);
    EXPECT_EQ(static_cast<qmrk_ColorImage*>(im.get())->allocatedBytes(), 36);
    EXPECT_EQ(im->data(2), im->data(0) - 24);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(get(*im, r, c, k), 0u); // owned memory starts zeroed
                set(*im, r, c, k, quint32(r * 100 + c * 10 + k));
            }
    // Every sample has its own byte: nothing overlapped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(get(*im, r, c, k), quint32(r * 100 + c * 10 + k));
}

TEST(ColorImage, QImageViewReadsRgbAndDetaches)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(1, 2, 3, 255));
    const QImage shared = image; // shares the pixels until one side writes
    Img view(qmrk_ColorImageIF::createColorImage(image, kRGB));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bitsPerChannel(), 8);
    EXPECT_EQ(view->channels(), 3);
    EXPECT_EQ(get(*view, 0, 0, 0), 255u);
    EXPECT_EQ(get(*view, 0, 0, 1), 0u);
    EXPECT_EQ(get(*view, 0, 0, 2), 0u);
    EXPECT_EQ(get(*view, 0, 1, 2), 3u);
    set(*view, 0, 1, 0, 200);
    EXPECT_EQ(image.pixel(1, 0), qRgba(200, 2, 3, 255));
    EXPECT_EQ(shared.pixel(1, 0), qRgba(1, 2, 3, 255)); // the copy keeps its pixels
    // Other layouts would be misread and overrun: refused.
    QImage rgb888(2, 1, QImage::Format_RGB888);
    EXPECT_FALSE(qmrk_ColorImageIF::createColorImage(rgb888, kRGB));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    EXPECT_FALSE(qmrk_ColorImageIF::createColorImage(indexed, kRGB));
    QImage rgb32(3, 2, QImage::Format_RGB32);
    EXPECT_TRUE(Img(qmrk_ColorImageIF::createColorImage(rgb32, kRGB)));
}

TEST(ColorImage, NeutralizeAndGamma)
{
    struct Case
    {
        const char* name;
        quint32 sample;
        bool factor;
        double gamma, gain;
        quint32 expected;
    };
    // 128 / 255 x 2 is cut to 1; 255 x (128/255)^(1/2.2) = 185.8 -> 186; gain 0.5 -> 64.
    const Case cases[] = {
        {"factor", 128, true, 1.0, 1.0, 255},
        {"gamma", 128, false, 2.2, 1.0, 186},
        {"gain", 128, false, 1.0, 0.5, 64},
        {"gainZeroIsOff", 128, false, 1.0, 0.0, 128},
        {"negativeGammaIsOff", 128, false, -1.0, 1.0, 128},
    };
    for (const Case& c : cases) {
        Img im(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 8, 3, 0, false));
        for (int k = 0; k < 3; ++k)
            set(*im, 0, 0, k, c.sample);
        const double factors[3] = {2.0, 2.0, 2.0};
        ASSERT_TRUE(im->applyNeutralizeAndGamma(c.factor ? factors : nullptr, nullptr, nullptr,
                                                c.gamma, c.gain)) << c.name;
        EXPECT_EQ(get(*im, 0, 0, 0), c.expected) << c.name;
    }
    // A spline that overshoots above 1 and below 0 is clamped, not wrapped.
    qmrk_Spline1 wild({{0.0, 0.0}, {0.3, 1.3}, {0.6, -0.4}, {1.0, 1.0}});
    Img im(qmrk_ColorImageIF::createColorImage(256, 1, kGray, 16, 1, 0, false));
    for (int c = 0; c < 256; ++c)
        set(*im, 0, c, 0, quint32(c * 257));
    ASSERT_TRUE(im->applyNeutralizeAndGamma(nullptr, nullptr, &wild, 1.0, 1.0));
    for (int c = 0; c < 256; ++c) {
        const double v = wild.apply(c / 255.0, 1.0);
        const double expected = v < 0 ? 0 : v > 1 ? 65535 : std::floor(v * 65535 + 0.5);
        ASSERT_EQ(get(*im, 0, c, 0), quint32(expected)) << c;
    }
    // Large images go through a table per channel: same results.
    Img big(qmrk_ColorImageIF::createColorImage(300, 2, kRGB, 8, 3, 0, false));
    for (int c = 0; c < 300; ++c)
        for (int k = 0; k < 3; ++k)
            set(*big, 1, c, k, quint32(c % 256));
    const double factors[3] = {1.0, 1.5, 0.5};
    ASSERT_TRUE(big->applyNeutralizeAndGamma(factors, nullptr, nullptr, 2.2, 1.0));
    for (int c = 0; c < 300; ++c)
        for (int k = 0; k < 3; ++k) {
            const double v = std::pow(std::min((c % 256) / 255.0 * factors[k], 1.0), 1 / 2.2);
            ASSERT_EQ(get(*big, 1, c, k), quint32(std::floor(v * 255 + 0.5))) << c << " " << k;
        }
    // The Bezier curve takes precedence over the spline.
    qmrk_BezierLut half;
    half.addPoint(0, 0);
    half.addPoint(100, 50);
    Img b(qmrk_ColorImageIF::createColorImage(1, 1, kGray, 8, 1, 0, false));
    set(*b, 0, 0, 0, 255);
    ASSERT_TRUE(b->applyNeutralizeAndGamma(nullptr, &half, &wild, 2.2, 1.0));
    EXPECT_EQ(get(*b, 0, 0, 0), 128u); // 127.5 / 255 x 255 = 127.5 -> 128
    // Unsupported depth.
    Img f(qmrk_ColorImageIF::createColorImage(1, 1, kGray, 32, 1, 0, false));
    EXPECT_FALSE(f->applyNeutralizeAndGamma(nullptr, nullptr, nullptr, 2.2, 1.0));
}

TEST(ColorImage, ShadingCorrection)
{
    Img im(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 8, 3, 0, false));
    Img white(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 16, 3, 0, false));
    for (int k = 0; k < 3; ++k) {
        set(*im, 0, 0, k, 100);
        set(*im, 0, 1, k, 200);
        set(*white, 0, 0, k, 65535);
        set(*white, 0, 1, k, 0);
    }
    set(*white, 0, 1, 1, 32768 - 1); // half scale (32767.5 rounds down in the word)
    ASSERT_TRUE(im->applyShadingCorrection(*white, 1.0, 0));
    EXPECT_EQ(get(*im, 0, 0, 0), 100u); // full-scale white: unchanged
    EXPECT_EQ(get(*im, 0, 1, 0), 200u); // white sample 0: unchanged
    ASSERT_TRUE(im->applyShadingCorrection(*white, 1.0, 1));
    EXPECT_EQ(get(*im, 0, 0, 0), 100u);
    EXPECT_EQ(get(*im, 0, 1, 2), 255u); // 200 doubled, cut at full scale
    set(*im, 0, 1, 2, 60);
    ASSERT_TRUE(im->applyShadingCorrection(*white, 1.0, 1));
    EXPECT_EQ(get(*im, 0, 1, 2), 120u);
    EXPECT_FALSE(im->applyShadingCorrection(*white, 0.0, 0));
    EXPECT_FALSE(im->applyShadingCorrection(*white, 1.0, 3));
    Img narrow(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 16, 3, 0, false));
    EXPECT_FALSE(im->applyShadingCorrection(*narrow, 1.0, 0));
}

TEST(ColorImage, AutoWhiteBalance)
{
    Img im(qmrk_ColorImageIF::createColorImage(2, 2, kRGB, 16, 3, 0, false));
    double f[3] = {0, 0, 0};
    EXPECT_FALSE(im->autoWhiteBalance(f)); // every sum 0
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            set(*im, r, c, 0, 20000);
            set(*im, r, c, 1, 40000);
            set(*im, r, c, 2, 60000);
        }
    ASSERT_TRUE(im->autoWhiteBalance(f));
    EXPECT_DOUBLE_EQ(f[0], 2.0); // mean 40000 / 20000
    EXPECT_DOUBLE_EQ(f[1], 1.0);
    EXPECT_DOUBLE_EQ(f[2], 40000.0 / 60000.0);
    // Only the window counts: the right column made neutral.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            set(*im, r, 1, k, 30000);
    ASSERT_TRUE(im->autoWhiteBalance(f, 1, 2, 0, 2));
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    EXPECT_DOUBLE_EQ(f[2], 1.0);
    ASSERT_TRUE(im->autoWhiteBalance(f, 0.5, 1.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(f[1], 1.0);
    EXPECT_FALSE(im->autoWhiteBalance(f, 2, 2, 0, 2)); // empty window
    EXPECT_FALSE(im->autoWhiteBalance(nullptr));
    Img gray(qmrk_ColorImageIF::createColorImage(2, 2, kGray, 8, 3, 0, false));
    EXPECT_FALSE(gray->autoWhiteBalance(f));
}

TEST(ColorImage, LabEncodings)
{
    Img w(qmrk_ColorImageIF::createColorImage(2, 1, kLab, 16, 3, 0, false));
    set(*w, 0, 0, 0, 65535);
    set(*w, 0, 0, 1, 0);      // a* 0 in TIFF's signed form
    set(*w, 0, 0, 2, 0xFF00); // b* -256 / 256 = -1
    set(*w, 0, 1, 0, 32768);
    ASSERT_TRUE(w->convertLab_CIE2ICC());
    EXPECT_EQ(get(*w, 0, 0, 0), 65280u);
    EXPECT_EQ(get(*w, 0, 0, 1), 32768u);
    EXPECT_EQ(get(*w, 0, 0, 2), 0x7F00u);
    EXPECT_EQ(get(*w, 0, 1, 0), 32640u); // 32768 x 65280 / 65535 = 32640.498
    ASSERT_TRUE(w->convertLab_ICC2CIE());
    EXPECT_EQ(get(*w, 0, 0, 0), 65535u);
    EXPECT_EQ(get(*w, 0, 0, 1), 0u);
    EXPECT_EQ(get(*w, 0, 0, 2), 0xFF00u);
    Img b(qmrk_ColorImageIF::createColorImage(1, 1, kLab, 8, 3, 0, false));
    set(*b, 0, 0, 0, 200);
    ASSERT_TRUE(b->convertLab_CIE2ICC());
    EXPECT_EQ(get(*b, 0, 0, 0), 200u);
    EXPECT_EQ(get(*b, 0, 0, 1), 128u);
    ASSERT_TRUE(b->convertLab_ICC2CIE());
    EXPECT_EQ(get(*b, 0, 0, 1), 0u);
    Img two(qmrk_ColorImageIF::createColorImage(1, 1, kLab, 8, 2, 0, false));
    EXPECT_FALSE(two->convertLab_CIE2ICC());
    Img twelve(qmrk_ColorImageIF::createColorImage(1, 1, kLab, 12, 3, 0, false));
    EXPECT_FALSE(twelve->convertLab_CIE2ICC());
}

TEST(ColorImage, RowCopiesRescaleAndFill)
{
    Img src(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 8, 3, 0, false));
    set(*src, 0, 0, 0, 255);
    set(*src, 0, 1, 0, 1);
    Img dst(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 16, 3, 0, false));
    ASSERT_TRUE(dst->copyRowFrom(*src, 0, 0, false));
    EXPECT_EQ(get(*dst, 0, 0, 0), 65535u);
    EXPECT_EQ(get(*dst, 0, 1, 0), 257u);
    // 12-bit data in words reach the 16-bit range: 4095 -> 65535, 1 -> 16 (65535 / 4095 = 16.0037).
    Img twelve(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 12, 3, 0, false));
    set(*twelve, 0, 0, 1, 4095);
    set(*twelve, 0, 1, 1, 1);
    ASSERT_TRUE(dst->copyRowFrom(*twelve, 0, 0, false));
    EXPECT_EQ(get(*dst, 0, 0, 1), 65535u);
    EXPECT_EQ(get(*dst, 0, 1, 1), 16u);
    // Grey into three channels, with and without filling; into a reversed view with an extra channel.
    Img grey(qmrk_ColorImageIF::createColorImage(2, 3, kGray, 8, 1, 0, false));
    set(*grey, 2, 1, 0, 77);
    Img rgb(qmrk_ColorImageIF::createColorImage(2, 3, kRGB, 8, 3, 1, true));
    ASSERT_TRUE(rgb->copyFrom_fillChannels(*grey));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(get(*rgb, 2, 1, k), 77u);
    ASSERT_TRUE(rgb->copyFrom(*grey));
    EXPECT_EQ(get(*rgb, 2, 1, 0), 77u);
    EXPECT_EQ(get(*rgb, 2, 1, 1), 0u);
    EXPECT_EQ(get(*rgb, 2, 1, 2), 0u);
    // A destination row at the height fails and writes nothing.
    set(*rgb, 2, 1, 1, 5);
    EXPECT_FALSE(rgb->copyRowFrom(*grey, 0, 3, true));
    EXPECT_FALSE(rgb->copyRowFrom(*grey, 3, 0, true));
    EXPECT_FALSE(rgb->copyRowFrom(*grey, -1, 0, true));
    EXPECT_EQ(get(*rgb, 2, 1, 1), 5u);
    // Partial copies and their failures.
    EXPECT_TRUE(rgb->copyFrom(*grey, 0, 0, 0));
    EXPECT_TRUE(rgb->copyFrom_fillChannels(*grey, 1, 2, 0));
    EXPECT_EQ(get(*rgb, 0, 1, 2), 77u);
    EXPECT_FALSE(rgb->copyFrom(*grey, 2, 2, 0));
    Img shorter(qmrk_ColorImageIF::createColorImage(2, 2, kGray, 8, 1, 0, false));
    EXPECT_FALSE(rgb->copyFrom(*shorter));
    Img wider(qmrk_ColorImageIF::createColorImage(3, 3, kGray, 8, 1, 0, false));
    EXPECT_FALSE(rgb->copyRowFrom(*wider, 0, 0, false));
}

TEST(ColorImage, InvertHonoursTheChannelStep)
{
    Img im(qmrk_ColorImageIF::createColorImage(1, 1, kRGB, 8, 3, 0, false));
    set(*im, 0, 0, 0, 0);
    set(*im, 0, 0, 1, 128);
    set(*im, 0, 0, 2, 255);
    ASSERT_TRUE(im->invert(0, -1));
    EXPECT_EQ(get(*im, 0, 0, 0), 255u);
    EXPECT_EQ(get(*im, 0, 0, 1), 127u);
    EXPECT_EQ(get(*im, 0, 0, 2), 0u);
    // A reversed view with an extra channel: channel 0 (red) only, wherever it lies.
    Img rev(qmrk_ColorImageIF::createColorImage(2, 1, kRGB, 16, 3, 1, true));
    set(*rev, 0, 0, 0, 1000);
    ASSERT_TRUE(rev->invert(0, 0));
    EXPECT_EQ(get(*rev, 0, 0, 0), 64535u);
    EXPECT_EQ(get(*rev, 0, 0, 1), 0u);
    EXPECT_EQ(get(*rev, 0, 0, 2), 0u);
    EXPECT_EQ(get(*rev, 0, 1, 0), 65535u);
    // The first pixel's extra channel (one word past its channel 0) stays as it was. (The last
    // pixel's extra channel lies beyond the buffer: owned memory ends at the last addressed sample.)
    quint16 extra;
    std::memcpy(&extra, rev->data(0, 0, 0) + 2, 2);
    EXPECT_EQ(extra, 0);
    // 32-bit float samples become 1 - v.
    Img f(qmrk_ColorImageIF::createColorImage(1, 1, kGray, 32, 1, 0, false));
    const float v = 0.25f;
    std::memcpy(f->data(0, 0, 0), &v, 4);
    ASSERT_TRUE(f->invert(0, 0));
    float out;
    std::memcpy(&out, f->data(0, 0, 0), 4);
    EXPECT_EQ(out, 0.75f);
    EXPECT_FALSE(im->invert(-1, 2));
    EXPECT_FALSE(im->invert(2, 1));
    EXPECT_FALSE(im->invert(0, 3));
}

namespace {

// The pixels of a document as ImageMagick reads them: 16-bit big-endian samples, interleaved.
QVector<quint16> readWithImageMagick(const QString& path, const char* map, bool* ran)
{
    *ran = false;
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        return {};
    *ran = true;
    const QString raw = path + QStringLiteral(".raw");
    QProcess p;
    p.start(convert, {path, QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-endian"),
                      QStringLiteral("MSB"), QString::fromLatin1(map) + QStringLiteral(":") + raw});
    if (!p.waitForFinished(kVxWaitMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "convert failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QVector<quint16> out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.append(quint16((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return out;
}

} // namespace

TEST(ColorImage, PsdReadsBackInImageMagick)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    const int w = 5, h = 3;
    // 16-bit RGB, 12-bit RGB (shifted into the 16-bit range) and an 8-bit reversed view with an
    // extra channel: all three must give the same document pixels.
    Img a(qmrk_ColorImageIF::createColorImage(w, h, kRGB, 16, 3, 0, false));
    Img b(qmrk_ColorImageIF::createColorImage(w, h, kRGB, 12, 3, 0, false));
    Img c(qmrk_ColorImageIF::createColorImage(w, h, kRGB, 8, 3, 1, true));
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                const quint32 v8 = quint32(r * 60 + x * 11 + k * 70) & 0xFF;
                set(*a, r, x, k, v8 << 8);
                set(*b, r, x, k, v8 << 4);
                set(*c, r, x, k, v8);
            }
    struct Doc
    {
        const qmrk_ColorImageIF* image;
        const char* name;
        int shift;
    };
    for (const Doc& d : {Doc{a.get(), "a.psd", 0}, Doc{b.get(), "b.psd", 0}, Doc{c.get(), "c.psd", 8}}) {
        const QString path = dir.filePath(QString::fromLatin1(d.name));
        ASSERT_TRUE(d.image->saveAsPSD(path)) << d.name;
        bool ran = false;
        const QVector<quint16> px = readWithImageMagick(path, "rgb", &ran);
        ASSERT_EQ(px.size(), w * h * 3) << d.name;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    const quint32 v8 = quint32(r * 60 + x * 11 + k * 70) & 0xFF;
                    // ImageMagick widens 8-bit samples by 257.
                    const quint32 expected = d.shift ? v8 * 257 : v8 << 8;
                    ASSERT_EQ(px[(r * w + x) * 3 + k], expected) << d.name << " " << r << "," << x << "," << k;
                }
    }
    // A one-channel grey document.
    Img g(qmrk_ColorImageIF::createColorImage(2, 1, kGray, 16, 1, 0, false));
    set(*g, 0, 0, 0, 1234);
    set(*g, 0, 1, 0, 65535);
    const QString gp = dir.filePath(QStringLiteral("g.psd"));
    ASSERT_TRUE(g->saveAsPSD(gp));
    bool ran = false;
    EXPECT_EQ(readWithImageMagick(gp, "gray", &ran), (QVector<quint16>{1234, 65535}));
    // Refusals: an unwritable path keeps nothing, a float image is not a PSD depth.
    EXPECT_FALSE(a->saveAsPSD(gp + QStringLiteral("/x.psd")));
    Img f(qmrk_ColorImageIF::createColorImage(1, 1, kGray, 32, 1, 0, false));
    EXPECT_FALSE(f->saveAsPSD(dir.filePath(QStringLiteral("f.psd"))));
}
