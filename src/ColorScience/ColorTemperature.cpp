/*
 * Converts between chromaticity, colour temperature and tint, and prepares viewing-condition
 * factors. xy2K and K2xy interpolate in the white point table, while the two Robertson functions
 * work on isotemperature lines and express the distance from the Planckian curve as tint. The
 * combined conversions chain these steps from whichever values are given and fill the rest through
 * references, with Y set to 100. CC_Test and CC_SetWhite write the global fCC without a lock.
 */
#include "ColorTemperature.h"

#include <cmath>

#include "data/robertson_isotemperature.inc"
#include "data/white_point_locus.inc"

// Holds zeros until CC_Test or CC_SetWhite fills it, so one of them has to run before the factors
// are read.
ViewingConditions fCC = {};

namespace {

// u', v' of an XYZ, with the clamping the combined conversions have always applied.
void XYZ2uv(float X, float Y, float Z, float& u, float& v)
{
    const double x = X < 0 ? 0.0 : X;
    const double y = Y < 0 ? 0.0 : Y;
    const double z3 = Z < 0 ? 0.0 : 3.0 * Z;
    const double d = x + 15.0 * y + z3;
    if (d == 0.0) {
        u = v = 0.0f;
        return;
    }
    u = float(4.0 * x / d);
    v = float(9.0 * y / d);
}

// X and Z of a chromaticity at Y = 100 (0 for a chromaticity without y).
void xy2XZ(float x, float y, float& X, float& Z)
{
    // Without this test a y of 0 would spread infinities into the u, v and tint computed from X
    // and Z.
    if (y == 0.0f) {
        X = Z = 0.0f;
        return;
    }
    X = x / y * 100.0f;
    Z = 100.0f / y - X - 100.0f;
}

float tintOf(float X, float Y, float Z)
{
    const XYZCol c = {X, Y, Z};
    double K = 0, tint = 0;
    PlanckStrahlungsTemperaturRobertson(K, tint, &c);
    return float(tint);
}

// Perpendicular distance of (u, v) from the row's line, positive when the point lies above it in
// v. The Robertson search relies on the sign change between neighbouring lines.
double signedDistance(double u, double v, const RobertsonRow& row)
{
    return ((v - row.v) - row.t * (u - row.u)) / std::sqrt(1.0 + row.t * row.t);
}

// The unit direction of an isotemperature line.
void direction(const RobertsonRow& row, double& du, double& dv)
{
    const double len = std::sqrt(1.0 + row.t * row.t);
    du = 1.0 / len;
    dv = row.t / len;
}

// Mixes rows a (weight w) and b (weight 1 - w): the Planckian point and the normalised direction.
void mixRows(const RobertsonRow& a, const RobertsonRow& b, double w, double& up, double& vp,
             double& du, double& dv)
{
    // w = 1 gives row a and w = 0 gives row b; a w outside 0 to 1 extrapolates. The directions are
    // mixed as unit vectors, so a steep line does not outweigh a flat one, and the mix is brought
    // back to length 1 afterwards.
    up = w * a.u + (1.0 - w) * b.u;
    vp = w * a.v + (1.0 - w) * b.v;
    double dua, dva, dub, dvb;
    direction(a, dua, dva);
    direction(b, dub, dvb);
    du = w * dua + (1.0 - w) * dub;
    dv = w * dva + (1.0 - w) * dvb;
    const double len = std::sqrt(du * du + dv * dv);
    if (len > 0.0) {
        du /= len;
        dv /= len;
    }
}

}  // namespace

// Only x decides the temperature. The search expects x to fall and K to rise along the table. An x
// at or above the first row's gives the first K.
void xy2K(float x, float, float* K)
{
    const WhitePointRow* t = fWhitePoints;
    if (x >= t[0].x) {
        *K = t[0].K;
        return;
    }
    int i = 0;
    while (i < kWhitePointRows - 2 && !(x <= t[i].x && x >= t[i + 1].x))
        ++i;
    // Past the last row's x the last segment is extended.
    *K = t[i].K + (x - t[i].x) / (t[i + 1].x - t[i].x) * (t[i + 1].K - t[i].K);
}

void K2xy(float K, float* x, float* y)
{
    const WhitePointRow* t = fWhitePoints;
    if (K <= t[0].K) {
        *x = t[0].x;
        *y = t[0].y;
        return;
    }
    if (K >= t[kWhitePointRows - 1].K) {
        *x = t[kWhitePointRows - 1].x;
        *y = t[kWhitePointRows - 1].y;
        return;
    }
    // K is below the last row's here, so the loop needs no bound of its own. Unlike xy2K, this
    // function clamps at both ends.
    int i = 1;
    while (t[i].K < K)
        ++i;
    const float f = (K - t[i - 1].K) / (t[i].K - t[i - 1].K);
    *x = t[i - 1].x + f * (t[i].x - t[i - 1].x);
    *y = t[i - 1].y + f * (t[i].y - t[i - 1].y);
}

