#pragma once

#include "model/storage/dcx/transfer/VoruzaDCXDeferredCancelLock.h"
#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
class Progress;
struct Notification;
namespace dispatch {
class TimerSource;
enum class Priority;
} // namespace dispatch
} // namespace ns
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXController;
class VoruzaDCXSyncSessionProtocol;
class VoruzaNetworkCompositeRequest;
class VoruzaStorageResourceItem;

// What a composite and the transfers tell the sync controller that tracks it. Composites hold it weakly;
// the composite sync controller and the test double derive from it.
class VoruzaDCXControllerReports {
public:
    virtual ~VoruzaDCXControllerReports() = default;

    // A commit: the composite changed locally and wants a push.
    virtual void reportChangeToCompositeWithID(const std::string& compositeId) = 0;
    // Local files went away: any cached figure of the composite's bytes is stale.
    virtual void reportLocalStorageChangeToCompositeWithID(const std::string& compositeId) = 0;
    // The end of a push's acceptance and of a pull's resolution; no error on success.
    virtual void reportAcceptFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                  const ns::ErrorPtr& withError) = 0;
    virtual void reportResolveFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   const ns::ErrorPtr& withError) = 0;
    virtual void reportDiscardedPulledBranchForCompositeWithID(const std::string& compositeId) = 0;
    virtual void reportDiscardedPushedBranchForCompositeWithID(const std::string& compositeId) = 0;
    // A push started with the request: the controller keeps it as the composite's active request, or
    // cancels its progress at once when it does not allow the push now.
    virtual void
    reportPushStartedForCompositeWithID(const std::string& compositeId,
                                        const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportPushFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                const ns::ErrorPtr& withError) = 0;
    // The same for pulls (full and minimal) and component downloads.
    virtual void
    reportPullStartedForCompositeWithID(const std::string& compositeId,
                                        const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportPullFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                const ns::ErrorPtr& withError) = 0;
    virtual void reportDownloadComponentsStartedForCompositeWithID(
        const std::string& compositeId, const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportDownloadComponentsFinishedForCompositeWithID(const std::string& compositeId,
                                                                    const ns::ErrorPtr& withError) = 0;
};

enum VoruzaDCXControllerSyncPhase : std::int64_t {
    VoruzaDCXControllerSyncPhaseIdle = 0,
    VoruzaDCXControllerSyncPhasePush = 1,
    VoruzaDCXControllerSyncPhasePull = 2,
    VoruzaDCXControllerSyncPhaseAcceptPush = 3,
    VoruzaDCXControllerSyncPhaseResolvePull = 4,
    VoruzaDCXControllerSyncPhaseDelete = 5,
    VoruzaDCXControllerSyncPhaseUntracked = 6,
};

enum VoruzaDCXControllerMode : std::int64_t {
    VoruzaDCXControllerModeRunning = 0,
    VoruzaDCXControllerModePaused = 1,
    VoruzaDCXControllerModeStopped = 2,
};

// What the controller knows of one tracked composite: the step it needs next and what is owed after it.
// A plain record, read and written only under its controller's lock.
struct CompositeControllerState {
    std::string compositeId;
    std::optional<std::string> href;
    VoruzaDCXControllerSyncPhase phase = VoruzaDCXControllerSyncPhaseIdle;
    bool isPaused = false;
    bool isPullingComponents = false;
    ns::ErrorPtr lastError;
    std::shared_ptr<VoruzaNetworkCompositeRequest> activeRequest;
    bool hasPendingPush = false;
    bool hasPendingPull = false;
    bool waitingForDelegate = false;
    std::uint64_t bytesConsumedByComposite = 0;
    std::shared_ptr<ns::dispatch::TimerSource> syncDelayTimer;
    // A step the error policy asks again waits this long first, doubling up to a minute, so that a server
    // that keeps refusing is not asked in a tight loop.
    std::int64_t retryDelaySeconds = 1;
    std::shared_ptr<ns::dispatch::TimerSource> retryTimer;
};

// The client that carries out each step the controller asks for, through the composite and transfer
// operations, which report back to the controller. Optional messages are sent only when implemented.
class VoruzaDCXControllerDelegate {
public:
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    virtual ~VoruzaDCXControllerDelegate() = default;

    // Asked directly during a scan; false leaves the composite untracked.
    virtual bool implementsWillTrackLocalComposite() const { return false; }
    virtual bool controllerWillTrackLocalComposite(VoruzaDCXController&, const CompositePtr&) { return true; }

