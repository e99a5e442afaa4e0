/*
 * Keeps the unread-comment counts of a host's project or work in progress and passes each change
 * to observers first, then to the host. Callers get a tracker through
 * internalDelegateWithCommentsDelegate, which shares one per host and class, and then ask it to
 * refresh. A successful reply goes through storeAnsweredCount, which drops it if the count was set
 * while the request was out; a failed one goes to checkForAssetDeleted. Hosts are held weakly, so
 * one may go away during a request and is then simply not told.
 */
#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"

#include "publish/comments/VoruzaPublishDataCache.h"

#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/people/VoruzaPublishNotification.h"

#include <map>
#include <vector>

namespace {

// One class's hosts and their trackers, both held weakly: a tracker lives while a badge or a panel holds it, and
// every badge and panel of one host finds the same live one. Main thread.
template <class Tracker> class TrackerRegistry {
public:
    // Finds the host's live tracker or makes one. The registry does not keep it alive, so the
    // caller must hold the result. A null host is never matched, as its entry counts as expired at
    // the next prune, and so gets a new tracker on each call.
    std::shared_ptr<Tracker> trackerFor(const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
    {
        // Must come before the search: an expired host locks to null and would otherwise match a
        // null `host`.
        prune();
        for (const Entry& entry : entries_) {
            if (entry.host.lock() == host) {
                if (auto tracker = entry.tracker.lock())
                    return tracker;
            }
        }
        auto tracker = Tracker::initWithExternalDelegate(host);
        entries_.push_back({host, tracker});
        return tracker;
    }

private:
    struct Entry {
        std::weak_ptr<VoruzaPublishUnreadCommentsDelegate> host;
        std::weak_ptr<Tracker> tracker;
    };
    void prune()
    {
        std::erase_if(entries_, [](const Entry& e) { return e.host.expired() || e.tracker.expired(); });
    }
    std::vector<Entry> entries_;
};

// The count of a successful answer, as the service gave it.
ns::Value countOf(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    return response->result.value();
}

} // namespace

void VoruzaPublishUnreadCommentsTracker::setUnreadCommentCount(const ns::Value& count)
{
    // Counted even when the value stays the same, and before observers run, so a refresh started
    // by one of them already notes the new number.
    ++countSets_;
    setObservedValue("unreadCommentCount", unreadCommentCount_, count);
    if (auto host = externalDelegate_.lock())
        host->setUnreadCommentCount(count);
}

// Keeps a late reply from undoing a newer count. If the request went out at set 4 and a mark-read
// then stores 0 as set 5, a reply of 7 finds 5 instead of 4 and is dropped.
void VoruzaPublishUnreadCommentsTracker::storeAnsweredCount(const ns::Value& count, std::uint64_t setsWhenAsked)
{
    if (countSets_ == setsWhenAsked)
        setUnreadCommentCount(count);
}

// Leaves countSets_ alone, so setting this count does not make a pending reply stale.
void VoruzaPublishUnreadCommentsTracker::setUnreadCommentCountForCurrentRevision(const ns::Value& count)
{
    setObservedValue("unreadCommentCountForCurrentRevision", unreadCommentCountForCurrentRevision_, count);
    if (auto host = externalDelegate_.lock())
        host->setUnreadCommentCountForCurrentRevision(count);
}

void VoruzaPublishUnreadCommentsTracker::setCommentsMarkedAsRead(std::int64_t marked)
{
    setObservedValue("commentsMarkedAsRead", commentsMarkedAsRead_, marked);
    if (auto host = externalDelegate_.lock())
        host->setCommentsMarkedAsRead(marked);
}

// Only the publish service's own 404 means the content is gone; other failures, such as a lost
// connection, leave the host untold.
void VoruzaPublishUnreadCommentsTracker::checkForAssetDeleted(const ns::ErrorPtr& error,
                                                              const ns::Value& contentId) const
{
    if (!error || error->domain() != VoruzaPublishErrorDomain || error->code() != 404)
        return;
    if (auto host = externalDelegate_.lock())
        host->publishedAssetDeleted(contentId);
}

std::shared_ptr<VoruzaPublishUnreadProjectCommentsDelegate>
VoruzaPublishUnreadProjectCommentsDelegate::internalDelegateWithCommentsDelegate(
    const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
{
    // One registry per class, so a host used for both a project and a work in progress has two
    // separate trackers.
    static TrackerRegistry<VoruzaPublishUnreadProjectCommentsDelegate> registry;
    return registry.trackerFor(host);
}

// Makes a new tracker on every call; the shared one comes from
// internalDelegateWithCommentsDelegate.
std::shared_ptr<VoruzaPublishUnreadProjectCommentsDelegate>
VoruzaPublishUnreadProjectCommentsDelegate::initWithExternalDelegate(
    const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
{
    return std::shared_ptr<VoruzaPublishUnreadProjectCommentsDelegate>(
        new VoruzaPublishUnreadProjectCommentsDelegate(host));
}

void VoruzaPublishUnreadProjectCommentsDelegate::refreshUnreadCommentCount(const ns::Value& projectId)
{
    // A call made while a request is out is dropped, not queued.
    if (networkRequestInProgress_ || projectId.isNull() || !VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    networkRequestInProgress_ = true;
    // Held weakly, so a request does not keep the tracker alive; if the last badge or panel lets
    // go first, the reply is ignored.
    std::weak_ptr<VoruzaPublishUnreadProjectCommentsDelegate> weak =
        std::static_pointer_cast<VoruzaPublishUnreadProjectCommentsDelegate>(shared_from_this());
    // Noted at the time of asking, for storeAnsweredCount to compare with when the reply comes.
    const std::uint64_t sets = countSets();
    VoruzaPublishNotification::numUnreadCommentNotificationsForProjectWithId(
        projectId, [weak, projectId, sets](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // Lowered before success is looked at, since a failed request would otherwise block
            // every later refresh.
            self->networkRequestInProgress_ = false;
            // A reply without a count is no answer: the count shown stays.
            if (!response->isSuccessful()) {
                self->checkForAssetDeleted(response->error, projectId);
                return;
            }
            self->storeAnsweredCount(countOf(response), sets);
            // Asked after each successful count, even one that was dropped as stale.
            self->checkForAssetUnpublished(projectId);
        });
}

// A second request, outside networkRequestInProgress_, so another refresh may start while it is
// out. It captures the host rather than the tracker and can still report after the tracker is
// gone.
void VoruzaPublishUnreadProjectCommentsDelegate::checkForAssetUnpublished(const ns::Value& projectId) const
{
    std::weak_ptr<VoruzaPublishUnreadCommentsDelegate> host = externalDelegate();
    VoruzaPublishProject::projectWithId(
        projectId, [host, projectId](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A failed lookup says nothing about publication, so the host hears nothing.
            if (response->error)
                return;
            auto delegate = host.lock();
            auto project = response->result.modelAs<VoruzaPublishProject>();
            // A project that was found but has no publishedOn counts as unpublished.
            if (delegate && project && !project->publishedOn)
                delegate->publishedAssetUnpublished(projectId);
        });
}

std::shared_ptr<VoruzaPublishUnreadWipCommentsDelegate>
VoruzaPublishUnreadWipCommentsDelegate::internalDelegateWithCommentsDelegate(
    const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
{
    static TrackerRegistry<VoruzaPublishUnreadWipCommentsDelegate> registry;
    return registry.trackerFor(host);
}

std::shared_ptr<VoruzaPublishUnreadWipCommentsDelegate>
VoruzaPublishUnreadWipCommentsDelegate::initWithExternalDelegate(
    const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& host)
{
    return std::shared_ptr<VoruzaPublishUnreadWipCommentsDelegate>(new VoruzaPublishUnreadWipCommentsDelegate(host));
}

// Works as the project refresh does, but a successful reply is not followed by a check for
// unpublishing.
void VoruzaPublishUnreadWipCommentsDelegate::refreshUnreadCommentCount(const ns::Value& workInProgressId)
{
    if (networkRequestInProgress_ || workInProgressId.isNull() ||
        !VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline())
        return;
    networkRequestInProgress_ = true;
    // Held strongly, unlike in the project tracker: this one lives at least until the reply, and
    // the registry still finds it for its host meanwhile.
    auto self = std::static_pointer_cast<VoruzaPublishUnreadWipCommentsDelegate>(shared_from_this());
    const std::uint64_t sets = countSets();
    VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(
        workInProgressId,
        [self, workInProgressId, sets](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            self->networkRequestInProgress_ = false;
            if (!response->isSuccessful()) {
                self->checkForAssetDeleted(response->error, workInProgressId);
                return;
            }
            // Subject to the same staleness test, so a count set during the request wins over the
            // reply.
            self->storeAnsweredCount(countOf(response), sets);
        });
}
