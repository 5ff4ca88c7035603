// Conversions, transfer functions, HSV, chromatic adaptation and 3 x 3 matrix helpers of the
// colorimetry class library.

#include "qmrk_ColorimetryIF.h"

#include <algorithm>
#include <cmath>

using C = qmrk_ColorimetryIF;

namespace {

// CIELAB constants: (6/29)^3, 1/(3 (6/29)^2) and 4/29, in full double precision.
constexpr double kLabEpsilon = 0.008856451679035631;
constexpr double kLabSlope = 7.787037037037037;
constexpr double kLabOffset = 4.0 / 29.0;

// The straight line replaces the cube root near black, where the root's slope grows without bound.
// Both branches give 6/29 at t = (6/29)^3, so the curve has no step there, and t = 0 gives 4/29,
// which makes L exactly 0 in theory.
double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : kLabSlope * t + kLabOffset;
}

double labFInverse(double f)
{
    // Testing the cube is the same as testing f against 6/29, because cubing keeps the order. For
    // f = 0.5 the result is 0.125; for f = 4/29 the line gives 0.
    const double f3 = f * f * f;
    return f3 > kLabEpsilon ? f3 : (f - kLabOffset) / kLabSlope;
}

void labFromXYZ(double X, double Y, double Z, double Xw, double Yw, double Zw, C::LabColor& lab)
{
    // Only ratios to the white enter, so colour and white may be on 0..1 or 0..100 as long as both
    // use the same scale. No white component may be 0. A colour equal to the white gives L = 100,
    // a = b = 0.
    const double fx = labF(X / Xw), fy = labF(Y / Yw), fz = labF(Z / Zw);
    lab.L = 116.0 * fy - 16.0;
    lab.a = 500.0 * (fx - fy);
    lab.b = 200.0 * (fy - fz);
}

void xyzFromLab(const C::LabColor& lab, double Xw, double Yw, double Zw, double& X, double& Y, double& Z)
{
    // L alone fixes fy; a and b are then offsets from it, undoing labFromXYZ(). L = 100 with a = b
    // = 0 gives three ones, hence the white itself.
    const double fy = (lab.L + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    X = labFInverse(fx) * Xw;
    Y = labFInverse(fy) * Yw;
    Z = labFInverse(fz) * Zw;
}

} // namespace

// --- value types ---

C::XYZColor C::xyYColor::toXYZ() const
{
    // Without a y there is nothing to divide by; the colour is returned as black.
    if (y == 0.0)
        return {};
    // For x = 0.3127, y = 0.329, Y = 100 this gives X of about 95.05 and Z of about 108.91.
    return {x / y * Y, Y, (1.0 - x - y) / y * Y};
}

C::xyzColor C::xyYColor::toxyz() const
{
    const XYZColor c = toXYZ();
    return {c.X / 100.0, c.Y / 100.0, c.Z / 100.0};
}

C::LabColor C::xyYColor::toLab(const xyYColor& white) const
{
    return toxyz().toLab(white.toxyz());
}

C::xyzColor C::XYZColor::toxyz() const
{
    return {X / 100.0, Y / 100.0, Z / 100.0};
}

C::xyYColor C::XYZColor::toxyY(const xyYColor& fallback) const
{
    const double sum = X + Y + Z;
    // Black has no chromaticity of its own, so it borrows x and y from the fallback; the
    // fallback's Y is ignored.
    if (sum == 0.0)
        return {fallback.x, fallback.y, 0.0};
    return {X / sum, Y / sum, Y};
}

C::LabColor C::XYZColor::toLab(const XYZColor& white) const
{
    LabColor lab;
    labFromXYZ(X, Y, Z, white.X, white.Y, white.Z, lab);
    return lab;
}

C::XYZColor C::xyzColor::toXYZ() const
{
    return {X * 100.0, Y * 100.0, Z * 100.0};
}

C::xyYColor C::xyzColor::toxyY(const xyYColor& fallback) const
{
    // Going through XYZ puts Y on 0..100, as xyYColor expects: 0.5 becomes 50.
    return toXYZ().toxyY(fallback);
}

C::LabColor C::xyzColor::toLab(const xyzColor& white) const
{
    LabColor lab;
    xyz2lab(*this, lab, white);
    return lab;
}

