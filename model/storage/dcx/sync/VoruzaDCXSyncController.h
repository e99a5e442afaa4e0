#pragma once

#include "model/storage/dcx/transfer/VoruzaDCXDeferredCancelLock.h"
#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXSyncController;
class VoruzaDCXSyncSessionProtocol;
class VoruzaNetworkCompositeRequest;
class VoruzaStorageResourceItem;

// The client of a sync controller: it supplies the composites and hears every transfer. Optional messages
// are sent only when implemented.
class VoruzaDCXSyncControllerDelegate {
public:
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
    virtual ~VoruzaDCXSyncControllerDelegate() = default;

    // Asked on the scanning thread; false leaves the composite out.
    virtual bool implementsWillTrackLocalComposite() const { return false; }
    virtual bool controllerWillTrackLocalComposite(VoruzaDCXSyncController&, const CompositePtr&) { return true; }
    // The local composite of an id, or none.
    virtual CompositePtr compositeForCompositeID(const std::string& compositeId) = 0;
    // A new local composite for a pull of a composite the client does not have.
    virtual CompositePtr newCompositeWithID(const std::string& compositeId,
                                            const std::optional<std::string>& andHref) = 0;

    virtual bool implementsHasStartedSync() const { return false; }
    virtual void controllerHasStartedSync(VoruzaDCXSyncController&) {}
    virtual bool implementsHasFinishedSync() const { return false; }
    virtual void controllerHasFinishedSync(VoruzaDCXSyncController&) {}
    virtual void controllerHasStartedPush(VoruzaDCXSyncController&, const CompositePtr& composite,
                                          const RequestPtr& request) = 0;
    virtual void controllerHasFinishedPush(VoruzaDCXSyncController&, const CompositePtr& composite, bool success,
                                           const ns::ErrorPtr& error) = 0;
    // Pull properties are always none.
    virtual void controllerHasStartedPull(VoruzaDCXSyncController&, const CompositePtr& composite,
                                          const ns::DictionaryPtr& pullProperties, const RequestPtr& request) = 0;
    virtual void controllerHasFinishedPull(VoruzaDCXSyncController&, const CompositePtr& composite,
                                           const BranchPtr& branch, const ns::DictionaryPtr& pullProperties,
                                           const ns::ErrorPtr& error) = 0;
    virtual bool implementsSkippedUnresolvedComposite() const { return false; }
    virtual void controllerSkippedUnresolvedComposite(VoruzaDCXSyncController&, const CompositePtr&) {}
    // Deleted on the server: the local copy may go.
    virtual void compositeWasDeletedWithID(const std::string& compositeId) = 0;
    virtual bool implementsHasEnabledSync() const { return false; }
    virtual void controllerHasEnabledSync(VoruzaDCXSyncController&, std::int64_t /*dueToNetworkStatus*/) {}
    virtual bool implementsHasDisabledSync() const { return false; }
    virtual void controllerHasDisabledSync(VoruzaDCXSyncController&, std::int64_t /*dueToNetworkStatus*/) {}
};

