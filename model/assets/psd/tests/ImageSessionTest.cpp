/*
 * Drives VoruzaImageSession end to end against a local HTTP server and checks both what goes over
 * the wire and what comes back to the caller. The fixture writes a configuration whose production
 * URL is that server, signs a test user in and answers requests from canned fields, which a test
 * sets before it starts an operation. Server threads record requests under a mutex; the test waits
 * for the completion callback and then reads the records. Operations are POSTed as JSON documents
 * and answered as multipart bodies, while manifests travel by GET and PUT with etags. The last
 * test replaces the canned answer with a handler that runs a describing script on a PSD made by
 * ImageMagick.
 */
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/net/URLError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/MemoryFiguresScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/testing/Command.h"

#include "PSDTestSupport.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace image_session_test {

using namespace psdtest;

namespace {

// What a completion callback was given, plus the thread it ran on. The thread tells a refusal
// delivered inside the call, on the caller's own thread, from a completion delivered later on
// another one.
struct Outcome {
    VoruzaImageOperation::Ptr result;
    ns::ErrorPtr error;
    std::thread::id thread;
};

// Sets up process-wide state (bundle path, file roots, reachability, configuration file) that the
// session code reads, so the constructor must finish before a test makes a session, and the
// destructor has to undo it for the next test.
class ImageSessionTest : public ::testing::Test {
protected:
    ImageSessionTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir.path());
        ns::setReachabilityProvider(reachability);
        // The pattern takes a single word after /api/, such as /api/autotone. A manifest path has
        // further slashes and goes to the two routes below instead.
        server.server.Post(R"(/api/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on server threads, so the records are appended under the lock. The
                // inner scope releases it before the custom handler is called and before it is
                // locked again further down; std::mutex is not recursive, and a second lock on the
                // same thread would hang.
                std::lock_guard lock(mutex);
                paths.push_back(req.path);
                documents.push_back(req.body);
            }
            // A custom handler runs without the lock, so a slow one does not block other users of
            // the mutex. It replaces the canned status, body and content type altogether.
            if (operationHandler) {
                operationHandler(req, res);
                return;
            }
            std::lock_guard lock(mutex);
            res.status = status;
            // A content type alone is enough to send content, so an answer with an empty body can
            // still carry its type. With both empty, neither is set.
            if (!body.empty() || !contentType.empty())
                res.set_content(body, contentType);
        });
        server.server.Get(R"(/api/psd/(.*)/manifest)",
                          [this](const httplib::Request& req, httplib::Response& res) { answerManifest(req, res); });
        server.server.Put(R"(/api/psd/(.*)/manifest)",
                          [this](const httplib::Request& req, httplib::Response& res) { answerManifest(req, res); });
        server.start();
        // The production and experimental URLs are written without a trailing slash and the
        // staging one with it. The endpoint test expects each to come back with exactly one, so
        // "/api" reads back as "/api/".
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(server.url("/api"))},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. A failed write is therefore reported, but the set-up
        // carries on.
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir / "Configuration.plist");
        // Endpoint 1 selects the production URL, which is the local server, so a test that changes
        // nothing talks to it.
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
    }
    // The shared session is dropped while the server and the settings it was made with are still
    // there. The server is stopped here, in the body, because its handlers use members that are
    // destroyed before the server itself. The remaining calls keep this fixture's paths and
    // provider from reaching the next test.
    ~ImageSessionTest() override
    {
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // One round trip of an operation writing its "image" output to `out`.
    Outcome run(const VoruzaImageSession::Ptr& session, const std::string& out, bool* returnedRequest = nullptr)
    {
        VoruzaImageOperation operation;
        // The output key "image" must match the one in imageAnswer(), since the answer's parts are
        // matched to the caller's outputs by that name.
        operation.inputs["image"] = std::string("/files/a.psd");
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        output->path = out;
        operation.outputDispositions["image"] = output;
        // The callback may run inside performImageOperation, before it returns, or later on
        // another thread. The holder therefore exists before the call and is read only after it.
        Handed<Outcome> done;
        auto request = session->performImageOperation(
            "autotone", operation, 4, nullptr,
            [hand = done.hand()](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                hand({result, error, std::this_thread::get_id()});
            });
        if (returnedRequest)
            *returnedRequest = bool(request);
        // If nothing was handed over, an Outcome with neither result nor error comes back, so a
        // caller's check on either one fails instead of dereferencing an empty optional.
        return done.take().value_or(Outcome{});
    }
    // Serves both GET and PUT. The request is recorded before a possible hold, and the hold
    // happens outside the lock, so a parked request does not keep other threads from the records.
    void answerManifest(const httplib::Request& req, httplib::Response& res)
    {
        {
            std::lock_guard lock(mutex);
            manifestRequests.push_back(req);
        }
        if (holdManifest)
            server.hold();
        res.status = status;
        // With an empty etag the header is left out altogether rather than sent blank, which is
        // what the read without an etag relies on.
        if (!etag.empty())
            res.set_header("ETag", etag);
        if (!body.empty())
            res.set_content(body, "application/json");
    }
    // Names of the files still in the session's temporary folder. The directory iterator throws if
    // the folder does not exist, so call this only after a session has been made. Names are
    // returned instead of a count so that a failed comparison shows what was left behind.
    std::vector<std::string> tmpFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp/ImageSessionTemp"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Declared first, so it is in place before the other members are built and goes away after
    // them.
    ns::testing::ManualClockScope clock;
    TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // The members below are destroyed before the server, yet its handlers use them. That is why
    // the destructor has to stop the server explicitly.
    TestServer server;
    std::mutex mutex;
    // Filled together with documents, one entry in each per operation request, so equal indexes
    // belong to the same request. Manifest requests are not recorded here.
    std::vector<std::string> paths;
    std::vector<std::string> documents;
    // When set, answers the operation requests instead of the canned status and body.
    std::function<void(const httplib::Request&, httplib::Response&)> operationHandler;
    // Whole requests are copied, not just paths, because the manifest test looks at the method,
    // the raw target, the headers and the body.
    std::vector<httplib::Request> manifestRequests;
    bool holdManifest = false;
    // Sent exactly as written, so a test that wants a quoted etag puts the quotes in itself.
    std::string etag;
    // Used for operations and manifests alike. The tests write it without the lock, so change it
    // only while no request is under way.
    int status = 200;
    std::string body;
    std::string contentType;
};

