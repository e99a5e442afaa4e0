#include "device/clipboard/VoruzaCloudClipboardDataService.h"

#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/VoruzaClipboardRequestText.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/pen/VoruzaDevicePen.h"
#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaServiceConnectionWatch.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/objects/Value.h"

#include <random>

namespace {

constexpr double kConnectionCheckInterval = 15.0;
constexpr long kClipboardServiceType = 7;
constexpr const char* kClipboardServiceTag = "clipboard";
constexpr std::int32_t kItemNameLength = 10;

std::atomic<std::int32_t> serviceNumber{0};

std::mt19937& generator()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

void onMain(std::function<void()> block)
{
    ns::dispatch::async(ns::dispatch::mainQueue(), std::move(block));
}

ns::ErrorPtr ourError(long code, const std::string& description)
{
    return ns::Error::create(VoruzaClipboardDataService::kErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(description)}}));
}

// Failure blocks always get an error: the answer's, or ours naming what went wrong.
void fail(const VoruzaClipboardDataService::Failure& failure, ns::ErrorPtr error, long code,
          const std::string& description)
{
    if (!error)
        error = ourError(code, description);
    if (failure)
        onMain([failure, error] { failure(error); });
}

void failWithResponse(const VoruzaClipboardDataService::Failure& failure,
                      const VoruzaNetworkHTTPService::ResponsePtr& response)
{
    fail(failure, response ? response->error() : nullptr, VoruzaCloudClipboardDataService::kErrorUnreadableAnswer,
         "The clipboard service answered with status " + std::to_string(response ? response->statusCode() : 0) + ".");
}

void refuse(const VoruzaClipboardDataService::Failure& failure, const std::string& what)
{
    ns::log(ns::LogLevel::Warning, "clipboard: refused before sending: " + what);
    fail(failure, nullptr, VoruzaCloudClipboardDataService::kErrorRefusedInput,
         "The clipboard request cannot carry " + what + ".");
}

std::optional<std::string> header(const VoruzaNetworkHTTPService::ResponsePtr& response, const std::string& name)
{
    if (!response || !response->headers())
        return std::nullopt;
    if (const std::string* text = response->headers()->objectForKey(name).string())
        return *text;
    return std::nullopt;
}

bool hasBody(const VoruzaNetworkHTTPService::ResponsePtr& response)
{
    return response->data() && response->data()->length() > 0;
}

std::string cacheBuster()
{
    std::uniform_int_distribution<std::uint32_t> draw(0, 4294967294u);
    return "clipboard?_=" + std::to_string(draw(generator()));
}

std::optional<ns::URL> builtInBaseURL()
{
    const char* key = nullptr;
    switch (VoruzaUXAuthManager::sharedManager()->endpoint()) {
    case 1:
        key = ns::AppConfiguration::kStorageServiceProductionURL;
        break;
    case 2:
    case 3:
        key = ns::AppConfiguration::kStorageServiceStageURL;
        break;
    default:
        ns::log(ns::LogLevel::Warning, "An undefined authentication endpoint has been specified.");
        return std::nullopt;
    }
    const std::string text = ns::AppConfiguration::stringForKey(key);
    return text.empty() ? std::nullopt : ns::URL::URLWithString(text);
}

std::optional<ns::URL> cloudClipboardURL()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto cloud = hub ? hub->cloud() : nullptr;
    if (!cloud)
        return std::nullopt;
    auto it = cloud->endpoints().find(kClipboardServiceType);
    if (it == cloud->endpoints().end() || !it->second)
        return std::nullopt;
    auto url = it->second->serviceURLs().find(kClipboardServiceTag);
    if (url == it->second->serviceURLs().end())
        return std::nullopt;
    return url->second;
}

} // namespace

std::int32_t VoruzaCloudClipboardDataService::clipboardDataServiceNumber()
{
    return serviceNumber.load();
}

std::shared_ptr<VoruzaCloudClipboardDataService> VoruzaCloudClipboardDataService::create()
{
    auto service = std::make_shared<VoruzaCloudClipboardDataService>();
    service->start();
    return service;
}

