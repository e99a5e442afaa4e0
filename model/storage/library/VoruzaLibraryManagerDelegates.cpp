#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

namespace {

using Message = VoruzaLibraryDelegateMessage;

void unionInto(std::optional<std::vector<std::string>>& merged, const std::optional<std::vector<std::string>>& list)
{
    if (!list)
        return;
    if (!merged)
        merged.emplace();
    for (const auto& item : *list)
        if (std::find(merged->begin(), merged->end(), item) == merged->end())
            merged->push_back(item);
}

void unionSizes(std::vector<long>& merged, const std::vector<long>& sizes)
{
    for (long size : sizes)
        if (std::find(merged.begin(), merged.end(), size) == merged.end())
            merged.push_back(size);
}

bool isElementMessage(Message message)
{
    return message == Message::ElementWasAdded || message == Message::ElementWasUpdated ||
           message == Message::ElementWasRemoved;
}

bool implements(Message message, const VoruzaLibraryDelegate& delegate)
{
    switch (message) {
    case Message::LibraryPreDelete:
        return delegate.implementsLibraryPreDelete();
    case Message::OnSyncError:
        return delegate.implementsLibraryOnSyncError();
    case Message::OnSyncProgress:
        return false;
    default:
        return true;
    }
}

struct Arguments {
    std::shared_ptr<VoruzaLibraryComposite> library;
    std::string libraryId, element, libraryName;
    std::int64_t networkStatus = 0;
    ns::ErrorPtr error;
};

void deliver(Message message, VoruzaLibraryDelegate& delegate, const Arguments& a)
{
    switch (message) {
    case Message::ElementWasAdded:
        delegate.libraryElementWasAdded(a.library, a.element);
        break;
    case Message::ElementWasUpdated:
        delegate.libraryElementWasUpdated(a.library, a.element);
        break;
    case Message::ElementWasRemoved:
        delegate.libraryElementWasRemoved(a.library, a.element);
        break;
    case Message::OnSyncError:
        delegate.library(a.library, a.error);
        VoruzaLibraryAnalyticsReporter::trackError(a.error);
        break;
    case Message::LibraryWasAdded:
        delegate.libraryWasAdded(a.library);
        break;
    case Message::LibraryWasUpdated:
        delegate.libraryWasUpdated(a.library);
        break;
    case Message::LibraryWasDeleted:
        delegate.libraryWasDeleted(a.libraryId);
        break;
    case Message::LibraryWasUnshared:
        delegate.libraryWasUnshared(a.libraryId, a.libraryName);
        break;
    case Message::SyncStarted:
        delegate.syncStarted();
        break;
    case Message::SyncFinished:
        delegate.syncFinished();
        break;
    case Message::SyncAvailable:
        delegate.syncAvailable(a.networkStatus);
        break;
    case Message::SyncUnavailable:
        delegate.syncUnavailable(a.networkStatus);
        break;
    case Message::LibraryPreDelete:
    case Message::OnSyncProgress:
        break;
    }
}

} // namespace

// MARK: registration

void VoruzaLibraryManager::registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& delegate,
                                            const VoruzaLibraryDelegateStartupOptions& options)
{
    auto strong = delegate.lock();
    if (!strong)
        return;
    {
        std::lock_guard list(listLock_);
        for (const auto& r : delegates_)
            if (r.identity == strong.get())
                return;
        delegates_.push_back({strong.get(), delegate, options});
    }
    computeStartupSettings();
    std::lock_guard lock(mutex_);
    if (rootLibrariesURL_ && !monitorStarted_)
        initializeMonitor();
}

void VoruzaLibraryManager::deregisterDelegate(const VoruzaLibraryDelegate* delegate)
{
    bool removed = false;
    bool othersRemain;
    {
        std::lock_guard list(listLock_);
        auto it = std::find_if(delegates_.begin(), delegates_.end(),
                               [&](const Registration& r) { return r.identity == delegate; });
        if (it != delegates_.end()) {
            delegates_.erase(it);
            removed = true;
        }
        othersRemain = !delegates_.empty();
    }
    if (removed && othersRemain)
        computeStartupSettings();
    else if (!othersRemain)
        // nothing is left to tell: no delegate remains
        (void)shutdownWithError(nullptr);
}

