// Byte-order conversion of the profile writers.

#include "ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Checks the byte swaps of single values, whole buffers and runs of a given length against results
// written by hand or computed separately. Flipping a short or float twice must return it, and
// bytes outside complete elements or the given length must stay as they were.
TEST(ByteOrder, FlipShortExchangesTheTwoBytes)
{
    EXPECT_EQ(FlipShort(0x1234), 0x3412);
    const short v = FlipShort(0x00FF);
    // 0xFF00 is negative as a 16-bit short, so flipping v back shows that its sign does not leak
    // into the result.
    EXPECT_EQ(uint16_t(v), 0xFF00);
    EXPECT_LT(v, 0);
    EXPECT_EQ(FlipShort(v), 0x00FF);
}

TEST(ByteOrder, FlipLongReversesTheLow32BitsAndClearsTheRest)
{
    EXPECT_EQ(FlipLong(0x11223344L), 0x44332211L);
    // Where long has 64 bits, the upper half is dropped, not moved to the bottom.
    EXPECT_EQ(FlipLong(long(0x7FFFFFFF11223344LL)), 0x44332211L);
    EXPECT_EQ(FlipLong(-1L), 0xFFFFFFFFL);
}

TEST(ByteOrder, FlipFloatReversesTheRepresentation)
{
    const float v = 1.5f;  // 3F C0 00 00
    const float flipped = FlipFloat(v);
    uint32_t bits;
    std::memcpy(&bits, &flipped, 4);
    EXPECT_EQ(bits, 0x0000C03Fu);
    EXPECT_EQ(FlipFloat(flipped), v);
}

TEST(ByteOrder, FlipBufferBySize)
{
    struct Case
    {
        short size;
        std::vector<uint8_t> in, out;
    };
    const Case cases[] = {
        {4, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 5, 6}},  // the remainder stays
        {2, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
        {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},  // other sizes change nothing
        {2, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = c.in;
        FlipBuffer(b.data(), long(b.size()), c.size);
        EXPECT_EQ(b, c.out) << "size " << c.size << ", " << c.in.size() << " bytes";
    }
}

TEST(ByteOrder, FlipBufferOfSixteenBitTablesSwapsEveryElement)
{
    // Long enough for the wide path, odd in bytes so that one byte is left over.
    std::vector<uint8_t> b(4097);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> expected = b;
    // The bound i + 1 keeps the swap inside the buffer: 4097 bytes give 2048 pairs, and the last
    // byte has no partner.
    for (size_t i = 0; i + 1 < expected.size(); i += 2) std::swap(expected[i], expected[i + 1]);
    FlipBuffer(b.data(), long(b.size()), 2);
    EXPECT_EQ(b, expected);
}

TEST(ByteOrder, LittleEndian2BigEndianReversesAnyLength)
{
    for (int length : {-3, 0, 1, 2, 5, 20, 33}) {
        // The buffer is longer than the longest run, 33, so a write past the run shows; zero and
        // negative lengths must change nothing.
        std::vector<uint8_t> b(40);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
        std::vector<uint8_t> expected = b;
        if (length > 0) std::reverse(expected.begin(), expected.begin() + length);
        LittleEndian2BigEndian(b.data(), length);
        EXPECT_EQ(b, expected) << "length " << length;
    }
}
