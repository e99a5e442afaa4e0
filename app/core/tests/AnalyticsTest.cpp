/*
 * Drives the analytics services and compares what reaches the fixture's `analytics` recorder:
 * operation, name and context data. Tests that repeat a case in a loop clear the recorder on each
 * pass, so that every pass counts its own calls alone. Some tests also look past the recorder, at
 * the crash reporter kit's status, the stylus record stored in the model, or the application's
 * foreground and background states.
 */
#include "CoreTestSupport.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticsSessionDelegate.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"

namespace {

// Markers stand in for missing values, so a failed comparison tells a null dictionary from an
// absent key.
std::string text(const ns::DictionaryPtr& data, const std::string& key)
{
    return data ? data->objectForKey(key).stringOr("<none>") : "<no data>";
}

} // namespace

TEST_F(CoreTest, DataCollectionStartsWithTheHomeState)
{
    AnalyticService::startDataCollectionWithProductVersion("3.1", "pelloc", "client12char");
    auto delegates = VoruzaAnalyticsSession::sharedSession()->delegates();
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(delegates.size(), 1u);
    auto session = delegates.front();
    EXPECT_NE(dynamic_cast<AnalyticsSessionDelegate*>(session.get()), nullptr);
    auto calls = analytics->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "collectLifecycleData");
    // The order counts: lifecycle collection comes before the first state.
    EXPECT_EQ(calls[1].operation, "trackState");
    EXPECT_EQ(calls[1].name, "Home");
    const auto& data = calls[1].data;
    EXPECT_EQ(text(data, "rvq.page.pageInfo.productCategory"), "mobile");
    EXPECT_EQ(text(data, "rvq.page.pageInfo.namespace"), "pelloc");
    EXPECT_EQ(text(data, "rvq.page.pageInfo.productVersion"), "3.1");
    EXPECT_EQ(text(data, "rvq.user.profile.attributes.clientId"), "client12char");
    EXPECT_EQ(text(data, "rvq.page.pageInfo.pageName"), "Home");
    // Only its presence is checked here, as the value follows the preferred localisation; the next
    // test checks the values.
    EXPECT_TRUE(data->containsKey("rvq.page.pageInfo.language"));

    // The delegate is made once.
    AnalyticService::startDataCollectionWithProductVersion("3.1", "pelloc", "client12char");
    // Compares pointers, so it holds only if the second start kept the same delegate object and
    // added no other.
    EXPECT_EQ(VoruzaAnalyticsSession::sharedSession()->delegates(),
              std::vector<std::shared_ptr<VoruzaAnalyticsSessionDelegate>>{session});
}

TEST_F(CoreTest, LanguageIsTheBundlesPreferredLocalisation)
{
    // A folder with en.lproj and fr.lproj serves as the main bundle, giving each preferred
    // language a localisation to match.
    const auto bundle = std::filesystem::path(ns::FileManager::defaultManager()->documentsDirectory()) / "Main";
    for (const char* lproj : {"en.lproj", "fr.lproj"})
        std::filesystem::create_directories(bundle / lproj);
    ns::Bundle::setMainBundlePath(bundle.string());
    // English is reported with a region, "en-us", while French stays plain "fr".
    const std::pair<const char*, const char*> cases[] = {{"en", "en-us"}, {"fr", "fr"}};
    for (const auto& [preferred, reported] : cases) {
        SCOPED_TRACE(preferred);
        ns::Bundle::setPreferredLanguages({preferred});
        analytics->clear();
        AnalyticService::startDataCollectionWithProductVersion("3.1", "pelloc", "client");
        auto calls = analytics->calls("trackState");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(text(calls[0].data, "rvq.page.pageInfo.language"), reported);
    }
    // Both settings are static and would otherwise carry over into the tests that follow.
    ns::Bundle::setPreferredLanguages({});
    ns::Bundle::setMainBundlePath("");
}

