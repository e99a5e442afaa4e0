/*
 * Tests the HTTP client against real servers on the loopback address. The fixture points a client
 * at a RecordingServer, operation() builds a request whose blocks fill an Outcome, and the test
 * runs the main loop until that Outcome is answered. It then compares what the server recorded
 * with what was asked for. Queries, forms and multipart bodies are parsed by Python, so the
 * client's encoding is judged by an independent reader. Time stands on a manual clock, which the
 * throttling test moves itself. The blocks hold an Outcome by reference, so it has to outlive its
 * operation.
 */
#include "platform/net/HTTPClient.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <array>
#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// One request as the handler saw it; `query` is cut from the raw target and so keeps its percent
// escapes.
struct Seen {
    std::string method, path, query;
    httplib::Headers headers;
    std::string body;
};

// A server that records every request and answers what the test set for its path (200 "{}" as JSON by
// default); paths under /held/ wait until released.
class RecordingServer {
public:
    // An aggregate, so a test may give just the leading members: {404, "{}"} keeps the JSON type
    // and has no redirect.
    struct Answer {
        int status = 200;
        std::string body = "{}";
        std::string type = "application/json";
        std::string redirect = {};
    };
    RecordingServer()
    {
        // Runs on the server's threads, several at a time, while the test's thread sets answers
        // and reads the records.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            {
                // The lock ends with this block, before hold(). Kept any longer, one held request
                // would block the recording of others and waitUntilHeld(3) would never return.
                std::lock_guard lock(mutex);
                // For "/api/items?page=2" the mark is at 10 and the query is "page=2"; without a
                // mark it is empty.
                const auto mark = req.target.find('?');
                const std::string query = mark == std::string::npos ? "" : req.target.substr(mark + 1);
                seen.push_back({req.method, req.path, query, req.headers, req.body});
                if (auto it = answers.find(req.path); it != answers.end())
                    answer = it->second;
            }
            // Recorded above already, so requests() also shows a request that is still held here.
            if (req.path.rfind("/held/", 0) == 0)
                http.hold();
            // A redirect leaves the answer's own status, body and type unused.
            if (!answer.redirect.empty()) {
                res.set_redirect(answer.redirect);
                return;
            }
            res.status = answer.status;
            res.set_content(answer.body, answer.type.c_str());
        };
        http.server.Get(".*", handler);
        http.server.Post(".*", handler);
        http.server.Put(".*", handler);
        http.server.Patch(".*", handler);
        http.server.Delete(".*", handler);
        // This replaces the pre-routing handler that TestServer's constructor installed, so
        // multipart bodies reach the handler above unparsed.
        http.keepRawBodies();
        http.start();
    }
    void answer(const std::string& path, Answer a)
    {
        std::lock_guard lock(mutex);
        // A later answer for the same path replaces the earlier one.
        answers[path] = std::move(a);
    }
    std::vector<Seen> requests()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    TestServer http;

private:
    std::mutex mutex; // guards the two below
    std::map<std::string, Answer> answers;
    std::vector<Seen> seen;
};

// What python's urllib.parse makes of a query or form text: "key=v1|v2" lines, sorted.
std::string parsedByPython(const std::string& text)
{
    // Strict parsing raises on a malformed pair, and the redirected error output then becomes the
    // result, so a failed comparison shows the reason. The text "ids[]=1&ids[]=2&q=a" gives
    // "ids[]=1|2;q=a" and a line break.
    const std::string script =
        "import sys, urllib.parse\n"
        "pairs = urllib.parse.parse_qs(sys.argv[1], keep_blank_values=True, strict_parsing=True)\n"
        "print(';'.join(k + '=' + '|'.join(v) for k, v in sorted(pairs.items())))\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(text) + " 2>&1");
}

// Counts the calls rather than noting that one came, so a request answered twice shows. `onMain`
// starts true and is combined with each callback's thread, so a single call off the main thread
// leaves it false.
struct Outcome {
    int successes = 0;
    int failures = 0;
    bool onMain = true;
    ns::Value object;
    ns::ErrorPtr error;
};

