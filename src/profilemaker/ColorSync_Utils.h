// Colour conversions, profile tags and device curves over the platform's ColorSync layer
// (vx_platform::ColorSyncProfile and ColorSyncMatchWorld, LittleCMS underneath).
//
// Conversion families share one pattern: CS_Init... builds the family's world (disposing of the
// previous one), the family's convert matches colours in place, CS_DeInit... disposes of it. The
// inits write the requested rendering intent and best quality (header flags 0x20000 in the mask
// 0x30000) into the headers of the profiles they open, and the worlds take each profile's tables
// by the intent in its header. Colours are ColorSync records (vx_platform::ColorSyncColor) in the
// 16-bit encodings of the world layer: RGB 0..65535, Lab L* 0..65535 for 0..100 with a*, b* as
// value * 256 + 32768, XYZ with 32768 for 1.0.
//
// The generic Lab and XYZ profiles are identity abstract profiles in the folder set with
// CS_SetNullProfileFolder, else in the private working folder; a missing one is written on
// demand. A display id is the index of a display; its profile is the one it publishes (X11), else
// sRGB, and it is used by its bytes.
//
// The worlds and generic profiles are process-wide: one thread at a time. Statuses are 0 for
// success, a status of the ColorSync layer passed on, -108 without memory, or the small codes
// named with each function. Tag readers never read outside the tag they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ColorScience/ColorRecords.h"
#include "platform/ColorSyncMatchWorld.h"
#include "platform/ColorSyncProfile.h"

class Curves;

using CSProfile = vx_platform::ColorSyncProfile;
using CSColor = vx_platform::ColorSyncColor;

// Small statuses.
constexpr short kCSNoProfile = 1;       // no profile, or a file that cannot be created
constexpr short kCSTagMissing = 2;
constexpr short kCSTagSize = 3;         // a tag of another size or layout than expected
constexpr short kCSBadCurve = -3;       // a tone curve of a kind that cannot be inverted
constexpr short kCSFileErr = -1;        // text export and A2B reader: a tag or file is missing
constexpr short kCSTooFewCurves = 93;
constexpr short kCSMemFull = -108;
constexpr short kCSNoWorld = -4220;     // a convert without its world
constexpr short kCSBadGrid = -50;       // a grid of fewer than 2 points or an output too small

// Device curves of a lut tag: 'mft1' one byte per entry, 'mft2' two bytes big-endian, channel
// after channel.
struct ProfCurves
{
    uint32_t colorSpace;   // the profile's data colour space
    uint32_t lutType;      // 'mft1' or 'mft2'
    uint32_t channels;
    uint32_t entries;      // per curve
    uint32_t dataBytes;    // = data.size()
    std::vector<uint8_t> data;
};

// The colour table of a profile's A2B tag with the layout of its lut tag.
struct CSLutRecord
{
    uint32_t lutType;
    int16_t inputs;
    int16_t outputs;
    int16_t inputCurveBytes;   // bytes of one input curve
    int16_t outputCurveBytes;  // bytes of one output curve
    int16_t gridPoints;
    std::vector<uint8_t> clut; // a copy of the table's bytes
};

// --- encodings of the single-colour conversions ---

// XYZ percent (0..200) * 327.67, rounded; back as value / 65535 * 200.
uint16_t CS_EncodeXYZ(float percent);
float CS_DecodeXYZ(uint16_t value);
// L* * 65535 / 100; a*, b* * 256 + 32768 below 0, else * 32767 / 127.99609375 + 32768; rounded.
// Back as L* = value / 65535 * 100, a*, b* = value / 65535 * 255.99609375 - 128.
void CS_EncodeLab(const LABCol& lab, CSColor* color);
LABCol CS_DecodeLab(const CSColor& color);
// An 8-bit value (0..255, rounded) as v * 257.
uint16_t CS_Encode8(float v);

// --- the conversion families ---

// Device values of a profile to Lab through the generic Lab profile. *space gets the profile's
// data colour space; the copyright text goes into a generic profile that has to be written.
short CS_InitDevice2Lab(const char* path, uint32_t* space, const char* copyright, uint32_t intent);
short CS_InitDevice2Lab(const uint8_t* bytes, uint32_t length, uint32_t* space, const char* copyright,
                        uint32_t intent);
