#include "device/kit/core/VoruzaDeviceHttpRequest.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/Stream.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/URLError.h"

std::shared_ptr<VoruzaDeviceHttpRequest> VoruzaDeviceHttpRequest::create()
{
    return std::make_shared<VoruzaDeviceHttpRequest>();
}

VoruzaDeviceHttpRequest::VoruzaDeviceHttpRequest()
{
    // The platform's revalidating policy is not offered here; going to the server every time is its nearest.
    request_.setCachePolicy(ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request_.setTimeoutInterval(60);
    auto main = ns::Bundle::mainBundle();
    request_.setValue(main->infoValue("CFBundleName").stringOr() + "/" + main->infoValue("CFBundleVersion").stringOr(),
                      "User-Agent");
}

void VoruzaDeviceHttpRequest::addValue(const std::string& value, const std::string& header)
{
    auto existing = request_.valueForHTTPHeaderField(header);
    request_.setValue(existing ? *existing + "," + value : value, header);
}

void VoruzaDeviceHttpRequest::setAccessToken(std::string token)
{
    request_.setValue(token, "x-user-token");
    accessToken_ = std::move(token);
}

void VoruzaDeviceHttpRequest::setAcceptType(std::string type)
{
    addValue(type, "Accept");
    acceptType_ = std::move(type);
}

void VoruzaDeviceHttpRequest::setContentType(std::string type)
{
    addValue(type, "Content-Type");
    contentType_ = std::move(type);
}

void VoruzaDeviceHttpRequest::sendRequest(const std::string& url, const std::string& method, Completion completion)
{
    completion_ = std::move(completion);
    auto parsed = ns::URL::URLWithString(url);
    clearResponse();
    statusCode_ = 0;
    expectedContentLength_ = -1;
    responseHeaders_.clear();
    mimeType_.reset();
    if (connection_)
        connection_->cancel();
    if (!parsed) {
        fail(ns::URLErrorWithCode(ns::kURLErrorBadURL, url));
        return;
    }
    request_.setURL(*parsed);
    request_.setHTTPMethod(method);
    connection_ = ns::URLConnection::create(request_, weak_from_this());
    connection_->scheduleInRunLoop(ns::RunLoop::current(), ns::RunLoopMode::Common);
    running_ = shared_from_this();
    if (!connection_->start())
        fail(ns::URLErrorWithCode(ns::kURLErrorUnsupportedURL, url));
}

void VoruzaDeviceHttpRequest::sendRequest(const std::string& url, const std::string& method, const ns::Data& body,
                                          BodyForm form, Completion completion)
{
    if (form == BodyForm::Stream) {
        request_.setHTTPBody(std::nullopt);
        request_.setHTTPBodyStream(ns::InputStream::inputStreamWithData(body));
    } else {
        request_.setHTTPBodyStream(nullptr);
        request_.setHTTPBody(body);
    }
    sendRequest(url, method, std::move(completion));
}

void VoruzaDeviceHttpRequest::requestTimeout()
{
    if (connection_)
        connection_->cancel();
    fail(ns::URLErrorWithCode(ns::kURLErrorTimedOut, request_.url().absoluteString()));
}

void VoruzaDeviceHttpRequest::connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response)
{
    expectedContentLength_ = response.expectedContentLength();
    statusCode_ = response.statusCode();
    mimeType_ = response.valueForHTTPHeaderField("Content-Type");
    if (mimeType_) {
        auto semicolon = mimeType_->find(';');
        if (semicolon != std::string::npos)
            mimeType_->resize(semicolon);
    }
    responseHeaders_ = response.allHeaderFields();
}

void VoruzaDeviceHttpRequest::connectionDidReceiveData(ns::URLConnection&, const ns::Data& data)
{
    responseData_.mutableVector().insert(responseData_.mutableVector().end(), data.vector().begin(),
                                         data.vector().end());
}

void VoruzaDeviceHttpRequest::connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error)
{
    fail(error);
}

void VoruzaDeviceHttpRequest::connectionDidFinishLoading(ns::URLConnection&)
{
    std::optional<ns::Data> data;
    if (responseData_.length() > 0)
        data = responseData_;
    finish(std::move(data), nullptr);
}

void VoruzaDeviceHttpRequest::fail(const ns::ErrorPtr& error)
{
    clearResponse();
    finish(std::nullopt, error);
}

void VoruzaDeviceHttpRequest::finish(std::optional<ns::Data> data, const ns::ErrorPtr& error)
{
    connection_ = nullptr;
    auto keep = std::move(running_);
    if (completion_)
        completion_(std::move(data), responseHeaders_, statusCode_, error);
}
