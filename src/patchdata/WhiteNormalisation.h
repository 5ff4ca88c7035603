// Bringing the reference data of a device/reference pair into the frame of the chart's white
// patch before a model is fitted. The mode switches of DATA_FLAGS decide how: chromaticity
// adaptation to D50, division by the white relative to D50, scaling of XYZ to a target white
// (the default: one common factor), or scaling of L* only. The media white and black go back into
// DATA_FLAGS (white_XYZ, black_XYZ) together with the white patch's device values.
//
// White and black search: patches whose class code begins with "I" are never chosen. "RGB " and
// sets of four or more channels take the lightest patch as white and the darkest as black; "CMY "
// and "CMYK" the last patch without ink as white and the one with most ink as black.
//
// Every mode refuses, before changing anything, a pair it could only scale by a non-finite or
// meaningless factor: no white patch, a white (or white minus black) of zero, or a device white
// of zero where device values are scaled. Those cases return kPDNoWhiteErr.
#pragma once

#include "CollectData.h"
#include "DATA_FLAGS.h"

// No usable white patch (none found, or a white of zero where it divides).
constexpr short kPDNoWhiteErr = kPDEmptySetErr;

// The preparation of the grey and polynomial models (and of the matrix/power model unless it
// asks for the neutral form). -32767 when the sets differ in length, -32765 for a device colour
// space with fewer than four channels other than "RGB ", "CMY " and "CMYK", -32766 when a mode
// rewrites colorimetry and the reference set holds neither XYZ nor Lab.
// clipped, where given, holds the records the shot clipped, which the pair no longer holds (in
// the reference set's colour spaces, with their device values): where the lightest of them lies
// above every patch left, it is the chart's white, and the reference is brought into its frame as
// into that of an unclipped shot's white. A shot that clipped the white leaves a grey or a colour
// the lightest patch; scaled to the white's place it would wash every colour out, or take the
// colour's opposite. Its stored XYZ and device values serve the modes that read the white's.
short LinData(CollectData** device, CollectData** reference, DATA_FLAGS* flags, const CollectData* clipped = nullptr);

// Whether the chart's white is among the records a shot clipped (as LinData's clipped): the
// lightest of them (not ignored) lies above every patch of the reference set (not ignored), and an
// RGB pair's linearisation takes it as the white. The device's full scale then lies below the
// white: a table holds there what the camera's values say, not the white.
bool ChartWhiteClipped(const CollectData& reference, const CollectData* clipped);

// Every reference colour divided by the white patch relative to D50; the white's device values
// mapped onto the targets white_device (per channel). white_device is read, not written.
// clipped as for LinData.
short LinData_neutral(CollectData** device, CollectData** reference, DATA_FLAGS* flags,
                      const CollectData* clipped = nullptr);

// One set holding device values and colorimetry; the media white and black are also stored in the
// set's mediaWhite and mediaBlack, and the black point's L* in normValue.
short LinData(CollectData** set, DATA_FLAGS* flags);

// Shading check of a chart whose second set holds a patch-by-patch reading at positions 10 y + x:
// the control patches of the first set give the grid of a two-dimensional spline whose values
// become the fourth device value of the second set. Lines "Shading deviation" go to standard
// error. Positions past the end of either set are left out.
short ShadeData(CollectData* first, CollectData* second);
