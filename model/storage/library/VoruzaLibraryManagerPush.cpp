// The sync pass's local deletions and pushes, their completions, the classification of push failures and the
// monitor's poll reports.
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryMerger.h"
#include "model/storage/VoruzaStorageResource.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Progress.h"

#include <algorithm>

namespace {

bool managerPushContains(const std::vector<std::string>& queue, const std::string& id)
{
    return std::find(queue.begin(), queue.end(), id) != queue.end();
}

void managerPushErase(std::vector<std::string>& queue, const std::string& id)
{
    queue.erase(std::remove(queue.begin(), queue.end(), id), queue.end());
}

std::optional<std::string> currentState(const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    auto branch = composite ? composite->current() : nullptr;
    return branch ? branch->compositeState() : std::nullopt;
}

} // namespace

void VoruzaLibraryManager::queueChangedLibrariesForPush()
{
    ensureLibrariesLoaded(ListLoad::IfMissing);
    std::vector<LibraryPtr> live, deleted;
    {
        std::lock_guard list(listLock_);
        live = libraries_.value_or(std::vector<LibraryPtr>{});
        deleted = deletedLibraries_.value_or(std::vector<LibraryPtr>{});
    }
    // The branch states are read under each library's own lock, with neither manager lock held (the library's
    // lock comes first); what is queued is decided under the list lock after.
    std::vector<std::string> modified, deletions;
    for (const auto& library : live)
        if (library->currentState() == std::string(VoruzaDCXAssetStateModified))
            modified.push_back(library->libraryId());
    // Deleted here and not yet on the server: each poll pushes the deletion again until the server has taken it.
    for (const auto& library : deleted)
        if (library->currentState() == std::string(VoruzaDCXAssetStatePendingDelete) && library->collaboration() != 2)
            deletions.push_back(library->libraryId());
    std::lock_guard list(listLock_);
    // Never one waiting to be left, nor one whose push runs: it would go up twice at once.
    auto busy = [&](const std::string& id) {
        return managerPushContains(libsToPush_, id) || managerPushContains(libsToLeave_, id) ||
               managerPushContains(inProgressPushLibs_, id);
    };
    for (const auto& id : modified)
        if (!busy(id) && !managerPushContains(libsPendingDelete_, id) && !managerPushContains(libsToDelete_, id))
            libsToPush_.push_back(id);
    for (const auto& id : deletions)
        if (!busy(id))
            libsToPush_.push_back(id);
}

bool VoruzaLibraryManager::isPushOrPullPendingForLibrary(const std::string& libraryId)
{
    std::lock_guard list(listLock_);
    return managerPushContains(libsToPull_, libraryId) || managerPushContains(libsToPush_, libraryId) ||
           managerPushContains(conflictedLibs_, libraryId) || managerPushContains(libsToDelete_, libraryId) ||
           managerPushContains(libsPendingDelete_, libraryId);
}

void VoruzaLibraryManager::deletePendingLibraries()
{
    // As in the push step: a library whose lock another thread holds stays queued, and its holder's unlock
    // asks for the pass that deletes it.
    std::vector<std::string> busy;
    for (;;) {
        std::string id;
        {
            std::lock_guard list(listLock_);
            if (libsToDelete_.empty())
                break;
            id = libsToDelete_.front();
            libsToDelete_.erase(libsToDelete_.begin());
        }
        auto library = libraryWithId(id);
        if (!library)
            continue;
        std::string name;
        bool shared = false;
        ns::ErrorPtr error;
        bool deleted = false;
        {
            library->askForPassAtUnlock(weak_from_this());
            StLibraryLocker locker(*library, std::try_to_lock);
            if (!locker.ownsLock()) {
                busy.push_back(id);
                continue;
            }
            library->dropPassAtUnlock();
            // The name goes with the message, so read it before the library is gone.
            name = library->nameLocked().value_or("");
            shared = library->collaboration() == 2;
            deleted = deleteLibraryLocked(library, &error);
        }
        if (!deleted)
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, error);
        else if (shared)
            sendDelegateMessageWithLibraryIdAndName(VoruzaLibraryDelegateMessage::LibraryWasUnshared, id, name);
        else
            sendDelegateMessageWithLibraryId(VoruzaLibraryDelegateMessage::LibraryWasDeleted, id);
    }
    std::lock_guard list(listLock_);
    for (auto it = busy.rbegin(); it != busy.rend(); ++it)
        if (!managerPushContains(libsToDelete_, *it))
            libsToDelete_.insert(libsToDelete_.begin(), *it);
}

