#include "csAdaptation.h"

#include "csSpectralData.h"
#include "csSpectrum.h"

#include <array>
#include <cmath>
#include <limits>

const float MBFD[3][3] = {
    {0.8951f, 0.2664f, -0.1614f}, {-0.7502f, 1.7135f, 0.0367f}, {0.0389f, -0.0685f, 1.0296f}};
const float MvKries[3][3] = {
    {0.40024f, 0.7076f, -0.08081f}, {-0.2263f, 1.16532f, 0.0457f}, {0.0f, 0.0f, 0.91822f}};
const float MCAT02[3][3] = {
    {0.7328f, 0.4296f, -0.1624f}, {-0.7036f, 1.6975f, 0.0061f}, {0.0030f, 0.0136f, 0.9834f}};

namespace {

// The inverses as published with the matrices (six decimals); the adaptation transforms use
// these rather than computed inverses so that results match the published transforms.
const float kMBFDInv[3][3] = {{0.986993f, -0.147054f, 0.159963f},
                              {0.432305f, 0.51836f, 0.049291f},
                              {-0.008529f, 0.040043f, 0.968487f}};
const float kMvKriesInv[3][3] = {
    {1.859936f, -1.129382f, 0.219897f}, {0.361191f, 0.638812f, -0.000006f}, {0.0f, 0.0f, 1.089064f}};
const float kMCAT02Inv[3][3] = {{1.096124f, -0.278869f, 0.182745f},
                                {0.454369f, 0.473533f, 0.072098f},
                                {-0.009628f, -0.005698f, 1.015326f}};

// Planck's radiation constants c1 = 2 pi h c^2 (W m^2) and c2 = h c / k (m K).
constexpr double kC1 = 3.7418e-16;
constexpr double kC2 = 0.014388;

// Von Kries-type scaling in cone space M with per-cone gains D * d / s + 1 - D.
void adaptInConeSpace(const float M[3][3], const float Minv[3][3], const float colour[3],
                      const float src[3], const float dst[3], float out[3], float D)
{
    float c[3], s[3], d[3], a[3];
    matvec(M, colour, c);
    matvec(M, src, s);
    matvec(M, dst, d);
    for (int k = 0; k < 3; ++k)
        a[k] = c[k] * (D * d[k] / s[k] + 1.0f - D);
    matvec(Minv, a, out);
}

} // namespace

bool matinv(const float m[3][3], float out[3][3])
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    // A singular matrix has no inverse; dividing by a zero determinant would hand infinities
    // to every later transform.
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double adj[3][3] = {{A, -(b * i - c * h), b * f - c * e},
                              {B, a * i - c * g, -(a * f - c * d)},
                              {C, -(a * h - b * g), a * e - b * d}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[r][k] = float(adj[r][k] / det);
    return true;
}

