/*
 * Counts units of work in a tree of progresses and carries each change up through the parents. A
 * setter stores a count under mutex_, then tells observers and the parent with the lock released,
 * because both read back through getters that take the same non-recursive mutex. The parent passes
 * on a fraction notice or, once the child has finished, takes over its units and drops it.
 * Cancelling travels from parent to children. Children are held strongly and parents weakly, so
 * the two links form no ownership cycle.
 */
#include "platform/foundation/objects/Progress.h"

#include <algorithm>

namespace ns {

namespace {

// The thread's current progresses, innermost last, each with the count its next child takes (consumed
// by the first child, so a second progress made in the same period stays apart).
struct CurrentEntry {
    std::weak_ptr<Progress> progress;
    std::int64_t pendingUnitCount;
    bool taken;
};

std::vector<CurrentEntry>& currentStack()
{
    thread_local std::vector<CurrentEntry> stack;
    return stack;
}

} // namespace

// Only the innermost entry is tried: if its count is taken or its progress has gone, the new one
// gets no parent here, even with outer entries free.
std::shared_ptr<Progress> Progress::create(std::int64_t totalUnitCount)
{
    auto progress = std::make_shared<Progress>(totalUnitCount);
    auto& stack = currentStack();
    if (!stack.empty() && !stack.back().taken) {
        if (auto parent = stack.back().progress.lock()) {
            // Marked before addChild, whose notices run observers on this thread; a progress
            // created by one of them would otherwise take the same units.
            stack.back().taken = true;
            parent->addChild(progress, stack.back().pendingUnitCount);
        }
    }
    return progress;
}

std::shared_ptr<Progress> Progress::currentProgress()
{
    auto& stack = currentStack();
    return stack.empty() ? nullptr : stack.back().progress.lock();
}

// The progress must be held by a shared pointer, or shared_from_this() throws; the entry itself
// keeps only a weak one.
void Progress::becomeCurrentWithPendingUnitCount(std::int64_t unitCount)
{
    currentStack().push_back({std::static_pointer_cast<Progress>(shared_from_this()), unitCount, false});
}

void Progress::resignCurrent()
{
    auto& stack = currentStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->progress.lock().get() == this) {
            // A reverse iterator's base() lies one element further on, so next(it).base() is the
            // forward iterator to the entry found.
            stack.erase(std::next(it).base());
            return;
        }
    }
}

void Progress::addChild(const std::shared_ptr<Progress>& child, std::int64_t withPendingUnitCount)
{
    if (!child || child.get() == this)
        return;
    bool cancelled;
    {
        std::lock_guard lock(mutex_);
        children_.push_back({child, withPendingUnitCount});
        // Read under the lock that added the child. cancel() sets the flag before it copies
        // children_, so a child added meanwhile is either in that copy or sees the flag here.
        cancelled = cancelled_;
    }
    {
        std::lock_guard lock(child->mutex_);
        child->parent_ = std::static_pointer_cast<Progress>(shared_from_this());
    }
    // A child of a cancelled progress starts cancelled.
    if (cancelled)
        child->cancel();
    childDidChange(*child);
}

void Progress::childDidChange(const Progress& child)
{
    if (!child.isFinished()) {
        // Only the fraction moves.
        willChangeValueForKey("fractionCompleted");
        didChangeValueForKey("fractionCompleted");
        if (auto parent = [&] {
                std::lock_guard lock(mutex_);
                return parent_.lock();
            }())
            parent->childDidChange(*this);
        return;
    }
    std::int64_t units = -1;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(children_.begin(), children_.end(),
                               [&](const Child& c) { return c.progress.get() == &child; });
        if (it == children_.end())
            return;
        units = it->pendingUnitCount;
        // Dropped before its units are added, so a later notice from the same child finds no entry
        // and counts nothing twice. With 2 units completed and a child standing for 4, the count
        // becomes 6.
        children_.erase(it);
    }
    std::int64_t completed = completedUnitCount();
    setCompletedUnitCount(completed + std::max<std::int64_t>(units, 0));
}

std::int64_t Progress::totalUnitCount() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

std::int64_t Progress::completedUnitCount() const
{
    std::lock_guard lock(mutex_);
    return completed_;
}

void Progress::setCount(const char* key, std::int64_t Progress::*field, std::int64_t value)
{
    willChangeValueForKey(key);
    willChangeValueForKey("fractionCompleted");
    std::shared_ptr<Progress> parent;
    {
        std::lock_guard lock(mutex_);
        this->*field = value;
        parent = parent_.lock();
    }
    didChangeValueForKey(key);
    didChangeValueForKey("fractionCompleted");
    if (parent)
        parent->childDidChange(*this);
}

void Progress::setTotalUnitCount(std::int64_t count)
{
    setCount("totalUnitCount", &Progress::total_, count);
}

void Progress::setCompletedUnitCount(std::int64_t count)
{
    setCount("completedUnitCount", &Progress::completed_, count);
}

double Progress::fractionCompleted() const
{
    std::lock_guard lock(mutex_);
    if (total_ <= 0)
        return 0.0;
    // Unfinished children count for their share of the units they stand for.
    double done = static_cast<double>(std::max<std::int64_t>(completed_, 0));
    // Locks are taken from parent to child down the tree; nesting them the other way round could
    // deadlock. With total 10, 2 completed and a half-done child standing for 4, done is 2 + 0.5 *
    // 4 = 4 and the result 0.4.
    for (const auto& child : children_)
        if (child.pendingUnitCount > 0)
            done += child.progress->fractionCompleted() * static_cast<double>(child.pendingUnitCount);
    return std::min(done, static_cast<double>(total_)) / static_cast<double>(total_);
}

// A total of 0 is never finished, nor is it indeterminate unless the completed count is negative.
bool Progress::isFinished() const
{
    std::lock_guard lock(mutex_);
    return total_ > 0 && completed_ >= total_;
}

bool Progress::isIndeterminate() const
{
    std::lock_guard lock(mutex_);
    return total_ < 0 || completed_ < 0;
}

bool Progress::isCancellable() const
{
    std::lock_guard lock(mutex_);
    return cancellable_;
}

void Progress::setCancellable(bool cancellable)
{
    std::lock_guard lock(mutex_);
    cancellable_ = cancellable;
}

bool Progress::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void Progress::cancel()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return;
        }
        // Copied so that it runs without the lock and may call back into this progress.
        handler = cancellationHandler_;
    }
    willChangeValueForKey("cancelled");
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    didChangeValueForKey("cancelled");
    if (handler) {
        handler();
    }
    std::vector<Child> children;
    {
        std::lock_guard lock(mutex_);
        children = children_;
    }
    for (const auto& child : children)
        child.progress->cancel();
}

void Progress::setCancellationHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    cancellationHandler_ = std::move(handler);
}

} // namespace ns
