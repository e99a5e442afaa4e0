/*
 * Sends theme queries through the color client to a local theme server and checks both ends: the
 * request the server recorded and the themes or error the handlers reported. Handlers run on a
 * request thread and put their results in a locked collector, on which the test thread waits by
 * running total. Retry delays and time limits follow a manual clock, so a test must move it before
 * a retried or held request can finish. The later tests leave the client out and feed JSON
 * straight to the request builder and the theme parser, ending with mutated answers drawn from a
 * fixed random seed.
 */
#include "color/service/VoruzaColorClient.h"
#include "color/service/VoruzaColorClientInfo.h"
#include "color/service/VoruzaColorEndpointModel.h"
#include "color/service/VoruzaColorSendReceiveBase.h"

#include "color/model/VoruzaColor.h"
#include "color/service/fuzz/ThemeAnswerFuzzCheck.h"
#include "color/service/testing/VoruzaColorThemeServer.h"
#include "ColorServiceFixture.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/net/URLError.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What the handlers reported, from the request thread.
class Outcomes {
public:
    // The list is copied under the lock, because the reference belongs to the request thread and
    // need not outlive this call.
    void success(const std::vector<VoruzaColorThemeModelPtr>& themes)
    {
        std::lock_guard lock(mutex_);
        themes_.push_back(themes);
        changed_.notify_all();
    }
    void failure(const ns::ErrorPtr& error)
    {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
        changed_.notify_all();
    }
    // Successes and errors count together and are never cleared, so callers pass the total since
    // the test began, not the number of new results. After a second refresh that is 2, even if the
    // first one failed. The 20 s are real time, not the manual clock's, and false means they ran
    // out.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return themes_.size() + errors_.size() >= count; });
    }
    // A copy is returned, so the caller can index it after the lock is gone while later results
    // are still being added.
    std::vector<std::vector<VoruzaColorThemeModelPtr>> themes()
    {
        std::lock_guard lock(mutex_);
        return themes_;
    }
    std::vector<ns::ErrorPtr> errors()
    {
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<VoruzaColorThemeModelPtr>> themes_;
    std::vector<ns::ErrorPtr> errors_;
};

