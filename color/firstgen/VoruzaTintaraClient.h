#pragma once

#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The first-generation theme service's error domain.
inline constexpr const char VoruzaTintaraErrorDomain[] = "com.voruza.tintara";

// What the host hands the client. Used on the thread that runs the requests.
class VoruzaTintaraClientInfo {
public:
    static std::shared_ptr<VoruzaTintaraClientInfo> create() { return std::make_shared<VoruzaTintaraClientInfo>(); }
    // The signed-in user's bearer token; isSignedIn() refreshes it.
    std::optional<std::string> accessToken;
    // The base URL of the current environment, set by the endpoint before each request.
    std::string tintaraHost;
    // Sent as the "x-api-key" header and parameter; no parameter when missing.
    std::optional<std::string> tintaraRESTApiKey;
    // 1 production, 2 staging; set by the endpoint before each request.
    std::int64_t tintaraEnvironment = 0;
};
using VoruzaTintaraClientInfoPtr = std::shared_ptr<VoruzaTintaraClientInfo>;

// Whether a request goes without the Authorization header.
enum class VoruzaTintaraAccess { Public, Authenticated };

// One HTTP request of the service on a URL connection, delivered on the run loop of the thread that started it.
// The completion runs exactly once per request, then is dropped.
class VoruzaTintaraSendReceiveBase : public ns::URLConnectionDataDelegate,
                                     public std::enable_shared_from_this<VoruzaTintaraSendReceiveBase> {
public:
    // The body (none when empty or failed), the HTTP status (0 before an answer) and the transport error.
    using Completion = std::function<void(const std::optional<ns::Data>& body, long statusCode, const ns::ErrorPtr&)>;

    VoruzaTintaraClientInfoPtr tintaraClientInfo;

    // "GET" sends the parameters as the query; "POST" and "PUT" as a pretty-printed JSON body; "DELETE" none;
    // any other method goes out as the default method without the common headers. Always true: a request that
    // cannot start fails through the completion.
    bool sendRequest(const std::string& url, const std::string& method, const std::optional<std::string>& contentType,
                     const ns::DictionaryPtr& parameters, VoruzaTintaraAccess access, Completion completion);
    // The URL with "key=value" pairs joined by "&"; keys and values escape all but letters, digits and
    // "-._~"; numbers in decimal, arrays and dictionaries as their pretty-printed JSON.
    static std::string addParametersToUri(const ns::Dictionary& parameters, const std::string& url);
    // Cancels this object's running connection; its completion never runs.
    void disposeRequest();
    // Reports a time-out through the failure path.
    void requestTimeout();

    const ns::URLRequest& connectionRequest() const { return connectionRequest_; }
    long connectionResponseStatusCode() const { return statusCode_; }

    void connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response) override;
    void connectionDidReceiveData(ns::URLConnection&, const ns::Data& chunk) override;
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error) override;
    void connectionDidFinishLoading(ns::URLConnection&) override;

private:
    void settingCommonHeaderFields();
    void addHttpUserAgent();
    void fail(const ns::ErrorPtr& error);
    void end(const std::optional<ns::Data>& body, const ns::ErrorPtr& error);

    // All on the thread that started the request.
    VoruzaTintaraAccess access_ = VoruzaTintaraAccess::Authenticated;
    std::shared_ptr<ns::URLConnection> connection_;
    ns::URLRequest connectionRequest_;
    std::string connectionDataResponse_;
    long statusCode_ = 0;
    Completion internalCompletionBlock_;
};

// The themes resource: environment, request, the mapping of answers to the handlers, and the answer's list.
class VoruzaTintaraEndpointModel : public VoruzaTintaraSendReceiveBase {
public:
    using ListSuccess = std::function<void(const std::shared_ptr<VoruzaTintaraThemes>&)>;
    // The parsed answer; none when the body is not JSON.
    using JSONSuccess = std::function<void(const std::optional<ns::Value>&)>;
    using Failure = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<VoruzaTintaraEndpointModel> create(VoruzaTintaraClientInfoPtr info);

