#include "analytics/RVQMobileDefaultClient.h"

#include "analytics/RVQAnalytics.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQCohortia.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMedia.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQPivora.h"
#include "analytics/RVQPlaces.h"
#include "analytics/RVQTimedActions.h"

namespace {

// The facade's texts cannot be nil: an empty one stands for none.
std::optional<std::string> defaultClientUnlessEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// An immutable copy, taken on the caller's thread, so later changes by the caller do not reach the hit.
ns::DictionaryPtr copied(const ns::DictionaryPtr& data)
{
    return data ? data->deepCopy() : nullptr;
}

} // namespace

RVQMobileDefaultClient::RVQMobileDefaultClient() : core_(RVQMobileCore::create()) {}

RVQMobileDefaultClient::~RVQMobileDefaultClient()
{
    core_->shutDown();
}

bool RVQMobileDefaultClient::usingAnalytics() const
{
    if (core_->config().usingAnalytics())
        return true;
    RVQLogWarningFormat("Analytics - Your config file is not set up to use Analytics");
    return false;
}

bool RVQMobileDefaultClient::usingPivora() const
{
    if (core_->config().usingPivora())
        return true;
    RVQLogWarningFormat("Pivora - Your config file is not set up to use Pivora");
    return false;
}

bool RVQMobileDefaultClient::usingCohortia() const
{
    if (core_->config().usingCohortia())
        return true;
    RVQLogWarningFormat("Cohortia - Your config file is not set up to use Cohortia");
    return false;
}

void RVQMobileDefaultClient::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->analytics().trackState(state, copied(data));
}

void RVQMobileDefaultClient::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->analytics().trackAction(action, copied(data), RVQLifecycleStartChoice::Start);
}

void RVQMobileDefaultClient::trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->analytics().trackAction(action, data, RVQLifecycleStartChoice::DoNotStart);
}

void RVQMobileDefaultClient::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->timedActions().start(action, copied(data));
}

void RVQMobileDefaultClient::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->timedActions().update(action, copied(data));
}

void RVQMobileDefaultClient::trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic)
{
    if (usingAnalytics())
        core_->timedActions().end(action, logic);
}

void RVQMobileDefaultClient::setUserIdentifier(const std::string& identifier)
{
    core_->setUserIdentifier(identifier.empty() ? std::nullopt : std::optional<std::string>(identifier));
}

void RVQMobileDefaultClient::setPrivacyStatus(int status)
{
    core_->setPrivacyStatus(status < 0 ? 0u : unsigned(status));
}

int RVQMobileDefaultClient::privacyStatus() const
{
    return int(core_->privacyStatus());
}

void RVQMobileDefaultClient::collectLifecycleData()
{
    core_->lifecycle().ensureNotificationHandler();
}

void RVQMobileDefaultClient::makeNotificationHandler()
{
    core_->lifecycle().ensureNotificationHandler();
}

double RVQMobileDefaultClient::lifetimeValue()
{
    return core_->lifetimeValue();
}

std::optional<std::string> RVQMobileDefaultClient::userIdentifier()
{
    return core_->userIdentifier();
}

bool RVQMobileDefaultClient::debugLogging()
{
    return RVQLogDebugLogging();
}

void RVQMobileDefaultClient::setDebugLogging(bool debugLogging)
{
    RVQLogSetDebugLogging(debugLogging);
}

void RVQMobileDefaultClient::keepLifecycleSessionAlive()
{
    core_->setLifecycleKeepAlive(true);
}

void RVQMobileDefaultClient::trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->analytics().trackLifetimeValueIncrease(amount, copied(data));
}

bool RVQMobileDefaultClient::trackingTimedActionExists(const std::string& action)
{
    return usingAnalytics() && core_->timedActions().exists(action);
}

std::optional<std::string> RVQMobileDefaultClient::trackingIdentifier()
{
    if (!usingAnalytics())
        return std::nullopt;
    return core_->visitorIdentifier();
}

void RVQMobileDefaultClient::trackingSendQueuedHits()
{
    if (usingAnalytics())
        core_->onProcessingQueue([core = core_.get()] { core->worker().forceKick(); });
}

void RVQMobileDefaultClient::trackingClearQueue()
{
    if (usingAnalytics())
        core_->worker().clearAllHits();
}

unsigned long RVQMobileDefaultClient::trackingGetQueueSize()
{
    return usingAnalytics() ? core_->worker().queueSize() : 0;
}

void RVQMobileDefaultClient::lifecycleStart()
{
    core_->lifecycle().start();
}

void RVQMobileDefaultClient::lifecycleStop()
{
    core_->lifecycle().stop();
}

ns::DictionaryPtr RVQMobileDefaultClient::audienceVisitorProfile()
{
    return usingCohortia() ? core_->cohortia().visitorProfile() : nullptr;
}

