/*
 * Checks how a campaign referrer gets from the acquisition service's answer into the install hit
 * and the lifecycle data. The first tests feed answer bodies and Base64 text straight to the
 * decoders, without a server. The fixture tests launch the application against two local servers,
 * one standing for collection and one for acquisition, and compare the hit sent with the answer
 * given. They cover an answer in time, one after the time-out and one that is incomplete; the
 * time-out runs on the scope's clock, which the test advances by hand.
 */
#include "analytics/RVQAcquisition.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char kDomain[] = "voruza.test";

std::string base64(const std::string& text)
{
    return ns::Data::fromString(text).base64EncodedString();
}

// An acquisition answer whose entry of the maker's domain carries `value`, after one of another domain.
std::string answerWith(const std::string& value, const std::string& domain = kDomain)
{
    return R"({"stuff": [{"dmn": "elsewhere.test", "cn": "referrer", "cv": "json=e30="},
                         {"dmn": ")" +
           domain + R"(", "cn": "referrer", "cv": ")" + value + R"("}]})";
}

TEST(AcquisitionAnswerTest, DecodesTheReferrerCookieOrSaysWhyNot)
{
    const std::string spring = R"({"utm_campaign": "spring", "utm_source": "mail", "utm_term": "pens", "x": "y"})";
    std::string wrapped = base64(spring);
    // JSON escapes, which the answer's parser turns into the blanks and line breaks themselves.
    wrapped.insert(8, " \\n\\t").insert(20, "\\r\\n\\f ");
    struct Case {
        const char* name;
        std::string body;
        bool decodes;
        const char* message;
    };
    // Each failing row breaks one step, from the outer JSON through the stuff array, the domain,
    // the prefix and the Base64 to the inner JSON and its required fields. The expected text is
    // only a part of the message. In the short group row, 9 characters make two full groups and
    // one left over.
    const Case cases[] = {
        {"lower-case prefix", answerWith("json=" + base64(spring)), true, ""},
        {"upper-case prefix", answerWith("JSON=" + base64(spring)), true, ""},
        {"blanks and line breaks in the Base64", answerWith("json=" + wrapped), true, ""},
        {"a stray character", answerWith("json=*" + base64(spring)), false,
         "Unable to decode acquisition response data"},
        {"a short last group", answerWith("json=" + base64(spring).substr(0, 9)), false,
         "Unable to decode acquisition"},
        {"no source", answerWith("json=" + base64(R"({"utm_campaign": "spring"})")), false,
         "Acquisition referrer data was not complete, ignoring"},
        {"a text source only counts", answerWith("json=" + base64(R"({"utm_campaign": "a", "utm_source": 3})")), false,
         "not complete"},
        {"another domain only", answerWith("json=" + base64(spring), "other.test"), false,
         "Unable to find acquisition service cookie"},
        {"no prefix", answerWith(base64(spring)), false, "Invalid KWZ cookie value"},
        {"decoded text not JSON", answerWith("json=" + base64("spring")), false,
         "Unable to get json object from decoded acquisition data"},
        {"decoded JSON not an object", answerWith("json=" + base64("[1]")), false,
         "JSON response for decoded acquisition data is incorrect"},
        {"no stuff", R"({"things": []})", false, "(no stuff parameter in response)"},
        {"stuff not an array", R"({"stuff": {}})", false, "(no stuff parameter in response)"},
        {"not JSON", "<html>", false, "Unable to parse acquisition service response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        ns::DictionaryPtr data = RVQReferrerDataFromAnswer(c.body, kDomain, messages);
        if (c.decodes) {
            ASSERT_TRUE(data);
            // Of the four entries in the source text, "x" is left out and the three utm_ ones
            // remain.
            EXPECT_EQ(data->count(), 3u);
            EXPECT_EQ(data->objectForKey("utm_campaign").stringOr(), "spring");
            EXPECT_EQ(data->objectForKey("utm_term").stringOr(), "pens");
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_FALSE(data);
            // ASSERT, because front() on an empty vector is undefined.
            ASSERT_FALSE(messages.empty());
            EXPECT_NE(messages.front().find(c.message), std::string::npos) << messages.front();
        }
    }
}

TEST(AcquisitionAnswerTest, Base64KeepsToItsAlphabet)
{
    // Blanks are skipped anywhere and empty text decodes to empty data, which is not a failure.
    // Padding is required and may stand only at the end of a full group: "aGk" lacks it, "aG=k"
    // has it too early and "aGk==" has one sign too many. The '-' of the URL-safe alphabet is
    // refused.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"aGk=", "hi"},         {"aGl0", "hit"},        {" a G\nk = ", "hi"},   {"", ""},
        {"aGk", std::nullopt},  {"aG=k", std::nullopt}, {"a-Gk", std::nullopt}, {"aGk==", std::nullopt},
        {"=aGk", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto decoded = RVQDecodeBase64(text);
        // Stops the test on a mismatch, so *expected below is read only when it holds a value.
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << text;
        if (decoded) {
            EXPECT_EQ(std::string(decoded->view()), *expected) << text;
        }
    }
}

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The servers are members and already listening, so their ports can go into the
        // configuration. The time-out of 5 set here is what the late answer test advances the
        // clock by.
        scope = std::make_unique<AnalyticsTestScope>(
            collectionConfiguration(collection.host(), "\"referrerTimeout\": 5",
                                    "\"acquisition\": {\"server\": \"" + services.host() + "\", \"appid\": \"app1\"}"),
            AnalyticsBundleInfo{}, AnalyticsLifecycle::Measured);
        settings = scope->folder() + "/Configuration.plist";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before use() is given its path. The domain written is the one answerWith() uses by
        // default; without a match the referrer entry would not be found.
        std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>"
                                << kRVQMakerCookieDomainKey << "</key><string>" << kDomain
                                << "</string></dict></plist>";
        ns::testing::ConfigurationFile::use(settings);
        RVQMobile::setDebugLogging(true);
    }
    void TearDown() override
    {
        // The scope goes first, while the servers its configuration names are still running.
        scope.reset();
        ns::testing::ConfigurationFile::use("");
        ns::testing::SharedInstance<ui::Application>::drop();
    }
    // Call this after scripting the acquisition answer, because the launch is what sends that
    // request. The shared Application is dropped first so that the launch starts from a new one.
    void launch()
    {
        ns::testing::SharedInstance<ui::Application>::drop();
        RVQMobile::runOnLoad();
        ui::Application::sharedApplication()->launch();
        scope->settle();
    }

    // Declared first and so destroyed last, which keeps the log captured while the servers shut
    // down.
    LogLines log;
    AnalyticsTestServer collection;
    AnalyticsTestServer services;
    std::unique_ptr<AnalyticsTestScope> scope;
    std::string settings;
};

