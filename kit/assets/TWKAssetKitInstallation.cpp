/*
 * Puts handles between the application and the store: the application holds abstract kit types,
 * and each handle passes calls on to the store object behind it. TWKInstallAssetKit shares the
 * kit, from which the application gets contexts, from a context its root collection and from that
 * its projects. These three go out through handleFor, which gives the same handle for a record
 * while that handle lives. On the way back a handle is cast to its concrete class to reach the
 * record; a null handle or one of another kind yields none.
 */
#include "kit/assets/TWKAssetKitInstallation.h"

#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetContextManager.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKLibraryFacade.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/assets/TWKStorage.h"

#include <map>

namespace {

// One handle per record, so that the application can compare them.
template <class Handle, class Record> std::shared_ptr<Handle> handleFor(const std::shared_ptr<Record>& record)
{
    // Each pair of handle and record type has its own map, so assetAtIndex and
    // TWKProjectAssetHandle give the same handle for a project. The entries are weak, or the map
    // would keep handles, and through them the records, alive for good.
    static std::map<const Record*, std::weak_ptr<Handle>> handles;
    if (!record)
        return nullptr;
    // Clears entries whose handle is gone, so the map does not grow with every record ever seen.
    // erase() returns the next position, because the erased iterator can't be advanced.
    for (auto it = handles.begin(); it != handles.end();)
        it = it->second.expired() ? handles.erase(it) : std::next(it);
    // A live handle owns its record, so the address can't pass to another record meanwhile. If it
    // is reused later, lock() finds nothing and a new handle is made.
    if (auto live = handles[record.get()].lock())
        return live;
    auto handle = std::make_shared<Handle>(record);
    handles[record.get()] = handle;
    return handle;
}

// Owns the project, which therefore lives at least as long as the application holds the handle.
// The member is public so that indexOfAsset and TWKProjectAssetBehind can unwrap it.
class ProjectHandle : public TWKAnyProjectAsset {
public:
    explicit ProjectHandle(std::shared_ptr<TWKProjectAsset> project) : project(std::move(project)) {}
    std::string guid() const override { return project->guid(); }
    ns::DictionaryPtr metadata() const override { return project->metadata(); }
    bool isDeleted() const override { return project->isDeleted(); }

    std::shared_ptr<TWKProjectAsset> project;
};

class CollectionHandle : public TWKAnyCollectionAsset {
public:
    explicit CollectionHandle(std::shared_ptr<TWKCollectionAsset> collection) : collection(std::move(collection)) {}
    std::int64_t assetCount() const override { return collection->assetCount(); }
    std::shared_ptr<TWKAnyProjectAsset> assetAtIndex(std::int64_t index) const override
    {
        // With three assets, 0 to 2 go on to the collection, while -1 and 3 give nullptr.
        if (index < 0 || index >= assetCount())
            return nullptr;
        // An element that is not a TWKProjectAsset casts to null, which handleFor passes through,
        // so an index in range can give nullptr too.
        return handleFor<ProjectHandle>(std::dynamic_pointer_cast<TWKProjectAsset>(collection->assetAtIndex(index)));
    }
    std::int64_t indexOfAsset(const std::shared_ptr<TWKAnyProjectAsset>& asset) const override
    {
        auto handle = std::dynamic_pointer_cast<ProjectHandle>(asset);
        // The collection is searched for the wrapped project, not the handle.
        return handle ? collection->indexOfAsset(handle->project) : kTWKNotFound;
    }
    void setSortedByCreationDate(bool sorted) override { collection->setSortedByCreationDate(sorted); }

    std::shared_ptr<TWKCollectionAsset> collection;
};

class ContextHandle : public TWKAnyAssetContext {
public:
    explicit ContextHandle(std::shared_ptr<TWKAssetContext> context) : context(std::move(context)) {}
    std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const override
    {
        return handleFor<CollectionHandle>(context->rootCollection());
    }
    std::string rootPath() const override { return context->rootPath(); }
    std::string userId() const override { return context->userId(); }
    std::shared_ptr<VoruzaCloud> cloud() const override { return context->cloud(); }
    void setDelegate(std::weak_ptr<TWKAssetContextDelegate> delegate) override
    {
        context->setDelegate(std::move(delegate));
    }
    std::int32_t minimumNetworkStateForSynchronizing() const override
    {
        return context->minimumNetworkStateForSynchronizing();
    }
    void setMinimumNetworkStateForSynchronizing(std::int32_t state) override
    {
        context->setMinimumNetworkStateForSynchronizing(state);
    }
    bool hasPendingUploads() const override { return context->hasPendingUploads(); }
    void shutdown() override { context->shutdown(); }
    void moveToCurrentThread() override { context->moveToCurrentThread(); }
    void setAccountToken(const std::shared_ptr<TWKAccountToken>& token) override { context->setAccountToken(token); }
    void updateAssets() override { context->updateAssets(); }
    void mergeDownloadedAsset(const std::shared_ptr<TWKAnyProjectAsset>& project) override
    {
        // A null or foreign project is skipped without an error.
        if (auto record = TWKProjectAssetBehind(project))
            context->mergeDownloadedAsset(record);
    }
    void mergeAllDownloadedAssets(const std::function<void(const MergedProjects&)>& callback) override
    {
        // The callback is captured by value, so it stays valid whenever the context runs the
        // lambda. It is tested inside, so the merge is requested even when the callback is empty.
        context->mergeAllDownloadedAssets([callback](const std::vector<std::shared_ptr<TWKProjectAsset>>& projects) {
            if (!callback)
                return;
            MergedProjects handles;
            // Null projects get no handle and are left out, so the list can be shorter than the
            // one received.
            for (const auto& project : projects)
                if (auto handle = TWKProjectAssetHandle(project))
                    handles.push_back(handle);
            callback(handles);
        });
    }

