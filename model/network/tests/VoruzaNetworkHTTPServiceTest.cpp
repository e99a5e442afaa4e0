/*
 * Runs the HTTP service against servers in the same process and checks queueing, retries,
 * authentication, cancelling, file transfers, TLS and invalidation. Handlers run on server threads
 * and completions mostly on worker threads, so Recorder keeps what arrived, Completions keeps what
 * was answered, and the tests wait on either. Retry delays and start times follow a manual clock
 * that the test moves, while real time serves mainly to bound a wait. In the fixture, handlers are
 * registered first, then startService starts the server and makes the service; on the way out the
 * service goes before the server. Further tests cover URL resolution, reachability notices and the
 * memory used by endless answers.
 */
#include "model/network/VoruzaNetworkHTTPService.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaStorageRequestOperation.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include "platform/net/testing/Gzip.h"
#include "platform/net/testing/TestServer.h"
#include "platform/foundation/testing/AddressSpaceLimit.h"
#include "platform/foundation/testing/FreshProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace voruza_network_http_service_test {

using namespace std::chrono_literals;

namespace {

using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

// Collects completions from worker threads; the test thread waits on them.
class Completions {
public:
    // Returns a callback that stores the name and the response under one lock, so the same index
    // in both lists belongs to the same answer. The callback holds a pointer to this object, which
    // must therefore outlive the requests it was given to.
    VoruzaNetworkHTTPService::Completion add(std::string name = {})
    {
        return [this, name](const ResponsePtr& response) {
            std::lock_guard lock(mutex_);
            names_.push_back(name);
            responses_.push_back(response);
            changed_.notify_all();
        };
    }
    // Waits for at least the given number, so answers that came before the call count too. A
    // failed assertion leaves this helper alone and the caller goes on, which is why some tests
    // assert the count again.
    void waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, 20s, [&] { return responses_.size() >= count; }));
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return responses_.size();
    }
    // Hands out a shared pointer copied under the lock, so the response stays valid while more
    // answers are added. An index that has not arrived yet throws.
    ResponsePtr at(std::size_t i)
    {
        std::lock_guard lock(mutex_);
        return responses_.at(i);
    }
    std::vector<std::string> names()
    {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
    std::vector<ResponsePtr> responses_;
};

// What the server saw, in order of arrival, with the process clock's time.
struct Hit {
    std::string path;
    std::string authorization;
    ns::Clock::TimePoint time;
};

// The handlers call record before they answer, so a test can wait for a request to arrive while
// its answer is still held back. The readers return copies and can be used while requests keep
// coming.
class Recorder {
public:
    void record(const httplib::Request& request)
    {
        std::lock_guard lock(mutex_);
        hits_.push_back({request.path, request.get_header_value("Authorization"), ns::Clock::current()->now()});
        changed_.notify_all();
    }
    std::vector<Hit> hits()
    {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return hits_.size();
    }
    // Reports the outcome as a value and does not assert, so it can also show that nothing came: a
    // short limit that runs out gives false. The limit is real time, whatever the manual clock
    // says.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = 20s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return hits_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Hit> hits_;
};

// Plays the owner who is asked about a rejected token. The answer and the new token are plain
// members, so a test sets them before it sends; the counters are atomic because tests also read
// them without the lock.
class Delegate : public VoruzaNetworkHTTPServiceDelegate {
public:
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override
    {
        // The token is set before the count grows, so a test woken by the count finds the service
        // already holding it. It also happens before the lock is taken, so the service is not
        // called with the mutex held.
        if (!newToken.empty())
            service.setAuthToken(newToken);
        std::lock_guard lock(askedMutex);
        // Grows under the mutex, so a waiter cannot check the old count and then miss the
        // notification.
        ++authFailures;
        asked.notify_all();
        return answer;
    }
    // The service suspends its queue before it asks, on the failed attempt's worker thread: a test that saw
    // the queue suspended waits here for the question itself (real time bounds only a failure).
    bool waitForAuthFailures(int count)
    {
        std::unique_lock lock(askedMutex);
        return asked.wait_for(lock, std::chrono::seconds(20), [&] { return authFailures >= count; });
    }
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService&) override { ++disconnects; }
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string&) override { return true; }

    std::atomic<int> authFailures{0};
    std::mutex askedMutex; // with `asked`, the moment authFailures grows
    std::condition_variable asked;
    std::atomic<int> disconnects{0};
    // With true, the rejected requests stay in the suspended queue until someone resumes it; with
    // false, they end with an authentication error.
    bool answer = true;
    std::string newToken;
};

class HTTPServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user agent reads the kit's version records from the shipped resources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Settable, so that a test can take the network away in the middle of its run.
        ns::setReachabilityProvider(reachability);
        char pattern[] = "/tmp/pelloc-http-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
    }
    // The service goes first, while the server it talks to still runs, and the directory last,
    // once the file roots have been pointed elsewhere.
    void TearDown() override
    {
        service.reset();
        server.stop();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    // "/held" waits at the server until released; "/queued" answers at once.
    void serveHeldAndQueued()
    {
        server.server.Get(R"(/held|/queued)", [&](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the hold, so that a held request already counts as having arrived.
            recorder.record(req);
            if (req.path == "/held")
                server.hold();
            res.set_content("x", "text/plain");
        });
    }
    // Call this after the handlers are in place. The server has to start first, because the
    // service is made from its URL. An empty token leaves the service without one, as the test for
    // a missing token needs.
    void startService(const std::string& token = "tok")
    {
        server.start();
        service =
            VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "com.pelloc.tests", {});
        service->setDelegate(delegate);
        if (!token.empty())
            service->setAuthToken(token);
    }
    // The path is usually relative and is resolved against the service's base URL; a full URL is
    // used as it stands. The dereference needs text that parses as a URL.
    ns::URLRequest request(const std::string& path, double timeout = 60)
    {
        return ns::URLRequest(*ns::URL::URLWithString(path), ns::URLRequestCachePolicy::UseProtocolCachePolicy,
                              timeout);
    }
    // Gives back the request's handle, or null when the service has been invalidated. The
    // completion is called in that case too.
    std::shared_ptr<VoruzaNetworkHTTPRequest> get(const std::string& path, Completions& into, std::string name = {},
                                                  long priority = 0, VoruzaNetworkRequestOptions options = {})
    {
        return service->getResponseForDataRequest(request(path), priority, options, into.add(std::move(name)));
    }
    // Moves the manual clock in small steps until the server has seen `count` requests. Time stands still
    // while a request is on the wire, so a loaded machine does not make an answer or a retry look late.
    void advanceUntilHits(std::size_t count, ns::Clock::Duration step = 10ms, int maxSteps = 100000)
    {
        // A step has three parts: wait in real time until no transfer is active, move the clock,
        // then give a request that became due up to 20 ms to arrive. With 10 ms steps, a retry due
        // at 100 ms is stamped close to 100, which the tight bounds in the retry test rely on.
        for (int i = 0; i < maxSteps && recorder.count() < count; ++i) {
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (service->session()->activeTaskCount() > 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            clock.advance(step);
            recorder.waitFor(count, 20ms);
        }
        ASSERT_GE(recorder.count(), count);
    }

    // Declared first among the members, so the manual clock is installed before the others are
    // built and outlives them.
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
    TestServer server;
    Recorder recorder;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<VoruzaNetworkHTTPService> service;
};