std::vector<VoruzaLibraryManager::Registration> VoruzaLibraryManager::registrations()
{
    std::lock_guard list(listLock_);
    return delegates_;
}

// MARK: the merge

VoruzaLibraryStartupSettings
VoruzaLibraryManager::mergeStartupOptions(const std::vector<VoruzaLibraryDelegateStartupOptions>& all)
{
    VoruzaLibraryStartupSettings merged;
    double interval = -1;
    for (const auto& options : all) {
        interval = interval > 0 ? std::min(interval, options.autoSyncInterval()) : options.autoSyncInterval();
        merged.autoDownloadPolicy = std::max(merged.autoDownloadPolicy, options.autoDownloadPolicy());
        unionInto(merged.elementTypesFilter, options.elementTypesFilter());
        unionInto(merged.autoDownloadContentTypes, options.autoDownloadContentTypes());
        if (const auto& sizes = options.renditionSizes()) {
            if (!merged.renditionSizes)
                merged.renditionSizes.emplace();
            for (const auto& [type, list] : *sizes)
                unionSizes((*merged.renditionSizes)[type], list);
        }
    }
    merged.autoSyncInterval = interval < 60 ? 60 : interval;
    if (merged.autoDownloadPolicy == 0)
        merged.autoDownloadContentTypes.reset();
    if (merged.renditionSizes) {
        // Sizes under "*" apply to every element type.
        auto all = merged.renditionSizes->find("*");
        if (all != merged.renditionSizes->end())
            for (auto& [type, list] : *merged.renditionSizes)
                if (type != "*")
                    unionSizes(list, all->second);
    }
    return merged;
}

void VoruzaLibraryManager::computeStartupSettings()
{
    std::lock_guard lock(mutex_);
    std::vector<VoruzaLibraryDelegateStartupOptions> all;
    {
        std::lock_guard list(listLock_);
        for (const auto& r : delegates_)
            all.push_back(r.options);
        auto merged = mergeStartupOptions(all);
        autoSyncInterval_ = merged.autoSyncInterval;
        autoDownloadPolicy_ = merged.autoDownloadPolicy;
        elementTypesFilter_ = std::move(merged.elementTypesFilter);
        autoDownloadContentTypes_ = std::move(merged.autoDownloadContentTypes);
        renditionSizes_ = std::move(merged.renditionSizes);
    }
    if (monitor_ && monitorStarted_)
        monitor_->setUpdateFrequency(autoSyncInterval_);
}

VoruzaLibraryStartupSettings VoruzaLibraryManager::startupSettings()
{
    std::lock_guard lock(mutex_);
    std::lock_guard list(listLock_);
    return {autoSyncInterval_, autoDownloadPolicy_, elementTypesFilter_, autoDownloadContentTypes_, renditionSizes_};
}

// MARK: questions

bool VoruzaLibraryManager::shouldSyncOnCommit()
{
    for (const auto& r : registrations())
        if (auto delegate = r.delegate.lock(); delegate && delegate->syncOnCommit())
            return true;
    return false;
}

bool VoruzaLibraryManager::shouldAutoSyncDownloadedAssets()
{
    for (const auto& r : registrations())
        if (auto delegate = r.delegate.lock(); delegate && !delegate->autoSyncDownloadedAssets())
            return false;
    return true;
}

bool VoruzaLibraryManager::shouldDownloadLibrary(const std::string& libraryId)
{
    bool anyFilter = false;
    for (const auto& r : registrations()) {
        auto delegate = r.delegate.lock();
        auto filter = delegate ? delegate->assetDownloadLibraryFilter() : nullptr;
        if (!filter)
            continue;
        anyFilter = true;
        if (std::find(filter->begin(), filter->end(), libraryId) != filter->end())
            return true;
    }
    return !anyFilter;
}

bool VoruzaLibraryManager::isTypeInElementTypesFilter(const std::optional<std::string>& type)
{
    if (!type)
        return false;
    std::lock_guard list(listLock_);
    return !elementTypesFilter_ || elementTypesFilter_->empty() ||
           std::find(elementTypesFilter_->begin(), elementTypesFilter_->end(), *type) != elementTypesFilter_->end();
}

