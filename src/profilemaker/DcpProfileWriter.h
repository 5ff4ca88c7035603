// DNG camera profiles (".dcp"): the writer's options, the directory encoder the profile and the
// grey profile share, and the grey profile.
//
// The files are conformant little-endian DNG camera-profile files ("IIRC"): one directory at
// offset 8 with its entries in ascending tag order and a next-directory offset of 0, values of
// four bytes or less inside their entries, longer ones at 4-byte aligned offsets after the
// directory, ASCII values NUL-terminated and counted with the NUL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DCP_Options
{
    bool tone_curve;         // write ProfileToneCurve
    bool linear_tone;        // single illuminant: the straight line i x gain / 255 as tone curve
    float gain;              // multiplier of the single-illuminant tone curve (scratch of the extras)
    bool dual_illuminant;    // two colour matrices and two calibration illuminants
    uint32_t illuminant1;    // EXIF light-source numbers (the low 16 bits are written)
    uint32_t illuminant2;
    bool black_render;       // DefaultBlackRender 1
    bool forward_matrix;     // ForwardMatrix1 (single layout) and the scaled colour matrix
    float exposure_offset;   // BaselineExposureOffset, written when above 0
    bool hue_sat_map;        // write the hue/saturation map when there is something to map
    bool map_encoding_flag;  // ProfileHueSatMapEncoding = 1 - flag; clear: the identity map uses the sRGB curve
    uint32_t hue_divisions, sat_divisions, value_divisions;
    bool identity_map;       // a neutral map even without colour corrections
    // The tone curve to write (256 values at i / 255) in place of the model's, or null: the run
    // fits it through the rendering a raw converter applies.
    const float* tone_values;
};

// One directory of a camera-profile file, built entry by entry and encoded whole.
class DcpDirectory
{
public:
    enum Type : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10, kFloat = 11 };

    void ascii(uint16_t tag, const std::string& text);
    void shortValue(uint16_t tag, uint16_t value);
    void longs(uint16_t tag, const std::vector<uint32_t>& values);
    // v x 10000 truncated towards zero over 10000, each.
    void srationals(uint16_t tag, const double* values, int count);
    void floats(uint16_t tag, const std::vector<float>& values);
    void bytes(uint16_t tag, const std::vector<uint8_t>& data);

    // The whole file: header, entries in ascending tag order, next-directory offset 0, data.
    std::vector<uint8_t> encode() const;

private:
    struct Entry
    {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> data;  // little-endian value bytes
    };
    std::vector<Entry> entries_;
};

// The tags of the camera-profile files we write.
enum DcpTag : uint16_t {
    kDcpUniqueCameraModel = 50708,
    kDcpColorMatrix1 = 50721,
    kDcpColorMatrix2 = 50722,
    kDcpPrivateData = 50740,
    kDcpCalibrationIlluminant1 = 50778,
    kDcpCalibrationIlluminant2 = 50779,
    kDcpProfileName = 50936,
    kDcpHueSatMapDims = 50937,
    kDcpHueSatMapData1 = 50938,
    kDcpToneCurve = 50940,
    kDcpProfileCopyright = 50942,
    kDcpForwardMatrix1 = 50964,
    kDcpHueSatMapEncoding = 51107,
    kDcpBaselineExposureOffset = 51109,
    kDcpDefaultBlackRender = 51110,
};

// The grey camera profile: [UniqueCameraModel], ProfileName, [ProfileCopyright] and, with a
// curve of count >= 2 values, a ProfileToneCurve of count points (i / (count - 1), curve[i]) from
// (0, 0) to (1, 1). *size is the buffer's capacity on the way in and the profile's length on the
// way out. 0; -50 when the profile does not fit the buffer (nothing is written); -108.
short DCP_Gray_Create(char* buffer, unsigned* size, const char* model, const char* name, const char* copyright,
                      const float* curve, int count);
