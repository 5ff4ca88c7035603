#include "DeltaE.h"

#include <cmath>

#include "ColorConversions.h"
#include "DeltaE_Report.h"
#include "G_COLOR.h"

namespace {

constexpr double kDegToRadD = 0.017453292519943295;
constexpr double kRadToDegD = 57.29577951308232;
constexpr float kDegToRadF = 0.01745328f;
// Cosines and sines of the fixed angles of CIEDE2000's T term: 30, 6 and 63 degrees.
constexpr double kCos30 = 0.8660254037844387, kSin30 = 0.5;
constexpr double kCos6 = 0.9945218953682733, kSin6 = 0.10452846326765347;
constexpr double kCos63 = 0.4539904997395468, kSin63 = 0.8910065241883678;
constexpr double k25Pow7 = 6103515625.0;  // 25^7
constexpr double kCos116 = -0.4383711467890774;  // cos 116 degrees, inside the 116.9 where step 10 fades

// The hue in degrees as the 0-100 hue scale hands it on (both products stored as floats), so
// that hue differences agree with the values the rest of the library stores.
float hueDegreesVia100(float a, float b)
{
    const float h100 = HueAngle(a, b) * 0.27777777f;
    return h100 * 3.6f;
}

double chroma(float a, float b)
{
    return std::sqrt(double(a) * a + double(b) * b);
}

double pow7(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

float cmc(LABCol ref, LABCol sample, float* dL, float* dC, float* dH, float* deltaH, float l,
          float c)
{
    const double L1 = ref.L, L2 = sample.L;
    const double C1 = chroma(ref.a, ref.b), C2 = chroma(sample.a, sample.b);
    const double h1 = hueDegreesVia100(ref.a, ref.b);

    const double SL = (L1 < 16.0) ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1);
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    const double C1_4 = C1 * C1 * C1 * C1;
    const double F = std::sqrt(C1_4 / (C1_4 + 1900.0));
    const double T = (h1 >= 164.0 && h1 < 345.0)
                         ? 0.56 + std::fabs(0.2 * std::cos((h1 + 168.0) * kDegToRadF))
                         : 0.36 + std::fabs(0.4 * std::cos((h1 + 35.0) * kDegToRadF));
    const double SH = SC * (F * T + 1.0 - F);

    const double dLab = L1 - L2;
    const double dCab = C1 - C2;
    const double da = double(ref.a) - sample.a, db = double(ref.b) - sample.b;
    const double e76sq = dLab * dLab + da * da + db * db;
    const double dHab = std::sqrt(std::fabs(e76sq - dLab * dLab - dCab * dCab));

    const double wl = dLab / (l * SL), wc = dCab / (c * SC), wh = dHab / SH;
    if (dL)
        *dL = float(-wl);
    if (dC)
        *dC = float(-wc);
    if (dH)
        *dH = float(wh);
    if (deltaH)
        *deltaH = float(dHab);
    return float(std::sqrt(wl * wl + wc * wc + wh * wh));
}

template <typename Formula>
DeltaE_Report setStatistics(const G_COLOR* set, short n, Formula formula)
{
    DeltaE_Report report = {};
    if (set == nullptr || n < 2)
        return report;  // no pair: no difference, rather than 0/0
    double sum = 0.0;
    float maxDiff = 0.0f;
    long long pairs = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const float d = formula(set[i].lab, set[j].lab);
            sum += d;
            if (d > maxDiff)
                maxDiff = d;
            ++pairs;
        }
    }
    report.mean = float(sum / double(pairs));
    report.max = maxDiff;
    return report;
}

}  // namespace

float DeltaE(LABCol ref, LABCol sample, LCHCol* parts)
{
    const double dL = double(ref.L) - sample.L;
    const double da = double(ref.a) - sample.a;
    const double db = double(ref.b) - sample.b;
    if (parts)
        *parts = DeltaLCH(ref, sample);
    return float(std::sqrt(dL * dL + da * da + db * db));
}

float DeltaE(LABCol ref, LABCol sample, float* huePart)
{
    const double dL = double(ref.L) - sample.L;
    const double da = double(ref.a) - sample.a;
    const double db = double(ref.b) - sample.b;
    const double e2 = dL * dL + da * da + db * db;
    if (huePart) {
        const double dC = chroma(ref.a, ref.b) - chroma(sample.a, sample.b);
        *huePart = float(std::sqrt(std::fabs(e2 - dL * dL - dC * dC)));
    }
    return float(std::sqrt(e2));
}

