/*
 * Tests the device facade as a host application uses it: accent colours, cloud choice, clipboard
 * support, pen setup, overlay window and popups. The fixture drops the shared facade and installs
 * a cloud manager whose default cloud the test picks, so each test works with a new facade. Pen
 * events come from a scripted plugin that is registered before the facade is asked for, and
 * app.advance carries timers and animations forward. Results are read from recording doubles,
 * notifications, alerts and the view tree of the overlay.
 */
#include "device/kit/VoruzaDevice.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "device/setup/VoruzaDeviceModalNavigationController.h"
#include "device/setup/VoruzaDevicePenSetupViewController.h"
#include "device/setup/VoruzaDevicePopupSimpleViewController.h"
#include "device/ui/VoruzaDeviceConnectionHUD.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/testing/ScriptedPenPlugin.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Hands out whatever cloud the test puts in the field, and null until then. Changing the field
// posts no notification, so the facade is not told about it.
struct FixedCloudManager : VoruzaCloudManager {
    VoruzaCloudPtr cloud;
    VoruzaCloudPtr defaultCloud() override { return cloud; }
};

// Writes down the calls in order and does not forward them to the base class, so no real
// recognisers are installed.
struct RecordingPasteboard : VoruzaDevicePenPasteboard {
    std::vector<std::string> calls;
    void registerGestureRecognizers() override { calls.push_back("register"); }
    void unregisterGestureRecognizers() override { calls.push_back("unregister"); }
};

// Counts the resets in place of the base class's own work.
struct RecordingClipboard : VoruzaDeviceClipboardViewController {
    int resets = 0;
    void resetService() override { ++resets; }
};

// Builds a cloud with one endpoint in either case, so clouds with and without a clipboard differ
// by the single URL entry. The GUID names the kind of cloud and serves as the label in failure
// messages.
VoruzaCloudPtr makeCloud(bool privateCloud, bool listsClipboard)
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(std::string(privateCloud ? "private" : "public"));
    cloud->setPrivateCloud(privateCloud);
    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(7);
    if (listsClipboard)
        endpoint->mutableServiceURLs()["clipboard"] = *ns::URL::URLWithString("https://clipboard.example/");
    // The key has to match the service type set on the endpoint above.
    cloud->endpoints()[7] = endpoint;
    return cloud;
}

class Facade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The old facade goes before the substitute manager is installed, so the one made next
        // finds the substitute from the start.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::set(cloudManager);
    }
    void TearDown() override
    {
        // The facade is dropped first, while the cloud manager that it asks for the default cloud
        // is still in place.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::Bundle::setMainBundlePath("");
    }

    // Members are destroyed in reverse, so the temporary defaults outlive the application scope
    // and the cloud manager.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    std::shared_ptr<FixedCloudManager> cloudManager = std::make_shared<FixedCloudManager>();
};

TEST_F(Facade, HooksMakeNothingBeforeTheFacadeAndItInstallsItselfAsTheHub)
{
    ui::Event event;
    event.setType(ui::EventType::Touches);
    // An application may call these hooks for each event, so they must not create the facade as a
    // side effect. sharedInstanceIfMade looks for it without making one.
    VoruzaDevice::preSendEvent(event);
    VoruzaDevice::postSendEvent(event);
    EXPECT_FALSE(VoruzaDevice::sharedInstanceIfMade());
    EXPECT_FALSE(VoruzaDeviceHub::installed());

    ui::Application::sharedApplication();
    auto window = ui::Window::create({0, 0, 320, 240});
    // The window has to exist before the facade is made, since no start window was given and the
    // facade picks one by itself.
    window->makeKeyAndVisible();
    auto device = VoruzaDevice::sharedInstance();
    EXPECT_EQ(VoruzaDeviceHub::installed(), device.get());
    EXPECT_EQ(VoruzaDevice::startWindow(), window) << "made without a start, it starts with the first window";
    ASSERT_TRUE(device->penManager());
    EXPECT_EQ(device->accentColor(), VoruzaDeviceColor::defaultAccentColor());
    EXPECT_EQ(device->lightAccentColor(), VoruzaDeviceColor::defaultLightAccentColor());
    // The local pointer still holds the object here, so the hub must be cleared by the drop and
    // cannot wait for the destructor.
    ns::testing::SharedInstance<VoruzaDevice>::drop();
    EXPECT_FALSE(VoruzaDeviceHub::installed());
}

