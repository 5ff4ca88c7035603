// Linearization curves from the ramps of a printed CMY or CMYK chart: tone curves whose control
// points relate a device value (percent) to a colorimetric response. One curve per colorant
// from the single-colorant ramps, lightness curves from the neutral and black patches, and the
// tools that make curves monotonic, thin their points and read a black level's grid levels.
//
// Colorimetry is read through CollectData::mXYZ_Entry and mLAB_Entry; a record whose colorimetry
// cannot be read is skipped. A curve holds at most 100 points: a set that would give more is
// refused with -32764 and the curves stay as they were.
#pragma once

#include "CollectData.h"

class Curves;

// Per colorant (three curves, a fourth for a set of four channels): paper, then every ramp record
// in set order: cyan (C, X), magenta (M, Y), yellow (Y, Z), black (K, L* of Y). A set without
// single-colorant ramps gives every record's (device value, X / Y / Z) to curves 0, 1, 2 and the
// fourth curve no points. The curves are not computed.
short CollectLins(Curves** curves, CollectData* set);
// Lightness of the neutral records (C = M = Y, K = 0) against 100 - C, ascending, shifted so
// that the first point is 0 and 100 stays 100 (not when the first lightness is 100 already);
// the curve is computed.
short CollectCMYLins(Curves* curve, CollectData* set);
// The same for the black values of the pure black records (C = M = Y = 0), each taking the
// lightness of the record at that black with C = M = Y nearest to it; a black value without such
// a record adds no point.
short CollectCMYKLins(Curves* curve, CollectData* set);
// The same for the pure black records directly.
short CollectKLin(Curves* curve, CollectData* set);
// Makes each of n curves non-increasing (the start raised to the largest value, every later
// value held at or below the one before) and computes it.
void CheckLins(Curves** curves, short n);
// Thins the curve to n points: every (m / n)-th point and the last. Nothing for n below 2 or
// fewer than 2n points.
void ReduceLin(Curves* curve, short n);
// The grid levels (third device value of the level's first records) of black level k from the
// set's black-level table into a new float array (new[]; the old one, when not null, is deleted).
// -1, with array and count unchanged, when the level has no records, no level count, or its
// levels would run past the end of the set.
short SetupCMYLevels(CollectData* set, int k, float*& levels, int& count);
