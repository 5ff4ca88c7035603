#include "CIEColor.h"

#include "csContext.h"
#include "csSpectrum.h"
#include "qmrk_ColorimetryIF.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// DIN 6176 (DIN99) constants.
constexpr double kDin99LScale = 105.51;
constexpr double kDin99LFactor = 0.0158;
constexpr double kDin99Angle = 16.0;
constexpr double kDin99FScale = 0.7;
constexpr double kDin99CFactor = 0.045;

double chroma(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

} // namespace

double toRad(double degrees) { return degrees / 180.0 * kPi; }
double toGrad(double radians) { return radians / kPi * 180.0; }
double cosGrad(double degrees) { return std::cos(toRad(degrees)); }
double sinGrad(double degrees) { return std::sin(toRad(degrees)); }
double myMin(double a, double b) { return a < b ? a : b; }

const csContext* CIEColor::stdContext()
{
    // A function-local static is constructed on first use (thread-safe), so a colour built
    // during static initialisation of another file still finds a complete context. It is never
    // destroyed: colours in static storage may outlive any destruction order.
    static const csContext* const context = new csContext();
    return context;
}

const csContext* const CIEColor::stdContext_ = CIEColor::stdContext();
const QString CIEColor::xyzName = QStringLiteral("XYZ");
const QString CIEColor::labName = QStringLiteral("Lab");
const QString CIEColor::specName = QStringLiteral("Spectrum");
const QString CIEColor::invalidName = QStringLiteral("invalid");

CIEColor::CIEColor()
    : context(stdContext())
{
}

CIEColor::CIEColor(ColorSpace space, float v1, float v2, float v3, const csContext* ctx)
    : context(ctx ? ctx : stdContext())
{
    if (space == XYZ) {
        colorSpace_ = XYZ;
        X = v1;
        Y = v2;
        Z = v3;
        context->xyz2lab(X, Y, Z, &L, &a, &b);
    } else {
        colorSpace_ = Lab;
        L = v1;
        a = v2;
        b = v3;
        context->lab2xyz(L, a, b, &X, &Y, &Z);
    }
}

CIEColor::CIEColor(const double* values, int count, int start, int inc, const csContext* ctx)
    : context(ctx ? ctx : stdContext())
{
    initSpectral(values, count, start, inc);
}

CIEColor::CIEColor(const QVector<double>& values, int start, int inc, const csContext* ctx)
    : context(ctx ? ctx : stdContext())
{
    initSpectral(values.constData(), values.size(), start, inc);
}

void CIEColor::initSpectral(const double* values, int count, int start, int inc)
{
    // Reference data come from files: refuse a spectrum without samples or grid rather than
    // build one that every later query would read out of bounds.
    if (!values || count <= 0 || inc <= 0 || start < 0)
        return;
    std::vector<float> f(values, values + count);
    csSpectrum* s = new csSpectrum(f.data(), uint32_t(count), uint32_t(start), uint32_t(inc));
    if (s->isEmpty()) {
        delete s;
        return;
    }
    spectrum = s;
    colorSpace_ = Spectrum;
    updateColorimetricData();
}

CIEColor::CIEColor(const CIEColor& other)
{
    *this = other;
}

CIEColor& CIEColor::operator=(const CIEColor& other)
{
    if (this == &other)
        return *this;
    delete spectrum;
    spectrum = other.spectrum ? new csSpectrum(*other.spectrum) : nullptr;
    L = other.L;
    a = other.a;
    b = other.b;
    X = other.X;
    Y = other.Y;
    Z = other.Z;
    scaleX_ = other.scaleX_;
    scaleY_ = other.scaleY_;
    scaleZ_ = other.scaleZ_;
    emissive_ = other.emissive_;
    colorSpace_ = other.colorSpace_;
    context = other.context;
    return *this;
}

CIEColor::~CIEColor()
{
    delete spectrum;
}

void CIEColor::updateColorimetricData()
{
    if (!spectrum)
        return;
    if (emissive_)
        context->spectrum2xyz(*spectrum, &X, &Y, &Z);
    else
        context->remission2xyz(*spectrum, &X, &Y, &Z);
    context->xyz2lab(X * scaleX_, Y * scaleY_, Z * scaleZ_, &L, &a, &b);
}

void CIEColor::setEmissive(bool emissive)
{
    if (emissive == emissive_)
        return;
    emissive_ = emissive;
    updateColorimetricData();
}