TEST_F(Facade, TheAccentIsStoredOpaqueAndItsLightVariantHasThreeQuartersOfItsSaturation)
{
    auto device = VoruzaDevice::sharedInstance();
    // The alpha of 0.5 is there to be discarded; the stored accent must come out opaque.
    const cg::Color given{0.2, 0.6, 0.9, 0.5};
    device->setAccentColor(given);
    // Python's colorsys serves as an independent reference. It prints six numbers: the accent
    // after a trip through HSV, then the same hue and value with the saturation times 0.75.
    const std::string script = "import colorsys\n"
                               "h, s, v = colorsys.rgb_to_hsv(0.2, 0.6, 0.9)\n"
                               "print(*colorsys.hsv_to_rgb(h, s, v), *colorsys.hsv_to_rgb(h, s * 0.75, v))\n";
    std::istringstream out(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script)));
    double r, g, b, lr, lg, lb;
    // The assertion stops the test if Python could not run or printed too little, before unset
    // numbers are compared.
    ASSERT_TRUE(out >> r >> g >> b >> lr >> lg >> lb);
    const cg::Color accent = device->accentColor(), light = device->lightAccentColor();
    EXPECT_NEAR(accent.red, r, 1e-9);
    EXPECT_NEAR(accent.green, g, 1e-9);
    EXPECT_NEAR(accent.blue, b, 1e-9);
    EXPECT_EQ(accent.alpha, 1);
    // With value 0.9 kept, each channel's distance from it shrinks to three quarters: red is 0.9 -
    // 0.7 * 0.75 = 0.375, green 0.9 - 0.3 * 0.75 = 0.675, and blue stays 0.9.
    EXPECT_NEAR(light.red, lr, 1e-9);
    EXPECT_NEAR(light.green, lg, 1e-9);
    EXPECT_NEAR(light.blue, lb, 1e-9);
    EXPECT_EQ(light.alpha, 1);

    // The node colours fall back to the accent and to white.
    EXPECT_EQ(device->nibbetMenuNodeAccentColor(), device->accentColor());
    EXPECT_EQ(device->nibbetMenuNodeBackgroundColor(), (cg::Color{1, 1, 1, 1}));
    // Once a node colour is set it wins over the fallback, and the accent is no longer consulted
    // for it.
    device->setNibbetMenuNodeAccentColor(cg::Color{0, 1, 0, 1});
    device->setNibbetMenuNodeBackgroundColor(cg::Color{0, 0, 0, 1});
    EXPECT_EQ(device->nibbetMenuNodeAccentColor(), (cg::Color{0, 1, 0, 1}));
    EXPECT_EQ(device->nibbetMenuNodeBackgroundColor(), (cg::Color{0, 0, 0, 1}));
}

TEST_F(Facade, TheClipboardIsOfferedByAListingEndpointOrAnyPublicCloud)
{
    auto device = VoruzaDevice::sharedInstance();
    struct Case {
        VoruzaCloudPtr cloud;
        bool supported;
    };
    // The listing matters for a private cloud alone: with it the clipboard is offered, without it
    // not. A public cloud offers it either way, and having no cloud means no clipboard.
    for (const Case& c :
         {Case{makeCloud(true, true), true}, Case{makeCloud(true, false), false}, Case{makeCloud(false, false), true},
          Case{makeCloud(false, true), true}, Case{nullptr, false}}) {
        device->setCloud(c.cloud);
        // The last case has no cloud, so the message must not reach for its GUID.
        EXPECT_EQ(device->cloudSupportsClipboard(), c.supported)
            << (c.cloud ? *c.cloud->GUID() : std::string("no cloud"));
    }
}

TEST_F(Facade, ACloudChangeResetsTheClipboardServicesAndASignOutForgetsTheHostsCloud)
{
    auto device = VoruzaDevice::sharedInstance();
    auto pasteboard = std::make_shared<RecordingPasteboard>();
    auto clipboard = std::make_shared<RecordingClipboard>();
    // The recorders are in place before any cloud is set, so their counts start with the first
    // change.
    device->setPasteboard(pasteboard);
    device->setClipboardViewController(clipboard);
    cloudManager->cloud = makeCloud(false, false);
    EXPECT_EQ(device->cloud(), cloudManager->cloud) << "the default cloud while the host sets none";

    auto hosts = makeCloud(true, true);
    device->setCloud(hosts);
    EXPECT_EQ(device->cloud(), hosts);
    EXPECT_EQ(clipboard->resets, 1);
    // The order matters: unregistering after registering would take the fresh recognisers away
    // again.
    EXPECT_EQ(pasteboard->calls, (std::vector<std::string>{"unregister", "register"}));

    // The default cloud's update adds another unregister and register pair, 2 + 2 = 4 calls, even
    // while the host's own cloud is in force. The clipboard's reset count stays at 1, as the end
    // of the test shows.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerDefaultCloudUpdatedNotification);
    EXPECT_EQ(pasteboard->calls.size(), 4u);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification);
    // With the host's cloud forgotten, the facade answers with the manager's default again.
    EXPECT_EQ(device->cloud(), cloudManager->cloud);
    EXPECT_EQ(clipboard->resets, 1) << "a sign-out forgets the cloud and nothing else";
}

