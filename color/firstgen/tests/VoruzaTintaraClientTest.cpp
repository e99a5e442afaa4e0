/*
 * Runs the theme client against two loopback servers and checks both what it sends and what its
 * handlers receive. The fixture writes the servers' addresses into a settings file, and one
 * Outcomes object collects the handler calls. Answers arrive through the run loop after the
 * sending call has returned, so a test sends, waits until the count of outcomes grows, and then
 * looks at the results and the server's hits. The time limit is reached by moving a manual clock.
 * One test uses an endpoint directly, on a worker thread with its own run loop.
 */
#include "color/firstgen/VoruzaTintaraClient.h"

#include "color/service/testing/VoruzaColorThemeServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Kind = VoruzaColorThemeServer::Kind;

// What the handlers got, in the order they ran.
struct Outcomes {
    std::vector<std::shared_ptr<VoruzaTintaraThemes>> lists;
    std::vector<std::optional<ns::Value>> posted;
    std::vector<ns::ErrorPtr> errors;
    // Successes and failures both count, so a wait on this number also ends when a request fails,
    // and a second handler call for one request shows.
    std::size_t count() const { return lists.size() + posted.size() + errors.size(); }
    VoruzaTintaraClient::ListSuccess list()
    {
        // The handler keeps a pointer to this object, so the Outcomes must stay where it is until
        // the request has ended.
        return [this](const std::shared_ptr<VoruzaTintaraThemes>& l) { lists.push_back(l); };
    }
    VoruzaTintaraClient::JSONSuccess json()
    {
        return [this](const std::optional<ns::Value>& v) { posted.push_back(v); };
    }
    VoruzaTintaraClient::Failure failure()
    {
        return [this](const ns::ErrorPtr& e) { errors.push_back(e); };
    }
};

// Both environments on their own loopback port, named by the settings file; a signed-in identity with
// token "token-1"; the manual clock.
class TintaraClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        ns::setReachabilityProvider(reachability);
        // mkdtemp writes the directory's real name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-tintara-client-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // Both servers start before the settings are written, because their host() values go into
        // that file.
        production.start();
        staging.start();
        auto config = ns::Dictionary::create();
        config->setObject(ns::Value(production.host()), ns::AppConfiguration::kTintaraProductionURL);
        config->setObject(ns::Value(staging.host()), ns::AppConfiguration::kTintaraStagingURL);
        // If this fails, SetUp ends here and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
        auth.signIn("user-1", "token-1");
        // The same token as the signed-in identity's, held a second time in the info; the sign-in
        // test signs the identity out and relies on this one.
        info->accessToken = "token-1";
        info->tintaraRESTApiKey = "key-1";
    }
    void TearDown() override
    {
        // Connections are settled first, while the servers, the settings and the directory they
        // may depend on are still there.
        ns::testing::settleURLConnections();
        // The defaults belong to the process and not to the fixture, so an environment left here
        // would steer the next test.
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey("imsEnvironment");
        production.stop();
        staging.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }

    void waitFor(std::size_t count)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // the outcomes again themselves.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return got.count() >= count; }));
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before the servers and the client exist and outlasts them.
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::AuthScope auth;
    std::string dir;
    VoruzaColorThemeServer production, staging;
    VoruzaTintaraClientInfoPtr info = VoruzaTintaraClientInfo::create();
    // Built from info, which therefore has to be declared before it.
    VoruzaTintaraClient client{info};
    Outcomes got;
};

// The caller's page: the first 100 themes, with a sort only if one is given. Each call builds a
// new dictionary, so no two cases share one.
ns::DictionaryPtr pageOf(ns::Value sort = ns::Value())
{
    auto parameters = ns::Dictionary::create({{"startIndex", ns::Value(0)}, {"maxNumber", ns::Value(100)}});
    if (!sort.isNull())
        parameters->setObject(sort, "sort");
    return parameters;
}

std::string queryValue(const VoruzaColorThemeServerHit& hit, const std::string& key)
{
    auto found = hit.query.find(key);
    return found == hit.query.end() ? "<none>" : found->second;
}

} // namespace

