#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "publish/base/testing/PortfolioServer.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using publish_testing::PortfolioServer;

namespace {

// What python's urllib.parse makes of a query or form: "key=value" pairs in their order, joined by ";".
std::string parsedByPython(const std::string& text)
{
    const std::string script = "import sys, urllib.parse\n"
                               "print(';'.join(k + '=' + v for k, v in urllib.parse.parse_qsl(sys.argv[1], "
                               "keep_blank_values=True, strict_parsing=True)))\n";
    std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                       ns::testing::shellQuoted(text) + " 2>&1");
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A model whose mapping keeps what it was given; the subclass shows that a call maps to its receiving class.
class TestModel : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishBaseModel> objectFromJson(const ns::Value& json)
    {
        auto model = std::make_shared<TestModel>();
        model->json = json;
        return model;
    }
    ns::Value json;
};
class TestSubModel : public TestModel {
public:
    static std::shared_ptr<VoruzaPublishBaseModel> objectFromJson(const ns::Value& json)
    {
        auto model = std::make_shared<TestSubModel>();
        model->json = json;
        return model;
    }
};

class VoruzaPublishAPIClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::Bundle::setPreferredLanguages({"fr"});
        ns::Locale::setCurrentLocaleIdentifier("fr_CA");
        ns::testing::ConfigurationFile::use(server.writeSettings(staging.baseURL() + "/"));
        ns::setReachabilityProvider(reachability);
        for (auto* gateway : {&server, &staging})
            gateway->script("GET", "/v2/fields", {200, R"({"fields":[]})"});
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        server.releasePath("/v2/held");
        for (auto& c : {client, VoruzaPublishAPIClient::sharedClient()})
            c->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::setReachabilityProvider(nullptr);
        ns::testing::ConfigurationFile::use("");
        ns::Bundle::setPreferredLanguages({});
        ns::Locale::setCurrentLocaleIdentifier("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
    }

    // One call through the request pattern, to its answer; the answers are counted.
    std::shared_ptr<VoruzaPublishNetworkResponse> call(VoruzaPublishRequest request)
    {
        std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
        bool onMain = true;
        VoruzaPublishAPIClient::request(std::move(request),
                                        [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
                                            onMain = onMain && ns::RunLoop::isMainThread();
                                            answers.push_back(r);
                                        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        VoruzaPublishAPIClient::sharedClient()->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u) << "each completion once";
        EXPECT_TRUE(onMain);
        return answers.empty() ? nullptr : answers[0];
    }
    std::shared_ptr<VoruzaPublishNetworkResponse> get(const std::string& path, ns::DictionaryPtr parameters = nullptr)
    {
        VoruzaPublishRequest request;
        request.path = path;
        request.parameters = std::move(parameters);
        request.keyPath = std::nullopt;
        request.mapping = VoruzaPublishMappingOf<TestModel>();
        return call(std::move(request));
    }

    ns::testing::ManualClockScope clock;
    PortfolioServer server;
    PortfolioServer staging;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishAPIClientTest, RequestsCarryKeyLocaleJSONAndTheBearerTokenAsPythonReadsThem)
{
    // No token: no header.
    (void)get(*VoruzaPublishAPIClient::path(VoruzaPublishAPICollection, {"5"}),
              ns::Dictionary::create({{"page", ns::Value(2)}, {"sort", ns::Value("a b&c")}}));
    auto seen = server.requestsTo("/v2/collections/5");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(parsedByPython(seen[0].rawQuery), "api_key=pelloc-app;locale=fr_CA;page=2;sort=a b&c");
    EXPECT_EQ(seen[0].headers.at("Accept"), "application/json");
    EXPECT_EQ(seen[0].headers.count("Authorization"), 0u);

    // A region-less locale is the language's US one; a key with "&" stays one value; a token is a bearer.
    ns::Locale::setCurrentLocaleIdentifier("fr");
    auth->setClientID("a&b=c");
    auth->signIn("device-1", "t");
    VoruzaPublishRequest post;
    post.method = "POST";
    post.path = VoruzaPublishAPIClient::path(VoruzaPublishAPIUserFollow, {"ann"});
    post.parameters = ns::Dictionary::create({{"note", ns::Value("x=1&y é")}});
    post.shape = VoruzaPublishReplyShape::Flag;
    (void)call(post);
    seen = server.requestsTo("/v2/users/ann/follow");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(parsedByPython(seen[0].rawQuery), "api_key=a&b=c;locale=fr_US");
    EXPECT_EQ(seen[0].headers.at("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(parsedByPython(seen[0].body), "note=x=1&y é");
    EXPECT_EQ(seen[0].headers.at("Authorization"), "Bearer t");
    EXPECT_EQ(seen[0].rawQuery.find("Bearer"), std::string::npos) << "never in the address";
}

TEST_F(VoruzaPublishAPIClientTest, EachEndpointReachesItsGatewayAndTheOthersSendNothing)
{
    const struct {
        std::int64_t endpoint;
        PortfolioServer* gateway;
    } cases[] = {{1, &server}, {2, &staging}, {3, &staging}, {0, nullptr}, {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        auth->setEndpoint(c.endpoint);
        client->updateBaseURL();
        const auto before = server.requests().size() + staging.requests().size();
        auto response = get("/v2/fields");
        ASSERT_TRUE(response);
        const auto after = server.requests().size() + staging.requests().size();
        if (c.gateway) {
            EXPECT_EQ(c.gateway->requestsTo("/v2/fields").size(), c.endpoint == 3 ? 2u : 1u);
            EXPECT_TRUE(response->successful);
        } else {
            EXPECT_EQ(after, before) << "nothing sent";
            EXPECT_FALSE(response->successful);
            ASSERT_TRUE(response->error);
            EXPECT_EQ(response->error->domain(), ns::kURLErrorDomain);
        }
    }
}

TEST_F(VoruzaPublishAPIClientTest, RepliesAndFailuresBecomeTheKitsErrors)
{
    const std::string unknown = "Request Failed: Unknown Error";
    const struct {
        const char* label;
        PortfolioServer::Answer answer;
        const char* domain; // nullptr: success
        long code;
        const char* description; // nullptr: none
        bool messages = false;
    } cases[] = {
        {"valid false, code 12", {200, R"({"valid":false,"code":12})"}, VoruzaPublishErrorDomain, 12, nullptr},
        {"texts", {200, R"({"valid":"0","code":"7"})"}, VoruzaPublishErrorDomain, 7, nullptr},
        {"messages",
         {200, R"({"valid":false,"code":3,"messages":[{"message":"m"}]})"},
         VoruzaPublishErrorDomain,
         3,
         nullptr,
         true},
        {"code 0, 503",
         {503, R"({"valid":false,"code":0})"},
         VoruzaPublishErrorDomain,
         503,
         "Request Failed: Service Unavailable (503)"},
        {"no code", {200, R"({"valid":false})"}, VoruzaPublishErrorDomain, 999, "Request Failed: Unknown Error"},
        {"429", {429, R"({"valid":true})"}, VoruzaPublishErrorDomain, 999, "Request Failed: Unknown Error"},
        {"404 page",
         {404, "<html></html>", "text/html"},
         VoruzaPublishErrorDomain,
         404,
         "Request Failed: Not Found (404)"},
        {"404 valid", {404, R"({"valid":true})"}, VoruzaPublishErrorDomain, 404, "Request Failed: Not Found (404)"},
        {"500", {500, "{}"}, VoruzaPublishErrorDomain, 500, "Request Failed: Server Error (500)"},
        {"401", {401, "{}"}, VoruzaPublishErrorDomain, 401, "Request Failed: Unauthorized (401)"},
        {"400", {400, "{}"}, VoruzaPublishErrorDomain, 400, "Request Failed: Bad Request (400)"},
        {"403", {403, "{}"}, VoruzaPublishErrorDomain, 403, "Request Failed: Forbidden (403)"},
        {"417", {417, "{}"}, VoruzaPublishErrorDomain, 417, "Request Failed: User Not Verified (417)"},
        {"502", {502, "{}"}, VoruzaPublishErrorDomain, 502, "Request Failed: Bad Gateway (502)"},
        {"valid true", {200, R"({"valid":true})"}, nullptr, 0, nullptr},
        {"valid null", {200, R"({"valid":null})"}, nullptr, 0, nullptr},
        {"html", PortfolioServer::htmlPage(), ns::kCocoaErrorDomain, 3840, nullptr},
        {"malformed", PortfolioServer::malformedJSON(), ns::kCocoaErrorDomain, 3840, nullptr},
        {"dropped", PortfolioServer::dropped(), ns::kURLErrorDomain, ns::kURLErrorNetworkConnectionLost, nullptr},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = "/v2/case/" + std::to_string(index++);
        server.script("GET", path, c.answer);
        auto response = get(path);
        ASSERT_TRUE(response);
        if (!c.domain) {
            EXPECT_TRUE(response->successful);
            EXPECT_FALSE(response->error);
            continue;
        }
        EXPECT_FALSE(response->successful);
        EXPECT_TRUE(response->responseObject.isNull()) << "a failure keeps no reply";
        ASSERT_TRUE(response->error);
        EXPECT_EQ(response->error->domain(), c.domain);
        EXPECT_EQ(response->error->code(), c.code);
        const auto info = response->error->userInfo();
        if (c.description) {
            EXPECT_EQ(response->error->localizedDescription(), c.description);
        } else if (std::string(c.domain) == VoruzaPublishErrorDomain) {
            EXPECT_FALSE(info && info->containsKey(ns::kLocalizedDescriptionKey));
        }
        if (c.messages) {
            ASSERT_TRUE(info);
            EXPECT_EQ(info->objectForKey("messages").array()->count(), 1u);
        }
    }

    // A time-out on the clock keeps its URL error.
    server.holdPath("/v2/held");
    std::shared_ptr<VoruzaPublishNetworkResponse> timedOut;
    VoruzaPublishRequest held;
    held.path = "/v2/held";
    VoruzaPublishAPIClient::request(held, [&](const auto& r) { timedOut = r; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        if (server.waitingAt("/v2/held") > 0)
            clock.advance(61s);
        return timedOut != nullptr;
    }));
    EXPECT_EQ(timedOut->error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(timedOut->error->code(), ns::kURLErrorTimedOut);
    server.releasePath("/v2/held");

    // Offline: the kit's -1009, and nothing reaches the server.
    reachability->setFlags(0);
    const auto before = server.requests().size();
    auto offline = get("/v2/fields");
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    ASSERT_TRUE(offline && offline->error);
    EXPECT_EQ(offline->error->domain(), VoruzaPublishErrorDomain);
    EXPECT_EQ(offline->error->code(), -1009);
    EXPECT_EQ(offline->error->localizedDescription(), "Request Failed: Offline");
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishAPIClientTest, TheRequestPatternMapsEachShapeAndAnswersOnce)
{
    using Shape = VoruzaPublishReplyShape;
    const auto json = [](const ns::Value& v) { return ns::JSONSerialization::dataWithJSONObject(v).value_or("?"); };
    const auto mapsTo = [json](const VoruzaPublishResult& result) -> std::string {
        if (auto sub = result.modelAs<TestSubModel>())
            return "sub:" + json(sub->json);
        if (auto model = result.modelAs<TestModel>())
            return "model:" + json(model->json);
        if (auto models = result.models()) {
            std::string text = "array:";
            for (const auto& m : *models)
                text += json(std::static_pointer_cast<TestModel>(m)->json) + ",";
            return text;
        }
        return result.empty() ? "none" : "value:" + json(result.value());
    };
    const struct {
        const char* label;
        Shape shape;
        std::optional<std::string> keyPath;
        const char* body;
        bool subclass;
        bool successful;
        const char* result;
        bool failed = false; // through the failure handler: no reply kept, an error
    } cases[] = {
        {"object", Shape::Object, "item", R"({"item":5})", false, true, "model:5"},
        {"object as its receiving class", Shape::Object, "item", R"({"item":5})", true, true, "sub:5"},
        {"object, dotted", Shape::Object, "a.b", R"({"a":{"b":"x"}})", false, true, R"(model:"x")"},
        {"object through an array", Shape::Object, "a.b", R"({"a":[{"b":"x"}]})", false, false, "none"},
        {"object missing", Shape::Object, "item", R"({"other":5})", false, false, "none"},
        {"object null", Shape::Object, "item", R"({"item":null})", false, false, "none"},
        {"object in an array reply", Shape::Object, "item", R"([{"item":5}])", false, false, "none"},
        {"array", Shape::Array, "items", R"({"items":[1,2]})", false, true, "array:1,2,"},
        {"array of a dictionary's values", Shape::Array, "items", R"({"items":{"a":1,"b":2}})", false, true,
         "array:1,2,"},
        {"empty array", Shape::Array, "items", R"({"items":[]})", false, true, "array:"},
        {"array without a key path", Shape::Array, std::nullopt, R"({"items":[1]})", false, true,
         R"(model:{"items":[1]})"},
        {"flag 1", Shape::Flag, std::nullopt, R"({"valid":1})", false, true, "value:true"},
        {"flag \"1\"", Shape::Flag, std::nullopt, R"({"valid":"1"})", false, true, "value:true"},
        {"flag 0", Shape::Flag, std::nullopt, R"({"valid":0})", false, false, "none", true},
        {"flag missing", Shape::Flag, std::nullopt, R"({})", false, false, "value:false"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = "/v2/shape/" + std::to_string(index++);
        server.script("GET", path, {200, c.body});
        VoruzaPublishRequest request;
        request.path = path;
        request.shape = c.shape;
        request.keyPath = c.keyPath;
        request.mapping = c.subclass ? VoruzaPublishMappingOf<TestSubModel>() : VoruzaPublishMappingOf<TestModel>();
        auto response = call(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->successful, c.successful);
        EXPECT_EQ(bool(response->error), c.failed);
        EXPECT_EQ(response->responseObject.isNull(), c.failed) << "a reply that came through is kept";
        EXPECT_TRUE(response->operation);
        EXPECT_EQ(mapsTo(response->result), c.result);
    }

    // A call without a completion is still sent.
    VoruzaPublishRequest unheard;
    unheard.path = "/v2/unheard";
    VoruzaPublishAPIClient::request(unheard, nullptr);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !server.requestsTo("/v2/unheard").empty(); }));

    // A bad identifier asks nothing and fails once.
    VoruzaPublishRequest bad;
    bad.path = VoruzaPublishAPIClient::path(VoruzaPublishAPIUser, {".."});
    const auto before = server.requests().size();
    auto refused = call(bad);
    EXPECT_FALSE(refused->successful);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishAPIClientTest, SignedOutAGatedCallFailsAtOnceAndSendsNothing)
{
    std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
    VoruzaPublishRequest follow;
    follow.method = "POST";
    follow.path = VoruzaPublishAPIClient::path(VoruzaPublishAPIUserFollow, {"ann"});
    follow.signIn = VoruzaPublishSignIn::Required;
    VoruzaPublishAPIClient::request(follow, [&](const auto& r) { answers.push_back(r); });
    ASSERT_EQ(answers.size(), 1u) << "before the call returns";
    EXPECT_FALSE(answers[0]->successful);
    EXPECT_FALSE(answers[0]->operation);
    EXPECT_EQ(answers[0]->error->domain(), VoruzaPublishErrorDomain);
    EXPECT_EQ(answers[0]->error->code(), 401);
    EXPECT_EQ(answers[0]->error->localizedDescription(), "could not complete request - must be logged in");
    VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(nullptr);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(VoruzaPublishAPIClientTest, RenewalRunsOnlyForAnExpiredRenewableTokenOfASignedInUser)
{
    const struct {
        const char* label;
        bool signedIn, expired, canRefresh;
        int refreshes;
    } cases[] = {
        {"expired and renewable", true, true, true, 1},
        {"valid", true, false, true, 0},
        {"expired, not renewable", true, true, false, 0},
        {"signed out", false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.signedIn)
            auth->signIn("device-1", "t");
        else
            auth->signOut();
        auth->setTokenExpired(c.expired);
        auth->setCanRefreshAccessToken(c.canRefresh);
        const int before = auth->refreshes();
        auto response = get("/v2/fields");
        EXPECT_EQ(auth->refreshes() - before, c.refreshes);
        ASSERT_TRUE(response);
        // The double fails its renewals: the request goes out all the same.
        EXPECT_TRUE(response->successful);
    }
}

TEST_F(VoruzaPublishAPIClientTest, CancellingKeepsOnlyTheSignedInPersonsOwnRecord)
{
    auth->signIn("device-1", "t");
    ASSERT_EQ(auth->userProfile()->voruzaID, "U1@VoruzaID");
    const std::string me = *VoruzaPublishAPIClient::path(VoruzaPublishAPIUser, {"U1@VoruzaID"});
    const std::string other = "/v2/fields";
    server.holdPath("/v2/users/U1@VoruzaID");
    server.holdPath(other);
    std::map<std::string, std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
    const auto send = [&](const std::string& label, const std::string& method, const std::string& path) {
        VoruzaPublishRequest request;
        request.method = method;
        request.path = path;
        VoruzaPublishAPIClient::request(request, [&answers, label](const auto& r) { answers[label] = r; });
    };
    send("get me", "GET", me);
    send("post me", "POST", me);
    send("other", "GET", other);
    bool batchDone = false;
    auto c = VoruzaPublishAPIClient::sharedClient();
    c->enqueueBatchOfHTTPRequestOperations(
        {c->HTTPRequestOperationWithRequest(c->requestWithMethod("GET", other, nullptr), nullptr, nullptr)}, nullptr,
        [&](const auto&) { batchDone = true; });
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return server.waitingAt("/v2/users/U1@VoruzaID") + server.waitingAt(other) == 4; }));

    c->cancelAllNonCriticalOperations();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answers.size() == 2 && batchDone; }));
    EXPECT_EQ(answers.count("get me"), 0u) << "its own record stays";
    for (const char* label : {"post me", "other"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(answers[label]->error);
        EXPECT_EQ(answers[label]->error->code(), ns::kURLErrorCancelled);
        EXPECT_TRUE(answers[label]->operation->isCancelled());
    }
    // Signed out, nothing is critical.
    auth->signOut();
    c->cancelAllNonCriticalOperations();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers["get me"]->error->code(), ns::kURLErrorCancelled);
    server.releasePath("/v2/users/U1@VoruzaID");
    server.releasePath(other);
}

