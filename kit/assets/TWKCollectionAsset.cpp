#include "kit/assets/TWKCollectionAsset.h"

#include "kit/TWKCommandError.h"
#include "kit/assets/TWKAssetContext.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"

#include <algorithm>
#include <set>

namespace {

ns::ErrorPtr modelError(long code)
{
    return ns::Error::create(kTWKAssetModelErrorDomain, code);
}

ns::PredicatePtr guidIn(const std::vector<std::string>& guids)
{
    return ns::Predicate::in(TWKAssetContext::GUID_ATTRIBUTE(), std::vector<ns::Value>(guids.begin(), guids.end()));
}

} // namespace

std::shared_ptr<TWKCollectionAsset> TWKCollectionAsset::initWithMimetype(const std::optional<std::string>& mimetype,
                                                                         const std::optional<std::string>& guid,
                                                                         const std::optional<ns::Date>& creationDate,
                                                                         const std::weak_ptr<TWKAssetContext>& context)
{
    return std::make_shared<TWKCollectionAsset>(mimetype, guid, creationDate, context);
}

std::shared_ptr<TWKCollectionAsset>
TWKCollectionAsset::initFromManifestWithGuid(const std::string& guid, const std::weak_ptr<TWKAssetContext>& context)
{
    auto collection = initWithMimetype(std::nullopt, guid, std::nullopt, context);
    // an unread manifest leaves the collection empty, as a new one is; the log says why it is
    twk::logFailure(collection->readManifestFromDisk(), "Reading the manifest of collection " + guid);
    return collection;
}

bool TWKCollectionAsset::isRoot() const
{
    auto context = this->context();
    return context && context->rootCollection().get() == this;
}

std::int64_t TWKCollectionAsset::indexOfGuid(const std::string& guid) const
{
    auto it = std::find(assets_.begin(), assets_.end(), guid);
    return it == assets_.end() ? kNotFound : std::int64_t(it - assets_.begin());
}

std::shared_ptr<TWKAsset> TWKCollectionAsset::assetAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= assetCount())
        ns::raise(ns::kRangeException, "Index %ld beyond bounds of a collection of %ld.",
                  {long(index), long(assetCount())});
    auto context = this->context();
    return context ? context->fetchAsset(assets_[std::size_t(index)]) : nullptr;
}

std::shared_ptr<TWKAsset> TWKCollectionAsset::assetWithGuid(const std::string& guid) const
{
    auto index = indexOfGuid(guid);
    return index == kNotFound ? nullptr : assetAtIndex(index);
}

std::int64_t TWKCollectionAsset::indexOfAsset(const std::shared_ptr<TWKAsset>& asset) const
{
    return asset ? indexOfGuid(asset->guid()) : kNotFound;
}

ns::ErrorPtr TWKCollectionAsset::addAsset(const std::shared_ptr<TWKAsset>& asset, std::int64_t atIndex)
{
    if (!asset || asset->context() != context())
        return modelError(1);
    if (auto collection = std::dynamic_pointer_cast<TWKCollectionAsset>(asset);
        collection && isCollectionInParentChain(collection))
        return modelError(2);
    if (!sortedByCreationDate_ && (atIndex < 0 || atIndex > assetCount()))
        return modelError(3);
    if (indexOfGuid(asset->guid()) != kNotFound)
        return nullptr;

    auto previous = asset->parentCollection();
    std::int64_t index = sortedByCreationDate_ ? indexToInsert(asset) : atIndex;
    assets_.insert(assets_.begin() + index, asset->guid());
    if (auto error = save()) {
        assets_.erase(assets_.begin() + index);
        return error;
    }
    // The save gave the asset its new parent row, so the old collection's removal leaves it alive.
    if (previous && previous.get() != this)
        twk::logFailure(previous->removeAsset(asset), "Removing " + asset->guid() + " from its old collection");
    post(kTWKAssetAddedNotification, ns::Dictionary::create({{kTWKAssetIndexKey, ns::Value(std::uint64_t(index))}}));
    changed();
    return nullptr;
}

