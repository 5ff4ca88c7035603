// The fixed-template ICC writers (the lut16 scanner profile, the grey profile and the two
// identity abstract profiles) and the services they share with the general writer: the profile
// folders, opening a profile file, UTF-8 to UTF-16.
//
// Templates have fixed positions: a description beyond the room of its template (169 bytes in
// the scanner profile, 65 in the grey and identity profiles) is cut at a UTF-8 character
// boundary; a record the template cannot hold is refused with kIccTemplateErr and nothing is
// written. Records are only read: byte order is turned in the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ColorScience/ColorRecords.h"
#include "ProfileDataRecords.h"

// A file cannot be created or written.
constexpr short kIccWriteErr = 1;
// A record or buffer the writer cannot hold: another device space, tables of other sizes,
// missing tables or curves, a buffer smaller than the profile.
constexpr short kIccTemplateErr = -50;

// The folder profiles of a kind go to, ending in "/": $XDG_DATA_HOME/icc/ + the kind's
// sub-folder (1 monitor, 2 monitor emulation, 3 camera, 4 scanner, 5 printer, 6 colour space)
// when it exists and is writable, else that icc folder when it is, else the private working
// folder. Nothing is created or probed by writing.
std::string getProfilePath(int kind);
// The path a profile name stands for: with useFolder and no "/" in the name, getProfilePath(kind)
// + name, else the name itself.
std::string profileFilePath(const char* name, bool useFolder, int kind);
// The status of a profile file's save from vx_platform::saveFileBeside's result: 0 when the new
// file is in place, also when the disk then reported an error while recording its folder (the
// profile is written; vx_platform::lastSaveFailure() keeps kSaveNotRecorded for the run to tell);
// err when it is not.
short ProfileSaveStatus(int failure, short err);
// Opens (creates or empties) the profile file for writing bytes. 0 with *out the open file, or
// 1 with *out null. The creator is not used.
short Create_ICC_File(std::FILE** out, const char* name, uint32_t creator, bool useFolder, int kind);
// Writes a file whole or not at all: write fills the profile into a stream, which is then saved
// beside path and renamed over it (vx_platform::saveFileBeside: a replaced file keeps its mode
// and links, a new one gets 0666 less the umask, a read-only file is refused). write's own status
// when it fails; openErr when the file cannot be saved, with the reason in
// vx_platform::lastSaveFailure(). On failure no file is left and an older one stays. A file in
// place whose folder the disk failed to record is written (ProfileSaveStatus).
short WriteFileReplacing(const char* path, const std::function<short(std::FILE*)>& write, short openErr);

// The UTF-16 code units of a UTF-8 text in a new array (delete[]) through out, and their count;
// 0 and a null array for a null or empty text, 0 for a null out. Invalid sequences become U+FFFD.
int newUTF16FromMultiByte(uint16_t** out, const char* text);

// The lut16 scanner profile ('RGB ' or 'Lab ' with a 33-point table, 'CMYK' with a 17-point one,
// 4096-entry input and output tables in luts[0]) with its text tags ('cprt', then 'Exif', 'wofl',
// 'targ' for the texts present) as one byte image. 0 or kIccTemplateErr.
short ICC_Fill_Scanner_CLUT(std::vector<uint8_t>* image, PROF_STRUCTURE* profile, const char* copyright,
                            const char* imageInfo, const char* jobText);
// Writes that image to an open file (left open): 0, 1 when a write fails, kIccTemplateErr.
short ICC_Write_Scanner_CLUT_toFile(std::FILE* file, PROF_STRUCTURE* profile, const char* copyright,
                                    const char* imageInfo, const char* jobText);
// The same into a buffer of capacity bytes; kIccTemplateErr, nothing written, when it does not fit.
short ICC_Write_Scanner_CLUT_toBuf(uint8_t* buffer, unsigned long capacity, PROF_STRUCTURE* profile,
                                   const char* copyright, const char* imageInfo, const char* jobText);
// 2444 + the A2B0 tables + the text tags.
unsigned long ICC_GetSize_Scanner_CLUT(PROF_STRUCTURE* profile, const char* copyright, const char* imageInfo,
                                       const char* jobText);
// The text tags: copyright (12 when missing), and the image information, job and target texts
// when present.
unsigned long ICC_GetSize_dynamicalPart(PROF_STRUCTURE* profile, const char* copyright, const char* imageInfo,
                                        const char* jobText);
unsigned long ICC_GetSize_dynamicalText(const char* text);

// The grey profile: 'desc', 'kTRC' (256 entries of the first tone curve x 257, 255 to 65535), 'wtpt', 'cprt'.
// 0, 1 when a write fails, kIccTemplateErr without a 256-entry curve.
short ICC_Write_Gray(std::FILE* file, PROF_STRUCTURE* profile, const char* copyright);
unsigned long ICC_G_GetSize_dynamicalPart(PROF_STRUCTURE* profile, const char* text);
unsigned long ICC_G_GetSize_dynamicalText(const char* text);

// Identity abstract profiles ('spac'), Lab (lut16 tables of 4096 entries) and XYZ (2-entry
// curves), with the white / 100. 0, 1 when a write fails, -108; the file is closed in every case.
short ICC_Write_NullProfile(std::FILE* file, const char* description, XYZCol white, const char* copyright);
short ICC_Write_NullXYZProfile(std::FILE* file, const char* description, XYZCol white, const char* copyright);
