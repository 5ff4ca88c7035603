/*
 * Converts XYZ to CIECAM02 lightness, chroma and hue, and back, for one set of viewing conditions.
 * Each setter stores its condition and at once recomputes the constants that both directions
 * share, so the const conversions only read them. The forward path adapts the colour to the white,
 * moves to cone space, compresses the responses and forms J, C and h; the inverse undoes these
 * steps in reverse order. Setters other than setDiscountingIlluminant recompute the degree of
 * adaptation, so an explicit value has to be set last.
 */
#include "csCIECAM02.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;

// Each row sums to 1, so X = Y = Z = 100 gives three responses of 100.
constexpr double kMCAT02[3][3] = {
    {0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.0030, 0.0136, 0.9834}};
constexpr double kMHPE[3][3] = {
    {0.38971, 0.68898, -0.07868}, {-0.22981, 1.18340, 0.04641}, {0.0, 0.0, 1.0}};

struct Mat3
{
    double m[3][3];
};

// Adjugate over determinant, with no test for a zero determinant: it is applied only to the two
// constant matrices above, and neither is singular.
Mat3 inverse(const double a[3][3])
{
    const double A = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double B = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double C = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * A + a[0][1] * B + a[0][2] * C;
    Mat3 r;
    r.m[0][0] = A / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = B / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = C / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return r;
}

Mat3 product(const double a[3][3], const double b[3][3])
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// in and out must be different arrays, because out[0] is written before in[0] is read again for
// the next row.
void apply(const double m[3][3], const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
}

// The exact inverses and the two chained transforms, computed once in double precision.
struct Matrices
{
    Mat3 cat02Inv = inverse(kMCAT02);
    Mat3 hpeInv = inverse(kMHPE);
    // Members initialise in declaration order, so the two inverses must stay above the products
    // that use them. This one leads from adapted CAT02 responses straight to cone responses.
    Mat3 hpeCat02Inv = product(kMHPE, cat02Inv.m);
    Mat3 cat02HpeInv = product(kMCAT02, hpeInv.m);
};

const Matrices& matrices()
{
    static const Matrices m;
    return m;
}

// A NaN fails the comparison and also becomes 0.
double positiveOrZero(double v)
{
    return v > 0.0 ? v : 0.0;
}

} // namespace

csCIECAM02::csCIECAM02()
{
    calculateDerived();
}

// Builds the shared matrices ahead of their first use; later calls find them ready.
void csCIECAM02::initInverses()
{
    matrices();
}

void csCIECAM02::setAdaptingLuminance(double LA)
{
    LA_ = positiveOrZero(LA);
    calculateDerived();
}

// The adaptation gains use a fixed 100 for the white's Y, so the white has to be given on that
// scale.
void csCIECAM02::setWhite(double X, double Y, double Z)
{
    Xw_ = positiveOrZero(X);
    Yw_ = positiveOrZero(Y);
    Zw_ = positiveOrZero(Z);
    calculateDerived();
}

void csCIECAM02::setRelativeLuminanceBackground(double Yb)
{
    Yb_ = positiveOrZero(Yb);
    calculateDerived();
}

void csCIECAM02::setRelativeLuminanceSurround(LuminanceSurround surround)
{
    switch (surround) {
    case Dark: surround_ = 0.0; c_ = 0.525; Nc_ = 0.8; F_ = 0.8; break;
    case Dim: surround_ = 1.0; c_ = 0.59; Nc_ = 0.9; F_ = 0.9; break;
    default: surround_ = 2.0; c_ = 0.69; Nc_ = 1.0; F_ = 1.0; break;
    }
    calculateDerived();
}

// Interpolates between the three named surrounds, which sit at 0, 1 and 2. For s = 0.5, c_ is
// 0.5575 and Nc_ is 0.85.
void csCIECAM02::setRelativeLuminanceSurround(double s)
{
    surround_ = std::min(2.0, std::max(0.0, s));
    if (s < 1.0) {
        c_ = 0.59 * s + 0.525 * (1.0 - s);
        Nc_ = 0.9 * s + 0.8 * (1.0 - s);
    } else {
        c_ = 0.59 * (2.0 - s) + 0.69 * (s - 1.0);
        Nc_ = 0.9 * (2.0 - s) + 1.0 * (s - 1.0);
    }
    // F and Nc have equal values at all three named surrounds, so one interpolation serves both.
    F_ = Nc_;
    calculateDerived();
}