// Keeps every composite of one sync group in step with storage: a scan of the local folder and the
// sync-group watcher fill ordered queues of ids to push, pull and delete, and sync passes on a background
// queue empty them through the transfer engine, reporting everything to the delegate.
//
// One recursive lock guards every list, map, flag and the mode. Delegate messages go to the delegate queue
// (the default global queue without one); only the scan's question and the composite lookups are asked
// directly, never under the lock.
class VoruzaDCXSyncController : public VoruzaDCXSyncGroupMonitorDelegate,
                                public std::enable_shared_from_this<VoruzaDCXSyncController> {
public:
    using SessionPtr = std::shared_ptr<VoruzaDCXSyncSessionProtocol>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;

    static constexpr const char* kNotImplementedExceptionName = "This method or property has not yet been implemented.";

    static std::shared_ptr<VoruzaDCXSyncController>
    controllerForSyncGroup(const std::string& syncGroup, const SessionPtr& withSession,
                           const std::weak_ptr<VoruzaDCXSyncControllerDelegate>& withDelegate, const QueuePtr& onQueue);
    ~VoruzaDCXSyncController() override;

    // Tracks the composite folders directly under the path; false with the listing's or the first unreadable
    // composite's error (those found before it stay recorded). The storage scheme is each folder's own.
    [[nodiscard]] bool scanLocalCompositesInPath(const std::string& path, long usingStorageScheme,
                                                 ns::ErrorPtr* withError);
    // 0 active, 1 watching, 2 stopped.
    void setMode(std::int64_t mode);
    std::int64_t mode() const;

    void lockComposite(const VoruzaDCXComposite& composite);
    void unlockComposite(const VoruzaDCXComposite& composite);
    bool isCompositeLocked(const VoruzaDCXComposite& composite) const;
    bool isCompositeUnresolved(const std::string& compositeId) const;
    // After the client committed, resolved or accepted a branch of the composite.
    void recordCompositeUpdate(VoruzaDCXComposite& composite);
    void addCompositeToPushQueue(const VoruzaDCXComposite& composite, long withPriority);
    void removeCompositeFromPushQueue(const VoruzaDCXComposite& composite);
    // Raises for a minimal pull, which the sync controller refuses.
    void addCompositeToPullQueue(const VoruzaDCXComposite& composite, long withPriority, bool conflicted,
                                 bool minimalPull);
    void removeCompositeFromPullQueue(const VoruzaDCXComposite& composite);
    void addCompositeResourceToPull(const VoruzaStorageResource& resource);
    void addPendingDeleteForCompositeID(const std::string& compositeId);
    std::optional<std::string> hrefForCompositeToPull(const std::string& compositeId) const;
    ns::DictionaryPtr propertiesForCompositeToPull(const std::string& compositeId) const;
    // Asks the delegate, on its queue when there is one, and waits: never call it on the delegate queue.
    CompositePtr compositeForCompositeID(const std::string& compositeId, bool createIfNeeded);

    std::vector<std::string> compositeIDsToPull() const;
    std::vector<std::string> compositesIDsToPull() const { return compositeIDsToPull(); }
    std::vector<std::string> compositeIDsToPush() const;
    std::vector<std::string> compositeIDsToDelete() const;
    std::vector<std::string> unresolvedPulledCompositeIDs() const;
    std::vector<std::string> unresolvedPushedCompositeIDs() const;
    bool hasActivePulls() const;
    bool hasActivePushes() const;
    bool isInSync() const;

    std::uint64_t syncAllowedByNetworkStatusMask() const;
    void setSyncAllowedByNetworkStatusMask(std::uint64_t mask);
    bool syncAllowedByNetworkStatus() const;
    bool permitBackgroundExecution() const;
    // Raises for true (extensions cannot keep running); false changes nothing.
    void setPermitBackgroundExecution(bool permit);
    using ComponentTest = std::function<bool(const ns::Value&)>;
    ComponentTest minimalCompositeComponentTest() const;
    void setMinimalCompositeComponentTest(ComponentTest test);
    std::uint64_t maxLocalStorageSizeInMB() const;
    // Taken without the lock: the value has no effect.
    double serverUpdateFrequency() const { return serverUpdateFrequency_.load(); }
    void setServerUpdateFrequency(double frequency) { serverUpdateFrequency_.store(frequency); }

    // Declared to refuse: each raises the not-implemented exception, as the kit's sync controller does.
    void setMaxLocalStorageSizeInMB(std::uint64_t megabytes);
    std::uint64_t currentLocalStorageSizeInMB() const;
    void addCompositeForPartialPull(const VoruzaDCXComposite& composite, const std::vector<std::string>& componentIDs,
                                    long withPriority);
    void forceManagedStorageUpdate();
    void restoreTrackedCollection(const std::shared_ptr<VoruzaStorageResourceCollection>& collection,
                                  const std::string& forSyncGroup);
    std::shared_ptr<VoruzaStorageResourceCollection> getTrackedCollectionForSyncGroup(const std::string& syncGroup);

    void forceServerUpdate();
    void startSyncGroupMonitor();
    void stopSyncGroupMonitor();

    // Passes.
    void kickSync();
    void cancelActivePushes();
    void cancelActivePulls();

    // Watcher events.
    void monitorHasFinishedUpdate(const MonitorPtr& monitor) override;
    void monitorAssetWasAdded(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasUpdated(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasDeleted(const MonitorPtr& monitor, const ResourcePtr& resource) override;

    void onNetworkStatus(std::int64_t status);
    void onEnterBackground();
    void onEnterForeground();

    // Use the factory; public only for make_shared.
    struct PrivateTag {};
    VoruzaDCXSyncController(PrivateTag, std::string syncGroup, SessionPtr session,
                            std::weak_ptr<VoruzaDCXSyncControllerDelegate> delegate, QueuePtr delegateQueue);

private:
    using DelegateCall = std::function<void(VoruzaDCXSyncControllerDelegate&, VoruzaDCXSyncController&)>;
    struct Started {
        CompositePtr composite;
        RequestPtr request;
    };

    void initialize();
    void queueDelegateMessage(DelegateCall call);
    bool syncAllowedLocked() const;
    void endBackgroundTaskLocked();
    std::optional<std::string> idOf(const VoruzaDCXComposite& composite) const;

    void deletePendingComposites();
    void pushPendingComposites();
    void pullConflictedComposites();
    void pullPendingComposites();
    std::vector<std::pair<std::string, CompositePtr>> lookUpComposites(const std::vector<std::string>& ids,
                                                                       bool createIfNeeded);
    void reportSkipped(const std::vector<CompositePtr>& skipped);
    void pullCompositesFromList(std::vector<std::string> VoruzaDCXSyncController::*list);
    void pushCompletedForComposite(const CompositePtr& composite, bool success, const ns::ErrorPtr& error);
    void pullCompletedForComposite(const CompositePtr& composite, const BranchPtr& branch, const ns::ErrorPtr& error);
    void checkAndNotifyForSyncCompletion(bool kickAgain);
    void runPass();

    const std::string syncGroup_;
    const SessionPtr session_;
    const std::weak_ptr<VoruzaDCXSyncControllerDelegate> delegate_;
    const QueuePtr delegateQueue_;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor_;

    // Guards every field below.
    mutable voruzadcx::DeferredCancelLock mutex_;
    bool monitorIsRunning_ = false;
    std::vector<std::string> compositeIDsToPull_;
    std::vector<std::string> compositeIDsToPush_;
    std::vector<std::string> compositeIDsToDelete_;
    std::vector<std::string> unresolvedPulledCompositeIDs_;
    std::vector<std::string> unresolvedPushedCompositeIDs_;
    std::vector<std::string> conflictedCompositeIDs_;
    std::set<std::string> lockedCompositeIDs_;
    std::map<std::string, RequestPtr> activePushRequests_;
    std::map<std::string, RequestPtr> activePullRequests_;
    std::map<std::string, ns::DictionaryPtr> propertiesForPull_;
    std::vector<std::shared_ptr<VoruzaStorageResourceItem>> scannedLocalAssets_;
    std::int64_t mode_ = 2;
    bool syncInProgress_ = false;
    // A pass is between its start and its own completion check; completions meanwhile leave the end of the
    // sync to it, so that two passes never overlap.
    bool passRunning_ = false;
    bool kickAfterPass_ = false;
    bool syncAllowedByNetworkStatus_ = true;
    ComponentTest minimalCompositeComponentTest_;
    std::uint64_t maxLocalStorageInMB_ = 0;
    bool permitBackgroundExecution_ = true;
    unsigned long backgroundTaskID_ = 0;
    std::uint64_t syncAllowedByNetworkStatusMask_ = 0;
    // Stored and returned only; the watcher keeps its own interval.
    std::atomic<double> serverUpdateFrequency_{0};
};
