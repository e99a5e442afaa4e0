#include "model/assets/psd/VoruzaImageSession.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/Exception.h"
#include "platform/net/URLError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using namespace psdtest;

namespace {

struct Outcome {
    VoruzaImageOperation::Ptr result;
    ns::ErrorPtr error;
    std::thread::id thread;
};

class ImageSessionTest : public ::testing::Test {
protected:
    ImageSessionTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::FileManager::setRootsForTesting(dir.path());
        ns::setReachabilityProvider(reachability);
        server.server.Post(R"(/api/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            paths.push_back(req.path);
            res.status = status;
            if (!body.empty() || !contentType.empty())
                res.set_content(body, contentType);
        });
        server.server.Get(R"(/api/psd/(.*)/manifest)",
                          [this](const httplib::Request& req, httplib::Response& res) { answerManifest(req, res); });
        server.server.Put(R"(/api/psd/(.*)/manifest)",
                          [this](const httplib::Request& req, httplib::Response& res) { answerManifest(req, res); });
        server.start();
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(server.url("/api"))},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                         ns::PropertyListFormat::XML);
        ns::AppConfiguration::setPathForTesting(dir / "Configuration.plist");
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
    }
    ~ImageSessionTest() override
    {
        VoruzaImageSession::resetSharedSessionForTesting();
        ns::setPhysicalMemoryForTesting(std::nullopt);
        ns::setResidentMemoryForTesting(std::nullopt);
        server.stop();
        ns::AppConfiguration::setPathForTesting("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::FileManager::setRootsForTesting("");
        ns::Bundle::setMainBundlePath("");
    }
    // One round trip of an operation writing its "image" output to `out`.
    Outcome run(const VoruzaImageSession::Ptr& session, const std::string& out, bool* returnedRequest = nullptr)
    {
        VoruzaImageOperation operation;
        operation.inputs["image"] = std::string("/files/a.psd");
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        output->path = out;
        operation.outputDispositions["image"] = output;
        std::promise<Outcome> done;
        auto request =
            session->performImageOperation("autotone", operation, 4, nullptr,
                                           [&done](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                                               done.set_value({result, error, std::this_thread::get_id()});
                                           });
        if (returnedRequest)
            *returnedRequest = bool(request);
        return done.get_future().get();
    }
    void answerManifest(const httplib::Request& req, httplib::Response& res)
    {
        {
            std::lock_guard lock(mutex);
            manifestRequests.push_back(req);
        }
        if (holdManifest)
            server.hold();
        res.status = status;
        if (!etag.empty())
            res.set_header("ETag", etag);
        if (!body.empty())
            res.set_content(body, "application/json");
    }
    std::vector<std::string> tmpFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp/ImageSessionTemp"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ns::testing::ManualClockScope clock;
    TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TestServer server;
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<httplib::Request> manifestRequests;
    bool holdManifest = false;
    std::string etag;
    int status = 200;
    std::string body;
    std::string contentType;
};

const std::string kPNG = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

std::string imageAnswer()
{
    return "--B\r\nContent-ID: <doc>\r\nContent-Type: application/json\r\n\r\n"
           R"({"outputs": {"image": {"href": "cid:one"}}})"
           "\r\n--B\r\nContent-ID: <one>\r\nContent-Type: image/png\r\n\r\n" +
           kPNG + "\r\n--B--\r\n";
}

} // namespace

