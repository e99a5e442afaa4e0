#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQPivora.h"
#include "analytics/RVQPlaces.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using namespace std::chrono_literals;
using Pairs = std::vector<std::pair<std::string, std::string>>;

const std::string kPath = "/m2/pelloc/ubox/raw";

// The personalisation service is the loopback server under "pelloc.localhost", which resolves to it.
class PivoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope = std::make_unique<AnalyticsTestScope>(
            collectionConfiguration(server.host(), "\"poi\": [[\"Depot\", 10.0, 20.0, 500]]",
                                    "\"pivora\": {\"clientCode\": \"pelloc\", \"timeout\": 5}"));
        settings = scope->folder() + "/Configuration.plist";
        std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>"
                                << kRVQPersonalisationDomainSuffixKey
                                << "</key><string>.localhost:" << server.host().substr(server.host().find(':') + 1)
                                << "</string></dict></plist>";
        ns::testing::ConfigurationFile::use(settings);
        RVQMobile::setDebugLogging(true);
    }
    void TearDown() override
    {
        RVQMobile::pivoraClearCookies();
        scope.reset();
        ns::testing::ConfigurationFile::use("");
        ns::testing::SharedInstance<ui::Application>::drop();
    }

    struct Outcome {
        bool called = false;
        std::optional<std::string> content;
        bool onProcessingQueue = false;
    };
    // Loads the request and runs the main loop until its callback has run.
    Outcome load(const std::shared_ptr<RVQPivoraLocationRequest>& request)
    {
        auto outcome = std::make_shared<Outcome>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        RVQMobileCore& core = scope->core();
        RVQMobile::pivoraLoadRequest(request, [outcome, done, &core](const std::optional<std::string>& content) {
            outcome->called = true;
            outcome->content = content;
            outcome->onProcessingQueue = core.isProcessingQueue();
            *done = true;
            // A callback on the processing queue wakes the main loop, which waits for its own work.
            ns::dispatch::async(ns::dispatch::mainQueue(), [] {});
        });
        auto deadline = std::chrono::steady_clock::now() + 20s;
        ns::RunLoop::main().runUntil([&] { return *done || std::chrono::steady_clock::now() > deadline; });
        EXPECT_TRUE(outcome->called);
        return *outcome;
    }
    // The query of the last request the service got, as python3's urllib.parse reads it.
    Pairs lastQuery()
    {
        auto requests = server.requestsFor(kPath);
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? Pairs{} : queryPairsWithPython(requests.back().target);
    }
    static std::map<std::string, std::string> asMap(const Pairs& pairs) { return {pairs.begin(), pairs.end()}; }

    LogLines log;
    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
    std::string settings;
};

TEST_F(PivoraTest, RequestsCarryTheirFieldsAndTheSessionOnceBothCookiesCame)
{
    server.answer(kPath, AnalyticsTestServer::personalisationAnswer("Spring sale", "pc1", "s1"));
    auto parameters = ns::Dictionary::create({{"shelf", "top row"}, {"count", 5}, {"list", ns::Array::create()}});
    auto request = RVQMobile::pivoraCreateRequest("banner", "Welcome", parameters);
    const std::string now = std::to_string(RVQGetTimeSince1970());
    EXPECT_EQ(load(request).content.value_or(""), "Spring sale");
    EXPECT_EQ(lastQuery(), (Pairs{{"mboxContentType", "text/plain;charset=utf-8"},
                                  {"t", now},
                                  {"mboxDefault", "/images/log.gif"},
                                  {"mbox", "banner"},
                                  {"shelf", "top row"}}));
    EXPECT_TRUE(log.contains("Pivora - LocationRequest (banner) Result: Spring sale"));

    (void)load(request);
    EXPECT_EQ(lastQuery(), (Pairs{{"mboxContentType", "text/plain;charset=utf-8"},
                                  {"t", now},
                                  {"mboxDefault", "/images/log.gif"},
                                  {"mboxSession", "s1"},
                                  {"mboxPC", "pc1"},
                                  {"mboxXDomain", "disabled"},
                                  {"mbox", "banner"},
                                  {"shelf", "top row"}}));

    RVQMobile::pivoraClearCookies();
    server.answer(kPath, {.body = "plain", .contentType = "text/plain"});
    (void)load(request);
    auto cleared = asMap(lastQuery());
    EXPECT_FALSE(cleared.count("mboxSession"));
    EXPECT_FALSE(cleared.count("mboxPC"));
    EXPECT_TRUE(server.requestsFor(kPath).back().cookie.empty());
}

