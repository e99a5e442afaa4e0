#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/URLSession.h"
#include "publish/base/testing/PortfolioServer.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using publish_testing::partsByPython;
using publish_testing::PortfolioServer;
using publish_testing::sentType;

namespace {

// Some bytes that are no text: a JPEG's start and every byte value, longer than several packets.
ns::Data imageBytes(std::size_t size)
{
    std::string bytes = "\xFF\xD8\xFF\xE0";
    for (std::size_t i = 0; bytes.size() < size; ++i)
        bytes += char((i * 131 + 7) % 256);
    return ns::Data::fromString(bytes);
}

std::string hexDigest(const ns::Data& data)
{
    const std::string script = "import sys, hashlib; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())";
    const std::string file =
        (std::filesystem::temp_directory_path() / ("pelloc-upload-" + std::to_string(::getpid()))).string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(data.bytes(), 1, data.length(), f);
    std::fclose(f);
    std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                       ns::testing::shellQuoted(file));
    std::remove(file.c_str());
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class VoruzaPublishContentUploadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-uploads-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder = pattern;
        ns::testing::FileRoots::use(folder);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        server.releasePath("/v2/wips");
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(folder);
    }

    std::string folder;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishContentUploadsTest, ForegroundUploadsSendTheirTextPartsThenTheImageWithProgressOnMain)
{
    const ns::Data image = imageBytes(40000);
    const std::string digest = hexDigest(image);
    ASSERT_EQ(digest.size(), 64u);
    server.script("", ".*",
                  {200, R"({"wip":{"id":4},"revision":{"id":9},"module":{"url":"https://m.example/1"},)"
                        R"("project":{"id":12},"updated":1})"});
    auto params = ns::Dictionary::create({{"title", ns::Value("Boats")},
                                          {"tags", ns::Value("sea|boat")},
                                          {"mature", ns::Value(0)},
                                          {"description", ns::Value("--Boundary+forged\r\nx")}});
    using Start = std::function<void(VoruzaPublishUploadProgress, VoruzaPublishCompletion)>;
    VoruzaPublishProject::Details details;
    details.title = "Dunes";
    details.fields = "Illustration|Drawing";
    details.coverImage = image;
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* path;
        std::string textParts;
    } cases[] = {
        {"work in progress", [&](auto p, auto c) { VoruzaPublishWorkInProgress::postWipWithData(image, params, p, c); },
         "POST", "/v2/wips", "description|||--Boundary+forged\r\nx\nmature|||0\ntags|||sea|boat\ntitle|||Boats\n"},
        {"revision",
         [&](auto p, auto c) {
             VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(ns::Value(4), image, params, p, c);
         },
         "POST", "/v2/wips/4", "description|||--Boundary+forged\r\nx\nmature|||0\ntags|||sea|boat\ntitle|||rev\n"},
        {"image module",
         [&](auto p, auto c) { VoruzaPublishProject::addImageToProjectWithId(ns::Value(12), image, p, c); }, "POST",
         "/v2/project/editor/12/modules", "type|||image\n"},
        {"draft with a cover", [&](auto p, auto c) { VoruzaPublishProject::startDraftWithDetails(details, p, c); },
         "POST", "/v2/project/editor", "fields|||Illustration|Drawing\ntitle|||Dunes\n"},
        {"update with a cover",
         [&](auto p, auto c) { VoruzaPublishProject::updateProjectWithId(ns::Value(12), details, p, c); }, "PUT",
         "/v2/project/editor/12", "fields|||Illustration|Drawing\ntitle|||Dunes\n"},
    };
    std::set<std::string> boundaries;
    for (const auto& c : cases) {
        std::shared_ptr<VoruzaPublishNetworkResponse> response;
        std::vector<std::int64_t> totals;
        std::int64_t expected = 0;
        bool progressOnMain = true;
        c.start(
            [&](std::int64_t, std::int64_t total, std::int64_t all) {
                progressOnMain = progressOnMain && ns::RunLoop::isMainThread();
                totals.push_back(total);
                expected = all;
            },
            [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { response = r; });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return response != nullptr; })) << c.name;
        EXPECT_TRUE(response->successful) << c.name;
        ASSERT_FALSE(totals.empty()) << c.name;
        EXPECT_EQ(totals.back(), expected) << c.name << ": progress reaches the total";
        EXPECT_TRUE(progressOnMain) << c.name;
        auto sent = ns::testing::lastRequestOf(server);
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        const std::string type = sentType(sent);
        ASSERT_EQ(type.rfind("multipart/form-data; boundary=Boundary+", 0), 0u) << type;
        boundaries.insert(type);
        EXPECT_EQ(std::to_string(sent.body.size()), sent.headers["Content-Length"]);
        EXPECT_EQ(sent.headers["Authorization"], "Bearer access-1");
        EXPECT_EQ(partsByPython(type, sent.body, folder), c.textParts + "image|image.jpeg|image/jpeg|" + digest + "\n")
            << c.name;
    }
    EXPECT_EQ(boundaries.size(), std::size(cases)) << "a random boundary for each body";
}