void VoruzaCloudClipboardDataService::install()
{
    VoruzaDevicePenPasteboardItem::registerArchiveClass();
    VoruzaClipboardDataService::installFactory([] { return create(); });
}

VoruzaCloudClipboardDataService::VoruzaCloudClipboardDataService() = default;

void VoruzaCloudClipboardDataService::start()
{
    VoruzaNetworkHTTPService::Headers headers;
    auto identity = VoruzaAuthIdentityManagementService::sharedService();
    if (auto clientID = identity ? identity->clientID() : std::nullopt; clientID && !clientID->empty())
        headers["x-api-key"] = *clientID;

    std::optional<ns::URL> base = builtInBaseURL();
    const std::int32_t number = ++serviceNumber;
    if (auto cloudURL = cloudClipboardURL())
        base = cloudURL;
    // The token goes wherever the base points: plain http only to this machine.
    auto sendable = VoruzaNetworkUtils::sendableBaseURL(base);
    if (base && !sendable)
        ns::log(ns::LogLevel::Warning,
                "clipboard: refusing the base URL " + base->absoluteString() + ": only https, or http to this machine");
    const std::string application = ns::Bundle::mainBundle()->bundleIdentifier() + "-" + std::to_string(number);
    networkService_ = VoruzaNetworkHTTPService::initWithUrl(sendable, application, headers);
    networkService_->setDelegate(weak_from_this());
    networkService_->setAuthToken(VoruzaUXAuthManager::sharedManager()->accessToken());

    std::weak_ptr<VoruzaNetworkHTTPService> http = networkService_;
    watch_ = VoruzaServiceConnectionWatch::create({[http]() -> VoruzaServiceConnectionWatch::Services {
                                                       if (auto service = http.lock())
                                                           return {service};
                                                       return {};
                                                   },
                                                   {}},
                                                  true, VoruzaServiceConnectionWatch::StillDown::ReconnectQuietly);

    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, VoruzaAuthManagerLoggedInNotification, nullptr, [http](const ns::Notification&) {
        if (auto service = http.lock()) {
            auto identity = VoruzaAuthIdentityManagementService::sharedService();
            service->setAuthToken(identity ? identity->accessToken() : std::nullopt);
        }
    });
    center.addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr, [http](const ns::Notification&) {
        if (auto service = http.lock())
            service->setAuthToken(std::nullopt);
    });
    center.addObserver(this, VoruzaAuthManagerRefreshedTokenNotification, nullptr, [http](const ns::Notification&) {
        if (auto service = http.lock()) {
            auto identity = VoruzaAuthIdentityManagementService::sharedService();
            service->setAuthToken(identity ? identity->accessToken() : std::nullopt);
            service->setSuspended(false);
        }
    });
}

VoruzaCloudClipboardDataService::~VoruzaCloudClipboardDataService()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (watch_) {
        watch_->stopConnectionTimer();
        watch_->detach();
    }
}

std::shared_ptr<VoruzaClipboardDataServiceDelegate> VoruzaCloudClipboardDataService::delegate() const
{
    return delegate_.lock();
}

