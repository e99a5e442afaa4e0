#include "model/storage/dcx/sync/VoruzaDCXSyncController.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaDCXSyncSessionProtocol.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/sync/VoruzaDCXControllerSupport.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Progress.h"

#include <utility>

using namespace voruzadcx::lists;

void VoruzaDCXSyncController::kickSync()
{
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default),
                        [self = shared_from_this()] { self->runPass(); });
}

void VoruzaDCXSyncController::runPass()
{
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked() || (compositeIDsToDelete_.empty() && compositeIDsToPush_.empty() &&
                                     compositeIDsToPull_.empty() && conflictedCompositeIDs_.empty())) {
            endBackgroundTaskLocked();
            return;
        }
        // The running sync picks the work up when it ends; its background task stays held for its transfers.
        if (syncInProgress_)
            return;
        syncInProgress_ = true;
        passRunning_ = true;
    }
    queueDelegateMessage([](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
        if (delegate.implementsHasStartedSync())
            delegate.controllerHasStartedSync(controller);
    });
    deletePendingComposites();
    pushPendingComposites();
    pullConflictedComposites();
    pullPendingComposites();
    bool kickAgain;
    {
        std::lock_guard lock(mutex_);
        passRunning_ = false;
        kickAgain = std::exchange(kickAfterPass_, false);
    }
    checkAndNotifyForSyncCompletion(kickAgain);
}

void VoruzaDCXSyncController::deletePendingComposites()
{
    std::vector<std::string> ready;
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked())
            return;
        auto waits = [&](const std::string& id) {
            return lockedCompositeIDs_.count(id) || contains(unresolvedPulledCompositeIDs_, id) ||
                   contains(unresolvedPushedCompositeIDs_, id);
        };
        for (const auto& id : compositeIDsToDelete_)
            if (!waits(id))
                ready.push_back(id);
        compositeIDsToDelete_.erase(std::remove_if(compositeIDsToDelete_.begin(), compositeIDsToDelete_.end(),
                                                   [&](const std::string& id) { return !waits(id); }),
                                    compositeIDsToDelete_.end());
    }
    for (const auto& id : ready)
        queueDelegateMessage([id](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController&) {
            delegate.compositeWasDeletedWithID(id);
        });
}

std::vector<std::pair<std::string, VoruzaDCXSyncController::CompositePtr>>
VoruzaDCXSyncController::lookUpComposites(const std::vector<std::string>& ids, bool createIfNeeded)
{
    // Ids without a composite stay queued for a later pass.
    std::vector<std::pair<std::string, CompositePtr>> found;
    for (const auto& id : ids)
        if (auto composite = compositeForCompositeID(id, createIfNeeded))
            found.emplace_back(id, std::move(composite));
    return found;
}

void VoruzaDCXSyncController::reportSkipped(const std::vector<CompositePtr>& skipped)
{
    for (const auto& composite : skipped)
        queueDelegateMessage(
            [composite](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
                if (delegate.implementsSkippedUnresolvedComposite())
                    delegate.controllerSkippedUnresolvedComposite(controller, composite);
            });
}

void VoruzaDCXSyncController::pushPendingComposites()
{
    std::vector<std::string> ids;
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked())
            return;
        ids = compositeIDsToPush_;
    }
    auto found = lookUpComposites(ids, false);

    std::vector<Started> started;
    std::vector<CompositePtr> skipped;
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked())
            return;
        std::vector<std::string> taken;
        for (const auto& [id, composite] : found) {
            if (lockedCompositeIDs_.count(id))
                continue;
            if (contains(conflictedCompositeIDs_, id)) {
                // The conflicted pull brings the server's version to merge first.
                taken.push_back(id);
                continue;
            }
            if (contains(compositeIDsToPull_, id)) {
                addIfAbsent(conflictedCompositeIDs_, id);
                removeAll(compositeIDsToPull_, id);
                taken.push_back(id);
                continue;
            }
            if (activePullRequests_.count(id) || activePushRequests_.count(id))
                continue;
            if (contains(unresolvedPulledCompositeIDs_, id) || contains(unresolvedPushedCompositeIDs_, id)) {
                skipped.push_back(composite);
                continue;
            }
            auto self = shared_from_this();
            auto request = VoruzaDCXCompositeXfer::pushComposite(
                composite, false, session_, 0, QueuePtr(),
                [self, composite = composite](bool success, const ns::ErrorPtr& error) {
                    self->pushCompletedForComposite(composite, success, error);
                });
            activePushRequests_[id] = request;
            taken.push_back(id);
            started.push_back({composite, request});
        }
        for (const auto& id : taken)
            removeAll(compositeIDsToPush_, id);
    }
    for (const auto& push : started)
        queueDelegateMessage([push](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
            delegate.controllerHasStartedPush(controller, push.composite, push.request);
        });
    reportSkipped(skipped);
}

void VoruzaDCXSyncController::pullConflictedComposites()
{
    pullCompositesFromList(&VoruzaDCXSyncController::conflictedCompositeIDs_);
}

