// A simulated camera and an independent raw converter, for tests of DNG camera profiles: a spectral
// 24-patch chart (for each colour of argyll-ref's ColorChecker, Lab under D50, the smooth reflectance
// sigmoid(c0 + c1 t + c2 t^2) that has that colour under D50), a camera whose sensitivities are no
// mix of the CIE observer, its shots under the CIE illuminants, and a raw converter's rendering of
// the shots through a DNG camera profile: the white of a shot found from its camera neutral by the
// colour matrices blended in inverse temperature, camera to XYZ by the blended matrix (or the
// forward matrix) and a Bradford adaptation to D50, the raw values white balanced and held at the
// raw white level before the matrix, then in linear ProPhoto RGB held to 0..1 the hue/saturation
// map, the exposure, the look table and the tone curve keeping the hue, in the order of the DNG
// reference renderer; CIEDE2000 by LittleCMS. Also the camera's own least-squares matrix of a shot.
#pragma once

#include "CameraChart.h"
#include "ColorScience/SpectralTables.h"
#include "ColorScience/Spectra.h"
#include "patchdata/PatchDataCodes.h"
#include "qmrk_Color/DcpProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace simcam {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

constexpr int kStart = 380, kStep = 10, kBands = 36;  // 380 .. 730 nm

inline Vec mul(const Mat& m, const Vec& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

inline Mat mul(const Mat& a, const Mat& b)
{
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

inline Mat inverse(const Mat& m)
{
    const double d = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                   + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, e = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][e] - m[a][e] * m[b][c]) / d;
        }
    return r;
}

inline Mat diagonal(const Vec& v)
{
    return {{{v[0], 0, 0}, {0, v[1], 0}, {0, 0, v[2]}}};
}

// --- the spectral world: CIE tables sampled at the chart's wavelengths ---

inline double sampleOf(int start, int end, int step, const float* values, int nm)
{
    if (nm < start || nm > end) return 0.0;
    const int k = (nm - start) / step;
    const double f = double(nm - start - k * step) / step;
    return nm == end ? values[k] : values[k] * (1.0 - f) + values[k + 1] * f;
}

inline std::array<double, kBands> illuminant(IlluminantIndex i)
{
    const ILLUM_COEFFS& c = *Illuminants[i];
    std::array<double, kBands> e{};
    for (int k = 0; k < kBands; ++k) e[size_t(k)] = sampleOf(c.start, c.end, c.increment, c.values, kStart + kStep * k);
    return e;
}

inline Vec cmf(int k)
{
    const XYZ_COEFFS& o = *Observers[kObserver2Degree];
    const int nm = kStart + kStep * k;
    const int i = (nm - o.start) / o.increment;
    return {o.cmf[i][0], o.cmf[i][1], o.cmf[i][2]};
}

// XYZ (Y = 1 for the perfect white) of a reflectance (0 .. 1) under a light.
inline Vec xyzOf(const std::array<double, kBands>& r, const std::array<double, kBands>& light)
{
    Vec s{}, w{};
    for (int k = 0; k < kBands; ++k) {
        const Vec c = cmf(k);
        for (int q = 0; q < 3; ++q) s[q] += r[size_t(k)] * light[size_t(k)] * c[q], w[q] += light[size_t(k)] * c[q];
    }
    return {s[0] / w[1], s[1] / w[1], s[2] / w[1]};
}

inline Vec whiteOf(const std::array<double, kBands>& light)
{
    std::array<double, kBands> one;
    one.fill(1.0);
    return xyzOf(one, light);
}

