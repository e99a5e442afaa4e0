// Component and rendition downloads: which components come down on their own, one transfer per element, the
// rendition sizes the delegates want, the element messages that wait for both, and on-demand downloads.
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

std::string describe(const ns::ErrorPtr& error)
{
    return error ? error->description() : std::string();
}

bool hasLocalFile(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const VoruzaDCXComponent& component)
{
    return branch && branch->pathForComponent(component, nullptr).has_value();
}

} // namespace

bool VoruzaLibraryManager::shouldAutoDownloadType(const std::string& contentType)
{
    std::optional<std::vector<std::string>> types;
    {
        std::lock_guard list(listLock_);
        types = autoDownloadContentTypes_;
    }
    if (!types)
        return true;
    return std::any_of(types->begin(), types->end(), [&](const std::string& source) {
        return VoruzaLibraryUtils::isCompatibleType(contentType, source);
    });
}

bool VoruzaLibraryManager::componentChanged(const std::shared_ptr<VoruzaDCXComponent>& component,
                                            const std::shared_ptr<VoruzaDCXCompositeBranch>& currentBranch,
                                            const std::shared_ptr<VoruzaDCXCompositeBranch>& pulledBranch)
{
    if (!component || !currentBranch || !hasLocalFile(currentBranch, *component) || !pulledBranch)
        return true;
    auto theirs = component->componentId() ? pulledBranch->getComponentWithId(*component->componentId()) : nullptr;
    return !theirs || theirs->etag() != component->etag();
}

bool VoruzaLibraryManager::determineComponentsToPullForComposite(
    const std::shared_ptr<VoruzaDCXComposite>& composite, const std::shared_ptr<VoruzaDCXCompositeBranch>& branch)
{
    const bool autoSync = shouldAutoSyncDownloadedAssets();
    std::int64_t policy;
    {
        std::lock_guard list(listLock_);
        policy = autoDownloadPolicy_;
    }
    if (!autoSync && policy != 2)
        return false;
    auto current = composite ? composite->current() : nullptr;
    auto from = branch ? branch : std::shared_ptr<VoruzaDCXCompositeBranch>(current);
    auto elements = from ? VoruzaLibraryComposite::getElementsNodeOfCompositeBranch(from, nullptr) : nullptr;
    if (!elements)
        return false;
    // Read before the list lock, which the filter and type questions take themselves.
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<VoruzaDCXComponent>>>> listed;
    for (const auto& element : from->getChildrenOf(elements)) {
        if (!isTypeInElementTypesFilter(element->dict() ? element->type() : std::nullopt))
            continue;
        std::vector<std::shared_ptr<VoruzaDCXComponent>> wanted;
        for (const auto& component : from->getComponentsOf(element)) {
            const bool eligible = policy == 2 && shouldAutoDownloadType(component->type().value_or(""));
            // Auto-sync admits what is here already; such a file is never fetched again on its own.
            const bool admitted = eligible || (autoSync && hasLocalFile(current, *component));
            if (!admitted || component->state() == std::string(VoruzaDCXAssetStateModified))
                continue;
            const bool fetch =
                branch ? componentChanged(component, current, branch) : !hasLocalFile(current, *component);
            if (fetch && eligible)
                wanted.push_back(component);
        }
        if (!wanted.empty())
            listed.emplace_back(element->nodeId().value_or(""), std::move(wanted));
    }
    std::lock_guard list(listLock_);
    auto& entry = componentsToPull_[composite->compositeId().value_or("")];
    entry.clear();
    for (auto& [id, components] : listed)
        entry[id] = std::move(components);
    return !listed.empty();
}

bool VoruzaLibraryManager::checkComponentsToPullForAllUnchangedLibraries()
{
    bool started = false;
    for (const auto& library : libraries()) {
        const std::string id = library->libraryId();
        if (!shouldDownloadLibrary(id) || isPushOrPullPendingForLibrary(id))
            continue;
        auto composite = library->dcxComposite();
        if (composite && determineComponentsToPullForComposite(composite, nullptr)) {
            downloadUpdatedComponents(composite, false);
            started = true;
        }
    }
    return started;
}

