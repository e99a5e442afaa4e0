#include "kit/TWKModelTaskQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Object.h"

#include <algorithm>
#include <cstdio>

namespace {
// "mainQueue.unfinishedCount" is observed on the class.
ns::ClassKeyRegistration gMainQueueKey("TWKModelTaskQueue", "mainQueue", [] { return TWKModelTaskQueue::mainQueue(); });
} // namespace

std::shared_ptr<TWKModelTaskQueue> TWKModelTaskQueue::create()
{
    return std::make_shared<TWKModelTaskQueue>();
}

std::shared_ptr<TWKModelTaskQueue> TWKModelTaskQueue::mainQueue()
{
    static const auto queue = create();
    return queue;
}

void TWKModelTaskQueue::scheduleTask(const TWKModelTaskPtr& task)
{
    if (!task) {
        return;
    }
    tasks_.push_back(task);
    task->setQueue(std::static_pointer_cast<TWKModelTaskQueue>(shared_from_this()));
    setObservedValue("unfinishedCount", unfinishedCount_, unfinishedCount_ + 1);
    if (unfinishedCount_ == 1) {
        task->startRunning();
    }
}

void TWKModelTaskQueue::notifyTaskFinished(const TWKModelTaskPtr& task)
{
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it == tasks_.end()) {
        return;
    }
    const bool wasHead = it == tasks_.begin();
    tasks_.erase(it);
    setObservedValue("unfinishedCount", unfinishedCount_, unfinishedCount_ - 1);
    if (wasHead && !tasks_.empty()) {
        // Copy: starting may finish the head at once and change the list.
        TWKModelTaskPtr next = tasks_.front();
        next->startRunning();
    }
}

void TWKModelTaskQueue::cancelAll()
{
    for (const auto& task : std::vector<TWKModelTaskPtr>(tasks_)) {
        task->cancel();
    }
}

void TWKModelTaskQueue::cancelAllForSuspend()
{
    for (const auto& task : std::vector<TWKModelTaskPtr>(tasks_)) {
        if (task->cancelOnSuspend()) {
            task->cancel();
        }
    }
}

void TWKModelTaskQueue::waitUntilAllTasksAreFinished()
{
    while (!tasks_.empty()) {
        TWKModelTaskPtr head = tasks_.front();
        head->runToCompletion();
        // A head that is still there, unfinished and with no next step waits on something outside
        // the queue (a callback that names no step); running it again would spin for ever.
        if (!tasks_.empty() && tasks_.front() == head && !head->currentStep()) {
            ns::logWarning("TWKModelTaskQueue: a task names no next step and has not finished; " +
                           std::to_string(tasks_.size()) + " task(s) left unfinished");
            return;
        }
    }
}

void TWKModelTaskQueue::prepareAllTasksForSuspend()
{
    cancelAllForSuspend();
    waitUntilAllTasksAreFinished();
}

void TWKModelTaskQueue::prepareAllTasksForTerminate()
{
    cancelAll();
    waitUntilAllTasksAreFinished();
}
