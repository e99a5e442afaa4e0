#include "analytics/RVQLifecycle.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace std::chrono_literals;

constexpr double kStart = 86400; // the manual clock's first reading, as seconds since 1970

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override
    {
        scope.reset();
        ns::testing::SharedInstance<ui::Application>::drop();
    }

    void open(const std::string& analyticsKeys = {})
    {
        scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(server.host(), analyticsKeys),
                                                     AnalyticsBundleInfo{}, AnalyticsLifecycle::Measured);
        ns::TimeZone::setSystemTimeZoneName("UTC");
    }

    // A launch of the application: a fresh application object and the handler runOnLoad makes.
    void launch(bool inBackground = false)
    {
        ns::testing::SharedInstance<ui::Application>::drop();
        RVQMobile::runOnLoad();
        app = ui::Application::sharedApplication();
        app->launch(nullptr, inBackground ? ui::ApplicationLaunch::Background : ui::ApplicationLaunch::Foreground);
        scope->settle();
    }
    void relaunch(std::optional<AnalyticsBundleInfo> info = std::nullopt, bool inBackground = false)
    {
        scope->relaunch(info);
        ns::TimeZone::setSystemTimeZoneName("UTC");
        launch(inBackground);
    }
    void background()
    {
        app->enterBackground();
        scope->settle();
    }
    void foreground()
    {
        app->enterForeground();
        scope->settle();
    }
    // The manual clock jumps where a real one runs beside the sender: the hits queued so far have their send run
    // first. Without offline tracking a hit more than a minute old at its send is dropped, so a jump past that
    // before a loaded machine's sender had its turn would lose the launch's hit.
    void advance(std::chrono::seconds seconds)
    {
        sendQueued();
        scope->clock().advance(seconds);
    }
    // Waits on the queues, not on time: settling queues each hit and its kick, and the sync waits for the send
    // run that kick started.
    void sendQueued()
    {
        scope->settle();
        ns::dispatch::sync(scope->core().worker().senderQueue(), [] {});
    }

    // Every hit made so far, sent or still queued. A sent hit leaves the queue only once its answer is in, so the
    // send run is waited for first: a hit the server has and the queue still holds counts once.
    std::size_t hitsMade()
    {
        ns::dispatch::sync(scope->core().worker().senderQueue(), [] {});
        return server.hitCount() + scope->core().worker().queueSize();
    }
    // Every hit the server has, decoded, once it has `count`.
    std::vector<ns::DictionaryPtr> hits(std::size_t count)
    {
        EXPECT_TRUE(server.waitForHits(count));
        std::vector<std::string> texts;
        for (const auto& hit : server.hits())
            texts.push_back(hit.hitText);
        return decodeHitsWithPython(texts);
    }
    ns::DictionaryPtr stored() { return readWithPythonPlistlib(scope->defaultsPath()); }

    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
    std::shared_ptr<ui::Application> app;
};

