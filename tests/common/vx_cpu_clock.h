// The processor time of this test program, for tests that bound how long a reader may work on a
// hostile input: unlike the wall clock it does not grow when other programs load the machine.
#pragma once

#include <ctime>

class VxCpuClock
{
public:
    VxCpuClock() : m_start(std::clock()) {}
    void restart() { m_start = std::clock(); }
    // Milliseconds of processor time since the start.
    long long elapsed() const { return (long long)(std::clock() - m_start) * 1000 / CLOCKS_PER_SEC; }

private:
    std::clock_t m_start;
};
