// More simulated cameras than SimulatedCamera.h's one, of clearly different sensitivities, a second
// family of reflectance spectra for the same chart colours, and the encodings a shot's file holds
// its values in. A profile that is right for one camera may be right by the chance of that
// camera's fit (one whose model needs no offset, say); these put the profile's continuation past
// the chart to cameras whose fits differ:
// - broad lobes that overlap strongly (a camera of low colour separation, its fit has offsets);
// - narrow lobes (far from any mix of the observer);
// - a second lobe in red and green (as many sensors' red in the blue);
// - lobes cut off at both ends of the spectrum by an ultraviolet and an infrared filter.
// The second spectral family builds each colour from three broad bumps under a sigmoid, a metamer
// of the smooth sigmoid-polynomial spectrum of SimulatedCamera.h for the same Lab under D50.
#pragma once

#include "SimulatedCamera.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace simcam {

using Spectrum = std::array<double, kBands>;

struct Camera
{
    std::string name;
    std::array<Vec, kBands> sensitivity{};  // per band, the red, green and blue response

    Vec response(const Spectrum& r, const Spectrum& light) const
    {
        Vec v{};
        for (int k = 0; k < kBands; ++k)
            for (int q = 0; q < 3; ++q) v[q] += r[size_t(k)] * light[size_t(k)] * sensitivity[size_t(k)][q];
        return v;
    }
};

inline double gaussAt(double nm, double centre, double width)
{
    return std::exp(-0.5 * std::pow((nm - centre) / width, 2.0));
}

// The camera of the sensitivity s(nm).
inline Camera cameraFrom(const std::string& name, const std::function<Vec(double)>& s)
{
    Camera c;
    c.name = name;
    for (int k = 0; k < kBands; ++k) c.sensitivity[size_t(k)] = s(kStart + kStep * k);
    return c;
}

inline std::vector<Camera> simulatedCameras()
{
    std::vector<Camera> cameras;
    cameras.push_back(cameraFrom("broad", [](double nm) {
        return Vec{gaussAt(nm, 595.0, 55.0), gaussAt(nm, 530.0, 55.0), gaussAt(nm, 465.0, 45.0)};
    }));
    cameras.push_back(cameraFrom("narrow", [](double nm) {
        return Vec{gaussAt(nm, 615.0, 16.0), gaussAt(nm, 535.0, 16.0), gaussAt(nm, 455.0, 16.0)};
    }));
    cameras.push_back(cameraFrom("secondlobe", [](double nm) {
        return Vec{gaussAt(nm, 600.0, 30.0) + 0.3 * gaussAt(nm, 440.0, 18.0),
                   gaussAt(nm, 540.0, 35.0) + 0.15 * gaussAt(nm, 620.0, 20.0), gaussAt(nm, 455.0, 25.0)};
    }));
    cameras.push_back(cameraFrom("cutends", [](double nm) {
        // An ultraviolet filter from 420 nm and an infrared one from 650 nm, each a steep edge.
        const double pass = 1.0 / (1.0 + std::exp(-(nm - 420.0) / 6.0)) / (1.0 + std::exp((nm - 650.0) / 6.0));
        return Vec{pass * gaussAt(nm, 630.0, 45.0), pass * gaussAt(nm, 530.0, 40.0), pass * gaussAt(nm, 440.0, 40.0)};
    }));
    return cameras;
}

// The second family: sigmoid(c0 b1 + c1 b2 + c2 b3) of three broad bumps (blue, green, red), the
// coefficients found as spectrumOf finds its own.
inline Spectrum bumpReflectance(const Vec& c)
{
    Spectrum r{};
    for (int k = 0; k < kBands; ++k) {
        const double nm = kStart + kStep * k;
        const double x = c[0] * gaussAt(nm, 450.0, 40.0) + c[1] * gaussAt(nm, 545.0, 40.0) + c[2] * gaussAt(nm, 630.0, 50.0);
        r[size_t(k)] = 1.0 / (1.0 + std::exp(-x));
    }
    return r;
}

inline Spectrum bumpSpectrumOf(const LABCol& target, const Spectrum& d50)
{
    return fittedSpectrum(target, d50, bumpReflectance, 300);
}

