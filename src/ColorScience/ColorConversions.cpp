/*
 * Converts colours between XYZ and Lab, xyY, u'v', Luv, LMS and Hunter Lab, turns a and b into
 * chroma and hue, and interpolates in small tables. The Lab conversions share one path: XYZ is
 * divided by the white, each ratio passes through f, labFromF combines the three results, and some
 * variants then clamp. The variants differ in white, in f and in clamping, so a change to a shared
 * helper reaches several public functions at once. Lab2XYZ runs the path backwards through
 * xyzFromLab. Results go out through pointers or references, or as return values, and no state is
 * kept between calls.
 */
#include "ColorConversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The exponent is the single-precision 1/3, as the stored Lab values of the system were made.
constexpr double kCubeRootExponent = double(1.0f / 3.0f);
// The two pieces of f meet here: at 0.008856 the root and the line both give about 0.20689.
// kSixOver29 is the same point seen from the inverse, so the two limits belong together.
constexpr double kEpsilon = kLabFEpsilon;
constexpr double kKappaSlope = kLabFSlope;
constexpr double kSixteenOver116 = kLabFOffset;
constexpr double kSixOver29 = 0.20689656;
constexpr double kInvKappaSlope = 0.12841855;  // 3 * (6/29)^2

// Rounded single-precision factors. HueAngle and ch2ab depend on them to the last digit, so more
// exact values would shift their results slightly.
constexpr float kRadToDeg = 57.29583f;
constexpr float kDegToRad = 0.01745328f;
constexpr float kDegTo100 = 0.27777777f;

// CubeRoot's body, inlined where three independent roots are taken so that they overlap.
inline double cubeRoot(double t)
{
    // The bit estimate needs a clear sign bit and an ordinary exponent. Writing the test as a
    // negated range also sends NaN to std::cbrt, since a comparison with NaN is false.
    if (!(t >= std::numeric_limits<double>::min() && t <= std::numeric_limits<double>::max()))
        return std::cbrt(t);
    // A third of the exponent (and of the mantissa bits, a rough root of the mantissa) gives
    // the root within a few per cent; each Halley step cubes the relative error.
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    // Dividing the bits by 3 divides the exponent's bias as well; the constant puts about two
    // thirds of the bias back. For t = 1 the estimate is about 0.983, and the first Halley step
    // brings it to about 0.999997.
    bits = bits / 3 + 0x2a9f7893782da1ceull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    double y3 = y * y * y;
    y *= (y3 + 2.0 * t) / (2.0 * y3 + t);
    y3 = y * y * y;
    return y * ((y3 + 2.0 * t) / (2.0 * y3 + t));
}

// f(t) with the true cube root.
inline float labFCubeRoot(double t)
{
    if (t > kEpsilon)
        return float(cubeRoot(t));
    return float(kKappaSlope * t + kSixteenOver116);
}

// Takes values of f, not ratios. The white itself has fx = fy = fz = 1 and so gives L 100, a 0 and
// b 0.
void labFromF(double fx, double fy, double fz, float& L, float& a, float& b)
{
    L = float(116.0 * fy - 16.0);
    a = float(500.0 * (fx - fy));
    b = float(200.0 * (fy - fz));
}

// The template argument picks f at compile time, so the pow form and the cube-root form share this
// code. The white's components are divisors and must not be 0.
template <float (*f)(double) = LabF>
void labFromXYZ(double X, double Y, double Z, double Xn, double Yn, double Zn, float& L, float& a,
                float& b)
{
    labFromF(f(X / Xn), f(Y / Yn), f(Z / Zn), L, a, b);
}

// Solves the equations of labFromF for fx, fy and fz. L 50 with a = b = 0 gives fy = 66 / 116 =
// 0.569, whose cube 0.184 times a white Y of 100 is Y 18.4.
void xyzFromLab(double L, double a, double b, double Xn, double Yn, double Zn, float& X, float& Y,
                float& Z)
{
    const double fy = (L + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    X = float(Xn * LabFInverse(fx));
    Y = float(Yn * LabFInverse(fy));
    Z = float(Zn * LabFInverse(fz));
}

void clampLab(LABCol* out)
{
    out->L = ClampValue(out->L, 0.0f, 100.0f);
    out->a = ClampValue(out->a, kLabAbMin, kLabAbMax);
    out->b = ClampValue(out->b, kLabAbMin, kLabAbMax);
}

void clampXYZ(XYZCol* out)
{
    out->X = ClampValue(out->X, 0.0f, kXYZClampMax);
    out->Y = ClampValue(out->Y, 0.0f, kXYZClampMax);
    out->Z = ClampValue(out->Z, 0.0f, kXYZClampMax);
}

}  // namespace

