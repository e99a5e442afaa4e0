/*
 * Tests the mock HTTP service, which answers requests from a prepared queue, and the utilities
 * that build those answers and copy test documents. A test fills the queue, sends requests with an
 * Answer as completion, moves the manual clock through pass(), and then reads what arrived.
 * Nothing is delivered by real time passing, so a request given a completion needs the clock moved
 * before its answer is waited for. The fixture installs process-wide settings and takes them back
 * when the test ends.
 */
#include "model/network/VoruzaNetworkMockHTTPService.h"
#include "model/network/VoruzaNetworkMockUtilities.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace std::chrono_literals;

namespace {

using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

// One completion, waited for by the test thread.
class Answer {
public:
    // The lambda keeps a bare pointer to this object, so the Answer must stay alive until the
    // completion has run. The lock is needed because that may happen on another thread.
    VoruzaNetworkHTTPService::Completion handler()
    {
        return [this](const ResponsePtr& response) {
            std::lock_guard lock(mutex_);
            response_ = response;
            done_ = true;
            // Notifying while the lock is held matters for short-lived objects such as the fence
            // in pass(): the waiter can't return and destroy the condition variable before this
            // call is over.
            changed_.notify_all();
        };
    }
    // Looks without waiting, for checks that an answer has not come yet.
    bool arrived()
    {
        std::lock_guard lock(mutex_);
        return done_;
    }
    ResponsePtr wait()
    {
        // The 20 seconds are real time, not the manual clock's. If they run out the test is marked
        // failed and a null response is returned, which is also what a request gets from an empty
        // queue.
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, 20s, [&] { return done_; }));
        return response_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    ResponsePtr response_;
};

class MockServiceTest : public ::testing::Test {
protected:
    // The service is created last, once the bundle path, file roots and reachability provider are
    // in place.
    MockServiceTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir.path());
        ns::setReachabilityProvider(reachability);
        service = VoruzaNetworkMockHTTPService::initWithUrl(ns::URL::URLWithString("https://mock.invalid/"),
                                                            "com.pelloc.tests");
    }
    ~MockServiceTest() override
    {
        // Dropped by hand because members are destroyed only after this body, which would leave
        // the service alive while the settings around it are reset.
        service.reset();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        VoruzaNetworkMockUtilities::setBundlePath("");
    }
    static ns::URLRequest request(const std::string& path) { return ns::URLRequest(*ns::URL::URLWithString(path)); }
    static ResponsePtr response(long status, std::optional<std::string> body = std::nullopt)
    {
        return VoruzaNetworkMockUtilities::responseWithStatusCode(status, body, nullptr, nullptr);
    }
    // Lets the clock pass `span` and waits until every after-block due by then has run.
    void pass(ns::Clock::Duration span)
    {
        Answer fence;
        // The fence must be queued before the clock moves, since its delay counts from the current
        // time. Queued after the advance, it would be due a whole span later and wait() would time
        // out.
        ns::dispatch::after(span, ns::dispatch::globalQueue(), [handler = fence.handler()] { handler(nullptr); });
        clock.advance(span);
        fence.wait();
    }

    ns::testing::ManualClockScope clock;
    // Destroyed after the destructor body has reset the file roots, so the folder is no longer in
    // use as a root when it is removed.
    kittest::TempDir dir;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<VoruzaNetworkMockHTTPService> service;
};

