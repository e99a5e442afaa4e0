// The pass's leave and pull steps, their completions, and the monitor's reports of added and changed
// libraries.
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaStorageResource.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryMerger.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

void managerPullErase(std::vector<std::string>& queue, const std::string& id)
{
    queue.erase(std::remove(queue.begin(), queue.end(), id), queue.end());
}

std::string managerPullDescribe(const ns::ErrorPtr& error)
{
    return error ? error->description() : std::string();
}

} // namespace

namespace {

// A library id names the library's folders: one the server hands us must stay one item inside them.
bool usableLibraryId(const VoruzaDCXSyncGroupMonitorDelegate::ResourcePtr& resource)
{
    if (!resource || !resource->name())
        return false;
    if (VoruzaLibraryUtils::isSinglePathComponent(*resource->name()))
        return true;
    ns::logWarning("a library named \"" + *resource->name() + "\" on the server is left alone");
    return false;
}

} // namespace

void VoruzaLibraryManager::monitorAssetWasAdded(const MonitorPtr& /*monitor*/, const ResourcePtr& resource)
{
    if (!usableLibraryId(resource))
        return;
    queueLibraryForPull(*resource->name());
    std::lock_guard list(listLock_);
    collaborationStateForNewLibs_[*resource->name()] = static_cast<long>(resource->collaboration());
}

void VoruzaLibraryManager::monitorAssetWasUpdated(const MonitorPtr& /*monitor*/, const ResourcePtr& resource)
{
    if (!usableLibraryId(resource))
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
    {
        // The commit writes the branch the library's own changes edit under this lock.
        StLibraryLocker locker(*library);
        auto composite = library->dcxComposite();
        composite->setCollaborationType(resource->collaboration());
        ns::ErrorPtr error;
        // The library already shows the new sharing; a failed save is read again from the server next time.
        if (!composite->commitChangesWithError(&error))
            ns::logWarning("could not save the sharing of library " + id + ": " + managerPullDescribe(error));
    }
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
                managerPullErase(inProgressPullLibs_, id);
                continue;
            }
        } else if (!VoruzaLibraryUtils::isSinglePathComponent(id)) {
            // Queued from elsewhere than the monitor: still never a path out of the libraries folder.
            std::lock_guard list(listLock_);
            managerPullErase(inProgressPullLibs_, id);
            continue;
        } else {
            const auto group = VoruzaStorageSession::hrefForSyncGroup(std::string(VoruzaLibraryDCXGroupName));
            composite = VoruzaDCXComposite::compositeFromHref(group.value_or("") + id, id, pathToLibrary(id), nullptr);
        }
        const auto generation = sessionId();
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        auto completion = [weak, composite, generation, id](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                            const ns::ErrorPtr& error) {
            auto manager = weak.lock();
            if (!manager || manager->sessionId() != generation || !manager->isStarted())
                return; // stale: the manager shut down meanwhile
            manager->pullCompleted(id, composite, branch, error);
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

void VoruzaLibraryManager::recordElementChanges(const std::string& compositeId, const ElementsById& added,
                                                const ElementsById& modified, const ElementsById& deleted)
{
    std::lock_guard list(listLock_);
    for (const auto& [id, type] : added)
        elementsAdded_[compositeId][id] = type;
    for (const auto& [id, type] : modified)
        elementsModified_[compositeId][id] = type;
    for (const auto& [id, type] : deleted)
        elementsDeleted_[compositeId][id] = type;
}

namespace {

// The merger's three callbacks, gathering into the caller's lists; every report goes on.
struct Gathered {
    std::map<std::string, std::string> added, modified, deleted;
    static VoruzaLibraryMerger::ElementCallback into(std::map<std::string, std::string>& list)
    {
        return [&list](const std::string& id, const std::string& type) {
            list[id] = type;
            return true;
        };
    }
};

} // namespace

std::shared_ptr<VoruzaDCXCompositeMutableBranch>
VoruzaLibraryManager::mergePulledBranchWithCurrent(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                   ns::ErrorPtr* andError)
{
    std::optional<std::vector<std::string>> types;
    {
        std::lock_guard list(listLock_);
        types = elementTypesFilter_;
    }
    // Gathered apart and recorded under the list lock after: the merge writes files and reports to analytics.
    Gathered found;
    auto merged = VoruzaLibraryMerger::mergePulledBranchWithCurrent(composite, branch, Gathered::into(found.added),
                                                                    Gathered::into(found.modified),
                                                                    Gathered::into(found.deleted), types, andError);
    recordElementChanges(composite->compositeId().value_or(""), found.added, found.modified, found.deleted);
    return merged;
}

void VoruzaLibraryManager::determineChangesInPulledBranch(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                          const std::shared_ptr<VoruzaDCXCompositeBranch>& branch)
{
    std::optional<std::vector<std::string>> types;
    {
        std::lock_guard list(listLock_);
        types = elementTypesFilter_;
    }
    Gathered found;
    VoruzaLibraryMerger::determineChangesInBranch(composite, branch, nullptr, Gathered::into(found.added),
                                                  Gathered::into(found.modified), Gathered::into(found.deleted), types);
    recordElementChanges(composite->compositeId().value_or(""), found.added, found.modified, found.deleted);
}

bool VoruzaLibraryManager::isNewElementAdded(const std::string& elementId, const std::string& forComposite)
{
    std::lock_guard list(listLock_);
    auto found = elementsAdded_.find(forComposite);
    return found != elementsAdded_.end() && found->second.count(elementId);
}

bool VoruzaLibraryManager::isElementModified(const std::string& elementId, const std::string& forComposite)
{
    std::lock_guard list(listLock_);
    auto found = elementsModified_.find(forComposite);
    return found != elementsModified_.end() && found->second.count(elementId);
}

void VoruzaLibraryManager::pullCompletedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                     const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                     const ns::ErrorPtr& error)
{
    pullCompleted(composite->compositeId().value_or(""), composite, branch, error);
}

