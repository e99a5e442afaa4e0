#include "model/storage/VoruzaStorageSession.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/urls/URLResolution.h"

#include <unicode/utf8.h>

#include <condition_variable>
#include <mutex>

namespace {

constexpr std::uint64_t kPollWaitWithoutRetryAfter = 10;

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

ns::ErrorPtr noCloudError()
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorNoCloudSpecified, VoruzaNetworkErrorDomain,
                                                  std::string("Voruza cloud not specified."));
}

std::shared_ptr<VoruzaNetworkHTTPResponse> noCloudResponse()
{
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setError(noCloudError());
    return response;
}

ns::ErrorPtr sessionUnexpected(const char* details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                  std::string(details));
}

// The leading integer of a header value ("3", "12 s"); nullopt without the header. A negative or
// non-numeric value waits for nothing.
std::optional<std::uint64_t> leadingSeconds(const ns::DictionaryPtr& headers, const char* name)
{
    if (!headers) {
        return std::nullopt;
    }
    const std::string* text = headers->objectForKey(name).string();
    if (!text) {
        return std::nullopt;
    }
    std::size_t i = 0;
    while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t')) {
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t((*text)[i] - '0'), 1u << 30);
    }
    return value;
}

bool isValidUTF8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

// The leading integer of a status-line part, as a text's integer value reads it.
std::int32_t integerValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    return std::int32_t(negative ? -value : value);
}

} // namespace

// Creation.

VoruzaCloudEndpointPtr VoruzaStorageSession::serviceEndpoint()
{
    const char* key = nullptr;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        key = ns::AppConfiguration::kStorageServiceProductionURL;
        break;
    case 2:
        key = ns::AppConfiguration::kStorageServiceStageURL;
        break;
    case 3:
        key = ns::AppConfiguration::kStorageServiceLabsURL;
        break;
    default:
        break;
    }
    std::optional<ns::URL> url;
    if (key) {
        const std::string text = ns::AppConfiguration::stringForKey(key);
        if (!text.empty()) {
            url = ns::URL::URLWithString(text);
        }
    }
    auto endpoint = std::make_shared<VoruzaCloudEndpoint>(std::string(VoruzaStorageSessionFileServiceTag), url, 4);
    endpoint->addServiceSchemaId(std::string(VoruzaStorageSessionArchiveServiceTag), url);
    endpoint->addServiceSchemaId(std::string(VoruzaStorageSessionAssetServiceTag), url);
    endpoint->addServiceSchemaId(std::string(VoruzaStorageSessionLibraryServiceTag), url);
    return endpoint;
}

std::shared_ptr<VoruzaStorageSession>
VoruzaStorageSession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    VoruzaCloudEndpointPtr chosen = endpoint;
    if (!chosen) {
        if (VoruzaUXAuthManager::sharedManager()->isVoruzaApplication()) {
            return nullptr;
        }
        chosen = serviceEndpoint();
    }
    auto session = std::make_shared<VoruzaStorageSession>();
    session->initStorageSession(chosen);
    return session;
}

void VoruzaStorageSession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        4, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

ns::SharedSlot<VoruzaStorageSession>& VoruzaStorageSession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaStorageSession>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaStorageSession> VoruzaStorageSession::sharedSession()
{
    return sharedSlot().get([] { return sessionForCloudEndpoint(serviceEndpoint()); });
}

void VoruzaStorageSession::stopShared()
{
    stopOngoingConnectionTimer();
}

void VoruzaStorageSession::initStorageSession(const VoruzaCloudEndpointPtr& endpoint)
{
    initWithEndpoint(endpoint);
    setUpService();
    setDisconnectionNotifier(std::string(VoruzaStorageServiceDisconnectedNotification));
    setupOngoingConnectionTimer(kConnectionCheckInterval, false);
}

void VoruzaStorageSession::setUpService()
{
    const auto voruzaID = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    if (!voruzaID || voruzaID->empty() || isCacheConfigured()) {
        return;
    }
    if (VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, kCacheMemorySize, kCacheDiskSize,
                                                         VoruzaCommonCacheEvictionLRU)) {
        setCacheConfigured(true);
    }
}

