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
// whiteRecord, where 0 or more, is the record whose colour the white takes in place of the lightest
// patch's, at the lightest patch's luminance: a shot that clipped the chart's white leaves a
// coloured patch the lightest, and a reference scaled to make that colour white takes its opposite.
// The modes that divide by the white's own XYZ (adapt_white_to_D50, map_relative, the neutral
// form) take the record's.
short LinData(CollectData** device, CollectData** reference, DATA_FLAGS* flags, int32_t whiteRecord = -1);

// Every reference colour divided by the white patch relative to D50; the white's device values
// mapped onto the targets white_device (per channel). white_device is read, not written.
// whiteRecord as for LinData.
short LinData_neutral(CollectData** device, CollectData** reference, DATA_FLAGS* flags, int32_t whiteRecord = -1);

// One set holding device values and colorimetry; the media white and black are also stored in the
// set's mediaWhite and mediaBlack, and the black point's L* in normValue.
short LinData(CollectData** set, DATA_FLAGS* flags);

// Shading check of a chart whose second set holds a patch-by-patch reading at positions 10 y + x:
// the control patches of the first set give the grid of a two-dimensional spline whose values
// become the fourth device value of the second set. Lines "Shading deviation" go to standard
// error. Positions past the end of either set are left out.
short ShadeData(CollectData* first, CollectData* second);
