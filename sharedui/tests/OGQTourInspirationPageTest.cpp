/*
 * Checks the inspiration page, whose artwork scrolls by in an endless loop while the page is on
 * screen. The fixture shows the page in a navigation controller and a window, because the loop
 * runs while the page is shown and stops when another controller covers it. One test makes the
 * same checks for a pad, where the loop goes sideways, and for a phone, where it goes up, and also
 * feeds scroll positions to see the artwork's frame follow.
 */
#include "sharedui/tour/OGQTourInspirationPageView.h"
#include "sharedui/tour/OGQTourInspirationPageViewController.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/tour/OGQTourPageView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class OGQTourInspirationPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    // The page shown in a navigation controller of a window of the screen's size.
    std::shared_ptr<OGQTourInspirationPageViewController> show(ns::Device::Idiom kind, ui::Size screen)
    {
        ns::Device::setUserInterfaceIdiom(kind);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        if (screen.height > screen.width)
            ui::Application::sharedApplication()->screenDidChangeSize(screen, ns::Device::Orientation::Portrait);
        auto page = OGQTourInspirationPageViewController::inspirationPageControllerWithHeadingText(
            "Get Inspired", "Drawings from the community scroll by.", "coaching_wip.jpg", "coaching_wip.jpg");
        navigation = ui::NavigationController::create(page);
        window = ui::Window::create({0, 0, screen.width, screen.height});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        app.advance(0.1);
        return page;
    }
    static std::shared_ptr<ca::Animation> loop(const OGQTourInspirationPageViewController& page)
    {
        // A scroll view's offset is the origin of its bounds, so the loop is found under the key
        // for the bounds. The result is null when no loop runs.
        return page.inspirationView()->scrollView()->layer()->animationForKey("bounds");
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

TEST_F(OGQTourInspirationPageTest, TheArtworkLoopsOneTileLeftwardsOnAPadAndUpwardsOnAPhone)
{
    const ui::Size picture = ui::imageNamed("coaching_wip.jpg").size();
    // Checked before the table is built, since the phone row divides by the width.
    ASSERT_GT(picture.width, 0);
    // The phone tile is the picture scaled to the screen's width of 320, with its height rounded:
    // a picture of 640 by 480 would give 480 / 2 = 240. The end offset is one tile along the axis
    // of the loop, x on a pad and y on a phone.
    struct Case {
        ns::Device::Idiom kind;
        ui::Size screen, content, tile;
        ui::Point end;
    } cases[] = {
        {ns::Device::Idiom::Pad, {1024, 768}, {1024, 444}, picture, {picture.width, 0}},
        {ns::Device::Idiom::Phone,
         {320, 568},
         {320, 200},
         {320, std::round(picture.height / (picture.width / 320))},
         {0, std::round(picture.height / (picture.width / 320))}},
    };
    for (const Case& c : cases) {
        auto page = show(c.kind, c.screen);
        EXPECT_EQ(OGQTourInspirationPageViewController::contentSize(), c.content);
        auto scroll = page->inspirationView()->scrollView();
        EXPECT_EQ(scroll->frame().size, c.tile);
        EXPECT_FALSE(scroll->isScrollEnabled());
        // Counts image views and passes over other kinds of subview. Two copies hide the restart:
        // when the offset has reached one tile, the second copy stands where the first began, so
        // the jump back to the start is not seen.
        int copies = 0;
        for (const auto& view : scroll->subviews())
            copies += std::dynamic_pointer_cast<ui::ImageView>(view) != nullptr;
        EXPECT_EQ(copies, 2);
        auto animation = loop(*page);
        ASSERT_TRUE(animation) << "running while the page is shown";
        EXPECT_EQ(animation->duration(), 90);
        EXPECT_EQ(animation->timingFunction(), ca::TimingFunction::Linear);
        EXPECT_TRUE(animation->repeatsForever());
        EXPECT_EQ(scroll->contentOffset(), c.end) << "exactly one tile, so the loop has no seam";
        // 200 seconds is more than two rounds of 90.
        app.advance(200);
        EXPECT_TRUE(loop(*page)) << "it keeps going";

        // The page follows the scrolling: the left edge moves, the right stays.
        page->updateViewForScrollPosition(0.2);
        // On a pad 0.2 moves the left edge to 204.8 while the right stays at 1024, so the artwork
        // narrows to 819.2.
        const ui::Rect content = page->pageView()->contentView()->frame();
        const ui::Rect moved = page->inspirationView()->frame();
        EXPECT_NEAR(moved.minX(), content.width() * 0.2, 1e-9);
        EXPECT_NEAR(moved.maxX(), content.width(), 1e-9) << "the right edge stays";
        EXPECT_EQ(moved.height(), content.height());
        EXPECT_EQ(page->pageView()->contentView()->alpha(), 1);
        page->updateViewForScrollPosition(0.35);
        EXPECT_NEAR(page->pageView()->contentView()->alpha(), 0.5, 1e-9);

        // Another screen over it stops the loop.
        navigation->pushViewController(ui::ViewController::create(), false);
        app.advance(0.1);
        EXPECT_FALSE(loop(*page));
    }
}

} // namespace