// A cubic in the slope n. For x 0.3457, y 0.3585, n is about -0.0793 and K about 5001. y must
// differ from 0.1858.
void xy2Kbb(float x, float y, float* K)
{
    const double n = (double(x) - 0.332) / (0.1858 - double(y));
    *K = float(449.0 * n * n * n + 3525.0 * n * n + 6823.3 * n + 5520.33);
}

void xy2KD(double x, double y, double* K)
{
    // n has the opposite sign to the one in xy2Kbb, and the odd terms flip with it, so both
    // functions describe the same curve.
    const double n = (x - 0.332) / (y - 0.1858);
    *K = -449.0 * n * n * n + 3525.0 * n * n - 6823.3 * n + 5520.33;
}

int DK2xy(double K, double* x, double* y)
{
    // Outside 3000 to 25000, and for NaN, it returns 0 and leaves x and y untouched, so callers
    // must check the result. K = 6500 gives about x 0.3128, y 0.3292.
    if (!(K >= 3000.0 && K <= 25000.0))
        return 0;
    const double k1 = 1e3 / K, k2 = 1e6 / (K * K), k3 = 1e9 / (K * K * K);
    const double xd = K <= 7000.0 ? 0.244063 + 0.09911 * k1 + 2.9678 * k2 - 4.6070 * k3
                                   : 0.23704 + 0.24748 * k1 + 1.9018 * k2 - 2.0064 * k3;
    *x = xd;
    *y = -3.0 * xd * xd + 2.87 * xd - 0.275;
    return 1;
}

void PlanckStrahlungsTemperaturRobertson(double& K, double& tint, const XYZCol* in)
{
    const double sum = double(in->X) + in->Y + in->Z;
    const double x = sum > 0 ? in->X / sum : 0.0;
    const double y = sum > 0 ? in->Y / sum : 0.0;
    // This is the older u, v pair, whose v is two thirds of the v' from XYZ2uv; the two must not
    // be mixed. Black ends up at u = v = 0.
    const double den = 6.0 * y - x + 1.5;
    const double u = den != 0.0 ? 2.0 * x / den : 0.0;
    const double v = den != 0.0 ? 3.0 * y / den : 0.0;

    const int last = kRobertsonRows - 1;
    // Starts at row 1 so that row i - 1 exists. The loop stops at the first line the point is not
    // above, with dPrev holding the distance to the line before.
    int i = 1;
    double di = signedDistance(u, v, kTempTable[1]);
    double dPrev = 0.0;
    while (di > 0.0 && i < last) {
        dPrev = di;
        ++i;
        di = signedDistance(u, v, kTempTable[i]);
    }
    // Between lines i - 1 and i; at the table's ends the end line itself.
    const double r = (di <= 0.0 && i > 1) ? -di / (dPrev - di) : 0.0;
    const RobertsonRow& a = kTempTable[i - 1];
    const RobertsonRow& b = kTempTable[i];
    // r is the weight of row i - 1. With dPrev 3 and di -1 it is 0.25, as the point lies nearer to
    // row i. Mixing is done in mired, not kelvin.
    K = 1e6 / (r * a.mired + (1.0 - r) * b.mired);

    double up, vp, du, dv;
    mixRows(a, b, r, up, vp, du, dv);
    // Projects the offset from the Planckian point onto the line; an offset of 0.01 along it is a
    // tint of -30. PlanckStrahlungsXYZTripelRobertson undoes the same factor.
    tint = -3000.0 * ((u - up) * du + (v - vp) * dv);
}

void PlanckStrahlungsXYZTripelRobertson(double K, double tint, xyYCol* out)
{
    const double M = 1e6 / K;
    int i = 0;
    // Stops early enough that row i + 1 exists. If M is beyond the last row, f turns negative and
    // the last segment is extended. K must not be 0.
    while (i < kRobertsonRows - 2 && !(M < kTempTable[i + 1].mired))
        ++i;
    const RobertsonRow& a = kTempTable[i];
    const RobertsonRow& b = kTempTable[i + 1];
    const double f = (b.mired - M) / (b.mired - a.mired);
    double up, vp, du, dv;
    mixRows(a, b, f, up, vp, du, dv);
    const double s = -tint / 3000.0;
    const double u = up + du * s;
    const double v = vp + dv * s;
    const double d = u - 4.0 * v + 2.0;
    out->x = float(1.5 * u / d);
    out->y = float(v / d);
    out->Y = 100.0f;
}

void K2xyuvXYZt(float& K, float& x, float& y, float& u, float& v, float& X, float& Y, float& Z,
                float& tint)
{
    K2xy(K, &x, &y);
    Y = 100.0f;
    xy2XZ(x, y, X, Z);
    XYZ2uv(X, Y, Z, u, v);
    // The tint is measured from the finished XYZ, and the temperature found along with it is
    // dropped, so K keeps the caller's value.
    tint = tintOf(X, Y, Z);
}

void Kt2xyuvXYZ(float& K, float& tint, float& x, float& y, float& u, float& v, float& X, float& Y,
                float& Z)
{
    xyYCol c;
    PlanckStrahlungsXYZTripelRobertson(K, tint, &c);
    x = c.x;
    y = c.y;
    Y = 100.0f;
    xy2XZ(x, y, X, Z);
    XYZ2uv(X, Y, Z, u, v);
}

