/*
 * Checks how a storage session picks a service, builds requests, sends them and reports the
 * outcome. An href becomes a resource item, requestFor turns that into a request, and
 * getResponseFor either sends it or answers with an error. Tests that need traffic script answers
 * on the fixture's local server first and afterwards read back what it recorded. The others use
 * invalid hosts or hand-made responses and send nothing. Sign-in state and the chosen environment
 * come from the fixture's auth object, so they must be set before the call that depends on them.
 */
#include "StorageSessionFixture.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"

#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <fstream>
#include <future>
#include <thread>

namespace voruza_storage_session_test {

using namespace std::chrono_literals;
using namespace storagetest;
using voruza::testing::StorageAnswer;

namespace {

// Callers dereference the returned temporary directly inside a requestFor call. The item lives
// until that full expression ends, so the request must not depend on it afterwards.
std::shared_ptr<VoruzaStorageResourceItem> file(const std::string& href)
{
    return VoruzaStorageResourceItem::resourceFromHref(href);
}

} // namespace

// Routing is checked by comparing service pointers: the service found for a path must be the very
// object registered under the expected schema id.
TEST_F(StorageSessionTest, PathsRouteToTheServiceOfTheirSchemaId)
{
    auto session = makeSession(endpoint({{"files", "https://f.invalid/"},
                                         {"archive", "https://a.invalid/"},
                                         {"assets", "https://s.invalid/api/"},
                                         {"libraries", "https://l.invalid/"}}));
    // The rows cover precedence and fallback. "/assets/voruza-libraries/l1" goes to libraries
    // although it also starts with "assets", so the longer prefix has to win. "/assetsx" shows
    // that the match is on leading characters, not on a whole path segment. Paths with no known
    // prefix, and even a URL that cannot be parsed, end at files.
    const std::pair<const char*, const char*> routes[] = {
        {"/archive/x", "archive"},
        {"archive/x", "archive"},
        {"/assets/voruza-libraries/l1", "libraries"},
        {"/assets/voruzapelloc/c1", "assets"},
        {"/assetsx", "assets"},
        {"/api/assets/x", "assets"}, // under the asset service's base path
        {"https://s.invalid/api/assets/voruzapelloc/c1", "assets"},
        {"/files/a", "files"},
        {"temp/x", "files"},
        {"/profile/quota", "files"},
        {"/api/archive", "files"}, // the archive's base path is the root
        {"http://[bad", "files"},
    };
    for (const auto& [uri, id] : routes)
        EXPECT_EQ(session->serviceForURI(uri), session->serviceForSchemaId(std::string(id))) << uri;
    // The loop would also pass if every lookup gave the same pointer or null. This inequality
    // rules that out.
    EXPECT_NE(session->serviceForSchemaId(std::string("assets")), session->serviceForSchemaId(std::string("files")));
    // With a separate URL for each schema id there is no single service to return.
    EXPECT_EQ(session->service(), nullptr);

    // A base whose path is "/api/" for every schema id.
    auto api = makeSession(endpoint({{"files", "https://f.invalid/"},
                                     {"archive", "https://a.invalid/api/"},
                                     {"assets", "https://s.invalid/api/"},
                                     {"libraries", "https://l.invalid/api/"}}));
    // The same "/api/archive" prefix went to files above, where the archive's base path was "/".
    // Here the base path is "/api/", so it is taken off first and "archive/x" remains to be
    // matched.
    EXPECT_EQ(api->serviceForURI("/api/archive/x"), api->serviceForSchemaId(std::string("archive")));
    // The libraries prefix keeps its precedence over assets after the base path is taken off.
    EXPECT_EQ(api->serviceForURI("/api/assets/voruza-libraries/l"), api->serviceForSchemaId(std::string("libraries")));
    EXPECT_EQ(api->serviceForURI("/api/assets"), api->serviceForSchemaId(std::string("assets")));
}

// A missing service must not fall back to another one: the request is answered with an error and
// the server sees no traffic.
TEST_F(StorageSessionTest, WithoutTheRoutedServiceNothingIsSent)
{
    auto session = makeSession(endpoint({{"files", server.baseURL()}}));
    EXPECT_EQ(session->serviceForURI("/archive/x"), nullptr) << "even though there is a files service";
    auto request = session->requestFor(*file("archive/x"), "DELETE", std::nullopt, false);
    EXPECT_EQ(request.url().absoluteString(), "archive/x") << "the href alone";
    ResponsePtr answered;
    // This overload reports through the handler and returns a handle for the running request.
    // Nothing is started here, so the handle is null, yet the handler must still be called exactly
    // as for a failed request.
    auto handle =
        session->getResponseFor(request, std::nullopt, std::nullopt, 0, [&](const ResponsePtr& r) { answered = r; });
    EXPECT_EQ(handle, nullptr);
    ASSERT_TRUE(answered) << "at once, on this thread";
    ASSERT_TRUE(answered->error());
    EXPECT_EQ(answered->error()->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(answered->error()->code(), 9);
    EXPECT_EQ(details(answered->error()), "Voruza cloud not specified.");
    // The overload without a handler returns the response itself and must give the same error
    // rather than wait for an answer that cannot come.
    auto waited = session->getResponseFor(request, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(waited->error()->code(), 9);
    // Covers both calls above, the one with a handler and the waiting one.
    EXPECT_EQ(server.count(), 0u);

    // An environment without a storage host gives a session without services.
    auth.auth().setEndpoint(7);
    auto none = makeSession(VoruzaStorageSession::serviceEndpoint());
    EXPECT_TRUE(none->httpServices().empty());
    // The request was built by the other session. The outcome depends on the session that sends
    // it, which here has no services at all.
    EXPECT_EQ(none->getResponseFor(request, std::nullopt, std::nullopt, 0)->error()->code(), 9);
}

// Writes a configuration with one URL per environment, then checks that the default endpoint
// follows the environment selected at the time of the call.
TEST_F(StorageSessionTest, TheDefaultEndpointIsTheEnvironmentsStorageHost)
{
    auto config = ns::Dictionary::create({{"StorageServiceProductionURL", ns::Value("https://p.invalid/")},
                                          {"StorageServiceStageURL", ns::Value("https://s.invalid/")},
                                          {"StorageServiceLabsURL", ns::Value("https://l.invalid/")}});
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                                 ns::PropertyListFormat::XML));
    // The file has to be in place before serviceEndpoint() is called, since the hosts expected
    // below are found only there.
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    const std::pair<std::int64_t, const char*> hosts[] = {
        {1, "https://p.invalid/"}, {2, "https://s.invalid/"}, {3, "https://l.invalid/"}};
    for (const auto& [environment, host] : hosts) {
        auth.auth().setEndpoint(environment);
        auto e = VoruzaStorageSession::serviceEndpoint();
        EXPECT_EQ(e->serviceType(), 4);
        ASSERT_EQ(e->serviceURLs().size(), 4u);
        // All four schema ids get the same host, which is why the session below can share one
        // service among them.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            EXPECT_EQ(e->serviceURLs().at(id).absoluteString(), host);
    }
    // The loop left environment 3 selected. The sessions below are expected on the first host.
    auth.auth().setEndpoint(1);
    auto session = makeSession(VoruzaStorageSession::serviceEndpoint());
    // Four map entries but one object: the count is per schema id, while the next check shows that
    // two of the ids hold the same pointer.
    EXPECT_EQ(session->httpServices().size(), 4u);
    EXPECT_EQ(session->serviceForSchemaId(std::string("files")), session->serviceForSchemaId(std::string("archive")))
        << "one shared service for one URL";
    EXPECT_TRUE(session->isCacheConfigured()) << "signed in at creation";
    EXPECT_EQ(session->cacheID(), std::string("com.voruza.qj.storage"));
    EXPECT_EQ(session->disconnectionNotifier(), std::string("VoruzaStorageServiceDisconnected"));
    // The timer already runs although this session has sent no request.
    EXPECT_TRUE(session->hasOngoingConnectionTimer());

    // Inside the maker's own applications no session stands on the default endpoint.
    auth.auth().setVoruzaApplication(true);
    // A null endpoint asks for the default one. The flag alone decides the result: the same call
    // succeeds below once it is cleared.
    EXPECT_EQ(VoruzaStorageSession::sessionForCloudEndpoint(nullptr), nullptr);
    auth.auth().setVoruzaApplication(false);
    auto fallback = VoruzaStorageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(fallback);
    // This session did not come from makeSession, so it is added to the fixture's list by hand.
    sessions.push_back(fallback);
    EXPECT_EQ(fallback->serviceForSchemaId(std::string("files"))->baseURL()->absoluteString(), "https://p.invalid/");
    ns::testing::ConfigurationFile::use("");
}

// Builds requests without sending them and checks URL, method, headers and cache policy. The same
// resource is used before and after it gets an etag and a type, to show what each of them adds.
TEST_F(StorageSessionTest, RequestsCarryTheResourcesHeadersAndQuery)
{
    auto session = makeSession(endpoint("https://s.invalid/api/"));
    auto resource = file("files/My%20Page.png");
    // The vector of names becomes the X-Update header, and the final true asks for the local cache
    // to be bypassed.
    auto request =
        session->requestFor(*resource, "PUT", std::string("If-Match"), true, std::vector<std::string>{"a", "b"}, true);
    EXPECT_EQ(request.url().absoluteString(), "https://s.invalid/api/files/My%20Page.png") << "never encoded again";
    EXPECT_EQ(request.HTTPMethod(), "PUT");
    // The resource has no etag yet, so the condition falls back to "*", which matches any existing
    // version.
    EXPECT_EQ(request.valueForHTTPHeaderField("If-Match"), "*");
    EXPECT_EQ(request.valueForHTTPHeaderField("X-Update"), "a,b");
    EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type")) << "no type";
    EXPECT_EQ(request.cachePolicy(), ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // The two are If-Match and X-Update. The count shows that no other header slips in, such as an
    // empty Content-Type.
    EXPECT_EQ(request.allHTTPHeaderFields().size(), 2u);

    resource->setEtag(std::string("\"e1\""));
    resource->setType(std::string("image/png"));
    // A string in the place of the vector is sent as the Link header instead, and leaving out the
    // last argument keeps the protocol's cache policy.
    request =
        session->requestFor(*resource, "PUT", std::string("If-None-Match"), true, std::string("</files/x>;rel=source"));
    EXPECT_EQ(request.valueForHTTPHeaderField("If-None-Match"), "\"e1\"");
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "image/png");
    EXPECT_EQ(request.valueForHTTPHeaderField("Link"), "</files/x>;rel=source");
    EXPECT_FALSE(request.valueForHTTPHeaderField("X-Update"));
    EXPECT_EQ(request.cachePolicy(), ns::URLRequestCachePolicy::UseProtocolCachePolicy);
    EXPECT_EQ(session->requestFor(*file("/profile/quota"), "GET", std::nullopt, false).url().absoluteString(),
              "https://s.invalid/profile/quota")
        << "a leading slash starts at the host's root";

    // A directory's GET carries its listing query in place of the href's; other methods keep the href's.
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("assets/?start=zzz");
    directory->setLimit(3);
    // The query is rebuilt from the collection's own settings, so "start=zzz" from the href
    // disappears and the limit of 3 set above appears.
    const auto url = session->requestFor(*directory, "GET", std::nullopt, false).url();
    EXPECT_EQ(url.percentEncodedPath(), "/api/assets/");
    ASSERT_TRUE(url.query());
    EXPECT_EQ(url.query()->find("zzz"), std::string::npos);
    EXPECT_NE(url.query()->find("limit=3"), std::string::npos);
    EXPECT_NE(url.query()->find("order=asc"), std::string::npos);
    // The same collection with PUT: the limit is ignored and the href's query is left as it was.
    EXPECT_EQ(session->requestFor(*directory, "PUT", std::nullopt, false).url().query(), std::string("start=zzz"));
    auto plain = VoruzaStorageResourceCollection::collectionFromHref("assets/");
    // Without a query in the href there must be none in the URL, not an empty one.
    EXPECT_FALSE(session->requestFor(*plain, "PUT", std::nullopt, false).url().query());

    // A listed name ".." stays a child: its requests never reach the directory above.
    auto group = VoruzaStorageResourceCollection::collectionFromHref("assets/g/");
    // Both names are special path segments. Sent as they are, ".." would make "assets/g/.."
    // resolve to "assets/", and a DELETE would hit the wrong directory.
    EXPECT_TRUE(group->updateFromData(ns::Data::fromString(R"({"name":"g","etag":"e","modified":"m","children":[
        {"name":"..","type":"t","modified":"m"},
        {"name":".","type":"application/vnd.voruza.directory+json","etag":"e","modified":"m"}]})"),
                                      false, nullptr));
    // Neither odd name is dropped from the listing. The assertion also guards the two at() calls
    // below.
    ASSERT_EQ(group->children()->size(), 2u);
    EXPECT_EQ(session->requestFor(*group->children()->at(0), "DELETE", std::nullopt, false).url().absoluteString(),
              "https://s.invalid/api/assets/g/%2E%2E");
    // This child's type is the directory type, so its URL ends in a slash; the ".." child above
    // has a plain type and gets none.
    EXPECT_EQ(session->requestFor(*group->children()->at(1), "DELETE", std::nullopt, false).url().absoluteString(),
              "https://s.invalid/api/assets/g/%2E/");
}

