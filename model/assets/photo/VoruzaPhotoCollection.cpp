#include "model/assets/photo/VoruzaPhotoCollection.h"

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"

namespace {

std::optional<std::string> albumText(const ns::DictionaryPtr& dictionary, const char* key)
{
    if (const std::string* text = dictionary->objectForKey(key).string())
        return *text;
    return std::nullopt;
}

} // namespace

VoruzaPhotoCollection::Ptr VoruzaPhotoCollection::initWithName(const OptString& name, const OptString& GUID,
                                                               const std::shared_ptr<VoruzaPhotoCatalog>& catalog)
{
    auto album = std::make_shared<VoruzaPhotoCollection>();
    album->setGUID(GUID ? *GUID : VoruzaPhotoUtils::generateGUID());
    album->setName(name);
    const auto segment = [](const OptString& guid) {
        return guid ? VoruzaPhotoUtils::pathSegment(*guid).value_or("") : std::string();
    };
    album->setHref("v1.0/catalogs/" + segment(catalog ? catalog->GUID() : std::nullopt) + "/albums/" +
                   segment(album->GUID()));
    album->catalog_ = catalog;
    album->setCloud(catalog ? catalog->cloud() : nullptr);
    return album;
}

void VoruzaPhotoCollection::setName(const OptString& name)
{
    if (!name || name->empty() || name == name_)
        return;
    name_ = name;
}

bool VoruzaPhotoCollection::isEqualToCollection(const VoruzaPhotoCollection& other) const
{
    return isEqualToPhoto(other) && catalog_ && other.catalog_ && catalog_->isEqualToCatalog(*other.catalog_);
}

VoruzaPhoto::Ptr VoruzaPhotoCollection::copy() const
{
    auto other = std::static_pointer_cast<VoruzaPhotoCollection>(VoruzaPhoto::copy());
    other->name_ = name_;
    other->catalog_ = catalog_ ? std::static_pointer_cast<VoruzaPhotoCatalog>(catalog_->copy()) : nullptr;
    other->coverAsset_ = coverAsset_ ? std::static_pointer_cast<VoruzaPhotoAsset>(coverAsset_->copy()) : nullptr;
    return other;
}

ns::DictionaryPtr VoruzaPhotoCollection::descriptionDictionary() const
{
    auto dictionary = VoruzaPhoto::descriptionDictionary();
    dictionary->setObject(name_ ? *name_ : std::string("unknown"), "name");
    dictionary->setObject(catalog_ && catalog_->name() ? *catalog_->name() : std::string("unknown"), "catalog");
    dictionary->setObject(coverAsset_ && coverAsset_->GUID() ? *coverAsset_->GUID() : std::string("none"),
                          "cover-asset");
    return dictionary;
}

void VoruzaPhotoCollection::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPhoto::encodeWithCoder(coder);
    if (name_)
        coder.encodeObject(ns::Value(*name_), "name");
    if (catalog_)
        coder.encodeObject(ns::Archivable(catalog_), "catalog");
    if (coverAsset_)
        coder.encodeObject(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(coverAsset_)), "cover-asset");
}

VoruzaPhotoCollection::Ptr VoruzaPhotoCollection::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto album = std::make_shared<VoruzaPhotoCollection>();
    album->decodeBaseKeys(coder);
    album->name_ = coder.decodeString("name");
    if (auto catalog = std::dynamic_pointer_cast<const VoruzaPhotoCatalog>(coder.decodeCodingObject("catalog")))
        album->catalog_ = std::const_pointer_cast<VoruzaPhotoCatalog>(catalog);
    if (auto cover = std::dynamic_pointer_cast<const VoruzaPhotoAsset>(coder.decodeCodingObject("cover-asset")))
        album->coverAsset_ = std::const_pointer_cast<VoruzaPhotoAsset>(cover);
    return album;
}

void VoruzaPhotoCollection::registerArchiveClass()
{
    VoruzaPhotoAsset::registerArchiveClass();
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

bool VoruzaPhotoCollection::updateFromDictionary(const ns::DictionaryPtr& dictionary,
                                                 const std::shared_ptr<VoruzaPhotoCatalog>& catalog,
                                                 ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    if (!dictionary) {
        failure =
            VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                 std::string("Parsed collection data is not of type dictionary."));
    } else {
        if (dictionary->containsKey("id"))
            setInternalID(albumText(dictionary, "id"));
        if (dictionary->containsKey("_id"))
            setGUID(albumText(dictionary, "_id"));
        setName(albumText(dictionary, "name"));
        if (dictionary->containsKey("created"))
            setCreationDate(dictionary->objectForKey("created"));
        if (dictionary->containsKey("updated"))
            setModificationDate(dictionary->objectForKey("updated"));
        if (modificationDate().isNull() && !creationDate().isNull())
            setModificationDate(creationDate());
        catalog_ = catalog;
        setCloud(catalog ? catalog->cloud() : nullptr);
        if (!name_)
            failure = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                           std::string("Collection doesn't have a name."));
    }
    if (!failure) {
        ns::DictionaryPtr cover = dictionary->objectForKey("cover").dictionary();
        if (cover && cover->containsKey("_id")) {
            auto photo = VoruzaPhotoAsset::initWithName(std::nullopt, albumText(cover, "_id"), catalog);
            // The photo reader never fails: what the cover holds is taken as it is.
            (void)photo->updateFromDictionary(cover, catalog, nullptr);
            coverAsset_ = photo;
        }
    }
    ns::DictionaryPtr links = failure ? nullptr : dictionary->objectForKey("links").dictionary();
    if (!links)
        setHref(std::nullopt);
    else if (ns::DictionaryPtr self = links->objectForKey("self").dictionary())
        setHref(albumText(self, "href"));
    if (error)
        *error = failure;
    return failure != nullptr;
}

