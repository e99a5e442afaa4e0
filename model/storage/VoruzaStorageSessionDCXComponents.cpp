// The storage session's component requests: uploads, server copies, downloads and deletes.
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSessionDCXSupport.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"

using namespace voruza::dcxrequests;

namespace {

constexpr const char kFileContentType[] = "application/vnd.voruza.file+json";

bool isOneOf(std::int32_t status, std::initializer_list<std::int32_t> statuses)
{
    for (std::int32_t s : statuses) {
        if (status == s) {
            return true;
        }
    }
    return false;
}

// Appends one query item, as "?item" or "&item".
void appendQuery(ns::URLRequest& request, const std::string& item)
{
    const std::string text = request.url().absoluteString();
    const std::string joined = text + (request.url().query() ? "&" : "?") + item;
    if (auto url = ns::URL::URLWithString(joined)) {
        request.setURL(*url);
    }
}

ns::ErrorPtr downloadError(const ResponsePtr& response, const std::optional<std::string>& path)
{
    ns::ErrorPtr error = VoruzaStorageSession::errorFromResponse(response, path, std::nullopt);
    if (isError(error, VoruzaAssetErrorDomain, VoruzaAssetErrorFileWriteFailure)) {
        return rebrand(error, VoruzaDCXErrorComponentWriteFailure, VoruzaDCXErrorDomain);
    }
    return error;
}

// Text that can stand in a header value: no line breaks or other control characters.
bool isHeaderSafe(const std::string& text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

std::optional<ns::DictionaryPtr> jsonObject(const ResponsePtr& response)
{
    if (!response->data() || response->data()->length() == 0) {
        return std::nullopt;
    }
    ns::ErrorPtr ignored;
    auto parsed = VoruzaStorageUtils::JSONObjectWithData(response->data(), &ignored);
    if (!parsed || !parsed->dictionary()) {
        return std::nullopt;
    }
    return parsed->dictionary();
}

std::optional<std::string> textMember(const std::optional<ns::DictionaryPtr>& object, const char* key)
{
    if (!object) {
        return std::nullopt;
    }
    const std::string* text = (*object)->objectForKey(key).string();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace

namespace voruza::dcxrequests {

VoruzaDCXTransferSessionProtocol::ComponentPtr componentFromUploadResponse(const ResponsePtr& response,
                                                                           const VoruzaDCXAbstractComponent& component,
                                                                           bool localComponentAssetsAreImmutable,
                                                                           const std::optional<std::string>& fromPath,
                                                                           ns::ErrorPtr* error)
{
    if (response->error() || !isOneOf(response->statusCode(), {200, 201, 204})) {
        ns::ErrorPtr e = VoruzaStorageSession::errorFromResponse(response, fromPath, std::nullopt);
        if (isError(e, VoruzaNetworkErrorDomain, VoruzaNetworkErrorFileNotFound)) {
            e = rebrand(e, VoruzaDCXErrorMissingComponentFile, VoruzaDCXErrorDomain);
        }
        *error = e;
        return nullptr;
    }
    const std::optional<std::string> etag = header(response, "etag");
    const std::optional<std::string> version = header(response, "x-latest-version");
    ns::ErrorPtr fileError;
    std::optional<ns::FileAttributes> attributes;
    if (fromPath) {
        attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(*fromPath, &fileError);
    }
    const std::optional<std::string> md5 = textMember(jsonObject(response), "md5");
    if (!etag) {
        *error = unexpectedResponse(response, "Missing header field 'etag'");
    } else if (!version) {
        *error = unexpectedResponse(response, "Missing header field 'x-latest-version'");
    } else if (!md5) {
        *error = unexpectedResponse(response, "Response body is missing 'md5' data");
    } else if (!attributes) {
        *error = VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t(VoruzaAssetErrorFileReadFailure),
                                                        VoruzaAssetErrorDomain, response, fileError,
                                                        std::string("Couldn't get file length"));
    }
    if (*error) {
        return nullptr;
    }
    auto updated = component.mutableComponentCopy();
    updated->setEtag(etag);
    updated->setMd5(md5);
    updated->setVersion(version);
    // Copy-on-write files may be links to a shared file whose size says nothing about this component.
    if (!(localComponentAssetsAreImmutable && !component.length().isNull())) {
        updated->setLength(ns::Value(std::int64_t(attributes->size)));
    }
    return updated;
}

VoruzaDCXTransferSessionProtocol::ComponentPtr
componentFromServerCopyResponse(const ResponsePtr& response, const VoruzaDCXAbstractComponent& component,
                                ns::ErrorPtr* error)
{
    if (response->error() || !isOneOf(response->statusCode(), {200, 201, 204})) {
        *error = VoruzaStorageSession::errorFromResponse(response, std::nullopt, std::nullopt);
        return nullptr;
    }
    const std::string contentType = header(response, "content-type").value_or(std::string());
    if (contentType.rfind(kFileContentType, 0) != 0) {
        *error = unexpectedResponse(response, "Unexpected Content-Type");
        return nullptr;
    }
    const std::optional<ns::DictionaryPtr> object = jsonObject(response);
    if (!object) {
        *error = unexpectedResponse(response, "Invalid or missing JSON in response body");
        return nullptr;
    }
    const std::optional<std::string> etag = header(response, "etag");
    const std::optional<std::string> version = header(response, "x-latest-version");
    const std::optional<std::string> md5 = textMember(object, "md5");
    ns::Value size = (*object)->objectForKey("size");
    if (!size.isNumber() || size.isBool()) {
        size = ns::Value();
    }
    if (!etag) {
        *error = unexpectedResponse(response, "Missing header field 'etag'");
    } else if (!version) {
        *error = unexpectedResponse(response, "Missing header field 'x-latest-version'");
    } else if (!md5) {
        *error = unexpectedResponse(response, "Response body is missing 'md5' data'");
    } else if (size.isNull()) {
        *error = unexpectedResponse(response, "Response body is missing 'size' data'");
    }
    if (*error) {
        return nullptr;
    }
    auto updated = component.mutableComponentCopy();
    updated->setEtag(etag);
    updated->setMd5(md5);
    updated->setVersion(version);
    updated->setLength(size);
    return updated;
}

} // namespace voruza::dcxrequests

// Upload.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::uploadComponent(const ComponentPtr& component,
                                                                       const CompositePtr& ofComposite,
                                                                       const OptString& fromPath, bool componentIsNew,
                                                                       long requestPriority, const Queue& handlerQueue,
                                                                       ComponentHandler completionHandler)
{
    auto resource =
        component && ofComposite
            ? VoruzaStorageDCXServiceMapping::resourceForComponent(*component, *ofComposite, fromPath, false)
            : nullptr;
    if (!resource || !resource->href()) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("component"));
        return nullptr;
    }
    ns::URLRequest request = requestFor(*resource, "PUT", std::nullopt, true);
    if (ofComposite->collaborationType() == 2) {
        appendQuery(request, "intermediates=false");
    }
    if (!componentIsNew) {
        request.setValue("*", "If-Match");
    }
    const bool immutable = ofComposite->localComponentAssetsAreImmutable();
    return getResponseFor(
        request, resource->path(), std::nullopt, requestPriority,
        [component, immutable, fromPath, handlerQueue, completionHandler](const ResponsePtr& response) {
            ns::ErrorPtr error;
            ComponentPtr updated = componentFromUploadResponse(response, *component, immutable, fromPath, &error);
            callComponentCompletionHandler(completionHandler, handlerQueue, updated, error);
        });
}

