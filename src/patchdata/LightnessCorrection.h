// Lightness corrections of patch sets: the L* of every record is remapped through a fixed tone
// curve (two natural cubic splines, a bias function, a power), then each record's XYZ is brought
// in line with its new Lab (D50). a* and b* are not touched. All return 0; an empty set is left
// as it is.
#pragma once

#include "CollectData.h"

// The spline through (0, 0), (100 * 127/255, 100 * 150/255), (100, 100): mid-grey lifted from
// 127 to 150 on an 8-bit scale, the lightness a raw converter's default curve gives it.
float ACRLightness(float L);
// Every record's L* through ACRLightness.
short ACRCorrectLightnes(CollectData* set);
// The spline through 21 points at x = 0, 5, ... 100 (y 0, 5.8, 13.3, ... 98.7, 100).
short C1CorrectLightness(CollectData* set);
// t' = t / ((1 - t)(1 / bias - 2) + 1) for t = L* / 100, held to [0, 1]; bias 0.5 is the identity.
short BiasCorrectLightness(CollectData* set, float bias);
// 100 (L* / 100)^gamma.
short GammaCorrectLightness(CollectData* set, double gamma);