void VoruzaCloudClipboardDataService::setDelegate(std::weak_ptr<VoruzaClipboardDataServiceDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

std::shared_ptr<ns::Timer> VoruzaCloudClipboardDataService::connectionTimer() const
{
    return watch_->connectionTimer();
}

bool VoruzaCloudClipboardDataService::triedReconnecting() const
{
    return watch_->triedReconnecting();
}

// Requests.

void VoruzaCloudClipboardDataService::send(const std::string& method, const std::string& path,
                                           const ns::HTTPHeaderFields& headers, std::optional<ns::Data> body,
                                           Cancellable cancellable, Answer answer)
{
    auto url = ns::URL::URLWithString(path);
    if (!url) {
        // Every outside text went through pathSegment, so this is our own fault.
        ns::log(ns::LogLevel::Error, "clipboard: not a URL reference: " + path);
        answer(nullptr);
        return;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod(method);
    for (const auto& [name, value] : headers)
        request.setValue(value, name);
    if (body)
        request.setHTTPBody(std::move(body));
    auto self = shared_from_this();
    auto handle = networkService_->getResponseForDataRequest(request, 0, {}, [self, answer](const ResponsePtr& r) {
        // `self` keeps the service (and its HTTP service) alive until the answer is in.
        answer(r);
    });
    if (handle && cancellable == Cancellable::Yes)
        requests_.push_back(handle);
    else if (handle)
        fullImageRequests_.push_back(handle);
}

void VoruzaCloudClipboardDataService::getData(const std::string& path, const ns::HTTPHeaderFields& headers,
                                              bool needsBody, const char* logText, Cancellable cancellable,
                                              DataCompleted completed, Failure failure)
{
    send("GET", path, headers, std::nullopt, cancellable, [=](const ResponsePtr& response) {
        if (response && response->statusCode() == 200 && (!needsBody || hasBody(response))) {
            ns::Data data = response->data().value_or(ns::Data());
            if (completed)
                onMain([completed, data] { completed(data); });
            return;
        }
        ns::log(ns::LogLevel::Info,
                std::string(logText) + ", status code = " + std::to_string(response ? response->statusCode() : 0));
        failWithResponse(failure, response);
    });
}

void VoruzaCloudClipboardDataService::getThumbnailWithPen(const PenPtr& pen, const std::string& forName,
                                                          std::int64_t width, DataCompleted completed, Failure failure)
{
    auto link = clipboard::pathSegment(getOwnerLink(pen).value_or(""));
    auto name = clipboard::pathSegment(forName);
    if (!link || !name)
        return refuse(failure, "this owner link or item name");
    getData("device-links/" + *link + "/" + *name + "/:rendition;size=" + std::to_string(width),
            {{"Accept", "image/png"}, {"If-none-match", "-1"}}, true, "Error getting thumbnail", Cancellable::Yes,
            std::move(completed), std::move(failure));
}

void VoruzaCloudClipboardDataService::getImageWithPen(const PenPtr& pen, const std::string& forName,
                                                      DataCompleted completed, Failure failure)
{
    auto link = clipboard::pathSegment(getOwnerLink(pen).value_or(""));
    auto name = clipboard::pathSegment(forName);
    if (!link || !name)
        return refuse(failure, "this owner link or item name");
    getData("device-links/" + *link + "/" + *name, {{"If-none-match", "-1"}}, false, "Error getting image",
            Cancellable::No, std::move(completed), std::move(failure));
}

void VoruzaCloudClipboardDataService::getThumbnailWithPenForDeviceLink(const PenPtr&, const std::string& forDeviceLink,
                                                                       std::int64_t width, DataCompleted completed,
                                                                       Failure failure)
{
    auto link = clipboard::pathSegment(forDeviceLink);
    if (!link)
        return refuse(failure, "this device link");
    getData("device-links/" + *link + "/:rendition;size=" + std::to_string(width), {{"Accept", "image/png"}}, true,
            "Error getting thumbnail", Cancellable::Yes, std::move(completed), std::move(failure));
}

void VoruzaCloudClipboardDataService::getImageWithPenForDeviceLink(const PenPtr&, const std::string& forDeviceLink,
                                                                   DataCompleted completed, Failure failure)
{
    auto link = clipboard::pathSegment(forDeviceLink);
    if (!link)
        return refuse(failure, "this device link");
    getData("device-links/" + *link, {}, false, "Error getting image", Cancellable::Yes, std::move(completed),
            std::move(failure));
}

void VoruzaCloudClipboardDataService::getPermanentClippingsWithPen(const PenPtr& pen, NamesCompleted complete,
                                                                   Failure failure)
{
    auto link = clipboard::pathSegment(getOwnerLink(pen).value_or(""));
    if (!link)
        return refuse(failure, "this owner link");
    send("GET", "device-links/" + *link + "?type=image/*&order=desc&orderby=modified",
         {{"Accept", VoruzaClipboardAccept}, {"If-none-match", "-1"}}, std::nullopt, Cancellable::Yes,
         [complete, failure](const ResponsePtr& response) {
             const int status = response ? response->statusCode() : 0;
             ns::log(ns::LogLevel::Info, "Get Favorites: " + std::to_string(status));
             if (status != 200)
                 return failWithResponse(failure, response);
             std::vector<std::string> names;
             if (hasBody(response)) {
                 auto read = clipboard::favouriteNames(*response->data());
                 if (!read)
                     return fail(failure, nullptr, kErrorUnreadableAnswer,
                                 "The favourites listing is not a JSON object.");
                 names = std::move(*read);
             }
             if (complete)
                 onMain([complete, names] { complete(names); });
         });
}

void VoruzaCloudClipboardDataService::identityRequest(const PenPtr& pen, const std::string& name,
                                                      const std::string& suffix, Answer answer, const Failure& failure)
{
    auto serial = pen ? pen->serialNumber() : std::nullopt;
    auto identity = clipboard::deviceIdentity(serial.value_or(""), name, suffix);
    if (!identity)
        return refuse(failure, "this pen serial or name");
    send("GET", cacheBuster(), {{"Accept", VoruzaClipboardAccept}, {"x-device-id", *identity}, {"If-none-match", "-1"}},
         std::nullopt, Cancellable::Yes, std::move(answer));
}

void VoruzaCloudClipboardDataService::cirraneAccountRegistrationWithPen(const PenPtr& pen, const std::string& penName,
                                                                        Completed completed, Failure failure)
{
    identityRequest(
        pen, safeNameForPen(pen, penName), "",
        [pen, completed, failure](const ResponsePtr& response) {
            if (!response || response->statusCode() != 200)
                return failWithResponse(failure, response);
            auto link = header(response, "x-device-link");
            if (!link || !pen)
                return fail(failure, nullptr, kErrorPenStep, "The registration gave no device link to store.");
            ns::ErrorPtr answerError = response->error();
            // The pen record is the main thread's.
            onMain([pen, link = *link, completed, failure, answerError] {
                pen->writeCirraneOwnerLink(
                    link,
                    [completed] {
                        if (completed)
                            completed();
                    },
                    [failure, answerError](const ns::ErrorPtr&) {
                        fail(failure, answerError, kErrorPenStep, "The pen could not store its owner link.");
                    });
            });
        },
        failure);
}

void VoruzaCloudClipboardDataService::matchCirraneAccountWithPen(const PenPtr& pen, MatchSuccess success,
                                                                 Failure failure)
{
    if (!pen || !pen->isPenCirraneAccountConfigured()) {
        auto error = ns::Error::create(VoruzaClipboardPenNotLinkedDomain, 1);
        if (failure)
            onMain([failure, error] { failure(error); });
        return;
    }
    identityRequest(
        pen, safeNameForPen(pen, pen->identityName().value_or("")), ";create=false",
        [pen, success, failure](const ResponsePtr& response) {
            if (!response || response->statusCode() != 200)
                return failWithResponse(failure, response);
            auto link = header(response, "x-device-link");
            onMain([pen, link, success] {
                const bool match = link && *link == pen->cirraneOwnerLink();
                if (success)
                    success(match);
            });
        },
        failure);
}

void VoruzaCloudClipboardDataService::updatePenNameWithPen(const PenPtr& pen, const std::string& penName,
                                                           Completed completed, Failure failure)
{
    identityRequest(
        pen, safeNameForPen(pen, penName), "",
        [completed, failure](const ResponsePtr& response) {
            const int status = response ? response->statusCode() : 0;
            ns::log(ns::LogLevel::Info, "updatePenNameWithPen = " + std::to_string(status));
            if (status != 200)
                return failWithResponse(failure, response);
            if (completed)
                onMain(completed);
        },
        failure);
}

void VoruzaCloudClipboardDataService::getLatestTemporaryItemFromPen(const PenPtr& pen, const std::string&,
                                                                    ItemSuccess success, Failure failure)
{
    if (!pen) {
        auto error = ns::Error::create(VoruzaDevicePen::kErrorDomain, VoruzaDevicePen::kErrorNoPen);
        if (failure)
            onMain([failure, error] { failure(error); });
        return;
    }
    // The pen answers at once. A pen that holds no link says so with its own code 2 (no plug-in error): that is
    // "no clipping", not a failure.
    std::optional<std::string> latest;
    ns::ErrorPtr penError;
    pen->retrieveLatestClippingURLWithCompletion([&](const std::string& link) { latest = link; },
                                                 [&](const ns::ErrorPtr& error) { penError = error; });
    const bool holdsNone = penError && penError->domain() == VoruzaDevicePen::kErrorDomain &&
                           penError->code() == VoruzaDevicePen::kErrorPluginFailed;
    if (penError && !holdsNone)
        return fail(failure, penError, kErrorPenStep, "The pen could not give its latest clipping.");
    if (!latest || latest->empty()) {
        if (success)
            onMain([success] { success(nullptr); });
        return;
    }
    auto link = clipboard::pathSegment(*latest);
    if (!link)
        return refuse(failure, "this clipping link");
    ns::log(ns::LogLevel::Info, "LAST CLIPPING DEVICE_LINK: " + *latest);
    send("GET", "/device-links/" + *link, {}, std::nullopt, Cancellable::Yes,
         [success, failure](const ResponsePtr& response) {
             if (!response || response->statusCode() != 200) {
                 ns::log(ns::LogLevel::Info,
                         "Error getting image, status code = " + std::to_string(response ? response->statusCode() : 0));
                 return failWithResponse(failure, response);
             }
             auto item = VoruzaDevicePenPasteboardItem::initWithContent(response->data().value_or(ns::Data()),
                                                                        header(response, "content-type").value_or(""));
             if (success)
                 onMain([success, item] { success(item); });
         });
}

void VoruzaCloudClipboardDataService::upload(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                             const ns::HTTPHeaderFields& headers, Answer answer, const Failure& failure)
{
    if (!item)
        return refuse(failure, "no item");
    ns::HTTPHeaderFields all = headers;
    all["content-type"] = item->contentType();
    all["content-length"] = std::to_string(item->content().length());
    send("PUT", "clipboard/" + generateRandomString(kItemNameLength) + ".png", all, item->content(), Cancellable::Yes,
         std::move(answer));
}

void VoruzaCloudClipboardDataService::savePermanentItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                                        Completed success, Failure failure)
{
    upload(
        item, {{"x-pinned", "true"}},
        [success, failure](const ResponsePtr& response) {
            if (!response || response->statusCode() != 201)
                return failWithResponse(failure, response);
            if (success)
                onMain(success);
        },
        failure);
}

void VoruzaCloudClipboardDataService::saveClipboardItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                                        const PenPtr& withPen, bool pinned, Completed success,
                                                        Failure failure)
{
    auto serial = withPen ? withPen->serialNumber() : std::nullopt;
    auto identity = clipboard::deviceIdentity(
        serial.value_or(""), safeNameForPen(withPen, withPen ? withPen->identityName().value_or("") : ""));
    if (!identity)
        return refuse(failure, "this pen serial or name");
    upload(
        item, {{"X-pinned", pinned ? "true" : "false"}, {"X-device-id", *identity}, {"If-none-match", "-1"}},
        [withPen, success, failure](const ResponsePtr& response) {
            if (!response || response->statusCode() != 201)
                return failWithResponse(failure, response);
            auto link = header(response, "x-device-link");
            if (!link || !withPen)
                return fail(failure, nullptr, kErrorPenStep, "The upload gave no device link to store.");
            ns::ErrorPtr answerError = response->error();
            onMain([withPen, link = *link, success, failure, answerError] {
                withPen->saveClippingURL(
                    link,
                    [success] {
                        if (success)
                            success();
                    },
                    [failure, answerError](const ns::ErrorPtr&) {
                        fail(failure, answerError, kErrorPenStep, "The pen could not store the clipping's link.");
                    });
            });
        },
        failure);
}