std::shared_ptr<VoruzaStorageSession> VoruzaStorageSession::self()
{
    return std::static_pointer_cast<VoruzaStorageSession>(shared_from_this());
}

// Routing.

std::shared_ptr<VoruzaNetworkHTTPService> VoruzaStorageSession::serviceForURI(const std::string& uri) const
{
    std::string schemaId = VoruzaStorageSessionFileServiceTag;
    if (auto url = ns::URL::URLWithString(VoruzaStorageUtils::URLTextOfHref(uri))) {
        std::string path = url->path();
        if (!startsWith(path, "/")) {
            path.insert(path.begin(), '/');
        }
        // Either at the host's root, or under the path of the base URL of that schema id's service.
        const auto matches = [&](const char* id, const char* prefix) {
            if (startsWith(path, prefix)) {
                return true;
            }
            auto service = serviceForSchemaId(std::string(id));
            auto base = service ? service->baseURL() : std::nullopt;
            if (!base) {
                return false;
            }
            const std::string basePath = ns::path::appendingComponent(base->path(), prefix + 1);
            return startsWith(path, basePath);
        };
        if (matches(VoruzaStorageSessionArchiveServiceTag, "/archive")) {
            schemaId = VoruzaStorageSessionArchiveServiceTag;
        } else if (matches(VoruzaStorageSessionLibraryServiceTag, "/assets/voruza-libraries")) {
            schemaId = VoruzaStorageSessionLibraryServiceTag;
        } else if (matches(VoruzaStorageSessionAssetServiceTag, "/assets")) {
            schemaId = VoruzaStorageSessionAssetServiceTag;
        }
    }
    return serviceForSchemaId(schemaId);
}

// Building.

ns::URLRequest VoruzaStorageSession::requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                                                const OptString& etagHeaderField, bool setContentType,
                                                const std::optional<std::vector<std::string>>& xUpdateValues,
                                                bool ignoreCache) const
{
    // Hrefs are stored encoded: resolved as they stand, never encoded again; only the letters an escaped name
    // keeps are encoded for the URL.
    const std::string href = VoruzaStorageUtils::URLTextOfHref(resource.href().value_or(std::string()));
    std::optional<ns::URL> url;
    auto service = serviceForURI(href);
    auto base = service ? service->baseURL() : std::nullopt;
    url = base ? ns::URLWithStringRelativeToURL(href, *base) : ns::URL::URLWithString(href);
    if (url && resource.isCollection() && withMethod == "GET") {
        if (auto* collection = dynamic_cast<VoruzaStorageResourceCollection*>(&resource)) {
            auto components = ns::URLComponents::componentsWithURL(*url);
            const std::string& query = collection->percentEncodedQuery();
            components.setPercentEncodedQuery(query.empty() ? std::nullopt : std::optional<std::string>(query));
            if (auto withQuery = components.url()) {
                url = withQuery;
            }
        }
    }
    ns::URLRequest request(url.value_or(ns::URL()), ignoreCache
                                                        ? ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData
                                                        : ns::URLRequestCachePolicy::UseProtocolCachePolicy);
    request.setHTTPMethod(withMethod);
    if (etagHeaderField) {
        request.setValue(resource.etag().value_or("*"), *etagHeaderField);
    }
    if (setContentType && resource.type()) {
        request.setValue(*resource.type(), "Content-Type");
    }
    if (xUpdateValues) {
        std::string joined;
        for (const auto& value : *xUpdateValues) {
            if (!joined.empty()) {
                joined += ',';
            }
            joined += value;
        }
        request.setValue(joined, "X-Update");
    }
    return request;
}

ns::URLRequest VoruzaStorageSession::requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                                                const OptString& etagHeaderField, bool setContentType) const
{
    return requestFor(resource, withMethod, etagHeaderField, setContentType, std::nullopt, false);
}

ns::URLRequest VoruzaStorageSession::requestFor(VoruzaStorageResource& resource, const std::string& withMethod,
                                                const OptString& etagHeaderField, bool setContentType,
                                                const OptString& link) const
{
    ns::URLRequest request = requestFor(resource, withMethod, etagHeaderField, setContentType);
    if (link) {
        request.setValue(*link, "Link");
    }
    return request;
}