void matmul(const float a[3][3], const float b[3][3], float out[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    matcpy(r, out);
}

void matvec(const float m[3][3], const float v[3], float out[3])
{
    const float r0 = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
    const float r1 = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
    const float r2 = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
}

void matcpy(const float m[3][3], float out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[i][j];
}

void xyz2coneLinearBradford(const float xyz[3], float cone[3]) { matvec(MBFD, xyz, cone); }
void cone2xyzLinearBradford(const float cone[3], float xyz[3]) { matvec(kMBFDInv, cone, xyz); }
void xyz2coneVonKries(const float xyz[3], float cone[3]) { matvec(MvKries, xyz, cone); }
void cone2xyzVonKries(const float cone[3], float xyz[3]) { matvec(kMvKriesInv, cone, xyz); }
void xyz2coneCAT02(const float xyz[3], float cone[3]) { matvec(MCAT02, xyz, cone); }
void cone2xyzCAT02(const float cone[3], float xyz[3]) { matvec(kMCAT02Inv, cone, xyz); }

void catVonKriesHPE(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                    float out[3])
{
    adaptInConeSpace(MvKries, kMvKriesInv, colour, srcWhite, dstWhite, out, 1.0f);
}

void catLinearBradford(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                       float out[3], float D)
{
    // The whites enter only as ratios; the colour is taken as X / Y, 1, Z / Y and its Y is put
    // back afterwards.
    const float Y = colour[1];
    const float c[3] = {colour[0] / Y, 1.0f, colour[2] / Y};
    const float s[3] = {srcWhite[0] / Y, srcWhite[1] / Y, srcWhite[2] / Y};
    const float d[3] = {dstWhite[0] / Y, dstWhite[1] / Y, dstWhite[2] / Y};
    float cc[3], sc[3], dc[3], a[3];
    matvec(MBFD, c, cc);
    matvec(MBFD, s, sc);
    matvec(MBFD, d, dc);
    for (int k = 0; k < 3; ++k)
        a[k] = cc[k] * (D * dc[k] / sc[k] + 1.0f - D) * Y;
    matvec(kMBFDInv, a, out);
}

void catBradford(const float colour[3], const float srcWhite[3], const float dstWhite[3],
                 float out[3], float D)
{
    const float Y = colour[1];
    const float c[3] = {colour[0] / Y, 1.0f, colour[2] / Y};
    const float s[3] = {srcWhite[0] / Y, srcWhite[1] / Y, srcWhite[2] / Y};
    const float d[3] = {dstWhite[0] / Y, dstWhite[1] / Y, dstWhite[2] / Y};
    float cc[3], sc[3], dc[3], a[3];
    matvec(MBFD, c, cc);
    matvec(MBFD, s, sc);
    matvec(MBFD, d, dc);
    a[0] = cc[0] * (D * dc[0] / sc[0] + 1.0f - D);
    a[1] = cc[1] * (D * dc[1] / sc[1] + 1.0f - D);
    // The nonlinear blue response of the original Bradford transform.
    const float p = float(std::pow(double(sc[2]) / double(dc[2]), 0.0834));
    const float sign = cc[2] < 0.0f ? -1.0f : 1.0f;
    a[2] = (D * dc[2] / sc[2] + 1.0f - D) * sign * std::pow(std::fabs(cc[2]), p);
    for (float& v : a)
        v *= Y;
    matvec(kMBFDInv, a, out);
}

void cat02(const float colour[3], const float srcWhite[3], const float dstWhite[3], float out[3],
           float D)
{
    adaptInConeSpace(MCAT02, kMCAT02Inv, colour, srcWhite, dstWhite, out, D);
}

void XYZ2UVW(double X, double Y, double Z, double* U, double* V, double* W)
{
    *U = 2.0 * X / 3.0;
    *V = Y;
    *W = (-X + 3.0 * Y + Z) / 2.0;
}

void UVW2XYZ(double U, double V, double W, double* X, double* Y, double* Z)
{
    *X = 3.0 * U / 2.0;
    *Y = V;
    *Z = 3.0 * U / 2.0 - 3.0 * V + 2.0 * W;
}

void UVW2uv(double U, double V, double W, double* u, double* v)
{
    const double sum = U + V + W;
    if (sum == 0.0) {
        *u = *v = 1.0 / 3.0;
        return;
    }
    *u = U / sum;
    *v = V / sum;
}

double spectralRadiantExitancePlanck(double temperatureK, double wavelengthNm)
{
    const double l = wavelengthNm * 1e-9;
    return kC1 / std::pow(l, 5.0) / (std::exp(kC2 / (l * temperatureK)) - 1.0);
}

double maxExitanceWavelength(double temperatureK)
{
    // Wien's displacement law, b = 2.897791e-3 m K.
    return 0.002897791 / temperatureK * 1e9;
}

double maxExitance(double temperatureK)
{
    return 1.288673e-5 * std::pow(temperatureK, 5.0);
}

csSpectrum* newPlanckSpectrum(double temperatureK, uint32_t count, uint32_t startNm, uint32_t incNm)
{
    if (!csSpectrum::validGrid(count, startNm, incNm))
        return nullptr;
    csSpectrum* s = new csSpectrum(nullptr, count, startNm, incNm);
    for (uint32_t i = 0; i < s->numEntries(); ++i)
        s->setEntry(i, float(spectralRadiantExitancePlanck(temperatureK, startNm + i * incNm)));
    return s;
}

namespace {

// U, V, W and the locus direction for a spectrum P and its temperature derivative dP, both as
// functions of the wavelength on the 1 nm grid of the 2 degree observer.
template <typename Power, typename Derivative>
void moriFromSpectra(Power power, Derivative derivative, double* slope, double* u, double* v)
{
    const csSpectralData::Table tx = csSpectralData::observer(0, 0);
    const csSpectralData::Table ty = csSpectralData::observer(0, 1);
    const csSpectralData::Table tz = csSpectralData::observer(0, 2);
    const uint32_t n = tx.count;
    csSpectrum P(nullptr, n, tx.start, tx.inc), dP(nullptr, n, tx.start, tx.inc);
    csSpectrum ub(nullptr, n, tx.start, tx.inc), vb(nullptr, n, tx.start, tx.inc),
        wb(nullptr, n, tx.start, tx.inc);
    for (uint32_t i = 0; i < n; ++i) {
        const double lambda = tx.start + i * tx.inc;
        P.setEntry(i, float(power(lambda)));
        dP.setEntry(i, float(derivative(lambda)));
        const float xb = tx.values[i], yb = ty.values[i], zb = tz.values[i];
        // The CIE 1960 UCS matching functions.
        ub.setEntry(i, 2.0f * xb / 3.0f);
        vb.setEntry(i, yb);
        wb.setEntry(i, -xb / 2.0f + 3.0f * yb / 2.0f + zb / 2.0f);
    }
    const double U = ub.innerProduct(P), V = vb.innerProduct(P), W = wb.innerProduct(P);
    const double U1 = ub.innerProduct(dP), V1 = vb.innerProduct(dP), W1 = wb.innerProduct(dP);
    UVW2uv(U, V, W, u, v);
    const double S = U + V + W, S1 = U1 + V1 + W1;
    // The locus direction is (du/dT, dv/dT); the isotemperature line is perpendicular to it.
    *slope = -1.0 / ((S * V1 - V * S1) / (S * U1 - S1 * U));
}

// The locus at infinite temperature. There the Planck spectrum tends to lambda^-4 (Rayleigh-
// Jeans), and the part of its derivative that moves the chromaticity tends to lambda^-5 (the
// rest is proportional to the spectrum itself and cancels in the direction). Evaluating the
// finite formula at a huge temperature instead would lose that direction in the float sums.
void moriInfinite(double* slope, double* u, double* v)
{
    constexpr double kRef = 560.0; // keeps the powers near 1 in single precision
    moriFromSpectra([](double l) { return std::pow(kRef / l, 4.0); },
                    [](double l) { return std::pow(kRef / l, 5.0); }, slope, u, v);
}

} // namespace

void coeffMori(double temperatureK, double* slope, double* u, double* v)
{
    const double T = temperatureK;
    moriFromSpectra([T](double l) { return spectralRadiantExitancePlanck(T, l); },
                    [T](double l) {
                        // d/dT of the exitance: P * (x / T) * e^x / (e^x - 1).
                        const double x = kC2 / (l * 1e-9 * T);
                        return spectralRadiantExitancePlanck(T, l) * (x / T) * std::exp(x)
                               / std::expm1(x);
                    },
                    slope, u, v);
}

namespace {

// Row temperatures of the Robertson table: the infinite temperature, then decreasing.
std::array<double, kRobertsonRows> makeTemperatures()
{
    std::array<double, kRobertsonRows> T{};
    int r = 0;
    T[r++] = 0.0; // infinity
    for (double t : {1000000.0, 100000.0, 50000.0, 40000.0, 30000.0, 25000.0})
        T[r++] = t;
    for (int k = 24; k >= 12; --k) {
        T[r++] = k * 1000 + 666;
        T[r++] = k * 1000 + 333;
        T[r++] = k * 1000;
    }
    for (int t = 11700; t >= 8100; t -= 300)
        T[r++] = t;
    for (double t :
         {7460.0, 6880.0, 6500.0, 6200.0, 5940.0, 5680.0, 5440.0, 5210.0, 5000.0, 4790.0, 4590.0,
          4390.0, 4200.0, 4010.0, 3820.0, 3630.0, 3440.0, 3245.0, 3050.0, 2850.0, 2650.0, 2470.0,
          2300.0, 2150.0, 2020.0, 1910.0, 1805.0, 1715.0, 1630.0, 1620.0, 1555.0, 1490.0, 1430.0,
          1370.0, 1315.0, 1265.0, 1215.0, 1170.0, 1128.0, 1088.0, 1050.0, 1015.0, 985.0, 955.0,
          925.0, 900.0, 874.0, 848.0, 824.0, 800.0, 777.0, 755.0, 734.0, 714.0, 695.0, 677.0,
          660.0, 644.0, 628.0, 612.0, 597.0, 582.0, 567.0, 552.0, 538.0, 525.0, 512.0, 500.0})
        T[r++] = t;
    return T;
}

} // namespace

const double* robertsonTemperatures()
{
    static const std::array<double, kRobertsonRows> T = makeTemperatures();
    return T.data();
}

const csRobertsonRow* robertsonTable()
{
    static const std::array<csRobertsonRow, kRobertsonRows> rows = [] {
        std::array<csRobertsonRow, kRobertsonRows> r{};
        const double* T = robertsonTemperatures();
        r[0].mired = 0.0;
        moriInfinite(&r[0].t, &r[0].u, &r[0].v);
        for (int i = 1; i < kRobertsonRows; ++i) {
            r[i].mired = 1e6 / T[i];
            coeffMori(T[i], &r[i].t, &r[i].u, &r[i].v);
        }
        return r;
    }();
    return rows.data();
}

double correlatedColorTempFromXYZ(double X, double Y, double Z)
{
    double U, V, W, u, v;
    XYZ2UVW(X, Y, Z, &U, &V, &W);
    UVW2uv(U, V, W, &u, &v);
    return correlatedColorTempFromUV(u, v);
}

double correlatedColorTempFromUV(double u, double v)
{
    const csRobertsonRow* row = robertsonTable();

    auto distance = [&](int i) {
        const double t = row[i].t;
        if (i == 0 || std::fabs(t) <= 1.0)
            return ((v - row[i].v) - t * (u - row[i].u)) / std::sqrt(1.0 + t * t);
        return ((u - row[i].u) - (v - row[i].v) / t) / std::sqrt(1.0 + 1.0 / (t * t));
    };

    double dPrev = distance(0);
    double dCur = dPrev;
    int i = 1;
    for (; i < kRobertsonRows; ++i) {
        dCur = distance(i);
        // A colour exactly on an isotemperature line has distance 0 there; a product test finds
        // that segment where a quotient would divide by zero.
        if (dPrev * dCur <= 0.0)
            break;
        dPrev = dCur;
    }
    if (i == kRobertsonRows) {
        i = kRobertsonRows - 1; // beyond 500 K: extrapolate from the last two rows
        dPrev = distance(i - 1);
        dCur = distance(i);
    }
    const double denom = dPrev - dCur;
    const double frac = denom == 0.0 ? 0.0 : dPrev / denom;
    const double mired = row[i - 1].mired + (row[i].mired - row[i - 1].mired) * frac;
    return 1e6 / mired;
}
