#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/urls/URLResolution.h"

namespace {

// A type-0 catalog the service does not hold yet answers 404: it has no albums and no photos, which is no error.
bool notOnTheServiceYet(const VoruzaPhotoCatalog& catalog, const VoruzaPhotoSession::ResponsePtr& response)
{
    return catalog.type() == VoruzaPhotoCatalogTypeLumaro && !catalog.isInSync() && response &&
           response->statusCode() == 404;
}

std::function<bool(const VoruzaPhotoSession::ResponsePtr&)>
emptyUntilCreated(const VoruzaPhotoSession::CatalogPtr& catalog)
{
    return [catalog](const VoruzaPhotoSession::ResponsePtr& response) {
        return catalog && notOnTheServiceYet(*catalog, response);
    };
}

} // namespace

std::optional<ns::URL> VoruzaPhotoSession::urlFor(const VoruzaPhoto& record, const std::string& tail) const
{
    auto service = this->service();
    const std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
    if (!base || !record.href())
        return std::nullopt;
    return ns::URLWithStringRelativeToURL(*record.href() + tail, *base);
}

std::optional<std::string> VoruzaPhotoSession::serviceBaseHref() const
{
    auto service = this->service();
    return service && service->baseURL() ? std::optional<std::string>(service->baseURL()->absoluteString())
                                         : std::nullopt;
}

ns::URLRequest VoruzaPhotoSession::getRequest(const std::optional<ns::URL>& url)
{
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("GET");
    return request;
}

ns::URLRequest VoruzaPhotoSession::listingRequest(const std::optional<ns::URL>& url)
{
    ns::URLRequest request = getRequest(url);
    request.setAnswerKind(ns::URLAnswerKind::Listing);
    return request;
}

