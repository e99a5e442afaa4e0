#include "kit/assets/TWKAssetContext.h"

#include "kit/Paths.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKCompositeTransfer.h"
#include "kit/assets/TWKProjectAsset.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Application.h"

#include <atomic>

namespace {

std::atomic<bool> gSyncLogging{false};

// The storage service's session type on a cloud.
constexpr VoruzaCloudServiceType kStorageServiceType = 4;
// Bump with every change of the cache's entities: an older file is then removed and rebuilt.
constexpr std::int64_t kCacheModelVersion = 1;

ns::ErrorPtr cocoaError(long code)
{
    return ns::Error::create(ns::kCocoaErrorDomain, code);
}

std::unique_ptr<ns::DateFormatter> makeFormatter(const char* pattern)
{
    auto formatter = std::make_unique<ns::DateFormatter>();
    formatter->setDateFormat(pattern);
    formatter->setLocale("en_US_POSIX");
    formatter->setTimeZone("GMT");
    return formatter;
}

// The entries of a folder that can be assets: a missing folder is empty.
std::vector<std::string> assetEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& name :
         ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{}))
        if (name != ".DS_Store")
            names.push_back(name);
    return names;
}

} // namespace

std::shared_ptr<const ns::ManagedObjectModel> TWKAssetContext::cacheModel()
{
    static auto model = [] {
        auto m = ns::ManagedObjectModel::create(kCacheModelVersion);
        auto& e = m->addEntity(ENTITY_NAME());
        e.addAttribute({GUID_ATTRIBUTE(), ns::AttributeType::String, false, true, {}});
        e.addAttribute(TYPE_ATTRIBUTE(), ns::AttributeType::Integer);
        e.addAttribute(CREATION_DATE_ATTRIBUTE(), ns::AttributeType::Date);
        e.addAttribute(ETAG_ATTRIBUTE(), ns::AttributeType::String, true);
        e.addAttribute({REQUIRES_UPLOAD_ATTRIBUTE(), ns::AttributeType::Boolean, false, false, ns::Value(false)});
        e.addAttribute({REQUIRES_MERGE_ATTRIBUTE(), ns::AttributeType::Boolean, false, false, ns::Value(false)});
        e.addToOne(PARENT_ASSET_ATTRIBUTE(), ENTITY_NAME(), CHILD_ASSETS_ATTRIBUTE());
        e.addToMany(CHILD_ASSETS_ATTRIBUTE(), ENTITY_NAME(), PARENT_ASSET_ATTRIBUTE());
        m->validate();
        return std::shared_ptr<const ns::ManagedObjectModel>(m);
    }();
    return model;
}

bool TWKAssetContext::syncLoggingEnabled()
{
    return gSyncLogging;
}
void TWKAssetContext::setSyncLoggingEnabled(bool enabled)
{
    gSyncLogging = enabled;
}

TWKAssetContext::TWKAssetContext() = default;

std::shared_ptr<TWKAssetContext>
TWKAssetContext::createContextAtPath(const std::string& path, const std::string& userId, std::int32_t environment,
                                     const std::shared_ptr<VoruzaCloud>& cloud, const std::string& clientID,
                                     const std::string& projectType, const std::string& metadataKey,
                                     const std::string& syncGroupName, const std::string& appName,
                                     const std::weak_ptr<TWKAssetContextDelegate>& delegate, ns::ErrorPtr* error)
{
    auto context = initWithPath(path, userId, environment, cloud, projectType, metadataKey, syncGroupName, clientID,
                                appName, delegate);
    auto failure = context->initializeContext();
    if (error)
        *error = failure;
    return context;
}

