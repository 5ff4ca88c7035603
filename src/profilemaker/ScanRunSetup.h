// The data preparation that the profile runs share: the options record, a spectral reference seen
// under the job's light, pairing and merging the two sets, cleaning them, the first progress
// report, the chart's black, the profile record's header and the measurement text kept with the
// profile.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ProfileDataRecords.h"

struct CollectData;
struct G_COLOR;
struct SPECTRUM;
struct XYZCol;

// flags, or when null the module's scan defaults, completed from "ScanPrefs" on first use.
DATA_FLAGS* ScanRunFlags(DATA_FLAGS* flags);

// XYZ (Y = 100) of the perfect white under an illuminant spectrum for the observer; false when it
// cannot be had.
bool whiteUnder(const SPECTRUM& illuminant, short observer, XYZCol* white);

// The Bradford map from a light of the given white to D50.
void mapToD50(const XYZCol& white, double m[3][3]);

// The colours of a set, seen under a light of the given white, as the eye adapted to D50 sees them
// (Bradford, the adaptation a raw converter applies and ICC profiles name): what the DNG rendering
// of a shot under that light aims at, and what an ICC profile's D50 connection space holds.
void adaptToD50(CollectData* set, const XYZCol& white);

// A spectral reference seen under the job's light (cf.illuminant_spectrum, when it has one) for its
// observer and adapted from it to D50, the light's white in *light; for an ICC profile (iccProfile
// not null) the map in its 'chad'. Every ICC profile's connection space is D50, whatever path fits
// it: all take the reference so. *adapted says whether the reference was seen under the light (a
// Lab reference, or no light given, leaves the set and *light alone). 0 or the conversion's status.
short ReferenceUnderLight(CollectData* reference, const PROF_CREATION_FLAGS& cf, PROF_STRUCTURE* iccProfile,
                          XYZCol* light, bool* adapted);

// When the device set holds more patches than the reference set its ignored patches are removed,
// and when it still holds more the sets are paired by patch name; then the device values and
// class codes are merged into the reference set. 0 or the first failing step's status.
short AlignAndMerge(CollectData* device, CollectData* reference);

// Whether a set's record is clipped in a channel: the shot's pixels of the patch reached the raw
// white level, or the top of the scale of a shot that is no raw one (the measurement's RAW_CLIPPED).
bool IsRawClipped(const G_COLOR& c);

// The patches of a merged pair of sets that are clipped in a channel, marked ignored in both: their
// device values hold less than the light gave them, and a fit would bend its model towards colours
// no shot of the chart gives, however many of them there are (a shot with too few left is refused
// before the fit). The records marked, as the reference set held them, for the rendering of the
// shot: a raw converter shows them, clipped, and the figures of a camera profile judge them so.
// Null where none is clipped or the sets are not paired record by record.
std::unique_ptr<CollectData> IgnoreClipped(CollectData* device, CollectData* reference);

// Ignored patches out of both sets; a spectral reference ('Spec', 'Spnm', or with carriedSpectra
// any set carrying spectra, then no longer marked so) converted to XYZ, and the clipped records
// (IgnoreClipped's), where given, alike; the lightness-control patches checked. 0 or the first
// failing step's status (a control spread is only a warning).
short CleanSets(CollectData* device, CollectData* reference, bool carriedSpectra, CollectData* clipped = nullptr);

// The device values (0 .. 1) of the set's darkest patch (by its reference L*): below them no patch
// holds a model, and its tables continue along the camera's response to black; negative when the
// set has no patch.
std::array<float, 3> DarkestDevice(const CollectData& set);
// The same of the set's lightest patch: the white that the linearisation scaled to its target, or
// where the shot clipped that the lightest patch left.
std::array<float, 3> LightestDevice(const CollectData& set);

// The first progress report: (maximum x start / 100, maximum), when a procedure is given.
void ReportRunStart(PROGRESS* progress);

// device_space, device_attributes (transmissive, negative), class 'scnr', media_white from the
// linearisation's white and the description: the path's last component, with cutIcc its last
// four characters cut when it holds ".icc".
void FillScanHeader(PROF_STRUCTURE& profile, const CollectData& device, const PROF_CREATION_FLAGS& cf,
                    const DATA_FLAGS& flags, const char* path, bool cutIcc);

// The set saved as "CamData.CIE" (with its camera named in the header, quotes and control
// characters blanked) in the private working folder, through vx_platform::openPrivateStream (the
// folder checked again, no link followed, no file truncated that this run did not make), never
// the shared temporary one. The file's path, or empty when no folder or no file could be had.
std::string SaveMeasurementText(CollectData& set, const PROF_CREATION_FLAGS& cf);
