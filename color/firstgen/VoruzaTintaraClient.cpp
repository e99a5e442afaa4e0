/*
 * Sends requests to the theme service and turns each answer into a success or a failure callback.
 * An operation of VoruzaTintaraClient settles the parameters and calls a static method of the
 * endpoint model, which makes a new endpoint for that one call; the endpoint picks the host, adds
 * the API key and gives sendRequest a completion. Connection callbacks collect status and bytes
 * until end() hands them to the completion, where outcomeOfAnswer decides what the caller hears.
 * Client and endpoints share one client info by pointer, so a token or host written through one is
 * seen by the others.
 */
#include "color/firstgen/VoruzaTintaraClient.h"

#include "color/model/VoruzaThemeServiceErrors.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/ServiceQuery.h"
#include "platform/net/URLError.h"
#include "platform/ui/controls/NetworkActivityIndicator.h"

namespace {

// Codes in this domain are either HTTP statuses or the service's own numbers, such as 1009 for no
// connection. A null userInfo means there are no details.
ns::ErrorPtr serviceError(long code, ns::DictionaryPtr userInfo = nullptr)
{
    return ns::Error::create(VoruzaTintaraErrorDomain, code, std::move(userInfo));
}

// A failure keeps its code; what made it (the transport's error, the reader's) comes along as its cause.
ns::ErrorPtr serviceErrorCausedBy(long code, const ns::ErrorPtr& cause)
{
    // Without a cause the error gets no userInfo at all, not a dictionary with a null entry.
    return serviceError(code, cause ? ns::Dictionary::create({{ns::kUnderlyingErrorKey, cause}}) : nullptr);
}

} // namespace

// ---- One request ----

std::string VoruzaTintaraSendReceiveBase::addParametersToUri(const ns::Dictionary& parameters, const std::string& url)
{
    return ns::URLWithServiceQuery(parameters, url);
}

// Reads access_, so sendRequest has to store the access before it calls this. Missing client info
// or a missing token or key gives an empty value, and the header is set all the same.
void VoruzaTintaraSendReceiveBase::settingCommonHeaderFields()
{
    const auto* info = tintaraClientInfo.get();
    // A public request goes out without the Authorization header and is identified by the API key
    // alone.
    if (access_ == VoruzaTintaraAccess::Authenticated)
        connectionRequest_.setValue("Bearer " + (info ? info->accessToken.value_or("") : std::string()),
                                    "Authorization");
    connectionRequest_.setValue("2.0.0", "Accept-Version");
    connectionRequest_.setValue(info ? info->tintaraRESTApiKey.value_or("") : std::string(), "x-api-key");
}

void VoruzaTintaraSendReceiveBase::addHttpUserAgent()
{
    connectionRequest_.setValue(ns::bundleUserAgent(), "User-Agent");
}