float ClampValue(float v, float low, float high)
{
    // NaN needs its own test: both comparisons below are false for it, and it would be returned
    // unchanged.
    if (std::isnan(v))
        return high;
    if (v <= low)
        return low;
    if (v >= high)
        return high;
    return v;
}

// Zero and negative ratios take the linear branch, so pow never gets a negative base.
float LabF(double t)
{
    // Strict: t equal to the threshold takes the linear branch.
    if (t > kEpsilon)
        return float(std::pow(t, kCubeRootExponent));
    return float(kKappaSlope * t + kSixteenOver116);
}

double CubeRoot(double t)
{
    return cubeRoot(t);
}

float LabFInverse(double u)
{
    // u equal to 6/29 takes the cube.
    if (u >= kSixOver29)
        return float(u * u * u);
    // Below 16/116 the line turns negative. Lab2XYZ with records raises such a component to 0 in
    // clampXYZ; the overload with plain floats passes it on.
    return float((u - kSixteenOver116) * kInvKappaSlope);
}

void XYZ2Lab(const XYZCol* in, LABCol* out)
{
    XYZ2Lab(in, out, &kD50White);
}

void XYZ2Lab(const XYZCol* in, LABCol* out, const XYZCol* white)
{
    labFromXYZ(in->X, in->Y, in->Z, white->X, white->Y, white->Z, out->L, out->a, out->b);
    clampLab(out);
}

double LightnessOfY(double Y)
{
    // At 216/24389 both branches give exactly 8 in theory, which is the limit YOfLightness tests.
    // A Y of 0.18 gives about 49.5.
    return Y > 216.0 / 24389.0 ? 116.0 * std::cbrt(Y) - 16.0 : 24389.0 / 27.0 * Y;
}

double YOfLightness(double L)
{
    return L > 8.0 ? std::pow((L + 16.0) / 116.0, 3.0) : L * 27.0 / 24389.0;
}

void XYZ2LabNoLimit(const XYZCol* in, LABCol* out)
{
    labFromXYZ(in->X, in->Y, in->Z, kD50_X, kD50_Y, kD50_Z, out->L, out->a, out->b);
}

void XYZ2LabNoLimitFit(const XYZCol* in, LABCol* out)
{
    labFromXYZ<labFCubeRoot>(in->X, in->Y, in->Z, kD50_X, kD50_Y, kD50_Z, out->L, out->a, out->b);
}

void XYZ2LabFit(const XYZCol* in, LABCol* out)
{
    XYZ2LabNoLimitFit(in, out);
    clampLab(out);
}

float LabFFit(double t)
{
    return labFCubeRoot(t);
}

// Does not clamp. It ends in the same labFromF as XYZ2LabNoLimitFit, so cached f values give the
// same Lab if their ratios were divided in double.
LABCol LabFromF(float fx, float fy, float fz)
{
    LABCol lab;
    labFromF(fx, fy, fz, lab.L, lab.a, lab.b);
    return lab;
}

void XYZ2LabNoLimit(const XYZCol* in, LABCol* out, const XYZCol* white)
{
    labFromXYZ(in->X, in->Y, in->Z, white->X, white->Y, white->Z, out->L, out->a, out->b);
    out->L = ClampValue(out->L, 0.0f, 100.0f);
}

// Unlike the record forms of the same name, this one does not clamp.
void XYZ2Lab(float X, float Y, float Z, float* L, float* a, float* b)
{
    labFromXYZ(X, Y, Z, kD50_X, kD50_Y, kD50_Z, *L, *a, *b);
}

void Lab2XYZ(const LABCol* in, XYZCol* out)
{
    Lab2XYZ(in, out, &kD50White);
}

void Lab2XYZ(const LABCol* in, XYZCol* out, const XYZCol* white)
{
    xyzFromLab(in->L, in->a, in->b, white->X, white->Y, white->Z, out->X, out->Y, out->Z);
    clampXYZ(out);
}

// Does not clamp either, so colours far outside the usual range can give negative X or Z.
void Lab2XYZ(float L, float a, float b, float* X, float* Y, float* Z)
{
    xyzFromLab(L, a, b, kD50_X, kD50_Y, kD50_Z, *X, *Y, *Z);
}

void XYZ2xyY(float X, float Y, float Z, float* x, float* y, float* Yout)
{
    *Yout = Y;
    const float sum = X + Y + Z;
    if (sum == 0.0f) {
        // The chromaticity used for black is about x 0.3457, y 0.3585.
        const float whiteSum = kD50_X + kD50_Y + kD50_Z;
        *x = kD50_X / whiteSum;
        *y = kD50_Y / whiteSum;
        return;
    }
    *y = Y / sum;
    // y * X / Y is X / sum except for Y = 0, where it would be 0/0.
    *x = (Y != 0.0f) ? *y * X / Y : X / sum;
}