// Gives each test its own server and client, the client's base path being /api. A relative path
// such as "items" therefore arrives as /api/items, while "/case/0" starts at the host's root.
class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This setting outlives the test, so TearDown clears it. It is what the Accept-Language
        // header expected below, "fr-CA, en;q=0.9", comes from.
        ns::Bundle::setPreferredLanguages({"fr-CA", "en"});
        client = std::make_shared<ns::HTTPClient>(ns::URL::URLWithString(server.http.url("/api")));
    }
    void TearDown() override
    {
        // Released before the wait: an operation whose handler is still in hold() would not
        // finish, and the next line would hang.
        server.http.release();
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::Bundle::setPreferredLanguages({});
    }

    // An operation whose blocks fill `outcome`.
    ns::HTTPRequestOperationPtr operation(const ns::URLRequest& request, Outcome& outcome)
    {
        // Either block records its thread as well as its result. The operation is not queued here,
        // so a test can cancel it or add a progress block first.
        return client->HTTPRequestOperationWithRequest(
            request,
            [&outcome](const ns::HTTPRequestOperationPtr&, const ns::Value& object) {
                ++outcome.successes;
                outcome.onMain = outcome.onMain && ns::RunLoop::isMainThread();
                outcome.object = object;
            },
            [&outcome](const ns::HTTPRequestOperationPtr&, const ns::ErrorPtr& error) {
                ++outcome.failures;
                outcome.onMain = outcome.onMain && ns::RunLoop::isMainThread();
                outcome.error = error;
            });
    }
    static bool answered(const Outcome& o) { return o.successes + o.failures > 0; }

    // Members are destroyed in reverse order, so the client goes first, while its server and the
    // clock still exist.
    ns::testing::ManualClockScope clock;
    RecordingServer server;
    std::shared_ptr<ns::HTTPClient> client;
};

TEST_F(HTTPClientTest, ParametersGoIntoTheQueryOrAFormBodyAsPythonReadsThem)
{
    // Covers reserved characters, a letter outside ASCII, an array, a nested dictionary and a
    // boolean.
    auto parameters = ns::Dictionary::create({{"q", ns::Value("a b&c=d/é")},
                                              {"ids", ns::Value(ns::Array::create({ns::Value(1), ns::Value(2)}))},
                                              {"filter", ns::Value(ns::Dictionary::create({{"kind", ns::Value("x")}}))},
                                              {"flag", ns::Value(true)}});
    // In key order, as the script sorts them: the nested key becomes filter[kind], true becomes 1,
    // and the array repeats ids[] once per element.
    const std::string expected = "filter[kind]=x;flag=1;ids[]=1|2;q=a b&c=d/é\n";
    Outcome get, post, del;
    // The path already carries a query, so the parameters must be added to page=2 rather than
    // replace it.
    client->enqueueHTTPRequestOperation(operation(client->requestWithMethod("GET", "items?page=2", parameters), get));
    client->enqueueHTTPRequestOperation(operation(client->requestWithMethod("POST", "items", parameters), post));
    client->enqueueHTTPRequestOperation(operation(client->requestWithMethod("DELETE", "items", parameters), del));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(get) && answered(post) && answered(del); }));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The three requests run side by side and may arrive in any order, so each is told apart by
    // its method and not by its index.
    for (const auto& r : requests) {
        SCOPED_TRACE(r.method);
        // Resolved below the base path, which keeps its last segment.
        EXPECT_EQ(r.path, "/api/items");
        EXPECT_EQ(r.headers.find("Accept-Language")->second, "fr-CA, en;q=0.9");
        EXPECT_EQ(r.headers.count("User-Agent"), 1u);
        if (r.method == "POST") {
            EXPECT_EQ(r.query, "");
            EXPECT_EQ(r.headers.find("Content-Type")->second, "application/x-www-form-urlencoded; charset=utf-8");
            EXPECT_EQ(parsedByPython(r.body), expected);
        } else {
            // GET and DELETE carry the parameters in the query and send no body.
            EXPECT_EQ(r.body, "");
            EXPECT_EQ(parsedByPython(r.query),
                      r.method == "GET" ? "filter[kind]=x;flag=1;ids[]=1|2;page=2;q=a b&c=d/é\n" : expected);
        }
    }
}

