// Small helpers shared by the preparation operations (extraction, grey curves, white
// normalisation): class-code tests, the output-set header and the device-value rules.
#pragma once

#include <cstring>

#include "CollectData.h"
#include "PatchExtraction.h"

namespace patchprep {

// Class codes are compared by their first letters only.
inline bool beginsWith(const char* control, const char* prefix)
{
    return std::strncmp(control, prefix, std::strlen(prefix)) == 0;
}

inline bool holdsXYZ(const CollectData* s)
{
    return s->colorSpace == kPDSigXYZ || s->colorSpace2 == kPDSigXYZ;
}
inline bool holdsLab(const CollectData* s)
{
    return s->colorSpace == kPDSigLab || s->colorSpace2 == kPDSigLab;
}

// Header of an extraction's output: the device set's colour space and channel count, "Lab " with
// three channels as second space.
inline void setOutputHeader(const CollectData* device, CollectData* out)
{
    out->colorSpace = device->colorSpace;
    out->channels = device->channels;
    out->colorSpace2 = kPDSigLab;
    out->channels2 = 3;
}

// Appends one empty record; its index, or a negative status.
inline int32_t appendRecord(CollectData* out)
{
    const short s = out->mAppend(out->count + 1);
    return s != kPDNoErr ? s : out->count - 1;
}

// How an operation carries device values into its output.
enum class DeviceRule {
    // Grey balance and near-neutral scans: "CMY " becomes 255 - 2.55 v (a 0 to 255 scale with
    // white at 255, like "RGB ").
    Neutral,
    // Control patches: n-colour sets of 4 to 6 channels keep their first three values.
    Control,
    // Primaries and the grouped grey balance: copied as read.
    Copied,
};

// Copies device values by the rule; -32756 for a colour space the rule does not support.
inline short convertDevice(uint32_t space, const float* in, float* out, DeviceRule rule)
{
    if (space == kPDSigRGB) {
        for (int c = 0; c < 3; ++c)
            out[c] = in[c];
    } else if (space == kPDSigCMY) {
        for (int c = 0; c < 3; ++c)
            out[c] = rule == DeviceRule::Neutral ? 255.0f - 2.55f * in[c] : in[c];
    } else if (space == kPDSigCMYK) {
        for (int c = 0; c < 4; ++c)
            out[c] = in[c];
    } else if (rule == DeviceRule::Control &&
               (space == PDColorSignature(4) || space == PDColorSignature(5) || space == PDColorSignature(6))) {
        for (int c = 0; c < 3; ++c)
            out[c] = in[c];
    } else {
        return kPDUnsupportedDeviceErr;
    }
    return kPDNoErr;
}

}  // namespace patchprep
