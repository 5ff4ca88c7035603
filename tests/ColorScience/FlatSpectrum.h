// A spectrum of one value at every sample, for the spectral tests.
#pragma once

#include "ColorScience/Spectrum.h"

inline SPECTRUM flatSpectrum(double value, int start = 400, int end = 700, int increment = 10)
{
    SPECTRUM s = {};
    s.start = start;
    s.end = end;
    s.increment = increment;
    for (int k = 0; k < spectrumSampleCount(s); ++k)
        s.samples[k] = value;
    return s;
}