void VoruzaLibraryManager::downloadUpdatedComponents(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                     bool isNewLibrary)
{
    const std::string id = composite->compositeId().value_or("");
    ComponentsByElement snapshot;
    {
        std::lock_guard list(listLock_);
        auto entry = componentsToPull_.find(id);
        if (entry == componentsToPull_.end() || entry->second.empty())
            return;
        snapshot = entry->second;
    }
    for (const auto& entry : snapshot) {
        // Named apart: clang 14 cannot capture a structured binding.
        const std::string& elementId = entry.first;
        const auto& components = entry.second;
        if (!canSync())
            return;
        if (components.empty())
            continue;
        const auto generation = sessionId();
        std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
        // Held from the start to the record: a download that ends first would otherwise be recorded after its
        // completion dropped it, and hold every later pass open for ever.
        std::lock_guard lock(mutex_);
        auto request = VoruzaDCXCompositeXfer::downloadComponents(
            components, composite->current(), getStorageSession(), 0, nullptr,
            [weak, generation, elementId, composite,
             isNewLibrary](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const ns::ErrorPtr& error) {
                auto manager = weak.lock();
                if (!manager || manager->sessionId() != generation || !manager->isStarted())
                    return;
                manager->pullComponentsCompletedForElement(elementId, composite, branch, isNewLibrary, error);
            });
        if (request)
            activePullRequests_[elementId] = request;
    }
}

void VoruzaLibraryManager::pullComponentsCompletedForElement(const std::string& elementId,
                                                             const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                             const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                             bool isNewLibrary, const ns::ErrorPtr& error)
{
    const std::string id = composite->compositeId().value_or("");
    auto library = libraryWithId(id);
    bool complete = true;
    bool retry = false;
    if (branch) {
        // The commit writes the branch the library's own changes edit under this lock.
        std::optional<StLibraryLocker> locker;
        if (library)
            locker.emplace(*library);
        ns::ErrorPtr commitError;
        // The files are here; an unsaved record of them is written with the next commit.
        if (!composite->commitChangesWithError(&commitError))
            ns::logWarning("could not record the downloads of library " + id + ": " + describe(commitError));
    } else if (error) {
        complete = false;
        ns::ErrorPtr report;
        retry = handlePullErrorForComponents(error, elementId, composite, &report);
        if (report)
            sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, report);
    }
    if (!retry) {
        std::lock_guard list(listLock_);
        if (auto entry = componentsToPull_.find(id); entry != componentsToPull_.end())
            entry->second.erase(elementId);
    }
    if (complete && library) {
        auto element = library->elementWithId(elementId);
        const std::string type = element ? element->type() : std::string();
        using Message = VoruzaLibraryDelegateMessage;
        if (isNewLibrary || isNewElementAdded(elementId, id)) {
            if (!downloadRenditionsForElement(elementId, library, true))
                sendDelegateMessageWithElement(Message::ElementWasAdded, library, elementId, type);
            std::lock_guard list(listLock_);
            elementsAdded_[id].erase(elementId);
        } else if (isElementModified(elementId, id)) {
            (void)library->removeRenditionCacheForElement(elementId); // false only for an element gone meanwhile
            if (!downloadRenditionsForElement(elementId, library, false))
                sendDelegateMessageWithElement(Message::ElementWasUpdated, library, elementId, type);
            std::lock_guard list(listLock_);
            elementsModified_[id].erase(elementId);
        } else if (!downloadRenditionsForElement(elementId, library, false)) {
            sendDelegateMessageWithElement(Message::ElementWasUpdated, library, elementId, type);
        }
    }
    {
        std::lock_guard list(listLock_);
        if (auto entry = componentsToPull_.find(id); entry != componentsToPull_.end() && entry->second.empty())
            componentsToPull_.erase(entry);
    }
    {
        std::lock_guard lock(mutex_);
        activePullRequests_.erase(elementId);
    }
    if (retry)
        downloadUpdatedComponents(composite, false);
    checkSyncComplete(true);
}

