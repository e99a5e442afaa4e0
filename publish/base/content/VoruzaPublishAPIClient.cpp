/*
 * Sends calls to the portfolio gateway and turns their replies into VoruzaPublishNetworkResponse
 * objects. request passes a call to the shared client; send checks sign-in and path and builds the
 * URL request, sendRequest attaches the callbacks, and the enqueue override renews the access
 * token and adds it before the operation is queued. A reply is then mapped according to the call's
 * shape, while the operation's error() weighs the reply's own verdict, the HTTP status and the
 * transport error. The shared client sits behind a mutex and is replaced as a whole when the
 * gateway changes.
 */
#include "publish/base/content/VoruzaPublishAPIClient.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/net/ServiceQuery.h"
#include "platform/net/URLError.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/base/GXLocalization.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace {

struct StatusText {
    long status;
    const char* key;
};
// Statuses with a text of their own; VoruzaPublishErrorForReply turns others into 999. The size is
// written out, so a new row needs a higher count, and a count above the rows would leave entries
// with status 0 and a null key.
constexpr std::array<StatusText, 8> kStatusTexts{{
    {400, "IDS_FOLIVOSDK_NETWORK_ERROR_BAD_REQUEST"},
    {401, "IDS_FOLIVOSDK_NETWORK_ERROR_UNAUTHORIZED"},
    {403, "IDS_FOLIVOSDK_NETWORK_ERROR_FORBIDDEN"},
    {404, "IDS_FOLIVOSDK_NETWORK_ERROR_NOT_FOUND"},
    {417, "IDS_FOLIVOSDK_NETWORK_ERROR_USER_NOT_VERIFIED"},
    {500, "IDS_FOLIVOSDK_NETWORK_ERROR_SERVER_ERROR"},
    {502, "IDS_FOLIVOSDK_NETWORK_ERROR_BAD_GATEWAY"},
    {503, "IDS_FOLIVOSDK_NETWORK_ERROR_SERVICE_UNAVAILABLE"},
}};

ns::ErrorPtr describedError(long code, const char* key)
{
    const std::string text = GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
    return ns::Error::create(VoruzaPublishErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(text)}}));
}

// "language_REGION": the first preferred language and the current locale's region, "US" when it has none.
std::string requestLocale()
{
    const auto languages = ns::Bundle::preferredLanguages();
    const std::string language = languages.empty() ? std::string("en") : languages.front();
    const std::string identifier = ns::Locale::currentLocaleIdentifier();
    std::string region = "US";
    if (auto split = identifier.find('_'); split != std::string::npos) {
        region = identifier.substr(split + 1);
        // "de_DE@euro" and "de_DE.UTF-8" name the region before their modifiers.
        region = region.substr(0, region.find_first_of("@."));
        // Only the first part after the language counts: "en_US_POSIX" gives "US_POSIX" and then
        // "US".
        if (auto more = region.find('_'); more != std::string::npos)
            region = region.substr(0, more);
    }
    return language + "_" + region;
}

// The explicit port, else the scheme's usual one, so an https URL without a port equals the same
// URL with 443; -1 for other schemes without a port.
int defaultPort(const ns::URL& url)
{
    if (auto port = url.port())
        return *port;
    return url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : -1;
}

