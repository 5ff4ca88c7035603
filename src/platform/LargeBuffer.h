// Large zeroed blocks of tens of megabytes, for the pixel buffers of chart images and their
// previews.
//
// Each 4 KB page a process touches for the first time costs a page fault. On a virtual machine
// whose host keeps the guest's page tables, a fault is a trip to the host: some 20-60 us on a
// loaded machine, a third of a second for the 37 MB of a reduced 25-megapixel shot. Large buffers
// are therefore anonymous mappings aligned to, and advised for, transparent huge pages: 2 MB
// pages, a few dozen faults per buffer. Where the kernel gives no huge pages, the advice is
// ignored and the buffer has 4 KB pages as before. Smaller buffers come from calloc.
#pragma once

#include <cstddef>

namespace vx_platform {

// size zeroed bytes (at least one), aligned for every sample type; null when no memory is left.
void* allocateLargeBuffer(std::size_t size);
// Frees a buffer of allocateLargeBuffer; size is the one it was allocated with. Null is ignored.
void freeLargeBuffer(void* buffer, std::size_t size);

} // namespace vx_platform
