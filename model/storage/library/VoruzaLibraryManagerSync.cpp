#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/ui/kernel/Application.h"

namespace {

std::int64_t currentNetworkStatus()
{
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    return reachability ? reachability->networkStatus() : VoruzaNetworkStatusNone;
}

} // namespace

// MARK: switches

void VoruzaLibraryManager::setSyncEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    syncEnabled_ = enabled;
    if (enabled) {
        bool haveDelegates;
        {
            std::lock_guard list(listLock_);
            haveDelegates = !delegates_.empty();
        }
        if (haveDelegates)
            startMonitor();
    } else {
        cancelActivePulls();
        cancelActivePushes();
        cancelActiveDownloads();
        stopMonitor();
    }
}

bool VoruzaLibraryManager::isSyncEnabled()
{
    std::lock_guard lock(mutex_);
    return syncEnabled_;
}

std::uint64_t VoruzaLibraryManager::syncAllowedByNetworkStatusMask()
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatusMask_;
}

void VoruzaLibraryManager::setSyncAllowedByNetworkStatusMask(std::uint64_t mask)
{
    std::lock_guard lock(mutex_);
    syncAllowedByNetworkStatusMask_ = mask;
    onNetworkStatus(currentNetworkStatus());
}

bool VoruzaLibraryManager::isSyncAllowedByNetworkStatus()
{
    std::lock_guard lock(mutex_);
    return syncAllowedByNetworkStatus_;
}

bool VoruzaLibraryManager::isSyncSuspendedDueToAuthenticationError()
{
    std::lock_guard lock(mutex_);
    return syncSuspendedDueToAuthenticationError_;
}

void VoruzaLibraryManager::unsuspendSyncDueToNewAuthenticationStatus()
{
    std::lock_guard lock(mutex_);
    syncSuspendedDueToAuthenticationError_ = false;
}

void VoruzaLibraryManager::setSyncSuspendedDueToAuthenticationError()
{
    std::lock_guard lock(mutex_);
    syncSuspendedDueToAuthenticationError_ = true;
}

bool VoruzaLibraryManager::canSyncLocked()
{
    return syncEnabled_ && storageSession_ &&
           storageSession_->serviceForSchemaId(VoruzaStorageSessionLibraryServiceTag) &&
           !syncSuspendedDueToAuthenticationError_ && syncAllowedByNetworkStatus_;
}

bool VoruzaLibraryManager::canSync()
{
    std::lock_guard lock(mutex_);
    return canSyncLocked();
}

bool VoruzaLibraryManager::canSyncWithError(ns::ErrorPtr* error)
{
    if (!isStarted())
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorNotStarted);
    if (!isSyncEnabled())
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorSyncDisabled);
    auto session = getStorageSession();
    if (isSyncSuspendedDueToAuthenticationError() || !session ||
        !session->serviceForSchemaId(VoruzaStorageSessionLibraryServiceTag))
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorSyncSuspended);
    if (!isSyncAllowedByNetworkStatus())
        return VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorNetworkStatus);
    return true;
}

bool VoruzaLibraryManager::sync()
{
    ns::ErrorPtr error;
    if (!canSyncWithError(&error)) {
        sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage::OnSyncError, nullptr, error);
        return false;
    }
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor;
    {
        std::lock_guard lock(mutex_);
        if (!syncInProgress_)
            monitor = monitor_;
    }
    // The poll's answer reaches the sync engine through the monitor's reports.
    if (monitor)
        monitor->update();
    return true;
}

void VoruzaLibraryManager::checkSyncComplete(bool lookForMoreWork)
{
    {
        std::lock_guard lock(mutex_);
        if (!activePullRequests_.empty() || !activePushRequests_.empty())
            return;
        if (syncInProgress_) {
            syncInProgress_ = false;
            if (!lookForMoreWork || !canSyncLocked()) {
                lastSyncTime_ = VoruzaLibraryUtils::getCurrentTimeInMilliseconds() / 1000.0;
                sendDelegateMessage(VoruzaLibraryDelegateMessage::SyncFinished);
                endSyncTaskLocked();
            }
        }
    }
    if (lookForMoreWork && !isSyncSuspendedDueToAuthenticationError())
        doPushAndPull(true, false);
}