TEST_F(MockServiceTest, PreparedAnswersComeInOrderAndEveryRequestIsLogged)
{
    service->setResponseQueue(
        {response(200, "first"), response(404, R"({"reason":"missing","message":"no such file"})"), response(403)});
    Answer a, b, c, d;
    service->getResponseForDataRequest(request("/a"), 4, {}, a.handler());
    service->getResponseForDataRequest(request("/b"), -8, {}, b.handler());
    service->getResponseForDataRequest(request("/c"), 0, {}, c.handler());
    // No delay is set here, so a single millisecond is enough to bring all three answers.
    pass(1ms);
    auto first = a.wait();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->statusCode(), 200);
    EXPECT_EQ(first->data()->toString(), "first");
    EXPECT_EQ(first->errorResponseDocument(), nullptr);

    auto second = b.wait();
    // The 404 has a JSON body and yields a parsed error document with no error object. The bare
    // 403 below yields an error object instead.
    ASSERT_NE(second->errorResponseDocument(), nullptr);
    EXPECT_EQ(second->errorResponseDocument()->erdDict()->objectForKey("reason"), ns::Value("missing"));
    EXPECT_EQ(second->error(), nullptr);

    auto third = c.wait();
    ASSERT_NE(third->error(), nullptr);
    EXPECT_EQ(third->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(third->error()->code(), VoruzaNetworkErrorForbidden);

    std::vector<std::string> paths;
    for (const auto& r : service->requests())
        paths.push_back(r.url().absoluteString());
    EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/b", "/c"}));
    EXPECT_EQ(service->requestPriorities(), (std::vector<std::int32_t>{4, -8, 0}));

    // Nothing left: the completion still runs, with no answer; the waiting form returns none at once.
    service->getResponseForDataRequest(request("/d"), 0, {}, d.handler());
    pass(1ms);
    EXPECT_EQ(d.wait(), nullptr);
    // This form takes no completion and needs no pass(): with the queue empty it returns null
    // while the clock stands still.
    EXPECT_EQ(service->getResponseForDataRequest(request("/e"), 0, {}), nullptr);
    // /d and /e count as well: a request is logged even when no answer is left for it.
    EXPECT_EQ(service->requests().size(), 5u);

    // A fresh queue starts fresh logs; the reuse option hands back the caller's handle.
    service->setResponseQueue({response(204)});
    EXPECT_TRUE(service->requests().empty());
    auto mine = std::make_shared<VoruzaNetworkMockHTTPRequest>(8);
    VoruzaNetworkRequestOptions reuse;
    reuse.reuseRequest = mine;
    Answer e;
    EXPECT_EQ(service->getResponseForDataRequest(request("/f"), 0, reuse, e.handler()), mine);
    pass(1ms);
    EXPECT_EQ(e.wait()->statusCode(), 204);
    // The handle keeps the 8 it was built with, although the request itself was sent with priority
    // 0.
    EXPECT_EQ(mine->priority(), 8);
    EXPECT_EQ(mine->progress()->totalUnitCount(), -1);
}

TEST_F(MockServiceTest, TheDelayRunsOnTheClockAndACancelWithinItGivesCodeFour)
{
    service->setDelayInSeconds(2.0);
    service->setResponseQueue({response(200, "late"), response(201)});
    Answer cancelled, kept;
    auto handle = service->getResponseForDataRequest(request("/slow"), 0, {}, cancelled.handler());
    ASSERT_NE(handle, nullptr);
    // This stops 100 ms short of the two-second delay. The cancel falls inside it, and the next
    // pass() brings the clock to exactly two seconds.
    pass(1900ms);
    EXPECT_FALSE(cancelled.arrived()) << "nothing before two seconds";
    handle->progress()->cancel();
    pass(100ms);
    auto answer = cancelled.wait();
    ASSERT_NE(answer->error(), nullptr);
    EXPECT_EQ(answer->error()->code(), VoruzaNetworkErrorCancelled);
    EXPECT_EQ(answer->statusCode(), 200) << "the prepared status stays";
    EXPECT_EQ(answer->data()->toString(), "late");

    // A cancel after delivery changes nothing.
    auto later = service->getResponseForDataRequest(request("/slow"), 0, {}, kept.handler());
    // The delay set above still applies to the second answer, so the full two seconds have to
    // pass.
    pass(2s);
    auto delivered = kept.wait();
    // `delivered` is the response object already handed over, so the checks after this show that a
    // late cancel does not alter it.
    later->progress()->cancel();
    EXPECT_EQ(delivered->error(), nullptr);
    EXPECT_EQ(delivered->statusCode(), 201);
}

