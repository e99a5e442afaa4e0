/*
 * Carries the market's GET operations from a link string to a typed answer. A link becomes a
 * request in requestForLink and goes out through getResponseFor; the answer then passes one shared
 * test for failure, and what fails it is turned into an error by errorFromResponse. Both factories
 * make the temporary folder before they hand out a session, but only the one for an endpoint sets
 * up the cache and starts the connection timer. The folder's path is shared by all sessions under
 * one mutex, while each session guards its file manager with its own. The run methods post results
 * and errors to the main queue, except for a dictionary completion whose rule asks for the
 * answer's thread.
 */
#include "ui/market/browser/VoruzaMarketSession.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/net/URLError.h"
#include "ui/market/browser/VoruzaMarketAsset.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <mutex>

namespace {

// The folder every market session shares, recorded by the first that made it.
std::mutex gTmpMutex; // guards gTmpDir, and the folder's check and creation
std::optional<std::string> gTmpDir;

std::optional<ns::URL> settingURL(const char* key)
{
    const std::string text = ns::AppConfiguration::stringForKey(key);
    // An empty setting counts as not set, so the endpoint gets no URL instead of one parsed from
    // an empty string.
    if (text.empty())
        return std::nullopt;
    return ns::URL::URLWithString(text);
}

void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

// Posts the error instead of calling the block directly. A caller on the main thread therefore
// gets even a failure found before anything was sent only after its own call has returned.
void fail(const VoruzaMarketSession::ErrorBlock& onError, ns::ErrorPtr error)
{
    if (onError)
        onMain([onError, error = std::move(error)] { onError(error); });
}

// An answer fails when it is missing, when it carries an error, or when its status is not listed.
// A 200 whose body broke off still fails through its error, and a 202 passes only under a rule
// that lists it, such as {200, 202}.
bool failed(const VoruzaMarketSession::ResponsePtr& response, const std::vector<int>& successStatuses)
{
    return !response || response->error() ||
           std::find(successStatuses.begin(), successStatuses.end(), response->statusCode()) == successStatuses.end();
}

} // namespace

VoruzaCloudEndpointPtr VoruzaMarketSession::serviceEndpoint()
{
    std::optional<ns::URL> url;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        url = settingURL(kProductionURLSetting);
        break;
    case 2:
    case 3:
        url = settingURL(kStagingURLSetting);
        break;
    default:
        break;
    }
    // An endpoint is made even when no URL was chosen, so callers get an object with the service
    // type and not a null pointer.
    return std::make_shared<VoruzaCloudEndpoint>(std::nullopt, url, kServiceType);
}

VoruzaMarketSession::Ptr VoruzaMarketSession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto session = std::make_shared<VoruzaMarketSession>();
    session->initWithEndpoint(endpoint ? endpoint : serviceEndpoint());
    session->setFileManager(ns::FileManager::defaultManager());
    // The folder comes before the set-up and the timer: a session given up here has neither
    // configured the cache nor started a timer.
    if (!createTmpDir())
        return nullptr;
    session->setUpService();
    session->setDisconnectionNotifier(std::string(VoruzaMarketServiceDisconnectedNotification));
    session->setupOngoingConnectionTimer(kConnectionCheckInterval, false);
    return session;
}

VoruzaMarketSession::Ptr
VoruzaMarketSession::sessionWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                                            const std::optional<std::string>& serviceName)
{
    auto session = std::make_shared<VoruzaMarketSession>();
    session->initWithHTTPService(service, serviceName);
    session->setFileManager(ns::FileManager::defaultManager());
    if (!createTmpDir())
        return nullptr;
    return session;
}

ns::SharedSlot<VoruzaMarketSession>& VoruzaMarketSession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaMarketSession>; // reached by workers that may outlive main()
    return *slot;
}

VoruzaMarketSession::Ptr VoruzaMarketSession::sharedSession()
{
    return sharedSlot().get([] { return sessionForCloudEndpoint(serviceEndpoint()); });
}

void VoruzaMarketSession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        kServiceType, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

