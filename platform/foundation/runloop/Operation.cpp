/*
 * Carries an operation from waiting to finished. start() claims the operation, runs main() unless
 * it was cancelled and ends in finish(), which announces the change, then pokes the dependents,
 * then the owning queue, and runs the completion block last. Readiness is not stored but worked
 * out from the dependencies on each call, so whatever may change it has to make the queue look
 * again. The state sits behind one non-recursive mutex per operation, which is released before
 * observers, other operations or the queue are called, since those calls may come back and lock
 * it.
 */
#include "platform/foundation/runloop/Operation.h"

#include "platform/foundation/runloop/BlockingWait.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>
#include <stdexcept>

namespace ns {

Operation::Operation() = default;
Operation::~Operation() = default;

// The state is checked first, so a second start reports "already started" even if the operation
// would also fail the readiness test. isReady() takes mutex_ itself, which is why the lock is
// dropped before it and taken again to set started_.
void Operation::start()
{
    {
        std::lock_guard lock(mutex_);
        if (started_ || finished_) {
            throw std::logic_error("Operation::start(): the operation has already started");
        }
    }
    if (!isReady()) {
        throw std::logic_error("Operation::start(): the operation is not yet ready to execute");
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    // A cancelled operation skips beginExecuting(), so finish() sends "isFinished" without any
    // "isExecuting" notices. A cancel that arrives after this test does not stop main(); long work
    // has to poll isCancelled().
    if (isCancelled()) {
        releaseWork();
        finish();
        return;
    }
    beginExecuting();
    // A throw from main() has nobody to go to on a queue's thread; the operation still finishes, so its
    // dependents and the operations queued behind it go on.
    try {
        main();
    } catch (const std::exception& e) {
        logError("The operation \"" + name() + "\" threw from main(): " + e.what());
    } catch (...) {
        logError("The operation \"" + name() + "\" threw a non-standard exception from main()");
    }
    releaseWork();
    finish();
}

// Sets started_ too, so a subclass whose own start() goes straight here is still refused by a
// second Operation::start() and by addOperation().
void Operation::beginExecuting()
{
    willChangeValueForKey("isExecuting");
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        executing_ = true;
    }
    didChangeValueForKey("isExecuting");
}

void Operation::finish()
{
    auto self = weak_from_this().lock(); // the queue may drop its reference below
    bool wasExecuting;
    {
        std::lock_guard lock(mutex_);
        // A second call returns here, so the notices, the dependents' wake-up and the completion
        // block happen once.
        if (finished_) {
            return;
        }
        wasExecuting = executing_;
    }
    if (wasExecuting) {
        willChangeValueForKey("isExecuting");
    }
    willChangeValueForKey("isFinished");
    std::function<void()> completion;
    std::vector<std::weak_ptr<Object>> dependents;
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(mutex_);
        executing_ = false;
        finished_ = true;
        // Swapping the block out lets it run without the lock and frees its captures when this
        // function returns. A block set after this point is stored but not run.
        completion.swap(completionBlock_);
        dependents = dependents_;
        queue = queue_.lock();
    }
    if (wasExecuting) {
        didChangeValueForKey("isExecuting");
    }
    didChangeValueForKey("isFinished");
    {
        std::lock_guard lock(mutex_);
        // Set after the "isFinished" notice rather than together with finished_, because
        // waitUntilFinished() promises that the notice has been delivered. Waiters may therefore
        // return before the completion block has run.
        finishAnnounced_ = true;
    }
    finishedCondition_.notify_all();
    for (auto& weakDependent : dependents) {
        // The list holds weak Object pointers because that is what weak_from_this() yields;
        // addDependency() puts nothing but operations in it, so the static cast holds. Dependents
        // that are gone are skipped.
        if (auto dependent = std::static_pointer_cast<Operation>(weakDependent.lock())) {
            dependent->dependencyFinished();
        }
    }
    if (queue) {
        queue->operationFinished(this);
    }
    if (completion) {
        completion();
    }
}

