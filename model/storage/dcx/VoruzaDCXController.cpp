/*
 * Tracks the local composites of a sync group and decides when their sync may run, pause or count
 * as finished. A scan reads each composite from disk, turns what it finds into a record with a
 * phase, and then restarts the sync cycle. Mode changes, pauses and network changes act on those
 * records: they cancel requests, then check whether the sync in progress is over. The records and
 * flags are shared between threads under one lock, while delegate messages are queued and polls,
 * restarts and disk reads are kept outside it. The end of a sync also starts a recount of the
 * bytes in local storage.
 */
#include "model/storage/dcx/VoruzaDCXController.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/sync/VoruzaDCXControllerSupport.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/ui/kernel/Application.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <utility>

namespace {

// Runs work(i) for every index on a few workers of the global queue and returns when all have run.
void forEachConcurrently(std::size_t count, const std::function<void(std::size_t)>& work)
{
    // Eight workers at most: 20 items get 8 workers, 3 items get 3. With one item or none the loop
    // below runs on the calling thread and no group is made.
    const std::size_t workers = std::min<std::size_t>(count, 8);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto group = ns::dispatch::Group::create();
    for (std::size_t w = 0; w < workers; ++w)
        ns::dispatch::async(group, ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [&] {
            // The atomic increment hands each index to exactly one worker, so a slow item does not
            // hold up the others. Each worker ends on one index past the range: with 20 items and
            // 8 workers, next finishes at 28.
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
    // The blocks use next, count and work by reference, so this frame must not be left before the
    // last of them has ended.
    group->wait();
}

} // namespace

// Construction takes two steps because initialize() needs weak_from_this() and shared_from_this(),
// which work only once a shared_ptr owns the object. Inside the constructor shared_from_this()
// would throw.
std::shared_ptr<VoruzaDCXController>
VoruzaDCXController::controllerForSyncGroup(const std::string& syncGroup, const SessionPtr& withSession,
                                            const std::weak_ptr<VoruzaDCXControllerDelegate>& withDelegate,
                                            const QueuePtr& onQueue)
{
    auto controller =
        std::make_shared<VoruzaDCXController>(PrivateTag{}, syncGroup, withSession, withDelegate, onQueue);
    controller->initialize();
    return controller;
}

VoruzaDCXController::VoruzaDCXController(PrivateTag, std::string syncGroup, SessionPtr session,
                                         std::weak_ptr<VoruzaDCXControllerDelegate> delegate, QueuePtr delegateQueue)
    : session_(std::move(session)), delegate_(std::move(delegate)), delegateQueue_(std::move(delegateQueue)),
      syncGroup_(std::move(syncGroup))
{
}

// The monitor comes first, since a network change can lead to forceServerPoll(), which uses it.
// syncAllowedByNetworkStatus_ starts as true, so setting the mask while the status does not match
// it already queues the "disabled" message; with a matching status nothing is sent.
void VoruzaDCXController::initialize()
{
    std::weak_ptr<VoruzaDCXController> weak = weak_from_this();
    monitor_ = VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup(syncGroup_, session_, weak, nullptr);
    setSyncAllowedByNetworkStatusMask(VoruzaNetworkStatusWiFi);

    voruzadcx::observeControllerNotices(shared_from_this());
}

// No call made from here may reach dispatchDelegateBlock() or anything else that uses
// shared_from_this(): the last owner is gone by now, and it would throw.
VoruzaDCXController::~VoruzaDCXController()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard lock(mutex_);
    endBackgroundTask();
    // Nothing else would stop the watcher's timer, which would poll for no one.
    if (monitorIsRunning_)
        stopSyncGroupMonitor();
    for (const auto& [id, state] : compositeCtrlStateMap_)
        forgetState(state);
}

// Delegate delivery.

void VoruzaDCXController::dispatchDelegateBlock(DelegateCall call)
{
    // The block owns the controller until it has run, but looks the delegate up only then, so a
    // message for a delegate that has gone meanwhile is dropped. Nothing of the delegate runs
    // during this call, which is why callers may hold the lock.
    auto block = [self = shared_from_this(), call = std::move(call)] {
        if (auto delegate = self->delegate_.lock())
            call(*delegate, *self);
    };
    if (delegateQueue_)
        delegateQueue_->addOperationWithBlock(std::move(block));
    else
        ns::OperationQueue::mainQueue()->addOperationWithBlock(std::move(block));
}

// Blocks until the delegate has answered, and must be called without mutex_ held: the delegate may
// call back into the controller from the queue's thread and would wait for that lock forever. For
// the same reason it must not be called from a delegate queue that runs one operation at a time.
// Without a delegate the answer is 0, which the recount treats as not yet known.
std::uint64_t VoruzaDCXController::bytesConsumedByCompositeWithID(const std::string& compositeId)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return 0;
    // Without a delegate queue the question is put on the calling thread, not on the main queue as
    // with the other messages.
    if (!delegateQueue_)
        return delegate->controllerRequestsBytesConsumedByCompositeWithID(*this, compositeId);
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        std::uint64_t bytes = 0;
    };
    auto answer = std::make_shared<Answer>();
    // The block holds the delegate and the answer strongly, so both still exist when it runs, even
    // if the client lets go of its delegate meanwhile.
    delegateQueue_->addOperationWithBlock([self = shared_from_this(), delegate, compositeId, answer] {
        std::uint64_t bytes = delegate->controllerRequestsBytesConsumedByCompositeWithID(*self, compositeId);
        std::lock_guard lock(answer->mutex);
        answer->bytes = bytes;
        answer->answered = true;
        answer->done.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    // The flag covers an answer that arrives before the wait begins, and wake-ups that come
    // without one.
    answer->done.wait(lock, [&] { return answer->answered; });
    return answer->bytes;
}

// Settings.

VoruzaDCXControllerMode VoruzaDCXController::mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

// Applies the change under the lock but leaves restartSyncCycle() until it is released. Setting
// the current mode again does nothing. Leaving the running mode cancels transfers and ends the
// sync in progress; entering it makes sure the monitor runs and asks for the owed steps again.
void VoruzaDCXController::setMode(VoruzaDCXControllerMode mode)
{
    bool restart = false;
    {
        std::lock_guard lock(mutex_);
        const VoruzaDCXControllerMode old = mode_;
        mode_ = mode;
        if (mode == old)
            return;
        const bool wasActive = old == VoruzaDCXControllerModeRunning || old == VoruzaDCXControllerModePaused;
        switch (mode) {
        case VoruzaDCXControllerModeStopped:
            if (wasActive) {
                stopSyncGroupMonitor();
                cancelActiveRequests();
                // mode_ is no longer running at this point, so the check skips the records and
                // closes a sync in progress even when work is left.
                checkAndNotifyForSyncCompletion();
            }
            break;
        case VoruzaDCXControllerModePaused:
            // From stopped to paused the monitor starts, but restart stays false, so the owed
            // steps are not asked for again.
            if (old == VoruzaDCXControllerModeStopped && !monitorIsRunning_) {
                startSyncGroupMonitor();
            } else if (old == VoruzaDCXControllerModeRunning) {
                // The monitor is left running here, unlike in the stopped case, which is why the
                // running case tests monitorIsRunning_ before starting it.
                cancelActiveRequests();
                checkAndNotifyForSyncCompletion();
            }
            break;
        case VoruzaDCXControllerModeRunning:
            if (old == VoruzaDCXControllerModePaused || old == VoruzaDCXControllerModeStopped) {
                if (!monitorIsRunning_)
                    startSyncGroupMonitor();
                restart = true;
            }
            break;
        }
    }
    if (restart)
        restartSyncCycle();
}

bool VoruzaDCXController::isInSync() const
{
    std::lock_guard lock(mutex_);
    return isInSync_;
}

double VoruzaDCXController::serverPollingFrequency() const
{
    std::lock_guard lock(mutex_);
    return monitor_->updateFrequency();
}

void VoruzaDCXController::setServerPollingFrequency(double seconds)
{
    std::lock_guard lock(mutex_);
    monitor_->setUpdateFrequency(seconds);
}

void VoruzaDCXController::forceServerPoll()
{
    // Takes no lock: monitor_ is not among the fields that mutex_ guards.
    monitor_->update();
}

bool VoruzaDCXController::permitBackgroundExecution() const
{
    std::lock_guard lock(mutex_);
    return permitBackgroundExecution_;
}

void VoruzaDCXController::setPermitBackgroundExecution(bool permit)
{
    if (permit)
        ns::raise(ns::kInvalidArgumentException, "Background task execution is not supported when "
                                                 "VoruzaDCXController is used within an application extension.");
}

std::uint64_t VoruzaDCXController::delayPushBySeconds() const
{
    std::lock_guard lock(mutex_);
    return delayPushBySeconds_;
}

void VoruzaDCXController::setDelayPushBySeconds(std::uint64_t seconds)
{
    std::lock_guard lock(mutex_);
    delayPushBySeconds_ = seconds;
}

// Tracking.

bool VoruzaDCXController::scanLocalComposites(const std::vector<CompositePtr>& composites)
{
    // Asked before the lock is taken: the delegate may look at the controller.
    std::vector<CompositePtr> tracked;
    // One strong reference serves the whole loop, so the delegate cannot disappear between two
    // questions.
    auto delegate = delegate_.lock();
    auto self = shared_from_this();
    for (const auto& composite : composites) {
        if (!composite)
            continue;
        if (delegate && delegate->implementsWillTrackLocalComposite() &&
            !delegate->controllerWillTrackLocalComposite(*this, composite))
            continue;
        // A composite of another controller raises here, before anything of the scan is changed.
        if (auto existing = composite->controller(); existing && existing != self)
            composite->setController(self);
        tracked.push_back(composite);
    }

    // The branch files and the sizes are read outside the lock, each composite by one worker while this
    // thread, the composites' caller, waits: most of a scan is waiting on the disk.
    struct Found {
        std::shared_ptr<VoruzaStorageResourceItem> resource;
        VoruzaDCXControllerSyncPhase phase = VoruzaDCXControllerSyncPhaseIdle;
        std::uint64_t bytes = 0;
    };
    std::vector<Found> found(tracked.size());
    // The vector already has its full size and each worker writes only the element of its own
    // index, so the results need no lock.
    forEachConcurrently(tracked.size(), [&](std::size_t i) {
        VoruzaDCXComposite& composite = *tracked[i];
        Found& result = found[i];
        result.resource = monitor_->resourceForComposite(composite);
        // The order of these tests decides the phase. A pushed branch wins over a pulled one: a
        // composite with both gets the accept phase and its pulled branch is discarded. If
        // discarding fails, the failure is logged and the scan goes on.
        if (composite.pushed()) {
            result.phase = VoruzaDCXControllerSyncPhaseAcceptPush;
            ns::ErrorPtr error;
            if (composite.pulled() && !composite.discardPulledBranchWithError(&error))
                ns::logWarning("Could not discard the pulled branch of " + composite.compositeId().value_or("") + ": " +
                               (error ? error->description() : std::string("no reason")));
        } else if (composite.pulled()) {
            result.phase = VoruzaDCXControllerSyncPhasePull;
        } else {
            auto current = composite.current();
            // Without a current branch the state is empty and equals neither word below, so the
            // composite stays idle and only its size is read.
            auto compositeState = current ? current->compositeState() : std::nullopt;
            // A local change counts as a push only when the composite has an href; without one the
            // record stays idle. Sizes are read for idle composites only. The others keep 0, which
            // makes the next recount ask the delegate for them.
            if ((compositeState == VoruzaDCXAssetStateModified || compositeState == VoruzaDCXAssetStatePendingDelete) &&
                composite.href())
                result.phase = VoruzaDCXControllerSyncPhasePush;
            else
                result.bytes = composite.localStorageBytesConsumed();
        }
    });

    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < tracked.size(); ++i) {
            if (found[i].resource)
                scannedLocalAssets_.push_back(found[i].resource);
            auto state = std::make_shared<CompositeControllerState>();
            state->compositeId = tracked[i]->compositeId().value_or("");
            state->href = found[i].resource ? found[i].resource->href() : std::nullopt;
            state->phase = found[i].phase;
            state->bytesConsumedByComposite = found[i].bytes;
            // The new record takes the old one's place in the map, so the old timers are cancelled
            // first; afterwards the map would no longer lead to them.
            if (auto old = stateFor(state->compositeId))
                forgetState(old);
            compositeCtrlStateMap_[state->compositeId] = state;
            tracked[i]->setController(self);
        }
        // A running monitor gets the resources now. Otherwise they stay in scannedLocalAssets_
        // until startSyncGroupMonitor() hands them over.
        if (monitorIsRunning_) {
            for (const auto& resource : scannedLocalAssets_)
                monitor_->updateLocalAsset(resource, false);
            scannedLocalAssets_.clear();
        }
    }
    restartSyncCycle();
    return true;
}