TEST_F(CoreTest, CallerContextDataWins)
{
    AnalyticService::startDataCollectionWithProductVersion("3.1", "pelloc", "client");
    // Drops the calls made by the start itself, which include its own "Home" state.
    analytics->clear();
    // The service fills in the language itself, as the first test shows; the caller's "fr-fr" must
    // replace it, while the page name still comes from the id.
    AnalyticService::trackStateWithId(
        "Drawing", ns::Dictionary::create({{"rvq.page.pageInfo.language", "fr-fr"}, {"extra", "1"}}));
    auto calls = analytics->calls("trackState");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(text(calls[0].data, "rvq.page.pageInfo.language"), "fr-fr");
    EXPECT_EQ(text(calls[0].data, "extra"), "1");
    EXPECT_EQ(text(calls[0].data, "rvq.page.pageInfo.pageName"), "Drawing");

    // Name and area are both left out. The area comes from the caller's dictionary, and the name
    // is sent as empty text instead of being absent.
    AnalyticService::trackWorkflow("W", "act", std::nullopt, std::nullopt,
                                   ns::Dictionary::create({{"rvq.mobile.event.area", "mine"}}));
    // This test launches no application, and the action is expected as the background variant; the
    // last test shows the one used after a launch.
    auto actions = analytics->calls("trackActionFromBackground");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(text(actions[0].data, "rvq.mobile.event.area"), "mine");
    EXPECT_EQ(text(actions[0].data, "rvq.mobile.event.name"), "");
}

TEST_F(CoreTest, AnalyticsPrefixGoesInFrontOfActions)
{
    struct Case {
        std::optional<std::string> prefix;
        std::string id;
        std::string action;
    };
    // The case without a prefix must come first: the default is set in the second pass and is not
    // removed between passes.
    const Case cases[] = {{std::nullopt, "Page-Workflow", "closed"}, {"X", "X:Page-Workflow", "X:closed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        analytics->clear();
        if (c.prefix)
            ns::UserDefaults::standardUserDefaults()->setObject(*c.prefix, "prefAnalyticsPrefix");
        AnalyticService::trackWorkflow(kAnalyticPageWorkflow, kAnalyticPageActionClosedValue, "n", "a");
        AnalyticService::trackActionWithId("plain");
        auto calls = analytics->calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, c.id);
        // The event type stays unprefixed in both cases, although the call's name and the action
        // become "X:Page-Workflow" and "X:closed".
        EXPECT_EQ(text(calls[0].data, "rvq.mobile.event.type"), "Page-Workflow");
        EXPECT_EQ(text(calls[0].data, "rvq.mobile.event.action"), c.action);
        EXPECT_EQ(text(calls[0].data, "rvq.mobile.event.name"), "n");
        EXPECT_EQ(text(calls[0].data, "rvq.mobile.event.area"), "a");
        EXPECT_EQ(calls[1].name, c.prefix ? "X:plain" : "plain");
    }
}

TEST_F(CoreTest, SessionEventsCarryTheProfileId)
{
    AnalyticsSessionDelegate delegate;
    // The unknown profile id must not be passed on as a user identifier.
    delegate.trackState("s", ns::Dictionary::create({{"rvq.user.profile.profileId", VoruzaAnalyticsProfileIdUnknown}}));
    EXPECT_TRUE(analytics->calls("setUserIdentifier").empty());
    delegate.trackTimedActionStart("t", ns::Dictionary::create({{"rvq.user.profile.profileId", "P1"}}));
    // Null data is allowed and leaves the identifier as it was.
    delegate.trackTimedActionUpdate("t", nullptr);
    delegate.trackTimedActionEnd("t", nullptr);
    delegate.trackAction("a", ns::Dictionary::create({{"rvq.user.profile.profileId", "P2"}}));
    EXPECT_EQ(analytics->recordedUserIdentifier(), "P2");
    std::vector<std::string> ops;
    for (const auto& c : analytics->calls())
        ops.push_back(c.operation + " " + c.name);
    // Each identifier is set before the event that brought it, so "P1" precedes the timed start
    // and "P2" the action. The first state and the two events with null data set none.
    EXPECT_EQ(ops, (std::vector<std::string>{"trackState s", "setUserIdentifier P1", "trackTimedActionStart t",
                                             "trackTimedActionUpdate t", "trackTimedActionEnd t",
                                             "setUserIdentifier P2", "trackActionFromBackground a"}));
}

