#pragma once
// The two-profile colour match (see qmrk_ColorMatchIF.h): its world cache, the linear black-point
// compensation in XYZ, the black-point estimate, and the developers' self tests and dumps.

#include "qmrk_ColorMatchIF.h"

#include <memory>

class qmrk_ColorProfileDCP;

class qmrk_ColorMatch : public qmrk_ColorMatchIF
{
public:
    qmrk_ColorMatch(qmrk_ColorProfileIF* source, qmrk_ColorProfileIF* destination,
                    eRenderingIntent intent, double sourceBlackPoint, double destinationBlackPoint);
    ~qmrk_ColorMatch() override;

    bool matchColors(rgbColor* colors, int count) const override;
    bool matchColors(const rgbColor* in, rgbColor* out, int count) const override;
    bool matchColors(const rgbColor* in, XYZColor* out, int count, bool chromaticAdaptation,
                     bool luminance) const override;
    bool matchColors(const XYZColor* in, rgbColor* out, int count, bool chromaticAdaptation,
                     bool luminance) const override;
    bool matchColors(const rgbColor* in, LabColor* out, int count) const override;
    bool matchColors(const cmykColor* in, LabColor* out, int count) const override;
    bool matchColors(const LabColor* in, rgbColor* out, int count) const override;
    bool matchColors(const LabColor* in, cmykColor* out, int count) const override;
    bool matchImage(const QImage& in, QImage& out) const override;
    bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination,
                    const double* factors) const override;
    bool setInputProfile(const QString& path) override;
    bool setInputProfile(const qmrk_ColorProfileIF* profile) override;
    bool setOutputProfile(const QString& path) override;
    bool setOutputProfile(const qmrk_ColorProfileIF* profile) override;
    void setRenderingIntent(eRenderingIntent intent) override;
    double temperature() const override;
    void setTemperature(double kelvin) override;
    void setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white) override;
    bool getInputXYZTag(eTagID tag, xyzColor& value) const override;
    bool setInputXYZTag(eTagID tag, const xyzColor& value) override;
    bool getOutputXYZTag(eTagID tag, xyzColor& value) const override;
    bool setOutputXYZTag(eTagID tag, const xyzColor& value) override;

    // --- the world cache ---
    void updateMatchWorld() const;
    void invalidateMatchWorld() const;

    // --- black-point compensation (intent 4): X' = k X + (1 - k) Xw and so on, with
    // k = (1 - destination / 100) / (1 - source / 100), keeping the white and moving the source
    // black point's Y onto the destination's. False unless both black points in use lie in
    // [0, 100) and k > 0. ---
    bool applyBlackPointCompensation(const XYZColor* in, XYZColor* out, int count) const;
    bool applyBlackPointCompensation(XYZColor* colors, int count) const;
    // On a 16-bit 'XYZ ' image in place (32768 = 100).
    bool applyBlackPointCompensation(qmrk_ColorImageIF& image) const;
    // k, or -1 when a black point in use is outside [0, 100).
    double blackPointCompensationScaleFactor() const;
    // The Y in percent of the darkest colour the profile reproduces; -1 when it cannot be
    // estimated (a camera profile, a grey profile, no XYZ profile).
    double estimateBlackPoint(const qmrk_ColorProfileIF* profile) const;

    // The black points in use (given or estimated; -1 while unset), for tests and diagnosis.
    double sourceBlackPointInUse() const { return m_srcBlackPointInUse; }
    double destinationBlackPointInUse() const { return m_dstBlackPointInUse; }

    // --- self tests and dumps (Qt debug log, one message per line) ---
    static void test();
    static void testMatchColorsLab(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                   double gamma, const double matrix[3][3]);
    static void testMatchImageLab(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                  double gamma, const double matrix[3][3]);
    static void testMatchColorsRGB(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                   double srcGamma, const double srcMatrix[3][3], double dstGamma,
                                   const double dstInverse[3][3]);
    static void testMatchImageRGB(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                  double srcGamma, const double srcMatrix[3][3], double dstGamma,
                                  const double dstInverse[3][3]);
    static void testBlackPointCompensation();
    static void testCMYK();
    static void dumpImage(const char* name, const QImage& image);
    static void dumpImage(const char* name, const uchar* bytes, int width, int height, int bytesPerLine);
    static void dumpImage(const char* name, const qmrk_ColorImageIF& image);
    static void dumpImage(const char* name, const uchar* samples, int width, int height,
                          int bitsPerChannel, int channels, qint64 rowOffset, qint64 columnOffset,
                          qint64 channelOffset);

private:
    enum class Path { None, Direct, Compensated };
    // Picks the world path for an operation, building the worlds when the cache is incomplete.
    Path choosePath() const;
    // The source as a camera profile when the worlds start from the XYZ profile, else null.
    const qmrk_ColorProfileDCP* cameraSource() const;
    // Camera colours rendered through the camera profile into XYZ (0..100), as images are.
    bool renderCameraColors(const rgbColor* in, XYZColor* out, int count) const;
    // The compensated path's first half: the source colours in XYZ (0..100), rendered through a
    // camera profile or matched to the XYZ profile, then black-point compensated.
    bool compensatedXYZ(const rgbColor* in, XYZColor* xyz, int count) const;
    // The compensated path from Lab colours: to XYZ, compensated, to the destination.
    template <typename Out> bool matchCompensatedFromLab(const LabColor* in, Out* out, int count) const;
    // XYZ colours (0..100) through a world whose source is the XYZ profile into XYZ or Lab
    // outputs, by way of one-row 16-bit images (the world has no colour-list form for them).
    bool matchXYZRow(const qmrk_ColorWorldIF& world, const XYZColor* in, XYZColor* xyzOut,
                     LabColor* labOut, int count) const;
    void applyAdaptation(XYZColor* colors, int count, bool chromaticAdaptation, bool luminance) const;

    // The world cache, filled and cleared by const operations.
    mutable std::unique_ptr<qmrk_ColorWorldIF> m_direct;
    mutable std::unique_ptr<qmrk_ColorWorldIF> m_toXYZ;
    mutable std::unique_ptr<qmrk_ColorWorldIF> m_fromXYZ;

    std::unique_ptr<qmrk_ColorProfileIF> m_source;
    std::unique_ptr<qmrk_ColorProfileIF> m_destination;
    std::unique_ptr<qmrk_ColorProfileIF> m_xyz;
    eRenderingIntent m_intent;
    double m_srcBlackPoint;
    double m_dstBlackPoint;
    mutable double m_srcBlackPointInUse = -1.0;
    mutable double m_dstBlackPointInUse = -1.0;
    qmrk_ColorProfileIF::eColorSpace m_srcSpace = qmrk_ColorProfileIF::eColorSpace_None;
    qmrk_ColorProfileIF::eColorSpace m_dstSpace = qmrk_ColorProfileIF::eColorSpace_None;
    mutable double m_srcChad[3][3];
    mutable double m_srcChadInv[3][3];
    mutable double m_dstChad[3][3];
    mutable double m_dstChadInv[3][3];
    mutable xyzColor m_srcLumi{0.0, 1.0, 0.0};
    mutable xyzColor m_dstLumi{0.0, 1.0, 0.0};
};