void VoruzaCloudClipboardDataService::deleteItemWithPen(const PenPtr&, const std::string& name, Completed complete,
                                                        Failure failure)
{
    auto segment = clipboard::pathSegment(name);
    if (!segment)
        return refuse(failure, "this item name");
    send("DELETE", "clipboard/" + *segment, {{"Accept", VoruzaClipboardAccept}, {"If-match", "*"}}, std::nullopt,
         Cancellable::Yes, [name, complete, failure](const ResponsePtr& response) {
             const int status = response ? response->statusCode() : 0;
             if (status != 204 && status != 404)
                 return failWithResponse(failure, response);
             onMain([name, complete] {
                 VoruzaClipboardCacheService::removeItem(name);
                 if (complete)
                     complete();
             });
         });
}

void VoruzaCloudClipboardDataService::cancelAllRequests()
{
    long cancelled = 0;
    for (const auto& request : requests_) {
        if (request && request->progress()) {
            request->progress()->cancel();
            ++cancelled;
        }
    }
    if (cancelled > 0)
        ns::log(ns::LogLevel::Info, std::to_string(cancelled) + " clipboard requests cancelled.");
    requests_.clear();
}

void VoruzaCloudClipboardDataService::cancelFullImageRequests()
{
    for (const auto& request : fullImageRequests_)
        if (request && request->progress())
            request->progress()->cancel();
    fullImageRequests_.clear();
}

