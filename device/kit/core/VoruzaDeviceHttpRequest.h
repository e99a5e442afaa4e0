#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// One HTTP request of the kit at a time per object. Callbacks and the completion come on the run loop of
// the thread that sent it.
class VoruzaDeviceHttpRequest : public ns::URLConnectionDataDelegate,
                                public std::enable_shared_from_this<VoruzaDeviceHttpRequest> {
public:
    // Data is none when nothing arrived; the error is none for any answer that completed.
    using Completion = std::function<void(std::optional<ns::Data> data, const ns::HTTPHeaderFields& headers,
                                          long statusCode, const ns::ErrorPtr& error)>;
    enum class BodyForm { Data, Stream };

    // User-Agent "<bundle name>/<bundle version>" of the main bundle, a 60-second time-out.
    static std::shared_ptr<VoruzaDeviceHttpRequest> create();
    VoruzaDeviceHttpRequest();

    const std::optional<std::string>& accessToken() const { return accessToken_; }
    // Replaces "x-user-token".
    void setAccessToken(std::string token);
    const std::optional<std::string>& acceptType() const { return acceptType_; }
    // Appended to "Accept", so two calls send both.
    void setAcceptType(std::string type);
    const std::optional<std::string>& contentType() const { return contentType_; }
    // Appended to "Content-Type".
    void setContentType(std::string type);

    void sendRequest(const std::string& url, const std::string& withMethod, Completion withCompletionBlock);
    void sendRequest(const std::string& url, const std::string& withMethod, const ns::Data& withBody, BodyForm asStream,
                     Completion withCompletionBlock);
    void clearResponse() { responseData_ = ns::Data(); }
    // Fails the running request as timed out.
    void requestTimeout();

    const ns::URLRequest& request() const { return request_; }
    long long expectedContentLength() const { return expectedContentLength_; }
    const std::optional<std::string>& MIMEType() const { return mimeType_; }

    void connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response) override;
    void connectionDidReceiveData(ns::URLConnection&, const ns::Data& data) override;
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error) override;
    void connectionDidFinishLoading(ns::URLConnection&) override;

private:
    void addValue(const std::string& value, const std::string& header);
    void fail(const ns::ErrorPtr& error);
    void finish(std::optional<ns::Data> data, const ns::ErrorPtr& error);

    ns::URLRequest request_;
    std::shared_ptr<ns::URLConnection> connection_;
    // Keeps this object while its connection runs; the connection holds its delegate weakly.
    std::shared_ptr<VoruzaDeviceHttpRequest> running_;
    Completion completion_;
    ns::Data responseData_;
    long statusCode_ = 0;
    long long expectedContentLength_ = -1;
    ns::HTTPHeaderFields responseHeaders_;
    std::optional<std::string> mimeType_;
    std::optional<std::string> accessToken_;
    std::optional<std::string> acceptType_;
    std::optional<std::string> contentType_;
};
