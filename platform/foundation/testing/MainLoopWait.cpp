#include "platform/foundation/testing/MainLoopWait.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

namespace ns::testing {

void wakeMain()
{
    RunLoop::main().wakeUp();
}

void wakeMainWhenFinished(OperationQueue& queue, const std::shared_ptr<Operation>& operation)
{
    auto wake = BlockOperation::create([] { wakeMain(); });
    wake->addDependency(operation);
    queue.addOperation(wake);
}

bool runMainUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    return RunLoop::main().runUntil(done, limit);
}

} // namespace ns::testing
