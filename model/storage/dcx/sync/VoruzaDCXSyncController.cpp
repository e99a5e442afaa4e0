/*
 * Keeps ordered lists of composite ids to push, pull, merge or delete, and starts sync passes with
 * kickSync when work arrives. Ids come from a scan of local folders, from client calls and from
 * the sync-group watcher's events. The mode and the network status decide whether passes may
 * transfer; leaving mode 0 for 1 or 2, or losing a permitted network, cancels running transfers.
 * The recursive mutex_ guards this shared state, and several methods call each other while holding
 * it. Delegate messages are queued as blocks, while composite lookups wait for the delegate's
 * answer.
 */
#include "model/storage/dcx/sync/VoruzaDCXSyncController.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/sync/VoruzaDCXControllerSupport.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/ui/kernel/Application.h"

#include <condition_variable>
#include <utility>

using namespace voruzadcx::lists;

namespace {

// Marked noreturn so that refusing methods with a return type need no return statement after the
// call.
[[noreturn]] void notImplemented(const char* reason)
{
    ns::raise(VoruzaDCXSyncController::kNotImplementedExceptionName, reason);
}

// Builds the dictionary kept in propertiesForPull_ for one id. Without an href the key is left
// out, so readers must expect it to be absent.
ns::DictionaryPtr pullProperties(const std::optional<std::string>& href)
{
    auto properties = ns::Dictionary::create();
    if (href)
        properties->setObject(*href, "href");
    properties->setObject(0, "pullOperationType");
    return properties;
}

} // namespace

// Construction takes two steps because initialize uses weak_from_this and shared_from_this, which
// work only once make_shared has given the object an owner. The controller starts in mode 2, so
// the caller must set mode 0 before syncAllowedLocked can become true.
std::shared_ptr<VoruzaDCXSyncController>
VoruzaDCXSyncController::controllerForSyncGroup(const std::string& syncGroup, const SessionPtr& withSession,
                                                const std::weak_ptr<VoruzaDCXSyncControllerDelegate>& withDelegate,
                                                const QueuePtr& onQueue)
{
    auto controller =
        std::make_shared<VoruzaDCXSyncController>(PrivateTag{}, syncGroup, withSession, withDelegate, onQueue);
    controller->initialize();
    return controller;
}

// Only stores its arguments; anything that needs shared ownership of the object belongs in
// initialize.
VoruzaDCXSyncController::VoruzaDCXSyncController(PrivateTag, std::string syncGroup, SessionPtr session,
                                                 std::weak_ptr<VoruzaDCXSyncControllerDelegate> delegate,
                                                 QueuePtr delegateQueue)
    : syncGroup_(std::move(syncGroup)), session_(std::move(session)), delegate_(std::move(delegate)),
      delegateQueue_(std::move(delegateQueue))
{
}

void VoruzaDCXSyncController::initialize()
{
    // The watcher is given a weak reference: the controller owns monitor_, and a strong reference
    // back would keep both alive for good.
    std::weak_ptr<VoruzaDCXSyncController> weak = weak_from_this();
    // Must come before the mask is set, since setting the mask runs onNetworkStatus, which can
    // call forceServerUpdate and so use monitor_.
    monitor_ = VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup(syncGroup_, session_, weak, nullptr);
    // Also applies the current network status. syncAllowedByNetworkStatus_ starts as true, so a
    // permitted status changes nothing here, while any other status turns sync off and queues the
    // disabled message.
    setSyncAllowedByNetworkStatusMask(VoruzaNetworkStatusWiFi);

    voruzadcx::observeControllerNotices(shared_from_this());
}

VoruzaDCXSyncController::~VoruzaDCXSyncController()
{
    // Comes first so that no new notice is sent to an object whose state is being torn down.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard lock(mutex_);
    endBackgroundTaskLocked();
    // Nothing else would stop the watcher's timer, which would poll for no one.
    if (monitorIsRunning_)
        monitor_->stop();
}

