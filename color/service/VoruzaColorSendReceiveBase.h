#pragma once

#include "color/service/VoruzaColorClientInfo.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLRequest.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The first match of a pattern: its location and length in bytes; no match has location kNotFound.
struct VoruzaColorMatchRange {
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();
    std::size_t location = kNotFound;
    std::size_t length = 0;
    bool operator==(const VoruzaColorMatchRange&) const = default;
};

// The colour-theme service's requests over the cloud kit's HTTP service: one request built at a time,
// with the service's headers, its query or body, and its answer passed back on the request thread.
class VoruzaColorSendReceiveBase : public VoruzaNetworkHTTPService {
public:
    // Body, header dictionary, status code (0 without an answer) and transport error.
    using SendCompletion = std::function<void(const std::optional<ns::Data>& body, const ns::DictionaryPtr& headers,
                                              long statusCode, const ns::ErrorPtr& error)>;

    VoruzaColorSendReceiveBase() = default;
    static std::shared_ptr<VoruzaColorSendReceiveBase> initWithUrl(const std::string& url, std::string application,
                                                                   Headers additionalHTTPHeaders = {});

    std::shared_ptr<VoruzaColorClientInfo> colorClientInfo() const;
    void setColorClientInfo(std::shared_ptr<VoruzaColorClientInfo> info);

    // Builds and queues one request; always true. `contentType`, when given, is sent as both "Content-Type"
    // and "Accept". GET appends the parameters as a query, POST and PUT send them as JSON; any other method
    // name sends a request with no method and no common headers. `addParamsToPostURL` has no effect.
    bool sendRequest(const std::string& url, const std::string& method, const std::optional<std::string>& contentType,
                     const ns::DictionaryPtr& parameters, bool addParamsToPostURL, bool isPublicRequest,
                     SendCompletion completion);

    // The URL with the parameters as its query: every key and every value percent-escaped as a query item
    // of the service, arrays and dictionaries as their JSON text, numbers in decimal. No parameters, no "?".
    static std::string addParametersToUri(const ns::Dictionary& parameters, const std::string& url);
    // The escaping of one query key or value: everything but letters, digits and "-._~" as %XX.
    static std::string escapeQueryText(const std::string& text);

    // The request last built (the one in preparation until it is queued).
    ns::URLRequest connectionRequest() const;
    bool isPublicRequest() const;

    // No connection is ever recorded, so there is nothing to cancel.
    void disposeRequest() {}

    // The first match in the whole text (options: 1 ignores case); an invalid pattern gives the empty range at 0.
    static VoruzaColorMatchRange matchString(const std::string& text, const std::string& pattern, int options = 0);

    // "User-Agent": the main bundle's name and version, "name/version".
    static std::string bundleUserAgent();
    std::optional<std::string> buildUserAgent() const override { return bundleUserAgent(); }

protected:
    void configureColorService(const std::string& url, std::string application, Headers additionalHTTPHeaders);

    // The common headers of the service on `request`: the bearer token unless public, the API version and key.
    void settingCommonHeaderFields(ns::URLRequest& request, bool isPublic) const;

private:
    friend class VoruzaColorEndpointModel;
    mutable std::mutex mutex_;
    std::shared_ptr<VoruzaColorClientInfo> colorClientInfo_;
    ns::URLRequest connectionRequest_;
    bool isPublicRequest_ = false;
};