// The chart's spectra rebuilt in the bump family from their own colours under D50.
inline void toBumpFamily(Chart& chart)
{
    const auto d50 = illuminant(kIlluminantD50);
    const Vec white = whiteOf(d50);
    for (Spectrum& s : chart.spectra) {
        const cmsCIELab l = labOf(xyzOf(s, d50), white);
        s = bumpSpectrumOf(LABCol{float(l.L), float(l.a), float(l.b)}, d50);
    }
}

// The chart's shot through a camera of this header, as Chart::shoot makes it through cameraOf.
inline Shot shootWith(const Chart& chart, const Camera& camera, IlluminantIndex light, double level)
{
    const Spectrum e = illuminant(light);
    Spectrum one;
    one.fill(1.0);
    const Vec n = camera.response(one, e);
    const double scale = level / std::max({n[0], n[1], n[2]});
    Shot s;
    s.neutral = {n[0] * scale, n[1] * scale, n[2] * scale};
    const Mat adapt = bradford(whiteOf(e), kD50);
    for (const auto& r : chart.spectra) {
        const Vec c = camera.response(r, e);
        s.camera.push_back({c[0] * scale, c[1] * scale, c[2] * scale});
        s.xyz.push_back(xyzOf(r, e));
        s.aim.push_back(labOf(mul(adapt, s.xyz.back()), kD50));
    }
    return s;
}

// --- the file a shot is written to ---

enum class Encoding { Tiff16Gamma22, Tiff16Linear, Tiff8Gamma22, Jpeg };

inline const char* encodingName(Encoding e)
{
    return e == Encoding::Tiff16Gamma22  ? "tiff16"
           : e == Encoding::Tiff16Linear ? "tiff16lin"
           : e == Encoding::Tiff8Gamma22 ? "tiff8"
                                         : "jpeg";
}

// The exponent the file's values take to light: 2.2 for the encoded files, 1 for the linear one.
inline double encodingGamma(Encoding e) { return e == Encoding::Tiff16Linear ? 1.0 : 2.2; }

// The file's value (0 .. 255) of a linear value (0 .. 1; 1 the top of the scale), before a JPEG's
// compression.
inline double encodedValue(Encoding e, double linear)
{
    const double v = std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / encodingGamma(e));
    if (e == Encoding::Tiff16Gamma22 || e == Encoding::Tiff16Linear) return 255.0 * std::round(v * 65535.0) / 65535.0;
    return std::round(v * 255.0);
}

// The patch means a measurement reads from the shot's file: each patch's linear values (0 .. 1 of
// the scale) encoded; for a JPEG (quality 92, Qt's writer) each patch is a 32 x 32 block of the
// image and its mean is read from the middle 16 x 16 of the decoded block.
inline std::vector<std::array<double, 3>> patchMeans(const std::vector<Vec>& linear, Encoding e)
{
    std::vector<std::array<double, 3>> out;
    for (const Vec& v : linear)
        out.push_back({encodedValue(e, v[0]), encodedValue(e, v[1]), encodedValue(e, v[2])});
    if (e != Encoding::Jpeg) return out;
    constexpr int kBlock = 32, kColumns = 12;
    const int rows = int(out.size() + kColumns - 1) / kColumns;
    QImage img(kColumns * kBlock, rows * kBlock, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    for (size_t p = 0; p < out.size(); ++p) {
        const int x0 = int(p % kColumns) * kBlock, y0 = int(p / kColumns) * kBlock;
        for (int y = y0; y < y0 + kBlock; ++y)
            for (int x = x0; x < x0 + kBlock; ++x)
                img.setPixel(x, y, qRgb(int(out[p][0]), int(out[p][1]), int(out[p][2])));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage back;
    if (!img.save(&buffer, "JPG", 92) || !back.loadFromData(bytes, "JPG")) return {};
    for (size_t p = 0; p < out.size(); ++p) {
        const int x0 = int(p % kColumns) * kBlock + kBlock / 4, y0 = int(p / kColumns) * kBlock + kBlock / 4;
        std::array<double, 3> sum{};
        for (int y = y0; y < y0 + kBlock / 2; ++y)
            for (int x = x0; x < x0 + kBlock / 2; ++x) {
                const QRgb c = back.pixel(x, y);
                sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
            }
        for (double& s : sum) s /= double(kBlock * kBlock / 4);
        out[p] = sum;
    }
    return out;
}

} // namespace simcam