TEST_F(VoruzaPublishContentUploadsTest, AnUploadGoesInPacketsOnTheClock)
{
    ns::testing::ManualClockScope clock;
    server.script("", ".*", {200, R"({"wip":{"id":4}})"});
    const ns::Data image = imageBytes(70000);
    std::shared_ptr<VoruzaPublishNetworkResponse> response;
    std::vector<std::int64_t> packets;
    VoruzaPublishWorkInProgress::postWipWithData(
        image, nullptr, [&](std::int64_t bytes, std::int64_t, std::int64_t) { packets.push_back(bytes); },
        [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) { response = r; });
    const auto start = clock.clock().now();
    int advances = 0;
    std::atomic<bool> sent{false};
    std::thread driver([&] {
        while (!sent)
            if (clock.clock().waitForWaiterDueWithin(200ms, 50ms)) {
                clock.advance(200ms);
                ++advances;
            }
    });
    const bool answered = ns::testing::runMainUntil([&] { return response != nullptr; });
    sent = true;
    driver.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(response->successful);
    ASSERT_GE(packets.size(), 5u);
    std::int64_t total = 0;
    for (auto bytes : packets) {
        EXPECT_LE(bytes, 16384);
        total += bytes;
    }
    EXPECT_EQ(std::to_string(total), ns::testing::lastRequestOf(server).headers["Content-Length"]);
    // Every pause is 0.2 s of the clock's, one between each two packets.
    EXPECT_EQ(clock.clock().now() - start, advances * ns::Clock::Duration(200ms));
    EXPECT_GE(advances, int(packets.size()) - 1);
}

class BackgroundDelegate : public ns::URLSessionDelegate {
public:
    void URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask& task, const ns::ErrorPtr& error) override
    {
        std::lock_guard lock(mutex);
        completed.push_back({task.taskIdentifier(), error});
        ns::testing::wakeMain();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return completed.size();
    }
    std::mutex mutex; // guards completed
    std::vector<std::pair<std::uint64_t, ns::ErrorPtr>> completed;
};

