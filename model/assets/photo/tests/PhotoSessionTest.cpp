/*
 * Checks the photo session from the choice of host to the delivery of results, and the helpers for
 * links, multipart bodies and guarded JSON. The tests on the PhotoTest fixture talk to a loopback
 * server under a test sign-in; the others call static functions only. Completions may arrive on
 * another thread, so a handler writes its result under a mutex or into an atomic and then calls
 * wakeMain, while the main thread waits in runMainUntil. Environment, configuration file and
 * session registry are shared state, so they have to be set before the session that reads them is
 * made.
 */
#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaSessionManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/Regex.h"

#include <fstream>
#include <set>

using namespace phototest;
using Session = VoruzaPhotoSession;

namespace {

// Stands in for a catalog or an album, whose requests name JSON.
class JSONRecord : public VoruzaPhoto {
public:
    // A plain VoruzaPhoto names no type and its requests carry no Content-Type; this override is
    // what gives the header a value.
    OptString requestContentType() const override { return std::string("application/json"); }

protected:
    Ptr newRecord() const override { return std::make_shared<JSONRecord>(); }
};

using Answer = std::optional<std::string>;

// The body of a GET of the record's path, through the session, with its error.
std::function<Session::RequestPtr(std::function<void(const Answer&, const ns::ErrorPtr&)>)>
getBody(const Session::Ptr& session, const std::string& href)
{
    // Nothing is sent until the returned function is called with a handler, which is the shape
    // waitFor takes. Session and href are captured by value, so the function may outlive the call
    // that made it.
    return [session, href](std::function<void(const Answer&, const ns::ErrorPtr&)> handler) {
        auto record = std::make_shared<VoruzaPhoto>();
        record->setHref(href);
        auto request = session->requestFor(*record, "GET", VoruzaPhotoContentType::Omitted);
        // Without a service there is no request. The handler still has to be called, or a caller
        // blocked in waitFor would never wake.
        if (!request)
            return Session::dispatchErrorMessage<Answer>(std::string("no request"), VoruzaNetworkErrorDomain, 0,
                                                         handler, nullptr);
        return session->responseFor(*request, std::nullopt, std::nullopt, 0,
                                    [handler](const Session::ResponsePtr& response) {
                                        ns::ErrorPtr error;
                                        Answer body;
                                        // A 200 without data does not count as success and goes
                                        // the error way.
                                        if (Session::succeeded(response, 200) && response->data())
                                            body = response->data()->toString();
                                        else
                                            error = Session::errorFromResponse(response, std::nullopt, std::nullopt);
                                        // The null queue means a global-queue thread, so the
                                        // completion does not need the thread that is blocked
                                        // waiting for it.
                                        Session::callCompletionHandler<Answer>(handler, nullptr, body, error);
                                    });
    };
}

} // namespace