std::shared_ptr<TWKAssetContext>
TWKAssetContext::initWithPath(const std::string& path, const std::string& userId, std::int32_t environment,
                              const std::shared_ptr<VoruzaCloud>& cloud, const std::string& projectType,
                              const std::string& metadataKey, const std::string& syncGroupName,
                              const std::string& clientID, const std::string& appName,
                              const std::weak_ptr<TWKAssetContextDelegate>& delegate)
{
    auto context = std::make_shared<TWKAssetContext>();
    context->delegate_ = delegate;
    context->rootPath_ = path;
    context->userId_ = userId;
    context->cloud_ = cloud;
    context->projectType_ = projectType;
    context->metadataKey_ = metadataKey;
    context->syncGroupName_ = syncGroupName;
    context->appName_ = appName;
    context->minimumNetworkStateForSynchronizing_ = 1;

    context->dateFormatter1_ = makeFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    context->dateFormatter2_ = makeFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSS");
    context->cacheModel_ = cacheModel();

    context->dcxOperationQueue_ = ns::OperationQueue::create();
    context->compositeTransfer_ = TWKCompositeTransfer::defaultTransfer();
    context->dcxOperationQueue_->setMaxConcurrentOperationCount(2);

    // The storage service: the configured endpoint of the environment, or the cloud's own for a private
    // cloud or one read from the service.
    std::optional<ns::URL> baseURL = ns::URL::URLWithString(
        ns::AppConfiguration::stringForKey(environment != 0 ? ns::AppConfiguration::kStorageServiceProductionURL
                                                            : ns::AppConfiguration::kStorageServiceStageURL));
    if (cloud && (cloud->isPrivateCloud() || cloud->eTag())) {
        if (auto session = cloud->sessionForService(kStorageServiceType))
            if (auto service = session->serviceForSchemaId(std::string("assets")))
                baseURL = service->baseURL();
    }
    context->dcxService_ = VoruzaNetworkHTTPService::initWithUrl(baseURL, appName, {{"x-api-key", clientID}});
    context->dcxService_->setDelegate(std::static_pointer_cast<VoruzaNetworkHTTPServiceDelegate>(context));
    // The context sets the service's token itself, so the session follows no sign-in notices.
    context->dcxSession_ = std::make_shared<VoruzaStorageSession>();
    context->dcxSession_->initWithHTTPService(context->dcxService_, std::string("assets"));
    ns::NotificationCenter::defaultCenter().removeObserver(context->dcxSession_.get());

    std::weak_ptr<TWKAssetContext> weak = context;
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(context.get(), ui::ApplicationDidEnterBackgroundNotification, nullptr,
                       [weak](const ns::Notification&) {
                           if (auto c = weak.lock())
                               c->enterBackground();
                       });
    center.addObserver(context.get(), ui::ApplicationWillEnterForegroundNotification, nullptr,
                       [weak](const ns::Notification&) {
                           if (auto c = weak.lock())
                               c->enterForeground();
                       });
    context->backgroundTaskID_ = 0;
    ns::ClassObject::named("TWKAccountModel")->addObserver(context.get(), "instance.networkState", [weak](auto&&...) {
        if (auto c = weak.lock())
            c->networkStateChanged();
    });
    context->observing_ = true;
    return context;
}

TWKAssetContext::~TWKAssetContext()
{
    if (observing_)
        ns::ClassObject::named("TWKAccountModel")->removeObserver(this, "instance.networkState");
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (dcxSchedulingTimer_)
        dcxSchedulingTimer_->invalidate();
    if (dcxSyncGroupMonitor_)
        dcxSyncGroupMonitor_->stop();
    if (backgroundTaskID_ != ui::BackgroundTaskInvalid)
        if (auto app = ui::Application::sharedApplicationIfMade())
            app->endBackgroundTask(backgroundTaskID_);
}

std::string TWKAssetContext::rootInfoFilePath() const
{
    return ns::path::appendingComponent(rootPath_, ROOT_INFO_FILE_NAME());
}
std::string TWKAssetContext::collectionsPath() const
{
    return ns::path::appendingComponent(rootPath_, "collections");
}
std::string TWKAssetContext::projectsPath() const
{
    return ns::path::appendingComponent(rootPath_, "projects");
}
std::string TWKAssetContext::cachePath() const
{
    return ns::path::appendingComponent(rootPath_, CACHE_FILE_NAME());
}

void TWKAssetContext::moveToCurrentThread()
{
    if (cacheContext_)
        cacheContext_->moveToCurrentThread();
}

void TWKAssetContext::dropCache()
{
    auto coordinator = cacheContext_ ? cacheContext_->persistentStoreCoordinator() : nullptr;
    cacheContext_ = nullptr;
    // The connection goes first, and the logs with the file: a stale log beside a new file corrupts it.
    ns::ErrorPtr error;
    const bool destroyed = coordinator ? coordinator->destroyStore(&error)
                                       : ns::PersistentStoreCoordinator::destroyStoreAtPath(cachePath(), &error);
    if (!destroyed)
        ns::logWarning("Asset cache not removed: " + (error ? error->localizedDescription() : cachePath()));
}

