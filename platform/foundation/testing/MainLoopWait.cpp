#include "platform/foundation/testing/MainLoopWait.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ns::testing {

void wakeMain()
{
    RunLoop::main().performBlock([] {}, RunLoopMode::Common);
}

void wakeMainWhenFinished(OperationQueue& queue, const std::shared_ptr<Operation>& operation)
{
    auto wake = BlockOperation::create([] { wakeMain(); });
    wake->addDependency(operation);
    queue.addOperation(wake);
}

bool runMainUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    // The watchdog waits for the end of the wait or the limit, whichever comes first; on the limit it posts
    // the flag that ends the loop, since the loop only looks between posts.
    struct Watch {
        std::mutex mutex; // guards `over`
        std::condition_variable changed;
        bool over = false;
    };
    auto watch = std::make_shared<Watch>();
    auto timedOut = std::make_shared<bool>(false);
    std::thread watchdog([watch, timedOut, limit] {
        std::unique_lock lock(watch->mutex);
        if (!watch->changed.wait_for(lock, limit, [&] { return watch->over; })) {
            lock.unlock();
            RunLoop::main().performBlock([timedOut] { *timedOut = true; }, RunLoopMode::Common);
        }
    });
    RunLoop& loop = RunLoop::main();
    while (!done() && !*timedOut)
        loop.runMode(RunLoopMode::Default, Clock::distantFuture());
    {
        std::lock_guard lock(watch->mutex);
        watch->over = true;
    }
    watch->changed.notify_all();
    watchdog.join();
    return done();
}

} // namespace ns::testing
