// Photos: creation from a file, child revisions, deletion and reading.
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URLResolution.h"

namespace {

using AssetPtr = VoruzaPhotoSession::AssetPtr;

const char kFormName[] = "master";
const char kRevisionIdField[] = "{revision_id}";
// A photo without a name still needs a file name in its part.
const char kUnnamedFileName[] = "photo";

std::string replacedAll(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

std::string VoruzaPhotoSession::boundaryFor(const ns::Data& data)
{
    // A boundary the file holds would end its part early: random digits until it is absent.
    for (;;) {
        std::string boundary = std::string(kMultipartBoundary) + VoruzaPhotoUtils::generateGUID();
        if (data.view().find(boundary) == std::string_view::npos)
            return boundary;
    }
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::runAsset(const AssetPtr& asset, ns::URLRequest request,
                                                            const std::optional<ns::Data>& body, int expectedStatus,
                                                            AssetReading reading, long requestPriority,
                                                            const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    auto service = this->service();
    const std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
    return responseFor(request, std::nullopt, body, requestPriority,
                       [asset, expectedStatus, base, handlerQueue, reading = std::move(reading),
                        onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
                           const bool success = succeeded(response, expectedStatus);
                           ns::ErrorPtr failure =
                               success ? nullptr : errorFromResponse(response, std::nullopt, std::nullopt);
                           std::optional<ns::Data> data = success ? response->data() : std::nullopt;
                           // Read into the photo in the handler's operation, so a photo given with the main queue
                           // changes on the main thread only.
                           onHandlerQueue(handlerQueue, [asset, base, reading, onCompletion, failure, data] {
                               ns::ErrorPtr error = failure;
                               if (!error && reading) {
                                   reading(data, &error);
                                   if (!error)
                                       keepOwnHref(*asset, base);
                               }
                               if (onCompletion)
                                   onCompletion(error ? nullptr : asset, error);
                           });
                       });
}

namespace {

// The create's part of the answer: the file's facts first, then the service's record.
VoruzaPhotoSession::AssetReading createdReading(const AssetPtr& asset, std::int64_t fileSize, std::string contentType,
                                                std::shared_ptr<VoruzaPhotoCatalog> catalog)
{
    return [asset, fileSize, contentType = std::move(contentType), catalog](const std::optional<ns::Data>& data,
                                                                            ns::ErrorPtr* error) {
        asset->setSize(fileSize);
        asset->setContentType(contentType);
        const ns::Value now(ns::clockDate());
        asset->setCreationDate(now);
        asset->setModificationDate(now);
        // The flag is the error's own: the error says it.
        (void)asset->updateFromData(data, catalog, error);
    };
}

} // namespace

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createAssetIn(const AssetPtr& asset, const VoruzaPhoto* container,
                                                                 const CatalogPtr& readWith, const Text& withDataPath,
                                                                 const Text& withContentType, long requestPriority,
                                                                 const QueuePtr& handlerQueue,
                                                                 AssetHandler onCompletion)
{
    const auto refuse = [&](const char* message) {
        return dispatchErrorMessage<AssetPtr>(std::string(message), VoruzaNetworkErrorDomain,
                                              VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    };
    if (!withDataPath)
        return refuse("The path must be specified.");
    if (!withContentType)
        return refuse("The content type must be specified.");
    if (!asset || !container)
        return refuse("The photo and its container must be specified.");
    const std::optional<ns::URL> url = urlFor(*container, "/assets");
    if (service() && !url)
        return refuse("The container has no path on the service.");
    std::optional<ns::Data> file = ns::Data::dataWithContentsOfFile(*withDataPath);
    if (!file)
        return refuse("The path must be valid.");
    const std::string boundary = boundaryFor(*file);
    ns::Data body = generateMultipartFormData(*file, *withContentType, kFormName,
                                              asset->name().value_or(kUnnamedFileName), boundary);
    const auto fileSize = static_cast<std::int64_t>(file->length());
    file.reset(); // the body holds the bytes now
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("POST");
    request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    request.setValue(std::to_string(body.length()), "Content-Length");
    return runAsset(asset, std::move(request), std::move(body), 202,
                    createdReading(asset, fileSize, *withContentType, readWith), requestPriority, handlerQueue,
                    std::move(onCompletion));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createAsset(const AssetPtr& asset, const CatalogPtr& inCatalog,
                                                               const Text& withDataPath, const Text& withContentType,
                                                               long requestPriority, const QueuePtr& handlerQueue,
                                                               AssetHandler onCompletion)
{
    return createAssetIn(asset, inCatalog.get(), inCatalog, withDataPath, withContentType, requestPriority,
                         handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::createAsset(const AssetPtr& asset, const CatalogPtr& inCatalog,
                                                             const Text& withDataPath, const Text& withContentType,
                                                             long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) {
            return createAsset(asset, inCatalog, withDataPath, withContentType, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createAsset(const AssetPtr& asset, const CollectionPtr& inCollection,
                                                               const Text& withDataPath, const Text& withContentType,
                                                               long requestPriority, const QueuePtr& handlerQueue,
                                                               AssetHandler onCompletion)
{
    return createAssetIn(asset, inCollection.get(), inCollection ? inCollection->catalog() : nullptr, withDataPath,
                         withContentType, requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::createAsset(const AssetPtr& asset, const CollectionPtr& inCollection,
                                                             const Text& withDataPath, const Text& withContentType,
                                                             long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) {
            return createAsset(asset, inCollection, withDataPath, withContentType, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::createAssetChildRevision(const AssetPtr& asset,
                                                                            const ns::Data& withPayloadData,
                                                                            long requestPriority,
                                                                            const QueuePtr& handlerQueue,
                                                                            AssetHandler onCompletion)
{
    if (!asset || !asset->childRevisionTemplateHref())
        return dispatchErrorMessage<AssetPtr>(std::string("The child revision template is not set."),
                                              VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                              std::move(onCompletion), handlerQueue);
    // One GUID for every place the template names the revision.
    const std::string href =
        replacedAll(*asset->childRevisionTemplateHref(), kRevisionIdField, VoruzaPhotoUtils::generateGUID());
    auto service = this->service();
    std::optional<ns::URL> url;
    if (service && service->baseURL())
        url = ns::URLWithStringRelativeToURL(href, *service->baseURL());
    if (service && !url)
        return dispatchErrorMessage<AssetPtr>(std::string("The child revision template is not a path."),
                                              VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                              std::move(onCompletion), handlerQueue);
    ns::URLRequest request(url.value_or(ns::URL()));
    request.setHTTPMethod("PUT");
    request.setValue("application/json", "Content-Type");
    request.setValue(std::to_string(withPayloadData.length()), "Content-length");
    // Nothing of the answer is kept: the caller reads the photo again.
    return runAsset(asset, std::move(request), withPayloadData, 201, nullptr, requestPriority, handlerQueue,
                    [onCompletion = std::move(onCompletion)](const AssetPtr&, const ns::ErrorPtr& error) {
                        if (onCompletion)
                            onCompletion(nullptr, error);
                    });
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::createAssetChildRevisionWithMetadata(const AssetPtr& asset,
                                                         const std::optional<ns::Value>& metadata, long requestPriority,
                                                         const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    if (!metadata)
        return dispatchErrorMessage<AssetPtr>(std::string("The metadata must be specified."), VoruzaNetworkErrorDomain,
                                              VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    ns::ErrorPtr error;
    std::optional<std::string> body = ns::JSONSerialization::dataWithJSONObject(
        ns::Value(ns::Dictionary::create({{"payload", *metadata}})), false, &error);
    if (!body)
        return dispatchError<AssetPtr>(error ? error
                                             : makeError(std::string("The metadata has no JSON form."),
                                                         VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest),
                                       handlerQueue, std::move(onCompletion));
    return createAssetChildRevision(asset, ns::Data::fromString(*body), requestPriority, handlerQueue,
                                    std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::createAssetChildRevisionWithMetadata(
    const AssetPtr& asset, const std::optional<ns::Value>& metadata, long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) {
            return createAssetChildRevisionWithMetadata(asset, metadata, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr
VoruzaPhotoSession::createAssetChildRevisionWithObject(const AssetPtr& asset, const std::optional<ns::Value>& object,
                                                       const Text& forKey, long requestPriority,
                                                       const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    const auto refuse = [&](const char* message) {
        return dispatchErrorMessage<AssetPtr>(std::string(message), VoruzaNetworkErrorDomain,
                                              VoruzaNetworkErrorBadRequest, std::move(onCompletion), handlerQueue);
    };
    if (!object)
        return refuse("The new object must be specified.");
    if (!forKey)
        return refuse("The key must be specified.");
    return createAssetChildRevisionWithMetadata(asset, ns::Value(ns::Dictionary::create({{*forKey, *object}})),
                                                requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr
VoruzaPhotoSession::createAssetChildRevisionWithObject(const AssetPtr& asset, const std::optional<ns::Value>& object,
                                                       const Text& forKey, long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) {
            return createAssetChildRevisionWithObject(asset, object, forKey, requestPriority, nullptr, done);
        },
        onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::deleteAsset(const AssetPtr& asset, long requestPriority,
                                                               const QueuePtr& handlerQueue, AssetHandler onCompletion)
{
    const std::optional<ns::URLRequest> request =
        asset ? requestFor(*asset, "DELETE", VoruzaPhotoContentType::Omitted) : std::nullopt;
    if (service() && !request)
        return dispatchErrorMessage<AssetPtr>(std::string("The photo has no path on the service."),
                                              VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                              std::move(onCompletion), handlerQueue);
    return runAsset(asset, request.value_or(ns::URLRequest(ns::URL())), std::nullopt, 204, nullptr, requestPriority,
                    handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::deleteAsset(const AssetPtr& asset, long requestPriority,
                                                             ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>([&](AssetHandler done) { return deleteAsset(asset, requestPriority, nullptr, done); },
                             onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getAsset(const AssetPtr& asset, const RevisionPtr& withRevision,
                                                            long requestPriority, const QueuePtr& handlerQueue,
                                                            AssetHandler onCompletion)
{
    const std::string tail = withRevision ? "/revisions/" + withRevision->GUID().value_or("") : std::string();
    const std::optional<ns::URL> url = asset ? urlFor(*asset, tail) : std::nullopt;
    if (service() && !url)
        return dispatchErrorMessage<AssetPtr>(std::string("The photo has no path on the service."),
                                              VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                              std::move(onCompletion), handlerQueue);
    return runAsset(
        asset, getRequest(url), std::nullopt, 200,
        [asset](const std::optional<ns::Data>& data, ns::ErrorPtr* error) {
            // The flag is the error's own: the error says it.
            (void)asset->updateFromData(data, asset->catalog(), error);
        },
        requestPriority, handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::getAsset(const AssetPtr& asset, const RevisionPtr& withRevision,
                                                          long requestPriority, ns::ErrorPtr* onError)
{
    return waitFor<AssetPtr>(
        [&](AssetHandler done) { return getAsset(asset, withRevision, requestPriority, nullptr, done); }, onError);
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::getAssetWithUUID(const std::string& GUID,
                                                                    const CatalogPtr& fromCatalog,
                                                                    const RevisionPtr& withRevision,
                                                                    long requestPriority, const QueuePtr& handlerQueue,
                                                                    AssetHandler onCompletion)
{
    return getAsset(VoruzaPhotoAsset::initWithName(std::nullopt, GUID, fromCatalog), withRevision, requestPriority,
                    handlerQueue, std::move(onCompletion));
}

VoruzaPhotoSession::AssetPtr VoruzaPhotoSession::getAssetWithUUID(const std::string& GUID,
                                                                  const CatalogPtr& fromCatalog,
                                                                  const RevisionPtr& withRevision, long requestPriority,
                                                                  ns::ErrorPtr* onError)
{
    return getAsset(VoruzaPhotoAsset::initWithName(std::nullopt, GUID, fromCatalog), withRevision, requestPriority,
                    onError);
}
