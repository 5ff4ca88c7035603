// The processor count follows the process's affinity mask (taskset, a container's CPU set).
#include <gtest/gtest.h>

#include <sched.h>

#include "ProcessorCount.h"

TEST(ProcessorCount, FollowsTheAffinityMask)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(vx_platform::usableProcessors(), CPU_COUNT(&all));
    // Held to the first processor of the mask, the thread sees one; the mask comes back after.
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int held = vx_platform::usableProcessors();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(vx_platform::usableProcessors(), CPU_COUNT(&all));
}