// The method and the arguments decide how a request travels: a path is a download target for GET
// and an upload source for PUT, and without a path the body comes from memory.
TEST_F(StorageSessionTest, SendingGoesAsDataDownloadOrUpload)
{
    server.serveFile("/files/a.bin", "contents", "\"e\"");
    server.on("PUT", "/files/up.bin", StorageAnswer{201, {}, "{}"});
    server.on("POST", "/files/data", StorageAnswer{200, {}, "{}"});
    auto session = sessionOnServer();
    const std::string head = dir + "/head.bin", down = dir + "/down.bin", up = dir + "/up.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(up) << "uploaded";

    Responses responses;
    auto headRequest = session->requestFor(*file("files/a.bin"), "HEAD", std::nullopt, false);
    // A target path is passed on purpose, to show below that a response without a body creates no
    // file.
    ASSERT_TRUE(session->getResponseFor(headRequest, head, std::nullopt, 0, responses.add()));
    auto headResponse = responses.waitFor(0);
    ASSERT_TRUE(headResponse);
    EXPECT_EQ(headResponse->statusCode(), 200);
    EXPECT_FALSE(std::filesystem::exists(head)) << "a HEAD writes nothing";

    // The waiting overload returns only when the transfer is complete, so the file can be read
    // straight after it.
    auto getResponse = session->getResponseFor(session->requestFor(*file("files/a.bin"), "GET", std::nullopt, false),
                                               down, std::nullopt, 0);
    EXPECT_EQ(getResponse->statusCode(), 200);
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(down)->toString(), "contents");
    // Both a file and data are given. The file wins: the server must record "uploaded", not
    // "ignored".
    auto putResponse = session->getResponseFor(session->requestFor(*file("files/up.bin"), "PUT", std::nullopt, false),
                                               up, ns::Data::fromString("ignored"), 0);
    EXPECT_EQ(putResponse->statusCode(), 201);
    session->getResponseFor(session->requestFor(*file("files/data"), "POST", std::nullopt, false), std::nullopt,
                            ns::Data::fromString("in memory"), 0, responses.add());
    // Index 1 is the second handler taken from responses.add(). The waiting calls in between take
    // no slot.
    ASSERT_TRUE(responses.waitFor(1));

    // Each request was finished before the next was sent, so the order is fixed: HEAD, GET, PUT,
    // POST.
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "HEAD");
    EXPECT_EQ(seen[2].body, "uploaded");
    EXPECT_EQ(seen[3].body, "in memory");
    // The credentials must be present whichever way the request was sent, so all four are checked.
    for (const auto& r : seen) {
        EXPECT_EQ(r.header("authorization"), "Bearer token-1") << r.path;
        EXPECT_EQ(r.header("x-api-key"), "PellocTestClient");
        EXPECT_TRUE(r.header("x-request-id"));
    }
}

