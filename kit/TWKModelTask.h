#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Selector.h"

#include <functional>
#include <memory>
#include <string>

namespace ns {
class Operation;
class OperationQueue;
} // namespace ns

class TWKModelTask;
class TWKModelTaskQueue;

class ITWKModelTaskStep {
public:
    virtual ~ITWKModelTaskStep() = default;
    virtual void schedule() = 0;
    virtual void execute() = 0;
    virtual void cancel() = 0;
};

using TWKModelTaskStepPtr = std::shared_ptr<ITWKModelTaskStep>;

// One step of a task: a chain of steps, each naming the next, run one at a time on the main thread
// (a thread step runs its operation on the shared operation queue first). A task is scheduled on a
// TWKModelTaskQueue or run inline with runToCompletion().
class TWKModelTask : public ns::Object {
public:
    TWKModelTask();
    ~TWKModelTask() override;

    // The one operation queue of all thread steps.
    static std::shared_ptr<ns::OperationQueue> operations();

    virtual void start() {}

    void performStep(ns::Selector selector);
    void performStep(ns::Selector selector, std::shared_ptr<ns::Operation> op);
    void performNextStep(TWKModelTaskStepPtr step);
    void finish();
    virtual void cancel();

    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    bool isSynchronous() const { return synchronous_; }

    void startRunning();
    void runToCompletion();

    bool cancelOnSuspend() const { return cancelOnSuspend_; }
    void setCancelOnSuspend(bool value) { cancelOnSuspend_ = value; }
    std::shared_ptr<TWKModelTaskQueue> queue() const { return queue_; }
    void setQueue(std::shared_ptr<TWKModelTaskQueue> queue) { queue_ = std::move(queue); }
    const TWKModelTaskStepPtr& currentStep() const { return currentStep_; }

    // A selector of this task, for performStep: `selector(&SaveTask::writeFiles, "writeFiles")`. It holds
    // the task weakly, as a step does, and sends nothing once the task has gone.
    template <class T> ns::Selector selector(void (T::*method)(), std::string name)
    {
        return ns::Selector::weak(std::static_pointer_cast<T>(shared_from_this()), std::move(name), method);
    }
    ns::Selector finishSelector();

    // An invocation operation on this task. The operation keeps the task alive for as long as it lives itself,
    // so whoever keeps the operation must not be kept by the task.
    template <class T> std::shared_ptr<ns::Operation> invocationOperation(void (T::*method)(), const std::string& name)
    {
        auto self = std::static_pointer_cast<T>(shared_from_this());
        return makeInvocationOperation(self.get(), name, [self, method] { ((*self).*method)(); });
    }

private:
    static std::shared_ptr<ns::Operation> makeInvocationOperation(const void* target, const std::string& name,
                                                                  std::function<void()> call);
    std::shared_ptr<TWKModelTask> self();
    void ensureStartStep();

    bool cancelled_ = false;
    bool synchronous_ = true;
    bool finished_ = false;
    bool cancelOnSuspend_ = true;
    bool startStepMade_ = false;
    TWKModelTaskStepPtr currentStep_;
    std::shared_ptr<TWKModelTaskQueue> queue_;
};

using TWKModelTaskPtr = std::shared_ptr<TWKModelTask>;
