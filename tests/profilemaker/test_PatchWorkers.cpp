// The patch workers: every patch of every run done exactly once whatever the number of threads,
// runs that follow each other without a pause, and runs too small to share.

#include "PatchWorkers.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <vector>

namespace {

struct Counts
{
    std::vector<std::atomic<int>> done;
    explicit Counts(int n) : done(size_t(n)) {}
};

void countBlock(void* context, int first, int last)
{
    auto& c = *static_cast<Counts*>(context);
    for (int j = first; j < last; ++j) c.done[size_t(j)].fetch_add(1);
}

} // namespace

TEST(PatchWorkers, EveryPatchOnceInEveryRun)
{
    const struct
    {
        int threads, count, block;
    } cases[] = {
        {1, 100, 10},  // no helpers: the caller alone
        {4, 570, 16},  // the blocks do not divide the patches
        {4, 570, 1000},  // one block: the caller alone
        {8, 3, 1},     // more threads than patches
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " patches in blocks of " << c.block);
        PatchWorkers workers(c.threads);
        EXPECT_GE(workers.threads(), 1);
        EXPECT_LE(workers.threads(), c.threads);
        Counts counts(c.count);
        // Enough runs for the workers to change their number of helpers several times.
        constexpr int kRuns = 2000;
        for (int run = 0; run < kRuns; ++run) workers.run(c.count, c.block, &countBlock, &counts);
        int wrong = 0;
        for (const auto& d : counts.done) wrong += d.load() != kRuns;
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(workers.activeThreads(), 1);
        EXPECT_LE(workers.activeThreads(), workers.threads());
    }
}

TEST(PatchWorkers, ThreadsForASet)
{
    EXPECT_EQ(PatchWorkers::threadsFor(0, 48), 1);
    EXPECT_EQ(PatchWorkers::threadsFor(47, 48), 1);
    EXPECT_GE(PatchWorkers::threadsFor(100000, 48), 1);
    EXPECT_LE(PatchWorkers::threadsFor(100000, 48), PatchWorkers::kMaxThreads);
    EXPECT_EQ(PatchWorkers::threadsFor(10, 0), std::min(10, PatchWorkers::threadsFor(100000, 1)));
    // A process held to one processor (taskset) gains nothing from helpers.
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int held = PatchWorkers::threadsFor(100000, 48);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(held, 1);
}