TEST_F(TintaraClientTest, RequestsCarryTheirParametersHeadersAndEnvironment)
{
    production.setAnswer({200, R"({"themes":[]})"});
    staging.setAnswer({200, R"({"themes":[]})"});
    struct Case {
        const char* name;
        std::function<void()> send;
        // Stored in the user defaults before the case is sent. In this table 2 leads to staging,
        // while 0 and 3 lead to production.
        long imsEnvironment;
        bool toStaging;
        std::map<std::string, std::string> query; // "<none>": absent
        std::string authorization;                // "" absent
        std::string inTarget;                     // a piece of the raw target
    };
    const Case cases[] = {
        {"popular replaces the caller's sort",
         [&] { client.getTintaraPopularThemes(got.list(), pageOf("x"), got.failure()); },
         0,
         false,
         {{"startIndex", "0"}, {"maxNumber", "100"}, {"sort", "like_count"}, {"x-api-key", "key-1"}},
         "",
         ""},
        {"random",
         [&] { client.getTintaraRandomThemes(got.list(), pageOf(), got.failure()); },
         0,
         false,
         {{"sort", "random"}, {"startIndex", "0"}},
         "",
         ""},
        {"my themes ignore the caller's page",
         [&] {
             // Asks for 5 themes from 40 on; the request still has to say 0 and 100. This is also
             // the one case that expects a bearer token, as the lists open to everyone go out
             // without it.
             auto asked = ns::Dictionary::create({{"startIndex", ns::Value(40)}, {"maxNumber", ns::Value(5)}});
             client.getTintaraMyThemes(got.list(), asked, got.failure());
         },
         0,
         false,
         {{"filter", "my_themes"}, {"startIndex", "0"}, {"maxNumber", "100"}, {"sort", "<none>"}},
         "Bearer token-1",
         ""},
        {"a value's space and ampersand",
         [&] {
             // Checked from both ends: the decoded query has to give the value back, and the raw
             // target has to hold %20%26, since a bare ampersand would cut the value in two.
             client.getTintaraRandomThemes(got.list(), ns::Dictionary::create({{"q", ns::Value(" &")}}), got.failure());
         },
         0,
         false,
         {{"q", " &"}, {"sort", "random"}},
         "",
         "q=%20%26"},
        {"a key's space and ampersand",
         [&] {
             // A key needs the same escaping as a value, or the ampersand would end it early.
             client.getTintaraRandomThemes(got.list(), ns::Dictionary::create({{"a &", ns::Value("v")}}),
                                           got.failure());
         },
         0,
         false,
         {{"a &", "v"}},
         "",
         "a%20%26=v"},
        {"a dictionary value as escaped JSON",
         [&] {
             // The inner dictionary travels as JSON text in a single parameter. Only the escaped
             // space and ampersand are checked, so the layout of that text stays free.
             auto nested = ns::Dictionary::create({{"k", ns::Value(" &")}});
             client.getTintaraRandomThemes(got.list(), ns::Dictionary::create({{"d", ns::Value(nested)}}),
                                           got.failure());
         },
         0,
         false,
         {{"x-api-key", "key-1"}},
         "",
         "%20%26"},
        {"imsEnvironment 2 over endpoint 1 is staging",
         [&] { client.getTintaraRandomThemes(got.list(), pageOf(), got.failure()); },
         2,
         true,
         {},
         "",
         ""},
        {"environment 3 is production",
         [&] { client.getTintaraRandomThemes(got.list(), pageOf(), got.failure()); },
         3,
         false,
         {},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every case, 0 included, so that the staging choice of one case does not
        // reach the next.
        ns::UserDefaults::standardUserDefaults()->setInteger(c.imsEnvironment, "imsEnvironment");
        auto& server = c.toStaging ? staging : production;
        // The servers and the outcomes keep collecting through the whole table, so each case is
        // measured by the difference.
        const std::size_t before = server.hitCount(), outcomes = got.count();
        c.send();
        waitFor(outcomes + 1);
        // A request sent to the other environment would leave this server's count unchanged and
        // fail here.
        ASSERT_EQ(server.hitCount(), before + 1);
        EXPECT_EQ(got.errors.size(), 0u);
        const auto hit = server.hits().back();
        EXPECT_EQ(hit.method, "GET");
        EXPECT_EQ(hit.path, "/api/v2/themes");
        for (const auto& [key, value] : c.query)
            EXPECT_EQ(queryValue(hit, key), value) << key;
        EXPECT_EQ(hit.header("Authorization"), c.authorization);
        EXPECT_EQ(hit.header("Accept-Version"), "2.0.0");
        // The key travels twice, in this header and as a query parameter, which several cases of
        // the table check.
        EXPECT_EQ(hit.header("x-api-key"), "key-1");
        EXPECT_EQ(hit.header("Content-Type"), "application/json");
        EXPECT_EQ(hit.header("Accept"), "application/json");
        EXPECT_EQ(hit.header("User-Agent"), "Pelloc/1");
        // In an HTTP request line a space ends the target, so a raw one would cut off the rest of
        // the query.
        EXPECT_EQ(hit.target.find(' '), std::string::npos);
        if (!c.inTarget.empty()) {
            EXPECT_NE(hit.target.find(c.inTarget), std::string::npos) << hit.target;
        }
        // The client records the chosen environment and host in the shared info. After the staging
        // case has left 2 there, the next case has to bring back 1.
        EXPECT_EQ(info->tintaraEnvironment, c.toStaging ? 2 : 1);
        EXPECT_EQ(info->tintaraHost, server.host());
    }
}

TEST_F(TintaraClientTest, APostSendsItsThemesAsJSONAndTheStubsSendNothing)
{
    production.setAnswer({200, R"({"ok":true})"});
    auto themes = ns::Array::create({ns::Value(ns::Dictionary::create({{"name", ns::Value("Sea")}}))});
    client.postTintaraMyThemes(ns::Value(themes), got.json(), got.failure());
    waitFor(1);
    // The wait would also end on a failure, so the success itself is checked here.
    ASSERT_EQ(got.posted.size(), 1u);
    ASSERT_TRUE(got.posted[0]);
    EXPECT_TRUE(got.posted[0]->dictionary()->objectForKey("ok").boolValue());
    const auto hit = production.hits().back();
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.header("Authorization"), "Bearer token-1");

    // An independent JSON reader takes the body as sent.
    const std::string bodyFile = dir + "/body.json";
    ASSERT_TRUE(ns::Data::fromString(hit.body).writeToFile(bodyFile, true));
    // Python exits with an error if the body does not parse or the assert fails, so a result of 0
    // covers both. The caller's array sits under "themes", with the key beside it in the body.
    const std::string command = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                "assert d['themes'][0]['name']=='Sea' and d['x-api-key']=='key-1'\" " +
                                bodyFile;
    EXPECT_EQ(std::system(command.c_str()), 0);

    const std::size_t hits = production.hitCount();
    VoruzaTintaraEndpointModel::searchThemesWithTintaraClient(info, VoruzaTintaraAccess::Public, pageOf(), got.json(),
                                                              got.failure());
    VoruzaTintaraEndpointModel::updateThemesWithTintaraClient(info, VoruzaTintaraAccess::Public, pageOf(), got.json(),
                                                              got.failure());
    // Gives anything the two calls might have started the time to show up. The one outcome counted
    // below is still that of the post.
    ns::testing::settleURLConnections();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(production.hitCount(), hits);
    EXPECT_EQ(got.count(), 1u);
}

