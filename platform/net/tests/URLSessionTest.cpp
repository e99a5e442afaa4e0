/*
 * Runs a URL session against a local HTTP server and checks what its delegate hears: bodies,
 * downloaded files, errors, rewinds and invalidation. Callbacks arrive on the session's delegate
 * queue, are stored under a mutex and wake the test thread through a condition variable. A test
 * sets its routes, starts the server, resumes tasks, then waits for a running total of completions
 * before it reads the results. That total is not reset within a test, so a second task waits for 2
 * and a third for 3. Tests that need TLS run a second server of their own and must stop it and
 * join its thread.
 */
#include "platform/net/URLSession.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/files/Stream.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLError.h"

#include "platform/net/testing/Gzip.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

using namespace std::chrono_literals;

namespace {

// Records a session's callbacks (they arrive on the session's serial queue).
class Recorder : public ns::URLSessionDelegate {
public:
    // Chunks are appended and nothing here empties the text between tasks, so a test that runs
    // several tasks sees their bodies joined unless it clears the field itself.
    void URLSessionDidReceiveData(ns::URLSession&, ns::URLSessionTask&, const ns::Data& chunk) override
    {
        std::lock_guard lock(mutex);
        body += chunk.toString();
    }
    void URLSessionDidFinishDownloadingToURL(ns::URLSession&, ns::URLSessionTask&, const std::string& path) override
    {
        std::lock_guard lock(mutex);
        // The file has to be read inside the callback, because it is gone once the delegate
        // returns. The path is kept as well, so that a test can check where the file was and that
        // it has been removed.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        downloaded = s.str();
        downloadPath = path;
    }
    std::shared_ptr<ns::InputStream> URLSessionNeedNewBodyStream(ns::URLSession&, ns::URLSessionTask&) override
    {
        std::lock_guard lock(mutex);
        // Counts how often the session had to ask for the body again. The new stream holds the
        // same text as the one the redirect test starts with, so both sends can be compared.
        ++rewinds;
        return ns::InputStream::inputStreamWithData(ns::Data::fromString("streamed body"));
    }
    void URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask&, const ns::ErrorPtr& e) override
    {
        std::lock_guard lock(mutex);
        // Overwritten by each completion, with null on success, so it describes the latest
        // finished task and not the first failure.
        error = e;
        ++completions;
        changed.notify_all();
    }
    void waitForCompletions(int count)
    {
        // The test is for "at least" the count, so a completion that came before the wait began is
        // not missed. The 20 second limit turns a lost callback into a failed test where it would
        // otherwise hang.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return completions >= count; }));
    }

    // Guards the fields below, which the delegate queue writes. Tests often read them without the
    // lock, which works only after they have waited for the last completion they expect, when no
    // task is left that could still write.
    std::mutex mutex;
    std::condition_variable changed;
    std::string body, downloaded, downloadPath;
    ns::ErrorPtr error;
    int completions = 0;
    int rewinds = 0;
};

// Gives each test its own folder, server, recorder and session, so that files, routes and
// completion counts do not carry over from one test to the next.
class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the six X characters, so the pattern must be
        // a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-session-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
    }
    void TearDown() override
    {
        // The session goes first, so that none of its transfers still runs when the server stops.
        // The folder is removed last, after both of its possible users.
        session.reset();
        server.stop();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    ns::URLRequest request(const std::string& path)
    {
        return ns::URLRequest(*ns::URL::URLWithString(server.url(path)));
    }

    ns::testing::ManualClockScope clock;
    std::string dir;
    TestServer server;
    // Must stay declared before the session: members are initialised in the order of their
    // declaration, and the session's initialiser passes this pointer on as its delegate.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ns::URLSession> session =
        ns::URLSession::sessionWithConfiguration(ns::URLSessionConfiguration::defaultSessionConfiguration(), recorder);
};

