/*
 * Fetches projects and users from the portfolio service and turns the replies into response
 * objects. projectsSearch and user go through getPath, which has requestWithMethod build the
 * address and hands the request to a PortfolioRequest. That object gathers the body, parses it,
 * asks VoruzaPublishErrorForReply whether the reply counts as a failure, and then calls the
 * completion from the main run loop. installShared makes one client serve as both the content and
 * the user service, with a base address chosen by the current endpoint. A client without a base
 * address still answers, with an error.
 */
#include "publish/base/VoruzaPublishAPIClient.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Scanner.h"
#include "platform/foundation/TimeZone.h"
#include "platform/net/ServiceQuery.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

#include <array>
#include <utility>

namespace {

// One HTTP status with its message: the key finds the localized text, and the English stands in
// when there is none.
struct StatusText {
    long status;
    const char* key;
    const char* english;
};
// A status without a row here is reported as error 999. The count is part of the type, so a ninth
// row does not compile until it is raised.
constexpr std::array<StatusText, 8> kStatusTexts{{
    {400, "IDS_FOLIVOSDK_NETWORK_ERROR_BAD_REQUEST", "Request Failed: Bad Request (400)"},
    {401, "IDS_FOLIVOSDK_NETWORK_ERROR_UNAUTHORIZED", "Request Failed: Unauthorized (401)"},
    {403, "IDS_FOLIVOSDK_NETWORK_ERROR_FORBIDDEN", "Request Failed: Forbidden (403)"},
    {404, "IDS_FOLIVOSDK_NETWORK_ERROR_NOT_FOUND", "Request Failed: Not Found (404)"},
    {417, "IDS_FOLIVOSDK_NETWORK_ERROR_USER_NOT_VERIFIED", "Request Failed: User Not Verified (417)"},
    {500, "IDS_FOLIVOSDK_NETWORK_ERROR_SERVER_ERROR", "Request Failed: Server Error (500)"},
    {502, "IDS_FOLIVOSDK_NETWORK_ERROR_BAD_GATEWAY", "Request Failed: Bad Gateway (502)"},
    {503, "IDS_FOLIVOSDK_NETWORK_ERROR_SERVICE_UNAVAILABLE", "Request Failed: Service Unavailable (503)"},
}};

// The error is in the publish domain whatever the code's origin, the offline code included, so
// callers must compare the domain together with the number.
ns::ErrorPtr describedError(long code, const char* key, const char* english)
{
    // The English text serves twice: as the default for a key the bundle does not have, and as the
    // whole message when there is no main bundle.
    std::string text = english;
    if (auto bundle = ns::Bundle::mainBundle())
        text = bundle->localizedString(key, english);
    return ns::Error::create(VoruzaPublishErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(text)}}));
}

// Asked before replyBool and replyInteger, so that a null, a list or a dictionary is not taken for
// false or 0.
bool isNumberOrString(const ns::Value& v)
{
    return v.isNumber() || v.isString();
}

// The platform's boolValue and integerValue of a reply field, text included.
bool replyBool(const ns::Value& v)
{
    const std::string* text = v.string();
    return text ? ns::stringBoolValue(*text) : v.boolValue();
}

long replyInteger(const ns::Value& v)
{
    // A code sent as the text "1204" gives the same 1204 as the number would.
    const std::string* text = v.string();
    return text ? long(ns::stringLongLongValue(*text)) : long(v.integerValue());
}

// "language_REGION": the first preferred language and the current locale's region, "US" when it has none.
std::string requestLocale()
{
    // Language and region come from separate settings and need not match: "en" with the identifier
    // "de_DE" gives "en_DE". An identifier without "_" leaves the region at "US".
    const auto languages = ns::Bundle::preferredLanguages();
    const std::string language = languages.empty() ? std::string("en") : languages.front();
    const std::string identifier = ns::Locale::currentLocaleIdentifier();
    std::string region = "US";
    if (auto split = identifier.find('_'); split != std::string::npos) {
        region = identifier.substr(split + 1);
        // "de_DE@euro" and "de_DE.UTF-8" name the region before their modifiers.
        region = region.substr(0, region.find_first_of("@."));
        // "en_US_POSIX" has become "US_POSIX" by now and is cut to "US".
        if (auto more = region.find('_'); more != std::string::npos)
            region = region.substr(0, more);
    }
    return language + "_" + region;
}

std::string formQuery(const ns::DictionaryPtr& parameters)
{
    if (!parameters || parameters->empty())
        return {};
    // With an empty address the helper gives text such as "?a=1&b=2". The question mark must go,
    // because the result is put after an "&" or into a request body.
    std::string query = ns::URLWithServiceQuery(*parameters, "");
    return query.empty() ? query : query.substr(1); // past its "?"
}