bool VoruzaDCXController::scanLocalCompositesInPath(const std::string& path, ns::ErrorPtr* withError)
{
    auto fileManager = ns::FileManager::defaultManager();
    auto entries = fileManager->contentsOfDirectoryAtPath(path, withError);
    if (!entries)
        return false;
    // The composites are collected first and handed over together after the loop, so a folder that
    // cannot be read ends the call before any of them is tracked.
    std::vector<CompositePtr> composites;
    for (const auto& entry : *entries) {
        const std::string folder = ns::path::appendingComponent(path, entry);
        bool isDirectory = false;
        // Plain files between the composite folders are skipped and are not an error.
        if (!fileManager->fileExistsAtPath(folder, &isDirectory) || !isDirectory)
            continue;
        auto composite = VoruzaDCXComposite::compositeFromPath(folder, nullptr, withError);
        if (!composite)
            return false;
        composites.push_back(std::move(composite));
    }
    return scanLocalComposites(composites);
}

bool VoruzaDCXController::scanLocalCompositesInPath(const std::string& path, long /*usingStorageScheme*/,
                                                    ns::ErrorPtr* withError)
{
    return scanLocalCompositesInPath(path, withError);
}

// Call with the lock held, and keep holding it while using the record: the shared pointer keeps
// the record alive but does not guard its fields. The result is null for an id that is not
// tracked.
VoruzaDCXController::StatePtr VoruzaDCXController::stateFor(const std::string& compositeId) const
{
    auto found = compositeCtrlStateMap_.find(compositeId);
    return found == compositeCtrlStateMap_.end() ? nullptr : found->second;
}

