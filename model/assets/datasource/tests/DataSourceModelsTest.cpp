/*
 * Drives both models through sign-in, sign-out, network changes, disconnects, quota reads and a
 * TLS refusal, against a scripted store on the loopback. The clock, sign-in, keychain and
 * reachability are replaced, so the 15 and 30 second steps of the disconnect watch pass on manual
 * time. The fixture sets process-wide state before it builds the sessions, and puts it back only
 * once the store is quiet and the main loop has run dry. Models are made afresh with create(), so
 * they observe the notification center, and many steps are started by posting a notice or calling
 * a delegate method directly.
 */
#include "model/assets/datasource/VoruzaServiceDataSourceModels.h"

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/VoruzaSessionManager.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/cache/VoruzaCommonCacheInstance.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

using voruza::testing::RecordedRequest;
using voruza::testing::ScriptedStorageServer;
using voruza::testing::StorageAnswer;

// Both models over the manual clock with the sign-in and keychain doubles, a storage session of four clients and a
// photo session of one, all at the scripted store.
class DataSourceModelsTest : public ::testing::Test {
protected:
    DataSourceModelsTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The file roots move to the temporary directory before the defaults are reset and the
        // cache is dropped, so what is made after this point starts from an empty directory.
        ns::testing::FileRoots::use(dir.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::setReachabilityProvider(reachability);
        // An instance left by an earlier test would bring its caches along.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        storage.enableStore();
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // Four schemas lead to the one scripted server, yet each gets a client of its own, which
        // the reconnect test counts and knocks down one by one.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        storageSession = std::make_shared<VoruzaStorageSession>();
        storageSession->initWithEndpoint(endpoint);
        photoService = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(storage.baseURL()), "app", {});
        photoSession = std::make_shared<VoruzaPhotoSession>();
        photoSession->initWithHTTPService(photoService);
    }
    ~DataSourceModelsTest() override
    {
        // Held answers are released first, as the store could not become quiet while it still
        // holds one.
        storage.releaseHeld();
        EXPECT_TRUE(storage.waitUntilQuiet(std::chrono::seconds(20)));
        // Blocks already queued for the main loop run here, while the sessions and the doubles
        // they may use still exist.
        ns::RunLoop::main().runUntilIdle();
        storageSession->stopOngoingConnectionTimer();
        // From here on, settings that outlive the fixture are put back, so the next test doesn't
        // inherit this one's directory, defaults or reachability provider.
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // A fresh model of each kind, observing.
    std::vector<std::shared_ptr<VoruzaServiceDataSourceModel>> models()
    {
        return {VoruzaStorageModel::create(), VoruzaPhotoModel::create()};
    }
    // Counted as disconnected by one failed request.
    static void knockDown(VoruzaNetworkHTTPService& service)
    {
        // With a threshold of 1, a single failure is enough. Port 1 on the loopback is expected to
        // have no listener, so the request fails without touching the scripted store.
        service.setRecentErrorThresholdToDisconnect(1);
        (void)service.getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
        // A fatal assertion returns from this helper only; the calling test carries on after
        // recording the failure.
        ASSERT_FALSE(service.isConnected());
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before the sign-in double, the store and the sessions, and goes after them.
    ns::testing::ManualClockScope clock;
    kittest::TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    ScriptedStorageServer storage;
    std::shared_ptr<VoruzaStorageSession> storageSession;
    std::shared_ptr<VoruzaNetworkHTTPService> photoService;
    std::shared_ptr<VoruzaPhotoSession> photoSession;
};

TEST_F(DataSourceModelsTest, SignInSetsUpTheServicesCacheOnceForAStoredAccountAndSignOutDropsIt)
{
    auto cache = VoruzaCommonCache::sharedCache();
    // Both models live through both rounds. The sign-out notice posted in the storage round
    // therefore reaches the photo model too, and logs it out before its own round begins.
    const std::pair<std::shared_ptr<VoruzaServiceDataSourceModel>, const char*> kinds[] = {
        {VoruzaStorageModel::create(), "com.voruza.qj.storage"}, {VoruzaPhotoModel::create(), "com.voruza.qj.photo"}};
    for (const auto& [model, id] : kinds) {
        SCOPED_TRACE(id);
        if (cache->doesCacheExist(id)) {
            ASSERT_TRUE(cache->removeCache(id)); // the sessions set their own up as they are made
        }
        EXPECT_EQ(model->cacheIdentifier(), id);
        // No entry at all and an empty entry are two different keychain states that login() has to
        // treat alike.
        for (const std::optional<std::string>& account :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            auth.keychain().setVoruzaID(account);
            model->login();
            EXPECT_FALSE(model->isCacheConfigured());
            EXPECT_FALSE(cache->doesCacheExist(id)) << "no stored account";
        }
        auth.keychain().setVoruzaID(std::string("user@VoruzaID"));
        model->login();
        ASSERT_TRUE(model->isCacheConfigured());
        auto instance = cache->cacheInstance(id);
        ASSERT_TRUE(instance);
        // The sizes are written out instead of taken from the model's constants, so an accidental
        // change of a constant fails here.
        EXPECT_EQ(instance->memCacheSize(), 16777216);
        EXPECT_EQ(instance->diskCacheSize(), 134217728);
        // Once configured, a second sign-in leaves the cache alone.
        ASSERT_TRUE(cache->removeCache(id));
        // The cache was removed without the model's knowledge and the flag is still set, so
        // login() returns early. The cache staying absent is the proof.
        model->login();
        EXPECT_FALSE(cache->doesCacheExist(id));
        model->login();
        // No cache exists at this point, so logout() skips the statistics and the removal but
        // still clears the flag. That lets the login() further down configure the cache again.
        model->logout();
        EXPECT_FALSE(model->isCacheConfigured());
        EXPECT_FALSE(model->heldSession());
        model->login();
        EXPECT_TRUE(cache->doesCacheExist(id)) << "configured again after sign-out";
        // The sign-out notice drops it.
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
        // Checked without running the main loop, so the handler has to have run inside the post
        // itself.
        EXPECT_FALSE(cache->doesCacheExist(id));
        EXPECT_FALSE(model->isCacheConfigured());
    }
}

TEST_F(DataSourceModelsTest, TheNetworkReturningReconnectsEveryStorageClientAndThePhotoClientKeepingDelegatesSet)
{
    auto storageModel = VoruzaStorageModel::create();
    auto photoModel = VoruzaPhotoModel::create();
    EXPECT_EQ(storageModel->className(), "VoruzaStorageModel");
    EXPECT_EQ(photoModel->disconnectNotif(), "VoruzaPhotoServiceDisconnected");
    // A client that already has a delegate keeps it; a free one takes the model.
    auto files = storageSession->serviceForSchemaId(std::string("files"));
    ASSERT_TRUE(files);
    const auto before = files->delegate();
    ASSERT_TRUE(before) << "the session is its clients' delegate";
    // The session is stored even though its client keeps the delegate it had; the two effects are
    // checked separately.
    storageModel->setSession(storageSession);
    EXPECT_EQ(files->delegate(), before);
    EXPECT_EQ(storageModel->session(), storageSession);
    // Emptied by hand so that setSession() finds a free client and takes the other branch.
    photoService->setDelegate({});
    photoModel->setSession(photoSession);
    EXPECT_EQ(photoService->delegate(), std::static_pointer_cast<VoruzaNetworkHTTPServiceDelegate>(photoModel));

    const auto clients = storageSession->httpServices();
    ASSERT_EQ(clients.size(), 4u);
    for (const auto& [schema, service] : clients)
        knockDown(*service);
    // With the photo client, five clients are now down, and the online notice has to bring all of
    // them back.
    knockDown(*photoService);
    // Going offline first makes the online checks below meaningful: without it, the flags might
    // just show their starting state.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOfflineNotification);
    EXPECT_FALSE(storageModel->isOnline());
    EXPECT_FALSE(photoModel->isOnline());
    // Both models hold their sessions by now, so the handler reconnects these very clients rather
    // than ones from the manager's session.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    for (const auto& [schema, service] : clients)
        EXPECT_TRUE(service->isConnected()) << schema;
    EXPECT_TRUE(photoService->isConnected());
    EXPECT_TRUE(storageModel->isOnline());
    EXPECT_TRUE(photoModel->isOnline());
}

TEST_F(DataSourceModelsTest, AFailedTokenAsksAgainAndADisconnectIsWatchedUntilOneNoticeAt30Seconds)
{
    // The watch is shared code, but the notice name differs by model, so both kinds go through the
    // same steps.
    for (const auto& model : models()) {
        SCOPED_TRACE(model->className());
        // Authentication: the re-authentication's answer.
        for (bool answer : {true, false}) {
            // Both answers are tried, to show that the result of the re-authentication is passed
            // on and not a fixed value.
            auth.auth().setReauthenticateAnswer(answer);
            EXPECT_EQ(model->HTTPServiceAuthenticationDidFail(*photoService), answer);
        }
        auth.auth().setReauthenticateAnswer(true);

        int posts = 0;
        // The block refers to a counter local to this round, so it is removed at the end of the
        // round, before that counter goes.
        ns::NotificationCenter::defaultCenter().addObserver(this, *model->disconnectNotif(), nullptr,
                                                            [&](const ns::Notification&) { ++posts; });
        auto down = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(storage.baseURL()), "app", {});
        down->setRecentErrorThresholdToDisconnect(0); // down, whatever it is asked
        // Moves the manual time on, waits for the checks this started, then runs what they left
        // for the main loop. Without the last two steps, an expectation could read the state
        // before a check has taken effect.
        auto tick = [&](ns::Clock::Duration d) {
            ns::RunLoop::main().runFor(d, ns::RunLoopMode::Default);
            model->waitForConnectionChecks();
            ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        };
        model->HTTPServiceDidDisconnect(*down);
        ASSERT_TRUE(model->connectionTimer());
        // One second short of the 15 second interval, so the first check must not have run yet;
        // the next tick completes it.
        tick(14s);
        EXPECT_FALSE(model->triedReconnecting());
        tick(1s);
        EXPECT_EQ(posts, 0) << "a quiet reconnect at 15 s";
        EXPECT_TRUE(model->triedReconnecting());
        tick(15s);
        EXPECT_EQ(posts, 1) << "the notice at 30 s";
        EXPECT_FALSE(model->connectionTimer());
        // Four more intervals pass, and the count staying at 1 shows that the watch doesn't start
        // again by itself.
        tick(60s);
        EXPECT_EQ(posts, 1);
        // An active report ends the watch before it posts.
        model->HTTPServiceDidDisconnect(*down);
        tick(15s);
        model->HTTPServiceIsActive(*down);
        tick(60s);
        EXPECT_EQ(posts, 1);
        EXPECT_FALSE(model->connectionTimer());
        // So does an answer a client of the model's gets: the client tells its delegate it is active.
        auto up = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(storage.baseURL()), "app", {});
        // The model has to be this client's delegate, since here the client and not the test makes
        // the active report.
        up->setDelegate(std::static_pointer_cast<VoruzaNetworkHTTPServiceDelegate>(model));
        model->HTTPServiceDidDisconnect(*up);
        ASSERT_TRUE(model->connectionTimer());
        // Despite its name, failOnce() scripts a successful answer here: status 200 with an empty
        // object.
        storage.failOnce("GET", "/up", StorageAnswer{200, {}, "{}"});
        auto answer =
            up->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString(storage.baseURL("/up"))), 0, {});
        ASSERT_FALSE(answer->error());
        // The request has already returned its answer, so the timer must be gone without any time
        // having passed.
        EXPECT_FALSE(model->connectionTimer());
        tick(60s);
        EXPECT_EQ(posts, 1) << "no notice for a client that answered";
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

