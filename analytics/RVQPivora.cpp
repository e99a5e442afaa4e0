#include "analytics/RVQPivora.h"

#include "analytics/RVQContextData.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/SynchronousRequest.h"

RVQPivoraLocationRequestPtr
RVQPivoraCreateRequestWithDefaultContentAndParameters(const std::optional<std::string>& name,
                                                      const std::optional<std::string>& defaultContent,
                                                      const ns::DictionaryPtr& parameters)
{
    auto request = std::make_shared<RVQPivoraLocationRequest>();
    request->name = name;
    request->defaultContent = defaultContent;
    if (parameters)
        request->parameters->addEntriesFromDictionary(*parameters);
    return request;
}

RVQPivoraLocationRequestPtr RVQPivoraCreateRequestWithOrderConfirm(const std::optional<std::string>& name,
                                                                   const std::optional<std::string>& orderId,
                                                                   const std::optional<std::string>& orderTotal,
                                                                   const std::optional<std::string>& productPurchasedId,
                                                                   const ns::DictionaryPtr& parameters)
{
    auto request = std::make_shared<RVQPivoraLocationRequest>();
    request->name = name;
    if (orderId)
        request->parameters->setObject(*orderId, "orderId");
    if (orderTotal)
        request->parameters->setObject(*orderTotal, "orderTotal");
    if (productPurchasedId)
        request->parameters->setObject(*productPurchasedId, "productPurchasedId");
    if (parameters)
        request->parameters->addEntriesFromDictionary(*parameters);
    return request;
}

void RVQPivoraParameters::add(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    if (!parameters_)
        parameters_ = ns::Dictionary::create();
    parameters_->setObject(value, key);
}

void RVQPivoraParameters::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (parameters_)
        parameters_->removeObjectForKey(key);
}

ns::DictionaryPtr RVQPivoraParameters::snapshot() const
{
    std::lock_guard lock(mutex_);
    return parameters_ ? parameters_->deepCopy() : nullptr;
}

std::string RVQPivoraGetParamsString(const ns::DictionaryPtr& parameters)
{
    std::string text;
    if (!parameters)
        return text;
    for (const auto& [key, value] : *parameters)
        if (const std::string* string = value.string())
            text += "&" + RVQURLEncode(key) + "=" + RVQURLEncode(*string);
    return text;
}

const std::string& RVQPivora::serverURL()
{
    std::call_once(serverOnce_, [this] {
        const std::string host = core_.config().clientCode().value_or("") +
                                 ns::AppConfiguration::stringForKey(kRVQPersonalisationDomainSuffixKey);
        serverURL_ = RVQServiceScheme(host) + "://" + host;
    });
    return serverURL_;
}

const std::string& RVQPivora::cookieURL()
{
    std::call_once(cookieOnce_, [this] {
        cookieURL_ = ns::format("%@/m2/%@", {serverURL(), core_.config().clientCode().value_or("")});
    });
    return cookieURL_;
}

std::string RVQPivora::sessionString() const
{
    std::lock_guard lock(sessionMutex_);
    if (sessionID_.empty() || visitorCookie_.empty())
        return {};
    return ns::format("&mboxSession=%@&mboxPC=%@&mboxXDomain=disabled", {sessionID_, visitorCookie_});
}

std::string RVQPivora::urlRequestString(const RVQPivoraLocationRequest& request)
{
    std::string url = ns::format(
        "%@/m2/%@/ubox/raw?mboxContentType=%@&t=%ld&mboxDefault=%%2Fimages%%2Flog.gif%@&mbox=%@%@%@%@",
        {serverURL(), core_.config().clientCode().value_or(""), "text%2Fplain%3Bcharset%3Dutf-8",
         long(RVQGetTimeSince1970()), sessionString(), request.name.value_or(""),
         RVQPivoraGetParamsString(request.parameters), RVQPivoraGetParamsString(core_.lifecycle().contextData()),
         RVQPivoraGetParamsString(parameters_.snapshot())});
    RVQLogDebugFormat("Pivora - LocationRequest (%@) loading URL: %@", {request.name.value_or(""), url});
    return url;
}

