/*
 * Builds HTTP requests for the theme service and hands them to the inherited network service,
 * which answers through a callback. sendRequest assembles each request in a local variable, has
 * settingCommonHeaderFields add the shared headers, publishes a copy for the accessors and then
 * queues it. The client info, the last request and its public flag are shared state behind mutex_.
 * initWithUrl configures the URL and a first access token before it hands the object out.
 */
#include "color/service/VoruzaColorSendReceiveBase.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/net/ServiceQuery.h"

#include <cstdio>
#include <regex>

std::shared_ptr<VoruzaColorSendReceiveBase>
VoruzaColorSendReceiveBase::initWithUrl(const std::string& url, std::string application, Headers additionalHTTPHeaders)
{
    auto service = std::make_shared<VoruzaColorSendReceiveBase>();
    service->configureColorService(url, std::move(application), std::move(additionalHTTPHeaders));
    return service;
}

void VoruzaColorSendReceiveBase::configureColorService(const std::string& url, std::string application,
                                                       Headers additionalHTTPHeaders)
{
    configure(ns::URL::URLWithString(url), std::move(application), std::move(additionalHTTPHeaders), {});
    // Takes the shared auth manager's token as it is at this moment; sendRequest asks again only
    // while no token is held.
    setAuthToken(VoruzaUXAuthManager::sharedManager()->accessToken());
}

std::shared_ptr<VoruzaColorClientInfo> VoruzaColorSendReceiveBase::colorClientInfo() const
{
    std::lock_guard lock(mutex_);
    return colorClientInfo_;
}

void VoruzaColorSendReceiveBase::setColorClientInfo(std::shared_ptr<VoruzaColorClientInfo> info)
{
    std::lock_guard lock(mutex_);
    colorClientInfo_ = std::move(info);
}

ns::URLRequest VoruzaColorSendReceiveBase::connectionRequest() const
{
    std::lock_guard lock(mutex_);
    return connectionRequest_;
}

bool VoruzaColorSendReceiveBase::isPublicRequest() const
{
    std::lock_guard lock(mutex_);
    return isPublicRequest_;
}

std::string VoruzaColorSendReceiveBase::escapeQueryText(const std::string& text)
{
    return ns::escapeServiceQueryText(text);
}

std::string VoruzaColorSendReceiveBase::addParametersToUri(const ns::Dictionary& parameters, const std::string& url)
{
    return ns::URLWithServiceQuery(parameters, url);
}

// Calls colorClientInfo, which locks mutex_. That mutex is not recursive, so a caller must not
// hold it here; sendRequest locks it only after the headers are set.
void VoruzaColorSendReceiveBase::settingCommonHeaderFields(ns::URLRequest& request, bool isPublic) const
{
    if (!isPublic) {
        std::string token;
        if (auto identity = VoruzaAuthIdentityManagementService::sharedService())
            token = identity->accessToken().value_or("");
        request.setValue("Bearer " + token, "Authorization");
    }
    request.setValue("2.0.0", "Accept-Version");
    auto info = colorClientInfo();
    // The header is set even without client info, with an empty value.
    request.setValue(info ? info->voruzaColorRESTApiKey() : std::string(), "x-api-key");
}

std::string VoruzaColorSendReceiveBase::bundleUserAgent()
{
    return ns::bundleUserAgent();
}

bool VoruzaColorSendReceiveBase::sendRequest(const std::string& url, const std::string& method,
                                             const std::optional<std::string>& contentType,
                                             const ns::DictionaryPtr& parameters, bool, bool isPublic,
                                             SendCompletion completion)
{
    // The request in preparation belongs to this thread until it is queued.
    ns::URLRequest request;
    request.setCachePolicy(ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(10);
    if (contentType) {
        request.setValue(*contentType, "Content-Type");
        request.setValue(*contentType, "Accept");
    }
    // Only GET changes the target, by putting its parameters into the query. POST and PUT carry
    // them as a body, and DELETE does not use them.
    std::string target = url;
    if (method == "DELETE") {
        request.setHTTPMethod("DELETE");
        settingCommonHeaderFields(request, isPublic);
    } else if (method == "POST" || method == "PUT") {
        // Null parameters, or ones that give no JSON, leave the request without a body; it is
        // still queued.
        request.setHTTPMethod(method);
        if (parameters)
            if (auto body = ns::JSONSerialization::dataWithJSONObject(ns::Value(parameters), true))
                request.setHTTPBody(ns::Data::fromString(*body));
        settingCommonHeaderFields(request, isPublic);
    } else if (method == "GET") {
        request.setHTTPMethod("GET");
        settingCommonHeaderFields(request, isPublic);
        if (parameters)
            target = addParametersToUri(*parameters, url);
    } else {
        request.setHTTPMethod("");
    }
    if (auto parsed = ns::URL::URLWithString(target))
        request.setURL(*parsed);
    request.setValue(bundleUserAgent(), "User-Agent");
    {
        // The finished request is copied in under the lock, so readers never see a half-built one.
        // When calls overlap, the accessors show whichever was stored last, while each call still
        // queues its own local request.
        std::lock_guard lock(mutex_);
        isPublicRequest_ = isPublic;
        connectionRequest_ = request;
    }
    if (!authToken())
        setAuthToken(VoruzaUXAuthManager::sharedManager()->accessToken());
    // The lambda holds its own copy of the completion, since the answer may come after this
    // function has returned.
    getResponseForDataRequest(request, 0, {}, [completion](const ResponsePtr& response) {
        if (!completion)
            return;
        completion(response->data(), response->headers(), response->statusCode(), response->error());
    });
    return true;
}

VoruzaColorMatchRange VoruzaColorSendReceiveBase::matchString(const std::string& text, const std::string& pattern,
                                                              int options)
{
    try {
        auto flags = std::regex::ECMAScript;
        if (options & 1)
            flags |= std::regex::icase;
        std::regex expression(pattern, flags);
        std::smatch match;
        // No match returns the default range, whose location is kNotFound; that keeps it apart
        // from an empty match at 0.
        if (!std::regex_search(text, match, expression))
            return {};
        // Group 0 is the whole match: "[0-9]+" in "ab123" gives location 2 and length 3.
        return {std::size_t(match.position(0)), std::size_t(match.length(0))};
    } catch (const std::regex_error&) {
        // A pattern that does not compile is no expression, and asking no expression gives the empty range
        // at 0, as callers of the service expect.
        return {0, 0};
    }
}
