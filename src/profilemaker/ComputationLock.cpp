// The process-wide lock of the profile computation.
#include "ComputationLock.h"

std::mutex& ProfileComputationMutex()
{
    static std::mutex m;
    return m;
}
