/*
 * Checks the parts a browser screen adds around its content: the account button, the offline bar
 * and the account menu with its popover. Each test first sets the global state the screen reads,
 * such as reachability, device idiom and account switchability, and then calls show(), which puts
 * a new screen into a navigation controller and a window. Time moves by app.advance, so a test can
 * look at a moment before an animation or delay ends and at one after it. The fixture puts the
 * shared state back when a test is over.
 */
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/testing/AccountMenuDouble.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A screen of one source with nothing of its own.
class PlainScreen : public VoruzaAssetBrowserViewController {
public:
    // The constructor is protected, so screens are made through the inherited make, which the
    // friend declaration below lets reach it.
    static std::shared_ptr<PlainScreen> create() { return make<PlainScreen>(); }
    void loadView() override
    {
        auto made = ui::View::create({0, 0, 768, 1024});
        made->setBackgroundColor(ui::Color{0.96, 0.96, 0.96, 1});
        setView(made);
    }

protected:
    friend class ui::ViewController;
    PlainScreen() = default;
};

using voruza::testing::AccountMenuDouble;

class BaseScreenTest : public ::testing::Test {
protected:
    // The reachability provider is installed before setOnline, which changes that provider's
    // flags. Idiom, animations and connection are set explicitly, because they are global and
    // would otherwise carry over from an earlier test.
    BaseScreenTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults(); // opened again in this test's folder
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ui::View::setAnimationsEnabled(true); // animated, whatever an earlier test left
        setOnline(true);
        VoruzaUXCommon::registerCommonScene(VoruzaAssetBrowserViewController::kAccountMenuScene,
                                            [] { return AccountMenuDouble::create(); });
    }
    // The window goes first, while the state its screen used is still in place. The connection is
    // restored before the provider is removed, because setOnline works through it.
    ~BaseScreenTest() override
    {
        window.reset();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        setOnline(true);
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Changes the flags, makes the shared reachability take notice by hand, and drains the run
    // loop so that nothing of the change is still pending on return.
    void setOnline(bool online)
    {
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        ns::RunLoop::main().runUntilIdle();
    }
    // Replaces screen, navigation and window on each call, so one test can show several screens in
    // turn. Settings have to be made before the call. The final layout gives bars and banners
    // their frames before a test measures them.
    std::shared_ptr<PlainScreen> show()
    {
        screen = PlainScreen::create();
        navigation = VoruzaAssetBrowserNavigationController::create(screen);
        window = ui::Window::create({0, 0, 768, 1024});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return screen;
    }
    // Does nothing unless PELLOC_TEST_PNG_DIR is set. The picture is for looking at; no test here
    // compares it, so a run without the variable checks just as much.
    void render(const std::string& name)
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
    }
    double navigationBarHeight() const { return navigation->navigationBar()->frame().height(); }

    // Destroyed in reverse order: window, navigation and screen go before the authentication and
    // application scopes they depend on, and the directory goes last.
    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<PlainScreen> screen;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// Both conditions must hold: buttons are not hidden and switchability is 0. When either fails, the
// item is not created at all, rather than created and hidden.
TEST_F(BaseScreenTest, TheAccountButtonIsTheOnlyRightItemOnlyWhenAccountsMaySwitch)
{
    struct Case {
        const char* what;
        bool hideAll;
        long switchability;
        bool button;
    };
    const Case cases[] = {
        {"switchable", false, 0, true},
        {"every button hidden", true, 0, false},
        {"not switchable", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A static setting that outlives the screen, so every row sets it anew. The last row
        // leaves it at false again.
        VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(c.hideAll);
        auth.auth().setAccountSwitchability(c.switchability);
        // The screen is shown only now, after both settings, and is a new one for each row.
        auto shown = show();
        const auto& right = shown->navigationItem()->rightBarButtonItems();
        if (c.button) {
            ASSERT_EQ(right.size(), 1u);
            EXPECT_EQ(right[0], shown->navigationBarAccountBarButtonItem());
            ASSERT_TRUE(right[0]->customView());
            EXPECT_EQ(right[0]->customView()->accessibilityLabel(), std::optional<std::string>("Account"));
        } else {
            EXPECT_TRUE(right.empty());
            EXPECT_FALSE(shown->navigationBarAccountBarButtonItem());
        }
    }
}

TEST_F(BaseScreenTest, TheOfflineBarShowsAtOnceAndLeavesOverItsAnimation)
{
    // Offline before the screen exists, which is the case where the bar must not animate in.
    setOnline(false);
    auto shown = show();
    auto banner = shown->offlineBanner();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isHidden()) << "offline at appearing: shown without waiting";
    EXPECT_EQ(shown->offlineBannerTop(), navigationBarHeight()) << "under the bar; the desktop has no status bar";
    EXPECT_EQ(shown->offlineBannerLabel()->text(), "You are offline. Connect to the internet to sign in.");
    ASSERT_TRUE(banner->backgroundColor());
    EXPECT_EQ(*banner->backgroundColor(), (ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 0.95}));
    render("base_screen_offline");

    // The shared reachability's notices, as its notifier sends them.
    setOnline(true);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOnlineNotification);
    // The position is already the final one while the animation runs, so only isHidden tells
    // whether the bar has left.
    EXPECT_EQ(shown->offlineBannerTop(), 0);
    EXPECT_FALSE(banner->isHidden()) << "still on its way out";
    // 0.25 s is still within the 0.3 s animation; the further 0.1 s makes 0.35 s and passes its
    // end.
    app.advance(0.25);
    EXPECT_FALSE(banner->isHidden());
    app.advance(0.1);
    EXPECT_TRUE(banner->isHidden()) << "hidden once the 0.3 s animation ended";

    setOnline(false);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaNetworkReachabilityOfflineNotification);
    // Coming back, the bar is visible at once, with no time advanced.
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(shown->offlineBannerTop(), navigationBarHeight());
}

