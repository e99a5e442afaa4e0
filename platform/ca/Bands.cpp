#include "platform/ca/Bands.h"

#include "platform/foundation/runloop/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <sched.h>

namespace ca {

namespace {

constexpr int kMostHelpers = 3;

// The cores the process may run on.
int usableCores()
{
    static const int count = [] {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
    }();
    return count;
}

// As many helpers as there are cores that the last minute's load leaves idle, up to a few, and always one fewer
// than the cores: more would only take turns with the caller.
int helpersForTheLoad()
{
    const int usable = usableCores();
    double load[1] = {0};
    // Without the load average the machine's business is not known: the caller works alone.
    if (getloadavg(load, 1) != 1)
        return 0;
    const int spare = int(std::floor(double(usable) - load[0]));
    return std::clamp(spare, 0, std::min(kMostHelpers, usable - 1));
}

// The load average moves over seconds, and reading it opens a file: it is read again at most twice a second, not
// for every picture of every frame.
int helpers()
{
    static std::atomic<std::int64_t> readAt{-1'000'000};
    static std::atomic<int> known{0};
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (now - readAt.load(std::memory_order_relaxed) < 500)
        return known.load(std::memory_order_relaxed);
    const int count = helpersForTheLoad();
    known.store(count, std::memory_order_relaxed);
    readAt.store(now, std::memory_order_relaxed);
    return count;
}

// Helpers hold the bands, and so the work, alive; the work itself is called only while the caller waits.
class SharedBands : public std::enable_shared_from_this<SharedBands> {
public:
    SharedBands(int count, int perBand, const std::function<void(int, int)>& work)
        : items_(count), perBand_(perBand), count_((count + perBand - 1) / perBand), work_(work)
    {
    }

    void run(int helpers)
    {
        for (int i = 0; i < std::min(helpers, count_ - 1); ++i)
            ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::High),
                                [self = shared_from_this()] { self->take(); });
        take();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return running_ == 0; });
    }

private:
    void take()
    {
        std::unique_lock lock(mutex_);
        while (next_ < count_) {
            const int band = next_++;
            ++running_;
            lock.unlock();
            const int first = band * perBand_;
            work_(first, std::min(items_, first + perBand_));
            lock.lock();
            --running_;
        }
        lock.unlock();
        changed_.notify_all();
    }

    const int items_, perBand_, count_;
    // A copy: a helper may hold this object past the caller's return, though it no longer calls the work then.
    const std::function<void(int, int)> work_;
    std::mutex mutex_; // guards next_ and running_
    std::condition_variable changed_;
    int next_ = 0;
    int running_ = 0;
};

} // namespace

void inBands(int count, int perBand, const std::function<void(int first, int end)>& work)
{
    if (count <= 0 || perBand <= 0)
        return;
    const int n = count > perBand ? helpers() : 0;
    if (n == 0) {
        work(0, count);
        return;
    }
    std::make_shared<SharedBands>(count, perBand, work)->run(n);
}

} // namespace ca
