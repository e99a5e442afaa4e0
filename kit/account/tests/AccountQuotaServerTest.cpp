/*
 * Runs the real account service against a scripted HTTP server and checks which quota numbers end
 * up in the account model. A request starts in TWKAccountCommands, passes through CountingService,
 * and its completion updates the model before the answer is counted. The fixture waits for that
 * count while it turns the main loop. Each test cloud points its storage service at one server
 * address, so changing the cloud changes who answers.
 */
#include "AccountTestSupport.h"

#include "kit/account/TWKAccountCommands.h"
#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/testing/ScriptedStorageServer.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/net/Reachability.h"

#include <memory>

using namespace accounttest;
using voruza::testing::StorageAnswer;

namespace {

// The identity client as the storage session reads it when it sets up its HTTP service.
class IdentityDouble : public VoruzaAuthIdentityManagementService {
public:
    std::optional<std::string> accessToken() override { return std::string("access-1"); }
    std::optional<std::string> clientID() override { return std::string("PellocClient"); }
    std::int64_t environment() override { return 1; }
};

// The real service, counting the quota answers it has handed on.
class CountingService : public TWKAccountService {
public:
    using TWKAccountService::TWKAccountService;
    void getQuotaWithCompletionBlock(RequestCompletion completion) override
    {
        TWKAccountService::getQuotaWithCompletionBlock(
            [this, completion](const ns::DictionaryPtr& result, const ns::ErrorPtr& error) {
                // The wrapped completion runs before the count goes up, so a test that sees the
                // new count also sees the model as the answer left it. The block holds a plain
                // this pointer, so the service has to outlive the request.
                completion(result, error);
                ++answers;
                lastError = error;
            });
    }
    int answers = 0;
    ns::ErrorPtr lastError;
};

class AccountQuotaServerTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it empties the defaults and installs the doubles,
        // including the auth double that signs in below.
        AccountTest::SetUp();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        VoruzaStorageSession::registerSessionClass();
        VoruzaAuthIdentityManagementService::setSharedService(std::make_shared<IdentityDouble>());
        auth->signIn("device-1", "access-1");
        // Model and service refer to each other: the service takes the model in its constructor,
        // so the model is made first and gets its service afterwards. It becomes the shared
        // instance only once the pair is complete.
        model = TWKAccountModel::createWithClientID("PellocClient", "secret", "state", 1, nullptr);
        service = std::make_shared<CountingService>(1, "PellocClient", model);
        model->setAccountService(service);
        TWKAccountModel::setInstance(model);
    }
    void TearDown() override
    {
        // The base class turns the main loop until it is idle, so blocks still queued run while
        // the identity service and the reachability provider are in place.
        AccountTest::TearDown();
        VoruzaAuthIdentityManagementService::setSharedService(nullptr);
        ns::setReachabilityProvider(nullptr);
    }
    // A public cloud whose storage service is at `url`, made the default.
    std::shared_ptr<VoruzaCloud> cloudAt(const std::string& url)
    {
        auto endpoint = VoruzaCloudEndpoint::create();
        // The service type, the endpoints entry and the session lookup below all use this same
        // number and have to change together.
        endpoint->setServiceType(4);
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(url));
        auto c = cloud("QUOTA-CLOUD");
        c->endpoints()[4] = endpoint;
        // With an empty delay list the scripted 500 comes back as a failure straight away instead
        // of being retried. The session is looked up only after the endpoint is in place.
        for (const auto& [id, service] : c->sessionForService(4)->httpServices())
            service->setRetryOn5xxDelays({});
        return c;
    }
    // Asks for the quota and turns the main loop until the answer has been taken in.
    ns::ErrorPtr askForQuota()
    {
        // Read before the request goes out, so an answer that arrives during the call itself still
        // counts as new.
        const int before = service->answers;
        TWKAccountCommands::updateAccountQuotaData();
        // After a timeout the test goes on, and the error returned is the one left by the previous
        // request.
        EXPECT_TRUE(turnUntil([&] { return service->answers > before; }));
        return service->lastError;
    }

    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<TWKAccountModel> model;
    std::shared_ptr<CountingService> service;
};

TEST_F(AccountQuotaServerTest, TheQuotaComesFromTheStorageServiceAndFailuresKeepTheNumbers)
{
    voruza::testing::ScriptedStorageServer server;
    // The two answers are used in order, the first for the first request and the 500 for the
    // second.
    server.on("GET", "/profile/quota",
              std::vector<StorageAnswer>{
                  {200, {}, R"({"storage_used":16777217,"storage_available":1000,"storage_quota":16778217})"},
                  {500, {}, "down"}});
    clouds->current = cloudAt(server.baseURL());
    model->setDefaultCloud(clouds->current);

    EXPECT_EQ(askForQuota(), nullptr);
    // The numbers pass through a float, which above 16777216 holds only even integers. 16777217
    // lies halfway between two of them and rounds to 16777216; the quota 16778217 becomes 16778216
    // in the same way.
    EXPECT_EQ(model->storageUsed(), 16777216.0);
    EXPECT_EQ(model->storageRemaining(), 1000.0);
    EXPECT_EQ(model->storageQuota(), double(float(16778217.0)));
    const auto requests = server.requestsTo("/profile/quota");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.count("authorization") ? requests[0].headers.at("authorization") : "",
              "Bearer access-1");

    EXPECT_TRUE(askForQuota());
    EXPECT_EQ(model->storageUsed(), 16777216.0);

    // Nobody listens where the service was: the numbers stay.
    std::string gone;
    {
        // This server lives only inside the block, long enough to hand out an address that was
        // really in use.
        voruza::testing::ScriptedStorageServer closed;
        gone = closed.baseURL();
    }
    clouds->current = cloudAt(gone);
    model->setDefaultCloud(clouds->current);
    EXPECT_TRUE(askForQuota());
    EXPECT_EQ(model->storageUsed(), 16777216.0);
    EXPECT_EQ(model->storageQuota(), double(float(16778217.0)));
}

} // namespace