// Sending.

VoruzaStorageSession::RequestPtr VoruzaStorageSession::getResponseFor(const ns::URLRequest& request,
                                                                      const OptString& streamToOrFrom,
                                                                      const std::optional<ns::Data>& data,
                                                                      long requestPriority,
                                                                      ResponseHandler completionHandler)
{
    auto service = serviceForURI(request.url().absoluteString());
    if (!service) {
        if (completionHandler) {
            completionHandler(noCloudResponse());
        }
        return nullptr;
    }
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponse::create();
    VoruzaNetworkHTTPService::Completion completion = std::move(completionHandler);
    if (streamToOrFrom) {
        if (request.HTTPMethod() == "GET") {
            return service->getResponseForDownloadRequest(request, *streamToOrFrom, requestPriority, options,
                                                          std::move(completion));
        }
        if (request.HTTPMethod() == "HEAD") {
            return service->getResponseForDataRequest(request, requestPriority, options, std::move(completion));
        }
        return service->getResponseForUploadRequest(request, *streamToOrFrom, requestPriority, options,
                                                    std::move(completion));
    }
    ns::URLRequest withBody = request;
    withBody.setHTTPBody(data);
    return service->getResponseForDataRequest(withBody, requestPriority, options, std::move(completion));
}

VoruzaStorageSession::ResponsePtr VoruzaStorageSession::getResponseFor(const ns::URLRequest& request,
                                                                       const OptString& streamToOrFrom,
                                                                       const std::optional<ns::Data>& data,
                                                                       long requestPriority)
{
    auto service = serviceForURI(request.url().absoluteString());
    if (!service) {
        return noCloudResponse();
    }
    if (streamToOrFrom) {
        if (request.HTTPMethod() == "GET") {
            return service->getResponseForDownloadRequest(request, *streamToOrFrom, requestPriority, {});
        }
        if (request.HTTPMethod() == "HEAD") {
            return service->getResponseForDataRequest(request, requestPriority, {});
        }
        return service->getResponseForUploadRequest(request, *streamToOrFrom, requestPriority, {});
    }
    ns::URLRequest withBody = request;
    withBody.setHTTPBody(data);
    return service->getResponseForDataRequest(withBody, requestPriority, {});
}

// Jobs answered with 202.

void VoruzaStorageSession::handle202Response(const ResponsePtr& response, const RequestPtr& forDataRequest,
                                             std::uint64_t defaultSecsToWaitForRetry, ResponseHandler completionHandler)
{
    if (!response || response->statusCode() != 202) {
        throw ns::InvalidArgumentException("handle202Response called with a response whose status code is not 202.");
    }
    std::optional<std::string> href;
    ns::ErrorPtr ignored;
    if (auto body = VoruzaStorageUtils::JSONObjectWithData(response->data(), &ignored)) {
        if (auto object = body->dictionary()) {
            if (const std::string* text = object->objectForKey("href").string()) {
                href = *text;
            }
        }
    }
    if (!href) {
        auto failed = VoruzaNetworkHTTPResponse::create();
        failed->setError(sessionUnexpected("202 response is missing href in response body."));
        failed->setURL(response->URL());
        failed->setData(response->data());
        failed->setHeaders(response->headers());
        failed->setStatusCode(0);
        if (completionHandler) {
            completionHandler(failed);
        }
        return;
    }
    const std::uint64_t wait = leadingSeconds(response->headers(), "retry-after").value_or(defaultSecsToWaitForRetry);
    pollForAsyncResponseFrom(*href, wait, forDataRequest, std::move(completionHandler));
}