bool VoruzaLibraryManager::isTypeInDelegateElementTypesFilter(const std::optional<std::string>& type,
                                                              const std::shared_ptr<VoruzaLibraryDelegate>& forDelegate)
{
    if (!type || !forDelegate)
        return false;
    for (const auto& r : registrations()) {
        if (r.identity != forDelegate.get())
            continue;
        const auto& types = r.options.elementTypesFilter();
        return !types || types->empty() || std::find(types->begin(), types->end(), *type) != types->end();
    }
    return false;
}

// MARK: delivery

bool VoruzaLibraryManager::shouldRespondToMessage(VoruzaLibraryDelegateMessage message, const DelegatePtr& delegate,
                                                  const LibraryPtr& library, const std::optional<std::string>& element,
                                                  const std::optional<std::string>& elementType)
{
    if (!delegate || !implements(message, *delegate))
        return false;
    if (isElementMessage(message) && library && element) {
        for (const auto& r : registrations()) {
            if (r.identity != delegate.get())
                continue;
            // An empty list admits no element at all.
            const auto& types = r.options.elementTypesFilter();
            if (types && (!elementType || std::find(types->begin(), types->end(), *elementType) == types->end()))
                return false;
        }
    }
    return true;
}

void VoruzaLibraryManager::sendDelegateMessage(VoruzaLibraryDelegateMessage message, const LibraryPtr& library,
                                               const std::optional<std::string>& libraryId,
                                               const std::optional<std::string>& element,
                                               const std::optional<std::string>& elementType,
                                               std::int64_t networkStatus,
                                               const std::optional<std::string>& libraryName, const ns::ErrorPtr& error)
{
    if (!isStarted())
        return;
    // The consultation before a local deletion asks the delegates in turn; it belongs to the sync engine.
    if (message == Message::LibraryPreDelete)
        return;
    auto arguments = std::make_shared<Arguments>(Arguments{library, libraryId.value_or(""), element.value_or(""),
                                                           libraryName.value_or(""), networkStatus, error});
    for (const auto& r : registrations()) {
        auto delegate = r.delegate.lock();
        if (!shouldRespondToMessage(message, delegate, library, element, elementType))
            continue;
        // Held weakly until it runs: a delegate gone by then hears nothing.
        std::weak_ptr<VoruzaLibraryDelegate> weak = r.delegate;
        auto call = [weak, message, arguments] {
            if (auto target = weak.lock())
                deliver(message, *target, *arguments);
        };
        if (auto queue = delegate->libraryQueue())
            queue->addOperationWithBlock(std::move(call));
        else
            ns::dispatch::async(ns::dispatch::globalQueue(), std::move(call));
    }
}

void VoruzaLibraryManager::sendDelegateMessage(VoruzaLibraryDelegateMessage message)
{
    sendDelegateMessage(message, nullptr, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, nullptr);
}

void VoruzaLibraryManager::sendDelegateMessageWithNetworkStatus(VoruzaLibraryDelegateMessage message,
                                                                std::int64_t status)
{
    sendDelegateMessage(message, nullptr, std::nullopt, std::nullopt, std::nullopt, status, std::nullopt, nullptr);
}

void VoruzaLibraryManager::sendDelegateMessageWithLibraryId(VoruzaLibraryDelegateMessage message,
                                                            const std::string& libraryId)
{
    sendDelegateMessage(message, nullptr, libraryId, std::nullopt, std::nullopt, 0, std::nullopt, nullptr);
}

void VoruzaLibraryManager::sendDelegateMessageWithLibraryIdAndName(VoruzaLibraryDelegateMessage message,
                                                                   const std::string& libraryId,
                                                                   const std::string& libraryName)
{
    sendDelegateMessage(message, nullptr, libraryId, std::nullopt, std::nullopt, 0, libraryName, nullptr);
}

void VoruzaLibraryManager::sendDelegateMessageWithLibrary(VoruzaLibraryDelegateMessage message,
                                                          const LibraryPtr& library)
{
    sendDelegateMessage(message, library, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, nullptr);
}

void VoruzaLibraryManager::sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage message,
                                                                  const LibraryPtr& library, const ns::ErrorPtr& error)
{
    sendDelegateMessage(message, library, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, error);
}

void VoruzaLibraryManager::sendDelegateMessageWithElement(VoruzaLibraryDelegateMessage message,
                                                          const LibraryPtr& library, const std::string& elementId,
                                                          const std::string& elementType)
{
    sendDelegateMessage(message, library, std::nullopt, elementId, elementType, 0, std::nullopt, nullptr);
}