// One application's history, run by run: what each run does and the "Lifecycle" hit it gives (or none).
TEST_F(LifecycleTest, RunsGiveTheirSessionsAndMetrics)
{
    struct Run {
        const char* name;
        std::function<void()> act;
        bool hit;
        std::map<std::string, std::string> expected; // context data of the hit ("" for present, any value)
        std::vector<std::string> absent;
    };
    const AnalyticsBundleInfo upgraded{"MyApp", "211", "2.2"};
    const Run runs[] = {
        {"first",
         [&] { launch(); },
         true,
         {{"a.InstallEvent", "InstallEvent"},
          {"a.InstallDate", "1/2/1970"},
          {"a.DailyEngUserEvent", "DailyEngUserEvent"},
          {"a.MonthlyEngUserEvent", "MonthlyEngUserEvent"},
          {"a.LaunchEvent", "LaunchEvent"},
          {"a.Launches", "1"},
          {"a.AppID", "MyApp 2.1 (210)"},
          {"a.HourOfDay", "0"},
          {"a.DayOfWeek", "6"}},
         {"a.DaysSinceFirstUse", "a.DaysSinceLastUse", "a.CrashEvent", "a.UpgradeEvent", "a.PrevSessionLength"}},
        {"200 s in the background",
         [&] {
             background();
             advance(200s);
             foreground();
         },
         false,
         {},
         {}},
        {"100 s in the foreground, then 400 s in the background",
         [&] {
             advance(100s);
             background();
             advance(400s);
             foreground();
         },
         true,
         {{"a.PrevSessionLength", "100"},
          {"a.Launches", "2"},
          {"a.DaysSinceFirstUse", "0"},
          {"a.DaysSinceLastUse", "0"}},
         {"a.InstallEvent", "a.DailyEngUserEvent", "a.CrashEvent", "a.ignoredSessionLength"}},
        {"a new bundle version",
         [&] {
             advance(60s);
             background();
             advance(1000s);
             relaunch(upgraded);
         },
         true,
         {{"a.UpgradeEvent", "UpgradeEvent"},
          {"a.PrevSessionLength", "60"},
          {"a.Launches", "3"},
          {"a.AppID", "MyApp 2.2 (211)"}},
         {"a.LaunchesSinceUpgrade", "a.DaysSinceLastUpgrade", "a.CrashEvent"}},
        {"the next launch",
         [&] {
             background();
             advance(86400s);
             relaunch(upgraded);
         },
         true,
         {{"a.LaunchesSinceUpgrade", "1"},
          {"a.DaysSinceLastUpgrade", "1"},
          {"a.DailyEngUserEvent", "DailyEngUserEvent"}},
         {"a.UpgradeEvent", "a.MonthlyEngUserEvent"}},
        {"an eight-day session",
         [&] {
             advance(8 * 86400s);
             background();
             advance(1000s);
             relaunch(upgraded);
         },
         true,
         {{"a.ignoredSessionLength", "691200"}, {"a.LaunchesSinceUpgrade", "2"}, {"a.DaysSinceLastUse", "8"}},
         {"a.PrevSessionLength"}},
        {"a launch in the background",
         [&] {
             background();
             advance(1000s);
             relaunch(upgraded, true);
         },
         false,
         {},
         {}},
        {"its first foreground", [&] { foreground(); }, true, {{"a.Launches", "6"}}, {"a.CrashEvent"}},
        {"keep-alive in the background",
         [&] {
             background();
             RVQMobile::keepLifecycleSessionAlive();
             advance(1000s);
             foreground();
         },
         false,
         {},
         {}},
        {"a second start in one session",
         [&] {
             RVQMobile::collectLifecycleData();
             scope->core().lifecycle().start();
         },
         false,
         {},
         {}},
        {"the background after keep-alive clears it",
         [&] {
             background();
             advance(1000s);
             foreground();
         },
         true,
         {{"a.Launches", "7"}},
         {}},
    };

    std::size_t seen = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        run.act();
        scope->settle();
        if (!run.hit) {
            EXPECT_EQ(hitsMade(), seen);
            continue;
        }
        auto sent = hits(++seen);
        ASSERT_EQ(sent.size(), seen);
        const ns::DictionaryPtr& hit = sent.back();
        EXPECT_EQ(hit->objectForKey("pev2").stringOr(), "RVQINTERNAL:Lifecycle");
        for (const auto& [key, value] : run.expected)
            EXPECT_EQ(hit->objectForKey("c." + key).stringOr("<missing>"), value) << key;
        for (const auto& key : run.absent)
            EXPECT_FALSE(hit->containsKey("c." + key)) << key;
        EXPECT_EQ(hitsMade(), seen);
    }
}

TEST_F(LifecycleTest, StoredKeysFollowTheSession)
{
    launch();
    auto first = stored();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectForKey("QZPT1").doubleValue(), kStart);
    EXPECT_EQ(first->objectForKey("QZPT5").doubleValue(), kStart);
    EXPECT_EQ(first->objectForKey("QTLX_START").doubleValue(), kStart);
    EXPECT_EQ(first->objectForKey("QZPT2").stringOr(), "210");
    EXPECT_EQ(first->objectForKey("QZPT6").integerValue(), 1);
    EXPECT_FALSE(first->objectForKey("QZPT7").boolValue());
    EXPECT_FALSE(first->containsKey("QTLX_PAUSE"));

    advance(30s);
    background();
    auto paused = stored();
    EXPECT_EQ(paused->objectForKey("QTLX_PAUSE").doubleValue(), kStart + 30);
    EXPECT_TRUE(paused->objectForKey("QZPT7").boolValue());
    EXPECT_EQ(paused->objectForKey("RVQMobileLastTimestamp").integerValue(), std::int64_t(kStart + 30));

    advance(200s);
    foreground();
    auto resumed = stored();
    EXPECT_EQ(resumed->objectForKey("QTLX_START").doubleValue(), kStart + 200);
    EXPECT_FALSE(resumed->containsKey("QTLX_PAUSE"));
    EXPECT_FALSE(resumed->objectForKey("QZPT7").boolValue());

    // Later hits count the time since launch without the pause.
    advance(20s);
    RVQMobile::trackState("Page", nullptr);
    auto sent = hits(2);
    EXPECT_EQ(sent[1]->objectForKey("c.a.TimeSinceLaunch").stringOr(), "50");

    auto context = scope->core().lifecycle().contextData();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->objectForKey("a.Launches").stringOr(), "1");
    EXPECT_EQ(context->objectForKey("a.CarrierName").stringOr(), "Unknown");
}

