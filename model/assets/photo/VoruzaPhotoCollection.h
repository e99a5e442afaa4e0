#pragma once

#include "model/assets/photo/VoruzaPhoto.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>

class VoruzaPhotoAsset;
class VoruzaPhotoCatalog;

// An album of the photo service ("albums" in its paths): a named group of one catalog's photos, with a cover
// photo. The record operations call their blocks on the main queue.
class VoruzaPhotoCollection : public VoruzaPhoto {
public:
    using Ptr = std::shared_ptr<VoruzaPhotoCollection>;
    using CollectionBlock = std::function<void(const Ptr&)>;
    using DoneBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using AssetPtr = std::shared_ptr<VoruzaPhotoAsset>;
    using Assets = std::vector<AssetPtr>;
    using AssetsBlock = std::function<void(const Assets&)>;
    using AssetBlock = std::function<void(const AssetPtr&)>;
    using ListingBlock =
        std::function<void(const Assets&, const VoruzaPhotoPage::Ptr& previous, const VoruzaPhotoPage::Ptr& next)>;
    using CountBlock = std::function<void(const std::uint64_t&)>;
    static constexpr const char* kArchiveClassName = "VoruzaPhotoCollection";

    // A plain record: a listing fills it with updateFromDictionary.
    VoruzaPhotoCollection() = default;
    ~VoruzaPhotoCollection() override = default;

    // A new GUID when none is given, the href "v1.0/catalogs/<catalog>/albums/<album>", the catalog's cloud.
    static Ptr initWithName(const OptString& name, const OptString& GUID,
                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog);

    const OptString& name() const { return name_; }
    // An empty name or the current one changes nothing, so a set name cannot be cleared.
    void setName(const OptString& name);
    const std::shared_ptr<VoruzaPhotoCatalog>& catalog() const { return catalog_; }
    void setCatalog(std::shared_ptr<VoruzaPhotoCatalog> v) { catalog_ = std::move(v); }
    const std::shared_ptr<VoruzaPhotoAsset>& coverAsset() const { return coverAsset_; }
    void setCoverAsset(std::shared_ptr<VoruzaPhotoAsset> v) { coverAsset_ = std::move(v); }

    // Equal GUIDs in equal catalogs.
    bool isEqualToCollection(const VoruzaPhotoCollection& other) const;
    VoruzaPhoto::Ptr copy() const override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    static Ptr initWithCoder(ns::KeyedUnarchiver& coder);
    static void registerArchiveClass();
    OptString requestContentType() const override { return std::string("application/json"); }

    // Reads an album object; true when it failed ("Collection doesn't have a name."), with the error. What was
    // read before the failure stays.
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& dictionary,
                                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);
    // Reads answer data behind the guard; true, without an error, when there is none.
    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data,
                                      const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error);

    // Record operations on the catalog's photo session. Creating needs a signed-in user: otherwise the error
    // block has the sign-in error and nothing is returned. Without a cloud or session the error block gets
    // network code 9 on the next turn of the main queue.
    static Ptr create(const OptString& name, const std::shared_ptr<VoruzaPhotoCatalog>& catalog,
                      CollectionBlock onCompletion, ErrorBlock onError);
    static Ptr create(const OptString& name, const OptString& GUID, const std::shared_ptr<VoruzaPhotoCatalog>& catalog,
                      CollectionBlock onCompletion, ErrorBlock onError);
    void update(CollectionBlock onCompletion, ErrorBlock onError);
    void refresh(CollectionBlock onCompletion, ErrorBlock onError);
    void remove(DoneBlock onCompletion, ErrorBlock onError);

    // Membership: the completion gets the photos the service took (the single forms, the first of them). An
    // answer that names none is the error block's, photo code 2.
    void addAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError);
    void addAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError);
    void updateAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError);
    void updateAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError);
    void removeAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError);
    void removeAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError);
    // A page of the album's photos and the pages beside it; the album's photo count.
    void listAssetsOnPage(const VoruzaPhotoPage::Ptr& page, VoruzaPhotoCollectionSortType sortType, unsigned long limit,
                          VoruzaPhotoAssetFlag flag, ListingBlock onCompletion, ErrorBlock onError);
    void assetCount(CountBlock onCompletion, ErrorBlock onError);

protected:
    VoruzaPhoto::Ptr newRecord() const override { return std::make_shared<VoruzaPhotoCollection>(); }
    ns::DictionaryPtr descriptionDictionary() const override;

private:
    OptString name_;
    std::shared_ptr<VoruzaPhotoCatalog> catalog_;
    std::shared_ptr<VoruzaPhotoAsset> coverAsset_;
};