TEST_F(Facade, AnUnsupportedSetupIsRefusedWithCodeTwoWithoutTheCompletionOrAWindow)
{
    auto device = VoruzaDevice::sharedInstance();
    // A private cloud that lists no clipboard is the one kind of cloud that cannot support the
    // setup.
    device->setCloud(makeCloud(true, false));
    bool completed = false;
    ns::ErrorPtr refused;
    device->presentNibbetSetupAnimated(
        true, [&] { completed = true; }, [&](const ns::ErrorPtr& e) { refused = e; });
    // No time is advanced before this check, so the refusal has to arrive during the call itself.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->domain(), "VoruzaDeviceErrorDomain");
    EXPECT_EQ(refused->code(), 2);
    EXPECT_FALSE(refused->userInfo() && refused->userInfo()->count() > 0);
    EXPECT_FALSE(completed);
    // The refusal must come before the overlay is built, so that nothing is left covering the
    // host's window.
    EXPECT_FALSE(device->topWindow());

    // A supported cloud without a pen that supports it is refused the same way; no error callback is fine.
    device->setCloud(makeCloud(false, false));
    device->presentNibbetSetupAnimated(true, [&] { completed = true; });
    EXPECT_FALSE(completed);
    bool dismissed = false;
    // The completion belongs to an actual dismissal; a caller must not count on it when no wizard
    // is open.
    device->dismissNibbetSetupAnimated(false, [&] { dismissed = true; });
    EXPECT_FALSE(dismissed) << "no wizard is shown";
}

TEST_F(Facade, TheOverlayIsASecondWindowAtTheNormalLevelShownAndHiddenOnRequest)
{
    auto device = VoruzaDevice::sharedInstance();
    // This call creates the overlay and shows it, whereas topWindow and topViewController below
    // just return what exists.
    auto top = device->getTopWindowViewController();
    ASSERT_TRUE(top);
    auto window = device->topWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelNormal);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(device->topViewController(), top) << "kept for reuse";
    // Hiding keeps the window and its controller, so the next request can show them again.
    device->hideTopViewController();
    EXPECT_TRUE(window->isHidden());
    std::vector<std::string> posted;
    // The block refers to a local list, so the observer must be removed before the test ends.
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaDevicePenSetupMenuDismissed, nullptr,
                                                        [&](const ns::Notification& n) { posted.push_back(n.name); });
    // Shows the overlay again, so that dismissed() has something to hide. It must both hide the
    // window and post the notification exactly once.
    device->getTopWindowViewController();
    device->dismissed();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(posted, std::vector<std::string>{VoruzaDevicePenSetupMenuDismissed});
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Facade, AMultipleClickOfButtonOneShowsThePensIdentityColour)
{
    auto plugin = device_testing::ScriptedPenPlugin::create();
    plugin->multiColorLED = true;
    plugin->identityColor = {1, 0, 0, 1};
    // Registered before the facade is asked for, so that its pen manager finds this plugin.
    device_testing::ScopedPenPluginEntry entry("createPenPlugin_facade", plugin);
    auto device = VoruzaDevice::sharedInstance();
    plugin->reportConnected();
    for (int clicks = 2; clicks <= 4; ++clicks) {
        plugin->lights.clear();
        for (int i = 0; i < clicks; ++i) {
            // Clicks start 0.1 s apart and each lasts 0.05 s, so four clicks end at 0.35 s and are
            // close enough to count as one gesture.
            plugin->reportButtonDown(1, 0.1 * i);
            plugin->reportButtonUp(1, 0.1 * i + 0.05);
        }
        app.advance(0.2);
        // The list must hold one entry: the colour is shown once for the gesture, not once per
        // click.
        EXPECT_EQ(plugin->lights, (std::vector<cg::Color>{{1, 0, 0, 1}})) << clicks << " clicks";
        // The timestamps begin at 0 again in the next round, so this pause separates the gestures.
        // Whatever the pen records meanwhile is dropped by the clear at the top of the loop.
        app.advance(3);
    }
    // A single click toggles the menu on a later turn; the pen's light stays as it is.
    plugin->lights.clear();
    plugin->reportButtonDown(1, 9);
    plugin->reportButtonUp(1, 9.1);
    app.advance(0.5);
    EXPECT_TRUE(plugin->lights.empty());
    EXPECT_FALSE(device->isNibbetMenuVisible());
}

} // namespace