TEST_F(PhotoTest, TheEnvironmentChoosesTheHostAndTheRegistryMakesSessions)
{
    // A url of nullopt stands for an endpoint that has no "default" entry.
    struct Case {
        std::int64_t environment;
        std::optional<std::string> url;
    };
    // Environments 2 and 3 share one host, and 0 and 5, just outside the range, have none.
    for (const Case& c :
         {Case{1, server.url("/")}, Case{2, std::string("https://photos-stage.invalid/")},
          Case{3, std::string("https://photos-stage.invalid/")}, Case{4, std::string("https://photos-dev.invalid/")},
          Case{0, std::nullopt}, Case{5, std::nullopt}}) {
        SCOPED_TRACE(c.environment);
        auth.auth().setEndpoint(c.environment);
        auto endpoint = Session::serviceEndpoint();
        EXPECT_EQ(endpoint->serviceType(), 3);
        // A missing entry is turned into nullopt, so one comparison covers both the rows with a
        // host and those without.
        auto found = endpoint->serviceURLs().find("default");
        EXPECT_EQ(found == endpoint->serviceURLs().end() ? std::nullopt
                                                         : std::optional<std::string>(found->second.absoluteString()),
                  c.url);
    }
    // The shipped settings name all three hosts.
    ns::testing::ConfigurationFile::use("");
    // Environment 3 is left out, as it shares its host with 2 in the table above.
    for (std::int64_t environment : {1, 2, 4}) {
        auth.auth().setEndpoint(environment);
        auto urls = Session::serviceEndpoint()->serviceURLs();
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls.begin()->second.scheme(), "https");
    }
    // The test's own configuration has to be back before a session is made, since the base URLs
    // below are compared with the loopback server.
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    // The loop left the environment at 4; only 1 leads to the loopback server.
    auth.auth().setEndpoint(1);

    // Comes before the cloud is asked for service 3, the service type the endpoint reported above.
    // The registration is what makes the cloud answer with this class, so that the cast succeeds.
    Session::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    auto fromCloud = std::dynamic_pointer_cast<Session>(cloud->sessionForService(3));
    ASSERT_TRUE(fromCloud);
    EXPECT_EQ(fromCloud, cloud->sessionForService(3)) << "kept for later calls";
    EXPECT_EQ(fromCloud->disconnectionNotifier(), "VoruzaPhotoServiceDisconnected");
    EXPECT_TRUE(fromCloud->useOngoingTimer());
    EXPECT_EQ(fromCloud->service()->baseURL()->absoluteString(), server.url("/")) << "the built-in endpoint";
    auto manager = VoruzaSessionManager::sharedManager();
    // The reset before the check keeps an earlier session from being returned, and the one after
    // it keeps this session from reaching later tests.
    manager->resetAllEndpoints();
    EXPECT_TRUE(std::dynamic_pointer_cast<Session>(manager->photoSession()));
    manager->resetAllEndpoints();
    // The registry outlives the test, so the class is taken out again.
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(3);

    // A null endpoint makes the session fall back to the one for the current environment.
    EXPECT_EQ(Session::sessionForCloudEndpoint(nullptr)->service()->baseURL()->absoluteString(), server.url("/"));
    EXPECT_EQ(Session::sharedSession(), Session::sharedSession());
}