struct SharedSlot {
    std::mutex mutex; // guards client
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

SharedSlot& sharedSlot()
{
    static SharedSlot slot;
    return slot;
}

// A page keeps the records its request asked for ("per_page"), read past the rest: the list at the call's key path.
std::optional<ns::JSONRecordsReading> recordsReadingOf(const VoruzaPublishRequest& call, const ns::URLRequest& request)
{
    // recordsKeyPath wins; without it only an Array call has a list to limit, the one at its
    // keyPath.
    const std::optional<std::string>& keyPath =
        call.recordsKeyPath ? call.recordsKeyPath
                            : (call.shape == VoruzaPublishReplyShape::Array ? call.keyPath : std::nullopt);
    if (!keyPath || !call.parameters || request.HTTPMethod() != "GET")
        return std::nullopt;
    const ns::Value& asked = call.parameters->objectForKey("per_page");
    const long long perPage = asked.isNumber() || asked.isString() ? VoruzaPublishIntegerValue(asked) : 0;
    if (perPage <= 0)
        return std::nullopt;
    ns::JSONRecordsReading reading;
    // Splits the key path at its dots: "data.items" gives "data" and "items". min() turns a
    // missing dot into the end of the text, after which start passes the size and the loop ends.
    for (std::size_t start = 0; start <= keyPath->size();) {
        const std::size_t dot = std::min(keyPath->find('.', start), keyPath->size());
        reading.path.push_back(keyPath->substr(start, dot - start));
        start = dot + 1;
    }
    reading.maximum = std::size_t(perPage);
    return reading;
}

// Queues the answer even on the main thread, so a caller there gets it after its own call has
// returned.
void answerOnMain(const VoruzaPublishAPIClient::Completion& completion,
                  std::shared_ptr<VoruzaPublishNetworkResponse> response)
{
    if (!completion)
        return;
    ns::dispatch::async(ns::dispatch::mainQueue(), [completion, response] { completion(response); });
}

} // namespace

ns::ErrorPtr VoruzaPublishErrorForReply(long statusCode, const std::optional<ns::Value>& reply,
                                        const ns::ErrorPtr& libraryError)
{
    // Zero means that no HTTP status decides the error; the library error, or none, is then
    // returned.
    long status = 0;
    if (auto dict = reply ? reply->dictionary() : nullptr; dict && dict->containsKey("valid")) {
        const ns::Value& valid = dict->objectForKey("valid");
        // A number or a text has its truth value; anything else (null included) counts as valid.
        const bool isValid = valid.isNumber() || valid.isString() ? VoruzaPublishBoolValue(valid) : true;
        if (!isValid) {
            ns::DictionaryPtr userInfo;
            if (auto messages = dict->objectForKey("messages").array())
                userInfo = ns::Dictionary::create({{"messages", ns::Value(messages)}});
            const ns::Value& code = dict->objectForKey("code");
            const long long value = code.isNumber() || code.isString() ? VoruzaPublishIntegerValue(code) : 0;
            // The reply's own code ends the search: "valid" 0 with "code" 12 gives error 12 and
            // the messages, whatever the HTTP status. Without a code the HTTP status decides, so
            // "valid" 0 alone on a 200 gives 999, as 200 is not in the table.
            if (value != 0)
                return ns::Error::create(VoruzaPublishErrorDomain, long(value), userInfo);
            status = statusCode;
        }
    }
    // Being offline keeps its code but moves to this domain with a localized text. It is tested
    // after the reply's code, which therefore takes precedence.
    if (libraryError && libraryError->domain() == ns::kURLErrorDomain &&
        libraryError->code() == ns::kURLErrorNotConnectedToInternet)
        return describedError(ns::kURLErrorNotConnectedToInternet, "IDS_FOLIVOSDK_NETWORK_ERROR_OFFLINE");
    if (libraryError && libraryError->domain() == ns::kHTTPRequestErrorDomain)
        status = statusCode;
    if (status == 0)
        return libraryError;
    for (const auto& entry : kStatusTexts)
        if (entry.status == status)
            return describedError(status, entry.key);
    return describedError(999, "IDS_FOLIVOSDK_NETWORK_ERROR_UNKNOWN_ERROR");
}

std::shared_ptr<VoruzaPublishJSONRequestOperation> VoruzaPublishJSONRequestOperation::create(ns::URLRequest request)
{
    return std::make_shared<VoruzaPublishJSONRequestOperation>(std::move(request));
}

// Adds the reply's verdict to the base class's error, so a reply marked not valid has an error
// even when the transport reports none. The qualified call reaches the base version instead of
// recursing; without a response the status counts as 0.
ns::ErrorPtr VoruzaPublishJSONRequestOperation::error() const
{
    const auto answer = response();
    return VoruzaPublishErrorForReply(answer ? answer->statusCode() : 0, responseJSON(),
                                      ns::JSONRequestOperation::error());
}

