#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQMobileDefaultClient.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>

namespace {

const char* kEveryKey = R"({
  "version": "7.7",
  "analytics": {"rsids": "suiteA", "server": "collect.example", "charset": "ISO-8859-1", "ssl": true,
                "offlineEnabled": 1, "lifecycleTimeout": 120, "referrerTimeout": 5, "batchLimit": 10,
                "privacyDefault": "optunknown", "poi": [["home", 52.5, 13.4, 200]]},
  "acquisition": {"appid": "app7", "server": "acq.example"},
  "pivora": {"clientCode": "client9"},
  "cohortia": {"server": "kwz.example"}
})";

TEST(ConfigTest, EachKeyIsReadAndAMissingFileLeavesTheDefaults)
{
    {
        LogLines log;
        AnalyticsTestScope scope;
        RVQMobileConfig& c = scope.core().config();
        // The normal case of a build without one: a note, not an error.
        EXPECT_EQ(log.levelsOf("Config - No config file found; analytics stay off."),
                  std::vector<ns::LogLevel>{ns::LogLevel::Info});
        EXPECT_FALSE(log.contains("RVQMobile Error"));
        EXPECT_EQ(c.version(), "1.0");
        EXPECT_FALSE(c.reportSuiteIDs() || c.trackingServer() || c.clientCode() || c.kwzServer() ||
                     c.acquisitionServer() || c.acquisitionAppIdentifier());
        EXPECT_EQ(c.characterSet(), "UTF-8");
        EXPECT_EQ(c.lifecycleTimeout(), 300);
        EXPECT_EQ(c.referrerTimeout(), 0);
        EXPECT_EQ(c.batchLimit(), 0u);
        EXPECT_EQ(c.defaultLocationTimeout(), 0);
        EXPECT_FALSE(c.ssl() || c.offlineTrackingEnabled() || c.pointsOfInterest());
        EXPECT_EQ(c.privacyStatus(), 1u);
        EXPECT_FALSE(c.usingAnalytics() || c.usingPivora() || c.usingCohortia() || c.referrerConfigured());
    }
    AnalyticsTestScope scope(kEveryKey);
    RVQMobileConfig& c = scope.core().config();
    EXPECT_EQ(c.version(), "7.7");
    EXPECT_EQ(c.reportSuiteIDs(), "suiteA");
    EXPECT_EQ(c.trackingServer(), "collect.example");
    EXPECT_EQ(c.characterSet(), "ISO-8859-1");
    EXPECT_TRUE(c.ssl() && c.offlineTrackingEnabled());
    EXPECT_EQ(c.lifecycleTimeout(), 120);
    EXPECT_EQ(c.referrerTimeout(), 5);
    EXPECT_EQ(c.batchLimit(), 10u);
    EXPECT_EQ(c.privacyStatus(), 3u);
    ASSERT_TRUE(c.pointsOfInterest());
    EXPECT_EQ(c.pointsOfInterest()->count(), 1u);
    EXPECT_EQ(c.acquisitionAppIdentifier(), "app7");
    EXPECT_EQ(c.acquisitionServer(), "acq.example");
    EXPECT_EQ(c.clientCode(), "client9");
    EXPECT_EQ(c.defaultLocationTimeout(), 2); // the section is there, its key is not
    EXPECT_EQ(c.kwzServer(), "kwz.example");
    EXPECT_TRUE(c.usingAnalytics() && c.usingPivora() && c.usingCohortia() && c.referrerConfigured());
    EXPECT_EQ(RVQMobile::version(), "4.1.2");
}

TEST(ConfigTest, PrivacyDefaultsAndChanges)
{
    // The file's texts are matched exactly; anything else opts in.
    const std::pair<const char*, unsigned> defaults[] = {
        {"optedin", 1}, {"optedout", 2}, {"optunknown", 3}, {"OptedOut", 1}, {"", 1}};
    for (const auto& [text, status] : defaults) {
        std::string name = text;
        EXPECT_EQ(RVQMobileConfig::privacyStatusFromString(&name), status) << text;
    }

    const std::string offline = collectionConfiguration("127.0.0.1:9", "\"offlineEnabled\": true");
    const std::string online = collectionConfiguration("127.0.0.1:9");
    {
        AnalyticsTestScope scope(offline);
        RVQMobile::setPrivacyStatus(3);
        EXPECT_EQ(RVQMobile::privacyStatus(), 3);
        auto stored = readWithPythonPlistlib(scope.defaultsPath());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->objectForKey("PrivacyStatus").integerValue(), 3);

        // The same stored 3 under a file without offline tracking reads as opted in, and stays stored.
        std::filesystem::remove(scope.bundlePath() + "/RVQMobileConfig.json");
        std::ofstream(scope.bundlePath() + "/RVQMobileConfig.json") << online;
        LogLines log;
        scope.relaunch();
        EXPECT_EQ(RVQMobile::privacyStatus(), 1);
        EXPECT_TRUE(log.contains("RVQMobile Error: Analytics - Default privacy status cannot be Unknown when offline "
                                 "tracking is disabled, overriding to OptIn"));
        EXPECT_EQ(readWithPythonPlistlib(scope.defaultsPath())->objectForKey("PrivacyStatus").integerValue(), 3);
    }
    {
        // Unknown without offline tracking changes nothing, not even the worker, which would open its database.
        AnalyticsTestScope scope(online);
        const std::string database = scope.cacheFolder() + "/RVQMobileDataCache.sqlite";
        RVQMobile::setPrivacyStatus(3);
        EXPECT_EQ(RVQMobile::privacyStatus(), 1);
        EXPECT_FALSE(std::filesystem::exists(database));
        EXPECT_FALSE(readWithPythonPlistlib(scope.defaultsPath()));
        // An invalid status stores nothing but still kicks the worker.
        RVQMobile::setPrivacyStatus(7);
        EXPECT_EQ(RVQMobile::privacyStatus(), 1);
        scope.settle();
        EXPECT_TRUE(std::filesystem::exists(database));
        auto stored = readWithPythonPlistlib(scope.defaultsPath());
        EXPECT_FALSE(stored && stored->containsKey("PrivacyStatus"));
    }
}

