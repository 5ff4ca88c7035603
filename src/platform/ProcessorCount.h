// How many processors the work of this process may be spread over: not the cores of the machine,
// as a process may be held to fewer of them (taskset, a container's CPU set), and work spread over
// more threads than it may run at once only waits on itself.
#pragma once

namespace vx_platform {

// The processors this process may run on (its affinity mask), at least 1; the machine's count
// when the mask cannot be read.
int usableProcessors();

} // namespace vx_platform
