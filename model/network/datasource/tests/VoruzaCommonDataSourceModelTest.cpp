/*
 * Drives the model's two watches over a real service object, with a manual clock, a settable
 * reachability provider and an authentication double in place of the outside world. A typical case
 * makes the service count as down or up through its error threshold, lets time pass with tick(),
 * and then reads the timers, the flags and the number of notices posted. The fixture changes
 * process-wide settings such as the file roots and the bundle path, and puts them back when it
 * ends.
 */
#include "model/network/datasource/VoruzaCommonDataSourceModel.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

using namespace std::chrono_literals;

namespace {

constexpr const char kNotice[] = "VoruzaTestServiceDisconnected";

class DataSourceModelTest : public ::testing::Test {
protected:
    // The members, the model among them, are built before this body runs. The service is created
    // only after the bundle path, reachability, file roots and sign-in are in place.
    DataSourceModelTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        // mkdtemp writes the final name over the X characters, so it needs a writable array and
        // not a string literal; dir then keeps a copy.
        char pattern[] = "/tmp/pelloc-datasource-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        auth.signIn("user@VoruzaID");
        service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString("https://s.invalid/"), "app", {});
        ns::NotificationCenter::defaultCenter().addObserver(this, kNotice, nullptr,
                                                            [this](const ns::Notification&) { ++posts; });
    }
    ~DataSourceModelTest() override
    {
        // The observer goes first, as its callback writes to this fixture. The model and the
        // service go before the settings they were running under are reset, and the directory is
        // removed last.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        model.reset();
        service.reset();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(dir);
    }
    // Threshold 0: the service counts as down whatever its failures; the default threshold: up again.
    void down() { service->setRecentErrorThresholdToDisconnect(0); }
    void up() { service->setRecentErrorThresholdToDisconnect(5); }
    // Three steps in a fixed order: the loop fires the timers that fall due, the wait lets the
    // checks handed to a worker end, and the second run delivers what those checks left on the
    // loop. Without the last one, posts and the timers could be read too early.
    void tick(ns::Clock::Duration d)
    {
        loop.runFor(d, ns::RunLoopMode::Default);
        model->waitForConnectionChecks();
        loop.runUntilIdle(ns::RunLoopMode::Default);
    }

    // Declared first, so manual time is in force before the model is built and until after it is
    // destroyed.
    ns::testing::ManualClockScope clock;
    ns::RunLoop& loop = ns::RunLoop::main();
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::string dir;
    std::shared_ptr<VoruzaNetworkHTTPService> service;
    std::unique_ptr<VoruzaCommonDataSourceModel> model = std::make_unique<VoruzaCommonDataSourceModel>();
    int posts = 0;
};

TEST_F(DataSourceModelTest, StartsIdleWithTheAuthenticationCheckOn)
{
    EXPECT_EQ(model->className(), "VoruzaCommonDataSourceModel");
    EXPECT_FALSE(model->disconnectNotif().has_value());
    EXPECT_EQ(model->service(), nullptr);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    EXPECT_EQ(model->ongoingConnectionTimer(), nullptr);
    EXPECT_FALSE(model->useOngoingTimer());
    EXPECT_FALSE(model->triedReconnecting());
    EXPECT_TRUE(model->checkIsAuthenticated());
}

TEST_F(DataSourceModelTest, AServiceThatStaysDownIsReportedOncePerWatch)
{
    model->setDisconnectNotif(std::string(kNotice));
    down();
    // Two reports close together leave one timer.
    model->setupConnectionTimer(15, service);
    // The second call comes before any tick. If it left a second timer running, the counts of
    // notices below would be too high.
    model->setupConnectionTimer(15, service);
    EXPECT_EQ(model->service(), service);
    auto timer = model->connectionTimer();
    ASSERT_NE(timer, nullptr);
    tick(15s);
    EXPECT_TRUE(model->triedReconnecting()) << "asked to reconnect at the first tick";
    EXPECT_EQ(model->connectionTimer(), timer) << "and the watch goes on";
    EXPECT_EQ(posts, 0);
    // At 30 s the service is still down and a reconnect was already tried, so this tick posts the
    // notice and ends the watch.
    tick(15s);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    // The local pointer keeps the old timer alive after the model has dropped it, so the test can
    // see that it was invalidated and not just forgotten.
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(model->triedReconnecting());
    tick(60s);
    EXPECT_EQ(posts, 1) << "one notice per watch";

    // A new report starts a new watch, with its own notice.
    model->setupConnectionTimer(15, service);
    // 30 s spans two ticks of 15 s: the reconnect, then the notice.
    tick(30s);
    EXPECT_EQ(posts, 2);
}