void VoruzaStorageSession::pollForAsyncResponseFrom(const std::string& href, std::uint64_t atFrequencyInSecs,
                                                    const RequestPtr& forDataRequest, ResponseHandler completionHandler)
{
    if (!forDataRequest) {
        throw ns::InvalidArgumentException(ns::format(
            "Argument '%@' must not be nil.", {"pollForAsyncResponseFrom request was called with a nil request"}));
    }
    auto resource = VoruzaStorageResourceItem::resourceFromHref(href);
    const ns::URLRequest poll = requestFor(*resource, "GET", std::nullopt, false);
    auto service = serviceForURI(href);
    if (!service) {
        if (completionHandler) {
            completionHandler(noCloudResponse());
        }
        return;
    }
    VoruzaNetworkRequestOptions options;
    options.noSoonerThan = ns::Date::now().dateByAddingTimeInterval(double(atFrequencyInSecs));
    options.reuseRequest = forDataRequest;
    auto session = self();
    service->getResponseForDataRequest(
        poll, 0, options, [session, href, forDataRequest, poll, completionHandler](const ResponsePtr& response) {
            const auto deliver = [&](const ResponsePtr& r) {
                if (completionHandler) {
                    completionHandler(r);
                }
            };
            if (response->statusCode() == 202) {
                const std::uint64_t wait =
                    leadingSeconds(response->headers(), "retry-after").value_or(kPollWaitWithoutRetryAfter);
                session->pollForAsyncResponseFrom(href, wait, forDataRequest, completionHandler);
                return;
            }
            if (response->statusCode() == 200 && !response->error()) {
                ns::ErrorPtr error;
                if (auto rebuilt = parseAsyncResponse(response, poll, &error)) {
                    deliver(rebuilt);
                    return;
                }
                auto failed = VoruzaNetworkHTTPResponse::create();
                failed->setError(error);
                failed->setURL(response->URL());
                failed->setData(response->data());
                failed->setHeaders(response->headers());
                failed->setStatusCode(response->statusCode());
                deliver(failed);
                return;
            }
            if (response->error()) {
                deliver(response);
                return;
            }
            auto failed = VoruzaNetworkHTTPResponse::create();
            failed->setError(VoruzaStorageErrorUtils::ErrorWithCode(
                VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain, response->URL(), response->data(),
                response->statusCode(), response->headers(), nullptr, std::nullopt));
            failed->setURL(response->URL());
            failed->setData(response->data());
            failed->setHeaders(response->headers());
            failed->setStatusCode(response->statusCode());
            deliver(failed);
        });
}

VoruzaStorageSession::ResponsePtr VoruzaStorageSession::parseAsyncResponse(const ResponsePtr& response,
                                                                           const ns::URLRequest& forURLRequest,
                                                                           ns::ErrorPtr* withError)
{
    const auto fail = [&](const char* details) -> ResponsePtr {
        if (withError) {
            *withError = sessionUnexpected(details);
        }
        return nullptr;
    };
    auto rebuilt = VoruzaNetworkHTTPResponse::create();
    rebuilt->setURL(forURLRequest.url());

    const std::string_view body = response && response->data() ? response->data()->view() : std::string_view();
    std::string_view head = body;
    if (const auto separator = body.find("\r\n\r\n"); separator != std::string_view::npos) {
        head = body.substr(0, separator + 4);
        if (separator + 4 < body.size()) {
            rebuilt->setData(ns::Data::fromString(body.substr(separator + 4)));
        }
    }
    // An empty or undecodable head has no text at all, so no status line either.
    if (head.empty() || !isValidUTF8(head)) {
        return fail("Invalid status line in 202 response body.");
    }
    const auto lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) {
        return fail("Missing status line separator in 202 response body.");
    }
    const std::string_view statusLine = head.substr(0, lineEnd);
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto space = statusLine.find(' ', start);
        parts.push_back(
            statusLine.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) {
            break;
        }
        start = space + 1;
    }
    if (parts.size() < 2) {
        return fail("Invalid status line in 202 response body.");
    }
    rebuilt->setStatusCode(integerValue(parts[1]));

    std::string_view headerText = head.substr(lineEnd + 2);
    if (const auto end = headerText.find("\r\n\r\n"); end != std::string_view::npos) {
        headerText = headerText.substr(0, end);
    }
    if (!headerText.empty()) {
        rebuilt->setHeaders(VoruzaNetworkUtils::parseAndDecodeHTTPHeadersFromString(headerText));
    }
    return rebuilt;
}

