// One patch of a patch data set: its name and class code, device values, colorimetry and
// spectrum. A plain record, copied by value; the set that holds it owns nothing through it.
#pragma once

#include <cstdint>

#include "ColorRecords.h"
#include "Spectrum.h"

struct G_COLOR
{
    static constexpr int cNameSize = 32;
    static constexpr int cControlSize = 12;
    static constexpr int cMaxChannels = 9;

    // Bits of `flags`.
    static constexpr uint64_t cFlagSelected = 1u << 0;  // removed by mClearSelection
    static constexpr uint64_t cFlagSmoothed = 1u << 3;  // mark of the grid smoothing
    // A channel of the patch reached the raw white level in the shot's pixels (the RAW_CLIPPED
    // column of a measurement): its device values hold less than the light gave them.
    static constexpr uint64_t cFlagRawClipped = 1u << 4;
    // Bits 8 to 15: the shot of a job of several that the patch was measured in (0 the first):
    // each shot has an exposure of its own, and is judged at it.
    static constexpr int cShotShift = 8;
    static constexpr uint64_t cShotMask = uint64_t(0xFF) << cShotShift;

    char name[cNameSize];        // patch name, such as the chart location "A1"
    char control[cControlSize];  // class code of the CONTROL column ("LC", "BK", "GB", ...)
    int32_t sampleId;            // zero-based sample number, -1 unset
    int32_t gridInfo[9];         // run lengths of the first three channels in the K level, level size
    float device[cMaxChannels];  // RGB 0-255, CMY(K) 0-100 %, n-colour channels in order; -1 unset
    XYZCol xyz;                  // D50, 0 to 100
    LABCol lab;                  // D50
    LCHCol lch;                  // as read from LCH columns
    float de2000;                // value of a DE2000 column
    SPECTRUM spectrum;           // valid when the set has spectra
    uint64_t flags;
};