C::xyzColor C::LabColor::toxyz(const xyzColor& white) const
{
    xyzColor c;
    lab2xyz(*this, c, white);
    return c;
}

C::XYZColor C::LabColor::toXYZ(const XYZColor& white) const
{
    XYZColor c;
    xyzFromLab(*this, white.X, white.Y, white.Z, c.X, c.Y, c.Z);
    return c;
}

void C::xyz2lab(const xyzColor& xyz, LabColor& lab, const xyzColor& white)
{
    labFromXYZ(xyz.X, xyz.Y, xyz.Z, white.X, white.Y, white.Z, lab);
}

void C::xyz2lab(const xyzColor* xyz, LabColor* lab, int count, const xyzColor& white)
{
    for (int i = 0; i < count; ++i)
        xyz2lab(xyz[i], lab[i], white);
}

void C::lab2xyz(const LabColor& lab, xyzColor& xyz, const xyzColor& white)
{
    xyzFromLab(lab, white.X, white.Y, white.Z, xyz.X, xyz.Y, xyz.Z);
}

void C::lab2xyz(const LabColor* lab, xyzColor* xyz, int count, const xyzColor& white)
{
    for (int i = 0; i < count; ++i)
        lab2xyz(lab[i], xyz[i], white);
}

// --- transfer functions (IEC 61966-2-1, ITU-R BT.709) ---