TEST_F(VoruzaPublishAPIClientTest, TheBearerTokenGoesToTheGatewayAlone)
{
    auth->signIn("device-1", "t");
    PortfolioServer elsewhere;
    server.script("GET", "/v2/moved", {302, "", "text/plain", {{"Location", elsewhere.baseURL() + "/v2/landing"}}});
    (void)get("/v2/moved");
    ASSERT_EQ(elsewhere.requestsTo("/v2/landing").size(), 1u);
    EXPECT_EQ(elsewhere.requestsTo("/v2/landing")[0].headers.count("Authorization"), 0u) << "not past a redirect";
    EXPECT_EQ(ns::testing::firstOf(server.requestsTo("/v2/moved")).headers["Authorization"], "Bearer t");

    // A request made for another host gets no token from the client.
    auto c = VoruzaPublishAPIClient::sharedClient();
    auto foreign = c->HTTPRequestOperationWithRequest(
        ns::URLRequest(*ns::URL::URLWithString(elsewhere.baseURL() + "/v2/direct")), nullptr, nullptr);
    c->addUserTokenToOperations({foreign});
    EXPECT_FALSE(foreign->request().valueForHTTPHeaderField("Authorization"));
}

TEST_F(VoruzaPublishAPIClientTest, TheSearchAndThePersonLookupsGoThroughThePattern)
{
    server.setProjectsPage(2, 7, 3);
    std::shared_ptr<VoruzaPublishNetworkResponse> found;
    VoruzaPublishProject::projectsSearchWithParams(
        ns::Dictionary::create({{"vetrin", ns::Value(277)}, {"page", ns::Value(2)}}),
        [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { found = r; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return found != nullptr; }));
    EXPECT_TRUE(found->successful);
    EXPECT_EQ(found->responseObject.dictionary()->objectForKey("projects").array()->count(), 3u);
    // The result is the compact projects; the reply stays the reply.
    ASSERT_TRUE(found->result.models());
    ASSERT_EQ(found->result.models()->size(), 3u);
    auto first = std::dynamic_pointer_cast<VoruzaPublishProject>(found->result.models()->front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->projectId.integerValue(), 7);
    EXPECT_EQ(first->title, "Project 7");
    EXPECT_EQ(ns::testing::firstOf(server.requestsTo("/v2/projects")).query,
              (std::map<std::string, std::string>{
                  {"api_key", "pelloc-app"}, {"locale", "fr_CA"}, {"vetrin", "277"}, {"page", "2"}}));

    server.setUser("ann", "Ann Example");
    std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
    VoruzaPublishUser::userWithIdentifier("ann", [&](const auto& r) { answers.push_back(r); });
    VoruzaPublishUser::userWithIdentifier("nobody", [&](const auto& r) { answers.push_back(r); });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answers.size() == 2; }));
    auto ann = answers[0]->result ? answers[0] : answers[1];
    auto nobody = answers[0]->result ? answers[1] : answers[0];
    auto user = ann->result.modelAs<VoruzaPublishUser>();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->displayName, "Ann Example");
    EXPECT_EQ(user->uniqueID, 1);
    EXPECT_FALSE(nobody->result);
    EXPECT_EQ(nobody->error->code(), 404);
}

