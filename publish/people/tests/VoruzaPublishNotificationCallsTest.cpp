#include "publish/people/VoruzaPublishNotification.h"
#include "publish/base/testing/PortfolioServer.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

namespace notice_calls_tests {

using Notice = VoruzaPublishNotification;
using Response = std::shared_ptr<VoruzaPublishNetworkResponse>;
using publish_testing::PortfolioServer;

class VoruzaPublishNotificationCallsTest : public PortfolioCallsTest {
protected:
    std::vector<std::shared_ptr<Notice>> notices(const Response& response)
    {
        std::vector<std::shared_ptr<Notice>> list;
        if (response && response->result.models())
            for (const auto& model : *response->result.models())
                list.push_back(std::dynamic_pointer_cast<Notice>(model));
        return list;
    }
};

TEST_F(VoruzaPublishNotificationCallsTest, EveryCallSendsItsMethodPathAndParameters)
{
    auto params = ns::Dictionary::create({{"per_page", ns::Value(12)}});
    const ns::Value set("comments,follows");
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* rawPath;
        const char* parameters; // as python reads the query
        const char* result;     // "<n> notices", a count, or "" for none
    } rows[] = {
        // The network's 40 notices, of which a page of 12 keeps the first.
        {"list", [&](auto c) { Notice::notificationsBeforeTime(0.5, set, true, params, c); }, "GET",
         "/v2/notifications", "action_set=comments,follows;clear_notifications=1;offset_ts=0.5;per_page=12",
         "12 notices"},
        {"list, newest", [&](auto c) { Notice::notificationsBeforeTime(0, set, false, params, c); }, "GET",
         "/v2/notifications", "action_set=comments,follows;per_page=12", "12 notices"},
        {"list, no params", [&](auto c) { Notice::notificationsBeforeTime(-5, set, false, nullptr, c); }, "GET",
         "/v2/notifications", "action_set=comments,follows", "40 notices"},
        {"unread", [&](auto c) { Notice::numUnreadNotificationsForActionSet(set, c); }, "GET",
         "/v2/notifications/count", "action_set=comments,follows", "7"},
        {"one", [](auto c) { Notice::notificationWithId(ns::Value(8), c); }, "GET", "/v2/notifications/8", "",
         "1 notices"},
        {"mark one", [](auto c) { Notice::markNotificationReadWithId(ns::Value("8"), c); }, "DELETE",
         "/v2/notifications/8", "", ""},
        {"mark all", [&](auto c) { Notice::markAllNotificationsReadForActionSet(set, c); }, "DELETE",
         "/v2/notifications", "action_set=comments,follows", ""},
        {"project comments", [](auto c) { Notice::commentNotificationsForProjectBeforeTime(0.25, ns::Value(5), c); },
         "GET", "/v2/notifications/projects/5/comments", "offset_ts=0.25", "6 notices"},
        {"project unread", [](auto c) { Notice::numUnreadCommentNotificationsForProjectWithId(ns::Value(5), c); },
         "GET", "/v2/notifications/projects/5/comments/count", "", "2"},
        {"project read", [](auto c) { Notice::markCommentNotificationsReadForProjectWithId(ns::Value(5), c); },
         "DELETE", "/v2/notifications/projects/5/comments", "", ""},
        {"wip comments", [](auto c) { Notice::commentNotificationsForWorkInProgressBeforeTime(0, ns::Value(3), c); },
         "GET", "/v2/notifications/wips/3/comments", "", "6 notices"},
        {"wip unread", [](auto c) { Notice::numUnreadCommentNotificationsForWorkInProgressWithId(ns::Value(3), c); },
         "GET", "/v2/notifications/wips/3/comments/count", "", "3"},
        {"wip read", [](auto c) { Notice::markCommentNotificationsReadForWorkInProgressWithId(ns::Value(3), c); },
         "DELETE", "/v2/notifications/wips/3/comments", "", ""},
        {"revision comments",
         [](auto c) { Notice::commentNotificationsForWIPRevisionBeforeTime(9, ns::Value(7), ns::Value(3), c); }, "GET",
         "/v2/notifications/wips/3/7/comments", "offset_ts=9", "6 notices"},
        {"revision unread",
         [](auto c) { Notice::numUnreadCommentNotificationsForWIPRevisionWithId(ns::Value(7), ns::Value(3), c); },
         "GET", "/v2/notifications/wips/3/7/comments/count", "", "4"},
        {"revision read",
         [](auto c) { Notice::markCommentNotificationsReadForWIPRevisionWithId(ns::Value(7), ns::Value(3), c); },
         "DELETE", "/v2/notifications/wips/3/7/comments", "", ""},
    };
    server.setUnreadComments("projects/5", 2);
    server.setUnreadComments("wips/3", 3);
    server.setUnreadComments("wips/3/7", 4);
    for (const auto& row : rows) {
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        EXPECT_TRUE(response->operation) << row.name;
        std::string result;
        if (auto one = response->result.modelAs<Notice>())
            result = "1 notices";
        else if (auto many = response->result.models())
            result = std::to_string(many->size()) + " notices";
        else if (!response->result.value().isNull())
            result = response->result.value().description();
        EXPECT_EQ(result, row.result) << row.name;
        // The list's candidates ask for their projects after it: six of the 40, two of the first 12.
        const auto sent = server.requests();
        ASSERT_GT(sent.size(), before) << row.name;
        EXPECT_EQ(sent[before].method, row.method) << row.name;
        EXPECT_EQ(sent[before].rawPath, row.rawPath) << row.name;
        EXPECT_EQ(publish_testing::formByPython(sent[before].rawQuery), row.parameters) << row.name;
        const bool list = std::string(row.rawPath) == "/v2/notifications" && row.method[0] == 'G';
        EXPECT_EQ(sent.size() - before, !list ? 1u : std::string(row.result) == "12 notices" ? 3u : 7u) << row.name;
    }
    // An identifier is one segment, whatever it holds.
    std::size_t before = server.requests().size();
    (void)answer([](auto c) {
        Notice::numUnreadCommentNotificationsForWIPRevisionWithId(ns::Value("7/../x"), ns::Value(3), c);
    }); // the network knows no such revision; only the path matters here
    expectSent(before, "GET", "/v2/notifications/wips/3/7%2F..%2Fx/comments/count", "", "escaped revision");
    EXPECT_EQ(params->count(), 1u) << "the caller's parameters stay as they were";
    EXPECT_EQ(server.unreadComments("wips/3"), 0) << "marked read on the server";