void VoruzaLibraryManager::uploadChangedLibraries()
{
    // Libraries whose lock another thread holds: a commit there waits for the manager lock this pass holds
    // (library lock before manager lock), so waiting here could never end. They stay queued, and the holder's
    // unlock asks for the pass that takes them up.
    std::vector<std::string> busy;
    while (canSync()) {
        std::string id;
        {
            std::lock_guard list(listLock_);
            if (libsToPush_.empty())
                break;
            id = libsToPush_.front();
        }
        auto library = libraryWithId(id);
        bool push = false;
        {
            std::lock_guard list(listLock_);
            managerPushErase(libsToPush_, id);
            // A library waiting for its local deletion has nothing left to push.
            if (library && !managerPushContains(conflictedLibs_, id) && !managerPushContains(libsPendingDelete_, id) &&
                !managerPushContains(libsToDelete_, id)) {
                if (managerPushContains(libsToPull_, id)) {
                    // The server has a newer version waiting: merge it first, then push.
                    conflictedLibs_.push_back(id);
                    managerPushErase(libsToPull_, id);
                } else {
                    inProgressPushLibs_.push_back(id);
                    push = true;
                }
            }
        }
        if (!push)
            continue;
        // The binding's commit and the push's copy of the committed manifest read and write the branch
        // that the library's own changes edit and commit under this lock.
        library->askForPassAtUnlock(weak_from_this());
        StLibraryLocker locker(*library, std::try_to_lock);
        if (!locker.ownsLock()) {
            std::lock_guard list(listLock_);
            managerPushErase(inProgressPushLibs_, id);
            busy.push_back(id);
            continue;
        }
        library->dropPassAtUnlock();
        auto composite = library->dcxComposite();
        if (!composite->href()) {
            auto group = VoruzaStorageSession::hrefForSyncGroup(std::string(VoruzaLibraryDCXGroupName));
            composite->setHref(group.value_or("") + composite->compositeId().value_or(id));
            ns::ErrorPtr commitError;
            // A failed commit leaves the branch modified, so the library is pushed again later.
            if (!composite->commitChangesWithError(&commitError))
                ns::logWarning("could not save the binding of library " + id + ": " +
                               (commitError ? commitError->description() : ""));
        }
        const auto session = sessionId();
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        auto request = VoruzaDCXCompositeXfer::pushComposite(
            composite, false, storageSession_, 0, nullptr,
            [weak, library, session](bool success, const ns::ErrorPtr& error) {
                auto manager = weak.lock();
                if (!manager || manager->sessionId() != session || !manager->isStarted())
                    return; // stale: the manager shut down meanwhile
                manager->pushCompletedForLibrary(library, success, error);
            });
        std::lock_guard lock(mutex_);
        if (request)
            activePushRequests_[composite->compositeId().value_or(id)] = request;
    }
    std::lock_guard list(listLock_);
    for (auto it = busy.rbegin(); it != busy.rend(); ++it)
        if (!managerPushContains(libsToPush_, *it))
            libsToPush_.insert(libsToPush_.begin(), *it);
}

