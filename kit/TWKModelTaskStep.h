#pragma once

#include "kit/TWKModelTask.h"

#include <cstdint>

// A step that sends one selector of its task on the main thread, after a zero-delay perform.
class TWKSimpleModelTaskStep : public ITWKModelTaskStep, public std::enable_shared_from_this<TWKSimpleModelTaskStep> {
public:
    enum : std::int64_t { kNew = 0, kScheduled = 1, kInvoked = 3 };

    static std::shared_ptr<TWKSimpleModelTaskStep> simpleModelTaskStep(const std::shared_ptr<TWKModelTask>& task,
                                                                       ns::Selector selector);

    void schedule() override;
    void execute() override;
    void cancel() override {}
    void invokeTaskStep();

    std::int64_t state() const { return state_; }

private:
    std::int64_t state_ = kNew;
    std::weak_ptr<TWKModelTask> task_;
    ns::Selector selector_;
};

// A step that runs an operation on the shared operation queue, then sends its selector on the main
// thread in the default run-loop mode.
class TWKThreadModelTaskStep : public ITWKModelTaskStep, public std::enable_shared_from_this<TWKThreadModelTaskStep> {
public:
    enum : std::int64_t { kNew = 0, kScheduled = 1, kInvoked = 3 };

    static std::shared_ptr<TWKThreadModelTaskStep> threadModelTaskStep(const std::shared_ptr<TWKModelTask>& task,
                                                                       ns::Selector selector,
                                                                       std::shared_ptr<ns::Operation> op);

    void schedule() override;
    void execute() override;
    void cancel() override;
    void invokeTaskStep();

    std::int64_t state() const { return state_; }
    const std::shared_ptr<ns::Operation>& op() const { return op_; }

private:
    void operationFinished();

    std::int64_t state_ = kNew;
    std::weak_ptr<TWKModelTask> task_;
    ns::Selector selector_;
    std::shared_ptr<ns::Operation> op_;
};
