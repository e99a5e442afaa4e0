#include "platform/foundation/testing/MainLoopReset.h"

#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <map>
#include <vector>

namespace ns::testing {

void MainLoopReset::reset()
{
    RunLoop::mainThreadId().store(std::this_thread::get_id());
    RunLoop& loop = RunLoop::main();
    std::map<RunLoop::Key, RunLoop::Item> dropped;
    std::vector<RunLoop::Queued> droppedRing;
    {
        std::lock_guard lock(loop.mutex_);
        dropped.swap(loop.items_);
        droppedRing.swap(loop.ring_);
        loop.ringHead_ = 0;
        loop.ringCount_ = 0;
        loop.stopRequested_ = false;
    }
    for (auto& [key, item] : dropped) {
        if (item.timer) {
            item.timer->invalidate();
        }
    }
    // The main queue counts an operation as started once its turn is queued on the loop; with that turn dropped
    // it would hold the queue's one place for good, and no later test's main-queue work would run. The queue's
    // operations belong to the test that added them, so they go with its turns. No "operationCount" notice: its
    // observers belonged to that test too.
    auto queue = OperationQueue::mainQueue();
    std::vector<std::shared_ptr<Operation>> droppedOperations; // released outside the lock
    {
        std::lock_guard lock(queue->mutex_);
        droppedOperations.swap(queue->operations_);
        queue->started_.clear();
        queue->suspended_ = false;
    }
    queue->emptied_.notify_all();
}

} // namespace ns::testing