// Sends one message to the delegate asynchronously, and drops it if the delegate is already gone.
// It needs a shared owner for the controller, so it cannot be used from the constructor or
// destructor.
void VoruzaDCXSyncController::queueDelegateMessage(DelegateCall call)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    // The block holds strong references to both the controller and the delegate, so both outlive
    // the wait in the queue and the references passed to the call stay valid.
    auto block = [self = shared_from_this(), delegate, call = std::move(call)] { call(*delegate, *self); };
    if (delegateQueue_)
        delegateQueue_->addOperationWithBlock(std::move(block));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), std::move(block));
}

std::optional<std::string> VoruzaDCXSyncController::idOf(const VoruzaDCXComposite& composite) const
{
    return composite.compositeId();
}

// The caller holds mutex_. Both conditions must hold: in mode 1 the watcher may run, but this
// still answers false whatever the network status.
bool VoruzaDCXSyncController::syncAllowedLocked() const
{
    return syncAllowedByNetworkStatus_ && mode_ == 0;
}

// Scan.

bool VoruzaDCXSyncController::scanLocalCompositesInPath(const std::string& path, long /*usingStorageScheme*/,
                                                        ns::ErrorPtr* withError)
{
    std::shared_ptr<VoruzaDCXSyncControllerDelegate> delegate;
    {
        // The strong reference keeps the delegate alive for the whole scan, so every folder is
        // judged by the same delegate.
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    auto fileManager = ns::FileManager::defaultManager();
    auto entries = fileManager->contentsOfDirectoryAtPath(path, withError);
    if (!entries)
        return false;
    for (const auto& entry : *entries) {
        const std::string folder = ns::path::appendingComponent(path, entry);
        bool isDirectory = false;
        // Plain files, and entries that vanished since the listing, are passed over without
        // failing the scan.
        if (!fileManager->fileExistsAtPath(folder, &isDirectory) || !isDirectory)
            continue;
        auto composite = VoruzaDCXComposite::compositeFromPath(folder, nullptr, withError);
        // Leaving here skips both the hand-over to the watcher and the final kick. Assets gathered
        // so far stay in scannedLocalAssets_ until the watcher is started or a later scan
        // completes while it runs.
        if (!composite)
            return false;
        // Asked before mutex_ is taken, so a slow answer, or one that waits for another thread
        // using this controller, does not hold the lock. A refused composite enters no list.
        if (delegate && delegate->implementsWillTrackLocalComposite() &&
            !delegate->controllerWillTrackLocalComposite(*this, composite))
            continue;
        // Taken anew for each folder, so other threads can get in between folders and the folder
        // is read without the lock.
        std::lock_guard lock(mutex_);
        if (auto resource = monitor_->resourceForComposite(*composite))
            scannedLocalAssets_.push_back(resource);
        const std::string id = composite->compositeId().value_or("");
        // A pushed branch takes precedence over a pulled one. With both present, the id ends up
        // only in the unresolved pushed list and the pulled branch is discarded; a failure to
        // discard is logged and the scan goes on.
        if (composite->pushed()) {
            addIfAbsent(unresolvedPushedCompositeIDs_, id);
            if (composite->pulled()) {
                ns::ErrorPtr error;
                if (!composite->discardPulledBranchWithError(&error))
                    ns::logWarning("Could not discard the pulled branch of " + id + ": " +
                                   (error ? error->description() : std::string("no reason")));
                removeAll(unresolvedPulledCompositeIDs_, id);
            }
        } else if (composite->pulled()) {
            addIfAbsent(unresolvedPulledCompositeIDs_, id);
        } else {
            auto current = composite->current();
            auto state = current ? current->compositeState() : std::nullopt;
            // Reached only without a pushed or pulled branch. Of such composites only those with
            // local changes or a pending delete need a push; others, including those without a
            // current branch, are queued nowhere.
            if (state == VoruzaDCXAssetStateModified || state == VoruzaDCXAssetStatePendingDelete)
                addIfAbsent(compositeIDsToPush_, id);
        }
    }
    {
        std::lock_guard lock(mutex_);
        // A running watcher has already had its starting assets, so the newly scanned ones are
        // passed on singly and the list is emptied. If it is not running, they wait for
        // startSyncGroupMonitor.
        if (monitorIsRunning_) {
            for (const auto& resource : scannedLocalAssets_)
                monitor_->updateLocalAsset(resource, false);
            scannedLocalAssets_.clear();
        }
    }
    kickSync();
    return true;
}

// Mode and settings.

void VoruzaDCXSyncController::setMode(std::int64_t mode)
{
    // Set under the lock but acted on after it is released, so kickSync is not called with mutex_
    // held by this method.
    bool kick = false;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t old = mode_;
        mode_ = mode;
        // Setting the same mode again neither restarts the watcher nor cancels transfers nor kicks
        // a pass.
        if (old == mode)
            return;
        // Stopping ends the watcher and the transfers, but leaves the queues as they are, so the
        // waiting ids are still there when mode 0 returns.
        if (mode == 2 && (old == 0 || old == 1)) {
            stopSyncGroupMonitor();
            cancelActivePulls();
            // Going from 2 to 1 starts the watcher without a kick, because syncAllowedLocked needs
            // mode 0. Going from 0 to 1 below cancels transfers but leaves the watcher running.
            cancelActivePushes();
        } else if (mode == 1 && old == 2) {
            if (!monitorIsRunning_)
                startSyncGroupMonitor();
        } else if (mode == 1 && old == 0) {
            cancelActivePulls();
            cancelActivePushes();
        } else if (mode == 0 && (old == 1 || old == 2)) {
            // From mode 1 the watcher is normally running already, and the check avoids a second
            // start. The kick then takes up ids queued while the mode kept passes from
            // transferring.
            if (!monitorIsRunning_)
                startSyncGroupMonitor();
            kick = true;
        }
    }
    if (kick)
        kickSync();
}