VoruzaStorageSession::ComponentPtr VoruzaStorageSession::uploadComponent(const ComponentPtr& component,
                                                                         const CompositePtr& ofComposite,
                                                                         const OptString& fromPath, bool componentIsNew,
                                                                         long requestPriority, ns::ErrorPtr* withError)
{
    voruza::dcxrequests::Waiter<ComponentPtr> waiter;
    uploadComponent(component, ofComposite, fromPath, componentIsNew, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError);
}

// Server copy.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::sendServerCopy(const ns::URLRequest& request, bool ifMatch,
                                                                      const RequestPtr& reuse, long requestPriority,
                                                                      ResponseHandler handler)
{
    ns::URLRequest attempt = request;
    ns::HTTPHeaderFields headers = attempt.allHTTPHeaderFields();
    headers.erase("If-Match");
    attempt.setAllHTTPHeaderFields(std::move(headers));
    if (ifMatch) {
        attempt.setValue(std::string("*"), std::string("If-Match"));
    }
    VoruzaNetworkRequestOptions options;
    options.reuseRequest = reuse;
    auto service = serviceForSchemaId(std::string(VoruzaStorageSessionAssetServiceTag));
    if (!service) {
        auto response = VoruzaNetworkHTTPResponse::create();
        response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
            VoruzaNetworkErrorNoCloudSpecified, VoruzaNetworkErrorDomain, std::string("Voruza cloud not specified.")));
        handler(response);
        return nullptr;
    }
    auto slot = std::make_shared<HandleSlot>();
    auto session = self();
    slot->sending();
    RequestPtr handle = service->getResponseForDataRequest(
        attempt, requestPriority, options, [session, slot, handler](const ResponsePtr& response) {
            RequestPtr h;
            if (!response->error() && response->statusCode() == 202 && (h = slot->get())) {
                session->handle202Response(response, h, DEFAULT_202_DELAY_SECS, handler);
                return;
            }
            handler(response);
        });
    slot->set(handle);
    return handle;
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::uploadServerAssetWithHref(
    const std::string& href, const ComponentPtr& toComponent, const CompositePtr& ofComposite, bool componentIsNew,
    long requestPriority, const Queue& handlerQueue, ComponentHandler completionHandler)
{
    auto resource =
        toComponent && ofComposite
            ? VoruzaStorageDCXServiceMapping::resourceForComponent(*toComponent, *ofComposite, std::nullopt, false)
            : nullptr;
    if (!resource || !resource->href()) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("component"));
        return nullptr;
    }
    // The source href may come from another user's manifest: a line break would start a header of its own.
    if (!isHeaderSafe(href)) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("copy source"));
        return nullptr;
    }
    ns::URLRequest request = requestFor(*resource, "PUT", std::nullopt, true);
    appendQuery(request, "invocation_mode=sync,async");
    if (ofComposite->collaborationType() == 2) {
        appendQuery(request, "intermediates=false");
    }
    request.setValue("<" + href + ">;rel=source", "Link");
    // No content, said as "Content-Length: 0".
    request.setHTTPBody(ns::Data());

    auto slot = std::make_shared<HandleSlot>();
    auto session = self();
    auto finish = [toComponent, handlerQueue, completionHandler](const ResponsePtr& response) {
        ns::ErrorPtr error;
        ComponentPtr updated = componentFromServerCopyResponse(response, *toComponent, &error);
        callComponentCompletionHandler(completionHandler, handlerQueue, updated, error);
    };
    slot->sending();
    RequestPtr handle = sendServerCopy(
        request, !componentIsNew, nullptr, requestPriority,
        [session, slot, request, componentIsNew, requestPriority, finish](const ResponsePtr& response) {
            RequestPtr first;
            if (!response->error() && isOneOf(response->statusCode(), {404, 409, 412}) && (first = slot->get())) {
                // The server knows the component otherwise than we thought: once more the other way round.
                session->sendServerCopy(request, componentIsNew, first, requestPriority, finish);
                return;
            }
            finish(response);
        });
    slot->set(handle);
    return handle;
}

