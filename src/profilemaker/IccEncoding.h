// Big-endian field encoders shared by the ICC writers: numbers, signatures, s15Fixed16, the
// header date, and the text, description and curve tags of version 2 profiles. Each writes into
// a byte buffer the caller has sized (the *Size functions tell how much a tag needs).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ColorScience/ColorRecords.h"

void putU16(uint8_t* p, uint16_t v);
void putU32(uint8_t* p, uint32_t v);
// value x 65536 rounded to the nearest integer, halves away from zero (limited to 32 bits).
int32_t toS15Fixed16(double value);
// Three s15Fixed16 numbers of colour at buffer + offset.
void set_XYZ(char* buffer, unsigned long offset, XYZCol colour);
// Year, month, day, hours, minutes, seconds of the local time, six 16-bit numbers.
void putDate(uint8_t* p);
// The D50 illuminant of the header: 0000F6D6h, 00010000h, 0000D32Dh.
void putHeaderD50(uint8_t* p);

// The longest prefix of text of at most max bytes that does not end inside a UTF-8 sequence.
size_t utf8CutLength(const char* text, size_t max);

// 'text' tag: 'text', 4 zero bytes, the characters and a NUL, zero bytes up to a multiple of 4.
// Size (length + 9) rounded up to 4; 12 for a missing text.
uint32_t textTagSize(const char* text);
void putTextTag(uint8_t* p, const char* text);
// textDescriptionType of the first `length` bytes of text: size length + 91 (unrounded).
uint32_t descTagSize(size_t length);
void putDescTag(uint8_t* p, const char* text, size_t length);
// 'XYZ ' tag of one colour: size 20.
void putXYZTag(uint8_t* p, const float* xyz);
// 'sf32' tag of a 3 x 3 matrix (row by row), as the 'chad' tag holds it: size kChadTagSize.
constexpr uint32_t kChadTagSize = 44;
void putChadTag(uint8_t* p, const float* matrix);
// The first 48 bytes of a lut8/lut16 tag: type, channels, grid points, the identity matrix.
void putLutHeader(uint8_t* p, uint32_t type, int inputs, int outputs, int gridPoints);
// 'curv' of one gamma entry (x 1000) as u8Fixed8Number: size 14.
void putGammaCurve(uint8_t* p, uint16_t gammaTimes1000);

inline uint32_t roundUp4(uint32_t n)
{
    return (n + 3u) & ~3u;
}
