/*
 * Sends one state and one action from AnalyticService through the real client to a local server,
 * then opts out and checks that nothing more arrives. The hits are decoded outside the client, by
 * Python, so the test does not rely on the client's own reading of its format.
 */
#include "analytics/RVQMobile.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/CrashReporter.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

namespace {

// The application's own calls through the real client, to a collection server on this machine.
TEST(RealAnalyticsClientTest, StatesAndActionsReachTheServiceUntilCrashReportingIsOptedOut)
{
    AnalyticsTestServer server;
    AnalyticsTestScope scope(collectionConfiguration(server.host()));
    // Instances left by earlier tests are dropped so that new ones are made under this scope's
    // configuration.
    ns::testing::SharedInstance<AnalyticService>::drop();
    ns::testing::SharedInstance<CrashReporter>::drop();
    AnalyticService::startDataCollectionWithProductVersion("3.1", "pelloc", "client12char");
    AnalyticService::trackActionWithId("Tap", ns::Dictionary::create({{"rvq.mobile.event.area", "canvas"}}));
    // An assertion, because hits 0 and 1 are indexed below.
    ASSERT_TRUE(server.waitForHits(2));

    std::vector<std::string> texts;
    for (const auto& hit : server.hits())
        texts.push_back(hit.hitText);
    auto hits = decodeHitsWithPython(texts);
    EXPECT_EQ(hits[0]->objectForKey("pageName").stringOr(), "Home");
    EXPECT_EQ(hits[0]->objectForKey("c.rvq.page.pageInfo.productVersion").stringOr(), "3.1");
    EXPECT_EQ(hits[0]->objectForKey("c.rvq.user.profile.attributes.clientId").stringOr(), "client12char");
    EXPECT_EQ(hits[1]->objectForKey("pev2").stringOr(), "TVACTION:Tap");
    EXPECT_EQ(hits[1]->objectForKey("c.rvq.mobile.event.area").stringOr(), "canvas");

    CrashReporter::setOptIn(false);
    EXPECT_FALSE(CrashReporter::optIn());
    EXPECT_EQ(readWithPythonPlistlib(scope.defaultsPath())->objectForKey("PrivacyStatus").integerValue(), 2);
    AnalyticService::trackStateWithId("Settings");
    // Settling comes before the count; otherwise a late third hit could be missed.
    scope.settle();
    EXPECT_EQ(server.hitCount(), 2u);
    EXPECT_EQ(RVQMobile::trackingGetQueueSize(), 0u);
    // Dropped while the scope and server still exist, since both are destroyed at the end of the
    // test.
    ns::testing::SharedInstance<AnalyticService>::drop();
}

} // namespace