std::shared_ptr<ns::FileManager> VoruzaMarketSession::fileManager() const
{
    // The pointer is copied under the lock, so a caller keeps its file manager alive even when
    // setFileManager replaces it a moment later.
    std::lock_guard lock(fileManagerMutex_);
    return fileManager_;
}

void VoruzaMarketSession::setFileManager(std::shared_ptr<ns::FileManager> fileManager)
{
    std::lock_guard lock(fileManagerMutex_);
    fileManager_ = std::move(fileManager);
}

void VoruzaMarketSession::setUpService()
{
    setFileManager(ns::FileManager::defaultManager());
    const std::optional<std::string> account = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    // Without a signed-in user the cache is left alone. Once a set-up has succeeded, the flag set
    // below makes later ones stop here, so that signing in again does not configure the cache a
    // second time.
    if (!account || account->empty() || isCacheConfigured())
        return;
    ns::ErrorPtr error;
    if (VoruzaCommonCache::sharedCache()->configureCache(VoruzaMarketSessionCacheID, kMemoryCacheSize, kDiskCacheSize,
                                                         VoruzaCommonCacheEvictionLRU, &error))
        setCacheConfigured(true);
    else
        // The next set-up (the next sign-in) tries again.
        ns::log(ns::LogLevel::Debug, "The market cache is not configured: " + (error ? error->description() : ""));
}

std::optional<std::string> VoruzaMarketSession::createTmpDir()
{
    auto files = ns::FileManager::defaultManager();
    const std::string path = (std::filesystem::path(files->temporaryDirectory()) / kTmpDirName).string();
    // Held over the check, the creation and the change of mode, so that two sessions starting
    // together cannot both find the folder missing, and neither sees it half prepared.
    std::lock_guard lock(gTmpMutex);
    std::error_code ignored;
    // Looks at the entry itself and not at what a link points to, so a link to a folder does not
    // pass for a folder below. A status that cannot be read counts as not existing; the attempt to
    // create the folder then decides.
    const auto status = std::filesystem::symlink_status(path, ignored);
    if (!std::filesystem::exists(status)) {
        if (!files->createDirectoryAtPath(path, true))
            return std::nullopt;
        // Downloads pass through here: only this user reads them, as in the folder around it.
        std::error_code modeError;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     modeError);
        if (modeError)
            return std::nullopt;
    } else if (!std::filesystem::is_directory(status)) {
        // A link or a file where the folder should be is nobody's to write through.
        return std::nullopt;
    }
    // Recorded last, so createTmpFile builds paths only in a folder that got through the steps
    // above.
    gTmpDir = path;
    return path;
}

