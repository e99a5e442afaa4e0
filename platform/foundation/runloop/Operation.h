#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Selector.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ns {

class OperationQueue;

enum class OperationQueuePriority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

// A unit of work. "isExecuting", "isFinished", "isCancelled" and "isReady" are key-value observable;
// their notices come on the thread that changes them. A cancelled operation still finishes (without
// running main()) and announces "isFinished" on its finishing thread.
class Operation : public Object {
public:
    Operation();
    ~Operation() override;

    // Runs main() unless cancelled, then finishes, also when main() throws (the throw is logged).
    // Throws std::logic_error when the operation has already started or is not ready.
    virtual void start();
    virtual void main() {}

    // A queue's cancelAllOperations reaches an operation's own cancel through this: one that ends its work its own
    // way overrides it and calls this one.
    virtual void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // All dependencies finished, or cancelled.
    bool isReady() const;

    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    OperationQueuePriority queuePriority() const;
    void setQueuePriority(OperationQueuePriority priority);
    // Runs once the operation has finished, on the finishing thread.
    void setCompletionBlock(std::function<void()> block);
    std::string name() const;
    void setName(std::string name);

    // Blocks until the operation has finished and its "isFinished" notice has been delivered.
    void waitUntilFinished();

protected:
    // For subclasses that override start(): marks the operation executing, or finished.
    void beginExecuting();
    void finish();
    // start() calls it once main() has run, or was skipped by a cancel, before the finish is announced: what
    // the work holds is let go of there, not on whichever thread drops the operation last.
    virtual void releaseWork() {}

private:
    friend class OperationQueue;
    void dependencyFinished();

    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool cancelled_ = false;
    bool executing_ = false;
    bool finished_ = false;
    bool finishAnnounced_ = false;
    bool started_ = false;
    bool enqueued_ = false;
    OperationQueuePriority priority_ = OperationQueuePriority::Normal;
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::vector<std::weak_ptr<Object>> dependents_;
    std::weak_ptr<OperationQueue> queue_;
    std::function<void()> completionBlock_;
    std::string name_;
};

// Sends a selector to its target (NSInvocationOperation).
class InvocationOperation : public Operation {
public:
    static std::shared_ptr<InvocationOperation> create(Selector selector);
    explicit InvocationOperation(Selector selector) : selector_(std::move(selector)) {}
    void main() override { selector_(); }
    const Selector& selector() const { return selector_; }

private:
    Selector selector_;
};

// Runs its blocks, one after another, on the operation's thread.
class BlockOperation : public Operation {
public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);
    void addExecutionBlock(std::function<void()> block);
    void main() override;

protected:
    // Drops the blocks, and what they capture, once they have run.
    void releaseWork() override;

private:
    std::mutex blocksMutex_;
    std::vector<std::function<void()>> blocks_;
};

} // namespace ns