// Environment 0 has no host: nothing is sent, and the answer is photo code 2 over network code 9.
TEST_F(PhotoTest, WithoutAServiceEveryRequestEndsWithNoCloud)
{
    auth.auth().setEndpoint(0);
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_FALSE(session->service());
    auto record = std::make_shared<VoruzaPhoto>();
    record->setHref("v1.0/catalogs/x");
    // With no base URL to resolve the path against, the result is empty and not a request for a
    // relative address.
    EXPECT_FALSE(session->requestFor(*record, "GET", VoruzaPhotoContentType::Omitted));

    Session::ResponsePtr got;
    // The thread is recorded because this refusal is delivered inside the call, on the caller's
    // own thread. That is why got can be checked right afterwards, without a lock or a run loop.
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    // Built by hand, since requestFor gives none here. It points at the running server on purpose:
    // if it were sent after all, the last check would find it in the server's list.
    auto handle = session->responseFor(ns::URLRequest(*ns::URL::URLWithString(server.url("/x"))), std::nullopt,
                                       std::nullopt, 0, [&](const Session::ResponsePtr& response) {
                                           got = response;
                                           ranOn = std::this_thread::get_id();
                                       });
    // Nothing was started, so there is no handle to return.
    EXPECT_EQ(handle, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(ranOn, caller);
    // The response itself carries network code 9. The photo layer puts its general code 2 on top
    // and keeps the first error, with its message, underneath.
    auto error = Session::errorFromResponse(got, std::nullopt, std::nullopt);
    EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
    EXPECT_EQ(error->code(), 2);
    ASSERT_TRUE(underlyingOf(error));
    EXPECT_EQ(underlyingOf(error)->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(underlyingOf(error)->code(), 9);
    EXPECT_EQ(infoOf(underlyingOf(error), "VoruzaErrorDetailsStringKey").stringOr(), "Voruza cloud not specified.");
    EXPECT_TRUE(server.requests().empty());
}

// The cache is configured once a user is signed in, and only once.
TEST_F(PhotoTest, SetUpConfiguresTheCacheOnceSignedIn)
{
    auto cache = VoruzaCommonCache::sharedCache();
    // Signing out comes before the session is made; otherwise making it could already configure
    // the cache.
    auth.signOut();
    auto session = Session::sessionForCloudEndpoint(nullptr);
    EXPECT_FALSE(session->isCacheConfigured());
    EXPECT_FALSE(cache->doesCacheExist(VoruzaPhotoSessionCacheID));
    EXPECT_EQ(session->cacheID(), "com.voruza.qj.photo");

    auth.signIn("user@VoruzaID", "token-2");
    // The session made while signed out picks up the sign-in from this notice and does not have to
    // be made again.
    auth.auth().postLoggedIn();
    EXPECT_TRUE(session->isCacheConfigured());
    EXPECT_TRUE(cache->doesCacheExist(VoruzaPhotoSessionCacheID));

    // Gone from the cache, it stays gone: a further set-up does not configure it again.
    ASSERT_TRUE(cache->removeCache(VoruzaPhotoSessionCacheID));
    // Both ways in are tried, the direct call and the notice. Neither brings the cache back, so
    // the session goes by having configured it once and not by whether it exists now.
    session->setUpService();
    auth.auth().postLoggedIn();
    EXPECT_FALSE(cache->doesCacheExist(VoruzaPhotoSessionCacheID));
}

TEST_F(PhotoTest, RequestsCarryTheRecordsPathTypeAndUpdates)
{
    auto session = Session::sharedSession();
    auto catalog = std::make_shared<JSONRecord>();
    catalog->setHref("v1.0/catalogs/0123456789abcdef0123456789abcdef");
    // contentType and xUpdate are the headers the server should have seen; nullopt means that the
    // header is absent, not empty.
    struct Case {
        VoruzaPhotoContentType type;
        std::vector<std::string> updates;
        std::optional<std::string> contentType, xUpdate;
    };
    // The updates are joined with a comma, so "a" and "b" arrive as "a,b", while an empty list
    // sends no x-update header. The second row leaves out the type although the record names one.
    for (const Case& c :
         {Case{VoruzaPhotoContentType::Set, {"a", "b"}, std::string("application/json"), std::string("a,b")},
          Case{VoruzaPhotoContentType::Omitted, {}, std::nullopt, std::nullopt}}) {
        // Both rows use the same path, so the earlier request has to go, or lastRequest could
        // return it.
        server.clearRequests();
        auto request = session->requestFor(*catalog, "PUT", c.type, c.updates);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->url().absoluteString(), server.url("/v1.0/catalogs/0123456789abcdef0123456789abcdef"));
        std::atomic<bool> done{false};
        (void)session->responseFor(*request, std::nullopt, ns::Data::fromString(R"({"name":"n"})"), 0,
                                   [&](const Session::ResponsePtr&) {
                                       // Set before the wake-up: in the other order the main
                                       // thread could look, still find false and go back to
                                       // waiting.
                                       done = true;
                                       ns::testing::wakeMain();
                                   });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return done.load(); }));
        auto seen = server.lastRequest("/v1.0/catalogs/0123456789abcdef0123456789abcdef");
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->method, "PUT");
        EXPECT_EQ(seen->header("content-type"), c.contentType);
        EXPECT_EQ(seen->header("x-update"), c.xUpdate);
        // The body was given to responseFor separately from the request, and has to be joined to
        // it on sending.
        EXPECT_EQ(seen->body, R"({"name":"n"})");
    }
    // A plain record names no type; an absolute path replaces the base's; the cache can be bypassed.
    auto plain = std::make_shared<VoruzaPhoto>();
    // The leading slash makes this an absolute path, unlike the catalog's relative one above.
    plain->setHref("/other/path");
    auto request =
        session->requestFor(*plain, "GET", VoruzaPhotoContentType::Set, {}, VoruzaPhotoCachePolicy::IgnoreCache);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->valueForHTTPHeaderField("Content-Type"));
    EXPECT_EQ(request->url().absoluteString(), server.url("/other/path"));
    EXPECT_EQ(request->cachePolicy(), ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
}

