#pragma once

#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/objects/Error.h"

#include <atomic>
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
}
class VoruzaCloud;
class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;
class VoruzaNetworkHTTPRequest;
class VoruzaStorageSession;

// Rendition sizes wanted per element type; the key "*" stands for every type.
using VoruzaLibraryRenditionSizes = std::map<std::string, std::vector<long>>;

// What a delegate asks of the manager at start-up. Unset lists mean "no preference".
class VoruzaLibraryDelegateStartupOptions {
public:
    double autoSyncInterval() const { return autoSyncInterval_; }
    void setAutoSyncInterval(double seconds) { autoSyncInterval_ = seconds; }
    std::int64_t autoDownloadPolicy() const { return autoDownloadPolicy_; }
    void setAutoDownloadPolicy(std::int64_t policy) { autoDownloadPolicy_ = policy; }
    // Carried along only: the manager asks the delegate itself.
    bool autoSyncDownloadedAssets() const { return autoSyncDownloadedAssets_; }
    void setAutoSyncDownloadedAssets(bool sync) { autoSyncDownloadedAssets_ = sync; }
    const std::optional<std::vector<std::string>>& elementTypesFilter() const { return elementTypesFilter_; }
    void setElementTypesFilter(std::optional<std::vector<std::string>> types)
    {
        elementTypesFilter_ = std::move(types);
    }
    const std::optional<std::vector<std::string>>& autoDownloadContentTypes() const
    {
        return autoDownloadContentTypes_;
    }
    void setAutoDownloadContentTypes(std::optional<std::vector<std::string>> types)
    {
        autoDownloadContentTypes_ = std::move(types);
    }
    const std::optional<VoruzaLibraryRenditionSizes>& renditionSizes() const { return renditionSizes_; }
    void setRenditionSizes(std::optional<VoruzaLibraryRenditionSizes> sizes) { renditionSizes_ = std::move(sizes); }

private:
    double autoSyncInterval_ = 60.0;
    std::int64_t autoDownloadPolicy_ = 0;
    bool autoSyncDownloadedAssets_ = true;
    std::optional<std::vector<std::string>> elementTypesFilter_;
    std::optional<std::vector<std::string>> autoDownloadContentTypes_;
    std::optional<VoruzaLibraryRenditionSizes> renditionSizes_;
};

// The messages the manager sends its delegates.
enum class VoruzaLibraryDelegateMessage {
    ElementWasAdded,
    ElementWasUpdated,
    ElementWasRemoved,
    LibraryWasAdded,
    LibraryWasUpdated,
    LibraryWasDeleted,
    LibraryWasUnshared,
    LibraryPreDelete,
    OnSyncError,
    OnSyncProgress,
    SyncStarted,
    SyncFinished,
    SyncAvailable,
    SyncUnavailable,
};

// Told of the manager's libraries and syncs, on the delegate's own queue. The four questions are required;
// every message has a body that does nothing, and the two whose absence changes what the manager does
// answer to an implements query.
class VoruzaLibraryDelegate {
public:
    virtual ~VoruzaLibraryDelegate() = default;
    // Where this delegate's messages run; null for the global queue.
    virtual std::shared_ptr<ns::OperationQueue> libraryQueue() = 0;
    // Which libraries' assets download; null for no preference.
    virtual std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() = 0;
    virtual bool autoSyncDownloadedAssets() = 0;
    virtual bool syncOnCommit() = 0;

    virtual void libraryElementWasAdded(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                                        const std::string& /*elementId*/)
    {
    }
    virtual void libraryElementWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                                          const std::string& /*elementId*/)
    {
    }
    virtual void libraryElementWasRemoved(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                                          const std::string& /*elementId*/)
    {
    }
    virtual void libraryWasAdded(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/) {}
    virtual void libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/) {}
    virtual void libraryWasDeleted(const std::string& /*libraryId*/) {}
    virtual void libraryWasUnshared(const std::string& /*libraryId*/, const std::string& /*libraryName*/) {}
    // Asked before a library deleted on the server goes locally; true allows it.
    virtual bool implementsLibraryPreDelete() const { return false; }
    virtual bool libraryPreDelete(const std::string& /*libraryId*/) { return true; }
    // A refused sync or a failed transfer; each delivery is also reported to analytics.
    virtual bool implementsLibraryOnSyncError() const { return false; }
    virtual void library(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                         const ns::ErrorPtr& /*onSyncError*/)
    {
    }
    // Declared for completeness; never sent.
    virtual void libraryOnSyncProgress(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/, double /*progress*/)
    {
    }
    virtual void syncStarted() {}
    virtual void syncFinished() {}
    virtual void syncAvailable(std::int64_t /*networkStatus*/) {}
    virtual void syncUnavailable(std::int64_t /*networkStatus*/) {}
};

