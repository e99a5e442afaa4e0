#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace ns {
class ManagedObject;
}
class TWKAssetContext;
class TWKCollectionAsset;

extern const char* const kTWKAssetAddedNotification;
extern const char* const kTWKAssetRemovedNotification;
extern const char* const kTWKAssetMovedNotification;
extern const char* const kTWKAssetsReorderedNotification;
extern const char* const kTWKAssetIndexKey;
extern const char* const kTWKAssetSrcIndexKey;
extern const char* const kTWKAssetDstIndexKey;
extern const char* const kTWKAssetModelErrorDomain;
extern const char* const kTWKQJStorageCollectionType;

namespace twk {
// For a step whose failure has no caller to reach (a notification's handler, a clean-up after another
// failure): a warning naming the step and the error, nothing when `error` is null.
void logFailure(const ns::ErrorPtr& error, const std::string& step);
} // namespace twk

// A record of the store: a folder named by its GUID under the folder of its kind, holding its document,
// and a row of the context's cache with its GUID, date, type and parent. Saving writes the folder, the
// document, the row and the cache, in that order.
class TWKAsset : public ns::Object {
public:
    ~TWKAsset() override;

    static const char* MANIFEST_FILE_NAME() { return "manifest"; }
    // The private centre every asset posts on, with itself as the sender; never the default centre.
    static ns::NotificationCenter& notificationCenter();
    void addObserver(const void* observer, ns::NotificationBlock selector, const std::string& forName);
    void removeObserver(const void* observer, const std::string& forName);
    using ns::Object::addObserver;
    using ns::Object::removeObserver;

    const std::string& mimetype() const { return mimetype_; }
    void setMimetype(std::string mimetype) { mimetype_ = std::move(mimetype); }
    const std::string& guid() const { return guid_; }
    void setGuid(std::string guid) { guid_ = std::move(guid); }
    ns::Date creationDate() const { return creationDate_; }
    void setCreationDate(ns::Date date) { creationDate_ = date; }
    ns::Date modificationDate() const { return modificationDate_; }
    void setModificationDate(ns::Date date) { modificationDate_ = date; }
    std::shared_ptr<TWKAssetContext> context() const { return context_.lock(); }
    void setContext(std::weak_ptr<TWKAssetContext> context) { context_ = std::move(context); }
    bool isDeleted() const { return isDeleted_; }

    // -1 for the base, 0 a collection, 1 a project.
    virtual long assetType() const { return -1; }
    std::shared_ptr<ns::ManagedObject> parentAsset() const;
    std::shared_ptr<TWKCollectionAsset> parentCollection() const;

    [[nodiscard]] ns::ErrorPtr save();
    [[nodiscard]] ns::ErrorPtr revert() { return readManifestFromDisk(); }
    // The asset's row, made when there is none; nothing is saved here.
    virtual std::shared_ptr<ns::ManagedObject> commitToCache();
    virtual void deleteAsset();
    virtual void removedFromParentAsset();

    [[nodiscard]] virtual ns::ErrorPtr writeManifestToDisk() { return nullptr; }
    [[nodiscard]] virtual ns::ErrorPtr readManifestFromDisk() { return nullptr; }
    // The folder that holds the assets of this kind; none for the base.
    virtual std::optional<std::string> persistentFilePath() const { return std::nullopt; }
    // The asset's own folder: its GUID inside persistentFilePath.
    std::optional<std::string> folderPath() const;

protected:
    // Any of the first three may be absent: no type is the empty string, no GUID a new one, no date now.
    TWKAsset(const std::optional<std::string>& mimetype, const std::optional<std::string>& guid,
             const std::optional<ns::Date>& creationDate, const std::weak_ptr<TWKAssetContext>& context);

    void post(const char* name, ns::DictionaryPtr userInfo = nullptr);

private:
    bool isDeleted_ = false;
    std::string mimetype_;
    std::string guid_;
    ns::Date creationDate_;
    ns::Date modificationDate_;
    std::weak_ptr<TWKAssetContext> context_;
};
