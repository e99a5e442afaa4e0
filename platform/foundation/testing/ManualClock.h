#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>
#include <mutex>
#include <set>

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

private:
    mutable std::mutex mutex_;
    // Written under mutex_, read without it: the run loop asks for the time on every perform.
    std::atomic<Duration::rep> now_;
    std::multiset<Wakeup*> waiters_;
};

} // namespace ns
