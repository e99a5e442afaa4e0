/*
 * Holds one request behind a mutex and forwards priority changes and cancelling to it.
 */
#include "model/assets/VoruzaAssetAsyncRequest.h"

#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/objects/Progress.h"

VoruzaAssetAsyncRequest::RequestPtr VoruzaAssetAsyncRequest::request() const
{
    std::lock_guard lock(mutex_);
    return request_;
}

void VoruzaAssetAsyncRequest::setRequest(RequestPtr request)
{
    std::lock_guard lock(mutex_);
    request_ = std::move(request);
}

long VoruzaAssetAsyncRequest::priority() const
{
    auto held = request();
    return held ? held->priority() : 0;
}

void VoruzaAssetAsyncRequest::setPriority(long priority)
{
    if (auto held = request())
        held->setPriority(priority);
}

void VoruzaAssetAsyncRequest::cancel()
{
    // One copy serves the checks and the cancel, so a concurrent setRequest cannot swap the
    // request in between, and the lock is not held while the request acts.
    auto held = request();
    if (held && held->progress() && held->progress()->isCancellable())
        held->progress()->cancel();
}