// The phone half goes through a real tap, the tablet half calls the button's handler directly. The
// same double stands for the menu in both.
TEST_F(BaseScreenTest, TheAccountButtonPushesTheMenuOnAPhoneAndOpensAPopoverOnATablet)
{
    auth.auth().setAccountSwitchability(0);
    auto shown = show();
    ui::testing::TouchDriver touches(window);
    auto button = shown->navigationBarAccountBarButtonItem()->customView();
    ASSERT_TRUE(button && button->window());
    // A null target view means window coordinates, which the touch driver needs; the tap then goes
    // to the middle of the button.
    const ui::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    touches.tap({(frame.minX() + frame.maxX()) / 2, (frame.minY() + frame.maxY()) / 2});
    app.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AccountMenuDouble>(navigation->topViewController()))
        << "a phone pushes the menu";

    // Set before the second show(), so the new screen lives on a tablet from the start. The
    // fixture's destructor turns it back into a phone.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto onTablet = show();
    onTablet->accountToolbarButtonHandler();
    ASSERT_TRUE(onTablet->toolbarPopoverController());
    EXPECT_TRUE(onTablet->toolbarPopoverController()->isPopoverVisible());
    auto menu = std::dynamic_pointer_cast<AccountMenuDouble>(onTablet->myAccountMenu());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->delegated);
}

// The popover view is hidden when the rotation begins and dropped when it ends. A new one is built
// 0.15 s later, so a pointer to the old view must not be kept across a rotation.
TEST_F(BaseScreenTest, ARotationHidesTheMenusPopoverViewAndShowsItAgainLater)
{
    setOnline(false);
    auth.auth().setAccountSwitchability(0);
    auto shown = show();
    shown->displayAccountMenu();
    auto first = shown->toolbarButtonPopoverView();
    ASSERT_TRUE(first && first->isVisible());
    ASSERT_TRUE(shown->translucentBackgroundView());
    // The dimming view outlives the popover, so its superview, not its existence, tells whether it
    // is on screen.
    EXPECT_TRUE(shown->translucentBackgroundView()->superview());
    EXPECT_EQ(first->bubbleFrame().size, (ui::Size{246, 196}));
    app.advance(0.3);
    render("base_screen_account_popover");

    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.postNotificationName(ui::ApplicationWillChangeStatusBarOrientationNotification);
    // The flag goes up with the first notice and is down again only by the time the new popover is
    // shown, not with the second notice.
    EXPECT_TRUE(shown->isRotatingView());
    EXPECT_TRUE(first->isHidden());
    centre.postNotificationName(ui::ApplicationDidChangeStatusBarOrientationNotification);
    EXPECT_FALSE(shown->toolbarButtonPopoverView());
    // Two steps of 0.1 s: the first stops short of 0.15 s, the second reaches 0.2 s and passes it.
    app.advance(0.1);
    EXPECT_FALSE(shown->toolbarButtonPopoverView()) << "not before 0.15 s";
    app.advance(0.1);
    auto again = shown->toolbarButtonPopoverView();
    ASSERT_TRUE(again);
    // The old view is still held by first, so its address cannot be reused and the comparison
    // really proves a new object.
    EXPECT_NE(again, first);
    EXPECT_TRUE(again->isVisible());
    EXPECT_FALSE(shown->isRotatingView());

    // A tap outside closes it and lifts the dimming.
    ui::testing::TouchDriver touches(window);
    touches.tap({700, 900});
    app.advance(0.5);
    EXPECT_FALSE(shown->toolbarButtonPopoverView());
    EXPECT_FALSE(shown->translucentBackgroundView()->superview());
}

} // namespace
