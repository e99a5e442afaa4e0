#pragma once

#include "model/storage/dcx/sync/VoruzaDCXSyncGroupMonitorBase.h"
#include "platform/foundation/objects/Error.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
namespace dispatch {
class TimerSource;
}
} // namespace ns
class VoruzaDCXSyncSessionProtocol;
class VoruzaDCXSyncGroupMonitor;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageResource;
class VoruzaStorageResourceCollection;

// What a sync-group watcher reports; every message is optional.
class VoruzaDCXSyncGroupMonitorDelegate {
public:
    using MonitorPtr = std::shared_ptr<VoruzaDCXSyncGroupMonitor>;
    using ResourcePtr = std::shared_ptr<VoruzaStorageResource>;
    virtual ~VoruzaDCXSyncGroupMonitorDelegate() = default;
    virtual void monitorHasStartedUpdate(const MonitorPtr&) {}
    virtual void monitorHasFinishedUpdate(const MonitorPtr&) {}
    virtual void monitorAssetWasUpdated(const MonitorPtr&, const ResourcePtr&) {}
    virtual void monitorAssetWasDeleted(const MonitorPtr&, const ResourcePtr&) {}
    virtual void monitorAssetWasAdded(const MonitorPtr&, const ResourcePtr&) {}
};

// Watches one sync group ("assets/<group>/") by polling its listing and tells the delegate which composites
// other clients added, changed or deleted. Clients report their own changes through updateLocalAsset, so that
// they are not reported back. For a composite the known etag is its manifest's, not its directory's.
//
// One lock guards every field; it is let go while requests are in flight and while a poll compares, and the
// update id decides whether a late answer still counts. Reports go out on the delegate's queue, or on the
// default global queue, never on the thread that found them.
class VoruzaDCXSyncGroupMonitor : public VoruzaDCXSyncGroupMonitorBase,
                                  public std::enable_shared_from_this<VoruzaDCXSyncGroupMonitor> {
public:
    using SessionPtr = std::shared_ptr<VoruzaDCXSyncSessionProtocol>;
    using DelegatePtr = std::shared_ptr<VoruzaDCXSyncGroupMonitorDelegate>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using CollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
    using ResourcePtr = std::shared_ptr<VoruzaStorageResource>;

    static constexpr double kMinimumUpdateFrequency = 60.0;

    static std::shared_ptr<VoruzaDCXSyncGroupMonitor>
    assetMonitorForSyncGroup(const std::string& syncGroup, const SessionPtr& usingSession,
                             const std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate>& withDelegate,
                             const QueuePtr& onQueue);
    VoruzaDCXSyncGroupMonitor(std::string syncGroup, SessionPtr session,
                              std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate> delegate, QueuePtr delegateQueue);
    ~VoruzaDCXSyncGroupMonitor() override;

    // Starts polling from what the client already has; the first poll runs at once. Raises when started.
    void startWithLocalAssets(const std::vector<std::shared_ptr<VoruzaStorageResourceItem>>& localAssets);
    // Starts from a collection kept from getMonitoredCollection. Raises when started, or for another group.
    void startWithMonitoredCollection(const CollectionPtr& collection);
    // A copy of the known state, or none before the first start.
    CollectionPtr getMonitoredCollection() const;
    // Stops polling and abandons a running update; the knowledge stays.
    void stop();
    // Polls again after a stop. Raises unless started and stopped.
    void resume();
    // One poll now, on the global queue.
    void update();
    // One poll on this thread, then waits for the update running at that moment to end.
    void waitForUpdate();

    // The client's own change: a push, an accepted pull, a deletion.
    void updateLocalAsset(const std::shared_ptr<VoruzaStorageResourceItem>& resource, bool wasDeleted) override;
    // The directory resource of a bound composite with its current manifest etag; none for an unbound one.
    std::shared_ptr<VoruzaStorageResourceItem> resourceForComposite(const VoruzaDCXComposite& composite) override;

    double updateFrequency() const;
    // Never below a minute; takes effect at the next start or resume.
    void setUpdateFrequency(double seconds);
    std::int64_t updatePriority() const;
    void setUpdatePriority(std::int64_t priority);
    const std::string& syncGroup() const { return syncGroup_; }

    // The steps of one update, named for the lock protocol.
    void doUpdate();

private:
    enum class Message { Started, Finished, Updated, Deleted, Added };
    // One listing compared with the children known before it: the manifest headers it waits for, what it tells the
    // delegate and the children it keeps.
    struct Comparison;

    void requestSyncGroupAssetsWithUpdateId(const std::string& updateId, std::unique_lock<std::mutex> lock);
    void pageCompleted(const std::string& updateId, const CollectionPtr& collection, const ns::ErrorPtr& error);
    bool updateSyncGroupCollection(const CollectionPtr& collection, const std::string& updateId,
                                   std::unique_lock<std::mutex>& lock);
    void finishUpdateAndUnlock(std::unique_lock<std::mutex>& lock);
    // Ends a running update early; the request to cancel is handed back, to be cancelled outside the lock.
    std::shared_ptr<VoruzaNetworkHTTPRequest> abandonUpdateLocked();
    void startTimerLocked();
    void sendDelegateMessage(Message message, const ResourcePtr& withResource);

    const SessionPtr session_;
    const std::string syncGroup_;
    const std::weak_ptr<VoruzaDCXSyncGroupMonitorDelegate> delegate_;
    const QueuePtr delegateQueue_;
    double updateFrequency_ = kMinimumUpdateFrequency;
    std::int64_t updatePriority_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable updateFinishedCondition_;
    bool isPolling_ = false;
    CollectionPtr lastCollection_;
    std::shared_ptr<ns::dispatch::TimerSource> pollTimer_;
    std::optional<std::string> currentUpdateId_;
    std::shared_ptr<VoruzaNetworkHTTPRequest> pendingUpdateRequest_;
    CollectionPtr inProgressCollection_;
};