short CS_Device2Lab(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitDevice2Lab();

// Device values to XYZ through the generic XYZ profile.
short CS_InitDevice2XYZ(const char* path, uint32_t* space, const char* copyright, uint32_t intent);
short CS_InitDevice2XYZ(const uint8_t* bytes, uint32_t length, uint32_t* space, const char* copyright,
                        uint32_t intent);
short CS_Device2XYZ(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitDevice2XYZ();

// XYZ to the system (first display's) profile; path, space and intent are not used.
short CS_InitXYZ2Device(const char* path, uint32_t* space, const char* copyright, uint32_t intent);
short CS_XYZ2Device(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitXYZ2Device();

// Source device to destination device: the intent goes into the source's header; the second
// form puts a second intent into the destination's header and *space gets the destination's
// space (the source's in the first form).
short CS_InitDevice2Device(const char* source, const char* destination, uint32_t* space, uint32_t intent);
short CS_InitDevice2Device(const char* source, const char* destination, uint32_t* space, uint32_t intent,
                           uint32_t destinationIntent);
short CS_Device2Device(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitDevice2Device();

// Lab to a destination. The intent and quality go into the generic Lab profile's header; with
// setWhite the destination's media white is first set to D50. The first form takes an open
// destination (edited in memory when setWhite is set).
short CS_InitLab2Dest(CSProfile* destination, bool setWhite);
short CS_InitLab2Dest(const char* destination, uint32_t* space, const char* copyright, uint32_t intent,
                      bool setWhite);
short CS_Lab2Dest(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitLab2Dest();

// Lab to a display's RGB (perceptual), display RGB to Lab, XYZ to display RGB. The Prepare forms
// take the display's profile (the first display, or the given one) and init the family with it.
short CS_Prepare_Lab2System();
short CS_Prepare_Lab2System(uint32_t displayId);
short CS_InitLab2System(const CSProfile* display);
short CS_Lab2System(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitLab2System();
short CS_Prepare_XYZ2System();
short CS_InitXYZ2System(const CSProfile* display);
short CS_XYZ2System(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitXYZ2System();
short CS_Prepare_System2Lab();
short CS_InitSystem2Lab(const CSProfile* display);
short CS_System2Lab(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitSystem2Lab();

// Lab through a destination's gamut back to Lab: generic Lab, destination, generic Lab; the
// second form chains generic Lab (perceptual), the destination twice with the intent, generic
// Lab (perceptual). The third argument is not used.
short CS_InitLab2Dest2Lab(const CSProfile* destination);
short CS_InitLab2Dest2Lab(const CSProfile* destination, uint32_t intent, uint32_t unused);
short CS_Lab2Dest2Lab(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitLab2Dest2Lab();

// Source device values as a destination reproduces them, in Lab.
short CS_InitDevice2Device2Lab(const char* source, const char* destination, uint32_t* space,
                               const char* copyright, uint32_t sourceIntent, uint32_t destinationIntent);
short CS_Device2Device2Lab(const CSColor* in, CSColor* out, uint32_t count);
void CS_DeInitDevice2Device2Lab();

// --- one-shot conversions ---

// Lab to a destination through a world of its own, disposed of afterwards: the match status.
short CS_Lab2Dest(const char* destination, uint32_t* space, const char* copyright, const CSColor* in,
                  CSColor* out, uint32_t count, uint32_t intent);
// One colour between a display's RGB and XYZ (percent, 0..200) or Lab. RGB is 0..255 except in
// CS_RGB2Lab (0..1). The match status, or the init's.
short CS_RGB2XYZ(uint32_t displayId, const RGBCol* rgb, XYZCol* xyz);
short CS_RGB2Lab(uint32_t displayId, const RGBCol* rgb, LABCol* lab);
short CS_XYZ2RGB(uint32_t displayId, const XYZCol* xyz, RGBCol* rgb);

// --- generic profiles ---

// Ignored when null or empty; a slash is appended unless the folder ends with one (or "\").
void CS_SetNullProfileFolder(const char* folder);
// The set folder (else the private working folder, with "/") + the profile's file name.
short CS_GetNullProfilePath(std::string* path);
short CS_GetNullXYZProfilePath(std::string* path);
// Replace the file with a new generic profile (D50 white, the file name as description) written
// through a temporary name. 1 when the file cannot be made, else the writer's status.
short CS_MakeNullProfile(const char* copyright);
short CS_MakeNullXYZProfile(const char* copyright);
// Open the generic profile (written first when missing) as the one the families use.
short CS_PrepareNullProfile(const char* copyright);
short CS_PrepareNullXYZProfile(const char* copyright);
// A new open generic Lab profile at best quality for the caller (who deletes it), or null; the
// one the families use is not touched.
CSProfile* CS_NullProfile(const char* copyright);

// --- profile files and tags ---

// A path-based profile for the caller (who deletes it).
short CS_OpenProfilePath(const char* path, CSProfile** profile);
// The user's profile folder ($XDG_DATA_HOME/icc) + "/"; the folder is not created.
short CS_GetSystemProfilePath(std::string* path);
// The file path of a display's profile when it is path-based; left unchanged otherwise.
short CS_GetSystemProfilePath(uint32_t displayId, std::string* path);
// The ASCII text of a version 2 'desc' tag, trailing NULs dropped, at most 255 characters.
// 2 without the tag, 3 for a tag of another type or a count outside the tag.
short CS_GetRealProfileName(const CSProfile* profile, std::string* name);
// The whole file; 1 when it cannot be read.
short CS_ReadProfileIntoHandle(const char* path, std::vector<uint8_t>* bytes);
// The bytes into the file through a temporary name; 1 when it cannot be written.
short CS_SaveProfileToDisk(const char* path, const std::vector<uint8_t>& bytes);
// A tag's bytes into buffer. *size 0 in: only the tag's size is reported. 1 without profile,
// 2 without the tag, 3 when *size differs from the tag's size.
short CS_ProfReadTagIntoPtr(const CSProfile* profile, uint32_t tag, void* buffer, uint32_t* size);
// Sets a tag and updates the profile (a path-based one is written back). 1 without profile.
short CS_ProfWriteTagPtr(CSProfile* profile, uint32_t tag, const void* data, uint32_t size);
// The 'targ' text (the tag without its first 8 bytes) into a text file. -1 without the tag or
// when the file cannot be written.
short CS_SaveTargTagToTextFile(const char* profilePath, const char* textPath);

// --- device curves and luts ---

// The input curves of the intent's A2B tag (fromA2B) or the output curves of its B2A tag; intent
// 3 uses the colorimetric tags, a higher intent finds none. A missing tag gives 0 and no record
// (*found false); *size gets the record's fixed fields and curve bytes.
short CS_ReadCurvesFromProfile(const CSProfile* profile, uint32_t intent, bool fromA2B, ProfCurves* curves,
                               bool* found, uint32_t* size);
// Sets the header's intent and copies the curves into the A2B tag's input curves (toA2B) and
// the B2A tag's output curves. Intents above 3 change only the header.
short CS_WriteCurvesToProfile(CSProfile* profile, uint32_t intent, bool toA2B, const ProfCurves* curves);
// Copies and resamples channels curves: 16-bit data big-endian, 16 to 8 bits by the high byte,
// 8 to 16 bits by 257; every destination entry is written. 1 for differing channel counts.
short CS_CopyLuts(uint32_t sourceChannels, uint32_t sourceType, uint32_t sourceEntries, const uint8_t* source,
                  uint32_t destinationChannels, uint32_t destinationType, uint32_t destinationEntries,
                  uint8_t* destination);
// The colour table of the intent's A2B tag, falling back from A2B2 to A2B1 to A2B0. -1 for an
// intent above 3 or without such a tag, 3 for a malformed tag.
short CS_ReadA2BxFromProfile(const CSProfile* profile, uint32_t intent, CSLutRecord* record);
// A new curve (type 0, no gamma) of entries entries through the source's control points.
short CS_ScaleCurves(const Curves* curve, Curves** out, long entries);
// Resamples count curves into the record's entries (after the old ones with compose).
short CS_PutCurvesIntoProfCurves(Curves** curves, uint32_t count, ProfCurves* record, bool compose);
// Linear interpolation in a 16-bit table; x below 0 is 0, a count of 0 gives 0.
double CS_Interpolate_1D_LUT(double x, const uint16_t* table, uint16_t count, uint32_t unused);

// Of a matrix/TRC display profile: the gammas, the illuminant code of its temperature, the
// inverse of its colorant matrix (row by row) and 256 x 4 bytes of inverse curves (byte 4 i + c
// for level i of channel c; the fourth byte is not written), and the temperature of 'lumi'.
short CS_ComputeLUTs(const CSProfile* profile, float gammas[3], short* illuminant, float matrix[9],
                     uint8_t table[1024], float* temperature);
// The illuminant code of a colour temperature: up to 3500 K 1, 4500 K 8, 5250 K 4, 6000 K 5,
// 7000 K 6, above 7000 K 7.
short CS_IlluminantCode(float kelvin);
// Colorants, white and chromatic adaptation of a display's profile (XYZ on the 0..1 scale of
// the tags; chad, when given, 9 values row by row). Tags that are missing or of another size
// leave their outputs untouched; the chromaticity gets x and y of the white when it is rebuilt.
short CS_GetProfStats(uint32_t displayId, XYZCol* white, float chromaticity[2], XYZCol* red, XYZCol* green,
                      XYZCol* blue, float* chad, bool* hasB2A0);
// The same of an open profile.
short CS_GetProfStats(const CSProfile* profile, XYZCol* white, float chromaticity[2], XYZCol* red,
                      XYZCol* green, XYZCol* blue, float* chad, bool* hasB2A0);
// The soft-proofing table from a display through a destination back to the display: g^3 points
// of three floats (r outermost) at i * 256 / (g - 1), each value clamped to 255. Intent 4 is
// relative colorimetric with black-point compensation. kCSBadGrid for g below 2 or fewer than
// 3 g^3 floats of room.
short CS_Create3DLut(uint32_t displayId, const char* destination, uint32_t intent, int g, float* out,
                     size_t capacity);
