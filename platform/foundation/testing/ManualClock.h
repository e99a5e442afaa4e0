#pragma once

#include "platform/foundation/runloop/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>

namespace ns {

// A clock that stands still until a test advances it. A loop that runs for a span moves it straight to
// the next due time, since nothing else moves it meanwhile.
class ManualClock : public Clock {
public:
    ManualClock();
    TimePoint now() const override;
    void waitUntil(Wakeup& wakeup, TimePoint deadline) override;
    void passUntil(Wakeup& wakeup, TimePoint deadline) override;
    // Moves time forward and wakes everything waiting on this clock.
    void advance(Duration duration);
    // Moves time to `time` (never backwards).
    void advanceTo(TimePoint time);
    // Waits, at most `realLimit` of real time, until a thread waits on this clock for a time later than
    // now and within `span` of it: a test moves the clock when the worker it drives waits for it.
    [[nodiscard]] bool waitForWaiterDueWithin(Duration span, std::chrono::milliseconds realLimit);
    // The threads waiting on this clock for a time later than now and within `span` of it.
    [[nodiscard]] std::size_t waitersDueWithin(Duration span) const;
    // Waits, at most `realLimit` of real time, until fewer than `count` threads wait so: a test sees a worker
    // it stopped let go of the clock without the clock moving.
    [[nodiscard]] bool waitForFewerWaitersDueWithin(Duration span, std::size_t count,
                                                    std::chrono::milliseconds realLimit);

private:
    std::size_t countWaitersDueWithin(Duration span) const; // under mutex_

    mutable std::mutex mutex_;
    std::condition_variable waitersChanged_;
    // Written under mutex_, read without it: the run loop asks for the time on every perform.
    std::atomic<Duration::rep> now_;
    // Each waiting thread's wakeup and the time it waits for.
    std::multimap<Wakeup*, TimePoint> waiters_;
};

} // namespace ns
