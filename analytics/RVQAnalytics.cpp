/*
 * Builds the text of a hit from context data and variables and passes it with its timestamp to the
 * worker. The track calls start the lifecycle, some only on request, and then post the building to
 * the core's processing queue; trackInternalNoThread builds on the caller's queue for code that is
 * already there. The caller's dictionaries are copied before anything is added to them. All of
 * these paths end in buildAndSendRequest.
 */
#include "analytics/RVQAnalytics.h"

#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQContextData.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"

#include <cmath>
#include <random>

namespace {

// One generator per thread, seeded on first use, so callers share no state and need no lock.
std::uint32_t randomNumber()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uint32_t(generator());
}

// Gives a new dictionary even for null, so callers can add entries without a test and without
// changing what the application passed in.
ns::DictionaryPtr mutableCopy(const ns::DictionaryPtr& data)
{
    auto copy = ns::Dictionary::create();
    if (data)
        copy->addEntriesFromDictionary(*data);
    return copy;
}

} // namespace

const std::string& RVQAnalytics::timestampString()
{
    std::call_once(timestampOnce_, [this] {
        // The sign is turned round: two hours ahead of GMT is 7200 seconds and gives -120, five
        // hours behind gives 300.
        long minutes = -(ns::TimeZone::secondsFromGMT(ns::clockDate()) / 60);
        timestamp_ = ns::format("00/00/0000 00:00:00 0 %ld", {minutes});
    });
    return timestamp_;
}

std::string RVQAnalytics::buildHit(const ns::DictionaryPtr& contextData, const ns::DictionaryPtr& variables,
                                   std::int64_t timestamp)
{
    RVQMobileConfig& config = core_.config();
    RVQDeviceInfo& device = core_.device();
    auto context = mutableCopy(contextData);

    const ns::Value start = ns::UserDefaults::standardUserDefaults()->objectForKey("QTLX_START");
    if (const ns::Date* date = start.date()) {
        // Cut to whole seconds. A start less than a second ago, or one in the future after the
        // clock was set back, adds no entry.
        auto seconds = std::int64_t(ns::clockDate().timeIntervalSinceDate(*date));
        if (seconds > 0)
            context->setObject(std::to_string(seconds), "a.TimeSinceLaunch");
    }
    context->setObject(device.resolution(), "a.Resolution");
    context->setObject(device.platform(), "a.DeviceName");
    context->setObject(device.operatingSystem(), "a.OSVersion");
    context->setObject(device.carrier(), "a.CarrierName");
    context->setObject(device.applicationID(), "a.AppID");
    if (config.privacyStatus() == RVQPrivacyStatusUnknown)
        context->setObject("unknown", "a.privacy.mode");

    auto vars = mutableCopy(variables);
    vars->setObject(core_.visitorIdentifier(), "aid");
    if (auto user = config.userIdentifier())
        vars->setObject(*user, "vid");
    // The worker searches for this pair when it has to move a hit's time forward, so it must hold
    // the same number as the timestamp queued with the hit.
    if (config.offlineTrackingEnabled())
        vars->setObject(std::to_string(timestamp), "ts");
    vars->setObject(timestampString(), "t");
    vars->setObject(config.characterSet(), "ce");

    // A context key such as "&&events" becomes the variable "events" and replaces one set above,
    // which is why this runs after them. A bare "&&" has no name left and stays in the context
    // data.
    for (const std::string& key : context->allKeys()) {
        if (key.size() > 2 && key.compare(0, 2, "&&") == 0) {
            vars->setObject(context->objectForKey(key), key.substr(2));
            context->removeObjectForKey(key);
        }
    }
    // The name "c" is kept free for the nested context data written between "&c." and "&.c".
    vars->removeObjectForKey("c");
    std::string query = RVQSerializeToQueryString(*vars);
    query += "&c.";
    query += RVQSerializeToQueryString(RVQTranslateContextData(*context));
    query += "&.c";
    // The number runs from 0 to 99999999 without leading zeros. kickWithReferrerData looks for the
    // "&AQE=1" ending to insert its pairs, so both places must agree on it.
    return ns::format("s%u?AQB=1&ndh=1%@&AQE=1", {randomNumber() % 100000000u, query});
}