std::optional<ns::URL> VoruzaPublishAPIClient::imsFolivoGatewayBaseURL()
{
    const char* key = nullptr;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        key = ns::AppConfiguration::kFolivoGatewayProductionURL;
        break;
    case 2:
    case 3:
        key = ns::AppConfiguration::kFolivoGatewayStagingURL;
        break;
    default:
        return std::nullopt;
    }
    const std::string text = ns::AppConfiguration::stringForKey(key);
    // An empty setting gives none, as an unknown endpoint does. A client without a base address
    // takes no request for a gateway request and so adds no token.
    return text.empty() ? std::nullopt : ns::URL::URLWithString(text);
}

VoruzaPublishAPIClient::VoruzaPublishAPIClient(std::optional<ns::URL> baseURL) : ns::HTTPClient(std::move(baseURL))
{
    // Makes this client's operations JSON operations with the reply-aware error(); sendRequest can
    // set a records limit only on a JSON operation.
    registerHTTPOperationClass(
        [](const ns::URLRequest& request) { return VoruzaPublishJSONRequestOperation::create(request); });
    setDefaultHeader("Accept", "application/json");
}

std::shared_ptr<VoruzaPublishAPIClient> VoruzaPublishAPIClient::createWithBaseURL(std::optional<ns::URL> baseURL)
{
    return std::make_shared<VoruzaPublishAPIClient>(std::move(baseURL));
}

std::shared_ptr<VoruzaPublishAPIClient> VoruzaPublishAPIClient::sharedClient()
{
    // The client is made on first use with the gateway of that moment; a later change of endpoint
    // shows only after updateBaseURL. The mutex is not recursive, so nothing called while it is
    // held may ask for the shared client.
    std::lock_guard lock(sharedSlot().mutex);
    if (!sharedSlot().client)
        sharedSlot().client = createWithBaseURL(imsFolivoGatewayBaseURL());
    return sharedSlot().client;
}

void VoruzaPublishAPIClient::updateBaseURL()
{
    // Built before locking, so the mutex covers just the swap. Whoever still holds the old client
    // keeps its old address.
    auto client = createWithBaseURL(imsFolivoGatewayBaseURL());
    std::lock_guard lock(sharedSlot().mutex);
    sharedSlot().client = std::move(client);
}

std::shared_ptr<VoruzaPublishAPIClient> VoruzaPublishAPIClient::installShared()
{
    // The models a caller archives read back once the client is in place.
    VoruzaPublishRegisterArchiveClasses();
    // updateBaseURL puts a new client in the slot even if one was there, so the client has to be
    // fetched again afterwards to return the current one.
    sharedClient()->updateBaseURL();
    return sharedClient();
}

std::optional<std::string> VoruzaPublishAPIClient::path(std::string_view format,
                                                        const std::vector<std::string>& identifiers)
{
    // None when the builder refuses an identifier, such as an empty one; send then answers with a
    // bad-URL error.
    return ns::pathWithSegments(format, identifiers);
}

bool VoruzaPublishAPIClient::responseIsValidForKeyPath(const ns::Value& reply,
                                                       const std::optional<std::string>& keyPath)
{
    // The reply must be a dictionary even without a key path. A null at the path counts as
    // missing, an empty list as present.
    if (!reply.isDictionary())
        return false;
    if (!keyPath)
        return true;
    return !VoruzaPublishValueForKeyPath(reply, *keyPath).isNull();
}

VoruzaPublishResult VoruzaPublishAPIClient::object(const VoruzaPublishMapping& mapping, const ns::Value& reply,
                                                   const std::optional<std::string>& keyPath)
{
    if (keyPath && !responseIsValidForKeyPath(reply, keyPath))
        return {};
    if (!mapping)
        return {};
    return mapping(keyPath ? VoruzaPublishValueForKeyPath(reply, *keyPath) : reply);
}