// A 307 tells the client to repeat the same method and body at the new address. The first stream
// has already been read by then, so the session must get a second one from its delegate.
TEST_F(URLSessionTest, StreamedBodyIsAskedForAgainOnARedirect)
{
    std::vector<std::string> bodies;
    server.server.Post("/first", [&](const httplib::Request& req, httplib::Response& res) {
        bodies.push_back(req.body);
        res.status = 307;
        res.set_header("Location", "/second");
    });
    server.server.Post("/second", [&](const httplib::Request& req, httplib::Response& res) {
        bodies.push_back(req.body);
        res.set_content("thanks", "text/plain");
    });
    server.start();
    auto post = request("/first");
    post.setHTTPMethod("POST");
    post.setHTTPBodyStream(ns::InputStream::inputStreamWithData(ns::Data::fromString("streamed body")));
    auto task = session->uploadTaskWithStreamedRequest(post);
    task->resume();
    recorder->waitForCompletions(1);
    EXPECT_EQ(recorder->error, nullptr);
    EXPECT_EQ(recorder->body, "thanks");
    // One redirect means one question: the first send uses the stream set on the request and only
    // the second needs a new one.
    EXPECT_EQ(recorder->rewinds, 1);
    EXPECT_EQ(bodies, (std::vector<std::string>{"streamed body", "streamed body"}));
    EXPECT_EQ(task->response()->statusCode(), 200);
    // "streamed body" is 13 bytes long. The body travels twice, yet the count covers one send and
    // not the 26 bytes of both.
    EXPECT_EQ(task->countOfBytesSent(), 13);
}

// Checks three redirects in turn: https to http is refused, https to https is followed, and http
// to http is followed.
TEST_F(URLSessionTest, AnHttpsRequestFollowsRedirectsOnlyOverHttps)
{
    // Atomic because the server's threads raise it while the test thread reads it.
    std::atomic<int> plainHits{0};
    server.server.Get("/plain", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("in the clear", "text/plain");
    });
    server.start();
    ASSERT_TRUE(makeLoopbackCertificate(dir));
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    tls.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        // An absolute http address, which makes this redirect leave TLS. The relative "/sealed"
        // further down keeps the scheme and port of the request that led to it.
        res.set_header("Location", server.url("/plain"));
    });
    tls.Get("/across", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/sealed");
    });
    tls.Get("/sealed",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("sealed", "text/plain"); });
    // Lets the system choose a free port, so that the test does not depend on a fixed one being
    // unused.
    const int port = tls.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so it needs a thread of its own. The
    // loop after it holds the test back until the server is running.
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();
    // The server's own certificate doubles as the authority, which is what lets the client accept
    // a certificate made on the spot for this test.
    ns::setCertificateAuthorityFile(dir + "/cert.pem");
    const std::string origin = "https://127.0.0.1:" + std::to_string(port);

    session->dataTaskWithRequest(ns::URLRequest(*ns::URL::URLWithString(origin + "/down")))->resume();
    recorder->waitForCompletions(1);
    ASSERT_NE(recorder->error, nullptr);
    EXPECT_EQ(recorder->error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(recorder->body, "");
    // Zero hits show that the redirect was refused before a request went out in the clear, and not
    // merely that its answer was thrown away.
    EXPECT_EQ(plainHits.load(), 0);

    session->dataTaskWithRequest(ns::URLRequest(*ns::URL::URLWithString(origin + "/across")))->resume();
    recorder->waitForCompletions(2);
    EXPECT_EQ(recorder->error, nullptr);
    // The exact match also shows that the refused task delivered no bytes, since the recorder
    // would have put them in front of "sealed".
    EXPECT_EQ(recorder->body, "sealed");
    // Plain http may still be sent on to plain http.
    server.server.Get("/hop", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/plain");
    });
    session->dataTaskWithRequest(request("/hop"))->resume();
    recorder->waitForCompletions(3);
    EXPECT_EQ(recorder->error, nullptr);
    EXPECT_EQ(plainHits.load(), 1);

    ns::setCertificateAuthorityFile("");
    // Stopping comes before the join, because the thread returns from listening only after the
    // stop and the join would otherwise wait without end.
    tls.stop();
    thread.join();
}

