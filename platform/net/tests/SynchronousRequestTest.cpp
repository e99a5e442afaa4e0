#include "platform/net/SynchronousRequest.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(SynchronousRequestTest, AnswersComeWholeAndFailuresAsURLErrors)
{
    ns::testing::ManualClockScope clock;
    TestServer server;
    server.server.Get("/text", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 404;
        response.set_content("agent " + request.get_header_value("User-Agent"), "text/plain");
    });
    server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        server.hold();
        response.set_content("late", "text/plain");
    });
    server.start();

    ns::URLRequest request(*ns::URL::URLWithString(server.url("/text")));
    request.setValue("probe", "User-Agent");
    auto answer = ns::sendSynchronousRequest(request);
    ASSERT_TRUE(answer.response);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.response->statusCode(), 404);
    EXPECT_EQ(answer.body.toString(), "agent probe");

    // The time-out runs on the process clock.
    auto slow = std::async(std::launch::async, [&] {
        return ns::sendSynchronousRequest(ns::URLRequest(*ns::URL::URLWithString(server.url("/slow")),
                                                         ns::URLRequestCachePolicy::UseProtocolCachePolicy, 0.5));
    });
    server.waitUntilHeld();
    clock.advance(std::chrono::milliseconds(600));
    auto late = slow.get();
    server.release();
    EXPECT_FALSE(late.response);
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->code(), ns::kURLErrorTimedOut);

    server.stop();
    auto refused = ns::sendSynchronousRequest(ns::URLRequest(*ns::URL::URLWithString(server.url("/text"))));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), ns::kURLErrorCannotConnectToHost);
}

TEST(SynchronousRequestTest, ACappedBodyStopsPastItsLimitAndPassesAtIt)
{
    ns::testing::ManualClockScope clock;
    TestServer server;
    server.server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(300000, 'x'), "application/octet-stream");
    });
    server.start();
    const ns::URLRequest request(*ns::URL::URLWithString(server.url("/big")));

    auto whole = ns::sendSynchronousRequest(request, 300000);
    EXPECT_FALSE(whole.error);
    EXPECT_EQ(whole.body.length(), 300000u);

    auto stopped = ns::sendSynchronousRequest(request, 299999);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->code(), ns::kURLErrorDataLengthExceedsMaximum);
    EXPECT_FALSE(stopped.response);
    EXPECT_EQ(stopped.body.length(), 0u);

    // The shared session goes on serving after a cancelled transfer.
    EXPECT_EQ(ns::sendSynchronousRequest(request).body.length(), 300000u);
}

} // namespace
