/*
 * Turns sampled reflectance spectra into status densities, XYZ and specular-free reflectance, and
 * works back from a colour to a spectrum. The three density functions share one path: pick 31
 * samples from the caller's grid, weight them per channel, clamp, and take the logarithm. The
 * spectrum search relies on the calls that take an illuminant and observers, not on the fixed D50
 * sum defined here. Functions that can fail write their result only at the end, so a failed call
 * leaves the output alone.
 */
#include "StatusDensities.h"

#include <algorithm>
#include <cmath>

#include "ColorConversions.h"
#include "DeltaE.h"

#include "data/astm_e308_d50_2deg_10nm.inc"
#include "data/iso5_3_status_densities.inc"
#include "data/spin2spex.inc"

const ILLUM_COEFFS Spin2Spex_tbl = {"Spin2Spex", 380, 780, 5, kSpin2SpexValues};

namespace {

constexpr int kBands = 31;  // 400 to 700 nm in 10 nm steps

// The spectrum's samples at 400, 410, ... 700 nm, when its grid holds them all.
bool samples400to700(const SPECTRUM& s, double* r)
{
    const int n = spectrumSampleCount(s);
    if (n == 0 || 10 % s.increment != 0 || s.start > 400 || s.end < 700
        || (400 - s.start) % s.increment != 0)
        return false;
    // A grid from 380 nm in 5 nm steps gives step 2 and first 4, so k = 30 reads index 64, which
    // is 700 nm.
    const int step = 10 / s.increment;
    const int first = (400 - s.start) / s.increment;
    for (int k = 0; k < kBands; ++k)
        r[k] = s.samples[first + k * step];
    return true;
}

short statusDensities(const SPECTRUM* s, const float (*w)[4], CMYKCol* out)
{
    double r[kBands];
    if (!samples400to700(*s, r))
        return kSpectralUnsupported;
    // Percent values times weights summing to 100000 reach 1e7 for a perfect white, hence the
    // divisor. A flat 10 % spectrum gives 0.1 and so density 1.
    double rho[4] = {};
    for (int k = 0; k < kBands; ++k)
        for (int c = 0; c < 4; ++c)
            rho[c] += w[k][c] * r[k] / 1e7;
    float d[4];
    for (int c = 0; c < 4; ++c) {
        // A factor of 0 would give an infinite density and a negative one none at all.
        const double f = std::clamp(rho[c], 1e-6, 1.0);
        d[c] = float(-std::log10(f));
    }
    // Each ink is read through its complementary colour: yellow absorbs blue, magenta green and
    // cyan red.
    out->Y = d[0];  // blue
    out->M = d[1];  // green
    out->C = d[2];  // red
    out->K = d[3];  // visual
    return kSpectralOK;
}

// The flat spectrum 400 to 700 nm in 10 nm steps.
SPECTRUM flat(double c)
{
    SPECTRUM s = {};
    s.start = 400;
    s.end = 700;
    s.increment = 10;
    for (int k = 0; k < kBands; ++k)
        s.samples[k] = c;
    return s;
}

}  // namespace

short Spectral2XYZ(const float* v, XYZCol* xyz, short)
{
    // The final divisor 100000 undoes the factor 1000 in the weights and the 100 of the percent
    // scale.
    double X = 0, Y = 0, Z = 0;
    for (int k = 0; k < kBands; ++k) {
        X += v[k] * Ill_D50_2deg_400_700[k][0];
        Y += v[k] * Ill_D50_2deg_400_700[k][1];
        Z += v[k] * Ill_D50_2deg_400_700[k][2];
    }
    *xyz = {float(X / 100000.0), float(Y / 100000.0), float(Z / 100000.0)};
    return kSpectralOK;
}

short Spectral2StatusT(const SPECTRUM* s, CMYKCol* out)
{
    return statusDensities(s, StatusT_400_700, out);
}

short Spectral2StatusE(const SPECTRUM* s, CMYKCol* out)
{
    return statusDensities(s, StatusE_400_700, out);
}

short Spectral2StatusA(const SPECTRUM* s, CMYKCol* out)
{
    return statusDensities(s, StatusA_400_700, out);
}

short Spectral2StatusI(const SPECTRUM*, CMYKCol*)
{
    return kSpectralUnsupported;
}

