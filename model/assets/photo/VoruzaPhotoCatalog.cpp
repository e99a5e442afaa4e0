#include "model/assets/photo/VoruzaPhotoCatalog.h"

#include "model/assets/VoruzaAsset.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"

namespace {

const char kLumaro[] = "lumaro";

// A JSON text field, or none.
std::optional<std::string> textField(const ns::DictionaryPtr& dictionary, const char* key)
{
    const ns::Value value = dictionary->objectForKey(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

} // namespace

VoruzaPhotoCatalog::Ptr VoruzaPhotoCatalog::initWithName(const OptString& name, const OptString& GUID,
                                                         std::shared_ptr<VoruzaCloud> cloud)
{
    auto catalog = std::make_shared<VoruzaPhotoCatalog>();
    catalog->setGUID(GUID ? *GUID : VoruzaPhotoUtils::generateGUID());
    catalog->setName(name);
    catalog->setHref("v1.0/catalogs/" + VoruzaPhotoUtils::pathSegment(*catalog->GUID()).value_or(""));
    catalog->setCloud(std::move(cloud));
    return catalog;
}

void VoruzaPhotoCatalog::setName(const OptString& name)
{
    if (!name || name->empty() || name == name_)
        return;
    name_ = name;
}

VoruzaPhoto::Ptr VoruzaPhotoCatalog::copy() const
{
    auto other = std::static_pointer_cast<VoruzaPhotoCatalog>(VoruzaPhoto::copy());
    other->name_ = name_;
    return other;
}

ns::DictionaryPtr VoruzaPhotoCatalog::descriptionDictionary() const
{
    auto dictionary = VoruzaPhoto::descriptionDictionary();
    dictionary->setObject(name_ ? *name_ : std::string("unknown"), "name");
    return dictionary;
}

void VoruzaPhotoCatalog::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPhoto::encodeWithCoder(coder);
    if (name_)
        coder.encodeObject(ns::Value(*name_), "name");
    coder.encodeBool(inSync_, "in-sync");
}

VoruzaPhotoCatalog::Ptr VoruzaPhotoCatalog::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto catalog = std::make_shared<VoruzaPhotoCatalog>();
    catalog->decodeBaseKeys(coder);
    catalog->name_ = coder.decodeString("name");
    catalog->inSync_ = coder.decodeBool("in-sync");
    return catalog;
}

void VoruzaPhotoCatalog::registerArchiveClass()
{
    VoruzaPhoto::registerArchiveClass();
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

bool VoruzaPhotoCatalog::updateFromDictionary(const ns::DictionaryPtr& dictionary, ns::ErrorPtr* error)
{
    inSync_ = true;
    ns::ErrorPtr failure;
    if (!dictionary) {
        failure = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                       std::string("Parsed catalog data is not of type dictionary."));
    } else {
        if (dictionary->objectForKey("id").string())
            setInternalID(textField(dictionary, "id"));
        if (dictionary->objectForKey("_id").string())
            setGUID(textField(dictionary, "_id"));
        setName(textField(dictionary, "name"));
        if (const ns::Value created = dictionary->objectForKey("created"); !created.isNull())
            setCreationDate(created);
        if (const ns::Value updated = dictionary->objectForKey("updated"); !updated.isNull())
            setModificationDate(updated);
        if (modificationDate().isNull() && !creationDate().isNull())
            setModificationDate(creationDate());
        if (textField(dictionary, "subtype") == kLumaro)
            type_ = VoruzaPhotoCatalogTypeLumaro;
        if (!name_)
            failure = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                           std::string("Catalog doesn't have a name."));
        shared_ = dictionary->containsKey("sharing");
    }
    OptString href;
    if (!failure && dictionary)
        if (ns::DictionaryPtr links = dictionary->objectForKey("links").dictionary())
            if (ns::DictionaryPtr self = links->objectForKey("self").dictionary())
                href = textField(self, "href");
    setHref(href);
    if (error)
        *error = failure;
    return failure != nullptr;
}

