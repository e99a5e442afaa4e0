#include "platform/foundation/dates/Date.h"

#include <chrono>

namespace ns {

// The wall-clock date; timers and delays never read it (they run on ns::Clock).
Date Date::now()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration<double>(since).count());
}

} // namespace ns
