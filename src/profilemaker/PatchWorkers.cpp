// The patch workers: helper threads that spin briefly between the runs of a fit (they follow each
// other within microseconds) and sleep when none comes, and the choice of how many to call on.
#include "PatchWorkers.h"

#include "platform/ProcessorCount.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// How long a helper looks for the next task before it sleeps, and the caller for the helpers'
// last blocks before it yields its core to them.
constexpr auto kSpinTime = std::chrono::microseconds(30);
// Runs weighed together before the number of helpers changes, and the windows between two
// trials of another number (doubled after each trial that lost, up to the last).
constexpr int kWindowRuns = 16;
constexpr int kFirstTrialInterval = 4;
constexpr int kLastTrialInterval = 256;
// How much faster another number of helpers must have been to take over.
constexpr double kClearlyFaster = 0.8;

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

PatchWorkers::PatchWorkers(int threads)
{
    const int wanted = std::clamp(threads, 1, kMaxThreads) - 1;
    helpers_.reserve(size_t(wanted));
    for (int i = 0; i < wanted; ++i) {
        try {
            helpers_.emplace_back([this, i] { helperLoop(i); });
        } catch (const std::system_error&) {
            break;  // fewer threads: the caller and the started helpers do the work
        }
    }
    // The numbers of helpers tried: none, then doubling threads up to all.
    const int helpers = int(helpers_.size());
    for (int t = 1; t - 1 < helpers; t *= 2) levels_.push_back(t - 1);
    levels_.push_back(helpers);
    estimates_.assign(levels_.size(), -1.0);
    recent_.assign(levels_.size(), Recent{});
    level_ = int(levels_.size()) - 1;
    active_ = helpers;
    trial_interval_ = kFirstTrialInterval;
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
    const int cores = vx_platform::usableProcessors();
    return std::clamp(count / std::max(1, minPerThread), 1, std::min(cores, kMaxThreads));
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
    const auto start = Clock::now();
    if (active_ == 0) {
        job(context, 0, count);
    } else {
        Task task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task = {task_.generation + 1, job, context, count, block, blocks, active_};
            task_ = task;
            pending_.store(blocks);
            next_.store(task.generation << 32);
            generation_.store(task.generation);
        }
        // Only a called helper that sleeps needs the wake-up (it costs the others a futile one).
        if (sleeping_.load() & ((uint64_t(1) << active_) - 1)) wake_.notify_all();
        work(task);
        for (int spins = 0; pending_.load(std::memory_order_acquire) > 0; ++spins) {
            // A helper that holds a block may have lost its core on a busy machine: give it ours.
            if (spins % 64 == 63 && Clock::now() - start > kSpinTime)
                std::this_thread::yield();
            else
                relax();
        }
    }
    window_wall_ += seconds(Clock::now() - start);
    if (++window_runs_ == kWindowRuns) adapt();
}

void PatchWorkers::adapt()
{
    // The runs of a fit cost much the same: the wall time of a window at each number of helpers
    // says which number to use. After one window at each, the fastest is used; now and then a
    // neighbour is tried (another program may have taken or left cores), less often while the
    // trials lose. Single windows on a busy machine vary a lot, so another number takes over
    // only when clearly faster.
    const double wall = window_wall_ / kWindowRuns;
    window_wall_ = 0.0;
    window_runs_ = 0;
    // A level's estimate is the median of its last three windows (the smaller of two): a window
    // in which another program took the core says little.
    Recent& r = recent_[size_t(level_)];
    r.walls[size_t(r.count++ % 3)] = wall;
    const double a = r.walls[0], b = r.walls[1], c = r.walls[2];
    estimates_[size_t(level_)] = r.count >= 3 ? std::max(std::min(a, b), std::min(std::max(a, b), c))
                                 : r.count == 2 ? std::min(a, b)
                                                : a;
    if (level_ > 0 && estimates_[size_t(level_ - 1)] < 0.0) {
        // The first windows measure each number, all helpers down to none.
        active_ = levels_[size_t(--level_)];
        return;
    }
    int fastest = 0;
    for (int l = 1; l < int(levels_.size()); ++l)
        if (estimates_[size_t(l)] < estimates_[size_t(fastest)]) fastest = l;
    if (best_ < 0 || estimates_[size_t(fastest)] < kClearlyFaster * estimates_[size_t(best_)]) best_ = fastest;
    if (trial_) {
        trial_ = false;
        trial_interval_ = best_ == level_ ? kFirstTrialInterval : std::min(trial_interval_ * 2, kLastTrialInterval);
    }
    level_ = best_;
    if (++windows_since_trial_ >= trial_interval_) {
        // Alternately the number below the best and the one above.
        windows_since_trial_ = 0;
        trial_down_ = !trial_down_;
        const int down = best_ - 1, up = best_ + 1;
        if (up >= int(levels_.size()) || (trial_down_ && down >= 0))
            level_ = down >= 0 ? down : best_;
        else
            level_ = up;
        trial_ = level_ != best_;
    }
    active_ = levels_[size_t(level_)];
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

void PatchWorkers::helperLoop(int index)
{
    uint64_t seen = 0;
    bool called = false;  // by the last task: the next one follows soon, so look out for it
    for (;;) {
        if (called) {
            const auto start = Clock::now();
            for (int spins = 0; generation_.load(std::memory_order_acquire) == seen; ++spins) {
                if (spins % 64 == 63 && Clock::now() - start > kSpinTime) break;
                relax();
            }
        }
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            auto calledOn = [&] { return stop_ || (task_.generation != seen && index < task_.helpers); };
            if (!calledOn()) {
                sleeping_ |= uint64_t(1) << index;
                wake_.wait(lock, calledOn);
                sleeping_ &= ~(uint64_t(1) << index);
            }
            if (stop_) return;
            task = task_;
        }
        seen = task.generation;
        called = true;
        work(task);
    }
}