std::int64_t VoruzaDCXSyncController::mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

// Takes mutex_ again when called from setMode, which relies on the lock being recursive. The flag
// changes in the same locked section as the watcher, so scans and updates see the two in
// agreement.
void VoruzaDCXSyncController::startSyncGroupMonitor()
{
    std::lock_guard lock(mutex_);
    monitor_->startWithLocalAssets(scannedLocalAssets_);
    monitorIsRunning_ = true;
}

void VoruzaDCXSyncController::stopSyncGroupMonitor()
{
    std::lock_guard lock(mutex_);
    monitor_->stop();
    monitorIsRunning_ = false;
}

// Asks the watcher for the server's changes at once. What it finds comes back through the monitor
// event methods.
void VoruzaDCXSyncController::forceServerUpdate()
{
    monitor_->update();
}

std::uint64_t VoruzaDCXSyncController::syncAllowedByNetworkStatusMask() const
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatusMask_;
}

void VoruzaDCXSyncController::setSyncAllowedByNetworkStatusMask(std::uint64_t mask)
{
    {
        std::lock_guard lock(mutex_);
        syncAllowedByNetworkStatusMask_ = mask;
    }
    // Judges the current status against the new mask right away, so a change of mask takes effect
    // without waiting for the network to change.
    onNetworkStatus(VoruzaNetworkReachability::sharedNetworkReachability()->networkStatus());
}

bool VoruzaDCXSyncController::syncAllowedByNetworkStatus() const
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatus_;
}

bool VoruzaDCXSyncController::permitBackgroundExecution() const
{
    std::lock_guard lock(mutex_);
    return permitBackgroundExecution_;
}

void VoruzaDCXSyncController::setPermitBackgroundExecution(bool permit)
{
    // Raised before anything is changed, so permitBackgroundExecution_ keeps its value.
    if (permit)
        ns::raise(ns::kInvalidArgumentException, "Background task execution is not supported when "
                                                 "VoruzaDCXController is used within an application extension.");
}

