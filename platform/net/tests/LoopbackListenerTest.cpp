/*
 * Runs a real listener on the loopback address and drives it with an HTTP client. The handler
 * passed to open() decides each answer, and the Ending it puts there decides whether the listener
 * goes on or closes. The first test walks through wrong hits to the closing one; the second has
 * another thread close the listener while the handler is still running.
 */
#include "platform/net/LoopbackListener.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(LoopbackListenerTest, AnswersUntilTheClosingAnswerThenNothingListens)
{
    std::atomic<int> calls{0};
    // The path and the query are judged apart: request.path is "/complete" without its query,
    // which is found only in request.target. An Answer returned untouched is a 404 that leaves the
    // listener open.
    auto listener = ns::LoopbackListener::open([&](const ns::LoopbackListener::Request& request) {
        ++calls;
        ns::LoopbackListener::Answer answer;
        if (request.path == "/complete" && request.target.find("ok=1") != std::string::npos) {
            answer.status = 200;
            answer.body = "done";
            answer.ending = ns::LoopbackListener::Ending::Close;
        } else if (request.path == "/complete") {
            answer.status = 400;
        }
        return answer;
    });
    ASSERT_TRUE(listener);
    ASSERT_GT(listener->port(), 0);

    httplib::Client client("127.0.0.1", listener->port());
    auto other = client.Get("/elsewhere");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    auto bad = client.Get("/complete?ok=0");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_FALSE(listener->isClosed());

    // Another loopback address of this machine is not listened on.
    httplib::Client elsewhere("127.0.0.2", listener->port());
    elsewhere.set_connection_timeout(5);
    EXPECT_FALSE(elsewhere.Get("/complete?ok=1"));

    auto good = client.Get("/complete?ok=1");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(good->body, "done");
    EXPECT_EQ(good->get_header_value("Cache-Control"), "no-store");
    EXPECT_TRUE(listener->isClosed());
    const int port = listener->port();
    listener->close();
    httplib::Client again("127.0.0.1", port);
    EXPECT_FALSE(again.Get("/complete?ok=1")) << "the port is closed after the one good hit";
    EXPECT_EQ(calls, 3);
}

TEST(LoopbackListenerTest, TheOwnerClosingOnTheAcceptedHitStillGivesThatHitItsPage)
{
    // The owner hears of the good hit before its answer is sent and closes at once, as a sign-in does.
    std::unique_ptr<ns::LoopbackListener> listener;
    std::thread owner;
    listener = ns::LoopbackListener::open([&](const ns::LoopbackListener::Request&) {
        owner = std::thread([&] { listener->close(); });
        // Holding the answer back until the close shows makes the order certain: close() must mark
        // the listener closed without first waiting for this handler, or both threads would wait
        // forever.
        while (!listener->isClosed())
            std::this_thread::yield();
        ns::LoopbackListener::Answer answer;
        answer.status = 200;
        answer.body = "signed in";
        answer.ending = ns::LoopbackListener::Ending::Close;
        return answer;
    });
    ASSERT_TRUE(listener);
    httplib::Client client("127.0.0.1", listener->port());
    auto hit = client.Get("/complete");
    // Joined before the checks, because a failed ASSERT returns at once and destroying a joinable
    // thread ends the process.
    owner.join();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->status, 200);
    EXPECT_EQ(hit->body, "signed in");
}

} // namespace
