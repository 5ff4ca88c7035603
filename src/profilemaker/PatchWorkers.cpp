// The patch workers: helper threads that spin briefly between the runs of a fit (they follow each
// other within microseconds) and sleep when none comes.
#include "PatchWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// How long a helper looks for the next task before it sleeps, and the caller for the helpers'
// last blocks before it yields its core to them.
constexpr auto kSpinTime = std::chrono::microseconds(50);

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

PatchWorkers::PatchWorkers(int threads)
{
    const int helpers = std::clamp(threads, 1, 256) - 1;
    for (int i = 0; i < helpers; ++i) {
        try {
            helpers_.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
            break;  // fewer threads: the caller and the started helpers do the work
        }
    }
}

PatchWorkers::~PatchWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

int PatchWorkers::threadsFor(int count, int minPerThread)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(count / std::max(1, minPerThread), 1, std::min(cores, 64));
}

void PatchWorkers::run(int count, int block, Job job, void* context)
{
    if (count <= 0) return;
    block = std::max(1, block);
    const int blocks = (count - 1) / block + 1;
    if (helpers_.empty() || blocks == 1) {
        job(context, 0, count);
        return;
    }
    Task task;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task = {task_.generation + 1, job, context, count, block, blocks};
        task_ = task;
        pending_.store(blocks);
        next_.store(task.generation << 32);
        generation_.store(task.generation);
    }
    if (sleepers_.load() > 0) wake_.notify_all();
    work(task);
    const auto start = std::chrono::steady_clock::now();
    for (int spins = 0; pending_.load(std::memory_order_acquire) > 0; ++spins) {
        // A helper that holds a block may have lost its core on a busy machine: give it ours.
        if (spins % 64 == 63 && std::chrono::steady_clock::now() - start > kSpinTime)
            std::this_thread::yield();
        else
            relax();
    }
}

void PatchWorkers::work(const Task& task)
{
    const uint64_t generation = task.generation << 32;
    uint64_t next = next_.load();
    for (;;) {
        if ((next & ~uint64_t(0xffffffffu)) != generation || int(next & 0xffffffffu) >= task.blocks) return;
        if (!next_.compare_exchange_weak(next, next + 1)) continue;
        const int first = int(next & 0xffffffffu) * task.block;
        task.job(task.context, first, std::min(task.count, first + task.block));
        pending_.fetch_sub(1, std::memory_order_acq_rel);
        next = next_.load();
    }
}

void PatchWorkers::helperLoop()
{
    uint64_t seen = 0;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (int spins = 0; generation_.load(std::memory_order_acquire) == seen; ++spins) {
            if (spins % 64 == 63 && std::chrono::steady_clock::now() - start > kSpinTime) break;
            relax();
        }
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stop_ && task_.generation == seen) {
                ++sleepers_;
                wake_.wait(lock, [&] { return stop_ || task_.generation != seen; });
                --sleepers_;
            }
            if (stop_) return;
            task = task_;
        }
        seen = task.generation;
        work(task);
    }
}