// A 200 whose body stops half-way: every kind of task fails with the lost connection, and neither the cache
// nor the delegate is handed the half body as a whole one.
TEST_F(URLSessionTest, ABodyCutOffHalfWayFailsAndIsNeitherCachedNorDelivered)
{
    server.server.Get("/half", [](const httplib::Request&, httplib::Response& res) {
        // The answer announces 2000 bytes. The first call writes 1000 of them, and the next call,
        // at offset 1000, returns false, which makes the server give up the answer and close the
        // connection early.
        res.set_content_provider(2000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false;
            sink.write(std::string(1000, 'h').data(), 1000);
            return true;
        });
    });
    server.start();
    auto configuration = ns::URLSessionConfiguration::defaultSessionConfiguration();
    auto cache = std::make_shared<ns::URLCache>(1 << 20);
    configuration.setURLCache(cache);
    // Replaces the fixture's session, because the cache is part of the configuration a session is
    // created with. The same recorder goes on counting.
    session = ns::URLSession::sessionWithConfiguration(configuration, recorder);

    session->dataTaskWithRequest(request("/half"))->resume();
    recorder->waitForCompletions(1);
    ASSERT_NE(recorder->error, nullptr);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorNetworkConnectionLost);
    // The lookup uses a newly made request for the same address, so null means that nothing was
    // stored for it.
    EXPECT_EQ(cache->cachedResponseForRequest(request("/half")), nullptr);

    session->downloadTaskWithRequest(request("/half"))->resume();
    recorder->waitForCompletions(2);
    ASSERT_NE(recorder->error, nullptr);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorNetworkConnectionLost);
    // Only the finished-download callback sets this path, so its being empty shows that the
    // callback did not come.
    EXPECT_EQ(recorder->downloadPath, "");
}

// The delegate gets a path that is valid during its callback only. The recorder reads the file
// there, and the test looks for it again afterwards.
TEST_F(URLSessionTest, DownloadsLiveInTheTemporaryFolderOnlyWhileTheDelegateLooks)
{
    server.server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(200000, 'f'), "application/octet-stream");
    });
    server.start();
    auto task = session->downloadTaskWithRequest(request("/file"));
    task->resume();
    recorder->waitForCompletions(1);
    EXPECT_EQ(recorder->error, nullptr);
    EXPECT_EQ(recorder->downloaded, std::string(200000, 'f'));
    EXPECT_EQ(std::filesystem::path(recorder->downloadPath).parent_path(),
              std::filesystem::path(ns::FileManager::defaultManager()->temporaryDirectory()));
    EXPECT_FALSE(std::filesystem::exists(recorder->downloadPath));
    EXPECT_EQ(task->countOfBytesReceived(), 200000);
}

// Sends one file with the default setting and one that is to be removed, then cancels a third task
// before it starts.
TEST_F(URLSessionTest, AnUploadFromAFileKeepsItOrRemovesItOnceItsTaskCompletes)
{
    // The handler runs on a server thread, so the list of received bodies needs a lock that both
    // it and the test take.
    std::mutex mutex;
    std::vector<std::string> received;
    server.server.Post("/up", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        received.push_back(req.body);
        res.set_content("ok", "text/plain");
    });
    server.start();
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // The stream is a temporary and closes at the end of this statement, so the text is fully
        // written before an upload opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string kept = write("kept", "first body");
    const std::string removed = write("removed", "second body");
    const std::string cancelled = write("cancelled", "third body");
    ns::URLRequest post = request("/up");
    post.setHTTPMethod("POST");
    session->uploadTaskWithRequest(post, kept)->resume();
    // Waiting before the next upload starts fixes the order in which the server sees the two
    // bodies, which the comparison below relies on.
    recorder->waitForCompletions(1);
    session->uploadTaskWithRequest(post, removed, ns::URLSessionUploadFile::RemoveWhenCompleted)->resume();
    recorder->waitForCompletions(2);
    EXPECT_TRUE(std::filesystem::exists(kept)) << "kept by default";
    // The test is woken from inside the completion callback, so this holds reliably only if the
    // file is removed before the delegate is told that the task is complete.
    EXPECT_FALSE(std::filesystem::exists(removed));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(received, (std::vector<std::string>{"first body", "second body"}));
    }
    // A task that ends without sending removes its file too.
    auto task = session->uploadTaskWithRequest(post, cancelled, ns::URLSessionUploadFile::RemoveWhenCompleted);
    // The task was not resumed, yet cancelling it must still lead to a completion, or the wait
    // below would run out.
    task->cancel();
    recorder->waitForCompletions(3);
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    std::lock_guard lock(recorder->mutex);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorCancelled);
}