    virtual void controllerRequestsPushOfCompositeWithID(VoruzaDCXController&, const std::string& compositeId) = 0;
    virtual void controllerRequestsPullOfCompositeWithIDWithHref(VoruzaDCXController&, const std::string& compositeId,
                                                                 const std::optional<std::string>& href) = 0;
    virtual void controllerRequestsAcceptOfCompositeWithID(VoruzaDCXController&, const std::string& compositeId) = 0;
    virtual void controllerRequestsResolveOfCompositeWithID(VoruzaDCXController&, const std::string& compositeId) = 0;
    virtual void controllerRequestsDeleteOfCompositeWithID(VoruzaDCXController&, const std::string& compositeId) = 0;
    virtual void controllerRequestsClientHandleError(VoruzaDCXController&, const ns::ErrorPtr& error,
                                                     const std::string& forCompositeWithID,
                                                     VoruzaDCXControllerSyncPhase currentSyncPhase,
                                                     bool syncPausedForComposite) = 0;
    virtual void controllerHasPausedSyncForAllCompositesDueToError(VoruzaDCXController&, const ns::ErrorPtr&) = 0;
    // Answered synchronously, on the delegate queue when there is one.
    virtual std::uint64_t controllerRequestsBytesConsumedByCompositeWithID(VoruzaDCXController&,
                                                                           const std::string& compositeId) = 0;

    virtual bool implementsHasUpdatedLocalStorageBytesConsumed() const { return false; }
    virtual void controllerHasUpdatedLocalStorageBytesConsumed(VoruzaDCXController&, std::uint64_t /*total*/) {}
    virtual bool implementsHasStartedSync() const { return false; }
    virtual void controllerHasStartedSync(VoruzaDCXController&) {}
    virtual bool implementsHasFinishedSync() const { return false; }
    virtual void controllerHasFinishedSync(VoruzaDCXController&) {}
    virtual bool implementsHasEnabledSync() const { return false; }
    virtual void controllerHasEnabledSync(VoruzaDCXController&, std::int64_t /*dueToNetworkStatus*/) {}
    virtual bool implementsHasDisabledSync() const { return false; }
    virtual void controllerHasDisabledSync(VoruzaDCXController&, std::int64_t /*dueToNetworkStatus*/) {}
};

