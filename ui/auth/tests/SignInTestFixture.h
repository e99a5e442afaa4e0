#pragma once

#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"
#include "model/auth/testing/ScriptedIdentityServer.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/system/WebView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/auth/VoruzaAuthStoryboards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace voruza::testing {

// A page loader that only keeps what it was asked to load.
class RecordingPageLoader : public ui::WebViewPageLoader {
public:
    void loadRequest(ui::WebView&, const ns::URLRequest& request) override
    {
        loaded.push_back(request.url().absoluteString());
    }
    void loadHTMLString(ui::WebView&, const std::string& html, const std::optional<ns::URL>&) override
    {
        pages.push_back(html);
    }
    void stopLoading(ui::WebView&) override {}
    std::vector<std::string> loaded;
    std::vector<std::string> pages;
};

// Online from the start, with one provider for the whole run of the binary: a provider swapped or flags
// changed would bring a notice of the change later, from the monitor's queue, and close a screen of another
// test. The tests send the screens' reachability notices themselves.
inline void installReachabilityOnce()
{
    static const bool installed = [] {
        ns::setReachabilityProvider(std::make_shared<ns::SettableReachabilityProvider>());
        return true;
    }();
    (void)installed;
    VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
    ns::RunLoop::main().runUntilIdle();
}

// A signed-out user's world: its own keychain, the scripted identity service as the production host, the
// manager over a client of its own, the auth storyboards, and a window whose root controller presents.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = std::make_unique<KeychainTestEnvironment>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            KeychainTestOptions{.settings = {{ns::AppConfiguration::kIMSHostProduction, ims_.url("")}},
                                .resourcesFrom = PELLOC_SOURCE_DIR "/resources"});
        ASSERT_TRUE(env_->isRunning()) << env_->problem();
        installReachabilityOnce();
        client_ = VoruzaAuthIdentityManagementClient::create(VoruzaAuthKeychainStore::create());
        client_->provideEnvironment();
        client_->setEnvironment(4);
        client_->networkService()->setRetryOn5xxDelays({});
        client_->setProfileFetcher([](VoruzaAuthIdentityManagementClient::ProfileCompletion completion) {
            completion(ns::Dictionary::create({{"userId", ns::Value("U1@VoruzaID")},
                                               {"displayName", ns::Value("Ada Lovelace")},
                                               {"email", ns::Value("ada@example.com")}}),
                       false, nullptr);
        });
        manager_ = VoruzaUXAuthIdentityManager::create(client_);
        manager_->setAuthenticationParametersWithClientID("PellocClient", "secret-of-the-client", std::nullopt,
                                                          std::string("device-1"), 0, std::nullopt);
        manager_->setStepTracker([this](const std::string& step, const std::optional<std::string>&) {
            std::lock_guard lock(mutex_);
            steps_.push_back(step);
        });
        VoruzaUXAuthManager::setSharedManager(manager_);
        VoruzaAuthStoryboards::install();
        observer_ = ns::NotificationCenter::defaultCenter().addObserverForName(
            VoruzaAuthManagerLoggedInNotification, nullptr, [this](const ns::Notification&) { ++signedInNotices_; });
        app_ = ui::Application::sharedApplication();
        for (const char* scheme : {"http", "https", "mailto"})
            app_->registerURLScheme(scheme);
        window_ = ui::Window::create({0, 0, 1024, 768});
        parent_ = ui::ViewController::create();
        window_->setRootViewController(parent_);
        window_->makeKeyAndVisible();
        ASSERT_EQ(parent_->view()->window(), window_.get()) << "the parent is on screen and can present";
    }
    void TearDown() override
    {
        // The application outlives the test: its opener must not reach this test's browser.
        app_->setURLOpener(nullptr);
        browser_.finish();
        ns::NotificationCenter::defaultCenter().removeObserver(observer_);
        if (parent_->presentedViewController())
            parent_->dismissViewControllerAnimated(false);
        window_->setHidden(true);
        // What this test scheduled (a screen's page load a tenth of a second on) runs now, not in the next.
        scope_.advance(1);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        manager_.reset();
        client_.reset();
        env_.reset();
    }
    // Turns the main loop until `done`; the servers and the browser wake it as they answer.
    template <class Done> [[nodiscard]] bool turnUntil(Done done) { return ns::testing::runMainUntil(done); }
    std::vector<std::string> steps()
    {
        std::lock_guard lock(mutex_);
        return steps_;
    }
    static std::string pngDir()
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        return dir ? dir : "";
    }

    ui::testing::ApplicationScope scope_;
    ScriptedIdentityServer ims_;
    TestBrowser browser_;
    std::unique_ptr<KeychainTestEnvironment> env_;
    std::shared_ptr<VoruzaAuthIdentityManagementClient> client_;
    std::shared_ptr<VoruzaUXAuthIdentityManager> manager_;
    std::shared_ptr<ui::Application> app_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> parent_;
    const void* observer_ = nullptr;
    std::atomic<int> signedInNotices_{0};
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

} // namespace voruza::testing
