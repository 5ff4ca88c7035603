// A small fixed set of threads that run one job over the patches of a set: the per-patch terms
// of a fit's objective, evaluated thousands of times per fit. The caller's thread works too and
// the call returns when every patch is done. Which thread computes a patch is left to chance, so
// a job writes each patch's result into its own slot and the caller combines the slots in patch
// order: the result then never depends on the number of threads.
//
// A run waits for its slowest block, and on a machine whose cores are taken by other programs a
// helper that loses its core in the middle of a block holds up the run for a whole time slice. So
// the workers time their runs and call on the number of helpers (none, 1, 3, 7, ... all) whose
// runs took least wall time, trying a neighbouring number now and then.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class PatchWorkers
{
public:
    // The job: patches [first, last) with the caller's context.
    using Job = void (*)(void* context, int first, int last);

    // Up to threads - 1 helper threads (the caller is the last); fewer when they cannot be started.
    explicit PatchWorkers(int threads);
    ~PatchWorkers();
    PatchWorkers(const PatchWorkers&) = delete;
    PatchWorkers& operator=(const PatchWorkers&) = delete;

    // Runs job over [0, count) in blocks of `block` patches; returns when all are done. One run
    // at a time, from one thread.
    void run(int count, int block, Job job, void* context);
    int threads() const { return int(helpers_.size()) + 1; }
    // The threads the last run used (the caller included).
    int activeThreads() const { return active_ + 1; }

    static constexpr int kMaxThreads = 64;  // the helpers' sleeping bits fit one word

    // The threads worth using for count patches: one per minPerThread patches, at most the
    // processors this process may run on.
    static int threadsFor(int count, int minPerThread);

private:
    struct Task
    {
        uint64_t generation = 0;
        Job job = nullptr;
        void* context = nullptr;
        int count = 0, block = 1, blocks = 0;
        int helpers = 0;  // the helpers called on: those of a lower index
    };
    void helperLoop(int index);
    // Takes the task's blocks until none is left.
    void work(const Task& task);
    // Weighs the last window of runs and sets the helpers of the next ones.
    void adapt();

    std::vector<std::thread> helpers_;
    std::mutex mutex_;  // guards task_ and the sleeping helpers' wake-up
    std::condition_variable wake_;
    Task task_;
    std::atomic<uint64_t> generation_{0};  // of the latest task
    // The next block of a task: its generation in the high 32 bits, the block index in the low
    // ones, so that a helper still holding an older task can take no block of a newer one.
    std::atomic<uint64_t> next_{0};
    std::atomic<int> pending_{0};  // blocks of the latest task not yet done
    std::atomic<uint64_t> sleeping_{0};  // helpers waiting on wake_, one bit each
    bool stop_ = false;  // under mutex_

    // The caller's own: the helpers called on, the numbers to choose from and the wall time of
    // a run at each (seconds; negative: not measured), the current window of runs, the trials.
    int active_ = 0;
    std::vector<int> levels_;
    std::vector<double> estimates_;
    struct Recent
    {
        std::array<double, 3> walls{};
        int count = 0;
    };
    std::vector<Recent> recent_;  // the last windows at each level
    int level_ = 0, best_ = -1;  // the level in use, the one used between trials (-1: not chosen)
    double window_wall_ = 0.0;
    int window_runs_ = 0;
    int windows_since_trial_ = 0, trial_interval_ = 0;
    bool trial_ = false, trial_down_ = false;
};