TEST_F(HTTPClientTest, EachAnswerReachesOneBlockOnceOnTheMainThread)
{
    // The class registered last decides what kind of operation the client builds, which lets one
    // table cover JSON and plain requests.
    const auto json = [](const ns::URLRequest& r) -> ns::HTTPRequestOperationPtr {
        return ns::JSONRequestOperation::create(r);
    };
    const auto plain = [](const ns::URLRequest& r) { return ns::HTTPRequestOperation::create(r); };
    // The rows also fix which error wins. A bad status comes before the content type and the
    // parsing, so a 404 with a page reports the status. With status 200 and type text/html, a body
    // that does not parse reports the parse error, and one that does parse reports the type.
    const struct {
        const char* label;
        RecordingServer::Answer answer;
        bool asJSON;
        const char* domain; // nullptr: success
        long code;
    } cases[] = {
        {"json", {200, R"({"a":1})"}, true, nullptr, 0},
        {"empty body", {204, "", "application/json"}, true, nullptr, 0},
        {"text/javascript", {200, "[1]", "text/javascript"}, true, nullptr, 0},
        {"404 with JSON",
         {404, R"({"valid":false})"},
         true,
         ns::kHTTPRequestErrorDomain,
         ns::kURLErrorBadServerResponse},
        {"404 with a page",
         {404, "<html></html>", "text/html"},
         true,
         ns::kHTTPRequestErrorDomain,
         ns::kURLErrorBadServerResponse},
        {"a page", {200, "<html></html>", "text/html"}, true, ns::kCocoaErrorDomain, 3840},
        {"JSON as text/html",
         {200, "{}", "text/html"},
         true,
         ns::kHTTPRequestErrorDomain,
         ns::kURLErrorCannotDecodeContentData},
        {"broken JSON", {200, R"({"a":)"}, true, ns::kCocoaErrorDomain, 3840},
        {"plain page", {200, "hello", "text/html"}, false, nullptr, 0},
        {"plain 500", {500, "down", "text/plain"}, false, ns::kHTTPRequestErrorDomain, ns::kURLErrorBadServerResponse},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A path of its own for each case, /case/0 onwards, keeps one case's answer from serving
        // another.
        const std::string path = "/case/" + std::to_string(index++);
        server.answer(path, c.answer);
        if (c.asJSON)
            client->registerHTTPOperationClass(json);
        else
            client->registerHTTPOperationClass(plain);
        Outcome o;
        client->enqueueHTTPRequestOperation(operation(client->requestWithMethod("GET", path, nullptr), o));
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(o); }));
        // The operation is waited for and the main loop drained before counting, so a second
        // callback would have arrived by then.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(o.successes + o.failures, 1);
        EXPECT_TRUE(o.onMain);
        if (!c.domain) {
            EXPECT_EQ(o.successes, 1);
            if (!c.asJSON) {
                // A plain operation hands over the body's bytes as data, unparsed.
                EXPECT_EQ(o.object.data()->toString(), "hello");
            }
            continue;
        }
        ASSERT_TRUE(o.error);
        EXPECT_EQ(o.error->domain(), c.domain);
        EXPECT_EQ(o.error->code(), c.code);
        // Errors of this domain carry the HTTP status whatever their code, so the row with JSON
        // sent as text/html expects 200 here.
        if (std::string(c.domain) == ns::kHTTPRequestErrorDomain) {
            EXPECT_EQ(o.error->userInfo()->objectForKey(ns::kHTTPRequestErrorStatusCodeKey).integerValue(),
                      c.answer.status);
        }
    }

    // Nothing listening: the transport's own error.
    TestServer gone;
    // Starting a server and stopping it again yields an address whose port has just lost its
    // listener, so connecting is refused.
    gone.start();
    const std::string address = gone.url("/x");
    gone.stop();
    Outcome refused;
    client->enqueueHTTPRequestOperation(operation(ns::URLRequest(*ns::URL::URLWithString(address)), refused));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(refused); }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(refused.error->code(), ns::kURLErrorCannotConnectToHost);
}