VoruzaDCXSyncController::ComponentTest VoruzaDCXSyncController::minimalCompositeComponentTest() const
{
    std::lock_guard lock(mutex_);
    return minimalCompositeComponentTest_;
}

void VoruzaDCXSyncController::setMinimalCompositeComponentTest(ComponentTest test)
{
    std::lock_guard lock(mutex_);
    minimalCompositeComponentTest_ = std::move(test);
}

std::uint64_t VoruzaDCXSyncController::maxLocalStorageSizeInMB() const
{
    std::lock_guard lock(mutex_);
    return maxLocalStorageInMB_;
}

void VoruzaDCXSyncController::setMaxLocalStorageSizeInMB(std::uint64_t)
{
    notImplemented("setMaxLocalStorageSizeInMB is not implemented yet.");
}

std::uint64_t VoruzaDCXSyncController::currentLocalStorageSizeInMB() const
{
    notImplemented("currentLocalStorageSizeInMB is not implemented yet.");
}

void VoruzaDCXSyncController::addCompositeForPartialPull(const VoruzaDCXComposite&, const std::vector<std::string>&,
                                                         long)
{
    notImplemented("addComponentsForPartialPull is not implemented yet.");
}

void VoruzaDCXSyncController::forceManagedStorageUpdate()
{
    notImplemented("forceManagedStorageUpdate is not implemented yet.");
}

void VoruzaDCXSyncController::restoreTrackedCollection(const std::shared_ptr<VoruzaStorageResourceCollection>&,
                                                       const std::string&)
{
    notImplemented("restoreTrackedCollection is not implemented yet.");
}

std::shared_ptr<VoruzaStorageResourceCollection>
VoruzaDCXSyncController::getTrackedCollectionForSyncGroup(const std::string&)
{
    notImplemented("getTrackedCollection not implemented yet.");
}

// Locks and queues.

void VoruzaDCXSyncController::lockComposite(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    // The ids form a set, not a count: locking a composite twice is undone by one unlock.
    lockedCompositeIDs_.insert(idOf(composite).value_or(""));
}

void VoruzaDCXSyncController::unlockComposite(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    lockedCompositeIDs_.erase(idOf(composite).value_or(""));
}

bool VoruzaDCXSyncController::isCompositeLocked(const VoruzaDCXComposite& composite) const
{
    std::lock_guard lock(mutex_);
    return lockedCompositeIDs_.count(idOf(composite).value_or("")) != 0;
}

bool VoruzaDCXSyncController::isCompositeUnresolved(const std::string& compositeId) const
{
    std::lock_guard lock(mutex_);
    return contains(unresolvedPulledCompositeIDs_, compositeId) || contains(unresolvedPushedCompositeIDs_, compositeId);
}

// Brings the lists and the watcher in line with the composite's current state. Both unresolved
// marks are cleared first, so a later server change is not taken for a conflict because of a
// branch already dealt with.
void VoruzaDCXSyncController::recordCompositeUpdate(VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    const std::string id = idOf(composite).value_or("");
    removeAll(unresolvedPushedCompositeIDs_, id);
    removeAll(unresolvedPulledCompositeIDs_, id);
    // A composite waiting for deletion is not reported to the watcher, and its push entry is left
    // alone.
    if (contains(compositeIDsToDelete_, id))
        return;
    auto current = composite.current();
    auto state = current ? current->compositeState() : std::nullopt;
    // Does nothing unless the watcher runs and the composite is bound, so callers need not test
    // either.
    auto tellWatcher = [&](bool deleted) {
        if (!monitorIsRunning_ || !composite.isBound())
            return;
        if (auto resource = monitor_->resourceForComposite(composite))
            monitor_->updateLocalAsset(resource, deleted);
    };
    // Local changes leave the push queue as it stands; putting the id there is up to
    // addCompositeToPushQueue or a scan.
    if (state == VoruzaDCXAssetStateModified || state == VoruzaDCXAssetStatePendingDelete) {
        tellWatcher(false);
    } else if (state == VoruzaDCXAssetStateCommittedDelete) {
        tellWatcher(true);
    } else {
        // Neither modified nor deleted, or without a current branch: there is nothing left to
        // push, so a queued push is withdrawn.
        removeAll(compositeIDsToPush_, id);
        tellWatcher(false);
    }
}