TEST_F(Facade, AnIncompatiblePenIsLetGoAndTheCouldNotConnectCardFollowsHalfASecondLater)
{
    // The model is reset by a destructor because a failed assertion leaves the test early, and the
    // fixture's TearDown does not restore it. It must be set before the pen connects, when
    // compatibility is judged.
    struct ModelScope {
        ModelScope() { ns::Device::setModelIdentifier("iPad3,1"); }
        ~ModelScope() { ns::Device::reset(); }
    } ipad3;
    auto plugin = device_testing::ScriptedPenPlugin::create();
    device_testing::ScopedPenPluginEntry entry("createPenPlugin_facade", plugin);
    auto device = VoruzaDevice::sharedInstance();
    auto manager = device->penManager();
    manager->startPenDiscovery();
    plugin->reportConnected();
    app.advance(0.01);
    // Letting go is just a request to the pen; the connection ends when the plugin reports it
    // below.
    EXPECT_EQ(plugin->count("disconnectPen"), 1) << "let go at once";
    plugin->reportDisconnected(); // as the pen kit answers
    app.advance(0.01);
    manager->stopPenDiscovery();
    EXPECT_EQ(manager->connectionStatus(), VoruzaDevicePenConnectionStatusNotConnected);
    // These steps bracket the half second: about 0.46 s after the disconnection nothing may be
    // showing yet, and 0.1 s later the card must be up.
    app.advance(0.45);
    // The overlay may not have been made yet, or it may exist and be hidden; both count as not
    // shown.
    EXPECT_TRUE(!device->topWindow() || device->topWindow()->isHidden());
    app.advance(0.1);
    ASSERT_TRUE(device->topWindow());
    EXPECT_FALSE(device->topWindow()->isHidden());
    // The newest child controller is the popup. Both casts are checked, since the same controller
    // also carries other cards.
    auto popup = std::dynamic_pointer_cast<VoruzaDevicePopupSimpleViewController>(
        device->topViewController()->childViewControllers().back());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaDevicePopupCouldNotConnectView>(popup->card()));
    EXPECT_EQ(popup->card()->frame().size, (ui::Size{333, 200}));
}

