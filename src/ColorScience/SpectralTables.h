// The built-in illuminants and observers of the single-precision colour library (constant data,
// see IlluminantTables.cpp and ObserverTables.cpp for their sources).
#pragma once

#include "Spectrum.h"

// Indices of Illuminants.
enum IlluminantIndex : short {
    kIlluminantE = 0,
    kIlluminantA = 1,
    kIlluminantB = 2,
    kIlluminantC = 3,
    kIlluminantD50 = 4,  // the one used everywhere in the system
    kIlluminantD55 = 5,
    kIlluminantD65 = 6,
    kIlluminantD75 = 7,
    kIlluminantF2 = 8,
    kIlluminantUV = 9,
    kIlluminantCount = 10
};

// Indices of Observers.
enum ObserverIndex : short { kObserver2Degree = 0, kObserver10Degree = 1, kObserverCount = 2 };

// Null-terminated.
extern const ILLUM_COEFFS* const Illuminants[];
extern const ILLUM_COEFFS IlluminantD50;
// Followed by null pointers.
extern const XYZ_COEFFS* const Observers[];
