/*
 * Lets a viewer test run a real project screen against a local server and look at what it did from
 * three sides: the window, the host's call list and the requests the server received. A test opens
 * a screen either through the facade, with the presenter as the presenting controller, or directly
 * with pushed, then waits with shown until the project's view exists. Two kinds of waiting are
 * separate: until turns the main loop for network answers, while scope.advance moves the manual
 * clock for animations and delays. Much of the setup replaces process-wide state, so what SetUp
 * changes for one test TearDown has to give back.
 */
#pragma once

// The viewers' fixture: the manual clock and a fresh application with a landscape pad window whose root presents,
// the loopback portfolio network as the client's gateway, a signed-in identity, an online network, the viewer's
// maker registered with the facade, and a host that records what the viewer tells it.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/testing/PublishDoubles.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewer_testing {

// What the viewer told its host, in order, with the errors it was given.
class ViewerHost : public VoruzaPublishProjectViewDelegate {
public:
    // One entry per callback, with any detail after a space, so a test can compare order and
    // arguments as plain strings.
    std::vector<std::string> calls;
    // Filled only by the three failure callbacks, so it is shorter than calls: the nth error
    // belongs to the nth failure entry there. Errors are stored as given, without a null check.
    std::vector<ns::ErrorPtr> errors;
    void projectLoadDidComplete(const std::shared_ptr<VoruzaPublishProject>&) override
    {
        calls.push_back("projectLoadDidComplete");
    }
    void projectLoadDidFail(const ns::ErrorPtr& error) override
    {
        calls.push_back("projectLoadDidFail");
        errors.push_back(error);
    }
    void projectCommentPostSucceeded(const ns::Value& text) override
    {
        // A value that is not a string is recorded as empty text, which leaves the entry ending in
        // a space.
        calls.push_back("projectCommentPostSucceeded " + (text.string() ? *text.string() : std::string()));
    }
    void projectCommentPostFailed(const ns::ErrorPtr& error) override
    {
        calls.push_back("projectCommentPostFailed");
        errors.push_back(error);
    }
    void projectCommentDeleted(const std::shared_ptr<VoruzaPublishComment>& comment) override
    {
        // A null comment is recorded with id 0 instead of being dereferenced.
        calls.push_back("projectCommentDeleted " + std::to_string(comment ? comment->commentId.integerValue() : 0));
    }
    void addToCollectionsWillShow() override { calls.push_back("addToCollectionsWillShow"); }
    void addToCollectionsDidShow() override { calls.push_back("addToCollectionsDidShow"); }
    void componentWillClose() override { calls.push_back("componentWillClose"); }
    void componentDidClose() override { calls.push_back("componentDidClose"); }
    void projectWillAppreciate() override { calls.push_back("projectWillAppreciate"); }
    void projectAppreciateSucceeded() override { calls.push_back("projectAppreciateSucceeded"); }
    void projectAppreciateFailed(const ns::ErrorPtr& error) override
    {
        calls.push_back("projectAppreciateFailed");
        errors.push_back(error);
    }
    bool implementsOpenAppURL() const override { return true; }
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override
    {
        calls.push_back("openAppURL " + std::string(appURL ? "app " : "") + (webURL ? webURL->absoluteString() : ""));
    }
};

// A customization that asks for sign-in, counting the requests.
class LoginCustomization : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    int loginRequests = 0;
    bool implementsRequestLoginWithCompletion() const override { return true; }
    // The completion is dropped, so sign-in never finishes from the viewer's side; a test sees the
    // request counted and nothing that would follow a login.
    void requestLoginWithCompletion(std::function<void()>) override { ++loginRequests; }
};

class ViewerTest : public ::testing::Test {
protected:
    using Screen = VoruzaPublishProjectDisplayViewController;

