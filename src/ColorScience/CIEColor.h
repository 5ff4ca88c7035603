#pragma once
// The reference colour of one chart patch: XYZ and Lab given directly or computed from a
// measured spectrum through a colour-science context, with the colour differences used to
// compare patches (CIE 1976, CMC 2:1, CIE94, CIEDE2000, DIN99), a text form and a display colour.

#include <QColor>
#include <QString>
#include <QVector>

class csContext;
class csSpectrum;

class CIEColor
{
public:
    enum ColorSpace : int32_t { XYZ = 0, Lab = 1, Spectrum = 2 };

    CIEColor();
    // For XYZ the floats are X, Y, Z; for Lab they are L, a, b. Any other colour space is taken
    // as Lab; a null context is the default context.
    CIEColor(ColorSpace space, float v1, float v2, float v3, const csContext* context);
    // A spectral colour of count samples from start nm in steps of inc nm. A null pointer, a
    // count or increment not above 0 or a negative start give a black Lab colour without a
    // spectrum; a null context is the default context.
    CIEColor(const double* values, int count, int start, int inc, const csContext* context);
    CIEColor(const QVector<double>& values, int start, int inc, const csContext* context);
    CIEColor(const CIEColor& other);
    CIEColor& operator=(const CIEColor& other);
    ~CIEColor();

    // The context of colours that get none: CIE 1931 2 degree observer, D50, 380 .. 730 nm in
    // 10 nm steps. Built on first use, so it is valid whatever the order of static
    // initialisation between files; stdContext_ refers to the same object.
    static const csContext* stdContext();
    static const csContext* const stdContext_;
    static const QString xyzName;
    static const QString labName;
    static const QString specName;
    static const QString invalidName;

    void updateColorimetricData();
    void setEmissive(bool emissive);
    // Scales to the context white for an emitter with this white; a white with a component not
    // above 0 is ignored.
    void setEmissiveWhiteXYZ(double X, double Y, double Z);
    void setContext(const csContext* context);
    void copySpectrum(const csSpectrum& spectrum);

    bool emissive() const { return emissive_; }
    ColorSpace colorSpace() const { return colorSpace_; }
    QString colorSpaceName() const;
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    float scaleZ() const { return scaleZ_; }

    int spectralStartNM() const;
    int spectralDeltaLambda() const;
    int spectralNumValues() const;
    int spectralEndNM() const;
    float spectralValue(int wavelength) const;
    // 0 for an index outside the samples (or without a spectrum).
    float spectralValueAtIndex(int index) const;

    QString asString() const;
    QColor asQColor() const;

    double Lab_L99() const;
    void Lab_Par99(double* C99, double* h99) const;
    double Lab_C99() const;
    double Lab_a99() const;
    double Lab_b99() const;

    double deltaE(const CIEColor& other) const;
    double deltaECMC(const CIEColor& other) const;
    double deltaE94(const CIEColor& other, double kL, double kH, double kC, double SL) const;
    double deltaE94(const CIEColor& other) const;
    double deltaE94Tex(const CIEColor& other) const;
    double deltaE2000(const CIEColor& other) const;
    double deltaEDin99(const CIEColor& other) const;

    float L = 0.0f, a = 0.0f, b = 0.0f;
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    const csContext* context = nullptr;
    csSpectrum* spectrum = nullptr;

private:
    void initSpectral(const double* values, int count, int start, int inc);

    float scaleX_ = 1.0f, scaleY_ = 1.0f, scaleZ_ = 1.0f;
    bool emissive_ = false;
    ColorSpace colorSpace_ = Lab;
};

double toRad(double degrees);
double toGrad(double radians);
double cosGrad(double degrees);
double sinGrad(double degrees);
double myMin(double a, double b);
