#include "publish/base/VoruzaPublishAPIClient.h"
#include "publish/base/VoruzaPublishContent.h"
#include "publish/base/VoruzaPublishStats.h"
#include "publish/base/VoruzaPublishUser.h"
#include "publish/base/VoruzaPublishWorkExperience.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using publish_testing::PortfolioServer;

// A reply every user call takes as successful: each of their keys, and both flags set.
const char* kEveryKey = R"({"valid":1,"updated":1,"users":[{"id":1}],"user":{"id":5,"username":"five"},
    "projects":[{"id":12}],"wips":[{"id":4}],"appreciations":[{"project":{"id":3}}],"collections":[{"id":5}],
    "stats":{"all_time":{"followers":2}},"followers":[{"id":2}],"following":[{"id":3}],"teams":[{"id":8}],
    "feedback_circle":[{"id":4}],"work_experience":[{"position":"Lead"}],"creatives_to_follow":[{"id":9}]})";

class VoruzaPublishUserCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        auth->setVoruzaID("1234");
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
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
            onMain = onMain && ns::RunLoop::isMainThread();
            answers.push_back(r);
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMain);
        return answers.empty() ? nullptr : answers[0];
    }

    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishUserCallsTest, EveryCallSendsItsMethodPathAndParametersAndTheGatedOnesNeedASignIn)
{
    const ns::Value id(12);
    auto params = ns::Dictionary::create({{"sort", ns::Value("published_date")}, {"page", ns::Value(2)}});
    auto editor = ns::Dictionary::create({{"first_name", ns::Value("Ann")}, {"city", ns::Value("")}});
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* rawPath;
        const char* parameters; // as python reads the query (GET, DELETE) or the form (POST)
        bool gated;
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
    server.script("", ".*", {200, kEveryKey});
    for (const auto& row : rows) {
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        const std::string kind = row.resultKind;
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
        row.start([&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u) << row.name << ": before the call returns";
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error) << row.name;
        EXPECT_EQ(at[0]->error->domain(), VoruzaPublishErrorDomain);
        EXPECT_EQ(at[0]->error->code(), 401);
        EXPECT_FALSE(at[0]->operation);
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishUserCallsTest, TheOwnRecordAlwaysReachesTheServerAndNeedsAnAccountId)
{
    // A reply the local cache would keep for ten minutes.
    server.script("GET", "/v2/users/1234",
                  {200,
                   R"({"user":{"id":1234,"display_name":"Me"}})",
                   "application/json",
                   {{"Cache-Control", "public, max-age=600"}}});
    for (int i = 0; i < 2; ++i) {
        auto response = answer([](auto c) { VoruzaPublishUser::meWithCompletion(c); });
        ASSERT_TRUE(response && response->successful);
        EXPECT_EQ(response->result.modelAs<VoruzaPublishUser>()->displayName, "Me");
    }
    EXPECT_EQ(server.requestsTo("/v2/users/1234").size(), 2u);

    // Without an account id: one answer holding nothing, later on the main queue, and nothing sent.
    auth->setVoruzaID(std::nullopt);
    auth->setUserProfile(nullptr);
    const std::size_t before = server.requests().size();
    auto empty = answer([](auto c) { VoruzaPublishUser::meWithCompletion(c); });
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->successful);
    EXPECT_FALSE(empty->error);
    EXPECT_FALSE(empty->result);
    EXPECT_FALSE(empty->operation);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishUserCallsTest, IdentifiersThatAreNoSegmentSendNothingAndFailOnce)
{
    for (const char* identifier : {"", ".", ".."}) {
        auto response = answer([&](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value(identifier), c); });
        ASSERT_TRUE(response) << identifier;
        EXPECT_FALSE(response->successful);
        EXPECT_FALSE(response->result);
    }
    auto stats = answer([](auto c) { VoruzaPublishStats::fetchStatsForUser(ns::Value(".."), c); });
    ASSERT_TRUE(stats);
    EXPECT_FALSE(stats->successful);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VoruzaPublishUserCallsTest, RepliesWithoutTheirKeyFailWithoutAnErrorAndEmptyListsSucceed)
{
    server.script("GET", "/v2/users/7", {200, R"({"users":[]})"});
    auto missing = answer([](auto c) { VoruzaPublishUser::userWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    EXPECT_FALSE(missing->error);
    EXPECT_FALSE(missing->result);
    EXPECT_TRUE(missing->operation);
    EXPECT_TRUE(missing->responseObject.dictionary()->containsKey("users"));

    server.script("GET", "/v2/users/7/work_experience", {200, R"({"work_experience":[]})"});
    auto jobs = answer([](auto c) { VoruzaPublishUser::workExperienceForUserWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(jobs && jobs->successful);
    ASSERT_TRUE(jobs->result.models());
    EXPECT_TRUE(jobs->result.models()->empty());

    // A follow whose reply is not "valid" 1 still succeeds, with the result NO.
    server.script("POST", "/v2/users/7/follow", {200, R"({"valid":2})"});
    auto follow = answer([](auto c) { VoruzaPublishUser::followUserWithIdentifier(ns::Value(7), c); });
    ASSERT_TRUE(follow);
    EXPECT_TRUE(follow->successful);
    EXPECT_EQ(follow->result.value(), ns::Value(false));

    // Without a completion the request still goes out.
    VoruzaPublishUser::userWithIdentifier(ns::Value(7), nullptr);
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return server.requestsTo("/v2/users/7").size() == 2; }));
}

} // namespace
