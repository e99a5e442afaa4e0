/*
 * Drags a slider's thumb with simulated touches, resizes a superview under several autoresizing
 * masks, and tints a tiny template image byte by byte. The slider test needs a visible window,
 * since its touches are delivered through one, while the other two work on views directly. Each
 * expected number follows from simple proportions of the sizes used.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(SliderTest, DraggingTheThumbMovesTheValueWhileHighlighted)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 400, 200});
    window->makeKeyAndVisible();
    // The height of 99 is not kept; the slider puts its own in place of it.
    auto slider = Slider::create({50, 50, 228, 99});
    EXPECT_EQ(slider->frame().height(), Slider::kHeight) << "its own height";
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    slider->setValue(5);
    EXPECT_EQ(slider->value(), 10) << "clamped to the range";
    window->addSubview(slider);
    std::vector<std::pair<double, bool>> changes;
    slider->addTarget(ns::Selector(this, "changed",
                                   [&] {
                                       // Value and highlight are read inside the action, so the
                                       // list shows the slider's state at the moment it reported
                                       // the change.
                                       changes.push_back({slider->value(), slider->isHighlighted()});
                                   }),
                      ControlEventValueChanged);
    ui::testing::TouchDriver fingers(window);

    // The thumb sits at the left; half the travel (200 points) to the right is the middle value.
    const int finger = fingers.down({50 + 14, 65});
    EXPECT_TRUE(slider->isHighlighted());
    fingers.move(finger, {50 + 14 + 100, 65});
    fingers.move(finger, {50 + 14 + 500, 65});
    fingers.up(finger);
    EXPECT_FALSE(slider->isHighlighted());
    // There is one change for each of the two moves; lifting the finger adds none.
    ASSERT_EQ(changes.size(), 2u);
    // 100 of 200 points is half of the range from 10 to 20, hence 15.
    EXPECT_DOUBLE_EQ(changes[0].first, 15);
    EXPECT_TRUE(changes[0].second);
    EXPECT_EQ(changes[1].first, 20) << "clamped at the end of the track";
    EXPECT_EQ(slider->thumbRect().maxX(), 228);

    // A touch on the track away from the thumb moves nothing, and a disabled slider takes no touch.
    fingers.tap({50 + 20, 65});
    EXPECT_EQ(slider->value(), 20);
    slider->setEnabled(false);
    // The point is 220 into the slider, on the thumb that now covers 200 to 228, and the touch
    // still falls through to the window.
    EXPECT_EQ(window->hitTest({50 + 220, 65}, nullptr), window);
}

TEST(AutoresizingTest, FlexiblePartsShareTheSuperviewsChange)
{
    auto parent = View::create({0, 0, 400, 300});
    auto child = View::create({100, 50, 200, 100});
    parent->addSubview(child);
    // The margins start at 100 on the left and right and 50 at the top. A flexible left margin
    // alone takes the full 100 of growth, giving x 200; shared with an equal right margin it takes
    // 50, giving 150. In the last case 100 is split 25, 50 and 25.
    struct Case {
        unsigned long mask;
        Rect after; // the parent grows by 100 x 60
    } cases[] = {
        {ViewAutoresizingNone, {100, 50, 200, 100}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleTopMargin, {200, 110, 200, 100}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin, {150, 50, 200, 100}},
        {ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight, {100, 50, 300, 160}},
        // Margins and width share in proportion to their lengths: 100, 200 and 100.
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleRightMargin,
         {125, 50, 250, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // The parent goes back first, because its resize still acts on the child through the
        // previous case's mask. Setting the child's frame next wipes that out, and only then is
        // the new mask applied.
        parent->setFrame({0, 0, 400, 300});
        child->setFrame({100, 50, 200, 100});
        child->setAutoresizingMask(c.mask);
        parent->setFrame({0, 0, 500, 360});
        EXPECT_EQ(child->frame(), c.after);
    }
    // A moved superview does not resize anything.
    child->setFrame({100, 50, 200, 100});
    // The size stays 500 by 360 and only the origin changes, while the child still has the last
    // case's flexible mask.
    parent->setFrame({30, 30, 500, 360});
    EXPECT_EQ(child->frame(), (Rect{100, 50, 200, 100}));
}

TEST(TemplateImageTest, ATemplateIsItsAlphaInTheTint)
{
    auto image = cg::Image::create(2, 1, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    // Two premultiplied pixels: an opaque one and one of alpha 128. Their reds differ so that any
    // colour left over from the source would show.
    const std::uint8_t pixels[] = {200, 10, 10, 255, 64, 0, 0, 128};
    std::copy(std::begin(pixels), std::end(pixels), p);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTintColor(Color{0, 0, 1, 1});
    button->setImage(image, ControlStateNormal, ImageRenderingMode::AlwaysTemplate);
    // Held in a local so that the byte pointer taken from it stays valid through the comparison.
    const cg::Image shown = button->imageView()->layer()->contents();
    ASSERT_TRUE(shown);
    const std::uint8_t* s = shown.data();
    // Blue times each pixel's alpha gives 255 for the first and 128 for the second, with the alpha
    // kept and the red gone.
    EXPECT_EQ((std::vector<int>{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}),
              (std::vector<int>{0, 0, 255, 255, 0, 0, 128, 128}));
    // A new tint is drawn again; a disabled custom button dims its image.
    button->setTintColor(Color{1, 0, 0, 1});
    EXPECT_EQ(button->imageView()->layer()->contents().data()[0], 255);
    button->setEnabled(false);
    EXPECT_EQ(button->imageView()->alpha(), 0.4);
    EXPECT_EQ(ImageView::create(image)->layer()->contents().data()[0], 200) << "not a template";
}
