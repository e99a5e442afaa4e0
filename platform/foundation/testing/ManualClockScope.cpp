#include "platform/foundation/testing/ManualClockScope.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

namespace ns::testing {

ManualClockScope::ManualClockScope() : clock_(std::make_shared<ManualClock>()), previous_(Clock::current())
{
    RunLoop::resetMainForTesting();
    Clock::setCurrent(clock_);
}

ManualClockScope::~ManualClockScope()
{
    RunLoop::resetMainForTesting();
    Clock::setCurrent(previous_);
}

} // namespace ns::testing
