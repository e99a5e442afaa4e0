/*
 * Chooses between the real date and the installed clock's reading by testing the concrete type of
 * the current clock.
 */
#include "platform/foundation/dates/ClockDate.h"

#include "platform/foundation/runloop/Clock.h"

#include <chrono>

namespace ns {

Date clockDate()
{
    auto clock = Clock::current();
    if (dynamic_cast<const SystemClock*>(clock.get()))
        return Date::now();
    return Date::dateWithTimeIntervalSince1970(std::chrono::duration<double>(clock->now().time_since_epoch()).count());
}

} // namespace ns
