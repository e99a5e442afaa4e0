// The portfolio client's token renewal with the real identity manager, against the scripted identity service.
#include "publish/base/content/VoruzaPublishAPIClient.h"

#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"
#include "model/auth/testing/ScriptedIdentityServer.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/Reachability.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

namespace {

using Client = VoruzaAuthIdentityManagementClient;

// Each test starts signed out, with both servers up and the shared manager and client installed. A
// test then picks its token state with signIn(), scripts the grant answer, and reads back what
// send() carried and what grants() counted.
class VoruzaPublishRenewalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The identity and gateway hosts are overridden with the local servers' addresses, so
        // these must be set before the identity client and the portfolio client are created below.
        env = std::make_unique<voruza::testing::KeychainTestEnvironment>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            voruza::testing::KeychainTestOptions{
                .settings = {{ns::AppConfiguration::kIMSHostProduction, ims.url("")},
                             {ns::AppConfiguration::kFolivoGatewayProductionURL, portfolio.baseURL() + "/"}},
                .resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
        // A fatal assertion ends SetUp here, since nothing below makes sense without a running
        // keychain.
        ASSERT_TRUE(env->isRunning()) << env->problem();
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        identity = Client::create(VoruzaAuthKeychainStore::create());
        identity->provideEnvironment();
        identity->setEnvironment(4);
        // With an empty list of delays, the 500 answer scripted in the second test does not hold
        // the request up with timed retries.
        identity->networkService()->setRetryOn5xxDelays({});
        // The profile is answered on the spot with a fixed user, so signing in needs no profile
        // request to the scripted server.
        identity->setProfileFetcher([](Client::ProfileCompletion completion) {
            completion(
                ns::Dictionary::create({{"userId", ns::Value("U1@VoruzaID")}, {"displayName", ns::Value("Ada")}}),
                false, nullptr);
        });
        manager = VoruzaUXAuthIdentityManager::create(identity);
        manager->setAuthenticationParametersWithClientID("PellocClient", "secret-of-the-client", std::nullopt,
                                                         std::string("device-1"), 0, std::nullopt);
        VoruzaUXAuthManager::setSharedManager(manager);
        portfolio.script("GET", "/v2/fields", {200, R"({"fields":[]})"});
        client = VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        // Order matters: running operations and their queued main-loop completions may still use
        // the managers, so both are drained before the shared manager is cleared and the objects
        // are released. The keychain environment goes last, after the identity client that stores
        // its keys there.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::setReachabilityProvider(nullptr);
        manager.reset();
        identity.reset();
        env.reset();
    }

    // A negative count gives a date in the past, so in(-5) is a token that ran out five seconds
    // ago.
    static ns::Date in(double seconds) { return ns::Date::now().dateByAddingTimeInterval(seconds); }
    // Signed in with a renewable refresh token and an access token that expires in `lifetime` seconds.
    void signIn(double lifetime)
    {
        identity->updateRefreshToken("refresh-token-0123456789abcdef");
        identity->updateRefreshTokenExpirationTime(in(3600));
        identity->updateAccessToken("access-old-0123456789");
        identity->updateAccessTokenExpirationTime(in(lifetime));
        manager->setAuthenticated(true);
    }
    // Counts the token posts since the test began, not since the last call, so a test that makes
    // several requests compares against an earlier count.
    std::size_t grants()
    {
        std::size_t n = 0;
        for (const auto& form : ims.forms())
            n += form.path == "/ims/token/v1";
        return n;
    }
    // One request to its answer; the Authorization it carried, "" for none.
    std::string send()
    {
        bool answered = false;
        VoruzaPublishRequest request;
        request.path = "/v2/fields";
        VoruzaPublishAPIClient::request(request, [&](const auto&) { answered = true; });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return answered; }));
        auto seen = portfolio.requestsTo("/v2/fields");
        // The log also holds earlier calls' requests, so the last entry is read. "(not sent)"
        // keeps an absent request apart from one that went out without the header.
        if (seen.empty())
            return "(not sent)";
        auto header = seen.back().headers.find("Authorization");
        return header == seen.back().headers.end() ? "" : header->second;
    }

    // The servers are declared before the environment and the clients, so they are built first,
    // when SetUp needs their URLs, and destroyed after them.
    voruza::testing::ScriptedIdentityServer ims;
    publish_testing::PortfolioServer portfolio;
    std::unique_ptr<voruza::testing::KeychainTestEnvironment> env;
    std::shared_ptr<Client> identity;
    std::shared_ptr<VoruzaUXAuthIdentityManager> manager;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

TEST_F(VoruzaPublishRenewalTest, AnExpiredRenewableTokenIsRenewedBeforeTheRequestGoesOut)
{
    signIn(-5);
    // Both preconditions matter: the access token must be unusable while the refresh token, good
    // for an hour, still allows a grant.
    ASSERT_TRUE(manager->canRefreshAccessToken());
    ASSERT_FALSE(manager->hasValidAccessToken());
    ims.setTokenAnswer(200,
                       voruza::testing::ScriptedIdentityServer::grantAnswer("access-new-0123456789", "U1@VoruzaID"));
    EXPECT_EQ(send(), "Bearer access-new-0123456789");
    // Exactly one grant also shows that the renewed token was used directly, not renewed a second
    // time.
    EXPECT_EQ(grants(), 1u);
}

TEST_F(VoruzaPublishRenewalTest, AFailedRenewalStillSendsAndAValidTokenOrNobodyRenewsNothing)
{
    signIn(-5);
    ims.setTokenAnswer(500, "down");
    const std::string sent = send();
    EXPECT_NE(sent, "(not sent)");
    // The identity client tries its grants its own way; what matters is that it tried and the request went.
    const std::size_t tried = grants();
    EXPECT_GE(tried, 1u);

    // Signing in again puts a fresh expiry on the old token, so the request carries it and the
    // count stays at the failed attempts.
    signIn(3600);
    EXPECT_EQ(send(), "Bearer access-old-0123456789");
    EXPECT_EQ(grants(), tried) << "a valid token is not renewed";

    // Both the stored keys and the signed-in flag are cleared; the request still goes out, now
    // without an Authorization header.
    identity->resetKeys();
    manager->setAuthenticated(false);
    EXPECT_EQ(send(), "");
    EXPECT_EQ(grants(), tried) << "nobody signed in, nothing renewed";
}

} // namespace
