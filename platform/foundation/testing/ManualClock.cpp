#include "platform/foundation/testing/ManualClock.h"

namespace ns {

// Starts a day in, so that subtracting small durations never underflows.
ManualClock::ManualClock() : now_(Duration(std::chrono::hours(24)).count()) {}

Clock::TimePoint ManualClock::now() const
{
    return TimePoint(Duration(now_.load(std::memory_order_acquire)));
}

void ManualClock::waitUntil(Wakeup& wakeup, TimePoint deadline)
{
    {
        std::lock_guard lock(mutex_);
        if (now() >= deadline) {
            return;
        }
        waiters_.insert(&wakeup);
    }
    wakeup.waitForSignal();
    std::lock_guard lock(mutex_);
    waiters_.erase(waiters_.find(&wakeup));
}

void ManualClock::passUntil(Wakeup&, TimePoint deadline)
{
    advanceTo(deadline);
}

void ManualClock::advance(Duration duration)
{
    if (duration.count() > 0) {
        advanceTo(now() + duration);
    }
}

void ManualClock::advanceTo(TimePoint time)
{
    // Waiters deregister under mutex_, so every pointer here is alive while we hold it.
    std::lock_guard lock(mutex_);
    if (time > now()) {
        now_.store(time.time_since_epoch().count(), std::memory_order_release);
    }
    for (Wakeup* w : waiters_) {
        w->signal();
    }
}

} // namespace ns