// Builds the request from nothing, so no header or body of an earlier one carries over, and starts
// it on the current run loop. The result is true on every path: failures arrive through the
// completion, not through the return value.
bool VoruzaTintaraSendReceiveBase::sendRequest(const std::string& url, const std::string& method,
                                               const std::optional<std::string>& contentType,
                                               const ns::DictionaryPtr& parameters, VoruzaTintaraAccess access,
                                               Completion completion)
{
    // Stored before the connection starts, since every ending goes through end(), which takes the
    // completion from here.
    internalCompletionBlock_ = std::move(completion);
    access_ = access;
    connectionRequest_ = ns::URLRequest();
    connectionRequest_.setCachePolicy(ns::URLRequestCachePolicy::ReloadRevalidatingCacheData);
    connectionRequest_.setTimeoutInterval(10);
    connectionRequest_.setCookieHandling(ns::HTTPCookieHandling::Ignore);
    if (contentType) {
        connectionRequest_.setValue(*contentType, "Content-Type");
        connectionRequest_.setValue(*contentType, "Accept");
    }
    std::string target = url;
    // The body is JSON in every case: null parameters become an empty object, and a dictionary
    // that cannot be written becomes "{}".
    auto jsonBody = [&] {
        auto body = ns::JSONSerialization::dataWithJSONObject(
            ns::Value(parameters ? parameters : ns::Dictionary::create()), true);
        connectionRequest_.setHTTPBody(ns::Data::fromString(body.value_or("{}")));
    };
    // Sends neither body nor query; parameters passed with DELETE are not used.
    if (method == "DELETE") {
        connectionRequest_.setHTTPMethod("DELETE");
        settingCommonHeaderFields();
    } else if (method == "POST") {
        connectionRequest_.setHTTPMethod("POST");
        // HTTP does not count POST as idempotent, so it is kept out of pipelining, where an
        // interrupted request may have to be repeated. PUT and GET can be repeated and allow it.
        connectionRequest_.setPipelining(ns::HTTPPipelining::Off);
        jsonBody();
        settingCommonHeaderFields();
    } else if (method == "PUT") {
        connectionRequest_.setHTTPMethod("PUT");
        connectionRequest_.setPipelining(ns::HTTPPipelining::On);
        jsonBody();
        settingCommonHeaderFields();
    } else if (method == "GET") {
        connectionRequest_.setHTTPMethod("GET");
        connectionRequest_.setPipelining(ns::HTTPPipelining::On);
        settingCommonHeaderFields();
        // GET carries its parameters in the query of the URL; the request has no body.
        if (parameters)
            target = addParametersToUri(*parameters, url);
    }
    // A target that cannot be parsed leaves the request without a URL. The check of `parsed`
    // further down then skips start() and reports the failure.
    auto parsed = ns::URL::URLWithString(target);
    if (parsed)
        connectionRequest_.setURL(*parsed);
    addHttpUserAgent();
    // An endpoint can be used for more than one request, so bytes and status of the previous one
    // are cleared before the next starts. Status 0 means that no response has come yet.
    connectionDataResponse_.clear();
    statusCode_ = 0;
    // end() switches it off again.
    ui::setNetworkActivityIndicatorVisible(true);
    // The connection gets only a weak pointer, so it does not keep this object alive; the
    // completion built by mapping does. weak_from_this also requires that the object is owned by a
    // shared_ptr, as create arranges.
    connection_ = ns::URLConnection::create(connectionRequest_, weak_from_this());
    connection_->scheduleInRunLoop(ns::RunLoop::current(), ns::RunLoopMode::Common);
    if (!parsed || !connection_->start()) {
        // A base URL that is no http(s) URL still ends the request, on the loop, as the connection would.
        std::weak_ptr<VoruzaTintaraSendReceiveBase> weak = weak_from_this();
        // Posted to the loop and not called here, so the completion does not run before
        // sendRequest has returned. Callers can rely on the same order for a bad URL as for a real
        // connection.
        ns::RunLoop::current().performBlock(
            [weak, target] {
                if (auto self = weak.lock())
                    self->fail(ns::URLErrorWithCode(ns::kURLErrorUnsupportedURL, target));
            },
            ns::RunLoopMode::Common);
    }
    return true;
}

// Does nothing before the first request, so the query and post methods can call it without a
// check.
void VoruzaTintaraSendReceiveBase::disposeRequest()
{
    if (connection_)
        connection_->cancel();
}

// Ends the request as the transport's own timeout would. For a GET, outcomeOfAnswer turns this
// error into service code 1001.
void VoruzaTintaraSendReceiveBase::requestTimeout()
{
    fail(ns::URLErrorWithCode(ns::kURLErrorTimedOut, connectionRequest_.url().absoluteString()));
}

// Only the status is kept here. It stays 0 when no response arrives, which outcomeOfAnswer treats
// as no answer.
void VoruzaTintaraSendReceiveBase::connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response)
{
    statusCode_ = response.statusCode();
}

// A body may come in several pieces, which are joined in order of arrival. The length is passed
// along, so zero bytes within the data are kept.
void VoruzaTintaraSendReceiveBase::connectionDidReceiveData(ns::URLConnection&, const ns::Data& chunk)
{
    connectionDataResponse_.append(reinterpret_cast<const char*>(chunk.bytes()), chunk.length());
}

void VoruzaTintaraSendReceiveBase::connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error)
{
    fail(error);
}

// An empty body is passed on as no body, so a 200 without a single byte meets the `!body` test in
// outcomeOfAnswer and counts as a failure.
void VoruzaTintaraSendReceiveBase::connectionDidFinishLoading(ns::URLConnection&)
{
    std::optional<ns::Data> body;
    if (!connectionDataResponse_.empty())
        body = ns::Data::fromString(connectionDataResponse_);
    end(body, nullptr);
}

// Bytes received so far are dropped, so a failure never comes with a partial body. The status is
// kept: a 200 cut off midway arrives as status 200 with an error.
void VoruzaTintaraSendReceiveBase::fail(const ns::ErrorPtr& error)
{
    connectionDataResponse_.clear();
    end(std::nullopt, error);
}