TEST_F(CoreTest, StylusConnectionsAreReportedOncePerDayAndModel)
{
    // A fixed start, so the result does not depend on the clock; each step passes its own time as
    // an offset from it.
    const ns::Date t0 = ns::Date::dateWithTimeIntervalSince1970(1'800'000'000);
    struct Step {
        std::optional<std::string> model;
        double secondsAfterStart;
        bool sent;
    };
    // Nibbet is sent at 0, held back at 3600 and 86399, and sent again at 86401. The held-back
    // tries do not restart the day, or the one at 86399 would block 86401. Other goes out at 3600
    // and at 3600 + 86400, so a gap of exactly one day is enough. A missing model has a day of its
    // own: sent at 86401, held back a second later.
    const Step steps[] = {
        {"Nibbet", 0, true},          {"Nibbet", 3600, false},       {"Other", 3600, true},
        {"Nibbet", 86399, false},     {"Nibbet", 86401, true},       {std::nullopt, 86401, true},
        {std::nullopt, 86402, false}, {"Other", 3600 + 86400, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.model.value_or("none") + " at " + std::to_string(s.secondsAfterStart));
        analytics->clear();
        EXPECT_EQ(AnalyticsCommands::trackStylusConnected(s.model, t0.dateByAddingTimeInterval(s.secondsAfterStart)),
                  s.sent);
        auto events = analytics->calls();
        ASSERT_EQ(events.size(), s.sent ? 1u : 0u);
        if (s.sent) {
            EXPECT_EQ(events[0].name, "Stylus-Workflow");
            EXPECT_EQ(text(events[0].data, "rvq.mobile.event.action"), "connected");
            EXPECT_EQ(text(events[0].data, "rvq.mobile.event.name"), s.model.value_or("UnknownStylusModel"));
        }
    }
    // Only entries younger than a day are kept.
    auto record = model->appData()
                      ->appState()
                      ->analytics()
                      ->objectForKey(AnalyticsCommands::analyticsPrevConnectedStylusesKey())
                      .dictionary();
    // Stops the test before a null record is read below.
    ASSERT_TRUE(record);
    // The last step is at 90000 seconds. Nibbet and the unknown model were last sent at 86401,
    // 3599 seconds earlier, and Other has just been sent, so all three remain.
    EXPECT_EQ(record->allKeys(), (std::vector<std::string>{"Nibbet", "Other", "UnknownStylusModel"}));
}

TEST_F(CoreTest, OptingOutStopsCrashReportingToo)
{
    // Started first, so that the status changes below reach a running crash reporter.
    CrashReporter::startCrashReporter("id", false, std::nullopt);
    ASSERT_TRUE(kit->isStarted());
    AnalyticsCommands::setOptIn(false);
    EXPECT_FALSE(AnalyticsCommands::optIn());
    EXPECT_EQ(analytics->privacyStatus(), RVQMobilePrivacyStatusOptOut);
    EXPECT_EQ(kit->crashManagerStatus(), CrashManagerStatusDisabled);
    AnalyticsCommands::setOptIn(true);
    EXPECT_TRUE(AnalyticsCommands::optIn());
    // Opting in again gives automatic sending, not the always-ask status the recording kit starts
    // with.
    EXPECT_EQ(kit->crashManagerStatus(), CrashManagerStatusAutoSend);
}

TEST_F(CoreTest, ActionsInTheBackgroundUseTheBackgroundVariant)
{
    // Dropping the shared application makes the next call create a new one, free of any state left
    // by earlier tests.
    ns::testing::SharedInstance<ui::Application>::drop();
    auto app = ui::Application::sharedApplication();
    app->launch();
    AnalyticsSessionDelegate session;
    // Both routes are tried in each state: the service's own call and the session delegate's.
    AnalyticService::trackActionWithId("front");
    session.trackAction("kitFront", nullptr);
    app->enterBackground();
    AnalyticService::trackActionWithId("back");
    session.trackAction("kitBack", nullptr);
    std::vector<std::string> ops;
    for (const auto& c : analytics->calls())
        ops.push_back(c.operation + " " + c.name);
    EXPECT_EQ(ops, (std::vector<std::string>{"trackAction front", "trackAction kitFront",
                                             "trackActionFromBackground back", "trackActionFromBackground kitBack"}));
    // The application is in the background by now; dropping it keeps that state from reaching
    // other tests.
    ns::testing::SharedInstance<ui::Application>::drop();
}
