#pragma once

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKAssetContext.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

namespace synctest {

namespace fs = std::filesystem;

// The one authentication manager double: silent refreshes, sign-ins and sign-ups wait until the test answers
// them; a sign-out ends at once.
using AuthDouble = voruza::testing::VoruzaAuthDouble;

inline std::shared_ptr<AuthDouble> makeAuthDouble()
{
    auto auth = std::make_shared<AuthDouble>();
    auth->setSignInAnswer(AuthDouble::SignInAnswer::WhenAnswered);
    auth->setLogoutAnswer(AuthDouble::LogoutAnswer::AtOnce);
    auth->setVoruzaApplication(false);
    auth->setReauthenticateAnswer(false);
    auth->setClientID("PellocClient");
    return auth;
}

using CloudManagerDouble = kittest::VoruzaCloudManagerDouble;

// A project store that only records what synchronisation asks of it.
class ContextDouble : public TWKAnyAssetContext {
public:
    explicit ContextDouble(TWKAssetContextParameters p) : parameters(std::move(p)) {}
    std::shared_ptr<TWKAnyCollectionAsset> rootCollection() const override { return nullptr; }
    std::string rootPath() const override { return parameters.path; }
    std::string userId() const override { return parameters.userId; }
    std::shared_ptr<VoruzaCloud> cloud() const override { return parameters.cloud; }
    void setDelegate(std::weak_ptr<TWKAssetContextDelegate> d) override { parameters.delegate = std::move(d); }
    std::int32_t minimumNetworkStateForSynchronizing() const override { return networkState; }
    void setMinimumNetworkStateForSynchronizing(std::int32_t state) override
    {
        ++networkStateSets;
        networkState = state;
    }
    void shutdown() override { isShutDown = true; }
    void setAccountToken(const std::shared_ptr<TWKAccountToken>& token) override { tokens.push_back(token); }
    void updateAssets() override { ++updates; }
    void mergeDownloadedAsset(const std::shared_ptr<TWKAnyProjectAsset>& project) override
    {
        merged.push_back(project);
    }
    void mergeAllDownloadedAssets(const std::function<void(const MergedProjects&)>& callback) override
    {
        ++mergeAlls;
        if (callback)
            callback({});
    }

    TWKAssetContextParameters parameters;
    std::int32_t networkState = 1;
    int networkStateSets = 0;
    bool isShutDown = false;
    std::vector<std::shared_ptr<TWKAccountToken>> tokens;
    int updates = 0;
    int mergeAlls = 0;
    std::vector<std::shared_ptr<TWKAnyProjectAsset>> merged;
};

class FacadeDouble : public TWKVoruzaLibraryFacade {
public:
    explicit FacadeDouble(std::shared_ptr<VoruzaCloud> c) : cloud(std::move(c)) {}
    void shutdown() override { isShutDown = true; }
    void refreshLibraries() override { ++refreshes; }
    void updateCloud(const std::shared_ptr<VoruzaCloud>& c) override { cloudUpdates.push_back(c); }

    std::shared_ptr<VoruzaCloud> cloud;
    bool isShutDown = false;
    int refreshes = 0;
    std::vector<std::shared_ptr<VoruzaCloud>> cloudUpdates;
};

class AssetKitDouble : public TWKAssetKit {
public:
    std::shared_ptr<TWKAnyAssetContext> createContext(const TWKAssetContextParameters& p, ns::ErrorPtr*) override
    {
        contexts.push_back(std::make_shared<ContextDouble>(p));
        return contexts.back();
    }
    bool storageRequiresConversion(const std::string&) override { return false; }
    std::shared_ptr<TWKAnyStorage> storage(const std::string&) override { return nullptr; }
    std::shared_ptr<TWKAnyAssetContextManager> assetContextManager() override { return nullptr; }
    std::shared_ptr<TWKVoruzaLibraryFacade> createFacade(const std::string&,
                                                         const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        facades.push_back(std::make_shared<FacadeDouble>(cloud));
        return facades.back();
    }
    bool compareCloud(const std::shared_ptr<VoruzaCloud>& a, const std::shared_ptr<VoruzaCloud>& b) override
    {
        return TWKAccountModel::compareCloud(a, b);
    }

    std::vector<std::shared_ptr<ContextDouble>> contexts;
    std::vector<std::shared_ptr<FacadeDouble>> facades;
};

inline std::shared_ptr<VoruzaCloud> makeCloud(const std::string& guid)
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(guid);
    cloud->setPrivateCloud(true);
    return cloud;
}

