/*
 * Counts units of work and carries a cancel flag, with one mutex guarding all the fields. A change
 * to an observed value sends the will-change notices, writes the field under the lock, then sends
 * the did-change notices. The lock is not held while notices are sent or the cancellation handler
 * runs, since either may call back into this object and the mutex is not recursive.
 */
#include "platform/foundation/Progress.h"

namespace ns {

std::shared_ptr<Progress> Progress::create(std::int64_t totalUnitCount)
{
    return std::make_shared<Progress>(totalUnitCount);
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

// Either count affects fractionCompleted, so a change to one announces that key as well. The
// notices are sent even when the value stays the same.
void Progress::setCount(const char* key, std::int64_t Progress::*field, std::int64_t value)
{
    willChangeValueForKey(key);
    willChangeValueForKey("fractionCompleted");
    {
        std::lock_guard lock(mutex_);
        this->*field = value;
    }
    didChangeValueForKey(key);
    didChangeValueForKey("fractionCompleted");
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
    if (total_ <= 0 || completed_ <= 0) {
        return 0.0;
    }
    // Not capped at 1: 15 units completed of 10 give 1.5.
    return static_cast<double>(completed_) / static_cast<double>(total_);
}

bool Progress::isFinished() const
{
    std::lock_guard lock(mutex_);
    // A total of 0 is neither finished nor indeterminate, even with 0 units completed.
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
        // Copied here to be called after the lock is released; a handler set after this point is
        // not the one this call runs.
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
}

void Progress::setCancellationHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    cancellationHandler_ = std::move(handler);
}

} // namespace ns