// The common exit of success and failure. Taking the completion out first means that a second call
// finds none and runs nothing, and that a completion which starts another request on this object
// does not have its new block wiped.
void VoruzaTintaraSendReceiveBase::end(const std::optional<ns::Data>& body, const ns::ErrorPtr& error)
{
    ui::setNetworkActivityIndicatorVisible(false);
    // The completion holds this object; once it has run and gone, so may this object.
    auto completion = std::move(internalCompletionBlock_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    internalCompletionBlock_ = nullptr;
    if (completion)
        completion(body, statusCode_, error);
}

// ---- The themes resource ----

std::shared_ptr<VoruzaTintaraEndpointModel> VoruzaTintaraEndpointModel::create(VoruzaTintaraClientInfoPtr info)
{
    // A null info is accepted: whichEnvironment creates one before the first request is built.
    auto model = std::make_shared<VoruzaTintaraEndpointModel>();
    model->tintaraClientInfo = std::move(info);
    return model;
}

// Works on a deep copy, so the caller's dictionary stays as it was; null parameters start a new
// one.
ns::DictionaryPtr VoruzaTintaraEndpointModel::addTintaraAPIKey(const ns::DictionaryPtr& parameters,
                                                               const VoruzaTintaraClientInfo& info)
{
    auto copy = parameters ? parameters->deepCopy() : ns::Dictionary::create();
    // The entry comes from the client info or is absent. A value the caller put under the same
    // name is replaced or removed.
    if (info.tintaraRESTApiKey)
        copy->setObject(ns::Value(*info.tintaraRESTApiKey), "x-api-key");
    else
        copy->removeObjectForKey("x-api-key");
    return copy;
}

// Settles environment and host anew for each request and records both in the shared client info.
// It also creates a missing info, so it must run before anything dereferences tintaraClientInfo,
// as the query and post methods do right after it.
std::string VoruzaTintaraEndpointModel::whichEnvironment()
{
    if (!tintaraClientInfo)
        tintaraClientInfo = VoruzaTintaraClientInfo::create();
    auto& info = *tintaraClientInfo;
    info.tintaraEnvironment = VoruzaUXAuthManager::sharedManager()->endpoint();
    // A stored preference other than 0 wins over the auth manager's endpoint; 0 leaves that
    // endpoint in force.
    if (long stored = ns::UserDefaults::standardUserDefaults()->integerForKey("imsEnvironment"); stored != 0)
        info.tintaraEnvironment = stored;
    // Only 2 selects staging. Any other number is reset to 1 with the production host: a stored 5
    // is recorded as 1.
    if (info.tintaraEnvironment == 2) {
        info.tintaraHost = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kTintaraStagingURL);
    } else {
        info.tintaraEnvironment = 1;
        info.tintaraHost = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kTintaraProductionURL);
    }
    return info.tintaraHost;
}

// Sorts an answer by a chain of tests whose order matters: lost connection and timeout come before
// the status, because an error may arrive with a status already set. Then follow 401 and 404, 200,
// no status, and the rest. A 503 that loaded normally falls through to the last line and fails
// with code 503 and no cause.
VoruzaTintaraEndpointModel::Outcome VoruzaTintaraEndpointModel::outcomeOfAnswer(Method method,
                                                                                const std::optional<ns::Data>& body,
                                                                                long statusCode,
                                                                                const ns::ErrorPtr& error)
{
    // Codes are compared only within the URL error domain, as the same number can mean something
    // else in another one.
    const bool urlError = error && error->domain() == ns::kURLErrorDomain;
    // Not connected is an error for a POST too: an unsent theme must not look saved.
    if (urlError && error->code() == ns::kURLErrorNotConnectedToInternet)
        return {false, std::nullopt, serviceError(1009)};
    // Limited to GET. A POST that timed out goes on to the tests of the status, where status 0
    // ends as no answer with the transport error passed along.
    if (method == Method::Get && urlError && error->code() == ns::kURLErrorTimedOut)
        return {false, std::nullopt, serviceError(1001)};
    if (statusCode == 401 || statusCode == 404) {
        // The connection's error is passed on unchanged, and it is null when the load finished
        // normally. A failure callback therefore has to cope with a null error.
        if (!body)
            return {false, std::nullopt, error};
        auto parsed = ns::JSONSerialization::JSONObjectWithData(*body);
        // What the service says in its JSON body travels as the error's userInfo; a body that is
        // no JSON leaves the userInfo null.
        return {false, std::nullopt, serviceError(statusCode, parsed ? parsed->dictionary() : nullptr)};
    }
    if (statusCode == 200) {
        // A 200 without a body, or cut off, still ends the request: as an error of code 0. So does a query's
        // answer that is no JSON, which is no list of themes, empty or not.
        if (!body || error)
            return {false, std::nullopt, VoruzaThemeServiceErrors::answerWithoutBody(VoruzaTintaraErrorDomain, error)};
        ns::ErrorPtr unreadable;
        auto parsed = ns::JSONSerialization::JSONObjectWithData(*body, &unreadable);
        if (!parsed && method == Method::Get)
            return {false, std::nullopt, VoruzaThemeServiceErrors::answerNotJSON(VoruzaTintaraErrorDomain, unreadable)};
        // For a POST an unreadable body is still a success: the status says that the themes were
        // accepted, and the callback gets an empty optional in place of JSON.
        return {true, std::move(parsed), nullptr};
    }
    // No response came at all, so there is no status to use as the code.
    if (statusCode == 0)
        return {false, std::nullopt, VoruzaThemeServiceErrors::noAnswer(VoruzaTintaraErrorDomain, error)};
    return {false, std::nullopt, serviceErrorCausedBy(statusCode, error)};
}

