/*
 * Stands in for the asset kit in tests: the kit object hands out contexts, storages, a context
 * manager and library facades that keep public records of calls made on them. A test sets the
 * answers it wants, such as createError, kept or pendingUploads, runs the code under test and then
 * reads the records. Both storages write to one log owned by the kit, so the order of moves and
 * cleans across schemes can be checked.
 */
#pragma once

#include "kit/TWKAssetContext.h"
#include "kit/account/TWKAccountModel.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/objects/Error.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The one double of the asset kit: its contexts, storages, context manager and library facades record what the
// model and synchronisation ask of them. Install it with TWKAssetKit::setShared.
namespace kittest {

// A private cloud of its own GUID, so the kit's cloud comparison tells two of them apart.
inline std::shared_ptr<VoruzaCloud> makePrivateCloud(const std::string& guid)
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(guid);
    cloud->setPrivateCloud(true);
    return cloud;
}

// A private cloud whose GUID no other call returns.
inline std::shared_ptr<VoruzaCloud> makeDistinctCloud()
{
    // One counter serves the whole process, so the GUIDs run "cloud-0", "cloud-1" and so on across
    // tests, and no test should expect a particular number.
    static std::atomic<int> next{0};
    return makePrivateCloud("cloud-" + std::to_string(next++));
}

class ProjectDouble : public TWKAnyProjectAsset {
public:
    explicit ProjectDouble(std::string guid) : guid_(std::move(guid)) {}
    std::string guid() const override { return guid_; }
    ns::DictionaryPtr metadata() const override { return metadata_; }
    bool isDeleted() const override { return deleted; }

    std::string guid_;
    // Callers get this same dictionary through the pointer, so entries a test adds later are
    // visible to them.
    ns::DictionaryPtr metadata_ = ns::Dictionary::create();
    bool deleted = false;
};

class CollectionDouble : public TWKAnyCollectionAsset {
public:
    std::int64_t assetCount() const override { return std::int64_t(projects.size()); }
    std::shared_ptr<TWKAnyProjectAsset> assetAtIndex(std::int64_t index) const override
    {
        // Both bounds are checked before the cast, which would turn a negative index into a huge
        // one. With two projects, 0 and 1 answer while -1 and 2 give null.
        return index >= 0 && index < assetCount() ? projects[std::size_t(index)] : nullptr;
    }
    std::int64_t indexOfAsset(const std::shared_ptr<TWKAnyProjectAsset>& asset) const override
    {
        // Projects match by object, not by GUID, so two doubles with equal GUIDs are different
        // assets. A null asset is never found, even if the list holds a null.
        for (std::size_t i = 0; i < projects.size(); ++i)
            if (asset && projects[i] == asset)
                return std::int64_t(i);
        return kTWKNotFound;
    }
    void setSortedByCreationDate(bool v) override { sorted = v; }

    std::vector<std::shared_ptr<TWKAnyProjectAsset>> projects;
    bool sorted = false;
};

// Path, user, cloud and delegate are read from the parameters it was made with. Setting a delegate
// changes only this context's copy; the kit's created list keeps the original request.
class ContextDouble : public TWKAnyAssetContext {
public:
    explicit ContextDouble(TWKAssetContextParameters p) : parameters(std::move(p)) {}
    std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const override { return root; }
    std::string rootPath() const override { return parameters.path; }
    std::string userId() const override { return parameters.userId; }
    std::shared_ptr<VoruzaCloud> cloud() const override { return parameters.cloud; }
    void setDelegate(std::weak_ptr<TWKAssetContextDelegate> d) override { parameters.delegate = std::move(d); }
    std::int32_t minimumNetworkStateForSynchronizing() const override { return networkState; }
    void setMinimumNetworkStateForSynchronizing(std::int32_t state) override
    {
        // Counts each call, even one that sets the same state again, so a test can notice needless
        // sets.
        ++networkStateSets;
        networkState = state;
    }
    bool hasPendingUploads() const override { return pendingUploads; }
    // Only the flag changes; the context goes on answering and recording calls after shutdown.
    void shutdown() override { isShutDown = true; }
    void setAccountToken(const std::shared_ptr<TWKAccountToken>& token) override { tokens.push_back(token); }
    void updateAssets() override { ++updates; }
    void mergeDownloadedAsset(const std::shared_ptr<TWKAnyProjectAsset>& project) override
    {
        merged.push_back(project);
    }
    void mergeAllDownloadedAssets(const std::function<void(const MergedProjects&)>& callback) override
    {
        ++mergeAlls;
        // The callback runs before this method returns and gets an empty set of merged projects,
        // so callers see completion synchronously.
        if (callback)
            callback({});
    }

    TWKAssetContextParameters parameters;
    std::shared_ptr<CollectionDouble> root = std::make_shared<CollectionDouble>();
    std::int32_t networkState = 1;
    int networkStateSets = 0;
    bool pendingUploads = false;
    bool isShutDown = false;
    std::vector<std::shared_ptr<TWKAccountToken>> tokens;
    int updates = 0;
    int mergeAlls = 0;
    std::vector<std::shared_ptr<TWKAnyProjectAsset>> merged;
};

