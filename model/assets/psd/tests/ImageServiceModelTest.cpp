/*
 * Checks how the shared image service model reacts to reachability notices, sign-out, disconnects
 * and server certificates. The fixture replaces the process-wide surroundings, drops the shared
 * model so that each test builds a fresh one, and undoes this afterwards. Tests reach the model
 * through its session's service, by posting notifications, or by calling its delegate methods
 * directly, with a manual clock in place of real waiting.
 */
#include "model/assets/psd/imageservice/VoruzaImageServiceModel.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

class ImageServiceModelTest : public ::testing::Test {
protected:
    ImageServiceModelTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir.path());
        ns::setReachabilityProvider(reachability);
        server.server.Get("/x",
                          [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
        server.start();
        auth.signIn("user@VoruzaID", "token-1");
        // Dropped once the surroundings are in place, so that the next sharedModel call builds a
        // model that sees them and not one left by an earlier test.
        ns::testing::SharedInstance<VoruzaImageServiceModel>::drop();
    }
    ~ImageServiceModelTest() override
    {
        // The model goes first, while the server, the reachability provider and the file roots it
        // may use are still there.
        ns::testing::SharedInstance<VoruzaImageServiceModel>::drop();
        server.stop();
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // An image session over a service of its own that has no delegate yet.
    std::shared_ptr<VoruzaImageSession> bareSession(const std::string& base)
    {
        auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(base), "app", {});
        auto session = std::make_shared<VoruzaImageSession>();
        session->initWithHTTPService(service);
        return session;
    }

    ns::testing::ManualClockScope clock;
    kittest::TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TestServer server;
};

TEST_F(ImageServiceModelTest, TheModelFollowsTheNetworkAndDropsItsSessionAtSignOut)
{
    auto model = VoruzaImageServiceModel::sharedModel();
    EXPECT_EQ(model->className(), "VoruzaImageServiceModel");
    EXPECT_EQ(model->disconnectNotif(), "VoruzaImageServiceDisconnected");
    auto session = bareSession(server.url("/"));
    auto service = session->service();
    model->setSession(session);
    EXPECT_EQ(service->delegate(), model) << "a service without a delegate gets the model";

    // Down after one failed request; the online notice reconnects it before the model counts itself online.
    service->setRecentErrorThresholdToDisconnect(1);
    (void)service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
    ASSERT_FALSE(service->isConnected());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOfflineNotification);
    EXPECT_FALSE(model->isOnline());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    EXPECT_TRUE(service->isConnected());
    EXPECT_TRUE(model->isOnline());

    // The sign-in state changes first and the notice follows, so the model hears of the sign-out
    // when the account is already gone.
    auth.signOut();
    auth.auth().postLoggedOut();
    EXPECT_EQ(model->heldSession(), nullptr);
    // The answer depends on the certificate's name: this one is turned down, while an ordinary
    // host name is let through.
    EXPECT_FALSE(model->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying"));
    EXPECT_TRUE(model->HTTPAllowConnectionToContinueWithCertificate("images.pelloc.invalid"));
}

TEST_F(ImageServiceModelTest, ADisconnectStartsTheFifteenSecondWatchAndActivityEndsIt)
{
    auto model = VoruzaImageServiceModel::sharedModel();
    int posts = 0;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(VoruzaImageServiceDisconnectedNotification, nullptr,
                                                                    [&](const ns::Notification&) { ++posts; });
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "app", {});
    service->setRecentErrorThresholdToDisconnect(0); // down, whatever it is asked
    // Moves the clock by d, waits for the connection checks this set off, then drains the main run
    // loop so that whatever they queued there has run. Without the last two steps a count could be
    // read too early.
    auto tick = [&](ns::Clock::Duration d) {
        ns::RunLoop::main().runFor(d, ns::RunLoopMode::Default);
        model->waitForConnectionChecks();
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    };
    model->HTTPServiceDidDisconnect(*service);
    ASSERT_NE(model->connectionTimer(), nullptr);
    tick(14s);
    EXPECT_EQ(posts, 0);
    // 14 s and 16 s add up to 30 s, which takes in the checks at 15 s and 30 s. One post in all
    // means the first failed check alone does not announce a disconnect.
    tick(16s);
    EXPECT_EQ(posts, 1) << "the second check, 30 s on, still finds it down";

    model->HTTPServiceDidDisconnect(*service);
    // Far enough for one check and short of the second, so activity now has to cancel a watch
    // already half way to its notice.
    tick(15s);
    model->HTTPServiceIsActive(*service);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    tick(60s);
    EXPECT_EQ(posts, 1);
}

TEST_F(ImageServiceModelTest, ASelfSignedServerIsRefusedThoughTheModelAllowsItsCertificate)
{
    ASSERT_TRUE(makeLoopbackCertificate(dir.path()));
    httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    int reached = 0;
    tls.Get("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content("x", "text/plain");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // The server runs on its own thread, so the test waits until it is listening before a client
    // connects.
    while (!tls.is_running())
        std::this_thread::yield();
    auto model = VoruzaImageServiceModel::sharedModel();
    auto session = bareSession("https://127.0.0.1:" + std::to_string(port) + "/");
    model->setSession(session);
    // Makes sure the model really is the delegate; otherwise the refusal below would say nothing
    // about its consent.
    ASSERT_EQ(session->service()->delegate(), model);
    auto response = session->service()->getResponseForDataRequest(
        ns::URLRequest(*ns::URL::URLWithString("https://127.0.0.1:" + std::to_string(port) + "/x")), 0, {});
    ASSERT_TRUE(response->error());
    EXPECT_EQ(response->error()->code(), ns::kURLErrorServerCertificateUntrusted);
    // The handshake fails before any HTTP is sent, so the handler must not have run.
    EXPECT_EQ(reached, 0);
    // listen_after_bind blocks its thread until the server is stopped, so the stop has to come
    // before the join.
    tls.stop();
    thread.join();
}

} // namespace
