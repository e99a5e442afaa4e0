/*
 * Turns photo records into HTTP requests, runs them on the session's HTTP service, and turns the
 * outcome into errors, paging cursors and handler calls. A new session gets its endpoint first,
 * then its cache, its disconnection notification and its connection timer. requestFor and
 * responseFor both look the HTTP service up at the time of the call, so a session without one can
 * exist: the first then gives no request, the second an error through the handler. The static
 * helpers after them judge answers, build multipart bodies and deliver results on a queue, without
 * needing a session object.
 */
#include "model/assets/photo/VoruzaPhotoSession.h"

#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/urls/URLResolution.h"

namespace {

// An empty setting gives no URL instead of being parsed as one, so the endpoint is then built
// without a URL.
std::optional<ns::URL> settingURL(const char* key)
{
    const std::string text = ns::AppConfiguration::stringForKey(key);
    if (text.empty())
        return std::nullopt;
    return ns::URL::URLWithString(text);
}

// The class holds every character the cursor's value may have, written so that no engine reads "-" as a range.
const ns::RegularExpression& cursorExpression()
{
    // The first group lists the accepted cursor names, and other query parameters such as limit do
    // not match. Percent signs are in the value's class so that an escaped value is taken whole.
    // The expression is built once, on first use, and C++ makes that initialisation thread-safe.
    static const std::shared_ptr<ns::RegularExpression> expression = ns::RegularExpression::create(
        R"(((captured|updated|order)_(before|after|since))=([\w:.%-]+))", ns::RegularExpression::CaseInsensitive);
    return *expression;
}

// Quotes, backslashes and control characters would end the parameter or start a header.
std::string safeFileName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        // Plain char may be signed, and then bytes of 0x80 and above would be negative and count
        // as less than 0x20. The cast keeps UTF-8 names intact: the bytes 0xC3 0xA9 of an accented
        // letter stay, while a line feed (0x0A) becomes "_".
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f)
            c = '_';
    }
    return safe;
}

} // namespace

VoruzaCloudEndpointPtr VoruzaPhotoSession::serviceEndpoint()
{
    std::optional<ns::URL> url;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        url = settingURL(kProductionURLSetting);
        break;
    case 2:
    case 3:
        url = settingURL(kStagingURLSetting);
        break;
    case 4:
        url = settingURL(kDevelopmentURLSetting);
        break;
    default:
        break;
    }
    // An endpoint is returned for an unknown environment too, only without a URL, so callers get
    // an object and not null.
    return std::make_shared<VoruzaCloudEndpoint>(std::nullopt, url, kServiceType);
}

VoruzaPhotoSession::Ptr VoruzaPhotoSession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto session = std::make_shared<VoruzaPhotoSession>();
    // The endpoint has to be in place before the steps below, which act on an initialised session.
    // A null argument falls back to the configured environment here, so callers need not resolve
    // it themselves.
    session->initWithEndpoint(endpoint ? endpoint : serviceEndpoint());
    session->setUpService();
    session->setDisconnectionNotifier(std::string(VoruzaPhotoServiceDisconnectedNotification));
    session->setupOngoingConnectionTimer(kConnectionCheckInterval, false);
    return session;
}

ns::SharedSlot<VoruzaPhotoSession>& VoruzaPhotoSession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaPhotoSession>; // reached by workers that may outlive main()
    return *slot;
}

VoruzaPhotoSession::Ptr VoruzaPhotoSession::sharedSession()
{
    // Only the recipe is handed over; a session is built when the slot runs it.
    return sharedSlot().get([] { return sessionForCloudEndpoint(serviceEndpoint()); });
}

void VoruzaPhotoSession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        kServiceType, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

void VoruzaPhotoSession::setUpService()
{
    const std::optional<std::string> account = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    // Returning without an account leaves the configured flag unset, so a call after sign-in can
    // still do the work. Once the flag is set, repeated calls do nothing.
    if (!account || account->empty() || isCacheConfigured())
        return;
    ns::ErrorPtr error;
    // The flag is set only on success. The limits are 16 MiB (16,777,216 bytes) in memory and 128
    // MiB on disk.
    if (VoruzaCommonCache::sharedCache()->configureCache(VoruzaPhotoSessionCacheID, kMemoryCacheSize, kDiskCacheSize,
                                                         VoruzaCommonCacheEvictionLRU, &error))
        setCacheConfigured(true);
    else
        // The next sign-in tries again.
        ns::log(ns::LogLevel::Debug, "The photo cache is not configured: " + (error ? error->description() : ""));
}