void xyY2XYZ(float x, float y, float Y, float* X, float* Yout, float* Z)
{
    *X = x / y * Y;
    *Z = Y / y - *X - Y;
    *Yout = Y;
}

void XYZ2u1v1(float X, float Y, float Z, float* u1, float* v1)
{
    const float x = X < 0.0f ? 0.0f : X;
    const float yv = Y < 0.0f ? 0.0f : Y;
    const float z3 = Z < 0.0f ? 0.0f : 3.0f * Z;
    const float d = x + 15.0f * yv + z3;
    // Negative inputs already count as 0, so the sum is 0 only for black, which would otherwise
    // give 0/0.
    if (d == 0.0f) {
        *u1 = 0.0f;
        *v1 = 0.0f;
        return;
    }
    *u1 = 4.0f * x / d;
    *v1 = 9.0f * yv / d;
}

void XYZ2LuvCh(float X, float Y, float Z, float* L, float* u, float* v, float* C, float* h)
{
    if (X < 0.0f)
        X = 0.0f;
    if (Y < 0.0f)
        Y = 0.0f;
    if (Z < 0.0f)
        Z = 0.0f;
    *L = float(116.0 * LabF(Y / 100.0) - 16.0);
    // Black leaves u1 and v1 at 0. That hardly matters, because L is then about 0 and scales both
    // u and v.
    const float d = X + 15.0f * Y + 3.0f * Z;
    float u1 = 0.0f;
    float v1 = 0.0f;
    if (d != 0.0f) {
        u1 = 4.0f * X / d;
        v1 = 9.0f * Y / d;
    }
    *u = 13.0f * *L * (u1 - kD50_un);
    *v = 13.0f * *L * (v1 - kD50_vn);
    *C = std::sqrt(*u * *u + *v * *v);
    float hue = 0.0f;
    if (*u != 0.0f)
        hue = float(std::atan(std::fabs(double(*v) / *u)) * 180.0 / 3.14159);
    if (*u < 0.0f)
        hue = 180.0f - hue;
    if (*v < 0.0f)
        hue = -hue;
    if (hue < 0.0f)
        hue += 360.0f;
    else if (hue >= 360.0f)
        hue -= 360.0f;
    *h = hue;
}

void Luv2XYZ(float L, float u, float v, float* X, float* Y, float* Z)
{
    const double f = (double(L) + 16.0) / 116.0;
    *Y = float(f * f * f * 100.0);  // no linear branch
    // L = 0 has to leave here, because u1 and v1 divide by 13 L.
    if (L == 0.0f) {
        *X = 0.0f;
        *Z = 0.0f;
        return;
    }
    const double u1 = u / (13.0 * L) + kD50_un;
    const double v1 = v / (13.0 * L) + kD50_vn;
    // Turns u', v' into x, y. X / x is then the sum X + Y + Z, from which Z follows by
    // subtraction.
    const double den = 6.0 * u1 - 16.0 * v1 + 12.0;
    const double x = 9.0 * u1 / den;
    const double y = 4.0 * v1 / den;
    *X = float(*Y * x / y);
    *Z = float(*X / x - *X - *Y);
}

// A chromaticity carries no luminance, so Y is fixed at 100 and X and Z are scaled to it.
void u1v12XYZ(float u1, float v1, float* X, float* Y, float* Z)
{
    const double den = 6.0 * u1 - 16.0 * v1 + 12.0;
    const double x = 9.0 * u1 / den;
    const double y = 4.0 * v1 / den;
    *Y = 100.0f;
    *X = float(100.0 * x / y);
    *Z = float(*X / x - *X - 100.0);
}

void XYZ2LMS(float X, float Y, float Z, float* L, float* M, float* S, bool normalise)
{
    const double x = X / 100.0, y = Y / 100.0, z = Z / 100.0;
    double l = 0.4 * x + 0.708 * y - 0.081 * z;
    double m = -0.226 * x + 1.165 * y + 0.046 * z;
    double s = 0.918 * z;
    if (normalise) {
        // Reciprocal row sums: a flat 100/100/100 stays 100/100/100.
        l *= 0.9737097684635386;
        m *= 1.0152284730856576;
        s *= 1.0893246391062057;
    }
    *L = float(l * 100.0);
    *M = float(m * 100.0);
    *S = float(s * 100.0);
}