ns::ErrorPtr TWKCollectionAsset::removeAsset(const std::shared_ptr<TWKAsset>& asset)
{
    auto index = asset ? indexOfGuid(asset->guid()) : kNotFound;
    if (index == kNotFound)
        return nullptr;
    assets_.erase(assets_.begin() + index);
    if (auto error = save()) {
        assets_.insert(assets_.begin() + index, asset->guid());
        return error;
    }
    asset->removedFromParentAsset();
    post(kTWKAssetRemovedNotification, ns::Dictionary::create({{kTWKAssetIndexKey, ns::Value(std::uint64_t(index))}}));
    changed();
    return nullptr;
}

ns::ErrorPtr TWKCollectionAsset::moveAssetAtIndex(std::int64_t from, std::int64_t toIndex)
{
    if (sortedByCreationDate_)
        return nullptr;
    if (from < 0 || toIndex < 0 || from >= assetCount() || toIndex >= assetCount())
        return modelError(3);
    if (from == toIndex)
        return nullptr;
    auto guid = assets_[std::size_t(from)];
    assets_.erase(assets_.begin() + from);
    assets_.insert(assets_.begin() + toIndex, guid);
    if (auto error = save()) {
        assets_.erase(assets_.begin() + toIndex);
        assets_.insert(assets_.begin() + from, guid);
        return error;
    }
    post(kTWKAssetMovedNotification,
         ns::Dictionary::create({{kTWKAssetSrcIndexKey, ns::Value(std::uint64_t(from))},
                                 {kTWKAssetDstIndexKey, ns::Value(std::uint64_t(toIndex))}}));
    changed();
    return nullptr;
}

ns::ErrorPtr TWKCollectionAsset::updateGuid(const std::string& oldGuid, const std::string& toGuid)
{
    auto index = indexOfGuid(oldGuid);
    if (index == kNotFound)
        return nullptr;
    assets_[std::size_t(index)] = toGuid;
    if (auto error = save()) {
        assets_[std::size_t(index)] = oldGuid;
        return error;
    }
    return nullptr;
}

void TWKCollectionAsset::setSortedByCreationDate(bool sorted)
{
    if (sorted == sortedByCreationDate_)
        return;
    if (sorted) {
        auto saved = assets_;
        if (sortChildAssets())
            return;
        sortedByCreationDate_ = true;
        if (save()) {
            assets_ = saved;
            sortedByCreationDate_ = false;
            return;
        }
        post(kTWKAssetsReorderedNotification);
        changed();
    } else {
        sortedByCreationDate_ = false;
        if (save())
            sortedByCreationDate_ = true;
    }
}

bool TWKCollectionAsset::isCollectionInParentChain(const std::shared_ptr<TWKCollectionAsset>& collection) const
{
    if (!collection)
        return false;
    // A cache rebuilt from hand-edited manifests may hold a loop; each collection is visited once.
    std::set<std::string> seen;
    auto current = std::static_pointer_cast<const TWKCollectionAsset>(shared_from_this());
    while (current && seen.insert(current->guid()).second) {
        if (current.get() == collection.get())
            return true;
        current = current->parentCollection();
    }
    return false;
}

ns::ErrorPtr TWKCollectionAsset::sortChildAssets()
{
    auto context = this->context();
    if (!context || !context->fetchAssetManagedObject(guid()))
        return twk::NSLogicError("No managed object for collection");
    ns::ErrorPtr error;
    auto rows = context->cacheContext()->executeFetchRequest({TWKAssetContext::ENTITY_NAME(), guidIn(assets_)}, &error);
    if (!rows)
        return error;
    auto dateOf = [](const ns::ManagedObjectPtr& row) {
        auto* date = row->valueForKey(TWKAssetContext::CREATION_DATE_ATTRIBUTE()).date();
        return date ? date->timeIntervalSince1970() : 0.0;
    };
    auto guidOf = [](const ns::ManagedObjectPtr& row) {
        return row->valueForKey(TWKAssetContext::GUID_ATTRIBUTE()).stringOr();
    };
    std::stable_sort(rows->begin(), rows->end(), [&](const ns::ManagedObjectPtr& a, const ns::ManagedObjectPtr& b) {
        if (dateOf(a) != dateOf(b))
            return dateOf(b) < dateOf(a);
        return guidOf(b) < guidOf(a);
    });
    assets_.clear();
    for (auto& row : *rows)
        assets_.push_back(guidOf(row));
    return nullptr;
}

