/*
 * Checks which host a new context's storage session talks to and which credentials it sends. The
 * fixture writes a configuration whose production and stage URLs lead to one scripted server under
 * different prefixes, so the path of a request tells which environment was chosen. The test then
 * makes a context for each environment, sends one request through its session and shuts the
 * context down.
 */
#include "AssetTestSupport.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/ConfigurationFile.h"

using namespace assettest;
using voruza::testing::StorageAnswer;

// The context's storage session goes to the environment's storage host with the client id as API key,
// and takes no token from sign-in notices: the context sets it.
class AssetContextServiceTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ns::setReachabilityProvider(reachability);
        auto config =
            ns::Dictionary::create({{ns::AppConfiguration::kStorageServiceProductionURL, server.baseURL("prod/")},
                                    {ns::AppConfiguration::kStorageServiceStageURL, server.baseURL("stage/")}});
        std::string plist = (dir / "Configuration.plist").string();
        ASSERT_TRUE(
            ns::PropertyListSerialization::writePropertyList(ns::Value(config), plist, ns::PropertyListFormat::XML));
        // The configuration has to be in use before the test makes a context, or the session would
        // not be pointed at the scripted server.
        ns::testing::ConfigurationFile::use(plist);
        auth.signIn("user@VoruzaID", "token-1");
    }
    void TearDown() override
    {
        // The context goes first, while the cache, configuration and reachability provider it
        // worked with are still in place.
        context = nullptr;
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        StoreTest::TearDown();
    }

    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    voruza::testing::ScriptedStorageServer server;
};

TEST_F(AssetContextServiceTest, TheSessionReachesTheEnvironmentsHostWithTheApiKey)
{
    // Environment 1 has to lead to the prod prefix and 0 to stage.
    for (auto [environment, prefix] : {std::pair{1, "/prod"}, std::pair{0, "/stage"}}) {
        SCOPED_TRACE(prefix);
        (void)ns::testing::removeTree(root);
        // Requests of the previous round are dropped, so the count of one below is about this
        // context alone.
        server.clearRequests();
        context = TWKAssetContext::createContextAtPath(root, "user", environment, nullptr, "client-7", kProjectType,
                                                       "metadata", "voruzapelloc", "pelloc", {}, nullptr);
        std::string path = std::string(prefix) + "/assets/voruzapelloc/P-1";
        server.on("GET", path, StorageAnswer{200, {{"etag", "E-1"}}, "{}"});
        auto session = context->dcxSession();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->serviceForSchemaId(std::string("assets")), context->dcxService());

        // The user is already signed in with token-1, so a session that listened to this notice
        // would have a token to take. The missing authorization header further down confirms the
        // same on the request itself.
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedInNotification);
        EXPECT_FALSE(context->dcxService()->authToken());

        auto resource = VoruzaStorageResourceItem::resourceFromHref("assets/voruzapelloc/P-1");
        auto response = session->getResponseFor(session->requestFor(*resource, "GET", std::nullopt, false),
                                                std::nullopt, std::nullopt, 0);
        ASSERT_TRUE(response);
        EXPECT_FALSE(response->error()) << response->error()->description();
        auto seen = server.requestsTo(path);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().header("x-api-key"), std::optional<std::string>("client-7"));
        EXPECT_FALSE(seen.front().header("authorization"));

        // Shutting down has to let go of both session and service, even though the test still
        // holds a reference to the session.
        context->shutdown();
        EXPECT_FALSE(context->dcxSession());
        EXPECT_FALSE(context->dcxService());
    }
}