// Walks through three cancellations: by method and path, by path alone, and of an operation not
// yet queued.
TEST_F(HTTPClientTest, CancellingEndsQueuedAndRunningRequestsWithTheCancelledCode)
{
    Outcome postA, getA, getB;
    auto post = operation(client->requestWithMethod("POST", "/held/a", nullptr), postA);
    auto getFirst = operation(client->requestWithMethod("GET", "/held/a", nullptr), getA);
    auto other = operation(client->requestWithMethod("GET", "/held/b", nullptr), getB);
    for (const auto& op : {post, getFirst, other})
        client->enqueueHTTPRequestOperation(op);
    // With all three handlers inside hold(), the requests are known to be running when the
    // cancelling starts, and none can finish by itself.
    server.http.waitUntilHeld(3);

    client->cancelAllHTTPOperationsWithMethod("POST", "/held/a");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(postA); }));
    EXPECT_TRUE(post->isCancelled());
    EXPECT_FALSE(getFirst->isCancelled()) << "another method on the same path stays";
    ASSERT_TRUE(postA.error);
    EXPECT_EQ(postA.error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(postA.error->code(), ns::kURLErrorCancelled);

    // No method means that any method matches, so the remaining GET on /held/a ends while the one
    // on /held/b stays.
    client->cancelAllHTTPOperationsWithMethod(std::nullopt, "/held/a");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(getA); }));
    EXPECT_EQ(getA.error->code(), ns::kURLErrorCancelled);
    EXPECT_FALSE(other->isCancelled());
    // The remaining request can succeed only once its handler is let go.
    server.http.release();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(getB); }));
    EXPECT_EQ(getB.successes, 1);
    // One failure for the POST and one for the GET make 2; a late success after the cancellation
    // would raise the sum.
    EXPECT_EQ(postA.successes + postA.failures + getA.successes + getA.failures, 2) << "each answered once";

    // Cancelled before it started: it still answers, cancelled, without sending.
    const auto before = server.requests().size();
    Outcome early;
    auto unsent = operation(client->requestWithMethod("GET", "/early", nullptr), early);
    unsent->cancel();
    // Queued although it is cancelled already, because the answer is delivered through the queue.
    // The unchanged number of requests shows that nothing was sent.
    client->enqueueHTTPRequestOperation(unsent);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(early); }));
    EXPECT_EQ(early.error->code(), ns::kURLErrorCancelled);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(HTTPClientTest, ABatchReportsEachAnswerThenCompletesOnceInOrder)
{
    // The operation's path is "missing", which resolves below the base path, so the answer is set
    // for /api/missing.
    server.answer("/api/missing", {404, "{}"});
    std::vector<ns::HTTPRequestOperationPtr> operations;
    for (const char* path : {"one", "missing", "three"})
        operations.push_back(ns::JSONRequestOperation::create(client->requestWithMethod("GET", path, nullptr)));
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // A list rather than a flag, so a second completion would be noticed.
    std::vector<std::vector<ns::HTTPRequestOperationPtr>> completions;
    std::size_t progressAtCompletion = 0;
    client->enqueueBatchOfHTTPRequestOperations(
        operations,
        [&](std::size_t done, std::size_t total) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            progress.emplace_back(done, total);
        },
        [&](const std::vector<ns::HTTPRequestOperationPtr>& all) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            // Remembers how many progress calls came before the completion; 3 proves that the last
            // of them was not overtaken.
            progressAtCompletion = progress.size();
            completions.push_back(all);
        });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !completions.empty(); }));
    // Waiting on after the first completion gives a repeated one the time to show up.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    // The 404 counts as done like the others, so the count still reaches 3 of 3.
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(progressAtCompletion, 3u);
    ASSERT_EQ(completions.size(), 1u);
    // The completion gets the same operations in the order they were given, whichever finished
    // first.
    EXPECT_EQ(completions[0], operations);
    EXPECT_TRUE(operations[1]->error());
}

// The parts python's email parser finds in a multipart body: name, file name, type and sha256, one a line.
std::string partsByPython(const std::string& contentType, const std::string& bodyPath)
{
    // The content type is put in front of the body as a header, since the parser takes the
    // boundary from it. Parts with a file name are printed as a hash, because their bytes need not
    // be text, and the others as their decoded value.
    const std::string script =
        "import sys, email, email.policy, hashlib\n"
        "raw = b'Content-Type: ' + sys.argv[1].encode() + b'\\r\\n\\r\\n' + open(sys.argv[2], 'rb').read()\n"
        "m = email.message_from_bytes(raw, policy=email.policy.HTTP)\n"
        "for p in m.iter_parts():\n"
        "    body = p.get_payload(decode=True)\n"
        "    print(p.get_param('name', header='content-disposition'), p.get_filename(), p.get_content_type(),"
        " hashlib.sha256(body).hexdigest() if p.get_filename() else body.decode())\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(contentType) + " " + ns::testing::shellQuoted(bodyPath) + " 2>&1");
}

