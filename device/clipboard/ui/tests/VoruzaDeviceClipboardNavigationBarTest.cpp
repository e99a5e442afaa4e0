// The browser's bar: its rounded mask read back by libpng, the switches' tints and the favourites flash.
#include "ClipboardUiFixture.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardNavigationBar.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace clipui_testing;
using Bar = VoruzaDeviceClipboardNavigationBar;

namespace {

// Records delegate calls by name and in order, so a test compares the whole list and notices a
// missing, repeated or wrong call.
struct ClipbarChoices : VoruzaDeviceClipboardNavigationBarDelegate {
    std::vector<std::string> calls;
    void waterfallLayoutSelected() override { calls.push_back("waterfall"); }
    void coverflowLayoutSelected() override { calls.push_back("coverflow"); }
    void clippingsModeSelected() override { calls.push_back("clippings"); }
    void favoritesModeSelected() override { calls.push_back("favorites"); }
};

// The tint expected on whichever button of a pair is active.
const ui::Color kClipbarDark{0.2, 0.2, 0.2, 1};

} // namespace

TEST_F(ClipboardUiTest, NavigationBarMaskRoundsOnlyTheTopCorners)
{
    // The first two radii belong to the top corners, the last two to the bottom ones, as the pixel
    // checks below show. The written picture has one pixel per point.
    const cg::Image mask = Bar::createRoundedMask({0, 0, 512, 44}, 12, 12, 0, 0);
    ASSERT_TRUE(mask);
    // A name of this process's own: another run of the program, side by side, writes the same picture.
    const std::string path = ::testing::TempDir() + "clipboard_bar_mask_" + std::to_string(::getpid()) + ".png";
    cg::writeImageFile(mask, path, cg::ImageType::PNG);
    const auto png = cg::testing::PngPixels::read(path);
    ASSERT_EQ(png.width, 512);
    ASSERT_EQ(png.height, 44);
    // With a radius of 12 the centre of pixel (0, 0) lies about 16.3 from the arc's centre at (12,
    // 12), well outside the curve, so its alpha has to be exactly 0.
    EXPECT_EQ(png.at(0, 0)[3], 0);
    EXPECT_EQ(png.at(511, 0)[3], 0);
    EXPECT_EQ(png.at(0, 43)[3], 255);
    EXPECT_EQ(png.at(511, 43)[3], 255);
    EXPECT_EQ(png.at(256, 22)[3], 255);
    EXPECT_EQ(png.at(256, 22)[0], 255) << "white";
    std::filesystem::remove(path);
    // A mask without width comes back as a null image, not as an empty picture.
    EXPECT_FALSE(Bar::createRoundedMask({0, 0, 0, 44}, 12, 12, 0, 0));

    // The bar sits at x 256 in its parent, yet its inner bar and title are expected in the bar's
    // own coordinates: origin 0 and centre (512 / 2, 44 / 2).
    auto bar = Bar::initWithFrame({256, 0, 512, 44});
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->customNavBar()->frame(), (ui::Rect{0, 0, 512, 44}));
    ASSERT_TRUE(bar->customNavBar()->layer()->mask());
    EXPECT_TRUE(bar->customNavBar()->layer()->masksToBounds());
    EXPECT_FALSE(bar->customNavBar()->isTranslucent());
    EXPECT_EQ(bar->customNavBar()->barTintColor(), VoruzaDeviceColor::setupNavBarBackground());
    EXPECT_EQ(bar->titleLabel()->text(), "Clipboard");
    const ui::Point title = bar->titleLabel()->center();
    EXPECT_EQ(title, (ui::Point{256, 22}));
    const auto item = bar->customNavBar()->topItem();
    ASSERT_TRUE(item);
    // Pointers are compared, so the item has to hold the very objects the accessors return, in
    // this order.
    EXPECT_EQ(item->leftBarButtonItems(), (std::vector<std::shared_ptr<ui::BarButtonItem>>{
                                              bar->coverFlowLayoutButton(), bar->waterfallLayoutButton()}));
    EXPECT_EQ(item->rightBarButtonItems(),
              (std::vector<std::shared_ptr<ui::BarButtonItem>>{bar->favoriteButton(), bar->clippingsButton()}));
    // The insets are equal and opposite, so the image keeps its size and only shifts by 10 points,
    // in opposite directions for the two buttons.
    EXPECT_EQ(bar->waterfallLayoutButton()->imageInsets(), (ui::EdgeInsets{0, -10, 0, 10}));
    EXPECT_EQ(bar->clippingsButton()->imageInsets(), (ui::EdgeInsets{0, 10, 0, -10}));
}

