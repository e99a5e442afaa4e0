/*
 * Collects the outcome of a push's component requests, which may finish on several threads, until
 * the manifest can be brought up to date. Each counted request reports once, which writes
 * successes to the journal, queues a manifest change or an error, and lowers the pending count.
 * The pusher counts requests in, calls wait() and then reads the errors and applies the queued
 * changes. An error that retrying won't cure cancels the requests still running.
 */
#include "model/storage/dcx/transfer/PushComponentTracker.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/objects/Progress.h"

namespace {

constexpr long kAssetQuotaExceeded = 10;

// Changes the state on a copy, so the component held by the caller keeps its own.
PushComponentTracker::ComponentPtr copyInState(const VoruzaDCXComponent& component, const char* state)
{
    auto copy = component.mutableCopy();
    copy->setState(std::string(state));
    return copy;
}

} // namespace

PushComponentTracker::PushComponentTracker(std::shared_ptr<VoruzaDCXPushJournal> withJournal,
                                           std::shared_ptr<VoruzaNetworkCompositeRequest> andCompositeRequest)
    : journal_(std::move(withJournal)), request_(std::move(andCompositeRequest))
{
}

// Pairs with one later report of an add, update or delete, each of which lowers the count. Two
// calls and one report leave pending_ at 1 and wait() blocked.
void PushComponentTracker::addPendingComponent()
{
    std::lock_guard lock(mutex_);
    ++pending_;
}

// Expects the caller to hold mutex_, as it changes pending_ without locking.
void PushComponentTracker::finished()
{
    --pending_;
    condition_.notify_all();
}

void PushComponentTracker::componentWasAdded(const ComponentPtr& component, const OptString& fromPath,
                                             const CompositePtr& ofComposite, const ns::ErrorPtr& error)
{
    componentWasUpdated(component, fromPath, ofComposite, error);
}

void PushComponentTracker::componentWasUpdated(const ComponentPtr& component, const OptString& fromPath,
                                               const CompositePtr& ofComposite, const ns::ErrorPtr& error)
{
    // The journal is written before the count falls, so once wait() returns the uploads reported
    // as successful have been recorded.
    if (!error && component && journal_) {
        OptString versionedHref;
        if (fromPath && ofComposite && ofComposite->localComponentAssetsAreImmutable()) {
            if (auto resource = VoruzaStorageDCXServiceMapping::resourceForComponent(*component, ofComposite->href(),
                                                                                     fromPath, true))
                versionedHref = resource->href();
        }
        // The path is recorded only together with an href, so a mutable local file, or one with no
        // resource, leaves both empty.
        journal_->recordUploadedComponent(*component, versionedHref ? fromPath : std::nullopt, versionedHref);
    }
    // Done before mutex_ is taken, so a cancellation handler that reports back here at once isn't
    // blocked by this thread's lock.
    if (error)
        cancelRemainingRequestsOnNontransientError(error);
    std::lock_guard lock(mutex_);
    if (error)
        errors_.push_back(error);
    else if (component)
        toBeUpdated_.push_back(copyInState(*component, VoruzaDCXAssetStateUnmodified));
    // Reached on failure too, and with neither error nor component; otherwise wait() would never
    // end.
    finished();
}

// Leaves the pending count alone: this marks the intent to delete, and componentWasDeleted()
// reports the request's end.
void PushComponentTracker::componentWasCommittedForDelete(const ComponentPtr& component)
{
    if (journal_ && !journal_->componentIsPendingDeletion(*component))
        journal_->recordPendingDeletionOfComponent(*component);
    std::lock_guard lock(mutex_);
    toBeUpdated_.push_back(copyInState(*component, VoruzaDCXAssetStateCommittedDelete));
}

void PushComponentTracker::componentWasDeleted(const ComponentPtr& component, const ns::ErrorPtr& error)
{
    if (!error && journal_)
        journal_->recordDeletionOfComponent(*component);
    if (error)
        cancelRemainingRequestsOnNontransientError(error);
    std::lock_guard lock(mutex_);
    if (error)
        errors_.push_back(error);
    else
        toBeRemoved_.push_back(copyInState(*component, VoruzaDCXAssetStateCommittedDelete));
    finished();
}

// For a removal with no request to wait for: the count stays as it is, and the component is queued
// in the state it came in.
void PushComponentTracker::removeComponent(const ComponentPtr& component)
{
    std::lock_guard lock(mutex_);
    if (journal_ && !journal_->componentHasBeenDeleted(*component))
        journal_->recordDeletionOfComponent(*component);
    toBeRemoved_.push_back(component);
}

void PushComponentTracker::wait()
{
    std::unique_lock lock(mutex_);
    // Returns at once if nothing was counted, so count the requests before waiting.
    condition_.wait(lock, [this] { return pending_ <= 0; });
}

// Gives no value, not an empty list, when nothing failed; the result is a copy taken under the
// lock.
std::optional<std::vector<ns::ErrorPtr>> PushComponentTracker::getErrors() const
{
    std::lock_guard lock(mutex_);
    if (errors_.empty())
        return std::nullopt;
    return errors_;
}

void PushComponentTracker::updateManifest(VoruzaDCXManifest& manifest, const CompositePtr& ofComposite)
{
    // Updates go before removals because a component can be in both lists, first as committed for
    // delete and then as deleted, and must end up removed.
    std::lock_guard lock(mutex_);
    for (const auto& component : toBeUpdated_)
        manifest.updateComponent(component, nullptr);
    // Needs a manifest already owned by a shared_ptr; shared_from_this() throws on one that isn't.
    auto manifestPtr = manifest.shared_from_this();
    for (const auto& component : toBeRemoved_) {
        if (ofComposite)
            ofComposite->removeComponent(component, manifestPtr);
        else
            manifest.removeComponent(component);
    }
}

// Once the request is dropped, later errors are still collected but have nothing to cancel.
void PushComponentTracker::releaseRequest()
{
    if (request_)
        request_->releaseRequests();
    request_.reset();
}

PushComponentTracker::OptString PushComponentTracker::hrefWithImmutableLocalPath(const std::string& path) const
{
    return journal_ ? journal_->hrefForPath(path) : std::nullopt;
}

// True for the quota code in the asset domain whatever the HTTP status, and otherwise for status
// 403 or 507. A 500, or an error without a numeric status, counts as transient and lets the other
// requests go on.
bool PushComponentTracker::isNontransient(const ns::ErrorPtr& error)
{
    if (!error)
        return false;
    if (error->domain() == VoruzaAssetErrorDomain && error->code() == kAssetQuotaExceeded)
        return true;
    auto info = error->userInfo();
    if (!info)
        return false;
    const auto& status = info->objectForKey(VoruzaNetworkHTTPStatusKey);
    if (!status.isNumber())
        return false;
    auto code = status.integerValue();
    return code == 403 || code == 507;
}

void PushComponentTracker::cancelRemainingRequestsOnNontransientError(const ns::ErrorPtr& error)
{
    if (!isNontransient(error) || !request_)
        return;
    auto progress = request_->progress();
    if (progress && !progress->isCancelled())
        progress->cancel();
}
