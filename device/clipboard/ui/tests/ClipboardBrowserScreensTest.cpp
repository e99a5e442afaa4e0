/*
 * Renders the browser in its main states and can save the pictures for a person to look at. The
 * tests bring the browser to a settled state first, with thumbnails loaded and animations given
 * time, because a picture is a single moment. Only coarse facts are asserted on the images, such
 * as width and share of non-background pixels; the rest is checked on the views.
 */
#include "device/clipboard/ui/tests/ClipboardBrowserFixture.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ViewTree.h"

#include <cstring>

using namespace clipbrowser_testing;
using clipui_testing::clipuiWritePng;

namespace {

class ClipboardBrowserScreens : public ClipboardBrowserTest {
protected:
    // The screen as the host shows it at scale 2: the window and any alert over it, each laid out first.
    cg::Image screen()
    {
        for (const auto& shown : ui::Application::sharedApplication()->visibleWindows())
            shown->layoutIfNeeded();
        return ui::testing::screenPicture(2);
    }
    // Share of pixels that differ from the first one's colour: a blank screen has none.
    static double busy(const cg::Image& image)
    {
        // Pixels are compared as four bytes each, and the image must have at least one pixel, as
        // the first serves as reference.
        const std::uint8_t* first = image.row(0);
        std::size_t differ = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differ += std::memcmp(image.row(y) + 4 * x, first, 4) != 0;
        // Computed in double, so the quotient is a fraction: 25 differing pixels of a 10 by 10
        // image give 0.25.
        return double(differ) / (double(image.width()) * image.height());
    }
    void openOn18Clippings()
    {
        linkAndOwn();
        giveClippings(18);
        open();
        // Item 17 is the last of the 18. A failed ASSERT here leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(until([&] { return (itemAt(17) && itemAt(17)->hasDeviceLink()); }));
        ASSERT_TRUE(thumbnailsShown(18));
        settle(0.5);
    }
};

} // namespace

TEST_F(ClipboardBrowserScreens, CoverFlowAndWaterfallOfEighteenClippings)
{
    openOn18Clippings();
    // Centres item 2, so that cards are visible on both sides of it.
    browser->collectionView()->setContentOffset({512 * 2, 0});
    ASSERT_TRUE(thumbnailsShown(18));
    settle(0.5);
    const cg::Image cover = screen();
    clipuiWritePng(cover, "clipboard_browser_coverflow");
    // 1024 points at scale 2.
    EXPECT_EQ(cover.width(), 2048);
    EXPECT_GT(busy(cover), 0.2);

    browser->waterfallLayoutSelected();
    ASSERT_TRUE(thumbnailsShown(18));
    settle(0.5);
    const cg::Image waterfall = screen();
    clipuiWritePng(waterfall, "clipboard_browser_waterfall");
    EXPECT_GT(busy(waterfall), 0.1);
}

TEST_F(ClipboardBrowserScreens, TheFavouritesList)
{
    linkAndOwn();
    giveFavourites({"one.png", "two.png", "three.png", "four.png"});
    open();
    // As the user does it: the bar's buttons.
    browser->customNavBar()->waterfallLayoutButton()->sendAction(browser->customNavBar().get());
    browser->customNavBar()->favoriteButton()->sendAction(browser->customNavBar().get());
    ASSERT_TRUE(browser->isInFavoritesMode());
    ASSERT_TRUE(until([&] { return browser->clipboardItems().size() == 4 && types()[0] == Type::Favorite; }));
    ASSERT_TRUE(thumbnailsShown(4));
    settle(0.5);
    const cg::Image favourites = screen();
    clipuiWritePng(favourites, "clipboard_browser_favourites");
    // The small badge is the one to check because the waterfall was chosen above.
    EXPECT_FALSE(cellAt(0)->smallDeleteButton()->isHidden()) << "delete badges in favourites mode";
}

TEST_F(ClipboardBrowserScreens, TheOfflineAlert)
{
    reachability->setFlags(0);
    open();
    // Past the quarter second after which the offline alert is due; the later half second lets it
    // finish appearing before the picture is taken.
    app.advance(0.3);
    ASSERT_TRUE(waitForAlert(ClipboardAlertOffline));
    app.advance(0.5);
    clipuiWritePng(screen(), "clipboard_browser_offline");
}

TEST_F(ClipboardBrowserScreens, ThreeFramesOfTheFavouriteAnimation)
{
    openOn18Clippings();
    cellAt(0)->favoriteItem();
    ASSERT_TRUE(until([&] { return !browser->itemPerformingAction(); }));
    std::shared_ptr<ui::ImageView> flying;
    // The snapshot is found among the direct subviews of the browser's view. If there are several
    // image views the last wins, which is the frontmost.
    for (const auto& v : browser->view()->subviews())
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v))
            flying = image;
    ASSERT_TRUE(flying);
    // Pictures at 0.12, 0.24 and 0.36 seconds; a transform that is still the identity would mean
    // the snapshot is not moving.
    for (int frame = 1; frame <= 3; ++frame) {
        app.advance(0.12);
        clipuiWritePng(screen(), "clipboard_browser_favourite_" + std::to_string(frame));
        EXPECT_FALSE(flying->transform3D().isIdentity()) << frame;
    }
    app.advance(0.5);
    EXPECT_FALSE(flying->superview()) << "the snapshot is gone once poured and faded";
}