// Stops the record's two timers and nothing more; its map entry and its active request are left as
// they are.
void VoruzaDCXController::forgetState(const StatePtr& state)
{
    if (state->syncDelayTimer)
        state->syncDelayTimer->cancel();
    state->syncDelayTimer.reset();
    if (state->retryTimer)
        state->retryTimer->cancel();
    state->retryTimer.reset();
}

void VoruzaDCXController::cancelLater(const RequestPtr& request)
{
    // The progress is fetched right here, before the callers reset activeRequest. A null request
    // is ignored.
    if (request)
        mutex_.cancelAfterUnlock(request->progress());
}

void VoruzaDCXController::pauseSyncForComposite(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite.compositeId().value_or(""));
    if (!state)
        return;
    // The phase is kept, so resumeSyncForComposite() still knows which step is owed. Only push and
    // pull requests are cancelled; a record in another phase keeps its request.
    state->isPaused = true;
    if ((state->phase == VoruzaDCXControllerSyncPhasePush || state->phase == VoruzaDCXControllerSyncPhasePull) &&
        state->activeRequest) {
        cancelLater(state->activeRequest);
        state->activeRequest.reset();
    }
    // Pausing can be what ends a sync: if the other records are idle or paused too, nothing is
    // left to wait for and the finished message goes out.
    checkAndNotifyForSyncCompletion();
}

