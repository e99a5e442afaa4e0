#pragma once

// The facade's fixture: the manual clock and a fresh application with a window whose root presents, the
// loopback portfolio network as the client's gateway, a signed-in identity, an online network, a recording host
// and analytics session, and the facade's shared state cleared around each test.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/kit/GXViewController.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/testing/PublishDoubles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace facade_testing {

// The sharing actions the analytics session delivered: (type, target).
class SharingActions : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        if (action != "Sharing Action" || !data)
            return;
        std::lock_guard lock(mutex);
        actions.emplace_back(data->objectForKey("rvq.event.eventInfo.eventAction").stringOr(),
                             data->objectForKey("rvq.event.eventInfo.type").stringOr());
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<std::pair<std::string, std::string>> taken()
    {
        std::lock_guard lock(mutex);
        return actions;
    }

private:
    // Guards actions: delivered on the main queue, read by the test.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> actions;
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-facade-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
        window = ui::Window::create({0, 0, 1024, 768});
        presenter = ui::ViewController::create();
        current = this;
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        publish_testing::setOnline(true);
        host = std::make_shared<publish_testing::RecordingPublishDelegate>();
        analytics = std::make_shared<SharingActions>();
        VoruzaAnalyticsSession::sharedSession()->registerDelegate(analytics, nullptr);
        VoruzaPublishScreens::registerMaker(
            VoruzaPublishProjectViewControllerClass,
            [](const VoruzaPublishScreenArguments&) { return GXViewController::create(); });
        clearFacade();
        // A profile an earlier test fetched or saved would be this test's attribution without a fetch.
        VoruzaPublish::sharedInstance().setOperatingProfile(nullptr);
    }
    void TearDown() override
    {
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
        clearFacade();
        VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(analytics);
        VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass, nullptr);
        current = nullptr;
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::Device::setUserInterfaceIdiom(idiom_);
        ns::testing::ConfigurationFile::use("");
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a folder left behind only costs space
    }
    // Also takes down what the window's root presents, so the next entry can present.
    void clearFacade()
    {
        auto& kit = VoruzaPublish::sharedInstance();
        if (presenter && presenter->presentedViewController()) {
            scope.advance(0.5); // a presentation under way ends first
            presenter->dismissViewControllerAnimated(false);
            scope.advance(0.5);
        }
        kit.setCurrentComponentController(nullptr);
        kit.setCurrentComponentActionType(VoruzaPublishActionTypeNone);
        kit.setIsCancellingProjectEditorTask(false);
        kit.setIsCancellingWIPEditorTask(false);
        kit.setOperatingProject(nullptr);
        kit.setDeletingModuleId(ns::Value());
        VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
        VoruzaPublishWIPSpecs::sharedSpecs()->resetSpecs();
    }
    // Turns the main loop on the manual clock until the condition holds: animations end, and a throttled upload
    // that waits on the clock between its packets has the clock moved on by its pause. The count bounds a
    // failure only.
    bool untilOnTheClock(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000; ++i) {
            if (done())
                return true;
            if (scope.clock().waitForWaiterDueWithin(std::chrono::milliseconds(250), std::chrono::milliseconds(20)))
                scope.advance(0.2);
            else
                scope.advance(0.01);
        }
        return done();
    }
    // Turns the main loop until the condition holds (network answers arrive there), a liveness bound only.
    static bool until(const std::function<bool()>& done) { return ns::testing::runMainUntil(done); }
    // The project flow took the request up: its temporary folder is made (the first screen is a plain stand-in
    // here, registered for the test).
    static bool projectHandedOver() { return VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory().has_value(); }
    // The work-in-progress editor shown over the root, the end of the work-in-progress entries.
    static bool wipHandedOver() { return current && publish_testing::presentedWIPEditor(*current->presenter); }
    std::shared_ptr<VoruzaPublishWIPViewController> wipEditor() const
    {
        return publish_testing::presentedWIPEditor(*presenter);
    }
    // Waits for the delegate's calls or the hand-over, whichever comes.
    bool settled(bool (*handedOver)()) const
    {
        return until([&] { return handedOver() || !host->calls.empty(); });
    }
    static inline FacadeTest* current = nullptr;
    std::vector<std::pair<std::string, std::string>> sharingActions()
    {
        scope.advance(0.01);
        return analytics->taken();
    }

    std::string dir;
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    publish_testing::PortfolioServer server;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth;
    std::shared_ptr<publish_testing::RecordingPublishDelegate> host;
    std::shared_ptr<SharingActions> analytics;

private:
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
};

} // namespace facade_testing
