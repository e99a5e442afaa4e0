#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/HTTPClient.h"
#include "publish/base/requests/VoruzaPublishAPIPaths.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char VoruzaPublishErrorDomain[] = "VoruzaPublishErrorDomain";

// The error of one portfolio reply, or none. A reply that says it is not valid fails with its own "code"
// (messages in the user info); with code 0 the HTTP status decides. Offline is -1009; a failure of the request
// library itself (an unacceptable status or content type) makes the status decide too: 400, 401, 403, 404, 417,
// 500, 502 and 503 with the kit's texts, any other as 999. Other errors (the transport's, the parser's) stay as
// they are.
[[nodiscard]] ns::ErrorPtr VoruzaPublishErrorForReply(long statusCode, const std::optional<ns::Value>& reply,
                                                      const ns::ErrorPtr& libraryError);

// The portfolio client's operation: a JSON request whose error is the portfolio reply's
// (VoruzaPublishErrorForReply), which also decides success or failure.
class VoruzaPublishJSONRequestOperation : public ns::JSONRequestOperation {
public:
    static std::shared_ptr<VoruzaPublishJSONRequestOperation> create(ns::URLRequest request);
    using ns::JSONRequestOperation::JSONRequestOperation;
    ns::ErrorPtr error() const override;
};

// A model class's mapping from one JSON value (its objectFromJson); an empty function is a class that has none.
using VoruzaPublishMapping = std::function<VoruzaPublishResult(const ns::Value& json)>;
template <class Model> VoruzaPublishMapping VoruzaPublishMappingOf()
{
    return [](const ns::Value& json) { return VoruzaPublishResult(Model::objectFromJson(json)); };
}

// One REST call of a model, as the request pattern sends it.
enum class VoruzaPublishSignIn { NotRequired, Required };
enum class VoruzaPublishReplyShape {
    Object, // the model at the key path; a reply without it fails, without an error
    Array,  // the models at the key path (an array, or a dictionary's values)
    Flag,   // successful when the reply's flag key is 1
    Any     // successful whatever the reply holds; the result is the mapping's, if any
};
// What a flag call answers as its result: the outcome as a boolean number, or nothing.
enum class VoruzaPublishFlagResult { Boolean, None };
// Whether a flag call's reply is successful only with its flag set, or whenever it came (the flag then the
// result alone).
enum class VoruzaPublishFlagSuccess { WhenSet, Always };
struct VoruzaPublishRequest {
    std::string method = "GET";
    // From VoruzaPublishAPIClient::path; none (a bad identifier) sends nothing and fails.
    std::optional<std::string> path;
    ns::DictionaryPtr parameters;
    VoruzaPublishReplyShape shape = VoruzaPublishReplyShape::Object;
    std::optional<std::string> keyPath;
    VoruzaPublishMapping mapping;
    VoruzaPublishSignIn signIn = VoruzaPublishSignIn::NotRequired;
    ns::URLRequestCachePolicy cachePolicy = ns::URLRequestCachePolicy::UseProtocolCachePolicy;
    // A literal: the key a flag reply is read by.
    const char* flagKey = "valid";
    VoruzaPublishFlagResult flagResult = VoruzaPublishFlagResult::Boolean;
    VoruzaPublishFlagSuccess flagSuccess = VoruzaPublishFlagSuccess::WhenSet;
    // The key path of the records of a page, for a call that reads a list otherwise than by the Array shape (whose
    // key path it is): a GET whose parameters name "per_page" keeps at most that many of them, the rest read past
    // unbuilt.
    std::optional<std::string> recordsKeyPath;
};

// An identifier of a model as one path segment: a string as it is, a whole number in decimal; none for
// anything else (null included), which sends nothing.
[[nodiscard]] std::string VoruzaPublishIdentifierText(const ns::Value& identifier);

// The portfolio network's one REST client. Every request carries the application's key and the user's locale,
// asks for JSON, goes out with a renewed bearer token (to the gateway alone) and answers on the main queue.
class VoruzaPublishAPIClient : public ns::HTTPClient {
public:
    using Completion = std::function<void(const std::shared_ptr<VoruzaPublishNetworkResponse>&)>;