ns::ErrorPtr TWKAssetContext::initializeContext()
{
    auto fm = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    bool isDirectory = false;
    if (fm->fileExistsAtPath(rootPath_, &isDirectory) && !fm->fileExistsAtPath(rootInfoFilePath())) {
        if (!fm->removeItemAtPath(rootPath_, &error))
            return error;
    }
    if (!fm->fileExistsAtPath(rootPath_) && !fm->createDirectoryAtPath(rootPath_, true, &error))
        return error;

    bool needsConversion = false;
    auto rootGuid = readRootInfo(&needsConversion);

    std::string cache = cachePath();
    if ((needsConversion || !storeAtPathIsCompatible(cache)) && fm->fileExistsAtPath(cache)) {
        if (!ns::PersistentStoreCoordinator::destroyStoreAtPath(cache, &error))
            return error;
    }
    bool cacheExisted = fm->fileExistsAtPath(cache);

    auto coordinator = ns::PersistentStoreCoordinator::create(cacheModel_);
    if (!coordinator->addSQLiteStoreAtPath(cache, &error)) {
        // A file the store cannot open would fail every start the same way; the next one rebuilds it.
        ns::ErrorPtr removal;
        if (!ns::PersistentStoreCoordinator::destroyStoreAtPath(cache, &removal))
            ns::logWarning("Unreadable asset cache not removed: " +
                           (removal ? removal->localizedDescription() : cache));
        return error;
    }
    cacheContext_ = ns::ManagedObjectContext::create(coordinator);

    if (needsConversion)
        if (auto conversionError = convertStorageScheme()) {
            dropCache();
            return conversionError;
        }

    if (cacheExisted) {
        if (rootGuid)
            rootCollection_ = std::dynamic_pointer_cast<TWKCollectionAsset>(fetchAsset(*rootGuid));
        if (!rootCollection_) {
            dropCache();
            return cocoaError(ns::kFileReadUnknownError);
        }
        return nullptr;
    }
    if (rootGuid) {
        auto rebuildError = readAllAssetsWithRootGUID(rootGuid);
        if (!rebuildError && rootCollection_)
            return nullptr;
        rootCollection_ = nullptr;
        dropCache();
        return rebuildError ? rebuildError : cocoaError(ns::kFileReadUnknownError);
    }

    auto root =
        TWKCollectionAsset::initWithMimetype(std::string(kTWKQJStorageCollectionType), std::nullopt, std::nullopt,
                                             std::static_pointer_cast<TWKAssetContext>(shared_from_this()));
    rootCollection_ = root;
    auto saveError = root->save();
    if (!saveError) {
        assetAcquired(root);
        saveError = saveRootCollectionGUID();
        if (!saveError)
            return nullptr;
    }
    rootCollection_ = nullptr;
    dropCache();
    return saveError;
}

bool TWKAssetContext::storageRequiresConversion(const std::string& rootPath)
{
    auto data = ns::FileManager::defaultManager()->contentsAtPath(
        ns::path::appendingComponent(rootPath, ROOT_INFO_FILE_NAME()));
    if (!data)
        return false;
    auto json = ns::JSONSerialization::JSONObjectWithData(*data);
    auto info = json ? json->dictionary() : nullptr;
    if (!info)
        return false;
    auto& scheme = info->objectForKey("storageScheme");
    return !(scheme.isNumber() && !scheme.isBool() && scheme.doubleValue() == 1);
}

bool TWKAssetContext::storeAtPathIsCompatible(const std::string& path) const
{
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path))
        return true;
    auto metadata = ns::PersistentStoreCoordinator::metadataForStoreAtPath(path);
    return !metadata || cacheModel_->isConfigurationCompatibleWithStoreMetadata(metadata);
}

std::optional<std::string> TWKAssetContext::readRootInfo(bool* storageScheme) const
{
    auto data = ns::FileManager::defaultManager()->contentsAtPath(rootInfoFilePath());
    if (!data)
        return std::nullopt;
    auto json = ns::JSONSerialization::JSONObjectWithData(*data);
    auto info = json ? json->dictionary() : nullptr;
    if (!info)
        return std::nullopt;
    auto& scheme = info->objectForKey("storageScheme");
    if (storageScheme)
        *storageScheme = !(scheme.isNumber() && !scheme.isBool() && scheme.doubleValue() == 1);
    auto* guid = info->objectForKey("rootGuid").string();
    return guid ? std::optional<std::string>(*guid) : std::nullopt;
}

