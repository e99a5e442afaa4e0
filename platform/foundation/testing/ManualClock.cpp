/*
 * Keeps a time that moves only on request, and a register of the threads blocked on it. A waiter
 * enters its wakeup and deadline, sleeps, then removes its entry; an advance stores the new time
 * and signals the registered wakeups under the same mutex. Entries and removals are announced on
 * waitersChanged_, which lets a test wait for a worker to reach or leave the clock.
 */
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
    std::multimap<Wakeup*, TimePoint>::iterator waiting;
    {
        std::lock_guard lock(mutex_);
        // Checked under the mutex that advanceTo holds: an advance is either seen here or finds
        // this waiter registered and signals it.
        if (now() >= deadline) {
            return;
        }
        waiting = waiters_.emplace(&wakeup, deadline);
    }
    waitersChanged_.notify_all();
    // Sleeps without the mutex, which advanceTo needs. A signal may come before the deadline is
    // reached, so the caller must look at the time again.
    wakeup.waitForSignal();
    {
        std::lock_guard lock(mutex_);
        // Erased by iterator, since erasing by key would also remove other entries for the same
        // wakeup.
        waiters_.erase(waiting);
    }
    waitersChanged_.notify_all();
}

std::size_t ManualClock::countWaitersDueWithin(Duration span) const
{
    const TimePoint from = now();
    std::size_t count = 0;
    // At time 100 with a span of 5, a deadline of 105 counts, while 100 and 106 do not.
    for (const auto& [wakeup, deadline] : waiters_) {
        // A waiter whose time has come is on its way out, not waiting.
        count += deadline > from && deadline - from <= span;
    }
    return count;
}

bool ManualClock::waitForWaiterDueWithin(Duration span, std::chrono::milliseconds realLimit)
{
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, realLimit, [&] { return countWaitersDueWithin(span) > 0; });
}

std::size_t ManualClock::waitersDueWithin(Duration span) const
{
    std::lock_guard lock(mutex_);
    return countWaitersDueWithin(span);
}

bool ManualClock::waitForFewerWaitersDueWithin(Duration span, std::size_t count, std::chrono::milliseconds realLimit)
{
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, realLimit, [&] { return countWaitersDueWithin(span) < count; });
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
    // Signals waiters that are not yet due as well, even when the time did not move.
    for (const auto& [wakeup, deadline] : waiters_) {
        wakeup->signal();
    }
}

} // namespace ns
