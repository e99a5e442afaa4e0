/*
 * Tests how the session follows a 202 answer: it takes the job's href from the body, waits on the
 * manual clock, polls, and rebuilds the final response from an HTTP message in the poll's body. A
 * DELETE starts each job, and the final responses are collected by index in `results`. The clock
 * must not move before `scheduled` is ready, since time that passes before the wait exists is not
 * counted toward it. Polls are therefore proved both ways: no request just before the delay ends,
 * one as soon as it has.
 */
#include "StorageSessionFixture.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/objects/Progress.h"

#include <future>

using namespace std::chrono_literals;
using namespace storagetest;
using voruza::testing::ScriptedStorageServer;
using voruza::testing::StorageAnswer;

namespace {

// Truncates to whole seconds: 10.9 s gives 10.
long seconds(ns::Clock::Duration d)
{
    return long(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

class JobTest : public StorageSessionTest {
protected:
    // Deletes files/x, follows the 202 answer as the categories do, and returns the handle. `scheduled`
    // is ready once the first poll has been handed to the HTTP service; each call has its own, as the
    // worker may still be setting the last one when the test has its final answer.
    std::shared_ptr<VoruzaNetworkHTTPRequest> deleteAndFollow(const VoruzaStorageSessionPtr& session)
    {
        // These promises are shared and copied into the handler because it may still run after
        // this function has returned.
        auto followed = std::make_shared<std::promise<void>>();
        scheduled = followed->get_future().share();
        auto handle = std::make_shared<std::promise<std::shared_ptr<VoruzaNetworkHTTPRequest>>>();
        // The follow-up needs the handle that `getResponseFor` has yet to return. The handler may
        // run earlier on a worker, so it waits in `shared.get()` until the value is set below; it
        // must therefore not run on the calling thread before that, or both would wait for ever.
        auto shared = handle->get_future().share();
        auto request =
            session->requestFor(*VoruzaStorageResourceItem::resourceFromHref("files/x"), "DELETE", std::nullopt, false);
        auto final = results.add();
        auto sent = session->getResponseFor(request, std::nullopt, std::nullopt, 0, [=](const ResponsePtr& r) {
            if (r->statusCode() == 202)
                session->handle202Response(r, shared.get(), DEFAULT_202_DELAY_SECS, final);
            else
                final(r);
            // Set after the follow-up call, so whoever waited on `scheduled` knows that the poll
            // has been handed over.
            followed->set_value();
        });
        handle->set_value(sent);
        return sent;
    }
    // The manual clock moves a second at a time until `count` requests have arrived.
    bool stepUntil(std::size_t count, int maxSeconds)
    {
        for (int i = 0; i < maxSeconds; ++i) {
            if (server.waitForRequests(count, 100ms))
                return true;
            clock.advance(1s);
        }
        return server.waitForRequests(count, 5s);
    }

    Responses results;
    std::shared_future<void> scheduled;
};

} // namespace

TEST_F(JobTest, PollsWaitForRetryAfterThenTenSecondsAndRebuildTheFinalResponse)
{
    server.on("DELETE", "/files/x", StorageAnswer::accepted("/jobs/1", 3));
    // The first poll is answered 202 again without a retry time, so the next wait falls back to
    // ten seconds; the second poll brings the final message.
    server.on("GET", "/jobs/1",
              std::vector<StorageAnswer>{StorageAnswer{202, {}, "{}"},
                                         StorageAnswer::finalMessage("HTTP/1.1 204 No Content")});
    auto session = sessionOnServer();
    auto handle = deleteAndFollow(session);
    ASSERT_TRUE(handle);
    // Without this wait the two seconds could pass before the poll is scheduled, and the following
    // checks would count from the wrong moment.
    scheduled.wait();
    clock.advance(2s);
    EXPECT_FALSE(server.waitForRequests(2, 100ms)) << "not before retry-after";
    clock.advance(1s);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(stepUntil(3, 15));
    auto final = results.waitFor(0);
    ASSERT_TRUE(final);
    EXPECT_FALSE(final->error());
    EXPECT_EQ(final->statusCode(), 204);
    // The embedded message has no body, and that gives null data, not empty data.
    EXPECT_FALSE(final->data());
    EXPECT_EQ(final->URL()->absoluteString(), server.baseURL("jobs/1"));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].path, "/jobs/1");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seconds(seen[1].time - seen[0].time), 3);
    // The first delay is exact because the clock was moved by hand to that second. This one has a
    // margin: the stepping may add one more second while the request is still on its way, so 10
    // and 11 both pass.
    const long second = seconds(seen[2].time - seen[1].time);
    EXPECT_GE(second, 10);
    EXPECT_LE(second, 11);
    EXPECT_EQ(seen[2].header("authorization"), "Bearer token-1");
    EXPECT_EQ(results.count(), 1u);
}

