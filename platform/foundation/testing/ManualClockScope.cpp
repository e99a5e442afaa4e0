/*
 * Swaps a manual clock in and the previous one back out, each time emptying the main run loop
 * first, so its pending timers are dropped before the clock changes.
 */
#include "platform/foundation/testing/ManualClockScope.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopReset.h"

namespace ns::testing {

ManualClockScope::ManualClockScope() : clock_(std::make_shared<ManualClock>()), previous_(Clock::current())
{
    MainLoopReset::reset();
    Clock::setCurrent(clock_);
}

ManualClockScope::~ManualClockScope()
{
    MainLoopReset::reset();
    Clock::setCurrent(previous_);
}

} // namespace ns::testing