VoruzaPublishResult VoruzaPublishAPIClient::arrayOfObjects(const VoruzaPublishMapping& mapping, const ns::Value& reply,
                                                           const std::optional<std::string>& keyPath)
{
    // Without a key path the mapping gets the whole reply, and its result is returned as it is,
    // not wrapped in a list.
    if (!keyPath)
        return mapping ? mapping(reply) : VoruzaPublishResult();
    if (!responseIsValidForKeyPath(reply, keyPath))
        return {};
    const ns::Value value = VoruzaPublishValueForKeyPath(reply, *keyPath);
    std::vector<ns::Value> elements;
    // A dictionary at the path is read as the list of its values, its keys dropped; a value that
    // is neither dictionary nor list gives an empty list.
    if (auto dict = value.dictionary()) {
        for (const auto& [key, element] : *dict)
            elements.push_back(element);
    } else if (auto array = value.array()) {
        elements = array->values();
    }
    std::vector<VoruzaPublishModelPtr> models;
    // Elements that yield no model are left out: three elements with one unusable give two models,
    // so positions may differ from the reply's.
    if (mapping)
        for (const auto& element : elements)
            if (auto model = mapping(element).model())
                models.push_back(model);
    return VoruzaPublishResult(std::move(models));
}

void VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(const Completion& completion)
{
    if (!completion)
        return;
    auto error =
        ns::Error::create(VoruzaPublishErrorDomain, 401,
                          ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                   ns::Value("could not complete request - must be logged in")}}));
    // Runs at once on the calling thread, so the completion can run before send or sendRequest
    // returns.
    completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, {}, error));
}

void VoruzaPublishAPIClient::request(VoruzaPublishRequest request, Completion completion)
{
    // The client is picked at the moment of the call, so a later updateBaseURL does not redirect
    // this request.
    sharedClient()->send(std::move(request), std::move(completion));
}

std::string VoruzaPublishIdentifierText(const ns::Value& identifier)
{
    if (const std::string* text = identifier.string())
        return *text;
    if (identifier.isInteger())
        return identifier.description();
    if (identifier.isNumber() && !identifier.isBool()) {
        const double value = identifier.doubleValue();
        // A whole number held as a double loses its fraction: 42.0 gives "42", while 42.5 falls
        // through to the empty text.
        if (value == double(std::int64_t(value)))
            return std::to_string(std::int64_t(value));
    }
    // Empty: the path builder refuses it.
    return {};
}

std::shared_ptr<VoruzaPublishNetworkResponse>
VoruzaPublishAPIClient::responseForReply(const VoruzaPublishRequest& call, const ns::HTTPRequestOperationPtr& operation,
                                         const ns::Value& reply)
{
    switch (call.shape) {
    case VoruzaPublishReplyShape::Flag: {
        auto dict = reply.dictionary();
        const ns::Value flagValue = dict ? dict->objectForKey(call.flagKey) : ns::Value();
        // True only for a number or text whose integer value is 1; a missing key or a null is
        // false.
        const bool flag = (flagValue.isNumber() || flagValue.isString()) && VoruzaPublishIntegerValue(flagValue) == 1;
        // With Always, a flag of 0 is still a success; a Boolean result then tells the caller the
        // flag itself, here false.
        return VoruzaPublishNetworkResponse::responseWithSuccess(
            flag || call.flagSuccess == VoruzaPublishFlagSuccess::Always,
            call.flagResult == VoruzaPublishFlagResult::Boolean ? VoruzaPublishResult(ns::Value(flag))
                                                                : VoruzaPublishResult(),
            operation, reply, nullptr);
    }
    case VoruzaPublishReplyShape::Any:
        // Successful whatever the reply holds; a missing key only leaves the result empty.
        return VoruzaPublishNetworkResponse::responseWithSuccess(
            true, call.mapping ? object(call.mapping, reply, call.keyPath) : VoruzaPublishResult(), operation, reply,
            nullptr);
    case VoruzaPublishReplyShape::Object:
    case VoruzaPublishReplyShape::Array:
        break;
    }
    // A reply without the call's key fails without an error; the caller still sees the reply.
    if (!responseIsValidForKeyPath(reply, call.keyPath))
        return VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, operation, reply, nullptr);
    return VoruzaPublishNetworkResponse::responseWithSuccess(true,
                                                             call.shape == VoruzaPublishReplyShape::Object
                                                                 ? object(call.mapping, reply, call.keyPath)
                                                                 : arrayOfObjects(call.mapping, reply, call.keyPath),
                                                             operation, reply, nullptr);
}