VoruzaLibrarySyncStatus VoruzaLibraryManager::getSyncStatus()
{
    std::lock_guard lock(mutex_);
    return {lastSyncTime_, syncInProgress_.load()};
}

double VoruzaLibraryManager::autoSyncInterval()
{
    std::lock_guard lock(mutex_);
    return autoSyncInterval_;
}

void VoruzaLibraryManager::setAutoSyncInterval(double seconds)
{
    std::lock_guard lock(mutex_);
    autoSyncInterval_ = seconds;
}

// MARK: the background task

void VoruzaLibraryManager::beginSyncTask()
{
    std::lock_guard lock(mutex_);
    if (syncTaskHeld_)
        return;
    syncTaskHeld_ = true;
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    // The application is the main thread's; the main queue keeps each begin before its end.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto manager = weak.lock();
        auto application = ui::Application::sharedApplicationIfMade();
        if (!manager || !application || manager->syncTaskId_ != ui::BackgroundTaskInvalid)
            return;
        manager->syncTaskId_ = application->beginBackgroundTaskWithExpirationHandler([weak] {
            auto expiring = weak.lock();
            if (!expiring)
                return;
            std::lock_guard lock(expiring->mutex_);
            expiring->cancelActivePulls();
            expiring->cancelActivePushes();
            expiring->cancelActiveDownloads();
            expiring->endSyncTaskLocked();
        });
    });
}

void VoruzaLibraryManager::endSyncTaskLocked()
{
    if (!syncTaskHeld_)
        return;
    syncTaskHeld_ = false;
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto manager = weak.lock();
        auto application = ui::Application::sharedApplicationIfMade();
        if (!manager || manager->syncTaskId_ == ui::BackgroundTaskInvalid)
            return;
        if (application)
            application->endBackgroundTask(manager->syncTaskId_);
        manager->syncTaskId_ = ui::BackgroundTaskInvalid;
    });
}

// MARK: the monitor

std::shared_ptr<VoruzaDCXSyncGroupMonitor> VoruzaLibraryManager::monitor()
{
    std::lock_guard lock(mutex_);
    return monitor_;
}

std::shared_ptr<ns::OperationQueue> VoruzaLibraryManager::monitorQueue()
{
    std::lock_guard lock(mutex_);
    return monitorQueue_;
}

bool VoruzaLibraryManager::isMonitorStarted()
{
    std::lock_guard lock(mutex_);
    return monitorStarted_;
}

void VoruzaLibraryManager::initializeMonitor()
{
    std::lock_guard lock(mutex_);
    // Without a session there is nothing to watch; a later start on one sets the monitor up.
    if (!storageSession_)
        return;
    if (monitor_)
        monitor_->stop();
    monitorStarted_ = false;
    monitorQueue_ = ns::OperationQueue::create();
    monitorQueue_->setMaxConcurrentOperationCount(1);
    std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate> self;
    if (auto strong = weak_from_this().lock())
        self = std::static_pointer_cast<VoruzaDCXSyncGroupMonitorDelegate>(strong);
    monitor_ = VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup(VoruzaLibraryDCXGroupName, storageSession_, self,
                                                                   monitorQueue_);
    if (!monitor_)
        return;
    monitor_->setUpdateFrequency(autoSyncInterval_);
    onNetworkStatus(currentNetworkStatus());
    startMonitor();
    // One observer per name and manager: a repeated set-up replaces the earlier ones.
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaLibraryManager> weak = weak_from_this();
    center.removeObserver(this, VoruzaNetworkReachabilityOnlineNotification);
    center.removeObserver(this, VoruzaNetworkReachabilityOfflineNotification);
    center.addObserver(this, VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification& n) {
        auto manager = weak.lock();
        if (!manager)
            return;
        std::int64_t status = VoruzaNetworkStatusNone;
        if (n.userInfo && n.userInfo->containsKey(VoruzaNetworkReachabilityStatusKey))
            status = n.userInfo->objectForKey(VoruzaNetworkReachabilityStatusKey).integerValue();
        manager->onNetworkStatus(status);
    });
    center.addObserver(this, VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
        if (auto manager = weak.lock())
            manager->onNetworkStatus(VoruzaNetworkStatusNone);
    });
}

