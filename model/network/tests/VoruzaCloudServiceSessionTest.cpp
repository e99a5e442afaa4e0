/*
 * Drives a cloud service session through endpoint setup, sign-in, token refresh, sign-out,
 * reauthentication and lost connections. The fixture points process-wide settings (resource
 * bundle, file roots, reachability, signed-in account) at test values and installs a manual clock,
 * so the fifteen-second timers need no real waiting. A test takes HTTP services out of the session
 * by schema id, changes the auth double or turns the main run loop, and then looks at the same
 * service objects again. Requests end on other threads, so results are read after a blocking call,
 * a condition variable or a drained loop. Order matters in the timer tests: the loop must run
 * before a timer or a reconnect is looked for.
 */
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/VoruzaNetworkBackgroundTransferManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

using namespace std::chrono_literals;

namespace {

// Replaces the session's own set-up with a counter and does not call the base version. The sign-in
// test reads the count; the ongoing-timer test uses the class without it.
class OngoingSession : public VoruzaCloudServiceSession {
public:
    void setUpService() override { ++setUps; }
    std::atomic<int> setUps{0};
};

// Builds an endpoint of one service type from id and URL pairs. The parsed URL is handed on
// without a check here, so callers must pass well-formed text.
VoruzaCloudEndpointPtr endpoint(std::initializer_list<std::pair<const char*, const char*>> urls,
                                VoruzaCloudServiceType type = 4)
{
    auto e = VoruzaCloudEndpoint::create();
    e->setServiceType(type);
    for (const auto& [id, url] : urls) {
        e->addServiceSchemaId(std::string(id), ns::URL::URLWithString(url));
    }
    return e;
}

class SessionTest : public ::testing::Test {
protected:
    // The body runs after the members below have been built, so the provider and the auth scope
    // already exist when it installs and uses them. The token given here is the one the first test
    // expects to find on new services.
    SessionTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        // mkdtemp replaces the X characters in place, so this must be a writable array. The
        // pointer it returns refers to that array, and the assignment to the string copies the
        // text before the array goes out of scope.
        char pattern[] = "/tmp/pelloc-session-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("user@VoruzaID", "token-1");
    }
    // Undoes the process-wide settings and deletes the directory last, once the file roots no
    // longer point into it. The members are still alive here and go after this body.
    ~SessionTest() override
    {
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }
    // One failed request to a closed port counts the service as disconnected (threshold 1).
    void disconnect(const std::shared_ptr<VoruzaNetworkHTTPService>& service)
    {
        service->setRecentErrorThresholdToDisconnect(1);
        ns::URLRequest request(*ns::URL::URLWithString("http://127.0.0.1:1/x"));
        // This form takes no completion and blocks until the request has ended, so the failure has
        // been counted by the time the next line looks. The response itself is of no interest.
        service->getResponseForDataRequest(request, 0, {});
        ASSERT_FALSE(service->isConnected());
    }
    // Takes three steps because a timer's work spreads over threads: the loop runs for d so that
    // due timers fire, the connection checks they began are waited for, and the loop is drained
    // again for what those checks left to it. Reading a service's state without the last two could
    // come too early.
    void tick(ns::Clock::Duration d, VoruzaCloudServiceSession& session)
    {
        loop.runFor(d, ns::RunLoopMode::Default);
        session.waitForConnectionChecks();
        loop.runUntilIdle(ns::RunLoopMode::Default);
    }

    // Declared first, so the manual clock is in place before the auth scope is built and is
    // removed after it.
    ns::testing::ManualClockScope clock;
    ns::RunLoop& loop = ns::RunLoop::main();
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
};

