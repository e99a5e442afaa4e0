#pragma once

#include "kit/TWKModelTask.h"

#include <cstdint>
#include <vector>

// The serial queue of model tasks: one runs at a time, first in first out. Main thread only.
class TWKModelTaskQueue : public ns::Object {
public:
    static std::shared_ptr<TWKModelTaskQueue> create();
    // The process-wide queue.
    static std::shared_ptr<TWKModelTaskQueue> mainQueue();

    void scheduleTask(const TWKModelTaskPtr& task);
    void notifyTaskFinished(const TWKModelTaskPtr& task);
    void cancelAll();
    void cancelAllForSuspend();
    void waitUntilAllTasksAreFinished();
    void prepareAllTasksForSuspend();
    void prepareAllTasksForTerminate();

    // Observable under "unfinishedCount".
    std::int64_t unfinishedCount() const { return unfinishedCount_; }
    const std::vector<TWKModelTaskPtr>& tasks() const { return tasks_; }

private:
    std::vector<TWKModelTaskPtr> tasks_;
    std::int64_t unfinishedCount_ = 0;
};
