#pragma once
// The strided image buffer that colour matching, camera-profile rendering and the chart view work
// on: a rectangle of pixels with a colour space, a sample depth, a channel count and three signed
// byte steps (row to row, pixel to pixel, channel to channel), over memory it owns or borrows.
//
// Samples of 1 to 8 bits are bytes, of 9 to 16 bits 16-bit words in the machine's byte order; the
// bit depth is kept, so 12-bit data in words have the full scale 4095. Sample (r, c, k) lies at
// origin + r * rowOffset + c * columnOffset + k * channelOffset; negative steps are allowed (a
// channel step of -1 reads B, G, R memory as R, G, B).
//
// Images come from the static factories and are deleted through this interface. Owned memory
// starts zeroed. Sample operations work in place and return false for a depth or an argument they
// do not support. An image has no lock: one thread uses it at a time.

#include "qmrk_ColorProfileIF.h"

#include <QString>
#include <QtGlobal>

class QImage;
class qmrk_BezierLut;
class qmrk_Spline1;

class qmrk_ColorImageIF
{
public:
    using eColorSpace = qmrk_ColorProfileIF::eColorSpace;

    virtual ~qmrk_ColorImageIF() = default;

    virtual const uchar* data(int row) const = 0;
    virtual uchar* data(int row) = 0;
    virtual const uchar* data(int row, int column, int channel) const = 0;
    virtual uchar* data(int row, int column, int channel) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual eColorSpace colorSpace() const = 0;
    virtual int bitsPerChannel() const = 0;
    virtual int bytesPerChannel() const = 0;
    virtual int bitsPerPixel() const = 0;
    virtual int bytesPerPixel() const = 0;
    virtual bool isByteEntry() const = 0;
    virtual bool isWordEntry() const = 0;
    virtual int channels() const = 0;
    virtual qint64 rowOffset() const = 0;
    virtual qint64 columnOffset() const = 0;
    virtual qint64 channelOffset() const = 0;
    // The attached profile copy (owned by the image), or null.
    virtual const qmrk_ColorProfileIF* colorProfile() const = 0;
    // Attaches a copy of the profile (null detaches); the copy attached before is released.
    virtual void setColorProfile(const qmrk_ColorProfileIF* profile) = 0;

    // Writes an uncompressed Photoshop document (one plane per channel, big-endian samples; 16-bit
    // data shifted to the full 16-bit range). The file is replaced only when it was written
    // completely; false when it could not be, or for a depth other than byte or word samples.
    virtual bool saveAsPSD(const QString& path) const = 0;

    // Per sample v = sample / full scale: v * factors[channel] (cut at 1) when factors are given;
    // then the Bezier curve, else the spline, else v^(1/gamma); then v * gain (cut at 1) when gain
    // is neither 0 nor 1. Results are clamped to 0..1 before they are stored.
    virtual bool applyNeutralizeAndGamma(const double* factors, const qmrk_BezierLut* curve,
                                         const qmrk_Spline1* spline, double gamma, double gain) = 0;
    // Divides every sample by the relative brightness of the white image at the same pixel:
    // white sample / white full scale / whiteLevel, read from whiteChannel.
    virtual bool applyShadingCorrection(const qmrk_ColorImageIF& white, double whiteLevel,
                                        int whiteChannel) = 0;
    // Grey-world balance factors (mean / channel sum) of an RGB image, over the whole image, a
    // window given as fractions of the size, or a window of pixels [first, end).
    virtual bool autoWhiteBalance(double* factors) const = 0;
    virtual bool autoWhiteBalance(double* factors, double left, double right, double top,
                                  double bottom) const = 0;
    virtual bool autoWhiteBalance(double* factors, int firstColumn, int columnEnd, int firstRow,
                                  int rowEnd) const = 0;
    // Lab samples between the CIELAB encoding of TIFF (signed a*, b*; 16-bit L* 100 = 65535) and
    // the ICC encoding (a*, b* offset by half the range; 16-bit L* 100 = 65280). 8 and 16 bits.
    virtual bool convertLab_CIE2ICC() = 0;
    virtual bool convertLab_ICC2CIE() = 0;
    // Row copies between images of equal width, converting depth and layout.
    virtual bool copyFrom(const qmrk_ColorImageIF& source) = 0;
    virtual bool copyFrom(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                          int firstDestinationRow) = 0;
    virtual bool copyFrom_fillChannels(const qmrk_ColorImageIF& source) = 0;
    virtual bool copyFrom_fillChannels(const qmrk_ColorImageIF& source, int rowCount,
                                       int firstSourceRow, int firstDestinationRow) = 0;
    // Channels beyond the source's get its last channel (fillChannels) or 0; samples are
    // rescaled by (2^own bits - 1) / (2^source bits - 1).
    virtual bool copyRowFrom(const qmrk_ColorImageIF& source, int sourceRow, int destinationRow,
                             bool fillChannels) = 0;
    // Inverts the channels first..last (a negative last: the last channel) of every pixel: byte
    // and word samples to full scale - v, 32-bit float samples to 1 - v.
    virtual bool invert(int firstChannel, int lastChannel) = 0;

    // A new owned image holding this one matched into the destination profile (black-point
    // compensation automatic; the destination's media white replaced by mediaWhite when given),
    // with the destination attached; null without an attached source profile or on failure.
    virtual qmrk_ColorImageIF* createMatched(const qmrk_ColorProfileIF* destination, int intent,
                                             const qmrk_ColorimetryIF::xyzColor* mediaWhite) const = 0;

    // --- factories; the caller owns the result (null only when memory runs out or an argument
    // cannot describe an image) ---
    // Packed: column step b * (channels + extraChannels), row step width * column step, channel
    // step b, or -b with channel 0 at the highest address of each pixel (reversed).
    static qmrk_ColorImageIF* createColorImage(int width, int height, eColorSpace space, int bits,
                                               int channels, int extraChannels, bool reversed);
    // The same over borrowed memory; when reversed, pixels is the address of channel 0 of the
    // first pixel, the last of its channels in memory.
    static qmrk_ColorImageIF* createColorImage(void* pixels, int width, int height, eColorSpace space,
                                               int bits, int channels, int extraChannels, bool reversed);
    static qmrk_ColorImageIF* createColorImage(int width, int height, eColorSpace space, int bits,
                                               int channels, qint64 rowOffset, qint64 columnOffset,
                                               qint64 channelOffset);
    static qmrk_ColorImageIF* createColorImage(void* pixels, int width, int height, eColorSpace space,
                                               int bits, int channels, qint64 rowOffset,
                                               qint64 columnOffset, qint64 channelOffset);
    // An 8-bit 3-channel view (R, G, B) over a 32-bit QImage (RGB32, ARGB32 or
    // ARGB32_Premultiplied; null for any other format). The QImage is detached first, so writes
    // through the view never reach another QImage that shared its pixels; it must outlive the view.
    static qmrk_ColorImageIF* createColorImage(QImage& image, eColorSpace space);
};