TEST(ConfigTest, LifetimeValueIsStoredAsDecimalText)
{
    AnalyticsTestScope scope(collectionConfiguration("127.0.0.1:9"));
    scope.core().setLifetimeValue(12.5);
    EXPECT_EQ(RVQMobile::lifetimeValue(), 12.5);
    scope.core().setLifetimeValue(std::nan(""));
    EXPECT_EQ(RVQMobile::lifetimeValue(), 0);
    EXPECT_EQ(readWithPythonPlistlib(scope.defaultsPath())->objectForKey("RVQ_LIFETIME_VALUE"), ns::Value("0"));

    ns::UserDefaults::standardUserDefaults()->setObject("abc", "RVQ_LIFETIME_VALUE");
    scope.relaunch();
    EXPECT_EQ(RVQMobile::lifetimeValue(), 0);
    ns::UserDefaults::standardUserDefaults()->setObject("7.25", "RVQ_LIFETIME_VALUE");
    scope.relaunch();
    EXPECT_EQ(RVQMobile::lifetimeValue(), 7.25);
}

TEST(ConfigTest, VisitorIdentifierComesFromTheServiceOrIsGeneratedOnceAndKept)
{
    const char* const generated("^[0-7][0-9A-F]{15}-[0-3][0-9A-F]{15}$");
    const std::string given(33, 'Q');
    struct Case {
        std::string answer;
        bool hold;
        bool fromService;
    };
    const Case cases[] = {
        {"{\"id\": \"" + given + "\"}", false, true},
        {"{\"id\": \"" + std::string(32, 'Q') + "\"}", false, false},
        {"{\"id\": \"" + given + "\"}", true, false}, // held past the half-second time-out
        {"not json", false, false},
    };
    for (const auto& c : cases) {
        AnalyticsTestServer server;
        server.setIdAnswer(c.answer, c.hold);
        AnalyticsTestScope scope(collectionConfiguration(server.host()));
        auto first = std::async(std::launch::async, [] { return RVQMobile::trackingIdentifier(); });
        if (c.hold) {
            ASSERT_TRUE(server.waitUntilHeld());
            scope.clock().advance(std::chrono::milliseconds(600));
        }
        std::optional<std::string> id = first.get();
        server.release();
        ASSERT_TRUE(id);
        if (c.fromService)
            EXPECT_EQ(*id, given);
        else
            EXPECT_TRUE(ns::testing::regexMatches(*id, generated)) << *id;
        EXPECT_EQ(readWithPythonPlistlib(scope.defaultsPath())->objectForKey("VORUZAMOBILE_STOREDDEFAULTS_AID"),
                  ns::Value(*id));

        scope.relaunch();
        EXPECT_EQ(RVQMobile::trackingIdentifier(), id);
        EXPECT_EQ(server.idRequests(), 1);
    }
}

TEST(ConfigTest, RequestsUseHttpsUnlessAimedAtThisMachineWithSslOff)
{
    AnalyticsTestScope scope(collectionConfiguration("collect.example"));
    const RVQMobileConfig& c = scope.core().config();
    const std::pair<const char*, const char*> hosts[] = {
        {"collect.example", "https"},   {"127.0.0.1:8080", "http"}, {"127.9.9.9", "http"},
        {"localhost:1", "http"},        {"[::1]:80", "http"},       {"128.0.0.1", "https"},
        {"127.0.0.1.example", "https"},
    };
    for (const auto& [host, scheme] : hosts)
        EXPECT_EQ(c.schemeForHost(host), scheme) << host;
    EXPECT_EQ(scope.core().worker().baseURL(), "https://collect.example/b/ss/suite1%2Csuite2/0/OIP-4.1.2/");
}

} // namespace