// The requests enter the queue from low to high priority and must leave it the other way round.
TEST_F(HTTPServiceTest, SuspendedQueueSendsByPriority)
{
    server.server.Get(R"(/p/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_content("ok", "text/plain");
    });
    startService();
    // With one request at a time, the order of arrival at the server is the order in which the
    // queue let them go.
    service->setConcurrentRequestCount(1);
    // Suspended until all three are queued; otherwise the first would start before there was
    // anything to compare it with.
    service->setSuspended(true);
    Completions done;
    get("/p/low", done, "low", -4);
    get("/p/normal", done, "normal", 0);
    get("/p/high", done, "high", 4);
    service->setSuspended(false);
    done.waitFor(3);
    std::vector<std::string> order;
    for (const auto& hit : recorder.hits())
        order.push_back(hit.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/p/high", "/p/normal", "/p/low"}));
    // Just outside the accepted range at both ends: 0 would send nothing and 6 is above the limit
    // of five.
    EXPECT_THROW(service->setConcurrentRequestCount(0), ns::RangeException);
    EXPECT_THROW(service->setConcurrentRequestCount(6), ns::RangeException);
}

// The requester's completion holds the request, as the storage sessions' do, and the request holds its
// operation: once the completion has run, nothing of the request may stay.
TEST_F(HTTPServiceTest, ARequestIsReleasedOnceItsCompletionHasRun)
{
    server.server.Get("/p",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    startService();
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        // The slot makes a cycle on purpose: the completion holds the slot, the slot holds the
        // request, and the request holds the operation. Nothing here breaks it, so the service has
        // to let go of the completion after calling it.
        auto slot = std::make_shared<std::shared_ptr<VoruzaNetworkHTTPRequest>>();
        Completions done;
        auto answer = done.add();
        // In the second round the request is cancelled while it waits in the queue, the other way
        // in which a completion comes to run.
        if (cancelled)
            service->setSuspended(true);
        *slot = service->getResponseForDataRequest(request(server.url("/p")), 0, {},
                                                   [slot, answer](const ResponsePtr& response) { answer(response); });
        // Weak pointers watch the request and its operation without keeping them alive.
        std::weak_ptr<VoruzaNetworkHTTPRequest> handle = *slot;
        std::weak_ptr<ns::Operation> operation = (*slot)->operation();
        if (cancelled)
            (*slot)->progress()->cancel();
        done.waitFor(1);
        slot.reset();
        // Lets the queue get rid of the cancelled operation if it still holds it.
        service->setSuspended(false);
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        // The last references may be dropped on a worker thread just after the completion has run,
        // so this polls for a while.
        while (!(handle.expired() && operation.expired()) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        EXPECT_TRUE(handle.expired());
        EXPECT_TRUE(operation.expired());
    }
}

TEST_F(HTTPServiceTest, NeverMoreThanFiveInFlight)
{
    std::mutex mutex;
    std::condition_variable cv;
    int inFlight = 0, peak = 0;
    bool open = false;
    // The handler stays inside the request until the test opens the gate, so requests pile up as
    // far as the service allows. Waiting on the condition releases the mutex, which lets the other
    // handlers in to be counted.
    server.server.Get("/busy", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        peak = std::max(peak, ++inFlight);
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        --inFlight;
        res.set_content("ok", "text/plain");
    });
    // The server gets more threads than the service may use; with fewer than six, the server
    // itself could hide a breach of the limit.
    server.server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    startService();
    Completions done;
    for (int i = 0; i < 20; ++i)
        get("/busy", done);
    {
        std::unique_lock lock(mutex);
        // Reaching five shows that the service fills its slots. The peak, read after all twenty
        // answers, shows that it did not go beyond them while the rest were sent.
        ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return inFlight == 5; }));
        open = true;
        cv.notify_all();
    }
    done.waitFor(20);
    EXPECT_EQ(peak, 5);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(done.at(i)->statusCode(), 200);
}

// A start time ten minutes ahead is cut to five: 600 s asked for becomes 300 s waited. A start
// time in the past means at once.
TEST_F(HTTPServiceTest, NoSoonerThanWaitsAtMostFiveMinutes)
{
    server.server.Get(R"(/later|/now)", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_content("ok", "text/plain");
    });
    startService();
    Completions done;
    ns::Clock::TimePoint start = ns::Clock::current()->now();
    VoruzaNetworkRequestOptions later;
    later.noSoonerThan = ns::Date::now().dateByAddingTimeInterval(600);
    get("/later", done, "later", 0, later);
    VoruzaNetworkRequestOptions past;
    past.noSoonerThan = ns::Date::now().dateByAddingTimeInterval(-5);
    get("/now", done, "now", 0, past);
    // The later request was queued first, yet this one is answered while it waits, so a request
    // that is not yet due does not hold up the queue.
    done.waitFor(1);
    EXPECT_EQ(done.names(), std::vector<std::string>{"now"});
    clock.advance(299s);
    // At 299 s the request must still be waiting; the 50 ms of real time give a wrongly early send
    // the chance to show. One more second reaches 300.
    EXPECT_FALSE(recorder.waitFor(2, 50ms));
    clock.advance(1s);
    done.waitFor(2);
    auto hits = recorder.hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].path, "/later");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(hits[1].time - start).count(), 300);
}

