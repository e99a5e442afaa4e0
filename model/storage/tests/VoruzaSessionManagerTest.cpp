#include "StorageSessionFixture.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/VoruzaSessionManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/SharedInstance.h"

using namespace storagetest;

namespace {

class SessionManagerTest : public StorageSessionTest {
protected:
    SessionManagerTest()
    {
        ns::UserDefaults::resetStandardUserDefaults();
        auth.auth().setVoruzaApplication(false);
        VoruzaStorageSession::registerSessionClass();
        manager->resetAllEndpoints();
    }
    ~SessionManagerTest() override
    {
        manager->resetAllEndpoints();
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(2);
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(4);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        ns::UserDefaults::resetStandardUserDefaults();
    }
    VoruzaCloudPtr cloudWith(std::map<VoruzaCloudServiceType, VoruzaCloudEndpointPtr> endpoints)
    {
        auto cloud = VoruzaCloud::create();
        cloud->setGUID(std::string("C1"));
        cloud->endpoints() = std::move(endpoints);
        VoruzaCloudManager::sharedManager()->setDefaultCloud(cloud);
        return cloud;
    }
    static std::string filesURL(const std::shared_ptr<VoruzaStorageSession>& session)
    {
        auto service = session ? session->serviceForSchemaId(std::string("files")) : nullptr;
        return service && service->baseURL() ? service->baseURL()->absoluteString() : std::string();
    }

    std::shared_ptr<VoruzaSessionManager> manager = VoruzaSessionManager::sharedManager();
};

} // namespace

TEST_F(SessionManagerTest, SessionsOfTheDefaultCloudAreKeptUntilReset)
{
    auto cloud = cloudWith({{4, endpoint("https://mine.invalid/")}});
    EXPECT_EQ(VoruzaSessionManager::endpointForService(4), cloud->endpoints()[4]);
    EXPECT_FALSE(VoruzaSessionManager::endpointForService(3));
    auto storage = manager->storageSession();
    ASSERT_TRUE(storage);
    EXPECT_EQ(filesURL(storage), "https://mine.invalid/");
    EXPECT_EQ(manager->storageSession(), storage);

    // The default cloud's own session of type 4 is another object.
    auto own = cloud->sessionForService(4);
    ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaStorageSession>(own));
    EXPECT_NE(own, storage);

    // Kept through a change of default cloud, made anew after the reset.
    cloudWith({});
    EXPECT_EQ(manager->storageSession(), storage);
    std::weak_ptr<VoruzaStorageSession> old = storage;
    storage.reset();
    manager->resetAllEndpoints();
    EXPECT_TRUE(old.expired()) << "the manager no longer holds it";
    auto fresh = manager->storageSession();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(filesURL(fresh), "https://storage.pelloc.invalid/") << "no type-4 endpoint: the class's default";
}

TEST_F(SessionManagerTest, OtherServicesComeFromTheirRegisteredClasses)
{
    cloudWith({{2, endpoint("https://market.invalid/")}});
    EXPECT_FALSE(manager->marketSession()) << "nothing registered for the market";
    EXPECT_FALSE(manager->photoSession());
    EXPECT_FALSE(manager->imageSession());

    std::vector<VoruzaCloudEndpointPtr> asked;
    VoruzaCloudServiceSessionRegistry::registerSessionClass(2, [&](const VoruzaCloudEndpointPtr& e) {
        asked.push_back(e);
        auto session = std::make_shared<VoruzaCloudServiceSession>();
        session->initWithEndpoint(e);
        return session;
    });
    auto market = manager->marketSession();
    ASSERT_TRUE(market) << "a read that got none tries again";
    EXPECT_EQ(manager->marketSession(), market);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], VoruzaSessionManager::endpointForService(2));
    manager->resetAllEndpoints();
    EXPECT_NE(manager->marketSession(), market);
}