// Replaces the computed degree of adaptation, 0 for none and 1 for full, until another setter
// runs.
void csCIECAM02::setDiscountingIlluminant(double d)
{
    D_ = std::min(1.0, std::max(0.0, d));
    // Aw depends on D through the white's adapted responses: without recomputing it the white
    // would no longer have J = 100.
    derive(true);
}

void csCIECAM02::calculateDerived()
{
    derive(false);
}

// The order matters: XYZ2RGBaprime reads D_, FL_ and the white's responses, and Aw_ also needs
// Nbb_.
void csCIECAM02::derive(bool keepD)
{
    // With F_ = 1 and LA_ = 50 the exponent is -1 and D_ comes to about 0.898.
    if (!keepD)
        D_ = F_ * (1.0 - (1.0 / 3.6) * std::exp((-LA_ - 42.0) / 92.0));
    const double k = 1.0 / (5.0 * LA_ + 1.0);
    const double k4 = k * k * k * k;
    FL_ = 0.2 * k4 * (5.0 * LA_) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * LA_);
    // A background of 20 against a white of 100 gives n_ = 0.2, Nbb_ of about 1.0 and z_ of about
    // 1.927.
    n_ = Yb_ / Yw_;
    Nbb_ = Ncb_ = 0.725 * std::pow(1.0 / n_, 0.2);
    z_ = 1.48 + std::sqrt(n_);
    const double w[3] = {Xw_, Yw_, Zw_};
    double rgb[3];
    apply(kMCAT02, w, rgb);
    Rw_ = float(rgb[0]);
    Gw_ = float(rgb[1]);
    Bw_ = float(rgb[2]);
    float Ra, Ga, Ba;
    // The white takes the same path as any colour, so in xyz2jch its A / Aw_ is 1 and J is 100.
    XYZ2RGBaprime(float(Xw_), float(Yw_), float(Zw_), Ra, Ga, Ba);
    Aw_ = (2.0 * Ra + Ga + Ba / 20.0 - 0.305) * Nbb_;
}

void csCIECAM02::XYZ2RGBaprime(float X, float Y, float Z, float& Ra, float& Ga, float& Ba) const
{
    const double xyz[3] = {X, Y, Z};
    double rgb[3];
    apply(kMCAT02, xyz, rgb);
    // The constant 100 stands for Yw: the context's white always has Y = 100.
    const double rgbc[3] = {(100.0 * D_ / Rw_ + 1.0 - D_) * rgb[0],
                            (100.0 * D_ / Gw_ + 1.0 - D_) * rgb[1],
                            (100.0 * D_ / Bw_ + 1.0 - D_) * rgb[2]};
    double p[3];
    apply(matrices().hpeCat02Inv.m, rgbc, p);
    double a[3];
    for (int i = 0; i < 3; ++i) {
        // Negative cone responses count as 0, since a fractional power of them would be NaN. The
        // result starts at 0.1 and tends towards 400.1; a scaled input of 1 gives about 14.32.
        const double x = p[i] > 0.0 ? std::pow(FL_ * p[i] / 100.0, 0.42) : 0.0;
        a[i] = 400.0 * x / (x + 27.13) + 0.1;
    }
    Ra = float(a[0]);
    Ga = float(a[1]);
    Ba = float(a[2]);
}

void csCIECAM02::RGBaprime2XYZ(float Ra, float Ga, float Ba, float& X, float& Y, float& Z) const
{
    const double in[3] = {Ra, Ga, Ba};
    double p[3];
    for (int i = 0; i < 3; ++i) {
        // Solves the compression for its input: 14.32 gives q = 1 again. The sign is carried
        // separately because pow cannot take a negative base here. Responses must stay below
        // 400.1, where the divisor reaches 0.
        const double x = in[i] - 0.1;
        const double q = 27.13 * x / (400.0 - x);
        const double sign = q < 0.0 ? -1.0 : 1.0;
        p[i] = sign * (100.0 / FL_) * std::pow(std::fabs(q), 1.0 / 0.42);
    }
    double rgbc[3];
    apply(matrices().cat02HpeInv.m, p, rgbc);
    const double rgb[3] = {rgbc[0] / (100.0 * D_ / Rw_ + 1.0 - D_),
                           rgbc[1] / (100.0 * D_ / Gw_ + 1.0 - D_),
                           rgbc[2] / (100.0 * D_ / Bw_ + 1.0 - D_)};
    double xyz[3];
    apply(matrices().cat02Inv.m, rgb, xyz);
    X = float(xyz[0]);
    Y = float(xyz[1]);
    Z = float(xyz[2]);
}