// A storage of one scheme; every move and clean goes into the kit's log.
class StorageDouble : public TWKAnyStorage {
public:
    // The log is held by reference, so it must outlive the storage.
    StorageDouble(std::string scheme, std::vector<std::string>& log) : scheme_(std::move(scheme)), log_(log) {}
    std::string storagePathUser(const std::string& base, const std::string& user) const override
    {
        // No cloud level here: base "/b" and user "u" give "/b/u/AssetContext" for that scheme.
        return base + "/" + user + "/" + scheme_;
    }
    ns::ErrorPtr perhapsMoveStorage(const std::string& base, const std::string& user) override
    {
        // The move is logged even when moveError is set to make it fail. A null moveError, the
        // default, reports success.
        log_.push_back("move " + scheme_ + " " + base + " " + user);
        return moveError;
    }
    void cleanStorage(const std::string& base, const std::string& user) override
    {
        log_.push_back("clean " + scheme_ + " " + base + " " + user);
    }

    std::string scheme_;
    std::vector<std::string>& log_;
    ns::ErrorPtr moveError;
};

// Hands back a context the test keeps for its user and cloud, once.
class ContextManagerDouble : public TWKAnyAssetContextManager {
public:
    std::shared_ptr<TWKAnyAssetContext> fetchAssetContextForUserID(const std::string& user,
                                                                   const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            // Clouds are compared by pointer, so another object with the same GUID misses, while
            // two null clouds match.
            if ((*it)->userId() == user && (*it)->cloud() == cloud) {
                // The copy keeps the context alive once erase drops the list's reference. Erasing
                // also invalidates the iterator, so the loop must end here.
                auto context = *it;
                kept.erase(it);
                return context;
            }
        }
        return nullptr;
    }
    // Tracked contexts are not offered by the fetch above; a test that wants one back puts it in
    // kept itself.
    void trackAssetContext(const std::shared_ptr<TWKAnyAssetContext>& context) override { tracked.push_back(context); }
    bool hasPendingUploads() const override { return pendingUploads; }

    std::vector<std::shared_ptr<TWKAnyAssetContext>> kept;
    std::vector<std::shared_ptr<TWKAnyAssetContext>> tracked;
    bool pendingUploads = false;
};

class FacadeDouble : public TWKVoruzaLibraryFacade {
public:
    FacadeDouble(std::string r, std::shared_ptr<VoruzaCloud> c) : root(std::move(r)), cloud(std::move(c)) {}
    void shutdown() override { isShutDown = true; }
    void refreshLibraries() override { ++refreshes; }
    void updateCloud(const std::shared_ptr<VoruzaCloud>& c) override
    {
        // Holds later updates only, not the cloud given at construction, while the cloud field has
        // the latest one.
        cloudUpdates.push_back(c);
        cloud = c;
    }

    std::string root;
    std::shared_ptr<VoruzaCloud> cloud;
    bool isShutDown = false;
    int refreshes = 0;
    std::vector<std::shared_ptr<VoruzaCloud>> cloudUpdates;
};

class AssetKitDouble : public TWKAssetKit {
public:
    std::shared_ptr<TWKAnyAssetContext> createContext(const TWKAssetContextParameters& p, ns::ErrorPtr* error) override
    {
        // Recorded before the error check, so failed attempts count too and created can be longer
        // than contexts.
        created.push_back(p);
        if (createError) {
            if (error)
                *error = createError;
            return nullptr;
        }
        contexts.push_back(std::make_shared<ContextDouble>(p));
        lastContext = contexts.back();
        return lastContext;
    }
    bool storageRequiresConversion(const std::string& path) override
    {
        conversionChecks.push_back(path);
        return requiresConversion;
    }
    std::shared_ptr<TWKAnyStorage> storage(const std::string& scheme) override
    {
        // Any name other than "AssetContext" gets the library storage, so a misspelt scheme shows
        // up only as a "DesignLibraries" entry in the log.
        return scheme == "AssetContext" ? contextStorage : libraryStorage;
    }
    std::shared_ptr<TWKAnyAssetContextManager> assetContextManager() override { return manager; }
    std::shared_ptr<TWKVoruzaLibraryFacade> createFacade(const std::string& root,
                                                         const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        facades.push_back(std::make_shared<FacadeDouble>(root, cloud));
        return facades.back();
    }
    bool compareCloud(const std::shared_ptr<VoruzaCloud>& a, const std::shared_ptr<VoruzaCloud>& b) override
    {
        // Uses the kit's real comparison, so equal GUIDs match here, although the manager double
        // goes by pointer.
        return TWKAccountModel::compareCloud(a, b);
    }

    // Must stay declared before the two storages: members are initialised in this order, and both
    // storages bind a reference to the log.
    std::vector<std::string> log;
    std::shared_ptr<StorageDouble> contextStorage = std::make_shared<StorageDouble>("AssetContext", log);
    std::shared_ptr<StorageDouble> libraryStorage = std::make_shared<StorageDouble>("DesignLibraries", log);
    std::shared_ptr<ContextManagerDouble> manager = std::make_shared<ContextManagerDouble>();
    std::vector<std::shared_ptr<FacadeDouble>> facades;
    std::vector<TWKAssetContextParameters> created;
    std::vector<std::shared_ptr<ContextDouble>> contexts;
    std::shared_ptr<ContextDouble> lastContext;
    std::vector<std::string> conversionChecks;
    ns::ErrorPtr createError;
    bool requiresConversion = true;
};

} // namespace kittest