bool VoruzaLibraryManager::downloadRenditionsForElement(const std::string& elementId, const LibraryPtr& inLibrary,
                                                        bool elementIsNew)
{
    if (!inLibrary || !shouldDownloadLibrary(inLibrary->libraryId()))
        return false;
    std::optional<VoruzaLibraryRenditionSizes> configured;
    {
        std::lock_guard list(listLock_);
        configured = renditionSizes_;
    }
    if (!configured)
        return false;
    auto element = inLibrary->elementWithId(elementId);
    if (!element)
        return false;
    const auto representations = inLibrary->representationsForElement(element);
    if (std::none_of(representations.begin(), representations.end(),
                     [](const auto& r) { return r->component() != nullptr; }))
        return false;
    auto sizes = configured->find(element->type());
    if (sizes == configured->end())
        sizes = configured->find("*");
    if (sizes == configured->end() || sizes->second.empty())
        return false;
    {
        // Every size is listed before the first fetch starts: a fetch that ends at once would otherwise
        // find the list empty and tell the element, and the next size would tell it again.
        std::lock_guard list(listLock_);
        renditionsToGenerate_[elementId] = sizes->second;
    }
    bool started = false;
    const auto generation = sessionId();
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    for (long size : sizes->second) {
        // Under the manager lock: whether the completion has run. The fetch takes the library's lock, which
        // comes before the manager lock, so a completion may run before its request is recorded; it is then not.
        auto ended = std::make_shared<bool>(false);
        auto finished = [weak, generation, elementId, size, inLibrary, elementIsNew, ended](const ns::ErrorPtr& error) {
            auto manager = weak.lock();
            if (!manager)
                return;
            {
                std::lock_guard lock(manager->mutex_);
                *ended = true;
            }
            if (manager->sessionId() != generation || !manager->isStarted())
                return;
            manager->getRenditionSizeCompletedForElement(elementId, size, error, inLibrary, elementIsNew);
        };
        std::shared_ptr<VoruzaNetworkHTTPRequest> request;
        const bool asked = inLibrary->internalGetRenditionPath(
            elementId, static_cast<unsigned long>(std::max(size, 0L)), size == 0, nullptr,
            [finished](const std::string&) { finished(nullptr); },
            [finished](const ns::ErrorPtr& error) {
                // Nothing to make a picture from is no failure, and no completion either.
                if (!error || error->code() != VoruzaLibraryErrorNoRendition)
                    finished(error);
            },
            &request);
        if (!asked) {
            // Refused before anything started: this size is not waited for.
            bool done = false;
            {
                std::lock_guard list(listLock_);
                done = renditionSizeEndedLocked(elementId, size);
            }
            // The sizes started before have all ended: none of them is left to tell the element.
            if (done && started)
                sendDelegateMessageWithElement(elementIsNew ? VoruzaLibraryDelegateMessage::ElementWasAdded
                                                            : VoruzaLibraryDelegateMessage::ElementWasUpdated,
                                               inLibrary, elementId, element->type());
            continue;
        }
        started = true;
        if (request) {
            std::lock_guard lock(mutex_);
            if (!*ended)
                activePullRequests_[elementId + ":" + std::to_string(size)] = request;
        }
    }
    return started;
}

bool VoruzaLibraryManager::renditionSizeEndedLocked(const std::string& elementId, long size)
{
    auto entry = renditionsToGenerate_.find(elementId);
    if (entry == renditionsToGenerate_.end())
        return false;
    auto& waiting = entry->second;
    if (auto it = std::find(waiting.begin(), waiting.end(), size); it != waiting.end())
        waiting.erase(it);
    if (!waiting.empty())
        return false;
    renditionsToGenerate_.erase(entry);
    return true;
}