LCHCol DeltaLCH(LABCol ref, LABCol sample)
{
    LCHCol d;
    d.L = ref.L - sample.L;
    d.C = float(chroma(ref.a, ref.b) - chroma(sample.a, sample.b));
    d.H = hueDegreesVia100(ref.a, ref.b) - hueDegreesVia100(sample.a, sample.b);
    return d;
}

float DeltaE96(LABCol ref, LABCol sample, LCHCol* parts)
{
    const double C1 = chroma(ref.a, ref.b), C2 = chroma(sample.a, sample.b);
    const double Cg = std::sqrt(C1 * C2);
    const double SC = 1.0 + 0.045 * Cg;
    const double SH = 1.0 + 0.015 * Cg;
    const double dL = double(ref.L) - sample.L;
    const double dC = C1 - C2;
    const double q = 2.0 * (C1 * C2 - double(ref.a) * sample.a - double(ref.b) * sample.b);
    const double dH = q > 0.0 ? std::sqrt(q) : -std::sqrt(-q);
    const double wc = dC / SC, wh = dH / SH;
    if (parts) {
        parts->L = float(dL);
        parts->C = float(C1 >= C2 ? std::fabs(wc) : -std::fabs(wc));
        parts->H = float(dH >= 0.0 ? std::fabs(wh) : -std::fabs(wh));
    }
    return float(std::sqrt(dL * dL + wc * wc + wh * wh));
}

float DeltaE2000(LABCol ref, LABCol sample, LCHCol* parts, bool unitSL)
{
    return DeltaE2000(ref, chroma(ref.a, ref.b), sample, parts, unitSL);
}

