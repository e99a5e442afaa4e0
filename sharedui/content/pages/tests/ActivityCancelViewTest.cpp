/*
 * Tests the overlay with a message and an optional Cancel button: its delay, the size of its box
 * and what Cancel does. Each test puts overlays into a window of 1024 by 768, moves the
 * application scope's time on by hand or forces a layout, and then checks frames and visibility.
 */
#include "sharedui/content/pages/OGQActivityCancelView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/base/OGQActivityIndicatorView.h"

#include <gtest/gtest.h>

namespace {

class ActivityCancelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The bundle path and fonts are set up before any overlay exists, since the label widths
        // checked below depend on the font.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Copied first, so that removing views does not disturb the loop.
        const auto shown = window->subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
    }
    bool boxShown(const OGQActivityCancelView& view) const
    {
        return view.superview() && !view.alertView().isHidden() &&
               view.backgroundView().backgroundColor() == ui::Color{0, 0, 0, 0.2};
    }
    // Declared before the window, so it is constructed first and destroyed last.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
};

TEST_F(ActivityCancelViewTest, ADelayedOverlayShowsOnlyIfItOutlivesItsDelay)
{
    auto early = OGQActivityCancelView::createWithParentView(*window);
    EXPECT_TRUE(boxShown(*early)) << "without a delay it shows at once";
    early->setDelay(1);
    EXPECT_FALSE(boxShown(*early));
    EXPECT_EQ(early->backgroundView().backgroundColor(), (ui::Color{0, 0, 0, 0}));
    app.advance(0.5);
    early->dismiss();
    // Moves on to 1.5 s, past the moment at which the delay of 1 s would have ended.
    app.advance(1);
    EXPECT_EQ(early->superview(), nullptr);
    EXPECT_TRUE(early->alertView().isHidden()) << "dismissed at 0.5 s, it never shows";

    auto late = OGQActivityCancelView::createWithParentView(*window);
    late->setDelay(1);
    app.advance(0.9);
    EXPECT_FALSE(boxShown(*late));
    // 0.9 + 0.2 = 1.1 s, just past the delay.
    app.advance(0.2);
    EXPECT_TRUE(boxShown(*late));
}

TEST_F(ActivityCancelViewTest, TheBoxGrowsForCancelAndForALongMessageAndStaysCentred)
{
    auto view = OGQActivityCancelView::createWithParentView(*window);
    EXPECT_EQ(view->frame(), (ui::Rect{0, 0, 1024, 768}));
    view->setLabel("Saving");
    window->layoutIfNeeded();
    // Centred: (1024 - 220) / 2 = 402 and (768 - 60) / 2 = 354.
    EXPECT_EQ(view->alertView().frame(), (ui::Rect{402, 354, 220, 60}));
    EXPECT_EQ(view->alertLabel().frame(), (ui::Rect{80, 0, 100, 60})) << "a short message keeps 100 points";

    view->setCancelAction([] {});
    window->layoutIfNeeded();
    // Cancel adds 52 points of height, so the top moves to (768 - 112) / 2 = 328.
    EXPECT_EQ(view->alertView().frame(), (ui::Rect{402, 328, 220, 112})) << "60 to 112, centred";
    EXPECT_EQ(view->cancelButton().frame(), (ui::Rect{0, 60, 220, 50}));

    view->setLabel("Exporting every page of the project to the photo library");
    window->layoutIfNeeded();
    const ui::Rect box = view->alertView().frame();
    const double lw = view->alertLabel().frame().width();
    EXPECT_GT(lw, 100);
    // The short message's 100 points would give only 215 by this sum, and its box was 220 wide, so
    // the sum shows only with a longer label.
    EXPECT_EQ(box.width(), lw + 115);
    EXPECT_GT(box.width(), 220);
    // Half a point is allowed for an origin rounded to whole points.
    EXPECT_LE(std::abs(box.minX() + box.width() / 2 - 512), 0.5);
    // The button stays 220 wide, so its left edge lies 110 before the middle of the box.
    EXPECT_EQ(view->cancelButton().frame().minX(), std::round(float(box.width() / 2 - 110)));
    ui::testing::writeTestPng(ui::testing::render(*window), "activity_cancel_view");
}

TEST_F(ActivityCancelViewTest, CancelRunsTheActionOnceAndRemovesTheOverlay)
{
    auto view = OGQActivityCancelView::createWithParentView(*window);
    view->setLabel("Uploading");
    view->setAccentColor(ui::Color{0.1, 0.5, 0.9, 1});
    int runs = 0;
    view->setCancelAction([&runs] { ++runs; });
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*window, 2), "activity_cancel_view_cancel@2x");
    const ui::Rect box = view->alertView().frame();
    ui::testing::TouchDriver touch(window);
    // The button covers 60 to 110 within the box, so 85 is its middle.
    touch.tap({box.minX() + box.width() / 2, box.minY() + 85});
    app.advance(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(view->superview(), nullptr);
    // Called directly, as the overlay has already left the window and cannot be tapped.
    view->cancelAction();
    EXPECT_EQ(runs, 1) << "the action is dropped once run";

    auto quiet = OGQActivityCancelView::createWithParentView(*window);
    quiet->cancelAction();
    EXPECT_EQ(quiet->superview(), nullptr) << "without an action Cancel only dismisses";
}

} // namespace