void VoruzaLibraryManager::getRenditionSizeCompletedForElement(const std::string& elementId, long withSize,
                                                               const ns::ErrorPtr& withError, const LibraryPtr& library,
                                                               bool elementIsNew)
{
    bool started = false;
    bool done = false;
    {
        std::lock_guard list(listLock_);
        started = rootLibrariesURL_.has_value();
        done = started && renditionSizeEndedLocked(elementId, withSize);
    }
    // Sent after the list lock: the delivery reads the delegates under it.
    if (started && withError)
        sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, library, withError);
    if (started && done) {
        auto element = library->elementWithId(elementId);
        sendDelegateMessageWithElement(elementIsNew ? VoruzaLibraryDelegateMessage::ElementWasAdded
                                                    : VoruzaLibraryDelegateMessage::ElementWasUpdated,
                                       library, elementId, element ? element->type() : std::string());
    }
    {
        std::lock_guard lock(mutex_);
        activePullRequests_.erase(elementId + ":" + std::to_string(withSize));
    }
    checkSyncComplete(true);
}

VoruzaLibraryManager::RequestPtr VoruzaLibraryManager::downloadRepresentation(
    const std::shared_ptr<VoruzaLibraryRepresentation>& representation, const std::optional<std::string>& forElement,
    const std::shared_ptr<VoruzaDCXComposite>& inComposite, DownloadCompletion completionHandler)
{
    auto answer = [completionHandler](const std::optional<std::string>& path, const ns::ErrorPtr& error) {
        if (completionHandler)
            ns::dispatch::async(ns::dispatch::globalQueue(),
                                [completionHandler, path, error] { completionHandler(path, error); });
    };
    ns::ErrorPtr refused;
    if (!canSyncWithError(&refused)) {
        answer(std::nullopt, refused);
        return nullptr;
    }
    if (!representation || !representation->component() || !inComposite) {
        answer(std::nullopt, VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorBadArgument));
        return nullptr;
    }
    const auto component = representation->component();
    const std::string componentId = component->componentId().value_or("");
    const auto generation = sessionId();
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    // Held from the start to the record, so that a download that ends first leaves no entry behind.
    std::lock_guard lock(mutex_);
    auto request = VoruzaDCXCompositeXfer::downloadComponents(
        std::vector<std::shared_ptr<VoruzaDCXComponent>>{component}, inComposite->current(), getStorageSession(), 0,
        nullptr,
        [weak, generation, componentId, component, representation, forElement, inComposite, completionHandler,
         answer](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const ns::ErrorPtr& error) {
            auto manager = weak.lock();
            if (!manager)
                return;
            {
                std::lock_guard lock(manager->mutex_);
                manager->activeDownloadRequests_.erase(componentId);
            }
            if (manager->sessionId() != generation || !manager->isStarted())
                return;
            if (!branch && error) {
                ns::ErrorPtr report;
                if (manager->handlePullErrorForComponents(error, forElement.value_or(""), inComposite, &report)) {
                    (void)manager->downloadRepresentation(representation, forElement, inComposite, completionHandler);
                    return;
                }
                answer(std::nullopt, error);
                return;
            }
            std::optional<std::string> path;
            {
                // The commit writes the branch the library's own changes edit under this lock.
                auto library = manager->libraryWithId(inComposite->compositeId().value_or(""));
                std::optional<StLibraryLocker> locker;
                if (library)
                    locker.emplace(*library);
                ns::ErrorPtr commitError;
                if (branch && !inComposite->commitChangesWithError(&commitError))
                    ns::logWarning("could not record a downloaded file: " + describe(commitError));
                auto current = inComposite->current();
                path = current ? current->pathForComponent(*component, nullptr) : std::nullopt;
            }
            // Only a file that is there is handed on.
            answer(path, path ? nullptr : VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorNoFile));
        });
    if (request)
        activeDownloadRequests_[componentId] = request;
    return request;
}
