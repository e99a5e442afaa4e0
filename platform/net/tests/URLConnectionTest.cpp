/*
 * Tests the delegate-driven connection from start to its last callback, against local HTTP and TLS
 * servers. The fixture builds a connection, schedules it on the main run loop and spins that loop
 * until the recording delegate has seen a finish or a failure. Tests then compare the order of
 * events, the body and the error. A test that makes several connections puts in a new delegate
 * before each, since the old one is already done. Where a handler is held, the test waits for the
 * request to arrive before it moves the clock or cancels, then releases the handler.
 */
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

#include "platform/foundation/testing/ManualClockScope.h"

#include "platform/net/testing/TestServer.h"
#include "platform/net/testing/URLConnections.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

// Records callbacks in order, and sets done on either of the two endings so that the loop can
// stop. It has no lock, because the callbacks run on the main loop, in the thread that also reads
// the results.
class RecordingDelegate : public ns::URLConnectionDataDelegate {
public:
    void connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& r) override
    {
        events.push_back("response");
        response.emplace(r);
    }
    void connectionDidReceiveData(ns::URLConnection&, const ns::Data& d) override
    {
        // How many pieces a body arrives in depends on the transfer. Runs of data are therefore
        // folded into one event: 100000 bytes in several pieces still give response, data, finish.
        if (events.empty() || events.back() != "data")
            events.push_back("data");
        body += d.toString();
    }
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& e) override
    {
        events.push_back("fail");
        error = e;
        done = true;
    }
    void connectionDidFinishLoading(ns::URLConnection&) override
    {
        events.push_back("finish");
        done = true;
    }

    std::vector<std::string> events;
    std::optional<ns::HTTPURLResponse> response;
    std::string body;
    ns::ErrorPtr error;
    bool done = false;
};

class URLConnectionTest : public ::testing::Test {
protected:
    // Returns a scheduled but unstarted connection, so each test can check what start() answers.
    // It is bound to the delegate held at this moment; replacing the member later does not
    // redirect it. The reload policy keeps a cached answer from standing in for the server's.
    std::shared_ptr<ns::URLConnection> get(const std::string& url, double timeout = 30,
                                           ns::HTTPHeaderFields headers = {})
    {
        ns::URLRequest request(*ns::URL::URLWithString(url), ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                               timeout);
        for (const auto& [name, value] : headers)
            request.setValue(value, name);
        auto connection = ns::URLConnection::create(request, delegate);
        connection->scheduleInRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
        return connection;
    }
    // The condition looks up the delegate member afresh on each check, so it follows the one most
    // recently put in.
    void runUntilDone(ns::RunLoopMode mode = ns::RunLoopMode::Default)
    {
        ns::RunLoop::main().runUntil([this] { return delegate->done; }, mode);
    }

    // Members are destroyed in reverse order, so the manual clock outlasts the server and the
    // delegate.
    ns::testing::ManualClockScope clock;
    TestServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(URLConnectionTest, DeliversStatusHeadersAndBodyOnTheMainLoopInCommonModes)
{
    std::string seenHeader;
    server.server.Get("/pack", [&](const httplib::Request& req, httplib::Response& res) {
        seenHeader = req.get_header_value("X-Probe");
        res.set_header("Last-Modified", "Tue, 15 Nov 1994 12:45:26 GMT");
        res.set_header("X-Twice", "a");
        res.set_content(std::string(100000, 'z'), "text/plain");
    });
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nope", "text/plain");
    });
    server.start();

    // The name is set in lower case and read by the handler as X-Probe, since header names ignore
    // case.
    auto connection = get(server.url("/pack"), 30, {{"x-probe", "42"}});
    ASSERT_TRUE(connection->start());
    runUntilDone(ns::RunLoopMode::Tracking); // delivered in the tracking mode too
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response", "data", "finish"}));
    ASSERT_TRUE(delegate->response);
    EXPECT_EQ(delegate->response->statusCode(), 200);
    EXPECT_EQ(delegate->response->valueForHTTPHeaderField("last-modified"),
              std::optional<std::string>("Tue, 15 Nov 1994 12:45:26 GMT"));
    EXPECT_GT(delegate->response->expectedContentLength(), 0); // the compressed length
    EXPECT_EQ(delegate->body, std::string(100000, 'z'));
    EXPECT_EQ(seenHeader, "42");
    EXPECT_FALSE(connection->start()); // once only

    // The new delegate has to be in place before get(), which hands the current one to the
    // connection. With the old one, done would already be true and the loop would not wait.
    delegate = std::make_shared<RecordingDelegate>();
    auto missing = get(server.url("/missing"));
    ASSERT_TRUE(missing->start());
    runUntilDone();
    // A 404 is a complete answer: it ends in finish, not in fail.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(delegate->response->statusCode(), 404);
}

