#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"

#include <set>

namespace {

using AssetList = std::vector<std::shared_ptr<VoruzaPhotoAsset>>;

// The photos the service took: all when it names as many, else those it names, in the order given.
VoruzaPhotoSession::Assets takenPhotos(const AssetList& given, const ns::DictionaryPtr& answer)
{
    ns::ArrayPtr entries = answer ? answer->objectForKey("assets").array() : nullptr;
    if (!entries)
        return std::nullopt;
    if (entries->count() == given.size())
        return given;
    std::set<std::string> named;
    for (std::size_t i = 0; i < entries->count(); ++i)
        if (ns::DictionaryPtr entry = entries->objectAtIndex(i).dictionary())
            if (const std::string* id = entry->objectForKey("_id").string())
                named.insert(*id);
    AssetList taken;
    for (const auto& photo : given)
        if (photo && photo->GUID() && named.count(*photo->GUID()))
            taken.push_back(photo);
    return taken;
}

const char* flagName(VoruzaPhotoAssetFlag flag)
{
    switch (flag) {
    case VoruzaPhotoAssetFlag::Reject:
        return "reject";
    case VoruzaPhotoAssetFlag::Unflagged:
        return "unflagged";
    case VoruzaPhotoAssetFlag::Pick:
        return "pick";
    default:
        return nullptr;
    }
}

} // namespace