void VoruzaLibraryManager::pullCompleted(const std::string& id, const std::shared_ptr<VoruzaDCXComposite>& composite,
                                         std::shared_ptr<VoruzaDCXCompositeBranch> branch, const ns::ErrorPtr& error)
{
    // A library held here was pulled into its own composite; a new one into a composite made for the pull.
    auto library = libraryWithId(id);
    const auto pulledId = branch && branch->manifest() ? branch->manifest()->compositeId() : id;
    if (branch && (pulledId != id || composite->compositeId() != id)) {
        refusePullNamingAnother(id, pulledId, *composite, library != nullptr);
        branch = nullptr;
    }
    const bool hasCurrent = library && composite->current();
    const bool wanted = shouldDownloadLibrary(id);
    bool markForPush = false;
    bool retry = false;
    if (branch) {
        markForPush = takeInPulledBranch(id, composite, branch, library, hasCurrent, wanted);
        updateLibraryAndSendNotificationForComposite(composite);
        if (wanted)
            downloadUpdatedComponents(composite, !hasCurrent);
    } else if (error) {
        retry = takeInPullError(composite, error, library);
    } else if (wanted && library) {
        pullMissingComponents(composite, *library);
    }
    notePullDone(id);
    if (markForPush)
        queueLibraryForPush(id);
    if (retry)
        queueLibraryForPull(id);
    checkSyncComplete(true);
}

// Its folders are named by the id asked for; a manifest naming another composite is not ours to take: the pull
// goes, as a pulled branch where the library is held here, else with the composite made for it.
void VoruzaLibraryManager::refusePullNamingAnother(const std::string& id, const std::string& pulledId,
                                                   VoruzaDCXComposite& composite, bool held)
{
    ns::logWarning("the pull of library " + id + " answered composite " + pulledId + "; it is not taken in");
    ns::ErrorPtr dropError;
    const bool dropped =
        held ? composite.discardPulledBranchWithError(&dropError) : composite.removeLocalStorage(&dropError);
    if (!dropped)
        ns::logWarning("could not drop the refused pull of " + id + ": " + managerPullDescribe(dropError));
}

