/*
 * Builds the toolbar from its storyboard scene and checks what each level shows, how the buttons
 * answer touches and where the separator sits. The fixture prepares the bundle, the idiom and the
 * screen scale, and its show method takes a new bar through configuration, appearance and layout.
 * Every call of show adds another bar on top of the earlier ones in the same host, so the tests
 * send their touches before they ask for a second bar. The font test runs in a process of its own
 * because registration happens once per process.
 */
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/common/tests/CommonScreensPng.h"

#include <gtest/gtest.h>

namespace {

// The toolbar from the common storyboard at the top of a 1024-point tablet window, appearing as hosts show it.
class ToolBarTest : public ::testing::Test {
protected:
    // The bundle path comes first because the scene and its images are looked up there. Scale 2
    // makes one device pixel 0.5 points, which the separator's expected frame relies on.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(2);
        host_ = ui::ViewController::create();
        window_ = ui::Window::create({0, 0, 1024, 768});
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        host_->view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    }
    // Undoes the switch to Phone that the separator test makes, since the idiom outlives the
    // fixture.
    void TearDown() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad); }

    // Level, folder and title are set before the view is asked for, so the first layout already
    // uses them. A scene of the wrong class is reported here and gives null, which callers stop
    // on.
    std::shared_ptr<VoruzaCommonToolBarViewController> show(std::int32_t level, bool folder)
    {
        auto bar = std::dynamic_pointer_cast<VoruzaCommonToolBarViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonToolBarViewControllerIdentifier));
        EXPECT_TRUE(bar);
        if (!bar)
            return nullptr;
        bar->setNavBarLevel(level);
        bar->setShouldShowFolderImage(folder);
        bar->setTitle("My Files");
        bar->view()->setFrame({0, 0, 1024, 50});
        // The begin and end calls bracket the insertion into the host, so the bar goes through its
        // appearance steps as it would in a real container.
        bar->beginAppearanceTransition(true, false);
        host_->view()->addSubview(bar->view());
        host_->addChildViewController(bar);
        bar->endAppearanceTransition();
        app_.advance(0.1);
        return bar;
    }
    // A null target view converts to window coordinates, which is what the touch driver's taps
    // use.
    static ui::Point centreInWindow(const ui::View& view)
    {
        return view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    }

    // Outlives the host and the window, as members are destroyed in reverse order.
    ui::testing::ApplicationScope app_;
    std::shared_ptr<ui::ViewController> host_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(ToolBarTest, TheTopLevelShowsTheWordMarkAndALeftAlignedTitle)
{
    auto bar = show(0, true);
    ASSERT_TRUE(bar);
    int pressed = 0;
    // The handler is installed although the button is disabled, so the tap below proves that the
    // press is blocked and not just unhandled.
    bar->setLeftButtonPressHandler([&](ui::Button&) { ++pressed; });
    auto left = bar->leftButton();
    EXPECT_FALSE(left->isUserInteractionEnabled()) << "the word mark is not a button";
    EXPECT_FALSE(left->currentImage().isNull());
    EXPECT_EQ(left->accessibilityLabel(), "Cloud");
    EXPECT_EQ(left->accessibilityTraits(), ui::AccessibilityTraitImage) << "read out as a picture";
    ui::testing::TouchDriver touches(window_);
    touches.tap(centreInWindow(*left));
    EXPECT_EQ(pressed, 0);
    auto title = bar->titleButton();
    // Starts at 47 and is 1024 - 125 = 899 wide, so it ends at 946 and leaves 78 points on the
    // right.
    EXPECT_EQ(title->frame(), (ui::Rect{47, 0, 1024 - 125, 50})) << "the bar's height kept";
    EXPECT_EQ(title->contentHorizontalAlignment(), ui::ControlContentHorizontalAlignment::Left);
    EXPECT_TRUE(title->currentImage().isNull()) << "no folder at the top level";
    EXPECT_EQ(title->currentTitle(), "My Files");
    EXPECT_EQ(title->accessibilityLabel(), "My Files");
    EXPECT_EQ(bar->title(), "") << "the controller's own title stays";
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    // A fresh bar is needed because the first was built before the fonts were registered.
    EXPECT_EQ(show(0, false)->titleButton()->titleLabel()->font(), cg::Font::fontWithName("VoruzaClean-Light", 20));
    EXPECT_EQ(bar->rightButton()->accessibilityLabel(), "Close");
    EXPECT_FALSE(bar->rightButton()->currentImage().isNull());
    commonscreens::writeAndReadBack(*bar->view(), "toolbar_level0");
}

