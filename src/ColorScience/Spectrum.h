// Sampled spectra and the built-in illuminant and observer records of the single-precision colour
// library. Reflectance samples are percentages: a perfect reflector is 100 at every wavelength.
#pragma once

#include <cstdint>

struct SPECTRUM
{
    static constexpr int cMaxSamples = 120;

    int32_t start;      // nm of sample 0
    int32_t end;        // nm of the last sample
    int32_t increment;  // nm between samples
    double samples[cMaxSamples];  // sample k belongs to start + k * increment
};

// A built-in illuminant: (end - start) / increment + 1 relative spectral powers.
struct ILLUM_COEFFS
{
    const char* name;
    int32_t start;
    int32_t end;
    int32_t increment;
    const float* values;
};

// A built-in observer: one (x-bar, y-bar, z-bar) triple per wavelength.
struct XYZ_COEFFS
{
    const char* name;
    int32_t start;
    int32_t end;
    int32_t increment;
    const float (*cmf)[3];
};

// Number of samples a spectrum uses, or 0 when its grid is not usable (no positive increment,
// end before start, or more samples than the record holds). Never trust the grid of a spectrum
// read from a file: every loop over samples goes through this.
inline int spectrumSampleCount(const SPECTRUM& s)
{
    if (s.increment <= 0 || s.end < s.start)
        return 0;
    const int64_t n = (int64_t(s.end) - s.start) / s.increment + 1;
    return n > SPECTRUM::cMaxSamples ? 0 : int(n);
}