bool VoruzaPhotoCatalog::updateFromData(const std::optional<ns::Data>& data, ns::ErrorPtr* error)
{
    inSync_ = true;
    if (!data) {
        if (error)
            *error = nullptr;
        return true;
    }
    ns::ErrorPtr failure;
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, &failure);
    if (value && value->dictionary())
        return updateFromDictionary(value->dictionary(), error);
    if (!failure)
        failure = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                       std::string("Parsed catalog data is not of type dictionary."));
    if (error)
        *error = failure;
    return true;
}

VoruzaPhotoCatalog::Ptr VoruzaPhotoCatalog::create(const OptString& name, long type, std::shared_ptr<VoruzaCloud> cloud,
                                                   CatalogBlock onCompletion, ErrorBlock onError)
{
    if (!cloud)
        cloud = VoruzaAsset::defaultCloudIfKnown();
    auto catalog = initWithName(name, std::nullopt, cloud);
    catalog->setType(type);
    auto session = VoruzaPhotoSession::sessionOf(cloud);
    if (!session) {
        VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
        return catalog;
    }
    (void)session->createCatalog(catalog, type, 0, ns::OperationQueue::mainQueue(),
                                 VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
    return catalog;
}

void VoruzaPhotoCatalog::listOfType(long type, std::shared_ptr<VoruzaCloud> cloud, ListBlock onCompletion,
                                    ErrorBlock onError)
{
    if (!cloud)
        cloud = VoruzaAsset::defaultCloudIfKnown();
    auto session = VoruzaPhotoSession::sessionOf(cloud);
    if (!session) {
        VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
        return;
    }
    (void)session->listCatalogsOfType(type, cloud, 0, ns::OperationQueue::mainQueue(),
                                      VoruzaPhotoSession::toBlocks<List>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCatalog::update(CatalogBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->updateCatalog(std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), 0,
                                 ns::OperationQueue::mainQueue(),
                                 VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCatalog::refresh(CatalogBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->getCatalog(std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), 0,
                              ns::OperationQueue::mainQueue(),
                              VoruzaPhotoSession::toBlocks<Ptr>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCatalog::remove(DoneBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->deleteCatalog(std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), 0,
                                 ns::OperationQueue::mainQueue(),
                                 VoruzaPhotoSession::toBlocks<Ptr>(
                                     [onCompletion](const Ptr&) {
                                         if (onCompletion)
                                             onCompletion();
                                     },
                                     std::move(onError)));
}

void VoruzaPhotoCatalog::listCollectionsAfterName(const OptString& name, unsigned long limit,
                                                  bool includeDeletedCollections, CollectionsBlock onCompletion,
                                                  ErrorBlock onError)
{
    (void)includeDeletedCollections; // the service is not asked for deleted albums
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->listCollectionsInCatalog(
        std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), name, limit, 0,
        ns::OperationQueue::mainQueue(),
        VoruzaPhotoSession::toBlocks<Collections>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCatalog::collectionCount(CountBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->getCollectionCountInCatalog(
        std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), 0, ns::OperationQueue::mainQueue(),
        VoruzaPhotoSession::toBlocks<std::uint64_t>(std::move(onCompletion), std::move(onError)));
}

void VoruzaPhotoCatalog::assetCount(CountBlock onCompletion, ErrorBlock onError)
{
    auto session = this->session();
    if (!session)
        return VoruzaPhotoSession::failLater(onError, VoruzaPhotoSession::noCloudError());
    (void)session->getAssetCountInCatalog(
        std::static_pointer_cast<VoruzaPhotoCatalog>(shared_from_this()), 0, ns::OperationQueue::mainQueue(),
        VoruzaPhotoSession::toBlocks<std::uint64_t>(std::move(onCompletion), std::move(onError)));
}
