#include "platform/foundation/runloop/Clock.h"

#include "platform/foundation/runloop/BlockingWait.h"

#include <set>
#include <vector>

namespace ns {

namespace {

std::mutex& clockMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

// Every live wakeup, so that a clock change reaches threads waiting on the old clock.
std::mutex& wakeupsMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::set<Wakeup*>& allWakeups()
{
    static auto* s = new std::set<Wakeup*>;
    return *s;
}

} // namespace

void Clock::sleepFor(Duration duration)
{
    Wakeup wakeup;
    sleepFor(duration, wakeup, {});
}

void Clock::sleepFor(Duration duration, Wakeup& wakeup, const std::function<bool()>& stop)
{
    // A sleeper on a clock that has been the process clock moves to the clock installed after it,
    // with the time it has left, so that it does not wait forever on a manual clock that nobody
    // advances any more.
    std::shared_ptr<Clock> held;
    Clock* clock = this;
    TimePoint deadline = now() + duration;
    for (;;) {
        if (stop && stop()) {
            return;
        }
        if (clock->wasInstalled_) {
            std::shared_ptr<Clock> installed = current();
            if (installed.get() != clock) {
                const Duration left = deadline - clock->now();
                held = std::move(installed);
                clock = held.get();
                deadline = clock->now() + left;
            }
        }
        if (clock->now() >= deadline) {
            return;
        }
        clock->waitUntil(wakeup, deadline);
    }
}

std::shared_ptr<Clock>& Clock::slot()
{
    static auto* slot = [] {
        auto clock = std::make_shared<SystemClock>();
        clock->wasInstalled_ = true;
        return new std::shared_ptr<Clock>(std::move(clock));
    }();
    return *slot;
}

std::shared_ptr<Clock> Clock::current()
{
    std::lock_guard lock(clockMutex());
    return slot();
}

namespace {
std::atomic<std::uint64_t>& clockGeneration()
{
    static std::atomic<std::uint64_t> generation{1};
    return generation;
}
} // namespace

Clock::TimePoint Clock::currentNow()
{
    thread_local std::shared_ptr<Clock> seen;
    thread_local std::uint64_t seenGeneration = 0;
    const std::uint64_t generation = clockGeneration().load(std::memory_order_acquire);
    if (generation != seenGeneration || !seen) {
        seen = current();
        seenGeneration = generation;
    }
    return seen->now();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    if (!clock) {
        clock = std::make_shared<SystemClock>();
    }
    clock->wasInstalled_ = true;
    {
        std::lock_guard lock(clockMutex());
        slot() = std::move(clock);
        clockGeneration().fetch_add(1, std::memory_order_acq_rel);
    }
    std::lock_guard lock(wakeupsMutex());
    for (Wakeup* w : allWakeups()) {
        w->signal();
    }
}

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SystemClock::waitUntil(Wakeup& wakeup, TimePoint deadline)
{
    dispatch::BlockingWait blocked;
    std::unique_lock lock(wakeup.mutex_);
    if (deadline == TimePoint::max()) {
        wakeup.cv_.wait(lock, [&] { return wakeup.signalled_; });
    } else {
        wakeup.cv_.wait_until(lock, deadline, [&] { return wakeup.signalled_; });
    }
    wakeup.consume();
}

Wakeup::Wakeup()
{
    std::lock_guard lock(wakeupsMutex());
    allWakeups().insert(this);
}

Wakeup::~Wakeup()
{
    std::lock_guard lock(wakeupsMutex());
    allWakeups().erase(this);
}

void Wakeup::signal()
{
    // Already pending: the waiter has yet to consume a signal and looks at its state again after it
    // does. The fence orders the caller's change before the look, as consume() orders it after.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (pending_.load(std::memory_order_relaxed)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        pending_.store(true, std::memory_order_seq_cst);
    }
    cv_.notify_all();
}

// Under mutex_.
void Wakeup::consume()
{
    signalled_ = false;
    pending_.store(false, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Wakeup::waitForSignal()
{
    dispatch::BlockingWait blocked;
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    consume();
}

void Wakeup::waitUntil(Clock::TimePoint deadline)
{
    Clock::current()->waitUntil(*this, deadline);
}

} // namespace ns
