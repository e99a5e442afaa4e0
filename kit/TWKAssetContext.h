#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The asset kit as the application uses it: the local project store of one user and cloud, its
// storage folders, the kept contexts and the design-library facade, as TWKAny… interfaces. The store's
// own classes (kit/assets) sit behind them once TWKInstallAssetKit has set TWKAssetKit::setShared at
// start-up; tests install doubles.

class VoruzaCloud;
class VoruzaDCXComposite;
class VoruzaDCXCompositeMutableBranch;
class TWKAnyAssetContext;
class TWKAccountToken;

// The not-found index of a collection.
inline constexpr std::int64_t kTWKNotFound = std::numeric_limits<std::int64_t>::max();

class TWKAnyProjectAsset : public ns::Object {
public:
    virtual std::string guid() const = 0;
    // The project's mutable metadata, saved with the project; nullptr when it has none.
    virtual ns::DictionaryPtr metadata() const = 0;
    virtual bool isDeleted() const = 0;
};

// The root project list.
class TWKAnyCollectionAsset {
public:
    virtual ~TWKAnyCollectionAsset() = default;
    virtual std::int64_t assetCount() const = 0;
    virtual std::shared_ptr<TWKAnyProjectAsset> assetAtIndex(std::int64_t index) const = 0;
    // kTWKNotFound when the asset is absent or nil.
    virtual std::int64_t indexOfAsset(const std::shared_ptr<TWKAnyProjectAsset>& asset) const = 0;
    virtual void setSortedByCreationDate(bool sorted) = 0;
};

class TWKAssetContextDelegate {
public:
    virtual ~TWKAssetContextDelegate() = default;
    virtual void TWKAssetContextTokenInvalid(TWKAnyAssetContext& context) = 0;
    virtual void TWKAssetContextDownloadedChanges(TWKAnyAssetContext& context,
                                                  const std::shared_ptr<TWKAnyProjectAsset>& project) = 0;
    virtual void TWKAssetContextQuotaExceeded(TWKAnyAssetContext& context) = 0;
    virtual void TWKAssetContextDownloadedBytes(TWKAnyAssetContext&, std::int64_t /*bytes*/) {}
    virtual void TWKAssetContextUploadedBytes(TWKAnyAssetContext&, std::int64_t /*bytes*/) {}
    // The branch to resolve a pull of the composite with; nullptr leaves the choice to the context.
    virtual std::shared_ptr<VoruzaDCXCompositeMutableBranch>
    TWKAssetContextWillMergeComposite(const std::shared_ptr<VoruzaDCXComposite>&)
    {
        return nullptr;
    }
};

struct TWKAssetContextParameters {
    std::string path;
    std::string userId;
    std::int32_t environment = 1;
    std::shared_ptr<VoruzaCloud> cloud;
    std::string clientID;
    std::string projectType;
    std::string metadataKey;
    std::string syncGroupName;
    std::string appName;
    std::weak_ptr<TWKAssetContextDelegate> delegate;
};

// A storage scheme ("AssetContext" or "DesignLibraries").
class TWKAnyStorage {
public:
    virtual ~TWKAnyStorage() = default;
    static std::shared_ptr<TWKAnyStorage> storageForAssetContext();
    static std::shared_ptr<TWKAnyStorage> storageForDesignLibraries();
    // base / user / cloud / storage type.
    virtual std::string storagePathUser(const std::string& basePath, const std::string& userId) const = 0;
    // Moves an older layout's storage into place when needed; the error or nullptr.
    [[nodiscard]] virtual ns::ErrorPtr perhapsMoveStorage(const std::string& basePath, const std::string& userId) = 0;
    // Deletes every other user's folder under the base path, and the older layout's storage.
    virtual void cleanStorage(const std::string& basePath, const std::string& userId) = 0;
};

class TWKAnyAssetContext : public ns::Object {
public:
    // Opens or creates the store; nullptr and the error on failure. Runs off the main thread.
    static std::shared_ptr<TWKAnyAssetContext> createContextAtPath(const TWKAssetContextParameters& parameters,
                                                                   ns::ErrorPtr* error);
    static bool storageRequiresConversion(const std::string& path);

    virtual std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const = 0;
    virtual std::string rootPath() const = 0;
    virtual std::string userId() const = 0;
    virtual std::shared_ptr<VoruzaCloud> cloud() const = 0;
    virtual void setDelegate(std::weak_ptr<TWKAssetContextDelegate> delegate) = 0;
    // 1 or 2 (any network); other values are ignored.
    virtual std::int32_t minimumNetworkStateForSynchronizing() const = 0;
    virtual void setMinimumNetworkStateForSynchronizing(std::int32_t state) = 0;
    // Projects are still waiting to reach the cloud.
    virtual bool hasPendingUploads() const { return false; }
    virtual void shutdown() = 0;
    // A context opened on a worker is used on the main thread once installed there.
    virtual void moveToCurrentThread() {}