TEST_F(AcquisitionTest, AnAnswerInTimeGoesIntoTheInstallHitAndTheLifecycleData)
{
    services.answer("/app1",
                    {.body = answerWith("json=" + base64(R"({"utm_campaign": "spring", "utm_source": "mail"})"))});
    launch();
    ASSERT_TRUE(collection.waitForHits(1));
    const std::string text = collection.hits()[0].hitText;
    // The campaign values stand at the end of the hit, just before the closing AQE=1, in this
    // order.
    EXPECT_NE(text.find("&utm_campaign=spring&utm_source=mail&AQE=1"), std::string::npos) << text;
    auto decoded = decodeHitsWithPython({text});
    // Each campaign field of the install hit points at the query value of its own name.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"name", "D=utm_campaign"},
                                                          {"content", "D=utm_content"},
                                                          {"medium", "D=utm_medium"},
                                                          {"source", "D=utm_source"},
                                                          {"term", "D=utm_term"},
                                                          {"trackingcode", "D=trackingcode"}})
        EXPECT_EQ(decoded[0]->objectForKey("c.a.referrer.campaign." + key).stringOr("<missing>"), value) << key;
    EXPECT_EQ(decoded[0]->objectForKey("c.a.InstallEvent").stringOr(), "InstallEvent");

    auto requests = services.requestsFor("/app1");
    // One launch asks the acquisition service exactly once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userAgent, scope->core().device().defaultUserAgent());
    scope->settle();
    auto context = scope->core().lifecycle().contextData();
    // Unlike the hit, whose fields point at query values, the lifecycle data takes the values
    // themselves. Fields the answer lacks keep their pointer.
    EXPECT_EQ(context->objectForKey("a.referrer.campaign.name").stringOr(), "spring");
    EXPECT_EQ(context->objectForKey("a.referrer.campaign.source").stringOr(), "mail");
    EXPECT_EQ(context->objectForKey("a.referrer.campaign.term").stringOr(), "D=utm_term"); // not in the answer
    EXPECT_TRUE(log.contains("Analytics - Received Referrer Data"));
}

TEST_F(AcquisitionTest, AfterTheTimeOutTheHitGoesWithoutTheCampaign)
{
    services.answer("/app1", {.body = answerWith("json=" + base64(R"({"utm_campaign": "late", "utm_source": "mail"})")),
                              .hold = true});
    launch();
    // Waits until the request is held, so the zero below shows a hit waiting for its referrer. The
    // clock is then moved by exactly the configured 5 seconds, which is enough to let the hit go.
    ASSERT_TRUE(services.waitUntilHeld());
    EXPECT_EQ(collection.hitCount(), 0u);
    scope->clock().advance(5s);
    ASSERT_TRUE(collection.waitForHits(1));
    // The '=' after the name matters: a pointer such as "D=utm_campaign" also contains the name,
    // but no '=' follows it.
    EXPECT_EQ(collection.hits()[0].hitText.find("&utm_campaign="), std::string::npos);
    services.release();
    // The late answer is handled on another thread and LogLines has no wait of its own, so this
    // polls in real time, for about 10 seconds at most (2000 times 5 ms).
    for (int i = 0; i < 2000 && !log.contains("Analytics - Acquisition referrer timed out"); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(log.contains("Analytics - Acquisition referrer timed out"));
    scope->settle();
    // The pointer is still there, so the late answer "late" was not merged in.
    EXPECT_EQ(scope->core().lifecycle().contextData()->objectForKey("a.referrer.campaign.name").stringOr(),
              "D=utm_campaign");
}

TEST_F(AcquisitionTest, AFailedAnswerReleasesTheHitUnchanged)
{
    // Without utm_source the referrer counts as incomplete. No clock is advanced here, so it is
    // the rejected answer, not the time-out, that lets the hit go.
    services.answer("/app1", {.body = answerWith("json=" + base64(R"({"utm_campaign": "spring"})"))});
    launch();
    ASSERT_TRUE(collection.waitForHits(1));
    EXPECT_EQ(collection.hits()[0].hitText.find("utm_campaign="), std::string::npos);
    EXPECT_TRUE(log.contains("Analytics - Acquisition referrer data was not complete, ignoring"));
}

} // namespace
