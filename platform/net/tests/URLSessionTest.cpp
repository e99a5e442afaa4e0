#include "platform/net/URLSession.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/Stream.h"
#include "platform/net/URLError.h"

#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Records a session's callbacks (they arrive on the session's serial queue).
class Recorder : public ns::URLSessionDelegate {
public:
    void URLSessionDidReceiveData(ns::URLSession&, ns::URLSessionTask&, const ns::Data& chunk) override
    {
        std::lock_guard lock(mutex);
        body += chunk.toString();
    }
    void URLSessionDidFinishDownloadingToURL(ns::URLSession&, ns::URLSessionTask&, const std::string& path) override
    {
        std::lock_guard lock(mutex);
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        downloaded = s.str();
        downloadPath = path;
    }
    std::shared_ptr<ns::InputStream> URLSessionNeedNewBodyStream(ns::URLSession&, ns::URLSessionTask&) override
    {
        std::lock_guard lock(mutex);
        ++rewinds;
        return ns::InputStream::inputStreamWithData(ns::Data::fromString("streamed body"));
    }
    void URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask&, const ns::ErrorPtr& e) override
    {
        std::lock_guard lock(mutex);
        error = e;
        ++completions;
        changed.notify_all();
    }
    void waitForCompletions(int count)
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return completions >= count; }));
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string body, downloaded, downloadPath;
    ns::ErrorPtr error;
    int completions = 0;
    int rewinds = 0;
};

class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-session-XXXXXX";
        dir = mkdtemp(pattern);
        ns::FileManager::setRootsForTesting(dir);
    }
    void TearDown() override
    {
        session.reset();
        server.stop();
        ns::FileManager::setRootsForTesting("");
        std::filesystem::remove_all(dir);
    }
    ns::URLRequest request(const std::string& path)
    {
        return ns::URLRequest(*ns::URL::URLWithString(server.url(path)));
    }

    ns::testing::ManualClockScope clock;
    std::string dir;
    TestServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ns::URLSession> session =
        ns::URLSession::sessionWithConfiguration(ns::URLSessionConfiguration::defaultSessionConfiguration(), recorder);
};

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
    EXPECT_EQ(recorder->rewinds, 1);
    EXPECT_EQ(bodies, (std::vector<std::string>{"streamed body", "streamed body"}));
    EXPECT_EQ(task->response()->statusCode(), 200);
    EXPECT_EQ(task->countOfBytesSent(), 13);
}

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

TEST_F(URLSessionTest, FailuresAndCancellationCarryURLCodes)
{
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        server.hold();
        res.set_content("late", "text/plain");
    });
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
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
    server.waitUntilHeld();
    held->cancel();
    recorder->waitForCompletions(1);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorCancelled);
    EXPECT_EQ(held->state(), ns::URLSessionTaskState::Completed);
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

} // namespace
