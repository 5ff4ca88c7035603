/*
 * Describes an image as the address of its first sample and three byte steps, for rows, pixels and
 * channels, and works on the samples through them. Packed, padded, reversed and planar layouts
 * therefore share the same code. The pixels either belong to the object, which allocates and frees
 * them, or are borrowed from the caller, who must keep them alive. After construction with owned
 * memory isAllocated() has to be checked before any access, because data() does no checks of its
 * own. Geometry and depth are fixed at construction; later calls change just the samples and the
 * attached profile.
 */
#pragma once
// The one implementation of qmrk_ColorImageIF.

#include "qmrk_ColorImageIF.h"

#include <memory>

class qmrk_ColorImage : public qmrk_ColorImageIF
{
public:
    // Owned memory for the given geometry (zeroed); check isAllocated().
    qmrk_ColorImage(int width, int height, eColorSpace space, int bits, int channels,
                    qint64 rowOffset, qint64 columnOffset, qint64 channelOffset);
    // Borrowed memory; origin is the address of row 0, pixel 0, channel 0.
    qmrk_ColorImage(uchar* origin, int width, int height, eColorSpace space, int bits, int channels,
                    qint64 rowOffset, qint64 columnOffset, qint64 channelOffset);
    // Releases owned pixels and the profile; borrowed pixels are left to their owner.
    ~qmrk_ColorImage() override;

    // Not copyable: two objects with the same m_buffer would both free it.
    qmrk_ColorImage(const qmrk_ColorImage&) = delete;
    qmrk_ColorImage& operator=(const qmrk_ColorImage&) = delete;

    // False when owned memory was asked for and could not be had.
    bool isAllocated() const { return m_origin != nullptr || m_allocSize == 0; }
    // 0 for borrowed pixels, -1 when the geometry could not be described in 64 bits.
    qint64 allocatedBytes() const { return m_allocSize; }

    static int bytesForBits(int bits) { return (bits + 7) / 8; }
    static qint64 offset(int row, int column, int channel, qint64 rowOffset, qint64 columnOffset,
                         qint64 channelOffset)
    {
        // The steps are 64-bit, so each product is formed in 64 bits although the positions are
        // ints.
        return row * rowOffset + column * columnOffset + channel * channelOffset;
    }
    // The highest and lowest byte offset a corner of the pixel box reaches (0 for an empty box).
    static qint64 maxOffset(int width, int height, int channels, qint64 rowOffset,
                            qint64 columnOffset, qint64 channelOffset);
    static qint64 minOffset(int width, int height, int channels, qint64 rowOffset,
                            qint64 columnOffset, qint64 channelOffset);

    // No bounds check here or in the overloads below: the caller keeps to 0..height-1, 0..width-1
    // and 0..channels-1.
    const uchar* data(int row) const override { return m_origin + row * m_rowOffset; }
    uchar* data(int row) override { return m_origin + row * m_rowOffset; }
    const uchar* data(int row, int column, int channel) const override
    {
        return m_origin + offset(row, column, channel, m_rowOffset, m_columnOffset, m_channelOffset);
    }
    uchar* data(int row, int column, int channel) override
    {
        return m_origin + offset(row, column, channel, m_rowOffset, m_columnOffset, m_channelOffset);
    }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    eColorSpace colorSpace() const override { return m_colorSpace; }
    int bitsPerChannel() const override { return m_bits; }
    // Sample size in memory, rounded up to whole bytes: a 12-bit sample takes 2.
    int bytesPerChannel() const override { return bytesForBits(m_bits); }
    // Counts colour channels at their nominal depth: 3 channels of 12 bits give 36 here but 6
    // bytes in bytesPerPixel(). Neither includes extra channels, so use columnOffset() to step
    // from pixel to pixel.
    int bitsPerPixel() const override { return m_channels * m_bits; }
    int bytesPerPixel() const override { return m_channels * bytesForBits(m_bits); }
    // Depths 1..8 are stored in a byte and 9..16 in a word. At any other depth both tests are
    // false, and most sample operations refuse the image.
    bool isByteEntry() const override { return m_bits >= 1 && m_bits <= 8; }
    bool isWordEntry() const override { return m_bits >= 9 && m_bits <= 16; }
    int channels() const override { return m_channels; }
    qint64 rowOffset() const override { return m_rowOffset; }
    qint64 columnOffset() const override { return m_columnOffset; }
    qint64 channelOffset() const override { return m_channelOffset; }
    const qmrk_ColorProfileIF* colorProfile() const override { return m_profile.get(); }
    void setColorProfile(const qmrk_ColorProfileIF* profile) override;

    bool saveAsPSD(const QString& path) const override;
    bool applyNeutralizeAndGamma(const double* factors, const qmrk_BezierLut* curve,
                                 const qmrk_Spline1* spline, double gamma, double gain) override;
    bool applyShadingCorrection(const qmrk_ColorImageIF& white, double whiteLevel,
                                int whiteChannel) override;
    bool autoWhiteBalance(double* factors) const override;
    bool autoWhiteBalance(double* factors, double left, double right, double top,
                          double bottom) const override;
    bool autoWhiteBalance(double* factors, int firstColumn, int columnEnd, int firstRow,
                          int rowEnd) const override;
    bool convertLab_CIE2ICC() override;
    bool convertLab_ICC2CIE() override;
    bool copyFrom(const qmrk_ColorImageIF& source) override;
    bool copyFrom(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                  int firstDestinationRow) override;
    bool copyFrom_fillChannels(const qmrk_ColorImageIF& source) override;
    bool copyFrom_fillChannels(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                               int firstDestinationRow) override;
    bool copyRowFrom(const qmrk_ColorImageIF& source, int sourceRow, int destinationRow,
                     bool fillChannels) override;
    bool invert(int firstChannel, int lastChannel) override;
    qmrk_ColorImageIF* createMatched(const qmrk_ColorProfileIF* destination, int intent,
                                     const qmrk_ColorimetryIF::xyzColor* mediaWhite) const override;

private:
    // Shared by the four copyFrom variants, which differ in the height check and in fillChannels.
    bool copyRows(const qmrk_ColorImageIF& source, int rowCount, int firstSourceRow,
                  int firstDestinationRow, bool fillChannels);
    bool convertLab(bool toIcc);

    // Start of owned memory, null for borrowed pixels; this is the pointer to free.
    uchar* m_buffer = nullptr;
    // Tells apart, together with m_origin, a failed allocation (not 0, origin null) from an image
    // that needed none (0).
    qint64 m_allocSize = 0;
    // Address of row 0, pixel 0, channel 0. With negative steps it lies above the lowest byte in
    // use.
    uchar* m_origin = nullptr;
    int m_width = 0;
    int m_height = 0;
    eColorSpace m_colorSpace = qmrk_ColorProfileIF::eColorSpace_None;
    int m_bits = 0;
    int m_channels = 0;
    // Byte steps to the next row, pixel and channel; each may be negative.
    qint64 m_rowOffset = 0;
    qint64 m_columnOffset = 0;
    qint64 m_channelOffset = 0;
    // The image's own profile, or null; createMatched needs it as the source.
    std::unique_ptr<qmrk_ColorProfileIF> m_profile;
};
