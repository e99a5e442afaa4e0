#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoruzaNetworkErrorResponse;

// What every request of the cloud kit ends with. Filled on one thread, then handed to the caller.
class VoruzaNetworkHTTPResponse {
public:
    static std::shared_ptr<VoruzaNetworkHTTPResponse> create() { return std::make_shared<VoruzaNetworkHTTPResponse>(); }

    // The failure of the request; nullptr on success.
    const ns::ErrorPtr& error() const { return error_; }
    void setError(ns::ErrorPtr error) { error_ = std::move(error); }
    // The body of a data request; absent for downloads and where nothing came back.
    const std::optional<ns::Data>& data() const { return data_; }
    void setData(std::optional<ns::Data> data) { data_ = std::move(data); }
    // The local file of a download (written) or an upload (read).
    const std::optional<std::string>& path() const { return path_; }
    void setPath(std::optional<std::string> path) { path_ = std::move(path); }
    // 0 when no HTTP answer arrived.
    std::int32_t statusCode() const { return statusCode_; }
    void setStatusCode(std::int32_t statusCode) { statusCode_ = statusCode; }
    const std::optional<ns::URL>& URL() const { return url_; }
    void setURL(std::optional<ns::URL> url) { url_ = std::move(url); }
    // Keys lower-cased, values decoded; nullptr when there were none.
    const ns::DictionaryPtr& headers() const { return headers_; }
    void setHeaders(ns::DictionaryPtr headers) { headers_ = std::move(headers); }
    std::int64_t bytesSent() const { return bytesSent_; }
    void setBytesSent(std::int64_t count) { bytesSent_ = count; }
    std::int64_t bytesReceived() const { return bytesReceived_; }
    void setBytesReceived(std::int64_t count) { bytesReceived_ = count; }
    // The error-body parser that read this response, when the caller asked for one and the status was 400 to 599.
    const std::shared_ptr<VoruzaNetworkErrorResponse>& errorResponseDocument() const { return errorResponseDocument_; }
    void setErrorResponseDocument(std::shared_ptr<VoruzaNetworkErrorResponse> document)
    {
        errorResponseDocument_ = std::move(document);
    }

    // A JSON-like line for logs: the status with the body, or with the error's code, description and data.
    // An absent or undecodable body prints as the empty text.
    std::string description() const;

private:
    ns::ErrorPtr error_;
    std::optional<ns::Data> data_;
    std::optional<std::string> path_;
    std::int32_t statusCode_ = 0;
    std::optional<ns::URL> url_;
    ns::DictionaryPtr headers_;
    std::int64_t bytesSent_ = 0;
    std::int64_t bytesReceived_ = 0;
    std::shared_ptr<VoruzaNetworkErrorResponse> errorResponseDocument_;
};