TEST_F(Facade, AFailedResetSaysSoAndTheWizardStaysOpen)
{
    auto plugin = device_testing::ScriptedPenPlugin::create();
    plugin->cirraneCompatible = true; // set up before, so the wizard opens on its summary
    device_testing::ScopedPenPluginEntry entry("createPenPlugin_facade", plugin);
    auto device = VoruzaDevice::sharedInstance();
    // A public cloud supports the clipboard, so together with a connected pen the setup is not
    // refused.
    device->setCloud(makeCloud(false, false));
    plugin->reportConnected();
    app.advance(0.01);
    int completions = 0;
    device->presentNibbetSetupAnimated(true, [&] { ++completions; });
    app.advance(0.3);
    // The facade holds the navigation controller, and the wizard is the first controller inside
    // it.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(device->setupController());
    ASSERT_TRUE(navigation);
    auto wizard = std::dynamic_pointer_cast<VoruzaDevicePenSetupViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(wizard);
    // Calling this directly skips the confirming alert, so the one alert found below is the
    // failure message.
    wizard->reset(); // as the confirmed reset alert asks
    app.advance(0.1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Reset Nibbet");
    EXPECT_EQ(alerts[0]->message(), "Your Nibbet could not be reset. Keep the Nibbet near and try again.");
    // Visible alerts are kept outside the facade, so this one is closed here and not left for the
    // next test.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(device->setupController(), navigation) << "the wizard stays";
    // The completion must stay uncalled, because the wizard has not ended.
    EXPECT_EQ(completions, 0);
}

TEST_F(Facade, TheConnectionPopupsFlashThePanelOverTheStartWindowsFirstSubview)
{
    auto window = ui::Window::create({0, 0, 1024, 768});
    // Naming the start window before the facade is made fixes where the popups will appear.
    VoruzaDevice::startWithWindow(window);
    auto device = VoruzaDevice::sharedInstance();
    device->presentNibbetConnectedPopup(); // no subview yet: nothing to show it in
    auto root = ui::View::create({0, 0, 1024, 768});
    window->addSubview(root);
    // This second subview lies in front of the first, so finding the panels in root proves that
    // the first is chosen by position in the list and not by being on top.
    window->addSubview(ui::View::create({0, 0, 10, 10}));
    device->presentNibbetConnectedPopup();
    // Both popups are asked for without a pause, so two panels exist side by side: type 0 for
    // connected, then type 1 for disconnected.
    device->presentNibbetDisconnectedPopup();
    std::vector<std::uint64_t> types;
    for (const auto& sub : root->subviews())
        if (auto hud = std::dynamic_pointer_cast<VoruzaDeviceConnectionHUD>(sub))
            types.push_back(hud->currentType());
    EXPECT_EQ(types, (std::vector<std::uint64_t>{0, 1}));
    // The panels remove themselves; 1.6 s is enough for both to be gone.
    app.advance(1.6);
    EXPECT_TRUE(root->subviews().empty());
}

TEST_F(Facade, ThePenManagersCardsLeaveTheOverlayRootWhenTheyAreDoneAndAScanOfThirtySecondsShowsTroubleshooting)
{
    auto plugin = device_testing::ScriptedPenPlugin::create();
    plugin->cirraneCompatible = true;
    device_testing::ScopedPenPluginEntry entry("createPenPlugin_facade", plugin);
    auto device = VoruzaDevice::sharedInstance();
    device->setCloud(makeCloud(false, false));
    auto root = device->getTopWindowViewController();
    // Counts the cards two levels down: root's subviews are the popups' own views, and the cards
    // sit inside those. A finished popup that left its view behind would raise the count.
    auto cards = [&] {
        std::size_t n = 0;
        for (const auto& sub : root->view()->subviews())
            for (const auto& inner : sub->subviews())
                n += std::dynamic_pointer_cast<VoruzaDevicePopupBaseView>(inner) != nullptr;
        return n;
    };
    ui::testing::TouchDriver fingers(device->topWindow());
    // Pass 0 shows the troubleshooting card, pass 1 the one for a failed connection, and pass 2
    // troubleshooting again after a wizard has used the same root.
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            // The wizard's card comes and goes over the same root; its entrance took the root's touches.
            plugin->reportConnected();
            app.advance(0.01);
            device->presentNibbetSetupAnimated(true, nullptr);
            app.advance(0.3);
            ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaDeviceModalNavigationController>(device->setupController()));
            device->dismissNibbetSetupAnimated(false, nullptr);
            app.advance(0.1);
            EXPECT_FALSE(device->setupController());
            device->topWindow()->makeKeyAndVisible();
        }
        if (i % 2)
            device->presentCouldNotConnectPopup();
        else
            device->presentTroubleshootPopup();
        app.advance(0.3);
        // Exactly one card, so nothing from the pass before is still attached.
        EXPECT_EQ(cards(), 1u) << i;
        auto popup =
            std::dynamic_pointer_cast<VoruzaDevicePopupSimpleViewController>(root->childViewControllers().back());
        ASSERT_NE(popup, nullptr);
        // The button's place must be settled before it is converted to window coordinates;
        // otherwise the tap could land elsewhere.
        device->topWindow()->layoutIfNeeded();
        // The tap goes through the window like a real finger, so it also shows that the root takes
        // touches again after the wizard. 166 is about half of a card's width of 333.
        fingers.tap(popup->card()->buttons()[0]->convertPointToView({166, 22}, nullptr));
        app.advance(0.3);
        EXPECT_TRUE(device->topWindow()->isHidden());
        EXPECT_EQ(cards(), 0u) << "the finished card is gone from the overlay root";
        // The popup's controller has to leave along with its view, or the root would collect one
        // per card.
        EXPECT_TRUE(root->childViewControllers().empty());
    }

    device->penManager()->startPenDiscovery();
    // Just short of the 30 s limit, to show that the card does not come early.
    app.advance(29.9);
    EXPECT_TRUE(device->topWindow()->isHidden());
    // 29.9 + 0.7 = 30.6 s, just past the 30.5 s at which the card is due.
    app.advance(0.7); // the search gives up at 30 s and the card follows half a second later
    EXPECT_FALSE(device->topWindow()->isHidden());
    EXPECT_EQ(cards(), 1u);
    auto popup = std::dynamic_pointer_cast<VoruzaDevicePopupSimpleViewController>(root->childViewControllers().back());
    ASSERT_NE(popup, nullptr);
    // The height tells the two cards apart: troubleshooting is 228 high, while the card for a
    // failed connection is 200.
    EXPECT_EQ(popup->card()->frame().size, (ui::Size{333, 228}));
}
