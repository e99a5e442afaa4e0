#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"

#include "platform/ca/Layer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// The popover's background in a 1024 x 768 window with no controller: a 300 x 200 view at (100, 100).
class PopoverBackgroundTest : public ::testing::Test {
protected:
    PopoverBackgroundTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(background);
    }
    void layOut(ui::PopoverArrowDirection direction, double offset)
    {
        background->setArrowDirection(direction);
        background->setArrowOffset(offset);
        background->setNeedsLayout();
        background->layoutIfNeeded();
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<VoruzaCommonPopoverDefaultBackgroundView> background =
        VoruzaCommonPopoverDefaultBackgroundView::initWithFrame({100, 100, 300, 200});
};

// The body leaves the arrow's 18 points on the anchor's side; the 30-point arrow turns to that side and sits at the
// middle of it moved by the offset; the veil covers the window wherever the view is.
TEST_F(PopoverBackgroundTest, TheArrowTurnsToTheAnchorsSideAtItsOffsetAndTheVeilCoversTheWindow)
{
    struct Case {
        ui::PopoverArrowDirection direction;
        double offset;
        ui::Rect body;
        double turn;
        ui::Point centre;
    };
    const Case cases[] = {
        {ui::PopoverArrowDirectionUp, 0, {0, 18, 300, 182}, 0, {150, 9}},
        {ui::PopoverArrowDirectionUp, 40, {0, 18, 300, 182}, 0, {190, 9}},
        {ui::PopoverArrowDirectionLeft, 20, {18, 0, 282, 200}, 3 * std::numbers::pi / 2, {9, 120}},
        {ui::PopoverArrowDirectionRight, -20, {0, 0, 282, 200}, std::numbers::pi / 2, {291, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        layOut(c.direction, c.offset);
        EXPECT_EQ(background->body()->frame(), c.body);
        EXPECT_EQ(background->arrow()->transform(), ui::AffineTransform::rotation(c.turn));
        EXPECT_EQ(background->arrow()->center(), c.centre);
        EXPECT_EQ(background->background()->frame(), (ui::Rect{-100, -100, 1024, 768}));
    }
    // The arrow is drawn in the body's colour from the start.
    ASSERT_FALSE(background->arrow()->layer()->sublayers().empty());
    auto* shape = dynamic_cast<ca::ShapeLayer*>(background->arrow()->layer()->sublayers().front().get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->fillColor(), VoruzaCommonPopoverDefaultBackgroundView::backgroundColor());
}

} // namespace