// Puts the composite at the front of the queue. The priority argument is not used. Outside mode 0
// the id is queued without a kick.
void VoruzaDCXSyncController::addCompositeToPushQueue(const VoruzaDCXComposite& composite, long)
{
    bool kick = false;
    {
        std::lock_guard lock(mutex_);
        const std::string id = idOf(composite).value_or("");
        // While a push of this composite is running, the call changes nothing.
        if (activePushRequests_.count(id))
            return;
        // Removing before inserting moves a queued id instead of doubling it: with a, b, c queued,
        // adding c gives c, a, b.
        removeAll(compositeIDsToPush_, id);
        compositeIDsToPush_.insert(compositeIDsToPush_.begin(), id);
        kick = mode_ == 0;
    }
    if (kick)
        kickSync();
}

void VoruzaDCXSyncController::removeCompositeFromPushQueue(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    removeAll(compositeIDsToPush_, idOf(composite).value_or(""));
}

void VoruzaDCXSyncController::addCompositeToPullQueue(const VoruzaDCXComposite& composite, long, bool conflicted,
                                                      bool minimalPull)
{
    // Checked before any list is touched, so a refused call leaves the queues unchanged.
    if (minimalPull)
        notImplemented("pullManifestOnly is not implemented yet.");
    bool kick = false;
    {
        std::lock_guard lock(mutex_);
        const std::string id = idOf(composite).value_or("");
        if (activePullRequests_.count(id))
            return;
        // Cleared from both lists so that the id ends up in just one. For example, an id in
        // compositeIDsToPull_ that is added again as conflicted moves to the front of
        // conflictedCompositeIDs_.
        removeAll(compositeIDsToPull_, id);
        removeAll(conflictedCompositeIDs_, id);
        auto& list = conflicted ? conflictedCompositeIDs_ : compositeIDsToPull_;
        list.insert(list.begin(), id);
        // Replaces earlier properties of the same id, so hrefForCompositeToPull answers with the
        // href of the latest request.
        propertiesForPull_[id] = pullProperties(composite.href());
        kick = mode_ == 0;
    }
    if (kick)
        kickSync();
}

void VoruzaDCXSyncController::removeCompositeFromPullQueue(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    removeAll(compositeIDsToPull_, idOf(composite).value_or(""));
}

// Queues a pull for a resource reported by the server. The id is worked out from the href, and a
// resource whose href gives none is ignored. The id goes to the end of the list, behind those a
// client put at the front, and the caller has to kick.
void VoruzaDCXSyncController::addCompositeResourceToPull(const VoruzaStorageResource& resource)
{
    std::lock_guard lock(mutex_);
    auto id = VoruzaDCXController::compositeIDFromHref(resource.href());
    if (!id)
        return;
    compositeIDsToPull_.push_back(*id);
    propertiesForPull_[*id] = pullProperties(resource.href());
}

// Only queues the id; the deletion waits for a later pass, since nothing is kicked here.
void VoruzaDCXSyncController::addPendingDeleteForCompositeID(const std::string& compositeId)
{
    std::lock_guard lock(mutex_);
    compositeIDsToDelete_.push_back(compositeId);
}

std::optional<std::string> VoruzaDCXSyncController::hrefForCompositeToPull(const std::string& compositeId) const
{
    std::lock_guard lock(mutex_);
    auto found = propertiesForPull_.find(compositeId);
    if (found == propertiesForPull_.end())
        return std::nullopt;
    // A queued pull can still lack an href, because pullProperties leaves the key out for a
    // composite without one. The caller then gets none, as it does for an unknown id.
    if (const std::string* href = found->second->objectForKey("href").string())
        return *href;
    return std::nullopt;
}