TEST(PhotoCompletions, RunOnTheHandlerQueueNeverInsideTheCall)
{
    using Result = std::optional<std::string>;
    const auto failure = ns::Error::create(VoruzaPhotoErrorDomain, 2);
    const std::thread::id caller = std::this_thread::get_id();

    // Without a queue: a global-queue thread, the result dropped for the error.
    Outcome<Result> global;
    Session::callCompletionHandler<Result>(global.handler(), nullptr, std::string("r"), failure);
    // The outcome's fields are read only after settle has reported that the handler ran.
    ASSERT_TRUE(global.settle());
    EXPECT_NE(global.thread, caller);
    EXPECT_EQ(global.result, std::nullopt);
    EXPECT_EQ(global.error, failure);

    // On a queue of the caller's; without an error the result passes.
    auto queue = ns::OperationQueue::create();
    // The suspended queue makes the check independent of timing: a handler run inside the call
    // would already be counted, and one put on the queue cannot run before it is released.
    queue->setSuspended(true);
    Outcome<Result> queued;
    Session::callCompletionHandler<Result>(queued.handler(), queue, std::string("r"), nullptr);
    EXPECT_EQ(queued.callCount(), 0);
    queue->setSuspended(false);
    ASSERT_TRUE(queued.settle());
    EXPECT_EQ(queued.result, "r");

    // The file-path variant keeps its path with an error.
    Outcome<Result> file;
    // The same failure emptied the result in the plain form above; here path and error arrive
    // together.
    Session::callCompletionHandlerWithFilePath(file.handler(), nullptr, std::string("/tmp/p"), failure);
    ASSERT_TRUE(file.settle());
    EXPECT_EQ(file.result, "/tmp/p");
    EXPECT_EQ(file.error, failure);

    // The page variant drops photos and both pages.
    std::mutex mutex; // guards the four below
    bool called = false, pagesGone = false;
    // The list starts with an element and pagesGone starts as false, and real pages are passed in.
    // The final checks can therefore only hold if the call itself cleared them.
    std::vector<int> photos{1};
    auto page = std::make_shared<VoruzaPhotoPage>();
    Session::callCompletionHandler<std::vector<int>>(
        [&](const std::vector<int>& got, const VoruzaPhotoPage::Ptr& previous, const VoruzaPhotoPage::Ptr& next,
            const ns::ErrorPtr&) {
            std::lock_guard lock(mutex);
            called = true;
            photos = got;
            pagesGone = !previous && !next;
            ns::testing::wakeMain();
        },
        page, page, nullptr, photos, failure);
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        std::lock_guard lock(mutex);
        return called;
    }));
    // Taken again for the reads, as the handler writes these variables under the same mutex.
    std::lock_guard lock(mutex);
    EXPECT_TRUE(photos.empty());
    EXPECT_TRUE(pagesGone);

    // An argument error reaches the block with its message, and nothing is returned.
    Outcome<Result> argument;
    // The null result has the type of a request handle, so a function that starts requests can
    // return this call directly, as getBody does above.
    EXPECT_EQ(Session::dispatchErrorMessage<Result>(std::string("bad"), VoruzaNetworkErrorDomain, 0, argument.handler(),
                                                    nullptr),
              nullptr);
    ASSERT_TRUE(argument.settle());
    // An argument error keeps the domain it was given; it is not translated to the photo domain.
    EXPECT_EQ(argument.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(infoOf(argument.error, "VoruzaErrorDetailsStringKey").stringOr(), "bad");
}

// The blocking form returns on a worker thread and on a global-queue thread, after exactly one request.
TEST_F(PhotoTest, TheBlockingFormWaitsForTheAnswer)
{
    auto session = Session::sharedSession();
    server.addCatalog("0123456789abcdef0123456789abcdef", "lumaro", "lumaro");
    const std::string href = "v1.0/catalogs/0123456789abcdef0123456789abcdef";
    // The second round blocks a global-queue thread while the completion needs another one from
    // the same queue, so it would hang if the wait held up the queue.
    for (bool onGlobalQueue : {false, true}) {
        SCOPED_TRACE(onGlobalQueue);
        server.clearRequests();
        std::mutex mutex; // guards the three below
        bool done = false;
        Answer body;
        ns::ErrorPtr error;
        auto work = [&] {
            ns::ErrorPtr failure;
            // The wait is done before the lock is taken. The main thread's check needs the same
            // mutex and would be stuck for as long as this call blocks.
            Answer got = Session::waitFor<Answer>(getBody(session, href), &failure);
            std::lock_guard lock(mutex);
            body = got;
            error = failure;
            done = true;
            ns::testing::wakeMain();
        };
        std::thread worker;
        if (onGlobalQueue)
            ns::dispatch::async(ns::dispatch::globalQueue(), work);
        else
            worker = std::thread(work);
        ASSERT_TRUE(ns::testing::runMainUntil([&] {
            std::lock_guard lock(mutex);
            return done;
        }));
        // Only the first round starts the thread, and a std::thread must be joined before it is
        // destroyed. The join stands before the lock because the worker may still hold the mutex
        // after setting done; joining with it in hand could deadlock.
        if (worker.joinable())
            worker.join();
        std::lock_guard lock(mutex);
        EXPECT_EQ(error, nullptr);
        ASSERT_TRUE(body);
        EXPECT_NE(body->find("\"name\":\"lumaro\""), std::string::npos);
        EXPECT_EQ(server.requests().size(), 1u);
    }
    // A failure passes out its error and no result.
    ns::ErrorPtr failure;
    // The main thread sits in join and runs no loop here, so this wait has to end without its
    // help. After the join, failure can be read without a lock.
    std::thread([&] {
        EXPECT_FALSE(Session::waitFor<Answer>(getBody(session, "v1.0/catalogs/none"), &failure));
    }).join();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), 2);
    EXPECT_EQ(infoOf(failure, "VoruzaNetworkHTTPStatus").integerValue(), 404);
}