class ColorServiceTest : public ColorServiceFixture {
protected:
    // The client is let go before the base fixture takes down what the client was using. Left to
    // the destructors it would also outlive outcomes, which is declared after it and so destroyed
    // first, although the client's handlers write there.
    void TearDown() override
    {
        client.reset();
        ColorServiceFixture::TearDown();
    }
    void refresh(ns::DictionaryPtr parameters = nullptr)
    {
        // The client is made on the first refresh and kept, so a test can change info or sign in
        // beforehand, and later refreshes go through the same request queue.
        if (!client)
            client = VoruzaColorClient::initWithClientInfo(info);
        // A new dictionary is made for each call, because the client writes its own sort, filter
        // and time into the one it is given.
        if (!parameters)
            parameters = ns::Dictionary::create({{"startIndex", 0}, {"maxNumber", 100}});
        client->getVoruzaColorPopularThemesWithSuccessCompletion(
            [this](const auto& themes) { outcomes.success(themes); }, parameters,
            [this](const ns::ErrorPtr& error) { outcomes.failure(error); });
    }
    // Moves the manual clock until the server has seen `count` requests (no time passes while one is on the wire).
    void advanceUntilHits(std::size_t count)
    {
        // Needs a client, so refresh() must have been called first. The bound of 100000 steps of
        // 100 ms ends the loop if a retry never comes, instead of letting the test hang.
        for (int i = 0; i < 100000 && server.hitCount() < count; ++i) {
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            // An active task is given up to 10 s of real time to end before the clock moves.
            // Otherwise the step would count against that request's own time limit and could turn
            // a slow answer into a timeout.
            while (client->cem()->session()->activeTaskCount() > 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            clock.advance(100ms);
            server.waitForHits(count, 20);
        }
        // A fatal assertion inside a helper leaves the helper only; the calling test goes on to
        // its own wait and checks.
        ASSERT_GE(server.hitCount(), count);
    }

    std::shared_ptr<VoruzaColorClient> client;
    Outcomes outcomes;
};

TEST_F(ColorServiceTest, TheExploreRefreshSendsOneGETWithTheServiceHeaders)
{
    server.setAnswer({200, VoruzaColorThemeServer::threeThemesAnswer()});
    // Signed out comes first and the client is kept between the passes, so the second pass also
    // shows that a sign-in reaches a client that already exists.
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        if (signedIn) {
            auth.signIn("someone@VoruzaID", "tok-9");
            auth.auth().postLoggedIn();
        }
        // In this test each refresh makes one hit and one outcome, so the hit count also serves as
        // the number of outcomes so far: 0 before the first pass, 1 before the second.
        const std::size_t before = server.hitCount();
        // The caller's own choices of sort, filter and time are overwritten in its dictionary.
        auto parameters = ns::Dictionary::create({{"startIndex", 0}, {"maxNumber", 100}, {"sort", "name"}});
        refresh(parameters);
        ASSERT_TRUE(outcomes.waitFor(before + 1));
        EXPECT_EQ(parameters->objectForKey("sort"), ns::Value("view_count"));
        EXPECT_EQ(parameters->objectForKey("time"), ns::Value("all"));
        // The exact count, taken after the outcome has arrived, shows that a query answered with
        // 200 is sent once.
        ASSERT_EQ(server.hitCount(), before + 1);
        const auto hit = server.hits().back();
        EXPECT_EQ(hit.method, "GET");
        EXPECT_EQ(hit.path, "/api/v2/themes");
        // A multimap sorts by key and keeps duplicates, so the order of the pairs in the URL does
        // not matter but a parameter sent twice would fail the comparison.
        const std::multimap<std::string, std::string> query = {
            {"filter", "public"}, {"maxNumber", "100"}, {"sort", "view_count"}, {"startIndex", "0"}, {"time", "all"}};
        EXPECT_EQ(hit.query, query);
        EXPECT_EQ(hit.header("Accept-Version"), "2.0.0");
        EXPECT_EQ(hit.header("x-api-key"), "pelloc-client");
        EXPECT_EQ(hit.header("Content-Type"), "application/json");
        EXPECT_EQ(hit.header("Accept"), "application/json");
        EXPECT_EQ(hit.header("User-Agent"), "Pelloc/1");
        // The header is counted rather than read, so that an Authorization header with an empty
        // value would also fail the signed-out pass.
        EXPECT_EQ(hit.headers.count("Authorization"), signedIn ? 1u : 0u);
        if (signedIn) {
            EXPECT_EQ(hit.header("Authorization"), "Bearer tok-9");
        }
    }
    auto themes = outcomes.themes();
    ASSERT_EQ(themes.size(), 2u);
    ASSERT_EQ(themes[0].size(), 3u);
    EXPECT_EQ(themes[0][0]->label(), "Red and white");
}

TEST_F(ColorServiceTest, TheTokenFollowsSignInSignOutAndTheLibraryRefresh)
{
    // The model is made before anybody signs in, so the tokens below must reach an object that
    // already exists.
    auto model = VoruzaColorEndpointModel::create();
    EXPECT_FALSE(model->authToken());
    auth.signIn("someone@VoruzaID", "first");
    auth.auth().postLoggedIn();
    EXPECT_EQ(model->authToken(), "first");
    // The new token is in place before the notification goes out, so a listener that reads it on
    // notice finds "second" and not "first".
    auth.auth().setToken("second");
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaColorTokenRefreshedFromDLNotification);
    EXPECT_EQ(model->authToken(), "second");
    auth.auth().postLoggedOut();
    EXPECT_FALSE(model->authToken());
    // A width of one is what makes a second query wait in ASecondQueryWaitsWhileTheFirstIsHeld.
    EXPECT_EQ(model->concurrentRequestCount(), 1);
    EXPECT_EQ(model->application(), "VoruzaColor");
}