// One GET over a URL connection; it keeps itself until the connection ends.
class PortfolioRequest final : public ns::URLConnectionDataDelegate,
                               public std::enable_shared_from_this<PortfolioRequest> {
public:
    static void start(ns::URLRequest request, VoruzaPublishAPIClient::ReplyCompletion completion)
    {
        // The constructor is private, so make_shared cannot be used. Through self_ the object then
        // owns itself: start returns at once and no caller holds it, so this reference keeps it
        // alive until finish lets go.
        auto self = std::shared_ptr<PortfolioRequest>(new PortfolioRequest(std::move(completion)));
        self->self_ = self;
        // Taken before the request is moved into the connection, because the error below still
        // needs it.
        const std::string address = request.url().absoluteString();
        self->connection_ = ns::URLConnection::create(std::move(request), self);
        // The common modes keep the transfer's calls coming while the main loop tracks a touch or
        // a scroll, not only in its default mode.
        self->connection_->scheduleInRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
        if (!self->connection_->start())
            // Not an http(s) address: it ends on the loop, as a failed transfer would.
            ns::RunLoop::main().performBlock(
                [self, address] { self->finish(ns::URLErrorWithCode(ns::kURLErrorUnsupportedURL, address)); },
                ns::RunLoopMode::Common);
    }

    void connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response) override
    {
        status_ = response.statusCode();
    }
    void connectionDidReceiveData(ns::URLConnection&, const ns::Data& chunk) override
    {
        body_.append(reinterpret_cast<const char*>(chunk.bytes()), chunk.length());
    }
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error) override { finish(error); }
    void connectionDidFinishLoading(ns::URLConnection&) override { finish(nullptr); }

private:
    explicit PortfolioRequest(VoruzaPublishAPIClient::ReplyCompletion completion) : completion_(std::move(completion))
    {
    }

    // Ends the request at most once. self_ moves into a local, which breaks the self-ownership yet
    // keeps the object alive to the end of this call, and a second call finds no completion and
    // returns.
    void finish(const ns::ErrorPtr& transportError)
    {
        auto keep = std::move(self_);
        auto completion = std::move(completion_);
        // A moved-from std::function is left in an unspecified state, so it is cleared by hand.
        // The check for a second call relies on this.
        completion_ = nullptr;
        if (!completion)
            return;
        std::optional<ns::Value> reply;
        ns::ErrorPtr error = transportError;
        // An empty body is not a parse failure: a 204 reaches the completion with neither an error
        // nor a reply. A body that is not JSON sets an error, but the status may still outrank it:
        // an HTML page sent with 502 is reported as 502, and one sent with 200 as the parse error.
        if (!transportError && !body_.empty()) {
            ns::ErrorPtr parseError;
            reply = ns::JSONSerialization::JSONObjectWithData(std::string_view(body_), &parseError);
            if (!reply)
                error = parseError ? parseError
                                   : ns::Error::create(ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError);
        }
        // After a transport failure the status is passed as 0, so a 200 whose body broke off
        // midway is not judged by its status.
        completion(VoruzaPublishErrorForReply(transportError ? 0 : status_, reply, error), reply);
    }

    VoruzaPublishAPIClient::ReplyCompletion completion_;
    std::shared_ptr<ns::URLConnection> connection_;
    std::shared_ptr<PortfolioRequest> self_;
    std::string body_;
    long status_ = 0;
};

// Has three outcomes: an error alone, a user with successful set, or a reply without a "user"
// dictionary, which is unsuccessful but carries no error. Callers therefore have to look at
// successful as well as error.
std::shared_ptr<VoruzaPublishNetworkResponse> userResponse(const ns::ErrorPtr& error,
                                                           const std::optional<ns::Value>& reply)
{
    auto response = std::make_shared<VoruzaPublishNetworkResponse>();
    response->error = error;
    if (error)
        return response;
    response->responseObject = reply ? reply->dictionary() : nullptr;
    if (response->responseObject)
        if (auto user = response->responseObject->objectForKey("user").dictionary()) {
            response->result = VoruzaPublishAPIClient::userFromJson(user);
            response->successful = true;
        }
    return response;
}

} // namespace