std::int64_t TWKCollectionAsset::indexToInsert(const std::shared_ptr<TWKAsset>& asset) const
{
    auto context = this->context();
    std::int64_t index = 0;
    for (; index < assetCount(); ++index) {
        auto row = context ? context->fetchAssetManagedObject(assets_[std::size_t(index)]) : nullptr;
        auto* childDate = row ? row->valueForKey(TWKAssetContext::CREATION_DATE_ATTRIBUTE()).date() : nullptr;
        if (!childDate || !(asset->creationDate() < *childDate))
            break;
    }
    return index;
}

std::optional<std::string> TWKCollectionAsset::persistentFilePath() const
{
    auto context = this->context();
    if (!context)
        return std::nullopt;
    return context->collectionsPath();
}

ns::ErrorPtr TWKCollectionAsset::writeManifestToDisk()
{
    auto context = this->context();
    auto folder = folderPath();
    if (!context || !folder)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    auto children = ns::Array::create();
    for (auto& guid : assets_)
        children->addObject(guid);
    auto manifest = ns::Dictionary::create({
        {"id", guid()},
        {"type", mimetype()},
        {"created", context->dateToString(creationDate()).value_or("")},
        {"modified", context->dateToString(modificationDate()).value_or("")},
        {"sortedByCreationDate", sortedByCreationDate_},
        {"childAssets", children},
    });
    ns::ErrorPtr error;
    auto text = ns::JSONSerialization::dataWithJSONObject(ns::Value(manifest), false, &error);
    if (!text)
        return error;
    if (!ns::FileManager::defaultManager()->writeString(
            *text, ns::path::appendingComponent(*folder, MANIFEST_FILE_NAME()), true, &error))
        return error;
    return nullptr;
}

ns::ErrorPtr TWKCollectionAsset::readManifestFromDisk()
{
    auto context = this->context();
    auto folder = folderPath();
    if (!context || !folder)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileReadUnknownError);
    ns::ErrorPtr error;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(
        ns::path::appendingComponent(*folder, MANIFEST_FILE_NAME()), &error);
    if (!data)
        return error;
    auto json = ns::JSONSerialization::JSONObjectWithData(*data, &error);
    if (!json)
        return error;
    auto manifest = json->dictionary();
    if (!manifest)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError);
    // Values of the wrong kind are passed over as if absent.
    if (auto* type = manifest->objectForKey("type").string())
        setMimetype(*type);
    if (auto* created = manifest->objectForKey("created").string())
        if (auto date = context->parseDate(*created))
            setCreationDate(*date);
    if (auto* modified = manifest->objectForKey("modified").string())
        if (auto date = context->parseDate(*modified))
            setModificationDate(*date);
    if (auto& sorted = manifest->objectForKey("sortedByCreationDate"); sorted.isBool() || sorted.isNumber())
        sortedByCreationDate_ = sorted.boolValue();
    if (auto children = manifest->objectForKey("childAssets").array()) {
        std::vector<std::string> guids;
        for (auto& child : *children)
            if (auto* guid = child.string(); guid && std::find(guids.begin(), guids.end(), *guid) == guids.end())
                guids.push_back(*guid);
        assets_ = std::move(guids);
    }
    return nullptr;
}

std::shared_ptr<ns::ManagedObject> TWKCollectionAsset::commitToCache()
{
    auto row = TWKAsset::commitToCache();
    if (!row)
        return nullptr;
    auto rows = context()->cacheContext()->executeFetchRequest({TWKAssetContext::ENTITY_NAME(), guidIn(assets_)});
    if (rows)
        row->setObjects(*rows, TWKAssetContext::CHILD_ASSETS_ATTRIBUTE());
    return row;
}

void TWKCollectionAsset::deleteAsset()
{
    auto context = this->context();
    auto children = assets_;
    for (auto& guid : children)
        if (auto child = context ? context->fetchAsset(guid) : nullptr)
            twk::logFailure(removeAsset(child), "Removing " + guid + " from a deleted collection");
    TWKAsset::deleteAsset();
}
