#pragma once

namespace ns::testing {

// Empties the main run loop between tests: drops every pending source and the main operation queue's operations,
// clears a stop request and makes the calling thread the main thread. ManualClockScope does it as it starts and ends.
struct MainLoopReset {
    static void reset();
};

} // namespace ns::testing
