/*
 * Encodes numbers, dates and small ICC tags at a given position, most significant byte first
 * whatever the machine's order. The tag writers build on putU16, putU32 and toS15Fixed16 and share
 * no state. None of them knows the buffer's length, so the caller must provide the room, using
 * textTagSize and descTagSize for the tags of variable length.
 */
#include "IccEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

void putU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void putU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

int32_t toS15Fixed16(double value)
{
    const double v = std::round(value * 65536.0);  // halves away from zero
    // Written as a negated comparison so that NaN also lands here, as converting it to an integer
    // is undefined. Out-of-range values saturate: 40000 gives the largest int32_t.
    if (!(v > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

void set_XYZ(char* buffer, unsigned long offset, XYZCol colour)
{
    auto* p = reinterpret_cast<uint8_t*>(buffer) + offset;
    // The cast keeps the two's complement bits: -0.5 becomes 0xFFFF8000.
    putU32(p, uint32_t(toS15Fixed16(colour.X)));
    putU32(p + 4, uint32_t(toS15Fixed16(colour.Y)));
    putU32(p + 8, uint32_t(toS15Fixed16(colour.Z)));
}

void putDate(uint8_t* p)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const int fields[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    for (int i = 0; i < 6; ++i) putU16(p + 2 * i, uint16_t(fields[i]));
}

void putHeaderD50(uint8_t* p)
{
    // 0.9642, 1 and 0.8249 times 65536, rounded: 63190, 65536 and 54061.
    putU32(p, 0x0000F6D6u);
    putU32(p + 4, 0x00010000u);
    putU32(p + 8, 0x0000D32Du);
}

size_t utf8CutLength(const char* text, size_t max)
{
    // Looks at one byte beyond max to tell a text that fits from a longer one. For "abcdé" (6
    // bytes) and max 5, the cut steps back from the second byte of é to 4.
    const size_t n = strnlen(text, max + 1);
    if (n <= max) return n;
    size_t cut = max;
    // Back over continuation bytes to the start of the sequence that does not fit.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

uint32_t textTagSize(const char* text)
{
    // Eight bytes of type and reserved field plus the terminator: 3 characters take 12 bytes, 4
    // take 16.
    return text ? roundUp4(uint32_t(std::strlen(text)) + 9u) : 12u;
}

void putTextTag(uint8_t* p, const char* text)
{
    const uint32_t size = textTagSize(text);
    std::memset(p, 0, size);
    std::memcpy(p, "text", 4);
    if (text) std::memcpy(p + 8, text, std::strlen(text));
}

uint32_t descTagSize(size_t length)
{
    // 12 before the text, 1 terminator, 10 for the Unicode and ScriptCode codes, 1 count and the
    // fixed 67-byte ScriptCode field.
    return uint32_t(length) + 91u;
}

void putDescTag(uint8_t* p, const char* text, size_t length)
{
    std::memset(p, 0, descTagSize(length));
    std::memcpy(p, "desc", 4);
    putU32(p + 8, uint32_t(length + 1));
    if (length) std::memcpy(p + 12, text, length);
    uint8_t* q = p + 12 + length + 1;
    // Unicode language and count 0 (8 bytes), ScriptCode code 0 (2 bytes), then its count.
    q += 10;
    // At most 66 bytes, leaving one of the 67 for the terminator that both counts include.
    const size_t mac = length < 66 ? length : 66;
    q[0] = uint8_t(mac + 1);
    if (mac) std::memcpy(q + 1, text, mac);
}

void putGammaCurve(uint8_t* p, uint16_t gammaTimes1000)
{
    std::memset(p, 0, 14);
    std::memcpy(p, "curv", 4);
    putU32(p + 8, 1);
    // u8Fixed8Number, rounded; a fraction that rounds up to 256 carries into the integer part.
    putU16(p + 12, uint16_t(std::min(65535.0, std::floor(gammaTimes1000 / 1000.0 * 256.0 + 0.5))));
}

void putXYZTag(uint8_t* p, const float* xyz)
{
    std::memcpy(p, "XYZ ", 4);
    std::memset(p + 4, 0, 4);
    set_XYZ(reinterpret_cast<char*>(p), 8, XYZCol{xyz[0], xyz[1], xyz[2]});
}

void putChadTag(uint8_t* p, const float* matrix)
{
    std::memcpy(p, "sf32", 4);
    std::memset(p + 4, 0, 4);
    for (int i = 0; i < 9; ++i) putU32(p + 8 + 4 * i, uint32_t(toS15Fixed16(matrix[i])));
}

void putLutHeader(uint8_t* p, uint32_t type, int inputs, int outputs, int gridPoints)
{
    std::memset(p, 0, 48);
    putU32(p, type);
    p[8] = uint8_t(inputs);
    p[9] = uint8_t(outputs);
    p[10] = uint8_t(gridPoints);
    // Sets matrix elements 0, 4 and 8, at 12, 28 and 44, to 1.0.
    for (int i = 0; i < 3; ++i) putU32(p + 12 + 16 * i, 0x00010000u);
}