inline cmsCIELab labOf(const Vec& xyz, const Vec& white)
{
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The reflectance of the sigmoid-polynomial form with coefficients c.
inline std::array<double, kBands> reflectance(const Vec& c)
{
    std::array<double, kBands> r{};
    for (int k = 0; k < kBands; ++k) {
        const double t = (kStart + kStep * k - 555.0) / 175.0;
        const double x = c[0] + c[1] * t + c[2] * t * t;
        r[size_t(k)] = 0.5 + x / (2.0 * std::sqrt(1.0 + x * x));
    }
    return r;
}

// The reflectance of the form reflectanceOf(c) (three coefficients) that has a colour (Lab under
// D50), by damped Gauss-Newton in Lab from c = 0.
template <class Form>
std::array<double, kBands> fittedSpectrum(const LABCol& target, const std::array<double, kBands>& d50,
                                          Form reflectanceOf, int iterations)
{
    const Vec white = whiteOf(d50);
    auto residual = [&](const Vec& c) {
        const cmsCIELab l = labOf(xyzOf(reflectanceOf(c), d50), white);
        return Vec{l.L - target.L, l.a - target.a, l.b - target.b};
    };
    auto norm = [](const Vec& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
    Vec c{0.0, 0.0, 0.0};
    Vec r = residual(c);
    for (int it = 0; it < iterations && norm(r) > 1e-10; ++it) {
        Mat J;
        for (int q = 0; q < 3; ++q) {
            Vec d = c;
            d[q] += 1e-5;
            const Vec rd = residual(d);
            for (int i = 0; i < 3; ++i) J[i][q] = (rd[i] - r[i]) / 1e-5;
        }
        const Vec step = mul(inverse(J), r);
        double t = 1.0;
        Vec next;
        do {
            for (int q = 0; q < 3; ++q) next[q] = c[q] - t * step[q];
            t /= 2.0;
        } while (norm(residual(next)) > norm(r) && t > 1e-4);
        c = next;
        r = residual(c);
    }
    return reflectanceOf(c);
}

// The smooth reflectance of a colour (Lab under D50).
inline std::array<double, kBands> spectrumOf(const LABCol& target, const std::array<double, kBands>& d50)
{
    return fittedSpectrum(target, d50, reflectance, 200);
}

// The simulated camera: Gaussian sensitivities with a red lobe in the blue, as many sensors have.
inline Vec cameraOf(const std::array<double, kBands>& r, const std::array<double, kBands>& light)
{
    Vec v{};
    for (int k = 0; k < kBands; ++k) {
        const double nm = kStart + kStep * k;
        auto g = [&](double centre, double width) { return std::exp(-0.5 * std::pow((nm - centre) / width, 2.0)); };
        const Vec s = {g(605.0, 32.0) + 0.08 * g(445.0, 20.0), g(535.0, 42.0), g(462.0, 28.0)};
        for (int q = 0; q < 3; ++q) v[q] += r[size_t(k)] * light[size_t(k)] * s[q];
    }
    return v;
}

// --- an independent raw converter ---

// McCamy's approximation: within a few kelvin of the Planckian temperature between 2800 and 7000 K.
inline double kelvinOf(const Vec& xyz)
{
    const double s = xyz[0] + xyz[1] + xyz[2];
    const double n = (xyz[0] / s - 0.3320) / (0.1858 - xyz[1] / s);
    return 449.0 * n * n * n + 3525.0 * n * n + 6823.3 * n + 5520.33;
}

inline double illuminantKelvin(int code)
{
    return code == 17 ? 2850.0 : code == 21 ? 6500.0 : code == 23 ? 5000.0 : code == 20 ? 5500.0 : 0.0;
}

inline Mat matrixOf(const double m[3][3])
{
    Mat r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
    return r;
}

inline const Vec kD50 = {0.96422, 1.0, 0.82521};

// A DNG hue/saturation map or look table (dimensions hue, saturation, value; per entry a hue shift
// in degrees, a saturation scale and a value scale; value divisions outermost, saturation
// innermost) applied to linear ProPhoto RGB in 0..1 in the HSV space as the DNG reference code
// does; encoding 1 looks the value up on the sRGB curve.
struct HsvTable
{
    std::vector<int> dims;  // empty: none
    std::vector<double> data;
    int encoding = 0;

    void apply(Vec& rgb) const
    {
        if (dims.size() != 3 || data.size() < size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]) * 3) return;
        const int hues = dims[0], sats = dims[1], vals = dims[2];
        const double r = rgb[0], g = rgb[1], b = rgb[2];
        const double v = std::max({r, g, b}), gap = v - std::min({r, g, b});
        double h = 0.0, s = 0.0;
        if (gap > 0.0) {
            h = r == v ? (g - b) / gap : g == v ? 2.0 + (b - r) / gap : 4.0 + (r - g) / gap;
            if (h < 0.0) h += 6.0;
            s = gap / v;
        }
        auto encode = [&](double x) {
            if (encoding != 1) return x;
            return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
        };
        auto decode = [&](double x) {
            if (encoding != 1) return x;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        const double ve = encode(v);
        const double hs = hues < 2 ? 0.0 : h * hues / 6.0, ss = s * (sats - 1);
        int h0 = int(hs), h1 = h0 + 1;
        const int s0 = std::min(int(ss), sats - 2);
        if (h0 >= hues - 1) h0 = hues - 1, h1 = 0;
        const double vs = vals < 2 ? 0.0 : ve * (vals - 1);
        const int v0 = vals < 2 ? 0 : std::min(int(vs), vals - 2), v1 = vals < 2 ? 0 : v0 + 1;
        const double hf = hs - h0, sf = ss - s0, vf = vs - v0;
        Vec shift{};  // hue shift, saturation scale, value scale
        for (int q = 0; q < 3; ++q) {
            auto at = [&](int vi, int hi, int si) { return data[((size_t(vi) * hues + hi) * sats + si) * 3 + q]; };
            auto bySat = [&](int vi, int hi) { return (1.0 - sf) * at(vi, hi, s0) + sf * at(vi, hi, s0 + 1); };
            auto byHue = [&](int vi) { return (1.0 - hf) * bySat(vi, h0) + hf * bySat(vi, h1); };
            shift[q] = (1.0 - vf) * byHue(v0) + vf * byHue(v1);
        }
        h += shift[0] * 6.0 / 360.0;
        s = std::min(s * shift[1], 1.0);
        const double out = decode(std::clamp(ve * shift[2], 0.0, 1.0));
        if (s <= 0.0) {
            rgb = {out, out, out};
            return;
        }
        if (h < 0.0) h += 6.0;
        if (h >= 6.0) h -= 6.0;
        const int i = int(h);
        const double f = h - i, p = out * (1.0 - s), q = out * (1.0 - s * f), t = out * (1.0 - s * (1.0 - f));
        const Vec sextant[6] = {{out, t, p}, {q, out, p}, {p, out, t}, {p, q, out}, {t, p, out}, {out, p, q}};
        rgb = sextant[std::clamp(i, 0, 5)];
    }
};

inline Mat bradford(const Vec& from, const Vec& to)
{
    const Mat B = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vec f = mul(B, from), t = mul(B, to);
    return mul(inverse(B), mul(diagonal({t[0] / f[0], t[1] / f[1], t[2] / f[2]}), B));
}

struct Converter
{
    Mat cm1{}, cm2{}, fm1{};
    int light1 = 0, light2 = 0;
    bool dual = false, forward = false;
    std::vector<std::pair<double, double>> curve;  // empty: none
    // The profiles rendered here carry one hue/saturation map (none is blended by temperature).
    HsvTable hueSatMap, lookTable;

    explicit Converter(const qmrk_DcpData& d)
        : cm1(matrixOf(d.colorMatrix1)), cm2(matrixOf(d.colorMatrix2)), fm1(matrixOf(d.forwardMatrix1)),
          light1(d.lightSource1), light2(d.lightSource2), dual(d.lightSource2 != 0),
          forward(d.forwardMatrix1[0][0] != 0.0 || d.forwardMatrix1[1][1] != 0.0),
          hueSatMap{d.hueSatMapDims, d.hueSatMapData1.empty() ? d.hueSatMapData2 : d.hueSatMapData1,
                    d.hueSatMapEncoding},
          lookTable{d.lookTableDims, d.lookTableData, 0}
    {
        for (int i = 0; i < d.toneCurve.size(); ++i) curve.push_back({d.toneCurve.x(i), d.toneCurve.y(i)});
    }
    // The camera's own matrices (XYZ under each light to camera).
    Converter(const Mat& a, const Mat& d65) : cm1(a), cm2(d65), light1(17), light2(21), dual(true) {}

    Mat blended(double kelvin) const
    {
        if (!dual) return cm1;
        const double t1 = illuminantKelvin(light1), t2 = illuminantKelvin(light2);
        const double g = std::clamp((1.0 / kelvin - 1.0 / t2) / (1.0 / t1 - 1.0 / t2), 0.0, 1.0);
        Mat m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = g * cm1[i][j] + (1.0 - g) * cm2[i][j];
        return m;
    }
    // The white of a neutral: XYZ (Y = 1) and its temperature.
    Vec white(const Vec& neutral, double* kelvin) const
    {
        Vec xyz = kD50;
        for (int pass = 0; pass < 50; ++pass) {
            const Vec next = mul(inverse(blended(kelvinOf(xyz))), neutral);
            xyz = {next[0] / next[1], 1.0, next[2] / next[1]};
        }
        *kelvin = kelvinOf(xyz);
        return xyz;
    }
    Mat cameraToXYZ(const Vec& neutral) const
    {
        double kelvin = 0.0;
        const Vec w = white(neutral, &kelvin);
        if (forward) {
            const double top = std::max({neutral[0], neutral[1], neutral[2]});
            return mul(fm1, inverse(diagonal({neutral[0] / top, neutral[1] / top, neutral[2] / top})));
        }
        Mat toCamera = mul(blended(kelvin), bradford(kD50, w));
        const Vec d50 = mul(toCamera, kD50);
        const double scale = std::max({d50[0], d50[1], d50[2]});
        for (Vec& row : toCamera)
            for (double& v : row) v /= scale;
        return inverse(toCamera);
    }
    double tone(double x) const
    {
        if (curve.empty()) return x;
        for (size_t i = 1; i < curve.size(); ++i)
            if (x <= curve[i].first) {
                const auto& a = curve[i - 1];
                const auto& b = curve[i];
                return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
            }
        return curve.back().second;
    }
    cmsCIELab render(const Mat& m, const Vec& camera, double exposure) const
    {
        const Mat toProPhoto = {{{1.3459433, -0.2556075, -0.0511118}, {-0.5445989, 1.5081673, 0.0205351},
                                 {0.0, 0.0, 1.2118128}}};
        Vec rgb = mul(toProPhoto, mul(m, camera));
        for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
        hueSatMap.apply(rgb);
        for (double& v : rgb) v = std::clamp(v * exposure, 0.0, 1.0);
        lookTable.apply(rgb);
        // Hue kept: the largest and smallest through the curve, the middle one in proportion.
        int hi = 0, lo = 0;
        for (int k = 1; k < 3; ++k) hi = rgb[k] > rgb[hi] ? k : hi, lo = rgb[k] < rgb[lo] ? k : lo;
        if (hi == lo) {
            rgb = {tone(rgb[0]), tone(rgb[1]), tone(rgb[2])};
        } else {
            const int mid = 3 - hi - lo;
            const double h = tone(rgb[hi]), l = tone(rgb[lo]);
            rgb[mid] = l + (h - l) * (rgb[mid] - rgb[lo]) / (rgb[hi] - rgb[lo]);
            rgb[hi] = h, rgb[lo] = l;
        }
        return labOf(mul(inverse(toProPhoto), rgb), kD50);
    }
};

// --- the shots and the profiles ---

struct Shot
{
    std::vector<Vec> camera;     // raw values, full scale 1
    std::vector<cmsCIELab> aim;  // the chart under the light, adapted to D50 (Bradford)
    std::vector<Vec> xyz;        // the chart under the light (Y = 1 for the white)
    Vec neutral;                 // the camera's response to the light
};

// The lightness a Repro+ profile is made for: L* through the natural cubic spline through (0, 0),
// (100 * 127/255, 100 * 150/255) and (100, 100), worked out here on its own.
inline double reproPlusLightness(double L)
{
    const double p = 100.0 * 127.0 / 255.0, q = 100.0 * 150.0 / 255.0;
    const double h1 = p, h2 = 100.0 - p;
    // The second derivative at the middle knot; 0 at both ends.
    const double m = 6.0 * ((100.0 - q) / h2 - q / h1) / (2.0 * (h1 + h2));
    if (L <= p) return m * L * L * L / (6.0 * h1) + (q / h1 - m * h1 / 6.0) * L;
    const double t = L - p, u = 100.0 - L;
    return m * u * u * u / (6.0 * h2) + (q / h2 - m * h2 / 6.0) * u + (100.0 / h2) * t;
}

// A shot judged against the reference Repro+ is fitted to: its aims with the lightness lifted,
// a* and b* kept.
inline Shot reproPlusShot(const Shot& shot)
{
    Shot s = shot;
    for (cmsCIELab& lab : s.aim) lab.L = reproPlusLightness(lab.L);
    return s;
}

// Where the light on the chart is strongest, for a fall-off across it.
enum class Brightest { WhiteEnd, BlackEnd, TopRow, GreysRow };

// The shot as a real set-up gives it: veiling flare, a share of the perfect white's raw value laid
// over every patch, and light falling off across the chart (the 4 x 6 chart, row by row, its greys
// in the bottom row from white to black) linearly from its brightest edge to the opposite one by
// fallOff, the chart's centre lit as the shot's exposure says (where a meter is held).
inline Shot veiled(const Shot& shot, double flare, double fallOff, Brightest brightest = Brightest::WhiteEnd)
{
    Shot s = shot;
    for (size_t j = 0; j < s.camera.size(); ++j) {
        const double x = (double(j % 6) + 0.5) / 6.0, y = (double(j / 6) + 0.5) / 4.0;
        const double from = brightest == Brightest::WhiteEnd ? x
                            : brightest == Brightest::BlackEnd ? 1.0 - x
                            : brightest == Brightest::TopRow   ? y
                                                               : 1.0 - y;
        const double light = 1.0 + fallOff * (0.5 - from);
        for (size_t q = 0; q < 3; ++q) s.camera[j][q] = s.camera[j][q] * light + flare * shot.neutral[q];
    }
    return s;
}

struct Chart
{
    std::vector<std::array<double, kBands>> spectra;
    CollectData lab;  // argyll's chart (names, Lab)
    bool ok = false;

    Chart()
    {
        CollectData* p = &lab;
        if (!haveColorChecker() || CollectTheData(colorCheckerPath(), &p) != 0 || lab.count != 24) return;
        const auto d50 = illuminant(kIlluminantD50);
        for (int j = 0; j < lab.count; ++j) spectra.push_back(spectrumOf(lab.colors[j].lab, d50));
        ok = true;
    }

    // The shot under a light with the perfect white's largest raw value at level.
    Shot shoot(IlluminantIndex light, double level) const { return shoot(illuminant(light), level); }
    // The same under a light of its own (relative power on the chart's wavelengths).
    Shot shoot(const std::array<double, kBands>& e, double level) const
    {
        std::array<double, kBands> one;
        one.fill(1.0);
        const Vec n = cameraOf(one, e);
        const double scale = level / std::max({n[0], n[1], n[2]});
        Shot s;
        s.neutral = {n[0] * scale, n[1] * scale, n[2] * scale};
        const Vec w = whiteOf(e);
        const Mat adapt = bradford(w, kD50);
        for (const auto& r : spectra) {
            const Vec c = cameraOf(r, e);
            s.camera.push_back({c[0] * scale, c[1] * scale, c[2] * scale});
            s.xyz.push_back(xyzOf(r, e));
            s.aim.push_back(labOf(mul(adapt, s.xyz.back()), kD50));
        }
        return s;
    }

    // The sets the camera run takes: device values as measured (255 the raw full scale, a patch at
    // it marked clipped) and the spectral reference as read from a chart file.
    void sets(const std::vector<const Shot*>& shots, CollectData* device, CollectData* reference) const
    {
        for (size_t t = 0; t < shots.size(); ++t) {
            CollectData d, r;
            lab.mCopy(&d);
            lab.mCopy(&r);
            for (int j = 0; j < lab.count; ++j) {
                for (int q = 0; q < 3; ++q) d.colors[j].device[q] = float(shots[t]->camera[size_t(j)][size_t(q)] * 255.0);
                // A patch held at the raw white level in a channel is clipped, as the measurement
                // of its pixels says.
                const Vec& raw = shots[t]->camera[size_t(j)];
                if (std::max({raw[0], raw[1], raw[2]}) >= 1.0) d.colors[j].flags |= G_COLOR::cFlagRawClipped;
                SPECTRUM& s = r.colors[j].spectrum;
                s = {};
                s.start = kStart, s.end = kStart + kStep * (kBands - 1), s.increment = kStep;
                for (int k = 0; k < kBands; ++k) s.samples[k] = 100.0 * spectra[size_t(j)][size_t(k)];
                Spectral2XYZLAB(&s, &r.colors[j].xyz, &r.colors[j].lab);
            }
            d.colorSpace = kPDSigRGB, d.channels = 3;
            r.colorSpace = kPDSigLab, r.channels = 0, r.hasSpectra = true;
            if (t == 0) {
                d.mCopy(device), r.mCopy(reference);
            } else {
                device->mAppend(&d), reference->mAppend(&r);
            }
        }
    }
};

struct Rendered
{
    double mean = 0.0, max = 0.0;
};

// A raw value as a converter holds it after its white balance: each channel multiplied by the
// balance factor that brings the neutral to its largest channel (so every factor is 1 or more),
// held at the raw white level 1, and divided back for the profile's matrix, which maps raw values.
inline Vec balancedAndClipped(const Vec& raw, const Vec& neutral)
{
    const double top = std::max({neutral[0], neutral[1], neutral[2]});
    Vec v;
    for (int q = 0; q < 3; ++q) {
        const double factor = top / neutral[q];
        v[q] = std::min(raw[q] * factor, 1.0) / factor;
    }
    return v;
}

inline Rendered render(const Converter& c, const Shot& s, double exposure)
{
    const Mat m = c.cameraToXYZ(s.neutral);
    Rendered r;
    for (size_t j = 0; j < s.camera.size(); ++j) {
        const cmsCIELab out = c.render(m, balancedAndClipped(s.camera[j], s.neutral), exposure);
        const double dE = cmsCIE2000DeltaE(&s.aim[j], &out, 1.0, 1.0, 1.0);
        r.mean += dE / double(s.camera.size());
        r.max = std::max(r.max, dE);
    }
    return r;
}

// The exposure factor at which a converter renders the shot's unclipped greys (C*ab at most 5, no
// raw channel at the white level) at their reference lightness on average: the exposure a shot
// with a clipped white is to be told.
inline double greysRightAt(const Converter& converter, const Shot& shot)
{
    const Mat m = converter.cameraToXYZ(shot.neutral);
    auto off = [&](double ev) {
        double sum = 0.0;
        int n = 0;
        for (size_t j = 0; j < shot.camera.size(); ++j) {
            const Vec& v = shot.camera[j];
            if (std::max({v[0], v[1], v[2]}) >= 1.0 || std::hypot(shot.aim[j].a, shot.aim[j].b) > 5.0) continue;
            sum += converter.render(m, balancedAndClipped(v, shot.neutral), std::exp2(ev)).L - shot.aim[j].L;
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };
    double lo = -4.0, hi = 4.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        (off(mid) > 0.0 ? hi : lo) = mid;
    }
    return std::exp2((lo + hi) / 2.0);
}

// The exposure a user sets for a profile that leaves the tone to the converter: the best one.
inline double bestExposure(const Converter& c, const std::vector<const Shot*>& shots)
{
    auto mean = [&](double e) {
        double sum = 0.0;
        for (const Shot* s : shots) sum += render(c, *s, e).mean;
        return sum;
    };
    double a = 0.5, b = 4.0;
    for (int i = 0; i < 60; ++i) {
        const double m1 = a + (b - a) / 3.0, m2 = b - (b - a) / 3.0;
        if (mean(m1) < mean(m2))
            b = m2;
        else
            a = m1;
    }
    return (a + b) / 2.0;
}

// The camera's own matrix for a light, as a camera maker fits it: least squares from raw values to
// XYZ under the light.
inline Mat cameraMatrix(const Shot& s)
{
    Mat ata{}, atb{};  // rows of the XYZ matrix solved together
    for (size_t j = 0; j < s.camera.size(); ++j)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                ata[a][b] += s.camera[j][a] * s.camera[j][b];
                atb[a][b] += s.camera[j][a] * s.xyz[j][b];
            }
    const Mat solved = mul(inverse(ata), atb);  // raw -> XYZ, transposed
    Mat toXYZ;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) toXYZ[i][j] = solved[j][i];
    return inverse(toXYZ);
}