TEST_F(URLConnectionTest, FailuresArriveAsURLDomainErrors)
{
    server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("late", "text/plain");
    });
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1000 bytes but delivers 10. The first call, at offset 0, writes them; the next
        // comes at offset 10 and returns false, so the client is left 990 bytes short and must
        // report a lost connection.
        res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false; // drops the connection half way
            sink.write(std::string(10, 'x').data(), 10);
            return true;
        });
    });
    server.start();

    auto slow = get(server.url("/slow"), 0.3);
    ASSERT_TRUE(slow->start());
    // Idle time is judged on the process clock, so the test moves it past the limit.
    server.waitUntilHeld();
    // 400 ms passes the limit of 0.3 s. The handler is still held, so no answer can arrive first.
    clock.advance(std::chrono::milliseconds(400));
    runUntilDone();
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(delegate->error->code(), ns::kURLErrorTimedOut);
    EXPECT_EQ(delegate->error->localizedDescription(), "The request timed out.");
    // Only now may the handler finish; its late text has no part in the result.
    server.release();

    delegate = std::make_shared<RecordingDelegate>();
    auto cut = get(server.url("/cut"));
    ASSERT_TRUE(cut->start());
    runUntilDone();
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->code(), ns::kURLErrorNetworkConnectionLost);
    ns::testing::settleURLConnections();

    // Nothing listens on a port once its server has stopped.
    std::string closed = server.url("/");
    server.stop();
    delegate = std::make_shared<RecordingDelegate>();
    auto refused = get(closed);
    // start() still returns true: a refused connection is found out later and comes through the
    // delegate, unlike an unsupported scheme, which start() itself turns down.
    ASSERT_TRUE(refused->start());
    runUntilDone();
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->code(), ns::kURLErrorCannotConnectToHost);
    // No response event comes before the failure, because no server ever answered.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(delegate->error->userInfo()->objectForKey("NSErrorFailingURLStringKey"), ns::Value(closed));
}

TEST_F(URLConnectionTest, NoCallbackArrivesAfterCancel)
{
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("body", "text/plain");
    });
    server.start();
    auto connection = get(server.url("/held"));
    ASSERT_TRUE(connection->start());
    // Makes sure the request is under way, so that cancel() meets a live transfer and not one that
    // has yet to reach the server.
    server.waitUntilHeld();
    connection->cancel();
    // The answer is let go only after the cancel, which gives the server a body to send that must
    // no longer reach the delegate.
    server.release();
    ns::testing::settleURLConnections();
    EXPECT_TRUE(delegate->events.empty());
    // Cancelling does not make a started connection usable again; another try needs a new one.
    EXPECT_FALSE(connection->start());
}

// The refusal is the return value of start(), so neither a server nor a turn of the run loop is
// needed.
TEST_F(URLConnectionTest, OnlyHttpAndHttpsStart)
{
    EXPECT_FALSE(get("ftp://127.0.0.1/x")->start());
    EXPECT_FALSE(get("file:///etc/passwd")->start());
}

// Pairs curl results with the error codes delegates see. An empty reply counts as a lost
// connection, and running out of memory, which says nothing about the network, comes out as
// unknown.
TEST(URLErrorTest, CurlResultsMapByMeaning)
{
    struct Case {
        CURLcode curl;
        long code;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, ns::kURLErrorCannotFindHost},
        {CURLE_COULDNT_CONNECT, ns::kURLErrorCannotConnectToHost},
        {CURLE_OPERATION_TIMEDOUT, ns::kURLErrorTimedOut},
        {CURLE_PEER_FAILED_VERIFICATION, ns::kURLErrorServerCertificateUntrusted},
        {CURLE_SSL_CONNECT_ERROR, ns::kURLErrorSecureConnectionFailed},
        {CURLE_TOO_MANY_REDIRECTS, ns::kURLErrorHTTPTooManyRedirects},
        {CURLE_UNSUPPORTED_PROTOCOL, ns::kURLErrorUnsupportedURL},
        {CURLE_URL_MALFORMAT, ns::kURLErrorBadURL},
        {CURLE_GOT_NOTHING, ns::kURLErrorNetworkConnectionLost},
        {CURLE_OUT_OF_MEMORY, ns::kURLErrorUnknown},
    };
    // curl's own text for the result is added to a failure, as the bare numbers would not tell
    // which row is wrong.
    for (const Case& c : cases)
        EXPECT_EQ(ns::URLErrorCodeForCurlCode(c.curl), c.code) << curl_easy_strerror(c.curl);
}

} // namespace

namespace {

TEST_F(URLConnectionTest, TLSPeersAreVerified)
{
    // A self-signed certificate for the loopback address: valid in form, trusted by nobody.
    char pattern[] = "/tmp/pelloc-tls-XXXXXX";
    // mkdtemp writes the finished name over the X's, which is why the pattern is a writable array
    // and not a pointer to a literal.
    std::string dir = mkdtemp(pattern);
    // -nodes leaves the key without a passphrase, so the server can load it unattended.
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 -keyout " + dir +
                          "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    httplib::SSLServer tls((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    ASSERT_TRUE(tls.is_valid());
    // Set on the server's thread and read only after that thread is joined, so a plain bool is
    // enough.
    bool reached = false;
    tls.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        reached = true;
        res.set_content("secret", "text/plain");
    });
    // Binding before the thread starts gives the port number at once; the loop below then waits
    // until the server is really running.
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();

    auto untrusted = get("https://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(untrusted->start());
    runUntilDone();
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->code(), ns::kURLErrorServerCertificateUntrusted);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"fail"});
    ns::testing::settleURLConnections();
    tls.stop();
    thread.join();
    // The handler never ran: the client gave up during the handshake, before it sent its request.
    EXPECT_FALSE(reached);

    // TLS spoken to a plain HTTP server.
    server.server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    // The fixture's server speaks plain HTTP, so it cannot answer the handshake. That must read as
    // a failed secure connection, not as an untrusted certificate, since none was ever shown.
    server.start();
    delegate = std::make_shared<RecordingDelegate>();
    auto plain = get("https://127.0.0.1:" + std::to_string(server.port) + "/");
    ASSERT_TRUE(plain->start());
    runUntilDone();
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->code(), ns::kURLErrorSecureConnectionFailed);
    (void)ns::testing::removeTree(dir);
}

} // namespace
