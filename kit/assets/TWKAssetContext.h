/*
 * Declares the object that owns one local asset store and keeps it in step with a sync group.
 * Reports from the group's monitor and failures of earlier transfers put project guids into
 * pending sets. The schedule methods move them into scheduled sets and hand the work to the
 * composite transfer or the run loop, and the completion methods take them out again on the main
 * thread. A pull of a known project is normally left for a later merge call, while a new project
 * is resolved at once. Token and network state decide whether transfers start, so updateSyncState
 * has to run when either changes.
 */
#pragma once

#include "kit/TWKAssetContext.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/Object.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ns {
class DateFormatter;
class ManagedObject;
class ManagedObjectContext;
class ManagedObjectModel;
class OperationQueue;
class Timer;
} // namespace ns
class TWKAsset;
class TWKAccountToken;
class TWKCollectionAsset;
class TWKProjectAsset;
class VoruzaCloud;
class VoruzaStorageSession;
class TWKCompositeTransfer;
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaStorageResourceItem;

// The local store of one user's projects on one cloud: a root folder with one composite folder per
// project and one manifest per collection, the root information file naming the root collection, and a
// cache database with one row per asset. It hands out the asset records and indexes those alive. Main
// thread only.
class TWKAssetContext : public ns::Object,
                        public VoruzaNetworkHTTPServiceDelegate,
                        public VoruzaDCXSyncGroupMonitorDelegate {
public:
    // What a finished pull hands to the main thread.
    struct PullResult {
        // The guid the pull was scheduled under. It is set even when the project is null, because
        // downloadCompleted uses it to free the guid in the scheduled set and to queue a retry.
        std::string projectID;
        // Null when the project's folder could not be made, so the completion checks it before
        // discarding a pulled branch.
        std::shared_ptr<VoruzaDCXComposite> dcxComposite;
        // Can be null even without an error. Then there is nothing to merge, and downloadCompleted
        // only cleans up and may start a push that was held back.
        std::shared_ptr<VoruzaDCXCompositeBranch> dcxBranch;
        // Null when the guid had no project record at scheduling time. This decides between
        // updating a known project and creating a new one.
        std::shared_ptr<TWKProjectAsset> project;
        ns::ErrorPtr error;
    };
    // What a finished push hands to the main thread.
    struct PushResult {
        // Has to be set: uploadCompleted reads its guid without a null check.
        std::shared_ptr<TWKProjectAsset> project;
        std::shared_ptr<VoruzaDCXComposite> composite;
        ns::ErrorPtr error;
    };

    // These names are the keys of a cache row. Predicates and valueForKey look them up by text, so
    // they have to match the attribute names in the cache's model.
    static const char* GUID_ATTRIBUTE() { return "guid"; }
    static const char* TYPE_ATTRIBUTE() { return "type"; }
    static const char* CREATION_DATE_ATTRIBUTE() { return "creationDate"; }
    // A report that carries the same etag as the row starts no pull, and the rows that have one
    // are what the sync group monitor is started with.
    static const char* ETAG_ATTRIBUTE() { return "etag"; }
    static const char* REQUIRES_UPLOAD_ATTRIBUTE() { return "requiresUpload"; }
    // While this flag is set on a row, scheduleUploads and scheduleDeletions pass the project
    // over, and mergeAllDownloadedAssets picks it up.
    static const char* REQUIRES_MERGE_ATTRIBUTE() { return "requiresMerge"; }
    static const char* CHILD_ASSETS_ATTRIBUTE() { return "childAssets"; }
    // A project row without a parent is pushed only if its composite's committed state is one of
    // the two delete states.
    static const char* PARENT_ASSET_ATTRIBUTE() { return "parentAsset"; }
    static const char* ENTITY_NAME() { return "TWKAssetManagedObject"; }
    static const char* ROOT_INFO_FILE_NAME() { return "rootInfo.json.txt"; }
    static const char* CACHE_FILE_NAME() { return "AssetContextCache.sqlite"; }
    // The cache's model; its version is kept in the file and checked on open.
    static std::shared_ptr<const ns::ManagedObjectModel> cacheModel();

    // The context is returned in both cases; use it only when no error was given.
    static std::shared_ptr<TWKAssetContext>
    createContextAtPath(const std::string& path, const std::string& userId, std::int32_t environment,
                        const std::shared_ptr<VoruzaCloud>& cloud, const std::string& clientID,
                        const std::string& projectType, const std::string& metadataKey,
                        const std::string& syncGroupName, const std::string& appName,
                        const std::weak_ptr<TWKAssetContextDelegate>& delegate, ns::ErrorPtr* error);
    // The argument order differs from createContextAtPath: clientID comes after syncGroupName here
    // and before projectType there. These are strings, so the compiler does not catch a swap.
    static std::shared_ptr<TWKAssetContext>
    initWithPath(const std::string& path, const std::string& userId, std::int32_t environment,
                 const std::shared_ptr<VoruzaCloud>& cloud, const std::string& projectType,
                 const std::string& metadataKey, const std::string& syncGroupName, const std::string& clientID,
                 const std::string& appName, const std::weak_ptr<TWKAssetContextDelegate>& delegate);
    ~TWKAssetContext() override;

    [[nodiscard]] ns::ErrorPtr initializeContext();
    static bool storageRequiresConversion(const std::string& rootPath);
    bool storeAtPathIsCompatible(const std::string& cachePath) const;
    std::optional<std::string> readRootInfo(bool* storageScheme) const;
    [[nodiscard]] ns::ErrorPtr convertStorageScheme();
    [[nodiscard]] ns::ErrorPtr readAllAssetsWithRootGUID(const std::optional<std::string>& rootGuid);
    [[nodiscard]] ns::ErrorPtr saveRootCollectionGUID();

    std::shared_ptr<TWKCollectionAsset> createCollection(const std::string& guid);
    std::shared_ptr<TWKProjectAsset> createProject(const std::string& guid);
    // Callers cast the result to the kind they expect and treat null as an asset that is not
    // there.
    std::shared_ptr<TWKAsset> fetchAsset(const std::string& guid);
    // Gives the cache row rather than the asset record. A null result means the guid has no row,
    // which scheduleDeletions takes as nothing left to delete.
    std::shared_ptr<ns::ManagedObject> fetchAssetManagedObject(const std::string& guid);
    bool hasAssetWithId(const std::string& guid);
    void assetAcquired(const std::shared_ptr<TWKAsset>& asset);
    void assetReleased(const std::shared_ptr<TWKAsset>& asset);
    // What a record's destructor calls: it can no longer hand out a pointer to itself.
    void assetReleasedWithGuid(const std::string& guid);
    // TWKAssetContextManager polls this to decide when a replaced context can be shut down.
    bool hasPendingUploads();
    // Starts every push that is due; each call is counted.
    void scheduleUploads();
    // Goes up even when a missing token or the network state ends the call early, so it counts
    // requests and not pushes.
    std::uint64_t scheduleUploadsCount() const { return scheduleUploadsCount_; }
    // Each request to refresh the sync group and start the waiting transfers is counted.
    std::uint64_t updateAssetsCount() const { return updateAssetsCount_; }
    [[nodiscard]] ns::ErrorPtr saveCache();

    std::optional<ns::Date> parseDate(const std::optional<std::string>& text) const;
    std::optional<std::string> dateToString(const std::optional<ns::Date>& date) const;

    std::string rootInfoFilePath() const;
    std::string collectionsPath() const;
    std::string projectsPath() const;
    std::string cachePath() const;

    void shutdown();

    // Null once the delegate is gone or was cleared. Keep the returned pointer for the length of a
    // call so that the delegate stays alive during it.
    std::shared_ptr<TWKAssetContextDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TWKAssetContextDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& metadataKey() const { return metadataKey_; }
    void setMetadataKey(std::string key) { metadataKey_ = std::move(key); }
    const std::string& userId() const { return userId_; }
    void setUserId(std::string userId) { userId_ = std::move(userId); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::shared_ptr<TWKCollectionAsset>& rootCollection() const { return rootCollection_; }
    void setRootCollection(std::shared_ptr<TWKCollectionAsset> collection) { rootCollection_ = std::move(collection); }
    const std::string& rootPath() const { return rootPath_; }
    void setRootPath(std::string path) { rootPath_ = std::move(path); }
    const std::string& projectType() const { return projectType_; }
    void setProjectType(std::string type) { projectType_ = std::move(type); }
    const std::string& syncGroupName() const { return syncGroupName_; }
    // Hrefs are built from this name, and the monitor is made with it once. Set it before
    // synchronisation starts: an existing monitor keeps the name it was made with.
    void setSyncGroupName(std::string name) { syncGroupName_ = std::move(name); }
    const std::string& appName() const { return appName_; }
    const std::shared_ptr<TWKAccountToken>& accountToken() const { return accountToken_; }
    // Null is allowed and stops synchronisation. The call also passes the token's text to the HTTP
    // service and re-evaluates the sync state.
    void setAccountToken(std::shared_ptr<TWKAccountToken> token);
    std::int32_t minimumNetworkStateForSynchronizing() const { return minimumNetworkStateForSynchronizing_; }
    // Accepts 1 or 2 and ignores other values without a report.
    void setMinimumNetworkStateForSynchronizing(std::int32_t state);
    const std::shared_ptr<ns::ManagedObjectContext>& cacheContext() const { return cacheContext_; }
    void setCacheContext(std::shared_ptr<ns::ManagedObjectContext> context) { cacheContext_ = std::move(context); }
    // The cache is confined to one thread: the calling one from now on.
    void moveToCurrentThread();

    const std::shared_ptr<VoruzaNetworkHTTPService>& dcxService() const { return dcxService_; }
    const std::shared_ptr<VoruzaStorageSession>& dcxSession() const { return dcxSession_; }
    const std::shared_ptr<ns::OperationQueue>& dcxOperationQueue() const { return dcxOperationQueue_; }

    // Null until synchronisation is first allowed with a session present, so users of it check
    // first.
    const std::shared_ptr<VoruzaDCXSyncGroupMonitor>& dcxSyncGroupMonitor() const { return dcxSyncGroupMonitor_; }
    // Null while synchronisation is suspended; a new timer is made each time it resumes.
    const std::shared_ptr<ns::Timer>& dcxSchedulingTimer() const { return dcxSchedulingTimer_; }
    const std::set<std::string>& dcxPendingDownloads() const { return dcxPendingDownloads_; }
    const std::set<std::string>& dcxScheduledDownloads() const { return dcxScheduledDownloads_; }
    const std::set<std::string>& dcxScheduledUploads() const { return dcxScheduledUploads_; }
    const std::set<std::string>& dcxPendingDeletions() const { return dcxPendingDeletions_; }
    const std::set<std::string>& dcxScheduledDeletions() const { return dcxScheduledDeletions_; }
    std::int64_t backgroundTaskID() const { return backgroundTaskID_; }
    // Pulls and pushes go through it; the transfer engine by default.
    const std::shared_ptr<TWKCompositeTransfer>& compositeTransfer() const { return compositeTransfer_; }
    // The transfer is used without a null check when a pull or push starts. It has to call its
    // completion, because only that frees the guid from the scheduled set.
    void setCompositeTransfer(std::shared_ptr<TWKCompositeTransfer> transfer)
    {
        compositeTransfer_ = std::move(transfer);
    }

    // Synchronisation.
    bool isMinimumNetworkStateAchieved() const;
    void updateSyncState();
    // The argument is not used, and updateSyncState passes null to run a round at once.
    void handleTimer(ns::Timer* timer);
    void updateAssets();
    void startSyncGroupMonitor();
    void monitorAssetWasAdded(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasUpdated(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void monitorAssetWasDeleted(const MonitorPtr& monitor, const ResourcePtr& resource) override;
    void downloadProject(const ResourcePtr& resource);
    void scheduleDownloads();
    void scheduleDownloadWithProjectID(const std::string& guid);
    void scheduleDownloadForProjectID(const std::string& guid, const std::shared_ptr<TWKProjectAsset>& project,
                                      std::shared_ptr<VoruzaDCXComposite> composite);
    // Runs on the main thread, since it changes the guid sets and the cache. The transfer's
    // completion posts it there.
    void downloadCompleted(const PullResult& result);
    void uploadCompleted(const PushResult& result);
    void enterBackground();
    void enterForeground();
    // Takes no state, because updateSyncState reads the current one from the account model.
    void networkStateChanged() { updateSyncState(); }
    void clearAccountToken();

    // Deletions and merges of pulled projects.
    void deleteProject(const ResourcePtr& resource);
    void scheduleDeletions();
    void processDeletion(const std::string& guid);
    bool isProjectDeleted(const std::shared_ptr<TWKProjectAsset>& project) const;
    void mergeDownloadedAsset(const std::shared_ptr<TWKProjectAsset>& project);
    // The callback gets the projects before the first of them is merged. It is not called when the
    // cache cannot be read.
    void
    mergeAllDownloadedAssets(const std::function<void(const std::vector<std::shared_ptr<TWKProjectAsset>>&)>& callback);
    void updateAsset(const std::shared_ptr<TWKProjectAsset>& project);
    void updateDeletedAssset(const std::shared_ptr<TWKProjectAsset>& project,
                             const std::shared_ptr<VoruzaDCXComposite>& dcxComposite);
    void updateModifiedAsset(const std::shared_ptr<TWKProjectAsset>& project,
                             const std::shared_ptr<VoruzaDCXComposite>& dcxComposite);
    void createAssetWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite);

    // The storage service's reports. The 401 report blocks the service's thread while the token renews.
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService&) override {}
    // Only lets the service's own verification go on; it never turns it off.
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string&) override { return true; }

    // Whether synchronisation messages are logged; off at start.
    static void logSyncMessages(bool enabled) { setSyncLoggingEnabled(enabled); }
    // The switch is static, so it applies to the contexts of all users at once.
    static bool syncLoggingEnabled();
    static void setSyncLoggingEnabled(bool enabled);
    // A message through the checked formatter, while logging is on.
    static void logSync(std::string_view format, std::initializer_list<ns::FormatArg> args);

    TWKAssetContext();

private:
    void dropCache();
    // Gives no value for a name that cannot serve as a guid. Names from the service pass through
    // here before they become a folder under projectsPath().
    std::optional<std::string> guidFromEntry(const std::string& name) const;
    // With the sync group "g" and the guid "p1" this gives "assets/g/p1".
    std::string hrefForGuid(const std::string& guid) const { return "assets/" + syncGroupName_ + "/" + guid; }
    // shared_from_this needs an existing shared owner, so this cannot be used in the constructor
    // or the destructor.
    std::shared_ptr<TWKAssetContext> self() { return std::static_pointer_cast<TWKAssetContext>(shared_from_this()); }
    void applyPullError(const std::string& guid, const ns::Error& error,
                        const std::shared_ptr<TWKProjectAsset>& project);
    void applyPushError(const std::string& guid, const ns::Error& error);
    // Decides what follows a finished transfer; a failed one starts no new round, so that it is
    // not repeated at once.
    void transferEnded(bool failed);
    // The failed flag tells an unreadable cache from an empty result. It is written without a
    // check, so the pointer must not be null.
    std::vector<std::shared_ptr<ns::ManagedObject>> fetchProjectRows(const char* flagAttribute, bool* failed);

    // With 1 only network state 1 is enough; with 2 any state but 0 is.
    std::int32_t minimumNetworkStateForSynchronizing_ = 1;
    std::string appName_;
    std::unique_ptr<ns::DateFormatter> dateFormatter1_;
    std::unique_ptr<ns::DateFormatter> dateFormatter2_;
    // Weak entries let a record die while indexed. The key is the guid, so a changed guid needs
    // the old entry erased and the record acquired again.
    std::map<std::string, std::weak_ptr<TWKAsset>> assetIndex_;
    std::shared_ptr<const ns::ManagedObjectModel> cacheModel_;
    // Pending guids wait for a chance to run; scheduled ones are under way. A guid reported while
    // its pull runs sits in both download sets: the running pull leaves the scheduled set, and the
    // pending entry starts another.
    std::set<std::string> dcxPendingDownloads_, dcxScheduledDownloads_, dcxScheduledUploads_, dcxPendingDeletions_,
        dcxScheduledDeletions_;
    std::shared_ptr<ns::OperationQueue> dcxOperationQueue_;
    std::shared_ptr<VoruzaNetworkHTTPService> dcxService_;
    std::shared_ptr<VoruzaStorageSession> dcxSession_;
    std::int64_t backgroundTaskID_ = 0;
    // The service's thread loads this during a 401, so replace it only through the atomic store in
    // setAccountToken.
    std::shared_ptr<TWKAccountToken> accountToken_;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> dcxSyncGroupMonitor_;
    std::shared_ptr<ns::Timer> dcxSchedulingTimer_;
    // Weak, so that a context kept for its uploads does not keep its delegate alive.
    std::weak_ptr<TWKAssetContextDelegate> delegate_;
    std::string metadataKey_;
    std::string userId_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<TWKCollectionAsset> rootCollection_;
    std::string rootPath_;
    std::string projectType_;
    std::string syncGroupName_;
    std::shared_ptr<ns::ManagedObjectContext> cacheContext_;
    bool observing_ = false;
    std::uint64_t scheduleUploadsCount_ = 0;
    std::uint64_t updateAssetsCount_ = 0;
    std::shared_ptr<TWKCompositeTransfer> compositeTransfer_;
};
