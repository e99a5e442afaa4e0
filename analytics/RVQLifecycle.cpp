#include "analytics/RVQLifecycle.h"

#include "analytics/RVQAcquisition.h"
#include "analytics/RVQAnalytics.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQCohortia.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQTimedActions.h"
#include "platform/foundation/ClockDate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/kernel/Application.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr const char kSessionStart[] = "QTLX_START";
constexpr const char kSessionPause[] = "QTLX_PAUSE";
constexpr const char kInstallDate[] = "QZPT1";
constexpr const char kLastVersion[] = "QZPT2";
constexpr const char kUpgradeDate[] = "QZPT3";
constexpr const char kLaunchesSinceUpgrade[] = "QZPT4";
constexpr const char kLastUseDate[] = "QZPT5";
constexpr const char kLaunches[] = "QZPT6";
constexpr const char kSessionEndedInBackground[] = "QZPT7";

// Session lengths from a week up are not believed.
constexpr double kLongestSession = 604800;

// Launch options that say the launch was not the user's.
constexpr const char kNewsstandDownloadsOption[] = "UIApplicationLaunchOptionsNewsstandDownloadsKey";
constexpr const char kLocationOption[] = "UIApplicationLaunchOptionsLocationKey";

std::optional<ns::Date> dateFor(const ns::UserDefaults& defaults, const char* key)
{
    const ns::Value value = defaults.objectForKey(key);
    if (const ns::Date* date = value.date())
        return *date;
    return std::nullopt;
}

std::string wholeDaysBetween(ns::Date later, ns::Date earlier)
{
    double days = std::floor(later.timeIntervalSinceDate(earlier) / 86400);
    return ns::format("%1.0f", {days});
}

// The last known timestamp (Part of the hit queue), when one is stored.
std::optional<std::int64_t> lastTimestamp(const ns::UserDefaults& defaults)
{
    const ns::Value value = defaults.objectForKey(kRVQLastTimestampKey);
    if (!value.isNumber())
        return std::nullopt;
    return value.integerValue();
}

} // namespace

std::string RVQLifecycleFormatDate(ns::Date date, const std::string& pattern)
{
    // Making an ICU formatter costs far more than using one: each thread keeps one per pattern and zone.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<ns::DateFormatter>> formatters;
    const std::string zone = ns::TimeZone::systemTimeZoneName();
    std::unique_ptr<ns::DateFormatter>& formatter = formatters[{pattern, zone}];
    if (!formatter) {
        formatter = std::make_unique<ns::DateFormatter>();
        formatter->setLocale("en_US_POSIX");
        formatter->setTimeZone(zone);
        formatter->setDateFormat(pattern);
    }
    return formatter->stringFromDate(date);
}

void RVQLifecycle::start()
{
    core_.onProcessingQueue([this] { startTask(); });
}

void RVQLifecycle::stop()
{
    core_.onProcessingQueue([this] { stopTask(); });
}

void RVQLifecycle::ensureNotificationHandler()
{
    (void)RVQNotificationHandler::shared();
}

ns::DictionaryPtr RVQLifecycle::contextData() const
{
    std::lock_guard lock(mutex_);
    if (!contextData_)
        return nullptr;
    auto copy = ns::Dictionary::create();
    copy->addEntriesFromDictionary(*contextData_);
    return copy;
}

void RVQLifecycle::updateContextData(const ns::Dictionary& entries)
{
    std::lock_guard lock(mutex_);
    if (!contextData_)
        contextData_ = ns::Dictionary::create();
    contextData_->addEntriesFromDictionary(entries);
}

void RVQLifecycle::stopTask()
{
    started_ = false;
    core_.setLifecycleKeepAlive(false);
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (dateFor(*defaults, kSessionPause))
        return;
    defaults->setObject(ns::Value(RVQGetTimeSince1970()), kRVQLastTimestampKey);
    defaults->setBool(true, kSessionEndedInBackground);
    defaults->setObject(ns::clockDate(), kSessionPause);
    (void)defaults->synchronize();
}

