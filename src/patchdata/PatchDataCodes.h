// Status codes and colour-space signatures shared by the patch data sets, their CGATS readers and
// writers and the preparation for fitting. Statuses are 16-bit and signed; 0 is success.
#pragma once

#include "ColorScience/IccSignature.h"

#include <cstdint>

constexpr short kPDNoErr = 0;
// A file cannot be opened, read or written, or its text is malformed or ends too early.
constexpr short kPDFileErr = -1;
constexpr short kPDMemFullErr = -108;
constexpr short kPDCountsDifferErr = -32767;
// Neither 'XYZ ' nor 'Lab ' as main or second colour space.
constexpr short kPDNoColorimetryErr = -32766;
// Unsupported colour space, spectral increment or file form.
constexpr short kPDUnsupportedErr = -32765;
constexpr short kPDIndexRangeErr = -32764;
// Empty set, or no spectra where spectra are needed.
constexpr short kPDEmptySetErr = -32761;
constexpr short kPDTooManyKLevelsErr = -32760;
// The first record is neither paper (0) nor solid (100) in its first three channels.
constexpr short kPDNotPaperOrSolidErr = -32758;
// The spectral grid cannot be written as columns.
constexpr short kPDSpectralGridErr = -32756;
// The target grid does not end at the full level.
constexpr short kPDGridEndErr = -32755;

// ICC colour-space signature of four characters, the first in the most significant byte.
constexpr uint32_t PDSignature(const char (&s)[5]) { return iccSignature(s); }

constexpr uint32_t kPDSigNone = PDSignature("    ");
constexpr uint32_t kPDSigRGB = PDSignature("RGB ");
constexpr uint32_t kPDSigCMYK = PDSignature("CMYK");
constexpr uint32_t kPDSigCMY = PDSignature("CMY ");
constexpr uint32_t kPDSigXYZ = PDSignature("XYZ ");
constexpr uint32_t kPDSigLab = PDSignature("Lab ");
constexpr uint32_t kPDSigLch = PDSignature("Lch ");

// 'nCLR' for n = 2 to 8 (n-colour device spaces); none for other n.
constexpr uint32_t PDColorSignature(int n)
{
    return n >= 2 && n <= 8 ? (uint32_t('0' + n) << 24 | (PDSignature(" CLR") & 0x00FFFFFFu)) : kPDSigNone;
}