TEST_F(TintaraClientTest, AnswersBecomeListsOrServiceErrors)
{
    struct Case {
        const char* name;
        // The fourth value of an answer says whether it has a body at all; false is a different
        // case from a body that is cut off.
        VoruzaColorThemeServer::Answer answer;
        bool online;
        bool post;
        // A refused request keeps its HTTP status, such as 404. Being too late or offline has a
        // code of its own, and 0 stands for an answer that never came whole or could not be read.
        long code; // -1: a list
        std::vector<std::string> names;
        // Set where the error has to carry the service's own document, recognised by its message.
        bool userInfo;
        const char* description = nullptr; // what a failure of code 0 says failed
    };
    const Case cases[] = {
        {"themes A, B, C",
         {200, R"({"themes":[{"name":"A"},{"name":"B"},{"name":"C"}]})"},
         true,
         false,
         -1,
         {"C", "B", "A"},
         false},
        {"no themes", {200, R"({"other":1})"}, true, false, -1, {}, false},
        {"not JSON", {200, "<html>"}, true, false, 0, {}, false, "The theme service's answer is not JSON."},
        {"404 with a document", {404, R"({"message":"gone"})"}, true, false, 404, {}, true},
        {"500", {500, "oops"}, true, false, 500, {}, false},
        {"held past 10 s", {200, "{}", Kind::Hold}, true, false, 1001, {}, false},
        {"offline GET", {200, R"({"themes":[]})"}, false, false, 1009, {}, false},
        {"offline POST", {200, R"({"themes":[]})"}, false, true, 1009, {}, false},
        {"200 without a body",
         {200, "", Kind::Answer, false},
         true,
         false,
         0,
         {},
         false,
         "The theme service answered without a body."},
        {"200 cut mid-body", {200, "", Kind::Drop}, true, false, 0, {}, false, "The theme service gave no answer."},
        {"POST 200 without a body",
         {200, "", Kind::Answer, false},
         true,
         true,
         0,
         {},
         false,
         "The theme service answered without a body."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        production.setAnswer(c.answer);
        // Set for each case, so the network is back after an offline one. The server would answer
        // those with 200, so their 1009 can only come from these flags.
        reachability->setFlags(c.online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        const std::size_t before = got.count();
        if (c.post)
            client.postTintaraMyThemes(ns::Value(ns::Array::create()), got.json(), got.failure());
        else
            client.getTintaraPopularThemes(got.list(), pageOf(), got.failure());
        if (c.answer.kind == Kind::Hold) {
            // The clock may move only once the server holds the request; moved earlier, it could
            // pass before the time limit had begun. 11 s is just beyond the limit of 10 s.
            production.waitUntilHeld();
            clock.advance(11s);
        }
        waitFor(before + 1);
        // The wait ends at this count or beyond it; equality shows that one handler ran, and ran
        // once.
        ASSERT_EQ(got.count(), before + 1);
        if (c.code < 0) {
            ASSERT_EQ(got.lists.size() + got.errors.size() + got.posted.size(), before + 1);
            ASSERT_FALSE(got.lists.empty());
            auto list = got.lists.back();
            std::vector<std::string> names;
            for (const auto& theme : *list->tintarathemesMutable())
                names.push_back(theme->name.value_or("?"));
            // The order is part of the contract: A, B, C from the service become C, B, A in the
            // list. An answer without themes is still a success, with an empty list and a total of
            // 0.
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(list->totalCount(), std::int64_t(c.names.size()));
        } else {
            ASSERT_FALSE(got.errors.empty());
            auto error = got.errors.back();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), VoruzaTintaraErrorDomain);
            EXPECT_EQ(error->code(), c.code);
            if (c.description)
                EXPECT_EQ(error->localizedDescription(), c.description) << "it says what failed, not its code";
            if (c.userInfo) {
                ASSERT_TRUE(error->userInfo());
                EXPECT_EQ(error->userInfo()->objectForKey("message").stringOr(), "gone");
            }
            // A failure of the transport or of the reading comes with what made it.
            if (c.code == 0 && c.answer.hasBody) {
                ASSERT_TRUE(error->userInfo());
                const ns::ErrorPtr cause = error->userInfo()->objectForKey(ns::kUnderlyingErrorKey).error();
                ASSERT_TRUE(cause);
                // Both failures have code 0, so the cause tells them apart: a lost connection for
                // the cut answer, a read error for the text that is not JSON.
                EXPECT_EQ(cause->code(), c.answer.kind == Kind::Drop ? long(ns::kURLErrorNetworkConnectionLost)
                                                                     : long(ns::kPropertyListReadCorruptError));
            }
        }
        // Emptied in place, because the handlers point to this very object and the back() calls
        // above must find only the current case's results.
        got = Outcomes();
        ns::testing::settleURLConnections();
    }
}