void RVQMobileDefaultClient::audienceSetDpid(const std::string& dpid, const std::string& dpuuid)
{
    if (usingCohortia())
        core_->cohortia().setDpidAndDpuuid(dpid, dpuuid);
}

std::optional<std::string> RVQMobileDefaultClient::audienceDpid()
{
    return usingCohortia() ? core_->cohortia().dpid() : std::nullopt;
}

std::optional<std::string> RVQMobileDefaultClient::audienceDpuuid()
{
    return usingCohortia() ? core_->cohortia().dpuuid() : std::nullopt;
}

void RVQMobileDefaultClient::audienceSignal(const ns::DictionaryPtr& data, RVQAudienceCallback callback)
{
    if (usingCohortia())
        core_->cohortia().submitSignal(copied(data), std::move(callback));
}

void RVQMobileDefaultClient::trackLocation(const RVQLocation& location, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->places().trackLocation(location, copied(data));
}

void RVQMobileDefaultClient::trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->places().trackBeacon(beacon, copied(data));
}

void RVQMobileDefaultClient::trackingClearCurrentBeacon()
{
    if (usingAnalytics())
        core_->places().clearBeaconData();
}

void RVQMobileDefaultClient::trackCoordinateSpace(const std::string& name, float x, float y,
                                                  const ns::DictionaryPtr& data)
{
    if (usingAnalytics())
        core_->places().trackCoordinateSpace(name, x, y, copied(data));
}

// The media calls reach the media tracker without any service check.
std::shared_ptr<RVQMediaSettings> RVQMobileDefaultClient::mediaCreateSettings(const std::string& name, double length,
                                                                              const std::string& playerName,
                                                                              const std::string& playerID)
{
    return RVQMediaSettingsWith(name, playerName, playerID, length);
}

std::shared_ptr<RVQMediaSettings>
RVQMobileDefaultClient::mediaAdCreateSettings(const std::string& name, double length, const std::string& playerName,
                                              const std::string& parentName, const std::string& parentPod,
                                              double parentPodPosition, const std::string& CPM)
{
    return RVQMediaAdSettingsWith(name, playerName, parentName, parentPod, CPM, length, parentPodPosition);
}

void RVQMobileDefaultClient::mediaOpen(const std::shared_ptr<RVQMediaSettings>& settings, RVQMediaCallback callback)
{
    core_->media().openMediaWith(settings, std::move(callback));
}

void RVQMobileDefaultClient::mediaClose(const std::string& name)
{
    core_->media().close(name);
}

void RVQMobileDefaultClient::mediaPlay(const std::string& name, double offset)
{
    core_->media().play(name, offset);
}

void RVQMobileDefaultClient::mediaComplete(const std::string& name, double offset)
{
    core_->media().complete(name, offset);
}

void RVQMobileDefaultClient::mediaStop(const std::string& name, double offset)
{
    core_->media().stop(name, offset);
}

void RVQMobileDefaultClient::mediaClick(const std::string& name, double offset)
{
    core_->media().click(name, offset);
}

void RVQMobileDefaultClient::mediaTrack(const std::string& name, const ns::DictionaryPtr& data)
{
    core_->media().trackWithData(name, data);
}

void RVQMobileDefaultClient::pivoraLoadRequest(const std::shared_ptr<RVQPivoraLocationRequest>& request,
                                               RVQPivoraCallback callback)
{
    if (usingPivora())
        core_->pivora().loadRequest(request, std::move(callback));
}

std::shared_ptr<RVQPivoraLocationRequest>
RVQMobileDefaultClient::pivoraCreateRequest(const std::string& name, const std::string& defaultContent,
                                            const ns::DictionaryPtr& parameters)
{
    if (!usingPivora())
        return nullptr;
    return RVQPivoraCreateRequestWithDefaultContentAndParameters(defaultClientUnlessEmpty(name), defaultContent,
                                                                 parameters);
}

std::shared_ptr<RVQPivoraLocationRequest> RVQMobileDefaultClient::pivoraCreateOrderConfirmRequest(
    const std::string& name, const std::string& orderId, const std::string& orderTotal,
    const std::string& productPurchasedId, const ns::DictionaryPtr& parameters)
{
    if (!usingPivora())
        return nullptr;
    return RVQPivoraCreateRequestWithOrderConfirm(defaultClientUnlessEmpty(name), defaultClientUnlessEmpty(orderId),
                                                  defaultClientUnlessEmpty(orderTotal),
                                                  defaultClientUnlessEmpty(productPurchasedId), parameters);
}

void RVQMobileDefaultClient::pivoraClearCookies()
{
    if (usingPivora())
        core_->pivora().clearCookies();
}