void LMS2XYZ(float L, float M, float S, float* X, float* Y, float* Z, bool normalise)
{
    const double l = L / 100.0, m = M / 100.0, s = S / 100.0;
    double x = 1.861 * l - 1.131 * m + 0.221 * s;
    double y = 0.361 * l + 0.639 * m - 0.00016 * s;
    double z = 1.089 * s;
    // Scales by reciprocal row sums, as XYZ2LMS does. The first row sums to 1.861 - 1.131 + 0.221
    // = 0.951 and 1 / 0.951 = 1.0515, so LMS 100/100/100 gives XYZ 100/100/100.
    if (normalise) {
        x *= 1.0515248041523444;
        y *= 1.0001600044639098;
        z *= 0.9182736568046612;
    }
    *X = float(x * 100.0);
    *Y = float(y * 100.0);
    *Z = float(z * 100.0);
}

void XYZ2HunterLab(const XYZCol* in, LABCol* out, const XYZCol* white)
{
    // Y must be above 0, since a and b divide by q. A Y of 25 under a white of 100 gives q 0.25
    // and L 50; a grey with X / Xn = q gives a = 0.
    const double q = double(in->Y) / white->Y;
    out->L = float(100.0 * std::sqrt(q));
    out->a = float(175.0 * std::sqrt(0.0102 * white->X / q) * (in->X / white->X - q));
    out->b = float(70.0 * std::sqrt(0.00847 * white->Z / q) * (q - in->Z / white->Z));
}

void HunterLab2XYZ(const LABCol* in, XYZCol* out, const XYZCol* white)
{
    // L gives q back, and Ka and Kb are then the same factors XYZ2HunterLab used, so X / Xn is q +
    // a / Ka. L must not be 0.
    const double q = (in->L / 100.0) * (in->L / 100.0);
    const double Ka = 175.0 * std::sqrt(0.0102 * white->X / q);
    const double Kb = 70.0 * std::sqrt(0.00847 * white->Z / q);
    out->X = float((q * Ka + in->a) / Ka * white->X);
    out->Y = float(q * white->Y);
    out->Z = float((q * Kb - in->b) / Kb * white->Z);
}

float HueAngle(float a, float b)
{
    if (a == 0.0f) {
        if (b > 0.0f)
            return 90.0f;
        if (b < 0.0f)
            return 270.0f;
        return 0.0f;
    }
    // The angle is found in the first quadrant and then mirrored by the signs. For a = b = -1 it
    // goes from 45 to 135, to -135 and finally to 225 degrees.
    float theta = float(std::atan(std::fabs(double(b) / a))) * kRadToDeg;
    if (a < 0.0f)
        theta = 180.0f - theta;
    if (b < 0.0f)
        theta = -theta;
    if (theta < 0.0f)
        theta += 360.0f;
    else if (theta >= 360.0f)
        theta -= 360.0f;
    return theta;
}

void ab2ch_360(float a, float b, float* C, float* h)
{
    *C = float(std::sqrt(double(a) * a + double(b) * b));
    *h = HueAngle(a, b);
}

void ab2ch(float a, float b, float* C, float* h)
{
    *C = float(std::sqrt(double(a) * a + double(b) * b));
    *h = HueAngle(a, b) * kDegTo100;
}

float ch2ab(float C, float h, float* a, float* b)
{
    const float rad = h * kDegToRad;
    *a = C * std::cos(rad);
    *b = C * std::sin(rad);
    return *b;
}

float Interpolate_1D_Float(float x, const FLOAT_LUT* table)
{
    int n = table->count;
    if (n <= 0)
        return x;  // an empty table maps nothing: pass the value through
    // Keeps the search inside the array when count is larger than its capacity.
    if (n > FLOAT_LUT::cMaxPoints)
        n = FLOAT_LUT::cMaxPoints;
    int i = 0;
    while (i < n && table->points[i].x < x)
        ++i;
    if (i == n)
        return table->points[n - 1].y;
    if (i == 0)
        return table->points[0].y;
    // The search leaves points[i - 1].x < x <= points[i].x, so x1 - x0 is above 0 even if the
    // table repeats an x. Between (0, 0) and (10, 100), x = 2.5 gives 25.
    const float x0 = table->points[i - 1].x, y0 = table->points[i - 1].y;
    const float x1 = table->points[i].x, y1 = table->points[i].y;
    if (y1 == y0)
        return y1;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

float Interpolate_1D_LUT(float x, const short* table, short n)
{
    if (n <= 0 || table == nullptr)
        return 0.0f;
    if (!(x > 0.0f))  // negative or NaN: the first entry
        return table[0];
    const float top = float(n - 1);
    // Must come before the cast: it keeps i at n - 2 or below and stops huge values from
    // overflowing int. With one entry, top is 0 and that entry is returned.
    if (x >= top)
        return table[n - 1];
    const int i = int(x);
    const float f = x - float(i);
    const int lo = i;
    const int hi = i + 1 < n ? i + 1 : n - 1;
    // In the table 10, 20, 40 the position 1.25 gives 0.25 * 40 + 0.75 * 20 = 25.
    return f * table[hi] + (1.0f - f) * table[lo];
}
