/*
 * Holds operations until they finish and hands the ready ones to a dispatch queue, within a
 * concurrency limit. Adding, finishing, cancelling, resuming and changing the limit all lead to
 * startReadyOperations(), which alone decides what runs next. An operation stays in the list while
 * it runs, and started_ marks those already picked. The queue's mutex may be held while an
 * operation's is taken, never the reverse, so operations must call the queue with their own mutex
 * released.
 */
#include "platform/foundation/runloop/OperationQueue.h"

#include "platform/foundation/runloop/BlockingWait.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <stdexcept>

namespace ns {

OperationQueue::OperationQueue(bool onMainThread) : onMainThread_(onMainThread) {}

std::shared_ptr<OperationQueue> OperationQueue::create()
{
    return std::make_shared<OperationQueue>();
}

std::shared_ptr<OperationQueue> OperationQueue::mainQueue()
{
    // Allocated once and not deleted, so the queue stays usable while other static objects are
    // destroyed at exit.
    static auto* queue = new std::shared_ptr<OperationQueue>(std::make_shared<OperationQueue>(true));
    return *queue;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation) {
        return;
    }
    {
        std::lock_guard lock(operation->mutex_);
        if (operation->enqueued_) {
            throw std::invalid_argument("OperationQueue::addOperation(): the operation is already on a queue");
        }
        if (operation->started_ || operation->finished_) {
            throw std::invalid_argument("OperationQueue::addOperation(): the operation is executing or finished");
        }
        // Not cleared when the operation finishes, so an operation can be queued once in its life.
        // queue_ is set before the operation is listed, so a finish from here on finds its way
        // back to this queue.
        operation->enqueued_ = true;
        operation->queue_ = std::static_pointer_cast<OperationQueue>(shared_from_this());
    }
    willChangeValueForKey("operationCount");
    {
        std::lock_guard lock(mutex_);
        operations_.push_back(operation);
    }
    didChangeValueForKey("operationCount");
    startReadyOperations();
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished)
{
    // Everything is queued before the first wait, so operations may depend on later ones in the
    // vector. If one is refused with a throw, those before it stay queued.
    for (const auto& operation : operations) {
        addOperation(operation);
    }
    if (waitUntilFinished) {
        for (const auto& operation : operations) {
            if (operation) {
                operation->waitUntilFinished();
            }
        }
    }
}

void OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    addOperation(BlockOperation::create(std::move(block)));
}

void OperationQueue::startReadyOperations()
{
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(mutex_);
        if (suspended_) {
            return;
        }
        const long limit = onMainThread_ ? 1 : maxConcurrent_;
        for (;;) {
            // A negative limit means no limit, and zero starts nothing. The count covers
            // operations picked but not yet running, so slots are not given out twice.
            if (limit >= 0 && static_cast<long>(started_.size()) >= limit) {
                break;
            }
            std::shared_ptr<Operation> best;
            for (const auto& operation : operations_) {
                if (started_.count(operation.get()) || !operation->isReady()) {
                    continue;
                }
                // The strict comparison keeps the earliest added among equals. With one slot free
                // and A Normal (0), B High (4), C High (4) ready in that order, B replaces A, C
                // does not replace B, and B is started.
                if (!best || operation->queuePriority() > best->queuePriority()) {
                    best = operation;
                }
            }
            if (!best) {
                break;
            }
            // Marked under the lock, so another thread entering here cannot pick the same
            // operation. Dispatching waits until the lock is released.
            started_.insert(best.get());
            toStart.push_back(best);
        }
    }
    for (auto& operation : toStart) {
        auto run = [operation] {
            // Someone may have started it by hand in the meantime.
            if (!operation->isExecuting() && !operation->isFinished()) {
                operation->start();
            }
        };
        dispatch::async(onMainThread_ ? dispatch::mainQueue() : dispatch::globalQueue(), std::move(run));
    }
}

// Frees the slot and the list entry together, then fills the slot again. It also serves an
// operation started by hand, which may not be in started_.
void OperationQueue::operationFinished(Operation* operation)
{
    std::shared_ptr<Operation> removed; // released outside the lock
    willChangeValueForKey("operationCount");
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(operations_.begin(), operations_.end(),
                               [operation](const auto& o) { return o.get() == operation; });
        if (it != operations_.end()) {
            removed = *it;
            operations_.erase(it);
        }
        started_.erase(operation);
    }
    if (removed) {
        didChangeValueForKey("operationCount");
    }
    emptied_.notify_all();
    startReadyOperations();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(mutex_);
    return operations_;
}

long OperationQueue::operationCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<long>(operations_.size());
}

long OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(mutex_);
    return onMainThread_ ? 1 : maxConcurrent_;
}

void OperationQueue::setMaxConcurrentOperationCount(long count)
{
    {
        std::lock_guard lock(mutex_);
        if (onMainThread_) {
            return;
        }
        // Lowering the limit stops nothing that was started: going from 4 running to 2, the next
        // one starts when three have finished.
        maxConcurrent_ = count < 0 ? kDefaultMaxConcurrentOperationCount : count;
    }
    startReadyOperations();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(mutex_);
    return suspended_;
}

// Suspending holds back new starts; operations already handed to the dispatch queue still run.
// Cancelled ones also stay listed until the queue resumes.
void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    if (!suspended) {
        startReadyOperations();
    }
}

std::string OperationQueue::name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}

void OperationQueue::setName(std::string name)
{
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

void OperationQueue::cancelAllOperations()
{
    // Walks the copy operations() returns, because cancel() can come back through
    // startReadyOperations(), which locks mutex_, and may change the list.
    for (const auto& operation : operations()) {
        operation->cancel();
    }
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (onMainThread_ && RunLoop::isMainThread()) {
        // Blocking here would stop the very thread the operations need.
        RunLoop::main().runUntil([this] { return operationCount() == 0; }, RunLoopMode::Common);
        return;
    }
    dispatch::BlockingWait blocked;
    std::unique_lock lock(mutex_);
    // Returns at once when the list is empty. Operations leave it before their completion blocks
    // run, so those may still be running afterwards.
    emptied_.wait(lock, [this] { return operations_.empty(); });
}

} // namespace ns