    // The gateway of the identity environment, from the settings: 1 production, 2 and 3 staging, else none.
    [[nodiscard]] static std::optional<ns::URL> imsFolivoGatewayBaseURL();
    // Made on first use on the current gateway.
    static std::shared_ptr<VoruzaPublishAPIClient> sharedClient();
    // A client on `baseURL` (none leaves every request unsendable): its operations are the portfolio's, and it
    // asks for JSON.
    static std::shared_ptr<VoruzaPublishAPIClient> createWithBaseURL(std::optional<ns::URL> baseURL);
    explicit VoruzaPublishAPIClient(std::optional<ns::URL> baseURL);
    // Replaces the shared client with one on the current gateway.
    void updateBaseURL();
    // The shared client on the current gateway, made afresh; the models' archive classes registered.
    static std::shared_ptr<VoruzaPublishAPIClient> installShared();

    // A REST path with its identifiers, each escaped as one segment; none when one is empty, "." or "..".
    [[nodiscard]] static std::optional<std::string> path(std::string_view format,
                                                         const std::vector<std::string>& identifiers);

    // A dictionary reply that holds a non-null value at the key path (any dictionary without a key path).
    [[nodiscard]] static bool responseIsValidForKeyPath(const ns::Value& reply,
                                                        const std::optional<std::string>& keyPath);
    // The mapping of the value at the key path (the whole reply without one); empty when the key path is not
    // valid or there is no mapping.
    [[nodiscard]] static VoruzaPublishResult object(const VoruzaPublishMapping& mapping, const ns::Value& reply,
                                                    const std::optional<std::string>& keyPath);
    // Without a key path, the mapping's own result for the whole reply. Otherwise the mappings of the array's
    // elements (or of a dictionary's values) in order, those that mapped to nothing left out; empty when the
    // key path is not valid.
    [[nodiscard]] static VoruzaPublishResult arrayOfObjects(const VoruzaPublishMapping& mapping, const ns::Value& reply,
                                                            const std::optional<std::string>& keyPath);
    // Tells `completion` at once, on this thread: unsuccessful, 401 "could not complete request - must be logged
    // in"; nothing is sent.
    static void failedAccessTokenRequiredCompletion(const Completion& completion);

    // The request pattern: the sign-in gate, then the request on this client, its reply mapped by its shape;
    // the completion (which may be empty) is told once, on the main queue.
    void send(VoruzaPublishRequest request, Completion completion);
    // The same on the shared client.
    static void request(VoruzaPublishRequest request, Completion completion);
    // The pattern for a request already made (a multipart upload): the sign-in gate, the progress block, then
    // the reply mapped by the call's shape. The call's method, path and parameters are not used.
    void sendRequest(ns::URLRequest urlRequest, const VoruzaPublishRequest& call,
                     ns::HTTPRequestOperation::UploadProgress progress, Completion completion);
    // The shape's reading of a reply, as `send` answers it.
    [[nodiscard]] static std::shared_ptr<VoruzaPublishNetworkResponse>
    responseForReply(const VoruzaPublishRequest& call, const ns::HTTPRequestOperationPtr& operation,
                     const ns::Value& reply);

    // "api_key" and "locale" ("language_REGION") escaped into the path's query before the library's request.
    ns::URLRequest requestWithMethod(const std::string& method, const std::string& path,
                                     const ns::DictionaryPtr& parameters) override;
    // Signed in with a token that is no longer valid but can be renewed: renews it first; then `completion`,
    // whether the renewal worked or not (at once in every other case, on this thread).
    void renewAccessTokenIfNecessaryForOperations(const std::vector<ns::HTTPRequestOperationPtr>& operations,
                                                  std::function<void()> completion);
    // "Authorization: Bearer <token>" on the requests to the gateway's scheme, host and port, with the token the
    // manager holds now; nothing without one.
    void addUserTokenToOperations(const std::vector<ns::HTTPRequestOperationPtr>& operations);
    void enqueueHTTPRequestOperation(const ns::HTTPRequestOperationPtr& operation) override;
    void enqueueBatchOfHTTPRequestOperations(const std::vector<ns::HTTPRequestOperationPtr>& operations,
                                             BatchProgress progress, BatchCompletion completion) override;
    // Cancels every queued HTTP operation but a GET of the signed-in person's own record; other operations (a
    // batch's completion) stay. Signed out, every HTTP operation goes.
    void cancelAllNonCriticalOperations();

    bool isAccountLinkingShown() const { return accountLinkingShown_; }
    void setIsAccountLinkingShown(bool shown) { accountLinkingShown_ = shown; }

private:
    bool isGatewayRequest(const ns::URLRequest& request) const;
    std::atomic<bool> accountLinkingShown_{false};
};

// The client for the network's private paths; nothing makes one.
class VoruzaPublishPrivateAPIClient : public VoruzaPublishAPIClient {
public:
    using VoruzaPublishAPIClient::VoruzaPublishAPIClient;
};
