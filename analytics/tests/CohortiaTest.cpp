/*
 * Exercises the audience signal from request URL to stored result, against a local server that
 * plays both the audience service and its partners. Signals go out through the public calls, and
 * the main run loop is turned until the callback arrives. Results are then checked in three
 * places: the profile given to the callback, the requests the server recorded and the defaults
 * file on disk. The last two tests replace the fixture's scope to get a different configuration.
 */
#include "analytics/RVQCohortia.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class CohortiaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope = std::make_unique<AnalyticsTestScope>(
            collectionConfiguration(collection.host(), {}, "\"cohortia\": {\"server\": \"" + services.host() + "\"}"));
        RVQMobile::setDebugLogging(true);
    }
    void TearDown() override
    {
        scope.reset();
        ns::testing::SharedInstance<ui::Application>::drop();
    }

    RVQCohortia& cohortia() { return scope->core().cohortia(); }
    std::string prefix() const { return "http://" + services.host() + "/event?"; }

    // Sends a signal and runs the main loop until its callback has run; returns what the callback got.
    ns::DictionaryPtr signal(const ns::DictionaryPtr& traits)
    {
        bool called = false;
        ns::DictionaryPtr profile;
        RVQMobile::audienceSignal(traits, [&](const ns::DictionaryPtr& p) {
            called = true;
            profile = p;
        });
        auto deadline = std::chrono::steady_clock::now() + 20s;
        // The callback needs the main loop to run, so blocking here would never see it. The
        // deadline ends the wait after 20 seconds if no callback comes.
        ns::RunLoop::main().runUntil([&] { return called || std::chrono::steady_clock::now() > deadline; });
        // Tells a callback that got null from one that never came, as both return null. It is
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(called);
        return profile;
    }
    // Reads the defaults file itself, so it shows what was written out and not just what is held
    // in memory.
    ns::DictionaryPtr stored() { return readWithPythonPlistlib(scope->defaultsPath()); }

    LogLines log;
    AnalyticsTestServer collection;
    AnalyticsTestServer services;
    std::unique_ptr<AnalyticsTestScope> scope;
};

TEST_F(CohortiaTest, SignalURLsCarryTraitsAndIdentifiers)
{
    const std::string tail = "d_ptfm=ios&d_dst=1&d_rtbd=json";
    EXPECT_EQ(cohortia().signalURL(nullptr).value_or(""), prefix() + tail);

    // Trait names get the prefix "c_" and their dots become underscores, so "a.b" goes out as
    // "c_a_b". The number is sent as text and the array is left out.
    auto traits = ns::Dictionary::create({{"a.b", "x y"}, {"c", 5}, {"list", ns::Array::create()}});
    Pairs query = queryPairsWithPython(cohortia().signalURL(traits).value_or(""));
    EXPECT_EQ(query, (Pairs{{"c_a_b", "x y"}, {"c_c", "5"}, {"d_ptfm", "ios"}, {"d_dst", "1"}, {"d_rtbd", "json"}}));

    RVQMobile::audienceSetDpid("dp1", "");
    // With an empty user part neither identifier is sent, not even the "dp1" that was given.
    EXPECT_EQ(cohortia().signalURL(nullptr).value_or(""), prefix() + tail);
    RVQMobile::audienceSetDpid("dp1", "user7");
    EXPECT_EQ(RVQMobile::audienceDpid().value_or(""), "dp1");
    EXPECT_EQ(RVQMobile::audienceDpuuid().value_or(""), "user7");
    query = queryPairsWithPython(cohortia().signalURL(nullptr).value_or(""));
    EXPECT_EQ(query,
              (Pairs{{"d_dpid", "dp1"}, {"d_dpuuid", "user7"}, {"d_ptfm", "ios"}, {"d_dst", "1"}, {"d_rtbd", "json"}}));
}

TEST_F(CohortiaTest, TheVisitorIdentifierAnEarlierRunKeptGoesOutWithTheFirstSignal)
{
    // Stored after SetUp() has built the scope, so this passes only if the identifier is read no
    // earlier than the first use of the audience object.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("visitor-0"), "KWZUserId");
    Pairs query = queryPairsWithPython(cohortia().signalURL(nullptr).value_or(""));
    EXPECT_NE(std::find(query.begin(), query.end(), std::pair<std::string, std::string>{"d_uuid", "visitor-0"}),
              query.end());
}

TEST_F(CohortiaTest, AnAnswerIsKeptAndItsSafePartnersFetchedFirst)
{
    // Two of the three stuff entries have a name and make up the profile. Of the five dests, two
    // are http addresses; the file and ftp ones and the one without "c" must not be fetched. The
    // second partner's status 500 must not spoil the result.
    services.answer("/event", {.body = R"({"uuid": "visitor-1",
        "stuff": [{"cn": "segment", "cv": "artists"}, {"cn": "tier", "cv": "2"}, {"cv": "nameless"}],
        "dests": [{"c": ")" + services.url("/partner/one") +
                                       R"("}, {"c": ")" + services.url("/partner/two") + R"("},
                  {"c": "file:///etc/passwd"}, {"c": "ftp://127.0.0.1/x"}, {"x": "no c"}]})"});
    services.answer("/partner/one", {.body = "ignored"});
    services.answer("/partner/two", {.status = 500, .body = "ignored"});

    ns::DictionaryPtr profile = signal(ns::Dictionary::create({{"mood", "blue"}}));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->count(), 2u);
    EXPECT_EQ(profile->objectForKey("segment").stringOr(), "artists");
    // Both partners were asked before the callback ran; nothing else was.
    auto requests = services.requests();
    // One signal and two partners, asked in the order listed; the indexes below rely on this size.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/partner/one");
    EXPECT_EQ(requests[2].path, "/partner/two");
    EXPECT_TRUE(requests[1].cookie.empty());

    auto defaults = stored();
    EXPECT_EQ(defaults->objectForKey("KWZUserId").stringOr(), "visitor-1");
    EXPECT_EQ(defaults->objectForKey("KWZUserProfile").dictionary()->objectForKey("tier").stringOr(), "2");

    // The next signal names the visitor.
    signal(nullptr);
    EXPECT_NE(services.requestsFor("/event").back().target.find("d_uuid=visitor-1"), std::string::npos);
}