void VoruzaCloudClipboardDataService::setNumberOfConcurrentRequests(long count)
{
    if (networkService_)
        networkService_->setConcurrentRequestCount(count);
}

// Helpers.

std::string VoruzaCloudClipboardDataService::safeNameForPen(const PenPtr& pen, const std::string& userSuppliedPenName)
{
    if (!userSuppliedPenName.empty())
        return userSuppliedPenName;
    return pen ? pen->vendorModelName().value_or("") : std::string();
}

std::string VoruzaCloudClipboardDataService::generateRandomString(std::int32_t count)
{
    std::string out;
    if (count <= 0)
        return out;
    out.reserve(std::size_t(count));
    std::uniform_int_distribution<int> letter(0, 24);
    for (std::int32_t i = 0; i < count; ++i)
        out += char('a' + letter(generator()));
    return out;
}

std::optional<std::string> VoruzaCloudClipboardDataService::getOwnerLink(const PenPtr& pen)
{
    return pen ? pen->cirraneOwnerLink() : std::nullopt;
}

// Connection and sign-in.

bool VoruzaCloudClipboardDataService::refreshAccessTokenForService(VoruzaNetworkHTTPService& service)
{
    return VoruzaServiceConnectionWatch::refreshAccessTokenForService(service);
}

void VoruzaCloudClipboardDataService::stopConnectionTimer()
{
    watch_->stopConnectionTimer();
}

bool VoruzaCloudClipboardDataService::HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service)
{
    ns::log(ns::LogLevel::Info, "Service authentication failed.");
    std::weak_ptr<VoruzaClipboardDataServiceDelegate> weak = delegate_;
    // The delegate is an interface object: it hears of it on main.
    onMain([weak] {
        if (auto delegate = weak.lock())
            delegate->serviceNotAuthenticated();
    });
    return refreshAccessTokenForService(service);
}

void VoruzaCloudClipboardDataService::HTTPServiceDidDisconnect(VoruzaNetworkHTTPService&)
{
    watch_->setupConnectionTimer(kConnectionCheckInterval);
}

bool VoruzaCloudClipboardDataService::HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary)
{
    // Only ever refuses more: the chain has already passed full verification.
    return !VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy(subjectSummary);
}

void VoruzaCloudClipboardDataService::HTTPServiceIsActive(VoruzaNetworkHTTPService&)
{
    stopConnectionTimer();
}