// The signature holds a CRLF of its own after its fourth byte. A multipart reader that ended a
// part at the first line break would return 4 bytes instead of all 14, and the comparisons with
// this value would fail.
const std::string kPNG = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// A two-part answer: the JSON part says that the output "image" is at "cid:one", and the part with
// Content-ID <one> holds the bytes. The content type sent with it must name the boundary B. The
// CRLF before the closing delimiter belongs to the delimiter, so the image part is exactly kPNG.
std::string imageAnswer()
{
    return "--B\r\nContent-ID: <doc>\r\nContent-Type: application/json\r\n\r\n"
           R"({"outputs": {"image": {"href": "cid:one"}}})"
           "\r\n--B\r\nContent-ID: <one>\r\nContent-Type: image/png\r\n\r\n" +
           kPNG + "\r\n--B--\r\n";
}

} // namespace

// Nothing here may reach the server: the only operations started are ones that must be refused,
// and the empty list of paths confirms it at the end.
TEST_F(ImageSessionTest, EndpointsAndTheSharedSession)
{
    struct Case {
        std::int64_t endpoint;
        // nullopt means that the endpoint lists no URL at all for the schema, which differs from
        // listing an empty one.
        std::optional<std::string> url;
    };
    // Endpoints 1 to 3 have a URL; 0 and 4 are the values just outside that range on either side.
    for (const Case& c :
         {Case{1, server.url("/api/")}, Case{2, std::string("https://stage.invalid/")},
          Case{3, std::string("https://labs.invalid/")}, Case{0, std::nullopt}, Case{4, std::nullopt}}) {
        SCOPED_TRACE(c.endpoint);
        auth.auth().setEndpoint(c.endpoint);
        auto endpoint = VoruzaImageSession::serviceEndpoint();
        // The service type is 1 even when there is no URL. The same number is the key under which
        // the session class is registered below.
        EXPECT_EQ(endpoint->serviceType(), 1);
        auto found = endpoint->serviceURLs().find(VoruzaImageSession::kSchemaId);
        EXPECT_EQ(found == endpoint->serviceURLs().end() ? std::nullopt
                                                         : std::optional<std::string>(found->second.absoluteString()),
                  c.url);
        if (!c.url) {
            // No URL: the session is made, but each operation ends at once, on this thread, with code 9.
            auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
            ASSERT_TRUE(session);
            // Starts as the opposite of the expected value, so the check also fails if run() never
            // writes it.
            bool returned = true;
            Outcome outcome = run(session, dir / "out.png", &returned);
            EXPECT_FALSE(returned);
            EXPECT_EQ(outcome.thread, std::this_thread::get_id());
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), VoruzaNetworkErrorDomain);
            EXPECT_EQ(outcome.error->code(), 9);
            EXPECT_EQ(detailsOf(outcome.error), "Voruza cloud not specified.");
        }
    }
    // Plain http goes to the loopback host only.
    for (const char* base : {"http://images.example/", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(base);
        // The endpoint is passed in directly, bypassing the configuration. Each base URL has one
        // thing wrong: the first has an accepted scheme with a foreign host, the second the
        // loopback host with a foreign scheme.
        auto elsewhere = VoruzaImageSession::sessionForCloudEndpoint(std::make_shared<VoruzaCloudEndpoint>(
            std::string(VoruzaImageSession::kSchemaId), ns::URL::URLWithString(base), 1));
        ASSERT_TRUE(elsewhere);
        bool returned = true;
        Outcome outcome = run(elsewhere, dir / "out.png", &returned);
        EXPECT_FALSE(returned);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), 9);
    }
    EXPECT_TRUE(paths.empty());
    // The loop left the endpoint at 4, which has no URL, so it is set back before the shared
    // session is made.
    auth.auth().setEndpoint(1);
    auto shared = VoruzaImageSession::sharedSession();
    EXPECT_EQ(VoruzaImageSession::sharedSession(), shared);
    EXPECT_EQ(shared->disconnectionNotifier(), std::string(VoruzaImageServiceDisconnectedNotification));
    EXPECT_FALSE(shared->isCacheConfigured());
    // Registration lets the registry build a session from the service type alone. The cast shows
    // that type 1 yields this class. The registry outlives the test, so the class is taken out
    // again at the end.
    VoruzaImageSession::registerSessionClass();
    auto made = VoruzaCloudServiceSessionRegistry::sessionForCloudEndpoint(1, VoruzaImageSession::serviceEndpoint());
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaImageSession>(made));
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(1);
}