// Returns null for success. The body's own refusal comes first, then being offline, then the HTTP
// status, and last the error passed in, which may be a parse error as well as a connection
// failure. So HTTP 200 with "valid" false and "code" 1204 fails with 1204, and a 404 whose body
// has no "valid" fails with 404.
ns::ErrorPtr VoruzaPublishErrorForReply(long statusCode, const std::optional<ns::Value>& reply,
                                        const ns::ErrorPtr& transportError)
{
    long status = 0;
    if (auto dict = reply ? reply->dictionary() : nullptr; dict && dict->containsKey("valid")) {
        const ns::Value& valid = dict->objectForKey("valid");
        if (isNumberOrString(valid) && !replyBool(valid)) {
            ns::DictionaryPtr userInfo;
            if (auto messages = dict->objectForKey("messages").array())
                userInfo = ns::Dictionary::create({{"messages", ns::Value(messages)}});
            const ns::Value& code = dict->objectForKey("code");
            if (const long value = isNumberOrString(code) ? replyInteger(code) : 0; value != 0)
                return ns::Error::create(VoruzaPublishErrorDomain, value, userInfo);
            // The body refuses but gives no usable code, so the HTTP status stands in. A 200 has
            // no row in the table and ends as error 999; without this line the refusal would pass
            // as success.
            status = statusCode;
        }
    }
    ns::ErrorPtr error = transportError;
    if (error && error->domain() == ns::kURLErrorDomain && error->code() == ns::kURLErrorNotConnectedToInternet)
        return describedError(ns::kURLErrorNotConnectedToInternet, "IDS_FOLIVOSDK_NETWORK_ERROR_OFFLINE",
                              "Request Failed: Offline");
    // A status outside 2xx is the failure whatever the body says.
    const bool acceptable = statusCode >= 200 && statusCode < 300;
    // Status 0 means there is no response to judge. An error from the URL domain is kept as it is,
    // while a parse error, which belongs to another domain, gives way to a status such as 500.
    if (!(error && error->domain() == ns::kURLErrorDomain) && statusCode != 0 && !acceptable)
        status = statusCode;
    // Nothing has spoken against the reply except perhaps the error passed in, and that is null
    // when all went well.
    if (status == 0)
        return error;
    for (const auto& entry : kStatusTexts)
        if (entry.status == status)
            return describedError(status, entry.key, entry.english);
    // Reached by a status without a row, such as 418. The error carries 999, not the status
    // itself.
    return describedError(999, "IDS_FOLIVOSDK_NETWORK_ERROR_UNKNOWN_ERROR", "Request Failed: Unknown Error");
}

std::optional<ns::URL> VoruzaPublishAPIClient::imsFolivoGatewayBaseURL()
{
    const char* key = nullptr;
    // Endpoint 1 is production, and 2 and 3 share the staging address. With another endpoint or an
    // empty setting there is no address, and requests of a client built that way end with a bad
    // URL error.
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
    return text.empty() ? std::nullopt : ns::URL::URLWithString(text);
}

std::shared_ptr<VoruzaPublishAPIClient> VoruzaPublishAPIClient::createWithBaseURL(std::optional<ns::URL> baseURL)
{
    return std::shared_ptr<VoruzaPublishAPIClient>(new VoruzaPublishAPIClient(std::move(baseURL)));
}

std::shared_ptr<VoruzaPublishAPIClient> VoruzaPublishAPIClient::installShared()
{
    // The address is worked out at this moment, so the endpoint has to be set before this call.
    auto client = createWithBaseURL(imsFolivoGatewayBaseURL());
    VoruzaPublishContentService::setShared(client);
    VoruzaPublishUserService::setShared(client);
    return client;
}

std::optional<ns::URLRequest> VoruzaPublishAPIClient::requestWithMethod(const std::string& method,
                                                                        const std::string& path,
                                                                        const ns::DictionaryPtr& parameters) const
{
    if (!baseURL_)
        return std::nullopt;
    std::string base = baseURL_->absoluteString();
    // Paths begin with "/", so a base that kept its own would give "//v2/projects".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // Escaped, so a client identifier or locale with "&" or "#" stays one value.
    std::string address = base + path +
                          "?api_key=" + ns::escapeServiceQueryText(VoruzaUXAuthManager::sharedManager()->clientID()) +
                          "&locale=" + ns::escapeServiceQueryText(requestLocale());
    const std::string form = formQuery(parameters);
    // For these methods the parameters join api_key and locale in the query, hence the "&" in
    // front. For others they become a form body, while api_key and locale stay in the address.
    const bool inQuery = method == "GET" || method == "HEAD" || method == "DELETE";
    if (inQuery && !form.empty())
        address += "&" + form;
    auto url = ns::URL::URLWithString(address);
    if (!url)
        return std::nullopt;
    ns::URLRequest request;
    request.setURL(*url);
    request.setHTTPMethod(method);
    request.setValue("application/json", "Accept");
    request.setValue(ns::bundleUserAgent(), "User-Agent");
    request.setCookieHandling(ns::HTTPCookieHandling::Ignore);
    if (!inQuery && !form.empty()) {
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        request.setHTTPBody(ns::Data::fromString(form));
    }
    return request;
}

