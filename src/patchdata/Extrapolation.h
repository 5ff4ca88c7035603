// Extrapolation of CMYK grid sets: every black level's cube of CMY combinations (levels 0 to
// 100, C slowest and Y fastest) gets one layer of virtual patches below 0 (lighter than the
// paper) and/or one above 100, filled by continuing the line through the two outer measured
// layers (Lab, or every spectral sample); then the device values are rescaled so that the
// enlarged range again spans 0 to 100, and three tone curves' control y values onto the enlarged
// range.
#pragma once

#include "CollectData.h"

class Curves;

// Extrapolates the source into the destination (which must exist; its records are replaced).
// A negative low is first moved towards 0 by bisection until the paper extrapolated to it has
// L* of at most 100 (within 0.5). The destination's device values and the curves' control y are
// rescaled from [low, high] to [0, 100]. Status: that of CollectData::mGetKLevels; -32764 for a
// low above 0 or a high below 100; -32756 when a black level is not a complete cube with C
// slowest, its outer levels are not 0 and 100, or the first record is not the paper white (in
// all these cases the destination, the curves and low are untouched); else 0, the result of
// extrap, or -32765 when the colorimetry of a spectrum cannot be computed.
short PerformExtrapolation(CollectData* source, CollectData*& destination, Curves** curves,
                           const SPECTRUM& illuminant, float& low, float high);
// Fills the new layers of every cube of the destination (whose black-level table holds the
// enlarged grids) from the source; lowExtended says whether the low layer exists. -1 at the first
// black level without a valid first record or level count.
short extrap(CollectData* source, CollectData* destination, float low, float high, bool lowExtended,
             bool unused);
// Destination record dest becomes a copy of source record i1 at device position T whose Lab (or
// spectrum, samples held at 0 and above) continues the line from record i2 (at Q) through i1 (at
// P) by the distance from P to T. Nothing is written when T equals P or an index lies outside
// its set.
void extrap_one(CollectData* source, CollectData* destination, int i1, int i2, int dest,
                const float P[4], const float Q[4], const float T[4]);