double C::sRGB_Gamma_forward(double x)
{
    // Linear to encoded: 0.5 gives about 0.735. Negative input stays on the straight part, so
    // pow() never sees a negative base.
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double C::sRGB_Gamma_inverse(double x)
{
    // The switch point is 12.92 x 0.0031308, the encoded value of the forward threshold, so both
    // directions change branch at the same place.
    return x <= 0.040449936 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double C::Rec709_Gamma_forward(double x)
{
    // Here 0.5 gives about 0.7055; the straight part ends at 4.5 x 0.018 = 0.081, the threshold of
    // the inverse.
    return x <= 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
}

double C::Rec709_Gamma_inverse(double x)
{
    return x <= 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1.0 / 0.45);
}

// --- HSV ---

void C::rgbColor::setFromHsv(double h, double s, double v)
{
    if (s <= 0.0) {
        r = g = b = v;
        return;
    }
    // Hue wraps in whole turns, one per pass, so h must be finite and of modest size. The order
    // matters: a tiny negative h can round to exactly 6.0 here, and the second loop brings it back
    // to 0.
    while (h < 0.0)
        h += 6.0;
    while (h >= 6.0)
        h -= 6.0;
    // i picks the sextant and f the position in it; p is the lowest component, q falls and t rises
    // with f. For h = 1.25, s = v = 1: p = 0, q = 0.75, giving r = 0.75, g = 1, b = 0.
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

void C::rgbColor::setToHsv(double* h, double* s, double* v) const
{
    const double mx = std::max({r, g, b});
    const double delta = mx - std::min({r, g, b});
    double hue = 0.0, sat = 0.0;
    // Greys keep hue and saturation 0, which avoids dividing by a zero delta. Components are
    // expected to be 0 or more, so that mx is positive whenever delta is.
    if (delta > 0.0) {
        if (r == mx) {
            // Reds leaning to blue come out negative and move to the end of the circle: (1, 0,
            // 0.5) gives -0.5, then 5.5.
            hue = (g - b) / delta;
            if (hue < 0.0)
                hue += 6.0;
        } else if (g == mx) {
            hue = (b - r) / delta + 2.0;
        } else {
            hue = (r - g) / delta + 4.0;
        }
        sat = delta / mx;
    }
    if (h)
        *h = hue;
    if (s)
        *s = sat;
    if (v)
        *v = mx;
}

// --- chroma and hue ---

void C::ab2ch(float a, float b, float* chroma, float* hue)
{
    const float c = std::sqrt(a * a + b * b);
    float deg;
    // The vertical axis is handled apart because b / a would divide by zero; a neutral colour gets
    // hue 0.
    if (a == 0.0f) {
        deg = b > 0.0f ? 90.0f : (b < 0.0f ? 270.0f : 0.0f);
    } else {
        // The arctangent of the absolute ratio gives an angle in the first quadrant, and the signs
        // of a and b place it. For a = -1, b = 1 the 45 degrees become 135, stored as 37.5.
        const float t = std::atan(std::fabs(b / a)) * 57.29582596f;
        if (a > 0.0f)
            deg = b >= 0.0f ? t : 360.0f - t;
        else
            deg = b >= 0.0f ? 180.0f - t : 180.0f + t;
    }
    if (chroma)
        *chroma = c;
    if (hue)
        *hue = deg * 0.27777777f;
}

// --- chromatic adaptation ---

void C::getBradfordMapWhite(const double srcWhite[3], const double dstWhite[3], double out[3][3])
{
    static constexpr double kBradford[3][3] = {
        {0.8951, 0.2664, -0.1614},
        {-0.7502, 1.7135, 0.0367},
        {0.0389, -0.0685, 1.0296},
    };
    double src[3], dst[3];
    // Both whites go from XYZ to cone responses, where adaptation is a separate gain per cone.
    // They must share one scale, or the difference in scale ends up in the gains.
    mult(kBradford, srcWhite, src);
    mult(kBradford, dstWhite, dst);
    double ratio[3];
    for (int i = 0; i < 3; ++i) {
        const double s = std::max(src[i], 0.0);
        const double d = std::max(dst[i], 0.0);
        // A cone that sees nothing of the source white cannot be scaled by a ratio; the largest
        // allowed gain keeps the map finite.
        const double r = s == 0.0 ? 10.0 : d / s;
        // Even a vanishing destination response keeps a gain of 0.1, so the map does not collapse
        // a cone to zero.
        ratio[i] = std::clamp(r, 0.1, 10.0);
    }
    double inv[3][3], diag[3][3], tmp[3][3];
    // The result needs no check, since the determinant of this constant matrix is not 0.
    invert(kBradford, inv);
    setDiag(ratio, diag);
    // The map acts on column vectors, so it reads from right to left: to cones, scale, back to
    // XYZ. Equal whites with positive responses give the identity up to rounding.
    mult(diag, kBradford, tmp);
    mult(inv, tmp, out);
}

// --- matrices ---

void C::mult(const double m[3][3], const double v[3], double out[3])
{
    // The temporary lets out be the same array as v; writing directly would alter components later
    // rows still read.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = r[i];
}

void C::mult(const double a[3][3], const double b[3][3], double out[3][3])
{
    // Collected apart for the same reason: out may be a or b, as in chained products.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    copy(r, out);
}

void C::mult(double s, const double m[3][3], double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = s * m[i][j];
}

void C::mult(double s, const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = s * v[i];
}

double C::det(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
         - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
         + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool C::invert(const double m[3][3], double out[3][3])
{
    // Only an exact 0 is refused, leaving out untouched; a nearly singular matrix passes and gives
    // very large entries.
    const double d = det(m);
    if (d == 0.0)
        return false;
    double r[3][3];
    // Transposed cofactors over the determinant. For the diagonal 2, 4, 5 the determinant is 40
    // and this entry is 20 / 40 = 0.5. The temporary allows inverting in place.
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    copy(r, out);
    return true;
}

void C::addWeighted(double a, const double m1[3][3], double b, const double m2[3][3], double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a * m1[i][j] + b * m2[i][j];
}

void C::copy(const double m[3][3], double out[3][3])
{
    if (m == out)
        return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[i][j];
}

bool C::isNull(const double m[3][3])
{
    // The comparison is exact: a rounding residue or a NaN makes the matrix count as not null.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != 0.0)
                return false;
    return true;
}

void C::setDiag(double d, double out[3][3])
{
    const double v[3] = {d, d, d};
    setDiag(v, out);
}

void C::setDiag(const double v[3], double out[3][3])
{
    // The matrix is wiped before v is read, so v must not point into out.
    setNull(out);
    for (int i = 0; i < 3; ++i)
        out[i][i] = v[i];
}

void C::setNull(double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = 0.0;
}

void C::setUnity(double out[3][3])
{
    setDiag(1.0, out);
}

double C::maxV(const double v[3])
{
    // The largest signed value, not the largest magnitude: -5, 1, 2 gives 2.
    return std::max({v[0], v[1], v[2]});
}

double C::minV(const double v[3])
{
    return std::min({v[0], v[1], v[2]});
}

double C::normV(const double v[3])
{
    // Euclidean length through the scalar product with itself: 3, 4, 0 gives 5.
    return std::sqrt(smult(v, v));
}

double C::smult(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