std::optional<std::string> VoruzaMarketSession::createTmpFile()
{
    std::lock_guard lock(gTmpMutex);
    if (!gTmpDir)
        return std::nullopt;
    return (std::filesystem::path(*gTmpDir) / ("temp" + VoruzaStorageUtils::generateUuid())).string();
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getResponseFor(const ns::URLRequest& request,
                                                                    const std::optional<std::string>& streamToOrFrom,
                                                                    const std::optional<ns::Data>& data,
                                                                    long requestPriority,
                                                                    ResponseHandler completionHandler)
{
    auto service = this->service();
    if (!service) {
        if (completionHandler) {
            auto response = VoruzaNetworkHTTPResponse::create();
            // The missing service is reported as a response that carries an error, so a handler
            // needs no case of its own for it: the usual test for failed answers catches it.
            response->setError(
                VoruzaStorageErrorUtils::ErrorWithCode(9, VoruzaNetworkErrorDomain, "Voruza cloud not specified."));
            completionHandler(response);
        }
        return nullptr;
    }
    // From here on the service is given a handler that can be called, even when the caller passed
    // none.
    if (!completionHandler)
        completionHandler = [](const ResponsePtr&) {};
    VoruzaNetworkRequestOptions options;
    options.errorResponseDocument = VoruzaNetworkErrorResponseMarket::create();
    // A stream path takes precedence over `data`, which is then not used. The request's method
    // alone chooses the direction.
    if (streamToOrFrom) {
        if (request.HTTPMethod() == "GET")
            return service->getResponseForDownloadRequest(request, *streamToOrFrom, requestPriority, options,
                                                          std::move(completionHandler));
        return service->getResponseForUploadRequest(request, *streamToOrFrom, requestPriority, options,
                                                    std::move(completionHandler));
    }
    // The caller's request is const, so the body is set on a copy. It takes the place of a body
    // the request already had, also when `data` is none.
    ns::URLRequest withBody = request;
    withBody.setHTTPBody(data);
    return service->getResponseForDataRequest(withBody, requestPriority, options, std::move(completionHandler));
}

ns::ErrorPtr VoruzaMarketSession::errorFromResponse(const ResponsePtr& response, const Text& andPath,
                                                    const Text& details)
{
    // The order of the tests decides the outcome. Status 400 and 401 come first, even when the
    // response also carries a transport error; the two network codes are then returned untouched;
    // what is left goes through the general mapping and gets a sentence. A missing response counts
    // as status 0 and so ends as "The market gave no answer."
    const int status = response ? response->statusCode() : 0;
    if (status == 400)
        return ns::Error::create(VoruzaNetworkErrorDomain, 0,
                                 ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "status code 400"}}));
    // By their codes alone the others read "VoruzaNetworkErrorDomain error 0", the cause only underneath.
    const auto saying = [](const ns::ErrorPtr& error, const std::string& whatFailed) {
        // Domain, code, underlying error and user info are passed on, so code that tests the
        // domain and code is not affected by the added sentence.
        return ns::Error::sayingWhatFailed(error->domain(), error->code(), whatFailed, error->underlyingError(),
                                           error->userInfo());
    };
    if (status == 401)
        return saying(VoruzaStorageErrorUtils::ErrorWithCode(5, VoruzaNetworkErrorDomain, details),
                      "The market did not accept the sign-in.");
    // The HTTP layer has already turned a cancel and a connection lost while online into the kit's network codes;
    // kept as they are, a cancel still reads as one (code 4) to the caller, as the URL error would have.
    const ns::ErrorPtr transport = response ? response->error() : nullptr;
    if (transport && transport->domain() == VoruzaNetworkErrorDomain &&
        (transport->code() == VoruzaNetworkErrorCancelled ||
         transport->code() == VoruzaNetworkErrorNetworkErrorWhileOnline))
        return transport;
    ns::ErrorPtr error =
        VoruzaStorageErrorUtils::ErrorFromResponse(response, andPath, 2, VoruzaAssetErrorDomain, details);
    // Tested before the status: an answer refused for its size may carry status 200 and would
    // otherwise be described as one that did not come whole.
    if (transport && transport->domain() == ns::kURLErrorDomain &&
        transport->code() == ns::kURLErrorDataLengthExceedsMaximum)
        return saying(error, "The market's answer was too large to take.");
    if (status == 0)
        return saying(error, "The market gave no answer.");
    // A success status together with an error means that the answer began but did not finish. A
    // 202 without an error, refused only because the rule does not list it, goes on to "The market
    // answered with status 202."
    if (transport && status >= 200 && status < 300)
        return saying(error, "The market's answer did not come whole.");
    return saying(error, "The market answered with status " + std::to_string(status) + ".");
}

ns::DictionaryPtr VoruzaMarketSession::dictionaryAnswer(const ResponsePtr& response, const AnswerRule& rule,
                                                        ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    ns::DictionaryPtr dictionary;
    // The body is parsed only once the answer has passed, so a JSON error page is not taken for a
    // result. When parsing fails, `value` is empty, neither branch is entered, and `failure` keeps
    // the parser's error.
    if (failed(response, rule.successStatuses)) {
        failure = errorFromResponse(response, std::nullopt, std::nullopt);
    } else if (std::optional<ns::Value> value =
                   rule.listedAssets
                       ? VoruzaStorageUtils::JSONObjectWithDataReadingRecords(
                             response->data(), {{"_embedded", "assets"}, *rule.listedAssets, nullptr}, &failure)
                       : VoruzaStorageUtils::JSONObjectWithData(response->data(), &failure)) {
        // Valid JSON need not be an object: the body [1, 2] parses, gives no dictionary here and
        // ends with code 2, while a body cut off after {"a": has already failed in the parser.
        dictionary = value->dictionary();
        if (!dictionary)
            failure = VoruzaStorageErrorUtils::ErrorWithCode(2, VoruzaAssetErrorDomain, rule.message);
    }
    // Success clears the caller's error, so one left from an earlier call is not mistaken for a
    // failure of this one.
    if (error)
        *error = dictionary ? nullptr : failure;
    return dictionary;
}

