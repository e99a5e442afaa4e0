/*
 * Tests the response cache first by itself and then behind a session. Alone, it is filled with
 * hand-made answers to show what its cost limit drops and when an answer stops being fresh. Behind
 * a session, a server numbers its replies, so the text that comes back tells whether it was served
 * from the cache or fetched again. Both tests run on a manual clock, which makes answers age
 * without waiting.
 */
#include "platform/net/URLCache.h"
#include "platform/net/URLSession.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

// The parsed URL is dereferenced unchecked, so callers must pass a valid address.
ns::URLRequest get(const std::string& url,
                   ns::URLRequestCachePolicy policy = ns::URLRequestCachePolicy::UseProtocolCachePolicy)
{
    return ns::URLRequest(*ns::URL::URLWithString(url), policy);
}

// Builds a 200 answer whose only header is Cache-Control, so freshness depends on that text and on
// the clock alone.
ns::CachedURLResponsePtr answer(const std::string& url, const std::string& body,
                                const std::string& control = "max-age=60")
{
    ns::HTTPHeaderFields headers{{"Cache-Control", control}};
    return std::make_shared<ns::CachedURLResponse>(ns::HTTPURLResponse(*ns::URL::URLWithString(url), 200, headers),
                                                   ns::Data::fromString(body));
}

TEST(URLCacheTest, KeepsGETAnswersUnderItsCostLimitDroppingTheLeastRecentlyUsed)
{
    ns::testing::ManualClockScope clock;
    const std::string a = "http://h/a", b = "http://h/b", c = "http://h/c";
    const std::size_t one = answer(a, std::string(300, 'x'))->data().length();
    // Three bodies of 300 bytes would fill 900 exactly, yet storing the third drops one. An entry
    // therefore costs more than its body, and only two fit.
    ns::URLCache cache(900);
    cache.storeCachedResponse(answer(a, std::string(300, 'a')), get(a));
    cache.storeCachedResponse(answer(b, std::string(300, 'b')), get(b));
    ASSERT_TRUE(cache.cachedResponseForRequest(get(a))); // a is now the most recent
    cache.storeCachedResponse(answer(c, std::string(300, 'c')), get(c));
    EXPECT_TRUE(cache.cachedResponseForRequest(get(a)));
    EXPECT_FALSE(cache.cachedResponseForRequest(get(b))) << "least recently used goes first";
    EXPECT_TRUE(cache.cachedResponseForRequest(get(c)));
    EXPECT_LE(cache.currentMemoryUsage(), 900u);
    // The two bodies left make up at least 600 of the usage; the upper bound above leaves room for
    // what else an entry costs.
    EXPECT_GE(cache.currentMemoryUsage(), 2 * one);

    // 2000 bytes can never fit in 900. The store still removes the earlier answer for that URL, so
    // an outdated body is not served in its place.
    cache.storeCachedResponse(answer(a, std::string(2000, 'z')), get(a));
    EXPECT_FALSE(cache.cachedResponseForRequest(get(a))) << "too big to keep, and the old answer is gone";
    // The GET answer for c may still be held, but a POST to the same URL must not be given it.
    auto post = get(c);
    post.setHTTPMethod("POST");
    EXPECT_FALSE(cache.cachedResponseForRequest(post));
    cache.removeAllCachedResponses();
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);

    auto stored = answer(a, "x", "public, max-age=10");
    EXPECT_TRUE(stored->isFresh());
    // The lifetime ends at its limit: at an age of exactly 10 s, max-age=10 is no longer fresh.
    clock.advance(10s);
    EXPECT_FALSE(stored->isFresh());
    // no-cache overrides the max-age beside it, and an answer that states no lifetime, as the next
    // one, is not fresh either.
    EXPECT_FALSE(answer(a, "x", "no-cache, max-age=10")->isFresh());
    EXPECT_FALSE(answer(a, "x", "private")->isFresh());
}

// Turns the session's callbacks into a blocking fetch(). The callbacks and the waiting test share
// body and completions under the mutex. There is one body for all tasks, so fetches must follow
// one another and not overlap.
class Waiter : public ns::URLSessionDelegate {
public:
    void URLSessionDidReceiveData(ns::URLSession&, ns::URLSessionTask&, const ns::Data& d) override
    {
        std::lock_guard lock(mutex);
        body += d.toString();
    }
    // The error is not kept: a failed load also ends the wait, and shows up as a body that differs
    // from the expected one.
    void URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask&, const ns::ErrorPtr&) override
    {
        std::lock_guard lock(mutex);
        ++completions;
        changed.notify_all();
    }
    std::string fetch(ns::URLSession& session, const ns::URLRequest& request)
    {
        int before;
        {
            std::lock_guard lock(mutex);
            body.clear();
            // Completions are counted, not flagged: one that arrives before the wait begins has
            // already raised the count above this value, so it is not missed.
            before = completions;
        }
        // Resumed with the mutex free, because the callbacks need it.
        session.dataTaskWithRequest(request)->resume();
        std::unique_lock lock(mutex);
        // This limit runs in real time, not on the manual clock. When it runs out the test is
        // marked failed and fetch() returns what has come so far.
        EXPECT_TRUE(changed.wait_for(lock, 20s, [&] { return completions > before; }));
        return body;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::string body;
    int completions = 0;
};

TEST(URLCacheTest, SessionAnswersFreshGETsFromItsCacheButNeverAReload)
{
    ns::testing::ManualClockScope clock;
    // Both routes share this counter, and it is atomic because the handlers run on the server's
    // threads. Each request that reaches the server takes the next number, so a repeated number
    // means a cached answer.
    std::atomic<int> hits{0};
    TestServer server;
    server.server.Get("/fresh", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "max-age=60");
        res.set_content("served " + std::to_string(++hits), "text/plain");
    });
    server.server.Get("/private", [&](const httplib::Request&, httplib::Response& res) {
        // no-store must win over the max-age beside it, which would otherwise let the answer be
        // kept for a minute.
        res.set_header("Cache-Control", "no-store, max-age=60");
        res.set_content("private " + std::to_string(++hits), "text/plain");
    });
    server.start();
    auto configuration = ns::URLSessionConfiguration::defaultSessionConfiguration();
    auto cache = std::make_shared<ns::URLCache>(1 << 20);
    configuration.setURLCache(cache);
    auto waiter = std::make_shared<Waiter>();
    auto session = ns::URLSession::sessionWithConfiguration(configuration, waiter);

    EXPECT_EQ(waiter->fetch(*session, get(server.url("/fresh"))), "served 1");
    EXPECT_EQ(waiter->fetch(*session, get(server.url("/fresh"))), "served 1") << "from the cache";
    EXPECT_EQ(
        waiter->fetch(*session, get(server.url("/fresh"), ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData)),
        "served 2");
    EXPECT_EQ(waiter->fetch(*session, get(server.url("/fresh"))), "served 2") << "the reload's answer was kept";
    // One second past the max-age of 60, counted from the reload that stored "served 2".
    clock.advance(61s);
    EXPECT_EQ(waiter->fetch(*session, get(server.url("/fresh"))), "served 3") << "stale answers go to the server";
    // The number goes on from "served 3", and the second fetch takes 5 because the first was not
    // kept.
    EXPECT_EQ(waiter->fetch(*session, get(server.url("/private"))), "private 4");
    EXPECT_EQ(waiter->fetch(*session, get(server.url("/private"))), "private 5");
    EXPECT_FALSE(cache->cachedResponseForRequest(get(server.url("/private"))));
    session.reset();
    server.stop();
}

} // namespace