// Two 503 answers and then a 200: the attempts are expected at 0, 100 and 1100 ms, so the first
// retry waits 0.1 s and the second one more second. The upper bounds leave 50 ms of slack for the
// clock's steps.
TEST_F(HTTPServiceTest, ServerErrorsAreRetriedAfterTheDelays)
{
    std::atomic<int> calls{0};
    std::vector<std::int64_t> progressAtRetry;
    std::shared_ptr<VoruzaNetworkHTTPRequest> handle;
    std::mutex handleMutex;
    server.server.Get("/flaky", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        int n = ++calls;
        // The first attempt may arrive before the handle has been assigned, so the progress is
        // read from the second on, under the mutex that guards the assignment.
        if (n > 1) {
            std::lock_guard lock(handleMutex);
            progressAtRetry.push_back(handle->progress()->completedUnitCount());
        }
        res.status = n <= 2 ? 503 : 200;
        res.set_content(n <= 2 ? "busy" : "fine", "text/plain");
    });
    startService();
    Completions done;
    {
        std::lock_guard lock(handleMutex);
        handle = get("/flaky", done);
    }
    // The first attempt must be stamped before the clock is moved, because the later times are
    // measured from it.
    ASSERT_TRUE(recorder.waitFor(1));
    advanceUntilHits(3);
    done.waitFor(1);
    EXPECT_EQ(done.at(0)->statusCode(), 200);
    EXPECT_EQ(done.at(0)->data()->toString(), "fine");
    // Once a retry succeeds, the requester hears nothing of the failures before it.
    EXPECT_EQ(done.at(0)->error(), nullptr);
    auto hits = recorder.hits();
    auto ms = [&](int i) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(hits[i].time - hits[0].time).count();
    };
    EXPECT_GE(ms(1), 100);
    EXPECT_LT(ms(1), 150);
    EXPECT_GE(ms(2), 1100);
    EXPECT_LT(ms(2), 1150);
    // The body of a failed attempt leaves no completed units behind: both retries find the count
    // at 0.
    EXPECT_EQ(progressAtRetry, (std::vector<std::int64_t>{0, 0}));
}

TEST_F(HTTPServiceTest, OnlyRetryableStatusesAreRetried)
{
    std::atomic<int> status{0};
    server.server.Get("/status", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.status = status;
        res.set_content("x", "text/plain");
    });
    startService();
    // One retry without a delay, so a retried status shows as two sends and the clock need not be
    // moved.
    service->setRetryOn5xxDelays({0});
    struct Case {
        int status;
        // How often the server should see the request: 500 and 599 are sent twice, while 501, 507
        // and 404 are final at the first answer.
        std::size_t sends;
    } cases[] = {{501, 1}, {507, 1}, {500, 2}, {599, 2}, {404, 1}};
    std::size_t before = 0;
    for (const auto& c : cases) {
        status = c.status;
        Completions done;
        get("/status", done);
        done.waitFor(1);
        EXPECT_EQ(recorder.count() - before, c.sends) << c.status;
        EXPECT_EQ(done.at(0)->statusCode(), c.status);
        // When the retries are used up, the last status is handed over as an ordinary response; a
        // bad status alone is not an error.
        EXPECT_EQ(done.at(0)->error(), nullptr) << c.status;
        before = recorder.count();
    }
}

