#include "kit/TWKModelTaskStep.h"

#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"

std::shared_ptr<TWKSimpleModelTaskStep>
TWKSimpleModelTaskStep::simpleModelTaskStep(const std::shared_ptr<TWKModelTask>& task, ns::Selector selector)
{
    auto step = std::make_shared<TWKSimpleModelTaskStep>();
    step->task_ = task;
    step->selector_ = std::move(selector);
    return step;
}

void TWKSimpleModelTaskStep::schedule()
{
    if (state_ != kNew) {
        return;
    }
    state_ = kScheduled;
    auto self = shared_from_this();
    ns::RunLoop::main().performSelector(ns::Selector(this, "invokeTaskStep", [self] { self->invokeTaskStep(); }),
                                        ns::Clock::Duration::zero(), ns::RunLoopMode::Default);
}

void TWKSimpleModelTaskStep::execute()
{
    if (state_ == kScheduled) {
        ns::RunLoop::main().cancelPreviousPerformRequests(this);
    }
    invokeTaskStep();
}

void TWKSimpleModelTaskStep::invokeTaskStep()
{
    if (state_ == kInvoked) {
        return;
    }
    state_ = kInvoked;
    // The selector goes to the task only while the task lives.
    if (!task_.expired()) {
        selector_();
    }
}

std::shared_ptr<TWKThreadModelTaskStep>
TWKThreadModelTaskStep::threadModelTaskStep(const std::shared_ptr<TWKModelTask>& task, ns::Selector selector,
                                            std::shared_ptr<ns::Operation> op)
{
    auto step = std::make_shared<TWKThreadModelTaskStep>();
    step->task_ = task;
    step->selector_ = std::move(selector);
    step->op_ = std::move(op);
    return step;
}

void TWKThreadModelTaskStep::schedule()
{
    if (state_ != kNew) {
        return;
    }
    state_ = kScheduled;
    if (!op_) {
        ns::RunLoop::performOnMainThread([self = shared_from_this()] { self->invokeTaskStep(); }, false);
        return;
    }
    // The observation keeps the step alive until its operation has finished.
    auto self = shared_from_this();
    op_->addObserver(this, "isFinished", [self](const std::string&, ns::Object&) { self->operationFinished(); });
    TWKModelTask::operations()->addOperation(op_);
}

void TWKThreadModelTaskStep::operationFinished()
{
    if (!op_->isFinished()) {
        return;
    }
    op_->removeObserver(this, "isFinished");
    ns::RunLoop::performOnMainThread([self = shared_from_this()] { self->invokeTaskStep(); }, false);
}

void TWKThreadModelTaskStep::execute()
{
    if (op_) {
        if (state_ == kNew) {
            state_ = kScheduled;
            TWKModelTask::operations()->addOperation(op_);
        }
        if (!op_->isFinished()) {
            op_->waitUntilFinished();
        }
    }
    invokeTaskStep();
}

void TWKThreadModelTaskStep::cancel()
{
    if (op_) {
        op_->cancel();
    }
}

void TWKThreadModelTaskStep::invokeTaskStep()
{
    if (state_ == kInvoked) {
        return;
    }
    state_ = kInvoked;
    // The selector goes to the task only while the task lives.
    if (!task_.expired()) {
        selector_();
    }
}
