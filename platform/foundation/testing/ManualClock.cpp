#include "platform/foundation/testing/ManualClock.h"

namespace ns {

// Starts a day in, so that subtracting small durations never underflows.
ManualClock::ManualClock() : now_(std::chrono::hours(24)) {}

Clock::TimePoint ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::waitUntil(Wakeup& wakeup, TimePoint deadline)
{
    {
        std::lock_guard lock(mutex_);
        if (now_ >= deadline) {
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
    if (time > now_) {
        now_ = time;
    }
    for (Wakeup* w : waiters_) {
        w->signal();
    }
}

} // namespace ns