void VoruzaDCXSyncController::pullPendingComposites()
{
    pullCompositesFromList(&VoruzaDCXSyncController::compositeIDsToPull_);
}

void VoruzaDCXSyncController::pullCompositesFromList(std::vector<std::string> VoruzaDCXSyncController::*list)
{
    std::vector<std::string> ids;
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked())
            return;
        ids = this->*list;
    }
    auto found = lookUpComposites(ids, true);

    std::vector<Started> started;
    std::vector<CompositePtr> skipped;
    {
        std::lock_guard lock(mutex_);
        if (!syncAllowedLocked())
            return;
        std::vector<std::string> taken;
        for (const auto& [id, composite] : found) {
            if (lockedCompositeIDs_.count(id) || activePullRequests_.count(id) || activePushRequests_.count(id))
                continue;
            if (contains(unresolvedPulledCompositeIDs_, id) || contains(unresolvedPushedCompositeIDs_, id)) {
                skipped.push_back(composite);
                continue;
            }
            auto self = shared_from_this();
            auto request = VoruzaDCXCompositeXfer::pullComposite(
                composite, session_, 0, QueuePtr(),
                [self, composite = composite](const BranchPtr& branch, const ns::ErrorPtr& error) {
                    self->pullCompletedForComposite(composite, branch, error);
                });
            activePullRequests_[id] = request;
            taken.push_back(id);
            started.push_back({composite, request});
        }
        for (const auto& id : taken) {
            removeAll(this->*list, id);
            propertiesForPull_.erase(id);
        }
    }
    for (const auto& pull : started)
        queueDelegateMessage([pull](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
            delegate.controllerHasStartedPull(controller, pull.composite, nullptr, pull.request);
        });
    reportSkipped(skipped);
}

void VoruzaDCXSyncController::pushCompletedForComposite(const CompositePtr& composite, bool success,
                                                        const ns::ErrorPtr& error)
{
    const std::string id = composite->compositeId().value_or("");
    {
        // The report is queued with the entry's removal, so that the end of the sync, queued once no entry is
        // left, always follows it.
        std::lock_guard lock(mutex_);
        // The pushed branch waits for the client to accept it.
        if (success)
            addIfAbsent(unresolvedPushedCompositeIDs_, id);
        queueDelegateMessage([composite, success, error](VoruzaDCXSyncControllerDelegate& delegate,
                                                         VoruzaDCXSyncController& controller) {
            delegate.controllerHasFinishedPush(controller, composite, success, error);
        });
        activePushRequests_.erase(id);
    }
    checkAndNotifyForSyncCompletion(true);
}

void VoruzaDCXSyncController::pullCompletedForComposite(const CompositePtr& composite, const BranchPtr& branch,
                                                        const ns::ErrorPtr& error)
{
    const std::string id = composite->compositeId().value_or("");
    {
        std::lock_guard lock(mutex_);
        // The pulled branch waits for the client to resolve it.
        if (!error && branch)
            addIfAbsent(unresolvedPulledCompositeIDs_, id);
        queueDelegateMessage(
            [composite, branch, error](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
                delegate.controllerHasFinishedPull(controller, composite, branch, nullptr, error);
            });
        activePullRequests_.erase(id);
    }
    checkAndNotifyForSyncCompletion(true);
}

void VoruzaDCXSyncController::checkAndNotifyForSyncCompletion(bool kickAgain)
{
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        if (passRunning_) {
            kickAfterPass_ = kickAfterPass_ || kickAgain;
            return;
        }
        if (activePullRequests_.empty() && activePushRequests_.empty()) {
            done = true;
            if (std::exchange(syncInProgress_, false))
                queueDelegateMessage(
                    [](VoruzaDCXSyncControllerDelegate& delegate, VoruzaDCXSyncController& controller) {
                        if (delegate.implementsHasFinishedSync())
                            delegate.controllerHasFinishedSync(controller);
                    });
        }
    }
    if (!done)
        return;
    if (kickAgain) {
        kickSync();
    } else {
        std::lock_guard lock(mutex_);
        endBackgroundTaskLocked();
    }
}

void VoruzaDCXSyncController::cancelActivePushes()
{
    std::lock_guard lock(mutex_);
    // The entries stay until each transfer's completion, so that the sync ends after the last of them.
    for (const auto& [id, request] : activePushRequests_)
        mutex_.cancelAfterUnlock(request->progress());
}

void VoruzaDCXSyncController::cancelActivePulls()
{
    std::lock_guard lock(mutex_);
    for (const auto& [id, request] : activePullRequests_)
        mutex_.cancelAfterUnlock(request->progress());
}

bool VoruzaDCXSyncController::isInSync() const
{
    std::lock_guard lock(mutex_);
    return compositeIDsToPull_.empty() && compositeIDsToPush_.empty() && unresolvedPulledCompositeIDs_.empty() &&
           unresolvedPushedCompositeIDs_.empty() && compositeIDsToDelete_.empty() && activePullRequests_.empty() &&
           activePushRequests_.empty();
}
