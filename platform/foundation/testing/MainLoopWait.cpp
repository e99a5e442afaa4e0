/*
 * Lets a test turn the main run loop until a condition holds, while work on other threads wakes
 * the loop so that the condition is looked at again.
 */
#include "platform/foundation/testing/MainLoopWait.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <vector>

namespace ns::testing {

void wakeMain()
{
    RunLoop::main().wakeUp();
}

void wakeMainWhenFinished(OperationQueue& queue, const std::shared_ptr<Operation>& operation)
{
    auto wake = BlockOperation::create([] { wakeMain(); });
    // The dependency is set before the operation is queued, or the wake-up could run too early.
    wake->addDependency(operation);
    queue.addOperation(wake);
}

bool runMainUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    return RunLoop::main().runUntil(done, limit);
}

bool runMainUntilDrained(std::initializer_list<OperationQueue*> queues, const std::function<bool()>& done,
                         std::chrono::seconds limit)
{
    // The observers are in place before the first count is read, so a queue that empties in
    // between still wakes the loop.
    std::vector<Connection> wakes;
    for (OperationQueue* queue : queues)
        wakes.push_back(queue->addObserver("operationCount", [](const std::string&, Object&) { wakeMain(); }));
    return runMainUntil(
        [&] {
            for (OperationQueue* queue : queues) {
                if (queue->operationCount() != 0)
                    return false;
            }
            // Asked only once all the queues are empty; without a condition, empty queues are
            // enough.
            return !done || done();
        },
        limit);
}

} // namespace ns::testing
