#pragma once

#include "platform/foundation/testing/ManualClock.h"

#include <memory>

namespace ns::testing {

// For a test's lifetime: a manual clock as the process clock and a fresh main run loop (nothing
// pending, the calling thread as the main thread). Both are restored when the scope ends.
class ManualClockScope {
public:
    ManualClockScope();
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *clock_; }
    void advance(Clock::Duration duration) { clock_->advance(duration); }

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

} // namespace ns::testing
