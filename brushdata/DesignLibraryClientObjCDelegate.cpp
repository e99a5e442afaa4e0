#include "brushdata/DesignLibraryClientObjCDelegate.h"

#include "brushdata/Brush.h"
#include "brushdata/DesignLibraryClient.h"
#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr double kReconcileInterval = 2;

// Shared by every client: when the running pass last reconciled. Read and written inside a worker lock.
std::atomic<double> updateTimeInterval{0};

double now()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

} // namespace

const std::array<DesignLibraryClientObjCDelegate::Support, 4> DesignLibraryClientObjCDelegate::support = {{
    {"application/vnd.voruza.brush+zip", 7},
    {"application/vnd.voruza.ribbon.brush+zip", 1},
    {"application/vnd.voruza.scatter.brush+zip", 2},
    {"application/vnd.voruza.vector.brush+zip", 4},
}};

std::shared_ptr<DesignLibraryClientObjCDelegate> DesignLibraryClientObjCDelegate::create(std::uint32_t supportedBrushes)
{
    return std::make_shared<DesignLibraryClientObjCDelegate>(supportedBrushes);
}

brushdata::DesignLibraryClient* DesignLibraryClientObjCDelegate::client() const
{
    Guard lock(lock_);
    return client_;
}

void DesignLibraryClientObjCDelegate::setClient(brushdata::DesignLibraryClient* client)
{
    Guard lock(lock_);
    client_ = client;
}

std::shared_ptr<VoruzaLibraryComposite> DesignLibraryClientObjCDelegate::current() const
{
    Guard lock(lock_);
    return current_;
}

void DesignLibraryClientObjCDelegate::setCurrent(std::shared_ptr<VoruzaLibraryComposite> library)
{
    Guard lock(lock_);
    current_ = std::move(library);
}

bool DesignLibraryClientObjCDelegate::supportsClass(const std::string& brushClass) const
{
    std::uint32_t needed = 0;
    if (brushClass == "ribbonBrush")
        needed = brushdata::DesignLibraryClient::kRibbonBrushes;
    else if (brushClass == "sampledBrush")
        needed = brushdata::DesignLibraryClient::kScatterBrushes;
    else if (brushClass == "vectorBrush")
        needed = brushdata::DesignLibraryClient::kVectorBrushes;
    return (needed & supportedBrushes_) != 0;
}

void DesignLibraryClientObjCDelegate::resolveAllAssetsFromDesignLibrary(
    const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    Guard lock(lock_);
    if (!client_ || !library)
        return;
    client_->resolverCache_->ClearAllLinks();
    const std::vector<std::shared_ptr<VoruzaLibraryElement>> elements = library->allElements();
    if (elements.empty()) {
        reconcileLibraryWithCache();
        finishResolveAllAssetsFromDesignLibrary();
        return;
    }
    updateTimeInterval = now();

    std::vector<SyncListEntry> list;
    for (const Support& row : support) {
        if ((row.mask & supportedBrushes_) == 0)
            continue;
        for (const auto& element : elements) {
            if (!element || element->type() != VoruzaDesignLibraryBrushElementType)
                continue;
            if (auto rep = library->firstRepresentationOfType(row.contentType, element))
                list.push_back({element, std::move(rep), element->created()});
        }
    }
    if (list.empty()) {
        reconcileLibraryWithCache();
        finishResolveAllAssetsFromDesignLibrary();
        return;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const SyncListEntry& a, const SyncListEntry& b) { return a.created > b.created; });

    syncTotalItemCount_ = static_cast<std::uint32_t>(list.size());
    syncProgress_ = 0;
    if (client_->delegate_)
        client_->delegate_->DesignLibraryClientRefreshAsync();

    // The callbacks keep the worker alive; once the client has gone they find it stopped and do nothing.
    std::shared_ptr<DesignLibraryClientObjCDelegate> self = shared_from_this();
    for (const SyncListEntry& entry : list) {
        if (!client_)
            break;
        const bool willAnswer = library->filePathForRepresentation(
            entry.rep, ns::OperationQueue::mainQueue(),
            [self, library, element = entry.element](const std::string& path) {
                self->importArchive(library, element, path);
            },
            [self, library](const ns::ErrorPtr&) { self->downloadFailed(library); });
        if (!willAnswer)
            countFinished();
    }
}

void DesignLibraryClientObjCDelegate::countFinished()
{
    Guard lock(lock_);
    if (++syncProgress_ == syncTotalItemCount_) {
        reconcileLibraryWithCache();
        finishResolveAllAssetsFromDesignLibrary();
    }
}