bool VoruzaPhotoCollection::updateFromData(const std::optional<ns::Data>& data,
                                           const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    if (!data)
        return true;
    ns::ErrorPtr failure;
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, &failure);
    if (value && value->dictionary())
        return updateFromDictionary(value->dictionary(), catalog, error);
    if (!failure)
        failure =
            VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                 std::string("Parsed collection data is not of type dictionary."));
    if (error)
        *error = failure;
    return true;
}

VoruzaPhotoCollection::Ptr VoruzaPhotoCollection::create(const OptString& name,
                                                         const std::shared_ptr<VoruzaPhotoCatalog>& catalog,
                                                         CollectionBlock onCompletion, ErrorBlock onError)
{
    return create(name, std::nullopt, catalog, std::move(onCompletion), std::move(onError));
}

VoruzaPhotoCollection::Ptr VoruzaPhotoCollection::create(const OptString& name, const OptString& GUID,
                                                         const std::shared_ptr<VoruzaPhotoCatalog>& catalog,
                                                         CollectionBlock onCompletion, ErrorBlock onError)
{
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(
            onError, "Create requires an authenticated user."))
        return nullptr;
    auto album = initWithName(name, GUID, catalog);
    auto session = VoruzaPhotoSession::sessionOf(catalog ? catalog->cloud() : nullptr);
    if (!session) {
        VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
        return album;
    }
    (void)session->createCollection(album, catalog, 0, ns::OperationQueue::mainQueue(),
                                    VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
    return album;
}

void VoruzaPhotoCollection::update(CollectionBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->updateCollection(std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                                    ns::OperationQueue::mainQueue(),
                                    VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCollection::refresh(CollectionBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->getCollection(std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                                 ns::OperationQueue::mainQueue(),
                                 VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCollection::remove(DoneBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->deleteCollection(std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                                    ns::OperationQueue::mainQueue(),
                                    VoruzaPhotoSession::toBlocks<Ptr>(
                                        [onCompletion](const Ptr&) {
                                            if (onCompletion)
                                                onCompletion();
                                        },
                                        std::move(onError)));
}

namespace {

using Members = VoruzaPhotoSession::Assets;

// A membership answer as the record's blocks take it: one that names no photos is an error here, so the caller
// hears of it.
VoruzaPhotoSession::AssetsHandler membershipBlocks(VoruzaPhotoCollection::AssetsBlock onCompletion,
                                                   VoruzaPhotoCollection::ErrorBlock onError)
{
    return [onCompletion = std::move(onCompletion), onError = std::move(onError)](const Members& photos,
                                                                                  const ns::ErrorPtr& error) {
        if (error || !photos) {
            if (onError)
                onError(error ? error
                              : VoruzaPhotoErrorUtils::ErrorWithCode(
                                    VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                    std::string("The service did not say which assets it took.")));
        } else if (onCompletion) {
            onCompletion(*photos);
        }
    };
}

VoruzaPhotoCollection::AssetsBlock firstOf(VoruzaPhotoCollection::AssetBlock onCompletion)
{
    return [onCompletion = std::move(onCompletion)](const VoruzaPhotoCollection::Assets& photos) {
        if (onCompletion)
            onCompletion(photos.empty() ? nullptr : photos.front());
    };
}

} // namespace

void VoruzaPhotoCollection::addAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->addAssets(assets, std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                             ns::OperationQueue::mainQueue(),
                             membershipBlocks(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCollection::addAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError)
{
    addAssets({asset}, firstOf(std::move(onCompletion)), std::move(onError));
}

void VoruzaPhotoCollection::updateAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->updateAssets(assets, std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                                ns::OperationQueue::mainQueue(),
                                membershipBlocks(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCollection::updateAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError)
{
    updateAssets({asset}, firstOf(std::move(onCompletion)), std::move(onError));
}

void VoruzaPhotoCollection::removeAssets(const Assets& assets, AssetsBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->removeAssets(assets, std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0,
                                ns::OperationQueue::mainQueue(),
                                membershipBlocks(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCollection::removeAsset(const AssetPtr& asset, AssetBlock onCompletion, ErrorBlock onError)
{
    removeAssets({asset}, firstOf(std::move(onCompletion)), std::move(onError));
}

void VoruzaPhotoCollection::listAssetsOnPage(const VoruzaPhotoPage::Ptr& page, VoruzaPhotoCollectionSortType sortType,
                                             unsigned long limit, VoruzaPhotoAssetFlag flag, ListingBlock onCompletion,
                                             ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->listAssetsInCollection(std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), page,
                                          sortType, flag, limit, 0, ns::OperationQueue::mainQueue(),
                                          [onCompletion = std::move(onCompletion), onError = std::move(onError)](
                                              const Assets& photos, const VoruzaPhotoPage::Ptr& previous,
                                              const VoruzaPhotoPage::Ptr& next, const ns::ErrorPtr& error) {
                                              if (error) {
                                                  if (onError)
                                                      onError(error);
                                              } else if (onCompletion) {
                                                  onCompletion(photos, previous, next);
                                              }
                                          });
}

void VoruzaPhotoCollection::assetCount(CountBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->getAssetCountInCollection(
        std::static_pointer_cast<VoruzaPhotoCollection>(shared_from_this()), 0, ns::OperationQueue::mainQueue(),
        VoruzaPhotoSession::toBlocks<std::uint64_t>(std::move(onCompletion), std::move(onError)));
}
