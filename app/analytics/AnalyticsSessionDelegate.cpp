/*
 * Relays the session's events to the RVQMobile client. Handlers that receive a dictionary first
 * pass it to updateUserID, so the profile id in it is set before the event itself is tracked. The
 * end of a timed action brings no dictionary and so leaves the identifier alone.
 */
#include "app/analytics/AnalyticsSessionDelegate.h"

#include "analytics/RVQMobile.h"
#include "app/analytics/AnalyticService.h"

void AnalyticsSessionDelegate::updateUserID(const ns::DictionaryPtr& data)
{
    if (!data)
        return;
    const ns::Value& profileId = data->objectForKey("rvq.user.profile.profileId");
    // A value that is not a string, or the marker for an unknown id, leaves the identifier set by
    // an earlier event in place.
    if (const std::string* id = profileId.string(); id && *id != VoruzaAnalyticsProfileIdUnknown)
        RVQMobile::setUserIdentifier(*id);
}

void AnalyticsSessionDelegate::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    updateUserID(data);
    RVQMobile::trackState(state, data);
}

void AnalyticsSessionDelegate::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    updateUserID(data);
    if (AnalyticService::applicationIsActive())
        RVQMobile::trackAction(action, data);
    else
        RVQMobile::trackActionFromBackground(action, data);
}

void AnalyticsSessionDelegate::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    updateUserID(data);
    RVQMobile::trackTimedActionStart(action, data);
}

void AnalyticsSessionDelegate::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    updateUserID(data);
    RVQMobile::trackTimedActionUpdate(action, data);
}

void AnalyticsSessionDelegate::trackTimedActionEnd(const std::string& action, VoruzaAnalyticsTimedActionEndLogic logic)
{
    RVQMobile::trackTimedActionEnd(action, std::move(logic));
}
