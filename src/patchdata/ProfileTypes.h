// The numbers of the profile types, as the job's settings give them to the profile computation
// and as the profile runs and the chart view tell them apart: one name for each, shared by every
// library above the patch data.
#pragma once

// "Art Repro / Archival".
constexpr int kProfileTypeArtRepro = 0;
// "Photography".
constexpr int kProfileTypePhotography = 1;
// A photographic type no setting offers; the computation fits it as Photography.
constexpr int kProfileTypeOtherPhotography = 2;
// "Scanner": the polynomial model where the chart has patches enough for it; for shots that are
// not raw its connection space is never XYZ.
constexpr int kProfileTypeScanner = 3;
// A DNG camera profile made for the chart with its mid-tones lifted as a raw converter's default
// curve lifts them.
constexpr int kProfileTypeReproPlus = 4;
// A reproduction type no setting offers; the computation fits it as Art Repro.
constexpr int kProfileTypeOtherArtRepro = 5;
// The Capture One types: the film standard, photography (the one the settings give, and what a
// scanner run with too few patches for the polynomial model becomes), and both together.
constexpr int kProfileTypeC1FilmStandard = 6;
constexpr int kProfileTypeC1Photography = 7;
constexpr int kProfileTypeC1FilmPhotography = 8;
// The Capture One film type, made for the chart lifted in its mid-tones as well.
constexpr int kProfileTypeC1Film = 9;
// A grey profile, of every kind of profile.
constexpr int kProfileTypeGrayscale = 10;
