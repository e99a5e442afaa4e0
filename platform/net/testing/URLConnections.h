#pragma once

namespace ns::testing {

// Waits until every URL connection's worker has ended and every request an HTTP client queued has answered, then
// runs what they posted to the main loop, so nothing of one test reaches the next. Nothing may be held.
void settleURLConnections();

} // namespace ns::testing