    // The order matters: file roots move to the temporary folder before the defaults are reset,
    // the old idiom and bounds are saved before being replaced, and the server's settings are in
    // use before the shared client is installed.
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-viewer-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
        screenBounds_ = ui::Screen::mainScreen()->bounds();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // The first call creates the window, so it must come before the presenter is made its
        // root.
        setScreen({0, 0, 1024, 768});
        presenter = ui::ViewController::create();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        publish_testing::setOnline(true);
        host = std::make_shared<ViewerHost>();
        // Lets the facade build this screen when a test calls showProjectWithId; TearDown
        // registers null in its place.
        Screen::registerMaker();
        // Answers the view report for any numeric project id, so tests that merely open a project
        // need not script it.
        server.script("POST", R"(/v2/projects/\d+/view)", {200, R"({"appreciated":true})"});
    }
    void TearDown() override
    {
        // Takes down whatever the presenter still shows, then advances the clock so pending
        // transitions finish before the shared objects below are cleared.
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
        auto& kit = VoruzaPublish::sharedInstance();
        // The facade is shared by the whole process, so a component left current would be carried
        // into the next test.
        kit.setCurrentComponentController(nullptr);
        kit.setCurrentComponentActionType(VoruzaPublishActionTypeNone);
        VoruzaPublishScreens::registerMaker(VoruzaPublishProjectDisplayViewControllerClass, nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::Device::setUserInterfaceIdiom(idiom_);
        ui::Screen::mainScreen()->setBounds(screenBounds_);
        ns::testing::ConfigurationFile::use("");
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a folder left behind only costs space
    }
    // Resizes the screen and the window together; a test may call it again after SetUp, for
    // instance to try portrait, and keeps the same window and root.
    void setScreen(const ui::Rect& bounds)
    {
        ui::Screen::mainScreen()->setBounds(bounds);
        if (!window)
            window = ui::Window::create(bounds);
        else
            window->setFrame(bounds);
    }
    // Turns the main loop until the condition holds (network answers arrive there), a liveness bound only.
    static bool until(const std::function<bool()>& done) { return ns::testing::runMainUntil(done); }
    // A screen on the window as a host pushes it: it loads from viewDidLoad.
    std::shared_ptr<Screen> pushed(const ns::Value& id, const std::function<void(Screen&)>& before = nullptr)
    {
        auto screen = Screen::createWithProjectId(id);
        screen->setDelegate(host);
        // Runs after the delegate is set and before the view is first requested. Since loading
        // starts from viewDidLoad, this is the place for settings that must apply to the first
        // load.
        if (before)
            before(*screen);
        screen->view()->setFrame(window->bounds());
        // Replaces the presenter as the window's root; the fixture still holds the presenter, so
        // TearDown can use it.
        window->setRootViewController(screen);
        return screen;
    }
    // Returns false if the wait ends without a project view, for example after a failed load, so
    // tests should assert the result before using the screen's views.
    bool shown(const Screen& screen) const
    {
        return until([&] { return screen.projectView() != nullptr; });
    }
    // Requests for one project's page so far: id 3 looks up "/v2/projects/3/html". The size of the
    // result tells whether the screen loaded again.
    std::vector<publish_testing::PortfolioServer::Request> html(long id) const
    {
        return server.requestsTo("/v2/projects/" + std::to_string(id) + "/html");
    }
    // The same lookup for the view report, whose answer SetUp scripts.
    std::vector<publish_testing::PortfolioServer::Request> views(long id) const
    {
        return server.requestsTo("/v2/projects/" + std::to_string(id) + "/view");
    }

    std::string dir;
    // Declared ahead of the window, presenter, server and host. Members are destroyed in reverse
    // order, so the application scope outlives all of them.
    ui::testing::ApplicationScope scope;
    // Null until setScreen first runs, which is how that method knows whether to create or resize.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    publish_testing::PortfolioServer server;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth;
    std::shared_ptr<ViewerHost> host;

private:
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
    ui::Rect screenBounds_;
};

} // namespace viewer_testing