ns::DictionaryPtr VoruzaDCXSyncController::propertiesForCompositeToPull(const std::string& compositeId) const
{
    std::lock_guard lock(mutex_);
    auto found = propertiesForPull_.find(compositeId);
    return found == propertiesForPull_.end() ? nullptr : found->second;
}

// Looks the composite up first and creates one only if none is found and createIfNeeded is set;
// without a delegate the result is null. The caller must not hold mutex_: creation reads the href
// under that lock on the delegate queue's thread, and would wait for a caller that is itself
// waiting.
VoruzaDCXSyncController::CompositePtr VoruzaDCXSyncController::compositeForCompositeID(const std::string& compositeId,
                                                                                       bool createIfNeeded)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return nullptr;
    auto lookUp = [&] { return delegate->compositeForCompositeID(compositeId); };
    auto create = [&] { return delegate->newCompositeWithID(compositeId, hrefForCompositeToPull(compositeId)); };
    // Without a delegate queue both questions run directly on the calling thread.
    if (!delegateQueue_) {
        auto composite = lookUp();
        if (!composite && createIfNeeded)
            composite = create();
        return composite;
    }
    // Each question runs on the delegate queue while this thread waits for its answer.
    auto onDelegateQueue = [this](const std::function<CompositePtr()>& question) {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        CompositePtr answer;
        // Capturing local variables by reference works only because this frame does not return
        // until the block has set done.
        delegateQueue_->addOperationWithBlock([&] {
            CompositePtr result = question();
            std::lock_guard lock(mutex);
            answer = std::move(result);
            done = true;
            // Called with the mutex still held, so the waiting thread cannot return and destroy
            // the condition variable while it is being notified.
            answered.notify_all();
        });
        std::unique_lock lock(mutex);
        // The predicate covers a block that finishes before the wait begins, and wake-ups without
        // an answer.
        answered.wait(lock, [&] { return done; });
        return answer;
    };
    auto composite = onDelegateQueue(lookUp);
    if (!composite && createIfNeeded)
        composite = onDelegateQueue(create);
    return composite;
}

// This and the list getters below return copies made under the lock, so callers can loop over them
// while the queues change. A copy may be out of date as soon as it is returned.
std::vector<std::string> VoruzaDCXSyncController::compositeIDsToPull() const
{
    std::lock_guard lock(mutex_);
    return compositeIDsToPull_;
}

std::vector<std::string> VoruzaDCXSyncController::compositeIDsToPush() const
{
    std::lock_guard lock(mutex_);
    return compositeIDsToPush_;
}

std::vector<std::string> VoruzaDCXSyncController::compositeIDsToDelete() const
{
    std::lock_guard lock(mutex_);
    return compositeIDsToDelete_;
}

std::vector<std::string> VoruzaDCXSyncController::unresolvedPulledCompositeIDs() const
{
    std::lock_guard lock(mutex_);
    return unresolvedPulledCompositeIDs_;
}

std::vector<std::string> VoruzaDCXSyncController::unresolvedPushedCompositeIDs() const
{
    std::lock_guard lock(mutex_);
    return unresolvedPushedCompositeIDs_;
}

bool VoruzaDCXSyncController::hasActivePulls() const
{
    std::lock_guard lock(mutex_);
    return !activePullRequests_.empty();
}

bool VoruzaDCXSyncController::hasActivePushes() const
{
    std::lock_guard lock(mutex_);
    return !activePushRequests_.empty();
}

// Watcher events.

void VoruzaDCXSyncController::monitorHasFinishedUpdate(const MonitorPtr&)
{
    bool kick;
    {
        std::lock_guard lock(mutex_);
        // An update that leaves no pulls or deletes waiting starts no pass.
        kick = !compositeIDsToPull_.empty() || !compositeIDsToDelete_.empty();
    }
    if (kick)
        kickSync();
}

void VoruzaDCXSyncController::monitorAssetWasAdded(const MonitorPtr&, const ResourcePtr& resource)
{
    if (!resource)
        return;
    addCompositeResourceToPull(*resource);
    kickSync();
}