// The delegates' options merged into the manager's settings.
struct VoruzaLibraryStartupSettings {
    double autoSyncInterval = 60.0;
    std::int64_t autoDownloadPolicy = 0;
    std::optional<std::vector<std::string>> elementTypesFilter;
    std::optional<std::vector<std::string>> autoDownloadContentTypes;
    std::optional<VoruzaLibraryRenditionSizes> renditionSizes;
};

// When the last pass finished (seconds since 1970 on the process clock) and whether one runs.
struct VoruzaLibrarySyncStatus {
    std::optional<double> lastSyncTime;
    bool syncing = false;
    bool isSyncing() const { return syncing; }
};

// The one design-library manager of the process: started on a root folder holding "libraries" and
// "renditions", it lists, creates, deletes and leaves the user's libraries, keeps the registered delegates
// (weakly) and switches sync with the network. Its members stay virtual so tests can stand in for it.
//
// Locks: the manager lock (recursive) guards start, shutdown, the sync flags, the active requests and the
// start of passes; the list lock (not recursive) guards the libraries, the delegates and the work queues.
// The manager lock may be held while the list lock is taken, never the other way round. A library's lock
// comes before both (its commit tells the manager), so a pass, which holds the manager lock, only tries it.
class VoruzaLibraryManager : public VoruzaDCXSyncGroupMonitorDelegate,
                             public std::enable_shared_from_this<VoruzaLibraryManager> {
public:
    using LibraryPtr = std::shared_ptr<VoruzaLibraryComposite>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using DelegatePtr = std::shared_ptr<VoruzaLibraryDelegate>;

    VoruzaLibraryManager();
    ~VoruzaLibraryManager() override;
    VoruzaLibraryManager(const VoruzaLibraryManager&) = delete;
    VoruzaLibraryManager& operator=(const VoruzaLibraryManager&) = delete;

    // The process's manager, made on first use with sync switched on; tests may install another.
    static std::shared_ptr<VoruzaLibraryManager> sharedInstance();
    static void setSharedInstance(std::shared_ptr<VoruzaLibraryManager> manager);

    // Lifecycle.
    // Starts on `folder` in `inCloud` (the default cloud when none is given and sync is on): 27 when
    // started, 1 without a folder or (with sync on) a cloud, 0 when a folder cannot be made. A failed
    // start leaves the manager as it was.
    [[nodiscard]] virtual bool startWithFolder(const std::string& folder, const std::shared_ptr<VoruzaCloud>& inCloud,
                                               ns::ErrorPtr* error);
    [[nodiscard]] bool startWithFolder(const std::string& folder, ns::ErrorPtr* error)
    {
        return startWithFolder(folder, {}, error);
    }
    // Starts on a session without a cloud.
    [[nodiscard]] bool startWithFolderAndStorageSession(const std::optional<std::string>& folder,
                                                        const std::shared_ptr<VoruzaStorageSession>& session,
                                                        ns::ErrorPtr* error);
    // True once started on a root libraries folder.
    virtual bool isStarted();
    // Stops monitoring and transfers and returns to not started, forgetting every delegate.
    virtual void shutdown();
    // Shuts down unless delegates are registered (error 39).
    [[nodiscard]] bool shutdownWithError(ns::ErrorPtr* error);
    static void removeLocalLibraryFilesInRootFolder(const std::string& rootFolder, ns::ErrorPtr* error);
    virtual std::shared_ptr<VoruzaStorageSession> getStorageSession();
    virtual std::shared_ptr<VoruzaCloud> cloud();
    // The folders "libraries" and "renditions" under the root; set exactly while started.
    virtual std::optional<std::string> rootLibrariesURL();
    virtual std::optional<std::string> rootRenditionsURL();
    std::string pathToLibrary(const std::string& folderName);
    // Changes whenever the manager shuts down, so late completions can tell they are stale.
    std::uint64_t sessionId() const;

    // The library list.
    // A snapshot of the live libraries in listing order; empty when not started.
    virtual std::vector<LibraryPtr> libraries();
    // The same, none when not started.
    std::optional<std::vector<LibraryPtr>> librariesIfStarted();
    std::vector<LibraryPtr> refreshLibraries();
    // A live library, else one deleted locally whose deletion has not reached the server.
    virtual LibraryPtr libraryWithId(const std::string& libraryId);
    // The earliest-created library not shared with the user; the first listed of equal times wins.
    virtual LibraryPtr getDefaultLibrary();
    // Creates and lists a library (error 3 when not started); the creation is reported either way.
    virtual LibraryPtr newLibraryWithName(const std::string& name, ns::ErrorPtr* error);
    // Own libraries only (37); the deletion goes to the server with the next push.
    [[nodiscard]] bool deleteLibraryWithId(const std::string& libraryId, ns::ErrorPtr* error);
    // Libraries shared with the user only (36).
    [[nodiscard]] bool leaveSharedLibraryWithId(const std::string& libraryId, ns::ErrorPtr* error);
    [[nodiscard]] bool deleteLibrary(const LibraryPtr& library, bool removeFromServer, ns::ErrorPtr* error);
    void removeLibrary(const std::string& libraryId);
    // Told after every successful commit of a library: element messages, then a push.
    virtual void libraryChanged(const LibraryPtr& library);

    // Delegates.
    // Registers `delegate` once, without owning it, with a copy of `options`.
    virtual void registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& delegate,
                                  const VoruzaLibraryDelegateStartupOptions& options);
    // Forgets `delegate` (compared by identity; callable from its destructor); the last one shuts down.
    virtual void deregisterDelegate(const VoruzaLibraryDelegate* delegate);
    // The merge of the options, in registration order.
    static VoruzaLibraryStartupSettings
    mergeStartupOptions(const std::vector<VoruzaLibraryDelegateStartupOptions>& all);
    void computeStartupSettings();
    VoruzaLibraryStartupSettings startupSettings();
    bool shouldSyncOnCommit();
    bool shouldAutoSyncDownloadedAssets();
    bool shouldDownloadLibrary(const std::string& libraryId);
    // Whether the merged element types take `type` (none or empty takes every type).
    virtual bool isTypeInElementTypesFilter(const std::optional<std::string>& type);
    // Whether `delegate` is registered and its element types take `type`.
    virtual bool isTypeInDelegateElementTypesFilter(const std::optional<std::string>& type,
                                                    const std::shared_ptr<VoruzaLibraryDelegate>& forDelegate);
    // Messages go, asynchronously, to every live registered delegate that admits them, each on its queue.
    void sendDelegateMessage(VoruzaLibraryDelegateMessage message, const LibraryPtr& library,
                             const std::optional<std::string>& libraryId, const std::optional<std::string>& element,
                             const std::optional<std::string>& elementType, std::int64_t networkStatus,
                             const std::optional<std::string>& libraryName, const ns::ErrorPtr& error);
    void sendDelegateMessage(VoruzaLibraryDelegateMessage message);
    void sendDelegateMessageWithNetworkStatus(VoruzaLibraryDelegateMessage message, std::int64_t status);
    void sendDelegateMessageWithLibraryId(VoruzaLibraryDelegateMessage message, const std::string& libraryId);
    void sendDelegateMessageWithLibraryIdAndName(VoruzaLibraryDelegateMessage message, const std::string& libraryId,
                                                 const std::string& libraryName);
    void sendDelegateMessageWithLibrary(VoruzaLibraryDelegateMessage message, const LibraryPtr& library);
    void sendDelegateMessageWithLibraryAndError(VoruzaLibraryDelegateMessage message, const LibraryPtr& library,
                                                const ns::ErrorPtr& error);
    void sendDelegateMessageWithElement(VoruzaLibraryDelegateMessage message, const LibraryPtr& library,
                                        const std::string& elementId, const std::string& elementType);
    bool shouldRespondToMessage(VoruzaLibraryDelegateMessage message, const DelegatePtr& delegate,
                                const LibraryPtr& library, const std::optional<std::string>& element,
                                const std::optional<std::string>& elementType);

    // Sync switches.
    virtual void setSyncEnabled(bool enabled);
    virtual bool isSyncEnabled();
    std::uint64_t syncAllowedByNetworkStatusMask();
    void setSyncAllowedByNetworkStatusMask(std::uint64_t mask);
    virtual bool isSyncAllowedByNetworkStatus();
    virtual bool isSyncSuspendedDueToAuthenticationError();
    virtual void unsuspendSyncDueToNewAuthenticationStatus();
    void setSyncSuspendedDueToAuthenticationError();
    bool canSync();
    // Why sync cannot run: 3, 29, 31, 30, in that order.
    [[nodiscard]] bool canSyncWithError(ns::ErrorPtr* error);
    // Synchronises now when sync is allowed; otherwise the delegates hear a sync error and the answer is false.
    virtual bool sync();
    void checkSyncComplete(bool lookForMoreWork);
    virtual VoruzaLibrarySyncStatus getSyncStatus();
    double autoSyncInterval();
    void setAutoSyncInterval(double seconds);
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor();
    // The serial queue of the monitor's reports and of every pass; none before the monitor is set up.
    std::shared_ptr<ns::OperationQueue> monitorQueue();
    void initializeMonitor();
    void startMonitor();
    void stopMonitor();
    bool isMonitorStarted();
    // Applies a reachability status: entering or leaving the mask starts or stops sync.
    void onNetworkStatus(std::int64_t status);

    // Transfers in flight, keyed as the sync engine keys them; cancelling empties each table.
    enum class ActiveRequests { Pull, Push, Download };
    void addActiveRequest(ActiveRequests kind, const std::string& key, const RequestPtr& request);
    void removeActiveRequest(ActiveRequests kind, const std::string& key);
    bool hasActivePulls();
    bool hasActivePushes();
    void cancelActivePushes();
    void cancelActivePulls();
    void cancelActiveDownloads();

    // Work queues.
    void queueLibraryForPull(const std::string& libraryId);
    void queueLibraryForPush(const std::string& libraryId);
    void queueLibraryForDelete(const std::string& libraryId);
    void queueLibraryForLeave(const std::string& libraryId);
    struct WorkQueues {
        std::vector<std::string> toPull, toPush, toDelete, toLeave, pendingDelete, conflicted;
        std::vector<std::string> deletedLibraries;
    };
    WorkQueues workQueues();
    // Queues every library whose current branch holds unpushed changes.
    void queueChangedLibrariesForPush();
    // Whether the id waits in the pull, push, conflicted, delete or pending-delete queue.
    bool isPushOrPullPendingForLibrary(const std::string& libraryId);
    // Asks for a sync pass on the monitor queue; without a queue it runs at once.
    void doPushAndPull(bool lookForMoreWork, bool doFullCheckForComponents);

    // The pass's steps, in their order: local deletions of libraries gone from the server, leaving shared
    // libraries, the pushes, then the pulls of conflicted and of queued libraries.
    void deletePendingLibraries();
    // deleteLibrary without telling the server, for a caller that holds the library's lock.
    [[nodiscard]] bool deleteLibraryLocked(const LibraryPtr& library, ns::ErrorPtr* error);
    void leavePendingLibraries();
    void uploadChangedLibraries();
    void pushCompletedForLibrary(const LibraryPtr& library, bool success, const ns::ErrorPtr& error);
    void downloadUpdatedLibraries(bool conflicted);
    // Folds one pull back: `branch` is the server's newer version (none when nothing is newer or it failed).
    void pullCompletedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                   const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const ns::ErrorPtr& error);
    // Merges a pulled branch with the unpushed local changes, recording the server's element changes.
    std::shared_ptr<VoruzaDCXCompositeMutableBranch>
    mergePulledBranchWithCurrent(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                 const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, ns::ErrorPtr* andError);
    // Records the element changes between the composite's base and a pulled branch.
    void determineChangesInPulledBranch(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                        const std::shared_ptr<VoruzaDCXCompositeBranch>& branch);
    // Refreshes or creates the library of a pulled composite and sends the library and element messages:
    // changed, then removed, then added elements.
    void updateLibraryAndSendNotificationForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite);
    bool isNewElementAdded(const std::string& elementId, const std::string& forComposite);
    bool isElementModified(const std::string& elementId, const std::string& forComposite);

    // Failure classification. A resource may be tried five times again within one poll of the sync group.
    // What a classified failure does: the building blocks of the four tables.
    enum class ErrorAction { Same, Transfer, Quiet, Reconnect, Conflict, Suspend, AuthAll, Report, ServerDeleted };
    bool incrementRetryStatusWithComposite(const std::string& compositeId, const std::optional<std::string>& elementId);
    // Whether to push again; sets `queueAsConflicted` when the server holds a newer version and
    // `sendSyncError` to what the delegates should hear, if anything.
    [[nodiscard]] bool handlePushErrorForComposite(const LibraryPtr& library, const ns::ErrorPtr& error,
                                                   bool* queueAsConflicted, ns::ErrorPtr* sendSyncError);
    // Whether to pull again; `sendSyncError` is set only when the delegates should hear of it.
    [[nodiscard]] bool handlePullErrorForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   const ns::ErrorPtr& error, ns::ErrorPtr* sendSyncError);
    // Whether to download the element's components again; each element has its own counter.
    [[nodiscard]] bool handlePullErrorForComponents(const ns::ErrorPtr& error, const std::string& elementId,
                                                    const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                    ns::ErrorPtr* sendSyncError);
    // Whether to leave again in the next pass.
    [[nodiscard]] bool handleLeaveErrorForComposite(const ns::ErrorPtr& error,
                                                    const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                    ns::ErrorPtr* sendSyncError);

    // What the sync group monitor reports.
    void monitorHasStartedUpdate(const MonitorPtr& monitor) override;
    void monitorHasFinishedUpdate(const MonitorPtr& monitor) override;
    void monitorAssetWasAdded(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasUpdated(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasDeleted(const MonitorPtr& monitor, const ResourcePtr& resource) override;

    // Who learnt that the server copy is gone: the monitor's report, whose update ends in a pass, or a push or
    // pull of a pass, which may have ended by the time the delegates agree.
    enum class DeletionFoundBy { MonitorReport, Transfer };
    // The server copy is gone: a library shared with the user, or one the user deleted here, goes locally; for
    // any other the delegates are asked one after another, each on its queue. An own library holding unpushed
    // edits is kept and rebound unless a delegate explicitly agreed to its deletion.
    void handleDeleteLibraryWithId(const std::string& libraryId, DeletionFoundBy foundBy);
    // Deleted by the user on this device, its local deletion not yet done.
    bool isDeletedHere(const std::string& libraryId);
    // Detaches the library from its server copy, drops elements whose files are not here, queues a push.
    void resetBindingOnLibrary(const std::string& libraryId);

    // Component and rendition downloads.
    // Lists, per element, the components of `branch` (the current one when none) the delegates want here and
    // that are not on the device; never one with unpushed local changes. True when any element has some.
    bool determineComponentsToPullForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                               const std::shared_ptr<VoruzaDCXCompositeBranch>& branch);
    bool componentChanged(const std::shared_ptr<VoruzaDCXComponent>& component,
                          const std::shared_ptr<VoruzaDCXCompositeBranch>& currentBranch,
                          const std::shared_ptr<VoruzaDCXCompositeBranch>& pulledBranch);
    bool shouldAutoDownloadType(const std::string& contentType);
    bool checkComponentsToPullForAllUnchangedLibraries();
    // One download per element with listed components; each element's message waits for it.
    void downloadUpdatedComponents(const std::shared_ptr<VoruzaDCXComposite>& composite, bool isNewLibrary);
    void pullComponentsCompletedForElement(const std::string& elementId,
                                           const std::shared_ptr<VoruzaDCXComposite>& composite,
                                           const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, bool isNewLibrary,
                                           const ns::ErrorPtr& error);
    // Starts the element's configured rendition sizes; true when any started (its message then comes after
    // the last size).
    bool downloadRenditionsForElement(const std::string& elementId, const LibraryPtr& inLibrary, bool elementIsNew);
    void getRenditionSizeCompletedForElement(const std::string& elementId, long withSize, const ns::ErrorPtr& withError,
                                             const LibraryPtr& library, bool elementIsNew);
    // The element's awaited rendition sizes lose `size`; true when none is left (the entry goes). Under listLock_.
    bool renditionSizeEndedLocked(const std::string& elementId, long size);

    // Fetches the file of a component representation. The completion always runs once, with the path or
    // an error; the request is null when no download could start.
    using DownloadCompletion = std::function<void(const std::optional<std::string>& path, const ns::ErrorPtr& error)>;
    virtual RequestPtr downloadRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                              const std::optional<std::string>& forElement,
                                              const std::shared_ptr<VoruzaDCXComposite>& inComposite,
                                              DownloadCompletion completionHandler);

    // Sends an element-use report; `representation` may be null.
    virtual void reportElementUsed(const LibraryPtr& library, const std::shared_ptr<VoruzaLibraryElement>& element,
                                   const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                   const std::string& operationType);

