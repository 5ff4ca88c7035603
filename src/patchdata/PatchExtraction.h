// Moving data between the device and reference sets of a profiling run and pulling out the
// patches the fitting models treat specially: control ("LC"), primary ("P" + letter) and
// grey-balance ("GB") patches; plus run deletion and sorting by device value.
//
// Extraction operations append to an output set the caller created (normally empty) and owns,
// passed as a pointer to a pointer; they give it the device set's colour space and channel count
// with "Lab " as second colour space. They never take ownership of a set. Statuses are those of
// PatchDataCodes.h; the control extraction adds -2 (control lightness spreads by more than 2.5).
#pragma once

#include "CollectData.h"

// The preparation's status for a device colour space an operation cannot carry (the same code as
// the writers' "grid not writable", which the profile computation tests for).
constexpr short kPDUnsupportedDeviceErr = kPDSpectralGridErr;

// Returned by ExtractControlData when the control patches' L* spread exceeds kControlSpreadLimit:
// a warning, the output set is complete.
constexpr short kPDControlSpreadWarning = -2;
constexpr float kControlSpreadLimit = 2.5f;

// The six CMYK primaries (C, M, Y, K in percent) of ExtractPrimaryCMYKData.
extern const float red_cmyk[4];
extern const float yellow_cmyk[4];
extern const float green_cmyk[4];
extern const float cyan_cmyk[4];
extern const float blue_cmyk[4];
extern const float magenta_cmyk[4];

// Copies device values and class codes into the reference set, which takes the device colour
// space (its own moves to the second space when that was blank). -32767 when the counts differ.
short MergeData(const CollectData* device, CollectData* reference);

// The "LC" patches in set order; -2 when their L* spreads by more than 2.5.
short ExtractControlData(const CollectData* device, const CollectData* reference, CollectData** out);

// The primary patches in hue order R, O, Y, G, C, B, M (exactly seven "P" patches) or
// R, Y, G, C, B, M; every letter of the order is looked for, so sets with fewer primaries yield
// the ones they have.
short ExtractPrimaryData(const CollectData* device, const CollectData* reference, CollectData** out);

// The grey-balance patches ("GB"), sorted from light to dark; with addAverages also one record of
// the mean "LC" and one of the mean "BK" patches. "CMY " device values become 255 - 2.55 v.
short ExtractGrayBalScanData(const CollectData* device, const CollectData* reference, CollectData** out,
                             bool addAverages);

// One interpolated neutral patch per numbered grey-balance group ("GB1", "GB2", ...) of a set
// holding device values and Lab, plus its "MAX" patches; sorted from light to dark and thinned to
// L* steps above 2. The bool is not used.
short ExtractGrayBalScanData(const CollectData* set, CollectData** out, bool unused);

// One neutral patch per group of grey-balance patches, interpolated from the four patches nearest
// to neutral in the four a*b* quadrants.
short ExtractGrayBalData(const CollectData* device, const CollectData* reference, CollectData** out);

// The patches of a CMYK set equal to one of the six CMYK primaries, in the order red, yellow,
// green, cyan, blue, magenta. -32765 for another colour space.
short ExtractPrimaryCMYKData(const CollectData* set, CollectData** out);

// Removes n patches from first on. -32764 when the range passes the end (nothing changed).
short DeleteData(CollectData** set, int first, int n);

// Sorts an "RGB ", "CMY " or "CMYK" set by its device values (stable, ascending key) and drops the
// "GB" patches; the kept patches are renumbered 0, 1, 2, ... -32765 for other colour spaces.
short SortData(CollectData** set);
// MergeData, then SortData of the reference set.
short SortData(CollectData** device, CollectData** reference);