TEST_F(DataSourceModelTest, ARecoveredServiceEndsTheWatchQuietly)
{
    model->setDisconnectNotif(std::string(kNotice));
    // Recovered before the first tick: the timer goes at that tick, without a reconnect.
    down();
    model->setupConnectionTimer(15, service);
    // The threshold is back at 5 before the first tick, so that check finds the service connected
    // and has nothing to reconnect.
    up();
    tick(15s);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    EXPECT_FALSE(model->triedReconnecting());

    // Active again after the silent reconnect: the active report stops the watch and clears the mark.
    down();
    model->setupConnectionTimer(15, service);
    tick(15s);
    EXPECT_TRUE(model->triedReconnecting());
    model->stopConnectionTimer();
    loop.runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    EXPECT_FALSE(model->triedReconnecting());
    // 60 s would hold four more ticks of 15 s, so a count of zero shows that no timer was left
    // behind.
    tick(60s);
    EXPECT_EQ(posts, 0);
}

TEST_F(DataSourceModelTest, WithoutANoticeOrASignedInUserTheWatchDoesNothing)
{
    down();
    // Three ticks are one more than a watch with a notice name needs to report, so the missing
    // name is what holds it back.
    model->setupConnectionTimer(15, service);
    tick(15s);
    tick(15s);
    tick(15s);
    EXPECT_FALSE(model->triedReconnecting()) << "no notice name: never reconnects";
    EXPECT_NE(model->connectionTimer(), nullptr) << "and keeps ticking";
    EXPECT_EQ(posts, 0);

    model->setDisconnectNotif(std::string(kNotice));
    // The notice name is set by now and the service is still down, which leaves the sign-out as
    // the reason for the stop.
    auth.signOut();
    tick(15s);
    EXPECT_EQ(model->connectionTimer(), nullptr) << "signed out: stopped at the next tick";
    EXPECT_EQ(posts, 0);
}

TEST_F(DataSourceModelTest, TheOngoingWatchReconnectsQuietlyAndKeepsTheDisconnectWatchIdle)
{
    model->setDisconnectNotif(std::string(kNotice));
    model->setupOngoingConnectionTimer(15, service, true);
    EXPECT_TRUE(model->useOngoingTimer());
    EXPECT_EQ(model->service(), service);
    // The ongoing timer is looked up only after the loop has gone idle, whereas the disconnect
    // timer in the tests above is there as soon as setup returns.
    loop.runUntilIdle(ns::RunLoopMode::Default);
    ASSERT_NE(model->ongoingConnectionTimer(), nullptr);
    // A second service makes the ignored call visible: had it been stored, model->service() would
    // no longer be the first one.
    auto other = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString("https://o.invalid/"), "app", {});
    model->setupConnectionTimer(15, other);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    EXPECT_EQ(model->service(), service) << "the disconnect watch stays idle";

    // A service with failures counted is taken back at the tick (its count cleared).
    service->setRecentErrorThresholdToDisconnect(1);
    // Nothing is expected to listen on port 1 of the local host, so the request fails without
    // leaving the machine. With the threshold at 1, that single failure is enough to disconnect
    // the service.
    ns::URLRequest failing(*ns::URL::URLWithString("http://127.0.0.1:1/x"));
    service->getResponseForDataRequest(failing, 0, {});
    ASSERT_FALSE(service->isConnected());
    tick(15s);
    EXPECT_TRUE(service->isConnected());
    tick(60s);
    EXPECT_EQ(posts, 0);

    auth.signOut();
    tick(15s);
    EXPECT_EQ(model->ongoingConnectionTimer(), nullptr) << "stopped once signed out";
    // The flag has to clear along with the timer, because setupConnectionTimer ignores calls for
    // as long as it is set.
    EXPECT_FALSE(model->useOngoingTimer());
}

TEST_F(DataSourceModelTest, SilentReauthenticationResumesTheServiceOrHandsOverTheRetry)
{
    // A successful silent sign-in must lift the suspension itself; the test does not clear it.
    service->setSuspended(true);
    EXPECT_TRUE(model->refreshAccessTokenForService(*service));
    EXPECT_FALSE(service->isSuspended());

    // When re-authentication is refused, the service stays suspended and a single retry timer of
    // 15 s is requested. After the sign-out the count of requests must still be 1.
    auth.auth().setReauthenticateAnswer(false);
    service->setSuspended(true);
    EXPECT_FALSE(model->refreshAccessTokenForService(*service));
    EXPECT_TRUE(service->isSuspended());
    EXPECT_EQ(auth.auth().reauthenticateTimerRequests(), std::vector<double>{15.0});
    auth.signOut();
    EXPECT_FALSE(model->refreshAccessTokenForService(*service));
    EXPECT_EQ(auth.auth().reauthenticateTimerRequests().size(), 1u) << "no retry once signed out";
}

} // namespace