// A pulled branch taken in under the library's lock: merged with local changes or compared with the current one,
// its components to pull found, and the pull resolved; whether a merge result now waits to be pushed.
bool VoruzaLibraryManager::takeInPulledBranch(const std::string& id,
                                              const std::shared_ptr<VoruzaDCXComposite>& composite,
                                              const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                              const LibraryPtr& library, bool hasCurrent, bool wanted)
{
    auto dropPending = [this, &id] {
        std::lock_guard list(listLock_);
        componentsToPull_.erase(id);
    };
    bool markForPush = false;
    std::optional<StLibraryLocker> locker;
    if (library)
        locker.emplace(*library);
    const auto state = hasCurrent ? composite->current()->compositeState() : std::nullopt;
    const bool deleting = state == std::string(VoruzaDCXAssetStatePendingDelete) ||
                          state == std::string(VoruzaDCXAssetStateCommittedDelete);
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> merged;
    if (hasCurrent && state == std::string(VoruzaDCXAssetStateModified)) {
        ns::ErrorPtr mergeError;
        merged = mergePulledBranchWithCurrent(composite, branch, &mergeError);
        if (!merged)
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, mergeError);
    } else if (hasCurrent && !deleting) {
        determineChangesInPulledBranch(composite, branch);
    }
    ns::ErrorPtr cleanError;
    // Files no branch needs wait for the next clean-up if they cannot go now.
    if (!composite->removeUnusedLocalFilesWithError(&cleanError) && cleanError)
        ns::logInfo("unused files of library " + id + " stay for now: " + managerPullDescribe(cleanError));
    if (wanted && (!hasCurrent || !deleting))
        (void)determineComponentsToPullForComposite(composite, merged ? merged : branch);
    auto tellMonitor = [this, &composite] {
        std::shared_ptr<VoruzaDCXSyncGroupMonitor> watcher;
        {
            std::lock_guard lock(mutex_);
            if (monitorStarted_)
                watcher = monitor_;
        }
        if (watcher && canSync())
            if (auto resource = watcher->resourceForComposite(*composite))
                watcher->updateLocalAsset(resource, false);
    };
    ns::ErrorPtr resolveError;
    if (!hasCurrent || state == std::string(VoruzaDCXAssetStateUnmodified)) {
        if (composite->resolvePullWithBranch(nullptr, &resolveError)) {
            tellMonitor();
        } else {
            ns::logWarning("could not take in the pull of library " + id + ": " + managerPullDescribe(resolveError));
            ns::ErrorPtr discardError;
            if (!composite->discardPulledBranchWithError(&discardError))
                ns::logWarning("could not discard the pull of library " + id + ": " +
                               managerPullDescribe(discardError));
            dropPending();
        }
    } else if (merged) {
        if (composite->resolvePullWithBranch(merged, &resolveError)) {
            ns::ErrorPtr commitError;
            // An unsaved merge result is merged again from the pulled branch at the next pass.
            if (!composite->commitChangesWithError(&commitError))
                ns::logWarning("could not save the merge of library " + id + ": " + managerPullDescribe(commitError));
            tellMonitor();
            markForPush = true;
        } else {
            ns::logWarning("could not take in the merge of library " + id + ": " + managerPullDescribe(resolveError));
            dropPending();
        }
    }
    // Otherwise (a failed merge, a library being deleted) the pulled branch stays where it is.
    return markForPush;
}

// A failed pull reported to the delegate where it says so; whether the pull is asked again.
bool VoruzaLibraryManager::takeInPullError(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                           const ns::ErrorPtr& error, const LibraryPtr& library)
{
    ns::ErrorPtr report;
    const bool retry = handlePullErrorForComposite(composite, error, &report);
    if (report)
        sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, report);
    return retry;
}

// Nothing newer: only what is missing here comes down.
void VoruzaLibraryManager::pullMissingComponents(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                 VoruzaLibraryComposite& library)
{
    bool found;
    {
        StLibraryLocker locker(library);
        found = determineComponentsToPullForComposite(composite, nullptr);
    }
    if (found)
        downloadUpdatedComponents(composite, false);
}

// The pull leaves the lists of pulls under way and of requests.
void VoruzaLibraryManager::notePullDone(const std::string& id)
{
    {
        std::lock_guard list(listLock_);
        managerPullErase(inProgressPullLibs_, id);
        libsPullDone_.push_back(id);
        if (libsToPull_.empty() && inProgressPullLibs_.empty())
            libsPullDone_.clear();
    }
    {
        std::lock_guard lock(mutex_);
        activePullRequests_.erase(id);
    }
}

void VoruzaLibraryManager::updateLibraryAndSendNotificationForComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    if (!isStarted())
        return;
    const std::string id = composite->compositeId().value_or("");
    if (auto library = libraryWithId(id)) {
        updateHeldLibrary(id, library, composite);
        return;
    }
    takeInFirstPull(id, composite);
}