// The result ends with the line break that print adds, which the multipart test relies on when it
// joins its expected lines.
std::string sha256ByPython(const std::string& path)
{
    return ns::testing::run(ns::testing::python3() +
                            " -c \"import sys, hashlib; print(hashlib.sha256(open(sys.argv[1], "
                            "'rb').read()).hexdigest())\" " +
                            ns::testing::shellQuoted(path));
}

// Owns a fresh directory and removes it with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "http-client-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so `pattern` is the real path
        // afterwards.
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
        return path + "/" + name;
    }
    std::string path;
};

std::string randomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (auto& b : bytes)
        b = char(random());
    return bytes;
}

// Sends a text field, a part from memory and a part from a file, then has Python take apart the
// bytes the server received.
TEST_F(HTTPClientTest, MultipartPartsComeOutAsPythonsEmailParserReadsThem)
{
    TempFolder folder;
    const std::string image = randomBytes(70000);
    const std::string imagePath = folder.write("original.jpeg", image);
    // A line that starts with two dashes looks like a delimiter, and the closing line break stands
    // right before the real one; both must come through as content.
    const std::string notes = folder.write("notes.txt", "line one\r\n--not a boundary\r\n");
    ns::URLRequest request = client->multipartFormRequestWithMethod(
        "POST", "upload", ns::Dictionary::create({{"title", ns::Value("Été")}}), [&](ns::MultipartFormData& form) {
            form.appendPartWithFileData(ns::Data::fromString(image), "image", "image.jpeg", "image/jpeg");
            ASSERT_TRUE(form.appendPartWithFileURL(notes, "notes", "notes.txt", "text/plain"));
            // A directory is refused and must add no part; the expected listing below has just
            // three.
            EXPECT_FALSE(form.appendPartWithFileURL(folder.path, "dir", "d", "text/plain"));
        });
    Outcome o;
    client->enqueueHTTPRequestOperation(operation(request, o));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(o); }));
    EXPECT_EQ(o.successes, 1);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    // The server renamed the request's type to keep the library from parsing the body, so the type
    // as sent is read from this header.
    const std::string type = seen.headers.find(TestServer::kOriginalContentType)->second;
    EXPECT_EQ(type.rfind("multipart/form-data; boundary=Boundary+", 0), 0u) << type;
    EXPECT_EQ(seen.headers.find("Content-Length")->second, std::to_string(seen.body.size()));
    EXPECT_EQ(seen.headers.count("Transfer-Encoding"), 0u) << "a length or chunks, never both";
    const std::string parts = partsByPython(type, folder.write("body", seen.body));
    // A field without a file name prints None and the default type text/plain. The hashes bring
    // their own line breaks, so the lines need none between them.
    EXPECT_EQ(parts, "title None text/plain Été\n"
                     "image image.jpeg image/jpeg " +
                         sha256ByPython(imagePath) + "notes notes.txt text/plain " + sha256ByPython(notes));
}