TEST_F(HTTPServiceTest, CountedFailuresDisconnectTheService)
{
    startService();
    // Nothing listens any more: every attempt is refused, which counts.
    service->setBaseURL(ns::URL::URLWithString(server.url("/")));
    server.stop();
    // Five refused connections in a row reach the threshold the service starts with. They still
    // carry the transport's own error code.
    for (int i = 0; i < 5; ++i) {
        Completions done;
        get("/gone", done);
        done.waitFor(1);
        ASSERT_NE(done.at(0)->error(), nullptr);
        EXPECT_EQ(done.at(0)->error()->code(), ns::kURLErrorCannotConnectToHost);
    }
    EXPECT_EQ(delegate->disconnects, 1);
    EXPECT_FALSE(service->isConnected());
    Completions sixth;
    get("/gone", sixth);
    sixth.waitFor(1);
    // The sixth request ends with the service's own error and not with another refused connection,
    // and the delegate is not told a second time.
    EXPECT_EQ(sixth.at(0)->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(sixth.at(0)->error()->code(), VoruzaNetworkErrorServiceDisconnected);
    EXPECT_EQ(delegate->disconnects, 1);
    // Connected again at once, without a request having to succeed first.
    service->reconnect();
    EXPECT_TRUE(service->isConnected());
}

TEST_F(HTTPServiceTest, FailuresCountOnlyWhileOffline)
{
    server.server.Get("/slow", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        server.hold();
        res.set_content("late", "text/plain");
    });
    startService();
    service->setRecentErrorThresholdToDisconnect(1);
    // Sends a request that the server will not answer and lets it time out. The clock moves 6 s
    // past a 5 s timeout, and only after the server has the request, so the timeout strikes a
    // transfer on the wire. The argument is the total number of hits to wait for.
    auto timeOut = [&](std::size_t nth) {
        Completions done;
        service->getResponseForDataRequest(request("/slow", 5), 0, {}, done.add());
        EXPECT_TRUE(recorder.waitFor(nth));
        clock.advance(6s);
        done.waitFor(1);
        return done.at(0);
    };
    auto online = timeOut(1);
    EXPECT_EQ(online->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(online->error()->code(), VoruzaNetworkErrorNetworkErrorWhileOnline);
    // The service replaces the transport error with its own but keeps the original text in the
    // details.
    EXPECT_EQ(online->error()->userInfo()->objectForKey("VoruzaErrorDetailsStringKey"),
              ns::Value("The request timed out."));
    // The threshold is 1, so a single counted failure would have disconnected the service: a
    // timeout while online does not count.
    EXPECT_TRUE(service->isConnected());

    reachability->setFlags(0);
    reachability->fireChange();
    // The shared monitor may learn of the change on another thread, so the test waits until it
    // reports being offline before it sends.
    while (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        std::this_thread::yield();
    // Offline, a request fails at once as not connected, and that failure counts.
    Completions done;
    service->getResponseForDataRequest(request("/slow", 5), 0, {}, done.add());
    done.waitFor(1);
    auto offline = done.at(0);
    EXPECT_EQ(offline->error()->code(), ns::kURLErrorNotConnectedToInternet);
    // Still the one hit from the first request; the second was refused before it reached the
    // server.
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_FALSE(service->isConnected());
    EXPECT_EQ(delegate->disconnects, 1);
    // Lets the handler that still holds the first request return.
    server.release();
}

// Two requests fail with the same old token. The delegate may be asked once for both, whether it
// answers yes, so that both are sent again, or no, so that both end with an error.
TEST_F(HTTPServiceTest, FirstUnauthorizedTokenAsksTheDelegateOnce)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        std::mutex mutex;
        std::condition_variable cv;
        int held = 0;
        bool release = false;
        std::vector<std::string> tokens;
        TestServer local;
        local.server.Get("/private", [&](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex);
            tokens.push_back(req.get_header_value("Authorization"));
            // A request with the new token is answered straight away; the ones with the old token
            // wait below until both are there.
            if (req.get_header_value("Authorization") == "Bearer new") {
                res.set_content("mine", "text/plain");
                cv.notify_all();
                return;
            }
            ++held;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            res.status = 401;
        });
        local.start();
        auto svc = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(local.url("/")), "app", {});
        auto d = std::make_shared<Delegate>();
        d->answer = answer;
        d->newToken = "new";
        svc->setDelegate(d);
        svc->setAuthToken("old");
        Completions done;
        svc->getResponseForDataRequest(request("/private"), 0, {}, done.add());
        svc->getResponseForDataRequest(request("/private"), 0, {}, done.add());
        {
            std::unique_lock lock(mutex);
            // Both must be at the server before either is turned down. Otherwise the second might
            // go out with the new token, or wait in the suspended queue, and the path for a second
            // 401 would not be taken.
            ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return held == 2; }));
            release = true;
            cv.notify_all();
        }
        if (answer) {
            // Both wait in the suspended queue until the delegate's owner resumes it.
            {
                std::unique_lock lock(mutex);
                // The second 401 finds the token remembered and is rescheduled without asking.
            }
            // A suspended queue and no active transfer together mean that both 401 answers have
            // been received.
            while (!svc->isSuspended() || svc->session()->activeTaskCount() != 0)
                std::this_thread::yield();
            ASSERT_TRUE(d->waitForAuthFailures(1));
            EXPECT_EQ(done.count(), 0u);
            EXPECT_EQ(d->authFailures, 1);
            // The test plays the owner here: the delegate's yes alone sends nothing until the
            // queue is resumed.
            svc->setSuspended(false);
            done.waitFor(2);
            EXPECT_EQ(d->authFailures, 1) << "the second 401 reused the answer";
            EXPECT_EQ(done.at(0)->statusCode(), 200);
            EXPECT_EQ(done.at(1)->statusCode(), 200);
            std::lock_guard lock(mutex);
            // Both requests went out twice, first with the old token and then with the new one.
            EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer old", "Bearer old", "Bearer new", "Bearer new"}));
        } else {
            done.waitFor(2);
            EXPECT_EQ(d->authFailures, 1);
            // After a no the queue stays suspended, and the two recorded tokens show that nothing
            // was sent again.
            EXPECT_TRUE(svc->isSuspended());
            for (std::size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(done.at(i)->statusCode(), 401);
                EXPECT_EQ(done.at(i)->error()->code(), VoruzaNetworkErrorAuthenticationFailed);
            }
            std::lock_guard lock(mutex);
            EXPECT_EQ(tokens.size(), 2u);
        }
        svc.reset();
        local.stop();
    }
}

TEST_F(HTTPServiceTest, MissingTokenIsRememberedAndQuotaEndsAtOnce)
{
    server.server.Get("/who", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.status = 401;
        res.set_content(R"({"reason":"quota_exceeded"})", "application/json");
    });
    // Starts without a token, so the requests carry no Authorization header, yet a 401 must still
    // be remembered as answered for.
    startService("");
    delegate->answer = false;
    Completions done;
    get("/who", done);
    done.waitFor(1);
    EXPECT_TRUE(service->isSuspended());
    // Resumed by hand, since the refused question left the queue suspended. The second 401 then
    // ends without a new question, and the count stays at 1.
    service->setSuspended(false);
    get("/who", done);
    done.waitFor(2);
    EXPECT_EQ(delegate->authFailures, 1); // "no-token" was remembered
    EXPECT_EQ(recorder.hits()[0].authorization, "");

    VoruzaNetworkRequestOptions market;
    // The body was the same for the two requests before; this option supplies the document that
    // can read it. The 401 is then final: one send, no error, and the document comes with the
    // response.
    market.errorResponseDocument = std::make_shared<VoruzaNetworkErrorResponseMarket>();
    EXPECT_FALSE(service->isSuspended()); // the remembered token did not ask again
    Completions quota;
    service->getResponseForDataRequest(request("/who"), 0, market, quota.add());
    quota.waitFor(1);
    // Three requests and three sends, so none of them was repeated.
    EXPECT_EQ(recorder.count(), 3u);
    EXPECT_EQ(quota.at(0)->statusCode(), 401);
    EXPECT_EQ(quota.at(0)->error(), nullptr);
    EXPECT_NE(quota.at(0)->errorResponseDocument(), nullptr);
}

