/*
 * Covers the geometry of a button's image and title, a button with no room, a switch under taps
 * and drags, and the stepping of an activity indicator. Button positions are compared with
 * formulas in terms of the measured title width, and drawing is compared by pixel difference. The
 * switch gets its touches through a visible window, and the indicator moves only as the test
 * advances the scope's clock.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Window.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(ButtonTest, ImageAndTitleSitSideBySideMovedByTheirInsets)
{
    ui::testing::ApplicationScope scope;
    const cg::Image image = cg::Image::create(20, 20, cg::PixelFormat::RGBA8Premultiplied);
    // One row of the table. An empty function for the image or the title means that part is
    // absent, and its checks are skipped.
    struct Case {
        const char* name;
        bool withImage, withTitle;
        EdgeInsets content, title, imageInsets;
        ControlContentHorizontalAlignment alignment;
        // Expected x of the image and of the title, given the title's width t (the pair is centred in 200).
        std::function<double(double)> imageX, titleX;
    };
    const auto centre = ControlContentHorizontalAlignment::Center;
    // With 10 the title's insets are -6 on the left and 6 on the right, so a title 40 wide moves
    // from x 80 to 74.
    const double i = 10; // the tool bar's title inset: (0, 4 - i, 0, i - 4) moves the title i - 4 to the left
    // For a title 40 wide, the plain pair puts the image at (200 - 60) / 2 = 70 and the title at
    // 90. A left content inset of 40 centres the pair in the remaining 160, giving 90 and 110.
    // Image insets of 50 and -50 move the image alone, to 120. Aligned right, the title starts at
    // 160 and the image at 134, moved by its own inset of 6.
    const Case cases[] = {
        {"image alone", true, false, {}, {}, {}, centre, [](double) { return 90.0; }, nullptr},
        {"title alone", false, true, {}, {}, {}, centre, nullptr, [](double t) { return (200 - t) / 2; }},
        {"pair",
         true,
         true,
         {},
         {},
         {},
         centre,
         [](double t) { return (200 - 20 - t) / 2; },
         [](double t) { return (200 - 20 - t) / 2 + 20; }},
        {"content insets",
         true,
         true,
         {0, 40, 0, 0},
         {},
         {},
         centre,
         [](double t) { return 40 + (160 - 20 - t) / 2; },
         [](double t) { return 40 + (160 - 20 - t) / 2 + 20; }},
        {"image after the title",
         true,
         true,
         {},
         {},
         {0, 50, 0, -50},
         centre,
         [](double t) { return (200 - 20 - t) / 2 + 50; },
         [](double t) { return (200 - 20 - t) / 2 + 20; }},
        {"tool bar title",
         false,
         true,
         {},
         {0, 4 - i, 0, i - 4},
         {},
         centre,
         nullptr,
         [i](double t) { return (200 - t) / 2 - (i - 4); }},
        {"left aligned",
         true,
         true,
         {0, 8, 0, 0},
         {0, 5, 0, 0},
         {},
         ControlContentHorizontalAlignment::Left,
         [](double) { return 8.0; },
         [](double) { return 8.0 + 20 + 5; }},
        {"right aligned",
         true,
         true,
         {},
         {},
         {0, 0, 0, 6},
         ControlContentHorizontalAlignment::Right,
         [](double t) { return 200 - t - 20 - 6; },
         [](double t) { return 200 - t; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({0, 0, 200, 44});
        if (c.withImage)
            button->setImage(image, ControlStateNormal);
        if (c.withTitle)
            button->setTitle("Title", ControlStateNormal);
        button->setContentEdgeInsets(c.content);
        button->setTitleEdgeInsets(c.title);
        button->setImageEdgeInsets(c.imageInsets);
        button->setContentHorizontalAlignment(c.alignment);
        // Frames are placed by layout, so it has to run after the last inset and alignment are set
        // and before any frame is read.
        button->layoutIfNeeded();
        // The width is measured, not written down, because it depends on the font. The huge limits
        // keep it from being cut.
        const double t = c.withTitle ? button->titleLabel()->sizeThatFits({1e6, 1e6}).width : 0;
        if (c.imageX) {
            EXPECT_DOUBLE_EQ(button->imageView()->frame().minX(), c.imageX(t));
            // An image 20 high in a button of 44 leaves 12 above and below.
            EXPECT_DOUBLE_EQ(button->imageView()->frame().minY(), 12) << "centred vertically";
            EXPECT_EQ(button->imageView()->frame().size, (Size{20, 20}));
        }
        if (c.titleX) {
            EXPECT_DOUBLE_EQ(button->titleLabel()->frame().minX(), c.titleX(t));
        }
    }
}

// A button given a zero frame, as a header hides its close button, draws nothing of its image or title.
TEST(ButtonTest, AButtonWithoutRoomDrawsNothing)
{
    ui::testing::ApplicationScope scope;
    auto holder = View::create({0, 0, 40, 40});
    holder->setBackgroundColor(Color{1, 1, 1, 1});
    const cg::Image ink =
        cg::Image::create(24, 24, cg::PixelFormat::RGBA8Premultiplied, std::vector<std::uint8_t>(24 * 24 * 4, 255));
    // Taken while the holder is still empty, as the picture that each case must match exactly.
    const cg::Image blank = ui::testing::render(*holder);
    // No size at all, no width, and no height: one missing dimension is enough to leave no room.
    for (const Rect& frame : {Rect{}, Rect{0, 0, 0, 44}, Rect{0, 0, 44, 0}}) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setImage(ink, ControlStateNormal);
        button->setTitle("Close", ControlStateNormal);
        button->setTitleColor(Color{0, 0, 0, 1}, ControlStateNormal);
        button->setFrame(frame);
        holder->addSubview(button);
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame().size, Size{});
        EXPECT_EQ(ui::testing::maxDifference(ui::testing::render(*holder), blank), 0);
        // Removed so that the next case is compared with the blank holder on its own.
        button->removeFromSuperview();
    }
}

TEST(SwitchTest, TapsAndDragsToggleWithOneValueChanged)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 200, 100});
    window->makeKeyAndVisible();
    // The requested 100 by 100 is dropped in favour of the switch's fixed size, while the origin
    // is kept.
    auto control = Switch::create({20, 20, 100, 100});
    EXPECT_EQ(control->frame(), (Rect{20, 20, 51, 31})) << "its own size";
    window->addSubview(control);
    int changes = 0;
    control->addTarget(ns::Selector(this, "changed", [&] { ++changes; }), ControlEventValueChanged);
    ui::testing::TouchDriver fingers(window);

    fingers.tap({40, 35});
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(changes, 1);
    // Puts the switch back to off, from where both drags below start.
    control->setOn(false, true);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1) << "set by code: no action";

    // A drag that stays in the off half changes nothing; one that ends in the on half turns it on.
    fingers.drag({25, 35}, {40, 35});
    // The switch spans x 20 to 71, so its middle is at 45.5. A drag ending at 40 falls short of
    // it, and one ending at 65 passes it.
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    fingers.drag({25, 35}, {65, 35});
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(changes, 2);

    // The states, drawn.
    auto sheet = View::create({0, 0, 190, 45});
    sheet->setBackgroundColor(Color{0.94, 0.94, 0.94, 1});
    // An empty colour leaves the default in place; the last state sets both its tint and its thumb
    // colour.
    const struct {
        bool on;
        std::optional<Color> onTint, thumb;
    } states[] = {{false, {}, {}}, {true, {}, {}}, {true, Color{0.13, 0.53, 0.73, 1}, Color{1, 0.95, 0.8, 1}}};
    // Each switch is 51 wide with a gap of 10, so they start at 7, 68 and 129 and the last ends at
    // 180, inside the sheet's 190.
    double x = 7;
    for (const auto& s : states) {
        auto sw = Switch::create({x, 7, 0, 0});
        sw->setOn(s.on);
        sw->setOnTintColor(s.onTint);
        sw->setThumbTintColor(s.thumb);
        sheet->addSubview(sw);
        x += 61;
    }
    const cg::Image picture = ui::testing::render(*sheet, 2);
    ui::testing::writeTestPng(picture, "switch_states@2x");
    // Samples the second switch, which is on with the default tint, 10 points in from its left
    // edge. That is on the track, because the thumb rests at the right when on. Points are doubled
    // as the picture was rendered at scale 2.
    EXPECT_EQ(ui::testing::pixel(picture, 2 * (68 + 10), 2 * 22)[1], 217) << "the default on tint's green";
}

TEST(ActivityIndicatorTest, StepsTwelveTimesASecondOnlyWhileAnimating)
{
    ui::testing::ApplicationScope scope;
    // Pairs each style with the side of the square that the indicator is expected to take by
    // itself.
    struct Style {
        ActivityIndicatorViewStyle style;
        double side;
    };
    {
        auto sheet = View::create({0, 0, 100, 45});
        sheet->setBackgroundColor(Color{0.3, 0.3, 0.3, 1});
        double x = 4;
        for (const auto s :
             {Style{ActivityIndicatorViewStyle::WhiteLarge, 37}, Style{ActivityIndicatorViewStyle::White, 20},
              Style{ActivityIndicatorViewStyle::Gray, 20}}) {
            auto indicator = ActivityIndicatorView::create(s.style);
            EXPECT_EQ(indicator->bounds().size, (Size{s.side, s.side}));
            EXPECT_TRUE(indicator->isHidden()) << "hidden while stopped";
            indicator->setFrame({x, 4, s.side, s.side});
            // Starting also unhides the indicator; without it the sheet would come out empty.
            indicator->startAnimating();
            sheet->addSubview(indicator);
            // With gaps of 8 the three start at 4, 49 and 77, and the last ends at 97 of 100.
            x += s.side + 8;
        }
        ui::testing::writeTestPng(ui::testing::render(*sheet, 2), "activity_indicator_styles@2x");
    }

    auto indicator = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Gray);
    indicator->startAnimating();
    EXPECT_FALSE(indicator->isHidden());
    const cg::Image start = ui::testing::render(*indicator);
    // The extra millisecond takes the clock clearly past the first step, so rounding cannot leave
    // it just short.
    scope.advance(1.0 / 12 + 0.001);
    const cg::Image next = ui::testing::render(*indicator);
    EXPECT_GT(ui::testing::maxDifference(start, next), 50) << "one step on";
    // Together with the first advance this makes 1.001 seconds, twelve steps in all, which brings
    // the picture back to the first one exactly.
    scope.advance(11.0 / 12);
    EXPECT_EQ(ui::testing::maxDifference(start, ui::testing::render(*indicator)), 0) << "twelve steps a turn";
    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_FALSE(indicator->isAnimating());
    // The layers' change counter would go up if a step still touched a layer, so an unchanged
    // count after a full second shows that the stepping has ended.
    const auto changes = ca::Layer::changeCount();
    scope.advance(1);
    EXPECT_EQ(ca::Layer::changeCount(), changes) << "nothing runs while stopped";
    // The indicator is already stopped, so the new setting has to take effect at once and not at
    // the next stop.
    indicator->setHidesWhenStopped(false);
    EXPECT_FALSE(indicator->isHidden());
}