void RVQAnalytics::buildAndSendRequest(const ns::DictionaryPtr& contextData, const ns::DictionaryPtr& variables,
                                       std::int64_t timestamp)
{
    std::string hit = buildHit(contextData, variables, timestamp);
    RVQLogDebugFormat("Analytics - Attempting to send request (%@)", {hit});
    core_.worker().queue(hit, timestamp);
}

void RVQAnalytics::trackState(const std::string& state, const ns::DictionaryPtr& contextData)
{
    // Called before the post, so that any work it puts on the processing queue itself comes ahead
    // of this hit.
    core_.lifecycle().start();
    core_.onProcessingQueue([this, state, contextData] {
        auto variables =
            ns::Dictionary::create({{"pageName", state.empty() ? core_.device().defaultPageName() : state}});
        // The time is read when the task runs, not when trackState was called.
        buildAndSendRequest(contextData, variables, RVQGetTimeSince1970());
    });
}

void RVQAnalytics::trackAction(const std::string& action, const ns::DictionaryPtr& contextData,
                               RVQLifecycleStartChoice lifecycle)
{
    if (lifecycle == RVQLifecycleStartChoice::Start)
        core_.lifecycle().start();
    core_.onProcessingQueue([this, action, contextData] {
        auto context = mutableCopy(contextData);
        // Set after the copy, so the action name wins over an entry the caller gave under the same
        // key.
        context->setObject(action, "a.action");
        auto variables = ns::Dictionary::create({
            {"pe", "lnk_o"},
            {"pev2", ns::format("TVACTION:%@", {action})},
            {"pageName", core_.device().defaultPageName()},
        });
        buildAndSendRequest(context, variables, RVQGetTimeSince1970());
    });
}

// The caller supplies the timestamp, so an event can carry the time it happened instead of the
// time its hit is built.
void RVQAnalytics::trackInternalNoThread(const std::string& action, const ns::DictionaryPtr& contextData,
                                         std::int64_t timestamp)
{
    auto context = mutableCopy(contextData);
    context->setObject(action, "a.internalaction");
    auto variables = ns::Dictionary::create({
        {"pe", "lnk_o"},
        {"pev2", ns::format("RVQINTERNAL:%@", {action})},
        {"pageName", core_.device().defaultPageName()},
    });
    buildAndSendRequest(context, variables, timestamp);
}

void RVQAnalytics::trackInternal(const std::string& action, const ns::DictionaryPtr& contextData,
                                 std::int64_t timestamp, RVQLifecycleStartChoice lifecycle)
{
    if (lifecycle == RVQLifecycleStartChoice::Start)
        core_.lifecycle().start();
    core_.onProcessingQueue(
        [this, action, contextData, timestamp] { trackInternalNoThread(action, contextData, timestamp); });
}

void RVQAnalytics::trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& contextData)
{
    // Written as a negation because comparisons with NaN are false, so NaN is refused too;
    // isfinite adds infinity. Zero passes and sends the total unchanged.
    if (!(amount >= 0) || !std::isfinite(amount)) {
        RVQLogWarningFormat("Unable to increment lifetime value(invalid amount specified '%@')", {amount});
        return;
    }
    core_.lifecycle().start();
    core_.onProcessingQueue([this, amount, contextData] {
        // Reading, adding and storing are one task on the processing queue, so two increases
        // cannot start from the same total. With 10 stored and an amount of 2.5, the hit carries
        // 12.5 as amount and 2.5 as increase.
        double total = core_.config().lifetimeValue() + amount;
        core_.storeLifetimeValue(total);
        auto context = mutableCopy(contextData);
        context->setObject(RVQMobileConfig::decimalText(total), "a.ltv.amount");
        context->setObject(RVQMobileConfig::decimalText(amount), "a.ltv.increase");
        trackInternalNoThread("LifetimeValueIncrease", context, RVQGetTimeSince1970());
    });
}
