/*
 * Drives the user, team, statistics and location calls through the shared portfolio client against
 * a local scripted server. A test scripts a reply, starts a call through the fixture's answer(),
 * and then checks both ends: the response handed to the completion and the request in the server's
 * log. Sign-in state comes from an authentication double, which tests change to reach the calls
 * that need an account. The tables of calls are run twice where a sign-in matters, first signed in
 * and then signed out.
 */
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishLocation.h"
#include "publish/base/content/VoruzaPublishStats.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/security/Digest.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

using publish_testing::PortfolioServer;

// A reply every user call takes as successful: each of their keys, and both flags set.
const char* kEveryKey = R"({"valid":1,"updated":1,"users":[{"id":1}],"user":{"id":5,"username":"five"},
    "projects":[{"id":12}],"wips":[{"id":4}],"appreciations":[{"project":{"id":3}}],"collections":[{"id":5}],
    "stats":{"all_time":{"followers":2}},"followers":[{"id":2}],"following":[{"id":3}],"teams":[{"id":8}],
    "feedback_circle":[{"id":4}],"work_experience":[{"position":"Lead"}],"creatives_to_follow":[{"id":9}]})";

// SetUp leaves every test signed in with account id 1234, the shared client installed and pointed
// at the local server. The authentication double and the server are the two things a test changes.
class VoruzaPublishUserCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        auth->setVoruzaID("1234");
        VoruzaUXAuthManager::setSharedManager(auth);
        // The server's addresses go into the configuration before the shared client is installed,
        // so that the client talks to this server from its first request.
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        // Operations still running could call back into the test, so the queue and then the main
        // loop are emptied before the configuration and the shared manager are taken away.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
    }
    using Start = std::function<void(VoruzaPublishCompletion)>;
    // The one answer of a call, checked to come once and on the main thread.
    std::shared_ptr<VoruzaPublishNetworkResponse> answer(const Start& start)
    {
        std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> answers;
        bool onMain = true;
        start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
            // The flag is accumulated, so one completion on another thread fails the check even if
            // a later one comes on the main thread.
            onMain = onMain && ns::RunLoop::isMainThread();
            answers.push_back(r);
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        // After the first answer the queue and the main loop are drained, so a second completion
        // would arrive in time to be counted. It also means no callback is left holding references
        // to these locals.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMain);
        // Null stands for a call that was not answered in time; callers assert on it before
        // reading any field.
        return answers.empty() ? nullptr : answers[0];
    }

    // Created with the fixture, ahead of SetUp, and kept here so that a test can sign out or
    // change the account id midway.
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

