// The pass's leave and pull steps, their completions, and the monitor's reports of added and changed
// libraries.
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeXfer.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

void erase(std::vector<std::string>& queue, const std::string& id)
{
    queue.erase(std::remove(queue.begin(), queue.end(), id), queue.end());
}

std::string describe(const ns::ErrorPtr& error)
{
    return error ? error->description() : std::string();
}

} // namespace

void VoruzaLibraryManager::monitorAssetWasAdded(const MonitorPtr& /*monitor*/, const ResourcePtr& resource)
{
    if (!resource || !resource->name())
        return;
    queueLibraryForPull(*resource->name());
    std::lock_guard list(listLock_);
    collaborationStateForNewLibs_[*resource->name()] = static_cast<long>(resource->collaboration());
}

void VoruzaLibraryManager::monitorAssetWasUpdated(const MonitorPtr& /*monitor*/, const ResourcePtr& resource)
{
    if (!resource || !resource->name())
        return;
    const std::string id = *resource->name();
    queueLibraryForPull(id);
    auto library = libraryWithId(id);
    if (!library) {
        std::lock_guard list(listLock_);
        collaborationStateForNewLibs_[id] = static_cast<long>(resource->collaboration());
        return;
    }
    if (library->collaboration() == resource->collaboration())
        return;
    auto composite = library->dcxComposite();
    composite->setCollaborationType(resource->collaboration());
    ns::ErrorPtr error;
    // The library already shows the new sharing; a failed save is read again from the server next time.
    if (!composite->commitChangesWithError(&error))
        ns::logWarning("could not save the sharing of library " + id + ": " + describe(error));
    sendDelegateMessageWithLibrary(VoruzaLibraryDelegateMessage::LibraryWasUpdated, library);
}

void VoruzaLibraryManager::leavePendingLibraries()
{
    // Only the ids queued now: a leave to be tried again waits for the next pass.
    std::vector<std::string> ids;
    {
        std::lock_guard list(listLock_);
        ids.swap(libsToLeave_);
    }
    for (const auto& id : ids) {
        auto library = libraryWithId(id);
        auto session = getStorageSession();
        if (!library || !session)
            continue;
        const auto generation = sessionId();
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        // The request is not kept: a leave does not hold the pass open.
        (void)session->leaveSharedComposite(
            library->dcxComposite(), 0, nullptr,
            [weak, library, id, generation](const auto&, const ns::ErrorPtr& error) {
                auto manager = weak.lock();
                if (!manager || manager->sessionId() != generation || !manager->isStarted())
                    return;
                if (error) {
                    ns::ErrorPtr report;
                    if (manager->handleLeaveErrorForComposite(error, library->dcxComposite(), &report)) {
                        std::lock_guard list(manager->listLock_);
                        if (std::find(manager->libsToLeave_.begin(), manager->libsToLeave_.end(), id) ==
                            manager->libsToLeave_.end())
                            manager->libsToLeave_.push_back(id);
                        return;
                    }
                    if (report)
                        manager->sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError,
                                                                        library, report);
                }
                ns::ErrorPtr deleteError;
                if (!manager->deleteLibrary(library, false, &deleteError))
                    manager->sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library,
                                                                    deleteError);
            });
    }
}

void VoruzaLibraryManager::downloadUpdatedLibraries(bool conflicted)
{
    while (canSync()) {
        std::string id;
        bool minimal;
        {
            std::lock_guard list(listLock_);
            auto& queue = conflicted ? conflictedLibs_ : libsToPull_;
            if (queue.empty())
                return;
            id = queue.front();
            queue.erase(queue.begin());
            inProgressPullLibs_.push_back(id);
            // Everything comes down only when every delegate wants every component.
            minimal = (elementTypesFilter_ && !elementTypesFilter_->empty()) || autoDownloadContentTypes_ ||
                      autoDownloadPolicy_ != 2;
        }
        // A library held here is pulled into its own composite, which knows its local edits and files; a
        // composite made afresh over the same folder would take them for unused.
        std::shared_ptr<VoruzaDCXComposite> composite;
        if (auto library = libraryWithId(id)) {
            composite = library->dcxComposite();
            if (!composite || !composite->href()) {
                // Unbound here (never pushed, or rebound): there is no server copy of it to pull.
                std::lock_guard list(listLock_);
                erase(inProgressPullLibs_, id);
                continue;
            }
        } else {
            const auto group = VoruzaStorageSession::hrefForSyncGroup(std::string(VoruzaLibraryDCXGroupName));
            composite = VoruzaDCXComposite::compositeFromHref(group.value_or("") + id, id, pathToLibrary(id), nullptr);
        }
        const auto generation = sessionId();
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        auto completion = [weak, composite, generation](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                        const ns::ErrorPtr& error) {
            auto manager = weak.lock();
            if (!manager || manager->sessionId() != generation || !manager->isStarted())
                return; // stale: the manager shut down meanwhile
            manager->pullCompletedForComposite(composite, branch, error);
        };
        auto request = minimal ? VoruzaDCXCompositeXfer::pullMinimalComposite(composite, storageSession_, 0, nullptr,
                                                                              std::move(completion))
                               : VoruzaDCXCompositeXfer::pullComposite(composite, storageSession_, 0, nullptr,
                                                                       std::move(completion));
        // The pass holds the manager lock, so the completion cannot find the entry missing.
        std::lock_guard lock(mutex_);
        if (request)
            activePullRequests_[id] = request;
    }
}

void VoruzaLibraryManager::pullCompletedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                     const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                     const ns::ErrorPtr& error)
{
    const std::string id = composite->compositeId().value_or("");
    bool retry = false;
    if (branch) {
        ns::ErrorPtr discardError;
        // Until pulled libraries are taken in, the server's version waits on the server for the next pull.
        if (!composite->discardPulledBranchWithError(&discardError))
            ns::logWarning("could not discard the pulled branch of library " + id + ": " + describe(discardError));
    } else if (error) {
        ns::ErrorPtr report;
        retry = handlePullErrorForComposite(composite, error, &report);
        if (report)
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, libraryWithId(id),
                                                   report);
    }
    {
        std::lock_guard list(listLock_);
        erase(inProgressPullLibs_, id);
        libsPullDone_.push_back(id);
        if (libsToPull_.empty() && inProgressPullLibs_.empty())
            libsPullDone_.clear();
    }
    {
        std::lock_guard lock(mutex_);
        activePullRequests_.erase(id);
    }
    if (retry)
        queueLibraryForPull(id);
    checkSyncComplete(true);
}