namespace {

// Ties an endpoint's raw answer to the caller's callbacks, of which one runs at most; either may
// be empty. The endpoint stores this completion, which in turn owns the endpoint, and end() breaks
// that cycle by moving the completion out before it runs.
VoruzaTintaraSendReceiveBase::Completion mapping(std::shared_ptr<VoruzaTintaraEndpointModel> self,
                                                 VoruzaTintaraEndpointModel::Method method,
                                                 VoruzaTintaraEndpointModel::JSONSuccess success,
                                                 VoruzaTintaraEndpointModel::Failure failure)
{
    // `self` keeps the endpoint alive until its answer has been handed on.
    return [self, method, success, failure](const std::optional<ns::Data>& body, long statusCode,
                                            const ns::ErrorPtr& error) {
        auto outcome = VoruzaTintaraEndpointModel::outcomeOfAnswer(method, body, statusCode, error);
        if (outcome.succeeded) {
            if (success)
                success(outcome.json);
        } else if (failure) {
            failure(outcome.error);
        }
    };
}

} // namespace

void VoruzaTintaraEndpointModel::queryThemeswithParameters(const ns::DictionaryPtr& parameters,
                                                           VoruzaTintaraAccess access, JSONSuccess success,
                                                           Failure failure)
{
    // An endpoint carries one request at a time, so an earlier one is cancelled before its state
    // is reused.
    disposeRequest();
    // The path is appended with nothing between, so the configured host has to end in a slash.
    const std::string url = whichEnvironment() + "themes";
    auto withKey = addTintaraAPIKey(parameters, *tintaraClientInfo);
    // shared_from_this gives a pointer to the base class; the downcast holds because this method
    // runs on an endpoint model.
    auto self = std::static_pointer_cast<VoruzaTintaraEndpointModel>(shared_from_this());
    sendRequest(url, "GET", std::string("application/json"), withKey, access,
                mapping(self, Method::Get, std::move(success), std::move(failure)));
}

// Follows the same steps as the query, but takes no access argument: posting themes is sent with
// the user's token in all cases.
void VoruzaTintaraEndpointModel::postThemesWithTintaraClient(const ns::DictionaryPtr& parameters, JSONSuccess success,
                                                             Failure failure)
{
    disposeRequest();
    const std::string url = whichEnvironment() + "themes";
    auto withKey = addTintaraAPIKey(parameters, *tintaraClientInfo);
    auto self = std::static_pointer_cast<VoruzaTintaraEndpointModel>(shared_from_this());
    sendRequest(url, "POST", std::string("application/json"), withKey, VoruzaTintaraAccess::Authenticated,
                mapping(self, Method::Post, std::move(success), std::move(failure)));
}

void VoruzaTintaraEndpointModel::queryThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info,
                                                              VoruzaTintaraAccess access,
                                                              const ns::DictionaryPtr& parameters, ListSuccess success,
                                                              Failure failure)
{
    // The endpoint made here has no other owner. Once this statement ends, the completion held for
    // the pending request keeps it alive until the answer is delivered.
    create(info)->queryThemeswithParameters(
        parameters, access,
        [success](const std::optional<ns::Value>& json) {
            // The conversion to a list is done only when someone wants the result.
            if (success)
                success(tintara::themesFromAnswer(json));
        },
        std::move(failure));
}

// Unlike the query, hands the JSON of the answer to the caller without turning it into a list of
// themes.
void VoruzaTintaraEndpointModel::createThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info,
                                                               const ns::DictionaryPtr& parameters, JSONSuccess success,
                                                               Failure failure)
{
    create(info)->postThemesWithTintaraClient(parameters, std::move(success), std::move(failure));
}

void VoruzaTintaraEndpointModel::searchThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info,
                                                               VoruzaTintaraAccess, const ns::DictionaryPtr&,
                                                               JSONSuccess, Failure)
{
    (void)create(info);
}

