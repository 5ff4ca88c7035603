// Colour differences of the colorimetry class library on single-precision Lab records:
// CIE 1976, the CIE94 form with the geometric-mean chroma, CIEDE2000 (Sharma, Wu, Dalal 2005)
// and the dispatcher the quality view calls for every patch.

#include "qmrk_ColorimetryIF.h"

#include <cmath>

using C = qmrk_ColorimetryIF;

namespace {

// Hue angle in degrees as the float path of ab2ch delivers it: through the 0..100 scale and back.
float hueDegrees(float a, float b)
{
    float chroma = 0.0f, hue100 = 0.0f;
    C::ab2ch(a, b, &chroma, &hue100);
    const float deg = hue100 * 3.6f;
    return deg;
}

float chromaOf(float a, float b)
{
    return std::sqrt(a * a + b * b);
}

} // namespace

C::LCHCol C::DeltaLCH(const LABCol& ref, const LABCol& sample)
{
    LCHCol d;
    d.L = ref.L - sample.L;
    d.C = chromaOf(ref.a, ref.b) - chromaOf(sample.a, sample.b);
    // Deliberately not wrapped into +-180: callers compare hue angles, not hue distances.
    d.H = hueDegrees(ref.a, ref.b) - hueDegrees(sample.a, sample.b);
    return d;
}

double C::DeltaEStd(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    const float dL = ref.L - sample.L, da = ref.a - sample.a, db = ref.b - sample.b;
    if (parts)
        *parts = DeltaLCH(ref, sample);
    return std::sqrt(static_cast<double>(dL * dL + da * da + db * db));
}

double C::DeltaE96(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    const double c1 = chromaOf(ref.a, ref.b), c2 = chromaOf(sample.a, sample.b);
    const double cg = std::sqrt(c1 * c2);
    const double sc = 1.0 + 0.045 * cg, sh = 1.0 + 0.015 * cg;
    const double dL = double(ref.L) - sample.L;
    const double dC = c1 - c2;
    const double q = 2.0 * (c1 * c2 - double(ref.a) * sample.a - double(ref.b) * sample.b);
    const double dH = q > 0.0 ? std::sqrt(q) : -std::sqrt(-q);
    const double e = std::sqrt(dL * dL + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh));
    if (parts) {
        parts->L = static_cast<float>(dL);
        parts->C = static_cast<float>(c1 >= c2 ? std::fabs(dC / sc) : -std::fabs(dC / sc));
        parts->H = static_cast<float>(dH >= 0.0 ? std::fabs(dH / sh) : -std::fabs(dH / sh));
    }
    return e;
}

double C::DeltaE2000(const LABCol& ref, const LABCol& sample, LCHCol* parts, bool unitSL)
{
    constexpr double kDeg = 57.29577951308232;
    constexpr double kRad = 0.017453292519943295;
    const double L1 = ref.L, a1 = ref.a, b1 = ref.b;
    const double L2 = sample.L, a2 = sample.a, b2 = sample.b;

    const double cMean = (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2)) / 2.0;
    const double root = cMean > 0.0 ? std::sqrt(1.0 / (std::pow(25.0 / cMean, 7.0) + 1.0)) : 0.0;
    const double G = 0.5 * (1.0 - root);
    const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
    const double c1p = std::sqrt(a1p * a1p + b1 * b1), c2p = std::sqrt(a2p * a2p + b2 * b2);
    double h1p = std::atan2(b1, a1p) * kDeg;
    if (h1p < 0.0)
        h1p += 360.0;
    double h2p = std::atan2(b2, a2p) * kDeg;
    if (h2p < 0.0)
        h2p += 360.0;

    double hMean;
    if (std::fabs(h1p - h2p) <= 180.0)
        hMean = (h1p + h2p) / 2.0;
    else if (h1p + h2p < 360.0)
        hMean = (h1p + h2p + 360.0) / 2.0;
    else
        hMean = (h1p + h2p - 360.0) / 2.0;

    const double T = 1.0 - 0.17 * std::cos((hMean - 30.0) * kRad) + 0.24 * std::cos(2.0 * hMean * kRad)
                   + 0.32 * std::cos((3.0 * hMean + 6.0) * kRad) - 0.20 * std::cos((4.0 * hMean - 63.0) * kRad);

    double dhp = h2p - h1p;
    if (std::fabs(dhp) > 180.0)
        dhp += h1p >= h2p ? 360.0 : -360.0;
    const double dHp = 2.0 * std::sqrt(c1p * c2p) * std::sin(dhp / 2.0 * kRad);
    const double dLp = L2 - L1;
    const double dCp = c2p - c1p;

    const double lMean = (L1 + L2) / 2.0;
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double SL = unitSL ? 1.0 : 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double cpMean = (c1p + c2p) / 2.0;
    const double SC = 1.0 + 0.045 * cpMean;
    const double SH = 1.0 + 0.015 * cpMean * T;
    const double dTheta = 30.0 * std::exp(-((hMean - 275.0) / 25.0) * ((hMean - 275.0) / 25.0));
    const double c7 = std::pow(cpMean, 7.0);
    const double RC = cpMean > 0.0 ? 2.0 * std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))) : 0.0;
    const double RT = -std::sin(2.0 * dTheta * kRad) * RC;

    const double tL = dLp / SL, tC = dCp / SC, tH = dHp / SH;
    const double e = std::sqrt(tL * tL + tC * tC + tH * tH + RT * tC * tH);
    if (parts) {
        parts->L = static_cast<float>(-tL);
        parts->C = static_cast<float>(-tC);
        parts->H = static_cast<float>(-tH);
    }
    return static_cast<float>(e);
}

double C::DeltaE2000L(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    return DeltaE2000(ref, sample, parts, true);
}

double C::deltaE(const LabColor& ref, const LabColor& sample, dE_type type, double* dL, double* dC,
                 double* dH)
{
    const LABCol r{float(ref.L), float(ref.a), float(ref.b)};
    const LABCol s{float(sample.L), float(sample.a), float(sample.b)};
    LCHCol parts;
    double e;
    switch (type) {
    case dE_CIE76: e = DeltaEStd(r, s, &parts); break;
    case dE_CIE94: e = DeltaE96(r, s, &parts); break;
    case dE_CIE2000L: e = DeltaE2000(r, s, &parts, true); break;
    default: e = DeltaE2000(r, s, &parts, false); break;
    }
    if (dL)
        *dL = parts.L;
    if (dC)
        *dC = parts.C;
    if (dH)
        *dH = parts.H;
    return e;
}
