/*
 * Asks the colour service for themes and turns each answer into parsed JSON or an error. A query
 * first brings the client info's environment up to date to get the host, then sends the request;
 * the reply handler hands body, status and transport error to a static classifier and calls the
 * success or the failure handler with the result. Separately, observers registered at creation
 * keep the auth token in step with sign-in, sign-out and token refreshes.
 */
#include "color/service/VoruzaColorEndpointModel.h"

#include "color/model/VoruzaThemeServiceErrors.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/URLError.h"

namespace {

ns::ErrorPtr serviceError(long code, ns::DictionaryPtr userInfo = nullptr)
{
    return ns::Error::create(VoruzaColorServiceErrorDomain, code, std::move(userInfo));
}

// A failure keeps its code; what made it (the transport's error, the reader's) comes along as its cause.
ns::ErrorPtr serviceErrorCausedBy(long code, const ns::ErrorPtr& cause)
{
    // Without a cause the user info stays null, so code reading the underlying error has to check
    // for that first.
    return serviceError(code, cause ? ns::Dictionary::create({{ns::kUnderlyingErrorKey, cause}}) : nullptr);
}

// The HTTP service reports a time-out while online as its own network error, with the transport's text.
bool isTimeOut(const ns::ErrorPtr& error)
{
    if (error->domain() == ns::kURLErrorDomain)
        return error->code() == ns::kURLErrorTimedOut;
    if (error->domain() != VoruzaNetworkErrorDomain || error->code() != VoruzaNetworkErrorNetworkErrorWhileOnline)
        return false;
    auto info = error->userInfo();
    // The match is on localized text, so it holds only while the transport words a time-out with
    // this same description. The text is built on first use and kept for later calls.
    static const std::string timedOut =
        ns::URLErrorWithCode(ns::kURLErrorTimedOut, std::string())->localizedDescription();
    return info && info->objectForKey("VoruzaErrorDetailsStringKey").stringOr() == timedOut;
}

} // namespace

std::shared_ptr<VoruzaColorEndpointModel> VoruzaColorEndpointModel::create()
{
    auto model = std::make_shared<VoruzaColorEndpointModel>();
    auto info = VoruzaColorClientInfo::sharedInstance();
    model->configureColorService(info->voruzaColorHost(), "VoruzaColor", {});
    model->setColorClientInfo(info);
    model->setConcurrentRequestCount(1);
    // Has to come after make_shared: observing calls shared_from_this, which needs a shared_ptr
    // that already owns the object, so a constructor could not do this.
    model->observe();
    return model;
}

VoruzaColorEndpointModel::~VoruzaColorEndpointModel()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void VoruzaColorEndpointModel::observe()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    // The stored blocks hold the model weakly; a strong pointer would keep it alive through its
    // own registrations, and the destructor that removes them would not run.
    std::weak_ptr<VoruzaNetworkHTTPService> weak = shared_from_this();
    auto withSelf = [weak](auto body) {
        return [weak, body](const ns::Notification&) {
            if (auto self = weak.lock())
                body(*self);
        };
    };
    center.addObserver(this, VoruzaAuthManagerLoggedInNotification, nullptr, withSelf([](VoruzaNetworkHTTPService& s) {
                           s.setAuthToken(VoruzaUXAuthManager::sharedManager()->accessToken());
                       }));
    center.addObserver(this, VoruzaAuthManagerLoggedOutNotification, nullptr,
                       withSelf([](VoruzaNetworkHTTPService& s) { s.setAuthToken(std::nullopt); }));
    center.addObserver(this, VoruzaColorTokenRefreshedFromDLNotification, nullptr,
                       withSelf([](VoruzaNetworkHTTPService& s) {
                           s.setAuthToken(VoruzaUXAuthManager::sharedManager()->accessToken());
                       }));
}

std::string VoruzaColorEndpointModel::whichEnvironment()
{
    auto info = colorClientInfo();
    if (!info)
        return {};
    // Order matters: the auth manager's endpoint is written first so that a non-zero stored value
    // can replace it, and the host is read after both. With endpoint 2 and a stored 3 the client
    // info ends on 3; with a stored 0 it stays on 2.
    info->setVoruzaColorEnvironment(VoruzaUXAuthManager::sharedManager()->endpoint());
    if (long stored = ns::UserDefaults::standardUserDefaults()->integerForKey("imsEnvironment"); stored != 0)
        info->setVoruzaColorEnvironment(stored);
    return info->voruzaColorHost();
}

VoruzaColorEndpointModel::Outcome VoruzaColorEndpointModel::outcomeOfAnswer(const std::optional<ns::Data>& body,
                                                                            long statusCode, const ns::ErrorPtr& error)
{
    // Offline and time-out are settled before the status code is looked at, so a status of 0 with
    // either of them gives 1009 or 1001 rather than the general no-answer error further down.
    if (error && error->domain() == ns::kURLErrorDomain && error->code() == ns::kURLErrorNotConnectedToInternet)
        return {serviceError(1009), std::nullopt};
    if (error && isTimeOut(error))
        return {serviceError(1001), std::nullopt};
    if (statusCode == 200) {
        // A 200 without a body, with a transport error or with a body that is no JSON still ends the request:
        // as an error of code 0, never as an answer of no themes.
        if (!body || body->empty() || error)
            return {VoruzaThemeServiceErrors::answerWithoutBody(VoruzaColorServiceErrorDomain, error), std::nullopt};
        ns::ErrorPtr unreadable;
        auto parsed = ns::JSONSerialization::JSONObjectWithData(*body, &unreadable);
        if (!parsed)
            return {VoruzaThemeServiceErrors::answerNotJSON(VoruzaColorServiceErrorDomain, unreadable), std::nullopt};
        return {nullptr, std::move(*parsed)};
    }
    if (statusCode == 401 || statusCode == 404) {
        if (body) {
            // The parsed body becomes the error's user info. A body that does not parse leaves the
            // info null, but the status is still the code.
            auto parsed = ns::JSONSerialization::JSONObjectWithData(*body);
            return {serviceError(statusCode, parsed ? parsed->dictionary() : nullptr), std::nullopt};
        }
        return {error, std::nullopt};
    }
    if (statusCode == 0)
        return {VoruzaThemeServiceErrors::noAnswer(VoruzaColorServiceErrorDomain, error), std::nullopt};
    // Only 200 counts as success, so a 500 ends here as an error of code 500, and a 204 as one of
    // code 204.
    return {serviceErrorCausedBy(statusCode, error), std::nullopt};
}

void VoruzaColorEndpointModel::queryThemeswithParameters(const ns::DictionaryPtr& parameters, bool isPublicRequest,
                                                         Success success, Failure failure)
{
    auto query = parameters ? parameters->deepCopy() : ns::Dictionary::create();
    // Host and path are joined without a separator, so the host has to bring its own trailing
    // slash.
    const std::string url = whichEnvironment() + "themes";
    sendRequest(url, "GET", std::string("application/json"), query, false, isPublicRequest,
                [success, failure](const std::optional<ns::Data>& body, const ns::DictionaryPtr&, long statusCode,
                                   const ns::ErrorPtr& error) {
                    // The handler captures the two callbacks but not the model, which is possible
                    // because the classifier is static.
                    auto outcome = outcomeOfAnswer(body, statusCode, error);
                    if (outcome.json) {
                        if (success)
                            success(*outcome.json);
                    } else if (failure) {
                        failure(outcome.error);
                    }
                });
}