    // GET of the themes, answered as a list (in reverse answer order).
    static void queryThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info, VoruzaTintaraAccess access,
                                             const ns::DictionaryPtr& parameters, ListSuccess success, Failure failure);
    // POST of the parameters; always authenticated.
    static void createThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info,
                                              const ns::DictionaryPtr& parameters, JSONSuccess success,
                                              Failure failure);
    // The service has no search or update: these send nothing and call nothing.
    static void searchThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info, VoruzaTintaraAccess access,
                                              const ns::DictionaryPtr& parameters, JSONSuccess success,
                                              Failure failure);
    static void updateThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info, VoruzaTintaraAccess access,
                                              const ns::DictionaryPtr& parameters, JSONSuccess success,
                                              Failure failure);
    // A copy of the parameters with "x-api-key" set to the info's key (removed when it has none).
    static ns::DictionaryPtr addTintaraAPIKey(const ns::DictionaryPtr& parameters, const VoruzaTintaraClientInfo& info);

    // The auth manager's endpoint, overridden by a non-zero user default "imsEnvironment"; 2 is staging,
    // anything else production (environment 1). Sets the info's environment and host; returns the host.
    std::string whichEnvironment();

    void queryThemeswithParameters(const ns::DictionaryPtr& parameters, VoruzaTintaraAccess access, JSONSuccess success,
                                   Failure failure);
    void postThemesWithTintaraClient(const ns::DictionaryPtr& parameters, JSONSuccess success, Failure failure);

    // The outcome of one answer: the parsed body for the success handler, or the error for the error handler
    // (which may be none for a 401 or 404 without a body and without a transport error).
    enum class Method { Get, Post };
    struct Outcome {
        bool succeeded = false;
        std::optional<ns::Value> json;
        ns::ErrorPtr error;
    };
    static Outcome outcomeOfAnswer(Method method, const std::optional<ns::Data>& body, long statusCode,
                                   const ns::ErrorPtr& error);
};

// The operations the browser's screens call, each with its fixed parameters. Handlers run on the calling
// thread's run loop.
class VoruzaTintaraClient {
public:
    using ListSuccess = VoruzaTintaraEndpointModel::ListSuccess;
    using JSONSuccess = VoruzaTintaraEndpointModel::JSONSuccess;
    using Failure = VoruzaTintaraEndpointModel::Failure;

    // No client info, and isSignedIn() asks the auth manager from the start.
    VoruzaTintaraClient() = default;
    // A client whose first token is trusted until isSignedIn() finds it empty.
    explicit VoruzaTintaraClient(VoruzaTintaraClientInfoPtr info);

    const VoruzaTintaraClientInfoPtr& tintaraClientInfo() const { return info_; }
    void setClientParameters(VoruzaTintaraClientInfoPtr info) { info_ = std::move(info); }
    bool isFirstTime() const { return isFirstTime_; }
    // True at once for a non-empty first token; else the auth manager's token is copied in and its signed-in
    // flag answered.
    bool isSignedIn();

    void getTintaraPopularThemes(ListSuccess success, const ns::DictionaryPtr& parameters, Failure failure);
    void getTintaraRandomThemes(ListSuccess success, const ns::DictionaryPtr& parameters, Failure failure);
    // The user's own themes, always the first 100; the caller's parameters are ignored.
    void getTintaraMyThemes(ListSuccess success, const ns::DictionaryPtr& parameters, Failure failure);
    void getTintaraFavouriteThemes(ListSuccess success, Failure failure);
    // Posts the value as the body's "themes".
    void postTintaraMyThemes(const ns::Value& themes, JSONSuccess success, Failure failure);
    void postTintaraFavouriteThemes();

private:
    VoruzaTintaraClientInfoPtr info_;
    bool isFirstTime_ = false;
};
