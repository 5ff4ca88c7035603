// Large pixel buffers: zeroed, writable from the first to the last byte, aligned, given back
// whatever their size; the large ones start on a huge-page boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "LargeBuffer.h"

TEST(LargeBuffer, ZeroedWritableAlignedAndFreed)
{
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    const std::size_t sizes[] = {0, 1, 4095, kHuge - 1, kHuge, kHuge + 1, 37 * (std::size_t(1) << 20) + 3};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* p = static_cast<unsigned char*>(vx_platform::allocateLargeBuffer(size));
        ASSERT_NE(p, nullptr);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(at % alignof(std::max_align_t), 0u);
        if (size >= kHuge) {
            EXPECT_EQ(at % kHuge, 0u);
        }
        const std::size_t n = size > 0 ? size : 1;
        // Zeroed throughout (read every page and both ends), then written at both ends.
        for (std::size_t i = 0; i < n; i += 4096)
            ASSERT_EQ(p[i], 0) << i;
        EXPECT_EQ(p[n - 1], 0);
        p[0] = 0x5a;
        p[n - 1] = 0xa5;
        EXPECT_EQ(p[0] ^ p[n - 1], n > 1 ? 0xff : 0);
        vx_platform::freeLargeBuffer(p, size);
    }
    vx_platform::freeLargeBuffer(nullptr, 0);
    vx_platform::freeLargeBuffer(nullptr, kHuge);
}

TEST(LargeBuffer, RefusesSizesNoMappingCanHold)
{
    EXPECT_EQ(vx_platform::allocateLargeBuffer(SIZE_MAX), nullptr);
    EXPECT_EQ(vx_platform::allocateLargeBuffer(SIZE_MAX - (std::size_t(2) << 20)), nullptr);
}