TEST_F(JobTest, FinalCreatedAnswerKeepsItsHeadersAndBody)
{
    server.on("DELETE", "/files/x", StorageAnswer::accepted("/jobs/2"));
    server.on("GET", "/jobs/2",
              StorageAnswer::finalMessage("HTTP/1.1 201 Created", {{"etag", "\"v2\""}}, R"({"id":"x"})"));
    auto session = sessionOnServer();
    deleteAndFollow(session);
    scheduled.wait();
    // Nine seconds are one short of the default, the tenth sets off the poll; together the two
    // checks pin the delay to ten.
    clock.advance(9s);
    EXPECT_FALSE(server.waitForRequests(2, 100ms)) << "the default wait is ten seconds";
    clock.advance(1s);
    auto final = results.waitFor(0);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->statusCode(), 201);
    ASSERT_TRUE(final->headers());
    EXPECT_EQ(final->headers()->objectForKey("etag"), ns::Value("\"v2\""));
    EXPECT_EQ(final->data()->toString(), R"({"id":"x"})");
}

TEST_F(JobTest, FinalBodiesThatAreNoHTTPMessage)
{
    // A null body leaves the data unset, while "" sets empty data; the table below covers both.
    const auto poll = [](const char* body) {
        auto r = VoruzaNetworkHTTPResponse::create();
        r->setStatusCode(200);
        if (body)
            r->setData(ns::Data::fromString(body));
        return r;
    };
    const ns::URLRequest request(*ns::URL::URLWithString("https://s.invalid/jobs/1"));
    // A status line without a line break lacks its separator. An empty or absent body, a line
    // without a code and one with a byte that is no digit are all invalid status lines, so the two
    // messages must not be merged.
    const std::pair<const char*, const char*> failures[] = {
        {"HTTP/1.1 200 OK", "Missing status line separator in 202 response body."},
        {"", "Invalid status line in 202 response body."},
        {nullptr, "Invalid status line in 202 response body."},
        {"HTTP/1.1\r\n\r\n", "Invalid status line in 202 response body."},
        {"HTTP/1.1 2\xFF\r\n\r\n", "Invalid status line in 202 response body."},
    };
    for (const auto& [body, text] : failures) {
        ns::ErrorPtr error;
        EXPECT_FALSE(VoruzaStorageSession::parseAsyncResponse(poll(body), request, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 2);
        EXPECT_EQ(details(error), text) << (body ? body : "(none)");
    }
    // Headers sent as X-A and x-b are both found under lower-case names. Nothing follows the blank
    // line, so there is no data, and the URL is that of the polled request.
    auto rebuilt = VoruzaStorageSession::parseAsyncResponse(poll("HTTP/1.1 409 Conflict\r\nX-A: 1\r\nx-b: 2\r\n\r\n"),
                                                            request, nullptr);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->statusCode(), 409);
    EXPECT_EQ(rebuilt->headers()->objectForKey("x-a"), ns::Value("1"));
    EXPECT_EQ(rebuilt->headers()->objectForKey("x-b"), ns::Value("2"));
    EXPECT_FALSE(rebuilt->data());
    EXPECT_EQ(rebuilt->URL()->absoluteString(), "https://s.invalid/jobs/1");

    // Through the wire, a broken final body keeps the poll's status and body.
    server.on("DELETE", "/files/x", StorageAnswer::accepted("/jobs/3", 0));
    server.on("GET", "/jobs/3", StorageAnswer{200, {}, "no message"});
    auto session = sessionOnServer();
    deleteAndFollow(session);
    auto final = results.waitFor(0);
    ASSERT_TRUE(final);
    EXPECT_EQ(details(final->error()), "Missing status line separator in 202 response body.");
    // The caller gets the error together with what the poll really returned, which keeps the
    // unparsable body available for diagnosis.
    EXPECT_EQ(final->statusCode(), 200);
    EXPECT_EQ(final->data()->toString(), "no message");
}