void VoruzaDCXController::resumeSyncForComposite(const VoruzaDCXComposite& composite)
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite.compositeId().value_or(""));
    if (!state)
        return;
    state->isPaused = false;
    // The step is asked for right below, so a pending retry must not fire later and ask for it a
    // second time.
    if (state->retryTimer) {
        state->retryTimer->cancel();
        state->retryTimer.reset();
    }
    if (state->phase != VoruzaDCXControllerSyncPhaseIdle)
        dispatchRequestForCompositeWithControllerState(*state);
}

bool VoruzaDCXController::isSyncPausedForComposite(const VoruzaDCXComposite& composite) const
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite.compositeId().value_or(""));
    return state && state->isPaused;
}

VoruzaDCXControllerSyncPhase
VoruzaDCXController::currentSyncPhaseForComposite(const VoruzaDCXComposite& composite) const
{
    std::lock_guard lock(mutex_);
    auto state = stateFor(composite.compositeId().value_or(""));
    // A composite without a record is reported as untracked, which is different from idle: idle
    // means tracked with no step owed.
    return state ? state->phase : VoruzaDCXControllerSyncPhaseUntracked;
}

void VoruzaDCXController::startSyncGroupMonitor()
{
    monitor_->startWithLocalAssets(scannedLocalAssets_);
    monitorIsRunning_ = true;
}

