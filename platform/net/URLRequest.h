#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/urls/URL.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {

class InputStream;

// The platform's values. A revalidating reload never answers from the stored copy unasked, so it goes to
// the server as a plain reload does.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReloadRevalidatingCacheData = 5
};
// Whether the request may be sent before the answer to the previous one on its connection
// (HTTPShouldUsePipelining). The transfer library no longer pipelines HTTP/1.1, so it is carried, not acted on.
enum class HTTPPipelining { Off, On };
// Whether a request takes part in the shared cookie storage (HTTPShouldHandleCookies): it sends the
// stored cookies that match its URL and keeps those its answers set.
enum class HTTPCookieHandling { Handle, Ignore };

// What an answer kept in memory is, so the session holds it to its kind's bound (URLSessionTransferLimits): a page
// of a listing or one record of a service, a picture, or anything else. An answer written to a file has the file's.
enum class URLAnswerKind { Other, Listing, Picture };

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
    HTTPPipelining pipelining() const { return pipelining_; }
    void setPipelining(HTTPPipelining pipelining) { pipelining_ = pipelining; }
    HTTPCookieHandling cookieHandling() const { return cookieHandling_; }
    void setCookieHandling(HTTPCookieHandling handling) { cookieHandling_ = handling; }
    URLAnswerKind answerKind() const { return answerKind_; }
    void setAnswerKind(URLAnswerKind kind) { answerKind_ = kind; }
    // Seconds without progress after which the request fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }
    // The fields in the order they were first set (a whole set given at once in name order): the order they go
    // out in, as some services read them.
    std::vector<std::pair<std::string, std::string>> orderedHTTPHeaderFields() const;
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    void setValue(const std::string& value, const std::string& headerField);
    void setAllHTTPHeaderFields(HTTPHeaderFields headers);
    // The body sent with the request; a body stream takes its place when both are set.
    const std::optional<Data>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<Data> body) { body_ = std::move(body); }
    const std::shared_ptr<InputStream>& HTTPBodyStream() const { return bodyStream_; }
    void setHTTPBodyStream(std::shared_ptr<InputStream> stream) { bodyStream_ = std::move(stream); }

private:
    URL url_;
    std::string method_ = "GET";
    std::optional<Data> body_;
    std::shared_ptr<InputStream> bodyStream_;
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
    HTTPCookieHandling cookieHandling_ = HTTPCookieHandling::Handle;
    HTTPPipelining pipelining_ = HTTPPipelining::Off;
    URLAnswerKind answerKind_ = URLAnswerKind::Other;
    double timeoutInterval_ = 60;
    HTTPHeaderFields headers_;
    std::vector<std::string> headerOrder_; // the names of headers_, as first set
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
