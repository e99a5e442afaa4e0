/*
 * Turns start and stop calls into sessions and builds the metrics sent when a new one begins. A
 * start either carries on the stored session, when keep-alive is on or the pause was shorter than
 * the timeout, or runs a chain of steps that fill one NewSession and end in sendSession. The steps
 * pass state from run to run through the user defaults, so their order matters: several read a
 * date or counter that a later step overwrites. The context data is guarded by the mutex. A
 * notification handler drives start and stop from the application's notices.
 */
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
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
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

// Gives nullopt both for a key never stored and for a value that is not a date, so callers treat
// the two alike.
std::optional<ns::Date> dateFor(const ns::UserDefaults& defaults, const char* key)
{
    const ns::Value value = defaults.objectForKey(key);
    if (const ns::Date* date = value.date())
        return *date;
    return std::nullopt;
}

std::string wholeDaysBetween(ns::Date later, ns::Date earlier)
{
    // Rounds down before formatting, since "%1.0f" alone would round to the nearest: 250560
    // seconds are 2.9 days and give "2", not "3". Half a day backwards gives "-1".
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

// Keeps the session going: it did not end in the background and is not paused.
void continueSession(ns::UserDefaults& defaults)
{
    // The next new session reads a false flag as a crash, so it stays false while the session runs
    // and stopTask turns it true.
    defaults.setBool(false, kSessionEndedInBackground);
    // With the pause left in place, the next stopTask would find it and keep the old date.
    defaults.removeObjectForKey(kSessionPause);
    // The one save of a start: every path ends here, so what it changed reaches the file together.
    (void)defaults.synchronize();
}

} // namespace