TEST_F(TintaraClientTest, HandlersArriveOnceOnTheStartingThreadAndTheEndpointGoes)
{
    production.setAnswers({{200, R"({"themes":[{"name":"A"}]})"}});
    std::weak_ptr<VoruzaTintaraEndpointModel> endpoint;
    std::thread::id handlerThread, workerThread;
    int calls = 0;
    std::thread worker([&] {
        workerThread = std::this_thread::get_id();
        auto model = VoruzaTintaraEndpointModel::create(info);
        // Watches the endpoint without keeping it alive.
        endpoint = model;
        model->queryThemeswithParameters(
            pageOf(), VoruzaTintaraAccess::Public,
            [&](const std::optional<ns::Value>&) {
                ++calls;
                handlerThread = std::this_thread::get_id();
            },
            [&](const ns::ErrorPtr&) { ++calls; });
        // Drops the test's own reference while the request is under way, so the request has to
        // keep the endpoint alive until its handler has run.
        model.reset();
        // Runs the worker's own loop. A handler sent to the main loop would not be seen, since the
        // main thread is waiting in join().
        ns::RunLoop::current().runUntil([&] { return calls > 0; });
        // Anything late would come now.
        ns::RunLoop::current().runUntilIdle();
    });
    // After join() the worker's writes can be read here without a lock.
    worker.join();
    EXPECT_EQ(calls, 1);
    // Only the success handler stores its thread, so a call that came from the failure handler
    // would fail here.
    EXPECT_EQ(handlerThread, workerThread);
    // With the answer delivered, nothing may hold on to the endpoint any longer.
    EXPECT_TRUE(endpoint.expired());
}

