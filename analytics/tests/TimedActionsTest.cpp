#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/RVQTimedActions.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class TimedActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(server.host()));
        RVQMobile::setDebugLogging(true);
    }
    void TearDown() override { scope.reset(); }

    std::string store() const { return scope->cacheFolder() + "/RVQMobileTimedEventsCache.sqlite"; }
    // The decoded hits the server has seen so far.
    std::vector<ns::DictionaryPtr> hits() const
    {
        std::vector<std::string> texts;
        for (const auto& hit : server.hits())
            texts.push_back(hit.hitText);
        return decodeHitsWithPython(texts);
    }

    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
};

TEST_F(TimedActionsTest, EndReportsTotalAndInApplicationTimeWithTheCollectedData)
{
    RVQMobile::trackTimedActionStart("Export", ns::Dictionary::create({{"format", "png"}, {"size", "1"}}));
    EXPECT_TRUE(RVQMobile::trackingTimedActionExists("Export"));
    EXPECT_FALSE(RVQMobile::trackingTimedActionExists("export"));
    RVQMobile::trackTimedActionStart("Crashed", nullptr);
    RVQMobile::trackTimedActionUpdate("Export", ns::Dictionary::create({{"size", "2"}, {"layers", 3}}));
    scope->settle();
    // The file keeps one row a key: the update changed "size" in place.
    auto kept = readWithPythonSQLite(store(), "SELECT KEY, VALUE FROM CONTEXTDATA ORDER BY KEY");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ((*kept[2])[0].stringOr(), "size");
    EXPECT_EQ((*kept[2])[1].stringOr(), "2");

    scope->clock().advance(40s);
    RVQTimedActions& actions = scope->core().timedActions();
    actions.updateAdjustedStartTime(100); // the 100 s a background took
    scope->clock().advance(120s);
    RVQMobile::trackTimedActionEnd("Export", [](double inApp, double total, const ns::DictionaryPtr& data) {
        EXPECT_EQ(inApp, 60);
        EXPECT_EQ(total, 160);
        data->setObject("yes", "added");
        return true;
    });
    actions.clearAdjustedStartTime(); // a crash found at launch
    RVQMobile::trackTimedActionEnd("Crashed", nullptr);
    ASSERT_TRUE(server.waitForHits(2));

    auto sent = hits();
    const std::pair<const char*, const char*> expected[] = {
        {"pev2", "TVACTION:Export"},
        {"c.a.action.time.total", "160"},
        {"c.a.action.time.inapp", "60"},
        {"c.format", "png"},
        {"c.size", "2"},
        {"c.layers", "3"},
        {"c.added", "yes"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(sent[0]->objectForKey(key).stringOr("<missing>"), value) << key;
    EXPECT_EQ(sent[1]->objectForKey("c.a.action.time.total").stringOr(), "160");
    EXPECT_FALSE(sent[1]->containsKey("c.a.action.time.inapp"));
    EXPECT_FALSE(RVQMobile::trackingTimedActionExists("Export"));
}

TEST_F(TimedActionsTest, ALogicThatSaysNoSendsNothingAndTheActionIsGone)
{
    LogLines log;
    RVQMobile::trackTimedActionStart("Share", nullptr);
    RVQMobile::trackTimedActionEnd("Share", [](double, double, const ns::DictionaryPtr&) { return false; });
    EXPECT_FALSE(RVQMobile::trackingTimedActionExists("Share"));
    RVQMobile::trackTimedActionEnd("Share", nullptr);
    EXPECT_TRUE(
        log.contains("RVQMobile Debug: Analytics - Not finishing timed action due to block cancellation(Share)"));
    EXPECT_TRUE(log.contains("Analytics - Attempted to end timed action that had not yet begun(Share) ignoring."));
    RVQMobile::trackTimedActionStart("", nullptr);
    EXPECT_TRUE(log.contains("Analytics - Cannot start timed action with a nil or empty action"));
    scope->settle();
    EXPECT_EQ(server.hitCount(), 0u);
}

TEST_F(TimedActionsTest, ActionsSurviveARelaunchAndTimesPast2038ReadBackWhole)
{
    const std::int64_t late = (std::int64_t(1) << 31) + 5;
    scope->clock().clock().advanceTo(ns::Clock::TimePoint(std::chrono::seconds(late)));
    RVQMobile::trackTimedActionStart("Long", ns::Dictionary::create({{"k", "v"}}));
    RVQMobile::trackTimedActionStart("Restarted", ns::Dictionary::create({{"old", "1"}}));
    RVQMobile::trackTimedActionStart("Restarted", ns::Dictionary::create({{"new", "1"}}));
    scope->settle();
    scope->relaunch();

    auto rows = readWithPythonSQLite(store(), "SELECT NAME, STARTTIME, ADJSTARTTIME FROM TIMEDACTIONS ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((*rows[0])[0].stringOr(), "Long");
    EXPECT_EQ((*rows[0])[1].integerValue(), late);
    EXPECT_EQ((*rows[0])[2].integerValue(), late);
    auto data = readWithPythonSQLite(store(), "SELECT KEY, VALUE FROM CONTEXTDATA ORDER BY ID");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ((*data[1])[0].stringOr(), "new");

    scope->clock().advance(7s);
    RVQMobile::trackTimedActionEnd("Long", nullptr);
    ASSERT_TRUE(server.waitForHits(1));
    auto sent = hits();
    EXPECT_EQ(sent[0]->objectForKey("c.a.action.time.total").stringOr(), "7");
    EXPECT_EQ(sent[0]->objectForKey("c.k").stringOr(), "v");
}

} // namespace