void VoruzaDCXController::stopSyncGroupMonitor()
{
    monitor_->stop();
    monitorIsRunning_ = false;
}

void VoruzaDCXController::cancelActiveRequests()
{
    for (const auto& [id, state] : compositeCtrlStateMap_) {
        // Only requests of records in the push or pull phase are cancelled. waitingForDelegate, in
        // contrast, is cleared on each record whatever its phase.
        if ((state->phase == VoruzaDCXControllerSyncPhasePush || state->phase == VoruzaDCXControllerSyncPhasePull) &&
            state->activeRequest) {
            cancelLater(state->activeRequest);
            state->activeRequest.reset();
        }
        state->waitingForDelegate = false;
    }
}

// Network gating.

std::uint64_t VoruzaDCXController::syncAllowedByNetworkStatusMask() const
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatusMask_;
}

void VoruzaDCXController::setSyncAllowedByNetworkStatusMask(std::uint64_t mask)
{
    {
        std::lock_guard lock(mutex_);
        syncAllowedByNetworkStatusMask_ = mask;
    }
    // The new mask is checked against the present status at once, without waiting for the next
    // network notice. The lock is released first, because this call may poll the server and
    // restart the cycle.
    onNetworkStatus(VoruzaNetworkReachability::sharedNetworkReachability()->networkStatus());
}

bool VoruzaDCXController::syncAllowedByNetworkStatus() const
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatus_;
}

// Compares the status with the mask and acts only when the outcome flips. With a mask of 6, a
// status of 2 leaves 2 and allows sync, while a status of 1 leaves 0 and forbids it; going from 2
// to 4 changes nothing and sends nothing. The flip is settled under the lock, and polling and
// restarting follow after it is released.
void VoruzaDCXController::onNetworkStatus(std::int64_t status)
{
    enum class Change { None, Enabled, Disabled } change = Change::None;
    {
        std::lock_guard lock(mutex_);
        const bool allowed = (static_cast<std::uint64_t>(status) & syncAllowedByNetworkStatusMask_) != 0;
        if (!allowed && syncAllowedByNetworkStatus_) {
            syncAllowedByNetworkStatus_ = false;
            cancelActiveRequests();
            change = Change::Disabled;
        } else if (allowed && !syncAllowedByNetworkStatus_) {
            syncAllowedByNetworkStatus_ = true;
            change = Change::Enabled;
        }
        // A new network is a new chance: steps waiting on a back-off are asked by the cycle (or wait for it).
        if (change != Change::None)
            for (const auto& [id, state] : compositeCtrlStateMap_)
                resetBackOff(*state);
    }
    switch (change) {
    case Change::None:
        break;
    case Change::Enabled:
        dispatchDelegateBlock([status](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
            if (delegate.implementsHasEnabledSync())
                delegate.controllerHasEnabledSync(controller, status);
        });
        forceServerPoll();
        restartSyncCycle();
        break;
    case Change::Disabled: {
        dispatchDelegateBlock([status](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
            if (delegate.implementsHasDisabledSync())
                delegate.controllerHasDisabledSync(controller, status);
        });
        std::lock_guard lock(mutex_);
        // The network flag is already false, so the check closes the sync even though steps are
        // owed; isInSync_ is not set in that case. The finished message is queued after the
        // disabled one.
        checkAndNotifyForSyncCompletion();
        break;
    }
    }
}

// Sync notices.

void VoruzaDCXController::checkAndNotifyForSyncStarting()
{
    // The flag limits the started message to one per sync; it is cleared again in
    // checkAndNotifyForSyncCompletion().
    if (syncInProgress_)
        return;
    syncInProgress_ = true;
    dispatchDelegateBlock([](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
        if (delegate.implementsHasStartedSync())
            delegate.controllerHasStartedSync(controller);
    });
}

