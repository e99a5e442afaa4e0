#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"

#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaDCXSyncSessionProtocol.h"
#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

namespace {

using ResourcePtr = std::shared_ptr<VoruzaStorageResource>;
using Children = std::vector<ResourcePtr>;

constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

std::shared_ptr<ns::dispatch::TimerSource> create_background_timer(std::uint64_t intervalNanoseconds,
                                                                   std::function<void()> handler)
{
    auto timer = ns::dispatch::TimerSource::create(ns::dispatch::globalQueue(ns::dispatch::Priority::Default));
    timer->setTimer(ns::Clock::current()->now(),
                    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::nanoseconds(intervalNanoseconds)),
                    std::chrono::seconds(1));
    timer->setEventHandler(std::move(handler));
    timer->resume();
    return timer;
}

std::int64_t find_child_resource_by_name(const Children* children, const std::optional<std::string>& name)
{
    if (!children)
        return kNotFound;
    for (std::size_t i = 0; i < children->size(); ++i)
        if ((*children)[i] && name && (*children)[i]->name() == name)
            return static_cast<std::int64_t>(i);
    return kNotFound;
}

// A missing date on either side never counts as equal.
bool sameModified(const VoruzaStorageResource& a, const VoruzaStorageResource& b)
{
    return a.modified() && b.modified() && *a.modified() == *b.modified();
}

} // namespace

// The outstanding header requests of one comparison and the children it keeps.
struct VoruzaDCXSyncGroupMonitor::Comparison : std::enable_shared_from_this<Comparison> {
    using ItemPtr = VoruzaDCXTransferSessionProtocol::ItemPtr;

    Comparison(std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor, long priority)
        : monitor(std::move(monitor)), priority(priority)
    {
    }

    const std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor;
    const long priority;
    std::mutex mutex;
    std::condition_variable condition;
    long outstanding = 0;
    Children result;
    // A header request failed: the next first page must be listed afresh, or a 304 would hide what it missed.
    std::atomic<bool> recheck{false};

    void begin()
    {
        std::lock_guard lock(mutex);
        ++outstanding;
    }
    void end()
    {
        std::lock_guard lock(mutex);
        if (--outstanding == 0)
            condition.notify_all();
    }
    void keep(const ResourcePtr& resource)
    {
        std::lock_guard lock(mutex);
        result.push_back(resource);
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return outstanding == 0; });
    }

    // The manifest header of a listed composite, which the comparison waits for.
    void requestManifestHeader(const ResourcePtr& resource,
                               std::function<void(const ItemPtr&, const ns::ErrorPtr&)> done)
    {
        auto composite = VoruzaDCXComposite::compositeFromHref(resource->href(), std::nullopt, std::nullopt,
                                                               VoruzaDCXComposite::ControllerPtr());
        begin();
        auto comparison = shared_from_this();
        monitor->session_->getHeaderInfoForManifestOfComposite(
            composite, priority, nullptr, [comparison, done](const ItemPtr& item, const ns::ErrorPtr& error) {
                done(item, error);
                comparison->end();
            });
    }

    // A known child still listed: an update when its date or collaboration moved, a composite's only once its
    // manifest's etag says so.
    void compareKnownChild(const VoruzaStorageResource& k, const ResourcePtr& r)
    {
        bool changed = !sameModified(k, *r) || r->collaboration() != 0;
        bool collaborationChanged = k.collaboration() != r->collaboration();
        if (!changed) {
            // The listing names the directory's etag; what is known of a composite is its manifest's.
            if (r->isCollection())
                r->setEtag(k.etag());
            if (collaborationChanged)
                monitor->sendDelegateMessage(Message::Updated, r);
        } else if (r->isCollection()) {
            auto knownEtag = k.etag();
            auto knownModified = k.modified();
            auto self = monitor;
            auto comparison = shared_from_this();
            requestManifestHeader(r, [self, r, knownEtag, knownModified, collaborationChanged,
                                      comparison](const ItemPtr& item, const ns::ErrorPtr& error) {
                if (item && !error && item->etag() != knownEtag) {
                    r->setEtag(item->etag());
                    self->sendDelegateMessage(Message::Updated, r);
                    return;
                }
                r->setEtag(knownEtag);
                if (!item || error) {
                    // Unchecked: keep the old date, so that the next poll checks the manifest again.
                    r->setModified(knownModified);
                    comparison->recheck = true;
                }
                if (collaborationChanged)
                    self->sendDelegateMessage(Message::Updated, r);
            });
        } else {
            monitor->sendDelegateMessage(Message::Updated, r);
        }
        keep(r);
    }

    // A listed child not known before: added, a composite once its manifest answered.
    void compareNewChild(const ResourcePtr& n)
    {
        if (n->isCollection()) {
            auto self = monitor;
            auto comparison = shared_from_this();
            requestManifestHeader(n, [self, n, comparison](const ItemPtr& item, const ns::ErrorPtr& error) {
                // A failed check leaves the composite unknown, so a later poll finds it new again.
                if (!item || error) {
                    comparison->recheck = true;
                    return;
                }
                n->setEtag(item->etag());
                self->sendDelegateMessage(Message::Added, n);
                comparison->keep(n);
            });
        } else {
            monitor->sendDelegateMessage(Message::Added, n);
            keep(n);
        }
    }
};