// The reply's own texts, on answers the server scripted.
TEST_F(VoruzaPublishAPIClientTest, AResponseReadsItsDateAndFirstErrorMessage)
{
    const struct {
        const char* label;
        PortfolioServer::Answer answer;
        const char* message; // its description, or nullptr for none
        std::optional<double> date;
    } cases[] = {
        {"messages",
         {400, R"({"messages":[{"message":"x"}]})", "application/json", {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}},
         "x",
         784111777},
        {"errors", {400, R"({"errors":{"field":"y"}})"}, "y", std::nullopt},
        {"message not text", {400, R"({"messages":[{"message":3}],"errors":{"a":"z"}})"}, nullptr, std::nullopt},
        {"not JSON", {500, "oops", "text/plain", {{"Date", "yesterday"}}}, nullptr, std::nullopt},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = "/v2/texts/" + std::to_string(index++);
        server.script("GET", path, c.answer);
        auto response = get(path);
        ASSERT_TRUE(response && response->operation);
        const ns::Value message = response->firstErrorMessage();
        if (c.message) {
            EXPECT_EQ(message.stringOr(), c.message);
        } else {
            EXPECT_TRUE(message.isNull());
        }
        const auto date = response->responseDate();
        EXPECT_EQ(date.has_value(), c.date.has_value());
        if (date && c.date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.date);
        }
        EXPECT_NE(response->description().find("isSuccessful='0'"), std::string::npos);
    }
    EXPECT_FALSE(VoruzaPublishNetworkResponse().responseDate());
    EXPECT_TRUE(VoruzaPublishNetworkResponse().firstErrorMessage().isNull());
}

} // namespace