// Keeps the local composites of one sync group in step with cloud storage without moving data itself: one
// record per composite says which step it needs, the delegate is asked to carry the step out, and the
// composite and transfer reports move the record on. Watches the group through a sync-group monitor and
// follows reachability.
//
// One recursive lock guards every field and record. Delegate messages are queued on the delegate queue (the
// main queue without one) and never run under the lock; progress cancellations made under the lock run
// when its outermost holder lets go.
class VoruzaDCXController : public VoruzaDCXControllerReports,
                            public VoruzaDCXSyncGroupMonitorDelegate,
                            public std::enable_shared_from_this<VoruzaDCXController> {
public:
    using SessionPtr = std::shared_ptr<VoruzaDCXSyncSessionProtocol>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
    using StatePtr = std::shared_ptr<CompositeControllerState>;

    static std::shared_ptr<VoruzaDCXController>
    controllerForSyncGroup(const std::string& syncGroup, const SessionPtr& withSession,
                           const std::weak_ptr<VoruzaDCXControllerDelegate>& withDelegate, const QueuePtr& onQueue);
    ~VoruzaDCXController() override;

    VoruzaDCXControllerMode mode() const;
    void setMode(VoruzaDCXControllerMode mode);
    bool isInSync() const;
    double serverPollingFrequency() const;
    void setServerPollingFrequency(double seconds);
    void forceServerPoll();
    std::uint64_t syncAllowedByNetworkStatusMask() const;
    void setSyncAllowedByNetworkStatusMask(std::uint64_t mask);
    bool syncAllowedByNetworkStatus() const;
    bool permitBackgroundExecution() const;
    // Raises for true (extensions cannot keep running); false changes nothing.
    void setPermitBackgroundExecution(bool permit);
    std::uint64_t delayPushBySeconds() const;
    void setDelayPushBySeconds(std::uint64_t seconds);
    std::uint64_t localStorageBytesConsumed() const;

    // Puts composites under control; always true.
    bool scanLocalComposites(const std::vector<CompositePtr>& composites);
    // Every composite folder directly under the path; false with the first error, and nothing tracked then.
    [[nodiscard]] bool scanLocalCompositesInPath(const std::string& path, ns::ErrorPtr* withError);
    // The storage scheme is the folder's own; the argument is not used.
    [[nodiscard]] bool scanLocalCompositesInPath(const std::string& path, long usingStorageScheme,
                                                 ns::ErrorPtr* withError);

    void pauseSyncForComposite(const VoruzaDCXComposite& composite);
    void resumeSyncForComposite(const VoruzaDCXComposite& composite);
    bool isSyncPausedForComposite(const VoruzaDCXComposite& composite) const;
    VoruzaDCXControllerSyncPhase currentSyncPhaseForComposite(const VoruzaDCXComposite& composite) const;

    // Reports (VoruzaDCXControllerReports) and the local deletion.
    void reportChangeToCompositeWithID(const std::string& compositeId) override;
    void reportLocalStorageChangeToCompositeWithID(const std::string& compositeId) override;
    void reportDeletedComposite(const CompositePtr& composite);
    void reportPushStartedForCompositeWithID(const std::string& compositeId, const RequestPtr& withRequest) override;
    void reportPushFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError) override;
    void reportPullStartedForCompositeWithID(const std::string& compositeId, const RequestPtr& withRequest) override;
    void reportPullFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError) override;
    void reportDownloadComponentsStartedForCompositeWithID(const std::string& compositeId,
                                                           const RequestPtr& withRequest) override;
    void reportDownloadComponentsFinishedForCompositeWithID(const std::string& compositeId,
                                                            const ns::ErrorPtr& withError) override;
    void reportAcceptFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError) override;
    void reportResolveFinishedForComposite(const CompositePtr& composite, const ns::ErrorPtr& withError) override;
    void reportDiscardedPushedBranchForCompositeWithID(const std::string& compositeId) override;
    void reportDiscardedPulledBranchForCompositeWithID(const std::string& compositeId) override;

    // Monitor events.
    void monitorAssetWasUpdated(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasAdded(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasDeleted(const MonitorPtr& monitor, const ResourcePtr& resource) override;

    // Network and application notices.
    void onNetworkStatus(std::int64_t status);
    void onEnterBackground();
    void onEnterForeground();
    // Starts a recount on a background queue.
    void recalculateLocalStorageBytesConsumed();
    // Re-asks every owed step, on a background queue.
    void restartSyncCycle();

    // The last piece of an href that is not empty.
    static std::optional<std::string> compositeIDFromHref(const std::optional<std::string>& href);

    // Use the factory; public only for make_shared.
    struct PrivateTag {};
    VoruzaDCXController(PrivateTag, std::string syncGroup, SessionPtr session,
                        std::weak_ptr<VoruzaDCXControllerDelegate> delegate, QueuePtr delegateQueue);

private:
    using DelegateCall = std::function<void(VoruzaDCXControllerDelegate&, VoruzaDCXController&)>;

    void initialize();
    void dispatchDelegateBlock(DelegateCall call);
    std::uint64_t bytesConsumedByCompositeWithID(const std::string& compositeId);
    StatePtr stateFor(const std::string& compositeId) const;
    // With the lock held: cancels the request once the lock is let go.
    void cancelLater(const RequestPtr& request);

    // With the lock held.
    void startSyncGroupMonitor();
    void stopSyncGroupMonitor();
    void cancelActiveRequests();
    void checkAndNotifyForSyncStarting();
    void checkAndNotifyForSyncCompletion();
    void endBackgroundTask();
    void dispatchRequestForCompositeWithControllerState(CompositeControllerState& state);
    void requestPushForCompositeWithControllerState(CompositeControllerState& state);
    void delayPushBySeconds(std::uint64_t seconds, const StatePtr& forCompositeWithControllerState);
    void checkAndNotifyForPendingTransfersWithCtrlState(CompositeControllerState& state);
    void processErrorForCompositeWithControllerState(const StatePtr& state);
    void askAgainAfterBackOff(const StatePtr& state);
    using TimerSlot = std::shared_ptr<ns::dispatch::TimerSource> CompositeControllerState::*;
    // A one-shot timer in the record's slot (re-arming replaces it) that runs `fire` under the lock.
    void armTimer(const StatePtr& state, TimerSlot slot, std::int64_t seconds, ns::dispatch::Priority priority,
                  void (VoruzaDCXController::*fire)(CompositeControllerState&));
    using VoruzaDCXCompositeBranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    void transferStarted(const std::string& compositeId, const RequestPtr& request, VoruzaDCXControllerSyncPhase phase,
                         bool CompositeControllerState::*owed);
    void transferFinished(const CompositePtr& composite, const ns::ErrorPtr& error, VoruzaDCXControllerSyncPhase phase,
                          VoruzaDCXCompositeBranchPtr (VoruzaDCXComposite::*branch)(),
                          VoruzaDCXControllerSyncPhase branchPhase);
    void resetBackOff(CompositeControllerState& state);
    void tellClientAboutError(const CompositeControllerState& state, const ns::ErrorPtr& error);
    void tellMonitorAboutComposite(VoruzaDCXComposite& composite, bool wasDeleted);
    void failedStep(const StatePtr& state, const ns::ErrorPtr& error);
    void serverChanged(CompositeControllerState& state);
    bool requestsAllowed(const CompositeControllerState& state) const;
    void forgetState(const StatePtr& state);

    const SessionPtr session_;
    const std::weak_ptr<VoruzaDCXControllerDelegate> delegate_;
    const QueuePtr delegateQueue_;
    const std::string syncGroup_;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor_;

    // Guards the fields below and every record.
    mutable voruzadcx::DeferredCancelLock mutex_;
    bool monitorIsRunning_ = false;
    bool syncInProgress_ = false;
    std::vector<std::shared_ptr<VoruzaStorageResourceItem>> scannedLocalAssets_;
    VoruzaDCXControllerMode mode_ = VoruzaDCXControllerModeStopped;
    bool isInSync_ = true;
    std::map<std::string, StatePtr> compositeCtrlStateMap_;
    std::uint64_t syncAllowedByNetworkStatusMask_ = 0;
    bool syncAllowedByNetworkStatus_ = true;
    bool permitBackgroundExecution_ = true;
    unsigned long backgroundTaskID_ = 0;
    std::uint64_t totalBytesConsumed_ = 0;
    std::uint64_t delayPushBySeconds_ = 0;
};