// The zone is part of the key, so a change of the device's zone picks or makes another formatter
// instead of giving times in the old one. The table belongs to one thread and needs no lock.
std::string RVQLifecycleFormatDate(ns::Date date, const std::string& pattern)
{
    // Making an ICU formatter costs far more than using one: each thread keeps one per pattern and zone.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<ns::DateFormatter>> formatters;
    const std::string zone = ns::TimeZone::systemTimeZoneName();
    // Indexing inserts an empty pointer for a new pair, which the block below fills through this
    // reference.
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

// The copy is made under the lock, so the caller can read it while a later start or update changes
// the live dictionary.
ns::DictionaryPtr RVQLifecycle::contextData() const
{
    std::lock_guard lock(mutex_);
    if (!contextData_)
        return nullptr;
    auto copy = ns::Dictionary::create();
    copy->addEntriesFromDictionary(*contextData_);
    return copy;
}

// Entries added here last until the next new session puts a fresh dictionary in place.
void RVQLifecycle::updateContextData(const ns::Dictionary& entries)
{
    std::lock_guard lock(mutex_);
    if (!contextData_)
        contextData_ = ns::Dictionary::create();
    contextData_->addEntriesFromDictionary(entries);
}

// Records what the next start needs to tell a pause from a crash. started_ goes down even when the
// rest is skipped, so a later start is let through.
void RVQLifecycle::stopTask()
{
    started_ = false;
    core_.setLifecycleKeepAlive(false);
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // A pause on record means that no start has cleared it since an earlier stop; keeping the
    // first date lets the pause count from its beginning.
    if (dateFor(*defaults, kSessionPause))
        return;
    defaults->setObject(ns::Value(RVQGetTimeSince1970()), kRVQLastTimestampKey);
    defaults->setBool(true, kSessionEndedInBackground);
    defaults->setObject(ns::clockDate(), kSessionPause);
    (void)defaults->synchronize();
}

// What the steps of a new session's start work on.
struct RVQLifecycle::NewSession {
    ns::UserDefaults& defaults;
    RVQMobileConfig& config;
    const ns::Date now;
    // The same dictionary as contextData_, so it is changed under the mutex; metrics stays on the
    // processing queue and becomes the "Lifecycle" hit.
    ns::DictionaryPtr lifecycleData;
    ns::DictionaryPtr metrics;
    // True when analytics and offline tracking are both on. A crash or a previous session's length
    // then goes out as a hit of its own, stamped just after the last known timestamp.
    bool sendsSeparately;
};

// Repeated starts without a stop between them do nothing, so a launch followed by a foreground
// notice counts once.
void RVQLifecycle::startTask()
{
    if (started_)
        return;
    started_ = true;

    auto defaults = ns::UserDefaults::standardUserDefaults();
    RVQMobileConfig& config = core_.config();
    // Keep-alive skips the pause check: the session goes on however long the pause was, and its
    // start date is not moved.
    if (config.lifecycleKeepAlive()) {
        continueSession(*defaults);
        return;
    }

    // One clock reading serves the whole start, so the dates stored and the intervals reported
    // agree with each other.
    const ns::Date now = ns::clockDate();
    if (resumesPausedSession(*defaults, config, now)) {
        continueSession(*defaults);
        return;
    }

    // A new session.
    auto lifecycleData = ns::Dictionary::create();
    {
        std::lock_guard lock(mutex_);
        // From here on readers get the new session's dictionary, which is empty until the steps
        // below fill it.
        contextData_ = lifecycleData;
    }
    NewSession session{*defaults,
                       config,
                       now,
                       lifecycleData,
                       ns::Dictionary::create(),
                       config.usingAnalytics() && config.offlineTrackingEnabled()};
    // The stored install date tells a later launch from a first one.
    if (auto installed = dateFor(*defaults, kInstallDate)) {
        addEngagementMetrics(session, *installed);
        // Comes before the session length: after a crash it removes the stored pause and start, so
        // addPreviousSessionLength finds nothing to measure.
        noteAnUncleanEnd(session);
        addUpgradeMetrics(session);
        addPreviousSessionLength(session);
    } else {
        addInstallMetrics(session);
    }
    addLaunchMetrics(session);
    sendSession(session);

    // The start date is missing after an install, a crash or a timed-out pause whose length was
    // worked out; the new session then begins now.
    if (!dateFor(*defaults, kSessionStart))
        defaults->setObject(now, kSessionStart);
    // Stored only now, because addUpgradeMetrics has to see the version of the last launch.
    defaults->setObject(core_.device().applicationVersion(), kLastVersion);
    continueSession(*defaults);
}

// A pause shorter than the timeout continues its session, which starts the pause's length later.
bool RVQLifecycle::resumesPausedSession(ns::UserDefaults& defaults, RVQMobileConfig& config, ns::Date now)
{
    if (auto pause = dateFor(defaults, kSessionPause)) {
        double paused = now.timeIntervalSinceDate(*pause);
        // The timed actions get the pause's length even when the timeout has passed and a new
        // session follows.
        core_.timedActions().updateAdjustedStartTime(std::int64_t(paused));
        auto sessionStart = dateFor(defaults, kSessionStart);
        // Without a stored start there is nothing to shift, so even a short pause leads to a new
        // session.
        if (paused < config.lifecycleTimeout() && sessionStart) {
            // Shifting the start keeps the pause out of the session's length. With a start at
            // 1000, a pause at 1300 and a return at 1400, the start becomes 1100; a next pause at
            // 1600 then gives 500 seconds, the 300 and 200 spent in use.
            defaults.setObject(sessionStart->dateByAddingTimeInterval(paused), kSessionStart);
            return true;
        }
    }
    return false;
}

// Adds to the context data but not to the metrics: the value has gone out in its own hit, and the
// "Lifecycle" hit must not repeat it.
void RVQLifecycle::addToLifecycleData(NewSession& session, const char* key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    session.lifecycleData->setObject(value, key);
}

// The first use of a day or a month, and the days since the install and the last use.
void RVQLifecycle::addEngagementMetrics(NewSession& session, ns::Date installed)
{
    // Read here before addLaunchMetrics replaces it with the present time.
    auto lastUse = dateFor(session.defaults, kLastUseDate);
    // Compares calendar dates in the device's zone, not elapsed time: uses at 23:50 and 00:10 fall
    // on different days and set the daily event, while "a.DaysSinceLastUse" is still "0". With no
    // last use stored, both events are set.
    auto differs = [&](const char* pattern) {
        return !lastUse || RVQLifecycleFormatDate(session.now, pattern) != RVQLifecycleFormatDate(*lastUse, pattern);
    };
    if (differs("yyyy/M/d"))
        session.metrics->setObject("DailyEngUserEvent", "a.DailyEngUserEvent");
    if (differs("yyyy/M"))
        session.metrics->setObject("MonthlyEngUserEvent", "a.MonthlyEngUserEvent");
    session.metrics->setObject(wholeDaysBetween(session.now, installed), "a.DaysSinceFirstUse");
    if (lastUse)
        session.metrics->setObject(wholeDaysBetween(session.now, *lastUse), "a.DaysSinceLastUse");
}

// A last session that did not end in the background crashed: said apart when hits go separately.
void RVQLifecycle::noteAnUncleanEnd(NewSession& session)
{
    if (!session.defaults.boolForKey(kSessionEndedInBackground)) {
        auto last = lastTimestamp(session.defaults);
        // Without a known end the old session has no length to report. Removing its start also
        // lets startTask store a new one.
        session.defaults.removeObjectForKey(kSessionPause);
        session.defaults.removeObjectForKey(kSessionStart);
        // Without a last timestamp there is no time to stamp a separate hit with, so the event
        // travels in the "Lifecycle" hit.
        if (last && session.sendsSeparately) {
            // One second past the last known timestamp places the crash in the old session, not at
            // this launch: 5000 on record gives 5001.
            core_.analytics().trackInternalNoThread("Crash", ns::Dictionary::create({{"a.CrashEvent", "CrashEvent"}}),
                                                    *last + 1);
            addToLifecycleData(session, "a.CrashEvent", "CrashEvent");
        } else {
            session.metrics->setObject("CrashEvent", "a.CrashEvent");
        }
        core_.timedActions().clearAdjustedStartTime();
    }
}

// An upgrade since the last launch, or the days and launches since the last one.
void RVQLifecycle::addUpgradeMetrics(NewSession& session)
{
    // Read before the branch below overwrites it, so it tells whether an earlier upgrade was on
    // record.
    auto upgraded = dateFor(session.defaults, kUpgradeDate);
    // Reports the count with this launch included and stores the same number: 4 on record gives
    // "5".
    auto countLaunchSinceUpgrade = [&] {
        long launches = session.defaults.integerForKey(kLaunchesSinceUpgrade) + 1;
        session.metrics->setObject(std::to_string(launches), "a.LaunchesSinceUpgrade");
        session.defaults.setInteger(launches, kLaunchesSinceUpgrade);
    };
    const std::string& version = core_.device().applicationVersion();
    if (session.defaults.stringForKey(kLastVersion) == version) {
        // An installation never upgraded has no such date and reports neither value.
        if (upgraded) {
            session.metrics->setObject(wholeDaysBetween(session.now, *upgraded), "a.DaysSinceLastUpgrade");
            countLaunchSinceUpgrade();
        }
    } else {
        session.metrics->setObject("UpgradeEvent", "a.UpgradeEvent");
        session.defaults.setObject(session.now, kUpgradeDate);
        session.defaults.setInteger(0, kLaunchesSinceUpgrade);
        if (upgraded)
            countLaunchSinceUpgrade();
    }
}

// The length of the session a timed-out pause ended, said apart when hits go separately.
void RVQLifecycle::addPreviousSessionLength(NewSession& session)
{
    auto pause = dateFor(session.defaults, kSessionPause);
    auto sessionStart = dateFor(session.defaults, kSessionStart);
    if (pause && sessionStart && session.now.timeIntervalSinceDate(*pause) > session.config.lifecycleTimeout()) {
        // The session ended at its pause, not at this launch, and its start was already moved past
        // earlier short pauses: a start at 1100 and a pause at 1600 give 500.
        double length = pause->timeIntervalSinceDate(*sessionStart);
        std::string text = ns::format("%1.0lf", {length});
        session.defaults.removeObjectForKey(kSessionStart);
        // A length of zero or less, which a clock set back can cause, or of a week and more goes
        // under another key, and then never as a separate hit.
        if (length > 0 && length < kLongestSession) {
            auto last = lastTimestamp(session.defaults);
            if (last && session.sendsSeparately) {
                core_.analytics().trackInternalNoThread(
                    "SessionInfo", ns::Dictionary::create({{"a.PrevSessionLength", text}}), *last + 1);
                addToLifecycleData(session, "a.PrevSessionLength", text);
            } else {
                session.metrics->setObject(text, "a.PrevSessionLength");
            }
        } else {
            session.metrics->setObject(text, "a.ignoredSessionLength");
        }
    }
}

// A first launch: the install and, where a referrer is configured, its campaign.
void RVQLifecycle::addInstallMetrics(NewSession& session)
{
    session.metrics->setObject(RVQLifecycleFormatDate(session.now, "M/d/yyyy"), "a.InstallDate");
    session.metrics->setObject("InstallEvent", "a.InstallEvent");
    // There is no earlier use to compare with, so both engagement events are set without a check.
    session.metrics->setObject("DailyEngUserEvent", "a.DailyEngUserEvent");
    session.metrics->setObject("MonthlyEngUserEvent", "a.MonthlyEngUserEvent");
    if (session.config.referrerConfigured()) {
        session.metrics->setObject("D=utm_campaign", "a.referrer.campaign.name");
        session.metrics->setObject("D=utm_content", "a.referrer.campaign.content");
        session.metrics->setObject("D=utm_medium", "a.referrer.campaign.medium");
        session.metrics->setObject("D=utm_source", "a.referrer.campaign.source");
        session.metrics->setObject("D=utm_term", "a.referrer.campaign.term");
        session.metrics->setObject("D=trackingcode", "a.referrer.campaign.trackingcode");
        core_.worker().clearReferrerProcessed();
        RVQAcquisitionProcessReferrer(core_);
    }
    // Later starts find this date and take the other branch in startTask.
    session.defaults.setObject(session.now, kInstallDate);
}

void RVQLifecycle::addLaunchMetrics(NewSession& session)
{
    // Counts new sessions, not foreground returns: a resumed session never gets here.
    long launches = session.defaults.integerForKey(kLaunches) + 1;
    session.metrics->setObject("LaunchEvent", "a.LaunchEvent");
    session.metrics->setObject(std::to_string(launches), "a.Launches");
    session.metrics->setObject(core_.device().applicationID(), "a.AppID");
    session.metrics->setObject(RVQLifecycleFormatDate(session.now, "H"), "a.HourOfDay");
    session.metrics->setObject(RVQLifecycleFormatDate(session.now, "c"), "a.DayOfWeek");
    session.defaults.setInteger(launches, kLaunches);
    // Written after addEngagementMetrics has read the old date; any earlier, the last use would
    // seem to be this very moment.
    session.defaults.setObject(session.now, kLastUseDate);
}

// The session's metrics become the context data, with the device's, and go to analytics and the cohorts.
void RVQLifecycle::sendSession(NewSession& session)
{
    {
        // The scope ends before contextData() is called below, which locks the same non-recursive
        // mutex and would otherwise block forever.
        std::lock_guard lock(mutex_);
        session.lifecycleData->addEntriesFromDictionary(*session.metrics);
        RVQDeviceInfo& device = core_.device();
        // The device's values join the context data only; the metrics sent below do not carry
        // them.
        session.lifecycleData->setObject(device.resolution(), "a.Resolution");
        session.lifecycleData->setObject(device.platform(), "a.DeviceName");
        session.lifecycleData->setObject(device.operatingSystem(), "a.OSVersion");
        session.lifecycleData->setObject(device.carrier(), "a.CarrierName");
    }

    // Stamped one second before the start's whole second, so 1000.7 is sent as 999 and the hit
    // sorts ahead of those made from the start on.
    if (session.config.usingAnalytics())
        core_.analytics().trackInternalNoThread("Lifecycle", session.metrics,
                                                std::int64_t(std::floor(session.now.timeIntervalSince1970())) - 1);
    if (session.config.usingCohortia())
        core_.cohortia().submitSignal(contextData(), nullptr);
}

RVQNotificationHandler& RVQNotificationHandler::shared()
{
    // A local static is initialised once even when several threads arrive together, so the
    // observers are registered a single time.
    static RVQNotificationHandler* handler = new RVQNotificationHandler(); // never released
    return *handler;
}

RVQNotificationHandler::RVQNotificationHandler()
{
    // Captures nothing and asks for the client at each notice, so it keeps no pointer that could
    // go stale.
    auto handle = [](const ns::Notification& notification) {
        // Both option checks run before the notice's name is looked at, so a match ends the
        // handling of whichever notice carries it.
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
            // For a process launched in the background, the session starts with the foreground
            // notice handled below.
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