VoruzaStorageSession::ComponentPtr
VoruzaStorageSession::uploadServerAssetWithHref(const std::string& href, const ComponentPtr& toComponent,
                                                const CompositePtr& ofComposite, bool componentIsNew,
                                                long requestPriority, ns::ErrorPtr* withError)
{
    voruza::dcxrequests::Waiter<ComponentPtr> waiter;
    uploadServerAssetWithHref(href, toComponent, ofComposite, componentIsNew, requestPriority, nullptr,
                              waiter.handler());
    return waiter.wait(withError);
}

// Downloads.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::downloadComponent(const ComponentPtr& component,
                                                                         const CompositePtr& ofComposite,
                                                                         const OptString& toPath, long requestPriority,
                                                                         const Queue& handlerQueue,
                                                                         ComponentHandler completionHandler)
{
    auto resource = component && ofComposite
                        ? VoruzaStorageDCXServiceMapping::resourceForComponent(*component, *ofComposite, toPath, true)
                        : nullptr;
    if (!resource || !resource->href()) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("component"));
        return nullptr;
    }
    const ns::URLRequest request = requestFor(*resource, "GET", std::nullopt, false);
    return getResponseFor(
        request, resource->path(), std::nullopt, requestPriority,
        [component, toPath, handlerQueue, completionHandler](const ResponsePtr& response) {
            ns::ErrorPtr error;
            if (!response->error() && response->statusCode() == 200) {
                const ns::Value expected = component->length();
                if (!header(response, "etag")) {
                    error = unexpectedResponse(response, "Missing header field 'etag'");
                } else if (!expected.isNull() && expected.integerValue() != response->bytesReceived()) {
                    error =
                        unexpectedResponse(response, ns::format("Downloaded component has a length of %@. Expected: %@",
                                                                {std::to_string(response->bytesReceived()),
                                                                 std::to_string(expected.integerValue())}));
                }
            } else {
                error = downloadError(response, toPath);
            }
            callComponentCompletionHandler(completionHandler, handlerQueue, error ? nullptr : component, error);
        });
}