TEST_F(PivoraTest, AnOrderRequestsOwnParametersWinAndALifetimeValueGoesAlong)
{
    server.answer(kPath, {.body = "thanks", .contentType = "text/plain"});
    auto order = RVQMobile::pivoraCreateOrderConfirmRequest("order", "o1", "10.00", "p9",
                                                            ns::Dictionary::create({{"orderTotal", "12.50"}}));
    (void)load(order);
    auto query = asMap(lastQuery());
    EXPECT_EQ(query["orderId"], "o1");
    EXPECT_EQ(query["orderTotal"], "12.50");
    EXPECT_EQ(query["productPurchasedId"], "p9");
    EXPECT_FALSE(query.count("a.ltv.amount"));

    RVQMobile::trackLifetimeValueIncrease(7.25, nullptr);
    (void)load(order);
    EXPECT_EQ(asMap(lastQuery())["a.ltv.amount"], "7.25");
}

TEST_F(PivoraTest, FailuresBlanksAndErrorPagesGiveTheDefaultContent)
{
    auto request = RVQMobile::pivoraCreateRequest("banner", "Welcome", nullptr);
    struct Case {
        const char* what;
        AnalyticsTestServer::Answer answer;
        const char* warning;
    };
    const Case cases[] = {
        {"blank", {.body = ""}, "Pivora - LocationRequest (banner) response was blank."},
        {"error page",
         {.status = 500, .body = "<html>oops</html>"},
         "Pivora - Unable to load content for "
         "LocationRequest (banner) - the service "
         "answered with status 500"},
        {"dropped", {.drop = true}, "Pivora - Unable to load content for LocationRequest (banner) - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.answerNext(kPath, c.answer);
        Outcome outcome = load(request);
        EXPECT_EQ(outcome.content.value_or("<none>"), "Welcome");
        EXPECT_FALSE(outcome.onProcessingQueue);
        EXPECT_TRUE(log.contains(c.warning));
    }

    // No name: the default at once, on the processing queue, and nothing sent.
    const std::size_t sent = server.requests().size();
    Outcome unnamed = load(RVQMobile::pivoraCreateRequest("", "Fallback", nullptr));
    EXPECT_EQ(unnamed.content.value_or("<none>"), "Fallback");
    EXPECT_TRUE(unnamed.onProcessingQueue);
    EXPECT_TRUE(log.contains("Pivora - LocationRequest requires a name."));
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(PivoraTest, APlaceLeavesTheRequestsOnceTheDeviceIsOutsideIt)
{
    server.answer(kPath, {.body = "near", .contentType = "text/plain"});
    auto request = RVQMobile::pivoraCreateRequest("banner", "", nullptr);
    RVQMobile::trackLocation({10.0, 20.001, 5}, nullptr);
    (void)load(request);
    auto inside = asMap(lastQuery());
    EXPECT_EQ(inside["a.loc.poi"], "Depot");
    EXPECT_EQ(inside["a.loc.dist"], "110");
    RVQMobile::trackLocation({0, 0, 5}, nullptr);
    (void)load(request);
    auto outside = asMap(lastQuery());
    EXPECT_FALSE(outside.count("a.loc.poi"));
    EXPECT_FALSE(outside.count("a.loc.dist"));
}

} // namespace
