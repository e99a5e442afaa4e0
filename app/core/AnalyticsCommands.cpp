#include "app/core/AnalyticsCommands.h"

#include "app/core/AnalyticConstants.h"
#include "app/core/AnalyticService.h"
#include "app/core/CrashReporter.h"

namespace {

constexpr double kOneDay = 86400;

ns::DictionaryPtr& analyticsSlot()
{
    static ns::DictionaryPtr d = ns::Dictionary::create();
    return d;
}

} // namespace

void AnalyticsCommands::setOptIn(bool optIn)
{
    AnalyticService::setOptIn(optIn);
    CrashReporter::setOptIn(optIn);
}

bool AnalyticsCommands::optIn() { return AnalyticService::optIn(); }

bool AnalyticsCommands::trackStylusConnected(const std::optional<std::string>& modelName)
{
    return trackStylusConnected(modelName, ns::Date::now());
}

bool AnalyticsCommands::trackStylusConnected(const std::optional<std::string>& modelName, ns::Date now)
{
    std::string model = modelName.value_or("UnknownStylusModel");
    auto store = analytics();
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
    return sent;
}

ns::DictionaryPtr AnalyticsCommands::analytics() { return analyticsSlot(); }

void AnalyticsCommands::resetForTesting() { analyticsSlot() = ns::Dictionary::create(); }