// Statuses, their errors, and the temporary folder left empty after every round trip.
TEST_F(ImageSessionTest, StatusesAndTheirErrors)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // One answer and what it should turn into. An empty text means the description is not
    // compared, not that it should be empty.
    struct Case {
        int status;
        bool multipart;
        std::string domain; // empty: success
        long code;
        std::string text;
    };
    const Case cases[] = {
        {200, true, "", 0, ""},
        // The HTTP layer keeps download bodies of 200 only: a 201 or 204 succeeds with nothing read.
        {201, false, "", 0, ""},
        {204, false, "", 0, ""},
        {202, false, VoruzaAssetErrorDomain, 2, ""},
        {304, false, VoruzaAssetErrorDomain, 2, ""},
        {400, false, VoruzaNetworkErrorDomain, 0, "status code 400"},
        {401, false, VoruzaNetworkErrorDomain, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        status = c.status;
        // A 401 that reauthentication does not mend reaches the session as it came.
        auth.auth().setReauthenticateAnswer(false);
        // The 400 answer carries a message of its own, "no", yet the expected description is
        // "status code 400": the body's message does not take its place.
        body = c.multipart ? imageAnswer() : c.status == 400 ? R"({"message": "no"})" : "";
        contentType = c.multipart ? "multipart/related; boundary=B" : "application/vnd.voruza.image-operation+json";
        // Removes the last round's output so that a file left over from an earlier case cannot
        // pass for a new one. Removing a file that is not there is no error, so the first case
        // gets through as well.
        std::filesystem::remove(dir / "out.png");
        Outcome outcome = run(session, dir / "out.png");
        // Once a request has really been sent, the completion comes on another thread, unlike the
        // refusals for want of a URL.
        EXPECT_NE(outcome.thread, std::this_thread::get_id());
        if (c.domain.empty()) {
            EXPECT_TRUE(outcome.result) << detailsOf(outcome.error);
            EXPECT_FALSE(outcome.error);
            if (c.multipart) {
                EXPECT_EQ(readFile(dir / "out.png"), kPNG);
            }
        } else {
            EXPECT_FALSE(outcome.result);
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.domain) << outcome.error->description();
            EXPECT_EQ(outcome.error->code(), c.code);
            if (!c.text.empty()) {
                EXPECT_EQ(outcome.error->localizedDescription(), c.text);
            }
        }
        EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
    }
    // One request per case, seven in all, so the 401 was not sent a second time after
    // reauthentication was declined.
    EXPECT_EQ(paths.size(), std::size(cases));
    EXPECT_EQ(paths.front(), "/api/autotone");
}

// With resident memory at a quarter of physical memory the read result is refused, and its files stay.
TEST_F(ImageSessionTest, TheMemoryGuard)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    body = imageAnswer();
    contentType = "multipart/related; boundary=B";
    // A quarter of 4000 is 1000. Resident memory of 999 is just below it and the operation
    // succeeds; at exactly 1000 it is refused, so the limit itself already counts as too much.
    ns::testing::MemoryFiguresScope figures(4000, 999);
    EXPECT_TRUE(run(session, dir / "below.png").result);
    figures.setResident(1000);
    Outcome outcome = run(session, dir / "at.png");
    EXPECT_FALSE(outcome.result);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), VoruzaAssetErrorDomain);
    // The number 9 also stands for an unspecified cloud, but in the network domain. A code means
    // something only together with its domain.
    EXPECT_EQ(outcome.error->code(), 9);
    EXPECT_EQ(detailsOf(outcome.error), "Could not complete operation because of memory pressure");
    EXPECT_EQ(readFile(dir / "at.png"), kPNG);
    EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
}

// A session is refused when the temporary path is taken by a symbolic link, even one that leads to
// a proper folder, or by a plain file. With nothing at the path, the session is made.
TEST_F(ImageSessionTest, TheTemporaryFolderMustBeAFolder)
{
    // The parent has to exist first, because creating a symbolic link does not create the folders
    // above it.
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "tmp/ImageSessionTemp");
    EXPECT_FALSE(VoruzaImageSession::sessionForCloudEndpoint(nullptr));
    // Removes the link itself; the folder it points to stays. Each obstacle must be gone before
    // the next step, or the following session would be refused for the earlier reason.
    std::filesystem::remove(dir / "tmp/ImageSessionTemp");
    writeFile(dir / "tmp/ImageSessionTemp", "x");
    EXPECT_FALSE(VoruzaImageSession::sessionForCloudEndpoint(nullptr));
    std::filesystem::remove(dir / "tmp/ImageSessionTemp");
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // Only a name is returned: no file exists at it afterwards, so creating the file is up to the
    // caller.
    std::string file = session->createTmpFile();
    EXPECT_EQ(std::filesystem::path(file).parent_path(), dir / "tmp/ImageSessionTemp");
    EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("temp", 0), 0u);
    // The first name was never turned into a file, yet the second differs. Uniqueness therefore
    // does not depend on finding the earlier file on disk.
    EXPECT_NE(session->createTmpFile(), file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Uses no fixture, because these checks are static functions that need neither a session nor a
// server.
TEST(ImageSessionValidity, HrefsAndInputs)
{
    struct Case {
        const char* href;
        bool valid;
    };
    // A lone "/" and a leading "//" are refused, while the leading slash itself is optional. The
    // last case does not begin with a slash at all, but has "//" at the start of its second line
    // and is refused too.
    for (const Case& c : {Case{"/", false}, Case{"//files/a.psd", false}, Case{"/files/a.psd", true},
                          Case{"files/a.psd", true}, Case{"a\n//b", false}}) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(VoruzaImageSession::imageHrefIsValid(c.href), c.valid);
        // The same href wrapped in a resource must get the same verdict, so the two checks cannot
        // drift apart.
        auto stored = VoruzaStorageResourceItem::create();
        stored->setHref(std::string(c.href));
        EXPECT_EQ(VoruzaImageSession::imageInputIsValid(*stored), c.valid);
    }
    TempDir dir;
    auto local = VoruzaStorageResourceItem::create();
    // For a resource with a local path, validity depends on the disk at the moment of the call:
    // the same object is refused before the file is written and accepted afterwards.
    local->setPath(dir / "missing.png");
    EXPECT_FALSE(VoruzaImageSession::imageInputIsValid(*local));
    writeFile(dir / "missing.png", "x");
    EXPECT_TRUE(VoruzaImageSession::imageInputIsValid(*local));
    // A resource with neither href nor path passes. A valid answer therefore does not mean that
    // there is anything to send.
    EXPECT_TRUE(VoruzaImageSession::imageInputIsValid(*VoruzaStorageResourceItem::create()));
}