TEST_F(TintaraClientTest, IsSignedInTrustsAFirstTokenOnlyWhileItIsNotEmpty)
{
    auth.signOut();
    // Nobody is signed in now, so the answer rests on the token kept in the info. Asking three
    // times shows that the first call does not use it up.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(client.isSignedIn());
    EXPECT_EQ(info->accessToken, "token-1");

    auto emptyInfo = VoruzaTintaraClientInfo::create();
    emptyInfo->accessToken = "";
    VoruzaTintaraClient fresh(emptyInfo);
    // The token is present but empty, and no identity can replace it.
    EXPECT_FALSE(fresh.isSignedIn());
    EXPECT_FALSE(fresh.isFirstTime());
    auth.signIn("user-2", "token-2");
    // The same client notices the later sign-in without being rebuilt and stores the new token in
    // its info.
    EXPECT_TRUE(fresh.isSignedIn());
    EXPECT_EQ(emptyInfo->accessToken, "token-2");
}

TEST_F(TintaraClientTest, ARequestThatCannotStartStillEndsInTheErrorHandler)
{
    // No base URLs in the settings: "themes" alone is no http address.
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(ns::Dictionary::create()),
                                                                 dir + "/Empty.plist", ns::PropertyListFormat::XML));
    // The file is swapped after the client was built, so the addresses have to be looked up when a
    // request is made.
    ns::testing::ConfigurationFile::use(dir + "/Empty.plist");
    client.getTintaraRandomThemes(got.list(), pageOf(), got.failure());
    waitFor(1);
    ASSERT_EQ(got.errors.size(), 1u);
    EXPECT_EQ(got.errors[0]->domain(), VoruzaTintaraErrorDomain);
    EXPECT_EQ(got.errors[0]->code(), 0);
    // The server is still running, so no hit means that the request ended before it got that far.
    EXPECT_EQ(production.hitCount(), 0u);
}