float DeltaE2000(LABCol ref, double refChroma, LABCol sample, LCHCol* parts, bool unitSL)
{
    const double L1 = ref.L, a1 = ref.a, b1 = ref.b;
    const double L2 = sample.L, a2 = sample.a, b2 = sample.b;

    // 1-2: a* rescaled so that near-neutral colours get their hue right. C^7 / (C^7 + 25^7) is
    // the published 1 / ((25 / C)^7 + 1) without its two divisions (and 0 for C = 0).
    const double Cbar = 0.5 * (refChroma + chroma(sample.a, sample.b));
    const double Cbar7 = pow7(Cbar);
    const double G = 0.5 * (1.0 - std::sqrt(Cbar7 / (Cbar7 + k25Pow7)));
    const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
    const double C1p = std::sqrt(a1p * a1p + b1 * b1);
    const double C2p = std::sqrt(a2p * a2p + b2 * b2);
    const double chromaProduct = C1p * C2p;

    // 3-6: the mean hue Hbarp (degrees, [0, 360)), its cosine and sine, and the hue difference
    // dHp. Fitting calls this millions of times: for two chromatic colours less than 90 degrees
    // apart in hue (nearly every pair a fit compares) the mean hue is the direction of the sum
    // of the two unit hue vectors and dHp follows from their cross and dot products, which saves
    // one atan2 and five of the six cosines and sines of the published steps; the other pairs
    // take the published steps.
    const double dot = a1p * a2p + b1 * b2;
    double Hbarp, cosH, sinH, dHp;
    bool blueTerm = true;
    if (chromaProduct > 0.0 && dot > 0.0) {
        // The sum of the unit vectors times C1p C2p.
        const double x = a1p * C2p + a2p * C1p, y = b1 * C2p + b2 * C1p;
        const double inverseLength = 1.0 / std::sqrt(x * x + y * y);
        cosH = x * inverseLength, sinH = y * inverseLength;
        // The blue-region term (step 10) weighs exp(-((Hbarp - 275) / 25)^2), below 1e-17 for
        // a mean hue under 116.9 degrees: there it is left out (its share of the difference is
        // below 1e-17) and the angle itself not needed.
        blueTerm = !(sinH > 0.0 && cosH > kCos116);
        Hbarp = blueTerm ? std::atan2(y, x) * kRadToDegD : 0.0;
        if (Hbarp < 0.0)
            Hbarp += 360.0;
        // 2 sqrt(C1p C2p) sin(dh / 2) with sin(dh) = cross / P, cos(dh) = dot / P, |dh| < 90.
        const double cross = a1p * b2 - b1 * a2p;
        dHp = std::sqrt(2.0) * cross / std::sqrt(chromaProduct + dot);
    } else {
        // Hue angles in degrees, [0, 360).
        double h1p = (a1p == 0.0 && b1 == 0.0) ? 0.0 : std::atan2(b1, a1p) * kRadToDegD;
        double h2p = (a2p == 0.0 && b2 == 0.0) ? 0.0 : std::atan2(b2, a2p) * kRadToDegD;
        if (h1p < 0.0)
            h1p += 360.0;
        if (h2p < 0.0)
            h2p += 360.0;
        // Mean hue by the published rule (Sharma, Wu, Dalal 2005, eq. 14): when the hues lie
        // more than 180 degrees apart the mean is taken the short way round, which means adding
        // 360 to a sum below 360 and subtracting 360 from a sum of 360 or more. A neutral colour
        // has no hue, so the mean is then the other colour's hue.
        const double hueSum = h1p + h2p;
        if (chromaProduct == 0.0)
            Hbarp = hueSum;
        else if (std::fabs(h1p - h2p) <= 180.0)
            Hbarp = 0.5 * hueSum;
        else if (hueSum < 360.0)
            Hbarp = 0.5 * (hueSum + 360.0);
        else
            Hbarp = 0.5 * (hueSum - 360.0);
        cosH = std::cos(Hbarp * kDegToRadD), sinH = std::sin(Hbarp * kDegToRadD);
        double dhp = 0.0;
        if (chromaProduct != 0.0) {
            dhp = h2p - h1p;
            if (dhp > 180.0)
                dhp -= 360.0;
            else if (dhp < -180.0)
                dhp += 360.0;
        }
        dHp = 2.0 * std::sqrt(chromaProduct) * std::sin(0.5 * dhp * kDegToRadD);
    }

    // 5: T from the multiple angles of Hbarp (cos 2H, cos 3H, cos 4H and their sines).
    const double cos2 = cosH * cosH - sinH * sinH, sin2 = 2.0 * sinH * cosH;
    const double cos3 = cos2 * cosH - sin2 * sinH, sin3 = sin2 * cosH + cos2 * sinH;
    const double cos4 = cos2 * cos2 - sin2 * sin2, sin4 = 2.0 * sin2 * cos2;
    const double T = 1.0 - 0.17 * (cosH * kCos30 + sinH * kSin30) + 0.24 * cos2
                     + 0.32 * (cos3 * kCos6 - sin3 * kSin6) - 0.20 * (cos4 * kCos63 + sin4 * kSin63);

    // 7-9
    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    const double Lbar = 0.5 * (L1 + L2);
    const double l50sq = (Lbar - 50.0) * (Lbar - 50.0);
    const double SL = unitSL ? 1.0 : 1.0 + 0.015 * l50sq / std::sqrt(20.0 + l50sq);
    const double Cbarp = 0.5 * (C1p + C2p);
    const double SC = 1.0 + 0.045 * Cbarp;
    const double SH = 1.0 + 0.015 * Cbarp * T;

    // 10: the blue-region rotation term.
    double RT = 0.0;
    if (blueTerm) {
        const double hx = (Hbarp - 275.0) / 25.0;
        const double dTheta = 30.0 * std::exp(-hx * hx);
        const double Cbarp7 = pow7(Cbarp);
        const double RC = 2.0 * std::sqrt(Cbarp7 / (Cbarp7 + k25Pow7));
        RT = -std::sin(2.0 * dTheta * kDegToRadD) * RC;
    }

    // 11
    const double wl = dLp / SL, wc = dCp / SC, wh = dHp / SH;
    const double e2 = wl * wl + wc * wc + wh * wh + RT * wc * wh;
    if (parts) {
        parts->L = float(-wl);
        parts->C = float(-wc);
        parts->H = float(-wh);
    }
    return float(std::sqrt(e2 > 0.0 ? e2 : 0.0));
}