// Covers a task cancelled while the server holds its request, one cancelled before it was resumed,
// and one whose connection breaks off.
TEST_F(URLSessionTest, FailuresAndCancellationCarryURLCodes)
{
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("late", "text/plain");
    });
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1000 bytes but sends 10: the second call finds the offset at 10 and returns
        // false, which ends the connection.
        res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false;
            sink.write("0123456789", 10);
            return true;
        });
    });
    server.start();
    auto held = session->dataTaskWithRequest(request("/held"));
    held->resume();
    // Without this wait the cancel could come before the request reached the server, and the test
    // would then repeat the case of a task that has not started.
    server.waitUntilHeld();
    held->cancel();
    recorder->waitForCompletions(1);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorCancelled);
    EXPECT_EQ(held->state(), ns::URLSessionTaskState::Completed);
    // Lets the blocked handler go on. Its client has already left, so the "late" answer of this
    // request reaches no callback.
    server.release();

    auto never = session->dataTaskWithRequest(request("/held"));
    never->cancel();
    recorder->waitForCompletions(2);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorCancelled);

    session->dataTaskWithRequest(request("/cut"))->resume();
    recorder->waitForCompletions(3);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorNetworkConnectionLost);
    // The count drops on the delegate queue just after the last callback; let that block run.
    session->delegateQueue()->sync([] {});
    EXPECT_EQ(session->activeTaskCount(), 0u);
}

// Runs a check on `queue` after everything queued before it; false when the queue never gets there.
bool afterQueueDrains(const ns::dispatch::QueuePtr& queue, std::function<bool()> check)
{
    // Both objects are shared with the queued block, so they outlive this call if the wait runs
    // out and the block runs later.
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    // An empty optional means that the block has not run yet, which keeps that case apart from a
    // check that ran and returned false.
    auto result = std::make_shared<std::optional<bool>>();
    queue->async([=] {
        std::lock_guard lock(state->first);
        *result = check();
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    // The order matters: the result is read only if the wait succeeded, so a timeout returns false
    // without touching an empty optional.
    return state->second.wait_for(lock, 20s, [&] { return result->has_value(); }) && **result;
}

// Lets go of the session from inside a delegate question the I/O thread is waiting on, so the session's
// last reference goes on the delegate queue while that thread still waits there.
class Releaser : public ns::URLSessionDelegate {
public:
    std::shared_ptr<ns::InputStream> URLSessionNeedNewBodyStream(ns::URLSession&, ns::URLSessionTask&) override
    {
        // Releases first and answers afterwards, so the session's I/O thread is still waiting for
        // this stream when the owner's reference goes.
        let();
        return ns::InputStream::inputStreamWithData(ns::Data::fromString("again"));
    }
    bool URLSessionShouldTrustServer(ns::URLSession&, ns::URLSessionTask&, const std::string&,
                                     const std::vector<std::string>&) override
    {
        let();
        return true;
    }
    void let()
    {
        std::lock_guard lock(mutex);
        // Only the first question finds a session to release. Later ones skip this and just signal
        // again.
        if (held) {
            // The weak pointer must be taken before the strong one is dropped, as it is the only
            // way left to see whether the session still exists.
            watched = held;
            held.reset();
        }
        asked = true;
        changed.notify_all();
    }
    // True once the session has been destroyed, which needs its I/O thread joined: the release happens at
    // the end of a block on the delegate queue, so a block queued after it runs once that is over.
    bool waitUntilGone()
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, 20s, [&] { return asked; }))
            return false;
        // The lock is given up before the queue is drained. Another question on that queue would
        // need it in let() and would block there, keeping the check queued behind it until the
        // wait ran out.
        lock.unlock();
        return afterQueueDrains(queue, [&] { return watched.expired(); });
    }

    // Held apart from the session, because it is still needed to queue the final check after the
    // session has been let go.
    ns::dispatch::QueuePtr queue;
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<ns::URLSession> held;
    std::weak_ptr<ns::URLSession> watched;
    bool asked = false;
};