void CIEColor::setEmissiveWhiteXYZ(double wx, double wy, double wz)
{
    // The emitter's white comes from measurement data: a zero or negative component would turn
    // every scale, and so Lab, into infinities.
    if (!(wx > 0.0 && wy > 0.0 && wz > 0.0) || !std::isfinite(wx + wy + wz))
        return;
    const float sx = float(context->whiteX() / wx);
    const float sy = float(context->whiteY() / wy);
    const float sz = float(context->whiteZ() / wz);
    if (sx == scaleX_ && sy == scaleY_ && sz == scaleZ_ && emissive_)
        return;
    scaleX_ = sx;
    scaleY_ = sy;
    scaleZ_ = sz;
    emissive_ = true;
    updateColorimetricData();
}

void CIEColor::setContext(const csContext* ctx)
{
    if (ctx == context)
        return;
    context = ctx ? ctx : stdContext();
    updateColorimetricData();
}

void CIEColor::copySpectrum(const csSpectrum& s)
{
    if (&s == spectrum)
        return;
    csSpectrum* copy = new csSpectrum(s);
    delete spectrum;
    spectrum = copy;
    colorSpace_ = Spectrum;
    updateColorimetricData();
}

QString CIEColor::colorSpaceName() const
{
    switch (colorSpace_) {
    case XYZ: return xyzName;
    case Lab: return labName;
    case Spectrum: return specName;
    }
    return invalidName;
}

int CIEColor::spectralStartNM() const
{
    return spectrum ? int(spectrum->startWavelength()) : -1;
}

int CIEColor::spectralDeltaLambda() const
{
    return spectrum ? int(spectrum->increment()) : -1;
}

int CIEColor::spectralNumValues() const
{
    return spectrum ? int(spectrum->numEntries()) : -1;
}

int CIEColor::spectralEndNM() const
{
    return spectrum ? int(spectrum->endWavelength()) : -1;
}

float CIEColor::spectralValue(int wavelength) const
{
    if (!spectrum || wavelength < 0)
        return 0.0f;
    return spectrum->value(uint32_t(wavelength));
}

float CIEColor::spectralValueAtIndex(int index) const
{
    if (!spectrum || index < 0 || uint32_t(index) >= spectrum->numEntries())
        return 0.0f;
    return spectrum->samples()[index];
}

QString CIEColor::asString() const
{
    if (colorSpace_ == XYZ)
        return QStringLiteral("%1/%2/%3").arg(double(X)).arg(double(Y)).arg(double(Z));
    return QStringLiteral("%1/%2/%3").arg(double(L)).arg(double(a)).arg(double(b));
}

QColor CIEColor::asQColor() const
{
    const double x = X / 100.0, y = Y / 100.0, z = Z / 100.0;
    // Bradford cone responses, adapted from the D50 reference white towards D65 with the
    // nonlinear blue response.
    const double rho = 0.8951 * x + 0.2664 * y - 0.1614 * z;
    const double gam = -0.7502 * x + 1.7135 * y + 0.0367 * z;
    const double bet = 0.0389 * x - 0.0685 * y + 1.0296 * z;
    const double rho2 = 0.94 * rho;
    const double gam2 = 1.02 * gam;
    const double bet2 = 1.33 * (bet < 0.0 ? -1.0 : 1.0) * std::pow(std::fabs(bet), 0.98);
    const double Xp = 100.0 * (0.98699 * rho2 - 0.14705 * gam2 + 0.15996 * bet2);
    const double Yp = 100.0 * (0.43231 * rho2 + 0.51836 * gam2 + 0.04929 * bet2);
    const double Zp = 100.0 * (-0.00853 * rho2 + 0.04004 * gam2 + 0.96849 * bet2);
    const double lin[3] = {0.0324 * Xp - 0.0154 * Yp - 0.00499 * Zp,
                           -0.00969 * Xp + 0.0188 * Yp + 0.000416 * Zp,
                           0.000556 * Xp - 0.00204 * Yp + 0.0106 * Zp};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double v = std::min(1.0, std::max(0.0, lin[i]));
        // sRGB transfer on a 0 .. 100 scale.
        const double e = v <= 0.00304 ? 1292.0 * v : 105.5 * std::pow(v, 1.0 / 2.4) - 5.5;
        out[i] = std::min(255, std::max(0, int(std::floor(2.55 * e + 0.5))));
    }
    return QColor(out[0], out[1], out[2], 255);
}

double CIEColor::Lab_L99() const
{
    return kDin99LScale * std::log(1.0 + kDin99LFactor * L);
}