TEST_F(ImageSessionTest, EndpointsAndTheSharedSession)
{
    struct Case {
        std::int64_t endpoint;
        std::optional<std::string> url;
    };
    for (const Case& c :
         {Case{1, server.url("/api/")}, Case{2, std::string("https://stage.invalid/")},
          Case{3, std::string("https://labs.invalid/")}, Case{0, std::nullopt}, Case{4, std::nullopt}}) {
        SCOPED_TRACE(c.endpoint);
        auth.auth().setEndpoint(c.endpoint);
        auto endpoint = VoruzaImageSession::serviceEndpoint();
        EXPECT_EQ(endpoint->serviceType(), 1);
        auto found = endpoint->serviceURLs().find(VoruzaImageSession::kSchemaId);
        EXPECT_EQ(found == endpoint->serviceURLs().end() ? std::nullopt
                                                         : std::optional<std::string>(found->second.absoluteString()),
                  c.url);
        if (!c.url) {
            // No URL: the session is made, but each operation ends at once, on this thread, with code 9.
            auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
            ASSERT_TRUE(session);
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
    auth.auth().setEndpoint(1);
    auto shared = VoruzaImageSession::sharedSession();
    EXPECT_EQ(VoruzaImageSession::sharedSession(), shared);
    EXPECT_EQ(shared->disconnectionNotifier(), std::string(VoruzaImageServiceDisconnectedNotification));
    EXPECT_FALSE(shared->isCacheConfigured());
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
        body = c.multipart ? imageAnswer() : c.status == 400 ? R"({"message": "no"})" : "";
        contentType = c.multipart ? "multipart/related; boundary=B" : "application/vnd.voruza.image-operation+json";
        std::filesystem::remove(dir / "out.png");
        Outcome outcome = run(session, dir / "out.png");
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
    ns::setPhysicalMemoryForTesting(4000);
    ns::setResidentMemoryForTesting(999);
    EXPECT_TRUE(run(session, dir / "below.png").result);
    ns::setResidentMemoryForTesting(1000);
    Outcome outcome = run(session, dir / "at.png");
    EXPECT_FALSE(outcome.result);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(outcome.error->code(), 9);
    EXPECT_EQ(detailsOf(outcome.error), "Could not complete operation because of memory pressure");
    EXPECT_EQ(readFile(dir / "at.png"), kPNG);
    EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
}

TEST_F(ImageSessionTest, TheTemporaryFolderMustBeAFolder)
{
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "tmp/ImageSessionTemp");
    EXPECT_FALSE(VoruzaImageSession::sessionForCloudEndpoint(nullptr));
    std::filesystem::remove(dir / "tmp/ImageSessionTemp");
    writeFile(dir / "tmp/ImageSessionTemp", "x");
    EXPECT_FALSE(VoruzaImageSession::sessionForCloudEndpoint(nullptr));
    std::filesystem::remove(dir / "tmp/ImageSessionTemp");
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    std::string file = session->createTmpFile();
    EXPECT_EQ(std::filesystem::path(file).parent_path(), dir / "tmp/ImageSessionTemp");
    EXPECT_EQ(std::filesystem::path(file).filename().string().rfind("temp", 0), 0u);
    EXPECT_NE(session->createTmpFile(), file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ImageSessionValidity, HrefsAndInputs)
{
    struct Case {
        const char* href;
        bool valid;
    };
    for (const Case& c : {Case{"/", false}, Case{"//files/a.psd", false}, Case{"/files/a.psd", true},
                          Case{"files/a.psd", true}, Case{"a\n//b", false}}) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(VoruzaImageSession::imageHrefIsValid(c.href), c.valid);
        auto stored = VoruzaStorageResourceItem::create();
        stored->setHref(std::string(c.href));
        EXPECT_EQ(VoruzaImageSession::imageInputIsValid(*stored), c.valid);
    }
    TempDir dir;
    auto local = VoruzaStorageResourceItem::create();
    local->setPath(dir / "missing.png");
    EXPECT_FALSE(VoruzaImageSession::imageInputIsValid(*local));
    writeFile(dir / "missing.png", "x");
    EXPECT_TRUE(VoruzaImageSession::imageInputIsValid(*local));
    EXPECT_TRUE(VoruzaImageSession::imageInputIsValid(*VoruzaStorageResourceItem::create()));
}

namespace {

using Resource = std::shared_ptr<VoruzaStorageResourceItem>;

Resource manifestResource(std::optional<std::string> data, std::optional<std::string> etag)
{
    auto resource = VoruzaStorageResourceItem::create();
    if (data)
        resource->setData(ns::Data::fromString(*data));
    resource->setEtag(std::move(etag));
    return resource;
}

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

    auto resource = manifestResource("{}", "e1");
    auto read = [&](std::optional<std::string> psd, std::optional<std::string> composite) {
        return raised([&] { session->getManifest(resource, psd, composite, 4, nullptr, nullptr); });
    };
    struct Refusal {
        const char* name;
        std::function<std::string()> call;
        const char* reason;
    };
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
    EXPECT_TRUE(manifestRequests.empty());
}

TEST_F(ImageSessionTest, ManifestReadsAndUpdates)
{
    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    auto await = [](auto start) {
        std::promise<std::pair<Resource, ns::ErrorPtr>> done;
        start([&done](const Resource& resource, const ns::ErrorPtr& error) { done.set_value({resource, error}); });
        return done.get_future().get();
    };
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
    etag = "\"v1\"";
    auto resource = manifestResource(std::nullopt, std::nullopt);
    auto [filled, error] = read(resource);
    EXPECT_FALSE(error);
    ASSERT_EQ(filled, resource);
    EXPECT_EQ(resource->data()->toString(), body);
    EXPECT_EQ(resource->etag(), "\"v1\"");
    EXPECT_EQ(manifestRequests.back().method, "GET");
    EXPECT_EQ(manifestRequests.back().target, "/api/psd/files/a%20b.psd/manifest?dcx=%2Fassets%2Fpsd");

    etag.clear();
    body = R"({"id":"new"})";
    auto unnamed = read(resource);
    EXPECT_FALSE(unnamed.first);
    ASSERT_TRUE(unnamed.second);
    EXPECT_EQ(unnamed.second->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(unnamed.second->code(), 2);
    EXPECT_EQ(unnamed.second->localizedDescription(), "Missing header field 'etag'");
    EXPECT_EQ(resource->data()->toString(), body);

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
    for (const Case& c : {Case{true, "e1", "*"}, Case{false, "e1", "e1"}, Case{false, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.ifMatch.value_or("none"));
        auto manifest = manifestResource(R"({"id":"edited"})", c.etag);
        auto [stored, failure] = update(manifest, c.overwrite);
        EXPECT_FALSE(failure);
        EXPECT_EQ(stored, manifest);
        const httplib::Request& sent = manifestRequests.back();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.target, "/api/psd/files/a.psd/manifest?dcx=%2Fassets%2Fpsd%2F9");
        EXPECT_EQ(sent.body, R"({"id":"edited"})");
        EXPECT_EQ(sent.has_header("If-Match") ? std::optional<std::string>(sent.get_header_value("If-Match"))
                                              : std::nullopt,
                  c.ifMatch);
        EXPECT_EQ(manifest->data()->toString(), body);
        EXPECT_EQ(manifest->etag(), "v2");
    }
    status = 412;
    auto refused = update(manifestResource("{}", "old"), false);
    EXPECT_FALSE(refused.first);
    ASSERT_TRUE(refused.second);
    EXPECT_EQ(refused.second->domain(), VoruzaAssetErrorDomain);

    // Blocking: an answer comes back as the resource; a held one times out and the request is cancelled.
    status = 200;
    etag = "v3";
    ns::ErrorPtr blockingError;
    auto blocking = manifestResource(std::nullopt, std::nullopt);
    EXPECT_EQ(session->getManifest(blocking, "/files/a.psd", "/assets/psd", 4, &blockingError), blocking);
    EXPECT_FALSE(blockingError);
    EXPECT_EQ(blocking->etag(), "v3");
    holdManifest = true;
    session->blockingReadTimeout = 0.3;
    EXPECT_FALSE(session->getManifest(blocking, "/files/a.psd", "/assets/psd", 4, &blockingError));
    ASSERT_TRUE(blockingError);
    EXPECT_EQ(blockingError->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(blockingError->code(), ns::kURLErrorTimedOut);
    server.release();
}