void csCIECAM02::xyz2jch(float X, float Y, float Z, float& J, float& C, float& h) const
{
    float Raf, Gaf, Baf;
    XYZ2RGBaprime(X, Y, Z, Raf, Gaf, Baf);
    const double Ra = Raf, Ga = Gaf, Ba = Baf;
    // Three equal responses make a and b both 0, which is the grey axis.
    const double a = Ra - 12.0 * Ga / 11.0 + Ba / 11.0;
    const double b = (Ra + Ga - 2.0 * Ba) / 9.0;
    const double hr = std::atan2(b, a);
    const double et = (std::cos(hr + 2.0) + 3.8) / 4.0;
    // Black has three responses of 0.1, and 0.2 + 0.1 + 0.005 = 0.305, so subtracting this makes
    // its A, and hence J, practically 0.
    const double A = (2.0 * Ra + Ga + Ba / 20.0 - 0.305) * Nbb_;
    const double Jd = 100.0 * std::pow(A / Aw_, c_ * z_);
    const double t = (50000.0 / 13.0 * Nc_ * Ncb_ * et * std::sqrt(a * a + b * b))
                     / (Ra + Ga + 21.0 / 20.0 * Ba);
    const double Cd = std::pow(t, 0.9) * std::sqrt(Jd / 100.0) * std::pow(1.64 - std::pow(0.29, n_), 0.73);
    double hd = hr * 180.0 / kPi;
    if (hd < 0.0)
        hd += 360.0;
    J = float(Jd);
    C = float(Cd);
    h = float(hd);
}

void csCIECAM02::jch2xyz(float Jf, float Cf, float hf, float& X, float& Y, float& Z) const
{
    const double J = Jf, C = Cf, h = hf;
    // The guard avoids dividing by the root of a zero J; such a colour is treated as black without
    // chroma.
    const double t = J > 0.0
                         ? std::pow(C / (std::sqrt(J / 100.0) * std::pow(1.64 - std::pow(0.29, n_), 0.73)),
                                    1.0 / 0.9)
                         : 0.0;
    const double hr = h * kPi / 180.0;
    const double et = (std::cos(hr + 2.0) + 3.8) / 4.0;
    const double A = J > 0.0 ? Aw_ * std::pow(J / 100.0, 1.0 / (c_ * z_)) : 0.0;
    const double p2 = A / Nbb_ + 0.305;
    const double p3 = 21.0 / 20.0;
    double a = 0.0, b = 0.0;
    // Zero chroma leaves a and b at 0. A negative one does too, because its power is NaN and fails
    // this test.
    if (t > 0.0) {
        const double p1 = 50000.0 / 13.0 * Nc_ * Ncb_ * et / t;
        const double s = std::sin(hr), c = std::cos(hr);
        // Dividing by the larger of sine and cosine keeps the divisor at 0.7 or more; at h = 0 the
        // sine would be 0.
        if (std::fabs(s) >= std::fabs(c)) {
            b = p2 * (2.0 + p3) * (460.0 / 1403.0)
                / (p1 / s + (2.0 + p3) * (220.0 / 1403.0) * (c / s) - 27.0 / 1403.0
                   + p3 * (6300.0 / 1403.0));
            a = b * c / s;
        } else {
            a = p2 * (2.0 + p3) * (460.0 / 1403.0)
                / (p1 / c + (2.0 + p3) * (220.0 / 1403.0)
                   + (p3 * (6300.0 / 1403.0) - 27.0 / 1403.0) * (s / c));
            b = a * s / c;
        }
    }
    // Inverts the equations for p2, a and b. For a grey each response is p2 / 3.05, so black's
    // 0.305 returns to 0.1.
    const double Ra = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double Ga = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double Ba = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    RGBaprime2XYZ(float(Ra), float(Ga), float(Ba), X, Y, Z);
}