    // Signed out: a 401 before the call returns, nothing sent.
    auth->signOut();
    before = server.requests().size();
    for (const auto& row : rows) {
        std::vector<Response> at;
        row.start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u) << row.name << ": before the call returns";
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error) << row.name;
        EXPECT_EQ(at[0]->error->code(), 401) << row.name;
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishNotificationCallsTest, RepliesAreReadByTheirCallsRules)
{
    const auto count = [](auto c) { Notice::numUnreadCommentNotificationsForWorkInProgressWithId(ns::Value(3), c); };
    const auto markRead = [](auto c) { Notice::markCommentNotificationsReadForProjectWithId(ns::Value(5), c); };
    const struct {
        const char* name;
        Start start;
        PortfolioServer::Answer reply;
        bool successful;
        const char* result; // "" for none
        bool error;
    } rows[] = {
        {"count 0", count, {200, R"({"count":0})"}, true, "0", false},
        {"count as text", count, {200, R"({"count":"3"})"}, true, "3", false},
        {"count null", count, {200, R"({"count":null})"}, false, "", false},
        {"no count", count, {200, "{}"}, false, "", false},
        {"count not found", count, {404, R"({"valid":false,"code":0})"}, false, "", true},
        {"marked", markRead, {200, R"({"valid":1})"}, true, "", false},
        {"marked, text", markRead, {200, R"({"valid":"1"})"}, true, "", false},
        {"no valid", markRead, {200, R"({"ok":1})"}, false, "", false},
        {"valid 2", markRead, {200, R"({"valid":2})"}, false, "", false},
        {"not an object", markRead, {200, "[1]"}, false, "", false},
        {"valid false", markRead, {200, R"({"valid":false})"}, false, "", true},
        {"one, missing",
         [](auto c) { Notice::notificationWithId(ns::Value(8), c); },
         {200, R"({"note":{}})"},
         false,
         "",
         false},
        {"list, missing",
         [](auto c) { Notice::commentNotificationsForProjectBeforeTime(0, ns::Value(5), c); },
         {200, R"({"notifications":null})"},
         false,
         "",
         false},
    };
    for (const auto& row : rows) {
        server.clearScripts();
        server.script("", ".*", row.reply);
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_EQ(response->successful, row.successful) << row.name;
        EXPECT_EQ(response->result.value().isNull() ? std::string() : response->result.value().description(),
                  row.result)
            << row.name;
        EXPECT_FALSE(response->result.model() || response->result.models()) << row.name;
        EXPECT_EQ(response->error != nullptr, row.error) << row.name;
    }
}