// One table covers every user call. The first pass runs all rows signed in and compares the
// request and the kind of result; the second runs the gated rows signed out.
TEST_F(VoruzaPublishUserCallsTest, EveryCallSendsItsMethodPathAndParametersAndTheGatedOnesNeedASignIn)
{
    const ns::Value id(12);
    // The entries are given out of order on purpose of the comparison: the expected text lists
    // parameters by name, as page=2;sort=published_date.
    auto params = ns::Dictionary::create({{"sort", ns::Value("published_date")}, {"page", ns::Value(2)}});
    // An empty value is still a value: the city must go out as "city=", not be dropped.
    auto editor = ns::Dictionary::create({{"first_name", ns::Value("Ann")}, {"city", ns::Value("")}});
    const struct {
        const char* name;
        Start start;
        const char* method;
        // The path is compared as it went over the wire, before decoding. An identifier must stay
        // one segment, so "a/b?c" is expected as a%2Fb%3Fc and cannot open a new segment or start
        // a query.
        const char* rawPath;
        const char* parameters; // as python reads the query (GET, DELETE) or the form (POST)
        // A gated call needs a signed-in user and is run again below after signing out.
        bool gated;
        // Chooses how the result is read: one model, a list, a yes or no value, or statistics.
        // "jobs" is checked like "users", by the length of the list.
        const char* resultKind; // "user", "users", "flag", "stats", "jobs"
    } rows[] = {
        {"search", [&](auto c) { VoruzaPublishUser::userSearchWithParams(params, c); }, "GET", "/v2/users",
         "page=2;sort=published_date", false, "users"},
        {"me", [&](auto c) { VoruzaPublishUser::meWithCompletion(c); }, "GET", "/v2/users/1234", "", true, "user"},
        {"user by name", [&](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value("a/b?c"), c); }, "GET",
         "/v2/users/a%2Fb%3Fc", "", false, "user"},
        {"user, not a path", [&](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value("jo smith/.."), c); }, "GET",
         "/v2/users/jo%20smith%2F..", "", false, "user"},
        {"user with index",
         [&](auto c) { VoruzaPublishUser::userWithIdentifier(id, VoruzaPublishCreativeIndex::Yes, c); }, "GET",
         "/v2/users/12", "talent=1", false, "user"},
        {"user without index",
         [&](auto c) { VoruzaPublishUser::userWithIdentifier(id, VoruzaPublishCreativeIndex::No, c); }, "GET",
         "/v2/users/12", "", false, "user"},
        {"projects", [&](auto c) { VoruzaPublishUser::projectsForUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/projects", "page=2;sort=published_date", false, "users"},
        {"wips", [&](auto c) { VoruzaPublishUser::wipsForUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/wips", "page=2;sort=published_date", false, "users"},
        {"appreciations",
         [&](auto c) { VoruzaPublishUser::recentlyAppreciatedProjectsForUserWithIdentifier(id, ns::Value(3), c); },
         "GET", "/v2/users/12/appreciations", "page=3", false, "users"},
        {"collections", [&](auto c) { VoruzaPublishUser::collectionsForUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/collections", "page=2;sort=published_date", false, "users"},
        {"collections followed",
         [&](auto c) { VoruzaPublishUser::collectionsFollowedByUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/collections/following", "page=2;sort=published_date", false, "users"},
        {"follow", [&](auto c) { VoruzaPublishUser::followUserWithIdentifier(id, c); }, "POST", "/v2/users/12/follow",
         "", true, "flag"},
        {"unfollow", [&](auto c) { VoruzaPublishUser::unfollowUserWithIdentifier(ns::Value("ann"), c); }, "DELETE",
         "/v2/users/ann/follow", "", true, "flag"},
        {"stats", [&](auto c) { VoruzaPublishUser::statsForUserWithIdentifier(id, c); }, "GET", "/v2/users/12/stats",
         "", false, "stats"},
        {"followers", [&](auto c) { VoruzaPublishUser::followersForUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/followers", "page=2;sort=published_date", false, "users"},
        {"following", [&](auto c) { VoruzaPublishUser::usersFollowedByUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/following", "page=2;sort=published_date", false, "users"},
        {"teams", [&](auto c) { VoruzaPublishUser::teamsForUserWithIdentifier(id, params, c); }, "GET",
         "/v2/users/12/teams", "page=2;sort=published_date", false, "users"},
        {"feedback circle", [&](auto c) { VoruzaPublishUser::feedbackCircleForUserWithIdentifier(id, params, c); },
         "GET", "/v2/users/12/feedback", "page=2;sort=published_date", false, "users"},
        {"work experience", [&](auto c) { VoruzaPublishUser::workExperienceForUserWithIdentifier(id, c); }, "GET",
         "/v2/users/12/work_experience", "", false, "jobs"},
        {"creatives to follow", [&](auto c) { VoruzaPublishUser::creativesToFollowWithParams(params, c); }, "GET",
         "/v2/creativestofollow", "page=2;sort=published_date", true, "users"},
        {"edit profile", [&](auto c) { VoruzaPublishUser::editProfileWithParams(editor, c); }, "POST",
         "/v2/profile/editor", "city=;first_name=Ann", true, "flag"},
    };
    // An empty method and a pattern matching any path give all calls the same reply, so a row
    // passes only if the call picks its own key out of it.
    server.script("", ".*", {200, kEveryKey});
    for (const auto& row : rows) {
        // The log grows through the whole loop, so the count before the call is what shows that
        // the call sent exactly one request.
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        const std::string kind = row.resultKind;
        // The id 5 comes from the reply and differs from the ids in the paths, so it shows that
        // the model was built from what the server sent.
        if (kind == "user")
            EXPECT_EQ(response->result.modelAs<VoruzaPublishUser>()->uniqueID, ns::Value(5)) << row.name;
        else if (kind == "users" || kind == "jobs")
            EXPECT_EQ(response->result.models() ? response->result.models()->size() : 0u, 1u) << row.name;
        else if (kind == "flag")
            EXPECT_EQ(response->result.value(), ns::Value(true)) << row.name;
        else if (kind == "stats")
            EXPECT_EQ(response->result.modelAs<VoruzaPublishStats>()->allTime->followers, ns::Value(2)) << row.name;
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1) << row.name;
        const auto& sent = requests.back();
        EXPECT_EQ(sent.method, row.method) << row.name;
        EXPECT_EQ(sent.rawPath, row.rawPath) << row.name;
        // GET and DELETE carry their parameters in the query and the others in the body, so the
        // same expected text is compared with whichever applies.
        const bool inQuery = sent.method == "GET" || sent.method == "DELETE";
        EXPECT_EQ(publish_testing::formByPython(inQuery ? sent.rawQuery : sent.body), row.parameters) << row.name;
    }
    EXPECT_EQ(params->count(), 2u) << "the caller's parameters stay as they were";

    // Signed out, the gated calls answer 401 at once, on this thread, and send nothing; the others still go.
    auth->signOut();
    const std::size_t before = server.requests().size();
    for (const auto& row : rows) {
        if (!row.gated)
            continue;
        std::vector<std::shared_ptr<VoruzaPublishNetworkResponse>> at;
        // The main loop is not run between this call and the next check, so an answer put off to a
        // queue would leave the list empty.
        row.start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u) << row.name << ": before the call returns";
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error) << row.name;
        EXPECT_EQ(at[0]->error->domain(), VoruzaPublishErrorDomain);
        EXPECT_EQ(at[0]->error->code(), 401);
        // There is no operation because no request was ever made.
        EXPECT_FALSE(at[0]->operation);
    }
    // Running the loop first gives any request that had been queued by mistake the chance to show
    // up in the count.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

// The call for the user's own record must pass by caches, and its path is built from the account
// id, so both a cacheable reply and a missing id are tried.
TEST_F(VoruzaPublishUserCallsTest, TheOwnRecordAlwaysReachesTheServerAndNeedsAnAccountId)
{
    // A reply the local cache would keep for ten minutes.
    server.script("GET", "/v2/users/1234",
                  {200,
                   R"({"user":{"id":1234,"display_name":"Me"}})",
                   "application/json",
                   {{"Cache-Control", "public, max-age=600"}}});
    // Two identical calls: a reply kept from the first would answer the second, and the server
    // would then see one request instead of two.
    for (int i = 0; i < 2; ++i) {
        auto response = answer([](auto c) { VoruzaPublishUser::meWithCompletion(c); });
        ASSERT_TRUE(response && response->successful);
        EXPECT_EQ(response->result.modelAs<VoruzaPublishUser>()->displayName, "Me");
        // Past any local cache the session has (the request library's has none today).
        EXPECT_EQ(response->operation->request().cachePolicy(),
                  ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    }
    EXPECT_EQ(server.requestsTo("/v2/users/1234").size(), 2u);

    // Without an account id: one answer holding nothing, later on the main queue, and nothing sent.
    auth->setVoruzaID(std::nullopt);
    // The profile is cleared along with the id, so that no account id can be had from there
    // either.
    auth->setUserProfile(nullptr);
    const std::size_t before = server.requests().size();
    // Unlike the signed-out case above, this one is not a 401: the response has no error, no
    // result and no operation, so a caller has to look at the successful flag.
    auto empty = answer([](auto c) { VoruzaPublishUser::meWithCompletion(c); });
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->successful);
    EXPECT_FALSE(empty->error);
    EXPECT_FALSE(empty->result);
    EXPECT_FALSE(empty->operation);
    EXPECT_EQ(server.requests().size(), before);
}

// An empty identifier or a dot name would change which path is addressed, and percent-encoding
// leaves dots as they are, so such calls are refused before anything is sent.
TEST_F(VoruzaPublishUserCallsTest, IdentifiersThatAreNoSegmentSendNothingAndFailOnce)
{
    // The value must be exactly one of these: "jo smith/.." in the table above is encoded into a
    // single segment and does go out.
    for (const char* identifier : {"", ".", ".."}) {
        auto response = answer([&](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value(identifier), c); });
        ASSERT_TRUE(response) << identifier;
        EXPECT_FALSE(response->successful);
        EXPECT_FALSE(response->result);
    }
    // Statistics are joined from two requests, and both take the identifier; the caller must still
    // get a single failed answer.
    auto stats = answer([](auto c) { VoruzaPublishStats::fetchStatsForUser(ns::Value(".."), c); });
    ASSERT_TRUE(stats);
    EXPECT_FALSE(stats->successful);
    EXPECT_TRUE(server.requests().empty());
}

// Separates a reply that lacks its key, which fails, from one whose key holds an empty list, which
// succeeds.
TEST_F(VoruzaPublishUserCallsTest, RepliesWithoutTheirKeyFailWithoutAnErrorAndEmptyListsSucceed)
{
    // The reply is valid JSON but has "users" where this call reads "user".
    server.script("GET", "/v2/users/7", {200, R"({"users":[]})"});
    auto missing = answer([](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    EXPECT_FALSE(missing->error);
    EXPECT_FALSE(missing->result);
    // The request did complete, so the operation and the raw reply are kept for the caller,
    // although there is no result and no error.
    EXPECT_TRUE(missing->operation);
    EXPECT_TRUE(missing->responseObject.dictionary()->containsKey("users"));

    server.script("GET", "/v2/users/7/work_experience", {200, R"({"work_experience":[]})"});
    auto jobs = answer([](auto c) { VoruzaPublishUser::workExperienceForUserWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(jobs && jobs->successful);
    // The list must be present and empty; a missing list would mean that the result was not read
    // as one.
    ASSERT_TRUE(jobs->result.models());
    EXPECT_TRUE(jobs->result.models()->empty());

    // A follow whose reply is not "valid" 1 still succeeds, with the result NO.
    server.script("POST", "/v2/users/7/follow", {200, R"({"valid":2})"});
    auto follow = answer([](auto c) { VoruzaPublishUser::followUserWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(follow);
    EXPECT_TRUE(follow->successful);
    // The flag needs a 1: the value 2 is not taken as true, yet the call itself counts as
    // successful.
    EXPECT_EQ(follow->result.value(), ns::Value(false));

    // Without a completion the request still goes out.
    VoruzaPublishUser::userWithIdentifier(ns::Value(7), nullptr);
    // Two, because the first call of this test went to the same path. The work experience and
    // follow requests have longer paths and are not counted.
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return server.requestsTo("/v2/users/7").size() == 2; }));
}

// A page keeps the records its "per_page" asked for, whatever the reply holds; without one the reply's are kept.
TEST_F(VoruzaPublishUserCallsTest, APageKeepsTheRecordsItsPerPageAskedFor)
{
    // The server ignores the page size and sends all five records, so any shortening is done by
    // the client.
    server.script("GET", "/v2/users/7/collections",
                  {200, R"({"collections":[{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}],"total":5})"});
    const auto kept = [&](ns::DictionaryPtr params) {
        auto page =
            answer([&](auto c) { VoruzaPublishUser::collectionsForUserWithIdentifier(ns::Value(7), params, c); });
        // 99 cannot be a real count here, so a failed call shows up as a wrong number instead of
        // passing for an empty page.
        return page && page->successful && page->result.models() ? page->result.models()->size() : std::size_t(99);
    };
    EXPECT_EQ(kept(ns::Dictionary::create({{"page", ns::Value(1)}, {"per_page", ns::Value(2)}})), 2u)
        << "asked for 2, answered with 5";
    EXPECT_EQ(kept(ns::Dictionary::create({{"per_page", ns::Value("3")}})), 3u) << "a count given as text";
    EXPECT_EQ(kept(ns::Dictionary::create({{"page", ns::Value(1)}})), 5u) << "no count asked";
}

// The upload is paced by the clock, so the test holds time still and has a second thread move it
// while the main thread runs the loop and receives the packets and the answer.
TEST_F(VoruzaPublishUserCallsTest, TheAvatarGoesAsOneJPEGPartInPacketsOnTheClockAndAnswersItsImages)
{
    // A folder of its own for the helper that takes the multipart body apart.
    char pattern[] = "/tmp/pelloc-avatar-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    // The content is filled up to 50000 bytes with a repeating pattern, enough to need several
    // packets. With at most 16384 bytes in each, the picture alone takes four.
    std::string jpeg = "\xff\xd8\xff\xe0";
    for (int i = 0; jpeg.size() < 50000; ++i)
        jpeg += char(i * 31 % 251);
    const ns::Data image = ns::Data::fromString(jpeg);

    {
        // While this scope lasts, time moves when the test advances it, so the pauses between
        // packets cost no real waiting. The scope ends before the small picture is sent.
        ns::testing::ManualClockScope clock;
        server.script("PATCH", "/v2/profile/editor", {200, R"({"updated":1,"images":{"50":"https://a/50"}})"});
        std::vector<std::int64_t> packets;
        std::shared_ptr<VoruzaPublishNetworkResponse> response;
        // The first callback records the size of each packet as it is reported; the second
        // receives the final response and ends the wait below.
        VoruzaPublishUser::updateAvatar(
            image, [&](std::int64_t bytes, std::int64_t, std::int64_t) { packets.push_back(bytes); },
            [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { response = r; });
        const auto start = clock.clock().now();
        // A plain int is enough: the driver thread alone writes it, and it is read after the join.
        int advances = 0;
        std::atomic<bool> sent{false};
        std::thread driver([&] {
            // The clock is moved when something is waiting on it and due within the step. The wait
            // for such a waiter is itself limited, so the loop comes back to look at the flag and
            // can end.
            while (!sent)
                if (clock.clock().waitForWaiterDueWithin(200ms, 50ms)) {
                    clock.advance(200ms);
                    ++advances;
                }
        });
        const bool answered = ns::testing::runMainUntil([&] { return response != nullptr; });
        // The thread is stopped and joined before the first assertion. A failed ASSERT returns
        // from the test, and destroying a thread that is still joinable would terminate the
        // program.
        sent = true;
        driver.join();
        ASSERT_TRUE(answered);
        EXPECT_TRUE(response->successful);
        ASSERT_TRUE(response->result.value().dictionary());
        EXPECT_EQ(response->result.value().dictionary()->objectForKey("50"), ns::Value("https://a/50"));
        ASSERT_GE(packets.size(), 3u);
        // No packet may exceed 16384 bytes, whatever the size of the picture.
        for (auto bytes : packets)
            EXPECT_LE(bytes, 16384);
        // Nothing but the driver moved the clock, so the time passed is exactly the number of
        // steps times 200 ms.
        EXPECT_EQ(clock.clock().now() - start, advances * ns::Clock::Duration(200ms));
        // There is a pause between one packet and the next, so n packets need at least n - 1
        // steps: four packets, three steps.
        EXPECT_GE(advances, int(packets.size()) - 1);

        const auto logged = server.requests();
        ASSERT_FALSE(logged.empty());
        const auto& sent_ = logged.back();
        EXPECT_EQ(sent_.method, "PATCH");
        std::string digest;
        // Each byte gives two hex digits, the high half first: 0xA3 is written as a3. The digest
        // stands in for the content, so the comparison below stays short.
        for (std::uint8_t byte : sec::sha256(std::string_view(jpeg)))
            digest += "0123456789abcdef"[byte >> 4], digest += "0123456789abcdef"[byte & 15];
        // One line means one part, with its field name, file name, type and digest; a second part
        // would add a line and fail the comparison.
        EXPECT_EQ(publish_testing::partsByPython(publish_testing::sentType(sent_), sent_.body, folder),
                  "image|image.jpeg|image/jpeg|" + digest + "\n");
    }

    // A small picture goes in one packet, so no clock needs to turn.
    const ns::Data small = ns::Data::fromString(jpeg.substr(0, 1000));
    // Not updated: unsuccessful, without an error.
    server.script("PATCH", "/v2/profile/editor", {200, R"({"updated":0})"});
    // Passing no progress callback is allowed; the packet is sent and the completion still comes.
    auto refused = answer([&](auto c) { VoruzaPublishUser::updateAvatar(small, nullptr, c); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->successful);
    EXPECT_FALSE(refused->error);
    EXPECT_FALSE(refused->result);
    (void)ns::testing::removeTree(folder);
}

// The call makes two requests, one for the statistics and one for the user, and gives one
// response. The cases cover which reply supplies which value and which failure is reported.
TEST_F(VoruzaPublishUserCallsTest, StatisticsJoinThePersonsCountsOrReportTheFirstFailure)
{
    // Followers and following are 1 here and different in the user's reply, so a joined result
    // shows which of the two it took.
    const char* stats = R"({"stats":{"all_time":{"project_views":9,"followers":1,"following":1},
                                      "today":{"project_views":2}}})";
    const struct {
        const char* name;
        PortfolioServer::Answer stats, user;
        bool successful;
        // When both requests fail, the statistics' failure is the one reported: 500 there and 404
        // for the user give 500. It is unused, and 0, in the successful cases.
        long failedStatus; // of the failed operation's answer
        // The user's counts replace those of the statistics: 40 and 3 instead of 1 and 1. A reply
        // with no user gives null values, and a user without counts gives 0.
        ns::Value followers, following;
        // Whether the statistics had a "today" part; without one the model has a null pointer
        // there, not an empty record.
        bool today;
    } cases[] = {
        {"both",
         {200, stats},
         {200, R"({"user":{"id":12,"stats":{"followers":40,"following":3}}})"},
         true,
         0,
         ns::Value(40),
         ns::Value(3),
         true},
        {"no user in the reply", {200, stats}, {200, R"({"person":{}})"}, true, 0, ns::Value(), ns::Value(), true},
        {"no today",
         {200, R"({"stats":{"all_time":{}}})"},
         {200, R"({"user":{"id":12}})"},
         true,
         0,
         ns::Value(0),
         ns::Value(0),
         false},
        {"statistics fail", {500, R"({"error":1})"}, {404, "{}"}, false, 500, {}, {}, false},
        {"the user fails", {200, stats}, {404, "{}"}, false, 404, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers of the case before are removed, so each case sees its own two.
        server.clearScripts();
        server.script("GET", "/v2/users/12/stats", c.stats);
        server.script("GET", "/v2/users/12", c.user);
        auto response = answer([](auto done) { VoruzaPublishStats::fetchStatsForUser(ns::Value(12), done); });
        ASSERT_TRUE(response);
        EXPECT_EQ(response->successful, c.successful);
        // The response is put together from two replies, so no single raw reply is handed on,
        // whether it succeeded or not.
        EXPECT_TRUE(response->responseObject.isNull());
        ASSERT_TRUE(response->operation);
        if (!c.successful) {
            EXPECT_TRUE(response->error);
            EXPECT_EQ(response->operation->response()->statusCode(), c.failedStatus);
            EXPECT_EQ(response->error->domain(), ns::kHTTPRequestErrorDomain) << "the library's own error";
            // A failed case has no statistics to read, so the checks below are for successful
            // ones.
            continue;
        }
        // On success the operation given is the one for the statistics, not the one for the user.
        EXPECT_EQ(response->operation->request().url().path(), "/v2/users/12/stats");
        auto result = response->result.modelAs<VoruzaPublishStats>();
        ASSERT_TRUE(result && result->allTime);
        EXPECT_EQ(result->allTime->followers, c.followers);
        EXPECT_EQ(result->allTime->following, c.following);
        EXPECT_EQ(result->today != nullptr, c.today);
    }
}

// The team calls are checked as the user calls are, with one table for the requests and a second
// pass signed out. In between come replies that lack the expected keys.
TEST_F(VoruzaPublishUserCallsTest, TeamCallsSendTheirFormsAndReadTheirKeys)
{
    // One reply holds the key of every list and record the team calls read, each with a different
    // id.
    server.script("", ".*", {200, R"({"teams":[{"id":1}],"team":{"id":2},"members":[{"id":3}],"data":[{"id":4}],
                                      "projects":[{"id":5}],"wips":[{"id":6}]})"});
    // A null set of parameters must give an empty query, which is why many rows expect no text
    // there.
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* rawPath;
        const char* parameters;
        bool gated;
    } rows[] = {
        {"search", [](auto c) { VoruzaPublishTeam::teamsSearchWithParams(nullptr, c); }, "GET", "/v2/teams", "", false},
        {"autocomplete", [](auto c) { VoruzaPublishTeam::teamsAutocompleteWithText("ink & co", c); }, "GET",
         "/v2/teams/search", "q=ink & co", true},
        {"team", [](auto c) { VoruzaPublishTeam::teamWithIdentifier(ns::Value("a/b"), c); }, "GET", "/v2/teams/a%2Fb",
         "", false},
        {"members", [](auto c) { VoruzaPublishTeam::membersForTeamWithIdentifier(ns::Value(5), nullptr, c); }, "GET",
         "/v2/teams/5/members", "", false},
        {"projects", [](auto c) { VoruzaPublishTeam::projectsForTeamWithIdentifier(ns::Value(5), nullptr, c); }, "GET",
         "/v2/teams/5/projects", "", false},
        {"member projects",
         [](auto c) {
             // A null offset is left out of the query altogether, rather than sent as an empty
             // value or 0.
             VoruzaPublishTeam::currentUserProjectAssociationsForTeamWithIdentifier(ns::Value(5), ns::Value(), c);
         },
         "GET", "/v2/teams/5/member_projects", "", false},
        {"member projects from 24",
         [](auto c) {
             VoruzaPublishTeam::currentUserProjectAssociationsForTeamWithIdentifier(ns::Value(5), ns::Value(24), c);
         },
         "GET", "/v2/teams/5/member_projects", "offset=24", false},
        {"wips", [](auto c) { VoruzaPublishTeam::wipsForTeamWithIdentifier(ns::Value(5), nullptr, c); }, "GET",
         "/v2/teams/5/wip", "", false},
        {"update projects",
         [](auto c) {
             // The first list is sent as project_ids_after[] and the second as
             // project_ids_before[]; the brackets mark each as an array for the receiver.
             VoruzaPublishTeam::updateProjectsForTeamWithIdentifier(ns::Value(5), {ns::Value(3)}, {ns::Value(9)}, c);
         },
         "PATCH", "/v2/teams/5/projects", "project_ids_after[]=3;project_ids_before[]=9", true},
        {"follow", [](auto c) { VoruzaPublishTeam::followTeamWithIdentifier(ns::Value(5), c); }, "POST",
         "/v2/teams/5/followers", "", true},
        {"unfollow", [](auto c) { VoruzaPublishTeam::unfollowTeamWithIdentifier(ns::Value(5), c); }, "DELETE",
         "/v2/teams/5/followers", "", true},
    };
    for (const auto& row : rows) {
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        auto requests = server.requests();
        // Exactly one new request for each call, counted from just before it.
        ASSERT_EQ(requests.size(), before + 1) << row.name;
        const auto& sent = requests.back();
        EXPECT_EQ(sent.method, row.method) << row.name;
        EXPECT_EQ(sent.rawPath, row.rawPath) << row.name;
        const bool inQuery = sent.method == "GET" || sent.method == "DELETE";
        EXPECT_EQ(publish_testing::formByPython(inQuery ? sent.rawQuery : sent.body), row.parameters) << row.name;
    }
    // The update and the follows answer YES whatever came back; autocomplete hands on its teams alone.
    server.clearScripts();
    // This reply has none of the keys, which shows the calls that do not look at it.
    server.script("", ".*", {200, R"({"other":1})"});
    auto follow = answer([](auto c) { VoruzaPublishTeam::followTeamWithIdentifier(ns::Value(5), c); });
    ASSERT_TRUE(follow && follow->successful);
    EXPECT_EQ(follow->result.value(), ns::Value(true));
    EXPECT_TRUE(follow->operation);
    // This call succeeds with nothing in it: no teams in the reply means no result, and neither
    // the operation nor the raw reply is passed on.
    auto autocomplete = answer([](auto c) { VoruzaPublishTeam::teamsAutocompleteWithText("x", c); });
    ASSERT_TRUE(autocomplete && autocomplete->successful);
    EXPECT_FALSE(autocomplete->result);
    EXPECT_FALSE(autocomplete->operation);
    EXPECT_TRUE(autocomplete->responseObject.isNull());
    // The entry for this one path must win over the general one above. A null "team" counts as
    // missing, so the call fails without an error but keeps the raw reply.
    server.script("GET", "/v2/teams/2", {200, R"({"team":null})"});
    auto missing = answer([](auto c) { VoruzaPublishTeam::teamWithIdentifier(ns::Value(2), c); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    EXPECT_FALSE(missing->error);
    EXPECT_TRUE(missing->responseObject.isDictionary());

    auth->signOut();
    const std::size_t before = server.requests().size();
    for (const auto& row : rows)
        if (row.gated) {
            std::shared_ptr<VoruzaPublishNetworkResponse> at;
            // The response is read right after the call without running the main loop, so the
            // refusal must come before the call returns.
            row.start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { at = r; });
            ASSERT_TRUE(at && at->error) << row.name;
            EXPECT_EQ(at->error->code(), 401);
        }
    // None of the gated calls may have reached the server.
    EXPECT_EQ(server.requests().size(), before);
}

// Covers countries, states and cities, which all ask the same path and differ in their query.
TEST_F(VoruzaPublishUserCallsTest, LocationsComeSortedAndOnlyAnObjectReplySucceeds)
{
    // The reply is an object keyed by code, with Canada first and bolivia in lower case. Sorting
    // by plain character codes would keep Canada ahead, so the expected order shows that case is
    // ignored.
    server.script("GET", "/utilities/location",
                  {200, R"({"CA":{"id":"CA","n":"Canada"},"BO":{"id":"BO","n":"bolivia"}})"});
    auto countries = answer([](auto c) { VoruzaPublishLocation::countriesWithCompletion(c); });
    ASSERT_TRUE(countries && countries->successful);
    auto list = countries->result.value().array();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->objectAtIndex(0).dictionary()->objectForKey("n"), ns::Value("bolivia"));
    EXPECT_EQ(list->objectAtIndex(1).dictionary()->objectForKey("n"), ns::Value("Canada"));

    // The same data as an array instead of an object: the call fails without an error, and the raw
    // reply is still there to inspect.
    server.script("GET", "/utilities/location", {200, R"([{"id":"CA","n":"Canada"}])"});
    auto array = answer([](auto c) { VoruzaPublishLocation::statesInCountry("US", c); });
    ASSERT_TRUE(array);
    EXPECT_FALSE(array->successful);
    EXPECT_FALSE(array->error);
    EXPECT_TRUE(array->responseObject.isArray());

    // With the scripts gone, the server's own location data answers the city calls. The log of
    // requests is kept, as the count of four below relies on.
    server.clearScripts();
    (void)answer([](auto c) { VoruzaPublishLocation::citiesStartingWith("San", "US", std::nullopt, c); });
    auto city = answer([](auto c) { VoruzaPublishLocation::citiesStartingWith("San", "US", "CA", c); });
    ASSERT_TRUE(city && city->successful);
    auto cities = city->result.value().array();
    ASSERT_TRUE(cities);
    EXPECT_EQ(cities->count(), 3u) << "San Francisco, San Jose, Santa Cruz";
    auto sent = server.requestsTo("/utilities/location");
    // Countries, states, and the two city searches, in the order they were made; the indexes below
    // depend on it.
    ASSERT_EQ(sent.size(), 4u);
    // States are asked for with level 2 and a country, cities with level 3 and the start of their
    // name. The stateprov parameter appears when a state was given and is absent otherwise.
    EXPECT_EQ(publish_testing::formByPython(sent[1].rawQuery), "country=US;level=2");
    EXPECT_EQ(publish_testing::formByPython(sent[2].rawQuery), "city=San;country=US;level=3");
    EXPECT_EQ(publish_testing::formByPython(sent[3].rawQuery), "city=San;country=US;level=3;stateprov=CA");
}

} // namespace