void VoruzaPublishAPIClient::getPath(const std::string& path, const ns::DictionaryPtr& parameters,
                                     ns::URLRequestCachePolicy cachePolicy, ReplyCompletion completion)
{
    auto request = requestWithMethod("GET", path, parameters);
    if (!request) {
        // No gateway for this environment: the request cannot go out.
        ns::log(ns::LogLevel::Warning, "The portfolio client has no address for " + path);
        // Posted to the loop instead of called here, so the completion runs after getPath has
        // returned, as it does for a request that went out. An empty completion is accepted.
        ns::RunLoop::main().performBlock(
            [completion = std::move(completion), path] {
                if (completion)
                    completion(ns::URLErrorWithCode(ns::kURLErrorBadURL, path), std::nullopt);
            },
            ns::RunLoopMode::Common);
        return;
    }
    request->setCachePolicy(cachePolicy);
    PortfolioRequest::start(std::move(*request), std::move(completion));
}

void VoruzaPublishAPIClient::projectsSearch(const ns::DictionaryPtr& params,
                                            std::function<void(const VoruzaPublishNetworkResponse&)> completion)
{
    // The completion is called without a check, so it must not be empty. An empty "projects" list
    // is still a successful search.
    getPath("/v2/projects", params, ns::URLRequestCachePolicy::UseProtocolCachePolicy,
            [completion = std::move(completion)](const ns::ErrorPtr& error, const std::optional<ns::Value>& reply) {
                VoruzaPublishNetworkResponse response;
                response.error = error;
                if (!error) {
                    response.responseObject = reply ? reply->dictionary() : nullptr;
                    // A reply without its list is unsuccessful, yet no error: the caller still sees the reply.
                    response.successful =
                        response.responseObject && response.responseObject->objectForKey("projects").isArray();
                }
                completion(response);
            });
}

void VoruzaPublishAPIClient::user(const std::string& path, VoruzaPublishUser::Completion completion)
{
    // Goes past the local cache, unlike the search, since a stored reply could carry an old
    // is_following.
    getPath(path, nullptr, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
            [completion = std::move(completion)](const ns::ErrorPtr& error, const std::optional<ns::Value>& reply) {
                completion(userResponse(error, reply));
            });
}

void VoruzaPublishAPIClient::me(const std::string& voruzaID, VoruzaPublishUser::Completion completion)
{
    user(VoruzaPublishUser::userPathWithIdentifier(voruzaID), std::move(completion));
}

void VoruzaPublishAPIClient::wipWithId(const ns::Value&,
                                       std::function<void(const VoruzaPublishWorkInProgress::Response&)> completion)
{
    ns::RunLoop::main().performBlock([completion = std::move(completion)] { completion({}); }, ns::RunLoopMode::Common);
}

void VoruzaPublishAPIClient::projectWithId(const ns::Value&,
                                           std::function<void(const VoruzaPublishProject::Response&)> completion)
{
    ns::RunLoop::main().performBlock([completion = std::move(completion)] { completion({}); }, ns::RunLoopMode::Common);
}

std::shared_ptr<VoruzaPublishUser> VoruzaPublishAPIClient::userFromJson(const ns::DictionaryPtr& json)
{
    // Null input gives a blank user, not a null pointer, and a field that is missing or of the
    // wrong type does not stop the others from being read.
    auto user = VoruzaPublishUser::create();
    if (!json)
        return user;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        // Text is taken as it is, so an empty string stays apart from a missing field, which gives
        // no value.
        if (const std::string* s = json->objectForKey(key).string())
            return *s;
        return std::nullopt;
    };
    // Only a number is taken. An id sent as the text "12" leaves uniqueID as create() set it,
    // unlike is_following below, which may come as a number or as text.
    if (const ns::Value& id = json->objectForKey("id"); id.isNumber())
        user->uniqueID = id.integerValue();
    user->displayName = text("display_name");
    user->occupation = text("occupation");
    user->company = text("company");
    user->website = text("website");
    const ns::Value& following = json->objectForKey("is_following");
    user->isFollowing = isNumberOrString(following) && replyBool(following);
    return user;
}