// Services are shared by URL and not by schema id: "files" and "assets" name one URL and get one
// object, while "archive" gets another, so three ids lead to two services.
TEST_F(SessionTest, EndpointsMakeSharedServicesWithTheKitHeaders)
{
    auto session = std::make_shared<VoruzaCloudServiceSession>();
    auto e = endpoint(
        {{"files", "https://s.invalid/"}, {"assets", "https://s.invalid/"}, {"archive", "https://a.invalid/"}});
    session->initWithEndpoint(e);
    auto services = session->httpServices();
    ASSERT_EQ(services.size(), 3u);
    EXPECT_EQ(services["files"], services["assets"]);
    EXPECT_NE(services["files"], services["archive"]);
    EXPECT_EQ(services["files"]->authToken(), "token-1");
    EXPECT_EQ(services["files"]->delegate(), session);
    // The comparison below is between maps of pointers, so it fails if even one service was
    // rebuilt with the same settings.
    session->configureEndpoint(e);
    EXPECT_EQ(session->httpServices(), services) << "configuring again makes no new services";

    // The kit's headers go out on every request.
    const auto& headers = services["archive"]->session()->configuration().HTTPAdditionalHeaders();
    EXPECT_EQ(headers.at("x-api-key"), "PellocTestClient");
    EXPECT_EQ(headers.at("x-cirranekit-versions"), VoruzaCloudServiceSession::kitVersionsHeader());
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. The next line then asks that something follows the prefix.
    EXPECT_EQ(VoruzaCloudServiceSession::kitVersionsHeader().rfind("CirraneKit/", 0), 0u);
    EXPECT_GT(VoruzaCloudServiceSession::kitVersionsHeader().size(), std::string("CirraneKit/").size());

    EXPECT_EQ(session->serviceForSchemaId(std::string("nothing")), nullptr);
    EXPECT_NE(session->service(), nullptr);
    auto plain = std::make_shared<VoruzaCloudServiceSession>();
    // Without an endpoint there is no service to give out. A session handed a ready service files
    // it under the id "default".
    EXPECT_EQ(plain->service(), nullptr);
    plain->initWithHTTPService(services["files"]);
    EXPECT_EQ(plain->serviceForSchemaId(std::string("default")), services["files"]);

    // The missing client ID is noticed while the endpoint is being set up, not at the first
    // request, so the exception must come out of initWithEndpoint.
    auth.auth().setClientID(std::nullopt);
    try {
        std::make_shared<VoruzaCloudServiceSession>()->initWithEndpoint(e);
        ADD_FAILURE() << "no exception";
    } catch (const ns::InternalInconsistencyException& ex) {
        EXPECT_EQ(ex.reason(), "The client ID has not been set in the authentication module.");
    }
}

TEST_F(SessionTest, BackgroundTransfersGiveNewServicesAnIdentifierOfTheirURLSchemaAndApplication)
{
    auto manager = VoruzaNetworkBackgroundTransferManager::sharedManager();
    auto e = endpoint({{"files", "https://bg.invalid/"}});
    auto plain = std::make_shared<VoruzaCloudServiceSession>();
    plain->initWithEndpoint(e);
    EXPECT_EQ(plain->httpServices()["files"]->session()->configuration().identifier(), "") << "switched off";

    manager->setEnableBackgroundTransfers(true);
    auto session = std::make_shared<VoruzaCloudServiceSession>();
    session->initWithEndpoint(e);
    auto service = session->httpServices()["files"];
    // The manager is shared by the whole process, so the switch goes back as soon as the service
    // exists. The check after it also shows that the service keeps the identifier it was made
    // with.
    manager->setEnableBackgroundTransfers(false);
    EXPECT_EQ(service->session()->configuration().identifier(),
              "com.voruza.qj.sdk-https://bg.invalid/files-" + ns::Bundle::mainBundle()->bundleIdentifier());
    session->removeAllHTTPServices();
}

