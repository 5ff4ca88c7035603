#include "LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace vx_platform {

namespace {

// The size of a transparent huge page on x86-64 and arm64 (4 KB base pages).
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateLargeBuffer(std::size_t size)
{
    if (size < kHugePage)
        return std::calloc(1, size > 0 ? size : 1);
    if (size > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    const std::size_t span = roundedUp(size);
    // One huge page more than needed, so that the buffer can start on a 2 MB boundary; the parts
    // before and after it are given back at once. Fresh anonymous pages read as zero.
    void* mapped = mmap(nullptr, span + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (first + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t head = start - first;
    if (head > 0)
        munmap(mapped, head);
    if (kHugePage - head > 0)
        munmap(reinterpret_cast<void*>(start + span), kHugePage - head);
    // Advice only: without huge pages the buffer works with small ones.
    madvise(reinterpret_cast<void*>(start), span, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void freeLargeBuffer(void* buffer, std::size_t size)
{
    if (!buffer)
        return;
    if (size < kHugePage)
        std::free(buffer);
    else
        munmap(buffer, roundedUp(size));
}

} // namespace vx_platform