// The account model, its service (tokens from the authentication double), the cloud manager, the design
// libraries, the asset kit and the model with a context of `contextUser` on `contextCloud`, on the manual
// clock. Storage sessions of every cloud have one HTTP service, so the token handed to them can be read.
class SyncFixture {
public:
    SyncFixture()
    {
        dir = fs::temp_directory_path() / ("pelloc-sync-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        fs::create_directories(dir);
        ns::FileManager::setRootsForTesting(dir.string());
        ns::UserDefaults::resetStandardUserDefaults();
        // The storage session's headers read the kit's version from the resources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        previousReachability = ns::reachabilityProvider();
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        VoruzaUXAuthManager::setSharedManager(auth);
        VoruzaCloudManager::setSharedManagerForTesting(clouds);
        TWKAssetKit::setShared(kit);
        VoruzaCloudServiceSessionRegistry::registerSessionClass(4, [](const VoruzaCloudEndpointPtr&) {
            auto session = std::make_shared<VoruzaCloudServiceSession>();
            session->initWithHTTPService(VoruzaNetworkHTTPService::initWithUrl(
                ns::URL::URLWithString("https://storage.invalid/"), "pelloc", {}));
            return session;
        });
        clouds->list = {cloudA};
    }
    ~SyncFixture()
    {
        SyncManager::setInstance(nullptr);
        sync.reset();
        ns::RunLoop::main().runUntilIdle();
        Model::setInstance(nullptr);
        model.reset();
        TWKAccountModel::setInstance(nullptr);
        account.reset();
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(4);
        TWKAssetKit::setShared(nullptr);
        VoruzaCloudManager::setSharedManagerForTesting(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::setReachabilityProvider(previousReachability);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath("");
        ns::FileManager::setRootsForTesting("");
        (void)ns::testing::removeTree(dir);
    }

    // The account of `user` on `cloud`, signed out, online; its service holds the tokens the
    // authentication double has now.
    void makeAccount(const std::string& user, std::shared_ptr<VoruzaCloud> cloud)
    {
        account = TWKAccountModel::create();
        service = std::make_shared<TWKAccountService>(1, "PellocClient", std::weak_ptr<TWKAccountServiceDelegate>());
        account->setAccountService(service);
        account->setNetworkState(1);
        account->setUserId(user);
        clouds->current = cloud;
        account->setDefaultCloud(std::move(cloud));
        TWKAccountModel::setInstance(account);
    }
    // The model with a context of `user` on `cloud`.
    void makeModel(const std::string& user, const std::shared_ptr<VoruzaCloud>& cloud)
    {
        ns::ErrorPtr error;
        model = Model::createWithStoragePath((dir / "store").string(), 1, "PellocClient", user, cloud, &error);
        ASSERT_FALSE(error);
        ASSERT_FALSE(model->updateAssetContextWithUserId(user, cloud));
        Model::setInstance(model);
    }
    void makeSyncManager()
    {
        sync = SyncManager::create();
        SyncManager::setInstance(sync);
        model->setContextDelegate(sync);
    }
    // Signed in as `user` on cloud A with a context of the same user and cloud, the sync manager started.
    void startSignedIn(const std::string& user = "U1")
    {
        makeAccount(user, cloudA);
        makeModel(user, cloudA);
        account->setAuthenticationState(2);
        makeSyncManager();
        sync->start();
    }

    ContextDouble& context() { return static_cast<ContextDouble&>(*model->assetContext()); }
    FacadeDouble& facade() { return static_cast<FacadeDouble&>(*model->voruzaLibraryFacade()); }
    AppState& appState() { return *model->appData()->appState(); }
    std::optional<std::string> storageToken(const std::shared_ptr<VoruzaCloud>& cloud)
    {
        return cloud->sessionForService(4)->serviceForSchemaId(std::nullopt)->authToken();
    }
    void runFor(double seconds)
    {
        ns::RunLoop::main().runFor(
            std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds)));
    }

    ns::testing::ManualClockScope clock;
    fs::path dir;
    std::shared_ptr<ns::ReachabilityProvider> previousReachability;
    std::shared_ptr<AuthDouble> auth = makeAuthDouble();
    std::shared_ptr<CloudManagerDouble> clouds = std::make_shared<CloudManagerDouble>(
        CloudManagerDouble::DefaultCloudNotice::None, CloudManagerDouble::RefreshAnswer::WhenAnswered);
    std::shared_ptr<AssetKitDouble> kit = std::make_shared<AssetKitDouble>();
    voruza::testing::LibraryManagerScope libraries;
    std::shared_ptr<VoruzaCloud> cloudA = makeCloud("cloud-A");
    std::shared_ptr<VoruzaCloud> cloudB = makeCloud("cloud-B");
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<TWKAccountService> service;
    std::shared_ptr<Model> model;
    std::shared_ptr<SyncManager> sync;
};

} // namespace synctest