// A library held here takes in its pull: the elements whose components are here are told as added, changed or
// removed, their renditions fetched again.
void VoruzaLibraryManager::updateHeldLibrary(const std::string& id, const LibraryPtr& library,
                                             const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    using Message = VoruzaLibraryDelegateMessage;
    library->refreshWithComposite(composite);
    ElementsById addedNow, modifiedNow, deletedNow;
    {
        std::lock_guard list(listLock_);
        if (!rootLibrariesURL_)
            return;
        // An element still waiting for its components keeps its record until they are here.
        const auto pending = componentsToPull_.find(id);
        auto waits = [&](const std::string& elementId) {
            if (pending == componentsToPull_.end())
                return false;
            auto entry = pending->second.find(elementId);
            return entry != pending->second.end() && !entry->second.empty();
        };
        auto take = [&waits](ElementsById& recorded, ElementsById& now) {
            for (auto it = recorded.begin(); it != recorded.end();) {
                if (waits(it->first)) {
                    ++it;
                    continue;
                }
                now.insert(*it);
                it = recorded.erase(it);
            }
        };
        take(elementsAdded_[id], addedNow);
        take(elementsModified_[id], modifiedNow);
        deletedNow.swap(elementsDeleted_[id]);
    }
    for (const auto& [elementId, type] : modifiedNow)
        if (!library->removeRenditionCacheForElement(elementId))
            ns::logInfo("no rendition cache to drop for element " + elementId);
    sendDelegateMessageWithLibrary(Message::LibraryWasUpdated, library);
    for (const auto& [elementId, type] : modifiedNow)
        if (!downloadRenditionsForElement(elementId, library, false) && isTypeInElementTypesFilter(type))
            sendDelegateMessageWithElement(Message::ElementWasUpdated, library, elementId, type);
    // The merger has already filtered the removals.
    for (const auto& [elementId, type] : deletedNow)
        sendDelegateMessageWithElement(Message::ElementWasRemoved, library, elementId, type);
    for (const auto& [elementId, type] : addedNow)
        if (!downloadRenditionsForElement(elementId, library, true) && isTypeInElementTypesFilter(type))
            sendDelegateMessageWithElement(Message::ElementWasAdded, library, elementId, type);
}

void VoruzaLibraryManager::takeInFirstPull(const std::string& id, const std::shared_ptr<VoruzaDCXComposite>& composite)
{
    using Message = VoruzaLibraryDelegateMessage;
    // The first pull of a library: taken in only when it opens and speaks this version.
    ns::ErrorPtr openError;
    LibraryPtr library = VoruzaLibraryComposite::initWithComposite(composite, &openError);
    if (library && library->libraryId() != id) {
        // Its renditions would go to a folder named by the manifest's own id.
        ns::logWarning("pulled library " + id + " calls itself " + library->libraryId() + " and is not taken in");
        ns::ErrorPtr removeError;
        if (!composite->removeLocalStorage(&removeError))
            ns::logWarning("could not remove the refused pull of " + id + ": " + managerPullDescribe(removeError));
        return;
    }
    if (!library || library->getVersion() != VoruzaLibraryManifestVersion) {
        ns::logInfo("pulled library " + id + " is not taken in: " +
                    (library ? "version " + std::to_string(library->getVersion()) : managerPullDescribe(openError)));
        return;
    }
    {
        std::lock_guard list(listLock_);
        if (!rootLibrariesURL_)
            return;
        if (auto seen = collaborationStateForNewLibs_.find(id); seen != collaborationStateForNewLibs_.end()) {
            composite->setCollaborationType(seen->second);
            collaborationStateForNewLibs_.erase(seen);
            ns::ErrorPtr commitError;
            // The sharing is read from the server again at its next change.
            if (!composite->commitChangesWithError(&commitError))
                ns::logWarning("could not save the sharing of library " + id + ": " + managerPullDescribe(commitError));
        }
        if (!libraries_)
            libraries_.emplace();
        libraries_->push_back(library);
    }
    sendDelegateMessageWithLibrary(Message::LibraryWasAdded, library);
    std::vector<std::pair<std::string, std::string>> addedNow;
    const auto elements = library->allElements(); // the library's lock comes before the list lock
    {
        std::lock_guard list(listLock_);
        const auto pending = componentsToPull_.find(id);
        for (const auto& element : elements) {
            const std::string elementId = element->elementId();
            if (autoDownloadPolicy_ == 2 && pending != componentsToPull_.end()) {
                auto entry = pending->second.find(elementId);
                if (entry != pending->second.end() && !entry->second.empty())
                    continue; // told once its components are here
            }
            addedNow.emplace_back(elementId, element->type());
        }
    }
    for (const auto& [elementId, type] : addedNow)
        if (!downloadRenditionsForElement(elementId, library, true) && isTypeInElementTypesFilter(type))
            sendDelegateMessageWithElement(Message::ElementWasAdded, library, elementId, type);
}
