/*
 * Exercises the process-wide background transfer manager against a local HTTP server, checking
 * which session, completion handler and delegate report belong to an identifier. The delegate
 * double turns callbacks into text lines, and the fixture connects it to the manager for the
 * length of a test. A test hands the manager a handler for an identifier, may run transfers, and
 * then finishes or invalidates the session and looks at the handler count, the log and the
 * manager's maps. Because the manager outlives the tests, whatever one registers must be released
 * before it ends.
 */
#include "model/network/VoruzaNetworkBackgroundTransferManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

// Keeps one string per callback in the order of arrival, so a test can compare the whole sequence
// at once. An upload to /up for session s is logged as "upload /up s", with " error" added when
// the callback carries one.
class Events : public VoruzaNetworkBackgroundTransferManagerDelegate {
public:
    void backgroundUploadToURL(const ns::URL& url, const std::string& identifier, const ns::ErrorPtr& error) override
    {
        log.push_back("upload " + url.path() + " " + identifier + (error ? " error" : ""));
    }
    void backgroundDownloadCompletedForSessionWithIdentifier(const std::string& identifier,
                                                             const std::optional<std::string>& file,
                                                             const ns::ErrorPtr& error) override
    {
        std::string entry = "download " + identifier;
        // The file is read inside the callback, so the log holds its contents and later checks
        // don't depend on the file still being there. A callback with no file gives the bare
        // "download" entry.
        if (file) {
            std::ifstream in(*file);
            std::stringstream s;
            s << in.rdbuf();
            entry += " file:" + s.str();
        }
        log.push_back(entry + (error ? " error" : ""));
    }
    void allBackgroundTasksCompletedForSessionWithIdentifier(const std::string& identifier) override
    {
        log.push_back("all " + identifier);
    }
    std::vector<std::string> log;
};

class BackgroundTransferManagerTest : public ::testing::Test {
protected:
    // The shared manager was already fetched by its member initialiser before this runs, so only
    // the delegate is attached here, after the file roots point at the test's own folder.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelloc-background-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        manager->setDelegate(events);
    }
    // Undoes the process-wide settings so the next test starts from defaults. The delegate is
    // detached first, since the manager lives on, and the file roots leave the folder before it is
    // deleted.
    void TearDown() override
    {
        manager->setDelegate({});
        server.stop();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    // Identifiers are unique per test: the manager is one for the whole process.
    std::string identifier(const std::string& name)
    {
        // For "own" in the test OwnSessionTakesEventsAndReportsTransfers this gives
        // "QJKIT.OwnSessionTakesEventsAndReportsTransfers.own".
        return "QJKIT." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." + name;
    }
    // Ends event handling for `id` and pumps the main loop until a marker block has run. The
    // marker is queued after the manager's call, so work that call put on the main queue gets its
    // turn before the test looks at the results.
    void finish(const std::string& id)
    {
        bool done = false;
        manager->finishHandlingEventsForSessionWithIdentifier(id);
        ns::RunLoop::main().performBlock([&] { done = true; });
        ns::RunLoop::main().runUntil([&] { return done; });
    }

    ns::testing::ManualClockScope clock;
    std::string dir;
    TestServer server;
    std::shared_ptr<VoruzaNetworkBackgroundTransferManager> manager =
        VoruzaNetworkBackgroundTransferManager::sharedManager();
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(BackgroundTransferManagerTest, OneSessionPerIdentifierSharedByServices)
{
    auto delegate = std::make_shared<ns::URLSessionDelegate>();
    auto background = ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(identifier("a"));
    auto first = manager->backgroundSessionWithConfiguration(background, delegate);
    EXPECT_EQ(manager->backgroundSessionWithConfiguration(background, delegate), first);
    auto plain = ns::URLSessionConfiguration::defaultSessionConfiguration();
    // A default configuration has no identifier to share by, so two calls give two sessions. Both
    // temporaries live until the comparison ends, so their addresses can't coincide.
    EXPECT_NE(manager->backgroundSessionWithConfiguration(plain, delegate),
              manager->backgroundSessionWithConfiguration(plain, delegate));
    EXPECT_EQ(manager->sessions().count(identifier("a")), 1u);
    manager->unRegisterSessionWithIdentifier(identifier("a"));
    EXPECT_EQ(manager->sessions().count(identifier("a")), 0u);
    // `first` still holds the old session, so a new one can't land at its address and the
    // inequality proves a new object.
    EXPECT_NE(manager->backgroundSessionWithConfiguration(background, delegate), first);
    manager->unRegisterSessionWithIdentifier(identifier("a"));

    // Two services naming one background identifier share its session; invalidating one lets it go.
    server.start();
    auto one = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "app", {},
                                                     identifier("service"));
    auto two = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "app", {},
                                                     identifier("service"));
    EXPECT_EQ(one->session(), two->session());
    EXPECT_EQ(one->session()->configuration().identifier(), identifier("service"));
    bool called = false;
    manager->handleBackgroundEventsForSessionWithIdentifier(identifier("service"), [&] { called = true; });
    // The handler must run inside this call: the main loop is not pumped before `called` is
    // checked.
    one->invalidateServiceCancelingPendingRequests(false);
    EXPECT_TRUE(called);
    EXPECT_EQ(manager->sessions().count(identifier("service")), 0u);
    EXPECT_EQ(manager->completionHandlers().count(identifier("service")), 0u);
}