void VoruzaLibraryManager::pushCompletedForLibrary(const LibraryPtr& library, bool success, const ns::ErrorPtr& error)
{
    const auto id = library->libraryId();
    auto composite = library->dcxComposite();
    if (success) {
        bool needsPush = false;
        if (composite->pushed()) {
            {
                StLibraryLocker locker(*library);
                ns::ErrorPtr acceptError;
                // A failed accept leaves the branch modified: the library is pushed again.
                if (!composite->acceptPushWithError(&acceptError))
                    ns::logWarning("could not accept the push of library " + id + ": " +
                                   (acceptError ? acceptError->description() : ""));
                const auto state = currentState(composite);
                needsPush = state == std::string(VoruzaDCXAssetStateModified) ||
                            state == std::string(VoruzaDCXAssetStatePendingDelete);
                std::shared_ptr<VoruzaDCXSyncGroupMonitor> watcher;
                {
                    // A stopped monitor refuses reports (it throws), which would leave this push running for
                    // ever; it learns the new state at its next start's poll instead.
                    std::lock_guard lock(mutex_);
                    if (monitorStarted_)
                        watcher = monitor_;
                }
                if (watcher && canSync())
                    if (auto resource = watcher->resourceForComposite(*composite))
                        watcher->updateLocalAsset(resource, state == std::string(VoruzaDCXAssetStateCommittedDelete));
            }
        }
        const bool deletedThere = currentState(composite) == std::string(VoruzaDCXAssetStateCommittedDelete);
        if (composite->pushed() && !needsPush && !deletedThere && shouldDownloadLibrary(id) &&
            determineComponentsToPullForComposite(composite, nullptr))
            downloadUpdatedComponents(composite, false);
        if (deletedThere) {
            queueLibraryForDelete(id);
            needsPush = false;
        }
        std::lock_guard list(listLock_);
        managerPushErase(inProgressPushLibs_, id);
        if (needsPush) {
            managerPushErase(libsToPush_, id);
            libsToPush_.insert(libsToPush_.begin(), id);
        } else {
            libsPushDone_.push_back(id);
        }
        if (libsToPush_.empty() && inProgressPushLibs_.empty())
            libsPushDone_.clear();
    } else {
        bool conflicted = false;
        ns::ErrorPtr report;
        const bool retry = handlePushErrorForComposite(library, error, &conflicted, &report);
        if (report)
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, report);
        if (conflicted) {
            bool pendingDelete;
            {
                std::lock_guard list(listLock_);
                pendingDelete = managerPushContains(conflictedLibs_, id) || managerPushContains(libsPendingDelete_, id);
            }
            if (!pendingDelete) {
                std::lock_guard lock(mutex_);
                if (!activePullRequests_.count(id)) {
                    std::lock_guard list(listLock_);
                    managerPushErase(libsToPull_, id);
                    if (!managerPushContains(conflictedLibs_, id))
                        conflictedLibs_.push_back(id);
                }
            }
        } else if (retry) {
            std::lock_guard list(listLock_);
            if (!managerPushContains(libsToPush_, id))
                libsToPush_.push_back(id);
        }
        std::lock_guard list(listLock_);
        managerPushErase(inProgressPushLibs_, id);
    }
    {
        std::lock_guard lock(mutex_);
        activePushRequests_.erase(composite->compositeId().value_or(id));
    }
    checkSyncComplete(true);
}

// MARK: monitor reports

void VoruzaLibraryManager::monitorHasStartedUpdate(const MonitorPtr& /*monitor*/)
{
    if (syncInProgress_)
        return;
    {
        std::lock_guard list(listLock_);
        syncErrorCountsForResources_.clear();
        collaborationStateForNewLibs_.clear();
    }
    beginSyncTask();
    sendDelegateMessage(VoruzaLibraryDelegateMessage::SyncStarted);
}

void VoruzaLibraryManager::monitorHasFinishedUpdate(const MonitorPtr& /*monitor*/)
{
    queueChangedLibrariesForPush();
    doPushAndPull(true, true);
}

void VoruzaLibraryManager::monitorAssetWasDeleted(const MonitorPtr& /*monitor*/, const ResourcePtr& resource)
{
    if (!resource || !resource->name() || !libraryWithId(*resource->name()))
        return;
    const std::string id = *resource->name();
    {
        std::lock_guard lock(mutex_);
        std::lock_guard list(listLock_);
        if (managerPushContains(libsToDelete_, id))
            return;
        managerPushErase(libsToPush_, id);
        if (managerPushContains(inProgressPushLibs_, id)) {
            if (auto found = activePushRequests_.find(id); found != activePushRequests_.end()) {
                if (found->second && found->second->progress())
                    found->second->progress()->cancel();
                activePushRequests_.erase(found);
            }
            managerPushErase(inProgressPushLibs_, id);
        }
        if (!managerPushContains(libsPendingDelete_, id))
            libsPendingDelete_.push_back(id);
    }
    handleDeleteLibraryWithId(id, DeletionFoundBy::MonitorReport);
}

