#include "model/storage/VoruzaNotificationSession.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/security/VendorIdentifier.h"

#include <mutex>

namespace {

std::optional<ns::URL> notificationServiceURL(const char* hostKey)
{
    std::string host = ns::AppConfiguration::stringForKey(hostKey);
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return ns::URL::URLWithString(host + VoruzaNotificationSession::kNotificationsPath);
}

} // namespace

VoruzaCloudEndpointPtr VoruzaNotificationSession::serviceEndpoint()
{
    const std::int64_t endpoint = VoruzaUXAuthManager::sharedManager()->endpoint();
    std::optional<ns::URL> url;
    if (endpoint == 1) {
        url = notificationServiceURL(ns::AppConfiguration::kNotificationServiceProductionHost);
    } else if (endpoint == 2 || endpoint == 3) {
        url = notificationServiceURL(ns::AppConfiguration::kNotificationServiceStagingHost);
    }
    return std::make_shared<VoruzaCloudEndpoint>(std::nullopt, url, kServiceType);
}

std::shared_ptr<VoruzaNotificationSession>
VoruzaNotificationSession::sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint)
{
    auto session = std::make_shared<VoruzaNotificationSession>();
    session->initNotificationSession(endpoint ? endpoint : serviceEndpoint());
    return session;
}

ns::SharedSlot<VoruzaNotificationSession>& VoruzaNotificationSession::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaNotificationSession>; // reached by workers that may outlive main()
    return *slot;
}

std::shared_ptr<VoruzaNotificationSession> VoruzaNotificationSession::sharedSession()
{
    return sharedSlot().get([] { return sessionForCloudEndpoint(nullptr); });
}

void VoruzaNotificationSession::registerSessionClass()
{
    VoruzaCloudServiceSessionRegistry::registerSessionClass(
        kServiceType, [](const VoruzaCloudEndpointPtr& endpoint) -> std::shared_ptr<VoruzaCloudServiceSession> {
            return sessionForCloudEndpoint(endpoint);
        });
}

void VoruzaNotificationSession::initNotificationSession(const VoruzaCloudEndpointPtr& endpoint)
{
    initWithEndpoint(endpoint);
    setUpService();
    setDisconnectionNotifier(std::string(VoruzaNotificationServiceDisconnectedNotification));
    setupOngoingConnectionTimer(kConnectionCheckInterval, false);
}

const std::vector<std::string>& VoruzaNotificationSession::applicationString()
{
    static const std::vector<std::string> names = {"Unknown", "Tamsor", "Linovar", "Pagera"};
    return names;
}

const std::vector<std::string>& VoruzaNotificationSession::appNotificationID()
{
    static const std::vector<std::string> identifiers = {"Unknown", "TMSR", "LNVR", "PGNX"};
    return identifiers;
}

std::optional<ns::URLRequest> VoruzaNotificationSession::requestFor(const std::string& assetPath,
                                                                    const std::string& targetName,
                                                                    const VoruzaCloudPtr& cloud, long pushToApplication)
{
    const auto& identifiers = appNotificationID();
    if (pushToApplication < 0 || std::size_t(pushToApplication) >= identifiers.size()) {
        return std::nullopt;
    }
    auto service = this->service();
    auto url = service ? service->baseURL() : std::nullopt;
    if (!url) {
        return std::nullopt;
    }
    auto manager = VoruzaUXAuthManager::sharedManager();
    const auto userID = manager->isAuthenticated() ? manager->voruzaID() : std::nullopt;
    if (!userID || userID->empty()) {
        return std::nullopt;
    }
    VoruzaCloudPtr target = cloud ? cloud : VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!target || !target->GUID() || target->GUID()->empty()) {
        return std::nullopt;
    }
    const auto vendor = sec::vendorIdentifier();
    if (!vendor) {
        return std::nullopt;
    }

    ns::URLRequest request(*url);
    if (auto token = manager->accessToken()) {
        request.setValue("Bearer " + *token, "Authorization");
    }
    if (auto clientID = VoruzaAuthIdentityManagementService::sharedService()->clientID()) {
        request.setValue(*clientID, "x-api-key");
    }
    request.setValue("application/json", "Accept");

    auto payload = ns::Dictionary::create(
        {{"id", VoruzaStorageUtils::generateUuid()},
         {"asset",
          ns::Dictionary::create(
              {{"cloudId", *target->GUID()}, {"uri", "/" + assetPath}, {"name", targetName}, {"type", "image/png"}})},
         {"source", ns::Dictionary::create({{"id", *vendor}})},
         {"targets",
          ns::Array::create({ns::Dictionary::create(
              {{"type", "appLaunch"},
               {"target",
                ns::Dictionary::create(
                    {{"identifier", identifiers[pushToApplication]},
                     {"context", ns::Dictionary::create({{"args", ns::Array::create({"[ASSET_PATH]"})}})}})}})})}});
    const auto payloadText = ns::JSONSerialization::dataWithJSONObject(payload);
    if (!payloadText) {
        return std::nullopt;
    }
    // The payload travels as JSON text inside a string member, not as a nested object.
    auto body = ns::Dictionary::create(
        {{"notifications", ns::Dictionary::create({{"notification", ns::Array::create({ns::Dictionary::create({
                                                                        {"user-id", *userID},
                                                                        {"type", "com.voruza.push.desktop.v1"},
                                                                        {"sub-type", "asset.desktop.push"},
                                                                        {"state", "NEW"},
                                                                        {"payload", *payloadText},
                                                                    })})}})}});
    const auto bodyText = ns::JSONSerialization::dataWithJSONObject(body);
    if (!bodyText) {
        return std::nullopt;
    }
    request.setHTTPBody(ns::Data::fromString(*bodyText));
    request.setValue(std::to_string(bodyText->size()), "Content-length");
    request.setValue("application/json", "Content-type");
    request.setHTTPMethod("POST");
    return request;
}

VoruzaNotificationSession::ResponsePtr VoruzaNotificationSession::responseFor(const ns::URLRequest& request,
                                                                              long requestPriority)
{
    auto service = this->service();
    if (!service) {
        return nullptr;
    }
    return service->getResponseForDataRequest(request, requestPriority, {});
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaNotificationSession::responseFor(const ns::URLRequest& request,
                                                                                 long requestPriority,
                                                                                 Completion completionHandler)
{
    auto service = this->service();
    if (!service) {
        return nullptr;
    }
    return service->getResponseForDataRequest(request, requestPriority, {}, std::move(completionHandler));
}

ns::ErrorPtr VoruzaNotificationSession::errorFromResponse(const ResponsePtr& response,
                                                          const std::optional<std::string>& andPath,
                                                          const std::optional<std::string>& details)
{
    const std::int32_t status = response ? response->statusCode() : 0;
    if (status == 400) {
        return ns::Error::create(VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                 ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "status code 400"}}));
    }
    if (status == 401) {
        return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorAuthenticationFailed, VoruzaNetworkErrorDomain,
                                                      details);
    }
    return VoruzaStorageErrorUtils::ErrorFromResponse(response, andPath, VoruzaAssetErrorUnexpectedResponse,
                                                      VoruzaAssetErrorDomain, details);
}
