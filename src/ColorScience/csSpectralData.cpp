/*
 * Maps observer, daylight component and illuminant numbers to constant sample arrays with their
 * wavelength grids. Each lookup returns a small Table that points into static data, so no samples
 * are copied until toSpectrum is called. A number without data yields a count of 0, which callers
 * must test before relying on the values; csContext::setIlluminant uses it to keep its present
 * spectrum.
 */
#include "csSpectralData.h"

namespace {

#include "data/cie_daylight.inc"
#include "data/cie_deviate_observer.inc"
#include "data/cie_illuminants.inc"
#include "data/cie_observers.inc"

// Equal energy: two samples of 1.0 spanning every grid the system uses.
constexpr float kIllE[2] = {1.0f, 1.0f};

// Deduces the count from the array, so it cannot disagree with the data. Arrays picked through a
// pointer have lost their length and need the count written out.
template <uint32_t N>
constexpr csSpectralData::Table table(uint32_t start, uint32_t inc, const float (&values)[N])
{
    return csSpectralData::Table{start, inc, N, values};
}

} // namespace

namespace csSpectralData {

Table observer(int observer, int channel)
{
    // Must precede the switch, as channel indexes the three-element arrays unchecked.
    if (channel < 0 || channel > 2)
        return Table{0, 1, 0, nullptr};
    switch (observer) {
    case 1: {
        const float* const f[3] = {kCie1964_10_x, kCie1964_10_y, kCie1964_10_z};
        return Table{360, 1, 471, f[channel]};
    }
    case 2: {
        const float* const f[3] = {kCieDeviate_x, kCieDeviate_y, kCieDeviate_z};
        // 81 samples at 5 nm end at 380 + 80 * 5 = 780 nm.
        return Table{380, 5, 81, f[channel]};
    }
    default: {
        const float* const f[3] = {kCie1931_2_x, kCie1931_2_y, kCie1931_2_z};
        return Table{360, 1, 471, f[channel]};
    }
    }
}

Table daylightComponent(int component)
{
    switch (component) {
    case 0: return table(300, 5, kCieDaylightS0);
    case 1: return table(300, 5, kCieDaylightS1);
    case 2: return table(300, 5, kCieDaylightS2);
    default: return Table{0, 1, 0, nullptr};
    }
}

Table illuminant(int illuminant)
{
    // Ties the array lengths to the grids passed below: 530 steps of 1 nm, or 106 steps of 5 nm,
    // both span 300 .. 830.
    static_assert(sizeof(kIllA) / sizeof(float) == 531, "A: 300 .. 830 nm at 1 nm");
    static_assert(sizeof(kIllD65) / sizeof(float) == 531, "D65: 300 .. 830 nm at 1 nm");
    static_assert(sizeof(kIllD50) / sizeof(float) == 107, "D50: 300 .. 830 nm at 5 nm");
    static const float* const fluorescent[12] = {kIllF1, kIllF2, kIllF3, kIllF4, kIllF5, kIllF6,
                                                 kIllF7, kIllF8, kIllF9, kIllF10, kIllF11, kIllF12};
    static const float* const fl3[15] = {kIllFL3_1, kIllFL3_2, kIllFL3_3, kIllFL3_4, kIllFL3_5,
                                         kIllFL3_6, kIllFL3_7, kIllFL3_8, kIllFL3_9, kIllFL3_10,
                                         kIllFL3_11, kIllFL3_12, kIllFL3_13, kIllFL3_14, kIllFL3_15};
    static const float* const hp[5] = {kIllHP1, kIllHP2, kIllHP3, kIllHP4, kIllHP5};
    if (illuminant == 1)
        return table(300, 5, kIllD50);
    if (illuminant == 2)
        return table(300, 1, kIllA);
    if (illuminant == 3)
        return table(300, 1, kIllD65);
    // The offset turns the context's number into an array index: 4 is F1, 15 is F12.
    if (illuminant >= 4 && illuminant <= 15)
        return Table{380, 5, 81, fluorescent[illuminant - 4]};
    // Two samples, at 300 and 900 nm, are enough for a constant function.
    if (illuminant == 16)
        return Table{300, 600, 2, kIllE};
    if (illuminant == 19)
        return table(320, 5, kIllB);
    if (illuminant == 20)
        return table(320, 5, kIllC);
    if (illuminant >= 21 && illuminant <= 35)
        return Table{380, 5, 81, fl3[illuminant - 21]};
    if (illuminant >= 36 && illuminant <= 40)
        return Table{380, 5, 81, hp[illuminant - 36]};
    return Table{0, 1, 0, nullptr};
}

} // namespace csSpectralData