TEST_F(ToolBarTest, LevelOneShowsTheBackArrowACentredTitleAndTheFolder)
{
    auto bar = show(1, true);
    ASSERT_TRUE(bar);
    std::vector<ui::Button*> pressed;
    // Keeps the addresses so that the check covers both the number of presses and which button the
    // handler is given.
    bar->setLeftButtonPressHandler([&](ui::Button& button) { pressed.push_back(&button); });
    int closed = 0;
    bar->setRightButtonPressHandler([&](ui::Button&) { ++closed; });
    ui::testing::TouchDriver touches(window_);
    touches.tap(centreInWindow(*bar->leftButton()));
    EXPECT_EQ(pressed, (std::vector<ui::Button*>{bar->leftButton().get()}));
    EXPECT_EQ(bar->leftButton()->accessibilityLabel(), "Back");
    EXPECT_EQ(bar->leftButton()->accessibilityTraits(), ui::AccessibilityTraitButton | ui::AccessibilityTraitImage);
    touches.tap(centreInWindow(*bar->rightButton()));
    EXPECT_EQ(closed, 1);
    auto title = bar->titleButton();
    // 50 points are left free on either side, 50 + 924 = 974, so the centred title is also in the
    // middle of the bar.
    EXPECT_EQ(title->frame(), (ui::Rect{50, 0, 1024 - 100, 50}));
    EXPECT_EQ(title->contentHorizontalAlignment(), ui::ControlContentHorizontalAlignment::Center);
    EXPECT_FALSE(title->currentImage().isNull()) << "the folder, as asked";
    EXPECT_TRUE(show(1, false)->titleButton()->currentImage().isNull());
    commonscreens::writeAndReadBack(*bar->view(), "toolbar_level1");
}

TEST_F(ToolBarTest, TheSeparatorIsOneDevicePixelAndHidesWithTheCloseButton)
{
    auto bar = show(0, false);
    ASSERT_TRUE(bar);
    auto separator = bar->verticalSeparator();
    ASSERT_TRUE(separator);
    // x is 972, the width 1 / 2 = 0.5 and the height 50 - 0.5 = 49.5.
    EXPECT_EQ(separator->frame(), (ui::Rect{1024 - 52, 0, 0.5, 50 - 0.5})) << "one device pixel at scale 2";
    bar->view()->setFrame({0, 0, 800, 50});
    app_.advance(0.1);
    // The same view is moved to 748 by the new layout.
    EXPECT_EQ(separator->frame().minX(), 800 - 52) << "follows layout";

    bar->hideRightButton(true);
    EXPECT_TRUE(bar->rightButton()->isHidden());
    EXPECT_TRUE(separator->isHidden());
    bar->hideRightButton(false);
    EXPECT_FALSE(bar->rightButton()->isHidden());
    EXPECT_FALSE(separator->isHidden());

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The idiom is read when a bar is built, so this takes a new one.
    EXPECT_FALSE(show(0, false)->verticalSeparator()) << "tablets only";
}

// The second call must add no names, so the list holds four entries and not eight.
TEST(ToolBarFontsTest, TheFourFacesRegisterOnceInOrder)
{
    ns::testing::inFreshProcess([] {
        std::vector<std::string> loaded;
        twk::setCustomFontLoader([&](const std::string& name) { loaded.push_back(name); });
        VoruzaCommonToolBarViewController::loadVoruzaFonts();
        VoruzaCommonToolBarViewController::loadVoruzaFonts();
        EXPECT_EQ(loaded, (std::vector<std::string>{"VoruzaClean-Bold", "VoruzaClean-Light", "VoruzaClean-LightIt",
                                                    "VoruzaClean-Regular"}));
        twk::setCommonResources({});
    });
}

} // namespace