TEST_F(SessionTest, SignInRefreshAndSignOutKeepTheServicesInStep)
{
    auto session = std::make_shared<OngoingSession>();
    session->initWithEndpoint(endpoint({{"files", "https://s.invalid/"}, {"other", "https://o.invalid/"}}));
    auto files = session->serviceForSchemaId(std::string("files"));
    auto other = session->serviceForSchemaId(std::string("other"));
    files->setSuspended(true);
    // A new endpoint without "other": at sign-in it takes the first schema id's URL.
    session->configureEndpoint(endpoint({{"files", "https://s2.invalid/"}}));
    // A changed URL gives the id a new service, so the pointer taken earlier is out of date. It is
    // fetched again below, or the sign-in checks would watch a service the session no longer hands
    // out.
    EXPECT_NE(session->serviceForSchemaId(std::string("files")), files);
    files = session->serviceForSchemaId(std::string("files"));
    files->setSuspended(true);
    auth.auth().setToken("token-2");
    // The effects are checked straight after this call, with no turn of the loop: the new token is
    // on the service, its queue runs again, and "other" has moved to the remaining URL.
    auth.auth().postLoggedIn();
    EXPECT_EQ(files->authToken(), "token-2");
    EXPECT_FALSE(files->isSuspended());
    EXPECT_EQ(other->baseURL()->absoluteString(), "https://s2.invalid/");
    // One call over the whole path so far: initWithEndpoint, configureEndpoint and sign-in
    // together.
    EXPECT_EQ(session->setUps, 1);

    auth.auth().setToken("token-3");
    // Suspended by hand so that the check below proves the refresh notice itself resumes the
    // queue.
    files->setSuspended(true);
    auth.auth().postRefreshedToken();
    EXPECT_EQ(files->authToken(), "token-3");
    EXPECT_FALSE(files->isSuspended());

    // Queued requests are answered with code 4 at sign-out, and the table empties.
    files->setSuspended(true);
    // The completion may run on another thread and captures these locals by reference, hence the
    // lock around the response. The request cannot reach the wire, because its queue is suspended.
    std::mutex mutex;
    std::condition_variable answered;
    std::shared_ptr<VoruzaNetworkHTTPResponse> response;
    files->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("q")), 0, {},
                                     [&](const std::shared_ptr<VoruzaNetworkHTTPResponse>& r) {
                                         std::lock_guard lock(mutex);
                                         response = r;
                                         answered.notify_all();
                                     });
    auth.auth().postLoggedOut();
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before waiting, so an answer given during postLoggedOut itself
        // is not missed.
        ASSERT_TRUE(answered.wait_for(lock, 20s, [&] { return response != nullptr; }));
    }
    ASSERT_TRUE(response->error());
    EXPECT_EQ(response->error()->code(), 4);
    EXPECT_TRUE(session->httpServices().empty());
}

