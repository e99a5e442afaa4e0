/*
 * Opens and closes the pen menu through the facade and follows its animation step by step. Clicks
 * enter through a scripted pen plugin, pass the gesture window and reach the facade, which
 * presents the menu over the controller that the host names. The fixture builds the window, the
 * facade, the pen connection and the host in that order. Time passes through app.advance, so each
 * check sits at a chosen point of the transition, while the button timestamps are kept in a
 * separate counter.
 */
#include "device/kit/VoruzaDevice.h"
#include "device/pen/testing/ScriptedPenPlugin.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ui/VoruzaDevicePenMenuViewController.h"
#include "device/ui/testing/PenMenuDoubles.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The facade with its pen menu hosted over a 1024 x 768 window's root controller, a scripted pen whose button
// one the test clicks, on the manual clock.
class PenMenuFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // A facade left by an earlier test would still be tied to that test's window and pen, so
        // it is dropped before this one is made.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ui::AppearanceRecorder::shared().reset();
        VoruzaDevice::defaultAppearance();
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.97, 0.96, 0.93, 1});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The window is key and the plugin entry is registered by now, so the facade is made with
        // both in place.
        device = VoruzaDevice::sharedInstance();
        plugin->reportConnected();
        host->presenter = root;
        device->nibbetMenuController()->setPenNibbetMenuDelegate(host);
    }
    void TearDown() override
    {
        // The fixture's own reference goes first; otherwise it would keep the facade alive past
        // the drop of the shared instance.
        device.reset();
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        ui::AppearanceRecorder::shared().reset();
        ns::Bundle::setMainBundlePath("");
    }
    void click()
    {
        // The press lasts 0.05 s. Moving the timestamp on by a whole second afterwards keeps the
        // next click from being joined to this one as a double click.
        plugin->reportButtonDown(1, now);
        plugin->reportButtonUp(1, now + 0.05);
        now += 1;
    }
    const VoruzaDeviceNodeButton& colourNode() { return *device->nibbetMenuController()->menuView()->colorButton(); }
    void writePng(const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    std::shared_ptr<device_testing::ScriptedPenPlugin> plugin = device_testing::ScriptedPenPlugin::create();
    // The entry is built from the plugin, so it must be declared after it. As members, both exist
    // before SetUp asks for the facade.
    device_testing::ScopedPenPluginEntry entry{"createPenPlugin_menu", plugin};
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaDevice> device;
    std::shared_ptr<device_testing::PenMenuHost> host = std::make_shared<device_testing::PenMenuHost>();
    double now = 0;
};

TEST_F(PenMenuFacade, ButtonOneOpensTheMenuGrowingItsNodesAndTheNextClickShrinksThemThenCloses)
{
    click();
    app.advance(0.181); // the click is known once the gesture window has passed
    ASSERT_TRUE(device->contextualMenuController());
    EXPECT_TRUE(device->contextualMenuController()->isPopoverInProgress());
    EXPECT_EQ(device->presentingViewController(), root);
    EXPECT_EQ(colourNode().transform(), ui::AffineTransform::scale(1.1, 1.1)) << "growing for 0.09 s";
    const auto first = device->contextualMenuController();

    // A click during the transition is dropped.
    device->handleSDKDefaultButtonOneSingleClick();
    // The same controller after the extra click shows that the click neither closed the menu nor
    // opened a second one.
    app.advance(0.05);
    EXPECT_EQ(device->contextualMenuController(), first);

    // 0.05 and 0.1 together make the 0.15 s that the growing and settling take.
    app.advance(0.1);
    EXPECT_EQ(colourNode().transform(), ui::AffineTransform::identity()) << "at rest after 0.09 s and 0.06 s";
    EXPECT_TRUE(device->isNibbetMenuVisible());
    EXPECT_EQ(first->modalBackgroundView()->superview(), device->nibbetMenuController()->view().get());
    writePng("pen_menu_facade_open.png");

    // A second present while visible changes nothing.
    device->presentNibbetMenuAnimated(true);
    EXPECT_EQ(device->contextualMenuController(), first);
    // Counting the background among the subviews catches a second insertion, which comparing
    // controllers alone would miss.
    int backgrounds = 0;
    for (const auto& v : device->nibbetMenuController()->view()->subviews())
        backgrounds += v == first->modalBackgroundView();
    EXPECT_EQ(backgrounds, 1);

    click();
    // 0.181 s gets the click recognised and 0.06 s leads into the shrinking, while the menu still
    // counts as visible.
    app.advance(0.181 + 0.06);
    EXPECT_TRUE(device->isNibbetMenuVisible()) << "the nodes shrink first";
    app.advance(0.1);
    EXPECT_EQ(colourNode().alpha(), 0);
    // The nodes are already transparent; the menu itself needs this further time before it is
    // taken down.
    app.advance(0.16);
    EXPECT_FALSE(device->isNibbetMenuVisible());
    EXPECT_FALSE(device->presentingViewController());
    EXPECT_FALSE(device->nibbetMenuController()->view()->superview());
}

TEST_F(PenMenuFacade, TheHostOrAShownWizardCanKeepTheMenuClosed)
{
    host->allow = false;
    device->presentNibbetMenuAnimated(false);
    EXPECT_FALSE(device->contextualMenuController());
    host->allow = true;
    // Any controller set as the setup controller blocks the menu, even one that is not the real
    // wizard.
    device->setSetupController(ui::ViewController::create());
    device->presentNibbetMenuAnimated(false);
    EXPECT_FALSE(device->contextualMenuController());
    // Both blocks are lifted here, so that the next call gets as far as asking the host for a
    // presenter.
    device->setSetupController(nullptr);

    host->presenter = nullptr;
    try {
        device->presentNibbetMenuAnimated(false);
        // Reached when the call returns normally, which would mean that a null presenter went
        // unnoticed.
        FAIL() << "no exception";
    } catch (const VoruzaDeviceMenuPresentationError& e) {
        EXPECT_STREQ(e.name(), "Error while presenting the Nibbet Menu");
        EXPECT_NE(e.reason().find("willPresentInView method is returning nil"), std::string::npos);
    }
}

TEST_F(PenMenuFacade, APenThatDisconnectsClosesTheMenuThroughTheNodes)
{
    device->presentNibbetMenuAnimated(false);
    ASSERT_TRUE(device->isNibbetMenuVisible());
    // The notification is posted by hand with nothing but the new status, so the menu's reaction
    // is tested apart from the pen.
    for (long status : {1L, 2L})
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenDidChangeConnectionStatus, nullptr,
                                                                     ns::Dictionary::create({{"newStatus", status}}));
    // Half a second is longer than the 0.4 s allowed for closing below, so a close begun by
    // mistake would have shown by now.
    app.advance(0.5);
    EXPECT_TRUE(device->isNibbetMenuVisible()) << "scanning or connected leaves it open";
    // This time the change comes from the pen itself, so the whole path from plugin to menu is
    // covered.
    plugin->reportDisconnected();
    app.advance(0.2);
    EXPECT_EQ(colourNode().alpha(), 0) << "the nodes went first";
    app.advance(0.2);
    EXPECT_FALSE(device->isNibbetMenuVisible());
}

} // namespace