TEST_F(CohortiaTest, FailedOrPartialAnswersKeepWhatTheyShould)
{
    // Seeds an identifier and a profile of one entry, which the failing cases below must leave
    // alone.
    services.answerNext("/event", {.body = R"({"uuid": "visitor-1", "stuff": [{"cn": "segment", "cv": "artists"}]})"});
    signal(nullptr);

    struct Case {
        const char* name;
        AnalyticsTestServer::Answer answer;
        bool callbackGetsProfile;
        const char* uuid;
        std::size_t profileCount;
    };
    // The cases share state and depend on their order. The first two leave the seeded values, the
    // third replaces the profile but not the identifier, and the fourth replaces both.
    const Case cases[] = {
        {"not JSON keeps the profile", {.body = "<html>"}, false, "visitor-1", 1},
        {"no answer keeps the profile", {.drop = true}, false, "visitor-1", 1},
        {"no uuid keeps the identifier",
         {.body = R"({"stuff": [{"cn": "segment", "cv": "poets"}]})"},
         true,
         "visitor-1",
         1},
        {"stuff without cn stores an empty profile",
         {.body = R"({"uuid": "visitor-2", "stuff": [{"cv": "x"}]})"},
         true,
         "visitor-2",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.answerNext("/event", c.answer);
        ns::DictionaryPtr profile = signal(nullptr);
        // The callback runs after a failure too, with null; signal() itself checks that it ran.
        EXPECT_EQ(bool(profile), c.callbackGetsProfile);
        auto defaults = stored();
        EXPECT_EQ(defaults->objectForKey("KWZUserId").stringOr(), c.uuid);
        auto kept = defaults->objectForKey("KWZUserProfile").dictionary();
        // Must exist even for the last case, where an empty dictionary is stored and the key is
        // not removed.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->count(), c.profileCount);
        EXPECT_EQ(RVQMobile::audienceVisitorProfile()->count(), c.profileCount);
    }
    EXPECT_TRUE(log.contains("Cohortia - Unable to read returned json"));
}

TEST_F(CohortiaTest, ANewLifecycleSessionSendsASignal)
{
    // Reset separately, because a plain assignment would build the new scope while the old one was
    // still alive.
    scope.reset();
    scope = std::make_unique<AnalyticsTestScope>(
        collectionConfiguration(collection.host(), {}, "\"cohortia\": {\"server\": \"" + services.host() + "\"}"),
        AnalyticsBundleInfo{}, AnalyticsLifecycle::Measured);
    services.answer("/event", {.body = R"({"uuid": "v"})"});
    ns::testing::SharedInstance<ui::Application>::drop();
    RVQMobile::runOnLoad();
    ui::Application::sharedApplication()->launch();
    scope->settle();
    ASSERT_TRUE(services.waitForRequests(1));
    // The lifecycle values travel as traits under the same renaming, so "a.Launches" arrives as
    // "c_a_Launches".
    Pairs query = queryPairsWithPython(services.requests()[0].target);
    EXPECT_NE(std::find(query.begin(), query.end(), std::pair<std::string, std::string>{"c_a_Launches", "1"}),
              query.end());
    EXPECT_NE(std::find(query.begin(), query.end(),
                        std::pair<std::string, std::string>{"c_a_OSVersion", scope->core().device().operatingSystem()}),
              query.end());
}

TEST_F(CohortiaTest, WithoutItsServerConfiguredTheAudienceCallsDoNothingAndSaySo)
{
    scope.reset();
    // This configuration has no cohortia section, so the getters below must report nothing even
    // after a dpid was set.
    scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(collection.host(), {}));
    RVQMobile::setDebugLogging(true);
    RVQMobile::audienceSetDpid("dp1", "user7");
    EXPECT_FALSE(RVQMobile::audienceDpid().has_value());
    EXPECT_FALSE(RVQMobile::audienceDpuuid().has_value());
    EXPECT_EQ(RVQMobile::audienceVisitorProfile(), nullptr);
    bool called = false;
    // Calls the API directly, as the signal() helper would wait out its 20 seconds and fail when
    // no callback comes.
    RVQMobile::audienceSignal(ns::Dictionary::create({{"a", "b"}}), [&](const ns::DictionaryPtr&) { called = true; });
    scope->settle();
    // Gives a callback queued by mistake the chance to run before the check that none did.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(services.requests().empty());
    EXPECT_TRUE(log.contains("Cohortia - Your config file is not set up to use Cohortia"));
}

} // namespace