// Maps HTTP statuses to asset errors using responses made by hand, so no server is involved. Each
// call gets a fresh response, and only the status differs.
TEST_F(StorageSessionTest, FailedResponsesBecomeKitErrors)
{
    const auto response = [](int status) {
        auto r = VoruzaNetworkHTTPResponse::create();
        r->setStatusCode(status);
        r->setURL(ns::URL::URLWithString("https://s.invalid/files/x"));
        r->setData(ns::Data::fromString(R"({"reason":"no"})"));
        r->setHeaders(ns::Dictionary::create({{"etag", ns::Value("e")}}));
        return r;
    };
    auto precondition = VoruzaStorageSession::errorFromResponse(response(412), std::nullopt, std::string("mine"));
    EXPECT_EQ(precondition->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(precondition->code(), 7);
    // The error has to carry the failed exchange with it: URL, status, headers and body, so that a
    // caller can inspect the answer.
    auto info = precondition->userInfo();
    EXPECT_EQ(info->objectForKey(VoruzaNetworkRequestURLStringKey), ns::Value("https://s.invalid/files/x"));
    EXPECT_EQ(info->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 412);
    EXPECT_TRUE(info->objectForKey(VoruzaNetworkResponseHeadersKey).isDictionary());
    EXPECT_FALSE(info->objectForKey(VoruzaNetworkResponseDataKey).isNull());
    // The text "mine" was passed in but is not attached for a 412, whereas the 507 below keeps it.
    EXPECT_FALSE(info->containsKey(VoruzaErrorDetailsStringKey));

    auto quota = VoruzaStorageSession::errorFromResponse(response(507), std::nullopt, std::string("mine"));
    EXPECT_EQ(quota->code(), 10);
    EXPECT_EQ(details(quota), "mine");
    EXPECT_EQ(VoruzaStorageSession::errorFromResponse(response(415), std::nullopt, std::nullopt)->code(), 12);
    // A status without a mapping of its own gets the general code 2, still in the asset domain.
    auto other = VoruzaStorageSession::errorFromResponse(response(500), std::nullopt, std::string("d"));
    EXPECT_EQ(other->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(other->code(), 2);
    // A transport failure has no HTTP status. The error already on the response is returned as it
    // is, not wrapped in an asset error.
    auto transport = response(0);
    transport->setError(ns::Error::create(VoruzaNetworkErrorDomain, 4));
    EXPECT_EQ(VoruzaStorageSession::errorFromResponse(transport, std::nullopt, std::nullopt), transport->error());
}

// Handlers must run on another thread even when the result is already known, so that a caller is
// never re-entered from its own call.
TEST_F(StorageSessionTest, ResultsAreHandedToTheCallersQueueNeverInline)
{
    auto queue = ns::OperationQueue::create();
    std::promise<bool> onCaller;
    const auto caller = std::this_thread::get_id();
    VoruzaStorageSession::callCompletionHandler(
        VoruzaStorageSession::DataHandler([&](const std::optional<ns::Data>& data, const ns::ErrorPtr& error) {
            // True means something went wrong: the handler ran on the calling thread, the data was
            // missing, or an error came along. The test therefore expects false.
            onCaller.set_value(std::this_thread::get_id() == caller || !data || error);
        }),
        queue, ns::Data::fromString("x"), nullptr);
    // get() blocks until the handler has run, which also keeps the captured locals alive for as
    // long as the handler needs them.
    EXPECT_FALSE(onCaller.get_future().get());
    std::promise<std::thread::id> global;
    // Without a queue the handler still has to leave the calling thread. Null results are passed
    // because only the thread matters here.
    VoruzaStorageSession::callCompletionHandler(
        VoruzaStorageSession::CollectionHandler([&](const VoruzaStorageSession::CollectionPtr&, const ns::ErrorPtr&) {
            global.set_value(std::this_thread::get_id());
        }),
        nullptr, nullptr, nullptr);
    EXPECT_NE(global.get_future().get(), caller);
}

// Runs five scripted answers through the quota call, one for each outcome: complete, partly
// usable, wrong JSON type, no JSON, and an HTTP failure.
TEST_F(StorageSessionTest, QuotaComesOnTheMainQueue)
{
    server.on("GET", "/profile/quota",
              std::vector<StorageAnswer>{{200, {}, R"({"storage_used":1,"storage_available":2,"storage_quota":3})"},
                                         {200, {}, R"({"storage_used":1,"storage_available":"x"})"},
                                         {200, {}, "[]"},
                                         {200, {}, "not json"},
                                         {403, {}, R"({"reason":"no"})"}});
    auto session = makeSession(endpoint(server.baseURL("api/")));
    auto& loop = ns::RunLoop::main();
    // Sends one quota request and returns what came back. The handlers capture locals by
    // reference, so ask() must not return before one of them has run.
    const auto ask = [&] {
        std::vector<ns::Value> values;
        ns::ErrorPtr error;
        bool done = false, onMain = false;
        session->quotaInformationOnCompletion(
            [&](const ns::Value& used, const ns::Value& available, const ns::Value& quota) {
                values = {used, available, quota};
                done = true;
                onMain = ns::RunLoop::isMainThread();
            },
            [&](const ns::ErrorPtr& e) {
                error = e;
                done = true;
                onMain = ns::RunLoop::isMainThread();
            });
        // The handlers arrive on the main queue, which this very thread serves. Blocking on a
        // future here would deadlock, so the loop is run until done is set.
        loop.runUntil([&] { return done; });
        EXPECT_TRUE(onMain);
        return std::make_pair(values, error);
    };
    auto [values, error] = ask();
    EXPECT_FALSE(error);
    EXPECT_EQ(values, (std::vector<ns::Value>{ns::Value(1), ns::Value(2), ns::Value(3)}));
    // "x" is a string where a number is expected, and the quota field is missing. Both become null
    // values while the good field is kept, and the call still succeeds.
    std::tie(values, error) = ask();
    EXPECT_EQ(values, (std::vector<ns::Value>{ns::Value(1), ns::Value(), ns::Value()}))
        << "absent or of the wrong kind";
    // "[]" is valid JSON, so the parser accepts it, and the check for an object has to reject it
    // with a message of its own.
    std::tie(values, error) = ask();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(details(error), "Quota response is not a JSON object.");
    std::tie(values, error) = ask();
    ASSERT_TRUE(error);
    EXPECT_NE(error->domain(), VoruzaAssetErrorDomain) << "the parser's own error";
    std::tie(values, error) = ask();
    ASSERT_TRUE(error);
    EXPECT_EQ(server.requestsTo("/profile/quota").size(), 5u) << "at the host's root, not under /api/";

    // Without a valid token: at once, here, and nothing is sent.
    auth.signOut();
    ns::ErrorPtr refused;
    // The refusal comes before the call returns, so the run loop is not needed. The success
    // handler may be null because it is not reached.
    session->quotaInformationOnCompletion(nullptr, [&](const ns::ErrorPtr& e) { refused = e; });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 8);
    EXPECT_EQ(details(refused), "Getting the quota requires an authenticated user.");
    // Still the five requests from above.
    EXPECT_EQ(server.count(), 5u);
}

} // namespace voruza_storage_session_test
