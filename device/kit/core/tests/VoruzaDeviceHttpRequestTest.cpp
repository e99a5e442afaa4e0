/*
 * Exercises HTTP requests, command errors and the request manager. The request tests talk to a
 * loopback server whose handlers note what arrived in seen, on the server's own thread, while the
 * completion fills an Outcome on the test's side. A test sends, runs the main loop until the
 * outcome is done, and only then compares the two. The last two tests need no server and use the
 * plain TEST form.
 */
#include "device/kit/core/VoruzaDeviceCommandBase.h"
#include "device/kit/core/VoruzaDeviceHttpRequest.h"
#include "device/kit/core/VoruzaDeviceRequestManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// What the loopback server saw of the last request.
struct Seen {
    std::mutex mutex; // guards the fields: the server's thread writes them
    std::string method, userAgent, token, accept, contentType, body;
};

// What the completion was called with.
struct Outcome {
    bool done = false;
    std::optional<ns::Data> data;
    ns::HTTPHeaderFields headers;
    // A starting value that no HTTP answer has, so an untouched outcome cannot pass for a real
    // one.
    long status = -1;
    ns::ErrorPtr error;
};

class HttpRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The handlers below take copies of this lambda, but all of them write to the one seen
        // through this.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(seen.mutex);
            seen.method = req.method;
            seen.userAgent = req.get_header_value("User-Agent");
            seen.token = req.get_header_value("x-user-token");
            seen.accept = req.get_header_value("Accept");
            seen.contentType = req.get_header_value("Content-Type");
            seen.body = req.body;
        };
        server.server.Get("/hello", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // Closing after the answer leaves no kept-alive connection open for the server to wait
            // on when it stops.
            res.set_header("Connection", "close");
            res.set_content("{\"hello\":1}", "application/json");
        });
        server.server.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Connection", "close");
            // A success status other than 200 shows that the server's own number is passed
            // through.
            res.status = 201;
            res.set_content(req.body, "text/plain");
        });
        server.server.Get("/empty", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Connection", "close");
            res.status = 204;
        });
        server.start();
    }
    void TearDown() override
    {
        server.stop();
        ns::Bundle::setMainBundlePath("");
    }

    // The completion writes through a reference, so the outcome must outlive the request; the
    // tests wait on it before it goes out of scope.
    VoruzaDeviceHttpRequest::Completion into(Outcome& outcome)
    {
        return [&outcome](std::optional<ns::Data> data, const ns::HTTPHeaderFields& headers, long status,
                          const ns::ErrorPtr& error) {
            outcome.done = true;
            outcome.data = std::move(data);
            outcome.headers = headers;
            outcome.status = status;
            outcome.error = error;
        };
    }
    static void wait(const Outcome& outcome)
    {
        // The completion is delivered while the main loop runs, so blocking this thread instead
        // would keep done false.
        ns::RunLoop::main().runUntil([&] { return outcome.done; });
    }

    ns::testing::ManualClockScope clock;
    TestServer server;
    // The handlers reach this from the server's thread, which is why TearDown stops the server
    // before the members are destroyed.
    Seen seen;
};

TEST_F(HttpRequest, HeadersNameTheProgramReplaceTheTokenAndJoinTheAcceptTypes)
{
    auto request = VoruzaDeviceHttpRequest::create();
    request->setAccessToken("first");
    // The token header must hold just the second value, whereas the two accept types below must
    // both arrive.
    request->setAccessToken("second");
    request->setAcceptType("application/json");
    request->setAcceptType("text/plain");
    Outcome outcome;
    request->sendRequest(server.url("/hello"), "GET", into(outcome));
    wait(outcome);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.status, 200);
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(outcome.data->toString(), "{\"hello\":1}");
    EXPECT_EQ(request->MIMEType(), std::optional<std::string>("application/json"));
    EXPECT_GT(request->expectedContentLength(), 0);
    // Looked up in lower case: the completion's header names are expected in that form.
    EXPECT_EQ(outcome.headers.at("content-type"), "application/json");
    // Taken after the wait; holding it earlier would block the handler, which needs the same mutex
    // to record the request.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.userAgent, "Pelloc/1");
    EXPECT_EQ(seen.token, "second");
    EXPECT_EQ(seen.accept, "application/json,text/plain");
}

TEST_F(HttpRequest, ABodyGoesAsDataOrAsAStream)
{
    for (auto form : {VoruzaDeviceHttpRequest::BodyForm::Data, VoruzaDeviceHttpRequest::BodyForm::Stream}) {
        auto request = VoruzaDeviceHttpRequest::create();
        request->setContentType("text/plain");
        Outcome outcome;
        // The texts differ, so what the first pass left in seen cannot satisfy the second.
        const std::string body = form == VoruzaDeviceHttpRequest::BodyForm::Data ? "as data" : "as a stream";
        request->sendRequest(server.url("/echo"), "POST", ns::Data::fromString(body), form, into(outcome));
        wait(outcome);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.status, 201);
        ASSERT_TRUE(outcome.data);
        EXPECT_EQ(outcome.data->toString(), body);
        // Released at the end of each pass, before the next request's handler asks for it.
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, body);
        EXPECT_EQ(seen.contentType, "text/plain");
    }
}

