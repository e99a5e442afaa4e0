#include "publish/base/requests/VoruzaPublishServices.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/security/VendorIdentifier.h"
#include "publish/base/content/VoruzaPublishCalls.h"

using namespace voruza_publish_calls;

void VoruzaPublishServices::registerForPushNotificationsWithAppKey(const std::string& appKey,
                                                                   const std::optional<std::string>& deviceToken,
                                                                   VoruzaPublishPushTokenType tokenType,
                                                                   VoruzaPublishCompletion completion)
{
    const std::optional<std::string> device = sec::vendorIdentifier();
    auto params = ns::Dictionary::create();
    params->setObject(ns::Value(device.value_or("")), "device_id");
    params->setObject(ns::Value("vendor-identifier"), "device_id_type");
    if (deviceToken)
        params->setObject(ns::Value(*deviceToken), "token");
    params->setObject(ns::Value(tokenType != 0 ? "apple-production" : "apple-sandbox"), "token_type");
    params->setObject(ns::Value(1), "skip_settings_generation");
    auto call = makeCall(
        "POST", pathFor(VoruzaPublishAPISessionLaunch, {ns::Value(appKey)}), VoruzaPublishReplyShape::Object,
        std::string("upgrade_required"),
        [](const ns::Value& upgrade) { return VoruzaPublishResult(ns::Value(VoruzaPublishBoolValue(upgrade))); },
        VoruzaPublishSignIn::Required, params);
    if (!device)
        call.path.reset(); // without the device there is nothing to register
    VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
}

void VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(
    const std::optional<std::string>& deviceToken, VoruzaPublishCompletion completion)
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return;
    }
    if (!deviceToken || deviceToken->empty()) {
        if (completion)
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, {}, nullptr, {}, nullptr));
        return;
    }
    // No vendor identifier is no path segment: the path builder refuses it and nothing goes out.
    const std::string device = sec::vendorIdentifier().value_or("");
    auto call = flagCall("DELETE", pathFor(VoruzaPublishAPISessionLogOut, {ns::Value(device), ns::Value(*deviceToken)}),
                         "valid", VoruzaPublishFlagResult::None);
    VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
}