// Reaches the dependent's own queue, which may differ from the queue of the operation that
// finished. The dependent may still be waiting for others; startReadyOperations() tests that.
void Operation::dependencyFinished()
{
    willChangeValueForKey("isReady");
    didChangeValueForKey("isReady");
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
    }
    if (queue) {
        queue->startReadyOperations();
    }
}

void Operation::cancel()
{
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (finished_ || cancelled_) {
            return;
        }
        queue = queue_.lock();
    }
    willChangeValueForKey("isCancelled");
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    didChangeValueForKey("isCancelled");
    // Cancelling makes isReady() true whatever the dependencies say, so the queue is asked to
    // start the operation at once; it then passes through start() and finishes without doing its
    // work.
    willChangeValueForKey("isReady");
    didChangeValueForKey("isReady");
    if (queue) {
        queue->startReadyOperations();
    }
}

bool Operation::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(mutex_);
    return executing_;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Operation::isReady() const
{
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return true;
        }
        // Copied so that no two operation mutexes are held together while the dependencies are
        // asked. With no dependencies the test below is true.
        dependencies = dependencies_;
    }
    return std::all_of(dependencies.begin(), dependencies.end(), [](const auto& d) { return d->isFinished(); });
}

// Links both ways: this operation owns its dependency, while the dependency knows it weakly, so
// the pair does not keep itself alive. A dependency that has already finished counts as met at
// once.
void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    if (!operation || operation.get() == this) {
        return;
    }
    willChangeValueForKey("isReady");
    {
        std::lock_guard lock(mutex_);
        if (std::find(dependencies_.begin(), dependencies_.end(), operation) == dependencies_.end()) {
            dependencies_.push_back(operation);
        }
    }
    {
        std::lock_guard lock(operation->mutex_);
        operation->dependents_.push_back(weak_from_this());
    }
    didChangeValueForKey("isReady");
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation)
{
    if (!operation) {
        return;
    }
    willChangeValueForKey("isReady");
    {
        std::lock_guard lock(mutex_);
        dependencies_.erase(std::remove(dependencies_.begin(), dependencies_.end(), operation), dependencies_.end());
    }
    {
        std::lock_guard lock(operation->mutex_);
        auto& d = operation->dependents_;
        d.erase(std::remove_if(d.begin(), d.end(),
                               [this](const std::weak_ptr<Object>& w) { return w.lock().get() == this; }),
                d.end());
    }
    didChangeValueForKey("isReady");
    // The removed dependency may have been the last one holding this operation back, so its queue
    // looks again just as after a finish.
    dependencyFinished();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(mutex_);
    return dependencies_;
}

OperationQueuePriority Operation::queuePriority() const
{
    std::lock_guard lock(mutex_);
    return priority_;
}

void Operation::setQueuePriority(OperationQueuePriority priority)
{
    std::lock_guard lock(mutex_);
    priority_ = priority;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

std::string Operation::name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}

void Operation::setName(std::string name)
{
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

void Operation::waitUntilFinished()
{
    dispatch::BlockingWait blocked;
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return finishAnnounced_; });
}

std::shared_ptr<InvocationOperation> InvocationOperation::create(Selector selector)
{
    return std::make_shared<InvocationOperation>(std::move(selector));
}

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block)
{
    auto operation = std::make_shared<BlockOperation>();
    operation->addExecutionBlock(std::move(block));
    return operation;
}

void BlockOperation::addExecutionBlock(std::function<void()> block)
{
    if (!block) {
        return;
    }
    std::lock_guard lock(blocksMutex_);
    blocks_.push_back(std::move(block));
}

void BlockOperation::releaseWork()
{
    std::vector<std::function<void()>> blocks; // destroyed outside the lock
    // Declared after the vector, so it is destroyed first: the mutex is free again by the time the
    // blocks' captures are destroyed.
    std::lock_guard lock(blocksMutex_);
    blocks.swap(blocks_);
}

// Works on a copy, so a block may call addExecutionBlock() without deadlocking; a block added that
// late is not run by this pass. If one block throws, those after it are skipped and start() logs
// the error.
void BlockOperation::main()
{
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(blocksMutex_);
        blocks = blocks_;
    }
    for (auto& block : blocks) {
        block();
    }
}

} // namespace ns