ns::ErrorPtr TWKAssetContext::convertStorageScheme()
{
    auto fm = ns::FileManager::defaultManager();
    for (auto& name : assetEntries(projectsPath())) {
        std::string project = ns::path::appendingComponent(projectsPath(), name);
        if (VoruzaDCXUtils::guessLocalStorageSchemeOfCompositeAtPath(project) != 1)
            continue;
        std::string temporary = twk::NSTemporaryFilePath();
        if (temporary.empty())
            return cocoaError(ns::kFileWriteUnknownError);
        // The path comes as an empty file; the conversion wants the place itself.
        fm->removeItemOrLog(temporary);
        ns::ErrorPtr error;
        if (!VoruzaDCXUtils::convertLocalStorageScheme(1, project, 0, temporary, true, &error))
            return error ? error : cocoaError(ns::kFileWriteUnknownError);
        if (!fm->replaceItemAtPath(project, temporary, &error)) {
            fm->removeItemOrLog(temporary);
            return error;
        }
    }
    auto data = fm->contentsAtPath(rootInfoFilePath());
    if (!data)
        return nullptr;
    ns::ErrorPtr error;
    auto json = ns::JSONSerialization::JSONObjectWithData(*data, &error);
    if (!json)
        return error;
    auto info = json->dictionary();
    if (!info)
        return cocoaError(ns::kPropertyListReadCorruptError);
    info->setObject(1, "storageScheme");
    auto text = ns::JSONSerialization::dataWithJSONObject(ns::Value(info), false, &error);
    if (!text)
        return error;
    if (!fm->writeString(*text, rootInfoFilePath(), true))
        return cocoaError(ns::kFileWriteUnknownError);
    return nullptr;
}

ns::ErrorPtr TWKAssetContext::readAllAssetsWithRootGUID(const std::optional<std::string>& rootGuid)
{
    for (auto& name : assetEntries(projectsPath())) {
        auto project = createProject(name);
        project->commitToCache();
        assetAcquired(project);
    }
    std::vector<std::shared_ptr<TWKCollectionAsset>> collections;
    for (auto& name : assetEntries(collectionsPath())) {
        auto collection = createCollection(name);
        collection->commitToCache();
        assetAcquired(collection);
        collections.push_back(collection);
        if (rootGuid && name == *rootGuid)
            rootCollection_ = collection;
    }
    // Only now does every member, collections included, have a row to be found by.
    for (auto& collection : collections)
        collection->commitToCache();
    return saveCache();
}

ns::ErrorPtr TWKAssetContext::saveRootCollectionGUID()
{
    auto info = ns::Dictionary::create(
        {{"rootGuid", rootCollection_ ? rootCollection_->guid() : std::string()}, {"storageScheme", 1}});
    ns::ErrorPtr error;
    auto text = ns::JSONSerialization::dataWithJSONObject(ns::Value(info), false, &error);
    if (!text)
        return error;
    // Written over the old file in one step, never removed first: a store without it is wiped at start.
    if (!ns::FileManager::defaultManager()->writeString(*text, rootInfoFilePath(), true))
        return cocoaError(ns::kFileWriteUnknownError);
    return nullptr;
}

std::shared_ptr<TWKCollectionAsset> TWKAssetContext::createCollection(const std::string& guid)
{
    return TWKCollectionAsset::initFromManifestWithGuid(guid,
                                                        std::static_pointer_cast<TWKAssetContext>(shared_from_this()));
}

std::shared_ptr<TWKProjectAsset> TWKAssetContext::createProject(const std::string& guid)
{
    return TWKProjectAsset::initFromManifestWithGuid(guid,
                                                     std::static_pointer_cast<TWKAssetContext>(shared_from_this()));
}

