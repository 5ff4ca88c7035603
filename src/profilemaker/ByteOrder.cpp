/*
 * Reverses the bytes of single values, of 16-bit or 32-bit arrays and of whole byte runs. The
 * functions share no state, and the in-place ones ignore a null pointer. Floats and buffer words
 * are moved with memcpy, so a buffer needs no alignment.
 */
#include "ByteOrder.h"

#include <cstdint>
#include <cstring>

extern "C" {

short FlipShort(short v)
{
    const uint16_t u = uint16_t(v);
    return short(uint16_t((u >> 8) | (u << 8)));
}

long FlipLong(long v)
{
    // The mask drops sign-extended high bits: -2 is taken as 0xFFFFFFFE and gives 0xFEFFFFFF, a
    // positive long.
    return long(__builtin_bswap32(uint32_t(static_cast<unsigned long>(v) & 0xFFFFFFFFu)));
}

float FlipFloat(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    u = __builtin_bswap32(u);
    float out;
    std::memcpy(&out, &u, sizeof out);
    return out;
}

void FlipBuffer(void* buffer, long length, short size)
{
    if (!buffer || length <= 0)
        return;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    if (size == 2) {
        // Whole tables of 16-bit values (up to 33^3 x 3 of them): eight at a time through a
        // 64-bit word, which the compiler turns into vector swaps.
        long n = length / 2;
        long i = 0;
        for (; i + 4 <= n; i += 4) {
            uint64_t w;
            std::memcpy(&w, p + 2 * i, 8);
            // Bytes 01 02 become 02 01; the masks keep both shifts from spilling into neighbouring
            // elements.
            w = ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
            std::memcpy(p + 2 * i, &w, 8);
        }
        // Up to three elements remain after the 64-bit steps.
        for (; i < n; ++i) {
            const unsigned char t = p[2 * i];
            p[2 * i] = p[2 * i + 1];
            p[2 * i + 1] = t;
        }
    } else if (size == 4) {
        const long n = length / 4;
        for (long i = 0; i < n; ++i) {
            uint32_t w;
            std::memcpy(&w, p + 4 * i, 4);
            w = __builtin_bswap32(w);
            std::memcpy(p + 4 * i, &w, 4);
        }
    }
}

void LittleEndian2BigEndian(void* bytes, int length)
{
    if (!bytes || length <= 1)
        return;
    unsigned char* p = static_cast<unsigned char*>(bytes);
    for (int i = 0, j = length - 1; i < j; ++i, --j) {
        const unsigned char t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

} // extern "C"