short Spin2Spex(const SPECTRUM* in, SPECTRUM* out)
{
    const int n = spectrumSampleCount(*in);
    if (n == 0)
        return kSpectralUnsupported;
    const ILLUM_COEFFS& t = Spin2Spex_tbl;
    const int rows = (t.end - t.start) / t.increment + 1;
    // Starting from a copy keeps the grid and the samples outside the table's range, and lets in
    // and out be the same object.
    SPECTRUM r = *in;
    for (int k = 0; k < n; ++k) {
        const double w = double(in->start) + double(k) * in->increment;
        if (w < t.start || w > t.end)
            continue;
        // At 412 nm pos is 6.4, so row 6 counts 0.6 and row 7 counts 0.4. At 780 nm pos is 80, the
        // last row, which is used alone because no row follows it.
        const double pos = (w - t.start) / t.increment;
        const int i = std::min(int(pos), rows - 1);
        const double f = pos - i;
        const double spec = i + 1 < rows ? (1.0 - f) * t.values[i] + f * t.values[i + 1]
                                         : double(t.values[i]);
        r.samples[k] = (100.0 - spec) * in->samples[k] / 100.0;
    }
    *out = r;
    return kSpectralOK;
}

short XYZ2Spectral_iterate(const XYZCol* target, SPECTRUM* out, const SPECTRUM* illuminant,
                           ObserverList observers, short i)
{
    if (!std::isfinite(target->X) || !std::isfinite(target->Y) || !std::isfinite(target->Z))
        return kSpectralUnsupported;
    XYZCol white;
    if (Spectral2XYZ(illuminant, &white, observers, i) != kSpectralOK || !(white.Y > 0.0f))
        return kSpectralUnsupported;
    white = {white.X * 100.0f / white.Y, 100.0f, white.Z * 100.0f / white.Y};
    LABCol goal;
    XYZ2Lab(target, &goal, &white);

    XYZCol xyz;
    LABCol lab;
    // Each call overwrites xyz and lab, and the loops below read them as the colour of the current
    // s.
    auto colourOf = [&](const SPECTRUM& s) {
        return Spectral2XYZLAB(&s, &xyz, &lab, illuminant, observers, i) == kSpectralOK;
    };

    // A flat spectrum of the target's lightness; reflectance stops at 200 %.
    SPECTRUM s = flat(0.0);
    for (int c = 0; c <= 200; ++c) {
        s = flat(c);
        if (!colourOf(s))
            return kSpectralUnsupported;
        if (lab.L >= goal.L)
            break;
    }
    float best = DeltaE2000(goal, lab, nullptr);
    SPECTRUM bestSpectrum = s;

    struct Band
    {
        int first, last;
        float XYZCol::*component;
    };
    const Band bands[] = {{0, 9, &XYZCol::Z}, {20, 30, &XYZCol::X}, {10, 19, &XYZCol::Y}};
    // Each band moves by 1 % a step; this many steps cover any reflectance that can matter,
    // and end the walk when the illuminant gives the band no light to change the component.
    constexpr int kMaxSteps = 2000;
    for (int round = 0; round < 10; ++round) {
        for (const Band& b : bands) {
            const float want = target->*b.component;
            // The direction is chosen once per band. The walk stops when the component is within 1
            // of the target, leaves 0 to 150, or the band is all zero.
            const double step = want > xyz.*b.component ? 1.0 : -1.0;
            for (int n = 0; n < kMaxSteps; ++n) {
                const float have = xyz.*b.component;
                const bool anyAbove = std::any_of(s.samples + b.first, s.samples + b.last + 1,
                                                  [](double v) { return v > 0.0; });
                if (!(std::fabs(have - want) > 1.0 && have >= 0.0f && have < 150.0f && anyAbove))
                    break;
                for (int k = b.first; k <= b.last; ++k)
                    s.samples[k] = std::max(0.0, s.samples[k] + step);
                if (!colourOf(s))
                    return kSpectralUnsupported;
            }
            const float d = DeltaE2000(goal, lab, nullptr);
            // Moving one band also shifts the other two components, so a later step can be worse.
            // The walk continues from s regardless, and only the best spectrum is kept aside.
            if (d < best) {
                best = d;
                bestSpectrum = s;
            }
        }
        if (best <= 3.0f)
            break;
    }
    *out = bestSpectrum;
    return kSpectralOK;
}
