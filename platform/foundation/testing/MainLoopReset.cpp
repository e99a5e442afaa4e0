#include "platform/foundation/testing/MainLoopReset.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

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
}

} // namespace ns::testing