TEST(PhotoFrame, CursorsFromLinks)
{
    struct Case {
        std::optional<std::string> link;
        std::optional<std::string> key;
    };
    const std::string base = "https://photos.invalid/v1.0/catalogs/c/assets?limit=100";
    // The name is matched without regard to case, but the key is returned just as the link spells
    // it, escapes included. It ends at the next parameter: "&Captured_Before=...&x=1" gives the
    // key without "&x=1". Other names, like captured_never, give no page.
    for (const Case& c : {
             Case{base + "&captured_before=2015-03-02T10%3A11%3A12.000Z",
                  std::string("captured_before=2015-03-02T10%3A11%3A12.000Z")},
             Case{base + "&Captured_Before=2015-03-02T10%3A11%3A12.000Z&x=1",
                  std::string("Captured_Before=2015-03-02T10%3A11%3A12.000Z")},
             Case{base + "&UPDATED_SINCE=abc_1-2", std::string("UPDATED_SINCE=abc_1-2")},
             Case{base + "&order_after=0005", std::string("order_after=0005")},
             Case{base, std::nullopt},
             Case{base + "&captured_never=1", std::nullopt},
             Case{std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.link.value_or("(none)"));
        int calls = 0;
        Session::parseNavigationLink(c.link, [&](const VoruzaPhotoPage::Ptr& page, const ns::ErrorPtr& error) {
            ++calls;
            if (c.key) {
                // An ASSERT in a lambda leaves only the lambda, so the test goes on to the count
                // below.
                ASSERT_TRUE(page);
                EXPECT_EQ(page->key(), c.key);
                EXPECT_FALSE(error);
            } else {
                EXPECT_FALSE(page);
                ASSERT_TRUE(error);
                EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
                EXPECT_EQ(error->code(), 2);
            }
        });
        // Exactly one call, made before parseNavigationLink returns; this is what allows the
        // handler to capture locals by reference.
        EXPECT_EQ(calls, 1) << "called at once";
    }
}

TEST(PhotoFrame, MultipartBodies)
{
    const auto body = Session::generateMultipartFormData(ns::Data::fromString("PNGDATA"), "image/png", "file", "a.png",
                                                         Session::kMultipartBoundary)
                          .toString();
    // The blank line after the headers and the CRLF before the last boundary frame the payload,
    // and the two dashes after that boundary close the body. All of these bytes are part of the
    // format.
    EXPECT_EQ(body, "--NyroFormBoundary\r\n"
                    "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                    "Content-Type: image/png\r\n\r\n"
                    "PNGDATA\r\n--NyroFormBoundary--\r\n");
    // Without data the body is empty; there is no part with nothing in it.
    EXPECT_TRUE(Session::generateMultipartFormData(std::nullopt, "image/png", "file", "a.png", "B").empty());

    // A name holding a quote and a line break stays one parameter of one part, as python's parser reads it.
    const auto hostile = Session::generateMultipartFormData(ns::Data::fromString("x"), "image/png", "file",
                                                            "a\".png\r\nContent-Disposition: attachment; é\\",
                                                            Session::kMultipartBoundary);
    const std::string dir = ::testing::TempDir();
    // The header line in front makes the bytes a whole message that the parser can split. Binary
    // mode keeps the CRLFs as written, and the unnamed stream closes the file at the end of the
    // statement, before python opens it.
    std::ofstream(dir + "/multipart.bin", std::ios::binary)
        << "Content-Type: multipart/form-data; boundary=NyroFormBoundary\r\n\r\n"
        << hostile.toString();
    std::ofstream(dir + "/multipart.py") << R"(
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.HTTP)
parts = list(message.iter_parts())
print(len(parts), len(parts[0].get_all('Content-Disposition')), parts[0].get_filename())
)";
    // "1 1" is one part with one Content-Disposition. In the name, the quote, the CR, the LF and
    // the backslash each become an underscore, which gives "a_.png__Content..." and the last "_",
    // while é passes through. Standard error is merged in, so a failing script shows its message
    // in the comparison.
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(dir + "/multipart.py") + " " +
                               ns::testing::shellQuoted(dir + "/multipart.bin") + " 2>&1"),
              "1 1 a_.png__Content-Disposition: attachment; é_\n");
}

