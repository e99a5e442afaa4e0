#pragma once

namespace ns::testing {

// Waits until every URL connection's worker has ended, then runs what they posted to the main loop, so nothing
// of one test reaches the next.
void settleURLConnections();

} // namespace ns::testing