// Sorts a server change by what is known locally. An id in either unresolved list or the push
// queue becomes a conflict; an id in none of these, and not already in conflict, is queued for a
// plain pull and a pass is kicked.
void VoruzaDCXSyncController::monitorAssetWasUpdated(const MonitorPtr&, const ResourcePtr& resource)
{
    if (!resource)
        return;
    bool kick = false;
    {
        std::lock_guard lock(mutex_);
        auto id = VoruzaDCXController::compositeIDFromHref(resource->href());
        if (!id)
            return;
        if (contains(unresolvedPulledCompositeIDs_, *id) || contains(unresolvedPushedCompositeIDs_, *id) ||
            contains(compositeIDsToPush_, *id)) {
            // Changed on both sides: it is pulled for a merge, never pushed over.
            addIfAbsent(conflictedCompositeIDs_, *id);
        } else if (!contains(conflictedCompositeIDs_, *id)) {
            // Takes mutex_ a second time on this thread, which the recursive lock permits. Holding
            // it throughout keeps the checks and the queueing one step, so no other thread can
            // queue a push for this id in between.
            addCompositeResourceToPull(*resource);
            kick = true;
        }
    }
    if (kick)
        kickSync();
}

// The server's deletion overrides waiting transfers: the id leaves the push, pull and conflict
// lists before it joins the delete list, so a pass does not transfer a composite that is about to
// be removed.
void VoruzaDCXSyncController::monitorAssetWasDeleted(const MonitorPtr&, const ResourcePtr& resource)
{
    auto id = resource ? VoruzaDCXController::compositeIDFromHref(resource->href()) : std::nullopt;
    if (!id)
        return;
    {
        std::lock_guard lock(mutex_);
        removeAll(compositeIDsToPush_, *id);
        removeAll(compositeIDsToPull_, *id);
        propertiesForPull_.erase(*id);
        removeAll(conflictedCompositeIDs_, *id);
        compositeIDsToDelete_.push_back(*id);
    }
    kickSync();
}

// Network and background.

void VoruzaDCXSyncController::onNetworkStatus(std::int64_t status)
{
    enum class Change { None, Enabled, Disabled } change = Change::None;
    {
        std::lock_guard lock(mutex_);
        const bool allowed = (static_cast<std::uint64_t>(status) & syncAllowedByNetworkStatusMask_) != 0;
        if (allowed && !syncAllowedByNetworkStatus_) {
            syncAllowedByNetworkStatus_ = true;
            change = Change::Enabled;
        } else if (!allowed && syncAllowedByNetworkStatus_) {
            syncAllowedByNetworkStatus_ = false;
            cancelActivePulls();
            cancelActivePushes();
            change = Change::Disabled;
        }
    }
    if (change == Change::Enabled) {
        queueDelegateMessage([status](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
            if (delegate.implementsHasEnabledSync())
                delegate.controllerHasEnabledSync(controller, status);
        });
        forceServerUpdate();
        kickSync();
    } else if (change == Change::Disabled) {
        queueDelegateMessage([status](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
            if (delegate.implementsHasDisabledSync())
                delegate.controllerHasDisabledSync(controller, status);
        });
    }
}

void VoruzaDCXSyncController::onEnterBackground()
{
    std::lock_guard lock(mutex_);
    if (!syncInProgress_ || !permitBackgroundExecution_ || backgroundTaskID_ != ui::BackgroundTaskInvalid)
        return;
    std::weak_ptr<VoruzaDCXSyncController> weak = weak_from_this();
    backgroundTaskID_ = voruzadcx::beginBackgroundTask([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->endBackgroundTaskLocked();
        }
    });
}

void VoruzaDCXSyncController::onEnterForeground()
{
    std::lock_guard lock(mutex_);
    endBackgroundTaskLocked();
}

void VoruzaDCXSyncController::endBackgroundTaskLocked()
{
    voruzadcx::endBackgroundTaskOnMainThread(std::exchange(backgroundTaskID_, ui::BackgroundTaskInvalid));
}
