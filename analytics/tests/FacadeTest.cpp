#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQMobile.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FacadeTest, WithoutAConfigurationGuardedCallsDoNothingAndWarnOnlyWhileDebugging)
{
    AnalyticsTestScope scope;
    auto calls = [] {
        RVQMobile::trackState("s", nullptr);
        RVQMobile::trackAction("a", ns::Dictionary::create({{"k", "v"}}));
        RVQMobile::trackActionFromBackground("b", nullptr);
        RVQMobile::trackTimedActionStart("t", nullptr);
        RVQMobile::trackLifetimeValueIncrease(5, nullptr);
        RVQMobile::trackingSendQueuedHits();
        RVQMobile::trackingClearQueue();
        EXPECT_FALSE(RVQMobile::trackingTimedActionExists("t"));
        EXPECT_FALSE(RVQMobile::trackingIdentifier());
        EXPECT_EQ(RVQMobile::trackingGetQueueSize(), 0u);
        EXPECT_FALSE(RVQMobile::pivoraCreateRequest("banner", "", nullptr));
        RVQMobile::pivoraLoadRequest(nullptr, [](const std::optional<std::string>&) { ADD_FAILURE(); });
    };
    const std::string warning = "RVQMobile Warning: Analytics - Your config file is not set up to use Analytics";
    {
        LogLines log;
        calls();
        EXPECT_FALSE(log.contains(warning));
    }
    {
        LogLines log;
        RVQMobile::setDebugLogging(true);
        EXPECT_TRUE(RVQMobile::debugLogging());
        calls();
        EXPECT_TRUE(log.contains(warning));
        EXPECT_TRUE(log.contains("RVQMobile Warning: Pivora - Your config file is not set up to use Pivora"));
    }
    EXPECT_EQ(RVQMobile::version(), "4.1.2");
    // Nothing was stored or queued anywhere.
    EXPECT_FALSE(std::filesystem::exists(scope.cacheFolder() + "/RVQMobileDataCache.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(scope.cacheFolder() + "/RVQMobileTimedEventsCache.sqlite"));
}

TEST(FacadeTest, DeviceAndApplicationFacts)
{
    struct Case {
        AnalyticsBundleInfo bundle;
        const char* applicationID;
        const char* pageName;
    };
    const Case cases[] = {
        {{"MyApp", "210", "2.1"}, "MyApp 2.1 (210)", "MyApp/210"},
        {{"MyApp", "210", ""}, "MyApp (210)", "MyApp/210"},
        {{"MyApp", "", ""}, "MyApp", "MyApp"},
    };
    for (const auto& c : cases) {
        AnalyticsTestScope scope(std::nullopt, c.bundle);
        RVQDeviceInfo device;
        EXPECT_EQ(device.applicationID(), c.applicationID);
        EXPECT_EQ(device.defaultPageName(), c.pageName);
        EXPECT_EQ(device.carrier(), "Unknown");
    }
    AnalyticsTestScope scope;
    ns::Device::setCarrierName("Carrier X");
    ns::Device::setSystemVersion("8.3");
    ns::Device::setModelIdentifier("iPad");
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    RVQDeviceInfo device;
    EXPECT_EQ(device.carrier(), "Carrier X");
    EXPECT_EQ(device.operatingSystem(), "iOS 8.3");
    EXPECT_EQ(device.defaultUserAgent(), "Mozilla/5.0 (iPad; CPU OS 8_3 like Mac OS X; en-US)");
    EXPECT_FALSE(device.platform().empty());
}

} // namespace