// Ends the sync in progress unless, in running mode, some record that is not paused owes a step
// and the network allows it. Take one idle record and one paused in the push phase: the sync ends
// and the finished message is queued, but isInSync_ is not set because paused work remains. If
// that push were not paused, the method would return at the first test of the network flag.
void VoruzaDCXController::checkAndNotifyForSyncCompletion()
{
    if (!syncInProgress_)
        return;
    if (mode_ == VoruzaDCXControllerModeRunning) {
        bool workOwed = false;
        bool pausedWorkLeft = false;
        for (const auto& [id, state] : compositeCtrlStateMap_) {
            if (state->phase == VoruzaDCXControllerSyncPhaseIdle)
                continue;
            if (state->isPaused) {
                pausedWorkLeft = true;
            } else {
                if (syncAllowedByNetworkStatus_)
                    return;
                workOwed = true;
                break;
            }
        }
        // In sync means that each record is idle, so neither paused work nor work held back by the
        // network may be left.
        if (!workOwed && !pausedWorkLeft)
            isInSync_ = true;
    }
    syncInProgress_ = false;
    dispatchDelegateBlock([](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
        if (delegate.implementsHasFinishedSync())
            delegate.controllerHasFinishedSync(controller);
    });
    endBackgroundTask();
    // Must come after syncInProgress_ is cleared, since the recount gives up when it sees a sync
    // in progress.
    recalculateLocalStorageBytesConsumed();
}

// Storage accounting.

std::uint64_t VoruzaDCXController::localStorageBytesConsumed() const
{
    std::lock_guard lock(mutex_);
    return totalBytesConsumed_;
}

// Asks the delegate only for figures that are still 0, then adds up all records. With figures of
// 0, 300 and 500 it asks once; an answer of 200 gives a total of 1000. A composite whose real size
// is 0 is asked about on every recount.
void VoruzaDCXController::recalculateLocalStorageBytesConsumed()
{
    auto self = shared_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Background), [self] {
        // The ids are copied because the lock is dropped between composites and the map may change
        // meanwhile. Each record is therefore looked up again before and after the question, and
        // one that has gone is skipped.
        std::vector<std::string> ids;
        {
            std::lock_guard lock(self->mutex_);
            for (const auto& [id, state] : self->compositeCtrlStateMap_)
                ids.push_back(id);
        }
        for (const auto& id : ids) {
            {
                std::lock_guard lock(self->mutex_);
                // A sync changes the figures as it goes; its own end starts the next recount.
                if (self->syncInProgress_)
                    return;
                auto state = self->stateFor(id);
                if (!state || state->bytesConsumedByComposite != 0)
                    continue;
            }
            // Asked without the lock, since this call may wait for the delegate queue.
            const std::uint64_t bytes = self->bytesConsumedByCompositeWithID(id);
            std::lock_guard lock(self->mutex_);
            if (auto state = self->stateFor(id))
                state->bytesConsumedByComposite = bytes;
        }
        std::lock_guard lock(self->mutex_);
        std::uint64_t total = 0;
        for (const auto& [id, state] : self->compositeCtrlStateMap_)
            total += state->bytesConsumedByComposite;
        self->totalBytesConsumed_ = total;
        // Queued while the lock is held, which is allowed because the block runs later. It reads
        // the total when it runs, so the delegate gets the newest figure even if another recount
        // has finished in between.
        self->dispatchDelegateBlock([](VoruzaDCXControllerDelegate& delegate, VoruzaDCXController& controller) {
            if (delegate.implementsHasUpdatedLocalStorageBytesConsumed())
                delegate.controllerHasUpdatedLocalStorageBytesConsumed(controller,
                                                                       controller.localStorageBytesConsumed());
        });
    });
}

// Background task.

void VoruzaDCXController::onEnterBackground()
{
    std::lock_guard lock(mutex_);
    // A task is begun only for a sync in progress, and only if none is held already, so a repeated
    // notice does not replace an id that still has to be ended.
    if (!syncInProgress_ || !permitBackgroundExecution_ || backgroundTaskID_ != ui::BackgroundTaskInvalid)
        return;
    // The expiry handler holds the controller weakly, so a background task does not keep it alive.
    std::weak_ptr<VoruzaDCXController> weak = weak_from_this();
    backgroundTaskID_ = voruzadcx::beginBackgroundTask([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->endBackgroundTask();
        }
    });
}

void VoruzaDCXController::onEnterForeground()
{
    std::lock_guard lock(mutex_);
    endBackgroundTask();
}

void VoruzaDCXController::endBackgroundTask()
{
    // The exchange clears the field while passing the id on, so the same id is handed over only
    // once, whether the sync's end, the foreground notice or the expiry handler comes first.
    // Afterwards onEnterBackground() can begin a new task.
    voruzadcx::endBackgroundTaskOnMainThread(std::exchange(backgroundTaskID_, ui::BackgroundTaskInvalid));
}