std::vector<VoruzaPhotoSession::CollectionPtr>
VoruzaPhotoSession::collectionsFromListing(const std::optional<ns::Data>& data, const CatalogPtr& catalog,
                                           const std::optional<std::string>& baseHref, ns::ErrorPtr* error,
                                           unsigned long limit)
{
    if (error)
        *error = nullptr;
    std::optional<ns::Value> value =
        VoruzaPhotoUtils::JSONObjectWithDataReadingRecords(data, {{"albums"}, limit, nullptr}, error);
    ns::DictionaryPtr answer = value ? value->dictionary() : nullptr;
    ns::ArrayPtr entries = answer ? answer->objectForKey("albums").array() : nullptr;
    if (!entries)
        return {};
    const std::optional<ns::URL> base = baseHref ? ns::URL::URLWithString(*baseHref) : std::nullopt;
    std::vector<CollectionPtr> albums;
    for (std::size_t i = 0; i < entries->count(); ++i) {
        ns::DictionaryPtr entry = entries->objectAtIndex(i).dictionary();
        if (!entry)
            continue;
        auto album = std::make_shared<VoruzaPhotoCollection>();
        album->setCloud(catalog ? catalog->cloud() : nullptr);
        album->setBaseHref(baseHref);
        ns::ErrorPtr failure;
        if (album->updateFromDictionary(entry, catalog, &failure)) {
            if (error)
                *error = failure;
            return {};
        }
        keepOwnHref(*album, base);
        if (album->coverAsset())
            keepOwnHref(*album->coverAsset(), base);
        albums.push_back(std::move(album));
    }
    return albums;
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::listCollectionsInCatalog(const CatalogPtr& catalog,
                                                                            const Text& startingAfter,
                                                                            unsigned long limit, long requestPriority,
                                                                            const QueuePtr& handlerQueue,
                                                                            CollectionsHandler onCompletion)
{
    if (limit > kMaxCollectionLimit)
        return dispatchErrorMessage<std::vector<CollectionPtr>>(std::string("The limit cannot be greater than 500."),
                                                                VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                                std::move(onCompletion), handlerQueue);
    if (!catalog)
        return dispatchErrorMessage<std::vector<CollectionPtr>>(std::string("The catalog must be specified."),
                                                                VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                                std::move(onCompletion), handlerQueue);
    // The name is one query value: "&", "=", "+" and "/" in it would start parameters of their own.
    std::string tail = "/albums?limit=" + std::to_string(limit);
    if (startingAfter)
        tail += "&name_after=" + ns::percentEncode(*startingAfter, ns::URLAllowed::QueryItem);
    const std::optional<ns::URL> url = urlFor(*catalog, tail);
    if (service() && !url)
        return dispatchErrorMessage<std::vector<CollectionPtr>>(std::string("The catalog has no path on the service."),
                                                                VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                                std::move(onCompletion), handlerQueue);
    const std::optional<std::string> baseHref = serviceBaseHref();
    // A limit of 0 leaves the page to the service, whose pages are at most the largest asked.
    const unsigned long kept = limit == 0 ? kMaxCollectionLimit : limit;
    return responseFor(
        listingRequest(url), std::nullopt, std::nullopt, requestPriority,
        [catalog, baseHref, kept, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
            // Parsed here, on the HTTP service's thread: the albums are new, nobody reads them yet.
            ns::ErrorPtr error;
            std::vector<CollectionPtr> albums;
            if (succeeded(response, 200))
                albums = collectionsFromListing(response->data(), catalog, baseHref, &error, kept);
            else if (!notOnTheServiceYet(*catalog, response))
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            callCompletionHandler<std::vector<CollectionPtr>>(onCompletion, handlerQueue, std::move(albums), error);
        });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getCount(const VoruzaPhoto::Ptr& record, const std::string& tail,
                                                            std::function<bool(const ResponsePtr&)> noneYet,
                                                            long requestPriority, const QueuePtr& handlerQueue,
                                                            CountHandler onCompletion)
{
    if (!record)
        return dispatchErrorMessage<std::uint64_t>(std::string("The record must be specified."),
                                                   VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                   std::move(onCompletion), handlerQueue);
    const std::optional<ns::URL> url = urlFor(*record, tail);
    if (service() && !url)
        return dispatchErrorMessage<std::uint64_t>(std::string("The record has no path on the service."),
                                                   VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                   std::move(onCompletion), handlerQueue);
    return responseFor(
        listingRequest(url), std::nullopt, std::nullopt, requestPriority,
        [noneYet = std::move(noneYet), handlerQueue,
         onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
            ns::ErrorPtr error;
            std::uint64_t count = 0;
            if (succeeded(response, 200)) {
                std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(response->data(), &error);
                if (ns::DictionaryPtr answer = value ? value->dictionary() : nullptr)
                    count = answer->objectForKey("total_count").unsignedValue();
            } else if (!noneYet || !noneYet(response)) {
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            }
            // The count goes with its error as it is: 0 whenever it could not be read.
            if (onCompletion)
                onHandlerQueue(handlerQueue, [onCompletion, count, error] { onCompletion(count, error); });
        });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getCollectionCountInCatalog(const CatalogPtr& catalog,
                                                                               long requestPriority,
                                                                               const QueuePtr& handlerQueue,
                                                                               CountHandler onCompletion)
{
    return getCount(catalog, "/albums/count", emptyUntilCreated(catalog), requestPriority, handlerQueue,
                    std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getAssetCountInCatalog(const CatalogPtr& catalog,
                                                                          long requestPriority,
                                                                          const QueuePtr& handlerQueue,
                                                                          CountHandler onCompletion)
{
    return getCount(catalog, "/assets/count", emptyUntilCreated(catalog), requestPriority, handlerQueue,
                    std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::runCollection(const CollectionPtr& collection, const CatalogPtr& readWith,
                                  const std::string& method, VoruzaPhotoContentType contentType,
                                  const std::optional<ns::Data>& body, int expectedStatus, AnswerBody answerBody,
                                  long requestPriority, const QueuePtr& handlerQueue, CollectionHandler onCompletion)
{
    if (!collection)
        return dispatchErrorMessage<CollectionPtr>(std::string("The album must be specified."),
                                                   VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                   std::move(onCompletion), handlerQueue);
    RecordReading reading;
    reading.read = [collection, readWith](const ns::DictionaryPtr& dictionary, ns::ErrorPtr* error) {
        return collection->updateFromDictionary(dictionary, readWith ? readWith : collection->catalog(), error);
    };
    reading.notAnObject = "Parsed collection data is not of type dictionary.";
    return runRecord(
        collection, method, contentType, body, expectedStatus, answerBody, std::move(reading), requestPriority,
        handlerQueue,
        [onCompletion = std::move(onCompletion)](const VoruzaPhoto::Ptr& record, const ns::ErrorPtr& error) {
            if (onCompletion)
                onCompletion(std::static_pointer_cast<VoruzaPhotoCollection>(record), error);
        });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::sendCreateCollection(const CollectionPtr& collection,
                                                                        const CatalogPtr& catalog, long requestPriority,
                                                                        const QueuePtr& handlerQueue,
                                                                        CollectionHandler onCompletion)
{
    std::optional<ns::Data> body;
    if (collection && collection->name())
        body = jsonBody(ns::Dictionary::create({{"name", ns::Value(*collection->name())}}));
    else
        body = jsonBody(ns::Dictionary::create());
    return runCollection(collection, catalog, "PUT", VoruzaPhotoContentType::Set, body, 201, AnswerBody::Required,
                         requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createCollection(const CollectionPtr& collection,
                                                                    const CatalogPtr& catalog, long requestPriority,
                                                                    const QueuePtr& handlerQueue,
                                                                    CollectionHandler onCompletion)
{
    if (!catalog || catalog->type() != VoruzaPhotoCatalogTypeLumaro || catalog->isInSync())
        return sendCreateCollection(collection, catalog, requestPriority, handlerQueue, std::move(onCompletion));
    // The product's catalog exists only here: it is created first, without blocking the caller, at high
    // priority; the album follows its answer, or fails with its error.
    auto self = std::static_pointer_cast<VoruzaPhotoSession>(shared_from_this());
    return createCatalog(
        catalog, VoruzaPhotoCatalogTypeLumaro, 4, handlerQueue,
        [self, collection, requestPriority, handlerQueue,
         onCompletion = std::move(onCompletion)](const CatalogPtr& created, const ns::ErrorPtr& error) {
            if (error || !created) {
                callCompletionHandler<CollectionPtr>(
                    onCompletion, handlerQueue, nullptr,
                    error ? error : ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse));
                return;
            }
            (void)self->sendCreateCollection(collection, created, requestPriority, handlerQueue, onCompletion);
        });
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::getCollectionWithUUID(const std::string& GUID, const CatalogPtr& catalog, long requestPriority,
                                          const QueuePtr& handlerQueue, CollectionHandler onCompletion)
{
    if (!VoruzaPhotoUtils::pathSegment(GUID))
        return dispatchErrorMessage<CollectionPtr>(std::string("The album id \"" + GUID + "\" names no album."),
                                                   VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse,
                                                   std::move(onCompletion), handlerQueue);
    return getCollection(VoruzaPhotoCollection::initWithName(std::nullopt, GUID, catalog), requestPriority,
                         handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getCollection(const CollectionPtr& collection, long requestPriority,
                                                                 const QueuePtr& handlerQueue,
                                                                 CollectionHandler onCompletion)
{
    return runCollection(collection, nullptr, "GET", VoruzaPhotoContentType::Omitted, std::nullopt, 200,
                         AnswerBody::Required, requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::updateCollection(const CollectionPtr& collection,
                                                                    long requestPriority, const QueuePtr& handlerQueue,
                                                                    CollectionHandler onCompletion)
{
    std::optional<ns::Data> body;
    if (collection) {
        auto members = ns::Dictionary::create();
        if (collection->name())
            members->setObject(ns::Value(*collection->name()), "name");
        if (collection->coverAsset() && collection->coverAsset()->GUID())
            members->setObject(ns::Value(*collection->coverAsset()->GUID()), "cover");
        body = jsonBody(members);
    }
    return runCollection(collection, nullptr, "POST", VoruzaPhotoContentType::Omitted, body, 204, AnswerBody::Optional,
                         requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::deleteCollection(const CollectionPtr& collection,
                                                                    long requestPriority, const QueuePtr& handlerQueue,
                                                                    CollectionHandler onCompletion)
{
    return runCollection(collection, nullptr, "DELETE", VoruzaPhotoContentType::Omitted, std::nullopt, 204,
                         AnswerBody::Ignored, requestPriority, handlerQueue, std::move(onCompletion));
}

std::vector<VoruzaPhotoSession::CollectionPtr>
VoruzaPhotoSession::listCollectionsInCatalog(const CatalogPtr& catalog, const Text& startingAfter, unsigned long limit,
                                             long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<std::vector<CollectionPtr>>(
        [&](CollectionsHandler handler) {
            return listCollectionsInCatalog(catalog, startingAfter, limit, requestPriority, nullptr, handler);
        },
        onError);
}

std::uint64_t VoruzaPhotoSession::getCollectionCountInCatalog(const CatalogPtr& catalog, long requestPriority,
                                                              ns::ErrorPtr* onError)
{
    return waitFor<std::uint64_t>(
        [&](CountHandler handler) { return getCollectionCountInCatalog(catalog, requestPriority, nullptr, handler); },
        onError);
}

std::uint64_t VoruzaPhotoSession::getAssetCountInCatalog(const CatalogPtr& catalog, long requestPriority,
                                                         ns::ErrorPtr* onError)
{
    return waitFor<std::uint64_t>(
        [&](CountHandler handler) { return getAssetCountInCatalog(catalog, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::CollectionPtr VoruzaPhotoSession::createCollection(const CollectionPtr& collection,
                                                                       const CatalogPtr& catalog, long requestPriority,
                                                                       ns::ErrorPtr* onError)
{
    return waitFor<CollectionPtr>(
        [&](CollectionHandler handler) {
            return createCollection(collection, catalog, requestPriority, nullptr, handler);
        },
        onError);
}

VoruzaPhotoSession::CollectionPtr VoruzaPhotoSession::getCollectionWithUUID(const std::string& GUID,
                                                                            const CatalogPtr& catalog,
                                                                            long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CollectionPtr>(
        [&](CollectionHandler handler) {
            return getCollectionWithUUID(GUID, catalog, requestPriority, nullptr, handler);
        },
        onError);
}

VoruzaPhotoSession::CollectionPtr VoruzaPhotoSession::getCollection(const CollectionPtr& collection,
                                                                    long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CollectionPtr>(
        [&](CollectionHandler handler) { return getCollection(collection, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::CollectionPtr VoruzaPhotoSession::updateCollection(const CollectionPtr& collection,
                                                                       long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CollectionPtr>(
        [&](CollectionHandler handler) { return updateCollection(collection, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::CollectionPtr VoruzaPhotoSession::deleteCollection(const CollectionPtr& collection,
                                                                       long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CollectionPtr>(
        [&](CollectionHandler handler) { return deleteCollection(collection, requestPriority, nullptr, handler); },
        onError);
}
