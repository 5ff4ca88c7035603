// The numbers of the profile types that the profile runs, the job's settings and the chart view
// treat apart: one name for each, shared by every library above the patch data.
#pragma once

// A DNG camera profile made for the chart with its mid-tones lifted as a raw converter's default
// curve lifts them.
constexpr int kProfileTypeReproPlus = 4;
// The Capture One film type, made for the chart lifted in its mid-tones as well.
constexpr int kProfileTypeC1Film = 9;
// A grey profile, of every kind of profile.
constexpr int kProfileTypeGrayscale = 10;