// Provokes the release twice, once while the session asks for a new body after a 307 and once
// while it asks whether to trust a TLS server. A deadlock shows up as a wait that runs out after
// 20 seconds.
TEST_F(URLSessionTest, ReleasingTheSessionDuringARewindOrTrustQuestionDoesNotDeadlock)
{
    server.server.Post("/first", [](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/second");
    });
    server.server.Post("/second",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();
    {
        auto releaser = std::make_shared<Releaser>();
        releaser->held = ns::URLSession::sessionWithConfiguration(
            ns::URLSessionConfiguration::defaultSessionConfiguration(), releaser);
        // Fetched before the task is resumed, since from then on the delegate queue may clear the
        // held pointer at any moment.
        releaser->queue = releaser->held->delegateQueue();
        auto post = request("/first");
        post.setHTTPMethod("POST");
        post.setHTTPBodyStream(ns::InputStream::inputStreamWithData(ns::Data::fromString("body")));
        auto task = releaser->held->uploadTaskWithStreamedRequest(post);
        task->resume();
        // Drops the test's own handle on the task, so that it cannot have a part in how long the
        // session lives.
        task.reset();
        EXPECT_TRUE(releaser->waitUntilGone()) << "released during a rewind";
    }

    ASSERT_TRUE(makeLoopbackCertificate(dir));
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("sealed", "text/plain"); });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();
    ns::setCertificateAuthorityFile(dir + "/cert.pem");
    {
        auto releaser = std::make_shared<Releaser>();
        releaser->held = ns::URLSession::sessionWithConfiguration(
            ns::URLSessionConfiguration::defaultSessionConfiguration(), releaser);
        releaser->queue = releaser->held->delegateQueue();
        releaser->held
            ->dataTaskWithRequest(
                ns::URLRequest(*ns::URL::URLWithString("https://127.0.0.1:" + std::to_string(port) + "/")))
            ->resume();
        EXPECT_TRUE(releaser->waitUntilGone()) << "released during a trust question";
    }
    ns::setCertificateAuthorityFile("");
    tls.stop();
    thread.join();
}

// Invalidation without cancelling: what runs finishes, nothing new starts, then the delegate hears of
// the invalidation, and the session lives that long even when its owner lets go at once.
TEST_F(URLSessionTest, FinishTasksAndInvalidateDrainsRunningTasksFirst)
{
    // Adds the invalidation callback to the recorder and shares its mutex and condition variable,
    // so completions and invalidation are seen in one consistent order.
    struct Watcher : Recorder {
        void URLSessionDidBecomeInvalidWithError(ns::URLSession&, const ns::ErrorPtr& e) override
        {
            std::lock_guard lock(mutex);
            // Stores how many tasks had completed when the invalidation was reported. A value of 2
            // proves that both completions came first, while -1 means that it has not been
            // reported yet.
            invalidatedAfter = completions;
            invalidationError = e;
            changed.notify_all();
        }
        int invalidatedAfter = -1;
        ns::ErrorPtr invalidationError;
    };
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("late", "text/plain");
    });
    server.start();
    auto watcher = std::make_shared<Watcher>();
    auto draining =
        ns::URLSession::sessionWithConfiguration(ns::URLSessionConfiguration::defaultSessionConfiguration(), watcher);
    // The weak pointer and the queue are taken while the session is still held, because both are
    // used after the test has let it go.
    std::weak_ptr<ns::URLSession> weak = draining;
    auto queue = draining->delegateQueue();
    auto running = draining->dataTaskWithRequest(request("/held"));
    running->resume();
    server.waitUntilHeld();
    draining->finishTasksAndInvalidate();
    EXPECT_TRUE(draining->isInvalidated());
    // An invalidated session still hands out a task object, but resuming it ends in a cancelled
    // completion and not in a request.
    auto late = draining->dataTaskWithRequest(request("/held"));
    late->resume();
    draining.reset();
    // This first completion can only be the late task's, because the server is still holding the
    // answer to the running one.
    watcher->waitForCompletions(1);
    EXPECT_EQ(watcher->error->code(), ns::kURLErrorCancelled) << "nothing new starts";
    EXPECT_FALSE(weak.expired()) << "the session waits for its running task";

    server.release();
    watcher->waitForCompletions(2);
    // Null replaces the late task's cancelled error, so the task that was running before the
    // invalidation ended normally.
    EXPECT_EQ(watcher->error, nullptr);
    EXPECT_EQ(watcher->body, "late");
    EXPECT_EQ(running->response()->statusCode(), 200);
    {
        std::unique_lock lock(watcher->mutex);
        // A wait of its own is needed, because the invalidation is reported after the second
        // completion and may not have arrived when that one wakes the test.
        ASSERT_TRUE(watcher->changed.wait_for(lock, 20s, [&] { return watcher->invalidatedAfter >= 0; }));
    }
    EXPECT_EQ(watcher->invalidatedAfter, 2);
    EXPECT_EQ(watcher->invalidationError, nullptr);
    EXPECT_TRUE(afterQueueDrains(queue, [&] { return weak.expired(); })) << "released once invalidated";
}