TEST(PhotoFrame, JSONBehindTheGuard)
{
    struct Case {
        std::optional<std::string> text;
        bool parses;
        long code; // when it does not
    };
    // The guard is matched exactly, apart from white space before it: "while(1){}" without the
    // spaces is not taken off and fails as JSON. Text without a guard parses as well. The \xff
    // byte is not valid UTF-8, so that row fails even though its guard is right.
    for (const Case& c : {
             Case{std::string(R"(while (1) {}{"a":1})"), true, 0},
             Case{std::string(" \n\twhile (1) {}{\"a\":1}"), true, 0},
             Case{std::string(R"({"a":1})"), true, 0},
             Case{std::nullopt, false, 11},
             Case{std::string(R"(while(1){}{"a":1})"), false, -1},
             Case{std::string("while (1) {}\xff{}"), false, -1},
         }) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        ns::ErrorPtr error;
        auto value = VoruzaPhotoUtils::JSONObjectWithData(
            c.text ? std::optional<ns::Data>(ns::Data::fromString(*c.text)) : std::nullopt, &error);
        EXPECT_EQ(bool(value), c.parses);
        if (c.parses) {
            ASSERT_TRUE(value->dictionary());
            EXPECT_EQ(value->dictionary()->objectForKey("a").integerValue(), 1);
        } else {
            ASSERT_TRUE(error);
            // Only missing data has a fixed error, photo code 11 with no user info. The rows with
            // -1 ask merely that some error is set.
            if (c.code > 0) {
                EXPECT_EQ(error->domain(), VoruzaPhotoErrorDomain);
                EXPECT_EQ(error->code(), c.code);
                EXPECT_EQ(error->userInfo()->count(), 0u);
            }
        }
    }
    // The guard inside a value is the user's text, kept as it is.
    auto named = VoruzaPhotoUtils::JSONObjectWithData(
        ns::Data::fromString(R"(while (1) {}{"name":"while (1) {} loop", "m":{"n":"x while (1) {}"}})"), nullptr);
    // The error pointer was null in this call, so a caller that does not want the reason may leave
    // it out.
    ASSERT_TRUE(named && named->dictionary());
    EXPECT_EQ(named->dictionary()->objectForKey("name").stringOr(), "while (1) {} loop");
    EXPECT_EQ(named->dictionary()->objectForKey("m").dictionary()->objectForKey("n").stringOr(), "x while (1) {}");
}

TEST(PhotoFrame, GUIDsAndPathSegments)
{
    // A set drops duplicates, so twenty entries after twenty rounds mean that no GUID came twice.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string guid = VoruzaPhotoUtils::generateGUID();
        EXPECT_TRUE(ns::testing::regexMatches(guid, "[0-9a-f]{32}")) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 20u);
    // The slash and the question mark are escaped, so the text stays a single segment and cannot
    // start a new one or a query.
    EXPECT_EQ(VoruzaPhotoUtils::pathSegment("a/b?c"), "a%2Fb%3Fc");
    // Escaping does not help with these: an empty segment vanishes, and "." and ".." are resolved
    // away as path steps. They give no value, which callers have to check for.
    for (const char* refused : {"", ".", ".."})
        EXPECT_FALSE(VoruzaPhotoUtils::pathSegment(refused)) << refused;
}