void DesignLibraryClientObjCDelegate::importArchive(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                                    const std::shared_ptr<VoruzaLibraryElement>& element,
                                                    const std::string& path)
{
    Guard lock(lock_);
    // A late answer for a library the user has left is not this pass's business.
    if (!client_ || library != current_)
        return;
    ++syncProgress_;
    brushdata::LocalClient* store = client_->localStore_;
    brushdata::ResolverCache* cache = client_->resolverCache_;

    bool alreadyPresent = false;
    const std::string guid = store->LoadMetaDataFromArchive(path, alreadyPresent, false);
    std::shared_ptr<brushdata::Brush> brush = guid.empty() ? nullptr : cache->GetBrushByGUID(guid);
    if (brush) {
        bool changed = false;
        const std::string elementName = element->name();
        if (brush->name() != elementName) {
            brush->setName(elementName);
            changed = true;
        }
        if (supportsClass(brush->Class())) {
            changed = brush->addGroupMember(brushdata::kLocalStoreGroup) || changed;
            changed = brush->addGroupMember(brushdata::kDesignLibraryGroup) || changed;
            brush->setLinkGUIDs(library->libraryId(), element->elementId());
            if (changed) {
                store->SaveBrushDefinition(guid);
                const double time = now();
                if (time - updateTimeInterval >= kReconcileInterval) {
                    updateTimeInterval = time;
                    reconcileLibraryWithCache();
                }
            }
        } else {
            store->RemoveBrushByGUID(guid);
            cache->EraseByGUID(guid);
        }
    }
    if (syncProgress_ == syncTotalItemCount_) {
        reconcileLibraryWithCache();
        finishResolveAllAssetsFromDesignLibrary();
    }
}

void DesignLibraryClientObjCDelegate::downloadFailed(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    Guard lock(lock_);
    if (client_ && library == current_)
        countFinished();
}

void DesignLibraryClientObjCDelegate::reconcileLibraryWithCache()
{
    Guard lock(lock_);
    if (!client_)
        return;
    brushdata::LocalClient* store = client_->localStore_;
    brushdata::ResolverCache* cache = client_->resolverCache_;
    for (const std::shared_ptr<brushdata::Brush>& brush : cache->GetBrushes()) {
        if (!brush->isGroupMember(brushdata::kLocalStoreGroup) ||
            !brush->isGroupMember(brushdata::kDesignLibraryGroup) || !brush->linkAssetGUID().empty())
            continue;
        const std::string guid = brush->GUID();
        const bool leftStore = brush->removeGroupMember(brushdata::kLocalStoreGroup);
        const bool leftLibrary = brush->removeGroupMember(brushdata::kDesignLibraryGroup);
        if (leftStore || leftLibrary)
            store->SaveBrushDefinition(guid);
        // A brush a document uses keeps its document group and stays.
        if (brush->groupMembers().empty()) {
            cache->EraseByGUID(guid);
            store->RemoveBrushByGUID(guid);
        }
    }
    if (client_->delegate_)
        client_->delegate_->DesignLibraryClientUpdate();
}

void DesignLibraryClientObjCDelegate::finishResolveAllAssetsFromDesignLibrary()
{
    Guard lock(lock_);
    if (!client_)
        return;
    syncTotalItemCount_ = 0;
    if (client_->delegate_) {
        client_->delegate_->DesignLibraryClientRefreshAsync();
        client_->delegate_->DesignLibraryClientAllSupportedAssetsLoaded();
    }
    endBackgroundTask();
}

void DesignLibraryClientObjCDelegate::enterBackground(const ns::Notification&)
{
    if (syncTotalItemCount_ == 0)
        return;
    std::shared_ptr<ui::Application> application = ui::Application::sharedApplication();
    auto task = std::make_shared<std::atomic<ui::BackgroundTaskIdentifier>>(ui::BackgroundTaskInvalid);
    std::weak_ptr<DesignLibraryClientObjCDelegate> weak = weak_from_this();
    *task = application->beginBackgroundTaskWithExpirationHandler([weak, task] {
        ui::BackgroundTaskIdentifier expired = *task;
        std::shared_ptr<DesignLibraryClientObjCDelegate> self = weak.lock();
        // Ended once: by whoever clears the worker's identifier first.
        if (!self || self->backgroundTaskID_.compare_exchange_strong(expired, ui::BackgroundTaskInvalid))
            ui::Application::sharedApplication()->endBackgroundTask(*task);
    });
    backgroundTaskID_ = task->load();
}

void DesignLibraryClientObjCDelegate::enterForeground(const ns::Notification&)
{
    endBackgroundTask();
}

void DesignLibraryClientObjCDelegate::endBackgroundTask()
{
    const ui::BackgroundTaskIdentifier task = backgroundTaskID_.exchange(ui::BackgroundTaskInvalid);
    if (task != ui::BackgroundTaskInvalid)
        ui::Application::sharedApplication()->endBackgroundTask(task);
}

void DesignLibraryClientObjCDelegate::registerForApplicationNotices()
{
    ns::NotificationCenter& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<DesignLibraryClientObjCDelegate> weak = weak_from_this();
    center.addObserver(this, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                       [weak](const ns::Notification& notification) {
                           if (auto self = weak.lock())
                               self->enterBackground(notification);
                       });
    center.addObserver(this, ui::ApplicationWillEnterForegroundNotification, nullptr,
                       [weak](const ns::Notification& notification) {
                           if (auto self = weak.lock())
                               self->enterForeground(notification);
                       });
}

void DesignLibraryClientObjCDelegate::removeApplicationNotices()
{
    ns::NotificationCenter& center = ns::NotificationCenter::defaultCenter();
    center.removeObserver(this, ui::ApplicationDidEnterBackgroundNotification);
    center.removeObserver(this, ui::ApplicationWillEnterForegroundNotification);
}
