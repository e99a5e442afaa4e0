#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URLResolution.h"

#include <cstdint>

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::runCatalog(const CatalogPtr& catalog, const std::string& method,
                                                              VoruzaPhotoContentType contentType,
                                                              const std::optional<ns::Data>& body, int expectedStatus,
                                                              AnswerBody answerBody, long requestPriority,
                                                              const QueuePtr& handlerQueue, CatalogHandler onCompletion)
{
    if (!catalog)
        return dispatchErrorMessage<CatalogPtr>(std::string("The catalog must be specified."), VoruzaNetworkErrorDomain,
                                                VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    RecordReading reading;
    // Any expected answer means the service holds the catalog, with or without a body.
    reading.answered = [catalog] { catalog->setInSync(true); };
    reading.read = [catalog](const ns::DictionaryPtr& dictionary, ns::ErrorPtr* error) {
        return catalog->updateFromDictionary(dictionary, error);
    };
    reading.notAnObject = "Parsed catalog data is not of type dictionary.";
    return runRecord(
        catalog, method, contentType, body, expectedStatus, answerBody, std::move(reading), requestPriority,
        handlerQueue,
        [onCompletion = std::move(onCompletion)](const VoruzaPhoto::Ptr& record, const ns::ErrorPtr& error) {
            if (onCompletion)
                onCompletion(std::static_pointer_cast<VoruzaPhotoCatalog>(record), error);
        });
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createCatalog(const CatalogPtr& catalog, long type,
                                                                 long requestPriority, const QueuePtr& handlerQueue,
                                                                 CatalogHandler onCompletion)
{
    if (catalog && !catalog->name())
        return dispatchErrorMessage<CatalogPtr>(std::string("The name must be specified."), VoruzaNetworkErrorDomain,
                                                VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    std::optional<ns::Data> body;
    if (catalog)
        body = jsonBody(ns::Dictionary::create(
            {{"name", ns::Value(*catalog->name())},
             {"subtype", ns::Value(std::string(type == VoruzaPhotoCatalogTypeLumaro ? "lumaro" : ""))}}));
    return runCatalog(catalog, "PUT", VoruzaPhotoContentType::Set, body, 201, AnswerBody::Required, requestPriority,
                      handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::updateCatalog(const CatalogPtr& catalog, long requestPriority,
                                                                 const QueuePtr& handlerQueue,
                                                                 CatalogHandler onCompletion)
{
    if (catalog && !catalog->name())
        return dispatchErrorMessage<CatalogPtr>(std::string("The name must be specified."), VoruzaNetworkErrorDomain,
                                                VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    std::optional<ns::Data> body;
    if (catalog)
        body = jsonBody(ns::Dictionary::create({{"name", ns::Value(*catalog->name())}}));
    return runCatalog(catalog, "POST", VoruzaPhotoContentType::Omitted, body, 204, AnswerBody::Optional,
                      requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::deleteCatalog(const CatalogPtr& catalog, long requestPriority,
                                                                 const QueuePtr& handlerQueue,
                                                                 CatalogHandler onCompletion)
{
    return runCatalog(catalog, "DELETE", VoruzaPhotoContentType::Omitted, std::nullopt, 204, AnswerBody::Ignored,
                      requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getCatalog(const CatalogPtr& catalog, long requestPriority,
                                                              const QueuePtr& handlerQueue, CatalogHandler onCompletion)
{
    return runCatalog(catalog, "GET", VoruzaPhotoContentType::Omitted, std::nullopt, 200, AnswerBody::Required,
                      requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::getCatalogWithUUID(const std::string& GUID, const std::shared_ptr<VoruzaCloud>& cloud,
                                       long requestPriority, const QueuePtr& handlerQueue, CatalogHandler onCompletion)
{
    if (!VoruzaPhotoUtils::pathSegment(GUID))
        return dispatchErrorMessage<CatalogPtr>(std::string("The catalog id \"" + GUID + "\" names no catalog."),
                                                VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse,
                                                std::move(onCompletion), handlerQueue);
    return getCatalog(VoruzaPhotoCatalog::initWithName(std::nullopt, GUID, cloud), requestPriority, handlerQueue,
                      std::move(onCompletion));
}

std::vector<VoruzaPhotoSession::CatalogPtr>
VoruzaPhotoSession::catalogsFromListing(const std::optional<ns::Data>& data, long type,
                                        const std::shared_ptr<VoruzaCloud>& cloud,
                                        const std::optional<std::string>& baseHref, ns::ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    // Each entry becomes its catalog as it is read: the entries' values are never all held at once.
    const std::optional<ns::URL> base = baseHref ? ns::URL::URLWithString(*baseHref) : std::nullopt;
    std::vector<CatalogPtr> catalogs;
    std::size_t entries = 0;
    ns::ErrorPtr failure;
    const ns::JSONRecordsReading reading{{"catalogs"}, SIZE_MAX, [&](ns::Value record) {
                                             ++entries;
                                             ns::DictionaryPtr entry = record.dictionary();
                                             // After a failure the walk has stopped; entries that are no
                                             // objects are skipped.
                                             if (failure || !entry)
                                                 return;
                                             auto catalog = std::make_shared<VoruzaPhotoCatalog>();
                                             catalog->setCloud(cloud);
                                             catalog->setBaseHref(baseHref);
                                             if (catalog->updateFromDictionary(entry, &failure))
                                                 return;
                                             keepOwnHref(*catalog, base);
                                             catalogs.push_back(catalog);
                                         }};
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithDataReadingRecords(data, reading, nullptr);
    if (!value) {
        if (error)
            *error = ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorMissingJSONData);
        return {};
    }
    ns::DictionaryPtr answer = value->dictionary();
    if (!answer)
        return {};
    const bool listed = answer->objectForKey("catalogs").array() != nullptr;
    if (entries > 0 || type != VoruzaPhotoCatalogTypeLumaro) {
        if (!listed)
            return {};
        if (failure) {
            if (error)
                *error = failure;
            return {};
        }
        return catalogs;
    }
    // The product's catalog the service does not have yet: made here, created with the first album.
    auto lumaro = VoruzaPhotoCatalog::initWithName(std::string("lumaro"), std::nullopt, cloud);
    lumaro->setType(VoruzaPhotoCatalogTypeLumaro);
    return {lumaro};
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::listCatalogsOfType(long type, const std::shared_ptr<VoruzaCloud>& cloud, long requestPriority,
                                       const QueuePtr& handlerQueue, CatalogsHandler onCompletion)
{
    auto service = this->service();
    const std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
    const std::string path =
        std::string("/v1.0/catalogs?subtype=") + (type == VoruzaPhotoCatalogTypeLumaro ? "lumaro%3BX-lumaro" : "all");
    std::optional<ns::URL> url = base ? ns::URLWithStringRelativeToURL(path, *base) : std::nullopt;
    ns::URLRequest request = listingRequest(url);
    const std::optional<std::string> baseHref =
        base ? std::optional<std::string>(base->absoluteString()) : std::nullopt;
    return responseFor(
        request, std::nullopt, std::nullopt, requestPriority,
        [type, cloud, baseHref, handlerQueue, onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
            // Parsed here, on the HTTP service's thread: the catalogs are new, nobody reads them yet.
            ns::ErrorPtr error;
            std::vector<CatalogPtr> catalogs;
            if (!succeeded(response, 200))
                error = errorFromResponse(response, std::nullopt, std::nullopt);
            else
                catalogs = catalogsFromListing(response->data(), type, cloud, baseHref, &error);
            callCompletionHandler<std::vector<CatalogPtr>>(onCompletion, handlerQueue, std::move(catalogs), error);
        });
}

VoruzaPhotoSession::CatalogPtr VoruzaPhotoSession::createCatalog(const CatalogPtr& catalog, long type,
                                                                 long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CatalogPtr>(
        [&](CatalogHandler handler) { return createCatalog(catalog, type, requestPriority, nullptr, handler); },
        onError);
}

VoruzaPhotoSession::CatalogPtr VoruzaPhotoSession::updateCatalog(const CatalogPtr& catalog, long requestPriority,
                                                                 ns::ErrorPtr* onError)
{
    return waitFor<CatalogPtr>(
        [&](CatalogHandler handler) { return updateCatalog(catalog, requestPriority, nullptr, handler); }, onError);
}

VoruzaPhotoSession::CatalogPtr VoruzaPhotoSession::deleteCatalog(const CatalogPtr& catalog, long requestPriority,
                                                                 ns::ErrorPtr* onError)
{
    return waitFor<CatalogPtr>(
        [&](CatalogHandler handler) { return deleteCatalog(catalog, requestPriority, nullptr, handler); }, onError);
}

VoruzaPhotoSession::CatalogPtr VoruzaPhotoSession::getCatalog(const CatalogPtr& catalog, long requestPriority,
                                                              ns::ErrorPtr* onError)
{
    return waitFor<CatalogPtr>(
        [&](CatalogHandler handler) { return getCatalog(catalog, requestPriority, nullptr, handler); }, onError);
}

VoruzaPhotoSession::CatalogPtr VoruzaPhotoSession::getCatalogWithUUID(const std::string& GUID,
                                                                      const std::shared_ptr<VoruzaCloud>& cloud,
                                                                      long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<CatalogPtr>(
        [&](CatalogHandler handler) { return getCatalogWithUUID(GUID, cloud, requestPriority, nullptr, handler); },
        onError);
}

std::vector<VoruzaPhotoSession::CatalogPtr>
VoruzaPhotoSession::listCatalogsOfType(long type, const std::shared_ptr<VoruzaCloud>& cloud, long requestPriority,
                                       ns::ErrorPtr* onError)
{
    return waitFor<std::vector<CatalogPtr>>(
        [&](CatalogsHandler handler) { return listCatalogsOfType(type, cloud, requestPriority, nullptr, handler); },
        onError);
}