bool VoruzaStorageSession::downloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                             const OptString& toPath, long requestPriority, ns::ErrorPtr* withError)
{
    voruza::dcxrequests::Waiter<ComponentPtr> waiter;
    downloadComponent(component, ofComposite, toPath, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError) != nullptr;
}

VoruzaStorageSession::RequestPtr VoruzaStorageSession::downloadFromHref(const std::string& href,
                                                                        const ComponentPtr& toComponent,
                                                                        const CompositePtr&, const OptString& withPath,
                                                                        long requestPriority, const Queue& handlerQueue,
                                                                        ComponentHandler completionHandler)
{
    if (!toComponent) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("component"));
        return nullptr;
    }
    auto resource = VoruzaStorageResourceItem::resourceFromHref(href);
    resource->setPath(withPath);
    const ns::URLRequest request = requestFor(*resource, "GET", std::nullopt, false);
    return getResponseFor(request, resource->path(), std::nullopt, requestPriority,
                          [toComponent, withPath, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              ComponentPtr updated;
                              if (response->error() || response->statusCode() != 200) {
                                  error = downloadError(response, withPath);
                              } else {
                                  auto copy = toComponent->mutableComponentCopy();
                                  copy->setLength(ns::Value(std::int64_t(response->bytesReceived())));
                                  updated = copy;
                              }
                              callComponentCompletionHandler(completionHandler, handlerQueue, updated, error);
                          });
}

// Delete.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::deleteComponent(const ComponentPtr& component,
                                                                       const CompositePtr& ofComposite,
                                                                       long requestPriority, const Queue& handlerQueue,
                                                                       ComponentHandler completionHandler)
{
    auto resource =
        component && ofComposite
            ? VoruzaStorageDCXServiceMapping::resourceForComponent(*component, *ofComposite, std::nullopt, false)
            : nullptr;
    if (!resource || !resource->href()) {
        callComponentCompletionHandler(completionHandler, handlerQueue, nullptr, noHrefError("component"));
        return nullptr;
    }
    ns::URLRequest request = requestFor(*resource, "DELETE", std::nullopt, false);
    request.setValue("*", "If-Match");
    return getResponseFor(request, std::nullopt, std::nullopt, requestPriority,
                          [component, handlerQueue, completionHandler](const ResponsePtr& response) {
                              ns::ErrorPtr error;
                              if (response->error() || !isOneOf(response->statusCode(), {200, 204, 404})) {
                                  error = errorFromResponse(response, std::nullopt, std::nullopt);
                              }
                              callComponentCompletionHandler(completionHandler, handlerQueue,
                                                             error ? nullptr : component, error);
                          });
}

bool VoruzaStorageSession::deleteComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                           long requestPriority, ns::ErrorPtr* withError)
{
    voruza::dcxrequests::Waiter<ComponentPtr> waiter;
    deleteComponent(component, ofComposite, requestPriority, nullptr, waiter.handler());
    return waiter.wait(withError) != nullptr;
}