    // Synchronisation as the sync manager drives it; a context that does not synchronise ignores it.
    // Sync runs only with a token; nil drops it.
    virtual void setAccountToken(const std::shared_ptr<TWKAccountToken>& /*token*/) {}
    virtual void updateAssets() {}
    // Merges the project's downloaded changes when it needs a merge from the cloud.
    virtual void mergeDownloadedAsset(const std::shared_ptr<TWKAnyProjectAsset>& /*project*/) {}
    // Hands `callback` the projects that need a merge, then merges each.
    using MergedProjects = std::vector<std::shared_ptr<TWKAnyProjectAsset>>;
    virtual void mergeAllDownloadedAssets(const std::function<void(const MergedProjects&)>& /*callback*/) {}
};

// Keeps contexts of earlier clouds alive while they still upload.
class TWKAnyAssetContextManager {
public:
    virtual ~TWKAnyAssetContextManager() = default;
    static std::shared_ptr<TWKAnyAssetContextManager> instance();
    // Returns and forgets a kept context of that user and cloud.
    virtual std::shared_ptr<TWKAnyAssetContext>
    fetchAssetContextForUserID(const std::string& userId, const std::shared_ptr<VoruzaCloud>& cloud) = 0;
    virtual void trackAssetContext(const std::shared_ptr<TWKAnyAssetContext>& context) = 0;
    // A kept context still has projects to push.
    virtual bool hasPendingUploads() const { return false; }
};

class TWKVoruzaLibraryFacade {
public:
    virtual ~TWKVoruzaLibraryFacade() = default;
    static std::shared_ptr<TWKVoruzaLibraryFacade> createFacadeAtRoot(const std::string& root,
                                                                      const std::shared_ptr<VoruzaCloud>& cloud);
    virtual void shutdown() = 0;
    virtual void refreshLibraries() = 0;
    virtual void updateCloud(const std::shared_ptr<VoruzaCloud>& cloud) = 0;
    // A library sync is running.
    virtual bool isSynchronizing() const { return false; }
};

// The kit's class-level operations, installed once.
class TWKAssetKit {
public:
    virtual ~TWKAssetKit() = default;
    static std::shared_ptr<TWKAssetKit> shared() { return slot(); }
    static void setShared(std::shared_ptr<TWKAssetKit> kit) { slot() = std::move(kit); }

    virtual std::shared_ptr<TWKAnyAssetContext> createContext(const TWKAssetContextParameters& parameters,
                                                              ns::ErrorPtr* error) = 0;
    virtual bool storageRequiresConversion(const std::string& path) = 0;
    virtual std::shared_ptr<TWKAnyStorage> storage(const std::string& scheme) = 0;
    virtual std::shared_ptr<TWKAnyAssetContextManager> assetContextManager() = 0;
    virtual std::shared_ptr<TWKVoruzaLibraryFacade> createFacade(const std::string& root,
                                                                 const std::shared_ptr<VoruzaCloud>& cloud) = 0;
    // +[TWKAccountModel compareCloud:toCloud:]: nil stands for the public cloud.
    virtual bool compareCloud(const std::shared_ptr<VoruzaCloud>& a, const std::shared_ptr<VoruzaCloud>& b) = 0;

private:
    static std::shared_ptr<TWKAssetKit>& slot()
    {
        static std::shared_ptr<TWKAssetKit> kit;
        return kit;
    }
};

inline std::shared_ptr<TWKAnyStorage> TWKAnyStorage::storageForAssetContext()
{
    auto kit = TWKAssetKit::shared();
    return kit ? kit->storage("AssetContext") : nullptr;
}

inline std::shared_ptr<TWKAnyStorage> TWKAnyStorage::storageForDesignLibraries()
{
    auto kit = TWKAssetKit::shared();
    return kit ? kit->storage("DesignLibraries") : nullptr;
}

inline std::shared_ptr<TWKAnyAssetContext>
TWKAnyAssetContext::createContextAtPath(const TWKAssetContextParameters& parameters, ns::ErrorPtr* error)
{
    auto kit = TWKAssetKit::shared();
    return kit ? kit->createContext(parameters, error) : nullptr;
}

inline bool TWKAnyAssetContext::storageRequiresConversion(const std::string& path)
{
    auto kit = TWKAssetKit::shared();
    return kit && kit->storageRequiresConversion(path);
}

inline std::shared_ptr<TWKAnyAssetContextManager> TWKAnyAssetContextManager::instance()
{
    auto kit = TWKAssetKit::shared();
    return kit ? kit->assetContextManager() : nullptr;
}

inline std::shared_ptr<TWKVoruzaLibraryFacade>
TWKVoruzaLibraryFacade::createFacadeAtRoot(const std::string& root, const std::shared_ptr<VoruzaCloud>& cloud)
{
    auto kit = TWKAssetKit::shared();
    return kit ? kit->createFacade(root, cloud) : nullptr;
}