void xy2KuvXYZt(float& x, float& y, float& K, float& u, float& v, float& X, float& Y, float& Z,
                float& tint)
{
    // K comes from the white point table but tint from the Robertson lines, so passing both to
    // Kt2xyuvXYZ need not return the same x and y.
    xy2K(x, y, &K);
    Y = 100.0f;
    xy2XZ(x, y, X, Z);
    XYZ2uv(X, Y, Z, u, v);
    tint = tintOf(X, Y, Z);
}

void uv2KxyXYZt(float& u, float& v, float& K, float& x, float& y, float& X, float& Y, float& Z,
                float& tint)
{
    Y = 100.0f;
    const float d = 6.0f * u - 16.0f * v + 12.0f;
    const float xp = d != 0.0f ? 9.0f * u / d : 0.0f;
    const float yp = d != 0.0f ? 4.0f * v / d : 0.0f;
    X = yp != 0.0f ? 100.0f * xp / yp : 0.0f;
    Z = xp != 0.0f ? X / xp - X - 100.0f : 0.0f;
    // Takes x and y from the guarded XYZ. With v = 0 and u not 0, X is 0 and Z is -100, so the sum
    // is 0 and both become 0.
    const float sum = X + Y + Z;
    y = sum != 0.0f ? Y / sum : 0.0f;
    x = y * X / Y;
    xy2K(x, y, &K);
    xy2XZ(x, y, X, Z);
    tint = tintOf(X, Y, Z);
}

void CC_Test()
{
    // These match what CC_SetWhite computes for luminances 90 and 18 with surround 1: n = 18 / 90
    // = 0.2 and k = 1 / 91.
    fCC.whiteX = 0.4476f;
    fCC.whiteY = 0.4074f;
    fCC.whiteLum = 90.0f;
    fCC.backX = 0.4476f;
    fCC.backY = 0.4074f;
    fCC.backLum = 18.0f;
    fCC.n = 0.2f;
    fCC.Ncb = fCC.Nbb = 1.000304f;
    fCC.LA = 18.0f;
    fCC.k = 0.010989011f;
    fCC.FL = 0.44814071f;
    fCC.c0333a = 0.333f;
    fCC.c100 = 100.0f;
    fCC.c0333b = 0.333f;
    fCC.F = 1.0f;
    fCC.c = 0.69f;
    fCC.FLL = 1.0f;
    fCC.Nc = 1.0f;
}

void CC_SetWhite(xyYCol white, xyYCol background, short surround)
{
    fCC.whiteX = white.x;
    fCC.whiteY = white.y;
    fCC.whiteLum = white.Y;
    fCC.backX = background.x;
    fCC.backY = background.y;
    fCC.backLum = background.Y;
    // Both luminances must be above 0: the white's is a divisor here, and n is one in the next
    // step.
    fCC.n = background.Y / white.Y;
    fCC.Ncb = fCC.Nbb = 0.725f / std::pow(fCC.n, 0.2f);

    fCC.LA = white.Y / 5.0f;
    const double la5 = 5.0 * fCC.LA;
    const double k = 1.0 / (la5 + 1.0);
    const double k4 = k * k * k * k;
    fCC.k = float(k);
    fCC.FL = float(0.2 * k4 * la5 + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(la5));

    fCC.c0333a = 0.333f;
    fCC.c100 = 100.0f;
    fCC.c0333b = 0.333f;

    struct Surround { float F, c, FLL, Nc; };
    static const Surround kSurrounds[] = {
        {1.0f, 0.69f, 1.0f, 1.0f},   // average
        {0.9f, 0.59f, 1.0f, 1.0f},   // dim
        {0.6f, 0.525f, 1.0f, 0.8f},  // dark
        {0.6f, 0.41f, 1.0f, 0.8f},   // dark, cut-sheet transparencies
    };
    // Any other surround number takes the factors of average, but with FLL 0 instead of 1.
    const Surround s = (surround >= 1 && surround <= 4) ? kSurrounds[surround - 1]
                                                        : Surround{1.0f, 0.69f, 0.0f, 1.0f};
    fCC.F = s.F;
    fCC.c = s.c;
    fCC.FLL = s.FLL;
    fCC.Nc = s.Nc;
}

void CC_XYZ2Lab(XYZCol, LABCol*) {}

void CC_XYZ2RGB(XYZCol in, const RGBCol* m, float* out)
{
    // Only the ratios to Y enter, so brightness drops out. If Y is not above 0, both ratios are 0
    // and each output is the G of its row. m and out need three entries each.
    float a = in.Y > 0.0f ? in.X / in.Y : 0.0f;
    float c = in.Y > 0.0f ? in.Z / in.Y : 0.0f;
    if (a < 0.0f)
        a = 0.0f;
    if (c < 0.0f)
        c = 0.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = m[i].R * a + m[i].G + m[i].B * c;
}