void CIEColor::Lab_Par99(double* C99, double* h99) const
{
    const double e = a * cosGrad(kDin99Angle) + b * sinGrad(kDin99Angle);
    const double f = kDin99FScale * (b * cosGrad(kDin99Angle) - a * sinGrad(kDin99Angle));
    const double G = std::sqrt(e * e + f * f);
    double h;
    if (e > 0.0) {
        h = toGrad(std::atan(f / e));
        if (f <= 0.0)
            h += 360.0;
    } else if (e < 0.0) {
        h = toGrad(std::atan(f / e)) + 180.0;
    } else {
        h = f > 0.0 ? 90.0 : (f < 0.0 ? 270.0 : 0.0);
    }
    if (C99)
        *C99 = std::log(1.0 + kDin99CFactor * G) / kDin99CFactor;
    if (h99)
        *h99 = h;
}

double CIEColor::Lab_C99() const
{
    double c, h;
    Lab_Par99(&c, &h);
    return c;
}

double CIEColor::Lab_a99() const
{
    double c, h;
    Lab_Par99(&c, &h);
    return c * cosGrad(h);
}

double CIEColor::Lab_b99() const
{
    double c, h;
    Lab_Par99(&c, &h);
    return c * sinGrad(h);
}

double CIEColor::deltaE(const CIEColor& o) const
{
    const double dL = double(L) - o.L, da = double(a) - o.a, db = double(b) - o.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

double CIEColor::deltaECMC(const CIEColor& o) const
{
    const double C1 = chroma(a, b), C2 = chroma(o.a, o.b);
    double h1 = toGrad(std::atan2(double(b), double(a)));
    if (h1 < 0.0)
        h1 += 360.0;
    const double dL = double(L) - o.L;
    const double dE = deltaE(o);
    const double dC = C1 - C2;
    const double r = dE * dE - dL * dL - dC * dC;
    const double dH = r > 0.0 ? std::sqrt(r) : 0.0;
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    // l = 2 times SL.
    const double lightness = L < 16.0f ? 1.022 : 2.0 * 0.040975 * L / (1.0 + 0.01765 * L);
    const double T = (h1 > 164.0 && h1 < 345.0) ? 0.56 + std::fabs(0.2 * cosGrad(h1 + 168.0))
                                                 : 0.36 + std::fabs(0.4 * cosGrad(h1 + 35.0));
    const double C14 = C1 * C1 * C1 * C1;
    const double F = std::sqrt(C14 / (C14 + 1900.0));
    const double SH = SC * (F * T + 1.0 - F);
    const double tl = dL / lightness, tc = dC / SC, th = dH / SH;
    return std::sqrt(tl * tl + tc * tc + th * th);
}

double CIEColor::deltaE94(const CIEColor& o, double kL, double kH, double kC, double SL) const
{
    const double C1 = chroma(a, b), C2 = chroma(o.a, o.b);
    const double Cg = std::sqrt(C1 * C2);
    const double dL = double(L) - o.L;
    const double dC = C1 - C2;
    const double dE = deltaE(o);
    const double r = dE * dE - dL * dL - dC * dC;
    const double dH = r > 0.0 ? std::sqrt(r) : 0.0;
    const double tl = dL / (kL * SL);
    const double tc = dC / (kC * (1.0 + 0.045 * Cg));
    const double th = dH / (kH * (1.0 + 0.015 * Cg));
    return std::sqrt(tl * tl + tc * tc + th * th);
}

double CIEColor::deltaE94(const CIEColor& o) const
{
    return deltaE94(o, 1.0, 1.0, 1.0, 1.0);
}

double CIEColor::deltaE94Tex(const CIEColor& o) const
{
    return deltaE94(o, 2.0, 1.0, 1.0, 1.0);
}

double CIEColor::deltaE2000(const CIEColor& o) const
{
    // The one CIEDE2000 of the colour library (kL = kC = kH = 1, in double from the floats).
    const qmrk_ColorimetryIF::LABCol first{L, a, b};
    const qmrk_ColorimetryIF::LABCol second{o.L, o.a, o.b};
    return qmrk_ColorimetryIF::DeltaE2000(first, second, nullptr, false);
}

double CIEColor::deltaEDin99(const CIEColor& o) const
{
    const double dL = Lab_L99() - o.Lab_L99();
    const double da = Lab_a99() - o.Lab_a99();
    const double db = Lab_b99() - o.Lab_b99();
    const double r = dL * dL + da * da + db * db;
    return r > 0.0 ? std::sqrt(r) : 0.0;
}