TEST_F(HTTPServiceTest, CancellingAnswersOnce)
{
    serveHeldAndQueued();
    startService();
    Completions queued;
    service->setSuspended(true);
    auto waiting = get("/queued", queued);
    waiting->progress()->cancel();
    // Read without waiting: cancelling a queued request calls its completion before cancel
    // returns.
    ASSERT_EQ(queued.count(), 1u); // at once, on this thread
    EXPECT_EQ(queued.at(0)->error()->code(), VoruzaNetworkErrorCancelled);
    service->setSuspended(false);

    Completions running;
    auto held = get("/held", running);
    // The request has to be on the wire before it is cancelled, or this would repeat the queued
    // case.
    server.waitUntilHeld();
    held->progress()->cancel();
    running.waitFor(1);
    server.release();
    EXPECT_EQ(running.at(0)->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(running.at(0)->error()->code(), VoruzaNetworkErrorCancelled);
    // The service's own cancel error wraps the one from the transport, which shows that a running
    // transfer was ended.
    EXPECT_EQ(running.at(0)->error()->underlyingError()->code(), ns::kURLErrorCancelled);
    // Nothing else arrives for either.
    Completions probe;
    get("/queued", probe);
    // The probe passes through the same queue later, which gives a second answer to either
    // cancelled request time to turn up before the counts are read.
    probe.waitFor(1);
    EXPECT_EQ(queued.count(), 1u);
    EXPECT_EQ(running.count(), 1u);
    int queuedHits = 0;
    for (const auto& hit : recorder.hits())
        queuedHits += hit.path == "/queued";
    EXPECT_EQ(queuedHits, 1) << "only the probe reached the wire";
}

// Clearing the queue cancels through the queue's cancel-all, which reaches each request's own cancel: a queued one
// is told at once, a running one ends its transfer while the server still holds it.
TEST_F(HTTPServiceTest, ClearingTheQueueReachesEachRequestsOwnCancel)
{
    serveHeldAndQueued();
    startService();
    Completions running, queued;
    get("/held", running);
    server.waitUntilHeld();
    // Suspended after the first request has reached the server, so one request is running and the
    // other is sure to be still queued when the queue is cleared.
    service->setSuspended(true);
    get("/queued", queued);
    service->clearQueuedRequests();
    queued.waitFor(1);
    running.waitFor(1);
    // Released after both answers have come, so the running request cannot have ended because the
    // server replied.
    server.release();
    for (auto* told : {&queued, &running}) {
        ASSERT_EQ(told->count(), 1u);
        EXPECT_EQ(told->at(0)->error()->domain(), VoruzaNetworkErrorDomain);
        EXPECT_EQ(told->at(0)->error()->code(), VoruzaNetworkErrorCancelled);
    }
    EXPECT_EQ(running.at(0)->error()->underlyingError()->code(), ns::kURLErrorCancelled) << "the transfer ended";
}

// A cancel that comes once the session has the whole download, before its delegate has heard of it, is too late:
// the requester hears of the answer, with the file at its path, once; told of a cancel at once, it would clear up
// before the file was moved there.
TEST_F(HTTPServiceTest, ACancelAfterTheDownloadCompletedIsToldTheAnswerOnceItLands)
{
    server.server.Get("/down", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_content("the picture", "application/octet-stream");
    });
    startService();
    // The session's delegate queue waits, so the download's end stays on its way.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false; // guarded by mutex
    // This block occupies the session's delegate queue until the gate opens. The transfer can
    // finish meanwhile, but the calls that report its end have to wait behind it.
    service->session()->delegateQueue()->async([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open; });
    });
    const std::string target = dir + "/target";
    Completions told;
    auto handle = service->getResponseForDownloadRequest(request("/down"), target, 0, {}, told.add());
    ASSERT_TRUE(handle);
    // The handle offers no view of the transfer itself, so the test reaches through the operation
    // to the session task and its state.
    auto operation = std::dynamic_pointer_cast<VoruzaStorageRequestOperation>(handle->operation());
    ASSERT_TRUE(operation);
    // A liveness bound: the transfer itself ends on the session's own thread.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    const auto completed = [&] {
        auto task = operation->sessionTask();
        return task && task->state() == ns::URLSessionTaskState::Completed;
    };
    while (!completed() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_TRUE(completed());
    // This is the moment under test: the task is complete, but its delegate has not heard. The
    // cancel must neither answer at once nor turn the coming answer into an error.
    handle->progress()->cancel();
    EXPECT_EQ(told.count(), 0u) << "told before the download's end";
    {
        // Changed under the mutex, so the waiting block cannot miss it between its check and its
        // wait.
        std::lock_guard lock(mutex);
        open = true;
    }
    changed.notify_all();
    told.waitFor(1);
    ASSERT_EQ(told.count(), 1u);
    EXPECT_EQ(told.at(0)->error(), nullptr);
    EXPECT_EQ(told.at(0)->statusCode(), 200);
    // Read straight after the completion: by then the file must already be at its target path.
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the picture");
}

TEST_F(HTTPServiceTest, FilesGoUpAndComeDown)
{
    std::string uploaded;
    server.server.Put("/up", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        uploaded = req.body;
        res.set_content("stored", "text/plain");
    });
    server.server.Get(R"(/down/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        // The number in the path becomes the status, so a single handler serves both the failing
        // and the successful download.
        res.status = std::stoi(req.matches[1]);
        res.set_header("X-Mixed-Case", "Yes");
        res.set_content(std::string(300000, 'd'), "application/octet-stream");
    });
    startService();
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    ns::URLRequest missingUpload = request("/up");
    missingUpload.setHTTPMethod("PUT");
    // The file is looked for before anything is sent: the answer is an error and the server sees
    // no request.
    auto missing = service->getResponseForUploadRequest(missingUpload, dir + "/nothing", 0, {});
    EXPECT_EQ(missing->error()->code(), VoruzaNetworkErrorFileNotFound);
    EXPECT_EQ(recorder.count(), 0u);

    write(dir + "/body", "uploaded bytes");
    // The same request now gets a file that exists. The blocking form returns after the handler
    // has finished, so the uploaded body can be read without a lock.
    auto up = service->getResponseForUploadRequest(missingUpload, dir + "/body", 0, {});
    EXPECT_EQ(up->statusCode(), 200);
    EXPECT_EQ(up->data()->toString(), "stored");
    EXPECT_EQ(uploaded, "uploaded bytes");

    write(dir + "/target", "original");
    auto notFound = service->getResponseForDownloadRequest(request("/down/404"), dir + "/target", 0, {});
    EXPECT_EQ(notFound->statusCode(), 404);
    EXPECT_EQ(notFound->error(), nullptr);
    // The body of a 404 is not moved over the target, which keeps what it held. The 200 further
    // down replaces it.
    EXPECT_EQ(read(dir + "/target"), "original");

    auto found = service->getResponseForDownloadRequest(request("/down/200"), dir + "/target", 0, {});
    EXPECT_EQ(found->statusCode(), 200);
    EXPECT_EQ(read(dir + "/target"), std::string(300000, 'd'));
    ASSERT_NE(found->headers(), nullptr);
    // Header names are stored in lower case, so a lookup has to use "x-mixed-case"; the spelling
    // sent by the server finds nothing.
    EXPECT_EQ(found->headers()->objectForKey("x-mixed-case"), ns::Value("Yes"));
    EXPECT_FALSE(found->headers()->containsKey("X-Mixed-Case"));
    // The session's temporary file is gone once the download has been handed over.
    // (Only the lock through which this run holds the folder stays.)
    for (const auto& entry :
         std::filesystem::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
        EXPECT_EQ(entry.path().filename(), ".pelloc-running") << "left behind: " << entry.path();
    EXPECT_TRUE(service->isConnected());
}