namespace {

using Resource = std::shared_ptr<VoruzaStorageResourceItem>;

// Without data, the resource's data is left unset rather than set to empty content. The etag is
// assigned either way, so nullopt states outright that there is none.
Resource manifestResource(std::optional<std::string> data, std::optional<std::string> etag)
{
    auto resource = VoruzaStorageResourceItem::create();
    if (data)
        resource->setData(ns::Data::fromString(*data));
    resource->setEtag(std::move(etag));
    return resource;
}

// Returns the message of the argument exception, or an empty string if the call returns normally.
// Other exception types are not caught and fail the test.
std::string raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ns::InvalidArgumentException& exception) {
        return exception.what();
    }
    return "";
}

} // namespace

TEST_F(ImageSessionTest, ManifestURLsAndRefusedArguments)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    const std::string base = server.url("/api/psd/");
    struct Case {
        const char* psd;
        const char* composite;
        std::string url;
    };
    // The first two cases must give the same URL: an href that is already escaped is not escaped
    // again, so "%20" does not become "%2520". The third shows that a missing leading slash
    // changes nothing. The composite href is a query value, so its slashes become %2F and its "&"
    // becomes %26; left bare, that "&" would start a new parameter.
    for (const Case& c :
         {Case{"/files/a b.psd", "/assets/psd/123", base + "files/a%20b.psd/manifest?dcx=%2Fassets%2Fpsd%2F123"},
          Case{"/files/a%20b.psd", "/assets/psd/123", base + "files/a%20b.psd/manifest?dcx=%2Fassets%2Fpsd%2F123"},
          Case{"files/a.psd", "/assets/psd", base + "files/a.psd/manifest?dcx=%2Fassets%2Fpsd"},
          Case{"/f/x~y_z.psd", "/assets/psd/a b&c", base + "f/x~y_z.psd/manifest?dcx=%2Fassets%2Fpsd%2Fa%20b%26c"}}) {
        SCOPED_TRACE(c.psd);
        auto url = session->manifestURL(c.psd, c.composite);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.url);
    }

    // The resource is in order, so in the cases that use it only the hrefs can be at fault.
    auto resource = manifestResource("{}", "e1");
    // Refused arguments raise an exception in the call itself, so the completion handler can be
    // null here.
    auto read = [&](std::optional<std::string> psd, std::optional<std::string> composite) {
        return raised([&] { session->getManifest(resource, psd, composite, 4, nullptr, nullptr); });
    };
    struct Refusal {
        const char* name;
        std::function<std::string()> call;
        const char* reason;
    };
    // Escapes are seen through before the path is judged: "/files/%2E%2E/etc/a.psd" stands for
    // "/files/../etc/a.psd", and "%2F..%2F" hides the same step inside what looks like one
    // segment. A single dot, an escaped NUL and a malformed escape are refused as well. The
    // blocking case calls the overload with five arguments, where the last null is the error
    // pointer and not a handler.
    const Refusal refusals[] = {
        {"no PSD href", [&] { return read(std::nullopt, "/assets/psd"); }, "Argument 'psdHref' must not be nil."},
        {"two slashes", [&] { return read("//files/a.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"an escaped ..", [&] { return read("/files/%2E%2E/etc/a.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"a plain .", [&] { return read("/files/./a.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"an escaped slash and ..", [&] { return read("/files%2F..%2Fa.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"NUL", [&] { return read("/files/a%00.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"a broken escape", [&] { return read("/files/a%G1.psd", "/assets/psd"); }, "psdHref is invalid"},
        {"no composite href", [&] { return read("/files/a.psd", std::nullopt); },
         "Argument 'compositeHref' must not be nil."},
        {"composite /", [&] { return read("/files/a.psd", "/"); }, "compositeHref is invalid"},
        {"blocking without a resource",
         [&] { return raised([&] { session->getManifest(nullptr, "/files/a.psd", "/assets/psd", 4, nullptr); }); },
         "Argument 'resource' must not be nil."},
        {"update with a missing local file",
         [&] {
             // An update sends the resource's content, so a local path without a file is refused
             // before a request is made, by the same rule as for image inputs.
             auto local = VoruzaStorageResourceItem::create();
             local->setPath(dir / "gone.json");
             return raised(
                 [&] { session->updatePSD("/files/a.psd", local, "/assets/psd", false, 4, nullptr, nullptr); });
         },
         "resource is invalid"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(), r.reason);
    }
    // Covers the URL cases too: manifestURL() builds the address without contacting the server.
    EXPECT_TRUE(manifestRequests.empty());
}

TEST_F(ImageSessionTest, ManifestReadsAndUpdates)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // Turns a call with a callback into one that waits. The argument is a function that receives
    // the handler and starts the request, so reads and updates can share it.
    auto await = [](auto start) {
        Handed<std::pair<Resource, ns::ErrorPtr>> done;
        start([hand = done.hand()](const Resource& resource, const ns::ErrorPtr& error) { hand({resource, error}); });
        return done.take().value_or(std::pair<Resource, ns::ErrorPtr>{});
    };
    // The space in this href makes each read exercise the escaping, which is checked on the
    // recorded target below.
    auto read = [&](const Resource& resource) {
        return await([&](auto handler) {
            session->getManifest(resource, "/files/a b.psd", "/assets/psd", 4, nullptr, handler);
        });
    };
    auto update = [&](const Resource& resource, bool overwrite) {
        return await([&](auto handler) {
            session->updatePSD("/files/a.psd", resource, "/assets/psd/9", overwrite, 4, nullptr, handler);
        });
    };

    // Reads: 200 with an etag fills both; without one the data is kept but the read fails; 304 keeps all.
    body = R"({"id":"m"})";
    // The quotes are part of the value and must be kept, since the etag is compared with them
    // further down.
    etag = "\"v1\"";
    auto resource = manifestResource(std::nullopt, std::nullopt);
    auto [filled, error] = read(resource);
    EXPECT_FALSE(error);
    // The caller's own object comes back, filled in place, not a new one.
    ASSERT_EQ(filled, resource);
    EXPECT_EQ(resource->data()->toString(), body);
    EXPECT_EQ(resource->etag(), "\"v1\"");
    EXPECT_EQ(manifestRequests.back().method, "GET");
    // In httplib the target is the path and query as they arrived, still escaped, so this checks
    // the escaping itself.
    EXPECT_EQ(manifestRequests.back().target, "/api/psd/files/a%20b.psd/manifest?dcx=%2Fassets%2Fpsd");

    // From here on no ETag header is sent.
    etag.clear();
    body = R"({"id":"new"})";
    auto unnamed = read(resource);
    EXPECT_FALSE(unnamed.first);
    ASSERT_TRUE(unnamed.second);
    EXPECT_EQ(unnamed.second->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(unnamed.second->code(), 2);
    EXPECT_EQ(unnamed.second->localizedDescription(), "Missing header field 'etag'");
    // The data has already been replaced although the read reported an error. After this failure a
    // caller cannot assume that the resource still holds its old content.
    EXPECT_EQ(resource->data()->toString(), body);

    // For a manifest read 304 is a success, whereas an image operation reports it as an error. The
    // etag is still cleared, so this answer needs no ETag header either.
    status = 304;
    body.clear();
    auto kept = manifestResource("mine", "e7");
    auto notModified = read(kept);
    EXPECT_FALSE(notModified.second);
    EXPECT_EQ(notModified.first, kept);
    EXPECT_EQ(kept->data()->toString(), "mine");
    EXPECT_EQ(kept->etag(), "e7");

    // Updates: If-Match is "*" with overwriting, the etag without, and absent with neither; the answer's
    // manifest and etag replace the caller's.
    struct Case {
        bool overwrite;
        std::optional<std::string> etag;
        std::optional<std::string> ifMatch;
    };
    status = 201;
    body = R"({"id":"stored"})";
    etag = "v2";
    // In the first case the resource has the etag "e1", but overwriting wins and "*" is sent. In
    // the last there is nothing to compare with, so the header must be absent rather than empty.
    for (const Case& c : {Case{true, "e1", "*"}, Case{false, "e1", "e1"}, Case{false, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.ifMatch.value_or("none"));
        auto manifest = manifestResource(R"({"id":"edited"})", c.etag);
        auto [stored, failure] = update(manifest, c.overwrite);
        EXPECT_FALSE(failure);
        EXPECT_EQ(stored, manifest);
        // A reference into the vector, good until another manifest request is recorded. The next
        // one comes only with the next round of the loop.
        const httplib::Request& sent = manifestRequests.back();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.target, "/api/psd/files/a.psd/manifest?dcx=%2Fassets%2Fpsd%2F9");
        // The recorded request is a copy, so it still shows the edited manifest after the answer
        // has overwritten the caller's resource.
        EXPECT_EQ(sent.body, R"({"id":"edited"})");
        EXPECT_EQ(sent.has_header("If-Match") ? std::optional<std::string>(sent.get_header_value("If-Match"))
                                              : std::nullopt,
                  c.ifMatch);
        EXPECT_EQ(manifest->data()->toString(), body);
        EXPECT_EQ(manifest->etag(), "v2");
    }
    // The server does not compare etags; the 412 is canned. What is checked is that a failed
    // precondition reaches the caller as an error with no resource.
    status = 412;
    auto refused = update(manifestResource("{}", "old"), false);
    EXPECT_FALSE(refused.first);
    ASSERT_TRUE(refused.second);
    EXPECT_EQ(refused.second->domain(), VoruzaAssetErrorDomain);

    // Blocking: an answer comes back as the resource; a held one times out and the request is cancelled.
    status = 200;
    // A non-empty etag is needed for the read to succeed. The body is still the one left from the
    // updates.
    etag = "v3";
    ns::ErrorPtr blockingError;
    auto blocking = manifestResource(std::nullopt, std::nullopt);
    EXPECT_EQ(session->getManifest(blocking, "/files/a.psd", "/assets/psd", 4, &blockingError), blocking);
    EXPECT_FALSE(blockingError);
    EXPECT_EQ(blocking->etag(), "v3");
    // The server now parks the request instead of answering, so the short timeout is what ends the
    // blocking call.
    holdManifest = true;
    session->blockingReadTimeout = 0.3;
    EXPECT_FALSE(session->getManifest(blocking, "/files/a.psd", "/assets/psd", 4, &blockingError));
    ASSERT_TRUE(blockingError);
    EXPECT_EQ(blockingError->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(blockingError->code(), ns::kURLErrorTimedOut);
    // Lets the parked handler finish, so that it is not still waiting when the fixture stops the
    // server.
    server.release();
}

// What each operation sends, and what it refuses before sending.
TEST_F(ImageSessionTest, OperationsAndTheirDocuments)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // An empty JSON object with status 200 is enough for an operation to succeed, which leaves
    // this test free to look only at the documents sent.
    contentType = "application/vnd.voruza.image-operation+json";
    body = "{}";
    // Does not check the href, so bad ones can be passed in. Operations treat them differently:
    // contentAwareFill leaves out the mask "//mask.png" and still sends its request, whereas
    // render refuses the image "//a.psd".
    auto stored = [](const std::string& href) {
        auto item = VoruzaStorageResourceItem::create();
        item->setHref(href);
        return item;
    };
    // Disposition 0 has no single effect. deblur refuses it, autoTone sends it, and
    // contentAwareFill turns it into a false flag: for the image, outputImage is false although
    // "image" stays among the outputs; for the nnf, the output is dropped too.
    auto out = [](long disposition) {
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = disposition;
        // An output without a media range, location or precondition is left out of the document.
        output->mediaRange = "image/png";
        return output;
    };
    // Has no leading slash on purpose, so that the slash added in the document can be told from
    // the caller's value, which must stay as it is.
    const auto image = stored("files/a.psd");
    using Start = std::function<void(VoruzaImageSession::Completion)>;
    using S = VoruzaImageSession;
    auto& x = *session;
    // An empty path marks a refusal, for which only the error fields count. Otherwise the options
    // and the key lists are compared with the document; both lists must be in alphabetical order,
    // because the keys found are sorted first.
    struct Case {
        const char* name;
        Start start;
        std::string path;        // empty: refused before sending
        std::string errorDomain; // when refused
        std::string message;     // when refused
        ns::Value options;       // the document's options (null: none)
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
    };
    auto d = [](std::initializer_list<std::pair<const std::string, ns::Value>> entries) {
        return ns::Value(ns::Dictionary::create(entries));
    };
    // Refusals do not share one domain. In these cases render and createLN report theirs in the
    // URL domain and the other operations in the network domain.
    const std::string net = VoruzaNetworkErrorDomain;
    const std::string url = ns::kURLErrorDomain;
    // Some rows depend on how arguments interact. autoCrop without ratios sends neither
    // perAspectRatio nor sortType, though both were passed. When upright gets a bad adjust and a
    // bad calibrate, the adjust error is the one reported. deblur names its output "image" for one
    // kernel and "images" for two. The 2.5f passed to upright equals the double 2.5 exactly, so
    // the options can be compared for equality.
    const Case cases[] = {
        {"autocrop sort 4",
         [&](auto h) { x.autoCrop(image, 3, true, ns::Array::create({1.5}), true, 4, out(1), 4, nullptr, h); },
         "",
         net,
         "Unknown autoCrop sort type",
         ns::Value(),
         {},
         {}},
        {"autocrop sort 3",
         [&](auto h) { x.autoCrop(image, 3, true, ns::Array::create({1.5}), false, 3, out(1), 4, nullptr, h); },
         "/api/autocrop",
         "",
         "",
         d({{"numSuggestions", 3},
            {"faceDetect", true},
            {"aspectRatios", ns::Array::create({1.5})},
            {"perAspectRatio", false},
            {"sortType", "cutThrough"}}),
         {"image"},
         {"output"}},
        {"autocrop without ratios",
         [&](auto h) { x.autoCrop(image, 2, false, ns::Value(), true, 0, out(1), 4, nullptr, h); },
         "/api/autocrop",
         "",
         "",
         d({{"numSuggestions", 2}, {"faceDetect", false}}),
         {"image"},
         {"output"}},
        {"autotone, disposition 0",
         [&](auto h) { x.autoTone(image, true, false, out(0), 4, nullptr, h); },
         "/api/autotone",
         "",
         "",
         d({{"faceDetect", true}, {"exportCurve", false}, {"applyCurve", false}}),
         {"image"},
         {"image"}},
        {"upright adjust 5, calibrate 9",
         [&](auto h) { x.upright(image, 5, 9, 2.5f, false, 0, out(1), 4, nullptr, h); },
         "",
         net,
         "Unknown adjust type",
         ns::Value(),
         {},
         {}},
        {"upright calibrate 9",
         [&](auto h) { x.upright(image, 0, 9, 2.5f, false, 0, out(1), 4, nullptr, h); },
         "",
         net,
         "Unknown caliber type",
         ns::Value(),
         {},
         {}},
        {"upright",
         [&](auto h) { x.upright(image, 1, 2, 2.5f, true, 2, out(1), 4, nullptr, h); },
         "/api/upright",
         "",
         "",
         d({{"adjust", "eye_level"},
            {"calibrate", "allfix_k"},
            {"f", 2.5},
            {"faceDetect", true},
            {"crop", "smartFill"},
            {"applyMatrix", true}}),
         {"image"},
         {"image"}},
        {"deblur, one kernel",
         [&](auto h) { x.deblur(image, 1, 2, 1, 0, true, out(1), 4, nullptr, h); },
         "/api/deblur",
         "",
         "",
         d({{"noiseLevel", 1}, {"kernelSize", 2}, {"maxKernels", 1}, {"kernelIndex", 0}, {"optimized", true}}),
         {"image"},
         {"image"}},
        {"deblur, two kernels",
         [&](auto h) { x.deblur(image, 1, 2, 2, 0, false, out(1), 4, nullptr, h); },
         "/api/deblur",
         "",
         "",
         d({{"noiseLevel", 1}, {"kernelSize", 2}, {"maxKernels", 2}, {"kernelIndex", 0}, {"optimized", false}}),
         {"image"},
         {"images"}},
        {"deblur, disposition 0",
         [&](auto h) { x.deblur(image, 1, 2, 2, 0, false, out(0), 4, nullptr, h); },
         "",
         net,
         "Disposition type no allowed",
         ns::Value(),
         {},
         {}},
        {"fill, bad mask, nnf disposition 0",
         [&](auto h) { x.contentAwareFill(image, stored("//mask.png"), 1, out(1), out(0), 4, nullptr, h); },
         "/api/contentawarefill",
         "",
         "",
         d({{"fillType", "gb"}, {"outputNNF", false}, {"outputImage", true}}),
         {"image"},
         {"image"}},
        {"fill with mask and nnf",
         [&](auto h) { x.contentAwareFill(image, stored("m.png"), 3, out(0), out(1), 4, nullptr, h); },
         "/api/contentawarefill",
         "",
         "",
         d({{"fillType", "lbc"}, {"outputNNF", true}, {"outputImage", false}}),
         {"image", "mask"},
         {"image", "nnf"}},
        {"fill type 4",
         [&](auto h) { x.contentAwareFill(image, nullptr, 4, out(1), nullptr, 4, nullptr, h); },
         "",
         net,
         "Unknown fill type",
         ns::Value(),
         {},
         {}},
        {"describe with a comp",
         [&](auto h) { x.describePSD(image, 5, out(1), 4, nullptr, h); },
         "/api/introspect",
         "",
         "",
         d({{"layerCompId", 5}}),
         {"image"},
         {"output"}},
        {"describe",
         [&](auto h) { x.describePSD(image, ns::Value(), out(1), 4, nullptr, h); },
         "/api/introspect",
         "",
         "",
         ns::Value(),
         {"image"},
         {"output"}},
        {"render",
         [&](auto h) {
             // Null arguments leave no key in the document, and neither does the true that follows
             // the fit. Fit 1 becomes "constrain", the layer IDs are joined into the single string
             // "3, 7, 12", and layer types of 0 add no key.
             x.render(image, ns::Value(), ns::Value(), ns::Value(), 512, ns::Value(), 1L, ns::Value(true), ns::Value(),
                      9, ns::Value(), std::vector<ns::Value>{3, 7, 12}, 0, out(1), 4, nullptr, h);
         },
         "/api/render",
         "",
         "",
         d({{"width", 512}, {"fit", "constrain"}, {"layerCompID", 9}, {"exportLayerIDs", "3, 7, 12"}}),
         {"image"},
         {"image"}},
        {"render with types, no fit",
         [&](auto h) {
             // The counterpart of the case above: with no fit and no list of IDs those keys are
             // absent, while layer types of 1 are sent as a number.
             x.render(image, 4, "Red", 2, ns::Value(), ns::Value(), std::nullopt, ns::Value(), ns::Value(), ns::Value(),
                      ns::Value(), std::nullopt, 1, out(1), 4, nullptr, h);
         },
         "/api/render",
         "",
         "",
         d({{"scale", 2}, {"layerID", 4}, {"layerName", "Red"}, {"exportLayerTypes", 1u}}),
         {"image"},
         {"image"}},
        {"render fit 7",
         [&](auto h) {
             // Leaving the fit out is allowed, as the previous case shows, but a number that maps
             // to no name is refused.
             x.render(image, ns::Value(), ns::Value(), ns::Value(), ns::Value(), ns::Value(), 7L, ns::Value(),
                      ns::Value(), ns::Value(), ns::Value(), std::nullopt, 0, out(1), 4, nullptr, h);
         },
         "",
         url,
         "Unknown fit type",
         ns::Value(),
         {},
         {}},
        {"render an invalid PSD",
         [&](auto h) {
             // The fit is a known one, so the refusal can only come from the image.
             x.render(stored("//a.psd"), ns::Value(), ns::Value(), ns::Value(), ns::Value(), ns::Value(), 1L,
                      ns::Value(), ns::Value(), ns::Value(), ns::Value(), std::nullopt, 0, out(1), 4, nullptr, h);
         },
         "",
         url,
         "image nil or invalid",
         ns::Value(),
         {},
         {}},
        {"autotone without an image",
         [&](auto h) { x.autoTone(nullptr, true, false, out(1), 4, nullptr, h); },
         "",
         net,
         "image nil or invalid",
         ns::Value(),
         {},
         {}},
        {"vector file",
         [&](auto h) { x.createLN(out(2), std::vector<S::Resource>{stored("files/x.png")}, 4, nullptr, h); },
         "/api/createln",
         "",
         "",
         ns::Value(),
         {"manifest"},
         {"lnfile"}},
        {"vector file without images",
         [&](auto h) { x.createLN(out(2), std::vector<S::Resource>{}, 4, nullptr, h); },
         "",
         url,
         "image nil",
         ns::Value(),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the start, so that a refused case can show that nothing arrived and a
        // sent one that exactly one document did.
        std::size_t sent = documents.size();
        Handed<Outcome> done;
        c.start([hand = done.hand()](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
            hand({result, error, std::this_thread::get_id()});
        });
        Outcome outcome = done.take().value_or(Outcome{});
        // Unlike the refusal for want of a URL, a refused argument is also reported on another
        // thread, so callers get these errors after the call and not inside it.
        EXPECT_NE(outcome.thread, std::this_thread::get_id());
        if (c.path.empty()) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.errorDomain);
            // The code is 0 for all of these refusals; only the domain and the message tell them
            // apart.
            EXPECT_EQ(outcome.error->code(), 0);
            EXPECT_EQ(outcome.error->localizedDescription(), c.message);
            EXPECT_EQ(documents.size(), sent);
            continue;
        }
        ASSERT_TRUE(outcome.result) << detailsOf(outcome.error);
        ASSERT_EQ(documents.size(), sent + 1);
        EXPECT_EQ(paths.back(), c.path);
        auto document = ns::JSONSerialization::JSONObjectWithData(documents.back());
        ASSERT_TRUE(document && document->dictionary()) << documents.back();
        const auto& dict = *document->dictionary();
        // Compares dictionaries, so key order does not matter, but an extra or absent key fails.
        // When no options were sent, the lookup must equal a null value.
        EXPECT_EQ(dict.objectForKey("options"), c.options) << documents.back();
        // Gives an empty list for a value that is not a dictionary, so a badly formed document
        // shows up as a mismatch instead of a null dereference.
        auto keys = [](const ns::Value& value) {
            auto keys = value.dictionary() ? value.dictionary()->allKeys() : std::vector<std::string>{};
            std::sort(keys.begin(), keys.end());
            return keys;
        };
        EXPECT_EQ(keys(dict.objectForKey("inputs")), c.inputs) << documents.back();
        EXPECT_EQ(keys(dict.objectForKey("outputs")), c.outputs) << documents.back();
        // Takes the first expected input, so a case that is sent must list at least one.
        const ns::Value& input = dict.objectForKey("inputs").dictionary()->objectForKey(c.inputs.front());
        // Inputs go as {"href": ...}, the href given a leading "/" (the vector file's is the first image's href).
        ASSERT_TRUE(input.dictionary());
        EXPECT_EQ(input.dictionary()->objectForKey("href"),
                  ns::Value(c.inputs.front() == "manifest" ? "/files/x.png" : "/files/a.psd"));
        // Only the fill with an nnf output has two outputs. The nnf accepts "*" even though out()
        // asked for image/png.
        if (c.outputs.size() > 1) {
            EXPECT_EQ(
                dict.objectForKey("outputs").dictionary()->objectForKey("nnf").dictionary()->objectForKey("accept"),
                ns::Value("*"));
        }
    }
    // The caller's resource keeps its href.
    EXPECT_EQ(image->href(), "files/a.psd");
    // describePSD raises an exception for a nil or invalid PSD, where autoTone and render report a
    // bad image through the completion handler.
    EXPECT_EQ(raised([&] { x.describePSD(nullptr, ns::Value(), out(1), 4, nullptr, nullptr); }),
              "Argument 'psd' must not be nil.");
    EXPECT_EQ(raised([&] { x.describePSD(stored("/"), ns::Value(), out(1), 4, nullptr, nullptr); }), "psd is invalid");
}

// A real PSD described through the session: the service's stand-in runs psd_describe.py on the stored file the
// document names and answers with its preview, which then reads as ImageMagick made the PSD.
TEST_F(ImageSessionTest, DescribesAnImageMagickPSD)
{
    // Mirrors the href: the root folder followed by "/files/im.psd" is the stored file, so the
    // handler can find it by joining the two strings.
    std::filesystem::create_directories(dir / "root/files");
    // Hides the fixture's status, which plays no part here because the custom handler sets its
    // own.
    int status = -1;
    // The base image sets the 200x100 canvas, and -repage places each layer on it. Error output is
    // merged into the returned text so that a failed command explains itself in the assertion
    // message.
    std::string made = ns::testing::run(
        "convert-im6.q16 -size 200x100 xc:white \\( -size 40x30 xc:red -set label Red -repage +10+20 \\) "
        "\\( -size 30x30 xc:blue -set label Blue -repage +120+50 \\) '" +
            dir / "root/files/im.psd" + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    const std::string root = dir / "root";
    const std::string work = dir / "described";
    // Captures local variables by reference, so it may run only while this test is waiting for its
    // answer.
    operationHandler = [&](const httplib::Request& req, httplib::Response& res) {
        auto document = ns::JSONSerialization::JSONObjectWithData(req.body);
        const ns::Value& href = document->dictionary()
                                    ->objectForKey("inputs")
                                    .dictionary()
                                    ->objectForKey("image")
                                    .dictionary()
                                    ->objectForKey("href");
        int described = -1;
        tool("psd_describe.py", "'" + root + *href.string() + "' '" + work + "'", &described);
        // If the script fails, the answer is a 500, so the operation fails too instead of
        // delivering an unusable preview.
        res.status = described == 0 ? 200 : 500;
        // The JSON part must call the output "output", the name describePSD gives it, and not
        // "image" as in imageAnswer().
        res.set_content("--B\r\nContent-ID: <doc>\r\nContent-Type: application/json\r\n\r\n"
                        R"({"outputs": {"output": {"href": "cid:preview"}}})"
                        "\r\n--B\r\nContent-ID: <preview>\r\nContent-Type: application/json\r\n\r\n" +
                            readFile(work + "/preview.json") + "\r\n--B--\r\n",
                        "multipart/related; boundary=B");
    };
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    auto psd = VoruzaStorageResourceItem::create();
    psd->setHref(std::string("files/im.psd"));
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->path = dir / "preview.json";
    Handed<Outcome> done;
    session->describePSD(psd, ns::Value(), output, 4, nullptr,
                         [hand = done.hand()](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                             hand({result, error, std::this_thread::get_id()});
                         });
    Outcome outcome = done.take().value_or(Outcome{});
    ASSERT_TRUE(outcome.result) << detailsOf(outcome.error);
    // The preview must pass through the multipart answer byte for byte.
    EXPECT_EQ(readFile(dir / "preview.json"), readFile(work + "/preview.json"));
    ns::ErrorPtr error;
    auto preview = VoruzaPSDPreview::psdPreviewFromFile(dir / "preview.json", "im.psd", &error);
    ASSERT_TRUE(preview) << detailsOf(error);
    EXPECT_EQ(preview->bounds(), cg::Rect(0, 0, 200, 100));
    ASSERT_TRUE(preview->layerNodes());
    // Three images went into the command, but only two are layers: ImageMagick takes the first one
    // as the merged picture of the PSD.
    ASSERT_EQ(preview->layerNodes()->size(), 2u);
    EXPECT_EQ((*preview->layerNodes())[0]->name(), "Red");
    // Origin and size follow from the command: "-size 40x30" with "-repage +10+20" gives x 10, y
    // 20, width 40 and height 30. The nodes are in the order in which the layers were given.
    EXPECT_EQ((*preview->layerNodes())[0]->bounds(), cg::Rect(10, 20, 40, 30));
    EXPECT_EQ((*preview->layerNodes())[1]->name(), "Blue");
    EXPECT_EQ((*preview->layerNodes())[1]->bounds(), cg::Rect(120, 50, 30, 30));
}

} // namespace image_session_test