void RVQPivora::handleCookies()
{
    auto url = ns::URL::URLWithString(cookieURL());
    if (!url)
        return;
    for (const ns::HTTPCookie& cookie : ns::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*url)) {
        std::lock_guard lock(sessionMutex_);
        if (cookie.name == "mboxPC")
            visitorCookie_ = cookie.value;
        else if (cookie.name == "mboxSession")
            sessionID_ = cookie.value;
    }
}

void RVQPivora::clearCookies()
{
    if (auto url = ns::URL::URLWithString(cookieURL())) {
        ns::HTTPCookieStorage& storage = ns::HTTPCookieStorage::sharedHTTPCookieStorage();
        for (const ns::HTTPCookie& cookie : storage.cookiesForURL(*url))
            storage.deleteCookie(cookie);
    }
    std::lock_guard lock(sessionMutex_);
    sessionID_.clear();
    visitorCookie_.clear();
}

void RVQPivora::loadRequest(const RVQPivoraLocationRequestPtr& request, RVQPivoraCallback callback)
{
    // The application may change its request afterwards; the load works on what it was now.
    auto copy = std::make_shared<RVQPivoraLocationRequest>();
    if (request) {
        copy->name = request->name;
        copy->defaultContent = request->defaultContent;
        copy->parameters = request->parameters ? request->parameters->deepCopy() : ns::Dictionary::create();
    }
    core_.onProcessingQueue([this, copy, callback = std::move(callback)] {
        // A lifetime value stands once one was stored; until then an earlier text stays.
        if (!ns::UserDefaults::standardUserDefaults()->objectForKey(kRVQLifetimeValueKey).isNull())
            parameters_.add("a.ltv.amount", RVQMobileConfig::decimalText(core_.config().lifetimeValue()));

        std::optional<ns::URLRequest> urlRequest;
        if (copy->name && !copy->name->empty()) {
            // Already on the processing queue: the start runs here, so its context data goes with this request.
            core_.lifecycle().startTask();
            if (auto url = ns::URL::URLWithString(urlRequestString(*copy)))
                urlRequest = ns::URLRequest(*url, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                            core_.config().defaultLocationTimeout());
        }
        if (!urlRequest) {
            RVQLogWarningFormat("Pivora - LocationRequest requires a name.");
            if (callback)
                callback(copy->defaultContent);
            return;
        }
        std::shared_ptr<RVQMobileCore> keep = core_.shared_from_this();
        ns::dispatch::async(ns::dispatch::globalQueue(), [keep, copy, callback, request = *urlRequest] {
            auto answer = std::make_shared<ns::SynchronousResponse>(ns::sendSynchronousRequest(request));
            ns::dispatch::async(ns::dispatch::mainQueue(), [keep, copy, callback, answer] {
                const std::string name = copy->name.value_or("");
                auto failed = [&](const std::string& why) {
                    RVQLogWarningFormat("Pivora - Unable to load content for LocationRequest (%@) - %@", {name, why});
                    if (callback)
                        callback(copy->defaultContent);
                };
                if (!answer->response) {
                    std::string why = answer->error ? answer->error->localizedDescription() : std::string();
                    failed(why.empty() ? "unknown error" : why);
                    return;
                }
                keep->pivora().handleCookies();
                // An error page is no content.
                const long status = answer->response->statusCode();
                if (status < 200 || status > 299) {
                    failed(ns::format("the service answered with status %ld", {status}));
                    return;
                }
                std::string text = answer->body.toString();
                if (!ns::isValidUTF8(text))
                    text.clear();
                if (!text.empty()) {
                    RVQLogDebugFormat("Pivora - LocationRequest (%@) Result: %@", {name, text});
                    if (callback)
                        callback(text);
                } else if (callback) {
                    RVQLogWarningFormat("Pivora - LocationRequest (%@) response was blank.", {name});
                    callback(copy->defaultContent);
                }
            });
        });
    });
}