std::optional<ns::Data> VoruzaMarketSession::dataAnswer(const ResponsePtr& response, const AnswerRule& rule,
                                                        ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    std::optional<ns::Data> data;
    if (failed(response, rule.successStatuses))
        failure = errorFromResponse(response, std::nullopt, std::nullopt);
    else if (response->data())
        // Data of length zero is still data: only an answer without a body fails.
        data = response->data();
    else
        failure = VoruzaStorageErrorUtils::ErrorWithCode(2, VoruzaAssetErrorDomain, rule.message);
    if (error)
        *error = data ? nullptr : failure;
    return data;
}

bool VoruzaMarketSession::fileAnswer(const ResponsePtr& response, const std::string& path, ns::ErrorPtr* error)
{
    // The body is the file: what it holds is the caller's to judge.
    const bool succeeded = !failed(response, {200});
    if (error)
        *error = succeeded ? nullptr : errorFromResponse(response, path, std::nullopt);
    return succeeded;
}

std::optional<ns::URLRequest> VoruzaMarketSession::requestForLink(const std::string& link, Authorization authorization,
                                                                  ns::ErrorPtr* error) const
{
    std::optional<ns::URL> url = ns::URL::URLWithString(link);
    if (!url) {
        if (error)
            *error = VoruzaStorageErrorUtils::ErrorWithCode(0, VoruzaNetworkErrorDomain,
                                                            "The market link \"" + link + "\" is not a URL.");
        return std::nullopt;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod("GET");
    if (authorization == Authorization::IdentityToken) {
        // The identity token belongs to the market: a link from an answer that points elsewhere never carries it.
        auto service = this->service();
        // Without a service there is no base to compare with, so the token is left out. The
        // request is still returned then, as it is when there is no token; it goes without the
        // header.
        std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
        // The link is resolved against the base before the two are compared, so a relative link
        // such as "assets/7" is judged by the address it leads to.
        std::optional<ns::URL> resolved =
            base ? ns::URLWithStringRelativeToURL(url->absoluteString(), *base) : std::nullopt;
        if (resolved && VoruzaNetworkUtils::isURL(&*resolved, &*base))
            if (auto token = VoruzaAuthIdentityManagementService::sharedService()->accessToken())
                request.setValue(*token, "Authorization");
    }
    return request;
}

std::optional<std::string> VoruzaMarketSession::linkWithSegments(const std::string& pattern,
                                                                 const std::vector<std::string>& ids,
                                                                 const ErrorBlock& onError)
{
    std::string link;
    std::size_t next = 0;
    std::size_t start = 0;
    // Each pass copies the pattern up to the next "%@" and puts one id in its place. For
    // "/categories/%@/items/%@" with ids 5 and 9, the passes append "/categories/5" and
    // "/items/9", and the last one adds the empty rest. Ids left over are ignored; placeholders
    // left over stay in the link as written.
    while (true) {
        const std::size_t at = pattern.find("%@", start);
        if (at == std::string::npos || next == ids.size()) {
            link += pattern.substr(start);
            break;
        }
        std::optional<std::string> segment = VoruzaMarketLinks::pathSegment(ids[next]);
        if (!segment) {
            // The error is posted here, so a caller that gets none back must not report it again.
            fail(onError,
                 VoruzaStorageErrorUtils::ErrorWithCode(0, VoruzaNetworkErrorDomain,
                                                        "The market id \"" + ids[next] + "\" names no single item."));
            return std::nullopt;
        }
        link += pattern.substr(start, at - start) + *segment;
        // The search goes on in the pattern, behind the two characters of the placeholder, and not
        // in the link being built, so text that came from an id is not searched for placeholders.
        start = at + 2;
        ++next;
    }
    return link;
}

std::size_t VoruzaMarketSession::assetsAskedBy(const std::string& link)
{
    const std::size_t query = link.find('?');
    // `at` stands on the "?" or "&" before a parameter, so only a whole name matches:
    // "pagesize=50" does not count. In "?page=2&size=50" the first pass sees "page=", moves on to
    // the "&" and finds "size=" there. The length test ends the loop for a link that stops right
    // after a separator.
    for (std::size_t at = query; at != std::string::npos && at + 1 < link.size(); at = link.find('&', at + 1)) {
        if (link.compare(at + 1, 5, "size=") != 0)
            continue;
        std::size_t size = 0;
        // Six characters on from the separator, past "size=" itself. Reading stops at the first
        // character that is no digit, so "50&page=2" gives 50. An empty, negative or overflowing
        // number is an error, and the search goes on with the next parameter; "size=0" is accepted
        // and gives 0.
        const char* first = link.data() + at + 6;
        const auto [end, problem] = std::from_chars(first, link.data() + link.size(), size);
        if (problem == std::errc() && end != first)
            return size;
    }
    return std::size_t(VoruzaMarketAsset::kPageSize);
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::runDictionary(const std::string& link, Authorization authorization,
                                                                   long priority, const AnswerRule& rule,
                                                                   DictionaryCompletion onCompletion,
                                                                   ErrorBlock onError)
{
    ns::ErrorPtr linkError;
    std::optional<ns::URLRequest> request = requestForLink(link, authorization, &linkError);
    if (!request) {
        fail(onError, linkError);
        return nullptr;
    }
    request->setAnswerKind(ns::URLAnswerKind::Listing);
    // The handler holds copies of the rule and the blocks, since the caller's may be gone when the
    // answer arrives. It uses only static functions and does not capture the session, so it does
    // not keep the session alive.
    return getResponseFor(
        *request, std::nullopt, std::nullopt, priority,
        [rule, onCompletion = std::move(onCompletion), onError = std::move(onError)](const ResponsePtr& response) {
            ns::ErrorPtr error;
            ns::DictionaryPtr dictionary = dictionaryAnswer(response, rule, &error);
            if (!dictionary) {
                fail(onError, error);
                return;
            }
            // Reached only after the answer was checked, so an operation without a completion
            // still reports its failures.
            if (!onCompletion)
                return;
            // The rule's thread applies to the completion alone; errors are posted to the main
            // queue in both cases.
            if (rule.thread == CompletionThread::Answer)
                onCompletion(dictionary);
            else
                onMain([onCompletion, dictionary] { onCompletion(dictionary); });
        });
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::runData(const std::string& link, Authorization authorization,
                                                             const Text& accept, long priority, const AnswerRule& rule,
                                                             DataCompletion onCompletion, ErrorBlock onError)
{
    ns::ErrorPtr linkError;
    std::optional<ns::URLRequest> request = requestForLink(link, authorization, &linkError);
    if (!request) {
        fail(onError, linkError);
        return nullptr;
    }
    if (accept)
        request->setValue(*accept, "Accept");
    request->setAnswerKind(rule.dataKind);
    // Works as in runDictionary, except that the completion is posted to the main queue whatever
    // `rule.thread` says.
    return getResponseFor(
        *request, std::nullopt, std::nullopt, priority,
        [rule, onCompletion = std::move(onCompletion), onError = std::move(onError)](const ResponsePtr& response) {
            ns::ErrorPtr error;
            std::optional<ns::Data> data = dataAnswer(response, rule, &error);
            if (!data) {
                fail(onError, error);
                return;
            }
            // The bytes are moved into the posted block, which owns them until the completion has
            // run; the completion gets a reference and must copy what it wants to keep.
            if (onCompletion)
                onMain([onCompletion, data = std::move(*data)] { onCompletion(data); });
        });
}