void VoruzaLibraryManager::startMonitor()
{
    std::lock_guard lock(mutex_);
    if (!monitor_ || monitorStarted_ || !canSyncLocked())
        return;
    std::vector<std::shared_ptr<VoruzaStorageResourceItem>> assets;
    {
        std::lock_guard list(listLock_);
        if (libraries_)
            for (const auto& library : *libraries_)
                if (auto composite = library->dcxComposite())
                    if (auto resource = monitor_->resourceForComposite(*composite))
                        assets.push_back(resource);
    }
    if (monitor_->getMonitoredCollection())
        monitor_->resume();
    else
        monitor_->startWithLocalAssets(assets);
    monitorStarted_ = true;
}

void VoruzaLibraryManager::stopMonitor()
{
    std::lock_guard lock(mutex_);
    if (monitor_ && monitorStarted_) {
        monitor_->stop();
        monitorStarted_ = false;
    }
}

void VoruzaLibraryManager::onNetworkStatus(std::int64_t status)
{
    std::lock_guard lock(mutex_);
    const bool allowed = (static_cast<std::uint64_t>(status) & syncAllowedByNetworkStatusMask_) != 0;
    if (allowed && !syncAllowedByNetworkStatus_) {
        syncAllowedByNetworkStatus_ = true;
        reconnectLibraryService();
        startMonitor();
        sendDelegateMessageWithNetworkStatus(VoruzaLibraryDelegateMessage::SyncAvailable, status);
        const double now = VoruzaLibraryUtils::getCurrentTimeInMilliseconds() / 1000.0;
        const double period = monitor_ ? monitor_->updateFrequency() : autoSyncInterval_;
        if (!wasSyncInProgress_ && lastSyncTime_ && now - *lastSyncTime_ <= period) {
            wasSyncInProgress_ = false;
            return;
        }
        sync();
        wasSyncInProgress_ = false;
    } else if (!allowed && syncAllowedByNetworkStatus_) {
        syncAllowedByNetworkStatus_ = false;
        wasSyncInProgress_ = syncInProgress_;
        cancelActivePulls();
        cancelActivePushes();
        cancelActiveDownloads();
        // Offline, the monitor keeps its schedule; on a link outside the mask it stops.
        if (status != VoruzaNetworkStatusNone)
            stopMonitor();
        sendDelegateMessageWithNetworkStatus(VoruzaLibraryDelegateMessage::SyncUnavailable, status);
    }
}

// MARK: transfers in flight

std::map<std::string, VoruzaLibraryManager::RequestPtr>& VoruzaLibraryManager::activeRequests(ActiveRequests kind)
{
    switch (kind) {
    case ActiveRequests::Pull:
        return activePullRequests_;
    case ActiveRequests::Push:
        return activePushRequests_;
    case ActiveRequests::Download:
        break;
    }
    return activeDownloadRequests_;
}

void VoruzaLibraryManager::addActiveRequest(ActiveRequests kind, const std::string& key, const RequestPtr& request)
{
    std::lock_guard lock(mutex_);
    activeRequests(kind)[key] = request;
}

void VoruzaLibraryManager::removeActiveRequest(ActiveRequests kind, const std::string& key)
{
    std::lock_guard lock(mutex_);
    activeRequests(kind).erase(key);
}

bool VoruzaLibraryManager::hasActivePulls()
{
    std::lock_guard lock(mutex_);
    return !activePullRequests_.empty();
}

bool VoruzaLibraryManager::hasActivePushes()
{
    std::lock_guard lock(mutex_);
    return !activePushRequests_.empty();
}

void VoruzaLibraryManager::cancelActive(ActiveRequests kind)
{
    std::lock_guard lock(mutex_);
    auto requests = std::move(activeRequests(kind));
    activeRequests(kind).clear();
    for (const auto& [key, request] : requests)
        if (request && request->progress())
            request->progress()->cancel();
}

void VoruzaLibraryManager::cancelActivePushes()
{
    cancelActive(ActiveRequests::Push);
}

void VoruzaLibraryManager::cancelActivePulls()
{
    cancelActive(ActiveRequests::Pull);
}

void VoruzaLibraryManager::cancelActiveDownloads()
{
    cancelActive(ActiveRequests::Download);
}