TEST_F(VoruzaPublishNotificationCallsTest, ANilCompletionStillSendsAndAMissingActionSetSendsNothing)
{
    Notice::markCommentNotificationsReadForWIPRevisionWithId(ns::Value(7), ns::Value(3), nullptr);
    Notice::notificationsBeforeTime(0, ns::Value("all"), false, nullptr, nullptr);
    EXPECT_TRUE(ns::testing::runMainUntil([&] { return server.requests().size() == 2; }));
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requestsTo("/v2/notifications/wips/3/7/comments").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v2/notifications").size(), 1u);

    const std::size_t before = server.requests().size();
    for (const Start& start :
         std::vector<Start>{[](auto c) { Notice::notificationsBeforeTime(0, ns::Value(), false, nullptr, c); },
                            [](auto c) { Notice::numUnreadNotificationsForActionSet(ns::Value(), c); },
                            [](auto c) { Notice::markAllNotificationsReadForActionSet(ns::Value(), c); }}) {
        std::vector<Response> at;
        start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u);
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error);
        EXPECT_EQ(at[0]->error->code(), 400);
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishNotificationCallsTest, TheListWaitsForItsCandidatesCovers)
{
    // Two candidates: their project requests are held and released in reverse; one answer, after the last.
    server.script("GET", "/v2/notifications",
                  {200, R"({"notifications":[{"id":1,"action_key":"jobapplicationcreated","data":{"user":)"
                        R"({"id":11,"username":"user11"}}},{"id":2,"action_key":"followuser"},)"
                        R"({"id":3,"action_key":"addtoshortlist","data":{"user":{"id":12,"username":"user12"}}},)"
                        R"({"id":4,"action_key":"addtodiscovered","data":{"user":{"id":13}}}]})"});
    server.holdPath("/v2/users/user11/projects");
    server.holdPath("/v2/users/user12/projects");
    // The first candidate's projects: covers stop at the first project without one.
    server.script("GET", "/v2/users/user11/projects",
                  {200, R"({"projects":[{"id":1,"covers":{"404":"https://c.example/1"}},)"
                        R"({"id":2,"covers":{"404":"https://c.example/2"}},{"id":3},)"
                        R"({"id":4,"covers":{"404":"https://c.example/4"}}]})"});
    std::vector<Response> answers;
    Notice::notificationsBeforeTime(0, ns::Value("all"), false, nullptr,
                                    [&](const Response& r) { answers.push_back(r); });
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        return server.waitingAt("/v2/users/user11/projects") == 1 && server.waitingAt("/v2/users/user12/projects") == 1;
    }));
    server.releasePath("/v2/users/user12/projects");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/users/user12/projects") == 0; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(answers.empty()) << "one candidate still unanswered";
    server.releasePath("/v2/users/user11/projects");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]->successful);
    auto list = notices(answers[0]);
    ASSERT_EQ(list.size(), 4u);
    ASSERT_TRUE(list[0]->talentSearchCandidate && list[0]->talentSearchCandidate->projectCovers);
    EXPECT_EQ(ns::Value(list[0]->talentSearchCandidate->projectCovers).description(),
              ns::Value(ns::Array::create({ns::Value("https://c.example/1"), ns::Value("https://c.example/2")}))
                  .description());
    ASSERT_TRUE(list[2]->talentSearchCandidate->projectCovers);
    EXPECT_EQ(list[2]->talentSearchCandidate->projectCovers->count(), 4u) << "at most four of the six";
    EXPECT_FALSE(list[3]->talentSearchCandidate->projectCovers) << "no user name, nothing asked";
    for (const auto* path : {"/v2/users/user11/projects", "/v2/users/user12/projects"}) {
        const auto sent = server.requestsTo(path);
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(publish_testing::formByPython(sent[0].rawQuery), "sort=creatives_order") << path;
    }
    EXPECT_EQ(server.requests().size(), 3u) << "the list and two candidates";
}

TEST_F(VoruzaPublishNotificationCallsTest, TheCoverStepAlone)
{
    auto candidate = [](const char* name) {
        auto n = std::make_shared<Notice>();
        n->talentSearchCandidate = VoruzaPublishUser::objectFromJson(
            ns::Value(ns::Dictionary::create({{"id", ns::Value(1)}, {"username", ns::Value(name)}})));
        return n;
    };
    int calls = 0;
    Notice::addCoverImagesForNotifications({}, 4, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "nothing to wait for";
    Notice::addCoverImagesForNotifications({std::make_shared<Notice>()}, 4, [&] { ++calls; });
    EXPECT_EQ(calls, 2) << "no candidate asks nothing";
    EXPECT_TRUE(server.requests().empty());

    // None wanted gives an empty list; a failed request leaves the covers unset.
    auto none = candidate("user3");
    auto failed = candidate("user4");
    server.script("GET", "/v2/users/user4/projects", {500, R"({"valid":false,"code":0})"});
    Notice::addCoverImagesForNotifications({none, failed}, 0, [&] { ++calls; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return calls == 3; }));
    ASSERT_TRUE(none->talentSearchCandidate->projectCovers);
    EXPECT_EQ(none->talentSearchCandidate->projectCovers->count(), 0u);
    EXPECT_FALSE(failed->talentSearchCandidate->projectCovers);

    // Without a completion nothing is asked at all.
    const std::size_t before = server.requests().size();
    Notice::addCoverImagesForNotifications({candidate("user5")}, 4, nullptr);
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(calls, 3);
}

} // namespace notice_calls_tests
