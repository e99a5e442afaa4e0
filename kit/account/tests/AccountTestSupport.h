#pragma once

#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace accounttest {

// The authentication manager with only what the account classes use. Sign-ins wait until the test
// answers them, on the main thread, as the manager would.
class AuthDouble : public VoruzaUXAuthManager {
public:
    std::int64_t endpoint() override { return endpoint_; }
    bool isAuthenticated() override { return deviceToken().has_value(); }
    bool isVoruzaApplication() override { return false; }
    bool hasValidAccessToken() override { return accessToken().has_value(); }
    std::optional<std::string> accessToken() override
    {
        std::lock_guard lock(mutex);
        return access;
    }
    std::optional<std::string> voruzaID() override
    {
        std::lock_guard lock(mutex);
        return profile ? std::optional(profile->voruzaID) : std::nullopt;
    }
    std::string clientID() override { return clientIDSet; }
    bool reauthenticate() override { return false; }
    void setupReauthenticateTimer(double) override {}

    void setAuthenticationEndpoint(std::int64_t value) override { endpoint_ = value; }
    void setAuthenticationParametersWithClientID(const std::string& id, const std::string&,
                                                 const std::optional<std::string>&,
                                                 const std::optional<std::string>& device, std::uint64_t,
                                                 const std::optional<std::vector<std::string>>&) override
    {
        clientIDSet = id;
        deviceIDSet = device;
    }
    void setAccountSwitchability(std::int64_t value) override { switchability = value; }
    void setRedirectURL(std::optional<std::string> url) override { redirect = std::move(url); }
    void setLoginDelegate(std::weak_ptr<VoruzaAuthLoginDelegate> value) override { loginDelegate = std::move(value); }
    std::optional<std::string> deviceToken() override
    {
        std::lock_guard lock(mutex);
        return device;
    }
    std::shared_ptr<VoruzaAuthUserProfile> userProfile() override
    {
        std::lock_guard lock(mutex);
        return profile;
    }
    void refreshAccess(ProfileBlock onSuccess, ErrorBlock onError) override
    {
        ++refreshes;
        pending.push_back({std::move(onSuccess), std::move(onError)});
    }
    void login(const ParentPtr&, ProfileBlock onSuccess, ErrorBlock onError) override
    {
        ++logins;
        pending.push_back({std::move(onSuccess), std::move(onError)});
    }
    void promptForSignUp(const ParentPtr&, bool, ProfileBlock onSuccess, ErrorBlock onError) override
    {
        ++signUps;
        pending.push_back({std::move(onSuccess), std::move(onError)});
    }
    void logout(std::function<void()> onSuccess, ErrorBlock) override
    {
        ++logouts;
        pendingLogouts.push_back(std::move(onSuccess));
    }

    void signIn(const std::string& deviceToken = "device-1", const std::string& accessToken = "access-1")
    {
        std::lock_guard lock(mutex);
        device = deviceToken;
        access = accessToken;
        profile =
            VoruzaAuthUserProfile::initWithVoruzaID("U1@VoruzaID", "Ada", "Ada", "Lovelace", "ada@example.com", "true");
    }
    void signOut()
    {
        std::lock_guard lock(mutex);
        device.reset();
        access.reset();
        profile.reset();
    }
    // Ends the oldest waiting sign-in step: success with the current tokens, or the error.
    void answer(bool success, long code = 1)
    {
        ASSERT_FALSE(pending.empty());
        auto step = pending.front();
        pending.erase(pending.begin());
        if (success)
            step.first(userProfile());
        else
            step.second(ns::Error::create(VoruzaAuthErrorDomain, code));
    }
    void finishLogouts()
    {
        auto logouts = std::move(pendingLogouts);
        pendingLogouts.clear();
        signOut();
        for (auto& done : logouts)
            if (done)
                done();
    }

    std::mutex mutex;
    std::optional<std::string> device;
    std::optional<std::string> access;
    std::shared_ptr<VoruzaAuthUserProfile> profile;
    std::atomic<std::int64_t> endpoint_{1};
    std::string clientIDSet;
    std::optional<std::string> deviceIDSet;
    std::int64_t switchability = 0;
    std::optional<std::string> redirect;
    std::weak_ptr<VoruzaAuthLoginDelegate> loginDelegate;
    std::vector<std::pair<ProfileBlock, ErrorBlock>> pending;
    std::vector<std::function<void()>> pendingLogouts;
    int refreshes = 0;
    int logins = 0;
    int signUps = 0;
    int logouts = 0;
};

// The cloud manager with only its list, its default and the reload from its cache.
class CloudManagerDouble : public VoruzaCloudManager {
public:
    Clouds clouds() const override { return list; }
    VoruzaCloudPtr defaultCloud() override { return current; }
    void setDefaultCloud(const VoruzaCloudPtr& cloud) override
    {
        current = cloud;
        ++defaultSets;
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerDefaultCloudUpdatedNotification,
                                                                     cloud.get());
    }
    void refreshCloudsFromCache() override { ++cacheReloads; }

    Clouds list;
    VoruzaCloudPtr current;
    int defaultSets = 0;
    int cacheReloads = 0;
};

inline std::shared_ptr<VoruzaCloud> cloud(const std::string& guid, bool isPrivate = false,
                                          std::optional<std::string> etag = std::string("etag-1"))
{
    auto c = VoruzaCloud::create();
    c->setGUID(guid);
    c->setETag(std::move(etag));
    c->setPrivateCloud(isPrivate);
    return c;
}

// Fresh folders and defaults, the two doubles installed, the main loop turned on the way out.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() / ("pelloc-account-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ns::FileManager::setRootsForTesting(dir.string());
        ns::UserDefaults::resetStandardUserDefaults();
        VoruzaUXAuthManager::setSharedManager(auth);
        VoruzaCloudManager::setSharedManagerForTesting(clouds);
    }
    void TearDown() override
    {
        ns::RunLoop::main().runUntilIdle();
        TWKAccountModel::setInstance(nullptr);
        VoruzaCloudManager::setSharedManagerForTesting(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::FileManager::setRootsForTesting("");
        std::filesystem::remove_all(dir);
    }
    // Turns the main loop until `done`, giving up after 10 s of real time.
    template <class Done> bool turnUntil(Done done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            ns::RunLoop::main().runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }

    std::filesystem::path dir;
    std::shared_ptr<AuthDouble> auth = std::make_shared<AuthDouble>();
    std::shared_ptr<CloudManagerDouble> clouds = std::make_shared<CloudManagerDouble>();
};

// Counts the change notices of "instance.<key>" on the account model's class.
class InstanceNotices {
public:
    explicit InstanceNotices(std::vector<std::string> keys) : keys_(std::move(keys))
    {
        for (const auto& key : keys_)
            ns::ClassObject::named("TWKAccountModel")->addObserver(this, "instance." + key, [this, key](auto&&...) {
                ++counts_[key];
            });
    }
    ~InstanceNotices()
    {
        for (const auto& key : keys_)
            ns::ClassObject::named("TWKAccountModel")->removeObserver(this, "instance." + key);
    }
    int operator[](const std::string& key) { return counts_[key]; }
    void reset() { counts_.clear(); }

private:
    std::vector<std::string> keys_;
    std::map<std::string, int> counts_;
};

} // namespace accounttest