TEST_F(BackgroundTransferManagerTest, EventsOfARegisteredSessionNeedNoSessionOfTheManager)
{
    auto delegate = std::make_shared<ns::URLSessionDelegate>();
    const std::string id = identifier("owned");
    // Registering a session first is what sets this case apart. The manager then keeps just the
    // handler, and backgroundSessions() gains no entry for the identifier.
    manager->backgroundSessionWithConfiguration(
        ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(id), delegate);
    int calls = 0;
    manager->handleBackgroundEventsForSessionWithIdentifier(id, [&] { ++calls; });
    EXPECT_EQ(manager->backgroundSessions().count(id), 0u);
    finish(id);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(events->log.empty()) << "no session of the manager's own, so no report";
    EXPECT_EQ(manager->sessions().count(id), 1u) << "the service's session stays registered";
    // Finishing does not drop the registration, so the test releases it itself.
    manager->unRegisterSessionWithIdentifier(id);
}

TEST_F(BackgroundTransferManagerTest, OwnSessionTakesEventsAndReportsTransfers)
{
    server.server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("downloaded bytes", "application/octet-stream");
    });
    server.server.Put("/up",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();
    const std::string id = identifier("own");
    int first = 0, second = 0;
    // No session is registered under this identifier, so the manager opens one of its own. The
    // second call replaces the handler and keeps a single session.
    manager->handleBackgroundEventsForSessionWithIdentifier(id, [&] { ++first; });
    manager->handleBackgroundEventsForSessionWithIdentifier(id, [&] { ++second; });
    auto own = manager->backgroundSessions();
    ASSERT_EQ(own.count(id), 1u);
    auto session = own[id];
    EXPECT_EQ(session->configuration().identifier(), id);
    EXPECT_EQ(session->delegateQueue(), ns::dispatch::mainQueue());

    session->downloadTaskWithRequest(ns::URLRequest(*ns::URL::URLWithString(server.url("/file"))))->resume();
    auto put = ns::URLRequest(*ns::URL::URLWithString(server.url("/up")));
    put.setHTTPMethod("PUT");
    put.setHTTPBody(ns::Data::fromString("body"));
    session->dataTaskWithRequest(put)->resume();
    // Two tasks make three entries: the download reports once with its file and once without, the
    // upload once.
    ns::RunLoop::main().runUntil([&] { return events->log.size() >= 3; });
    // The transfers may end in either order, so the log is sorted before comparing. "download
    // <id>" is a prefix of the entry with the file and therefore comes first.
    std::sort(events->log.begin(), events->log.end());
    EXPECT_EQ(events->log, (std::vector<std::string>{"download " + id, "download " + id + " file:downloaded bytes",
                                                     "upload /up " + id}));
    // Emptied so that the comparison after finish() sees only what finishing reports.
    events->log.clear();

    finish(id);
    EXPECT_EQ(first, 0) << "a replaced handler is never called";
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(session->isInvalidated());
    EXPECT_EQ(events->log, std::vector<std::string>{"all " + id});
    EXPECT_EQ(manager->backgroundSessions().count(id), 0u);
    EXPECT_EQ(manager->completionHandlers().count(id), 0u);
    // The test holds the session twice, through this pointer and through its copy of the map. Both
    // go before the loop runs for the last time.
    session.reset();
    own.clear();
    // Let the session's invalidation notice run on the main queue.
    ns::RunLoop::main().runUntilIdle();
}

TEST_F(BackgroundTransferManagerTest, InvalidatingCallsAHeldHandlerOnceAndOtherInputsDoNothing)
{
    auto delegate = std::make_shared<ns::URLSessionDelegate>();
    const std::string id = identifier("x");
    auto session = manager->backgroundSessionWithConfiguration(
        ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(id), delegate);
    int calls = 0;
    manager->handleBackgroundEventsForSessionWithIdentifier(id, [&] { ++calls; });
    // The first call uses up both the handler and the registration, so the repeat finds nothing to
    // do and `calls` stays at 1.
    manager->invalidateSessionWithIdentifierIfNecessary(id);
    manager->invalidateSessionWithIdentifierIfNecessary(id);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(session->isInvalidated());
    EXPECT_EQ(manager->sessions().count(id), 0u);

    // Edge inputs: an empty identifier is accepted quietly, and a null handler does not make the
    // manager open a session for "none".
    manager->invalidateSessionWithIdentifierIfNecessary("");
    manager->handleBackgroundEventsForSessionWithIdentifier("", [&] { ++calls; });
    manager->handleBackgroundEventsForSessionWithIdentifier(identifier("none"), nullptr);
    EXPECT_EQ(manager->backgroundSessions().count(identifier("none")), 0u);
    EXPECT_FALSE(manager->enableBackgroundTransfers());

    // The match is case-sensitive and tied to the start of the string: the bare prefix passes,
    // while "xQJKIT" fails although it contains it.
    EXPECT_TRUE(VoruzaNetworkBackgroundTransferManager::isCirraneKitBackgroundIdentifier("QJKIT"));
    EXPECT_TRUE(VoruzaNetworkBackgroundTransferManager::isCirraneKitBackgroundIdentifier("QJKIT.uploads"));
    EXPECT_FALSE(VoruzaNetworkBackgroundTransferManager::isCirraneKitBackgroundIdentifier("qjkit.uploads"));
    EXPECT_FALSE(VoruzaNetworkBackgroundTransferManager::isCirraneKitBackgroundIdentifier("xQJKIT"));
}

} // namespace