TEST_F(DataSourceModelsTest, TheQuotaGivesItsThreeValuesAndABodyThatIsNoObjectIsAssetCodeTwo)
{
    auto model = VoruzaStorageModel::create();
    model->setSession(storageSession);
    struct Case {
        std::string body;
        long code; // 0: the values
    } cases[] = {
        {R"({"storage_used": 1200, "storage_available": 800, "storage_quota": 2000})", 0},
        {R"([1200, 800, 2000])", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Both cases answer with status 200, so the error in the second can come only from the
        // body, which is an array instead of an object.
        storage.failOnce("GET", VoruzaStorageSession::kQuotaPath, StorageAnswer{200, {}, c.body});
        std::vector<ns::Value> values;
        ns::ErrorPtr error;
        int calls = 0;
        model->getQuota(
            [&](const ns::Value& used, const ns::Value& available, const ns::Value& quota) {
                values = {used, available, quota};
                ++calls;
            },
            [&](const ns::ErrorPtr& e) {
                error = e;
                ++calls;
            });
        // The main loop has not run since the call, so a block called directly would already show
        // as a count of 1.
        EXPECT_EQ(calls, 0) << "later, on the main queue";
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return calls > 0; }));
        // Both blocks raise the same counter, so 1 means that exactly one of them ran, and ran
        // once.
        EXPECT_EQ(calls, 1);
        if (c.code == 0) {
            ASSERT_EQ(values.size(), 3u);
            EXPECT_EQ(values[0].integerValue(), 1200);
            EXPECT_EQ(values[1].integerValue(), 800);
            EXPECT_EQ(values[2].integerValue(), 2000);
            EXPECT_FALSE(error);
        } else {
            // The domain is checked beside the code, since a code of 2 alone could belong to
            // another kind of error.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), "VoruzaAssetErrorDomain");
            EXPECT_EQ(error->code(), c.code);
        }
    }

    // Signed out, the model lets go of the user's session; with none to take, a quota asked ends in the
    // not-signed-in error, later on the main queue.
    model->logout();
    // heldSession() is used because session() would ask the manager for a new one and hide the
    // sign-out.
    EXPECT_FALSE(model->heldSession());
    // With no default cloud, the maker's own application makes no fallback session.
    auth.auth().setVoruzaApplication(true);
    // Replaced before the endpoints are reset, so that what the session manager works out
    // afterwards is based on this double.
    ns::testing::SharedInstance<VoruzaCloudManager>::set(std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered));
    VoruzaSessionManager::sharedManager()->resetAllEndpoints();
    // The cloudless manager stays until the quota is answered: without it the process's own manager would be made,
    // with whatever default cloud an earlier test of the program left it, and its session asked.
    const bool none = !model->session();
    ns::ErrorPtr error;
    int calls = 0;
    if (none)
        model->getQuota([&](const ns::Value&, const ns::Value&, const ns::Value&) { ++calls; },
                        [&](const ns::ErrorPtr& e) {
                            error = e;
                            ++calls;
                        });
    EXPECT_EQ(calls, 0);
    const bool answered = none && ns::testing::runMainUntil([&] { return calls > 0; });
    // Dropped before the assertions, as a failing one returns from the test at once and would
    // leave the double in place for later tests. The outcomes are kept in two flags until then for
    // the same reason.
    ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    ASSERT_TRUE(none);
    ASSERT_TRUE(answered);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.voruza.eco.auth");
    EXPECT_EQ(error->code(), 8);
}

