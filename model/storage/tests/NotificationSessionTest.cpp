#include "model/storage/VoruzaNotificationModel.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"
#include "platform/security/VendorIdentifier.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    NotificationTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir.path());
        ns::setReachabilityProvider(reachability);
        server.server.Post(VoruzaNotificationSession::kNotificationsPath,
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard lock(mutex);
                               received.push_back(req);
                               res.status = status;
                               res.set_content("{}", "application/json");
                           });
        server.start();
        // The profile service answers 404 to the cloud manager's start: no clouds but the ones set here.
        auto config = ns::Dictionary::create({{"NotificationServiceProductionHost", ns::Value(server.url("/"))},
                                              {"NotificationServiceStagingHost", ns::Value("https://stage.invalid")},
                                              {"ProfileServiceProductionURL", ns::Value(server.url("/"))}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir / "Configuration.plist");
        auth.signIn("user@VoruzaID", "token-1");
        reset();
    }
    ~NotificationTest() override
    {
        reset();
        server.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    static void reset()
    {
        ns::testing::SharedInstance<VoruzaNotificationModel>::drop();
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
    }
    static VoruzaCloudPtr cloud(std::optional<std::string> guid)
    {
        auto c = VoruzaCloud::create();
        c->setGUID(std::move(guid));
        return c;
    }
    std::vector<httplib::Request> requests()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    ns::testing::ManualClockScope clock;
    kittest::TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TestServer server;
    std::mutex mutex;
    std::vector<httplib::Request> received;
    int status = 200;
};

TEST_F(NotificationTest, TheEndpointFollowsTheEnvironmentAndTheClassIsTheSessionOfTypeSix)
{
    struct Case {
        std::int64_t environment;
        std::optional<std::string> url;
    };
    for (const Case& c : {Case{1, server.url("/vqn/v1/notifications/")},
                          Case{2, std::string("https://stage.invalid/vqn/v1/notifications/")},
                          Case{3, std::string("https://stage.invalid/vqn/v1/notifications/")}, Case{4, std::nullopt},
                          Case{0, std::nullopt}}) {
        auth.auth().setEndpoint(c.environment);
        auto endpoint = VoruzaNotificationSession::serviceEndpoint();
        EXPECT_EQ(endpoint->serviceType(), 6);
        const auto& urls = endpoint->serviceURLs();
        if (c.url) {
            ASSERT_EQ(urls.size(), 1u) << c.environment;
            EXPECT_EQ(urls.at("default").absoluteString(), *c.url);
        } else {
            EXPECT_TRUE(urls.empty()) << c.environment;
        }
    }
    auth.auth().setEndpoint(1);

    VoruzaNotificationSession::registerSessionClass();
    auto made = std::dynamic_pointer_cast<VoruzaNotificationSession>(
        VoruzaCloudServiceSessionRegistry::sessionForCloudEndpoint(6, nullptr));
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(6);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->disconnectionNotifier(), "VoruzaNotificationServiceDisconnected");
    EXPECT_TRUE(made->useOngoingTimer());
    EXPECT_EQ(made->service()->baseURL()->absoluteString(), server.url("/vqn/v1/notifications/"));
    EXPECT_EQ(VoruzaNotificationSession::sharedSession(), VoruzaNotificationSession::sharedSession());
    EXPECT_EQ(VoruzaNotificationSession::applicationString(),
              (std::vector<std::string>{"Unknown", "Tamsor", "Linovar", "Pagera"}));
}