void RVQLifecycle::startTask()
{
    if (started_)
        return;
    started_ = true;

    auto defaults = ns::UserDefaults::standardUserDefaults();
    RVQMobileConfig& config = core_.config();
    auto continueSession = [&] {
        defaults->setBool(false, kSessionEndedInBackground);
        defaults->removeObjectForKey(kSessionPause);
        // The one save of a start: every path ends here, so what it changed reaches the file together.
        (void)defaults->synchronize();
    };

    if (config.lifecycleKeepAlive()) {
        continueSession();
        return;
    }

    const ns::Date now = ns::clockDate();
    if (auto pause = dateFor(*defaults, kSessionPause)) {
        double paused = now.timeIntervalSinceDate(*pause);
        core_.timedActions().updateAdjustedStartTime(std::int64_t(paused));
        auto sessionStart = dateFor(*defaults, kSessionStart);
        if (paused < config.lifecycleTimeout() && sessionStart) {
            defaults->setObject(sessionStart->dateByAddingTimeInterval(paused), kSessionStart);
            continueSession();
            return;
        }
    }

    // A new session.
    auto lifecycleData = ns::Dictionary::create();
    {
        std::lock_guard lock(mutex_);
        contextData_ = lifecycleData;
    }
    auto addToLifecycleData = [&](const char* key, const std::string& value) {
        std::lock_guard lock(mutex_);
        lifecycleData->setObject(value, key);
    };
    auto metrics = ns::Dictionary::create();
    const bool sendsSeparately = config.usingAnalytics() && config.offlineTrackingEnabled();

    if (auto installed = dateFor(*defaults, kInstallDate)) {
        auto lastUse = dateFor(*defaults, kLastUseDate);
        auto differs = [&](const char* pattern) {
            return !lastUse || RVQLifecycleFormatDate(now, pattern) != RVQLifecycleFormatDate(*lastUse, pattern);
        };
        if (differs("yyyy/M/d"))
            metrics->setObject("DailyEngUserEvent", "a.DailyEngUserEvent");
        if (differs("yyyy/M"))
            metrics->setObject("MonthlyEngUserEvent", "a.MonthlyEngUserEvent");
        metrics->setObject(wholeDaysBetween(now, *installed), "a.DaysSinceFirstUse");
        if (lastUse)
            metrics->setObject(wholeDaysBetween(now, *lastUse), "a.DaysSinceLastUse");

        if (!defaults->boolForKey(kSessionEndedInBackground)) {
            auto last = lastTimestamp(*defaults);
            defaults->removeObjectForKey(kSessionPause);
            defaults->removeObjectForKey(kSessionStart);
            if (last && sendsSeparately) {
                core_.analytics().trackInternalNoThread(
                    "Crash", ns::Dictionary::create({{"a.CrashEvent", "CrashEvent"}}), *last + 1);
                addToLifecycleData("a.CrashEvent", "CrashEvent");
            } else {
                metrics->setObject("CrashEvent", "a.CrashEvent");
            }
            core_.timedActions().clearAdjustedStartTime();
        }

        auto upgraded = dateFor(*defaults, kUpgradeDate);
        auto countLaunchSinceUpgrade = [&] {
            long launches = defaults->integerForKey(kLaunchesSinceUpgrade) + 1;
            metrics->setObject(std::to_string(launches), "a.LaunchesSinceUpgrade");
            defaults->setInteger(launches, kLaunchesSinceUpgrade);
        };
        const std::string& version = core_.device().applicationVersion();
        if (defaults->stringForKey(kLastVersion) == version) {
            if (upgraded) {
                metrics->setObject(wholeDaysBetween(now, *upgraded), "a.DaysSinceLastUpgrade");
                countLaunchSinceUpgrade();
            }
        } else {
            metrics->setObject("UpgradeEvent", "a.UpgradeEvent");
            defaults->setObject(now, kUpgradeDate);
            defaults->setInteger(0, kLaunchesSinceUpgrade);
            if (upgraded)
                countLaunchSinceUpgrade();
        }

        auto pause = dateFor(*defaults, kSessionPause);
        auto sessionStart = dateFor(*defaults, kSessionStart);
        if (pause && sessionStart && now.timeIntervalSinceDate(*pause) > config.lifecycleTimeout()) {
            double length = pause->timeIntervalSinceDate(*sessionStart);
            std::string text = ns::format("%1.0lf", {length});
            defaults->removeObjectForKey(kSessionStart);
            if (length > 0 && length < kLongestSession) {
                auto last = lastTimestamp(*defaults);
                if (last && sendsSeparately) {
                    core_.analytics().trackInternalNoThread(
                        "SessionInfo", ns::Dictionary::create({{"a.PrevSessionLength", text}}), *last + 1);
                    addToLifecycleData("a.PrevSessionLength", text);
                } else {
                    metrics->setObject(text, "a.PrevSessionLength");
                }
            } else {
                metrics->setObject(text, "a.ignoredSessionLength");
            }
        }
    } else {
        metrics->setObject(RVQLifecycleFormatDate(now, "M/d/yyyy"), "a.InstallDate");
        metrics->setObject("InstallEvent", "a.InstallEvent");
        metrics->setObject("DailyEngUserEvent", "a.DailyEngUserEvent");
        metrics->setObject("MonthlyEngUserEvent", "a.MonthlyEngUserEvent");
        if (config.referrerConfigured()) {
            metrics->setObject("D=utm_campaign", "a.referrer.campaign.name");
            metrics->setObject("D=utm_content", "a.referrer.campaign.content");
            metrics->setObject("D=utm_medium", "a.referrer.campaign.medium");
            metrics->setObject("D=utm_source", "a.referrer.campaign.source");
            metrics->setObject("D=utm_term", "a.referrer.campaign.term");
            metrics->setObject("D=trackingcode", "a.referrer.campaign.trackingcode");
            core_.worker().clearReferrerProcessed();
            RVQAcquisitionProcessReferrer(core_);
        }
        defaults->setObject(now, kInstallDate);
    }

    long launches = defaults->integerForKey(kLaunches) + 1;
    metrics->setObject("LaunchEvent", "a.LaunchEvent");
    metrics->setObject(std::to_string(launches), "a.Launches");
    metrics->setObject(core_.device().applicationID(), "a.AppID");
    metrics->setObject(RVQLifecycleFormatDate(now, "H"), "a.HourOfDay");
    metrics->setObject(RVQLifecycleFormatDate(now, "c"), "a.DayOfWeek");
    defaults->setInteger(launches, kLaunches);
    defaults->setObject(now, kLastUseDate);

    {
        std::lock_guard lock(mutex_);
        lifecycleData->addEntriesFromDictionary(*metrics);
        RVQDeviceInfo& device = core_.device();
        lifecycleData->setObject(device.resolution(), "a.Resolution");
        lifecycleData->setObject(device.platform(), "a.DeviceName");
        lifecycleData->setObject(device.operatingSystem(), "a.OSVersion");
        lifecycleData->setObject(device.carrier(), "a.CarrierName");
    }

    if (config.usingAnalytics())
        core_.analytics().trackInternalNoThread("Lifecycle", metrics,
                                                std::int64_t(std::floor(now.timeIntervalSince1970())) - 1);
    if (config.usingCohortia())
        core_.cohortia().submitSignal(contextData(), nullptr);

    if (!dateFor(*defaults, kSessionStart))
        defaults->setObject(now, kSessionStart);
    defaults->setObject(core_.device().applicationVersion(), kLastVersion);
    continueSession();
}