TEST_F(LifecycleTest, TheTimeSinceLaunchIsSentFromTheFirstWholeSecond)
{
    launch();
    RVQMobile::trackState("AtOnce", nullptr);
    scope->settle(); // the hit is built before the clock moves on
    advance(1s);
    RVQMobile::trackState("ASecondOn", nullptr);
    auto sent = hits(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FALSE(sent[1]->containsKey("c.a.TimeSinceLaunch")) << "no time has passed";
    EXPECT_EQ(sent[2]->objectForKey("c.a.TimeSinceLaunch").stringOr("<missing>"), "1");
}

// A run that ends without a move to the background crashed: the next launch says so, inside the
// "Lifecycle" hit or, with offline tracking and a last known timestamp, as its own "Crash" hit dated a
// second after the previous run's last hit.
TEST_F(LifecycleTest, ARunEndedInTheForegroundIsACrash)
{
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline tracking" : "online");
        scope.reset();
        open(offline ? "\"offlineEnabled\": true" : "");
        std::size_t before = server.hitCount();
        launch();
        advance(10s);
        RVQMobile::trackState("Last", nullptr);
        scope->settle();
        advance(50s);
        relaunch();
        const std::size_t made = before + (offline ? 4 : 3);
        auto sent = hits(made);
        ASSERT_EQ(sent.size(), made);
        const auto& last = sent[before + 1];
        EXPECT_EQ(last->objectForKey("pageName").stringOr(), "Last");
        if (offline) {
            const auto& crash = sent[before + 2];
            EXPECT_EQ(crash->objectForKey("pev2").stringOr(), "RVQINTERNAL:Crash");
            EXPECT_EQ(crash->objectForKey("c.a.CrashEvent").stringOr(), "CrashEvent");
            EXPECT_EQ(std::stoll(crash->objectForKey("ts").stringOr("0")),
                      std::stoll(last->objectForKey("ts").stringOr("0")) + 1);
            EXPECT_FALSE(sent[before + 3]->containsKey("c.a.CrashEvent"));
            EXPECT_EQ(sent[before + 3]->objectForKey("pev2").stringOr(), "RVQINTERNAL:Lifecycle");
            EXPECT_EQ(std::stoll(sent[before + 3]->objectForKey("ts").stringOr("0")),
                      std::stoll(last->objectForKey("ts").stringOr("0")) + 50 - 1)
                << "the launch's own hit is dated a second before the launch";
            EXPECT_EQ(scope->core().lifecycle().contextData()->objectForKey("a.CrashEvent").stringOr(), "CrashEvent");
        } else {
            EXPECT_EQ(sent[before + 2]->objectForKey("pev2").stringOr(), "RVQINTERNAL:Lifecycle");
            EXPECT_EQ(sent[before + 2]->objectForKey("c.a.CrashEvent").stringOr(), "CrashEvent");
            EXPECT_FALSE(sent[before + 2]->containsKey("c.a.PrevSessionLength"));
        }
    }
}

TEST_F(LifecycleTest, APauseWithinTheTimeOutMovesTimedActions)
{
    launch();
    RVQMobile::trackTimedActionStart("Edit", nullptr);
    scope->settle();
    advance(30s);
    background();
    advance(100s);
    foreground();
    advance(20s);
    double inApp = -1, total = -1;
    RVQMobile::trackTimedActionEnd("Edit", [&](double a, double t, const ns::DictionaryPtr&) {
        inApp = a;
        total = t;
        return false;
    });
    scope->settle();
    EXPECT_EQ(inApp, 50);
    EXPECT_EQ(total, 150);
}

TEST_F(LifecycleTest, LaunchOptionsOfLocationOrNewsstandStartNothing)
{
    LogLines log;
    RVQMobile::setDebugLogging(true);
    ns::testing::SharedInstance<ui::Application>::drop();
    RVQMobile::runOnLoad();
    for (const char* option :
         {"UIApplicationLaunchOptionsLocationKey", "UIApplicationLaunchOptionsNewsstandDownloadsKey"})
        ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationDidFinishLaunchingNotification,
                                                                     nullptr, ns::Dictionary::create({{option, true}}));
    scope->settle();
    EXPECT_EQ(hitsMade(), 0u);
    EXPECT_TRUE(log.contains("suppressing lifecycle hit because it was triggered by a location change"));
    EXPECT_TRUE(log.contains("suppressing lifecycle hit because it was triggered by a Newsstand download request"));
}

} // namespace

// The hits' dates are read by the service, never by the user: they keep Western digits and the Gregorian calendar
// whatever locale the user has chosen.
TEST(LifecycleDatesTest, AreWrittenInThePosixLocaleWhateverTheUsersLocale)
{
    for (const char* user : {"ar_EG", "th_TH@calendar=buddhist", "fa_IR"}) {
        SCOPED_TRACE(user);
        ns::Locale::setCurrentLocaleIdentifier(user);
        // Each pass its own pattern, so the formatter is made while this locale is the user's.
        const std::string pattern = std::string("yyyy-MM-dd HH:mm '") + user + "'";
        const std::string text = RVQLifecycleFormatDate(ns::Date::dateWithTimeIntervalSince1970(1700000000), pattern);
        ns::Locale::setCurrentLocaleIdentifier("");
        EXPECT_EQ(text.substr(0, 4), "2023");
        EXPECT_EQ(text.find_first_not_of("0123456789-: "), 17u) << text;
    }
}