// A session's I/O thread starts with its first task or request: what a session that never ran one is asked still
// reaches its delegate.
TEST_F(URLSessionTest, AnUntouchedSessionStillCancelsAndInvalidates)
{
    struct Watcher : Recorder {
        void URLSessionDidBecomeInvalidWithError(ns::URLSession&, const ns::ErrorPtr&) override
        {
            std::lock_guard lock(mutex);
            invalidated = true;
            changed.notify_all();
        }
        bool invalidated = false;
    };
    const auto fresh = [](const std::shared_ptr<Watcher>& watcher) {
        return ns::URLSession::sessionWithConfiguration(ns::URLSessionConfiguration::defaultSessionConfiguration(),
                                                        watcher);
    };
    auto cancelling = std::make_shared<Watcher>();
    auto first = fresh(cancelling);
    // Nothing has to listen at this address, as the task is cancelled without being resumed.
    auto never = first->dataTaskWithRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:9/never")));
    never->cancel();
    cancelling->waitForCompletions(1);
    EXPECT_EQ(cancelling->error->code(), ns::kURLErrorCancelled);

    for (const bool cancel : {false, true}) {
        auto watcher = std::make_shared<Watcher>();
        auto untouched = fresh(watcher);
        std::weak_ptr<ns::URLSession> weak = untouched;
        cancel ? untouched->invalidateAndCancel() : untouched->finishTasksAndInvalidate();
        // The owner lets go straight after asking, so the callback must arrive without the test
        // keeping the session alive.
        untouched.reset();
        std::unique_lock lock(watcher->mutex);
        EXPECT_TRUE(watcher->changed.wait_for(lock, 20s, [&] { return watcher->invalidated; })) << cancel;
    }
    // One never asked anything goes without a word.
    auto dropped = std::make_shared<Watcher>();
    // The session is destroyed within this statement, and since no callback is expected there is
    // nothing to wait for.
    fresh(dropped).reset();
}

// Sends the same request twice, first with the default provider and then with one that reports no
// connection, so the only difference is the reachability.
TEST_F(URLSessionTest, ARequestToAnUnreachableHostFailsAtOnceAsNotConnected)
{
    std::atomic<int> hits{0};
    server.server.Get("/p", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("ok", "text/plain");
    });
    server.start();
    // Without a stand-in the machine's own provider answers: the loopback host is always reachable.
    session->dataTaskWithRequest(request("/p"))->resume();
    recorder->waitForCompletions(1);
    EXPECT_EQ(recorder->error, nullptr);
    EXPECT_EQ(hits, 1);

    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    reachability->setFlags(0);
    ns::setReachabilityProvider(reachability);
    session->dataTaskWithRequest(request("/p"))->resume();
    recorder->waitForCompletions(2);
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // provider would then stay in force for the tests after it.
    ns::setReachabilityProvider(nullptr);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorNotConnectedToInternet);
    // Still the single hit of the first request, so the second one failed before it reached the
    // server.
    EXPECT_EQ(hits, 1) << "nothing was sent";
}