// The token belongs to the origin the service was made for. It must not travel to the second
// server, whether through a redirect or through a full URL given by the caller.
TEST_F(HTTPServiceTest, TokenStaysWithItsOrigin)
{
    TestServer other;
    Recorder elsewhere;
    other.server.Get("/landing", [&](const httplib::Request& req, httplib::Response& res) {
        elsewhere.record(req);
        res.set_content("there", "text/plain");
    });
    other.start();
    server.server.Get("/hop", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_redirect(other.url("/landing"));
    });
    server.server.Get("/mine", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_content("here", "text/plain");
    });
    startService("secret");

    auto redirected = service->getResponseForDataRequest(request("/hop"), 0, {});
    EXPECT_EQ(redirected->data()->toString(), "there");
    auto absolute = service->getResponseForDataRequest(request(other.url("/landing")), 0, {});
    EXPECT_EQ(absolute->statusCode(), 200);
    auto own = service->getResponseForDataRequest(request("/mine"), 0, {});
    EXPECT_EQ(own->statusCode(), 200);

    // One visit came through the redirect and one directly; neither may carry the Authorization
    // header.
    ASSERT_EQ(elsewhere.count(), 2u);
    for (const auto& hit : elsewhere.hits())
        EXPECT_EQ(hit.authorization, "");
    auto hits = recorder.hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].authorization, "Bearer secret");
    EXPECT_EQ(hits[1].authorization, "Bearer secret");
    other.stop();
}

TEST_F(HTTPServiceTest, HTTPSIsVerifiedAndTheDelegateCanOnlyRefuse)
{
    ASSERT_TRUE(makeLoopbackCertificate(dir));
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    tls.Get("/safe", [](const httplib::Request&, httplib::Response& res) { res.set_content("sealed", "text/plain"); });
    // The port is bound before the thread starts, so the URL can be built here. The loop below
    // then waits until the server accepts requests.
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();
    std::string base = "https://127.0.0.1:" + std::to_string(port) + "/";

    // Refuses whatever it is shown and keeps the subject, so the test can tell how often it was
    // asked and with what name.
    struct Refuser : Delegate {
        bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subject) override
        {
            seen.push_back(subject);
            return false;
        }
        std::vector<std::string> seen;
    };
    auto refuser = std::make_shared<Refuser>();
    struct Case {
        bool withCA;
        bool refuse;
        std::int32_t status;
        // 0 means that success is expected; otherwise this is the error code the response must
        // carry.
        long domainCode;
    } cases[] = {
        {false, false, 0, ns::kURLErrorServerCertificateUntrusted},
        {true, false, 200, 0},
        {true, true, 0, VoruzaNetworkErrorCancelled},
    };
    // Without the authority file the server is not trusted. With it the request succeeds. With it
    // and a refusing delegate, the request ends as cancelled, with status 0.
    for (const auto& c : cases) {
        // Set before the service is made, and for the whole process, which is why it is reset
        // after the loop.
        ns::setCertificateAuthorityFile(c.withCA ? dir + "/cert.pem" : "");
        auto svc = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(base), "app", {});
        if (c.refuse)
            svc->setDelegate(refuser);
        auto response = svc->getResponseForDataRequest(request("/safe"), 0, {});
        EXPECT_EQ(response->statusCode(), c.status);
        if (c.domainCode == 0) {
            EXPECT_EQ(response->error(), nullptr);
            EXPECT_EQ(response->data()->toString(), "sealed");
        } else {
            ASSERT_NE(response->error(), nullptr);
            EXPECT_EQ(response->error()->code(), c.domainCode);
        }
    }
    // One entry, from the last case: the delegate was asked once, with the certificate's subject.
    EXPECT_EQ(refuser->seen, std::vector<std::string>{"127.0.0.1"});
    ns::setCertificateAuthorityFile("");
    tls.stop();
    // The thread refers to the local server, so it has to end before that is destroyed; the stop
    // above makes its listen call return.
    thread.join();
}

TEST_F(HTTPServiceTest, StoppingServiceRefusesNewRequests)
{
    startService();
    service->invalidateServiceCancelingPendingRequests(true);
    Completions done;
    // There is no request to hand back, but the completion has still been called, and before this
    // call returned, so its count is read without waiting. The blocking form reports the same code
    // in its response.
    EXPECT_EQ(get("/x", done), nullptr);
    ASSERT_EQ(done.count(), 1u);
    EXPECT_EQ(done.at(0)->error()->code(), VoruzaNetworkErrorServiceInvalidated);
    EXPECT_EQ(service->getResponseForDataRequest(request("/x"), 0, {})->error()->code(),
              VoruzaNetworkErrorServiceInvalidated);
}

TEST_F(HTTPServiceTest, InvalidatingWithoutCancellingLetsQueuedAndRunningRequestsFinish)
{
    server.server.Get(R"(/q/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.record(req);
        res.set_content("done", "text/plain");
    });
    startService();
    // Suspended so that both requests are certainly still queued when the service is invalidated.
    service->setSuspended(true);
    Completions done;
    get("/q/one", done);
    get("/q/two", done);
    // Without cancelling, requests already accepted are kept and new ones are refused. The session
    // has to stay valid for the kept ones until the queue is empty.
    service->invalidateServiceCancelingPendingRequests(false);
    EXPECT_FALSE(service->session()->isInvalidated()) << "requests are still queued";
    Completions refused;
    EXPECT_EQ(get("/q/three", refused), nullptr);
    service->setSuspended(false);
    done.waitFor(2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(done.at(i)->error(), nullptr);
        EXPECT_EQ(done.at(i)->statusCode(), 200);
    }
    EXPECT_EQ(recorder.count(), 2u);
    // The queue reports its empty count on the worker that ran the last request, just after its completion.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!service->session()->isInvalidated() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(service->session()->isInvalidated()) << "invalidated once the queue ran empty";
}

