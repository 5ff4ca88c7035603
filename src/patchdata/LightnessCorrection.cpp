/*
 * Each correction hands a one-argument lightness map to correct, which applies it to the records
 * in one pass and rebuilds XYZ from the changed Lab in a second. The corrections overwrite L* in
 * place, so calling one twice applies its curve twice. referenceLiftOf changes no data; it only
 * tells the caller whether and where a lift belongs.
 */
#include "LightnessCorrection.h"
#include "ProfileTypes.h"

#include <cmath>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/CubicSplines.h"

namespace {

// Replaces every record's L*, then recomputes XYZ from the Lab when the set holds Lab.
template <typename Map>
short correct(CollectData* set, Map map)
{
    for (int32_t i = 0; i < set->count; ++i)
        set->colors[i].lab.L = map(set->colors[i].lab.L);
    if (set->count > 0 && set->colors[0].lab.L != -1.0f)
        for (int32_t i = 0; i < set->count; ++i)
            Lab2XYZ(&set->colors[i].lab, &set->colors[i].xyz);
    return kPDNoErr;
}

}  // namespace

float ACRLightness(float L)
{
    // Built once and shared by later calls; the middle point is about (49.8, 58.8).
    static const std::vector<xyPair> curve = {
        {0.0f, 0.0f}, {float(100.0 * 127 / 255), float(100.0 * 150 / 255)}, {100.0f, 100.0f}};
    return spline1(curve, 1.0f, L);
}

ReferenceLift referenceLiftOf(bool dcp, bool captureOne, int type, bool spectral)
{
    // Tested before dcp, so captureOne decides when both flags are set.
    if (captureOne) return type == kProfileTypeC1Film ? ReferenceLift::Chart : ReferenceLift::None;
    if (!dcp) return ReferenceLift::None;
    if (type == kProfileTypeGrayscale) return ReferenceLift::Chart;
    if (type == kProfileTypeReproPlus) return spectral ? ReferenceLift::UnderLight : ReferenceLift::Chart;
    return ReferenceLift::None;
}

short ACRCorrectLightnes(CollectData* set)
{
    return correct(set, ACRLightness);
}

short C1CorrectLightness(CollectData* set)
{
    static const float y[21] = {0.0f,  5.8f,  13.3f, 19.6f, 26.5f, 34.5f, 42.5f,
                                50.0f, 56.5f, 62.5f, 69.3f, 75.7f, 82.2f, 87.4f,
                                91.3f, 93.3f, 94.8f, 96.4f, 97.4f, 98.7f, 100.0f};
    // The 21 values sit 5 apart: i = 7 gives x = 35, which maps to 50.
    std::vector<xyPair> curve;
    for (int i = 0; i <= 20; ++i)
        curve.push_back({float(i * 100 / 20), y[i]});
    return correct(set, [&](float L) { return spline1(curve, 1.0f, L); });
}

short BiasCorrectLightness(CollectData* set, float bias)
{
    // Bias 0.25 gives k = 2, so L* 50 becomes 0.5 / (0.5 * 2 + 1) = 0.25, that is 25.
    const double k = 1.0 / double(bias) - 2.0;
    return correct(set, [k](float L) {
        const float t = L / 100.0f;
        const double tt = t / ((1.0 - t) * k + 1.0);
        if (tt >= 1.0)
            return 100.0f;
        // Written as a negation so that NaN also ends as 0.
        if (!(tt > 0.0))
            return 0.0f;
        return float(100.0 * tt);
    });
}

short GammaCorrectLightness(CollectData* set, double gamma)
{
    return correct(set, [gamma](float L) { return float(std::pow(L / 100.0, gamma) * 100.0); });
}
