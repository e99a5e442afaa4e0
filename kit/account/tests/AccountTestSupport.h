/*
 * Gives the account tests a common fixture with its own folder, empty defaults and doubles for the
 * authentication and cloud managers. SetUp puts the doubles into process-wide slots and TearDown
 * takes them out again, so a derived fixture has to call both. Tests set up state on the doubles,
 * start an action and use turnUntil to let the main loop deliver its result.
 */
#pragma once

#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKAccountService.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"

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
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace accounttest {

// The one authentication manager double: sign-ins wait until the test answers them, on the main thread, as
// the manager would, and so do sign-outs.
using AuthDouble = voruza::testing::VoruzaAuthDouble;

// With sign-ins and sign-outs left open, a test can look at the service in the middle of a step
// and choose the outcome later through answer or finishLogouts.
inline std::shared_ptr<AuthDouble> makeAuthDouble()
{
    auto auth = std::make_shared<AuthDouble>();
    auth->setSignInAnswer(AuthDouble::SignInAnswer::WhenAnswered);
    auth->setLogoutAnswer(AuthDouble::LogoutAnswer::WhenFinished);
    auth->setVoruzaApplication(false);
    auth->setReauthenticateAnswer(false);
    return auth;
}

using CloudManagerDouble = kittest::VoruzaCloudManagerDouble;

// Pass std::nullopt as the etag for a cloud without one; leaving it out gives etag-1.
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
        // The process id keeps test programs running side by side apart, and the test name
        // separates tests within one program, as in pelloc-account-4711-SomeTest. A folder left by
        // an earlier run is removed before use.
        dir =
            std::filesystem::temp_directory_path() / ("pelloc-account-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        std::filesystem::create_directories(dir);
        ns::testing::FileRoots::use(dir.string());
        ns::UserDefaults::resetStandardUserDefaults();
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
    }
    void TearDown() override
    {
        // Blocks still queued may reach for the shared model or the managers, so they run before
        // those are cleared.
        ns::RunLoop::main().runUntilIdle();
        TWKAccountModel::setInstance(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::set(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        // The defaults are dropped while the file roots still point at the test folder, and the
        // folder is removed last.
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    // Turns the main loop until `done`, giving up after 10 s of real time.
    template <class Done> bool turnUntil(Done done)
    {
        // A steady clock keeps the limit right when the system time is changed.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is checked first, so one that already holds returns without turning the
        // loop. The time limit is checked only between turns and cannot interrupt a block that
        // hangs.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            ns::RunLoop::main().runUntilIdle();
            // Gives worker threads a chance to run, since the loop returns at once when it is
            // idle.
            std::this_thread::yield();
        }
        return true;
    }

    std::filesystem::path dir;
    // The doubles exist before SetUp runs, and each test gets new ones because the test framework
    // builds a new fixture per test.
    std::shared_ptr<AuthDouble> auth = makeAuthDouble();
    std::shared_ptr<CloudManagerDouble> clouds = std::make_shared<CloudManagerDouble>(
        CloudManagerDouble::DefaultCloudNotice::Posted, CloudManagerDouble::RefreshAnswer::AsTheManager);
};

// Counts the change notices of "instance.<key>" on the account model's class.
class InstanceNotices {
public:
    explicit InstanceNotices(std::vector<std::string> keys) : keys_(std::move(keys))
    {
        // The key storageUsed, for example, is observed as instance.storageUsed. The block
        // captures this and the registration uses its address, so the object must stay where it
        // was built.
        for (const auto& key : keys_)
            ns::ClassObject::named("TWKAccountModel")->addObserver(this, "instance." + key, [this, key](auto&&...) {
                ++counts_[key];
            });
    }
    ~InstanceNotices()
    {
        // Without this the class object would go on calling a block whose counter is gone.
        for (const auto& key : keys_)
            ns::ClassObject::named("TWKAccountModel")->removeObserver(this, "instance." + key);
    }
    // A key that was never noticed reads as 0.
    int operator[](const std::string& key) { return counts_[key]; }
    // Only the counts go; the observers stay registered and counting starts again from zero.
    void reset() { counts_.clear(); }

private:
    std::vector<std::string> keys_;
    std::map<std::string, int> counts_;
};

} // namespace accounttest