RVQNotificationHandler& RVQNotificationHandler::shared()
{
    static RVQNotificationHandler* handler = new RVQNotificationHandler(); // never released
    return *handler;
}

RVQNotificationHandler::RVQNotificationHandler()
{
    auto handle = [](const ns::Notification& notification) {
        if (notification.userInfo && !notification.userInfo->objectForKey(kNewsstandDownloadsOption).isNull()) {
            RVQLogDebugFormat("Analytics - App start detected but suppressing lifecycle hit because it was "
                              "triggered by a Newsstand download request");
            return;
        }
        if (notification.userInfo && !notification.userInfo->objectForKey(kLocationOption).isNull()) {
            RVQLogDebugFormat("Analytics - App start detected but suppressing lifecycle hit because it was "
                              "triggered by a location change");
            return;
        }
        if (notification.name == ui::ApplicationDidFinishLaunchingNotification) {
            if (ui::Application::sharedApplication()->applicationState() != ui::ApplicationState::Background)
                RVQMobile::client()->lifecycleStart();
            else
                RVQLogDebugFormat("Analytics - App start detected but suppressing lifecycle hit because the "
                                  "application is in the background");
        } else if (notification.name == ui::ApplicationDidEnterBackgroundNotification) {
            RVQMobile::client()->lifecycleStop();
        } else if (notification.name == ui::ApplicationWillEnterForegroundNotification) {
            RVQMobile::client()->lifecycleStart();
        }
    };
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const char* name :
         {ui::ApplicationDidFinishLaunchingNotification, ui::ApplicationDidEnterBackgroundNotification,
          ui::ApplicationWillEnterForegroundNotification})
        center.addObserver(this, name, nullptr, handle);
}