std::optional<ns::URLRequest> VoruzaPhotoSession::requestFor(const VoruzaPhoto& record, const std::string& method,
                                                             VoruzaPhotoContentType contentType,
                                                             const std::vector<std::string>& xUpdateValues,
                                                             VoruzaPhotoCachePolicy cachePolicy) const
{
    auto service = this->service();
    std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
    if (!base || !record.href())
        return std::nullopt;
    // An absolute href replaces the base altogether, host included, while one such as
    // "/v1.0/catalogs" keeps the base's host. That is why hrefs read from answers have to pass
    // keepOwnHref before they are used here.
    std::optional<ns::URL> url = ns::URLWithStringRelativeToURL(*record.href(), *base);
    if (!url)
        return std::nullopt;
    ns::URLRequest request(*url);
    if (cachePolicy == VoruzaPhotoCachePolicy::IgnoreCache)
        request.setCachePolicy(ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setHTTPMethod(method);
    // Set is a wish, not a guarantee: a record that has no content type of its own sends no
    // header.
    if (contentType == VoruzaPhotoContentType::Set)
        if (std::optional<std::string> type = record.requestContentType())
            request.setValue(*type, "Content-Type");
    if (!xUpdateValues.empty()) {
        std::string joined;
        // The comma depends on whether anything has been joined yet, so {"a", "b"} gives "a,b",
        // and an empty first value leaves no leading comma: {"", "b"} gives "b".
        for (const std::string& value : xUpdateValues)
            joined += (joined.empty() ? "" : ",") + value;
        request.setValue(joined, "X-Update");
    }
    return request;
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::responseFor(const ns::URLRequest& request,
                                                               const Text& streamToOrFrom,
                                                               const std::optional<ns::Data>& data,
                                                               long requestPriority, ResponseHandler completionHandler)
{
    auto service = this->service();
    if (!service) {
        if (completionHandler) {
            auto response = VoruzaNetworkHTTPResponse::create();
            response->setError(noCloudError());
            completionHandler(response);
        }
        return nullptr;
    }
    // Calling an empty std::function throws, so a handler that does nothing stands in and the
    // service can call it unconditionally.
    if (!completionHandler)
        completionHandler = [](const ResponsePtr&) {};
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponsePhoto::create();
    if (streamToOrFrom) {
        // The method alone decides the direction of the stream, and it is compared exactly. When a
        // path is given, data is not used.
        if (request.HTTPMethod() == "GET")
            return service->getResponseForDownloadRequest(request, *streamToOrFrom, requestPriority, options,
                                                          std::move(completionHandler));
        return service->getResponseForUploadRequest(request, *streamToOrFrom, requestPriority, options,
                                                    std::move(completionHandler));
    }
    // The caller's request is const, so the body goes on a copy. The body is taken from data, not
    // from what the request already carried.
    ns::URLRequest withBody = request;
    withBody.setHTTPBody(data);
    return service->getResponseForDataRequest(withBody, requestPriority, options, std::move(completionHandler));
}

ns::ErrorPtr VoruzaPhotoSession::errorFromResponse(const ResponsePtr& response, const Text& andPath,
                                                   const Text& details)
{
    // A missing response counts as status 0, which no case lists, so it takes the default branch.
    const int status = response ? response->statusCode() : 0;
    // These statuses have a meaning of their own for photos and bypass the general mapping.
    // andPath matters only in the default branch.
    switch (status) {
    case 412:
        return VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorPreconditionFailed, VoruzaPhotoErrorDomain,
                                                    response, std::nullopt);
    case 507:
        return VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorExceedsQuota, VoruzaPhotoErrorDomain, details);
    case 415:
        return VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnsupportedMedia, VoruzaPhotoErrorDomain, response,
                                                    std::nullopt);
    default:
        return VoruzaPhotoErrorUtils::ErrorFromResponse(response, andPath, VoruzaPhotoErrorUnexpectedResponse,
                                                        VoruzaPhotoErrorDomain, details);
    }
}