// The session turns away one exact certificate name; the same text with a suffix passes, as does
// an ordinary host.
TEST_F(SessionTest, CertificatesAndReauthentication)
{
    auto session = std::make_shared<VoruzaCloudServiceSession>();
    EXPECT_FALSE(session->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying"));
    EXPECT_TRUE(session->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying CA"));
    EXPECT_TRUE(session->HTTPAllowConnectionToContinueWithCertificate("pelloc.invalid"));
    {
        voruza::testing::AuthScope none; // replaced below: nobody installed compares with the text itself
    }
    VoruzaUXAuthManager::setSharedManager(nullptr);
    // The sense is the reverse of the session's method: true here means refuse, true there means
    // allow.
    EXPECT_TRUE(VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy("Charles Proxy SSL Proxying"));
    EXPECT_FALSE(VoruzaUXAuthManager::refuseSSLCertificateIfBogusCharlesProxy("x Charles Proxy SSL Proxying"));
    // The shared manager was set to null above, yet asking for it still yields an object, one that
    // is not signed in.
    EXPECT_EQ(VoruzaUXAuthManager::sharedManager()->endpoint(), 1);
    EXPECT_FALSE(VoruzaUXAuthManager::sharedManager()->isAuthenticated());
}

// Follows three outcomes: a successful reauthentication resumes the queue, a refused one leaves it
// suspended and asks for a retry after 15 seconds, and one after sign-out fails without asking for
// a retry.
TEST_F(SessionTest, ReauthenticationResumesOrAsksForTheRetryTimer)
{
    auto session = std::make_shared<VoruzaCloudServiceSession>();
    session->initWithEndpoint(endpoint({{"files", "https://s.invalid/"}}));
    auto service = session->service();
    service->setSuspended(true);
    EXPECT_TRUE(session->HTTPServiceAuthenticationDidFail(*service));
    EXPECT_FALSE(service->isSuspended());
    auth.auth().setReauthenticateAnswer(false);
    service->setSuspended(true);
    EXPECT_FALSE(session->HTTPServiceAuthenticationDidFail(*service));
    EXPECT_TRUE(service->isSuspended());
    // A single entry: the successful attempt before it asked for no timer.
    EXPECT_EQ(auth.auth().reauthenticateTimerRequests(), std::vector<double>{15.0});
    auth.signOut();
    EXPECT_FALSE(session->refreshAccessTokenForService(*service));
    EXPECT_EQ(auth.auth().reauthenticateTimerRequests().size(), 1u) << "no retry once signed out";
    // Two calls came through HTTPServiceAuthenticationDidFail and one through
    // refreshAccessTokenForService, which still asks after sign-out.
    EXPECT_EQ(auth.auth().reauthenticateCalls(), 3);
}

TEST_F(SessionTest, ADisconnectionReportReconnectsAfterFifteenSecondsAndPostsAtThirtyOnlyIfStillDown)
{
    auto session = std::make_shared<VoruzaCloudServiceSession>();
    session->initWithEndpoint(endpoint({{"files", "http://127.0.0.1:1/"}}));
    session->setDisconnectionNotifier(std::string("TestServiceDisconnected"));
    int posts = 0;
    // The observer is registered under the fixture's address and writes to a local, so it has to
    // be removed before the test returns.
    ns::NotificationCenter::defaultCenter().addObserver(this, "TestServiceDisconnected", nullptr,
                                                        [&](const ns::Notification&) { ++posts; });
    auto service = session->service();

    // Reconnected at 15 s and connected at 30 s: nothing posted, the timer gone.
    disconnect(service);
    loop.runUntilIdle(ns::RunLoopMode::Default);
    ASSERT_TRUE(session->hasConnectionTimer());
    // Fourteen seconds and then one more pin the first tick to the fifteen-second mark; a tick
    // that came early would show at the check between them.
    tick(14s, *session);
    EXPECT_FALSE(service->isConnected());
    tick(1s, *session);
    EXPECT_TRUE(service->isConnected()) << "asked to reconnect at the first tick";
    tick(15s, *session);
    EXPECT_FALSE(session->hasConnectionTimer());
    EXPECT_EQ(posts, 0);

    // Down again at the second tick: posted once, asked again, timer stopped.
    disconnect(service);
    loop.runUntilIdle(ns::RunLoopMode::Default);
    ASSERT_TRUE(session->hasConnectionTimer());
    tick(15s, *session);
    // The tick before has taken the service back, so lowering the threshold to 0 is what makes it
    // count as down without another failed request.
    service->setRecentErrorThresholdToDisconnect(0); // still down
    tick(15s, *session);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(session->hasConnectionTimer());
    // Two more periods pass with no further notice, which shows that the timer has really stopped.
    tick(30s, *session);
    EXPECT_EQ(posts, 1);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// With the ongoing check on, a report starts no timer of its own. The loss comes 5 s in and the
// check 10 s later, at the fifteen-second mark, takes the service back without a notice.
TEST_F(SessionTest, TheOngoingCheckStartsNoTimerAndReconnectsWithinFifteenSeconds)
{
    auto session = std::make_shared<OngoingSession>();
    session->initWithEndpoint(endpoint({{"files", "http://127.0.0.1:1/"}}));
    session->setDisconnectionNotifier(std::string("TestServiceDisconnected"));
    session->setupOngoingConnectionTimer(15, false);
    int posts = 0;
    ns::NotificationCenter::defaultCenter().addObserver(this, "TestServiceDisconnected", nullptr,
                                                        [&](const ns::Notification&) { ++posts; });
    auto service = session->service();
    tick(5s, *session);
    disconnect(service);
    loop.runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_FALSE(session->hasConnectionTimer());
    tick(10s, *session);
    EXPECT_TRUE(service->isConnected()) << "taken back within 15 s";
    tick(60s, *session);
    EXPECT_EQ(posts, 0);

    // After sign-out the ongoing check is off: a report starts the timer, whose first tick stops it.
    auth.signOut();
    auth.auth().postLoggedOut();
    EXPECT_FALSE(session->useOngoingTimer());
    // Sign-out empties the session's table, so the report uses the pointer taken earlier, which
    // keeps the service alive. It is made directly on the test thread, so the timer is there
    // without draining the loop.
    session->HTTPServiceDidDisconnect(*service);
    EXPECT_TRUE(session->hasConnectionTimer());
    tick(15s, *session);
    EXPECT_FALSE(session->hasConnectionTimer());
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

} // namespace
