#include "publish/base/VoruzaPublishAPIClient.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/URLConnections.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

namespace {

std::optional<ns::Value> replyJson(const char* text)
{
    return text ? ns::JSONSerialization::JSONObjectWithData(std::string_view(text)) : std::nullopt;
}

TEST(VoruzaPublishErrorTest, RepliesAndStatusesBecomeCodesOfTheClientsDomain)
{
    const auto timeout = ns::URLErrorWithCode(ns::kURLErrorTimedOut, "http://x");
    const auto offline = ns::URLErrorWithCode(ns::kURLErrorNotConnectedToInternet, "http://x");
    const struct {
        long status;
        const char* reply;
        ns::ErrorPtr transport;
        long code;        // 0: no error
        const char* text; // the description, or nullptr for none
        const char* domain = VoruzaPublishErrorDomain;
    } cases[] = {
        {200, R"({"valid":true,"projects":[]})", nullptr, 0, nullptr},
        {200, R"({"projects":[]})", nullptr, 0, nullptr},
        {200, R"({"valid":"0","code":"7"})", nullptr, 7, nullptr},
        {200, R"({"valid":false,"code":2})", nullptr, 2, nullptr},
        {200, R"({"valid":false})", nullptr, 999, "Request Failed: Unknown Error"},
        {503, R"({"valid":false,"code":0})", nullptr, 503, "Request Failed: Service Unavailable (503)"},
        {404, R"({"valid":true})", nullptr, 404, "Request Failed: Not Found (404)"},
        {500, nullptr, nullptr, 500, "Request Failed: Server Error (500)"},
        {418, nullptr, nullptr, 999, "Request Failed: Unknown Error"},
        {200, R"({"valid":null})", nullptr, 0, nullptr},
        {0, nullptr, offline, -1009, "Request Failed: Offline"},
        {0, nullptr, timeout, ns::kURLErrorTimedOut, nullptr, ns::kURLErrorDomain},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.status) + " " + (c.reply ? c.reply : "(no reply)");
        const auto error = VoruzaPublishErrorForReply(c.status, replyJson(c.reply), c.transport);
        if (c.code == 0) {
            EXPECT_FALSE(error) << label;
            continue;
        }
        ASSERT_TRUE(error) << label;
        EXPECT_EQ(error->domain(), c.domain) << label;
        EXPECT_EQ(error->code(), c.code) << label;
        if (c.text)
            EXPECT_EQ(error->localizedDescription(), c.text) << label;
        else if (c.transport)
            EXPECT_EQ(error, c.transport) << label << ": kept unchanged";
        else
            EXPECT_FALSE(error->userInfo()->containsKey(ns::kLocalizedDescriptionKey)) << label;
    }
    // A reply's messages travel in the user info.
    const auto error = VoruzaPublishErrorForReply(200, replyJson(R"({"valid":0,"code":3,"messages":["m"]})"), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3);
    auto messages = error->userInfo()->objectForKey("messages").array();
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->count(), 1u);
}

class VoruzaPublishAPIClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::Bundle::setPreferredLanguages({"fr"});
        ns::Locale::setCurrentLocaleIdentifier("fr_CA");
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        ns::testing::settleURLConnections();
        VoruzaPublishContentService::setShared(nullptr);
        VoruzaPublishUserService::setShared(nullptr);
        ns::testing::ConfigurationFile::use("");
        ns::Bundle::setPreferredLanguages({});
        ns::Locale::setCurrentLocaleIdentifier("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
    }

    VoruzaPublishNetworkResponse search(const ns::DictionaryPtr& params)
    {
        std::optional<VoruzaPublishNetworkResponse> got;
        int calls = 0;
        VoruzaPublishProject::projectsSearchWithParams(params, [&](const VoruzaPublishNetworkResponse& r) {
            got = r;
            ++calls;
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return calls > 0; }));
        ns::testing::settleURLConnections();
        EXPECT_EQ(calls, 1);
        return got.value_or(VoruzaPublishNetworkResponse{});
    }

    ns::testing::ManualClockScope clock;

    publish_testing::PortfolioServer server;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishAPIClientTest, TheSearchAsksTheProjectsPathWithKeyLocaleAndParameters)
{
    server.setProjectsPage(2, 7, 3);
    auto response = search(ns::Dictionary::create({{"vetrin", ns::Value(277)}, {"page", ns::Value(2)}}));
    EXPECT_FALSE(response.error);
    EXPECT_TRUE(response.successful);
    ASSERT_TRUE(response.responseObject);
    auto projects = response.responseObject->objectForKey("projects").array();
    ASSERT_TRUE(projects);
    ASSERT_EQ(projects->count(), 3u);
    EXPECT_EQ(projects->objectAtIndex(0).dictionary()->objectForKey("id").integerValue(), 7);

    auto asked = server.requestsTo("/v2/projects");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, (std::map<std::string, std::string>{
                                  {"api_key", "pelloc-app"}, {"locale", "fr_CA"}, {"vetrin", "277"}, {"page", "2"}}));

    // Without a region the locale's is "US"; the key and locale stay single values whatever they hold.
    ns::Locale::setCurrentLocaleIdentifier("fr");
    auth->setClientID("a&b=c");
    (void)search(nullptr);
    asked = server.requestsTo("/v2/projects");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].query, (std::map<std::string, std::string>{{"api_key", "a&b=c"}, {"locale", "fr_US"}}));
}

TEST_F(VoruzaPublishAPIClientTest, FailedAndMisshapenRepliesAnswerOnceAsTheirCodes)
{
    server.failNextSearches({500, "oops"});
    auto response = search(nullptr);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->domain(), VoruzaPublishErrorDomain);
    EXPECT_EQ(response.error->code(), 500);

    server.failNextSearches({200, R"({"valid":false,"code":2})"});
    response = search(nullptr);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->code(), 2);

    // No list: unsuccessful, without an error, and the reply is there to read.
    server.failNextSearches({200, R"({"valid":true,"projects":{"a":1}})"});
    response = search(nullptr);
    EXPECT_FALSE(response.error);
    EXPECT_FALSE(response.successful);
    ASSERT_TRUE(response.responseObject);

    server.failNextSearches({200, "{\"projects\":[1,"});
    response = search(nullptr);
    ASSERT_TRUE(response.error) << "a reply that is not JSON fails";
    EXPECT_FALSE(response.successful);
}

TEST_F(VoruzaPublishAPIClientTest, APersonIsLookedUpOnTheUserPathPastTheCache)
{
    server.setUser("ann", "Ann Example");
    std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
    VoruzaPublishUser::userWithIdentifier("ann", [&](const auto& r) { answers.push_back(r); });
    VoruzaPublishUser::userWithIdentifier("nobody", [&](const auto& r) { answers.push_back(r); });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answers.size() == 2; }));
    ns::testing::settleURLConnections();
    auto ann = answers[0]->result ? answers[0] : answers[1];
    auto nobody = answers[0]->result ? answers[1] : answers[0];
    ASSERT_TRUE(ann->result);
    EXPECT_EQ(ann->result->displayName, "Ann Example");
    EXPECT_EQ(ann->result->uniqueID, 1);
    EXPECT_FALSE(ann->error);
    EXPECT_FALSE(nobody->result);
    ASSERT_TRUE(nobody->error);
    EXPECT_EQ(nobody->error->code(), 404);
    auto asked = server.requestsTo("/v2/users/ann");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query.at("locale"), "fr_CA");
}

TEST_F(VoruzaPublishAPIClientTest, AnEnvironmentWithoutAGatewaySendsNothing)
{
    const struct {
        std::int64_t endpoint;
        bool gateway;
    } cases[] = {{1, true}, {2, true}, {3, true}, {0, false}, {4, false}};
    for (const auto& c : cases) {
        auth->setEndpoint(c.endpoint);
        EXPECT_EQ(VoruzaPublishAPIClient::imsFolivoGatewayBaseURL().has_value(), c.gateway) << c.endpoint;
    }
    client = VoruzaPublishAPIClient::installShared();
    auto response = search(nullptr);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->domain(), ns::kURLErrorDomain);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