TEST_F(NotificationTest, TheNoticeCarriesItsPayloadAsJSONTextInsideTheJSONBody)
{
    VoruzaCloudManager::sharedManager()->setDefaultCloud(cloud(std::string("default-cloud-guid")));
    auto session = VoruzaNotificationSession::sharedSession();
    const std::vector<std::pair<long, std::string>> targets = {{1, "TMSR"}, {3, "PGNX"}, {0, "Unknown"}};
    for (const auto& [target, identifier] : targets) {
        auto request = session->requestFor("abc", "Picture.png", nullptr, target);
        ASSERT_TRUE(request.has_value());
        auto response = session->responseFor(*request, 0);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->statusCode(), 200);
    }
    auto seen = requests();
    ASSERT_EQ(seen.size(), targets.size());
    std::string bodies;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto& req = seen[i];
        EXPECT_EQ(req.get_header_value("Content-Length"), std::to_string(req.body.size()));
        EXPECT_EQ(req.get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(req.get_header_value("Accept"), "application/json");
        EXPECT_EQ(req.get_header_value("Authorization"), "Bearer token-1");
        EXPECT_EQ(req.get_header_value("x-api-key"), "PellocTestClient");
        dir.write("body" + std::to_string(i) + ".json", req.body);
    }
    // An independent reader: the payload must be a string that parses again.
    int exit = 0;
    std::string out =
        kittest::python(dir,
                        "import json, os, sys\n"
                        "here = os.path.dirname(sys.argv[0])\n"
                        "for i in range(3):\n"
                        "    body = json.load(open(os.path.join(here, 'body%d.json' % i)))\n"
                        "    [n] = body['notifications']['notification']\n"
                        "    assert isinstance(n['payload'], str)\n"
                        "    p = json.loads(n['payload'])\n"
                        "    [t] = p['targets']\n"
                        "    print(n['user-id'], n['type'], n['sub-type'], n['state'], p['asset']['uri'],\n"
                        "          p['asset']['cloudId'], p['asset']['name'], p['asset']['type'],\n"
                        "          t['type'], t['target']['identifier'],\n"
                        "          json.dumps(t['target']['context']['args']), p['source']['id'],\n"
                        "          len(p['id']))\n",
                        &exit);
    ASSERT_EQ(exit, 0) << out;
    const std::string vendor = *sec::vendorIdentifier();
    std::string expected;
    for (const auto& [target, identifier] : targets)
        expected += "user@VoruzaID com.voruza.push.desktop.v1 asset.desktop.push NEW /abc default-cloud-guid "
                    "Picture.png image/png appLaunch " +
                    identifier + " [\"[ASSET_PATH]\"] " + vendor + " 36\n";
    EXPECT_EQ(out, expected);

    // A given cloud wins over the default one.
    auto request = session->requestFor("abc", "n", cloud(std::string("given")), 2);
    ASSERT_TRUE(request.has_value());
    EXPECT_NE(request->HTTPBody()->toString().find("given"), std::string::npos);
}

TEST_F(NotificationTest, ANoticeMissingAValueIsNotBuiltAndNothingIsSent)
{
    VoruzaCloudManager::sharedManager()->setDefaultCloud(cloud(std::string("guid")));
    auto session = VoruzaNotificationSession::sharedSession();
    EXPECT_FALSE(session->requestFor("a", "n", nullptr, 4)) << "no such target";
    EXPECT_FALSE(session->requestFor("a", "n", nullptr, -1)) << "no such target";
    EXPECT_FALSE(session->requestFor("a", "n", cloud(std::nullopt), 1)) << "a cloud without GUID";
    auth.auth().setVoruzaID(std::nullopt);
    EXPECT_FALSE(session->requestFor("a", "n", nullptr, 1)) << "no profile";
    auth.signOut();
    EXPECT_FALSE(session->requestFor("a", "n", nullptr, 1)) << "nobody signed in";

    auth.signIn("user@VoruzaID");
    auto serviceless = VoruzaNotificationSession::sessionForCloudEndpoint(
        std::make_shared<VoruzaCloudEndpoint>(std::nullopt, std::nullopt, 6));
    EXPECT_EQ(serviceless->service(), nullptr);
    EXPECT_FALSE(serviceless->requestFor("a", "n", nullptr, 1));
    auto request = session->requestFor("a", "n", nullptr, 1);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(serviceless->responseFor(*request, 0), nullptr);
    EXPECT_EQ(serviceless->responseFor(*request, 0, [](const auto&) { ADD_FAILURE() << "sent"; }), nullptr);
    EXPECT_TRUE(requests().empty());
}

