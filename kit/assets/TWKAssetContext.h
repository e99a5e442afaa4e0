#pragma once

#include "kit/TWKAssetContext.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <cstdint>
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
class VoruzaDCXSyncGroupMonitor;

// The local store of one user's projects on one cloud: a root folder with one composite folder per
// project and one manifest per collection, the root information file naming the root collection, and a
// cache database with one row per asset. It hands out the asset records and indexes those alive. Main
// thread only.
class TWKAssetContext : public ns::Object, public VoruzaNetworkHTTPServiceDelegate {
public:
    static const char* GUID_ATTRIBUTE() { return "guid"; }
    static const char* TYPE_ATTRIBUTE() { return "type"; }
    static const char* CREATION_DATE_ATTRIBUTE() { return "creationDate"; }
    static const char* ETAG_ATTRIBUTE() { return "etag"; }
    static const char* REQUIRES_UPLOAD_ATTRIBUTE() { return "requiresUpload"; }
    static const char* REQUIRES_MERGE_ATTRIBUTE() { return "requiresMerge"; }
    static const char* CHILD_ASSETS_ATTRIBUTE() { return "childAssets"; }
    static const char* PARENT_ASSET_ATTRIBUTE() { return "parentAsset"; }
    static const char* ENTITY_NAME() { return "TWKAssetManagedObject"; }
    static const char* ROOT_INFO_FILE_NAME() { return "rootInfo.json.txt"; }
    static const char* CACHE_FILE_NAME() { return "AssetContextCache.sqlite"; }
    // The cache's model; its version is kept in the file and checked on open.
    static std::shared_ptr<const ns::ManagedObjectModel> cacheModel();

    // The context is returned in both cases; use it only when no error was given.
    static std::shared_ptr<TWKAssetContext> createContextAtPath(
        const std::string& path, const std::string& userId, std::int32_t environment,
        const std::shared_ptr<VoruzaCloud>& cloud, const std::string& clientID, const std::string& projectType,
        const std::string& metadataKey, const std::string& syncGroupName, const std::string& appName,
        const std::weak_ptr<TWKAssetContextDelegate>& delegate, ns::ErrorPtr* error);
    static std::shared_ptr<TWKAssetContext> initWithPath(
        const std::string& path, const std::string& userId, std::int32_t environment,
        const std::shared_ptr<VoruzaCloud>& cloud, const std::string& projectType, const std::string& metadataKey,
        const std::string& syncGroupName, const std::string& clientID, const std::string& appName,
        const std::weak_ptr<TWKAssetContextDelegate>& delegate);
    ~TWKAssetContext() override;

    ns::ErrorPtr initializeContext();
    static bool storageRequiresConversion(const std::string& rootPath);
    bool storeAtPathIsCompatible(const std::string& cachePath) const;
    std::optional<std::string> readRootInfo(bool* storageScheme) const;
    ns::ErrorPtr convertStorageScheme();
    ns::ErrorPtr readAllAssetsWithRootGUID(const std::optional<std::string>& rootGuid);
    ns::ErrorPtr saveRootCollectionGUID();

    std::shared_ptr<TWKCollectionAsset> createCollection(const std::string& guid);
    std::shared_ptr<TWKProjectAsset> createProject(const std::string& guid);
    std::shared_ptr<TWKAsset> fetchAsset(const std::string& guid);
    std::shared_ptr<ns::ManagedObject> fetchAssetManagedObject(const std::string& guid);
    bool hasAssetWithId(const std::string& guid);
    void assetAcquired(const std::shared_ptr<TWKAsset>& asset);
    void assetReleased(const std::shared_ptr<TWKAsset>& asset);
    // What a record's destructor calls: it can no longer hand out a pointer to itself.
    void assetReleasedWithGuid(const std::string& guid);
    bool hasPendingUploads();
    // Asks for the waiting uploads to start. The uploads come with the synchronisation; until then only
    // the asks are counted.
    void scheduleUploads() { ++scheduleUploadsCount_; }
    std::uint64_t scheduleUploadsCount() const { return scheduleUploadsCount_; }
    // Asks for the sync group to be refreshed and the waiting transfers to start; counted likewise until the
    // synchronisation comes.
    void updateAssets() { ++updateAssetsCount_; }
    std::uint64_t updateAssetsCount() const { return updateAssetsCount_; }
    ns::ErrorPtr saveCache();

    std::optional<ns::Date> parseDate(const std::optional<std::string>& text) const;
    std::optional<std::string> dateToString(const std::optional<ns::Date>& date) const;

    std::string rootInfoFilePath() const;
    std::string collectionsPath() const;
    std::string projectsPath() const;
    std::string cachePath() const;

    void shutdown();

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
    void setSyncGroupName(std::string name) { syncGroupName_ = std::move(name); }
    const std::string& appName() const { return appName_; }
    const std::shared_ptr<TWKAccountToken>& accountToken() const { return accountToken_; }
    void setAccountToken(std::shared_ptr<TWKAccountToken> token);
    std::int32_t minimumNetworkStateForSynchronizing() const { return minimumNetworkStateForSynchronizing_; }
    void setMinimumNetworkStateForSynchronizing(std::int32_t state);
    const std::shared_ptr<ns::ManagedObjectContext>& cacheContext() const { return cacheContext_; }
    void setCacheContext(std::shared_ptr<ns::ManagedObjectContext> context) { cacheContext_ = std::move(context); }

    const std::shared_ptr<VoruzaNetworkHTTPService>& dcxService() const { return dcxService_; }
    const std::shared_ptr<VoruzaStorageSession>& dcxSession() const { return dcxSession_; }
    const std::shared_ptr<ns::OperationQueue>& dcxOperationQueue() const { return dcxOperationQueue_; }

    // Handlers of the application's notices and of the network state; their work comes with the
    // synchronisation.
    void enterBackground();
    void enterForeground();
    void networkStateChanged();

    // The storage service's reports; answered with the synchronisation, which is not here yet.
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService&) override { return false; }
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService&) override {}
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string&) override { return false; }

    // Whether synchronisation messages are logged; off at start.
    static bool syncLoggingEnabled();
    static void setSyncLoggingEnabled(bool enabled);

    TWKAssetContext();

private:
    void dropCache();
    std::optional<std::string> guidFromEntry(const std::string& name) const;

    std::int32_t minimumNetworkStateForSynchronizing_ = 1;
    std::string appName_;
    std::unique_ptr<ns::DateFormatter> dateFormatter1_;
    std::unique_ptr<ns::DateFormatter> dateFormatter2_;
    std::map<std::string, std::weak_ptr<TWKAsset>> assetIndex_;
    std::shared_ptr<const ns::ManagedObjectModel> cacheModel_;
    std::set<std::string> dcxPendingDownloads_, dcxScheduledDownloads_, dcxScheduledUploads_, dcxPendingDeletions_,
        dcxScheduledDeletions_;
    std::shared_ptr<ns::OperationQueue> dcxOperationQueue_;
    std::shared_ptr<VoruzaNetworkHTTPService> dcxService_;
    std::shared_ptr<VoruzaStorageSession> dcxSession_;
    std::int64_t backgroundTaskID_ = 0;
    std::shared_ptr<TWKAccountToken> accountToken_;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> dcxSyncGroupMonitor_;
    std::shared_ptr<ns::Timer> dcxSchedulingTimer_;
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
};
