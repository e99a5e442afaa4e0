#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ns {

class Wakeup;

// The one time source of the run loop, its timers, delayed performs and dispatch after-blocks.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Blocks the calling thread until `duration` has passed on this clock. Once this clock has been
    // the process clock and another is installed, the new one takes over with the time left.
    virtual void sleepFor(Duration duration);
    // As sleepFor, but returns early once `stop` holds: `wakeup` is signalled when it may have become true.
    void sleepFor(Duration duration, Wakeup& wakeup, const std::function<bool()>& stop);
    // Blocks until `wakeup` is signalled or `deadline` has passed on this clock; may return early,
    // so callers re-check their condition.
    virtual void waitUntil(Wakeup& wakeup, TimePoint deadline) = 0;
    // Lets time reach `deadline` for a loop that runs for a span, returning early when `wakeup` is
    // signalled. A clock that moves on its own waits; a clock that only moves when told jumps there.
    virtual void passUntil(Wakeup& wakeup, TimePoint deadline) { waitUntil(wakeup, deadline); }

    static TimePoint distantFuture() { return TimePoint::max(); }

    static std::shared_ptr<Clock> current();
    // current()->now() without taking the clock's lock or a reference on every call: each thread keeps
    // the clock it last saw until another one is installed.
    static TimePoint currentNow();
    // Installs a clock for the whole process; every waiter re-reads it.
    static void setCurrent(std::shared_ptr<Clock> clock);

private:
    static std::shared_ptr<Clock>& slot();
    std::atomic<bool> wasInstalled_{false};
};

class SystemClock : public Clock {
public:
    TimePoint now() const override;
    void waitUntil(Wakeup& wakeup, TimePoint deadline) override;
};

// A sticky signal a thread can wait on with a deadline on a clock: a signal sent before the wait
// is not lost.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void signal();
    // Waits on the current clock.
    void waitUntil(Clock::TimePoint deadline);
    // Waits for a signal however long it takes and consumes it: for clocks that are told to move.
    void waitForSignal();

private:
    friend class SystemClock;
    void consume();

    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
    // Mirrors signalled_, so a signal to a wakeup that is already pending costs no lock.
    std::atomic<bool> pending_{false};
};

} // namespace ns
