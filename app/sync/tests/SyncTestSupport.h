#pragma once

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/sync/SyncManager.h"
#include "kit/TWKAssetContext.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "kit/testing/TWKAssetKitDouble.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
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
#include "platform/foundation/testing/FileRoots.h"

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

using AssetKitDouble = kittest::AssetKitDouble;
using ContextDouble = kittest::ContextDouble;
using FacadeDouble = kittest::FacadeDouble;

using kittest::makePrivateCloud;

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
        ns::testing::FileRoots::use(dir.string());
        ns::UserDefaults::resetStandardUserDefaults();
        // The storage session's headers read the kit's version from the resources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        previousReachability = ns::reachabilityProvider();
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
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
        // A step the test never answered holds what asked for it, which holds the double: let it go first.
        auth->dropWaitingSteps();
        SyncManager::setInstance(nullptr);
        sync.reset();
        ns::RunLoop::main().runUntilIdle();
        Model::setInstance(nullptr);
        model.reset();
        TWKAccountModel::setInstance(nullptr);
        account.reset();
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(4);
        TWKAssetKit::setShared(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::set(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::setReachabilityProvider(previousReachability);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath("");
        ns::testing::FileRoots::use("");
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
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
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
    std::shared_ptr<VoruzaCloud> cloudA = makePrivateCloud("cloud-A");
    std::shared_ptr<VoruzaCloud> cloudB = makePrivateCloud("cloud-B");
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<TWKAccountService> service;
    std::shared_ptr<Model> model;
    std::shared_ptr<SyncManager> sync;
};

} // namespace synctest
