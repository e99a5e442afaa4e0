/*
 * Checks a popover background view in two ways: by the geometry it computes and by the pixels it
 * draws. Both tests build a fresh view for each table row, set direction and offset, and force a
 * layout before reading anything, so no row inherits state from another. The first test compares
 * body frame, arrow centre and rotation; the second checks the class metrics, then renders the
 * view and samples points on and around the arrow.
 */
#include "publish/sharemenu/VoruzaPublishShareMenuBackgroundView.h"

#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(ShareMenuBackgroundViewTest, EachDirectionPlacesTheBodyAndTurnsTheArrowOntoItsSide)
{
    struct Row {
        const char* what;
        // The values 1, 2, 4 and 8 are separate bits, cast to the enum below. The last row's 3
        // sets two of them at once, and then the body is expected to be empty and the arrow
        // unturned at the origin.
        unsigned long direction;
        // Measured from the middle of the side the arrow sits on, along x for up and down and
        // along y for left and right. Half the base comes off to give the origin: 200 / 2 + 30 -
        // 10 = 120. The limits apply to that origin, not to the point: an offset of 500 gives 590,
        // held at 200 - 2 = 198.
        double offset;
        ui::Rect body;
        ui::Point arrowOrigin; // the untransformed 20 x 12 arrow's top left
        double turn;
    };
    // A 200 x 100 popover; the arrow is 12 high and 20 wide at its base.
    const Row rows[] = {
        {"up, centred", 1, 0, {0, 12, 200, 88}, {90, 0}, 0},
        {"up, pushed right", 1, 30, {0, 12, 200, 88}, {120, 0}, 0},
        {"up, far left: held 2 from the corner", 1, -500, {0, 12, 200, 88}, {2, 0}, 0},
        {"up, far right: held at the side less 2", 1, 500, {0, 12, 200, 88}, {198, 0}, 0},
        {"down", 2, -15, {0, 0, 200, 88}, {75, 88}, kPi},
        {"left", 4, 0, {12, 0, 188, 100}, {0, 40}, 3 * kPi / 2},
        {"left, far down: held at the body's height less 2", 4, 300, {12, 0, 188, 100}, {0, 98}, 3 * kPi / 2},
        {"right", 8, -10, {0, 0, 188, 100}, {188, 30}, kPi / 2},
        {"no single side", 3, 40, {0, 0, 0, 0}, {0, 0}, 0},
    };
    for (const auto& row : rows) {
        auto view = VoruzaPublishShareMenuPopoverBaseBackgroundView::initWithFrame({0, 0, 200, 100});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(row.direction));
        view->setArrowOffset(row.offset);
        view->layoutIfNeeded();
        const ui::Rect body = view->body()->frame();
        EXPECT_EQ(body.origin.x, row.body.origin.x) << row.what;
        EXPECT_EQ(body.origin.y, row.body.origin.y) << row.what;
        EXPECT_EQ(body.width(), row.body.width()) << row.what;
        EXPECT_EQ(body.height(), row.body.height()) << row.what;
        // The turn is about the arrow's own centre, so its centre sits where the untransformed arrow's did.
        const ui::Point centre = view->arrow()->center();
        // Half of the 20 x 12 size is added even for the sideways rows, because the expected
        // origin describes the arrow before its turn.
        EXPECT_DOUBLE_EQ(centre.x, row.arrowOrigin.x + 10) << row.what;
        EXPECT_DOUBLE_EQ(centre.y, row.arrowOrigin.y + 6) << row.what;
        EXPECT_EQ(view->arrow()->bounds().width(), 20) << row.what;
        EXPECT_EQ(view->arrow()->bounds().height(), 12) << row.what;
        const auto transform = view->arrow()->transform();
        // For a pure rotation, a is the cosine and b the sine, so the pair tells left (0, -1) from
        // right (0, 1). The tolerance absorbs rounding, as the cosine of a floating-point kPi / 2
        // is not exactly zero.
        EXPECT_NEAR(transform.a, std::cos(row.turn), 1e-9) << row.what;
        EXPECT_NEAR(transform.b, std::sin(row.turn), 1e-9) << row.what;

        // A second layout with nothing changed leaves the arrow where it is.
        view->setNeedsLayout();
        view->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(view->arrow()->center().x, centre.x) << row.what;
        EXPECT_DOUBLE_EQ(view->arrow()->center().y, centre.y) << row.what;
    }
}

TEST(ShareMenuBackgroundViewTest, AWhiteBodyAndAPlainTriangleAreDrawnWithTheClassesMetrics)
{
    const auto viewClass = VoruzaPublishShareMenuPopoverBaseBackgroundView::viewClass();
    EXPECT_EQ(viewClass.arrowHeight, 12);
    EXPECT_EQ(viewClass.arrowBase, 20);
    EXPECT_EQ(viewClass.contentViewInsets.top + viewClass.contentViewInsets.left + viewClass.contentViewInsets.bottom +
                  viewClass.contentViewInsets.right,
              0);
    // Stops the test here if there is no factory, since the next line calls it.
    ASSERT_TRUE(viewClass.make);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishShareMenuPopoverBaseBackgroundView>(viewClass.make()));

    struct Row {
        const char* name;
        unsigned long direction;
        // At y = 2 the upward triangle is under 2 wide on each side of x = 130, so x = 122 is
        // clear though still inside the arrow's 120 to 140 box.
        ui::Point tip, beside, inBody;
    };
    const Row rows[] = {
        {"up", 1, {130, 2}, {122, 2}, {130, 50}},
        {"down", 2, {100, 97}, {92, 97}, {100, 40}},
    };
    for (const auto& row : rows) {
        auto view = VoruzaPublishShareMenuPopoverBaseBackgroundView::initWithFrame({0, 0, 200, 100});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(row.direction));
        view->setArrowOffset(row.direction == 1 ? 30 : 0);
        view->layoutIfNeeded();
        const cg::Image picture = ui::testing::render(*view);
        ui::testing::writeTestPng(picture, std::string("share_menu_background_") + row.name);
        const auto tip = ui::testing::pixel(picture, int(row.tip.x), int(row.tip.y));
        EXPECT_EQ(tip[3], 255) << row.name << ": the arrow is opaque white near its point";
        EXPECT_EQ(tip[0], 255) << row.name;
        EXPECT_EQ(ui::testing::pixel(picture, int(row.beside.x), int(row.beside.y))[3], 0)
            << row.name << ": beside the point is clear";
        const auto body = ui::testing::pixel(picture, int(row.inBody.x), int(row.inBody.y));
        // 0.95 * 255 is 242.25, so alpha from 241 to 243 passes.
        EXPECT_NEAR(body[3], 0.95 * 255, 1.5) << row.name << ": the body is white at 0.95";
        EXPECT_NEAR(body[0], body[3], 1) << row.name << ": white, premultiplied";
    }
}

} // namespace