std::shared_ptr<VoruzaDCXSyncGroupMonitor> VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup(
    const std::string& syncGroup, const SessionPtr& usingSession,
    const std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate>& withDelegate, const QueuePtr& onQueue)
{
    return std::make_shared<VoruzaDCXSyncGroupMonitor>(syncGroup, usingSession, withDelegate, onQueue);
}

VoruzaDCXSyncGroupMonitor::VoruzaDCXSyncGroupMonitor(std::string syncGroup, SessionPtr session,
                                                     std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate> delegate,
                                                     QueuePtr delegateQueue)
    : session_(std::move(session)), syncGroup_(std::move(syncGroup)), delegate_(std::move(delegate)),
      delegateQueue_(std::move(delegateQueue))
{
}

VoruzaDCXSyncGroupMonitor::~VoruzaDCXSyncGroupMonitor()
{
    if (pollTimer_)
        pollTimer_->cancel();
}

void VoruzaDCXSyncGroupMonitor::startTimerLocked()
{
    auto interval = static_cast<std::uint64_t>(updateFrequency_ * 1e9);
    // The handler holds the watcher: one that is never stopped stays alive.
    auto self = shared_from_this();
    pollTimer_ = create_background_timer(interval, [self] { self->doUpdate(); });
}

void VoruzaDCXSyncGroupMonitor::startWithLocalAssets(
    const std::vector<std::shared_ptr<VoruzaStorageResourceItem>>& localAssets)
{
    {
        std::lock_guard lock(mutex_);
        if (!isPolling_) {
            isPolling_ = true;
            lastCollection_ = VoruzaStorageSession::collectionForSyncGroup(syncGroup_);
            auto children = std::make_shared<Children>();
            for (const auto& asset : localAssets)
                if (asset)
                    children->push_back(asset->copy());
            lastCollection_->setChildren(children);
            startTimerLocked();
            return;
        }
    }
    throw ns::InternalInconsistencyException(
        "Monitor is already started. You must first call stop before calling startWithLocalAssets again.");
}

void VoruzaDCXSyncGroupMonitor::startWithMonitoredCollection(const CollectionPtr& collection)
{
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        started = isPolling_;
        if (!started && collection && VoruzaStorageSession::hrefForSyncGroup(syncGroup_) == collection->href()) {
            isPolling_ = true;
            lastCollection_ = collection;
            startTimerLocked();
            return;
        }
    }
    if (started)
        throw ns::InternalInconsistencyException(
            "Monitor is already started. You must first call stop before calling startWithMonitoredCollection again.");
    throw ns::InvalidArgumentException("collection's href does not match the current sync group.");
}

VoruzaDCXSyncGroupMonitor::CollectionPtr VoruzaDCXSyncGroupMonitor::getMonitoredCollection() const
{
    std::lock_guard lock(mutex_);
    if (!lastCollection_)
        return nullptr;
    return std::static_pointer_cast<VoruzaStorageResourceCollection>(lastCollection_->copy());
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaDCXSyncGroupMonitor::abandonUpdateLocked()
{
    if (!currentUpdateId_)
        return nullptr;
    auto request = std::move(pendingUpdateRequest_);
    pendingUpdateRequest_.reset();
    currentUpdateId_.reset();
    inProgressCollection_.reset();
    sendDelegateMessage(Message::Finished, nullptr);
    updateFinishedCondition_.notify_all();
    return request;
}

void VoruzaDCXSyncGroupMonitor::stop()
{
    std::shared_ptr<VoruzaNetworkHTTPRequest> abandoned;
    std::shared_ptr<ns::dispatch::TimerSource> timer;
    {
        std::lock_guard lock(mutex_);
        if (isPolling_) {
            timer = pollTimer_;
            isPolling_ = false;
        }
        abandoned = abandonUpdateLocked();
    }
    // Outside the lock: a cancelled request may answer at once, and the timer's handler holds this watcher.
    if (timer)
        timer->cancel();
    if (abandoned && abandoned->progress())
        abandoned->progress()->cancel();
}

void VoruzaDCXSyncGroupMonitor::resume()
{
    {
        std::lock_guard lock(mutex_);
        if (!isPolling_ && lastCollection_) {
            isPolling_ = true;
            startTimerLocked();
            return;
        }
    }
    throw ns::InternalInconsistencyException(
        "resume should only be called on monitor instances that have been previously started and stopped.");
}

void VoruzaDCXSyncGroupMonitor::update()
{
    auto self = shared_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [self] { self->doUpdate(); });
}