TEST_F(JobTest, AcceptedAnswersWithoutStatusHrefAndFailedPolls)
{
    // The body must be an object and its href a string: an array and a number both count as a
    // missing href. The third answer is a proper one, whose poll then fails.
    server.on("DELETE", "/files/x",
              std::vector<StorageAnswer>{
                  {202, {}, R"(["/jobs/1"])"}, {202, {}, R"({"href":7})"}, StorageAnswer::accepted("/jobs/4", 0)});
    server.on("GET", "/jobs/4", StorageAnswer{404, {{"X-Why", "gone"}}, R"({"reason":"gone"})"});
    auto session = sessionOnServer();
    for (int i = 0; i < 2; ++i) {
        deleteAndFollow(session);
        auto missing = results.waitFor(std::size_t(i));
        ASSERT_TRUE(missing);
        // The status is 0 and not 202, so the failed follow-up can't be taken for an accepted job,
        // while the body is kept.
        EXPECT_EQ(missing->statusCode(), 0);
        EXPECT_EQ(missing->error()->domain(), VoruzaAssetErrorDomain);
        EXPECT_EQ(missing->error()->code(), 2);
        EXPECT_EQ(details(missing->error()), "202 response is missing href in response body.");
        EXPECT_TRUE(missing->data());
    }
    EXPECT_EQ(server.count(), 2u) << "nothing polled";

    deleteAndFollow(session);
    // Index 2, since the two rounds before filled 0 and 1.
    auto failed = results.waitFor(2);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->statusCode(), 404);
    EXPECT_EQ(failed->error()->code(), 2);
    EXPECT_EQ(failed->error()->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 404);
    EXPECT_EQ(failed->headers()->objectForKey("x-why"), ns::Value("gone"));

    auto ok = VoruzaNetworkHTTPResponse::create();
    ok->setStatusCode(200);
    EXPECT_THROW(session->handle202Response(ok, nullptr, 10, nullptr), ns::InvalidArgumentException);
    // Written out as try and catch because the reason text is checked too, which EXPECT_THROW
    // can't do.
    try {
        session->pollForAsyncResponseFrom("/jobs/1", 1, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ns::InvalidArgumentException& e) {
        EXPECT_EQ(e.reason(),
                  "Argument 'pollForAsyncResponseFrom request was called with a nil request' must not be nil.");
    }
}

TEST_F(JobTest, CancellingWhileAPollWaitsEndsIt)
{
    server.on("DELETE", "/files/x", StorageAnswer::accepted("/jobs/5", 3));
    server.on("GET", "/jobs/5", StorageAnswer::finalMessage("HTTP/1.1 204 No Content"));
    auto session = sessionOnServer();
    auto handle = deleteAndFollow(session);
    // Makes sure the cancel meets the waiting poll and not the DELETE that came before it.
    scheduled.wait();
    // The caller holds just the handle of the DELETE, so cancelling it has to reach the poll as
    // well.
    handle->progress()->cancel();
    auto final = results.waitFor(0);
    ASSERT_TRUE(final);
    ASSERT_TRUE(final->error());
    EXPECT_EQ(final->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(final->error()->code(), 4);
    // Ten seconds are well past the delay of three: a wait that had survived the cancel would send
    // its poll now.
    clock.advance(10s);
    EXPECT_FALSE(server.waitForRequests(2, 200ms)) << "no poll goes out";
    // The cancel delivers one final response, and the clock moving on adds no second.
    EXPECT_EQ(results.count(), 1u);
}

// The job's href comes from the server and may name another origin: the poll goes there without the token.
TEST_F(JobTest, APollOnAnotherOriginCarriesNoToken)
{
    // A second server has a base URL of its own and so counts as another origin. Its address goes
    // out as an absolute href, where the other tests use a path.
    ScriptedStorageServer elsewhere;
    elsewhere.on("GET", "/jobs/6", StorageAnswer::finalMessage("HTTP/1.1 204 No Content"));
    server.on("DELETE", "/files/x", StorageAnswer::accepted(elsewhere.baseURL("jobs/6"), 0));
    auto session = sessionOnServer();
    deleteAndFollow(session);
    auto final = results.waitFor(0);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->statusCode(), 204);
    ASSERT_EQ(elsewhere.count(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].header("authorization"));
    // The same session did send the token to its own server, so its absence above is due to the
    // origin.
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer token-1");
}
