// Checks of a written input profile against patch data through the platform's colour management
// (the ColorSync bridge over LittleCMS), the test-data reader of the quick profile and the
// six-channel camera model's colour match.
#pragma once

#include <cstdint>

#include "ColorScience/ColorRecords.h"
#include "ProfileDataRecords.h"

struct CollectData;
class PowMat;

// The reference set holds no colorimetry.
constexpr short kCheckNoColorimetry = -32766;

// Each patch's device RGB (x 257, 16 bits) through the profile to Lab, compared with the reference
// Lab (D50) by formula (0 CIE76, 1 CIE94, 2 CIEDE2000, 3 CIEDE2000 variant L). The difference goes
// to the reference patch's de2000; report: mean, max, std_dev, gb_mean, gb_max over the patches
// not ignored. A profile file by name in the camera-profile folder (byPath false) or by path.
short CheckICC_ScanProfile(const char* profile, bool byPath, CollectData* device, CollectData* reference,
                           int formula, DeltaE_Report* report);
// The same for a profile in memory.
short CheckICC_ScanProfile(const uint8_t* profile, uint32_t length, CollectData* device, CollectData* reference,
                           int formula, DeltaE_Report* report);
// One patch through a profile in memory.
short CheckICC_ScanProfile(const uint8_t* profile, uint32_t length, const RGBCol& rgb, const LABCol& reference,
                           int formula, float* difference);

// Reads "test.pix" and "test.cie" from the private working folder into the arrays of capacity
// patches: all ignore flags set and codes cleared, then the first m (the smaller count) patches'
// device values, reference XYZ and codes, ignored exactly when their XYZ is 0, 0, 0. 0; -1 for a
// missing array; -2 without a patch; -3 when m exceeds the capacity; a reader status.
short FillTestData(int capacity, bool* ignore, char* codes, double* rgb, double* xyz);

// The colour match of a fitted six-channel camera model (parameter vector of PowMat::mGetVector).
class MultiChannelColorMatch
{
public:
    // A new match over the vector; without a model (channels other than 6, or no memory) DoMatch
    // does nothing.
    static MultiChannelColorMatch* Create(const double* vector, int count, int channels, unsigned flags);
    virtual ~MultiChannelColorMatch() = default;
    // XYZ (0 .. 1) of device channels 1 to 3 and 4 to 6 (0 .. 1).
    virtual void DoMatch(const double* first, const double* second, double* xyz) = 0;
};
