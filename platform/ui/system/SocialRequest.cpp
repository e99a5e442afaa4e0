/*
 * Turns a social request into a URL request and sends it. The parameters become one form string,
 * placed in the query for a GET and in the body otherwise, and the account's credential is added
 * only if the final address has the same origin as the configured service host.
 * performRequestWithHandler prepares the request on the calling thread and then sends it from a
 * global queue.
 */
#include "platform/ui/system/SocialRequest.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/net/SynchronousRequest.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

// Pairs come out in name order because the map is sorted: b=2 and a="x y" give "a=x%20y&b=2".
// Encoding each part keeps a '&' or '=' inside a value from splitting the form.
std::string formEncoded(const std::map<std::string, std::string>& parameters)
{
    std::string out;
    for (const auto& [name, value] : parameters) {
        if (!out.empty())
            out += '&';
        out += ns::percentEncode(name, ns::URLAllowed::Unreserved) + '=' +
               ns::percentEncode(value, ns::URLAllowed::Unreserved);
    }
    return out;
}

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int effectivePort(const ns::URL& url)
{
    if (url.port())
        return *url.port();
    return lowered(url.scheme()) == "https" ? 443 : 80;
}

// Scheme, host and port must all agree, so http and https on one host are different origins.
// Letter case in scheme and host makes no difference.
bool sameOrigin(const ns::URL& a, const ns::URL& b)
{
    return lowered(a.scheme()) == lowered(b.scheme()) && lowered(a.host()) == lowered(b.host()) &&
           effectivePort(a) == effectivePort(b);
}

} // namespace

SocialRequest::SocialRequest(SocialServiceType service, SocialRequestMethod method, ns::URL url,
                             std::map<std::string, std::string> parameters)
    : service_(service), method_(method), url_(std::move(url)), parameters_(std::move(parameters))
{
}

std::optional<ns::URL> SocialRequest::serviceHost(SocialServiceType service)
{
    const std::string host = ns::AppConfiguration::stringForKey(service == SocialServiceType::Twitter
                                                                    ? ns::AppConfiguration::kTwitterServiceHost
                                                                    : ns::AppConfiguration::kFacebookGraphServiceHost);
    if (host.empty())
        return std::nullopt;
    return ns::URL::URLWithString(host);
}

ns::URLRequest SocialRequest::preparedURLRequest() const
{
    ns::URL target = url_;
    const std::string form = formEncoded(parameters_);
    // With a=1, an address ending in "/p" becomes "/p?a=1", and one ending in "/p?x=1" becomes
    // "/p?x=1&a=1".
    if (method_ == SocialRequestMethod::GET && !form.empty())
        if (auto withQuery = ns::URL::URLWithString(
                url_.absoluteString() + (url_.absoluteString().find('?') == std::string::npos ? "?" : "&") + form))
            target = *withQuery;
    ns::URLRequest request(target);
    request.setHTTPMethod(method_ == SocialRequestMethod::GET    ? "GET"
                          : method_ == SocialRequestMethod::POST ? "POST"
                                                                 : "DELETE");
    request.setCookieHandling(ns::HTTPCookieHandling::Ignore);
    // DELETE takes this path as well, so its parameters travel in the body like those of a POST.
    if (method_ != SocialRequestMethod::GET) {
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody(ns::Data::fromString(form));
    }
    const auto own = serviceHost(service_);
    // Compared with target, the address really used. If there is no account, credential or service
    // host, or the origins differ, the request still goes out, just without this header.
    if (account_ && !account_->credential().empty() && own && sameOrigin(*own, target))
        request.setValue("Bearer " + account_->credential(), "Authorization");
    return request;
}

void SocialRequest::performRequestWithHandler(Handler handler) const
{
    ns::URLRequest request = preparedURLRequest();
    // The block owns the request and the handler and does not capture this, so the SocialRequest
    // may be destroyed or given another account while the reply is awaited. The synchronous send
    // holds up a worker thread, not the caller.
    ns::dispatch::async(ns::dispatch::globalQueue(), [request = std::move(request), handler = std::move(handler)] {
        const ns::SynchronousResponse answer = ns::sendSynchronousRequest(request, kMaximumReplyLength);
        if (handler)
            handler(answer.body, answer.response, answer.error);
    });
}

} // namespace ui