VoruzaPhotoSession::Assets VoruzaPhotoSession::takenFromAnswer(const std::optional<ns::Data>& data,
                                                               const AssetList& given, ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, &failure);
    if (error)
        *error = failure;
    return failure ? std::nullopt : takenPhotos(given, value ? value->dictionary() : nullptr);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::setAssets(const AssetList& assets, const CollectionPtr& collection,
                                                             const std::string& method, long requestPriority,
                                                             const QueuePtr& handlerQueue, AssetsHandler onCompletion)
{
    const std::optional<ns::URL> url = collection ? urlFor(*collection, "/assets") : std::nullopt;
    if (!collection || (service() && !url))
        return dispatchErrorMessage<Assets>(std::string("The album has no path on the service."),
                                            VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                            std::move(onCompletion), handlerQueue);
    auto entries = ns::Array::create();
    for (const auto& photo : assets) {
        if (!photo)
            continue;
        auto entry = ns::Dictionary::create();
        if (photo->GUID())
            entry->setObject(ns::Value(*photo->GUID()), "_id");
        if (photo->order())
            entry->setObject(ns::Value(*photo->order()), "order");
        entries->addObject(ns::Value(entry));
    }
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod(method);
    request.setValue("application/json", "Content-Type");
    return responseFor(request, std::nullopt, jsonBody(ns::Dictionary::create({{"assets", ns::Value(entries)}})),
                       requestPriority,
                       [assets, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           ns::ErrorPtr error;
                           Assets taken;
                           if (succeeded(response, 201)) {
                               taken = takenFromAnswer(response->data(), assets, &error);
                           } else {
                               error = errorFromResponse(response, std::nullopt, std::nullopt);
                           }
                           callCompletionHandler<Assets>(onCompletion, handlerQueue, std::move(taken), error);
                       });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::addAssets(const AssetList& assets, const CollectionPtr& collection,
                                                             long requestPriority, const QueuePtr& handlerQueue,
                                                             AssetsHandler onCompletion)
{
    return setAssets(assets, collection, "PUT", requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::updateAssets(const AssetList& assets,
                                                                const CollectionPtr& collection, long requestPriority,
                                                                const QueuePtr& handlerQueue,
                                                                AssetsHandler onCompletion)
{
    return setAssets(assets, collection, "POST", requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::removeAssets(const AssetList& assets,
                                                                const CollectionPtr& collection, long requestPriority,
                                                                const QueuePtr& handlerQueue,
                                                                AssetsHandler onCompletion)
{
    if (assets.size() > kMaxRemovedAssets) {
        // The photos go back with the error, so the caller can send them in parts.
        if (onCompletion)
            onHandlerQueue(handlerQueue, [assets, onCompletion = std::move(onCompletion)] {
                onCompletion(assets, makeError(std::string("Too many assets specified to remove at one time. "
                                                           "Limited to 100."),
                                               VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest));
            });
        return nullptr;
    }
    std::string ids;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (!assets[i])
            continue;
        const std::string id =
            assets[i]->GUID() ? ns::percentEncode(*assets[i]->GUID(), ns::URLAllowed::QueryItem) : std::string();
        ids = i == 0 ? id : ids + "%3B" + id;
    }
    const std::optional<ns::URL> url = collection ? urlFor(*collection, "/assets?asset_ids=" + ids) : std::nullopt;
    if (!collection || (service() && !url))
        return dispatchErrorMessage<Assets>(std::string("The album has no path on the service."),
                                            VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                            std::move(onCompletion), handlerQueue);
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("DELETE");
    return responseFor(request, std::nullopt, std::nullopt, requestPriority,
                       [assets, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           ns::ErrorPtr error;
                           if (!succeeded(response, 204))
                               error = errorFromResponse(response, std::nullopt, std::nullopt);
                           callCompletionHandler<Assets>(onCompletion, handlerQueue, Assets(assets), error);
                       });
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::listAssetsInCollection(const CollectionPtr& collection, const VoruzaPhotoPage::Ptr& page,
                                           VoruzaPhotoCollectionSortType sortType, VoruzaPhotoAssetFlag flag,
                                           unsigned long limit, long requestPriority, const QueuePtr& handlerQueue,
                                           ListingHandler onCompletion)
{
    const auto refuse = [&](const std::string& message) -> RequestPtr {
        callCompletionHandler<AssetList>(onCompletion, nullptr, nullptr, handlerQueue, {},
                                         makeError(message, VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest));
        return nullptr;
    };
    if (limit > kMaxCollectionLimit)
        return refuse("The limit cannot be greater than 500.");
    std::string tail = "/assets?limit=" + std::to_string(limit);
    if (page && page->key())
        tail += "&" + *page->key();
    else if (!page && sortType == VoruzaPhotoCollectionSortType::AlbumOrder)
        tail += "&order_after=-";
    if (const char* name = flagName(flag))
        tail += std::string("&flag=") + name;
    const std::optional<ns::URL> url = collection ? urlFor(*collection, tail) : std::nullopt;
    if (!collection || (service() && !url))
        return refuse("The album has no path on the service.");
    const std::optional<std::string> baseHref = serviceBaseHref();
    // A limit of 0 leaves the page to the service, whose pages are at most the largest asked.
    const unsigned long kept = limit == 0 ? kMaxCollectionLimit : limit;
    return responseFor(listingRequest(url), std::nullopt, std::nullopt, requestPriority,
                       [collection, baseHref, kept, handlerQueue,
                        onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           // Parsed here, on the HTTP service's thread: the photos are new, nobody reads them yet.
                           ns::ErrorPtr error;
                           AssetList photos;
                           VoruzaPhotoPage::Ptr previous, next;
                           if (succeeded(response, 200))
                               photos = photosFromListing(response->data(), collection->catalog(), collection->cloud(),
                                                          baseHref, &previous, &next, &error, kept);
                           else
                               error = errorFromResponse(response, std::nullopt, std::nullopt);
                           callCompletionHandler<AssetList>(onCompletion, previous, next, handlerQueue,
                                                            std::move(photos), error);
                       });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getAssetCountInCollection(const CollectionPtr& collection,
                                                                             long requestPriority,
                                                                             const QueuePtr& handlerQueue,
                                                                             CountHandler onCompletion)
{
    return getCount(collection, "/assets/count", nullptr, requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::Assets VoruzaPhotoSession::addAssets(const AssetList& assets, const CollectionPtr& collection,
                                                         long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<Assets>(
        [&](AssetsHandler handler) { return addAssets(assets, collection, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::Assets VoruzaPhotoSession::updateAssets(const AssetList& assets, const CollectionPtr& collection,
                                                            long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<Assets>(
        [&](AssetsHandler handler) { return updateAssets(assets, collection, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::Assets VoruzaPhotoSession::removeAssets(const AssetList& assets, const CollectionPtr& collection,
                                                            long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<Assets>(
        [&](AssetsHandler handler) { return removeAssets(assets, collection, requestPriority, nullptr, handler); },
        onError);
}

std::vector<std::shared_ptr<VoruzaPhotoAsset>>
VoruzaPhotoSession::listAssetsInCollection(const CollectionPtr& collection, const VoruzaPhotoPage::Ptr& page,
                                           VoruzaPhotoCollectionSortType sortType, VoruzaPhotoAssetFlag flag,
                                           unsigned long limit, long requestPriority, ns::ErrorPtr* onError)
{
    // The pages are dropped: the blocking form hands back the photos alone.
    return waitFor<AssetList>(
        [&](std::function<void(const AssetList&, const ns::ErrorPtr&)> handler) {
            return listAssetsInCollection(collection, page, sortType, flag, limit, requestPriority, nullptr,
                                          [handler](const AssetList& photos, const VoruzaPhotoPage::Ptr&,
                                                    const VoruzaPhotoPage::Ptr&,
                                                    const ns::ErrorPtr& error) { handler(photos, error); });
        },
        onError);
}

std::uint64_t VoruzaPhotoSession::getAssetCountInCollection(const CollectionPtr& collection, long requestPriority,
                                                            ns::ErrorPtr* onError)
{
    return waitFor<std::uint64_t>(
        [&](CountHandler handler) { return getAssetCountInCollection(collection, requestPriority, nullptr, handler); },
        onError);
}
