// The processor time of this test program, for tests that bound how long a reader may work on a
// hostile input: unlike the wall clock it hardly grows when other programs load the machine (a
// little, through the caches and cores they share).
#pragma once

#include <ctime>

class VxCpuClock
{
#if defined(__SANITIZE_ADDRESS__)
    static constexpr long long kSanitizerCost = 3;
#else
    static constexpr long long kSanitizerCost = 1;
#endif

public:
    VxCpuClock() : m_start(std::clock()) {}
    void restart() { m_start = std::clock(); }
    // Milliseconds of processor time since the start, as the plain build spends them: under the
    // address and undefined-behaviour sanitizers, whose checks make the same work some three times
    // dearer, the time is divided by that. A bound of a second
    // still tells linear work from the quadratic that took minutes.
    long long elapsed() const
    {
        return (long long)(std::clock() - m_start) * 1000 / CLOCKS_PER_SEC / kSanitizerCost;
    }

private:
    std::clock_t m_start;
};
