#include "app/analytics/AnalyticService.h"

#include "analytics/RVQMobile.h"
#include "app/analytics/AnalyticsSessionDelegate.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/Application.h"

struct AnalyticService::State {
    std::string productVersion;
    std::string appNameSpace;
    std::string imsClientId;
    std::string language;
    std::shared_ptr<AnalyticsSessionDelegate> sessionDelegate;
};

AnalyticService::AnalyticService() : state_(std::make_unique<State>()) {}

AnalyticService::~AnalyticService() = default;

ns::SharedSlot<AnalyticService>& AnalyticService::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<AnalyticService>();
    return *slot;
}

AnalyticService::State& AnalyticService::state()
{
    return *sharedSlot().get([] { return std::shared_ptr<AnalyticService>(new AnalyticService()); })->state_;
}

namespace {

std::string mainBundleLanguage()
{
    std::string language = ns::Bundle::mainBundle()->preferredLocalization();
    return language == "en" ? "en-us" : language;
}

// "prefAnalyticsPrefix", when set, goes in front of every action id as "<prefix>:<id>".
std::string prefixed(const std::string& id)
{
    auto prefix = ns::UserDefaults::standardUserDefaults()->stringForKey("prefAnalyticsPrefix");
    return prefix ? *prefix + ":" + id : id;
}

// The built-in entries, then the caller's, which win on equal keys.
ns::DictionaryPtr merged(ns::DictionaryPtr base, const ns::DictionaryPtr& contextData)
{
    if (contextData)
        base->addEntriesFromDictionary(*contextData);
    return base;
}

} // namespace

void AnalyticService::startDataCollectionWithProductVersion(const std::string& productVersion,
                                                            const std::string& appNameSpace,
                                                            const std::string& imsClientId)
{
    auto& s = state();
    if (!s.sessionDelegate) {
        s.sessionDelegate = std::make_shared<AnalyticsSessionDelegate>();
        VoruzaAnalyticsSession::sharedSession()->registerDelegate(s.sessionDelegate, nullptr);
    }
    s.productVersion = productVersion;
    s.appNameSpace = appNameSpace;
    s.imsClientId = imsClientId;
    s.language = mainBundleLanguage();
    RVQMobile::collectLifecycleData();
    trackStateWithId("Home");
}

void AnalyticService::setOptIn(bool optIn)
{
    RVQMobile::setPrivacyStatus(optIn ? RVQMobilePrivacyStatusOptIn : RVQMobilePrivacyStatusOptOut);
}

bool AnalyticService::optIn()
{
    return RVQMobile::privacyStatus() == RVQMobilePrivacyStatusOptIn;
}

void AnalyticService::trackStateWithId(const std::string& stateId, const ns::DictionaryPtr& contextData)
{
    const auto& s = state();
    auto data = ns::Dictionary::create({
        {"rvq.page.pageInfo.productCategory", "mobile"},
        {"rvq.page.pageInfo.namespace", s.appNameSpace},
        {"rvq.page.pageInfo.productVersion", s.productVersion},
        {"rvq.page.pageInfo.language", s.language},
        {"rvq.user.profile.attributes.clientId", s.imsClientId},
        {"rvq.page.pageInfo.pageName", stateId},
    });
    RVQMobile::trackState(stateId, merged(data, contextData));
}

void AnalyticService::trackActionWithId(const std::string& actionId, const ns::DictionaryPtr& contextData)
{
    std::string id = prefixed(actionId);
    if (applicationIsActive())
        RVQMobile::trackAction(id, contextData);
    else
        RVQMobile::trackActionFromBackground(id, contextData);
}

void AnalyticService::trackWorkflow(const std::string& type, const std::string& action,
                                    const std::optional<std::string>& name, const std::optional<std::string>& area,
                                    const ns::DictionaryPtr& contextData)
{
    auto data = ns::Dictionary::create({
        {"rvq.mobile.event.type", type},
        {"rvq.mobile.event.action", prefixed(action)},
        {"rvq.mobile.event.name", name.value_or("")},
        {"rvq.mobile.event.area", area.value_or("")},
    });
    trackActionWithId(type, merged(data, contextData));
}

bool AnalyticService::applicationIsActive()
{
    auto app = ui::Application::sharedApplicationIfMade();
    return app && app->applicationState() == ui::ApplicationState::Active;
}
