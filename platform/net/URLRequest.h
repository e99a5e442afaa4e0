#pragma once

#include "platform/foundation/URL.h"

#include <map>
#include <optional>
#include <string>

namespace ns {

enum class URLRequestCachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData };

// Header names compare without regard to case, as HTTP says.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HTTPHeaderFields = std::map<std::string, std::string, HeaderNameLess>;

// An HTTP request (NSMutableURLRequest).
class URLRequest {
public:
    URLRequest() = default;
    URLRequest(URL url, URLRequestCachePolicy policy = URLRequestCachePolicy::UseProtocolCachePolicy,
               double timeoutInterval = 60)
        : url_(std::move(url)), cachePolicy_(policy), timeoutInterval_(timeoutInterval)
    {
    }

    const URL& url() const { return url_; }
    void setURL(URL url) { url_ = std::move(url); }
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }
    // Seconds without progress after which the request fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    void setValue(const std::string& value, const std::string& headerField) { headers_[headerField] = value; }

private:
    URL url_;
    std::string method_ = "GET";
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval_ = 60;
    HTTPHeaderFields headers_;
};

// The response of an HTTP request (NSHTTPURLResponse).
class HTTPURLResponse {
public:
    HTTPURLResponse(URL url, long statusCode, HTTPHeaderFields headers)
        : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers))
    {
    }
    const URL& url() const { return url_; }
    long statusCode() const { return statusCode_; }
    const HTTPHeaderFields& allHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    // The body length the server announced; -1 when it did not.
    long long expectedContentLength() const;

private:
    URL url_;
    long statusCode_;
    HTTPHeaderFields headers_;
};

} // namespace ns