    std::shared_ptr<TWKAssetContext> context;
};

// Made directly and not through handleFor: two requests for the same scheme give two distinct
// handles.
class StorageHandle : public TWKAnyStorage {
public:
    explicit StorageHandle(const std::string& type) : storage(TWKStorage::initWithStorageType(type)) {}
    std::string storagePathUser(const std::string& base, const std::string& userId) const override
    {
        return storage->storagePathUser(base, userId);
    }
    ns::ErrorPtr perhapsMoveStorage(const std::string& base, const std::string& userId) override
    {
        return storage->perhapsMoveStorage(base, userId);
    }
    void cleanStorage(const std::string& base, const std::string& userId) override
    {
        storage->cleanStorage(base, userId);
    }

    std::shared_ptr<TWKStorage> storage;
};

// Holds no state and asks for the manager instance on each call, so all its handles would act on
// whatever instance() returns.
class ManagerHandle : public TWKAnyAssetContextManager {
public:
    std::shared_ptr<TWKAnyAssetContext> fetchAssetContextForUserID(const std::string& userId,
                                                                   const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        return TWKAssetContextHandle(TWKAssetContextManager::instance()->fetchAssetContextForUserID(userId, cloud));
    }
    void trackAssetContext(const std::shared_ptr<TWKAnyAssetContext>& context) override
    {
        if (auto store = TWKAssetContextBehind(context))
            TWKAssetContextManager::instance()->trackAssetContext(store);
    }
    bool hasPendingUploads() const override { return TWKAssetContextManager::instance()->hasPendingUploads(); }
};

class StoreKit : public TWKAssetKit {
public:
    std::shared_ptr<TWKAnyAssetContext> createContext(const TWKAssetContextParameters& p, ns::ErrorPtr* error) override
    {
        // A local error is passed down even if the caller gave no place for one, because the
        // result depends on it: with an error set, nullptr is returned whatever context came back.
        // On success the caller's error is overwritten with null.
        ns::ErrorPtr failure;
        auto context =
            TWKAssetContext::createContextAtPath(p.path, p.userId, p.environment, p.cloud, p.clientID, p.projectType,
                                                 p.metadataKey, p.syncGroupName, p.appName, p.delegate, &failure);
        if (error)
            *error = failure;
        return failure ? nullptr : TWKAssetContextHandle(context);
    }
    bool storageRequiresConversion(const std::string& path) override
    {
        return TWKAssetContext::storageRequiresConversion(path);
    }
    std::shared_ptr<TWKAnyStorage> storage(const std::string& scheme) override
    {
        return std::make_shared<StorageHandle>(scheme);
    }
    std::shared_ptr<TWKAnyAssetContextManager> assetContextManager() override { return manager_; }
    std::shared_ptr<TWKVoruzaLibraryFacade> createFacade(const std::string& root,
                                                         const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        return TWKLibraryFacade::createFacadeAtRoot(root, cloud);
    }
    bool compareCloud(const std::shared_ptr<VoruzaCloud>& a, const std::shared_ptr<VoruzaCloud>& b) override
    {
        return TWKAccountModel::compareCloud(a, b);
    }

private:
    // Created once with the kit, so repeated calls to assetContextManager() return the same
    // pointer.
    std::shared_ptr<ManagerHandle> manager_ = std::make_shared<ManagerHandle>();
};

} // namespace

void TWKInstallAssetKit()
{
    // Another call would share a fresh kit with a new manager handle; the maps in handleFor are
    // static, so handles already given out would still be found.
    TWKAssetKit::setShared(std::make_shared<StoreKit>());
}

std::shared_ptr<TWKAssetContext> TWKAssetContextBehind(const std::shared_ptr<TWKAnyAssetContext>& handle)
{
    auto h = std::dynamic_pointer_cast<ContextHandle>(handle);
    return h ? h->context : nullptr;
}

std::shared_ptr<TWKAnyAssetContext> TWKAssetContextHandle(const std::shared_ptr<TWKAssetContext>& context)
{
    return handleFor<ContextHandle>(context);
}

std::shared_ptr<TWKProjectAsset> TWKProjectAssetBehind(const std::shared_ptr<TWKAnyProjectAsset>& handle)
{
    auto h = std::dynamic_pointer_cast<ProjectHandle>(handle);
    return h ? h->project : nullptr;
}

std::shared_ptr<TWKAnyProjectAsset> TWKProjectAssetHandle(const std::shared_ptr<TWKProjectAsset>& project)
{
    return handleFor<ProjectHandle>(project);
}