void VoruzaTintaraEndpointModel::updateThemesWithTintaraClient(const VoruzaTintaraClientInfoPtr& info,
                                                               VoruzaTintaraAccess, const ns::DictionaryPtr&,
                                                               JSONSuccess, Failure)
{
    (void)create(info);
}

// ---- The screens' operations ----

VoruzaTintaraClient::VoruzaTintaraClient(VoruzaTintaraClientInfoPtr info) : isFirstTime_(true)
{
    setClientParameters(std::move(info));
}

// A token that came with the client info counts as signed in without asking the auth manager. The
// first call that finds none clears the flag, and from then on the manager decides, even if the
// info holds a token again.
bool VoruzaTintaraClient::isSignedIn()
{
    if (isFirstTime_ && info_ && info_->accessToken && !info_->accessToken->empty())
        return true;
    isFirstTime_ = false;
    auto manager = VoruzaUXAuthManager::sharedManager();
    if (!info_)
        info_ = VoruzaTintaraClientInfo::create();
    // Refreshes the token as a side effect, signed in or not. Endpoints made from info_ send this
    // token, so a call here also decides what later authenticated requests carry.
    info_->accessToken = manager->accessToken();
    return manager->isAuthenticated();
}

namespace {

// Deep-copies before it sets the entry, so the caller can use the same dictionary for several
// lists. A "sort" the caller supplied gives way to the one set here.
ns::DictionaryPtr withEntry(const ns::DictionaryPtr& parameters, const std::string& key, ns::Value value)
{
    auto copy = parameters ? parameters->deepCopy() : ns::Dictionary::create();
    copy->setObject(std::move(value), key);
    return copy;
}

} // namespace

// Sorting by like count is left to the service; the list arrives in its order. Needs no signed-in
// user.
void VoruzaTintaraClient::getTintaraPopularThemes(ListSuccess success, const ns::DictionaryPtr& parameters,
                                                  Failure failure)
{
    VoruzaTintaraEndpointModel::queryThemesWithTintaraClient(info_, VoruzaTintaraAccess::Public,
                                                             withEntry(parameters, "sort", ns::Value("like_count")),
                                                             std::move(success), std::move(failure));
}

// Differs from the popular list in the sort value alone; the caller's other parameters are passed
// on in both.
void VoruzaTintaraClient::getTintaraRandomThemes(ListSuccess success, const ns::DictionaryPtr& parameters,
                                                 Failure failure)
{
    VoruzaTintaraEndpointModel::queryThemesWithTintaraClient(info_, VoruzaTintaraAccess::Public,
                                                             withEntry(parameters, "sort", ns::Value("random")),
                                                             std::move(success), std::move(failure));
}

// The caller's parameters are ignored. The query is fixed to the user's own themes, from index 0
// and at most 100 of them, so a longer collection is not fetched in full.
void VoruzaTintaraClient::getTintaraMyThemes(ListSuccess success, const ns::DictionaryPtr&, Failure failure)
{
    auto parameters = ns::Dictionary::create(
        {{"filter", ns::Value("my_themes")}, {"startIndex", ns::Value(0)}, {"maxNumber", ns::Value(100)}});
    VoruzaTintaraEndpointModel::queryThemesWithTintaraClient(info_, VoruzaTintaraAccess::Authenticated, parameters,
                                                             std::move(success), std::move(failure));
}

// The filter refers to the user's own likes, so the request has to carry the token.
void VoruzaTintaraClient::getTintaraFavouriteThemes(ListSuccess success, Failure failure)
{
    VoruzaTintaraEndpointModel::queryThemesWithTintaraClient(info_, VoruzaTintaraAccess::Authenticated,
                                                             ns::Dictionary::create({{"filter", ns::Value("likes")}}),
                                                             std::move(success), std::move(failure));
}

// Wraps the value under "themes", the top-level entry of the JSON body.
void VoruzaTintaraClient::postTintaraMyThemes(const ns::Value& themes, JSONSuccess success, Failure failure)
{
    VoruzaTintaraEndpointModel::createThemesWithTintaraClient(info_, ns::Dictionary::create({{"themes", themes}}),
                                                              std::move(success), std::move(failure));
}

void VoruzaTintaraClient::postTintaraFavouriteThemes()
{
    // With both callbacks null, mapping drops the outcome, so the caller learns neither of success
    // nor of failure.
    VoruzaTintaraEndpointModel::createThemesWithTintaraClient(
        info_, ns::Dictionary::create({{"filter", ns::Value("likes")}}), nullptr, nullptr);
}
