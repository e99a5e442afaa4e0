/*
 * Checks the popover background in three ways: where body and arrow land for each direction, which
 * area the veil covers, and whether the rendered picture matches a reference drawing. The parts
 * are placed during layout, so the tests set direction, offset or frame and force a layout before
 * they read positions or pixels. The main screen is shared between tests, so those that depend on
 * its bounds set them first.
 */
#include "app/tools/base/BasePopoverMenuBackgroundView.h"

#include "app/drawing/tests/ImageFixtures.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/assets/testing/PopoverPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Width and height differ, so a mix-up of the two axes changes the expected numbers.
constexpr double kW = 320, kH = 480;

// One row of the table: the arrow's direction and offset go in; the body's frame, the arrow's turn
// in radians and its centre are expected.
struct Placement {
    const char* name;
    // A plain number instead of the enum, so that rows can hold 0 and the combination 3.
    unsigned long direction;
    double offset;
    ui::Rect body;
    double rotation;
    ui::Point centre;
};

// Through the arrow's frame: where its unrotated 20 x 12 box is centred and how it is turned.
ui::Point centreOf(const ui::View& view)
{
    return view.center();
}

TEST(BasePopoverMenuBackgroundViewTest, BodyAndArrowFollowTheDirectionAndTheOffsetIsClampedByTheLeadingEdge)
{
    // For "up" the arrow takes 12 points off the top, so the body starts at 12 and is 480 - 12 =
    // 468 high. The arrow's leading edge is at 320 / 2 - 10 = 150, plus the offset: -200 gives
    // -50, raised to 11, and 400 gives 550, lowered to 289. Half the base, 10, is added for the
    // centre.
    const Placement table[] = {
        {"up", 1, 0, {0, 12, 320, 468}, 0, {160, 6}},
        {"up, far left", 1, -200, {0, 12, 320, 468}, 0, {11 + 10, 6}},
        // The far clamp holds the arrow's far side 11 points from the body's end: the leading edge at W - 11 - 20.
        {"up, far right", 1, 400, {0, 12, 320, 468}, 0, {289 + 10, 6}},
        {"down", 2, 0, {0, 0, 320, 468}, std::numbers::pi, {160, 474}},
        {"left", 4, 0, {12, 0, 308, 480}, 3 * std::numbers::pi / 2, {6, 240}},
        {"right", 8, 0, {0, 0, 308, 480}, std::numbers::pi / 2, {314, 240}},
        {"none", 0, 0, {0, 0, 0, 0}, 0, {0, 0}},
        {"both up and down", 3, 0, {0, 0, 0, 0}, 0, {0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A new view for each row, so no direction or offset carries over from the row before.
        auto view = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(row.direction));
        view->setArrowOffset(row.offset);
        view->layoutIfNeeded();
        EXPECT_EQ(view->body()->frame(), row.body);
        EXPECT_EQ(view->arrow()->transform(), ui::AffineTransform::rotation(row.rotation));
        EXPECT_NEAR(centreOf(*view->arrow()).x, row.centre.x, 1e-9);
        EXPECT_NEAR(centreOf(*view->arrow()).y, row.centre.y, 1e-9);
        // The bounds keep 20 by 12 however the arrow is turned; the frame of a quarter-turned
        // arrow would be 12 by 20.
        EXPECT_EQ(view->arrow()->bounds().size, (ui::Size{20, 12}));
    }
    // The offset 0 places the arrow's left edge at 150.
    auto up = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
    up->setArrowDirection(ui::PopoverArrowDirectionUp);
    up->layoutIfNeeded();
    EXPECT_EQ(up->arrow()->frame().origin.x, 150);

    const auto viewClass = BasePopoverMenuBackgroundView::viewClass();
    EXPECT_EQ(viewClass.name, "BasePopoverMenuBackgroundView");
    EXPECT_EQ(viewClass.arrowBase, 20);
    EXPECT_EQ(viewClass.arrowHeight, 12);
    EXPECT_EQ(viewClass.contentViewInsets, (ui::EdgeInsets{0, 0, 0, 0}));
    // Runs the maker itself, which shows that it creates this class and not just the base view.
    EXPECT_STREQ(viewClass.make()->className(), "BasePopoverMenuBackgroundView");
}

TEST(BasePopoverMenuBackgroundViewTest, TheVeilCoversTheTopMostControllersViewWhereverTheBackgroundSits)
{
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    root->view()->setFrame({0, 0, 1024, 768});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The holder's own offset of 100, 40 makes a veil placed only by its direct parent come out
    // wrong after layout.
    auto holder = ui::View::create({100, 40, 600, 600});
    root->view()->addSubview(holder);
    auto view = BasePopoverMenuBackgroundView::initWithFrame({30, 50, kW, kH});
    holder->addSubview(view);
    // No layout has run since the view joined the holder, so the frame undoes only the view's own
    // origin.
    EXPECT_EQ(view->background()->frame(), (ui::Rect{-30, -50, 1024, 768})) << "at creation: the screen";
    for (const ui::Point at : {ui::Point{30, 50}, ui::Point{-80, 300}}) {
        view->setFrame({at.x, at.y, kW, kH});
        view->setNeedsLayout();
        view->layoutIfNeeded();
        // After layout the holder's origin counts too: a view at 30, 50 needs a veil at -130, -90,
        // and one at -80, 300 needs -20, -340.
        EXPECT_EQ(view->background()->frame(), (ui::Rect{-(at.x + 100), -(at.y + 40), 1024, 768}));
    }
    EXPECT_DOUBLE_EQ(view->background()->alpha(), 0.2);
    window->setHidden(true);
}

TEST(BasePopoverMenuBackgroundViewTest, EachDirectionDrawsAsCairoDrawsTheSameBodyAndArrow)
{
    ui::Screen::mainScreen()->setBounds({0, 0, kW, kH});
    for (const auto& [direction, name] : {std::pair{1UL, "up"}, {2UL, "down"}, {4UL, "left"}, {8UL, "right"}}) {
        SCOPED_TRACE(name);
        auto view = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(direction));
        view->layoutIfNeeded();
        const cg::Image drawn = ca::Compositor::renderImage(*view->layer());
        // The arrow's leading edge along the side it sits on: 320 / 2 - 10 = 150 for up and down,
        // 480 / 2 - 10 = 230 for left and right.
        const double start = std::round((direction <= 2 ? kW : kH) / 2 - 20.0 / 2);
        const double grey = 0xF1 / 255.0;
        const cg::Image expected =
            ui_assets_testing::popoverBackgroundPicture(direction, kW, kH, start, {grey, grey, grey, 1}, 12, 20);
        // Both pictures are written before the comparison, so a failing run leaves them to look
        // at.
        image_testing::writePng(drawn, std::string("menu_popover_") + name);
        image_testing::writePng(expected, std::string("menu_popover_") + name + "_cairo");
        // A small difference is allowed because the two pictures come from different drawing code.
        EXPECT_LE(ui::testing::maxDifference(drawn, expected), 2);
    }
}

} // namespace