TEST_F(HttpRequest, AnEmptyBodyGivesNoDataTheStatusAndNoError)
{
    auto request = VoruzaDeviceHttpRequest::create();
    Outcome outcome;
    request->sendRequest(server.url("/empty"), "GET", into(outcome));
    wait(outcome);
    // No data at all is expected here, as opposed to a data object of length zero.
    EXPECT_FALSE(outcome.data);
    EXPECT_EQ(outcome.status, 204);
    EXPECT_FALSE(outcome.error);
}

TEST_F(HttpRequest, ADroppedConnectionAndAnUnusableAddressTakeTheErrorPath)
{
    // A peer that takes the request and hangs up without an answer.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind lets the system choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    // Reads back the port that was chosen; the address below needs it, turned to host byte order
    // by ntohs.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // accept and recv block, so the peer needs its own thread while this one runs the main loop.
    std::thread peer([listener] {
        int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            char buffer[512];
            // Reading part of the request is enough: the answer never comes.
            if (::recv(client, buffer, sizeof buffer, 0) < 0)
                std::perror("recv");
            ::close(client);
        }
    });
    auto request = VoruzaDeviceHttpRequest::create();
    Outcome outcome;
    request->sendRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/drop", "GET", into(outcome));
    wait(outcome);
    // Joined before the listener is closed, as the peer uses it, and before the assertions: a
    // failing ASSERT returns at once, and destroying a thread that is still joinable ends the
    // process.
    peer.join();
    ::close(listener);
    ASSERT_TRUE(outcome.error);
    // The domain alone is checked, so the test does not depend on which network error the hang-up
    // produces.
    EXPECT_EQ(outcome.error->domain(), ns::kURLErrorDomain);
    EXPECT_FALSE(outcome.data);

    Outcome bad;
    // The same request object is used again after its failure.
    request->sendRequest("ftp://127.0.0.1/file", "GET", into(bad));
    // There is no wait here: an unsupported scheme must be reported before sendRequest returns.
    ASSERT_TRUE(bad.done);
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code(), ns::kURLErrorUnsupportedURL);
}

TEST(VoruzaDeviceCommandBaseTest, ErrorsCarryTheAnswersJSONObjectAsTheirUserInfo)
{
    VoruzaDeviceCommandBase command;
    // The status given becomes the error's code, and the nested object checks that inner values
    // survive as dictionaries.
    auto error = command.generateError(409, ns::Data::fromString("{\"code\":\"taken\",\"detail\":{\"n\":2}}"));
    EXPECT_EQ(error->domain(), "com.voruza.vqn");
    EXPECT_EQ(error->code(), 409);
    ASSERT_TRUE(error->userInfo());
    EXPECT_EQ(error->userInfo()->objectForKey("code").stringOr(), "taken");
    EXPECT_TRUE(error->userInfo()->objectForKey("detail").isDictionary());
    // Treats a missing dictionary and an empty one alike, as either carries no information.
    auto hasUserInfo = [](const ns::ErrorPtr& e) { return e->userInfo() && e->userInfo()->count() > 0; };
    // An array is valid JSON but has no keys to offer, so it must count the same as broken or
    // empty text.
    for (const char* notAnObject : {"[1,2]", "not json", ""})
        EXPECT_FALSE(hasUserInfo(command.generateError(1, ns::Data::fromString(notAnObject)))) << notAnObject;
    EXPECT_FALSE(hasUserInfo(command.generateError(2, std::nullopt)));
}

TEST(VoruzaDeviceRequestManagerTest, CommandsRunAtOnceOnTheCallersThreadAndTheQueueStaysEmpty)
{
    struct Counting : VoruzaDeviceCommandBase {
        // A default id equals that of no running thread, so the comparison below also fails if
        // execute was never called.
        std::thread::id ranOn;
        void execute() override { ranOn = std::this_thread::get_id(); }
    };
    auto manager = VoruzaDeviceRequestManager::sharedInstance();
    EXPECT_EQ(manager, VoruzaDeviceRequestManager::sharedInstance());
    auto command = std::make_shared<Counting>();
    manager->queueCommand(command);
    // Checked right after queueCommand with no loop run in between, so a delayed run would fail
    // too.
    EXPECT_EQ(command->ranOn, std::this_thread::get_id());
    EXPECT_EQ(manager->queue()->name(), "VoruzaDevice Request Queue");
    EXPECT_EQ(manager->queue()->maxConcurrentOperationCount(), 3);
    // The queue keeps its name and limit, yet the command did not pass through it.
    EXPECT_EQ(manager->queue()->operationCount(), 0);
    EXPECT_FALSE(manager->pasteboardClientInfo());
    manager->setVoruzaIdAccessToken(std::string("token"));
    EXPECT_EQ(manager->voruzaIdAccessToken(), std::optional<std::string>("token"));
    // The manager is shared by the whole process, so the token is cleared for tests that run
    // later.
    manager->setVoruzaIdAccessToken(std::nullopt);
}

} // namespace