// The base has a path parameter and a query, so the table shows what each kind of reference keeps:
// "?y" keeps the path "d;p" and replaces the query, "#s" keeps both, and "g" drops both.
// "../../../g" climbs further than the path goes and stops at the root.
TEST(URLResolutionTest, ReferencesResolveAgainstTheBase)
{
    auto base = *ns::URL::URLWithString("http://a/b/c/d;p?q");
    struct Case {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"", "http://a/b/c/d;p?q"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../../../g", "http://a/g"},
        {"https://x/y", "https://x/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ns::URLWithStringRelativeToURL(c.reference, base)->absoluteString(), c.expected) << c.reference;
}

// The bits are judged in combination: 2 alone gives WiFi, adding 4 takes that away, adding 32
// brings it back and 16 removes it again. With 0x40000 set, the result is cellular although 4 is
// set too.
TEST(ReachabilityTest, FlagsJudgeTheStatus)
{
    struct Case {
        std::uint32_t flags;
        VoruzaNetworkStatus status;
    } cases[] = {
        {0, VoruzaNetworkStatusNone},
        {2, VoruzaNetworkStatusWiFi},
        {2 | 0x40000 | 4, VoruzaNetworkStatusCellular},
        {2 | 4, VoruzaNetworkStatusNone},
        {2 | 4 | 32, VoruzaNetworkStatusWiFi},
        {2 | 4 | 32 | 16, VoruzaNetworkStatusNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoruzaNetworkReachability::networkStatusForFlags(c.flags), c.status) << c.flags;
    // The local WiFi check judges the same flags by another rule: 2 alone is not enough, and
    // 0x20000 has to be there as well.
    EXPECT_EQ(VoruzaNetworkReachability::localWiFiStatusForFlags(2), VoruzaNetworkStatusNone);
    EXPECT_EQ(VoruzaNetworkReachability::localWiFiStatusForFlags(2 | 0x20000), VoruzaNetworkStatusWiFi);
    EXPECT_EQ(VoruzaNetworkReachability::reachabilityWithHostName(""), nullptr);
    // A name that cannot be a host, here empty or with a space in it, gives null and not a monitor
    // that stays silent.
    EXPECT_EQ(VoruzaNetworkReachability::reachabilityWithHostName("bad host"), nullptr);
    EXPECT_NE(VoruzaNetworkReachability::reachabilityWithHostName("example.com"), nullptr);
    // The system provider answers on this machine, whatever its network.
    auto status = VoruzaNetworkReachability::networkStatusForFlags(ns::systemReachabilityProvider()->flagsForHost(""));
    EXPECT_TRUE(status == VoruzaNetworkStatusNone || status == VoruzaNetworkStatusWiFi ||
                status == VoruzaNetworkStatusCellular);
}

TEST(ReachabilityTest, ChangesPostOnTheMainThread)
{
    ns::testing::ManualClockScope clock;
    // Only this test's monitor speaks here.
    VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
    // What earlier cases' monitors queued for the main thread goes before this one listens.
    ns::RunLoop::main().runUntilIdle();
    auto provider = std::make_shared<ns::SettableReachabilityProvider>();
    // Installed before the monitor is made and started, so that it listens to this provider.
    ns::setReachabilityProvider(provider);
    auto monitor = VoruzaNetworkReachability::reachabilityForInternetConnection();
    EXPECT_TRUE(monitor->startNotifier());
    // Starting a running notifier succeeds and must not register it twice; the count of two
    // notices at the end would show it.
    EXPECT_TRUE(monitor->startNotifier());
    std::vector<std::pair<std::string, long>> seen;
    auto mainThread = std::this_thread::get_id();
    bool offMain = false;
    auto observe = [&](const char* name) {
        return ns::NotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [&, name](const ns::Notification& n) {
                // Gathers over all notices, so one delivered off the main thread is enough to fail
                // the check at the end.
                offMain |= std::this_thread::get_id() != mainThread;
                long status =
                    n.userInfo ? long(n.userInfo->objectForKey(VoruzaNetworkReachabilityStatusKey).integerValue()) : 0;
                seen.emplace_back(name, status);
            });
    };
    auto online = observe(VoruzaNetworkReachabilityOnlineNotification);
    auto offline = observe(VoruzaNetworkReachabilityOfflineNotification);
    provider->setFlags(ns::kReachabilityFlagsReachable | ns::kReachabilityFlagsIsWWAN);
    provider->fireChange();
    // At least: a notice more from elsewhere must fail the checks below, not leave the loop waiting for ever.
    ns::RunLoop::main().runUntil([&] { return seen.size() >= 1; });
    provider->setFlags(0);
    provider->fireChange();
    ns::RunLoop::main().runUntil([&] { return seen.size() >= 2; });
    EXPECT_FALSE(monitor->isOnline());
    EXPECT_FALSE(offMain);
    EXPECT_EQ(seen.size(), 2u);
    // Each change gave one notice with the status in its user info: 4 after the first set of flags
    // and 0 once they were cleared.
    EXPECT_EQ(seen[0], (std::pair<std::string, long>{VoruzaNetworkReachabilityOnlineNotification, 4}));
    EXPECT_EQ(seen[1], (std::pair<std::string, long>{VoruzaNetworkReachabilityOfflineNotification, 0}));
    // Both observers write to locals of this test, so they are removed before it returns.
    ns::NotificationCenter::defaultCenter().removeObserver(online);
    ns::NotificationCenter::defaultCenter().removeObserver(offline);
    monitor->stopNotifier();
    ns::setReachabilityProvider(nullptr);
}

TEST(ReachabilityTest, AChangeHeardBeforeAStopIsNotToldOnceTheNotifierHasStartedAgain)
{
    auto provider = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(provider);
    auto monitor = VoruzaNetworkReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(monitor->startNotifier());
    int told = 0;
    // Listens to this monitor alone, so notices from another one cannot change the count.
    auto changed = ns::NotificationCenter::defaultCenter().addObserverForName(
        VoruzaNetworkReachabilityChangedNotification, monitor.get(), [&](const ns::Notification&) { ++told; });
    // Heard while the main thread is busy: its notices wait there, past a stop and a new start.
    monitor->handleNetworkChange(0);
    // The notice of the change above is still queued for the main thread. Stopping and starting
    // again must leave it behind, so it is not enough to ask at delivery whether the notifier is
    // running.
    monitor->stopNotifier();
    ASSERT_TRUE(monitor->startNotifier());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(told, 0) << "a page that listens now hears nothing of what came before";
    monitor->handleNetworkChange(0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(told, 1) << "the new run's own change";
    ns::NotificationCenter::defaultCenter().removeObserver(changed);
    monitor->stopNotifier();
    ns::setReachabilityProvider(nullptr);
}

} // namespace

namespace {

// The process's peak resident size, from /proc.
std::uint64_t peakResidentBytes()
{
    // The kernel gives the figure in kilobytes after the six characters of "VmHWM:"; stoull skips
    // the blanks, and the product is in bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    // If the line is not found, the largest possible value is returned, so the check against the
    // bound fails and does not pass unnoticed.
    return ~std::uint64_t(0);
}

// The URL error under a response's error: the service names a transport failure while online as its own.
ns::ErrorPtr urlErrorOf(const ns::ErrorPtr& error)
{
    // A null error and one that is already a URL error are returned as they are. Otherwise the
    // underlying error is taken from the user info, or null if there is none.
    if (!error || error->domain() == ns::kURLErrorDomain)
        return error;
    auto info = error->userInfo();
    return info ? info->objectForKey(ns::kUnderlyingErrorKey).error() : nullptr;
}

// A whole answer held would pass a gibibyte; the address-sanitizer build keeps its quarantine of freed blocks
// (256 MiB) resident besides.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t httpServiceResidentBound = std::uint64_t(512 + 256) << 20;
#else
// Half a gibibyte: enough for the process with its server and service, but too little for a whole
// answer kept in memory.
constexpr std::uint64_t httpServiceResidentBound = std::uint64_t(512) << 20;
#endif

// Three answers that do not stop by themselves in reasonable bounds: a gibibyte of unannounced
// length, a small gzip body that unpacks to a gibibyte, and a trickle without an end. The first
// two must end as too large, the last as timed out.
TEST_F(HTTPServiceTest, AnswersWithoutBoundsEndWithTheirURLErrorInBoundedMemory)
{
    struct Case {
        const char* path;
        long code;
    };
    const Case cases[] = {
        {"/gibibyte", ns::kURLErrorDataLengthExceedsMaximum},
        {"/bomb", ns::kURLErrorDataLengthExceedsMaximum},
        {"/drip", ns::kURLErrorTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each in a process of its own, whose peak resident size is this answer's alone; a regression runs out of
        // its room rather than the machine's.
        ns::testing::inFreshProcess([&] {
            // Server and service are started inside this block, so they belong to the measured
            // process. Its address space may grow by 3 GiB at most.
            ASSERT_TRUE(ns::testing::limitAddressSpaceGrowth(std::uint64_t(3) << 30));
            const std::string path = c.path;
            std::string bomb;
            if (path == "/bomb") {
                bomb = ns::testing::gzipOfZeros(std::size_t(1) << 30);
                // A gibibyte of zeros packs into less than 2 MiB, so a limit on the bytes received
                // would let it through; the unpacked size has to be what is limited.
                EXPECT_LT(bomb.size(), std::size_t(2) << 20);
            }
            // Its length not said before it comes, so the whole of it would come.
            server.server.Get("/gibibyte", [](const httplib::Request&, httplib::Response& res) {
                // One piece of 1 MiB is sent over and over, because the server shares the measured
                // process and must not hold the whole answer itself. After 1024 pieces the offset
                // reaches 1 GiB and the answer ends.
                const std::string piece(1 << 20, 'g');
                res.set_chunked_content_provider("application/octet-stream",
                                                 [piece](size_t offset, httplib::DataSink& sink) {
                                                     if (offset >= (std::size_t(1) << 30)) {
                                                         sink.done();
                                                         return true;
                                                     }
                                                     // Gives false once the client has gone, which ends
                                                     // the sending.
                                                     return sink.write(piece.data(), piece.size());
                                                 });
            });
            server.server.Get("/bomb", [&bomb](const httplib::Request&, httplib::Response& res) {
                res.set_header("Content-Encoding", "gzip");
                res.set_content(bomb, "application/octet-stream");
            });
            // A byte at a time, for as long as the client listens.
            server.server.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
                res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                    // About twenty bytes a second, far under the low-speed limit of 1000 set
                    // below, so the transfer should be given up after roughly a second.
                    std::this_thread::sleep_for(50ms);
                    return sink.write("d", 1);
                });
            });
            startService();
            // The answers' own sizes are the service's; only the times are shortened to a test's.
            ns::URLSessionTransferLimits limits = service->transferLimits();
            // Changes three fields in a copy of the service's own limits and sets it back, so the
            // size limits stay as the service has them.
            limits.lowSpeedLimit = 1000;
            limits.lowSpeedTime = 1;
            limits.inMemoryDeadline = 5;
            service->setTransferLimits(limits);
            const auto started = std::chrono::steady_clock::now();
            auto response = service->getResponseForDataRequest(request(server.url(path)), 0, {});
            ASSERT_TRUE(response);
            // The service may have wrapped the transport's error in its own, so the comparison is
            // made with the URL error beneath.
            const ns::ErrorPtr error = urlErrorOf(response->error());
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
            // Data may be missing altogether; if some is handed over, it must not be more than 64
            // MiB.
            EXPECT_FALSE(response->data() && response->data()->length() > (std::size_t(64) << 20));
            // Liveness only: the drip would go on for ever; the limits end it in seconds.
            EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
            EXPECT_LT(peakResidentBytes(), httpServiceResidentBound);
            service->invalidateServiceCancelingPendingRequests(true);
        });
    }
}

} // namespace

} // namespace voruza_network_http_service_test