private:
    struct Registration {
        const VoruzaLibraryDelegate* identity;
        std::weak_ptr<VoruzaLibraryDelegate> delegate;
        VoruzaLibraryDelegateStartupOptions options;
    };
    using ComponentsByElement = std::map<std::string, std::vector<std::shared_ptr<VoruzaDCXComponent>>>;
    using ElementsById = std::map<std::string, std::string>; // element id to its type
    // Folds back the pull asked for `libraryId`; a pulled version naming another composite is refused.
    void pullCompleted(const std::string& libraryId, const std::shared_ptr<VoruzaDCXComposite>& composite,
                       std::shared_ptr<VoruzaDCXCompositeBranch> branch, const ns::ErrorPtr& error);
    // The steps of pullCompleted, in the order it takes them.
    void refusePullNamingAnother(const std::string& id, const std::string& pulledId, VoruzaDCXComposite& composite,
                                 bool held);
    [[nodiscard]] bool takeInPulledBranch(const std::string& id, const std::shared_ptr<VoruzaDCXComposite>& composite,
                                          const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                          const LibraryPtr& library, bool hasCurrent, bool wanted);
    [[nodiscard]] bool takeInPullError(const std::shared_ptr<VoruzaDCXComposite>& composite, const ns::ErrorPtr& error,
                                       const LibraryPtr& library);
    void pullMissingComponents(const std::shared_ptr<VoruzaDCXComposite>& composite, VoruzaLibraryComposite& library);
    void notePullDone(const std::string& id);
    // The steps of updateLibraryAndSendNotificationForComposite: a held library's pull, or a first one.
    void updateHeldLibrary(const std::string& id, const LibraryPtr& library,
                           const std::shared_ptr<VoruzaDCXComposite>& composite);
    void takeInFirstPull(const std::string& id, const std::shared_ptr<VoruzaDCXComposite>& composite);
    // Records what a merge or comparison found for a composite, under the list lock.
    void recordElementChanges(const std::string& compositeId, const ElementsById& added, const ElementsById& modified,
                              const ElementsById& deleted);

    void initVars();
    [[nodiscard]] bool startWithFolderLocked(const std::string& folder, const std::shared_ptr<VoruzaCloud>& inCloud,
                                             ns::ErrorPtr* error);
    [[nodiscard]] bool startLocked(const std::string& folder, ns::ErrorPtr* error);
    // After a start, with no manager lock held: lists the libraries, then sets the monitor up for delegates.
    void finishStart();
    [[nodiscard]] bool removeLibraryWithId(const std::string& libraryId, bool leave, ns::ErrorPtr* error);
    [[nodiscard]] bool createFolders(const std::string& rootFolder, ns::ErrorPtr* error);
    // A library read from the libraries folder, with what the list makes of it.
    struct LoadedLibrary {
        LibraryPtr library;
        std::optional<std::string> state;
        long collaboration = 0;
    };
    // Reads the libraries stored under `root`, each under its own lock.
    static std::vector<LoadedLibrary> loadLibraries(const std::string& root);
    // The loaded libraries become the list (those being deleted the deleted list) and queue what they need.
    void installLibrariesLocked(const std::vector<LoadedLibrary>& loaded);
    enum class ListLoad { IfMissing, Again };
    // Reads the list from disk when started (and, IfMissing, when there is none yet). Called with neither
    // manager lock held: a library's lock comes before both.
    void ensureLibrariesLoaded(ListLoad load);
    std::vector<Registration> registrations();
    std::map<std::string, RequestPtr>& activeRequests(ActiveRequests kind);
    void cancelActive(ActiveRequests kind);
    bool canSyncLocked();
    void runPass(bool lookForMoreWork, bool doFullCheckForComponents);
    [[nodiscard]] bool applyErrorAction(ErrorAction action, const std::string& compositeId,
                                        const std::optional<std::string>& elementId, const ns::ErrorPtr& error,
                                        ns::ErrorPtr* sendSyncError);
    // Counts a failure and answers retry while the counter allows it; otherwise `failure` is reported.
    [[nodiscard]] bool retryOrReport(const std::string& compositeId, const std::optional<std::string>& elementId,
                                     const ns::ErrorPtr& failure, ns::ErrorPtr* sendSyncError);
    // The pass's background task, begun and ended on the main thread where the application lives.
    void beginSyncTask();
    void endSyncTaskLocked();
    void reconnectLibraryService();
    // Asks the registrations from `next` on whether the library may go; `explicitYes` tells whether an
    // implementing delegate agreed so far.
    void consultBeforeDelete(const std::string& libraryId, std::shared_ptr<std::vector<Registration>> registrations,
                             std::size_t next, bool explicitYes, DeletionFoundBy foundBy);

    std::recursive_mutex mutex_;
    std::mutex listLock_;

    std::vector<Registration> delegates_;
    std::int64_t autoDownloadPolicy_ = 0;
    std::optional<std::vector<std::string>> elementTypesFilter_;
    std::optional<std::vector<std::string>> autoDownloadContentTypes_;
    std::optional<VoruzaLibraryRenditionSizes> renditionSizes_;
    std::optional<std::vector<LibraryPtr>> libraries_;
    std::optional<std::vector<LibraryPtr>> deletedLibraries_;
    bool monitorStarted_ = false;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor_;
    std::shared_ptr<ns::OperationQueue> monitorQueue_;
    bool syncTaskHeld_ = false;
    unsigned long syncTaskId_ = 0; // the application's task; read and written on the main thread only
    std::map<std::string, RequestPtr> activePushRequests_;
    std::map<std::string, RequestPtr> activePullRequests_;
    std::map<std::string, RequestPtr> activeDownloadRequests_;
    std::vector<std::string> libsToDelete_;
    std::vector<std::string> libsToLeave_;
    std::vector<std::string> libsPendingDelete_;
    std::vector<std::string> libsToPull_;
    std::map<std::string, ComponentsByElement> componentsToPull_;
    std::map<std::string, std::vector<long>> renditionsToGenerate_;
    std::vector<std::string> libsToPush_;
    std::vector<std::string> conflictedLibs_;
    std::vector<std::string> inProgressPullLibs_, inProgressPushLibs_;
    std::vector<std::string> libsPullDone_, libsPushDone_;
    std::map<std::string, ElementsById> elementsAdded_, elementsModified_, elementsDeleted_;
    std::map<std::string, int> syncErrorCountsForResources_;
    std::map<std::string, long> collaborationStateForNewLibs_;
    std::optional<double> lastSyncTime_;
    std::atomic<bool> syncInProgress_{false};
    bool syncEnabled_ = false;
    bool syncAllowedByNetworkStatus_ = true;
    std::uint64_t syncAllowedByNetworkStatusMask_ = 2;
    bool wasSyncInProgress_ = false;
    bool syncSuspendedDueToAuthenticationError_ = false;
    std::shared_ptr<VoruzaStorageSession> storageSession_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::atomic<std::uint64_t> sessionId_{0};
    std::optional<std::string> rootLibrariesURL_;
    std::optional<std::string> rootRenditionsURL_;
    double autoSyncInterval_ = 60.0;
};