float DeltaE2000L(LABCol ref, LABCol sample, LCHCol* parts)
{
    return DeltaE2000(ref, sample, parts, true);
}

float DeltaE_CMC(LABCol ref, LABCol sample)
{
    return cmc(ref, sample, nullptr, nullptr, nullptr, nullptr, 2.0f, 1.0f);
}

float DeltaE_CMC(LABCol ref, LABCol sample, float* dL, float* dC, float* dH, float* deltaH)
{
    return cmc(ref, sample, dL, dC, dH, deltaH, 2.0f, 1.0f);
}

float DeltaE_CMC_lc(LABCol ref, LABCol sample, float* dL, float* dC, float* dH, float* deltaH,
                    float l, float c)
{
    return cmc(ref, sample, dL, dC, dH, deltaH, l, c);
}

float DeltaE_Hunter(XYZCol ref, XYZCol sample, XYZCol white)
{
    LABCol h1, h2;
    XYZ2HunterLab(&ref, &h1, &white);
    XYZ2HunterLab(&sample, &h2, &white);
    const double dL = double(h1.L) - h2.L, da = double(h1.a) - h2.a, db = double(h1.b) - h2.b;
    return float(std::sqrt(dL * dL + da * da + db * db));
}

float DeltaE_FMC2(XYZCol ref, XYZCol sample)
{
    return DeltaE_FMC2(ref, sample, nullptr, nullptr, nullptr, nullptr);
}

float DeltaE_FMC2(XYZCol ref, XYZCol sample, float* rg, float* yb, float* L, float* C)
{
    auto P = [](const XYZCol& c) { return 0.724 * c.X + 0.382 * c.Y - 0.098 * c.Z; };
    auto Q = [](const XYZCol& c) { return -0.48 * c.X + 1.37 * c.Y + 0.1276 * c.Z; };
    auto S = [](const XYZCol& c) { return 0.686 * c.Z; };

    const double P1 = P(ref), Q1 = Q(ref), S1 = S(ref), Y1 = ref.Y;
    const double dP = P(sample) - P1, dQ = Q(sample) - Q1, dS = S(sample) - S1;
    const double P1sq = P1 * P1, Q1sq = Q1 * Q1;
    const double a = std::sqrt(1.73056e-5 * (P1sq + Q1sq)
                               / (1.0 + 2.73 * P1sq * Q1sq / (P1sq * P1sq + Q1sq * Q1sq)));
    const double b = std::sqrt(3.0975998e-4 * (S1 * S1 + 0.20151122 * Y1 * Y1));
    const double K1 = 0.054 + 0.46 * std::cbrt(Y1);
    const double K2 = 0.465 * K1 - 0.062;
    const double rPQ = std::sqrt(P1sq + Q1sq);
    const double dCrg = K1 * (Q1 * dP - P1 * dQ) / (rPQ * a);
    const double dCyb = K1 * (S1 * (P1 * dP + Q1 * dQ) / (P1sq + Q1sq) - dS) / b;
    const double dL = K2 * 0.279 * (P1 * dP + Q1 * dQ) / (rPQ * a);
    if (rg)
        *rg = float(dCrg);
    if (yb)
        *yb = float(dCyb);
    if (L)
        *L = float(dL);
    if (C)
        *C = float(std::sqrt(dCrg * dCrg + dCyb * dCyb));
    return float(std::sqrt(dCrg * dCrg + dCyb * dCyb + dL * dL));
}

float DeltaSp(const SPECTRUM* a, const SPECTRUM* b)
{
    const int n = spectrumSampleCount(*a);
    if (n == 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(a->samples[i] - b->samples[i]);
    return float(sum / n);
}

DeltaE_Report DeltaE(const G_COLOR* set, short n)
{
    return setStatistics(set, n, [](LABCol r, LABCol s) { return DeltaE(r, s, (LCHCol*)nullptr); });
}

DeltaE_Report DeltaE96(const G_COLOR* set, short n)
{
    return setStatistics(set, n, [](LABCol r, LABCol s) { return DeltaE96(r, s, nullptr); });
}

DeltaE_Report DeltaE_CMC(const G_COLOR* set, short n)
{
    return setStatistics(set, n, [](LABCol r, LABCol s) { return DeltaE_CMC(r, s); });
}