TEST_F(URLSessionTest, ATransferEndsAtItsBoundsWithTheURLErrorOfEach)
{
    // At 8 MiB this is larger than each of the size limits set below, so a plain answer of this
    // length has to be stopped whatever the kind of task.
    constexpr std::size_t kBig = 8 << 20;
    const std::string bomb = ns::testing::gzipOfZeros(64 << 20);
    // Inflates to 512 KiB, which lies between the limits: above the 256 KiB of a listing, below
    // the 768 KiB of a picture and the 1 MiB of other answers in memory.
    const std::string mild = ns::testing::gzipOfZeros(512 << 10);
    server.server.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(kBig, 'd'), "application/octet-stream");
    });
    server.server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // A chunked answer carries no length, so the client cannot refuse it in advance and has to
        // count what arrives. In full it would be 128 pieces of 64 KiB.
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= kBig) {
                sink.done();
                return true;
            }
            std::string piece(64 << 10, 'c');
            return sink.write(piece.data(), piece.size());
        });
    });
    // The pointer is copied into the handler, because the loop's own variables are gone by the
    // time a request arrives.
    for (const auto& [path, body] : {std::pair{"/bomb", &bomb}, std::pair{"/mild", &mild}})
        server.server.Get(path, [body = body](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(*body, "application/octet-stream");
        });
    // A byte at a time, for as long as the client listens; then steadily above the low-speed limit.
    server.server.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            // One byte every 50 ms is about 20 bytes a second, far below the limit of 1000.
            std::this_thread::sleep_for(50ms);
            return sink.write("d", 1);
        });
    });
    server.server.Get("/steady", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            // At most 4096 bytes every 20 ms, roughly 200 KB a second. That passes the low-speed
            // limit, so the 2 second deadline has to end it, at about 400 KB and well below the 4
            // MiB file limit.
            std::this_thread::sleep_for(20ms);
            std::string piece(4096, 's');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.start();

    ns::URLSessionTransferLimits limits;
    limits.maximumListingLength = 256 << 10;
    limits.maximumPictureLength = 768 << 10;
    limits.maximumInMemoryLength = 1 << 20;
    limits.maximumFileLength = 4 << 20;
    limits.lowSpeedLimit = 1000;
    limits.lowSpeedTime = 1;
    limits.inMemoryDeadline = 2;
    limits.fileTransferDeadline = 2;
    session->setTransferLimits(limits);

    struct Case {
        const char* path;
        ns::URLSessionTaskKind kind;
        long code;              // 0: the whole answer comes
        std::int64_t mostTaken; // the bound that stops it, and one write of libcurl's past it
        ns::URLAnswerKind answer = ns::URLAnswerKind::Other;
    };
    // Room for one write past a bound, since the excess is noticed only when the write that causes
    // it arrives.
    constexpr std::int64_t kWrite = 64 << 10;
    // The /declared rows allow 0 bytes, because the announced 8 MiB is refused before any of the
    // body is taken. The first /chunked row allows 1048576 + 65536 = 1114112 bytes, as its excess
    // shows only while counting.
    const Case cases[] = {
        {"/declared", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, 0},
        {"/chunked", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, (1 << 20) + kWrite},
        {"/chunked", ns::URLSessionTaskKind::Download, ns::kURLErrorDataLengthExceedsMaximum, (4 << 20) + kWrite},
        // Refused at the ratio, well before the file's size: libcurl counts a whole read off the socket (16 KiB)
        // before it inflates it.
        {"/bomb", ns::URLSessionTaskKind::Download, ns::kURLErrorDataLengthExceedsMaximum, 2 << 20},
        {"/mild", ns::URLSessionTaskKind::Data, 0, 512 << 10},
        // Each kind of answer has its bound: a listing's is the smallest, a picture's lets the same answer in.
        {"/declared", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, 0,
         ns::URLAnswerKind::Listing},
        {"/chunked", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, (256 << 10) + kWrite,
         ns::URLAnswerKind::Listing},
        {"/mild", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, (256 << 10) + kWrite,
         ns::URLAnswerKind::Listing},
        {"/mild", ns::URLSessionTaskKind::Data, 0, 512 << 10, ns::URLAnswerKind::Picture},
        {"/chunked", ns::URLSessionTaskKind::Data, ns::kURLErrorDataLengthExceedsMaximum, (768 << 10) + kWrite,
         ns::URLAnswerKind::Picture},
        {"/drip", ns::URLSessionTaskKind::Data, ns::kURLErrorTimedOut, kWrite},
        {"/steady", ns::URLSessionTaskKind::Download, ns::kURLErrorTimedOut, 4 << 20},
    };
    int completions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.kind == ns::URLSessionTaskKind::Data ? " in memory" : " to a file"));
        ns::URLRequest asked = request(c.path);
        asked.setAnswerKind(c.answer);
        auto task = c.kind == ns::URLSessionTaskKind::Data ? session->dataTaskWithRequest(asked)
                                                           : session->downloadTaskWithRequest(asked);
        task->resume();
        // The cases run one after another on one session, so the total expected rises by one with
        // each row.
        recorder->waitForCompletions(++completions);
        std::lock_guard lock(recorder->mutex);
        if (c.code == 0) {
            EXPECT_EQ(recorder->error, nullptr);
            // Both rows that expect success ask for /mild in memory, so one fixed size fits them.
            // It is the inflated length, not the length of the gzip data that was sent.
            EXPECT_EQ(recorder->body.size(), std::size_t(512 << 10));
        } else {
            ASSERT_NE(recorder->error, nullptr);
            EXPECT_EQ(recorder->error->domain(), ns::kURLErrorDomain);
            EXPECT_EQ(recorder->error->code(), c.code);
        }
        EXPECT_LE(task->countOfBytesReceived(), c.mostTaken);
        // Emptied for the next row, because the recorder appends and the size check would
        // otherwise include what earlier rows delivered.
        recorder->body.clear();
    }
}

} // namespace
