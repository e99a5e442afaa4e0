#include "kit/TWKModelTask.h"

#include "kit/TWKModelTaskQueue.h"
#include "kit/TWKModelTaskStep.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <mutex>

TWKModelTask::TWKModelTask() = default;
TWKModelTask::~TWKModelTask() = default;

std::shared_ptr<ns::OperationQueue> TWKModelTask::operations()
{
    static std::once_flag once;
    static std::shared_ptr<ns::OperationQueue> queue;
    std::call_once(once, [] { queue = ns::OperationQueue::create(); });
    return queue;
}

ns::Selector TWKModelTask::finishSelector()
{
    return selector(&TWKModelTask::finish, "finish");
}

std::shared_ptr<TWKModelTask> TWKModelTask::self()
{
    return std::static_pointer_cast<TWKModelTask>(shared_from_this());
}

void TWKModelTask::ensureStartStep()
{
    // The first step is `start`. It is made on first use rather than in the constructor because a
    // step refers to its task through a shared pointer.
    if (!startStepMade_) {
        startStepMade_ = true;
        currentStep_ = TWKSimpleModelTaskStep::simpleModelTaskStep(self(), selector(&TWKModelTask::start, "start"));
    }
}

void TWKModelTask::performStep(ns::Selector selector)
{
    performNextStep(TWKSimpleModelTaskStep::simpleModelTaskStep(self(), std::move(selector)));
}

void TWKModelTask::performStep(ns::Selector selector, std::shared_ptr<ns::Operation> op)
{
    if (!op) {
        performStep(std::move(selector));
        return;
    }
    performNextStep(TWKThreadModelTaskStep::threadModelTaskStep(self(), std::move(selector), std::move(op)));
}

void TWKModelTask::performNextStep(TWKModelTaskStepPtr step)
{
    startStepMade_ = true;
    currentStep_ = std::move(step);
    if (!synchronous_ && currentStep_) {
        currentStep_->schedule();
    }
}

void TWKModelTask::finish()
{
    finished_ = true;
    if (queue_) {
        // The queue may hold the last reference besides this call.
        auto keep = self();
        queue_->notifyTaskFinished(keep);
    }
}

void TWKModelTask::cancel()
{
    cancelled_ = true;
    if (currentStep_) {
        currentStep_->cancel();
    }
}

void TWKModelTask::startRunning()
{
    synchronous_ = false;
    ensureStartStep();
    if (currentStep_) {
        currentStep_->schedule();
    }
}

void TWKModelTask::runToCompletion()
{
    auto keep = self();
    synchronous_ = true;
    ensureStartStep();
    while (currentStep_) {
        TWKModelTaskStepPtr step = std::move(currentStep_);
        currentStep_ = nullptr;
        step->execute();
    }
}

std::shared_ptr<ns::Operation> TWKModelTask::makeInvocationOperation(const void* target, const std::string& name,
                                                                     std::function<void()> call)
{
    return ns::InvocationOperation::create(ns::Selector(target, name, std::move(call)));
}
