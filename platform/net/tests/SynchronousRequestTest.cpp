/*
 * Checks the blocking form of a request, which returns one answer holding a response, a body and
 * an error. Local servers supply the replies: TestServer for statuses, time-outs and large bodies,
 * WireRecorder where the header fields must be seen as they were sent. A reply with an error
 * status still counts as a response, while a failed, late or oversized transfer comes back as an
 * error. The time-out case needs two threads, since the caller is blocked until its request ends.
 */
#include "platform/net/SynchronousRequest.h"

#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"
#include "platform/net/testing/WireRecorder.h"

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(SynchronousRequestTest, AnswersComeWholeAndFailuresAsURLErrors)
{
    // Puts the process clock under the test's control, so a time-out comes from advance() and not
    // from real waiting.
    ns::testing::ManualClockScope clock;
    TestServer server;
    server.server.Get("/text", [](const httplib::Request& request, httplib::Response& response) {
        // A 404 with a body shows that an HTTP error status is passed on as an ordinary answer,
        // with no error set.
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
    // The clock may move only once the request has reached the handler; moved earlier, the step
    // could fall before the request began and not count against it. 600 ms then exceeds the limit
    // of 0.5 s.
    server.waitUntilHeld();
    clock.advance(std::chrono::milliseconds(600));
    auto late = slow.get();
    // Released only after the result is in, so the late body cannot arrive before the time-out.
    // The handler has to be let go before the server can stop.
    server.release();
    EXPECT_FALSE(late.response);
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->code(), ns::kURLErrorTimedOut);

    // With the server stopped nobody listens on its port, so the same address now gives a refused
    // connection.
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

    // The limit is inclusive: a body of exactly 300000 bytes passes, and a limit one byte lower
    // fails the whole request.
    auto whole = ns::sendSynchronousRequest(request, 300000);
    EXPECT_FALSE(whole.error);
    EXPECT_EQ(whole.body.length(), 300000u);

    auto stopped = ns::sendSynchronousRequest(request, 299999);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->code(), ns::kURLErrorDataLengthExceedsMaximum);
    // Nothing partial is handed out: once the limit is passed, both the response and the bytes
    // already received are dropped.
    EXPECT_FALSE(stopped.response);
    EXPECT_EQ(stopped.body.length(), 0u);

    // The shared session goes on serving after a cancelled transfer.
    EXPECT_EQ(ns::sendSynchronousRequest(request).body.length(), 300000u);
}

} // namespace

namespace {

// The order a request sets its fields in is the order they go out in; curl's own defaults give way to them.
TEST(SynchronousRequestTest, FieldsGoOutInTheOrderTheyWereFirstSetAndOnce)
{
    WireRecorder wire;
    ns::URLRequest request(*ns::URL::URLWithString(wire.url("/notices")));
    request.setHTTPMethod("POST");
    request.setValue("Bearer t", "Authorization");
    request.setValue("key", "x-api-key");
    request.setValue("text/plain", "Accept");
    // Matches the two bytes of the body "{}" set below.
    request.setValue("2", "Content-length");
    request.setValue("application/json", "Content-type");
    request.setValue("application/json", "accept"); // set again: its place stays, its value is the new one
    request.setHTTPBody(ns::Data::fromString("{}"));
    auto answer = ns::sendSynchronousRequest(request);
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->statusCode(), 201);
    // Stops the test here if nothing was recorded, since the next line takes element 0.
    ASSERT_EQ(wire.requests().size(), 1u);
    const auto sent = wire.requests()[0];
    std::vector<std::pair<std::string, std::string>> own;
    // Keeps only the fields the request itself set, in the order they arrived. Others that the
    // transfer adds, such as Host, would otherwise upset the comparison.
    for (const auto& header : sent.headers)
        if (request.valueForHTTPHeaderField(header.first))
            own.push_back(header);
    EXPECT_EQ(own, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer t"},
                                                                     {"x-api-key", "key"},
                                                                     {"Accept", "application/json"},
                                                                     {"Content-length", "2"},
                                                                     {"Content-type", "application/json"}}));
    // These are fields curl may also produce by itself for a POST with a body. A default sent
    // beside the request's own would make the count 2, whatever the case of its name.
    for (const char* name : {"Accept", "Content-Length", "Content-Type"})
        EXPECT_EQ(sent.count(name), 1u) << name;
    EXPECT_EQ(sent.body, "{}");

    // A whole set given at once goes out in name order.
    ns::URLRequest whole(*ns::URL::URLWithString(wire.url("/whole")));
    whole.setAllHTTPHeaderFields({{"Zed", "1"}, {"Alpha", "2"}});
    whole.setValue("3", "Middle");
    // Read from the request without sending it. Middle would sort between Alpha and Zed, but it
    // was set after the whole set and so goes last.
    EXPECT_EQ(whole.orderedHTTPHeaderFields(),
              (std::vector<std::pair<std::string, std::string>>{{"Alpha", "2"}, {"Zed", "1"}, {"Middle", "3"}}));
}

} // namespace
