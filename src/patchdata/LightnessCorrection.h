// Lightness corrections of patch sets: the L* of every record is remapped through a fixed tone
// curve (two natural cubic splines, a bias function, a power), then each record's XYZ is brought
// in line with its new Lab (D50). a* and b* are not touched. All return 0; an empty set is left
// as it is.
#pragma once

#include "CollectData.h"

// The spline through (0, 0), (100 * 127/255, 100 * 150/255), (100, 100): mid-grey lifted from
// 127 to 150 on an 8-bit scale, the lightness a raw converter's default curve gives it.
float ACRLightness(float L);
// Where the reference a camera profile of a profile type is made for has its lightness lifted
// through ACRLightness. Grayscale, Repro+ and the Capture One grey type are made for the reference
// lifted in its mid-tones as a raw converter's default curve lifts them; the others for the chart
// as it is. A reference of colours (Lab or XYZ) is lifted as the chart's (Chart); spectra have
// their colours only under the light of the run, where Repro+, whose matrix is made for that light,
// lifts them once seen under it and adapted to D50 (UnderLight).
enum class ReferenceLift { None, Chart, UnderLight };
// For a profile of a raw shot: a DNG camera profile (dcp) or a Capture One profile (captureOne),
// of the profile type's number (ProfileTypes.h: Repro+ and Grayscale for DNG, the film type for Capture One);
// spectral: the reference holds spectra. Any other profile is made for the chart as it is. The
// one rule for the chart the job holds, the fit and the quality view alike: each asks it with the
// profile type of the run.
ReferenceLift referenceLiftOf(bool dcp, bool captureOne, int type, bool spectral);
// Every record's L* through ACRLightness.
short ACRCorrectLightnes(CollectData* set);
// The spline through 21 points at x = 0, 5, ... 100 (y 0, 5.8, 13.3, ... 98.7, 100).
short C1CorrectLightness(CollectData* set);
// t' = t / ((1 - t)(1 / bias - 2) + 1) for t = L* / 100, held to [0, 1]; bias 0.5 is the identity.
short BiasCorrectLightness(CollectData* set, float bias);
// 100 (L* / 100)^gamma.
short GammaCorrectLightness(CollectData* set, double gamma);