TEST_F(DataSourceModelsTest, ASelfSignedLoopbackCertificateIsRefusedThoughTheProxyCheckWouldLetItPass)
{
    auto model = VoruzaPhotoModel::create();
    // The model's own check lets this subject pass, so the refusal further down has to come from
    // the verification of the chain.
    EXPECT_TRUE(model->HTTPAllowConnectionToContinueWithCertificate("127.0.0.1"));
    EXPECT_FALSE(model->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying"));
    ASSERT_TRUE(makeLoopbackCertificate(dir.path()));
    httplib::SSLServer tls((dir.path() + "/cert.pem").c_str(), (dir.path() + "/key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    int served = 0;
    tls.Get("/photos", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("{}", "application/json");
    });
    // Bound before the thread starts, so the port is known here and can go into the address.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // Waits for the server to be listening, so the failure below can't be a mere refused
    // connection.
    while (!tls.is_running())
        std::this_thread::yield();
    const std::string base = "https://127.0.0.1:" + std::to_string(port) + "/";
    // The certificate made above is signed by none of the system's authorities, so verification
    // has to fail.
    ns::setCertificateAuthorityFile(""); // the system's authorities only
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(base), "app", {});
    auto session = std::make_shared<VoruzaPhotoSession>();
    session->initWithHTTPService(service);
    // Without this, the client would keep the delegate it has, and the model under test would
    // never be asked.
    service->setDelegate({});
    model->setSession(session);
    ASSERT_EQ(service->delegate(), std::static_pointer_cast<VoruzaNetworkHTTPServiceDelegate>(model));
    auto response = service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString(base + "photos")), 0, {});
    ASSERT_TRUE(response->error());
    // The exact code tells an untrusted certificate from other connection failures, and the count
    // below shows that no request reached the handler.
    EXPECT_EQ(response->error()->code(), ns::kURLErrorServerCertificateUntrusted);
    EXPECT_EQ(served, 0);
    // Ends the listening call that the thread is blocked in; join() would otherwise wait forever.
    tls.stop();
    thread.join();
}

} // namespace