TEST_F(ClipboardUiTest, NavigationBarSwitchesTintTheActiveButtonAndTellAgain)
{
    auto bar = Bar::initWithFrame({0, 0, 512, 44});
    auto choices = std::make_shared<ClipbarChoices>();
    bar->setDelegate(choices);
    const ui::Color mid = VoruzaDeviceColor::setupTintColorMediumLight();
    // One tap: the call the delegate must get, the button that must end up dark and its partner
    // that must end up grey.
    struct Case {
        const char* name;
        std::shared_ptr<ui::BarButtonItem> tapped;
        const char* told;
        std::shared_ptr<ui::BarButtonItem> dark, grey;
    };
    // The rows share one bar and run in order, each starting from the state the last one left. The
    // "again" rows tap a button that is already active and still expect a call.
    const Case cases[] = {
        {"waterfall", bar->waterfallLayoutButton(), "waterfall", bar->waterfallLayoutButton(),
         bar->coverFlowLayoutButton()},
        {"waterfall again", bar->waterfallLayoutButton(), "waterfall", bar->waterfallLayoutButton(),
         bar->coverFlowLayoutButton()},
        {"cover flow", bar->coverFlowLayoutButton(), "coverflow", bar->coverFlowLayoutButton(),
         bar->waterfallLayoutButton()},
        {"favourites", bar->favoriteButton(), "favorites", bar->favoriteButton(), bar->clippingsButton()},
        {"clippings", bar->clippingsButton(), "clippings", bar->clippingsButton(), bar->favoriteButton()},
        {"clippings again", bar->clippingsButton(), "clippings", bar->clippingsButton(), bar->favoriteButton()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder only adds to its list, so it is emptied before each tap.
        choices->calls.clear();
        c.tapped->sendAction(bar.get());
        EXPECT_EQ(choices->calls, (std::vector<std::string>{c.told}));
        EXPECT_EQ(c.dark->tintColor(), kClipbarDark);
        EXPECT_EQ(c.grey->tintColor(), mid);
    }
}

TEST_F(ClipboardUiTest, FavouritesFlashComesBackInTheModesTint)
{
    auto bar = Bar::initWithFrame({0, 0, 512, 44});
    auto choices = std::make_shared<ClipbarChoices>();
    bar->setDelegate(choices);
    bar->setCoverflowLayout();
    // Clippings mode leaves the favourites button inactive, so the flash has to end in mid grey.
    bar->setClippingsMode();
    bar->flashHighlightsButton(0.5);
    const ui::Color gold{0.858, 0.773, 0.192, 1};
    EXPECT_EQ(bar->favoriteButton()->tintColor(), gold);
    // The flash puts a new button object in the bar, so favoriteButton() is asked afresh each time
    // and the item's first entry must be the same object.
    EXPECT_EQ(bar->customNavBar()->topItem()->rightBarButtonItems().front(), bar->favoriteButton());
    // The flash lasts 0.5 s: at 0.49 it is still gold, and the next 0.01 reaches its end.
    app.advance(0.49);
    EXPECT_EQ(bar->favoriteButton()->tintColor(), gold);
    app.advance(0.01);
    EXPECT_EQ(bar->favoriteButton()->tintColor(), VoruzaDeviceColor::setupTintColorMediumLight())
        << "mid grey in clippings mode, not the light tint that vanishes on the bar";
    EXPECT_EQ(bar->clippingsButton()->tintColor(), kClipbarDark);
    EXPECT_EQ(bar->customNavBar()->topItem()->rightBarButtonItems().front(), bar->favoriteButton());

    // The replaced button still switches the mode.
    bar->favoriteButton()->sendAction(bar.get());
    // The list was never cleared, so this also shows that setCoverflowLayout, setClippingsMode and
    // the flash told the delegate nothing.
    EXPECT_EQ(choices->calls, (std::vector<std::string>{"favorites"}));
    // The tap above made favourites the active mode, so this flash has to end in the dark tint.
    bar->flashHighlightsButton(0.2);
    app.advance(0.2);
    EXPECT_EQ(bar->favoriteButton()->tintColor(), kClipbarDark) << "the active mode's dark";
}