std::optional<std::string> TWKAssetContext::guidFromEntry(const std::string& name) const
{
    // A GUID names a folder of the store: one plain path component.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

std::shared_ptr<TWKAsset> TWKAssetContext::fetchAsset(const std::string& guid)
{
    if (auto it = assetIndex_.find(guid); it != assetIndex_.end())
        if (auto live = it->second.lock())
            return live;
    if (!guidFromEntry(guid))
        return nullptr;
    auto row = fetchAssetManagedObject(guid);
    if (!row)
        return nullptr;
    auto fm = ns::FileManager::defaultManager();
    std::shared_ptr<TWKAsset> asset;
    switch (row->valueForKey(TYPE_ATTRIBUTE()).integerValue()) {
    case 0:
        if (fm->fileExistsAtPath(ns::path::appendingComponent(collectionsPath(), guid)))
            asset = createCollection(guid);
        break;
    case 1:
        if (fm->fileExistsAtPath(ns::path::appendingComponent(projectsPath(), guid)))
            asset = createProject(guid);
        break;
    default:
        break;
    }
    if (asset) {
        assetAcquired(asset);
        return asset;
    }
    cacheContext_->deleteObject(row);
    return nullptr;
}

std::shared_ptr<ns::ManagedObject> TWKAssetContext::fetchAssetManagedObject(const std::string& guid)
{
    if (!cacheContext_)
        return nullptr;
    auto rows = cacheContext_->executeFetchRequest({ENTITY_NAME(), ns::Predicate::equal(GUID_ATTRIBUTE(), guid), 1});
    return rows && !rows->empty() ? rows->front() : nullptr;
}

bool TWKAssetContext::hasAssetWithId(const std::string& guid)
{
    if (auto it = assetIndex_.find(guid); it != assetIndex_.end() && !it->second.expired())
        return true;
    return fetchAssetManagedObject(guid) != nullptr;
}

void TWKAssetContext::assetAcquired(const std::shared_ptr<TWKAsset>& asset)
{
    if (asset)
        assetIndex_[asset->guid()] = asset;
}

void TWKAssetContext::assetReleased(const std::shared_ptr<TWKAsset>& asset)
{
    if (!asset)
        return;
    auto it = assetIndex_.find(asset->guid());
    if (it != assetIndex_.end()) {
        auto live = it->second.lock();
        if (!live || live == asset)
            assetIndex_.erase(it);
    }
}

void TWKAssetContext::assetReleasedWithGuid(const std::string& guid)
{
    // Only a dead entry goes: another live record of the GUID may have taken the place.
    auto it = assetIndex_.find(guid);
    if (it != assetIndex_.end() && it->second.expired())
        assetIndex_.erase(it);
}

bool TWKAssetContext::hasPendingUploads()
{
    if (!cacheContext_)
        return false;
    auto rows = cacheContext_->executeFetchRequest(
        {ENTITY_NAME(),
         ns::Predicate::andPredicate(
             {ns::Predicate::equal(TYPE_ATTRIBUTE(), 1), ns::Predicate::isTrue(REQUIRES_UPLOAD_ATTRIBUTE())}),
         1});
    return rows && !rows->empty();
}

ns::ErrorPtr TWKAssetContext::saveCache()
{
    if (!cacheContext_)
        return nullptr;
    ns::ErrorPtr error;
    if (cacheContext_->save(&error))
        return nullptr;
    return error;
}

std::optional<ns::Date> TWKAssetContext::parseDate(const std::optional<std::string>& text) const
{
    if (!text)
        return std::nullopt;
    if (auto date = dateFormatter1_->dateFromString(*text))
        return date;
    return dateFormatter2_->dateFromString(*text);
}

std::optional<std::string> TWKAssetContext::dateToString(const std::optional<ns::Date>& date) const
{
    if (!date)
        return std::nullopt;
    return dateFormatter1_->stringFromDate(*date);
}

void TWKAssetContext::shutdown()
{
    dcxOperationQueue_->cancelAllOperations();
    setAccountToken(nullptr);
    if (dcxService_) {
        dcxService_->invalidateServiceCancelingPendingRequests(true);
        dcxService_->setSuspended(false);
        dcxService_->setDelegate(std::weak_ptr<VoruzaNetworkHTTPServiceDelegate>());
        dcxService_ = nullptr;
    }
    dcxSession_ = nullptr;
    if (dcxSyncGroupMonitor_)
        dcxSyncGroupMonitor_->stop();
    dcxSyncGroupMonitor_ = nullptr;
}
