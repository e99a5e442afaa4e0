/*
 * Yields until both counters read zero and only then runs the main loop, since work still active
 * could post after the loop went idle.
 */
#include "platform/net/testing/URLConnections.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLConnection.h"

#include <thread>

namespace ns::testing {

void settleURLConnections()
{
    while (URLConnection::activeTransfers_ != 0 || HTTPRequestOperation::unanswered_ != 0)
        std::this_thread::yield();
    RunLoop::main().runUntilIdle();
}

} // namespace ns::testing
