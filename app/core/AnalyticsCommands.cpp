/*
 * Passes the opt-in choice on to analytics and crash reporting, and reports stylus connections
 * with a memory of when each model was last reported. That memory is a dictionary of model name to
 * date inside the application state's analytics dictionary. A call works on a copy, drops entries
 * a day old or more, adds the new one and sets the whole back.
 */
#include "app/core/AnalyticsCommands.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/CrashReporter.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"

namespace {

constexpr double kOneDay = 86400;

std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    auto data = model ? model->appData() : nullptr;
    return data ? data->appState() : nullptr;
}

} // namespace

void AnalyticsCommands::setOptIn(bool optIn)
{
    AnalyticService::setOptIn(optIn);
    CrashReporter::setOptIn(optIn);
}

bool AnalyticsCommands::optIn()
{
    return AnalyticService::optIn();
}

bool AnalyticsCommands::trackStylusConnected(const std::optional<std::string>& modelName)
{
    return trackStylusConnected(modelName, ns::Date::now());
}

// The stored date is that of the last report, not of the last connection. Reported on Monday at
// 09:00, a reconnection at 20:00 sends nothing and keeps 09:00; on Tuesday at 09:00 the interval
// is 86400, no longer below kOneDay, so the model is reported again.
bool AnalyticsCommands::trackStylusConnected(const std::optional<std::string>& modelName, ns::Date now)
{
    std::string model = modelName.value_or("UnknownStylusModel");
    auto state = appState();
    auto store = state && state->analytics() ? state->analytics()->deepCopy() : ns::Dictionary::create();
    auto record = ns::Dictionary::create();
    if (auto previous = store->objectForKey(analyticsPrevConnectedStylusesKey()).dictionary()) {
        for (const auto& [name, value] : *previous)
            if (const ns::Date* date = value.date(); date && now.timeIntervalSinceDate(*date) < kOneDay)
                record->setObject(*date, name);
    }
    bool sent = false;
    if (!record->containsKey(model)) {
        AnalyticService::trackWorkflow(kAnalyticStylusWorkflow, kAnalyticStylusActionConnectedValue, model,
                                       std::nullopt);
        record->setObject(now, model);
        sent = true;
    }
    store->setObject(record, analyticsPrevConnectedStylusesKey());
    // Setting the dictionary lets the application state save it.
    if (state)
        state->setAnalytics(store);
    return sent;
}