void VoruzaDCXSyncGroupMonitor::waitForUpdate()
{
    doUpdate();
    std::unique_lock lock(mutex_);
    auto seen = currentUpdateId_;
    if (!seen)
        return;
    updateFinishedCondition_.wait(lock, [&] { return currentUpdateId_ != seen; });
}

void VoruzaDCXSyncGroupMonitor::doUpdate()
{
    std::string updateId;
    {
        std::lock_guard lock(mutex_);
        if (currentUpdateId_ || !lastCollection_)
            return;
        updateId = VoruzaStorageUtils::generateUuid();
        currentUpdateId_ = updateId;
        inProgressCollection_ = std::static_pointer_cast<VoruzaStorageResourceCollection>(lastCollection_->copy());
        inProgressCollection_->resetPageIndex();
    }
    sendDelegateMessage(Message::Started, nullptr);
    requestSyncGroupAssetsWithUpdateId(updateId, std::unique_lock(mutex_));
}

void VoruzaDCXSyncGroupMonitor::requestSyncGroupAssetsWithUpdateId(const std::string& updateId,
                                                                   std::unique_lock<std::mutex> lock)
{
    // The lock is held on entry and let go on every way out.
    if (currentUpdateId_ != updateId || !lock.owns_lock())
        return;
    auto collection = inProgressCollection_;
    auto mode = collection->isComplete() ? VoruzaStoragePagingModeFirstPage : VoruzaStoragePagingModeNextPageAppend;
    std::weak_ptr<VoruzaDCXSyncGroupMonitor> weak = weak_from_this();
    pendingUpdateRequest_ =
        session_->getAssetsInSyncGroup(collection, mode, static_cast<long>(updatePriority_), nullptr,
                                       [weak, updateId](const CollectionPtr& listed, const ns::ErrorPtr& error) {
                                           if (auto self = weak.lock())
                                               self->pageCompleted(updateId, listed, error);
                                       });
}

void VoruzaDCXSyncGroupMonitor::pageCompleted(const std::string& updateId, const CollectionPtr& collection,
                                              const ns::ErrorPtr& error)
{
    std::unique_lock lock(mutex_);
    if (currentUpdateId_ != updateId)
        return;
    pendingUpdateRequest_.reset();
    if (collection && !error) {
        if (!collection->isComplete()) {
            requestSyncGroupAssetsWithUpdateId(updateId, std::move(lock));
            return;
        }
        if (!updateSyncGroupCollection(collection, updateId, lock))
            return;
    }
    finishUpdateAndUnlock(lock);
}

void VoruzaDCXSyncGroupMonitor::finishUpdateAndUnlock(std::unique_lock<std::mutex>& lock)
{
    currentUpdateId_.reset();
    inProgressCollection_.reset();
    sendDelegateMessage(Message::Finished, nullptr);
    updateFinishedCondition_.notify_all();
    lock.unlock();
}

bool VoruzaDCXSyncGroupMonitor::updateSyncGroupCollection(const CollectionPtr& collection, const std::string& updateId,
                                                          std::unique_lock<std::mutex>& lock)
{
    auto comparison = std::make_shared<Comparison>(shared_from_this(), static_cast<long>(updatePriority_));
    Children remote;
    if (auto listed = collection->children())
        remote = *listed;
    // The known children are copied while the lock is held: a client's own change may edit them meanwhile.
    Children known;
    if (auto children = lastCollection_->children())
        for (const auto& child : *children)
            known.push_back(child->copy());
    comparison->result.reserve(remote.size());
    lock.unlock();

    for (const auto& k : known) {
        auto index = find_child_resource_by_name(&remote, k->name());
        if (index == kNotFound) {
            sendDelegateMessage(Message::Deleted, k);
            continue;
        }
        comparison->compareKnownChild(*k, remote[static_cast<std::size_t>(index)]);
        remote.erase(remote.begin() + index);
    }
    for (const auto& n : remote)
        comparison->compareNewChild(n);

    comparison->wait();
    collection->setChildren(std::make_shared<Children>(std::move(comparison->result)));
    if (comparison->recheck)
        collection->setEtag(std::nullopt);

    lock.lock();
    if (currentUpdateId_ == updateId) {
        lastCollection_ = collection;
        return true;
    }
    lock.unlock();
    return false;
}

