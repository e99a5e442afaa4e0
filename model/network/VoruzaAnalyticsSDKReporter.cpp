#include "model/network/VoruzaAnalyticsSDKReporter.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/text/Format.h"

namespace {

constexpr const char* kEventName = "rvq.event.eventInfo.eventName";
constexpr const char* kPageName = "rvq.page.pageInfo.pageName";
constexpr const char* kEventType = "rvq.event.eventInfo.type";
constexpr const char* kProfileId = "rvq.user.profile.profileId";
constexpr const char* kClientId = "rvq.user.profile.attributes.clientId";
constexpr const char* kAuthStatus = "rvq.user.profile.attributes.authStatus";
constexpr const char* kKitName = "Cirrane Kit";

void named(const ns::DictionaryPtr& data, const char* key, const std::string& name)
{
    if (data) {
        data->setObject(ns::Value(name), key);
        VoruzaAnalyticsSDKReporter::addGlobalAnalyticsFields(data);
    }
}

} // namespace

void VoruzaAnalyticsSDKReporter::trackAuthStep(const std::string& step, const std::optional<std::string>& voruzaID)
{
    auto data = ns::Dictionary::create({{VoruzaAnalyticsKeyRVQ_EventAction, ns::Value(step)}});
    if (voruzaID) {
        data->setObject(ns::Value(*voruzaID), kProfileId);
    }
    trackAction("Auth Step", data);
}

void VoruzaAnalyticsSDKReporter::trackRegStep(const std::string& step, const std::optional<std::string>&)
{
    trackAction("Registration Step", ns::Dictionary::create({{VoruzaAnalyticsKeyRVQ_EventAction, ns::Value(step)}}));
}

void VoruzaAnalyticsSDKReporter::trackSharingAction(const std::string& shareType, const std::string& shareTarget)
{
    trackAction("Sharing Action", ns::Dictionary::create({{VoruzaAnalyticsKeyRVQ_EventAction, ns::Value(shareType)},
                                                          {kEventType, ns::Value(shareTarget)}}));
}

void VoruzaAnalyticsSDKReporter::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    named(data, kPageName, state);
    VoruzaAnalyticsSession::sharedSession()->trackState(state, data);
}

void VoruzaAnalyticsSDKReporter::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    named(data, kEventName, action);
    VoruzaAnalyticsSession::sharedSession()->trackAction(action, data);
}

void VoruzaAnalyticsSDKReporter::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    named(data, kEventName, action);
    VoruzaAnalyticsSession::sharedSession()->trackTimedActionStart(action, data);
}

void VoruzaAnalyticsSDKReporter::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    named(data, kEventName, action);
    VoruzaAnalyticsSession::sharedSession()->trackTimedActionUpdate(action, data);
}

void VoruzaAnalyticsSDKReporter::trackTimedActionEnd(const std::string& action,
                                                     VoruzaAnalyticsTimedActionEndLogic logic)
{
    VoruzaAnalyticsSession::sharedSession()->trackTimedActionEnd(
        action, [action, logic](double inApp, double total, const ns::DictionaryPtr& data) {
            named(data, kEventName, action);
            return logic ? logic(inApp, total, data) : false;
        });
}

void VoruzaAnalyticsSDKReporter::addGlobalAnalyticsFields(const ns::DictionaryPtr& data)
{
    if (!data) {
        return;
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!data->containsKey(kProfileId)) {
        data->setObject(ns::Value(auth->voruzaID().value_or(VoruzaAnalyticsProfileIdUnknown)), kProfileId);
    }
    const std::string clientID = auth->clientID();
    if (clientID.empty()) {
        data->removeObjectForKey(kClientId);
    } else {
        data->setObject(ns::Value(clientID), kClientId);
    }
    const ns::Value& kits = data->objectForKey(VoruzaAnalyticsKeyRVQ_SDKsUtilized);
    if (data->containsKey(VoruzaAnalyticsKeyRVQ_SDKsUtilized)) {
        data->setObject(ns::Value(ns::format("%@|%@", {kits.stringOr(), kKitName})),
                        VoruzaAnalyticsKeyRVQ_SDKsUtilized);
    } else {
        data->setObject(ns::Value(kKitName), VoruzaAnalyticsKeyRVQ_SDKsUtilized);
    }
    const bool online =
        VoruzaNetworkReachability::sharedNetworkReachability()->currentReachabilityStatus() != VoruzaNetworkStatusNone;
    const bool valid = auth->hasValidAccessToken();
    const char* status = valid ? (online ? "Logged In : Online" : "Logged In : Offline")
                               : (online ? "Logged Out : Online" : "Logged Out : Offline");
    data->setObject(ns::Value(status), kAuthStatus);
}