// The chart made a chart of n patches: for a colour chart its own 24 first (its greys at 18 .. 23),
// for a grey one its 6 greys; then mixtures of two of those spectra each, every fifth of a colour
// chart's (and every one of a grey chart's) of two greys, as a scanner chart holds a grey scale.
// With paper, a colour chart's white is a paper's, yellowish as a scanner chart's often is: a tenth
// less light at the short end, falling off evenly (L* 94.7, b* +3.1 under D50).
inline void remake(Chart& chart, int n, bool grey, bool paper = false)
{
    if (grey) chart.spectra.erase(chart.spectra.begin(), chart.spectra.begin() + 18);
    if (paper && !grey)
        for (int k = 0; k < kBands; ++k) chart.spectra[18][size_t(k)] *= 1.0 - 0.1 * (kBands - 1 - k) / (kBands - 1);
    const std::vector<std::array<double, kBands>> own = chart.spectra;
    const size_t count = own.size(), greys = count - 6;
    for (int k = int(count); k < n; ++k) {
        const bool twoGreys = grey || k % 5 == 0;
        const size_t i = twoGreys ? greys + size_t(k % 6) : size_t(k) % count;
        const size_t j = twoGreys ? greys + size_t(k / 6 + 1) % 6 : size_t(7 * k + 5) % count;
        const double w = 0.2 + 0.6 * ((k / 24) % 4) / 3.0;
        std::array<double, kBands> mix{};
        for (size_t b = 0; b < mix.size(); ++b) mix[b] = w * own[i][b] + (1.0 - w) * own[j][b];
        chart.spectra.push_back(mix);
    }
}

// Whether patch k of a chart remade of the ColorChecker is a grey: its own greys and the mixtures
// of two of them.
inline bool isRemadeGrey(int k, bool grey) { return grey || (k >= 18 && (k < 24 || k % 5 == 0)); }

} // namespace simcam