bool VoruzaPhotoSession::succeeded(const ResponsePtr& response, int expectedStatus)
{
    // The match is exact: a 200 is a failure where 201 is expected. The error is tested as well,
    // so an answer that carries one fails even with the right status.
    return response && !response->error() && response->statusCode() == expectedStatus;
}

void VoruzaPhotoSession::onHandlerQueue(const QueuePtr& queue, std::function<void()> block)
{
    if (queue)
        queue->addOperationWithBlock(std::move(block));
    else
        ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), std::move(block));
}

void VoruzaPhotoSession::callCompletionHandlerWithFilePath(
    std::function<void(const Text&, const ns::ErrorPtr&)> handler, const QueuePtr& queue, Text path, ns::ErrorPtr error)
{
    if (!handler)
        return;
    // The block runs after this call may have returned, so it owns the handler, the path and the
    // error instead of referring to them.
    onHandlerQueue(queue, [handler = std::move(handler), path = std::move(path), error = std::move(error)] {
        handler(path, error);
    });
}

void VoruzaPhotoSession::parseNavigationLink(const Text& link, const PageHandler& onCompletion)
{
    if (!onCompletion)
        return;
    if (!link) {
        onCompletion(nullptr, ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse));
        return;
    }
    // Only the first cursor in the link counts.
    std::optional<ns::TextCheckingResult> match = cursorExpression().firstMatchInString(*link);
    if (!match) {
        onCompletion(nullptr, ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse));
        return;
    }
    auto page = std::make_shared<VoruzaPhotoPage>();
    // The key is the whole match, name and value, not the value alone. In
    // "assets?limit=5&order_after=12&flag=1" the match starts at 15 and is 14 long, giving
    // "order_after=12"; it ends there because "&" is outside the value's class. Escapes are not
    // decoded, so the key can go back into a query as it is.
    page->setKey(link->substr(match->range().location, match->range().length));
    onCompletion(page, nullptr);
}

ns::Data VoruzaPhotoSession::generateMultipartFormData(const std::optional<ns::Data>& data,
                                                       const std::string& contentType, const std::string& formName,
                                                       const std::string& fileName, const std::string& boundary)
{
    // Absent data and empty data differ: data that is present but has no bytes still yields a
    // complete part with its headers.
    if (!data)
        return ns::Data();
    // The data is copied in unescaped, so the boundary must not occur in it. This method does not
    // check that; boundaryFor chooses a boundary that meets the rule.
    std::string body = "--" + boundary + "\r\n";
    body +=
        "Content-Disposition: form-data; name=\"" + formName + "\"; filename=\"" + safeFileName(fileName) + "\"\r\n";
    // The second line break makes the blank line that ends the part's headers; without it the data
    // would be read as more headers.
    body += "Content-Type: " + contentType + "\r\n\r\n";
    body += data->view();
    // The line break before the closing boundary belongs to the delimiter, so the receiver does
    // not count it as file data. The trailing "--" marks the end of the body, which is why the
    // result holds exactly one part and cannot be extended by appending.
    body += "\r\n--" + boundary + "--\r\n";
    return ns::Data::fromString(body);
}

ns::ErrorPtr VoruzaPhotoSession::makeError(const Text& message, const std::string& domain, long code)
{
    return VoruzaPhotoErrorUtils::ErrorWithCode(code, domain, message);
}

ns::ErrorPtr VoruzaPhotoSession::noCloudError()
{
    return VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaNetworkErrorNoCloudSpecified, VoruzaNetworkErrorDomain,
                                                std::string("Voruza cloud not specified."));
}

VoruzaPhotoSession::Ptr VoruzaPhotoSession::sessionOf(const std::shared_ptr<VoruzaCloud>& cloud)
{
    // The cast gives null when the cloud's session for this service type is of another class, so
    // callers must test the result even when they pass a cloud.
    return cloud ? std::dynamic_pointer_cast<VoruzaPhotoSession>(cloud->sessionForService(kServiceType)) : nullptr;
}

void VoruzaPhotoSession::failLater(const std::function<void(const ns::ErrorPtr&)>& onError, ns::ErrorPtr error)
{
    // onError arrives by reference and may be gone by the time the block runs, so the block keeps
    // a copy. Without a handler the error is dropped.
    if (onError)
        ns::dispatch::async(ns::dispatch::mainQueue(), [onError, error = std::move(error)] { onError(error); });
}