void VoruzaLibraryManager::handleDeleteLibraryWithId(const std::string& libraryId, DeletionFoundBy foundBy)
{
    auto library = libraryWithId(libraryId);
    // A deletion the user made here has nothing left to keep: rebinding it would bring the library back to the
    // server (its own deletion may have reached the server just before its push finished).
    if (library && (library->collaboration() == 2 || isDeletedHere(libraryId))) {
        queueLibraryForDelete(libraryId);
        return;
    }
    consultBeforeDelete(libraryId, std::make_shared<std::vector<Registration>>(registrations()), 0, false, foundBy);
}

void VoruzaLibraryManager::consultBeforeDelete(const std::string& libraryId,
                                               std::shared_ptr<std::vector<Registration>> registrations,
                                               std::size_t next, bool explicitYes, DeletionFoundBy foundBy)
{
    for (; next < registrations->size(); ++next) {
        auto delegate = (*registrations)[next].delegate.lock();
        if (!delegate)
            continue;
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        std::weak_ptr<VoruzaLibraryDelegate> weakDelegate = delegate;
        // Strictly one after another: the next delegate is asked from this one's answer.
        auto ask = [weak, weakDelegate, libraryId, registrations, next, explicitYes, foundBy] {
            auto manager = weak.lock();
            if (!manager)
                return;
            auto target = weakDelegate.lock();
            const bool implements = target && target->implementsLibraryPreDelete();
            if (implements && !target->libraryPreDelete(libraryId)) {
                manager->resetBindingOnLibrary(libraryId);
                return;
            }
            manager->consultBeforeDelete(libraryId, registrations, next + 1, explicitYes || implements, foundBy);
        };
        if (auto queue = delegate->libraryQueue())
            queue->addOperationWithBlock(std::move(ask));
        else
            ns::dispatch::async(ns::dispatch::globalQueue(), std::move(ask));
        return;
    }
    // Everyone agreed. Unpushed edits are only given up on an explicit yes; otherwise they go up again. A
    // deletion made here meanwhile is no edit to keep.
    auto library = libraryWithId(libraryId);
    if (library && !explicitYes && library->hasUnsyncedChanges() && !isDeletedHere(libraryId)) {
        resetBindingOnLibrary(libraryId);
        return;
    }
    queueLibraryForDelete(libraryId);
    // Agreed in a delegate's answer: the pass whose transfer found the deletion may have ended meanwhile, and
    // nothing else would take the library away before the next poll.
    if (foundBy == DeletionFoundBy::Transfer && next > 0)
        doPushAndPull(true, false);
}

bool VoruzaLibraryManager::isDeletedHere(const std::string& libraryId)
{
    std::lock_guard list(listLock_);
    return deletedLibraries_ &&
           std::any_of(deletedLibraries_->begin(), deletedLibraries_->end(),
                       [&](const LibraryPtr& library) { return library->libraryId() == libraryId; });
}

void VoruzaLibraryManager::resetBindingOnLibrary(const std::string& libraryId)
{
    {
        std::lock_guard list(listLock_);
        managerPushErase(libsPendingDelete_, libraryId);
    }
    auto library = libraryWithId(libraryId);
    if (!library)
        return;
    std::vector<std::pair<std::string, std::optional<std::string>>> removed;
    {
        StLibraryLocker locker(*library);
        auto composite = library->dcxComposite();
        composite->resetBinding();
        auto branch = composite->current();
        for (const auto& component : VoruzaLibraryMerger::determineComponentsWithoutLocalCopy(composite)) {
            auto node = branch ? branch->findParentOfComponent(*component) : nullptr;
            if (!node)
                continue;
            branch->removeChild(node);
            removed.emplace_back(node->nodeId().value_or(""), node->type());
        }
        ns::ErrorPtr commitError;
        // A failed save keeps the binding on disk; the push below still goes to a new server copy.
        if (!composite->commitChangesWithError(&commitError))
            ns::logWarning("could not save the unbound library " + libraryId + ": " +
                           (commitError ? commitError->description() : ""));
    }
    for (const auto& [nodeId, type] : removed)
        if (type && isTypeInElementTypesFilter(type))
            sendDelegateMessageWithElement(VoruzaLibraryDelegateMessage::ElementWasRemoved, library, nodeId, *type);
    queueLibraryForPush(libraryId);
}
