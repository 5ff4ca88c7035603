// Target-grid extraction: many printer and scanner charts hold a regular device-value grid
// (every combination of a few levels per channel, repeated for several black levels) among other
// patches. These operations count the levels of a channel, count how often a value occurs, copy
// a complete grid and reduce a set to its largest complete grid, ordered with the first channel
// slowest and the third fastest, so that grid smoothing can treat it as a three-dimensional table.
//
// "RGB " grids run from 0 to 255, "CMY " and "CMYK" grids from 0 to 100. Device values are
// compared exactly. Statuses are those of PatchDataCodes.h.
#pragma once

#include <cstdint>

#include "CollectData.h"

// A level list: count distinct values in ascending order. The floats are allocated with the C
// allocator by the counting operation; the caller releases them with std::free.
struct FLOAT_ARRAY
{
    int16_t count;
    float* values;
};

// The distinct values of device channel `channel` (0 = first) of a "CMY ", "CMYK" or "RGB " set.
// -32765 for another colour space, -32764 for a channel the space does not have or more than
// 32767 distinct values, -108 when the list cannot be allocated (count 0).
short CountColors(CollectData** set, FLOAT_ARRAY* levels, short channel);
// The same over the patches of a "CMYK" set whose black equals `black`.
short CountColors(CollectData** set, FLOAT_ARRAY* levels, short channel, float black);
// Not supported for n-colour sets: always -32765.
short CountColors_nD(CollectData** set, FLOAT_ARRAY* levels, short channel, float unused);
// The distinct black values of a "CMYK" set.
short CountBlacks(CollectData** set, FLOAT_ARRAY* levels);
// How many of the first three device values of all patches of a "CMY " or "RGB " set equal
// value (a patch adds one per matching channel).
short CountOccurrence(CollectData** set, float value, int* count);
// The same over C, M and Y of the patches of a "CMYK" set whose black equals `black`.
short CountOccurrence(CollectData** set, float value, int* count, float black);

// Copies the complete grid of the levels into the destination from record `written` on: levels
// that occur only in single-channel ramps are dropped first, then levels until every combination
// of the rest occurs (the level of a missing combination that occurs least goes), then, with more
// than one level left, the n * n * n combinations in order first channel slowest (for "CMYK"
// among the patches of the given black). The destination ends after the records written, which
// `written` then counts; the levels shrink to those of the grid. 0, or -108 when the destination
// cannot grow, -32764 for a negative `written`.
short CopyGrid(CollectData** source, CollectData** destination, FLOAT_ARRAY* levels, float black,
               int* written);

// Reduces the set to its grid ("CMYK": per black level whose levels reach 100, a later level
// with a larger grid replacing the smaller grids before it). -32765 for another colour space;
// the error of a counting step leaves the set unchanged; -32755 when the reduced set does not end
// at the full level in every channel (it is reduced all the same).
short ExtractTargetGrid(CollectData** set);
// MergeData (device values into the reference set; -32767 when the counts differ), then the
// reference set's grid.
short ExtractTargetGrid(CollectData** device, CollectData** reference);