TEST_F(VoruzaPublishContentUploadsTest, BackgroundUploadsGoFromTheirOwnBodyFilesWhichGoWhenTheyComplete)
{
    auto configuration = ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier("uploads");
    configuration.setSharedContainerIdentifier("group.pelloc.uploads");
    auto delegate = std::make_shared<BackgroundDelegate>();
    auto session = ns::URLSession::sessionWithConfiguration(configuration, delegate);
    const std::string container =
        ns::FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier("group.pelloc.uploads");
    ASSERT_FALSE(container.empty());
    EXPECT_EQ(container.rfind(ns::FileManager::defaultManager()->libraryDirectory() + "/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(container.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* bad : {"", ".", "..", "a/../b"})
        EXPECT_TRUE(ns::FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(bad).empty())
            << bad;

    const ns::Data image = imageBytes(30000);
    const std::string digest = hexDigest(image);
    server.script("POST", "/v2/wips.*", {200, R"({"wip":{"id":4}})"});
    server.holdPath("/v2/wips");
    VoruzaPublishWorkInProgress::postWipWithData(
        image,
        ns::Dictionary::create({{"title", ns::Value("One")}, {"tags", ns::Value("a|b")}, {"mature", ns::Value(1)}}),
        session);
    VoruzaPublishWorkInProgress::postWipWithData(
        image, ns::Dictionary::create({{"title", ns::Value("Two")}, {"description", ns::Value("second")}}), session);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/wips") == 2; }));
    auto bodyFiles = [&] {
        std::vector<std::string> names;
        for (const auto& name : ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(container).value_or(
                 std::vector<std::string>{}))
            names.push_back(name);
        return names;
    };
    auto files = bodyFiles();
    ASSERT_EQ(files.size(), 2u) << "each upload its own file";
    for (const auto& name : files)
        EXPECT_EQ(name.rfind("tempData", 0), 0u) << name;
    server.releasePath("/v2/wips");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return delegate->count() == 2; }));
    EXPECT_TRUE(bodyFiles().empty()) << "each gone once its task completed";
    for (const auto& [id, error] : delegate->completed)
        EXPECT_FALSE(error) << id;

    auto sent = server.requestsTo("/v2/wips");
    ASSERT_EQ(sent.size(), 2u);
    std::set<std::string> boundaries;
    std::set<std::string> bodies;
    for (const auto& request : sent) {
        const std::string type = sentType(request);
        ASSERT_EQ(type.rfind("multipart/form-data; boundary=Boundary+", 0), 0u) << type;
        boundaries.insert(type);
        EXPECT_EQ(request.headers.at("Content-Length"), std::to_string(request.body.size()));
        EXPECT_EQ(request.headers.at("Authorization"), "Bearer access-1");
        EXPECT_EQ(request.query.at("api_key"), "pelloc-app");
        bodies.insert(partsByPython(type, request.body, folder));
    }
    EXPECT_EQ(boundaries.size(), 2u) << "random boundaries";
    EXPECT_EQ(bodies, (std::set<std::string>{
                          "image|image.jpeg|image/jpeg|" + digest + "\ntitle|||One\ndescription|||\ntags|||a|b\n",
                          "image|image.jpeg|image/jpeg|" + digest + "\ntitle|||Two\ndescription|||second\ntags|||\n"}))
        << "no mature part; an empty description when there is none";

    // A revision goes to its work in progress with the title "rev".
    VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(
        ns::Value(4), image, ns::Dictionary::create({{"title", ns::Value("x")}}), session);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return delegate->count() == 3; }));
    auto revision = server.requestsTo("/v2/wips/4");
    ASSERT_EQ(revision.size(), 1u);
    EXPECT_NE(partsByPython(sentType(revision[0]), revision[0].body, folder).find("title|||rev\n"), std::string::npos);

    // A container that cannot be made (a file is in its place), a signed-out user or no container starts no task.
    auto blockedConfiguration = ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier("blocked");
    blockedConfiguration.setSharedContainerIdentifier("group.blocked");
    auto blocked = ns::URLSession::sessionWithConfiguration(blockedConfiguration, delegate);
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeString(
        "not a folder", ns::FileManager::defaultManager()->libraryDirectory() + "/Application Groups/group.blocked"));
    VoruzaPublishWorkInProgress::postWipWithData(image, nullptr, blocked);
    EXPECT_EQ(blocked->activeTaskCount(), 0u);
    auth->signOut();
    VoruzaPublishWorkInProgress::postWipWithData(image, nullptr, session);
    EXPECT_EQ(session->activeTaskCount(), 0u);
    auth->signIn();
    auto plain =
        ns::URLSession::sessionWithConfiguration(ns::URLSessionConfiguration::defaultSessionConfiguration(), delegate);
    VoruzaPublishWorkInProgress::postWipWithData(image, nullptr, plain);
    EXPECT_EQ(plain->activeTaskCount(), 0u);
    EXPECT_EQ(server.requestsTo("/v2/wips").size(), 2u);
    EXPECT_TRUE(bodyFiles().empty());
    session->invalidateAndCancel();
    plain->invalidateAndCancel();
    blocked->invalidateAndCancel();
}

} // namespace