// All the cases run through one client and one server, so hits and outcomes add up from case to
// case and are compared as differences. A new case needs its hit count and, unless it succeeds,
// the error code together with the cause or description the error carries.
TEST_F(ColorServiceTest, AnswersBecomeTheServiceErrors)
{
    using Kind = VoruzaColorThemeServer::Kind;
    struct Cause {
        const char* domain; // nullptr: the error has no user info
        long code;
    };
    struct Case {
        const char* name;
        // The answers are given in the order of the attempts. The single 500 in its case stands
        // for all four hits, while the 503 case lists three failures and the success that follows
        // them.
        std::vector<VoruzaColorThemeServer::Answer> answers;
        bool online;
        long code; // -1: success
        // Four hits are a first attempt and three retries, which 500 and 503 get; 404 and 400 are
        // final after one. Zero means the server saw no request, as when offline or when the TLS
        // connection could not be made.
        std::size_t hits;
        Cause cause;
        bool overTLS = false;              // the host asked over TLS, which the server does not speak
        const char* description = nullptr; // what a failure of code 0 says failed
    };
    const Cause none{nullptr, 0};
    // This is a marker, recognised below by its pointer value and not by its text, so a case must
    // name this constant and not repeat the string.
    static constexpr const char* kDescriptionOnly = "(description only)"; // no cause, a description
    const Case cases[] = {
        {"404 with a document", {{404, R"({"code":"not_found","message":"gone"})"}}, true, 404, 1, none},
        {"503 three times, then 200", {{503, ""}, {503, ""}, {503, ""}, {200, R"({"themes":[]})"}}, true, -1, 4, none},
        {"offline", {{200, R"({"themes":[]})"}}, false, 1009, 0, none},
        {"stalled beyond 10 s", {{200, "{}", Kind::Hold}}, true, 1001, 1, none},
        {"dropped connection",
         {{200, "", Kind::Drop}},
         true,
         0,
         1,
         {VoruzaNetworkErrorDomain, VoruzaNetworkErrorNetworkErrorWhileOnline},
         false,
         "The theme service gave no answer."},
        {"200 without a body",
         {{200, "", Kind::Answer, false}},
         true,
         0,
         1,
         {kDescriptionOnly, 0},
         false,
         "The theme service answered without a body."},
        {"500 with no retries left", {{500, ""}}, true, 500, 4, none},
        {"400", {{400, R"({"x":1})"}}, true, 400, 1, none},
        // Failures that once looked like an answer of no themes, or like nothing at all.
        {"200 with a body that is no JSON",
         {{200, "<html>"}},
         true,
         0,
         1,
         {ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError},
         false,
         "The theme service's answer is not JSON."},
        {"an answer without end",
         {{200, R"({"themes":[)", Kind::Endless}},
         true,
         0,
         1,
         {ns::kURLErrorDomain, ns::kURLErrorDataLengthExceedsMaximum},
         false,
         "The theme service's answer did not come whole."},
        {"no TLS where TLS was asked",
         {{200, R"({"themes":[]})"}},
         true,
         0,
         0,
         {ns::kURLErrorDomain, ns::kURLErrorSecureConnectionFailed},
         true,
         "The theme service gave no answer."},
    };
    // This is the running total that waitFor() expects, raised once per case whether the case
    // succeeds or fails.
    std::size_t reported = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswers(c.answers);
        reachability->setFlags(c.online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        reachability->fireChange();
        // The shared reachability object must show the new state before the query is sent, or the
        // case would run under the connection state of the case before it.
        while (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline() != c.online)
            std::this_thread::yield();
        info->setVoruzaColorHost(c.overTLS ? "https" + server.host().substr(4) : server.host());
        const std::size_t before = server.hitCount();
        const std::size_t successes = outcomes.themes().size(), failures = outcomes.errors().size();
        refresh();
        // Retries wait on the manual clock and would never be sent without moving it. Cases with
        // at most one hit need no time to pass.
        if (c.hits > 1)
            advanceUntilHits(before + c.hits);
        if (c.answers[0].kind == Kind::Hold) {
            // The request must have reached the server before the clock jumps. The 11 s then
            // exceed the 10 s a request is given, which yields code 1001.
            server.waitUntilHeld();
            clock.advance(11s);
        }
        ASSERT_TRUE(outcomes.waitFor(++reported));
        EXPECT_EQ(server.hitCount() - before, c.hits);
        if (c.code < 0) {
            EXPECT_EQ(outcomes.themes().size(), successes + 1);
            continue;
        }
        ASSERT_EQ(outcomes.errors().size(), failures + 1);
        // The number of successes must stay as it was, so a failure that also reported an empty
        // list of themes would be caught here.
        EXPECT_EQ(outcomes.themes().size(), successes);
        const auto error = outcomes.errors().back();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), VoruzaColorServiceErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        if (c.description)
            EXPECT_EQ(error->localizedDescription(), c.description) << "it says what failed, not its code";
        // The 404 case has to be tested first: its cause is none, yet its user info holds the
        // fields of the error document, so the next branch would reject it.
        if (c.code == 404) {
            ASSERT_TRUE(error->userInfo());
            EXPECT_EQ(error->userInfo()->objectForKey("message"), ns::Value("gone"));
        } else if (!c.cause.domain) {
            EXPECT_TRUE(!error->userInfo() || error->userInfo()->empty());
        } else if (c.cause.domain == kDescriptionOnly) {
            ASSERT_TRUE(error->userInfo());
            EXPECT_EQ(error->userInfo()->count(), 1u) << "no cause, only what failed";
        } else {
            // The service error wraps the lower-level one. Its own code is 0 in these cases, so
            // the domain and code of the underlying error are what tell a dropped connection from
            // a body that is not JSON.
            ASSERT_TRUE(error->userInfo());
            const ns::ErrorPtr cause = error->userInfo()->objectForKey(ns::kUnderlyingErrorKey).error();
            ASSERT_TRUE(cause);
            EXPECT_EQ(cause->domain(), c.cause.domain);
            EXPECT_EQ(cause->code(), c.cause.code);
        }
    }
    server.release();
}

