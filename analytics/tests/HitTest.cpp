#include "analytics/RVQMobile.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> hitTexts(const AnalyticsTestServer& server)
{
    std::vector<std::string> texts;
    for (const auto& hit : server.hits())
        texts.push_back(hit.hitText);
    return texts;
}

std::string field(const ns::DictionaryPtr& hit, const std::string& key)
{
    return hit->objectForKey(key).stringOr("<missing>");
}

TEST(HitTest, ALifetimeValueIncreaseSendsTheNewTotalAndTheIncrease)
{
    AnalyticsTestServer server;
    AnalyticsTestScope scope(collectionConfiguration(server.host()));
    RVQMobile::trackLifetimeValueIncrease(2.5, ns::Dictionary::create({{"shelf", "top"}}));
    RVQMobile::trackLifetimeValueIncrease(1, nullptr);
    ASSERT_TRUE(server.waitForHits(2));
    auto hits = decodeHitsWithPython(hitTexts(server));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(field(hits[0], "c.a.ltv.amount"), "2.5");
    EXPECT_EQ(field(hits[0], "c.a.ltv.increase"), "2.5");
    EXPECT_EQ(field(hits[0], "c.shelf"), "top");
    EXPECT_EQ(field(hits[1], "c.a.ltv.amount"), "3.5") << "the total so far";
    EXPECT_EQ(field(hits[1], "c.a.ltv.increase"), "1");
}

TEST(HitTest, ActionsAndStatesCarryTheirVariablesAndNestedContextData)
{
    AnalyticsTestServer server;
    ns::TimeZone::setSystemTimeZoneName("GMT+01:00");
    ns::Device::setModelIdentifier("iPad");
    AnalyticsTestScope scope(collectionConfiguration(server.host()));
    auto data = ns::Dictionary::create({
        {"&&events", "event5"},
        {"..a..b..", "dotted"},
        {"a", "x"},
        {"name", "é"},
        {"list", ns::Array::create({"x", "y"})},
        {"k", ns::Dictionary::create()},
        {"blank", ""},
        {"a.AppID", "mine"},
        {"a.DeviceName", "mine"},
    });
    RVQMobile::trackAction("Draw", data);
    data->setObject("changed after the call", "a"); // the client took its own copy
    RVQMobile::trackState("", nullptr);
    ASSERT_TRUE(server.waitForHits(2));

    auto raw = server.hits();
    EXPECT_EQ(raw[0].reportSuites, "suite1%2Csuite2");
    EXPECT_EQ(raw[0].userAgent, "Mozilla/5.0 (iPad; CPU OS 9_0 like Mac OS X; " +
                                    ns::testing::regexReplace(ns::Locale::currentLocaleIdentifier(), "_", "-") + ")");
    EXPECT_TRUE(ns::testing::regexMatches(raw[0].hitText, R"(^s[0-9]{1,8}\?AQB=1&ndh=1&.*&AQE=1$)")) << raw[0].hitText;
    EXPECT_NE(raw[0].hitText.find("&name=%C3%A9"), std::string::npos);
    EXPECT_NE(raw[0].hitText.find("&list=x%2Cy"), std::string::npos);
    EXPECT_NE(raw[0].hitText.find("&k.&.k"), std::string::npos);
    EXPECT_EQ(raw[0].hitText.find("blank"), std::string::npos);

    auto hits = decodeHitsWithPython(hitTexts(server));
    ASSERT_EQ(hits.size(), 2u);
    const auto& action = hits[0];
    EXPECT_FALSE(action->containsKey("!unbalanced") || action->containsKey("!unclosed") ||
                 action->containsKey("!repeated"));
    const std::pair<const char*, const char*> expected[] = {
        {"pe", "lnk_o"},
        {"pev2", "TVACTION:Draw"},
        {"pageName", "MyApp/210"},
        {"events", "event5"},
        {"t", "00/00/0000 00:00:00 0 -60"},
        {"ce", "UTF-8"},
        {"c.a.action", "Draw"},
        {"c.a.b", "dotted"},
        {"c.a", "x"},
        {"c.name", "é"},
        {"c.list", "x,y"},
        {"c.a.AppID", "MyApp 2.1 (210)"},
        {"c.a.CarrierName", "Unknown"},
        {"c.a.OSVersion", "iOS 9.0"},
        {"c.a.Resolution", "2048x1536"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(field(action, key), value) << key;
    EXPECT_NE(field(action, "c.a.DeviceName"), "mine");
    EXPECT_EQ(field(action, "aid").size(), 33u);
    EXPECT_FALSE(action->containsKey("ts") || action->containsKey("c.events") ||
                 action->containsKey("c.a.privacy.mode") || action->containsKey("vid"));

    const auto& state = hits[1];
    EXPECT_EQ(field(state, "pageName"), "MyApp/210");
    EXPECT_FALSE(state->containsKey("pe") || state->containsKey("c.a.action"));
    EXPECT_EQ(field(state, "aid"), field(action, "aid"));
}

TEST(HitTest, OfflineTrackingSendsTheTimestampAndUnknownPrivacyMarksTheHits)
{
    AnalyticsTestServer server;
    ns::TimeZone::setSystemTimeZoneName("GMT-05:00");
    AnalyticsTestScope scope(collectionConfiguration(
        server.host(), "\"offlineEnabled\": true, \"privacyDefault\": \"optunknown\", \"charset\": \"ISO-8859-1\""));
    RVQMobile::setUserIdentifier("user-1");
    RVQMobile::trackState("Home", nullptr);
    scope.settle();
    auto rows =
        readWithPythonSQLite(scope.cacheFolder() + "/RVQMobileDataCache.sqlite", "SELECT URL, TIMESTAMP FROM HITS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(server.hitCount(), 0u);
    RVQMobile::setPrivacyStatus(1);
    ASSERT_TRUE(server.waitForHits(1));

    auto hit = decodeHitsWithPython(hitTexts(server)).at(0);
    EXPECT_EQ(field(hit, "t"), "00/00/0000 00:00:00 0 300");
    EXPECT_EQ(field(hit, "c.a.privacy.mode"), "unknown");
    EXPECT_EQ(field(hit, "vid"), "user-1");
    EXPECT_EQ(field(hit, "ce"), "ISO-8859-1");
    EXPECT_EQ(field(hit, "pageName"), "Home");
    // The stored timestamp, sent as it was stored.
    EXPECT_EQ(field(hit, "ts"), std::to_string((*rows[0])[1].integerValue()));
    EXPECT_EQ(server.hits().at(0).hitText, (*rows[0])[0].stringOr());
}

} // namespace