TEST_F(MockServiceTest, DownloadsWriteOnlySuccessfulAnswersAndUploadsNeedTheirFile)
{
    // None of the folders a/b/c exist yet, so the successful download has to create them.
    const std::string target = dir / "a/b/c/picture.png";
    // Answers are taken in order: three for the downloads, then two plain 200s for the uploads.
    // The uploads get equal answers, so only the missing file can explain their different
    // outcomes.
    service->setResponseQueue(
        {response(500, "oops"), response(200, "png bytes"), response(200, "again"), response(200), response(200)});
    Answer failed, written, overwritten;
    service->getResponseForDownloadRequest(request("/x"), target, 0, {}, failed.handler());
    pass(1ms);
    auto error = failed.wait();
    EXPECT_EQ(error->data()->toString(), "oops") << "another status keeps its body";
    EXPECT_FALSE(std::filesystem::exists(dir / "a")) << "and writes nothing";

    service->getResponseForDownloadRequest(request("/x"), target, 0, {}, written.handler());
    pass(1ms);
    auto ok = written.wait();
    EXPECT_EQ(ok->error(), nullptr);
    EXPECT_FALSE(ok->data().has_value()) << "a download's answer carries no body";
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(target)->toString(), "png bytes");

    // Same target through the stream-factory form, here with a null factory. The file must hold
    // just "again", which shows that it is replaced and not appended to.
    service->getResponseForDownloadRequestWithBodyStreamFactory(request("/x"), nullptr, target, 0, {},
                                                                overwritten.handler());
    pass(1ms);
    overwritten.wait();
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(target)->toString(), "again");
    EXPECT_EQ(service->requests().size(), 3u) << "each download is logged once";

    // A missing source turns even a prepared success into code 7.
    Answer missing, present;
    service->getResponseForUploadRequest(request("/up"), dir / "nothing.png", 0, {}, missing.handler());
    // Uses the file the downloads left at `target`, so this upload depends on the steps above.
    service->getResponseForUploadRequest(request("/up"), target, 0, {}, present.handler());
    pass(1ms);
    auto refused = missing.wait();
    ASSERT_NE(refused->error(), nullptr);
    EXPECT_EQ(refused->error()->code(), VoruzaNetworkErrorFileNotFound);
    // The / operator binds tighter than +, so the path is joined first and then placed inside the
    // message.
    EXPECT_EQ(refused->error()->userInfo()->objectForKey(VoruzaErrorDetailsStringKey),
              ns::Value("File " + dir / "nothing.png" + " does not exist"));
    EXPECT_EQ(present.wait()->error(), nullptr);
}

TEST_F(MockServiceTest, TheMockSendsNoUserAgent)
{
    const auto& headers = service->session()->configuration().HTTPAdditionalHeaders();
    EXPECT_EQ(headers.count("User-Agent"), 0u);
    // An ordinary service serves as the contrast: it does set the header, so its absence above is
    // particular to the mock.
    auto real = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString("https://real.invalid/"), "app", {});
    EXPECT_EQ(real->session()->configuration().HTTPAdditionalHeaders().count("User-Agent"), 1u);
}

TEST_F(MockServiceTest, UtilitiesMakeAnswersAndCopyTestDocumentsIntoOneTemporaryFolder)
{
    auto dictionary = ns::Dictionary::create();
    dictionary->setObject(ns::Value("1"), "etag");
    auto made = VoruzaNetworkMockUtilities::responseWithStatusCode(
        201, std::string("body"), dictionary, ns::Error::create("D", 3), std::int64_t(10), std::int64_t(20));
    EXPECT_EQ(made->statusCode(), 201);
    EXPECT_EQ(made->data()->toString(), "body");
    EXPECT_EQ(made->headers(), dictionary);
    EXPECT_EQ(made->error()->code(), 3);
    EXPECT_EQ(made->bytesSent(), 10);
    EXPECT_EQ(made->bytesReceived(), 20);
    // A missing body stays missing; it does not turn into empty data.
    EXPECT_FALSE(
        VoruzaNetworkMockUtilities::responseWithStatusCode(200, std::nullopt, nullptr, nullptr)->data().has_value());

    // This setting is static and outlasts the test body; the fixture's destructor clears it.
    VoruzaNetworkMockUtilities::setBundlePath(PELLOC_TEST_DATA_DIR);
    VoruzaNetworkMockUtilities utilities;
    auto folder = utilities.createTemporaryDirectory();
    ASSERT_TRUE(folder.has_value());
    // With a start position of 0, rfind can match only at the beginning, so this is a starts-with
    // test. The rest of the folder name is left open.
    EXPECT_EQ(folder->rfind(ns::FileManager::defaultManager()->temporaryDirectory() + "/temp", 0), 0u);
    EXPECT_EQ(utilities.createTemporaryDirectory(), folder) << "made once";

    ns::ErrorPtr error;
    const std::string copy = utilities.tempCopyOfTestDocument("manifest.json", &error);
    EXPECT_EQ(error, nullptr);
    // The copy is called "test" whatever the document's name, so one folder has room for a single
    // copy.
    EXPECT_EQ(copy, *folder + "/test");
    // The expected bytes are read directly from the TestAssets folder, without going through the
    // utilities.
    std::ifstream in(PELLOC_TEST_DATA_DIR "/TestAssets/manifest.json");
    std::string original((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(copy)->toString(), original);
    // The second attempt returns the same path even though it fails, so a caller has to look at
    // the error and not at the path.
    EXPECT_EQ(utilities.tempCopyOfTestDocument("manifest.json", &error), copy);
    EXPECT_NE(error, nullptr) << "the fixed name is taken";
}

} // namespace
