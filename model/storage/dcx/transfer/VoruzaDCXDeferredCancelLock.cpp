/*
 * Counts nested holds so the queue is emptied by the outermost unlock and its cancellations run
 * with the mutex released.
 */
#include "model/storage/dcx/transfer/VoruzaDCXDeferredCancelLock.h"

#include "platform/foundation/objects/Progress.h"

namespace voruzadcx {

void DeferredCancelLock::lock()
{
    mutex_.lock();
    ++depth_;
}

void DeferredCancelLock::unlock()
{
    std::vector<std::shared_ptr<ns::Progress>> cancels;
    // The swap has to come before mutex_.unlock(), because cancels_ is guarded by that mutex.
    if (--depth_ == 0)
        cancels.swap(cancels_);
    mutex_.unlock();
    for (const auto& progress : cancels)
        progress->cancel();
}

void DeferredCancelLock::cancelAfterUnlock(std::shared_ptr<ns::Progress> progress)
{
    if (progress)
        cancels_.push_back(std::move(progress));
}

} // namespace voruzadcx