void VoruzaPublishAPIClient::send(VoruzaPublishRequest call, Completion completion)
{
    // Checked before the path, so a signed-out caller gets the 401 error even when the path is
    // missing too.
    if (call.signIn == VoruzaPublishSignIn::Required && !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        failedAccessTokenRequiredCompletion(completion);
        return;
    }
    if (!call.path) {
        // An identifier that is no path segment would ask for another resource: nothing goes out.
        answerOnMain(completion, VoruzaPublishNetworkResponse::responseWithSuccess(
                                     false, {}, nullptr, {}, ns::URLErrorWithCode(ns::kURLErrorBadURL, "")));
        return;
    }
    ns::URLRequest urlRequest = requestWithMethod(call.method, *call.path, call.parameters);
    urlRequest.setCachePolicy(call.cachePolicy);
    sendRequest(std::move(urlRequest), call, nullptr, std::move(completion));
}

void VoruzaPublishAPIClient::sendRequest(ns::URLRequest urlRequest, const VoruzaPublishRequest& call,
                                         ns::HTTPRequestOperation::UploadProgress progress, Completion completion)
{
    // Repeats send's check, so a request handed straight to this method is held to it as well.
    if (call.signIn == VoruzaPublishSignIn::Required && !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        failedAccessTokenRequiredCompletion(completion);
        return;
    }
    ns::HTTPRequestOperation::Success success;
    ns::HTTPRequestOperation::Failure failure;
    // Without a completion the request still goes out and its answer is dropped. The success
    // callback copies the call, because it runs when the caller's reference may be gone.
    if (completion) {
        success = [completion, call](const ns::HTTPRequestOperationPtr& operation, const ns::Value& reply) {
            completion(responseForReply(call, operation, reply));
        };
        failure = [completion](const ns::HTTPRequestOperationPtr& operation, const ns::ErrorPtr& error) {
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, operation, {}, error));
        };
    }
    // Every answer of the network is one record or one page of them.
    urlRequest.setAnswerKind(ns::URLAnswerKind::Listing);
    // The operation is built from the request, so the answer kind has to be set before this line;
    // the records limit and the progress block go on the operation before it is queued.
    auto operation = HTTPRequestOperationWithRequest(urlRequest, std::move(success), std::move(failure));
    if (auto reading = recordsReadingOf(call, urlRequest))
        if (auto json = std::dynamic_pointer_cast<ns::JSONRequestOperation>(operation))
            json->setRecordsReading(std::move(*reading));
    if (progress)
        operation->setUploadProgressBlock(std::move(progress));
    enqueueHTTPRequestOperation(operation);
}

// `path` must come without a query of its own, because the "?" is added here: "/v2/projects"
// becomes "/v2/projects?api_key=KEY&locale=en_US" before the base class adds the parameters.
ns::URLRequest VoruzaPublishAPIClient::requestWithMethod(const std::string& method, const std::string& path,
                                                         const ns::DictionaryPtr& parameters)
{
    // Escaped, so a client identifier or locale with "&" or "#" stays one value.
    const std::string withQuery =
        path + "?api_key=" + ns::escapeServiceQueryText(VoruzaUXAuthManager::sharedManager()->clientID()) +
        "&locale=" + ns::escapeServiceQueryText(requestLocale());
    return ns::HTTPClient::requestWithMethod(method, withQuery, parameters);
}

void VoruzaPublishAPIClient::renewAccessTokenIfNecessaryForOperations(const std::vector<ns::HTTPRequestOperationPtr>&,
                                                                      std::function<void()> completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    // There is nothing to renew when signed out, while the token is valid, or when it cannot be
    // refreshed. The completion then runs before this method returns; it must not be empty.
    if (!auth->isAuthenticated() || auth->hasValidAccessToken() || !auth->canRefreshAccessToken()) {
        completion();
        return;
    }
    // Either way the request goes out, with whatever token the manager then holds.
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    auth->refreshAccess([done](const std::shared_ptr<VoruzaAuthUserProfile>&) { (*done)(); },
                        [done](const ns::ErrorPtr&) { (*done)(); });
}