TEST_F(NotificationTest, AnswersMapToTheNetworkAndAssetErrors)
{
    auto answer = [](std::int32_t code) {
        auto response = VoruzaNetworkHTTPResponse::create();
        response->setStatusCode(code);
        return response;
    };
    auto badRequest = VoruzaNotificationSession::errorFromResponse(answer(400), std::nullopt, std::nullopt);
    ASSERT_NE(badRequest, nullptr);
    EXPECT_EQ(badRequest->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(badRequest->code(), 0);
    EXPECT_EQ(badRequest->localizedDescription(), "status code 400");
    auto unauthorized = VoruzaNotificationSession::errorFromResponse(answer(401), std::nullopt, std::string("why"));
    EXPECT_EQ(unauthorized->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(unauthorized->code(), 5);
    auto other = VoruzaNotificationSession::errorFromResponse(answer(500), std::string("/p"), std::nullopt);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(VoruzaStorageErrorUtils::IsVoruzaError(other));

    // And a real 400 answer of the service reads the same.
    status = 400;
    VoruzaCloudManager::sharedManager()->setDefaultCloud(cloud(std::string("guid")));
    auto session = VoruzaNotificationSession::sharedSession();
    auto response = session->responseFor(*session->requestFor("a", "n", nullptr, 1), 0);
    ASSERT_NE(response, nullptr);
    auto error = VoruzaNotificationSession::errorFromResponse(response, std::nullopt, std::nullopt);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "status code 400");
}

TEST_F(NotificationTest, TheModelDropsItsSessionAtSignOutAndReconnectsWhenTheNetworkReturns)
{
    auto model = VoruzaNotificationModel::sharedModel();
    EXPECT_EQ(model->className(), "VoruzaNotificationModel");
    EXPECT_EQ(model->disconnectNotif(), "VoruzaNotificationServiceDisconnected");
    EXPECT_FALSE(model->isCacheConfigured());
    EXPECT_EQ(model->heldSession(), nullptr);
    EXPECT_EQ(model->session(), VoruzaNotificationSession::sharedSession());
    EXPECT_EQ(model->session()->service()->delegate(), model->session()) << "the session was first";

    // Counted down by one failed request, taken back by the online notice before the model is online.
    auto service = model->session()->service();
    service->setRecentErrorThresholdToDisconnect(1);
    service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
    ASSERT_FALSE(service->isConnected());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOfflineNotification);
    EXPECT_FALSE(model->isOnline());
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    EXPECT_TRUE(service->isConnected());
    EXPECT_TRUE(model->isOnline());

    auth.signOut();
    auth.auth().postLoggedOut();
    EXPECT_EQ(model->heldSession(), nullptr);
    EXPECT_EQ(model->session(), VoruzaNotificationSession::sharedSession()) << "taken again on the next read";

    // A fresh session without a delegate on its service gets the model.
    auth.signIn("user@VoruzaID");
    auto service2 = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "app", {});
    auto bare = std::make_shared<VoruzaNotificationSession>();
    bare->initWithHTTPService(service2);
    model->setSession(bare);
    EXPECT_EQ(service2->delegate(), model);
    EXPECT_FALSE(model->HTTPAllowConnectionToContinueWithCertificate("Charles Proxy SSL Proxying"));
    EXPECT_TRUE(model->HTTPAllowConnectionToContinueWithCertificate("notifications.pelloc.invalid"));
}

TEST_F(NotificationTest, TheModelPostsOneDisconnectNoticePerWatch)
{
    auto model = VoruzaNotificationModel::sharedModel();
    int posts = 0;
    ns::NotificationCenter::defaultCenter().addObserver(this, "VoruzaNotificationServiceDisconnected", nullptr,
                                                        [&](const ns::Notification&) { ++posts; });
    auto service = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "app", {});
    service->setRecentErrorThresholdToDisconnect(0); // down, whatever it is asked
    auto tick = [&](ns::Clock::Duration d) {
        ns::RunLoop::main().runFor(d, ns::RunLoopMode::Default);
        model->waitForConnectionChecks();
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    };
    model->HTTPServiceDidDisconnect(*service);
    EXPECT_EQ(model->service(), service);
    ASSERT_NE(model->connectionTimer(), nullptr);
    tick(15s);
    EXPECT_EQ(posts, 0);
    tick(15s);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(model->connectionTimer(), nullptr);
    tick(60s);
    EXPECT_EQ(posts, 1);

    // An active report ends a watch before it posts.
    model->HTTPServiceDidDisconnect(*service);
    tick(15s);
    model->HTTPServiceIsActive(*service);
    tick(60s);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(model->triedReconnecting());
    EXPECT_TRUE(model->HTTPServiceAuthenticationDidFail(*service));
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

} // namespace