TEST_F(ColorServiceTest, ASecondQueryWaitsWhileTheFirstIsHeld)
{
    server.setAnswers({{200, R"({"themes":[]})", VoruzaColorThemeServer::Kind::Hold}, {200, R"({"themes":[]})"}});
    refresh();
    // Without this wait the second query could be made before the first is out, and the counts
    // below would prove nothing about the order.
    server.waitUntilHeld();
    refresh();
    // The queue is one request wide: the second is queued, not started, while the first is out.
    EXPECT_EQ(client->cem()->session()->activeTaskCount(), 1u);
    EXPECT_EQ(server.hitCount(), 1u);
    // Releasing the first answer frees the queue's only place; the second query then starts and
    // gets the second answer, which is not held.
    server.release();
    ASSERT_TRUE(outcomes.waitFor(2));
    EXPECT_EQ(server.hitCount(), 2u);
    EXPECT_EQ(outcomes.themes().size(), 2u);
}

TEST_F(ColorServiceTest, QueryKeysAndValuesAreEscapedAndDecodedAlike)
{
    struct Case {
        ns::DictionaryPtr parameters;
        std::string url;
    };
    // An empty dictionary adds no question mark. Reserved characters are escaped in keys as well
    // as in values, and a space becomes %20, not a plus sign. An array is sent as indented JSON:
    // [1, 2] is an opening bracket, a line feed, two spaces, 1, a comma and so on, all escaped.
    const Case cases[] = {
        {ns::Dictionary::create(), "http://h/themes"},
        {ns::Dictionary::create({{"maxNumber", 100}}), "http://h/themes?maxNumber=100"},
        {ns::Dictionary::create({{"a &b", "x &y"}}), "http://h/themes?a%20%26b=x%20%26y"},
        {ns::Dictionary::create({{"q", ":/=,!$&'()*+;[]@#?"}}),
         "http://h/themes?q=%3A%2F%3D%2C%21%24%26%27%28%29%2A%2B%3B%5B%5D%40%23%3F"},
        {ns::Dictionary::create({{"l", ns::Array::create({1, 2})}}),
         "http://h/themes?l=%5B%0A%20%201%2C%0A%20%202%0A%5D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoruzaColorSendReceiveBase::addParametersToUri(*c.parameters, "http://h/themes"), c.url);

    // Sent to the server, the same pairs come back whole.
    server.setAnswer({200, R"({"themes":[]})"});
    refresh(ns::Dictionary::create({{"a &b", "x &y"}}));
    ASSERT_TRUE(outcomes.waitFor(1));
    const auto hit = server.hits().back();
    // The raw target shows the escaping and the parsed query shows that it decodes to the same
    // pair. Both look for this one pair, because the client adds sort, filter and time to the
    // dictionary.
    EXPECT_NE(hit.target.find("a%20%26b=x%20%26y"), std::string::npos) << hit.target;
    ASSERT_EQ(hit.query.count("a &b"), 1u);
    EXPECT_EQ(hit.query.find("a &b")->second, "x &y");
}

TEST_F(ColorServiceTest, RequestsAreBuiltByMethod)
{
    auto base = VoruzaColorSendReceiveBase::initWithUrl(server.host(), "VoruzaColor");
    base->setColorClientInfo(info);
    auth.signIn("someone@VoruzaID", "tok");
    struct Case {
        const char* method;
        std::optional<std::string> contentType;
        bool isPublic;
        std::string httpMethod;
        bool authorization, body;
    };
    // The parameters travel in the query for GET, in the body for POST and PUT, and nowhere for
    // DELETE. A token is added to the requests that are not public. Method names are matched by
    // case, so "get" leaves a request with no method, token or body, although sendRequest still
    // returns true.
    const Case cases[] = {
        {"GET", std::nullopt, true, "GET", false, false},        {"GET", "application/json", false, "GET", true, false},
        {"POST", "application/json", false, "POST", true, true}, {"PUT", std::nullopt, true, "PUT", false, true},
        {"DELETE", std::nullopt, false, "DELETE", true, false},  {"get", std::nullopt, false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_TRUE(base->sendRequest(server.host() + "themes", c.method, c.contentType,
                                      ns::Dictionary::create({{"k", "v"}}), false, c.isPublic, nullptr));
        // Nobody waits for an answer here: the request is inspected as it was built, and the next
        // case replaces it.
        const auto request = base->connectionRequest();
        EXPECT_EQ(request.HTTPMethod(), c.httpMethod);
        EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), c.contentType);
        EXPECT_EQ(request.valueForHTTPHeaderField("Accept"), c.contentType);
        EXPECT_EQ(request.valueForHTTPHeaderField("Authorization").has_value(), c.authorization);
        EXPECT_EQ(request.HTTPBody().has_value(), c.body);
        EXPECT_EQ(request.timeoutInterval(), 10);
        EXPECT_EQ(request.url().absoluteString(), server.host() + (c.httpMethod == "GET" ? "themes?k=v" : "themes"));
        EXPECT_EQ(base->isPublicRequest(), c.isPublic);
    }
    // The cases left requests under way, so they are cancelled before the server goes down with
    // the fixture.
    base->invalidateServiceCancelingPendingRequests(true);
}

TEST(ColorServiceSettings, TheHostIsTheSettingAndTheEnvironmentTheIdentityEndpoint)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // Only the scheme and the path are checked, so the host name can change without touching the
    // test. The final slash matters, because endpoint names such as "themes" are appended
    // directly.
    const std::string host = VoruzaColorClientInfo::configuredHost();
    EXPECT_EQ(host.substr(0, 8), "https://");
    EXPECT_EQ(host.substr(host.size() - 8), "/api/v2/");

    voruza::testing::AuthScope auth;
    // The endpoint is set before the model is made, and the model's client info must then report
    // the same number, 3, as its environment.
    auth.auth().setEndpoint(3);
    auto model = VoruzaColorEndpointModel::create();
    EXPECT_EQ(model->whichEnvironment(), VoruzaColorClientInfo::sharedInstance()->voruzaColorHost());
    EXPECT_EQ(model->colorClientInfo()->voruzaColorEnvironment(), 3);
}