bool VoruzaPublishAPIClient::isGatewayRequest(const ns::URLRequest& request) const
{
    if (!baseURL())
        return false;
    const ns::URL& gateway = *baseURL();
    const ns::URL& target = request.url();
    // Scheme, host and port must all match, while the path is free: an https gateway does not
    // match its own host on http, and a URL without a host matches nothing.
    return !target.host().empty() && target.scheme() == gateway.scheme() && target.host() == gateway.host() &&
           defaultPort(target) == defaultPort(gateway);
}

void VoruzaPublishAPIClient::addUserTokenToOperations(const std::vector<ns::HTTPRequestOperationPtr>& operations)
{
    // Read once for all operations; without a token the requests go out unchanged.
    const auto token = VoruzaUXAuthManager::sharedManager()->accessToken();
    if (!token)
        return;
    for (const auto& operation : operations) {
        ns::URLRequest request = operation->request();
        // The token is the gateway's: a request made for another host never carries it.
        if (!isGatewayRequest(request))
            continue;
        request.setValue("Bearer " + *token, "Authorization");
        // The local request is a copy, so the header takes effect only when it is set back.
        operation->setRequest(std::move(request));
    }
}

void VoruzaPublishAPIClient::enqueueHTTPRequestOperation(const ns::HTTPRequestOperationPtr& operation)
{
    auto self = std::static_pointer_cast<VoruzaPublishAPIClient>(shared_from_this());
    std::weak_ptr<VoruzaPublishAPIClient> weak = self;
    // The token is read after the renewal, so the header carries the renewed one. The captured
    // self keeps the client alive while a refresh runs, and the qualified call queues through the
    // base class instead of entering this override again.
    renewAccessTokenIfNecessaryForOperations({operation}, [weak, self, operation] {
        if (auto client = weak.lock())
            client->addUserTokenToOperations({operation});
        self->ns::HTTPClient::enqueueHTTPRequestOperation(operation);
    });
}

void VoruzaPublishAPIClient::enqueueBatchOfHTTPRequestOperations(
    const std::vector<ns::HTTPRequestOperationPtr>& operations, BatchProgress progress, BatchCompletion completion)
{
    auto self = std::static_pointer_cast<VoruzaPublishAPIClient>(shared_from_this());
    std::weak_ptr<VoruzaPublishAPIClient> weak = self;
    // One renewal serves the whole batch, and the token is added to its operations before the base
    // class queues them.
    renewAccessTokenIfNecessaryForOperations(operations, [weak, self, operations, progress, completion] {
        if (auto client = weak.lock())
            client->addUserTokenToOperations(operations);
        self->ns::HTTPClient::enqueueBatchOfHTTPRequestOperations(operations, progress, completion);
    });
}

// Cancels the queued HTTP operations except a GET of the signed-in user's own record. It sees only
// what is in the queue; an operation waiting for a token renewal enters it later.
void VoruzaPublishAPIClient::cancelAllNonCriticalOperations()
{
    std::string identifier;
    if (auto profile = VoruzaUXAuthManager::sharedManager()->userProfile())
        identifier = profile->voruzaID;
    // Signed out there is no identifier, and the critical path names no request that is ever made.
    const std::string criticalMethod = "GET";
    // Built like a real request, so both sides of the comparison rest on the same base address.
    // Only the URL's path is kept, so key, locale and parameters play no part.
    const std::string criticalPath =
        requestWithMethod(criticalMethod, path(VoruzaPublishAPIUser, {identifier}).value_or("/v2/users/"), nullptr)
            .url()
            .path();
    for (const auto& queued : operationQueue()->operations()) {
        auto operation = std::dynamic_pointer_cast<ns::HTTPRequestOperation>(queued);
        if (!operation)
            continue;
        const ns::URLRequest request = operation->request();
        // Method and path must both match for an operation to be spared: a DELETE on the same path
        // is cancelled.
        if (request.HTTPMethod() != criticalMethod || request.url().path() != criticalPath)
            operation->cancel();
    }
}
