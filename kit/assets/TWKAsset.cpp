/*
 * Implements the part common to assets: identity, lookup of the parent, saving, deleting and
 * change notices. An asset lives in two places, a folder on disk named after its guid and a row in
 * the cache of its context, and save and deleteAsset keep the two in step. The context is held
 * weakly, so methods that need it lock it first and cope with its absence. Parent links are read
 * from the cache row each time and not kept in the asset.
 */
#include "kit/assets/TWKAsset.h"

#include "kit/Paths.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

// A null error means success and logs nothing, so the result of a call can be passed in directly,
// as deleteAsset does.
void twk::logFailure(const ns::ErrorPtr& error, const std::string& step)
{
    if (error)
        ns::logWarning(step + " failed: " + error->description());
}

const char* const kTWKAssetAddedNotification = "TWKAssetAddedToCollectionNotification";
const char* const kTWKAssetRemovedNotification = "TWKAssetRemovedFromCollectionNotification";
const char* const kTWKAssetMovedNotification = "TWKAssetMovedInCollectionNotification";
const char* const kTWKAssetsReorderedNotification = "TWKAssetsReorderedInCollectionNotification";
const char* const kTWKAssetIndexKey = "TWKAssetIndexKey";
const char* const kTWKAssetSrcIndexKey = "TWKAssetSrcIndexKey";
const char* const kTWKAssetDstIndexKey = "TWKAssetDstIndexKey";
const char* const kTWKAssetModelErrorDomain = "TWKAssetModel Error Domain";
const char* const kTWKQJStorageCollectionType = "application/vnd.voruza.directory+json";

TWKAsset::TWKAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
                   const std::optional<ns::Date>& creationDate, const std::weak_ptr<TWKAssetContext>& context)
    : mimetype_(mimetype.value_or("")), guid_(guid ? *guid : twk::GuidString()), modificationDate_(ns::Date::now()),
      context_(context)
{
    // Set in the body, once modificationDate_ has its value, so a new asset without a given date
    // starts with two identical dates.
    creationDate_ = creationDate.value_or(modificationDate_);
}

// Tells the context that this guid has no live object any more. Only the guid is passed, because
// shared_from_this cannot be used in a destructor. A deleted asset has already been reported by
// deleteAsset.
TWKAsset::~TWKAsset()
{
    if (!isDeleted_)
        if (auto context = context_.lock())
            context->assetReleasedWithGuid(guid_);
}

ns::NotificationCenter& TWKAsset::notificationCenter()
{
    // Created on first use and never destroyed, so assets that die during program exit can still
    // reach it.
    static auto* center = new ns::NotificationCenter;
    return *center;
}

void TWKAsset::addObserver(const void* observer, ns::NotificationBlock selector, const std::string& forName)
{
    // Passing this as the sender limits the observer to notices from this one asset, so it has to
    // be removed through the same asset.
    notificationCenter().addObserver(observer, forName, this, std::move(selector));
}

void TWKAsset::removeObserver(const void* observer, const std::string& forName)
{
    notificationCenter().removeObserver(observer, forName, this);
}

void TWKAsset::post(const char* name, ns::DictionaryPtr userInfo)
{
    notificationCenter().postNotificationName(name, this, std::move(userInfo));
}

std::optional<std::string> TWKAsset::folderPath() const
{
    auto base = persistentFilePath();
    if (!base)
        return std::nullopt;
    return ns::path::appendingComponent(*base, guid_);
}

// Null can mean that there is no parent, no row yet or no context any more; the caller cannot tell
// which.
std::shared_ptr<ns::ManagedObject> TWKAsset::parentAsset() const
{
    auto context = this->context();
    auto row = context ? context->fetchAssetManagedObject(guid_) : nullptr;
    return row ? row->objectForKey(TWKAssetContext::PARENT_ASSET_ATTRIBUTE()) : nullptr;
}

std::shared_ptr<TWKCollectionAsset> TWKAsset::parentCollection() const
{
    auto parent = parentAsset();
    auto context = this->context();
    if (!parent || !context)
        return nullptr;
    // The result is also null when the parent turns out not to be a collection.
    return std::dynamic_pointer_cast<TWKCollectionAsset>(
        context->fetchAsset(parent->valueForKey(TWKAssetContext::GUID_ATTRIBUTE()).stringOr()));
}

// Writes the folder and manifest first, then the cache row, and returns null on success. A failure
// ends the save but undoes nothing: if the cache step fails, the manifest is already on disk and
// the modification date has moved on.
ns::ErrorPtr TWKAsset::save()
{
    modificationDate_ = ns::Date::now();
    auto folder = folderPath();
    auto fm = ns::FileManager::defaultManager();
    if (!folder)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    if (!fm->fileExistsAtPath(*folder)) {
        ns::ErrorPtr error;
        if (!fm->createDirectoryAtPath(*folder, true, &error))
            return error;
    }
    if (auto error = writeManifestToDisk())
        return error;
    auto row = commitToCache();
    auto context = this->context();
    if (!row || !context)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    return context->saveCache();
}

// Finds or inserts the row for this asset. An existing row is returned untouched, so guid,
// creation date and type are written only on insertion. The new row is not stored until saveCache
// runs, which save does afterwards.
std::shared_ptr<ns::ManagedObject> TWKAsset::commitToCache()
{
    auto context = this->context();
    if (!context || !context->cacheContext())
        return nullptr;
    if (auto row = context->fetchAssetManagedObject(guid_))
        return row;
    auto row = context->cacheContext()->insertNewObjectForEntityForName(TWKAssetContext::ENTITY_NAME());
    row->setValue(guid_, TWKAssetContext::GUID_ATTRIBUTE());
    row->setValue(creationDate_, TWKAssetContext::CREATION_DATE_ATTRIBUTE());
    row->setValue(assetType(), TWKAssetContext::TYPE_ATTRIBUTE());
    return row;
}

// Removes the row, then the folder, then tells the context. A cache that fails to save is only
// logged, and the folder is removed all the same.
void TWKAsset::deleteAsset()
{
    auto context = this->context();
    if (context) {
        if (auto row = context->fetchAssetManagedObject(guid_)) {
            context->cacheContext()->deleteObject(row);
            twk::logFailure(context->saveCache(), "Saving the asset cache after deleting " + guid_);
        }
    }
    // An asset that was never saved has no folder, so its absence is no error.
    if (auto folder = folderPath(); folder && ns::FileManager::defaultManager()->fileExistsAtPath(*folder))
        ns::FileManager::defaultManager()->removeItemOrLog(*folder);
    if (context)
        context->assetReleased(std::static_pointer_cast<TWKAsset>(shared_from_this()));
    // Keeps the destructor from reporting the release a second time.
    isDeleted_ = true;
}

// Expects the link to the old parent to be cut already. If the row still names a parent, the asset
// stays; otherwise it is deleted together with its folder.
void TWKAsset::removedFromParentAsset()
{
    if (!parentAsset())
        deleteAsset();
}