TEST(ColorServiceSettings, MatchStringFindsTheFirstMatch)
{
    using R = VoruzaColorMatchRange;
    // A range is a start and a length: in "abc123def456" the first run of digits starts at 3 and
    // is 3 long, and the second run is ignored. No match gives the default range, and a pattern
    // that does not compile gives {0, 0} instead of throwing. With 1 as the last argument case is
    // ignored, so "abc" is found at 1 in "xABC".
    EXPECT_EQ(VoruzaColorSendReceiveBase::matchString("abc123def456", "[0-9]+"), (R{3, 3}));
    EXPECT_EQ(VoruzaColorSendReceiveBase::matchString("abc", "[0-9]"), R{});
    EXPECT_EQ(VoruzaColorSendReceiveBase::matchString("abc", "("), (R{0, 0}));
    EXPECT_EQ(VoruzaColorSendReceiveBase::matchString("xABC", "abc", 1), (R{1, 3}));
}

} // namespace

namespace {

// The text must be a JSON object, because the callers dereference the result without a check.
ns::DictionaryPtr themeObject(const std::string& json)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(json))->dictionary();
}

TEST(ColorThemeParser, ThemeObjectsBecomeModels)
{
    VoruzaColorThemeParser parser;
    struct Case {
        const char* name;
        std::string json;
        std::int32_t rule;
        std::uint64_t base;
        bool isPublic;
        std::vector<unsigned long> colors;
    };
    // The rule numbers seen here are 0 for analogous, 5 for shades and 6 for a harmony that is
    // missing or not recognised. Without an access entry a theme counts as public. A hex value
    // that cannot be read becomes 0 but keeps its place, so baseSwatchIndex still points at the
    // intended swatch.
    const Case cases[] = {
        {"no harmony", R"({"id":5,"swatches":[{"hex":"FF0000"}]})", 6, 0, true, {0xFF0000}},
        {"private, shades",
         R"({"access":{"visibility":"private"},"harmony":{"rule":"shades","baseSwatchIndex":2}})",
         5,
         2,
         false,
         {}},
        {"public, unknown rule", R"({"access":{"visibility":"public"},"harmony":{"rule":"custom"}})", 6, 0, true, {}},
        {"three swatches, 0x prefix, bad hex",
         R"({"harmony":{"rule":"analogous","baseSwatchIndex":1},"swatches":[{"hex":"0x00FF00"},{"hex":"0X0000ff"},{"hex":"zz"}]})",
         0,
         1,
         true,
         {0x00FF00, 0x0000FF, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = parser.packageTheme(*themeObject(c.json), false);
        EXPECT_EQ(model->harmonyRule(), c.rule);
        EXPECT_EQ(model->baseColorIndex(), c.base);
        EXPECT_EQ(model->isPublic(), c.isPublic);
        std::vector<unsigned long> colors;
        for (const auto& color : *model->colors())
            colors.push_back(color->hex());
        EXPECT_EQ(colors, c.colors);
    }
    // The id comes as a string and needs more than 32 bits: 1099511627776 is 2 to the power of 40.
    // With false as the second argument the sort order is the view count, 42, and editedAt plays
    // no part in it.
    auto full = parser.packageTheme(*themeObject(R"({"id":"1099511627776","name":"N","author":{"name":"A"},
        "view":{"count":42},"editedAt":"2024-03-01T12:00:00Z"})"),
                                    false);
    EXPECT_EQ(full->themeID(), std::int64_t(1) << 40);
    EXPECT_EQ(full->label(), "N");
    EXPECT_EQ(full->authorName(), "A");
    EXPECT_EQ(full->sort_order(), 42);
    EXPECT_FALSE(full->guid());
}

TEST(ColorThemeParser, EditedAtReadsItsZoneOffset)
{
    VoruzaColorThemeParser parser;
    // With true the sort order is the time of editing in seconds since 1970, so the view count of
    // 9 is ignored.
    auto zulu = parser.packageTheme(*themeObject(R"({"editedAt":"2024-03-01T12:00:00Z","view":{"count":9}})"), true);
    auto east = parser.packageTheme(*themeObject(R"({"editedAt":"2024-03-01T12:00:00+01:00"})"), true);
    EXPECT_EQ(zulu->sort_order(), 1709294400);
    // Noon at +01:00 is 11:00 UTC, so the value is 3600 seconds smaller. An offset that was
    // ignored would make both equal.
    EXPECT_EQ(east->sort_order(), zulu->sort_order() - 3600);
    // A date that cannot be read gives 0 and not an error. The format is strict: a space in place
    // of the T is refused.
    EXPECT_EQ(parser.packageTheme(*themeObject(R"({"editedAt":"yesterday"})"), true)->sort_order(), 0);
    EXPECT_FALSE(VoruzaColorThemeParser::dateFromDateString("2024-03-01 12:00:00Z"));
}

TEST(ColorThemeParser, AnAnswerGivesOneModelPerThemeInOrder)
{
    VoruzaColorThemeParser parser;
    std::vector<VoruzaColorThemeModelPtr> themes;
    parser.readExploreThemesFromDictionary(
        *ns::JSONSerialization::JSONObjectWithData(VoruzaColorThemeServer::threeThemesAnswer()), themes);
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0]->themeID(), 1);
    EXPECT_EQ(themes[1]->themeID(), 2);
    EXPECT_FALSE(themes[1]->isPublic());
    // The parser leaves a missing name empty. The store test reads "Theme 3" for this same theme,
    // so the name is given after parsing.
    EXPECT_EQ(themes[2]->label(), "");
    EXPECT_EQ(themes[0]->colors()->at(1)->hex(), 0xFFFFFFu);
    // Each text is valid JSON of the wrong shape: a top-level array, no themes, themes that are
    // not a list, and list members that are not objects. None may yield a model or throw.
    for (const char* other : {"[]", "{}", R"({"themes":{}})", R"({"themes":[1,"x"]})"}) {
        std::vector<VoruzaColorThemeModelPtr> none;
        parser.readExploreThemesFromDictionary(*ns::JSONSerialization::JSONObjectWithData(std::string_view(other)),
                                               none);
        EXPECT_TRUE(none.empty()) << other;
    }
}

} // namespace

namespace {

TEST(ColorThemeAnswerFuzz, MutatedAnswersReadSafely)
{
    const auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/color/service/fuzz/answers");
    // This must stop the test, since the modulo below would otherwise divide by zero.
    ASSERT_FALSE(corpus.empty());
    static const char interesting[] = "{}[]\":,0123456789-+.eExX \"themes\"\"swatches\"\"hex\"\"harmony\"\"view\"";
    // The fixed seed gives the same sequence of numbers in each run, so a failing input turns up
    // again.
    std::minstd_rand0 random(111);
    // The unchanged answers go first, so a failure on one of them is seen before any mutation. The
    // check returns nothing that is looked at here; it has to report a bad result itself.
    for (const auto& seed : corpus)
        colorservicefuzz::checkAnswer(seed);
    for (int i = 0; i < 3000; ++i)
        colorservicefuzz::checkAnswer(ns::testing::mutateInput(corpus[random() % corpus.size()], corpus, random,
                                                               std::string_view(interesting, sizeof interesting - 1)));
}

} // namespace