// Checks the throttle twice: first by reading the body stream directly and timing the packets,
// then by sending the same form through the client.
TEST_F(HTTPClientTest, AThrottledBodyWaitsOnTheClockBetweenPacketsOfAtMostItsSize)
{
    ns::MultipartFormData form(ns::MultipartFormData::randomBoundary());
    form.appendPartWithFileData(ns::Data::fromString(randomBytes(50000)), "image", "image.jpeg", "image/jpeg");
    form.throttleBandwidthWithPacketSize(16384, 0.2);

    // Read on a thread as the transfer would, the test moving the clock each time the reader waits.
    auto stream = form.bodyStream();
    stream->open();
    std::mutex mutex;
    std::vector<std::pair<long, ns::Clock::TimePoint>> packets;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // Larger than a packet, so it is the throttle and not the reader's buffer that limits a
        // read to 16384 bytes.
        std::vector<std::uint8_t> buffer(65536);
        for (long n; (n = stream->read(buffer.data(), buffer.size())) > 0;) {
            std::lock_guard lock(mutex);
            packets.emplace_back(n, ns::Clock::current()->now());
        }
        done = true;
    });
    // The clock moves only when a reader waits on it. Advancing it at other times would stretch
    // the gaps, which are required below to be exactly 200ms.
    while (!done)
        if (clock.clock().waitForWaiterDueWithin(200ms, 100ms))
            clock.advance(200ms);
    reader.join();
    long total = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_LE(packets[i].first, 16384);
        total += packets[i].first;
        if (i > 0) {
            EXPECT_EQ(packets[i].second - packets[i - 1].second, 200ms) << i;
        }
    }
    EXPECT_EQ(total, form.contentLength());
    // Three packets of 16384 bytes hold 49152, less than the 50000 of the image alone, so at least
    // four are needed.
    EXPECT_GE(packets.size(), 4u);

    // Sent: progress reaches the whole length once, and the server gets every byte.
    ns::URLRequest request = client->requestWithMethod("POST", "upload", nullptr);
    // The first stream has been read to its end, so the request needs a body that starts anew; the
    // size check at the end would show a missing part.
    form.applyToRequest(request);
    Outcome o;
    auto op = operation(request, o);
    std::vector<std::array<std::int64_t, 3>> steps;
    op->setUploadProgressBlock([&](std::int64_t bytes, std::int64_t sent, std::int64_t expected) {
        steps.push_back({bytes, sent, expected});
    });
    std::atomic<bool> sent{false};
    // The main thread is busy running its loop below, so another thread has to move the clock, or
    // the throttled body would wait forever.
    std::thread driver([&] {
        while (!sent)
            if (clock.clock().waitForWaiterDueWithin(200ms, 50ms))
                clock.advance(200ms);
    });
    client->enqueueHTTPRequestOperation(op);
    // The result is kept and asserted after the join: a failed assertion returns at once, and
    // destroying a thread that is still joinable ends the program.
    const bool finished = ns::testing::runMainUntil([&] { return answered(o); });
    sent = true;
    driver.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(o.successes, 1);
    ASSERT_FALSE(steps.empty());
    int atTotal = 0;
    for (const auto& [bytes, sent, expected] : steps) {
        EXPECT_LE(bytes, 16384);
        EXPECT_EQ(expected, form.contentLength());
        // Counts the steps that report the full length; exactly one may, so the end of the upload
        // is not announced twice.
        atTotal += sent == expected;
    }
    EXPECT_EQ(atTotal, 1);
    EXPECT_EQ(std::int64_t(server.requests().at(0).body.size()), form.contentLength());
}

// Follows a redirect from one server to another with a credential set on the request.
TEST_F(HTTPClientTest, AnAuthorizationHeaderIsNotCarriedOnToAnotherOrigin)
{
    RecordingServer elsewhere;
    server.answer("/api/moved", {302, "", "text/plain", elsewhere.http.url("/landing")});
    ns::URLRequest request = client->requestWithMethod("GET", "moved", nullptr);
    request.setValue("Bearer t", "Authorization");
    Outcome o;
    client->enqueueHTTPRequestOperation(operation(request, o));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answered(o); }));
    EXPECT_EQ(o.successes, 1);
    // Asserted first, so that the next line has a record to read and the redirect is known to have
    // been followed.
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_EQ(elsewhere.requests()[0].headers.count("Authorization"), 0u);
}

// A missing path stands for a refusal: an empty segment, one that is exactly "." or "..", or a
// number of segments that differs from the number of placeholders. "..x" is accepted, since just
// whole dot segments are refused. Escaping works on UTF-8 bytes, so "é" becomes %C3%A9, and a
// slash inside a segment becomes %2F instead of starting another one.
TEST(HTTPPathTest, SegmentsAreEscapedOneByOneAndDotSegmentsRefused)
{
    const struct {
        const char* format;
        std::vector<std::string> segments;
        std::optional<std::string> path;
    } cases[] = {
        {"/v2/users/%@", {"ada"}, "/v2/users/ada"},
        {"/v2/users/%@", {"a/b?c#d"}, "/v2/users/a%2Fb%3Fc%23d"},
        {"/v2/wips/%@/%@", {"1", "é"}, "/v2/wips/1/%C3%A9"},
        {"/v2/projects/%@/comments/%d", {"5", "7"}, "/v2/projects/5/comments/7"},
        {"/v2/users/%@", {""}, std::nullopt},
        {"/v2/users/%@", {"."}, std::nullopt},
        {"/v2/users/%@", {".."}, std::nullopt},
        {"/v2/users/%@", {}, std::nullopt},
        {"/v2/users", {"x"}, std::nullopt},
        {"/v2/users/%@/..x", {"..x"}, "/v2/users/..x/..x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ns::pathWithSegments(c.format, c.segments), c.path) << c.format;
}

} // namespace