void VoruzaDCXSyncGroupMonitor::updateLocalAsset(const std::shared_ptr<VoruzaStorageResourceItem>& resource,
                                                 bool wasDeleted)
{
    std::shared_ptr<VoruzaNetworkHTTPRequest> abandoned;
    bool polling = false;
    {
        std::lock_guard lock(mutex_);
        polling = isPolling_;
        if (polling)
            abandoned = abandonUpdateLocked();
        if (polling && resource && lastCollection_) {
            auto children = lastCollection_->children();
            auto index = find_child_resource_by_name(children.get(), resource->name());
            if (index != kNotFound) {
                if (wasDeleted) {
                    auto kept = std::make_shared<Children>(*children);
                    kept->erase(kept->begin() + index);
                    lastCollection_->setChildren(kept);
                    lastCollection_->setEtag(std::nullopt);
                } else {
                    const auto& k = (*children)[static_cast<std::size_t>(index)];
                    bool changed = false;
                    if (k->etag() != resource->etag()) {
                        k->setEtag(resource->etag());
                        changed = true;
                    }
                    if (k->collaboration() != resource->collaboration()) {
                        k->setCollaboration(resource->collaboration());
                        changed = true;
                    }
                    if (changed) {
                        // The next poll checks the manifest etag, which is the client's own now.
                        k->setModified(std::nullopt);
                        lastCollection_->setEtag(std::nullopt);
                    }
                }
            } else if (!wasDeleted) {
                auto kept = children ? std::make_shared<Children>(*children) : std::make_shared<Children>();
                kept->push_back(resource->copy());
                lastCollection_->setChildren(kept);
                lastCollection_->setEtag(std::nullopt);
            }
        }
    }
    if (!polling)
        throw ns::InternalInconsistencyException(
            "updateLocalAsset should only be called on an active monitor instance.");
    if (abandoned && abandoned->progress())
        abandoned->progress()->cancel();
}

std::shared_ptr<VoruzaStorageResourceItem>
VoruzaDCXSyncGroupMonitor::resourceForComposite(const VoruzaDCXComposite& composite)
{
    if (!composite.isBound())
        return nullptr;
    auto resource = VoruzaStorageDCXServiceMapping::resourceForComposite(composite);
    if (resource) {
        if (auto manifest = composite.manifest())
            resource->setEtag(manifest->etag());
    }
    return resource;
}

double VoruzaDCXSyncGroupMonitor::updateFrequency() const
{
    std::lock_guard lock(mutex_);
    return updateFrequency_;
}

void VoruzaDCXSyncGroupMonitor::setUpdateFrequency(double seconds)
{
    std::lock_guard lock(mutex_);
    updateFrequency_ = std::max(seconds, kMinimumUpdateFrequency);
}

std::int64_t VoruzaDCXSyncGroupMonitor::updatePriority() const
{
    std::lock_guard lock(mutex_);
    return updatePriority_;
}

void VoruzaDCXSyncGroupMonitor::setUpdatePriority(std::int64_t priority)
{
    std::lock_guard lock(mutex_);
    updatePriority_ = priority;
}

void VoruzaDCXSyncGroupMonitor::sendDelegateMessage(Message message, const ResourcePtr& withResource)
{
    // The delegate gets its own copy: the watcher goes on editing the resources it keeps.
    ResourcePtr resource = withResource ? withResource->copy() : nullptr;
    std::weak_ptr<VoruzaDCXSyncGroupMonitor> weakSelf = weak_from_this();
    auto delegate = delegate_;
    auto block = [weakSelf, delegate, message, resource] {
        auto target = delegate.lock();
        auto self = weakSelf.lock();
        if (!target || !self)
            return;
        switch (message) {
        case Message::Started:
            target->monitorHasStartedUpdate(self);
            break;
        case Message::Finished:
            target->monitorHasFinishedUpdate(self);
            break;
        case Message::Updated:
            target->monitorAssetWasUpdated(self, resource);
            break;
        case Message::Deleted:
            target->monitorAssetWasDeleted(self, resource);
            break;
        case Message::Added:
            target->monitorAssetWasAdded(self, resource);
            break;
        }
    };
    if (delegateQueue_)
        delegateQueue_->addOperationWithBlock(block);
    else
        ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), block);
}