// Errors and delivery.

ns::ErrorPtr VoruzaStorageSession::errorFromResponse(const ResponsePtr& response, const OptString& andPath,
                                                     const OptString& details)
{
    const std::int32_t status = response ? response->statusCode() : 0;
    if (status == 412) {
        return VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t(VoruzaAssetErrorPreconditionFailed),
                                                      VoruzaAssetErrorDomain, response, std::nullopt);
    }
    if (status == 507) {
        return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorExceedsQuota, VoruzaAssetErrorDomain, details);
    }
    if (status == 415) {
        return VoruzaStorageErrorUtils::ErrorWithCode(std::int32_t(VoruzaAssetErrorUnsupportedMedia),
                                                      VoruzaAssetErrorDomain, response, std::nullopt);
    }
    if (response && VoruzaStorageErrorUtils::IsVoruzaError(response->error())) {
        return response->error();
    }
    return VoruzaStorageErrorUtils::ErrorFromResponse(response, andPath, VoruzaAssetErrorUnexpectedResponse,
                                                      VoruzaAssetErrorDomain, details);
}

namespace {

void deliver(const std::shared_ptr<ns::OperationQueue>& queue, std::function<void()> block)
{
    if (queue) {
        queue->addOperationWithBlock(std::move(block));
    } else {
        ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), std::move(block));
    }
}

} // namespace

void VoruzaStorageSession::callCompletionHandler(const DataHandler& handler, const Queue& onQueue,
                                                 const std::optional<ns::Data>& withData, const ns::ErrorPtr& andError)
{
    if (handler) {
        deliver(onQueue, [handler, withData, andError] { handler(withData, andError); });
    }
}

void VoruzaStorageSession::callCompletionHandler(const ResourceHandler& handler, const Queue& onQueue,
                                                 const ItemPtr& withResource, const ns::ErrorPtr& andError)
{
    if (handler) {
        deliver(onQueue, [handler, withResource, andError] { handler(withResource, andError); });
    }
}

void VoruzaStorageSession::callCompletionHandler(const CollectionHandler& handler, const Queue& onQueue,
                                                 const CollectionPtr& withCollection, const ns::ErrorPtr& andError)
{
    if (handler) {
        deliver(onQueue, [handler, withCollection, andError] { handler(withCollection, andError); });
    }
}

// Quota.

void VoruzaStorageSession::quotaInformationOnCompletion(QuotaHandler onCompletion, ErrorHandler error)
{
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfInvalidAccessToken(
            error, std::string("Getting the quota requires an authenticated user."))) {
        return;
    }
    const auto failWith = [error](const ns::ErrorPtr& e) {
        if (error) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [error, e] { error(e); });
        }
    };
    auto resource = VoruzaStorageResourceItem::resourceFromHref(kQuotaPath);
    const ns::URLRequest request = requestFor(*resource, "GET", std::nullopt, false);
    getResponseFor(request, std::nullopt, std::nullopt, 0, [onCompletion, failWith](const ResponsePtr& response) {
        if (response->error() || response->statusCode() != 200) {
            failWith(errorFromResponse(response, std::nullopt, std::nullopt));
            return;
        }
        ns::ErrorPtr parseError;
        auto parsed = VoruzaStorageUtils::JSONObjectWithData(response->data(), &parseError);
        if (!parsed) {
            failWith(parseError);
            return;
        }
        auto object = parsed->dictionary();
        if (!object) {
            failWith(sessionUnexpected("Quota response is not a JSON object."));
            return;
        }
        if (!onCompletion) {
            return;
        }
        // A member that is no number counts as absent.
        const auto number = [&](const char* key) {
            const ns::Value& v = object->objectForKey(key);
            return v.isNumber() && !v.isBool() ? v : ns::Value();
        };
        ns::Value used = number("storage_used"), available = number("storage_available"),
                  quota = number("storage_quota");
        ns::dispatch::async(ns::dispatch::mainQueue(),
                            [onCompletion, used, available, quota] { onCompletion(used, available, quota); });
    });
}
